// The measuring side of the stroke analysis: geometry on point lists, the loop a stroke
// closes, the hint from its turning angles, and the candidate and line shapes.

#include <algorithm>
#include <cmath>

#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/strokecrossings.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/averager.h"
#include "vosk/utils/math/geometry.h"

namespace pindle {

using Vec2f = vosk::math::CVector2<float>;

namespace {

const float kPi = 3.1415925f;
const float kTwoPi = 6.283185f;

// Twice the signed area, in double: exact for whole-pixel points.
double TwiceSignedArea(const std::vector<Vec2f>& points)
{
    double sum = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2f& a = points[i];
        const Vec2f& b = points[i + 1 < n ? i + 1 : 0];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

float Direction(const Vec2f& v)
{
    const Vec2f unit = v.GetNormalized();
    return std::atan2(unit.y, unit.x);
}

// A shape of the kind at the centre (pixels) through the points.
CStrokeShape ShapeThroughPoints(EStrokeKind kind, const Vec2f& centre, const std::vector<Vec2f>& points)
{
    CStrokeShape shape;
    shape.kind = kind;
    shape.SetPositionFromPixels(centre);
    std::vector<Vec2f> offsets;
    offsets.reserve(points.size());
    for (const Vec2f& p : points)
        offsets.push_back(p - centre);
    shape.SetPixelOffsets(offsets);
    return shape;
}

}  // namespace

bool HasPositiveWinding(const std::vector<Vec2f>& points)
{
    return TwiceSignedArea(points) > 0;
}

float PolygonArea(const std::vector<Vec2f>& points)
{
    return static_cast<float>(std::fabs(TwiceSignedArea(points) / 2));
}

Vec2f PolygonCentroid(const std::vector<Vec2f>& points, float area)
{
    if (area == 0)
        return Vec2f(0, 0);
    double sx = 0;
    double sy = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2f& a = points[i];
        const Vec2f& b = points[i + 1 < n ? i + 1 : 0];
        const double c = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        sx += (static_cast<double>(a.x) + b.x) * c;
        sy += (static_cast<double>(a.y) + b.y) * c;
    }
    return Vec2f(static_cast<float>(sx / (6.0 * area)), static_cast<float>(sy / (6.0 * area)));
}

Vec2f SegmentIntersectionPoint(const Vec2f& a1, const Vec2f& a2, const Vec2f& b1, const Vec2f& b2)
{
    Vec2f at(0, 0);
    if (!vosk::math::SegmentIntersection(a1, a2, b1, b2, at))
        return Vec2f(0, 0);
    return at;
}

float MinSquaredDistanceToOutline(const Vec2f& p, const std::vector<Vec2f>& points)
{
    float best = 3.4028235e38f;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float d = vosk::math::PointSegmentDistanceSquared(points[i], points[i + 1 < n ? i + 1 : 0], p);
        if (d == 0)
            return 0;
        best = std::min(best, d);
    }
    return best;
}

std::vector<Vec2f> CStrokeAnalysis::CloseLoop() const
{
    // The j-th segment from the end, p[end - 2] to p[end - 1], against the segments d with
    // end - 1 - d >= 4 (so d <= end - 5), earliest first.
    const std::vector<Vec2f>& p = rawPoints;
    const int n = static_cast<int>(p.size());
    CStrokeCrossings crossings(p);
    for (int end = n; end - 5 >= 0; --end) {
        Vec2f at;
        const int d = crossings.FirstCrossing(end - 2, end - 5, at);
        if (d >= 0) {
            std::vector<Vec2f> loop;
            loop.reserve(static_cast<std::size_t>(end - 2 - d));
            loop.push_back(at);
            loop.insert(loop.end(), p.begin() + d + 1, p.begin() + end - 2);
            return loop;
        }
    }
    return p;
}

bool CStrokeAnalysis::HasManyCrossings(const std::vector<Vec2f>& q, int limit) const
{
    return CStrokeCrossings(q).MoreCrossingsThan(limit);
}

