/*
 * Cuts a drawn path into boxes of equal length, follows the links between rope bodies, and makes
 * and reads rope ids. BuildRopeSegments prepares box definitions only; it creates no bodies. A
 * body counts as rope when its bridge's id contains "da_rope", so the chain functions and
 * CRopeRecord depend on the names CRopeIds gives out. From one body of a rope, CRopeRecord goes
 * back to the start and then collects the chain forwards.
 */
#include "pindle_full/cropes.h"

#include <cmath>
#include <cstdlib>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/strokebodies.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

const float kMinSegmentLength = 0.01f;

bool IsFiniteRopePoint(const Vec2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

float Distance(const Vec2f& a, const Vec2f& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

}  // namespace

// Walks along the path and places a box each time a full length has been covered; a shorter rest
// is dropped. From (0,0) to (10,0) with length 4 the boxes run from 0 to 4 and from 4 to 8, and
// the last 2 units get none. Points that are not finite are skipped.
std::vector<CRopeSegment> BuildRopeSegments(const std::vector<Vec2f>& input, float length, float halfThickness,
                                            float friction, float density, float overlap, bool* beyondLimit)
{
    if (beyondLimit)
        *beyondLimit = false;
    std::vector<CRopeSegment> segments;
    // Written as a negation so that a NaN length is refused too.
    if (!(length > kMinSegmentLength)) {
        vosk::CLog::GetSingleton()->Error()
            << "BuildRopeSegments() - rope segment length " << length << " is too small, no rope" << std::endl;
        return segments;
    }
    std::vector<Vec2f> points;
    points.reserve(input.size());
    for (const Vec2f& p : input)
        if (IsFiniteRopePoint(p))
            points.push_back(p);
    if (points.empty())
        return segments;

    Vec2f start = points[0];
    Vec2f walker = points[0];
    float remaining = length;
    size_t i = 1;
    while (i < points.size()) {
        const float dist = Distance(points[i], walker);
        // The next point lies within the length still to cover, so pass it and use up that
        // distance. When both are equal the box is placed instead, so a path of exactly one length
        // gives one box.
        if (remaining > 0.0f && remaining > dist) {
            walker = points[i];
            remaining -= dist;
            ++i;
            continue;
        }
        // The walker only measures the path; the box points from its start straight at the next
        // point and so cuts corners. With (0,0), (3,0), (3,10) and length 4, the walker passes
        // (3,0) with 1 left, and the box ends near (1.15, 3.83).
        Vec2f direction = points[i] - start;
        const float norm = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // A zero direction avoids dividing by zero; end then equals start and the loop stops
        // below.
        if (norm > 0.0f)
            direction = Vec2f(direction.x / norm, direction.y / norm);
        else
            direction = Vec2f(0.0f, 0.0f);
        const Vec2f end(start.x + length * direction.x, start.y + length * direction.y);
        if (end == start || !IsFiniteRopePoint(end))
            break;  // no progress: the coordinates are too large for the segment length
        CRopeSegment segment;
        segment.box.reset(new b2BoxDef);
        segment.box->friction = friction;
        segment.box->density = density;
        SetBoxDefToSegment(*segment.box, start, end, halfThickness, overlap);
        segment.start = start;
        segments.push_back(std::move(segment));
        if (static_cast<int>(segments.size()) >= kMaxRopeSegments) {
            // Would the path still give another segment?
            if (beyondLimit) {
                // Adds up the path left after the last box, stopping once it is enough for
                // another. With length 4, an end at (8,0) and a last point at (10,0), 2 is left
                // and the limit cut nothing off.
                float left = Distance(points[i], end);
                for (size_t k = i + 1; k < points.size() && left < length; ++k)
                    left += Distance(points[k], points[k - 1]);
                *beyondLimit = left >= length;
            }
            break;
        }
        start = end;
        walker = end;
        remaining = length;
    }
    return segments;
}

// The count depends on the points and the length alone, so the other arguments are mere fillers.
// Testing the length first keeps a bad one from being logged.
int CountRopeSegments(const std::vector<Vec2f>& points, float length, bool& beyondLimit)
{
    beyondLimit = false;
    if (!(length > kMinSegmentLength))
        return 0;
    return static_cast<int>(BuildRopeSegments(points, length, 0.1f, 0.0f, 1.0f, 0.0f, &beyondLimit).size());
}

bool IsRopeBody(b2Body* body)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    return bridge && bridge->GetId().find("da_rope") != std::string::npos;
}

