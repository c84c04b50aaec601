#pragma once
// One island of a step: awake bodies connected by touching contacts and joints, built by the
// world on its stack allocator. Solve is the velocity pass (integration, warm-started
// sequential impulses, position integration), SolvePositions the position pass (with the
// joints' break checks in the last allowed iteration), UpdateSleep puts a resting island to
// sleep. Arrays are sized by the world's counts when the island is made.

#include <cstdint>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2timestep.h"

class b2Contact;
class b2Joint;
class b2StackAllocator;
class b2SolverOrderCache;
class b2SolverMemory;

class b2Island
{
public:
    b2Island(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity, b2StackAllocator* allocator);
    ~b2Island();
    b2Island(const b2Island&) = delete;
    b2Island& operator=(const b2Island&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }

    void Solve(const b2TimeStep* step, const b2Vec2& gravity);
    void SolvePositions(const b2TimeStep* step);
    void UpdateSleep(const b2TimeStep* step);

    void Add(b2Body* body)
    {
        body->m_islandIndex = m_bodyCount;
        m_bodies[m_bodyCount++] = body;
    }
    void Add(b2Contact* contact) { m_contacts[m_contactCount++] = contact; }
    void Add(b2Joint* joint) { m_joints[m_jointCount++] = joint; }

    b2StackAllocator* m_allocator;
    b2SolverOrderCache* m_orderCache = nullptr;  // handed to the contact solvers
    b2SolverMemory* m_solverMemory = nullptr;

    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;

    int32_t m_bodyCount;
    int32_t m_jointCount;
    int32_t m_contactCount;

    int32_t m_bodyCapacity;
    int32_t m_contactCapacity;
    int32_t m_jointCapacity;

    int32_t m_positionIterationCount;
};
