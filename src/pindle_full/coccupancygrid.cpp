#include "pindle_full/coccupancygrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The span counts are popcount loops: with gcc they get a clone for processors with the
// instruction, chosen at load time. Clang emits such clones under names that calls from other
// units don't find, so it builds the plain version.
#if defined(__GNUC__) && !defined(__clang__)
#define PINDLE_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define PINDLE_POPCOUNT_CLONES
#endif

namespace pindle {

using Vec2f = vosk::math::CVector2<float>;

namespace {

// One non-horizontal polygon edge with y1 < y2, and its walk down the rows. On row y1 + k
// its crossing in 16.16 fixed point is x1 * 65536 + (k * 65536 / dy, truncated) * dx with
// dy = y2 - y1: from row to row it moves by (65536 / dy) * dx, and by dx more whenever the
// remainders of 65536 / dy add up to another dy.
struct CEdge
{
    std::int64_t crossing;
    std::int64_t stepQuotient;
    int dx, dy;
    int stepRemainder, remainder;
    int y1;
    int last;  // y2 when made; then the last row the fill takes it on
};

// The edge's crossing with its current row.
inline std::int64_t Crossing(const CEdge& e)
{
    return e.crossing;
}

// On to the next row.
inline void Step(CEdge& e)
{
    e.remainder += e.stepRemainder;
    const bool carry = e.remainder >= e.dy;
    e.crossing += e.stepQuotient + (carry ? e.dx : 0);
    e.remainder -= carry ? e.dy : 0;
}

// On k rows at once: the state k steps would leave (the same integers, worked out directly).
inline void Advance(CEdge& e, int k)
{
    const std::int64_t carried = static_cast<std::int64_t>(k) * e.stepRemainder;
    e.crossing += k * e.stepQuotient + (carried / e.dy) * e.dx;
    e.remainder = static_cast<int>(carried % e.dy);
}

// Scratch of the polygon fill, shared by every grid and kept for the life of the process.
struct CPolygonScratch
{
    std::vector<CEdge> edges;
    std::vector<CEdge> active;
};

CPolygonScratch& Scratch()
{
    static CPolygonScratch scratch;
    return scratch;
}

// Active edges by their crossings, ascending, by insertion: from row to row the order holds
// but where edges cross or a new one joins, so this is mostly one look at each.
inline __attribute__((always_inline)) void SortByCrossing(CEdge* edges, std::size_t count)
{
    for (std::size_t i = 1; i < count; ++i) {
        if (!(edges[i].crossing < edges[i - 1].crossing))
            continue;
        const CEdge e = edges[i];
        std::size_t j = i;
        for (; j > 0 && edges[j - 1].crossing > e.crossing; --j)
            edges[j] = edges[j - 1];
        edges[j] = e;
    }
}

// A 16.16 crossing rounded to the nearest whole column, halves up: (c >> 16) + ((c >> 15) & 1).
inline int RoundFixed(std::int64_t c)
{
    return static_cast<int>((c + 32768) >> 16);
}

// Sets cells [x1, x2) of a row of words, x1 < x2.
inline __attribute__((always_inline)) void FillRow(std::uint64_t* row, int x1, int x2)
{
    const int first = x1 / 64;
    const int last = (x2 - 1) / 64;
    const std::uint64_t head = ~std::uint64_t(0) << (x1 % 64);
    const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (x2 - 1) % 64);
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    // Word by word: most rows have a word or two between the ends, too few for a memset call.
    for (int k = first + 1; k < last; ++k) {
        __asm__("" : : : "memory");  // keeps the loop from becoming a memset call
        row[k] = ~std::uint64_t(0);
    }
    row[last] |= tail;
}

}  // namespace

// A grid's cells as the raster primitives use them. Copied into locals, so that the compiler
// keeps them in registers while the primitives write their own state.
struct COccupancyGrid::CCells
{
    std::uint64_t* bits;
    std::size_t wordsPerRow;
    int lastColumn, lastRow;

