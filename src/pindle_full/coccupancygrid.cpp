#include "pindle_full/coccupancygrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pindle {

using Vec2f = vosk::math::CVector2<float>;

namespace {

// One non-horizontal polygon edge with y1 < y2.
struct CEdge
{
    int y1, y2, x1, x2;
};

// Scratch of the polygon fill, shared by every grid and kept for the life of the process.
struct CPolygonScratch
{
    std::vector<CEdge> edges;
    std::vector<int> active;
    std::vector<std::int64_t> crossings;
};

CPolygonScratch& Scratch()
{
    static CPolygonScratch scratch;
    return scratch;
}

int PopCount(std::uint64_t word)
{
    return __builtin_popcountll(word);
}

// A 16.16 crossing rounded to the nearest whole column.
int RoundFixed(std::int64_t c)
{
    return static_cast<int>((c >> 16) + ((c >> 15) & 1));
}

}  // namespace

COccupancyGrid::COccupancyGrid(int w, int h)
    : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0), wordsPerRow((width + 63) / 64),
      cells(static_cast<std::size_t>(width) * height + 1, 0),
      bits(static_cast<std::size_t>(wordsPerRow) * height, 0)
{
}

bool COccupancyGrid::IsSet(int x, int y) const
{
    if (width == 0)
        return false;
    x = std::min(std::max(x, 0), width - 1);
    y = std::min(std::max(y, 0), height - 1);
    return cells[static_cast<std::size_t>(y) * width + x] != 0;
}

void COccupancyGrid::SetCell(int x, int y, int value)
{
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    cells[static_cast<std::size_t>(y) * width + x] = value != 0 ? 1 : 0;
    std::uint64_t& word = bits[static_cast<std::size_t>(y) * wordsPerRow + x / 64];
    const std::uint64_t bit = std::uint64_t(1) << (x % 64);
    word = value != 0 ? (word | bit) : (word & ~bit);
}

void COccupancyGrid::FillBits(int y, int x1, int x2)
{
    std::uint64_t* row = &bits[static_cast<std::size_t>(y) * wordsPerRow];
    const int first = x1 / 64;
    const int last = (x2 - 1) / 64;
    const std::uint64_t head = ~std::uint64_t(0) << (x1 % 64);
    const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (x2 - 1) % 64);
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    for (int k = first + 1; k < last; ++k)
        row[k] = ~std::uint64_t(0);
    row[last] |= tail;
}

int COccupancyGrid::CountBits(int y, int x1, int x2) const
{
    const std::uint64_t* row = &bits[static_cast<std::size_t>(y) * wordsPerRow];
    const int first = x1 / 64;
    const int last = (x2 - 1) / 64;
    const std::uint64_t head = ~std::uint64_t(0) << (x1 % 64);
    const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (x2 - 1) % 64);
    if (first == last)
        return PopCount(row[first] & head & tail);
    int count = PopCount(row[first] & head) + PopCount(row[last] & tail);
    for (int k = first + 1; k < last; ++k)
        count += PopCount(row[k]);
    return count;
}

int COccupancyGrid::HorizontalSpan(int x1, int x2, int y, bool draw)
{
    if (width == 0)
        return 0;
    x1 = std::min(std::max(x1, 0), width - 1);
    x2 = std::min(std::max(x2, 0), width - 1);
    y = std::min(std::max(y, 0), height - 1);
    if (x2 < x1)
        std::swap(x1, x2);

    int result = draw ? x2 - x1 : 0;
    if (x1 == x2) {
        if (cells[static_cast<std::size_t>(y) * width + x1] != 0)
            ++result;
        return result;
    }
    if (draw) {
        std::memset(&cells[static_cast<std::size_t>(y) * width + x1], 1, static_cast<std::size_t>(x2 - x1));
        FillBits(y, x1, x2);
    } else {
        result += CountBits(y, x1, x2);
    }
    return result;
}

