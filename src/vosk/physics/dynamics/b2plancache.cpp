/*
 * Stores memory blocks under integer-array keys in a fixed set of entries. Find returns the block
 * of an identical key; Add takes over the least recently used entry and hands back a block for the
 * caller to fill. Both stamp the entry from the shared counter m_uses, which decides what is
 * replaced next.
 */
#include "vosk/physics/dynamics/b2plancache.h"

#include <cstring>

#include "vosk/physics/common/b2settings.h"

namespace {

uint32_t Hash(const int32_t* key, int32_t count)
{
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < count; ++i)
        h = (h ^ static_cast<uint32_t>(key[i])) * 16777619u;
    return h;
}

void* Aligned(void* memory, std::size_t offset)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(memory) + offset;
    // Rounds up to a multiple of 64: 100 becomes 128, while 128 stays.
    return reinterpret_cast<void*>((p + 63) & ~static_cast<uintptr_t>(63));
}

}  // namespace

b2PlanCache::~b2PlanCache()
{
    for (Entry& e : m_entries)
    {
        if (e.memory)
            b2Free(e.memory);
    }
}

void* b2PlanCache::Find(const int32_t* key, int32_t count)
{
    const std::size_t bytes = sizeof(int32_t) * static_cast<std::size_t>(count);
    const uint32_t hash = Hash(key, count);
    for (Entry& e : m_entries)
    {
        // The hash only rules entries out cheaply; the full key comparison decides.
        if (e.hash == hash && e.count == count && e.memory && std::memcmp(e.memory, key, bytes) == 0)
        {
            e.lastUse = ++m_uses;
            return Aligned(e.memory, e.keyBytes);
        }
    }
    return nullptr;
}

void* b2PlanCache::Add(const int32_t* key, int32_t count, std::size_t size)
{
    Entry* e = m_entries;
    for (Entry& candidate : m_entries)
    {
        if (candidate.lastUse < e->lastUse)
            e = &candidate;
    }
    const std::size_t keyBytes = sizeof(int32_t) * static_cast<std::size_t>(count);
    // The extra 63 bytes cover the largest shift Aligned can make.
    const std::size_t needed = keyBytes + 63 + size;
    if (e->capacity < needed)
    {
        if (e->memory)
            b2Free(e->memory);
        e->capacity = needed > 2 * e->capacity ? needed : 2 * e->capacity;
        e->memory = b2Alloc(e->capacity);
        if (!e->memory)
        {
            // Zero capacity makes the next Add on this entry allocate afresh.
            e->capacity = 0;
            e->count = 0;
            return nullptr;
        }
    }
    std::memcpy(e->memory, key, keyBytes);
    e->count = count;
    e->hash = Hash(key, count);
    e->keyBytes = keyBytes;
    e->lastUse = ++m_uses;
    return Aligned(e->memory, keyBytes);
}