CStrokeHint CStrokeAnalysis::ComputeHint() const
{
    // The loop and the size of the stroke.
    const std::vector<Vec2f> q = CloseLoop();
    const int n = static_cast<int>(q.size());
    const float w = rectMax.x - rectMin.x;
    const float h = rectMax.y - rectMin.y;
    const float diag = std::sqrt(w * w + h * h);
    if (n == 0)
        return CStrokeHint{51, 0};

    // Closed when the ends of the loop lie close together; then the closing segment counts.
    const bool closed = diag > 0 && (q[0] - q[static_cast<std::size_t>(n - 1)]).Length() / diag < 0.2f;
    const int segments = closed ? n : n - 1;

    // The turn at the end of every segment.
    struct CTurn
    {
        int i;
        float turn;
    };
    std::vector<CTurn> entries;
    entries.reserve(static_cast<std::size_t>(std::max(segments, 0)));
    float perimeter = 0;
    // The direction of segment i + 1 is the next entry's first one.
    float next = segments > 0 ? Direction(q[0] - q[static_cast<std::size_t>(1 % n)]) : 0;
    for (int i = 0; i < segments; ++i) {
        const Vec2f& a = q[static_cast<std::size_t>(i % n)];
        const Vec2f& b = q[static_cast<std::size_t>((i + 1) % n)];
        const Vec2f& c = q[static_cast<std::size_t>((i + 2) % n)];
        const float first = next;
        next = Direction(b - c);
        float turn = first - next;
        if (turn > kPi)
            turn -= kTwoPi;
        if (turn < -kPi)
            turn += kTwoPi;
        entries.push_back(CTurn{i, turn});
        perimeter += (a - b).Length();
    }
    int sharp = 0;
    int corners = 0;
    for (const CTurn& e : entries) {
        const float t = std::fabs(e.turn);
        sharp += t > 1.5f ? 1 : 0;
        corners += (t > 0.95f && t < 2.4f) ? 1 : 0;
    }
    const int count = static_cast<int>(entries.size());

    // A straight line: few corners and a way not much longer than the diagonal.
    float line = 0;
    if (corners <= 1 && diag != 0) {
        const float ratio = perimeter / diag;
        if (ratio > 0.5f && ratio < 1.3f)
            line = 2;
    }

    // An open line: the ends of the stroke lie far apart.
    if (diag != 0 && !rawPoints.empty()) {
        const float ends = (rawPoints.front() - rawPoints.back()).Length();
        if (ends > 100 || ends / diag > 0.35f) {
            vosk::CLog::GetSingleton()->Debug() << "New line" << std::endl;
            return CStrokeHint{52, 2.1f};
        }
    }

    // A box: four corner-like turns, less for five to seven.
    float box = 0;
    if (corners == 4)
        box = 1.0f;
    else if (corners == 5)
        box = 0.85f;
    else if (corners == 6)
        box = 0.5f;
    else if (corners == 7)
        box = 0.2f;

    // A circle: a nearly square extent and no strong turn before the last tenth.
    float circle = 0;
    if (diag > 0 && h > 0 && w / h > 0.6f && w / h < 1.4f) {
        const float threshold = (count < 30 && diag < 100) ? 20 / diag + 0.8f : 0.8f;
        const int limit = static_cast<int>(static_cast<float>(count - 1) * 0.9f);
        int strong = 0;
        int medium = 0;
        for (const CTurn& e : entries) {
            const float t = std::fabs(e.turn);
            strong += (t > threshold && e.i < limit) ? 1 : 0;
            medium += (t > 0.45f && t < threshold) ? 1 : 0;
        }
        if (count == 0)
            circle = 1;
        else if (strong >= 1)
            circle = 0;
        else if (medium > 1)
            circle = 1.0f / static_cast<float>(medium) + 0.25f;
        else
            circle = 1;
    }

    // A mess: many sharp turns and many self-crossings.
    float mess = 0;
    if (static_cast<int>(static_cast<float>(count) * 0.1f) < sharp) {
        const int limit = std::max(5, static_cast<int>(static_cast<float>(n) * 0.1f));
        if (HasManyCrossings(q, limit))
            mess = 2.1f;
    }

    if (line < mess && mess > box && mess > circle)
        return CStrokeHint{50, mess};
    if (line > box && line > circle)
        return CStrokeHint{51, line};
    if (circle < box)
        return CStrokeHint{0, box * 0.75f};
    return CStrokeHint{1, circle};
}

