/*
 * Builds a body from its definition and keeps its pose, shapes and broad-phase proxies in step.
 * The constructor sums mass and centre over the valid definitions, then the inertia about that
 * centre, and only then makes the shapes, which are given the finished centre. Later pose changes
 * reach each shape through Synchronize, with a previous and a current pose. Freezing and
 * destruction both take the proxies out through the same batch routine.
 */
#include "vosk/physics/dynamics/b2body.h"

#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

b2Body::b2Body(const b2BodyDef* bd, b2World* world)
{
    m_jointBroken = 0;
    m_islandIndex = 0;
    m_flags = bd->isBullet ? e_bulletFlag : 0;

    m_position = bd->position;
    m_rotation = bd->rotation;
    m_R.Set(m_rotation);
    m_position0 = m_position;
    m_rotation0 = m_rotation;
    m_toi = 1.0f;
    m_world = world;

    // Turns the fraction removed into the factor kept: 0.1 gives 0.9, anything above 1 gives 0,
    // and a negative value gives 1.
    m_linearDamping = b2Clamp(1.0f - bd->linearDamping, 0.0f, 1.0f);
    m_angularDamping = b2Clamp(1.0f - bd->angularDamping, 0.0f, 1.0f);

    m_force.Set(0.0f, 0.0f);
    m_torque = 0.0f;

    m_mass = 0.0f;
    m_center.Set(0.0f, 0.0f);
    m_shapeCount = 0;

    // Mass properties; each definition's centre is taken into body coordinates through its
    // local pose (position and rotation), as its shape will be.
    b2MassData massDatas[b2_maxShapesPerBody];
    b2Vec2 centers[b2_maxShapesPerBody];
    bool valid[b2_maxShapesPerBody];
    int32_t defCount = 0;
    b2Vec2 moment(0.0f, 0.0f);
    for (; defCount < b2_maxShapesPerBody && bd->shapes[defCount]; ++defCount)
    {
        const b2ShapeDef* sd = bd->shapes[defCount];
        valid[defCount] = bd->shapesChecked || sd->IsValid();
        // The mass and centre slots of a refused definition stay unset, so later loops must test
        // valid before reading them.
        if (!valid[defCount])
            continue;
        b2MassData* massData = massDatas + defCount;
        if (bd->shapesChecked && bd->shapeMasses)
            *massData = bd->shapeMasses[defCount];
        else
            sd->ComputeMass(massData);
        centers[defCount] = sd->localPosition + b2Mul(b2LocalRotation(sd->localRotation), massData->center);
        m_mass += massData->mass;
        moment += massData->mass * centers[defCount];
    }

    if (m_mass > 0.0f)
    {
        m_center = (1.0f / m_mass) * moment;
        // m_position held the origin until here; from now on it is the centre of mass. A body
        // without mass keeps the origin as its centre.
        m_position = bd->position + b2Mul(m_R, m_center);
    }
    else
    {
        m_flags |= e_staticFlag;
    }

    m_I = 0.0f;
    for (int32_t i = 0; i < defCount; ++i)
    {
        if (!valid[i])
            continue;
        // Needs the final m_center, hence a second loop. By the parallel-axis theorem, a shape of
        // mass 2 whose centre lies 3 from the body's adds 2 * 9 = 18 to its own inertia.
        b2Vec2 r = centers[i] - m_center;
        m_I += massDatas[i].I + massDatas[i].mass * b2Dot(r, r);
    }

    m_invMass = m_mass > 0.0f ? 1.0f / m_mass : 0.0f;
    if (m_I > 0.0f && !bd->preventRotation)
    {
        m_invI = 1.0f / m_I;
    }
    else
    {
        // With prevented rotation the computed inertia is dropped as well, so m_I and m_invI are
        // either both positive or both zero.
        m_I = 0.0f;
        m_invI = 0.0f;
    }

    // Velocity of the centre of mass.
    m_linearVelocity = bd->linearVelocity + b2Cross(bd->angularVelocity, b2Mul(m_R, m_center));
    m_angularVelocity = bd->angularVelocity;

    m_jointList = nullptr;
    m_contactList = nullptr;
    m_prev = nullptr;
    m_next = nullptr;

    // Shapes, newest first (a refused definition is logged by Create), then their proxies
    // in the order of the definitions.
    m_shapeList = nullptr;
    b2Shape* shapes[b2_maxShapesPerBody];
    b2AABB proxyBoxes[b2_maxShapesPerBody];
    for (int32_t i = 0; i < defCount; ++i)
    {
        // Boxes are indexed by m_shapeCount, not i, so that they stay in line with shapes[] when a
        // definition yields no shape.
        b2Shape* shape = valid[i] ? b2Shape::CreateWithoutProxy(bd->shapes[i], this, m_center,
                                                                proxyBoxes + m_shapeCount, massDatas[i])
                                  : b2Shape::Create(bd->shapes[i], this, m_center);
        if (!shape)
            continue;
        shape->m_next = m_shapeList;
        m_shapeList = shape;
        shapes[m_shapeCount] = shape;
        ++m_shapeCount;
    }
    b2Shape::CreateProxies(shapes, proxyBoxes, m_shapeCount);

    m_sleepTime = 0.0f;
    if (bd->allowSleep)
        m_flags |= e_allowSleepFlag;
    if (bd->isSleeping)
        m_flags |= e_sleepFlag;

    // Overrides the velocities taken from the definition: a body that starts asleep or has no mass
    // starts at rest.
    if ((m_flags & e_sleepFlag) || m_invMass == 0.0f)
    {
        m_linearVelocity.Set(0.0f, 0.0f);
        m_angularVelocity = 0.0f;
    }

    m_userData = bd->userData;
}

