#pragma once
// The broad phase's pair callback: makes a contact for every new pair that may collide (the
// null contact otherwise), retires contacts of vanished pairs (at once while bodies are being
// destroyed, else flagged and destroyed at the start of the next step), and runs the
// impact-time pass and the narrow phase once per step. Part of b2World. The flagged contacts
// are kept aside as well, so that cleaning up finds them without walking the contact list; they
// are destroyed in the list's order (newest first, by serial). The contact list is kept as an
// array as well, with each contact's bodies, so that the step's walk over the contacts reads
// memory in order instead of following the list from contact to contact.

#include "vosk/physics/collision/b2pairmanager.h"
#include "vosk/physics/dynamics/b2timestep.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"

class b2World;

class b2ContactManager : public b2PairCallback
{
public:
    b2ContactManager() : m_world(nullptr), m_destroyImmediate(false) {}
    ~b2ContactManager();
    b2ContactManager(const b2ContactManager&) = delete;
    b2ContactManager& operator=(const b2ContactManager&) = delete;

    void* PairAdded(void* proxyUserData1, void* proxyUserData2) override;
    void PairRemoved(void* proxyUserData1, void* proxyUserData2, void* pairUserData) override;

    void DestroyContact(b2Contact* c);
    // Destroys every contact flagged for destruction.
    void CleanContactList();
    // Destroys the flagged contacts of the body.
    void DestroyFlaggedContacts(const b2Body* body);
    // The impact-time pass (dt above 0), then the narrow phase of every contact.
    void Collide(const b2TimeStep& step);

    b2World* m_world;
    b2NullContact m_nullContact;
    bool m_destroyImmediate;

private:
    // Over the contacts that Collide updates, in the contact list's order.
    void ResolveImpactTimes(b2Contact* const* contacts, int32_t count);
    // Puts the flagged contacts in the contact list's order.
    void SortFlagged();
    // Closes the gaps that destroyed contacts left in the array.
    void CompactListed();

    // A contact of the list with its two bodies (body 1, body 2) and its serial.
    struct Listed
    {
        b2Contact* contact;  // none once destroyed, until the next compaction
        b2Body* body1;
        b2Body* body2;
        uint32_t serial;
    };

    uint32_t m_nextSerial = 0;
    // The contacts flagged for destruction, not yet destroyed.
    b2Contact** m_flagged = nullptr;
    int32_t m_flaggedCount = 0;
    int32_t m_flaggedCapacity = 0;
    // The contact list in ascending serial order (oldest first: the list's order backwards).
    Listed* m_listed = nullptr;
    int32_t m_listedCount = 0;
    int32_t m_listedCapacity = 0;
    int32_t m_listedGaps = 0;
};
