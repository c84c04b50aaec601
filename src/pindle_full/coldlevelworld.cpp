/*
 * Loading and building are two separate passes. Serialize turns the XML into heap-allocated
 * records, and AddToWorld later hands each usable one to the physics task. What crosses between
 * the passes is ownership of the bridge: a record holds it until a builder has returned a body,
 * then lets go so that its destructor deletes nothing. The records themselves stay in the list and
 * go with the world.
 */
#include "pindle_full/coldlevelworld.h"

#include "pindle_full/cphysicsserializer.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

// Runs read on a reading context of the child of that name, when there is one.
template <class T>
void ReadChild(vosk::CXmlFileSys& fs, const char* name, T&& read)
{
    VOSK_XML_KEY(fs);
    // With no such child, read is not run, so whatever it would have filled keeps its earlier
    // value.
    if (vosk::CXmlNode* child = fs.FindChild(name)) {
        // This context lives only for the call, so read must not keep a reference to it.
        vosk::CXmlFileSys childFs(child, vosk::CXmlFileSys::MODE_READ);
        read(childFs);
    }
}

}  // namespace

// Body ---------------------------------------------------------------------------------------

COldLevelBody::COldLevelBody(CPindleGraphicsBridgeFactory* bridgeFactory) : bridgeFactory(bridgeFactory) {}

COldLevelBody::~COldLevelBody() { delete bridge; }

// Afterwards the record's bridge is null, which also makes AddToWorld skip the record if it is run
// a second time on the same world.
CPindleGraphicsBridge* COldLevelBody::ReleaseBridge()
{
    CPindleGraphicsBridge* released = bridge;
    bridge = nullptr;
    return released;
}

void COldLevelBody::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.IsReading())
        return;
    // "id", "collisionGroup", "Velocity", "AngularVelocity", "Force" and "Torque" mean nothing
    // to the bodies built from the record.
    VOSK_XML_ATTRIBUTE(fs, "shape", shape);
    // Kept as a number; AddToWorld takes anything other than 0 as static.
    VOSK_XML_ATTRIBUTE(fs, "is_static", isStatic);
    VOSK_XML_ELEMENT(fs, "Position", position);
    VOSK_XML_ELEMENT(fs, "Rotation", rotation);
    VOSK_XML_ELEMENT(fs, "Radius", extents);
    VOSK_XML_ELEMENT(fs, "Friction", friction);
    VOSK_XML_ELEMENT(fs, "Mass", mass);
    VOSK_XML_ELEMENT(fs, "GameSpecificData", id);

    // Without a factory the bridge stays null and AddToWorld passes over the record without an
    // error line. With one, a bridge from an earlier read is deleted first, since the pointer is
    // about to be overwritten.
    if (bridgeFactory) {
        delete bridge;
        bridge = bridgeFactory->Create(nullptr);
        if (bridge) {
            ReadChild(fs, "Gfx", [this](vosk::CXmlFileSys& gfx) { bridge->Serialize(gfx); });
            // Has to come after the pose and extents have been read, because it passes them on to
            // the bridge; it runs even when there is no "Gfx" child.
            bridge->Update(b2Vec2(position.x, position.y), rotation, b2Vec2(extents.x, extents.y));
        }
    }
    // If the child is missing, the vertices stay as they were, which on a fresh record means
    // empty, and AddToWorld then reports the polygon and leaves it out.
    if (shape == 2)
        ReadChild(fs, "PolygonVertices", [this](vosk::CXmlFileSys& list) { ReadOldVertexList(list, vertices); });
}

void ReadOldVertexList(vosk::CXmlFileSys& fs, std::vector<vosk::math::CVector2<float>>& list)
{
    if (!fs.IsReading() || !fs.current)
        return;
    list.clear();
    // Counts children of every name, so i is a child index and not a vertex number.
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "Vertex")
            continue;
        // Made anew for each vertex, so no coordinate carries over from the one before.
        vosk::math::CVector2<float> v(0.0f, 0.0f);
        vosk::XmlConvertTo(child, v);
        list.push_back(v);
    }
}

// World --------------------------------------------------------------------------------------

COldLevelWorld::COldLevelWorld(CPhysicsTask* task, CPindleGraphicsBridgeFactory* bridgeFactory)
    : task(task), bridgeFactory(bridgeFactory)
{
}

COldLevelWorld::~COldLevelWorld()
{
    for (COldLevelBody* body : bodies)
        delete body;
}

void COldLevelWorld::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.IsReading() || !fs.current)
        return;
    // Only the bodies count: "iterations", "damping", "Joint", "Force" and "CollisionGroup"
    // are left alone.
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "Body")
            continue;
        // Held by pointer because a record cannot be copied: when the list grows, only pointers
        // move and each bridge keeps a single owner.
        auto* body = new COldLevelBody(bridgeFactory);
        vosk::XmlConvertTo(child, *body);
        bodies.push_back(body);
    }
}

// Building ------------------------------------------------------------------------------------

void OldSerializerHelper::AddToWorld(COldLevelWorld& world)
{
    if (!world.task)
        return;
    CPhysicsTask& task = *world.task;
    for (COldLevelBody* record : world.bodies) {
        if (!record->bridge)
            continue;
        const bool isStatic = record->isStatic != 0;
        b2Body* body = nullptr;
        if (record->shape == 0 || record->shape == 1) {
            // Box and circle share one builder, and the shape number passed along tells it which
            // to make.
            body = task.CreateBoxBody(record->position, record->rotation, record->extents, record->shape,
                                      record->bridge, isStatic, false);
        } else if (record->shape == 2 && !record->vertices.empty()) {
            body = task.CreatePolygonBody(record->position, record->rotation, record->vertices, 2, record->bridge,
                                          isStatic, false);
        } else {
            vosk::CLog::GetSingleton()->Error()
                << (record->shape == 2 ? "OldSerializerHelper::AddToWorld() - polygon without PolygonVertices"
                                       : "OldSerializerHelper::AddToWorld() - unrecognized shape")
                << std::endl;
            continue;
        }
        // The body owns its bridge now; a refused record's bridge goes with the record.
        if (!body)
            continue;
        // Released only once a body exists; letting go before the builder call would leak the
        // bridge whenever the builder refused. The result is not null here, since records without
        // a bridge were skipped above.
        record->ReleaseBridge()->SetId(record->id);
        // Tested after the handover on purpose: the record no longer points at the bridge, so
        // removing the body cannot lead to the same bridge being deleted twice.
        if (!HasFiniteMassFrame(body)) {
            vosk::CLog::GetSingleton()->Error()
                << "OldSerializerHelper::AddToWorld() - a body whose mass is not finite was left out" << std::endl;
            task.RemoveBody(body, true);
            // Box2D worlds with this call put destroyed bodies on a waiting list; this empties the
            // list now instead of at the next step.
            task.GetWorld()->CleanBodyList();
        }
    }
}

}  // namespace pindle
