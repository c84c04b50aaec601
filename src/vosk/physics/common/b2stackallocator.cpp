/*
 * Hands out scratch memory by advancing an index through a fixed buffer, and records each
 * allocation in an entry so that Free can undo the newest one.
 */
#include "vosk/physics/common/b2stackallocator.h"

#include <cassert>
#include <cstring>

#include "vosk/physics/common/b2settings.h"

b2StackAllocator::b2StackAllocator() : m_index(0), m_allocation(0), m_maxAllocation(0), m_entryCount(0)
{
    std::memset(m_entries, 0, sizeof(m_entries));
}

b2StackAllocator::~b2StackAllocator() {}

void* b2StackAllocator::Allocate(int32_t size)
{
    assert(m_entryCount < b2_maxStackEntries);
    b2StackEntry* entry = m_entries + m_entryCount;
    entry->size = size;
    // With m_index at 100000, a request for 4000 bytes would end past 102400 and goes to the heap;
    // m_index stays put, so a later, smaller request can still use the buffer.
    if (m_index + size > b2_stackSize)
    {
        entry->data = static_cast<char*>(b2Alloc(static_cast<std::size_t>(size)));
        entry->usedMalloc = true;
    }
    else
    {
        entry->data = m_data + m_index;
        entry->usedMalloc = false;
        m_index += size;
    }
    // Heap-served bytes count too, so the maximum can exceed the buffer size.
    m_allocation += size;
    m_maxAllocation = m_allocation > m_maxAllocation ? m_allocation : m_maxAllocation;
    ++m_entryCount;
    return entry->data;
}

void b2StackAllocator::Free(void* /*p*/)
{
    assert(m_entryCount > 0);
    // The last entry is released whatever pointer is passed; callers free in reverse order.
    b2StackEntry* entry = m_entries + m_entryCount - 1;
    if (entry->usedMalloc)
        b2Free(entry->data);
    else
        m_index -= entry->size;
    m_allocation -= entry->size;
    --m_entryCount;
}
