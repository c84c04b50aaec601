// The two island passes of a world step.

#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2island.h"
#include "vosk/physics/dynamics/b2islandcache.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

namespace {

// Islands of the velocity pass are solved together until they hold this many contacts.
const int32_t k_groupContacts = 64;

const uint32_t k_notASeed =
    b2Body::e_staticFlag | b2Body::e_frozenFlag | b2Body::e_islandFlag | b2Body::e_sleepFlag;

// Builds every island of awake bodies in body-list order and hands it to work; answers
// whether there was any. Static bodies join islands without spreading them and may join
// several. With groupContacts above 0, consecutive islands are handed over together until they
// hold that many contacts: the island then lists them one after the other, a static body once
// for each it joined. Between passes no body carries an island flag: a pass clears the flags it
// set, so that sleeping bodies cost it no more than the seed test. With a cache, each island's
// lists are kept there as well (before its work runs), unless the pass wakes a moving body.
template <class Work>
bool ForEachIsland(b2World* world, Work work, int32_t groupContacts = 0, b2IslandCache* cache = nullptr)
{
    // Bodies already marked for destruction can still be reached through joints.
    int32_t bodyCapacity = world->m_bodyCount;
    for (b2Body* b = world->m_bodyDestroyList; b; b = b->m_next)
        ++bodyCapacity;
    // A static body joins an island through a contact or a joint.
    const int32_t listCapacity =
        groupContacts > 0 ? bodyCapacity + world->m_contactCount + world->m_jointCount : bodyCapacity;

    b2Island island(listCapacity, world->m_contactCount, world->m_jointCount, &world->m_stackAllocator);
    island.m_orderCache = &world->m_solverOrderCache;
    island.m_solverMemory = &world->m_solverMemory;

    // The stack grows from the front; the moving bodies taken out of it are kept at the back,
    // so that their flags and their joints' can be cleared at the end.
    b2Body** stack = static_cast<b2Body**>(
        world->m_stackAllocator.Allocate(bodyCapacity * static_cast<int32_t>(sizeof(b2Body*))));
    int32_t doneStart = bodyCapacity;
    bool any = false;

    auto handOver = [&]() {
        if (cache)
            cache->Append(island.m_bodies, island.m_bodyCount, island.m_contacts, island.m_contactCount,
                          island.m_joints, island.m_jointCount);
        work(island);
        island.Clear();
        any = true;
    };

    island.Clear();
    for (b2Body* seed = world->m_bodyList; seed; seed = seed->m_next)
    {
        if (seed->m_flags & k_notASeed)
            continue;

        const int32_t islandStart = island.m_bodyCount;
        int32_t stackCount = 0;
        stack[stackCount++] = seed;
        seed->m_flags |= b2Body::e_islandFlag;

        while (stackCount > 0)
        {
            b2Body* b = stack[--stackCount];
            island.Add(b);
            if (cache && (b->m_flags & (b2Body::e_sleepFlag | b2Body::e_staticFlag)) == b2Body::e_sleepFlag)
                cache->Abandon();
            b->m_flags &= ~b2Body::e_sleepFlag;

            if (b->m_flags & b2Body::e_staticFlag)
                continue;
            b->m_flags |= b2Body::e_islandDoneFlag;
            stack[--doneStart] = b;

            // A contact joins the island when the first of its bodies to be taken out of the
            // stack comes to it: a static body never comes to its contacts.
            for (b2ContactEdge* cn = b->m_contactList; cn; cn = cn->next)
            {
                b2Body* other = cn->other;
                if (other->m_flags & b2Body::e_islandDoneFlag)
                    continue;
                island.Add(cn->contact);

                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }

            // So does a joint, without looking at the joint: a joint on a body already taken
            // out joined with it. A joint on one body alone has both its edges side by side in
            // the body's list, the second first: it joins there.
            for (b2JointEdge* jn = b->m_jointList; jn; jn = jn->next)
            {
                b2Body* other = jn->other;
                if (other->m_flags & b2Body::e_islandDoneFlag)
                {
                    if (other != b || jn != &jn->joint->m_node2)
                        continue;
                }
                island.Add(jn->joint);

                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }
        }

        // A static body may join the next island too.
        for (int32_t i = islandStart; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            if (b->m_flags & b2Body::e_staticFlag)
                b->m_flags &= ~b2Body::e_islandFlag;
        }
        if (cache)
            cache->AddIsland(island.m_bodyCount, island.m_contactCount, island.m_jointCount);
        if (island.m_contactCount >= groupContacts)
            handOver();
    }
    if (island.m_bodyCount > 0)
        handOver();

    const uint32_t islandFlags = b2Body::e_islandFlag | b2Body::e_islandDoneFlag;
    for (int32_t i = doneStart; i < bodyCapacity; ++i)
        stack[i]->m_flags &= ~islandFlags;

    world->m_stackAllocator.Free(stack);
    return any;
}

// The islands kept in the cache handed to work one by one, as ForEachIsland would build them
// again without grouping: each island's bodies leave their sleep and take their places in it
// just before its work.
template <class Work>
void ForEachKeptIsland(b2World* world, const b2IslandCache& cache, Work work)
{
    int32_t bodyCapacity = world->m_bodyCount;
    for (b2Body* b = world->m_bodyDestroyList; b; b = b->m_next)
        ++bodyCapacity;
    b2Island island(bodyCapacity, world->m_contactCount, world->m_jointCount, &world->m_stackAllocator);
    island.m_orderCache = &world->m_solverOrderCache;
    island.m_solverMemory = &world->m_solverMemory;

    b2Body* const* bodies = cache.Bodies();
    b2Contact* const* contacts = cache.Contacts();
    b2Joint* const* joints = cache.Joints();
    b2IslandCache::Ends start{0, 0, 0};
    for (int32_t i = 0; i < cache.IslandCount(); ++i)
    {
        const b2IslandCache::Ends& end = cache.IslandEnds(i);
        island.Clear();
        for (int32_t k = start.bodies; k < end.bodies; ++k)
        {
            b2Body* b = bodies[k];
            island.Add(b);
            b->m_flags &= ~b2Body::e_sleepFlag;
        }
        for (int32_t k = start.contacts; k < end.contacts; ++k)
            island.Add(contacts[k]);
        for (int32_t k = start.joints; k < end.joints; ++k)
            island.Add(joints[k]);
        work(island);
        start = end;
    }
}

}  // namespace

