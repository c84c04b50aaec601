#pragma once
// Scratch memory of the contact solver. Small arrays come from the world's stack allocator:
// its blocks are only as aligned as the sizes before them, so these are 16-byte aligned (for
// vector fields) and keep the blocks after them aligned as before; they are released with the
// allocator's Free, which releases the latest block whatever pointer it is given. The solver's
// constraint data come from a block the world keeps from one step to the next (it grows to the
// largest island's need), so that large islands take no heap memory each pass. The plans of
// pipelined position passes are kept with it from one step to the next.

#include <cstddef>
#include <cstdint>

#include "vosk/physics/common/b2settings.h"
#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2plancache.h"

template <class T>
T* b2AllocateScratch(b2StackAllocator* allocator, int32_t count)
{
    const int32_t size = (count * static_cast<int32_t>(sizeof(T)) + 15) & ~15;
    char* p = static_cast<char*>(allocator->Allocate(size + 16));
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 15) & ~static_cast<uintptr_t>(15));
}

// One block for one contact solver at a time.
class b2SolverMemory
{
public:
    b2SolverMemory() = default;
    ~b2SolverMemory() { b2Free(m_data); }
    b2SolverMemory(const b2SolverMemory&) = delete;
    b2SolverMemory& operator=(const b2SolverMemory&) = delete;

    // At least size bytes, 64-byte aligned; the contents of an earlier block are gone.
    void* Get(std::size_t size)
    {
        if (size > m_capacity)
        {
            b2Free(m_data);
            m_capacity = size > 2 * m_capacity ? size : 2 * m_capacity;
            m_data = b2Alloc(m_capacity + 63);
        }
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(m_data) + 63) & ~static_cast<uintptr_t>(63));
    }

    b2PlanCache& Plans() { return m_plans; }

private:
    void* m_data = nullptr;
    std::size_t m_capacity = 0;
    b2PlanCache m_plans;
};
