#pragma once
// Plane geometry of drawn outlines, in the game's points: the signed area's sign, the bounds,
// and whether a point lies in a rectangle or a bounded polygon. Free functions; no state.

#include <vector>

#include "vosk/utils/math/vector2.h"

namespace pindle {

typedef vosk::math::CVector2<float> Vec2f;

struct CPolygonBounds
{
    Vec2f min;
    Vec2f max;
};

// Signed area of the closed loop above 0 (an empty list: false).
bool IsPolygonAreaPositive(const std::vector<Vec2f>& points);
// Starts from min 1000000 and max -1000000.
CPolygonBounds GetPolygonBounds(const std::vector<Vec2f>& points);
// min <= p < max on both axes.
bool IsPointInRect(const Vec2f& point, const Vec2f& min, const Vec2f& max);
bool IsPointInPolygonBounded(const Vec2f& point, const std::vector<Vec2f>& polygon, const CPolygonBounds& bounds);

}  // namespace pindle
