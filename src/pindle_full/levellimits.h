#pragma once
// What a level document may hold, checked while it is read: a level file whose tree would
// hold more than the world can take stops being read at the first element too many, so a
// hostile file costs no more than the limits allow, whatever its size.
//
// The limits: at most kMaxLevelBodies bodies ("Body", either layout), kMaxLevelShapes shapes
// ("Shape"; rope segments count too, see CheckLevelLimits), b2_maxPolyVertices vertices in a
// polygon shape ("Vertex" of a "Shape"'s "Vertices"), kMaxOldPolygonVertices in a polygon of
// the old layout ("Vertex" of "PolygonVertices"), kMaxLevelPins pins ("WallPin" and "UserPin",
// which hold the level's joints) and kMaxLevelElements elements in all. Level files larger
// than kMaxLevelLoadSize (levelpng.h) are not read at all. Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "vosk/utils/xml/xml_handler.h"

namespace pindle {

// Bodies and shapes: the world's broad phase holds 512 shapes, and every body has one.
constexpr std::size_t kMaxLevelBodies = 512;
constexpr std::size_t kMaxLevelShapes = 512;
// Old polygons: only the first 64 points are built, the rest was read and left.
constexpr int kMaxOldPolygonVertices = 1024;
constexpr std::size_t kMaxLevelPins = 512;
// Ten times the elements of a level whose every body and shape is at the limit.
constexpr std::size_t kMaxLevelElements = 250000;

// The watcher that the level loader sets on its tree builder.
class CLevelLimits final : public vosk::CXmlElementWatcher
{
public:
    bool Admit(const vosk::CXmlNode* father, std::string_view name) override;
    // The same for an element that has `before` elder siblings under its father.
    bool AdmitAt(const vosk::CXmlNode* father, std::string_view name, int before);
    std::size_t GetShapes() const { return shapes; }
    // What the document exceeds, as the rest of a sentence that begins with the level (for
    // instance "has more than 512 bodies, the most the world holds"); "" while it fits.
    const std::string& GetExcess() const { return excess; }

private:
    std::size_t elements = 0;
    std::size_t bodies = 0;
    std::size_t shapes = 0;
    std::size_t pins = 0;
    std::string excess;
};

// The whole tree against the same limits, and its ropes: a rope may have kMaxRopeSegments
// segments, which count as shapes. "" when the level fits, else what it exceeds.
std::string CheckLevelLimits(const vosk::CXmlNode* root);

}  // namespace pindle
