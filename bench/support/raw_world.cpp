/*
 * Rebuilds the bodies and joints of an existing world inside a new b2World, all from the
 * constructor. Source bodies are mapped to their copies, the ground first; joints come last
 * because CopyJoint looks up both ends in that map. The source is only read, and the counters tell
 * how much was carried over.
 */
#include "support/raw_world.h"

#include <cstdint>
#include <vector>

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace bench {

CRawWorld::CRawWorld(b2World* source)
{
    const pindle::COptionsGameplay& options = pindle::CurrentGameplayOptions();
    b2AABB bounds;
    // The options' sizes serve as half extents: a width of 1000 gives bounds from -1000 to 1000.
    bounds.minVertex.Set(-options.physicsWorldWidth, -options.physicsWorldHeight);
    bounds.maxVertex.Set(options.physicsWorldWidth, options.physicsWorldHeight);
    world.reset(new b2World(bounds, b2Vec2(0.0f, 10.0f), true));
    // A b2World makes its own ground body, so the two are paired, not copied, and joints to the
    // ground find their end.
    copies[source->GetGroundBody()] = world->GetGroundBody();

    // Lists run newest first: copied oldest first, the copies keep the order.
    std::vector<b2Body*> bodies;
    for (b2Body* body = source->GetBodyList(); body; body = body->GetNext())
        if (body != source->GetGroundBody())
            bodies.push_back(body);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
        copies[*it] = Copy(*it);

    std::vector<b2Joint*> list;
    for (b2Joint* joint = source->GetJointList(); joint; joint = joint->GetNext())
        list.push_back(joint);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        CopyJoint(*it);
}

b2Body* CRawWorld::Copy(b2Body* body)
{
    b2BodyDef def;
    def.position = body->GetCenterPosition();
    def.rotation = body->GetRotation();
    def.linearVelocity = body->GetLinearVelocity();
    def.angularVelocity = body->GetAngularVelocity();
    // The body stores the factor its velocity keeps, the definition the part it loses: a damping
    // of 0.25 is held as 0.75, and 1 - 0.75 gives it back.
    def.linearDamping = 1.0f - body->m_linearDamping;
    def.angularDamping = 1.0f - body->m_angularDamping;
    def.allowSleep = (body->m_flags & b2Body::e_allowSleepFlag) != 0;
    def.isSleeping = body->IsSleeping();
    def.isBullet = (body->m_flags & b2Body::e_bulletFlag) != 0;

    std::vector<b2Shape*> list;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext())
        list.push_back(shape);
    // AddShape keeps only pointers, so the definitions must live until CreateBody has read them.
    // Growth of the vector moves the unique_ptrs, not the definitions.
    std::vector<std::unique_ptr<b2ShapeDef>> defs;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        b2Shape* shape = *it;
        if (shape->GetType() == e_circleShape) {
            auto* circle = new b2CircleDef;
            circle->radius = static_cast<b2CircleShape*>(shape)->m_radius;
            circle->localPosition = shape->m_localPosition;
            defs.emplace_back(circle);
        } else {
            const auto* source = static_cast<b2PolyShape*>(shape);
            auto* poly = new b2PolyDef;
            poly->vertexCount = source->m_vertexCount;
            for (int32_t i = 0; i < source->m_vertexCount; ++i)
                poly->vertices[i] = source->m_vertices[i];
            // The stored vertices lie around the centroid, so the centroid goes in as the offset.
            poly->localPosition = source->m_localCentroid;
            defs.emplace_back(poly);
        }
        b2ShapeDef& d = *defs.back();
        d.friction = shape->m_friction;
        d.restitution = shape->m_restitution;
        // Box2D takes a body's mass from its shapes; a density here would give a static body mass
        // and let it fall.
        d.density = body->IsStatic() ? 0.0f : shape->m_density;
        d.categoryBits = shape->m_categoryBits;
        d.maskBits = shape->m_maskBits;
        d.groupIndex = shape->m_groupIndex;
        def.AddShape(&d);
        ++shapes;
    }
    return world->CreateBody(&def);
}

void CRawWorld::CopyJoint(b2Joint* joint)
{
    // Asks count first, since operator[] alone would add a null entry for an unknown body.
    b2Body* body1 = copies.count(joint->GetBody1()) ? copies[joint->GetBody1()] : nullptr;
    b2Body* body2 = copies.count(joint->GetBody2()) ? copies[joint->GetBody2()] : nullptr;
    if (!body1 || !body2) {
        ++jointsLeftOut;
        return;
    }
    if (joint->GetType() == e_revoluteJoint) {
        const auto* source = static_cast<b2RevoluteJoint*>(joint);
        b2RevoluteJointDef def;
        def.body1 = body1;
        def.body2 = body2;
        def.collideConnected = joint->GetCollideConnected();
        // A world point, which the new joint converts using the copies' current poses, so the
        // bodies must already be in place.
        def.anchorPoint = source->GetAnchor1();
        def.lowerAngle = source->m_lowerAngle;
        def.upperAngle = source->m_upperAngle;
        def.motorTorque = source->m_maxMotorTorque;
        def.motorSpeed = source->m_motorSpeed;
        def.enableLimit = source->m_enableLimit;
        def.enableMotor = source->m_enableMotor;
        def.breakable = source->m_breakable;
        // Adds 1 for a joint made and 0 for null, which jointsLeftOut does not count either.
        joints += world->CreateJoint(&def) != nullptr;
    } else if (joint->GetType() == e_removeCollisionJoint) {
        b2JointDef def;
        def.type = e_removeCollisionJoint;
        def.body1 = body1;
        def.body2 = body2;
        joints += world->CreateJoint(&def) != nullptr;
    } else {
        ++jointsLeftOut;
    }
}

}  // namespace bench
