/*
 * Turns the bodies of a physics world into XML and back. Records nest as the elements do: world,
 * body, shape list, shape, vertex list, each with one Serialize that serves both directions.
 * Reading fills definitions, has the world make a body from them and then moves the graphics
 * bridge from the record to the body. The engine may hold other numbers than the document gave, so
 * RememberReadGeometry keeps both sets on the bridge after creation. Writing puts out the read set
 * as long as Matches finds the body unchanged, and the body's present values otherwise.
 */
#include "pindle_full/cphysicsserializer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

bool IsFiniteSerializedVec(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The comparison is exact on purpose: the smallest movement must count as a change. A NaN equals
// nothing, so it never matches.
bool Same(const b2Vec2& a, const b2Vec2& b) { return a.x == b.x && a.y == b.y; }

// A polygon shape's vertices (none for other shapes).
std::vector<b2Vec2> PolygonVertices(const b2Shape* shape)
{
    std::vector<b2Vec2> vertices;
    if (shape->GetType() == e_polyShape) {
        const auto* polygon = static_cast<const b2PolyShape*>(shape);
        vertices.assign(polygon->m_vertices, polygon->m_vertices + polygon->m_vertexCount);
    }
    return vertices;
}

// Element names as strings made once: a snapshot writes them for every body and shape.
const std::string kBodyKey = "Body";
const std::string kPositionKey = "Position";
const std::string kRotationKey = "Rotation";
const std::string kShapesKey = "Shapes";
const std::string kShapeKey = "Shape";
const std::string kGfxKey = "Gfx";
const std::string kLocalPositionKey = "LocalPosition";
const std::string kLocalRotationKey = "LocalRotation";
const std::string kFrictionKey = "Friction";
const std::string kRestitutionKey = "Restitution";
const std::string kDensityKey = "Density";
const std::string kGroupIndexKey = "GroupIndex";
const std::string kRadiusKey = "Radius";
const std::string kVerticesKey = "Vertices";
const std::string kVertexKey = "Vertex";

void LogError(const std::string& text)
{
    vosk::CLog::GetSingleton()->Error() << "CPhysicsSerializer - " << text << std::endl;
}

// "Position", "LocalPosition", "Vertex": attributes "x" and "y"; a missing one is left as
// it was.
struct CVectorXml
{
    // Points at the caller's vector and does not own it, so the vector must outlive the call that
    // serializes it.
    b2Vec2* vector;

    void Serialize(vosk::CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "x", vector->x);
        VOSK_XML_ATTRIBUTE(fs, "y", vector->y);
    }
};

// "Vertices": the polygon's vertices when writing, every "Vertex" child when reading.
struct CVertexListXml
{
    const std::vector<b2Vec2>* written = nullptr;  // writing
    std::vector<b2Vec2>* vertices = nullptr;       // reading

    void Serialize(vosk::CXmlFileSys& fs)
    {
        if (fs.IsWriting()) {
            for (size_t i = 0; written && i < written->size(); ++i) {
                // Works on a copy because CVectorXml takes a pointer it may write through, while
                // the source list is const.
                b2Vec2 v = (*written)[i];
                CVectorXml vertex{&v};
                VOSK_XML_KEY(fs);
                fs.WriteValue(vertex, kVertexKey);
            }
            return;
        }
        if (!vertices || !fs.current)
            return;
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() != std::string_view("Vertex"))
                continue;
            b2Vec2 v(0.0f, 0.0f);  // a missing coordinate reads 0
            CVectorXml vertex{&v};
            vosk::XmlConvertTo(child, vertex);
            vertices->push_back(v);
        }
    }
};

// One "Shape": written from the shape, read into a new definition.
struct CShapeXmlRecord
{
    // The record has no destructor, so whoever reads must take this pointer over. It stays null
    // when the shape was refused.
    b2ShapeDef* shapeDef = nullptr;  // out, reading
    b2Shape* shape = nullptr;        // in, writing
    const CBodyReadGeometry::Shape* read = nullptr;  // writing: the values read, when unchanged

