/*
 * Keeps the lists of many islands end to end in three growing heap arrays, with a fourth array
 * saying where each island ends. AddIsland computes those ends from the current counts, and Append
 * then copies the pointers and advances the counts, so an island must be added before its lists
 * are appended. A failed allocation in either marks the cache abandoned until Clear.
 */
#include "vosk/physics/dynamics/b2islandcache.h"

#include <cstring>

#include "vosk/physics/common/b2settings.h"

namespace {

// Room for at least needed items, the kept ones copied over; false when the heap has none.
template <class T>
bool Reserve(T*& data, int32_t count, int32_t& capacity, int32_t needed)
{
    if (needed <= capacity)
        return true;
    // Doubles until it fits: from 64, a need of 300 gives 128, 256, then 512.
    int32_t grown = capacity > 0 ? 2 * capacity : 64;
    while (grown < needed)
        grown *= 2;
    T* fresh = static_cast<T*>(b2Alloc(sizeof(T) * static_cast<std::size_t>(grown)));
    // The old array and capacity are still untouched here, so failure loses nothing already kept.
    if (!fresh)
        return false;
    if (count > 0)
        std::memcpy(fresh, data, sizeof(T) * static_cast<std::size_t>(count));
    b2Free(data);
    data = fresh;
    capacity = grown;
    return true;
}

template <class T>
bool AppendItems(T*& data, int32_t& count, int32_t& capacity, T const* items, int32_t itemCount)
{
    if (itemCount <= 0)
        return true;
    if (!Reserve(data, count, capacity, count + itemCount))
        return false;
    std::memcpy(data + count, items, sizeof(T) * static_cast<std::size_t>(itemCount));
    count += itemCount;
    return true;
}

}  // namespace

b2IslandCache::~b2IslandCache()
{
    b2Free(m_islands);
    b2Free(m_joints);
    b2Free(m_contacts);
    b2Free(m_bodies);
}

void b2IslandCache::AddIsland(int32_t bodies, int32_t contacts, int32_t joints)
{
    if (!Reserve(m_islands, m_islandCount, m_islandCapacity, m_islandCount + 1))
    {
        Abandon();
        return;
    }
    // With 10 bodies kept, islands of 3 and 4 awaiting one Append are added with 3 and 7, giving
    // ends 13 and 17.
    m_islands[m_islandCount++] = Ends{m_bodyCount + bodies, m_contactCount + contacts, m_jointCount + joints};
}

void b2IslandCache::Append(b2Body* const* bodies, int32_t bodyCount, b2Contact* const* contacts,
                           int32_t contactCount, b2Joint* const* joints, int32_t jointCount)
{
    if (!AppendItems(m_bodies, m_bodyCount, m_bodyCapacity, bodies, bodyCount) ||
        !AppendItems(m_contacts, m_contactCount, m_contactCapacity, contacts, contactCount) ||
        !AppendItems(m_joints, m_jointCount, m_jointCapacity, joints, jointCount))
        Abandon();
}
