/*
 * Answers containment, crossing and distance questions for float points by projecting onto axes or
 * comparing signed areas. The larger tests build on the smaller: the segment-rectangle test tries
 * the box test before edge crossings, and the squared distance starts from the closest point.
 */
#include "vosk/utils/math/geometry.h"

namespace vosk {
namespace math {

bool IsPointInsideBox(const Vec2f& p, const Vec2f& min, const Vec2f& max)
{
    return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y;
}

bool IsPointInsideCircle(const Vec2f& p, const Vec2f& centre, float diameter)
{
    const Vec2f d = p - centre;
    const float r = diameter / 2;
    return Dot(d, d) <= r * r;
}

bool IsPointInsideRotatedRect(const Vec2f& p, const Vec2f& centre, const Vec2f& size, float angle)
{
    // RotatedAxisX points backwards, so u is mirrored: at angle 0 with size (2, 2), offset (1, 0)
    // gives u = -1, inside, while (-1, 0) gives u = 1, outside.
    const Vec2f d = p - centre;
    const float u = Dot(d, RotatedAxisX(angle));
    const float v = Dot(d, RotatedAxisY(angle));
    const float hw = size.x / 2;
    const float hh = size.y / 2;
    return -hw <= u && u < hw && -hh <= v && v < hh;
}

bool SegmentIntersection(const Vec2f& a1, const Vec2f& a2, const Vec2f& b1, const Vec2f& b2, Vec2f& out)
{
    const float den = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
    // Zero for parallel or zero-length segments; returning here avoids the division and leaves out
    // untouched.
    if (den == 0)
        return false;
    const float ua = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / den;
    const float ub = ((a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x)) / den;
    if (ua < 0 || ua > 1 || ub < 0 || ub > 1)
        return false;
    out = Vec2f(a1.x + ua * (a2.x - a1.x), a1.y + ua * (a2.y - a1.y));
    return true;
}

bool SegmentIntersectsRect(const Vec2f& p, const Vec2f& q, const Vec2f& min, const Vec2f& max)
{
    // A segment wholly inside crosses no edge, so the end points are tested first.
    if (IsPointInsideBox(p, min, max) || IsPointInsideBox(q, min, max))
        return true;
    const Vec2f topLeft(min.x, max.y);
    const Vec2f bottomRight(max.x, min.y);
    Vec2f hit;
    return SegmentIntersection(p, q, min, topLeft, hit) || SegmentIntersection(p, q, topLeft, max, hit) ||
           SegmentIntersection(p, q, max, bottomRight, hit) || SegmentIntersection(p, q, bottomRight, min, hit);
}

bool IsPointInsidePolygon(const Vec2f& p, const std::vector<Vec2f>& points)
{
    int winding = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2f& s = points[i];
        const Vec2f& t = points[i + 1];
        // The half-open y ranges count a vertex level with p once, not for both its edges, and
        // skip horizontal edges.
        if (s.y <= p.y) {
            if (t.y > p.y && IsLeft(s, t, p) > 0)
                ++winding;
        } else if (t.y <= p.y && IsLeft(s, t, p) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

Vec2f ClosestPointOnSegment(const Vec2f& a, const Vec2f& b, const Vec2f& p)
{
    const Vec2f edge = b - a;
    const float length = edge.Length();
    const Vec2f direction = edge.GetNormalized();
    // When a equals b, direction is (0, 0), so t is 0 and the result is a.
    const float t = Dot(direction, p - a);
    if (t < 0)
        return a;
    if (t > length)
        return b;
    return a + direction * t;
}

float PointSegmentDistanceSquared(const Vec2f& a, const Vec2f& b, const Vec2f& p)
{
    const Vec2f d = p - ClosestPointOnSegment(a, b, p);
    return Dot(d, d);
}

}  // namespace math
}  // namespace vosk
