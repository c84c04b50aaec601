#pragma once
// Base of every constraint between two bodies, and the factory of the seven joint kinds.
// A joint sits in the world's joint list and, through its two edges, in both bodies' joint
// edge lists; islands drive it through its virtual operations. The remove-collision joint
// constrains nothing: with collide-connected false its bodies stop colliding.
// Create returns none for an unknown type.

#include <cstdint>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/dynamics/b2solverlanes.h"
#include "vosk/physics/dynamics/b2timestep.h"

class b2Body;
class b2Joint;
class b2BlockAllocator;

enum b2JointType
{
    e_unknownJoint = 0,
    e_revoluteJoint = 1,
    e_prismaticJoint = 2,
    e_distanceJoint = 3,
    e_pulleyJoint = 4,
    e_mouseJoint = 5,
    e_gearJoint = 6,
    e_removeCollisionJoint = 7
};

struct b2JointDef
{
    b2JointDef()
    {
        type = e_unknownJoint;
        userData = nullptr;
        body1 = nullptr;
        body2 = nullptr;
        collideConnected = false;
    }

    int32_t type;
    void* userData;
    b2Body* body1;
    b2Body* body2;
    bool collideConnected;
};

// One joint as seen from one of its bodies.
struct b2JointEdge
{
    b2Body* other;
    b2Joint* joint;
    b2JointEdge* prev;
    b2JointEdge* next;
};

class b2Joint
{
public:
    static b2Joint* Create(const b2JointDef* def, b2BlockAllocator* allocator);
    static void Destroy(b2Joint* joint, b2BlockAllocator* allocator);

    virtual b2Vec2 GetAnchor1() const = 0;
    virtual b2Vec2 GetAnchor2() const = 0;
    virtual b2Vec2 GetReactionForce(float invTimeStep) const = 0;
    virtual float GetReactionTorque(float invTimeStep) const = 0;
    virtual ~b2Joint() {}
    virtual void PrepareVelocitySolver() = 0;
    virtual void SolveVelocityConstraints(const b2TimeStep* step) = 0;
    // The same sweep with the two bodies' velocities taken from, and left in, rows of packed
    // velocities (vx, vy, w, 0) instead of the bodies.
    virtual void SolveVelocityRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep* step);
    virtual void PreparePositionSolver() {}
    // True when the joint is within tolerance.
    virtual bool SolvePositionConstraints() = 0;
    // Break check, run right after the position constraints of a step's last iteration.
    virtual void UpdateBreaking() {}

    int32_t GetType() const { return m_type; }
    b2Body* GetBody1() { return m_body1; }
    b2Body* GetBody2() { return m_body2; }
    b2Joint* GetNext() { return m_next; }
    void* GetUserData() { return m_userData; }
    bool GetCollideConnected() const { return m_collideConnected; }

    int32_t m_type;
    b2Joint* m_prev;
    b2Joint* m_next;
    b2JointEdge m_node1;
    b2JointEdge m_node2;
    b2Body* m_body1;
    b2Body* m_body2;
    bool m_collideConnected;
    void* m_userData;
    // What the latest position pass of an island listing this joint first answered (its
    // iterations before the one that found everything within tolerance): how the next pass
    // of the island is likely to go.
    int32_t m_positionIterations;

protected:
    explicit b2Joint(const b2JointDef* def);
};

// Keeps its two bodies from colliding (with collide-connected false) and nothing else.
class b2RemoveCollisionJoint : public b2Joint
{
public:
    explicit b2RemoveCollisionJoint(const b2JointDef* def) : b2Joint(def) {}

    // It has no anchors; both report the bodies' centres of mass.
    b2Vec2 GetAnchor1() const override;
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float) const override { return b2Vec2(0.0f, 0.0f); }
    float GetReactionTorque(float) const override { return 0.0f; }
    void PrepareVelocitySolver() override {}
    void SolveVelocityConstraints(const b2TimeStep*) override {}
    bool SolvePositionConstraints() override { return true; }
};
