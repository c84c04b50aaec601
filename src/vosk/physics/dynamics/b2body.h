#pragma once
// A rigid body of the physics world: pose, velocities, accumulated force, mass properties
// computed from its shape definitions, sleep and freeze state, its shapes, and the edge lists
// through which joints and contacts connect it to other bodies. Bodies are made only by
// b2World::CreateBody. The joint-broken byte is set by a breaking revolute joint and read by
// the game. Refused shape definitions (see b2shape.h) are skipped: they add no mass and make
// no shape. Main thread only.

#include <cstdint>
#include <cstring>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"

class b2World;
class b2Shape;
struct b2ShapeDef;
struct b2MassData;
struct b2JointEdge;
struct b2ContactEdge;

struct b2BodyDef
{
    b2BodyDef()
    {
        userData = nullptr;
        for (int32_t i = 0; i < b2_maxShapesPerBody; ++i)
            shapes[i] = nullptr;
        position.Set(0.0f, 0.0f);
        rotation = 0.0f;
        linearVelocity.Set(0.0f, 0.0f);
        angularVelocity = 0.0f;
        linearDamping = 0.0f;
        angularDamping = 0.0f;
        allowSleep = true;
        isSleeping = false;
        preventRotation = false;
        isBullet = false;
        shapesChecked = false;
        shapeMasses = nullptr;
    }

    // Puts the definition into the first empty slot; false when all 64 are taken.
    bool AddShape(b2ShapeDef* shape)
    {
        for (int32_t i = 0; i < b2_maxShapesPerBody; ++i)
        {
            if (!shapes[i])
            {
                shapes[i] = shape;
                return true;
            }
        }
        return false;
    }

    void* userData;
    // The list ends at the first empty slot.
    b2ShapeDef* shapes[b2_maxShapesPerBody];
    b2Vec2 position;  // origin in world coordinates
    float rotation;
    b2Vec2 linearVelocity;  // of the origin
    float angularVelocity;
    float linearDamping;   // fraction of linear velocity removed per step, 0 to 1
    float angularDamping;  // fraction of angular velocity removed per step, 0 to 1
    bool allowSleep;
    bool isSleeping;
    bool preventRotation;
    bool isBullet;  // continuous: impact times against every other body
    // Every shape definition has passed b2ShapeDef::IsValid and is unchanged since: the body
    // does not check them again.
    bool shapesChecked;
    // With shapesChecked, may hold each definition's mass data, as b2ShapeDef::IsValid(massData)
    // gave it (one for each slot up to the first empty one); null: the body computes them.
    const b2MassData* shapeMasses;
};

class b2Body
{
public:
    // Turns up to this size (radians) turn the matrix by series terms.
    static constexpr float k_smallTurn = 1.0f / 32.0f;

    enum
    {
        e_staticFlag = 0x0001,
        e_frozenFlag = 0x0002,
        e_islandFlag = 0x0004,
        e_sleepFlag = 0x0008,
        e_allowSleepFlag = 0x0010,
        e_destroyFlag = 0x0020,
        e_bulletFlag = 0x0040,
        e_toiResolved = 0x0080,
        e_turnedFlag = 0x0100,  // the matrix was turned, not set from the angle
        e_islandDoneFlag = 0x0200  // a moving body whose island has taken its contacts
    };

    b2Body(const b2BodyDef* bd, b2World* world);
    ~b2Body();
    b2Body(const b2Body&) = delete;
    b2Body& operator=(const b2Body&) = delete;

    // Teleports the centre of mass (nothing for a frozen body) and commits the broad phase.
    void SetCenterPosition(const b2Vec2& position, float rotation);
    // The same with the origin given.
    void SetOriginPosition(const b2Vec2& position, float rotation);

