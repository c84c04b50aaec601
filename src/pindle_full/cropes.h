#pragma once
// Ropes: a drawn path cut into segments of equal length, each a thin box body, joined end to
// end by two breakable revolute joints per link; the bodies' bridges carry the rope's id
// (containing "da_rope") and link to their neighbours, so a rope is found again from any of
// its bodies.
//
// Segments: every segment has the length L and runs from the end of the previous one towards
// the path vertex at which the path length L is used up (so sharp bends are cut); the rest of
// the path shorter than L gets none. Refused (no segments, one log line): L at or below 0.01
// or not a number (the loop would never end). Points that are not finite are left out, and a
// path whose segments stop advancing (coordinates so large that adding L changes nothing)
// ends there; at most kMaxRopeSegments segments are made (the broad phase holds no more).
//
// Rope ids: "da_rope_N", or "removeable_da_rope_N" for ropes the player may erase, N from the
// world's counter (CRopeIds below: its physics task starts it anew with every new world); ids
// read from the level raise the counter above their numbers, so a later rope of the world
// never repeats one. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/physics/collision/b2shape.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_filesys.h"

class b2Body;

namespace pindle {

class CPhysicsTask;

// No more segments than the broad phase has proxies.
constexpr int kMaxRopeSegments = 512;

// One segment: the box placed and turned in the rope's coordinates, and where it starts.
struct CRopeSegment
{
    std::unique_ptr<b2BoxDef> box;
    vosk::math::CVector2<float> start;
};

// beyondLimit (when given) tells whether the path would have given more than
// kMaxRopeSegments segments.
std::vector<CRopeSegment> BuildRopeSegments(const std::vector<vosk::math::CVector2<float>>& points, float length,
                                            float halfThickness, float friction, float density, float overlap,
                                            bool* beyondLimit = nullptr);
// The number of segments BuildRopeSegments makes of the path (0 for a length it refuses,
// silently), and whether the path asks for more than kMaxRopeSegments.
int CountRopeSegments(const std::vector<vosk::math::CVector2<float>>& points, float length, bool& beyondLimit);

// A body whose bridge id contains "da_rope".
bool IsRopeBody(b2Body* body);
// The first body of the body's rope (the body itself when it is no rope body).
b2Body* FindRopeStart(b2Body* body);
// The rope bodies from this one along the next links, in order.
std::vector<b2Body*> CollectRopeChain(b2Body* first);

// Rope ids -----------------------------------------------------------------------------------
// The rope numbers of one world (its physics task makes them anew with every new world): a
// rope's id is unique in its world, and a level built the same way gets the same ids
// whatever was built before it in the process.
class CRopeIds
{
public:
    // Raises the counter by one and returns it.
    int Take() { return ++counter; }
    // The counter's value (the last number given).
    int GetCounter() const { return counter; }
    // The id of a new rope from the counter.
    std::string MakeName(bool removable);
    // The id a rope read from a level goes by: an id with "da_rope" as it is; any other gains
    // "_da_rope_" and a number from the counter ("da_rope_" and the number when empty), so
    // the rope is written back as a rope.
    std::string MakeNameOf(const std::string& id);
    // The counter becomes at least the id's rope number.
    void RaiseFor(const std::string& id);

private:
    int counter = 0;
};

// The number after the last "da_rope_" of the id, or -1 when there is none.
int GetRopeNumber(const std::string& id);

// One rope in a level: its bodies from end to end, its id and tint, and the task whose world
// receives bodies read. Made from a rope body it collects that body's rope.
class CRopeRecord
{
public:
    typedef vosk::CColor<unsigned char> Color;

    CRopeRecord() = default;
    explicit CRopeRecord(b2Body* body);
    // Nothing for none or a body of no rope; otherwise the rope's bodies, the body's tint and id.
    void SetFromBody(b2Body* body);
    // "game_specific" (the name), "Color", then one "RBody" per body (the world's body
    // record). Bodies are read only with a physics task, into its world; when one cannot be
    // made (no body, or a body without shapes) the rope is left out: no bodies at all, and
    // none of its bodies left in the world's lists for a later pin to find.
    void Serialize(vosk::CXmlFileSys& fs);

    std::vector<b2Body*> bodies;
    std::string name;
    Color colour{0, 0, 0, 255};
    CPhysicsTask* physicsTask = nullptr;
};

// A rope of the legacy form: its id, its tint and the points it was drawn along.
struct CRopeData
{
    typedef vosk::CColor<unsigned char> Color;

    void Serialize(vosk::CXmlFileSys& fs);

    std::string name;
    Color colour{0, 0, 0, 255};
    std::vector<vosk::math::CVector2<float>> points;
};

}  // namespace pindle
