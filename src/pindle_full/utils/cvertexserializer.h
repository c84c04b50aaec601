#pragma once
// pindle::CVertexSerializer: binds a float point list to one child element "Vertices" whose
// text holds the points as "x,y;" (see pointlisttext.h). Writing leaves out a point whose
// text equals the text written just before it; reading empties the list first and skips
// pieces that are not two finite numbers. Main thread only.

#include <vector>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

struct CVertexSerializer
{
    std::vector<vosk::math::CVector2<float>>* points;

    void Serialize(vosk::CXmlFileSys& fs);
};

}  // namespace pindle
