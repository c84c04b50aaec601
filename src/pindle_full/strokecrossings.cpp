/*
 * Finds where segments of a stroke meet while testing few pairs exactly. The constructor boxes
 * every segment once, then builds one of two indexes: boxes around runs of kRun segments, or a
 * square grid. FirstCrossing and MoreCrossingsThan pick their path by useGrid and put candidate
 * pairs through Meet, which compares boxes before the exact intersection. On the grid path both go
 * through VisitNear, which writes the shared seen and stamp, so even a query changes the object
 * and two must not run on it at once.
 */
#include "pindle_full/strokecrossings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vosk/utils/math/geometry.h"

namespace pindle {

using Vec2f = vosk::math::CVector2<float>;

namespace {

// Strokes with more segments than this get the grid; shorter ones test pairs by their boxes.
const int kGridFrom = 96;

}  // namespace

CStrokeCrossings::CStrokeCrossings(const std::vector<Vec2f>& points)
    : points(points), segments(std::max(0, static_cast<int>(points.size()) - 1)), useGrid(false), cells(0),
      originX(0), originY(0), cellsPerUnitX(0), cellsPerUnitY(0), stamp(0)
{
    // With no point or a single one the vectors stay empty and both queries find nothing;
    // points[0] below needs this exit.
    if (segments == 0)
        return;

    // Segment boxes, grown a little so that a crossing found by rounding is never missed.
    float loX = points[0].x, hiX = points[0].x, loY = points[0].y, hiY = points[0].y;
    bool finite = true;
    for (const Vec2f& p : points) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        loX = std::min(loX, p.x);
        hiX = std::max(hiX, p.x);
        loY = std::min(loY, p.y);
        hiY = std::max(hiY, p.y);
    }
    const float size = std::max(hiX - loX, hiY - loY);
    // A stroke 400 units across gets a margin of 0.004. The floor of 1e-6 takes over below a size
    // of 0.1 and keeps the margin above zero when all points coincide.
    const float grow = std::max(size * 1e-5f, 1e-6f);
    boxes.resize(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const Vec2f& a = points[static_cast<std::size_t>(i)];
        const Vec2f& b = points[static_cast<std::size_t>(i) + 1];
        boxes[static_cast<std::size_t>(i)] = CBox{std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow,
                                                  std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow};
    }
    // Grid cells come from casting coordinates to int, which is undefined for NaN, so a stroke
    // that is not finite takes the run boxes whatever its length. The size is tested as well
    // because hiX - loX can overflow to infinity between finite points.
    if (segments < kGridFrom || !finite || !std::isfinite(size)) {
        const float inf = std::numeric_limits<float>::infinity();
        for (int first = 0; first < segments; first += kRun) {
            CBox run = boxes[static_cast<std::size_t>(first)];
            bool runFinite = true;
            for (int i = first; i < std::min(first + kRun, segments); ++i) {
                const CBox& box = boxes[static_cast<std::size_t>(i)];
                runFinite = runFinite && std::isfinite(box.minX) && std::isfinite(box.minY) &&
                            std::isfinite(box.maxX) && std::isfinite(box.maxY);
                run = CBox{std::min(run.minX, box.minX), std::min(run.minY, box.minY), std::max(run.maxX, box.maxX),
                           std::max(run.maxY, box.maxY)};
            }
            // std::min and std::max keep or drop a NaN depending on the order of their arguments,
            // so such a run's box proves nothing. The infinite box is never Apart from another,
            // which forces its segments to be tested one by one.
            runBoxes.push_back(runFinite ? run : CBox{-inf, -inf, inf, inf});
        }
        return;
    }

