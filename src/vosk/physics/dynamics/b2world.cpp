/*
 * Links bodies and joints into intrusive lists and runs each step in a fixed order: queued
 * destruction, velocity pass, broad phase commit, the listener's word on frozen bodies, collision,
 * position pass. Body destruction has two stages: DestroyBody unlinks and queues, and
 * CleanBodyList later tears down joints, contacts and memory. Creating or destroying a body or
 * joint calls NoteIslandChange, so the position pass does not reuse islands built before the
 * change.
 */
#include "vosk/physics/dynamics/b2world.h"

#include <new>

#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

b2World::b2World(const b2AABB& worldAABB, const b2Vec2& gravity, bool doSleep)
{
    m_listener = nullptr;
    m_filter = &b2_defaultFilter;

    m_bodyList = nullptr;
    m_contactList = nullptr;
    m_jointList = nullptr;

    m_bodyCount = 0;
    m_contactCount = 0;
    m_jointCount = 0;

    m_bodyDestroyList = nullptr;

    m_allowSleep = doSleep;
    m_gravity = gravity;
    m_positionIterationCount = 0;
    m_anyIsland = false;

    m_contactManager.m_world = this;
    void* mem = b2Alloc(sizeof(b2BroadPhase));
    m_broadPhase = new (mem) b2BroadPhase(worldAABB, &m_contactManager);

    // CreateBody links into the body list and counts, so this must follow their setup. The ground
    // body is counted like the others: a new world has a body count of 1.
    b2BodyDef bd;
    m_groundBody = CreateBody(&bd);

    b2SetPairOverflow(false);
}

b2World::~b2World()
{
    // Bodies, shapes, joints and contacts live in the block allocator and go with it.
    m_broadPhase->~b2BroadPhase();
    // The broad phase was built by placement new in b2Alloc memory, so its destructor call and the
    // release are separate steps.
    b2Free(m_broadPhase);
}

b2Body* b2World::CreateBody(const b2BodyDef* def)
{
    if (!def)
        return nullptr;
    void* mem = m_blockAllocator.Allocate(sizeof(b2Body));
    if (!mem)
        return nullptr;
    b2Body* b = new (mem) b2Body(def, this);
    b->m_prev = nullptr;
    b->m_next = m_bodyList;
    if (m_bodyList)
        m_bodyList->m_prev = b;
    m_bodyList = b;
    ++m_bodyCount;
    NoteIslandChange();
    return b;
}

void b2World::DestroyBody(b2Body* b)
{
    // A second call for a queued body must stop here, or it would lower the count again and relink
    // the body within the destroy list.
    if (!b || (b->m_flags & b2Body::e_destroyFlag))
        return;

    if (b->m_prev)
        b->m_prev->m_next = b->m_next;
    if (b->m_next)
        b->m_next->m_prev = b->m_prev;
    if (b == m_bodyList)
        m_bodyList = b->m_next;

    b->m_flags |= b2Body::e_destroyFlag;
    --m_bodyCount;
    NoteIslandChange();

    // The next field now threads the destroy list, so a loop over the body list must read it
    // before calling DestroyBody.
    b->m_prev = nullptr;
    b->m_next = m_bodyDestroyList;
    m_bodyDestroyList = b;
}

void b2World::CleanBodyList()
{
    m_contactManager.m_destroyImmediate = true;

    b2Body* b = m_bodyDestroyList;
    while (b)
    {
        b2Body* b0 = b;
        b = b->m_next;

        b2JointEdge* jn = b0->m_jointList;
        while (jn)
        {
            // The next edge is read first because DestroyJoint clears the links of this one and
            // frees the joint that holds it. The listener is told while the joint is still whole
            // and linked.
            b2JointEdge* jn0 = jn;
            jn = jn->next;
            if (m_listener)
                m_listener->NotifyJointDestroyed(jn0->joint);
            DestroyJoint(jn0->joint);
        }

        // A contact flagged for destruction no longer has a pair, so destroying the shapes
        // would not reach it; it must not outlive them.
        m_contactManager.DestroyFlaggedContacts(b0);

        b0->~b2Body();
        m_blockAllocator.Free(b0, sizeof(b2Body));
    }

    m_bodyDestroyList = nullptr;
    m_contactManager.m_destroyImmediate = false;
}

void b2World::ResetFewerProxies(b2Body* b1, b2Body* b2)
{
    // A pair between the two bodies has a shape on each side, so resetting one side reaches them
    // all. With 1 and 20 shapes a single proxy is reset; a tie takes the second body.
    b2Body* b = b1->m_shapeCount < b2->m_shapeCount ? b1 : b2;
    for (b2Shape* s = b->m_shapeList; s; s = s->m_next)
        s->ResetProxy(m_broadPhase);
}

