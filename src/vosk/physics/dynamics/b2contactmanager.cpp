/*
 * Gives shape pairs their contacts, refreshes them each step and takes them away again. A new
 * contact goes to the head of the world's linked list and to the end of m_listed, so both hold the
 * same contacts in opposite orders, tied together by rising serials. Lost pairs are destroyed at
 * once or wait in m_flagged, and both ways end in DestroyContact. Collide hangs a contact in its
 * bodies' lists when it gains manifolds and takes it out when it loses them; DestroyContact relies
 * on that to know whether there is anything to unlink.
 */
#include "vosk/physics/dynamics/b2contactmanager.h"

#include <algorithm>
#include <cstdint>

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"

namespace {

// Pushes the contact's two embedded nodes onto the front of the bodies' lists, so linking
// allocates nothing. Node 1 hangs in body 1's list and names body 2 as the other, node 2 the
// reverse. The contact must not be linked already, or its old neighbours would be left pointing at
// overwritten nodes.
void LinkEdges(b2Contact* c)
{
    b2Body* body1 = c->m_shape1->m_body;
    b2Body* body2 = c->m_shape2->m_body;
    c->m_node1.contact = c;
    c->m_node1.other = body2;
    c->m_node1.prev = nullptr;
    c->m_node1.next = body1->m_contactList;
    if (c->m_node1.next)
        c->m_node1.next->prev = &c->m_node1;
    body1->m_contactList = &c->m_node1;

    c->m_node2.contact = c;
    c->m_node2.other = body1;
    c->m_node2.prev = nullptr;
    c->m_node2.next = body2->m_contactList;
    if (c->m_node2.next)
        c->m_node2.next->prev = &c->m_node2;
    body2->m_contactList = &c->m_node2;
}

void UnlinkEdges(b2Contact* c)
{
    b2Body* body1 = c->m_shape1->m_body;
    b2Body* body2 = c->m_shape2->m_body;
    if (c->m_node1.prev)
        c->m_node1.prev->next = c->m_node1.next;
    if (c->m_node1.next)
        c->m_node1.next->prev = c->m_node1.prev;
    if (&c->m_node1 == body1->m_contactList)
        body1->m_contactList = c->m_node1.next;
    // Cleared last: the neighbours and the list head above are mended from these pointers.
    c->m_node1.prev = nullptr;
    c->m_node1.next = nullptr;

    if (c->m_node2.prev)
        c->m_node2.prev->next = c->m_node2.next;
    if (c->m_node2.next)
        c->m_node2.next->prev = c->m_node2.prev;
    if (&c->m_node2 == body2->m_contactList)
        body2->m_contactList = c->m_node2.next;
    c->m_node2.prev = nullptr;
    c->m_node2.next = nullptr;
}

}  // namespace

// Frees the two arrays, not the contacts they point to.
b2ContactManager::~b2ContactManager()
{
    b2Free(m_flagged);
    b2Free(m_listed);
}

void b2ContactManager::CompactListed()
{
    if (m_listedGaps == 0)
        return;
    // Live entries slide down in order, so serials stay ascending, as the binary search in
    // DestroyContact needs. Serials 3, 5 (gone), 8 become 3, 8.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_listedCount; ++i)
        if (m_listed[i].contact)
            m_listed[kept++] = m_listed[i];
    m_listedCount = kept;
    m_listedGaps = 0;
}

