#pragma once
// Per-step scratch memory of a world: a 102400-byte buffer handed out last-in first-out;
// a request that does not fit is served from the heap and released there. At most 32
// allocations live at once, freed in reverse order. Not thread-safe.

#include <cstdint>

const int32_t b2_stackSize = 100 * 1024;
const int32_t b2_maxStackEntries = 32;

struct b2StackEntry
{
    char* data;
    int32_t size;
    bool usedMalloc;
};

class b2StackAllocator
{
public:
    b2StackAllocator();
    ~b2StackAllocator();
    b2StackAllocator(const b2StackAllocator&) = delete;
    b2StackAllocator& operator=(const b2StackAllocator&) = delete;

    void* Allocate(int32_t size);
    // Releases the most recent live allocation.
    void Free(void* p);

    int32_t GetMaxAllocation() const { return m_maxAllocation; }
    int32_t GetIndex() const { return m_index; }
    int32_t GetAllocation() const { return m_allocation; }
    int32_t GetEntryCount() const { return m_entryCount; }

private:
    alignas(16) char m_data[b2_stackSize];
    int32_t m_index;
    int32_t m_allocation;
    int32_t m_maxAllocation;
    b2StackEntry m_entries[b2_maxStackEntries];
    int32_t m_entryCount;
};