void b2World::Solve(const b2TimeStep& step)
{
    // Islands share no moving body: the velocity pass may solve several together (each body
    // still meets its constraints in its island's order). The islands are kept for the
    // position pass, which takes them when nothing it would walk has changed since.
    const uint32_t changes = m_islandChanges;
    m_islandCache.Clear();
    b2IslandCache* cache = m_keepIslands ? &m_islandCache : nullptr;
    m_anyIsland = ForEachIsland(
        this, [&](b2Island& island) { island.Solve(&step, m_gravity); }, k_groupContacts, cache);
    m_islandCacheChanges = changes;
    m_islandCacheKept = m_keepIslands && m_islandCache.Usable();
}

void b2World::SolvePositions(const b2TimeStep& step)
{
    m_positionIterationCount = 0;
    const bool kept = m_islandCacheKept && m_islandChanges == m_islandCacheChanges;
    m_islandCacheKept = false;
    // Nothing between the two passes wakes a body: when the velocity pass found every body
    // asleep, static or frozen, so would this one.
    if (step.dt == 0.0f || !m_anyIsland)
        return;

    auto work = [&](b2Island& island) {
        island.SolvePositions(&step);
        m_positionIterationCount = b2Max(m_positionIterationCount, island.m_positionIterationCount);

        if (m_allowSleep)
            island.UpdateSleep(&step);

        for (int32_t i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            if (b->IsFrozen())
                ReportFrozen(b);
        }
    };
    if (kept)
    {
        ++m_keptIslandPasses;
        ForEachKeptIsland(this, m_islandCache, work);
    }
    else
        ForEachIsland(this, work);
}