int COccupancyGrid::FilledCircle(std::int16_t x, std::int16_t y, std::int16_t r, bool draw)
{
    if (r < 0)
        return 0;
    if (r == 0)
        return IsSet(x, y) ? 1 : 0;

    int cx = 0;
    int cy = r;
    int previousCy = -1;
    int df = 1 - r;
    int dSE = 5 - 2 * r;
    int sum = 0;
    while (cy >= cx) {
        if (cy != previousCy) {
            if (cy >= 1) {
                sum += HorizontalSpan(x - cx, x + cx, y + cy, draw);
                sum += HorizontalSpan(x - cx, x + cx, y - cy, draw);
            } else {
                sum += HorizontalSpan(x - cx, x + cx, y, draw);
            }
        }
        if (cx != cy) {
            if (cx >= 1) {
                sum += HorizontalSpan(x - cy, x + cy, y - cx, draw);
                sum += HorizontalSpan(x - cy, x + cy, y + cx, draw);
            } else {
                sum += HorizontalSpan(x - cy, x + cy, y, draw);
            }
        }
        previousCy = cy;
        if (df >= 0) {
            df += dSE;
            dSE += 4;
            cy -= 1;
        } else {
            df += 2 * cx + 3;
            dSE += 2;
        }
        cx += 1;
    }
    return sum;
}

int COccupancyGrid::FilledPolygon(const std::int16_t* xs, const std::int16_t* ys, int n, bool draw)
{
    if (n < 3 || !xs || !ys)
        return -1;

    // Edges sorted by their upper end; each row looks only at the edges that reach it.
    CPolygonScratch& scratch = Scratch();
    std::vector<CEdge>& edges = scratch.edges;
    edges.clear();
    int minY = ys[0];
    int maxY = ys[0];
    for (int k = 0; k < n; ++k) {
        const int before = k == 0 ? n - 1 : k - 1;
        minY = std::min<int>(minY, ys[k]);
        maxY = std::max<int>(maxY, ys[k]);
        if (ys[before] == ys[k])
            continue;
        if (ys[before] < ys[k])
            edges.push_back(CEdge{ys[before], ys[k], xs[before], xs[k]});
        else
            edges.push_back(CEdge{ys[k], ys[before], xs[k], xs[before]});
    }
    std::sort(edges.begin(), edges.end(), [](const CEdge& a, const CEdge& b) { return a.y1 < b.y1; });

    std::vector<int>& active = scratch.active;
    std::vector<std::int64_t>& crossings = scratch.crossings;
    active.clear();
    std::size_t nextEdge = 0;
    int total = 0;
    for (int yy = minY; yy <= maxY; ++yy) {
        while (nextEdge < edges.size() && edges[nextEdge].y1 <= yy)
            active.push_back(static_cast<int>(nextEdge++));

        // The crossing of each edge with the row: y1 <= yy < y2, and on the last row also the
        // edges that end there.
        crossings.clear();
        std::size_t kept = 0;
        for (int index : active) {
            const CEdge& e = edges[static_cast<std::size_t>(index)];
            if (e.y2 < yy)
                continue;  // finished for good
            active[kept++] = index;
            if (yy < e.y2 || (yy == maxY && e.y1 < yy)) {
                const std::int64_t along = static_cast<std::int64_t>(yy - e.y1) * 65536 / (e.y2 - e.y1);
                crossings.push_back(static_cast<std::int64_t>(e.x1) * 65536 + along * (e.x2 - e.x1));
            }
        }
        active.resize(kept);
        std::sort(crossings.begin(), crossings.end());

        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
            total += HorizontalSpan(RoundFixed(crossings[k] + 1), RoundFixed(crossings[k + 1] - 1), yy, draw);
    }
    return total;
}

Vec2f COccupancyGrid::MarchRay(const Vec2f& start, const Vec2f& end) const
{
    const Vec2f way = end - start;
    const float length = way.Length();
    if (!(length > 0) || !std::isfinite(length))
        return end;
    const Vec2f unit = way.GetNormalized();
    const float longer = std::max(std::fabs(unit.x), std::fabs(unit.y));
    const Vec2f step(unit.x / longer, unit.y / longer);

    Vec2f p = start;
    for (int i = 0; static_cast<float>(i) < length; ++i) {
        if (p.x >= 0 && p.x < static_cast<float>(width) && p.y >= 0 && p.y < static_cast<float>(height) &&
            IsSet(static_cast<int>(p.x), static_cast<int>(p.y)))
            return p;
        p += step;
    }
    return end;
}

}  // namespace pindle
