#pragma once
// Sequential-impulse solver of an island's contacts: one constraint per manifold, normal and
// friction impulses accumulated and clamped, carried across steps through the manifold
// points. Its constraints live on the world's stack allocator for the life of the solver.

#include <cstdint>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"

class b2Body;
class b2Contact;
struct b2Manifold;
class b2StackAllocator;

struct b2ContactConstraintPoint
{
    b2Vec2 localAnchor1;
    b2Vec2 localAnchor2;
    // cross(r, normal) and cross(r, tangent) of each body's anchor, fixed through the
    // velocity pass (its matrices do not change).
    float rn1, rn2, rt1, rt2;
    float normalImpulse;
    float tangentImpulse;
    float positionImpulse;
    float normalMass;
    float tangentMass;
    float separation;
    float velocityBias;
};

struct b2ContactConstraint
{
    b2ContactConstraintPoint points[b2_maxManifoldPoints];
    b2Vec2 normal;
    b2Manifold* manifold;
    b2Body* body1;
    b2Body* body2;
    float friction;
    float restitution;
    int32_t pointCount;
    float invMass1, invMass2;
    float invI1, invI2;
};

class b2ContactSolver
{
public:
    b2ContactSolver(b2Contact** contacts, int32_t contactCount, b2StackAllocator* allocator);
    ~b2ContactSolver();
    b2ContactSolver(const b2ContactSolver&) = delete;
    b2ContactSolver& operator=(const b2ContactSolver&) = delete;

    // Warm start with the impulses of the last step.
    void PreSolve();
    void SolveVelocityConstraints();
    void StoreImpulses();
    // True when no point is deeper than the linear slop.
    bool SolvePositionConstraints();

    b2StackAllocator* m_allocator;
    b2ContactConstraint* m_constraints;
    int32_t m_constraintCount;
};