    void Serialize(vosk::CXmlFileSys& fs)
    {
        if (fs.IsWriting())
            Write(fs);
        else
            Read(fs);
    }

    void Write(vosk::CXmlFileSys& fs)
    {
        if (!shape)
            return;
        int shapeType = shape->GetType();
        // The document's position is preferred because the shape may hold a different one once its
        // body has been made.
        b2Vec2 localPosition = read ? read->readPosition : shape->m_localPosition;
        float localRotation = 0.0f;
        float friction = shape->m_friction;
        float restitution = shape->m_restitution;
        float density = shape->m_density;
        int16_t groupIndex = shape->m_groupIndex;
        CVectorXml position{&localPosition};
        VOSK_XML_ATTRIBUTE(fs, "shape_type", shapeType);
        VOSK_XML_ELEMENT(fs, kLocalPositionKey, position);
        VOSK_XML_ELEMENT(fs, kLocalRotationKey, localRotation);
        VOSK_XML_ELEMENT(fs, kFrictionKey, friction);
        VOSK_XML_ELEMENT(fs, kRestitutionKey, restitution);
        VOSK_XML_ELEMENT(fs, kDensityKey, density);
        VOSK_XML_ELEMENT(fs, kGroupIndexKey, groupIndex);
        if (shapeType == e_circleShape) {
            float radius = static_cast<b2CircleShape*>(shape)->m_radius;
            VOSK_XML_ELEMENT(fs, kRadiusKey, radius);
        } else if (shapeType == e_polyShape) {
            // Declared outside the list because the list keeps only a pointer to it. It stays
            // empty when the read vertices are used, which saves a copy.
            std::vector<b2Vec2> present;
            if (!read)
                present = PolygonVertices(shape);
            CVertexListXml list;
            list.written = read ? &read->readVertices : &present;
            VOSK_XML_ELEMENT(fs, kVerticesKey, list);
        }
    }

    void Read(vosk::CXmlFileSys& fs)
    {
        // A missing attribute leaves -1, for which CreateShapeDef gives null, so the shape is
        // refused just like one of an unknown type.
        int shapeType = -1;
        VOSK_XML_ATTRIBUTE(fs, "shape_type", shapeType);
        // Holding the definition here frees it on each early return below; only a shape that
        // passes every test is released to the caller.
        std::unique_ptr<b2ShapeDef> def(CreateShapeDef(shapeType));
        if (!def) {
            LogError("a Shape without a known shape_type was left out");
            return;
        }
        // A negative start value marks a density that was not given. A missing element leaves -1
        // and takes the default from the gameplay options below, as does a negative number in the
        // document, while a written 0 is kept as 0.
        def->density = -1.0f;
        CVectorXml position{&def->localPosition};
        float localRotation = 0.0f;  // read and discarded: the definition keeps 0
        VOSK_XML_ELEMENT(fs, "LocalPosition", position);
        VOSK_XML_ELEMENT(fs, "LocalRotation", localRotation);
        VOSK_XML_ELEMENT(fs, "Friction", def->friction);
        VOSK_XML_ELEMENT(fs, "Restitution", def->restitution);
        VOSK_XML_ELEMENT(fs, "Density", def->density);
        VOSK_XML_ELEMENT(fs, "GroupIndex", def->groupIndex);
        // A NaN fails this comparison, so it is not replaced by the default but reaches the finite
        // test and has the shape refused.
        if (def->density < 0.0f)
            def->density = CurrentGameplayOptions().physicsDefaultDensity;

        bool finite = IsFiniteSerializedVec(def->localPosition) && std::isfinite(def->friction) &&
                      std::isfinite(def->restitution) && std::isfinite(def->density);
        if (shapeType == e_circleShape) {
            auto* circle = static_cast<b2CircleDef*>(def.get());
            VOSK_XML_ELEMENT(fs, "Radius", circle->radius);
            finite = finite && std::isfinite(circle->radius);
        } else if (shapeType == e_polyShape) {
            auto* polygon = static_cast<b2PolyDef*>(def.get());
            std::vector<b2Vec2> vertices;
            CVertexListXml list;
            list.vertices = &vertices;
            VOSK_XML_ELEMENT(fs, "Vertices", list);
            if (vertices.size() > static_cast<size_t>(b2_maxPolyVertices))
                vosk::CLog::GetSingleton()->Warning()
                    << "CPhysicsSerializer - a polygon Shape of " << vertices.size() << " vertices was cut to its first "
                    << b2_maxPolyVertices << std::endl;
            // The count is capped before the copy because the definition holds its vertices in an
            // array of fixed size. The finite test in the loop sees just the vertices that are
            // kept, so a bad one beyond the cut does not refuse the shape.
            polygon->vertexCount = static_cast<int32_t>(std::min(vertices.size(), static_cast<size_t>(b2_maxPolyVertices)));
            for (int32_t i = 0; i < polygon->vertexCount; ++i) {
                polygon->vertices[i] = vertices[static_cast<size_t>(i)];
                finite = finite && IsFiniteSerializedVec(polygon->vertices[i]);
            }
            if (polygon->vertexCount < 3) {
                LogError("a polygon Shape with fewer than 3 vertices was left out");
                return;
            }
        }
        // One bad value refuses the whole shape, unlike the body's own values, which
        // CBodyXmlRecord::Read sets to 0 and goes on with.
        if (!finite) {
            LogError("a Shape with a value that is not finite was left out");
            return;
        }
        // From here the definition belongs to the reader, which passes it to the body record for
        // deletion later.
        shapeDef = def.release();
    }
};

