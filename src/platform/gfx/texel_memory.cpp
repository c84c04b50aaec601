#include "platform/gfx/texel_memory.h"

#include <sys/mman.h>

#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/huge_pages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PINDLE_TEXEL_ASAN 1
#else
#define PINDLE_TEXEL_ASAN 0
#endif

namespace platform {
namespace gfx {

namespace {

constexpr size_t kGrain = 64;
// Address space only: a region costs memory where blocks have touched it.
constexpr size_t kRegionSize = size_t(32) << 20;
// Blocks above this get a mapping of their own, so one huge picture does not pin a region.
constexpr size_t kLargestShared = kRegionSize / 2;
// Under AddressSanitizer each block is followed by poisoned bytes, as operator new's are.
constexpr size_t kRedZone = PINDLE_TEXEL_ASAN ? kGrain : 0;

void Poison(void* p, size_t bytes)
{
#if PINDLE_TEXEL_ASAN
    ASAN_POISON_MEMORY_REGION(p, bytes);
#else
    (void)p, (void)bytes;
#endif
}

void Unpoison(void* p, size_t bytes)
{
#if PINDLE_TEXEL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
    (void)p, (void)bytes;
#endif
}

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

struct SRegion
{
    char* base;
    std::vector<bool> resident;  // per 2 MB page: touched by a block and not given back since
};

class CArena
{
public:
    // A block of at least `bytes` (a multiple of the grain), or null.
    char* Allocate(size_t bytes)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        char* p = bytes > kLargestShared ? AllocateOwn(bytes) : AllocateShared(bytes);
        if (p) {
            ++m_liveBlocks;
            m_liveBytes += bytes;
            Unpoison(p, bytes - kRedZone);
            Poison(p + bytes - kRedZone, kRedZone);
        }
        return p;
    }

    void Free(char* p, size_t bytes)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        --m_liveBlocks;
        m_liveBytes -= bytes;
        auto own = m_own.find(p);
        if (own != m_own.end()) {
            Unpoison(p, own->second);  // the addresses may be mapped again for anything
            ::munmap(p, own->second);
            m_own.erase(own);
            return;
        }
        Poison(p, bytes);
        FreeShared(p, bytes);
    }

    STexelMemoryStats Stats()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        STexelMemoryStats s;
        s.regions = m_regions.size();
        s.ownMappings = m_own.size();
        s.liveBlocks = m_liveBlocks;
        s.liveBytes = m_liveBytes;
        for (const SRegion& r : m_regions)
            for (bool page : r.resident)
                s.residentPages += page ? 1 : 0;
        return s;
    }

private:
    char* AllocateOwn(size_t bytes)
    {
        const size_t mapped = RoundUp(bytes, kHugePageBytes);
        // A mapping refused is no failure of the block, which then comes from operator new[]
        // (CTexelBlock): its reason is not needed.
        std::string refused;
        char* p = MapHugePages(mapped, refused);
        if (p)
            m_own[p] = mapped;
        return p;
    }

    char* AllocateShared(size_t bytes)
    {
        // First fit, lowest address first, keeps the blocks together.
        auto fit = m_free.begin();
        while (fit != m_free.end() && fit->second < bytes)
            ++fit;
        if (fit == m_free.end()) {
            std::string refused;  // the block comes from operator new[] instead
            char* base = MapHugePages(kRegionSize, refused);
            if (!base)
                return nullptr;
            m_regions.push_back(SRegion{base, std::vector<bool>(kRegionSize / kHugePageBytes, false)});
            Poison(base, kRegionSize);
            fit = m_free.emplace(base, kRegionSize).first;
        }
        char* p = fit->first;
        const size_t left = fit->second - bytes;
        m_free.erase(fit);
        if (left > 0)
            m_free.emplace(p + bytes, left);
        SRegion& region = RegionOf(p);
        const size_t firstPage = size_t(p - region.base) / kHugePageBytes;
        const size_t lastPage = size_t(p + bytes - 1 - region.base) / kHugePageBytes;
        for (size_t page = firstPage; page <= lastPage; ++page)
            region.resident[page] = true;
        return p;
    }

    void FreeShared(char* p, size_t bytes)
    {
        SRegion& region = RegionOf(p);
        char* const regionEnd = region.base + kRegionSize;
        auto next = m_free.lower_bound(p);
        // Join the free neighbours of the same region.
        if (next != m_free.begin()) {
            auto previous = std::prev(next);
            if (previous->first + previous->second == p && previous->first >= region.base) {
                p = previous->first;
                bytes += previous->second;
                m_free.erase(previous);
            }
        }
        if (next != m_free.end() && p + bytes == next->first && next->first < regionEnd) {
            bytes += next->second;
            m_free.erase(next);
        }
        m_free.emplace(p, bytes);
        // Whole huge pages inside the free block go back to the kernel.
        const size_t from = RoundUp(size_t(p - region.base), kHugePageBytes) / kHugePageBytes;
        const size_t to = size_t(p + bytes - region.base) / kHugePageBytes;
        for (size_t page = from; page < to;) {
            if (!region.resident[page]) {
                ++page;
                continue;
            }
            size_t end = page;
            while (end < to && region.resident[end])
                region.resident[end++] = false;
            ::madvise(region.base + page * kHugePageBytes, (end - page) * kHugePageBytes, MADV_DONTNEED);
            page = end;
        }
    }

    SRegion& RegionOf(const char* p)
    {
        for (SRegion& r : m_regions)
            if (p >= r.base && p < r.base + kRegionSize)
                return r;
        return m_regions.front();  // unreachable: every shared block lies in a region
    }

    std::mutex m_lock;
    std::vector<SRegion> m_regions;
    std::map<char*, size_t> m_free;  // start -> bytes; neighbours within a region are joined
    std::map<char*, size_t> m_own;   // own mappings: start -> mapped bytes
    size_t m_liveBlocks = 0, m_liveBytes = 0;
};

CArena& Arena()
{
    // Never destroyed: textures may be released during the process's own teardown.
    static CArena* arena = new CArena;
    return *arena;
}

size_t BlockBytes(size_t count) { return RoundUp(count * sizeof(uint32_t), kGrain) + kRedZone; }

}  // namespace

CTexelBlock::CTexelBlock(size_t count) : m_count(count)
{
    if (count == 0)
        return;
    m_words = reinterpret_cast<uint32_t*>(Arena().Allocate(BlockBytes(count)));
    m_fromArena = m_words != nullptr;
    if (!m_words)
        m_words = new uint32_t[count];
}

CTexelBlock::~CTexelBlock() { Free(); }

CTexelBlock::CTexelBlock(CTexelBlock&& other) noexcept
    : m_words(other.m_words), m_count(other.m_count), m_fromArena(other.m_fromArena)
{
    other.m_words = nullptr;
    other.m_count = 0;
}

CTexelBlock& CTexelBlock::operator=(CTexelBlock&& other) noexcept
{
    if (this != &other) {
        Free();
        m_words = other.m_words;
        m_count = other.m_count;
        m_fromArena = other.m_fromArena;
        other.m_words = nullptr;
        other.m_count = 0;
    }
    return *this;
}

void CTexelBlock::Free()
{
    if (m_words && m_fromArena)
        Arena().Free(reinterpret_cast<char*>(m_words), BlockBytes(m_count));
    else
        delete[] m_words;
    m_words = nullptr;
    m_count = 0;
}

STexelMemoryStats GetTexelMemoryStats() { return Arena().Stats(); }

}  // namespace gfx
}  // namespace platform