std::vector<CStrokeShape> CStrokeAnalysis::MakeBoxCandidates() const
{
    std::vector<CStrokeShape> boxes;
    boxes.reserve(16);  // every box, and the polygon and the circle the classifier adds
    const Vec2f& T = pTop;
    const Vec2f& B = pBottom;
    const Vec2f& L = pLeft;
    const Vec2f& R = pRight;
    auto distance = [](const Vec2f& a, const Vec2f& b) { return (a - b).Length(); };

    // A slanted bar: top and bottom are also the extreme points left and right.
    if ((distance(T, R) < 5 && distance(B, L) < 5) || (distance(T, L) < 5 && distance(B, R) < 5)) {
        const Vec2f centre = (T + B) * 0.5f;
        const float angle = Direction(T - B);
        const float length = distance(T, B) + 5;
        float thickness = 2;
        for (int k = 0; k < 6; ++k) {
            boxes.push_back(CStrokeShape::MakeBox(centre.x, centre.y, angle, length, thickness));
            thickness *= 1.5f;
        }
    }

    // Axis-aligned boxes of the bounding rectangle, shrinking by 5 % a side at a time.
    {
        float w = rectMax.x - rectMin.x;
        float h = rectMax.y - rectMin.y;
        const Vec2f centre = rectMin + Vec2f(w / 2, h / 2);
        w = std::max(w, 2.0f);
        h = std::max(h, 2.0f);
        boxes.push_back(CStrokeShape::MakeBox(centre.x, centre.y, 0, w, h));
        for (int k = 0; k < 3; ++k) {
            w *= 0.95f;
            boxes.push_back(CStrokeShape::MakeBox(centre.x, centre.y, 0, w, h));
            h *= 0.95f;
            boxes.push_back(CStrokeShape::MakeBox(centre.x, centre.y, 0, w, h));
        }
    }

    // Turned boxes around the crossing of the diagonals top-bottom and left-right.
    if (T != B && L != R) {
        const Vec2f m = SegmentIntersectionPoint(T, B, L, R);
        const float a = distance(T, R);
        const float b = distance(L, B);
        const float c = distance(R, B);
        const float d = distance(L, T);
        const float phi1 = Direction(L - B) + 3.14159f;
        const float phi2 = Direction(L - T) + 3.14159f;
        boxes.push_back(CStrokeShape::MakeBox(m.x, m.y, phi1, std::max({a, b, 5.0f}), std::max({c, d, 5.0f})));
        boxes.push_back(CStrokeShape::MakeBox(m.x, m.y, phi2, std::max({c, d, 5.0f}), std::max({a, b, 5.0f})));
        boxes.push_back(CStrokeShape::MakeBox(m.x, m.y, phi1, std::max(std::min(a, b), 5.0f),
                                              std::max(std::min(c, d), 5.0f)));
        boxes.push_back(CStrokeShape::MakeBox(m.x, m.y, phi2, std::max(std::min(c, d), 5.0f),
                                              std::max(std::min(a, b), 5.0f)));
    }
    return boxes;
}

CStrokeShape CStrokeAnalysis::MakeCircleCandidate(const COccupancyGrid& grid, float cellsPerPixel) const
{
    // The centroid in the raster's pixel frame, and its reach to the farthest corner.
    const float w = rectMax.x - rectMin.x;
    const float h = rectMax.y - rectMin.y;
    const Vec2f c = centre - rectMin;
    const float reach = Vec2f(std::max(c.x, w - c.x), std::max(c.y, h - c.y)).Length();

    // Rays from the four corners and from 16 points around the centre, towards the centre.
    std::vector<Vec2f> starts;
    starts.reserve(20);
    starts.insert(starts.end(), {Vec2f(0, 0), Vec2f(w, 0), Vec2f(w, h), Vec2f(0, h)});
    // The 16 turns' cosines and sines, worked out once.
    static const std::vector<vosk::math::CTurn<float>> turns = [] {
        std::vector<vosk::math::CTurn<float>> table;
        table.reserve(16);
        for (int k = 0; k < 16; ++k)
            table.emplace_back(static_cast<float>(k) * 0.392699f);
        return table;
    }();
    for (const vosk::math::CTurn<float>& turn : turns) {
        Vec2f s(c.x - reach, c.y);
        s.RotateAround(c, turn);
        starts.push_back(s);
    }
    const Vec2f target = c * cellsPerPixel;
    vosk::math::CAverager<float> radius;
    for (const Vec2f& s : starts) {
        const Vec2f hit = grid.MarchRay(s * cellsPerPixel, target);
        radius.Add((hit - target).Length() / cellsPerPixel);
    }

    const float diameter = 2 * radius.GetAverage();
    CStrokeShape circle = CStrokeShape::MakeBox(centre.x, centre.y, 0, diameter, diameter);
    circle.kind = STROKE_CIRCLE;
    return circle;
}

CStrokeShape CStrokeAnalysis::MakePolygonShape() const
{
    if (rawPoints.size() < 3)
        return CStrokeShape();
    return ShapeThroughPoints(STROKE_POLYGON, centre, simplifiedPoints);
}

CStrokeShape CStrokeAnalysis::MakeLineShape() const
{
    return ShapeThroughPoints(STROKE_LINE, centre, simplifiedPoints);
}

}  // namespace pindle