// "Shapes": the body's shapes when writing; every "Shape" child into the record when reading.
struct CShapeListXml
{
    CBodyXmlRecord* record = nullptr;  // reading
    b2Body* body = nullptr;            // writing
    const CBodyReadGeometry* read = nullptr;  // writing: the values read, when unchanged

    void Serialize(vosk::CXmlFileSys& fs)
    {
        if (fs.IsWriting()) {
            // Counts along the body's shape list to pair each shape with its remembered entry. The
            // index stays in range because the body's Write passes read only after Matches has
            // found as many entries as shapes.
            size_t index = 0;
            for (b2Shape* shape = body ? body->GetShapeList() : nullptr; shape; shape = shape->GetNext(), ++index) {
                CShapeXmlRecord shapeRecord;
                shapeRecord.shape = shape;
                shapeRecord.read = read ? &read->shapes[index] : nullptr;
                VOSK_XML_KEY(fs);
                fs.WriteValue(shapeRecord, kShapeKey);
            }
            return;
        }
        if (!record || !fs.current)
            return;
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() != std::string_view("Shape"))
                continue;
            CShapeXmlRecord shapeRecord;
            vosk::XmlConvertTo(child, shapeRecord);
            // A refused shape left this null; it is skipped and the body keeps its other shapes.
            if (shapeRecord.shapeDef)
                record->AddShapeDef(shapeRecord.shapeDef);
        }
    }
};

// The bridge's own record inside "Gfx".
struct CBridgeXml
{
    vosk::physics::IGraphicsBridge* bridge;

    void Serialize(vosk::CXmlFileSys& fs) { bridge->Serialize(fs); }
};

}  // namespace

// Compares the body with the values it had just after creation, not with the document's, since
// only the former are in the engine's terms. Friction, restitution, density and group index are
// left out because the shape writer takes them from the shape in either case. The answer covers
// the whole body: one moved vertex makes it false, and then everything is written from the present
// state.
bool CBodyReadGeometry::Matches(b2Body* body) const
{
    if (!body || !Same(body->GetCenterPosition(), madePosition) || body->GetRotation() != madeRotation ||
        body->m_linearDamping != madeLinearDamping || body->m_angularDamping != madeAngularDamping)
        return false;
    size_t index = 0;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext(), ++index) {
        // The size test comes first, so a shape added since reading ends the comparison before the
        // entry is looked up.
        if (index >= shapes.size() || !Same(shape->m_localPosition, shapes[index].madePosition))
            return false;
        const std::vector<b2Vec2>& made = shapes[index].madeVertices;
        if (shape->GetType() != e_polyShape) {
            if (!made.empty())
                return false;
            continue;
        }
        const auto* polygon = static_cast<const b2PolyShape*>(shape);
        if (made.size() != static_cast<size_t>(polygon->m_vertexCount) ||
            !std::equal(made.begin(), made.end(), polygon->m_vertices, Same))
            return false;
    }
    // Catches the opposite case, a shape that has gone: with three entries and two shapes the loop
    // ends at index 2, which is not 3.
    return index == shapes.size();
}