    // Filled cells [x1, x2) of a row, x1 < x2: the bit counts of the words they lie in (the
    // analysis's grids are at most four words wide).
    static inline __attribute__((always_inline)) int Filled(const std::uint64_t* row, int x1, int x2)
    {
        const int first = x1 / 64;
        const int last = (x2 - 1) / 64;
        const std::uint64_t head = ~std::uint64_t(0) << (x1 % 64);
        const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (x2 - 1) % 64);
        if (first == last)
            return __builtin_popcountll(row[first] & head & tail);
        int total = __builtin_popcountll(row[first] & head) + __builtin_popcountll(row[last] & tail);
        for (int k = first + 1; k < last; ++k)
            total += __builtin_popcountll(row[k]);
        return total;
    }

    // A span on a grid with cells (see HorizontalSpan); the caller marks the filled rows stale
    // after drawing.
    template <bool draw>
    inline __attribute__((always_inline)) int Span(int x1, int x2, int y) const
    {
        x1 = std::min(std::max(x1, 0), lastColumn);
        x2 = std::min(std::max(x2, 0), lastColumn);
        y = std::min(std::max(y, 0), lastRow);
        if (x2 < x1)
            std::swap(x1, x2);

        if (x1 == x2)
            return static_cast<int>(
                (bits[static_cast<std::size_t>(y) * wordsPerRow + static_cast<unsigned>(x1) / 64] >>
                 (static_cast<unsigned>(x1) % 64)) &
                1);
        if (draw) {
            FillRow(bits + static_cast<std::size_t>(y) * wordsPerRow, x1, x2);
            return x2 - x1;
        }
        return Filled(bits + static_cast<std::size_t>(y) * wordsPerRow, x1, x2);
    }

    // Span(x1, x2, y) on the rows y of [from, to), added up. The rows on the grid walk down the
    // words of the two ends' columns, with the ends clamped once.
    template <bool draw>
    inline __attribute__((always_inline)) int SpanColumn(int x1, int x2, int from, int to) const
    {
        int total = 0;
        const int gridFrom = std::max(from, 0);
        const int gridTo = std::max(gridFrom, std::min(to, lastRow + 1));
        for (int y = from; y < std::min(to, gridFrom); ++y)
            total += Span<draw>(x1, x2, y);  // above the grid
        x1 = std::min(std::max(x1, 0), lastColumn);
        x2 = std::min(std::max(x2, 0), lastColumn);
        if (x2 < x1)
            std::swap(x1, x2);
        const unsigned word1 = static_cast<unsigned>(x1) / 64;
        // The first row on the grid; held within the grid when no row is on it (then no row is
        // walked).
        const std::size_t firstWord = static_cast<std::size_t>(std::min(gridFrom, lastRow)) * wordsPerRow;
        std::uint64_t* row = bits + firstWord;
        if (x1 == x2) {
            for (int y = gridFrom; y < gridTo; ++y, row += wordsPerRow)
                total += static_cast<int>((row[word1] >> (static_cast<unsigned>(x1) % 64)) & 1);
        } else if (draw) {
            for (int y = gridFrom; y < gridTo; ++y, row += wordsPerRow) {
                FillRow(row, x1, x2);
                total += x2 - x1;
            }
        } else {
            for (int y = gridFrom; y < gridTo; ++y, row += wordsPerRow)
                total += Filled(row, x1, x2);
        }
        for (int y = std::max(from, gridTo); y < to; ++y)
            total += Span<draw>(x1, x2, y);  // below the grid
        return total;
    }
};

COccupancyGrid::COccupancyGrid(int w, int h)
    : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0), wordsPerRow((width + 63) / 64),
      bits(static_cast<std::size_t>(wordsPerRow) * height, 0), firstFilledRow(height),
      lastFilledRow(-1), rowsStale(false)
{
}

bool COccupancyGrid::IsSet(int x, int y) const
{
    if (width == 0)
        return false;
    x = std::min(std::max(x, 0), width - 1);
    y = std::min(std::max(y, 0), height - 1);
    return Bit(x, y);
}

void COccupancyGrid::SetCell(int x, int y, int value)
{
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    std::uint64_t& word = bits[static_cast<std::size_t>(y) * wordsPerRow + x / 64];
    const std::uint64_t bit = std::uint64_t(1) << (x % 64);
    word = value != 0 ? (word | bit) : (word & ~bit);
    rowsStale = true;
}

inline __attribute__((always_inline)) COccupancyGrid::CCells COccupancyGrid::Cells()
{
    return CCells{bits.data(), static_cast<std::size_t>(wordsPerRow), width - 1, height - 1};
}

