#include "pindle_full/levellimits.h"

#include <string_view>
#include <vector>

#include "pindle_full/cropes.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/physics/common/b2settings.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

namespace {

bool Named(const vosk::CXmlNode* node, std::string_view name) { return node && node->GetName() == name; }

std::string More(std::size_t limit, const char* what, const char* holder)
{
    return "has more than " + std::to_string(limit) + " " + what + ", the most " + holder;
}

}  // namespace

bool CLevelLimits::Admit(const vosk::CXmlNode* father, std::string_view name)
{
    // While the tree is built, the father holds the elder siblings only.
    return AdmitAt(father, name, father ? father->GetChildCount() : 0);
}

bool CLevelLimits::AdmitAt(const vosk::CXmlNode* father, std::string_view name, int before)
{
    if (!excess.empty())
        return false;
    if (++elements > kMaxLevelElements) {
        excess = More(kMaxLevelElements, "elements", "a level file may have");
    } else if (name == "Body") {
        if (++bodies > kMaxLevelBodies)
            excess = More(kMaxLevelBodies, "bodies", "the world holds");
    } else if (name == "Shape") {
        if (++shapes > kMaxLevelShapes)
            excess = More(kMaxLevelShapes, "shapes", "the world holds");
    } else if (name == "Vertex") {
        if (Named(father, "Vertices") && Named(father->GetFather(), "Shape") && before >= b2_maxPolyVertices)
            excess = "has a polygon Shape of more than " + std::to_string(b2_maxPolyVertices) +
                     " vertices, the most a polygon holds";
        else if (Named(father, "PolygonVertices") && before >= kMaxOldPolygonVertices)
            excess = "has a polygon of more than " + std::to_string(kMaxOldPolygonVertices) +
                     " vertices, the most an old level's polygon may have";
    } else if (name == "WallPin" || name == "UserPin") {
        if (++pins > kMaxLevelPins)
            excess = More(kMaxLevelPins, "pins", "a level may have");
    }
    return excess.empty();
}

std::string CheckLevelLimits(const vosk::CXmlNode* root)
{
    if (!root)
        return std::string();
    CLevelLimits limits;
    if (!limits.AdmitAt(nullptr, root->GetName(), 0))
        return limits.GetExcess();
    std::size_t ropeSegments = 0;
    // Document order, with a stack of its own: documents may nest deeply.
    struct SOpen
    {
        const vosk::CXmlNode* node;
        int next;  // the next child to visit
    };
    std::vector<SOpen> open{{root, 0}};
    while (!open.empty()) {
        SOpen& top = open.back();
        if (top.next == top.node->GetChildCount()) {
            open.pop_back();
            continue;
        }
        const vosk::CXmlNode* father = top.node;
        const int index = top.next++;
        const vosk::CXmlNode* child = father->GetChild(static_cast<unsigned int>(index));
        if (!limits.AdmitAt(father, child->GetName(), index))
            return limits.GetExcess();
        if (child->GetName() == std::string_view("RopeBody")) {
            CRopeData rope;
            vosk::XmlConvertTo(const_cast<vosk::CXmlNode*>(child), rope);
            bool beyond = false;
            ropeSegments +=
                std::size_t(CountRopeSegments(rope.points, CurrentGameplayOptions().ropeExtents.x, beyond));
            if (beyond)
                return "has a rope of more than " + std::to_string(kMaxRopeSegments) +
                       " segments, the most a rope may have";
            continue;
        }
        open.push_back({child, 0});
    }
    const std::size_t shapes = limits.GetShapes() + ropeSegments;
    if (shapes > kMaxLevelShapes)
        return "needs " + std::to_string(shapes) + " shapes, more than the " + std::to_string(kMaxLevelShapes) +
               " the world holds";
    return std::string();
}

}  // namespace pindle