    b2Vec2 GetOriginPosition() const { return m_position - b2Mul(m_R, m_center); }
    const b2Vec2& GetCenterPosition() const { return m_position; }
    float GetRotation() const { return m_rotation; }
    // Takes the rotation and its matrix; the sine and cosine are only worked out when the
    // rotation really changed (bit for bit).
    void SetRotation(float rotation)
    {
        if (std::memcmp(&rotation, &m_rotation, sizeof(float)) != 0)
        {
            m_rotation = rotation;
            m_R.Set(rotation);
        }
    }
    // Turns by a position correction: the angle as SetRotation(m_rotation + delta) takes it,
    // the matrix turned by delta (a small turn's sine and cosine from their series, exact to
    // float rounding) instead of worked out from the angle. Position passes turn bodies this
    // way and then set the matrices from the angles once (SyncRotation).
    void Turn(float delta)
    {
        const float rotation = m_rotation + delta;
        if (std::memcmp(&rotation, &m_rotation, sizeof(float)) == 0)
            return;
        m_rotation = rotation;
        if (!(delta < k_smallTurn && delta > -k_smallTurn))
        {
            m_R.Set(rotation);
            return;
        }
        const float d2 = delta * delta;
        const float s = delta * (1.0f - d2 * (1.0f / 6.0f) * (1.0f - d2 * (1.0f / 20.0f)));
        const float c = 1.0f - d2 * 0.5f * (1.0f - d2 * (1.0f / 12.0f));
        const b2Vec2 col1 = m_R.col1;
        m_R.col1.Set(c * col1.x - s * col1.y, s * col1.x + c * col1.y);
        m_R.col2.Set(-m_R.col1.y, m_R.col1.x);
        m_flags |= e_turnedFlag;
    }
    // The matrix of the angle again, after turns.
    void SyncRotation()
    {
        if (m_flags & e_turnedFlag)
        {
            m_R.Set(m_rotation);
            m_flags &= ~e_turnedFlag;
        }
    }
    const b2Mat22& GetRotationMatrix() const { return m_R; }

    void SetLinearVelocity(const b2Vec2& v) { m_linearVelocity = v; }
    b2Vec2 GetLinearVelocity() const { return m_linearVelocity; }
    void SetAngularVelocity(float w) { m_angularVelocity = w; }
    float GetAngularVelocity() const { return m_angularVelocity; }

    // Nothing for a sleeping body; else adds the force and its torque about the centre of mass.
    void ApplyForce(const b2Vec2& force, const b2Vec2& point);

    float GetMass() const { return m_mass; }
    float GetInertia() const { return m_I; }

    b2Vec2 GetWorldPoint(const b2Vec2& localPoint) const { return m_position + b2Mul(m_R, localPoint); }
    b2Vec2 GetLocalPoint(const b2Vec2& worldPoint) const { return b2MulT(m_R, worldPoint - m_position); }

    bool IsStatic() const { return (m_flags & e_staticFlag) == e_staticFlag; }
    bool IsFrozen() const { return (m_flags & e_frozenFlag) == e_frozenFlag; }
    bool IsSleeping() const { return (m_flags & e_sleepFlag) == e_sleepFlag; }
    bool IsJointBroken() const { return m_jointBroken != 0; }
    void AllowSleeping(bool flag);
    void WakeUp()
    {
        m_flags &= ~e_sleepFlag;
        m_sleepTime = 0.0f;
    }

    b2Shape* GetShapeList() { return m_shapeList; }
    b2JointEdge* GetJointList() { return m_jointList; }
    b2ContactEdge* GetContactList() { return m_contactList; }
    b2Body* GetNext() { return m_next; }
    void* GetUserData() { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }

    // Moves every shape's proxy over the box swept from the previous to the current pose.
    void SynchronizeShapes();
    // The same with the previous pose's matrix given (it must be that of m_rotation0).
    void SynchronizeShapes(const b2Mat22& R0);
    // Moves every shape to the current pose without touching the broad phase.
    void QuickSyncShapes();
    // Left the world box: frozen for good, velocities zeroed, proxies gone.
    void Freeze();
    // Takes the shapes' proxies out of the broad phase, in the order of the shape list (as each
    // shape's DestroyProxy would), all in one batch.
    void DestroyShapeProxies();
    // True when a joint to other forbids collision.
    bool IsConnected(const b2Body* other) const;

    // What the island walks and the solver's set-up read of every body come first, together.
    uint32_t m_flags;
    // The body's place in the island it last joined.
    int32_t m_islandIndex;
    float m_invMass, m_invI;
    b2JointEdge* m_jointList;
    b2ContactEdge* m_contactList;
    b2Body* m_prev;
    b2Body* m_next;

    b2Vec2 m_position;  // centre of mass
    float m_rotation;
    float m_toi;  // impact fraction of the last motion
    b2Mat22 m_R;  // always the matrix of m_rotation: whoever sets one sets the other

    b2Vec2 m_position0;  // pose at the start of the last motion
    float m_rotation0;

    b2Vec2 m_linearVelocity;
    float m_angularVelocity;

    // Factors velocities are multiplied by each step. (Not right after the torque: the step
    // clears the torque and then reads these, and a read that straddles that write waits for it.)
    float m_linearDamping;
    float m_angularDamping;

    b2Vec2 m_force;
    float m_torque;

    b2Vec2 m_center;  // centre of mass in body coordinates

    b2World* m_world;

    b2Shape* m_shapeList;
    int32_t m_shapeCount;

    float m_mass;
    float m_I;

    float m_sleepTime;

    uint8_t m_jointBroken;

    void* m_userData;
};