inline __attribute__((always_inline)) void COccupancyGrid::UpdateFilledRows()
{
    rowsStale = false;
    auto filled = [this](int y) {
        const std::uint64_t* row = bits.data() + static_cast<std::size_t>(y) * wordsPerRow;
        std::uint64_t any = 0;
        for (int k = 0; k < wordsPerRow; ++k)
            any |= row[k];
        return any != 0;
    };
    firstFilledRow = 0;
    while (firstFilledRow < height && !filled(firstFilledRow))
        ++firstFilledRow;
    lastFilledRow = height - 1;
    while (lastFilledRow > firstFilledRow && !filled(lastFilledRow))
        --lastFilledRow;
    if (firstFilledRow == height)
        lastFilledRow = -1;
}

bool COccupancyGrid::CountedRows(int& first, int& last) const
{
    if (firstFilledRow > lastFilledRow)
        return false;
    if (firstFilledRow > 0)
        first = std::max(first, firstFilledRow);
    if (lastFilledRow < height - 1)
        last = std::min(last, lastFilledRow);
    return first <= last;
}

// Inlined into the raster primitives, which are built twice: with the processor's bit count
// and without.
template <bool draw>
inline __attribute__((always_inline)) int COccupancyGrid::Span(int x1, int x2, int y)
{
    if (width == 0)
        return 0;
    if (draw)
        rowsStale = true;
    return Cells().Span<draw>(x1, x2, y);
}

PINDLE_POPCOUNT_CLONES int COccupancyGrid::HorizontalSpan(int x1, int x2, int y, bool draw)
{
    if (draw)
        return Span<true>(x1, x2, y);
    if (rowsStale)
        UpdateFilledRows();
    return Span<false>(x1, x2, y);
}

