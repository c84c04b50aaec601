#pragma once
// The world serializer: the bodies of a level in the level XML. The content of "World" is
// one "Bodies" element with one "Body" per stored body; a body holds its damping
// ("linearDamping", "angularDamping": the fraction of velocity removed per step), its centre
// of mass ("Position") and rotation ("Rotation"), its shapes ("Shapes", one "Shape" each:
// "shape_type" 0 circle, 1 box, 2 polygon; "LocalPosition" relative to the centre of mass,
// "LocalRotation" always 0, "Friction", "Restitution", "Density", "GroupIndex", then
// "Radius" or "Vertices") and, in "Gfx", its graphics bridge's own record.
//
// Writing stores every body of the world's list except the ground body and bodies without a
// bridge or whose bridge is not to be saved. Reading creates one body per "Body" with its
// centre of mass as the new origin (shapes keep their places in the world) and a bridge from
// the factory, placed once on its body. Bodies and shapes keep the order of the document in
// the world's lists, so writing what was read gives the same document.
//
// Bad input: a "Shape" without a known "shape_type", a polygon with fewer than 3 vertices and
// a shape holding a value that is not finite are left out, one error line each; a "Vertex"
// without "x" or "y" reads 0 there; a body value that is not finite keeps its default, with
// one error line; a body whose mass comes out infinite (huge sizes or densities) is left
// out with one error line. A "Shape" without "Density" (or below 0) gets the gameplay option
// physicsDefaultDensity; at most 64 shapes are kept, and of a polygon its first 8 vertices
// (a longer one is cut with one warning line). Main thread only.
//
// The world recomputes each body's centre of mass and each polygon's centroid from what it
// reads, which moves last digits; so every body read remembers, on its bridge, the values its
// element held beside those the world made of them, and a body written while it is still
// exactly as made (not moved, not turned) gives back the values read. A level read and
// written again is then the same text.

#include <string>
#include <vector>

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/graphicsbridge.h"
#include "vosk/utils/xml/xml_filesys.h"

class b2World;
struct b2ShapeDef;

namespace pindle {

class CBodyXmlRecord;

// A body's pose, damping and shape geometry as its element held them ("read") and as the
// world made them ("made": the body's centre of mass, rotation and damping factors, each
// shape's local position and vertices, in shape-list order).
struct CBodyReadGeometry
{
    struct Shape
    {
        b2Vec2 readPosition{0.0f, 0.0f};
        b2Vec2 madePosition{0.0f, 0.0f};
        std::vector<b2Vec2> readVertices;
        std::vector<b2Vec2> madeVertices;
    };

    b2Vec2 readPosition{0.0f, 0.0f};
    b2Vec2 madePosition{0.0f, 0.0f};
    float readRotation = 0.0f;
    float madeRotation = 0.0f;
    float readLinearDamping = 0.0f;
    float madeLinearDamping = 0.0f;
    float readAngularDamping = 0.0f;
    float madeAngularDamping = 0.0f;
    std::vector<Shape> shapes;

    // True while the body is exactly as the world made it.
    bool Matches(b2Body* body) const;
};

// Keeps on the body's bridge (a game bridge; none: nothing) what the record read and what
// the world made of it; a body whose shapes are not the record's definitions one for one
// keeps nothing, and is written from its present values.
void RememberReadGeometry(const CBodyXmlRecord& record, b2Body* body);

// The content of "World".
struct CWorldXmlRecord
{
    b2World* world = nullptr;
    vosk::physics::IGraphicsBridgeFactory* bridgeFactory = nullptr;  // makes the bridges read

    void Serialize(vosk::CXmlFileSys& fs);
};

// One "Body": the source body when writing; when reading, the body definition with its shape
// definitions (owned) and the bridge made by the factory.
class CBodyXmlRecord
{
public:
    CBodyXmlRecord(b2Body* body, vosk::physics::IGraphicsBridgeFactory* bridgeFactory, int id);
    // Deletes the shape definitions and a bridge that was not released.
    ~CBodyXmlRecord();
    CBodyXmlRecord(const CBodyXmlRecord&) = delete;
    CBodyXmlRecord& operator=(const CBodyXmlRecord&) = delete;

    b2BodyDef& GetBodyDef() { return bodyDef; }
    const b2BodyDef& GetBodyDefinition() const { return bodyDef; }
    // The bridge read, still owned by the record (none before reading or without a factory).
    vosk::physics::IGraphicsBridge* GetBridge() const { return bridge; }
    // Hands the bridge over to the caller.
    vosk::physics::IGraphicsBridge* ReleaseBridge();
    void SetWriteGfx(bool write) { writeGfx = write; }
    int GetId() const { return id; }
    // The shape definitions read, in document order.
    const std::vector<b2ShapeDef*>& GetShapeDefs() const { return shapeDefs; }

    // The content of a "Body" element.
    void Serialize(vosk::CXmlFileSys& fs);
    // As the child of that name: read from it, or written as a new child of the current
    // element.
    void SerializeAs(vosk::CXmlFileSys& fs, const std::string& name);

    // Reading only: adds a definition (owned) read from a "Shape".
    void AddShapeDef(b2ShapeDef* def) { shapeDefs.push_back(def); }

private:
    void Write(vosk::CXmlFileSys& fs);
    void Read(vosk::CXmlFileSys& fs);

    bool writeGfx = true;
    vosk::physics::IGraphicsBridge* bridge = nullptr;  // owned until released
    std::vector<b2ShapeDef*> shapeDefs;                // owned
    b2BodyDef bodyDef;
    b2Body* body;
    vosk::physics::IGraphicsBridgeFactory* bridgeFactory;
    int id;
};

// True when the body's centre of mass, mass and rotational inertia are finite: a level's
// sizes and densities can overflow them, and such a body would spread NaN through the world.
bool HasFiniteMassFrame(b2Body* body);

// A new definition of the shape type: 0 a circle, 1 a box, 2 a polygon (the engine's
// defaults); none for any other type.
b2ShapeDef* CreateShapeDef(int shapeType);

}  // namespace pindle