    // The grid: about one cell per segment, each cell listing the segments whose box touches it.
    useGrid = true;
    // The side is the square root of the segment count: 96 segments give 9 x 9 cells, 10000 give
    // 100 x 100, and from 65536 on it stays at 256.
    cells = std::min(256, std::max(4, static_cast<int>(std::sqrt(static_cast<float>(segments)))));
    originX = loX - 2 * grow;
    originY = loY - 2 * grow;
    // The span reaches 2 * grow past the points on both sides, so boxes widened by one grow still
    // fall inside. It also keeps the divisor above zero for a perfectly flat or upright stroke.
    cellsPerUnitX = static_cast<float>(cells) / (hiX - loX + 4 * grow);
    cellsPerUnitY = static_cast<float>(cells) / (hiY - loY + 4 * grow);
    // VisitNear repeats this mapping and the two must stay alike, or segments would be looked up
    // in other cells than those that list them. The offset is capped before the cast to stay
    // within int, then the cell is clamped to 0..cells - 1.
    auto cellRange = [this](const CBox& box, int& x0, int& y0, int& x1, int& y1) {
        auto cell = [this](float offset, float scale) {
            return std::min(cells - 1, std::max(0, static_cast<int>(std::min(offset * scale, 1e6f))));
        };
        x0 = cell(box.minX - originX, cellsPerUnitX);
        x1 = cell(box.maxX - originX, cellsPerUnitX);
        y0 = cell(box.minY - originY, cellsPerUnitY);
        y1 = cell(box.maxY - originY, cellsPerUnitY);
    };
    // Counts go one slot late so that the running sum turns them into start offsets. Counts 2, 0,
    // 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5: cell 1 is empty and cell 2 owns entries 2
    // to 4.
    cellStart.assign(static_cast<std::size_t>(cells) * cells + 1, 0);
    for (const CBox& box : boxes) {
        int x0, y0, x1, y1;
        cellRange(box, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++cellStart[static_cast<std::size_t>(y * cells + x) + 1];
    }
    for (std::size_t c = 1; c < cellStart.size(); ++c)
        cellStart[c] += cellStart[c - 1];
    cellSegments.resize(static_cast<std::size_t>(cellStart.back()));
    // A copy holds the next free entry of each cell, since cellStart itself must keep the starts
    // for the queries.
    std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
    for (int i = 0; i < segments; ++i) {
        int x0, y0, x1, y1;
        cellRange(boxes[static_cast<std::size_t>(i)], x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cellSegments[static_cast<std::size_t>(fill[static_cast<std::size_t>(y * cells + x)]++)] = i;
    }
    // VisitNear raises stamp before comparing, so its first call uses 1 and no segment starts out
    // as seen.
    seen.assign(static_cast<std::size_t>(segments), 0);
}

// Leaves `at` untouched when the boxes lie apart. A NaN bound fails its comparisons and so never
// makes boxes count as apart.
inline bool CStrokeCrossings::Meet(int d, int s, Vec2f& at) const
{
    if (Apart(boxes[static_cast<std::size_t>(d)], boxes[static_cast<std::size_t>(s)]))
        return false;
    return vosk::math::SegmentIntersection(points[static_cast<std::size_t>(d)],
                                           points[static_cast<std::size_t>(d) + 1],
                                           points[static_cast<std::size_t>(s)],
                                           points[static_cast<std::size_t>(s) + 1], at);
}

// A box spanning several cells is listed in each of them; the new stamp forgets the previous visit
// without clearing seen. Segments arrive in cell order, not index order, and s itself is among
// them.
template <class TVisit>
void CStrokeCrossings::VisitNear(int s, TVisit&& visit)
{
    const CBox& box = boxes[static_cast<std::size_t>(s)];
    auto cell = [this](float offset, float scale) {
        return std::min(cells - 1, std::max(0, static_cast<int>(std::min(offset * scale, 1e6f))));
    };
    const int x0 = cell(box.minX - originX, cellsPerUnitX);
    const int x1 = cell(box.maxX - originX, cellsPerUnitX);
    const int y0 = cell(box.minY - originY, cellsPerUnitY);
    const int y1 = cell(box.maxY - originY, cellsPerUnitY);
    ++stamp;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const std::size_t c = static_cast<std::size_t>(y * cells + x);
            for (int k = cellStart[c]; k < cellStart[c + 1]; ++k) {
                const int d = cellSegments[static_cast<std::size_t>(k)];
                if (seen[static_cast<std::size_t>(d)] != stamp) {
                    seen[static_cast<std::size_t>(d)] = stamp;
                    visit(d);
                }
            }
        }
    }
}

int CStrokeCrossings::FirstCrossing(int s, int last, Vec2f& at)
{
    if (s < 0 || s >= segments || last < 0)
        return -1;
    last = std::min(last, segments - 1);
    if (!useGrid) {
        const CBox& box = boxes[static_cast<std::size_t>(s)];
        int d = 0;
        // Whole runs only: with last = 20 the runs 0-7 and 8-15 are checked by box, then 16 to 20
        // singly. Indexes rise throughout, so the first hit is the smallest.
        for (; d + kRun - 1 <= last; d += kRun) {
            if (Apart(runBoxes[static_cast<std::size_t>(d / kRun)], box))
                continue;
            for (int k = d; k < d + kRun; ++k)
                if (Meet(k, s, at))
                    return k;
        }
        for (; d <= last; ++d)
            if (Meet(d, s, at))
                return d;
        return -1;
    }
    // Cells give no index order, so the lowest hit is kept and higher indexes are skipped before
    // the exact test. A local hit keeps `at` unchanged when nothing is found.
    int best = -1;
    Vec2f bestAt;
    VisitNear(s, [&](int d) {
        Vec2f hit;
        if (d <= last && (best < 0 || d < best) && Meet(d, s, hit)) {
            best = d;
            bestAt = hit;
        }
    });
    if (best >= 0)
        at = bestAt;
    return best;
}

bool CStrokeCrossings::MoreCrossingsThan(int limit)
{
    int count = 0;
    Vec2f at;
    if (!useGrid) {
        for (int i = 0; i < segments; ++i)
            for (int k = i + 3; k < segments; ++k)
                if (Meet(i, k, at) && ++count > limit)
                    return true;
        return false;
    }
    // Asking for k >= i + 3 counts a pair once, from its earlier segment. The limit is checked
    // after each visit, so count may pass it by more than one without changing the answer.
    for (int i = 0; i < segments; ++i) {
        VisitNear(i, [&](int k) {
            if (k >= i + 3 && Meet(i, k, at))
                ++count;
        });
        if (count > limit)
            return true;
    }
    return false;
}

}  // namespace pindle