b2Body::~b2Body()
{
    // Must come before the shapes are destroyed, since the proxy ids are read from them.
    DestroyShapeProxies();
    b2Shape* s = m_shapeList;
    while (s)
    {
        b2Shape* s0 = s;
        s = s->m_next;
        b2Shape::Destroy(s0);
    }
}

void b2Body::SetCenterPosition(const b2Vec2& position, float rotation)
{
    if (IsFrozen())
        return;

    m_rotation = rotation;
    m_R.Set(m_rotation);
    m_position = position;

    // The previous pose is set to the new one too, so a later SynchronizeShapes does not sweep
    // boxes across the teleport.
    m_position0 = m_position;
    m_rotation0 = m_rotation;

    for (b2Shape* s = m_shapeList; s; s = s->m_next)
        s->Synchronize(m_position, m_R, m_position, m_R);

    m_world->m_broadPhase->Commit();
}

void b2Body::SetOriginPosition(const b2Vec2& position, float rotation)
{
    if (IsFrozen())
        return;

    m_rotation = rotation;
    m_R.Set(m_rotation);
    // Uses the matrix just set: with m_center (1, 0) and a quarter turn, the centre lands at the
    // origin position plus (0, 1).
    m_position = position + b2Mul(m_R, m_center);

    m_position0 = m_position;
    m_rotation0 = m_rotation;

    for (b2Shape* s = m_shapeList; s; s = s->m_next)
        s->Synchronize(m_position, m_R, m_position, m_R);

    m_world->m_broadPhase->Commit();
}

void b2Body::ApplyForce(const b2Vec2& force, const b2Vec2& point)
{
    if (IsSleeping())
        return;
    m_force += force;
    // A force (0, 10) applied 2 to the right of the centre of mass adds a torque of +20,
    // counter-clockwise.
    m_torque += b2Cross(point - m_position, force);
}

void b2Body::AllowSleeping(bool flag)
{
    if (flag)
    {
        m_flags |= e_allowSleepFlag;
    }
    else
    {
        m_flags &= ~e_allowSleepFlag;
        // Clearing the permission alone would leave a body that is already asleep sleeping.
        WakeUp();
    }
}

void b2Body::SynchronizeShapes()
{
    // Only the angle of the previous pose is stored, so its matrix is worked out again here.
    SynchronizeShapes(b2Mat22(m_rotation0));
}

void b2Body::SynchronizeShapes(const b2Mat22& R0)
{
    for (b2Shape* s = m_shapeList; s; s = s->m_next)
        s->Synchronize(m_position0, R0, m_position, m_R);
}

void b2Body::QuickSyncShapes()
{
    for (b2Shape* s = m_shapeList; s; s = s->m_next)
        s->QuickSync(m_position, m_R);
}

void b2Body::Freeze()
{
    m_flags |= e_frozenFlag;
    m_world->NoteIslandChange();
    m_linearVelocity.SetZero();
    m_angularVelocity = 0.0f;
    DestroyShapeProxies();
}

void b2Body::DestroyShapeProxies()
{
    uint16_t proxyIds[b2_maxShapesPerBody];
    int32_t count = 0;
    for (b2Shape* s = m_shapeList; s; s = s->m_next)
    {
        if (s->m_proxyId == b2_nullProxy)
            continue;
        // Hands over a full batch before the array would overflow, then starts filling it again.
        if (count == b2_maxShapesPerBody)
        {
            m_world->m_broadPhase->DestroyProxies(proxyIds, count);
            count = 0;
        }
        proxyIds[count++] = s->m_proxyId;
        // Marks the shape as having no proxy, so the destructor of a frozen body finds nothing to
        // remove twice.
        s->m_proxyId = b2_nullProxy;
    }
    m_world->m_broadPhase->DestroyProxies(proxyIds, count);
}

bool b2Body::IsConnected(const b2Body* other) const
{
    for (b2JointEdge* jn = m_jointList; jn; jn = jn->next)
    {
        // The first edge that leads to other decides; further joints between the same two bodies
        // are not looked at.
        if (jn->other == other)
            return jn->joint->m_collideConnected == false;
    }
    return false;
}
