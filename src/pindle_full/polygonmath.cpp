/*
 * Computes winding sign, bounds and containment for outlines given as point lists, with the bounds
 * serving as a quick first test for containment.
 */
#include "pindle_full/polygonmath.h"

#include <algorithm>
#include <cstddef>

#include "vosk/utils/math/geometry.h"

namespace pindle {

// Sums the cross products of neighbouring points: (0,0), (1,0), (1,1) gives 1, so area 0.5 and
// true; the reverse order gives false.
bool IsPolygonAreaPositive(const std::vector<Vec2f>& points)
{
    if (points.empty())
        return false;
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2f& p = points[i];
        const Vec2f& q = points[(i + 1) % points.size()];
        sum += p.x * q.y - p.y * q.x;
    }
    return sum * 0.5f > 0.0f;
}

CPolygonBounds GetPolygonBounds(const std::vector<Vec2f>& points)
{
    // An empty list keeps min above max, so IsPointInRect then rejects every point.
    CPolygonBounds bounds;
    bounds.min = Vec2f(1000000.0f, 1000000.0f);
    bounds.max = Vec2f(-1000000.0f, -1000000.0f);
    for (const Vec2f& p : points) {
        bounds.min.x = std::min(bounds.min.x, p.x);
        bounds.min.y = std::min(bounds.min.y, p.y);
        bounds.max.x = std::max(bounds.max.x, p.x);
        bounds.max.y = std::max(bounds.max.y, p.y);
    }
    return bounds;
}

bool IsPointInRect(const Vec2f& point, const Vec2f& min, const Vec2f& max)
{
    return min.x <= point.x && point.x < max.x && min.y <= point.y && point.y < max.y;
}

bool IsPointInPolygonBounded(const Vec2f& point, const std::vector<Vec2f>& polygon, const CPolygonBounds& bounds)
{
    return IsPointInRect(point, bounds.min, bounds.max) && vosk::math::IsPointInsidePolygon(point, polygon);
}

}  // namespace pindle
