#pragma once
// Point lists as text: "x,y;" for every point, numbers as the standard output stream writes a
// float by default (six significant digits), no spaces. The form of mouse paths ("PData") and
// drawing data ("DrawData", "Vertices").
//
// Reading splits at ";" and then at ","; empty pieces are dropped, a piece with fewer than two
// parts is skipped and of a longer one only the first two parts count. A pair whose parts are
// not both finite numbers (the whole part, blanks around it allowed) is skipped. Nothing logs.

#include <string>
#include <vector>

#include "vosk/utils/math/vector2.h"

namespace pindle {

typedef vosk::math::CVector2<float> Vec2f;

// The whole part as a finite float; false (value unchanged) otherwise.
bool ParseFloatPart(const std::string& text, float& value);

// Appends every readable pair of the text, moved by the offset.
void AppendPointListText(const std::string& text, std::vector<Vec2f>& points, const Vec2f& offset = Vec2f());

// The text of a single point, "x,y;".
std::string PointText(const Vec2f& point);

// The text of every point in order.
std::string PointListText(const std::vector<Vec2f>& points);

}  // namespace pindle
