#pragma once
// Scratch arrays of the contact solver on the world's stack allocator. Blocks of the stack
// allocator are only as aligned as the sizes before them; these are 16-byte aligned (for
// vector fields) and keep the blocks after them aligned as before. They are released with the
// allocator's Free, which releases the latest block whatever pointer it is given.

#include <cstdint>

#include "vosk/physics/common/b2stackallocator.h"

template <class T>
T* b2AllocateScratch(b2StackAllocator* allocator, int32_t count)
{
    const int32_t size = (count * static_cast<int32_t>(sizeof(T)) + 15) & ~15;
    char* p = static_cast<char*>(allocator->Allocate(size + 16));
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 15) & ~static_cast<uintptr_t>(15));
}
