#pragma once
// pindle::TriangulateOutline: hands a drawn outline to the triangulation (at most its first 64
// points; a repeated closing point is ignored there) and returns the triangles as index
// triples into the outline. No triangles for an outline that crosses itself or has no area.

#include <vector>

#include "platform/triangulate/triangulate.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

ZOLT_TriangleData TriangulateOutline(const std::vector<vosk::math::CVector2<float>>& outline);

}  // namespace pindle