// Pairs what the document said with what the engine made of it, and must run while the record
// still holds its definitions and before the body moves. It is all or nothing: the result is
// attached at the very end, and each earlier return leaves the body to be written from its present
// values.
void RememberReadGeometry(const CBodyXmlRecord& record, b2Body* body)
{
    CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    if (!bridge)
        return;
    // Cleared first so that no return below can leave values from an earlier reading in place.
    bridge->SetReadGeometry(nullptr);
    auto geometry = std::make_shared<CBodyReadGeometry>();
    const b2BodyDef& def = record.GetBodyDefinition();
    geometry->readPosition = def.position;
    geometry->readRotation = def.rotation;
    geometry->readLinearDamping = def.linearDamping;
    geometry->readAngularDamping = def.angularDamping;
    geometry->madePosition = body->GetCenterPosition();
    geometry->madeRotation = body->GetRotation();
    geometry->madeLinearDamping = body->m_linearDamping;
    geometry->madeAngularDamping = body->m_angularDamping;

    // The body holds one shape per definition it was given, in the definitions' order.
    const std::vector<b2ShapeDef*>& defs = record.GetShapeDefs();
    // The same cap as in CBodyXmlRecord::Read, which gives the body no more definitions than it
    // has slots.
    const size_t given = std::min<size_t>(defs.size(), b2_maxShapesPerBody);
    size_t index = 0;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext(), ++index) {
        // Boxes and polygons both become polygon shapes, so only a circle definition may pair with
        // a shape that is not a polygon. A box definition with a polygon shape passes; a circle
        // definition with a polygon shape means the two lists do not line up, and nothing is
        // remembered.
        if (index >= given || (shape->GetType() == e_polyShape) != (defs[index]->type != e_circleShape))
            return;
        CBodyReadGeometry::Shape entry;
        entry.readPosition = defs[index]->localPosition;
        entry.madePosition = shape->m_localPosition;
        if (defs[index]->type == e_polyShape) {
            const auto* polygon = static_cast<const b2PolyDef*>(defs[index]);
            entry.readVertices.assign(polygon->vertices, polygon->vertices + polygon->vertexCount);
        } else if (defs[index]->type == e_boxShape) {
            return;  // read without its vertices: written from the shape
        }
        entry.madeVertices = PolygonVertices(shape);
        geometry->shapes.push_back(entry);
    }
    // Fewer shapes than definitions means the pairing by position cannot be relied on.
    if (index != given)
        return;
    bridge->SetReadGeometry(geometry);
}

// Checks the made body, because finite input can still overflow on the way to mass and inertia: a
// coordinate of 1e30 squared is beyond the float maximum of about 3.4e38.
bool HasFiniteMassFrame(b2Body* body)
{
    return body && IsFiniteSerializedVec(body->GetCenterPosition()) && std::isfinite(body->GetMass()) &&
           std::isfinite(body->m_I);
}

// The caller owns the new definition and must expect null for an unknown type.
b2ShapeDef* CreateShapeDef(int shapeType)
{
    switch (shapeType) {
    case e_circleShape:
        return new b2CircleDef;
    case e_boxShape:
        return new b2BoxDef;
    case e_polyShape:
        return new b2PolyDef;
    default:
        return nullptr;
    }
}

// Body ---------------------------------------------------------------------------------------

CBodyXmlRecord::CBodyXmlRecord(b2Body* body, vosk::physics::IGraphicsBridgeFactory* bridgeFactory, int id)
    : body(body), bridgeFactory(bridgeFactory), id(id)
{
}

// Frees every definition, including those beyond the body's slots, and the bridge unless
// ReleaseBridge has taken it. A body that was refused therefore leaves nothing behind from its
// record.
CBodyXmlRecord::~CBodyXmlRecord()
{
    for (b2ShapeDef* def : shapeDefs)
        delete def;
    delete bridge;
}