PINDLE_POPCOUNT_CLONES int COccupancyGrid::FilledCircle(std::int16_t x, std::int16_t y, std::int16_t r,
                                                        bool draw)
{
    if (r < 0)
        return 0;
    if (r == 0)
        return IsSet(x, y) ? 1 : 0;
    if (!draw && rowsStale)
        UpdateFilledRows();
    // Inlined, so that the spans' bit counts are built with the clone's instruction.
    auto span = [this, draw](int x1, int x2, int row) __attribute__((always_inline)) {
        return draw ? Span<true>(x1, x2, row) : Span<false>(x1, x2, row);
    };

    int cx = 0;
    int cy = r;
    int previousCy = -1;
    int df = 1 - r;
    int dSE = 5 - 2 * r;
    int sum = 0;
    while (cy >= cx) {
        if (cy != previousCy) {
            if (cy >= 1) {
                sum += span(x - cx, x + cx, y + cy);
                sum += span(x - cx, x + cx, y - cy);
            } else {
                sum += span(x - cx, x + cx, y);
            }
        }
        if (cx != cy) {
            if (cx >= 1) {
                sum += span(x - cy, x + cy, y - cx);
                sum += span(x - cy, x + cy, y + cx);
            } else {
                sum += span(x - cy, x + cy, y);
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

template <bool draw>
inline __attribute__((always_inline)) int COccupancyGrid::Polygon(const std::int16_t* xs, const std::int16_t* ys,
                                                                  int n)
{
    if (width == 0)
        return 0;
    const CCells cells = Cells();
    if (draw)
        rowsStale = true;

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
        const bool down = ys[before] < ys[k];
        const int top = down ? before : k;
        const int bottom = down ? k : before;
        const int dy = ys[bottom] - ys[top];
        const int dx = xs[bottom] - xs[top];
        edges.push_back(CEdge{static_cast<std::int64_t>(xs[top]) * 65536, static_cast<std::int64_t>(65536 / dy) * dx, dx,
                              dy, 65536 % dy, 0, ys[top], ys[bottom]});
    }
    std::sort(edges.begin(), edges.end(), [](const CEdge& a, const CEdge& b) { return a.y1 < b.y1; });
    // An edge crosses the rows y1 <= y < y2; on the polygon's last row also those that end there.
    for (CEdge& e : edges)
        e.last = e.last == maxY ? maxY : e.last - 1;

    // A count looks only at the rows that can find a filled cell; draw takes every row.
    int yy = minY;
    int lastRow = maxY;
    if (!draw && !CountedRows(yy, lastRow))
        return 0;

    // The edges that cross the current row, by value, kept in the order of their crossings
    // (it changes only where edges start or cross). Rows go in bands: inside a band no edge
    // starts or ends, so every row takes every active edge.
    std::vector<CEdge>& active = scratch.active;
    active.clear();
    std::size_t nextEdge = 0;
    int total = 0;
    while (yy <= lastRow) {
        while (nextEdge < edges.size() && edges[nextEdge].y1 <= yy) {
            CEdge e = edges[nextEdge++];
            if (e.y1 < yy)
                Advance(e, std::min(yy, e.last) - e.y1);  // a count that starts below its top
            active.push_back(e);
        }
        int bandEnd = lastRow + 1;
        if (nextEdge < edges.size())
            bandEnd = std::min(bandEnd, edges[nextEdge].y1);
        std::size_t kept = 0;
        for (std::size_t k = 0; k < active.size(); ++k) {
            if (active[k].last < yy)
                continue;  // finished for good
            bandEnd = std::min(bandEnd, active[k].last + 1);
            if (kept != k)
                active[kept] = active[k];
            ++kept;
        }
        active.resize(kept);

        if (kept == 2) {
            // The common case of a convex outline: one span per row.
            CEdge a = active[0];
            CEdge b = active[1];
            if (a.dx == 0 && b.dx == 0) {
                // Two upright edges: the same span on every row (an upright edge's crossing
                // does not depend on its walk).
                const std::int64_t left = std::min(Crossing(a), Crossing(b));
                const std::int64_t right = std::max(Crossing(a), Crossing(b));
                total += cells.SpanColumn<draw>(RoundFixed(left + 1), RoundFixed(right - 1), yy, bandEnd);
                yy = bandEnd;
                continue;
            }
            for (; yy < bandEnd; ++yy) {
                std::int64_t left = Crossing(a);
                std::int64_t right = Crossing(b);
                if (right < left)
                    std::swap(left, right);
                Step(a);
                Step(b);
                total += cells.Span<draw>(RoundFixed(left + 1), RoundFixed(right - 1), yy);
            }
            active[0] = a;
            active[1] = b;
            continue;
        }
        CEdge* const edge = active.data();
        for (; yy < bandEnd; ++yy) {
            SortByCrossing(edge, kept);
            for (std::size_t k = 0; k + 1 < kept; k += 2)
                total += cells.Span<draw>(RoundFixed(Crossing(edge[k]) + 1), RoundFixed(Crossing(edge[k + 1]) - 1), yy);
            for (std::size_t k = 0; k < kept; ++k)
                Step(edge[k]);
        }
    }
    return total;
}

PINDLE_POPCOUNT_CLONES int COccupancyGrid::FilledPolygon(const std::int16_t* xs, const std::int16_t* ys, int n,
                                                         bool draw)
{
    if (n < 3 || !xs || !ys)
        return -1;
    if (draw)
        return Polygon<true>(xs, ys, n);
    if (rowsStale)
        UpdateFilledRows();
    return Polygon<false>(xs, ys, n);
}

long long COccupancyGrid::MostCounted(const std::int16_t* xs, const std::int16_t* ys, int n)
{
    if (n < 3 || n > 4 || !xs || !ys)
        return -1;
    // Convex: every corner turns the same way (with 4 corners that also rules out a bow tie).
    bool left = false;
    bool right = false;
    long long twiceArea = 0;
    for (int k = 0; k < n; ++k) {
        const int a = k;
        const int b = (k + 1) % n;
        const int c = (k + 2) % n;
        const long long turn = static_cast<long long>(xs[b] - xs[a]) * (ys[c] - ys[b]) -
                               static_cast<long long>(ys[b] - ys[a]) * (xs[c] - xs[b]);
        left = left || turn > 0;
        right = right || turn < 0;
        twiceArea += static_cast<long long>(xs[a]) * ys[b] - static_cast<long long>(xs[b]) * ys[a];
    }
    if (left && right)
        return -1;
    const int width = *std::max_element(xs, xs + n) - *std::min_element(xs, xs + n);
    const int rows = *std::max_element(ys, ys + n) - *std::min_element(ys, ys + n) + 1;
    return (std::llabs(twiceArea) + 1) / 2 + 2LL * width + 6LL * rows;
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

    // The grid's sides as floats once: the walk compares against them at every step.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    auto hits = [this, w, h](const Vec2f& at) {
        return at.x >= 0 && at.x < w && at.y >= 0 && at.y < h && Bit(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    // One step for each whole i < length: the length rounded up, for lengths whose steps
    // are all whole floats (below 2^24); a longer walk compares in floats.
    Vec2f p = start;
    if (length < 16777216.0f) {
        const int steps = static_cast<int>(std::ceil(length));
        for (int i = 0; i < steps; ++i, p += step)
            if (hits(p))
                return p;
        return end;
    }
    for (long long i = 0; static_cast<float>(i) < length; ++i, p += step)
        if (hits(p))
            return p;
    return end;
}

}  // namespace pindle
