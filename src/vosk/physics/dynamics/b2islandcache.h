#pragma once
// The islands of a step's velocity pass, kept for its position pass. Both passes build the
// same islands, in the same order, with the same lists, as long as nothing between them
// changes what the building walks (the body list, a body's contact or joint edges, a body
// freezing, the listener being asked about a frozen body) and the velocity pass woke no body
// (the position pass would find it awake and might start its island at it). The world counts
// such changes; the position pass takes the kept islands only when the count is what it was
// when the velocity pass began building, and builds them again otherwise. (Between the passes
// only the narrow phase, the broad phase's new and vanished pairs and the listener run; the
// collision filter, asked about new pairs, must change nothing of the world.) Memory comes
// from the heap and grows with the largest step; it is kept from one step to the next (where
// the heap has no more, the position pass builds its islands again). Main thread only.

#include <cstdint>

class b2Body;
class b2Contact;
class b2Joint;

class b2IslandCache
{
public:
    // Where an island's lists end in the kept lists; it starts where the one before ends.
    struct Ends
    {
        int32_t bodies;
        int32_t contacts;
        int32_t joints;
    };

    b2IslandCache() = default;
    ~b2IslandCache();
    b2IslandCache(const b2IslandCache&) = delete;
    b2IslandCache& operator=(const b2IslandCache&) = delete;

    // Forgets the kept islands (the memory stays).
    void Clear()
    {
        m_abandoned = false;
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
        m_islandCount = 0;
    }

    // An island whose lists, once appended, end this far past the lists kept so far.
    void AddIsland(int32_t bodies, int32_t contacts, int32_t joints);
    // Appends the lists of the islands added since the last append (one or several islands
    // one after the other).
    void Append(b2Body* const* bodies, int32_t bodyCount, b2Contact* const* contacts, int32_t contactCount,
                b2Joint* const* joints, int32_t jointCount);

    // The position pass is to build its islands again: the velocity pass woke a body on its
    // way (a sleeping body that came before its island's first in the body list starts the
    // island there once awake), or the heap had no room.
    void Abandon() { m_abandoned = true; }
    // Whether the islands added since the last Clear are all kept and hold for the position pass.
    bool Usable() const { return !m_abandoned; }
    int32_t IslandCount() const { return m_islandCount; }
    const Ends& IslandEnds(int32_t i) const { return m_islands[i]; }
    b2Body* const* Bodies() const { return m_bodies; }
    b2Contact* const* Contacts() const { return m_contacts; }
    b2Joint* const* Joints() const { return m_joints; }

private:
    b2Body** m_bodies = nullptr;
    int32_t m_bodyCount = 0;
    int32_t m_bodyCapacity = 0;
    b2Contact** m_contacts = nullptr;
    int32_t m_contactCount = 0;
    int32_t m_contactCapacity = 0;
    b2Joint** m_joints = nullptr;
    int32_t m_jointCount = 0;
    int32_t m_jointCapacity = 0;
    Ends* m_islands = nullptr;
    int32_t m_islandCount = 0;
    int32_t m_islandCapacity = 0;
    bool m_abandoned = false;
};
