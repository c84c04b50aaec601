#pragma once
// Point and segment tests on float vectors: boxes (lower edges inside, upper edges outside),
// circles, turned rectangles, segment crossings, polygons (winding number over the edges
// from each point to the next; no closing edge is added) and closest points on segments.
// No state; invalid input (an empty polygon) answers false.

#include <vector>

#include "vosk/utils/math/vector2.h"

namespace vosk {
namespace math {

typedef CVector2<float> Vec2f;

bool IsPointInsideBox(const Vec2f& p, const Vec2f& min, const Vec2f& max);
bool IsPointInsideCircle(const Vec2f& p, const Vec2f& centre, float diameter);
bool IsPointInsideRotatedRect(const Vec2f& p, const Vec2f& centre, const Vec2f& size, float angle);

// True when the segments a1-a2 and b1-b2 meet (touching end points included; parallel
// segments never do); `out` then holds the crossing point.
bool SegmentIntersection(const Vec2f& a1, const Vec2f& a2, const Vec2f& b1, const Vec2f& b2, Vec2f& out);
bool SegmentIntersectsRect(const Vec2f& p, const Vec2f& q, const Vec2f& min, const Vec2f& max);

bool IsPointInsidePolygon(const Vec2f& p, const std::vector<Vec2f>& points);

Vec2f ClosestPointOnSegment(const Vec2f& a, const Vec2f& b, const Vec2f& p);
float PointSegmentDistanceSquared(const Vec2f& a, const Vec2f& b, const Vec2f& p);

}  // namespace math
}  // namespace vosk