// The caller becomes the owner. A second call returns null, and the destructor then has no bridge
// to delete.
vosk::physics::IGraphicsBridge* CBodyXmlRecord::ReleaseBridge()
{
    vosk::physics::IGraphicsBridge* released = bridge;
    bridge = nullptr;
    return released;
}

void CBodyXmlRecord::Serialize(vosk::CXmlFileSys& fs)
{
    if (fs.IsWriting())
        Write(fs);
    else
        Read(fs);
}

// Handles the body as a child element of the given name, while Serialize deals with the content of
// an element already entered.
void CBodyXmlRecord::SerializeAs(vosk::CXmlFileSys& fs, const std::string& name)
{
    VOSK_XML_KEY(fs);
    if (fs.IsWriting())
        fs.WriteValue(*this, name);
    else
        fs.ReadValue(*this, name);
}

void CBodyXmlRecord::Write(vosk::CXmlFileSys& fs)
{
    if (!body)
        return;
    // An id of 0 stands for none and writes no attribute. The world record passes 0, so its bodies
    // carry no id.
    if (id != 0)
        VOSK_XML_ATTRIBUTE(fs, "id", id);
    const CPindleGraphicsBridge* pindleBridge = GetPindleBridge(body);
    const CBodyReadGeometry* read = pindleBridge ? pindleBridge->GetReadGeometry() : nullptr;
    // Once the body has changed, none of the read values are used, so the text never mixes old and
    // present geometry.
    if (read && !read->Matches(body))
        read = nullptr;
    // The fallback undoes the engine's form of damping, and rounding shows there: a held 0.9 comes
    // back as about 0.10000002. The read value keeps the text at 0.1.
    float linearDamping = read ? read->readLinearDamping : 1.0f - body->m_linearDamping;
    float angularDamping = read ? read->readAngularDamping : 1.0f - body->m_angularDamping;
    VOSK_XML_ATTRIBUTE(fs, "linearDamping", linearDamping);
    VOSK_XML_ATTRIBUTE(fs, "angularDamping", angularDamping);
    b2Vec2 position = read ? read->readPosition : body->GetCenterPosition();
    float rotation = read ? read->readRotation : body->GetRotation();
    CVectorXml positionXml{&position};
    VOSK_XML_ELEMENT(fs, kPositionKey, positionXml);
    VOSK_XML_ELEMENT(fs, kRotationKey, rotation);
    CShapeListXml shapes;
    shapes.body = body;
    shapes.read = read;
    VOSK_XML_ELEMENT(fs, kShapesKey, shapes);
    vosk::physics::IGraphicsBridge* bodyBridge = vosk::physics::GetGraphicsBridge(body);
    // Any kind of bridge writes its own content here; with writeGfx off the element is left out
    // altogether.
    if (bodyBridge && writeGfx) {
        CBridgeXml gfx{bodyBridge};
        VOSK_XML_ELEMENT(fs, kGfxKey, gfx);
    }
}

