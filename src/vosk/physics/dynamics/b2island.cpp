/*
 * Carries one island through a step using its arrays of bodies, contacts and joints. Solve turns
 * forces into velocities, lets the contact solver iterate on contacts and joints, then moves the
 * bodies; SolvePositions corrects the resulting positions, and UpdateSleep measures how long the
 * island has rested. Each solving pass makes its own b2ContactSolver over the same arrays, so the
 * bodies themselves carry the state from pass to pass.
 */
#include "vosk/physics/dynamics/b2island.h"

#include <cstring>

#include "vosk/physics/common/b2settings.h"
#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

b2Island::b2Island(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity,
                   b2StackAllocator* allocator)
{
    m_bodyCapacity = bodyCapacity;
    m_contactCapacity = contactCapacity;
    m_jointCapacity = jointCapacity;
    m_bodyCount = 0;
    m_contactCount = 0;
    m_jointCount = 0;
    m_positionIterationCount = 0;

    m_allocator = allocator;
    // The capacities are fixed for the island's life, so the caller's counts must cover every
    // later Add.
    m_bodies = static_cast<b2Body**>(m_allocator->Allocate(bodyCapacity * static_cast<int32_t>(sizeof(b2Body*))));
    m_contacts =
        static_cast<b2Contact**>(m_allocator->Allocate(contactCapacity * static_cast<int32_t>(sizeof(b2Contact*))));
    m_joints = static_cast<b2Joint**>(m_allocator->Allocate(jointCapacity * static_cast<int32_t>(sizeof(b2Joint*))));
}

b2Island::~b2Island()
{
    // Reverse order of allocation.
    m_allocator->Free(m_joints);
    m_allocator->Free(m_contacts);
    m_allocator->Free(m_bodies);
}

void b2Island::Solve(const b2TimeStep* step, const b2Vec2& gravity)
{
    // Velocities from gravity, forces and damping.
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];
        if (b->IsStatic())
            continue;

        b->m_linearVelocity += step->dt * (gravity + b->m_invMass * b->m_force);
        b->m_angularVelocity += step->dt * b->m_invI * b->m_torque;

        // Forces act for one step only: they are cleared once they have gone into the velocity.
        b->m_force.Set(0.0f, 0.0f);
        b->m_torque = 0.0f;

        // Damping is a plain factor here: 1 keeps the velocity, 0.99 keeps 99 percent of it.
        b->m_linearVelocity *= b->m_linearDamping;
        b->m_angularVelocity *= b->m_angularDamping;
    }

    b2ContactSolver contactSolver(m_contacts, m_contactCount, m_joints, m_jointCount, m_bodies, m_bodyCount,
                                  m_allocator, m_orderCache, m_solverMemory);

    contactSolver.PreSolve();

    for (int32_t i = 0; i < m_jointCount; ++i)
        m_joints[i]->PrepareVelocitySolver();

    // Each iteration: every contact constraint, then every joint.
    contactSolver.SolveVelocityConstraints(step->iterations, step);

    contactSolver.StoreImpulses();

    // Positions; the shapes' proxies cover the whole motion.
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];
        if (b->IsStatic())
            continue;

        // The pose before the move is saved first; R0 is needed because m_R may be overwritten
        // below, and SynchronizeShapes takes the old matrix to cover the whole motion.
        b->m_position0 = b->m_position;
        b->m_rotation0 = b->m_rotation;
        const b2Mat22 R0 = b->m_R;

        b->m_position += step->dt * b->m_linearVelocity;
        b->m_rotation += step->dt * b->m_angularVelocity;
        // Compares the angle bit for bit; a body that did not turn keeps its matrix and skips the
        // rebuild.
        if (std::memcmp(&b->m_rotation, &b->m_rotation0, sizeof(float)) != 0)
            b->m_R.Set(b->m_rotation);

        b->SynchronizeShapes(R0);
    }
}

void b2Island::SolvePositions(const b2TimeStep* step)
{
    // No order cache is passed here, unlike in Solve.
    b2ContactSolver contactSolver(m_contacts, m_contactCount, m_joints, m_jointCount, m_bodies, m_bodyCount,
                                  m_allocator, nullptr, m_solverMemory, false);

    for (int32_t i = 0; i < m_jointCount; ++i)
        m_joints[i]->PreparePositionSolver();

    m_positionIterationCount = contactSolver.SolvePositions(step->iterations);

    // The corrections turned the matrices; each is the matrix of its angle again.
    for (int32_t i = 0; i < m_bodyCount; ++i)
        m_bodies[i]->SyncRotation();
}

void b2Island::UpdateSleep(const b2TimeStep* step)
{
    // Holds the shortest rest time in the island, so its most recently disturbed body decides for
    // all.
    float minSleepTime = FLT_MAX;

    const float linTolSqr = b2_linearSleepTolerance * b2_linearSleepTolerance;
    const float angTolSqr = b2_angularSleepTolerance * b2_angularSleepTolerance;

    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];
        // Bodies with zero inverse mass have no say in whether the island rests, though they get
        // the sleep flag with the others.
        if (b->m_invMass == 0.0f)
            continue;

        // Squares are compared with squared tolerances, which covers both directions of spin and
        // needs no square root.
        if ((b->m_flags & b2Body::e_allowSleepFlag) == 0 ||
            b->m_angularVelocity * b->m_angularVelocity > angTolSqr ||
            b2Dot(b->m_linearVelocity, b->m_linearVelocity) > linTolSqr)
        {
            b->m_sleepTime = 0.0f;
            // The minimum cannot rise again in this loop: rest times of 0.4, 0 and 0.9 give 0, and
            // the island stays awake.
            minSleepTime = 0.0f;
        }
        else
        {
            b->m_sleepTime += step->dt;
            minSleepTime = b2Min(minSleepTime, b->m_sleepTime);
        }
    }

    if (m_bodyCount > 0 && minSleepTime >= b2_timeToSleep)
    {
        // The island sleeps as a whole, so no body is left awake against a sleeping neighbour.
        for (int32_t i = 0; i < m_bodyCount; ++i)
            m_bodies[i]->m_flags |= b2Body::e_sleepFlag;
    }
}
