#pragma once
// Plans the contact solver made for recent islands, kept from one step to the next: a block
// of bytes the solver lays out, found by a key of ints that describes the island as the plan
// depends on it. A few plans are kept, the least recently used making room. Memory comes from
// the heap and grows with the largest plan kept. Main thread only, like the world.

#include <cstddef>
#include <cstdint>

class b2PlanCache
{
public:
    b2PlanCache() = default;
    ~b2PlanCache();
    b2PlanCache(const b2PlanCache&) = delete;
    b2PlanCache& operator=(const b2PlanCache&) = delete;

    // The block kept under the key (count ints), 64-byte aligned, or none. Valid until the
    // next Add.
    void* Find(const int32_t* key, int32_t count);
    // A block of size bytes, 64-byte aligned, kept under the key from now on in place of the
    // least recently used; its contents are for the caller to fill in. Valid until the next Add.
    void* Add(const int32_t* key, int32_t count, std::size_t size);

private:
    struct Entry
    {
        void* memory = nullptr;  // the key, then the block
        std::size_t capacity = 0;
        int32_t count = 0;  // ints of the key
        uint32_t hash = 0;  // of the key
        std::size_t keyBytes = 0;  // the key's place, the block aligned after it
        uint32_t lastUse = 0;
    };
    // Enough for a few dozen short chains, each an island of its own.
    static const int32_t k_entryCount = 32;
    Entry m_entries[k_entryCount];
    uint32_t m_uses = 0;
};