void CBodyXmlRecord::Read(vosk::CXmlFileSys& fs)
{
    // A missing attribute or element leaves the value set before, here the id given to the
    // constructor and below the definition's defaults.
    VOSK_XML_ATTRIBUTE(fs, "id", id);
    VOSK_XML_ATTRIBUTE(fs, "linearDamping", bodyDef.linearDamping);
    VOSK_XML_ATTRIBUTE(fs, "angularDamping", bodyDef.angularDamping);
    CVectorXml position{&bodyDef.position};
    VOSK_XML_ELEMENT(fs, "Position", position);
    VOSK_XML_ELEMENT(fs, "Rotation", bodyDef.rotation);

    // A value the engine cannot use reads as 0, the default of each.
    bool repaired = false;
    for (float* value : {&bodyDef.position.x, &bodyDef.position.y, &bodyDef.rotation, &bodyDef.linearDamping,
                         &bodyDef.angularDamping}) {
        if (!std::isfinite(*value)) {
            *value = 0.0f;
            repaired = true;
        }
    }
    if (repaired)
        LogError("a Body value that is not finite was read as 0");

    CShapeListXml shapes;
    shapes.record = this;
    VOSK_XML_ELEMENT(fs, "Shapes", shapes);
    // The body lists its shapes newest first: added last to first, they keep the document's
    // order. Definitions beyond the body's slots are left out (deleted with the record).
    const size_t kept = std::min<size_t>(shapeDefs.size(), b2_maxShapesPerBody);
    // Testing before the decrement suits an unsigned index: three shapes are added as 2, 1, 0, and
    // with none the loop ends at once instead of wrapping round.
    for (size_t i = kept; i-- > 0;)
        bodyDef.AddShape(shapeDefs[i]);

    if (bridgeFactory) {
        // A record that is read again must not leak the bridge it made before.
        delete bridge;
        // There is no body yet, so the bridge is made without one and gets it after the world has
        // created the body.
        bridge = bridgeFactory->Create(nullptr);
        // Without this element the bridge stays as the factory made it.
        if (bridge && fs.HasChild("Gfx")) {
            CBridgeXml gfx{bridge};
            VOSK_XML_ELEMENT(fs, "Gfx", gfx);
        }
    }
}

// World --------------------------------------------------------------------------------------

void CWorldXmlRecord::Serialize(vosk::CXmlFileSys& fs)
{
    if (!world || !fs.current)
        return;
    if (fs.IsWriting()) {
        VOSK_XML_KEY(fs);
        // The node opened here must be closed by EndNode after the loop, or later siblings would
        // land inside it.
        if (!fs.BeginNode("Bodies"))
            return;
        b2Body* ground = world->GetGroundBody();
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
            const vosk::physics::IGraphicsBridge* bridge = vosk::physics::GetGraphicsBridge(body);
            // The ground body, bodies without a bridge and those whose bridge says it is not saved
            // stay out of the text.
            if (body == ground || !bridge || !bridge->IsSaved())
                continue;
            CBodyXmlRecord record(body, nullptr, 0);
            record.SerializeAs(fs, kBodyKey);
        }
        fs.EndNode("Bodies");
        return;
    }

    VOSK_XML_KEY(fs);
    vosk::CXmlNode* bodies = fs.FindChild("Bodies");
    if (!bodies)
        return;
    // The world lists its bodies newest first: made last to first, they keep the document's
    // order, so a level read and written again is the same text. The children are taken in
    // order first (a step each; asked for from the last, each would walk from the first).
    std::vector<vosk::CXmlNode*> children(static_cast<std::size_t>(bodies->GetChildCount()));
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i] = bodies->GetChild(static_cast<unsigned int>(i));
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        vosk::CXmlNode* child = *it;
        if (child->GetName() != std::string_view("Body"))
            continue;
        // One record per body. It has to live until the end of the pass, since CreateBody and
        // RememberReadGeometry both read the definitions it owns.
        CBodyXmlRecord record(nullptr, bridgeFactory, 0);
        vosk::XmlConvertTo(child, record);
        b2Body* body = world->CreateBody(&record.GetBodyDef());
        if (!body) {
            LogError("the world refused a Body");
            continue;
        }
        // Tested before the bridge is released, so a body left out here has its bridge deleted
        // along with the record.
        if (!HasFiniteMassFrame(body)) {
            LogError("a Body whose mass is not finite was left out");
            world->DestroyBody(body);
            world->CleanBodyList();
            continue;
        }
        vosk::physics::IGraphicsBridge* bridge = record.ReleaseBridge();
        // Set before RememberReadGeometry, which looks the bridge up through the body. A null
        // bridge is stored as well, and the body then stays in the world without graphics or
        // remembered geometry.
        body->SetUserData(bridge);
        if (!bridge)
            continue;
        if (auto* pindleBridge = dynamic_cast<CPindleGraphicsBridge*>(bridge)) {
            pindleBridge->SetBody(body);
            RememberReadGeometry(record, body);
        }
        // The pose comes from the body rather than from the document, because the body's centre
        // can differ from the position that was read.
        bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
    }
}

}  // namespace pindle
