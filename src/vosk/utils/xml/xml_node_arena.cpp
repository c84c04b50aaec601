#include "vosk/utils/xml/xml_node_arena.h"

#include <sys/mman.h>

#include <new>
#include <string>

#include "platform/huge_pages.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/memorypool/memorypool.h"

#if defined(VOSK_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace vosk {

namespace {

constexpr std::size_t blockBytes = std::size_t{1} << CXmlNodeChunk::maxShift;
static_assert(CXmlNodeArena::regionBytes == platform::kHugePageBytes, "a region is one huge page");

}  // namespace

std::atomic<long> CXmlNodeChunk::placesInUse{0};

CXmlNodeArena::CXmlNodeArena(std::size_t limit) : storeLimit(limit) {}

CXmlNodeArena::~CXmlNodeArena()
{
    for (const auto& [start, bytes] : regions) {
        memorypool_detail::MarkInUse(start, bytes);
        ::munmap(start, bytes);
    }
}

CXmlNodeArena& CXmlNodeArena::Shared()
{
    static CXmlNodeArena* arena = new CXmlNodeArena(sharedStoreLimit);
    return *arena;
}

CXmlNodeChunk* CXmlNodeArena::Take(unsigned shift)
{
    const std::size_t bytes = std::size_t{1} << shift;
    void* memory = nullptr;
    {
        std::lock_guard<CLock> guard(lock);
        memory = TakeStored(shift);
        if (!memory) {
            void* const block = TakeBlock();
            if (!block)
                return nullptr;
            if (shift == CXmlNodeChunk::maxShift) {
                memory = block;
            } else {
                Store(block, CXmlNodeChunk::maxShift);
                memory = TakeStored(shift);
            }
        }
    }
#if defined(VOSK_ADDRESS_SANITIZER)
    __lsan_register_root_region(memory, bytes);
#endif
    memorypool_detail::MarkInUse(memory, CXmlNodeChunk::headerBytes);
    CXmlNodeChunk* chunk = new (memory) CXmlNodeChunk(this, shift);
    CXmlNodeChunk::placesInUse.fetch_add(CXmlNodeChunk::reserve, std::memory_order_relaxed);
    memorypool_detail::MarkFree(chunk->FirstPlace(), bytes - CXmlNodeChunk::headerBytes);
    return chunk;
}

void CXmlNodeArena::Give(CXmlNodeChunk* chunk)
{
    const unsigned shift = chunk->shift;
    const std::size_t bytes = std::size_t{1} << shift;
#if defined(VOSK_ADDRESS_SANITIZER)
    // What a chunk given back still holds keeps nothing alive.
    __lsan_unregister_root_region(chunk, bytes);
#endif
    chunk->~CXmlNodeChunk();
    std::lock_guard<CLock> guard(lock);
    if (storedBytes + bytes <= storeLimit) {
        Store(chunk, shift);
        return;
    }
    memorypool_detail::MarkInUse(chunk, bytes);
    ::munmap(chunk, bytes);
    mappedBytes -= bytes;
}

std::size_t CXmlNodeArena::GetStoredBytes() const
{
    std::lock_guard<CLock> guard(lock);
    return storedBytes;
}

std::size_t CXmlNodeArena::GetMappedBytes() const
{
    std::lock_guard<CLock> guard(lock);
    return mappedBytes;
}

void* CXmlNodeArena::TakeStored(unsigned shift)
{
    // The smallest kept size that holds the chunk; a larger one is cut in two, and in two
    // again, keeping the halves not taken.
    unsigned from = shift;
    while (from <= CXmlNodeChunk::maxShift && !stored[from])
        ++from;
    if (from > CXmlNodeChunk::maxShift)
        return nullptr;
    CKept* const kept = stored[from];
    memorypool_detail::MarkInUse(kept, sizeof(CKept));
    stored[from] = kept->next;
    storedBytes -= std::size_t{1} << from;
    for (; from > shift; --from)
        Store(reinterpret_cast<char*>(kept) + (std::size_t{1} << (from - 1)), from - 1);
    return kept;
}

void* CXmlNodeArena::TakeBlock()
{
    if (regionNext == regionEnd) {
        // A region is one huge page: where the system grants huge pages, the first node placed
        // in it brings in the whole region at one fault (a large document's first parse took
        // a fault for every 4 KiB otherwise). Its blocks start at multiples of their size.
        std::string why;
        char* const memory = platform::MapHugePages(regionBytes, why);
        if (!memory) {
            CLog::GetSingleton()->Error() << "XML nodes: no memory for another region: " << why << std::endl;
            return nullptr;
        }
        regions.emplace_back(memory, regionBytes);
        mappedBytes += regionBytes;
        regionNext = memory;
        regionEnd = memory + regionBytes;
    }
    void* const block = regionNext;
    regionNext += blockBytes;
    return block;
}

void CXmlNodeArena::Store(void* memory, unsigned shift)
{
    memorypool_detail::MarkInUse(memory, sizeof(CKept));
    CKept* const kept = static_cast<CKept*>(memory);
    kept->next = stored[shift];
    stored[shift] = kept;
    storedBytes += std::size_t{1} << shift;
}

void CXmlNodeChunk::GiveBack()
{
    CXmlNodeChunk* const head = document;
    arena->Give(this);
    if (head && head != this)
        head->Drop(1);
}

void CXmlNodeChunk::AddHolder(const CXmlNode* node)
{
    if (!asRead)
        return;
    for (std::size_t i = 0; i < holderCount; ++i) {
        if (holders[i] == node)
            return;
    }
    if (holderCount == maxHolders) {
        MarkChanged();
        return;
    }
    holders[holderCount++] = const_cast<CXmlNode*>(node);
}

void CXmlNodeChunk::FreeDocument()
{
    // The other chunks first: each gives back its hold on this one, which goes last.
    for (CXmlNodeChunk* chunk = nextOfDocument; chunk;) {
        CXmlNodeChunk* const next = chunk->nextOfDocument;  // read before the chunk goes
        chunk->FreePlaces();
        chunk = next;
    }
    FreePlaces();
}

void CXmlNodeChunk::FreePlaces()
{
    memorypool_detail::MarkFree(FirstPlace(), static_cast<std::size_t>(EndOfPlaces() - FirstPlace()));
    placesInUse.fetch_sub(nodes, std::memory_order_relaxed);
    // The document is freed whole by the owner of its tree, which holds every count of its
    // chunks but the holds of the head's other chunks, given back before the head's: no other
    // thread changes this count now, so it is lowered without a locked instruction.
    const std::uint32_t left = inUse.load(std::memory_order_relaxed) - nodes;
    inUse.store(left, std::memory_order_relaxed);
    if (left == 0)
        GiveBack();
}

}  // namespace vosk
