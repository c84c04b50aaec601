#pragma once
// The container and clock of the physics engine. Owns every body, joint and contact, the
// broad phase, the contact manager and the two allocators, and advances the simulation one
// fixed time step at a time. Destruction releases all memory at once without notifying
// anyone. Constructing a world clears the process-wide pair-overflow flag; while the flag is
// set Step does nothing. Body destruction is deferred to the next step (or CleanBodyList).
// Main thread only.

#include <cstdint>

#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2contactmanager.h"
#include "vosk/physics/dynamics/b2islandcache.h"
#include "vosk/physics/dynamics/b2solverordercache.h"
#include "vosk/physics/dynamics/b2solverscratch.h"
#include "vosk/physics/dynamics/b2timestep.h"
#include "vosk/physics/dynamics/b2worldcallbacks.h"

class b2Body;
struct b2BodyDef;
class b2BroadPhase;
class b2Contact;
class b2Joint;
struct b2JointDef;
class b2Shape;

class b2World
{
public:
    b2World(const b2AABB& worldAABB, const b2Vec2& gravity, bool doSleep);
    ~b2World();
    b2World(const b2World&) = delete;
    b2World& operator=(const b2World&) = delete;

    void SetListener(b2WorldListener* listener) { m_listener = listener; }
    void SetFilter(b2CollisionFilter* filter) { m_filter = filter; }

    b2Body* CreateBody(const b2BodyDef* def);
    // Deferred: the body leaves the body list now and is destroyed at the next step.
    void DestroyBody(b2Body* body);
    // Destroys the bodies marked by DestroyBody, telling the listener of their joints.
    void CleanBodyList();

    b2Joint* CreateJoint(const b2JointDef* def);
    void DestroyJoint(b2Joint* joint);

    void Step(float timeStep, int32_t iterations);

    // Shapes whose boxes overlap the box, at most maxCount, in the broad phase's order.
    int32_t Query(const b2AABB& aabb, b2Shape** shapes, int32_t maxCount);

    b2Body* GetBodyList() { return m_bodyList; }
    b2Joint* GetJointList() { return m_jointList; }
    b2Contact* GetContactList() { return m_contactList; }
    b2Body* GetGroundBody() { return m_groundBody; }
    int32_t GetBodyCount() const { return m_bodyCount; }
    int32_t GetContactCount() const { return m_contactCount; }
    int32_t GetJointCount() const { return m_jointCount; }
    int32_t GetPositionIterationCount() const { return m_positionIterationCount; }
    const b2Vec2& GetGravity() const { return m_gravity; }
    void SetGravity(const b2Vec2& gravity) { m_gravity = gravity; }

    // Velocity pass: islands, velocity integration, constraints, position integration.
    void Solve(const b2TimeStep& step);
    // Position pass: position correction, breaking, sleeping, frozen bodies.
    void SolvePositions(const b2TimeStep& step);

    b2BlockAllocator m_blockAllocator;
    b2StackAllocator m_stackAllocator;

    b2BroadPhase* m_broadPhase;
    b2ContactManager m_contactManager;

    b2Body* m_bodyList;
    b2Contact* m_contactList;
    b2Joint* m_jointList;

    int32_t m_bodyCount;
    int32_t m_contactCount;
    int32_t m_jointCount;

    // Bodies marked for destruction, linked through their next field.
    b2Body* m_bodyDestroyList;

    b2Vec2 m_gravity;
    bool m_allowSleep;

    b2Body* m_groundBody;

    b2WorldListener* m_listener;
    b2CollisionFilter* m_filter;

    int32_t m_positionIterationCount;
    // Whether this step's velocity pass found an island: the position pass has none to build
    // when it did not.
    bool m_anyIsland;

    // Counts changes to what island building walks (the body list, the bodies' contact and
    // joint edges, frozen bodies, the listener asked about one): see b2IslandCache.
    void NoteIslandChange() { ++m_islandChanges; }
    uint32_t m_islandChanges = 0;
    // This step's islands of the velocity pass, for the position pass when they still hold.
    b2IslandCache m_islandCache;
    uint32_t m_islandCacheChanges = 0;
    bool m_islandCacheKept = false;
    // Whether the position pass may take the velocity pass's islands (off: it always builds
    // them again; the results are the same), and how many position passes took them.
    bool m_keepIslands = true;
    uint32_t m_keptIslandPasses = 0;

    // The contact solver's running orders of recent islands, and memory for its lanes.
    b2SolverOrderCache m_solverOrderCache;
    b2SolverMemory m_solverMemory;

private:
    // Resets the proxies of the shapes of whichever joint body has fewer shapes.
    void ResetFewerProxies(b2Body* body1, b2Body* body2);
    // Asks the listener about a frozen body and destroys it when told to.
    void ReportFrozen(b2Body* body);
};