b2Body* FindRopeStart(b2Body* body)
{
    // A chain is at most as long as the world has bodies; the visited count stops a loop of
    // links that would never end.
    size_t steps = 0;
    while (IsRopeBody(body) && steps++ < 100000) {
        b2Body* previous = GetPindleBridge(body)->GetPreviousBody();
        if (!previous || previous == body)
            break;
        body = previous;
    }
    return body;
}

// Stops at a missing link, at a body that is not rope, or on coming back to the first body, so a
// closed ring is listed once. The size limit ends a loop that does not lead back to the first
// body.
std::vector<b2Body*> CollectRopeChain(b2Body* first)
{
    std::vector<b2Body*> chain;
    for (b2Body* body = first; body && IsRopeBody(body) && chain.size() < 100000;
         body = GetPindleBridge(body)->GetNextBody()) {
        if (!chain.empty() && body == chain.front())
            break;
        chain.push_back(body);
    }
    return chain;
}

// Rope ids ------------------------------------------------------------------------------------

std::string CRopeIds::MakeName(bool removable)
{
    const std::string name = "da_rope_" + std::to_string(Take());
    return removable ? "removeable_" + name : name;
}

// An id that already marks a rope is returned as it is and uses up no number. Otherwise the rope
// name goes last, where GetRopeNumber looks for it: "bridge" may become "bridge_da_rope_8".
std::string CRopeIds::MakeNameOf(const std::string& id)
{
    if (id.find("da_rope") != std::string::npos)
        return id;
    const std::string name = "da_rope_" + std::to_string(Take());
    return id.empty() ? name : id + "_" + name;
}

// Reads the number after the last "da_rope_", which must run to the end of the id:
// "removeable_da_rope_7" gives 7, "da_rope_7_x" gives -1.
int GetRopeNumber(const std::string& id)
{
    const std::string key = "da_rope_";
    const size_t at = id.rfind(key);
    if (at == std::string::npos)
        return -1;
    const std::string digits = id.substr(at + key.size());
    // Nine digits at most, so that the value fits an int.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(digits.c_str());
}

// Moves the counter up to a number already in use and never down, so ids can be passed in any
// order.
void CRopeIds::RaiseFor(const std::string& id)
{
    const int number = GetRopeNumber(id);
    if (number > counter)
        counter = number;
}

// Records --------------------------------------------------------------------------------------

CRopeRecord::CRopeRecord(b2Body* body) { SetFromBody(body); }

// Any body of the rope will do to find the whole chain, but colour and name come from the body
// given, not from the first one. For null or a body that is not rope the record keeps its former
// content.
void CRopeRecord::SetFromBody(b2Body* body)
{
    if (!body || !IsRopeBody(body))
        return;
    bodies = CollectRopeChain(FindRopeStart(body));
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    colour = bridge->GetSpriteColor();
    name = bridge->GetId();
}

// The binders hold pointers to this object's members, so they are needed only during the call. The
// attribute and element names are part of the stored format: renaming one loses touch with data
// already written.
void CRopeData::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "game_specific", name);
    CColorSerializer colourBinder{&colour};
    VOSK_XML_ELEMENT(fs, "Color", colourBinder);
    CDrawDataSerializer pointBinder{&points, Vec2f(0.0f, 0.0f)};
    VOSK_XML_ELEMENT(fs, "RopeData", pointBinder);
}

}  // namespace pindle
