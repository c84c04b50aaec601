/*
 * Moves a point list to and from the text of "Vertices" elements. Repeats are judged by the
 * written text, not by the floats: 1.0000001 and 1 both print as "1", so neighbouring points that
 * differ only by that are written once.
 */
#include "pindle_full/utils/cvertexserializer.h"

#include <string>

#include "pindle_full/utils/pointlisttext.h"

namespace pindle {

void CVertexSerializer::Serialize(vosk::CXmlFileSys& fs)
{
    if (!points || !fs.current)
        return;
    if (fs.IsWriting()) {
        std::string text;
        std::string previous;
        for (const Vec2f& point : *points) {
            std::string one = PointText(point);
            // `previous` starts empty and a point's text never is, so the first point is always
            // written.
            if (one == previous)
                continue;
            text += one;
            previous = std::move(one);
        }
        VOSK_XML_KEY(fs);
        fs.WriteValue(text, "Vertices");
        return;
    }
    points->clear();
    const int count = fs.current->GetChildCount();
    // Several "Vertices" children are joined into one list in their order.
    for (int i = 0; i < count; ++i) {
        const vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == "Vertices")
            AppendPointListText(child->GetContent(), *points);
    }
}

}  // namespace pindle
