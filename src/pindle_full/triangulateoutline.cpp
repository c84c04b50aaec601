/*
 * Copies the outline into the triangulation's own point container in the same order, so the
 * returned indices fit the outline; points past MaxPoints are dropped, and an empty outline passes
 * a count of 0.
 */
#include "pindle_full/triangulateoutline.h"

#include <algorithm>

namespace pindle {

ZOLT_TriangleData TriangulateOutline(const std::vector<vosk::math::CVector2<float>>& outline)
{
    ZOLT_VectorContainer points;
    points.count = static_cast<int>(std::min<std::size_t>(outline.size(), ZOLT_VectorContainer::MaxPoints));
    for (int i = 0; i < points.count; ++i) {
        points.points[i].x = outline[static_cast<std::size_t>(i)].x;
        points.points[i].y = outline[static_cast<std::size_t>(i)].y;
    }
    return ZOLT_Triangulate(points);
}

}  // namespace pindle