// Answers the contact for the pair, or the address of m_nullContact where there is to be none;
// PairRemoved knows that address and ignores it.
void* b2ContactManager::PairAdded(void* proxyUserData1, void* proxyUserData2)
{
    b2Shape* shape1 = static_cast<b2Shape*>(proxyUserData1);
    b2Shape* shape2 = static_cast<b2Shape*>(proxyUserData2);
    if (!shape1 || !shape2)
        return &m_nullContact;

    b2Body* body1 = shape1->m_body;
    b2Body* body2 = shape2->m_body;

    if (body1->IsStatic() && body2->IsStatic())
        return &m_nullContact;
    if (body1 == body2)
        return &m_nullContact;
    if (body2->IsConnected(body1))
        return &m_nullContact;
    if (m_world->m_filter && !m_world->m_filter->ShouldCollide(shape1, shape2))
        return &m_nullContact;

    // Body 2 is a moving body whenever one of the two is.
    if (body2->m_invMass == 0.0f)
    {
        b2Shape* tmp = shape1;
        shape1 = shape2;
        shape2 = tmp;
    }

    b2Contact* contact = b2Contact::Create(shape1, shape2, &m_world->m_blockAllocator);
    if (!contact)
        return &m_nullContact;

    // The serials have run out. With three contacts in the list, they get 2, 1, 0 from the newest
    // to the oldest and the new contact, not yet in the list, gets 3. Relative order is unchanged,
    // so m_listed stays sorted.
    if (m_nextSerial == UINT32_MAX)
    {
        // Numbered afresh in the list's order, newest highest.
        uint32_t count = 0;
        for (b2Contact* c = m_world->m_contactList; c; c = c->m_next)
            ++count;
        m_nextSerial = count;
        for (b2Contact* c = m_world->m_contactList; c; c = c->m_next)
            c->m_serial = --count;
        // Gaps must go first, as the loop below reads through every entry's contact.
        CompactListed();
        for (int32_t i = 0; i < m_listedCount; ++i)
            m_listed[i].serial = m_listed[i].contact->m_serial;
    }
    contact->m_serial = m_nextSerial++;

    if (m_listedCount == m_listedCapacity)
    {
        // Gaps are reclaimed before growing; only an array full of live contacts is enlarged, to
        // 64 entries at first, then 128 and so on.
        CompactListed();
        if (m_listedCount == m_listedCapacity)
        {
            const int32_t capacity = b2Max(2 * m_listedCapacity, 64);
            Listed* listed = static_cast<Listed*>(b2Alloc(sizeof(Listed) * static_cast<std::size_t>(capacity)));
            std::copy(m_listed, m_listed + m_listedCount, listed);
            b2Free(m_listed);
            m_listed = listed;
            m_listedCapacity = capacity;
        }
    }
    // The bodies are taken from the contact, not from the arguments, whose order may have been
    // swapped above. Appending keeps the array sorted, since this serial is the highest.
    m_listed[m_listedCount++] = Listed{contact, contact->GetBody1(), contact->GetBody2(), contact->m_serial};

    contact->m_prev = nullptr;
    contact->m_next = m_world->m_contactList;
    if (m_world->m_contactList)
        m_world->m_contactList->m_prev = contact;
    m_world->m_contactList = contact;
    ++m_world->m_contactCount;
    return contact;
}

void b2ContactManager::PairRemoved(void*, void*, void* pairUserData)
{
    if (!pairUserData || pairUserData == &m_nullContact)
        return;

    b2Contact* c = static_cast<b2Contact*>(pairUserData);
    if (m_destroyImmediate)
    {
        DestroyContact(c);
        return;
    }
    // Until it is destroyed, a flagged contact stays in the world's list and in m_listed. It must
    // be flagged once only, as each entry of m_flagged is destroyed in its turn.
    c->m_flags |= b2Contact::e_destroyFlag;
    if (m_flaggedCount == m_flaggedCapacity)
    {
        const int32_t capacity = b2Max(2 * m_flaggedCapacity, 64);
        b2Contact** flagged = static_cast<b2Contact**>(b2Alloc(sizeof(b2Contact*) * static_cast<std::size_t>(capacity)));
        std::copy(m_flagged, m_flagged + m_flaggedCount, flagged);
        b2Free(m_flagged);
        m_flagged = flagged;
        m_flaggedCapacity = capacity;
    }
    m_flagged[m_flaggedCount++] = c;
}