b2Joint* b2World::CreateJoint(const b2JointDef* def)
{
    b2Joint* j = b2Joint::Create(def, &m_blockAllocator);
    if (!j)
        return nullptr;

    j->m_prev = nullptr;
    j->m_next = m_jointList;
    if (m_jointList)
        m_jointList->m_prev = j;
    m_jointList = j;
    ++m_jointCount;
    NoteIslandChange();

    // Each joint holds two edges, one in each body's list and naming the other body.
    j->m_node1.joint = j;
    j->m_node1.other = j->m_body2;
    j->m_node1.prev = nullptr;
    j->m_node1.next = j->m_body1->m_jointList;
    if (j->m_body1->m_jointList)
        j->m_body1->m_jointList->prev = &j->m_node1;
    j->m_body1->m_jointList = &j->m_node1;

    // This edge goes in after the first, so when both bodies are the same it comes right before
    // the first in that body's list. Island building relies on this order to add such a joint
    // once.
    j->m_node2.joint = j;
    j->m_node2.other = j->m_body1;
    j->m_node2.prev = nullptr;
    j->m_node2.next = j->m_body2->m_jointList;
    if (j->m_body2->m_jointList)
        j->m_body2->m_jointList->prev = &j->m_node2;
    j->m_body2->m_jointList = &j->m_node2;

    // Drop and rebuild the pairs so that the contact manager refuses the connected bodies.
    if (!def->collideConnected)
        ResetFewerProxies(j->m_body1, j->m_body2);

    return j;
}

void b2World::DestroyJoint(b2Joint* j)
{
    // The flag and both bodies are copied out because they are needed after the joint is freed.
    // The proxies are reset last, once the joint has left both bodies' lists.
    bool collideConnected = j->m_collideConnected;
    NoteIslandChange();

    if (j->m_prev)
        j->m_prev->m_next = j->m_next;
    if (j->m_next)
        j->m_next->m_prev = j->m_prev;
    if (j == m_jointList)
        m_jointList = j->m_next;

    b2Body* body1 = j->m_body1;
    b2Body* body2 = j->m_body2;
    body1->WakeUp();
    body2->WakeUp();

    if (j->m_node1.prev)
        j->m_node1.prev->next = j->m_node1.next;
    if (j->m_node1.next)
        j->m_node1.next->prev = j->m_node1.prev;
    if (&j->m_node1 == body1->m_jointList)
        body1->m_jointList = j->m_node1.next;
    j->m_node1.prev = nullptr;
    j->m_node1.next = nullptr;

    if (j->m_node2.prev)
        j->m_node2.prev->next = j->m_node2.next;
    if (j->m_node2.next)
        j->m_node2.next->prev = j->m_node2.prev;
    if (&j->m_node2 == body2->m_jointList)
        body2->m_jointList = j->m_node2.next;
    j->m_node2.prev = nullptr;
    j->m_node2.next = nullptr;

    b2Joint::Destroy(j, &m_blockAllocator);
    --m_jointCount;

    // Let the bodies form contacts again.
    if (!collideConnected)
        ResetFewerProxies(body1, body2);
}

void b2World::ReportFrozen(b2Body* b)
{
    // A body the listener already gave up is not asked again while it waits for destruction.
    if (b->m_flags & b2Body::e_destroyFlag)
        return;
    // The listener may make or wake bodies: the position pass looks for islands again.
    m_anyIsland = true;
    // During Step this runs between the two island passes, so the raised count makes the position
    // pass build its islands afresh.
    NoteIslandChange();
    if (m_listener && m_listener->NotifyBoundaryViolated(b) == b2_destroyBody)
        DestroyBody(b);
}

void b2World::Step(float dt, int32_t iterations)
{
    if (b2GetPairOverflow())
        return;

    b2TimeStep step;
    step.dt = dt;
    step.iterations = iterations;
    step.inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;

    // Bodies queued since the last step go before islands are built. Those the listener gives up
    // later in this step keep their memory until the next one, since the position pass may still
    // reach them through joints.
    m_contactManager.CleanContactList();
    CleanBodyList();

    Solve(step);

    // New pairs make contacts, vanished pairs flag theirs.
    m_broadPhase->Commit();

    if (m_listener)
    {
        b2Body* b = m_bodyList;
        while (b)
        {
            // ReportFrozen may move the body to the destroy list and overwrite its next field, so
            // the successor is taken beforehand.
            b2Body* next = b->m_next;
            if (b->IsFrozen())
                ReportFrozen(b);
            b = next;
        }
    }

    m_contactManager.Collide(step);

    SolvePositions(step);
}

int32_t b2World::Query(const b2AABB& aabb, b2Shape** shapes, int32_t maxCount)
{
    if (maxCount <= 0)
        return 0;
    // The broad phase fills untyped pointers, so they pass through a scratch array before being
    // cast to shapes. Only the first count places of the caller's array are written.
    void** results = static_cast<void**>(m_stackAllocator.Allocate(maxCount * static_cast<int32_t>(sizeof(void*))));
    int32_t count = m_broadPhase->Query(aabb, results, maxCount);
    for (int32_t i = 0; i < count; ++i)
        shapes[i] = static_cast<b2Shape*>(results[i]);
    m_stackAllocator.Free(results);
    return count;
}
