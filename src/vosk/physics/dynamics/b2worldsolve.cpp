// The two island passes of a world step.

#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2island.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

namespace {

const uint32_t k_notASeed =
    b2Body::e_staticFlag | b2Body::e_frozenFlag | b2Body::e_islandFlag | b2Body::e_sleepFlag;

// Builds every island of awake bodies in body-list order and hands it to work. Static bodies
// join islands without spreading them and may join several.
template <class Work>
void ForEachIsland(b2World* world, Work work)
{
    // Bodies already marked for destruction can still be reached through joints.
    int32_t bodyCapacity = world->m_bodyCount;
    for (b2Body* b = world->m_bodyDestroyList; b; b = b->m_next)
        ++bodyCapacity;

    b2Island island(bodyCapacity, world->m_contactCount, world->m_jointCount, &world->m_stackAllocator);

    for (b2Body* b = world->m_bodyList; b; b = b->m_next)
        b->m_flags &= ~b2Body::e_islandFlag;
    for (b2Body* b = world->m_bodyDestroyList; b; b = b->m_next)
        b->m_flags &= ~b2Body::e_islandFlag;
    for (b2Contact* c = world->m_contactList; c; c = c->m_next)
        c->m_flags &= ~b2Contact::e_islandFlag;
    for (b2Joint* j = world->m_jointList; j; j = j->m_next)
        j->m_islandFlag = false;

    b2Body** stack = static_cast<b2Body**>(
        world->m_stackAllocator.Allocate(bodyCapacity * static_cast<int32_t>(sizeof(b2Body*))));

    for (b2Body* seed = world->m_bodyList; seed; seed = seed->m_next)
    {
        if (seed->m_flags & k_notASeed)
            continue;

        island.Clear();
        int32_t stackCount = 0;
        stack[stackCount++] = seed;
        seed->m_flags |= b2Body::e_islandFlag;

        while (stackCount > 0)
        {
            b2Body* b = stack[--stackCount];
            island.Add(b);
            b->m_flags &= ~b2Body::e_sleepFlag;

            if (b->m_flags & b2Body::e_staticFlag)
                continue;

            for (b2ContactEdge* cn = b->m_contactList; cn; cn = cn->next)
            {
                if (cn->contact->m_flags & b2Contact::e_islandFlag)
                    continue;
                island.Add(cn->contact);
                cn->contact->m_flags |= b2Contact::e_islandFlag;

                b2Body* other = cn->other;
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }

            for (b2JointEdge* jn = b->m_jointList; jn; jn = jn->next)
            {
                if (jn->joint->m_islandFlag)
                    continue;
                island.Add(jn->joint);
                jn->joint->m_islandFlag = true;

                b2Body* other = jn->other;
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }
        }

        work(island);
    }

    world->m_stackAllocator.Free(stack);
}

}  // namespace

void b2World::Solve(const b2TimeStep& step)
{
    ForEachIsland(this, [&](b2Island& island) {
        island.Solve(&step, m_gravity);

        for (int32_t i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            if (b->m_flags & b2Body::e_staticFlag)
                b->m_flags &= ~b2Body::e_islandFlag;
        }
    });
}

void b2World::SolvePositions(const b2TimeStep& step)
{
    m_positionIterationCount = 0;
    if (step.dt == 0.0f)
        return;

    ForEachIsland(this, [&](b2Island& island) {
        island.SolvePositions(&step);
        m_positionIterationCount = b2Max(m_positionIterationCount, island.m_positionIterationCount);

        if (m_allowSleep)
            island.UpdateSleep(&step);

        for (int32_t i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            if (b->m_flags & b2Body::e_staticFlag)
                b->m_flags &= ~b2Body::e_islandFlag;
            if (b->IsFrozen())
                ReportFrozen(b);
        }
    });
}