void b2ContactManager::DestroyContact(b2Contact* c)
{
    // A gap keeps its serial, so the search works with gaps present. The contact must be listed:
    // the entry found is taken as its own without a check.
    Listed* listed = std::lower_bound(m_listed, m_listed + m_listedCount, c->m_serial,
                                      [](const Listed& l, uint32_t serial) { return l.serial < serial; });
    listed->contact = nullptr;
    ++m_listedGaps;

    if (c->m_prev)
        c->m_prev->m_next = c->m_next;
    if (c->m_next)
        c->m_next->m_prev = c->m_prev;
    if (c == m_world->m_contactList)
        m_world->m_contactList = c->m_next;

    // Having manifolds means that Collide linked the edges. The bodies are woken because a
    // sleeping one may have been resting on this contact, and Collide passes over pairs that both
    // sleep.
    if (c->GetManifoldCount() > 0)
    {
        b2Body* body1 = c->m_shape1->m_body;
        b2Body* body2 = c->m_shape2->m_body;
        body1->WakeUp();
        body2->WakeUp();

        UnlinkEdges(c);
        m_world->NoteIslandChange();
    }

    // Comes last, as everything above still reads the contact.
    b2Contact::Destroy(c, &m_world->m_blockAllocator);
    --m_world->m_contactCount;
}

// Serials are compared as they stand in the contacts, so a renumbering since the flagging does no
// harm. They are distinct, which leaves just one possible order.
void b2ContactManager::SortFlagged()
{
    std::sort(m_flagged, m_flagged + m_flaggedCount,
              [](const b2Contact* a, const b2Contact* b) { return a->m_serial > b->m_serial; });
}

void b2ContactManager::CleanContactList()
{
    if (m_flaggedCount == 0)
        return;
    SortFlagged();
    for (int32_t i = 0; i < m_flaggedCount; ++i)
        DestroyContact(m_flagged[i]);
    m_flaggedCount = 0;
}

void b2ContactManager::DestroyFlaggedContacts(const b2Body* body)
{
    if (m_flaggedCount == 0)
        return;
    SortFlagged();
    // Contacts of other bodies are kept by closing up in place: kept never passes i, so no unread
    // entry is overwritten. From A, B, C with B on the body, A and C remain and the count is 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_flaggedCount; ++i)
    {
        b2Contact* c = m_flagged[i];
        if (c->GetBody1() == body || c->GetBody2() == body)
            DestroyContact(c);
        else
            m_flagged[kept++] = c;
    }
    m_flaggedCount = kept;
}

void b2ContactManager::Collide(const b2TimeStep& step)
{
    // A contact whose two bodies sleep is left as it is. The others are listed once, in the
    // list's order, for the impact-time searches and the narrow phase: the sleeping ones are
    // walked past once a step, not once a search.
    b2StackAllocator& stack = m_world->m_stackAllocator;
    // Sized for the case that no contact is passed over.
    b2Contact** awake =
        static_cast<b2Contact**>(stack.Allocate(m_world->m_contactCount * static_cast<int32_t>(sizeof(b2Contact*))));
    int32_t awakeCount = 0;
    // Without this, a destroyed contact's null pointer could get into the awake array.
    CompactListed();
    // Backwards through ascending serials gives newest first. The sleep test uses the bodies
    // stored in the entry, so a sleeping contact's own memory is not touched.
    for (int32_t i = m_listedCount - 1; i >= 0; --i)
    {
        const Listed& l = m_listed[i];
        if (!l.body1->IsSleeping() || !l.body2->IsSleeping())
            awake[awakeCount++] = l.contact;
    }

    if (step.dt > 0.0f)
        ResolveImpactTimes(awake, awakeCount);

    for (int32_t i = 0; i < awakeCount; ++i)
    {
        b2Contact* c = awake[i];
        // The next contact is asked for while this one's narrow phase runs.
        if (i + 1 < awakeCount)
            __builtin_prefetch(awake[i + 1]);

        // Taken before Update, which may change it. Only a change between none and some matters
        // here: going from 2 manifolds to 1 leaves the links as they are.
        int32_t oldCount = c->GetManifoldCount();
        c->Update();
        int32_t newCount = c->GetManifoldCount();

        if (oldCount == 0 && newCount > 0)
        {
            // Now touching: link into both bodies' contact lists.
            LinkEdges(c);
            m_world->NoteIslandChange();
        }
        else if (oldCount > 0 && newCount == 0)
        {
            // No longer touching.
            UnlinkEdges(c);
            m_world->NoteIslandChange();
        }
    }

    stack.Free(awake);
}
