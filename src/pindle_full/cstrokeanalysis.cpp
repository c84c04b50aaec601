// The stroke analysis: the classifier with its candidate scoring, and the entry that checks an
// axis-aligned box against the drawn points.

#include "pindle_full/cstrokeanalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "pindle_full/cmousepath.h"
#include "pindle_full/strokemath.h"
#include "vosk/tasks/log.h"

namespace pindle {

using Vec2f = vosk::math::CVector2<float>;

namespace {

bool IsFiniteStrokePoint(const Vec2f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void DropNonFinite(std::vector<Vec2f>& points)
{
    points.erase(std::remove_if(points.begin(), points.end(), [](const Vec2f& p) { return !IsFiniteStrokePoint(p); }),
                 points.end());
}

// The stroke without points that are not finite, its rectangle widened to hold every point
// (for a recorded stroke it already does).
CStrokeInput Cleaned(const CStrokeInput& path)
{
    CStrokeInput stroke = path;
    DropNonFinite(stroke.PathPoints);
    DropNonFinite(stroke.SimplifiedPathPoints);
    for (const std::vector<Vec2f>* list : {&stroke.PathPoints, &stroke.SimplifiedPathPoints}) {
        for (const Vec2f& p : *list) {
            if (!(stroke.RectMin.x <= p.x))
                stroke.RectMin.x = p.x;
            if (!(stroke.RectMin.y <= p.y))
                stroke.RectMin.y = p.y;
            if (!(stroke.RectMax.x >= p.x))
                stroke.RectMax.x = p.x;
            if (!(stroke.RectMax.y >= p.y))
                stroke.RectMax.y = p.y;
        }
    }
    return stroke;
}

std::vector<Vec2f> OffsetsFrom(const std::vector<Vec2f>& points, const Vec2f& origin)
{
    std::vector<Vec2f> offsets;
    offsets.reserve(points.size());
    for (const Vec2f& p : points)
        offsets.push_back(p - origin);
    return offsets;
}

// A pixel value relative to the raster's corner in grid cells, rounded.
std::int16_t GridCell(float pixels, float cellsPerPixel)
{
    return ClampToInt16(TruncToInt(pixels * cellsPerPixel + 0.5f));
}

// What scoring needs of one candidate before any cell is counted: its area in square pixels
// and, for a polygon or a box, where its corners in grid cells lie in the scorer's list.
struct CCandidateMeasure
{
    float area = 0;
    std::size_t corners = 0;  // the x values from here, then the y values
    int count = 0;
};

// Measures candidates against the stroke's raster. The covered area is a cell count divided
// by the cells per pixel once (as the stroke's own area), the candidate's area is in square
// pixels.
class CCandidateScorer
{
public:
    CCandidateScorer(COccupancyGrid& grid, float cellsPerPixel, const Vec2f& rectMin, int strokeArea)
        : grid(grid), cellsPerPixel(cellsPerPixel), rectMin(rectMin), strokeArea(strokeArea)
    {
        corners.reserve(2 * (100 + 4 * 16));  // a polygon's most corners and every box's
    }

    // The candidate's area and corners; false when the candidate is not scored.
    bool Measure(const CStrokeShape& candidate, CCandidateMeasure& measure)
    {
        switch (candidate.kind) {
            case STROKE_POLYGON: {
                const std::vector<Vec2f> world = candidate.GetWorldPoints();
                if (world.size() >= 100)
                    return false;
                std::vector<Vec2f> pixels;
                pixels.reserve(world.size());
                for (const Vec2f& p : world)
                    pixels.push_back(StrokeToPixels(p) - rectMin);
                SetCorners(pixels, measure);
                measure.area = PolygonArea(pixels);
                break;
            }
            case STROKE_CIRCLE: {
                const int radius = CircleRadius(candidate);
                measure.area = static_cast<float>(radius) * static_cast<float>(radius) * 3.1415925f;
                break;
            }
            case STROKE_BOX: {
                std::vector<Vec2f> pixels = candidate.GetBoxCorners();
                for (Vec2f& corner : pixels)
                    corner = StrokeToPixels(corner) - rectMin;
                SetCorners(pixels, measure);
                measure.area = static_cast<float>(TruncToInt(32.0f * candidate.size.x + 0.5f)) *
                               static_cast<float>(TruncToInt(32.0f * candidate.size.y + 0.5f));
                break;
            }
            default:
                return false;
        }
        return measure.area > 0 && strokeArea > 0;
    }

    // The highest score the measured candidate can reach: the score of covering as much of the
    // stroke as its corners allow (all of it, or the most cells a count of a small convex
    // outline can find). The score grows with the covered area (each float step rounds
    // monotonically), so no count gives more; +infinity when the weight does not keep that
    // order.
    float Bound(const CStrokeShape& candidate, const CCandidateMeasure& measure) const
    {
        int most = strokeArea;
        const long long cells = COccupancyGrid::MostCounted(Xs(measure), Ys(measure), measure.count);
        if (cells >= 0 && cells <= std::numeric_limits<int>::max())
            most = std::min(most, Covered(static_cast<int>(cells)));
        const float bound = Fit(most, measure.area) * candidate.weight;
        return candidate.weight > 0 && !std::isnan(bound) ? bound : std::numeric_limits<float>::infinity();
    }

    // Counts the measured candidate's cells and sets its weighted score; false when it covers
    // nothing.
    bool Score(CStrokeShape& candidate, const CCandidateMeasure& measure)
    {
        int covered = 0;
        if (candidate.kind == STROKE_CIRCLE) {
            const Vec2f c = StrokeToPixels(candidate.position);
            const float cx = (c.x - static_cast<float>(TruncToInt(rectMin.x + 0.5f))) * cellsPerPixel;
            const float cy = (c.y - static_cast<float>(TruncToInt(rectMin.y + 0.5f))) * cellsPerPixel;
            const int k = grid.FilledCircle(
                ClampToInt16(TruncToInt(cx)), ClampToInt16(TruncToInt(cy)),
                ClampToInt16(TruncToInt(static_cast<float>(CircleRadius(candidate)) * cellsPerPixel)), false);
            covered = Covered(k);
        } else {
            covered = Covered(grid.FilledPolygon(Xs(measure), Ys(measure), measure.count, false));
        }
        if (covered < 1)
            return false;
        candidate.score = Fit(std::min(covered, strokeArea), measure.area) * candidate.weight;
        return true;
    }

private:
    // The share of the stroke covered less the share of the candidate left empty.
    float Fit(int covered, float candidateArea) const
    {
        return static_cast<float>(covered) / static_cast<float>(strokeArea) -
               (1 - static_cast<float>(covered) / candidateArea);
    }

    static int CircleRadius(const CStrokeShape& circle)
    {
        const int sx = TruncToInt(32.0f * circle.size.x + 0.5f);
        return TruncToInt(static_cast<float>(sx) * 0.5f + 0.5f);
    }

    int Covered(int cells) const { return TruncToInt(static_cast<float>(cells) / cellsPerPixel + 0.5f); }

    // The corners in grid cells at the end of the list, kept for the count.
    void SetCorners(const std::vector<Vec2f>& pixels, CCandidateMeasure& measure)
    {
        measure.corners = corners.size();
        measure.count = static_cast<int>(pixels.size());
        for (const Vec2f& p : pixels)
            corners.push_back(GridCell(p.x, cellsPerPixel));
        for (const Vec2f& p : pixels)
            corners.push_back(GridCell(p.y, cellsPerPixel));
    }
    const std::int16_t* Xs(const CCandidateMeasure& measure) const { return corners.data() + measure.corners; }
    const std::int16_t* Ys(const CCandidateMeasure& measure) const
    {
        return corners.data() + measure.corners + measure.count;
    }

    COccupancyGrid& grid;
    const float cellsPerPixel;
    const Vec2f rectMin;
    const int strokeArea;
    // The corners of every measured polygon and box.
    std::vector<std::int16_t> corners;
};

// The best scoring candidate: the highest score above 0, of equal ones the first; null when
// none scores above 0. The candidates are counted in the order of their bounds, highest first,
// and one whose bound cannot beat the best so far is not counted: the same winner as counting
// every one in turn, with its score set.
CStrokeShape* BestCandidate(std::vector<CStrokeShape>& candidates, CCandidateScorer& scorer)
{
    struct CEntry
    {
        float bound;
        std::size_t index;
    };
    std::vector<CCandidateMeasure> measures(candidates.size());
    std::vector<CEntry> order;
    order.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (scorer.Measure(candidates[i], measures[i]))
            order.push_back(CEntry{scorer.Bound(candidates[i], measures[i]), i});
    std::stable_sort(order.begin(), order.end(), [](const CEntry& a, const CEntry& b) { return a.bound > b.bound; });

    CStrokeShape* best = nullptr;
    std::size_t bestIndex = 0;
    float bestScore = 0;
    for (const CEntry& entry : order) {
        if (entry.bound < bestScore || (entry.bound == bestScore && (!best || entry.index > bestIndex)))
            continue;
        CStrokeShape& candidate = candidates[entry.index];
        if (!scorer.Score(candidate, measures[entry.index]))
            continue;
        if (candidate.score > bestScore || (best && candidate.score == bestScore && entry.index < bestIndex)) {
            best = &candidate;
            bestIndex = entry.index;
            bestScore = candidate.score;
        }
    }
    return best;
}

// An axis-aligned box stands when every drawn point lies within 20 px of its outline and
// every corner has a drawn point within 10 px.
bool BoxFitsStroke(const CStrokeShape& box, const std::vector<Vec2f>& points)
{
    const float w = box.size.x;
    const float h = box.size.y;
    const std::vector<Vec2f> corners{
        StrokeToPixels(box.position + Vec2f(-w, -h) * 0.5f), StrokeToPixels(box.position + Vec2f(w, -h) * 0.5f),
        StrokeToPixels(box.position + Vec2f(w, h) * 0.5f), StrokeToPixels(box.position + Vec2f(-w, h) * 0.5f)};
    float nearest[4] = {101, 101, 101, 101};
    for (const Vec2f& p : points) {
        if (MinSquaredDistanceToOutline(p, corners) > 400)
            return false;
        for (int j = 0; j < 4; ++j) {
            const Vec2f d = p - corners[static_cast<std::size_t>(j)];
            nearest[j] = std::min(nearest[j], vosk::math::Dot(d, d));
        }
    }
    for (float d : nearest) {
        if (d > 100) {
            *vosk::CLog::GetSingleton() << "Zizoviv strikes again!" << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

CStrokeInput CStrokeInput::FromPoints(const std::vector<Vec2f>& pathPoints,
                                      const std::vector<Vec2f>& simplifiedPathPoints)
{
    const float most = std::numeric_limits<float>::max();
    const float least = std::numeric_limits<float>::lowest();
    CStrokeInput stroke;
    stroke.PathPoints = pathPoints;
    stroke.SimplifiedPathPoints = simplifiedPathPoints;
    stroke.PLeft = Vec2f(most, 0);
    stroke.PRight = Vec2f(least, 0);
    stroke.PTop = Vec2f(0, most);
    stroke.PBottom = Vec2f(0, least);
    stroke.RectMin = Vec2f(most, most);
    stroke.RectMax = Vec2f(least, least);
    for (const std::vector<Vec2f>* list : {&pathPoints, &simplifiedPathPoints}) {
        for (const Vec2f& p : *list) {
            if (stroke.PRight.x <= p.x)
                stroke.PRight = p;
            if (p.x < stroke.PLeft.x)
                stroke.PLeft = p;
            if (stroke.PBottom.y <= p.y)
                stroke.PBottom = p;
            if (p.y < stroke.PTop.y)
                stroke.PTop = p;
            stroke.RectMin.x = std::min(stroke.RectMin.x, p.x);
            stroke.RectMin.y = std::min(stroke.RectMin.y, p.y);
            stroke.RectMax.x = std::max(stroke.RectMax.x, p.x);
            stroke.RectMax.y = std::max(stroke.RectMax.y, p.y);
        }
    }
    return stroke;
}

CStrokeAnalysis::CStrokeAnalysis(const CStrokeInput& path)
    : rawPoints(path.PathPoints), simplifiedPoints(path.SimplifiedPathPoints), pLeft(path.PLeft),
      pRight(path.PRight), pTop(path.PTop), pBottom(path.PBottom), rectMin(path.RectMin), rectMax(path.RectMax),
      centre(0, 0)
{
}

CStrokeShape CStrokeAnalysis::Classify()
{
    // Too few points or no area: a line.
    if (rawPoints.size() < 3)
        return MakeLineShape();
    if (!HasPositiveWinding(rawPoints)) {
        std::reverse(rawPoints.begin(), rawPoints.end());
        std::reverse(simplifiedPoints.begin(), simplifiedPoints.end());
    }
    const float area = PolygonArea(rawPoints);
    if (area == 0)
        return MakeLineShape();
    // The centroid; a stroke that crosses itself can put it anywhere (its loops' areas cancel),
    // and then the middle of its rectangle stands in.
    centre = PolygonCentroid(rawPoints, area);
    if (!(centre.x >= rectMin.x && centre.x <= rectMax.x && centre.y >= rectMin.y && centre.y <= rectMax.y))
        centre = (rectMin + rectMax) * 0.5f;

    // The hint: lines and messes end here.
    const CStrokeHint hint = ComputeHint();
    if (hint.code == 50) {
        vosk::CLog::GetSingleton()->Debug() << "Found a Mess" << std::endl;
        return MakeLineShape();
    }
    if (hint.code == 51 || hint.code == 52)
        return MakeLineShape();

    // The stroke's raster: the longer side of its rectangle maps to 200 cells.
    const int w = TruncToInt(rectMax.x - rectMin.x);
    const int h = TruncToInt(rectMax.y - rectMin.y);
    if (std::max(w, h) <= 0)
        return MakeLineShape();  // less than a pixel across: nothing to raster
    const float cellsPerPixel = 200.0f / static_cast<float>(std::max(w, h));
    COccupancyGrid grid(TruncToInt(static_cast<float>(w) * cellsPerPixel + 0.5f) + 1,
                        TruncToInt(static_cast<float>(h) * cellsPerPixel + 0.5f) + 1);
    std::vector<std::int16_t> xs;
    std::vector<std::int16_t> ys;
    xs.reserve(rawPoints.size());
    ys.reserve(rawPoints.size());
    for (const Vec2f& p : rawPoints) {
        xs.push_back(ClampToInt16(TruncToInt((p.x - rectMin.x) * cellsPerPixel)));
        ys.push_back(ClampToInt16(TruncToInt((p.y - rectMin.y) * cellsPerPixel)));
    }
    const int filled = grid.FilledPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), true);
    const int strokeArea = TruncToInt(static_cast<float>(filled) / cellsPerPixel);

    // The candidates, weighted by the hint.
    std::vector<CStrokeShape> candidates = MakeBoxCandidates();
    candidates.push_back(MakePolygonShape());
    candidates.push_back(MakeCircleCandidate(grid, cellsPerPixel));
    if (hint.value > 0.45f) {
        for (CStrokeShape& candidate : candidates) {
            if (hint.code == STROKE_CIRCLE && candidate.kind == STROKE_BOX)
                candidate.weight *= 0.9f;
            if (candidate.kind == hint.code)
                candidate.weight *= hint.value / 3 + 1;
        }
    }

    // The best score wins; the first of equal scores, and nothing at or below 0.
    CCandidateScorer scorer(grid, cellsPerPixel, rectMin, strokeArea);
    CStrokeShape* best = BestCandidate(candidates, scorer);
    return best ? std::move(*best) : CStrokeShape();
}

CStrokeShape AnalyseStroke(const CMousePath& path)
{
    CStrokeInput input;
    input.PathPoints = path.PathPoints;
    input.SimplifiedPathPoints = path.SimplifiedPathPoints;
    input.PLeft = path.PLeft;
    input.PRight = path.PRight;
    input.PTop = path.PTop;
    input.PBottom = path.PBottom;
    input.RectMin = path.RectMin;
    input.RectMax = path.RectMax;
    return AnalyseStroke(input);
}

CStrokeShape AnalyseStroke(const CStrokeInput& path)
{
    const CStrokeInput stroke = Cleaned(path);
    CStrokeAnalysis analysis(stroke);
    CStrokeShape shape = analysis.Classify();

    // Boxes and circles carry the outline of the drawn stroke.
    if (shape.points.empty())
        shape.SetPixelOffsets(OffsetsFrom(stroke.SimplifiedPathPoints, StrokeToPixels(shape.position)));

    // An axis-aligned box must lie close to what was drawn, or the stroke is a polygon.
    if (shape.kind == STROKE_BOX && shape.angle == 0 && !BoxFitsStroke(shape, stroke.PathPoints))
        shape = analysis.MakePolygonShape();
    return shape;
}

}  // namespace pindle
