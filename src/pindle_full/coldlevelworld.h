#pragma once
// The world of levels older than version "1.3.0": one "Body" per body with its shape given
// by a number ("shape" 0 box, 1 circle, 2 polygon), its pose, its size ("Radius": width and
// height of a box, the diameter of a circle as x), "is_static", the id ("GameSpecificData")
// and the picture ("Gfx", the graphics bridge's record). Read only: levels are always
// written in the current form. The bodies are built by the physics task's body builders
// (OldSerializerHelper::AddToWorld); their material comes from the current options, so the
// file's "Friction" and "Mass" are read and not used. Main thread only.

#include <string>
#include <vector>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

class CPhysicsTask;
class CPindleGraphicsBridge;
class CPindleGraphicsBridgeFactory;

// One old "Body".
class COldLevelBody
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    explicit COldLevelBody(CPindleGraphicsBridgeFactory* bridgeFactory = nullptr);
    // Deletes a bridge that was not handed on.
    ~COldLevelBody();
    COldLevelBody(const COldLevelBody&) = delete;
    COldLevelBody& operator=(const COldLevelBody&) = delete;

    // Reads the element (writing does nothing).
    void Serialize(vosk::CXmlFileSys& fs);
    // Hands the bridge on (the record no longer owns it).
    CPindleGraphicsBridge* ReleaseBridge();

    int shape = 0;
    Vec2f position{0.0f, 0.0f};
    float rotation = 0.0f;
    Vec2f extents{0.0f, 0.0f};
    float friction = 0.3f;
    float mass = 0.0f;
    int isStatic = 0;
    std::vector<Vec2f> vertices;
    std::string id;
    CPindleGraphicsBridge* bridge = nullptr;  // owned until released

private:
    CPindleGraphicsBridgeFactory* bridgeFactory;
};

// The old "World": its bodies in document order.
class COldLevelWorld
{
public:
    COldLevelWorld(CPhysicsTask* task, CPindleGraphicsBridgeFactory* bridgeFactory);
    ~COldLevelWorld();
    COldLevelWorld(const COldLevelWorld&) = delete;
    COldLevelWorld& operator=(const COldLevelWorld&) = delete;

    // Reads the element, appending its bodies (writing does nothing).
    void Serialize(vosk::CXmlFileSys& fs);

    std::vector<COldLevelBody*> bodies;  // owned
    CPhysicsTask* task;
    CPindleGraphicsBridgeFactory* bridgeFactory;
};

namespace OldSerializerHelper {

// Builds a body for every record that has a bridge, in list order, through the physics
// task's builders: shape 0 a box of the extents, 1 a circle of diameter extents.x, 2 the
// polygon of the vertices; the body's bridge takes the record's id. Not removable. A polygon
// without vertices, an unknown shape and a body whose mass comes out infinite make nothing,
// one error line each.
void AddToWorld(COldLevelWorld& world);

}  // namespace OldSerializerHelper

// Read mode only: empties the list and appends every "Vertex" child (attributes "x", "y")
// of the current element, in order.
void ReadOldVertexList(vosk::CXmlFileSys& fs, std::vector<vosk::math::CVector2<float>>& list);

}  // namespace pindle
