#pragma once
// Memory for pixels: the texels of textures and the device's back buffer.
//
// Blocks are carved from large anonymous mappings that ask the kernel for huge pages (2 MB),
// so the first touch of a picture's pixels costs about one page fault per 2 MB instead of one
// per 4 KB (a start that decodes ten megabytes of pictures otherwise spends much of its time
// entering the kernel for faults). Where the kernel gives no huge pages the memory is ordinary
// anonymous memory and works the same.
//
// A freed block goes back to its region's free list (joined with free neighbours) and is
// reused by later blocks; every whole 2 MB page that becomes free is given back to the kernel,
// so the memory held stays about what the live blocks use. Blocks larger than a region get a
// mapping of their own, unmapped when freed. Blocks start 64-byte aligned; their contents are
// undefined (recycled memory is not cleared). Under AddressSanitizer free memory is poisoned.
//
// Refuses: nothing; when the kernel maps nothing the block comes from operator new[] instead.
// Thread-safe (one lock), though the graphics code uses it from the main thread.

#include <cstddef>
#include <cstdint>

namespace platform {
namespace gfx {

// Owns one block of `count` 32-bit words; moves, never copies.
class CTexelBlock
{
public:
    CTexelBlock() = default;
    explicit CTexelBlock(size_t count);
    ~CTexelBlock();
    CTexelBlock(CTexelBlock&& other) noexcept;
    CTexelBlock& operator=(CTexelBlock&& other) noexcept;
    CTexelBlock(const CTexelBlock&) = delete;
    CTexelBlock& operator=(const CTexelBlock&) = delete;

    uint32_t* get() const { return m_words; }
    size_t size() const { return m_count; }
    uint32_t& operator[](size_t i) const { return m_words[i]; }

private:
    void Free();

    uint32_t* m_words = nullptr;
    size_t m_count = 0;
    bool m_fromArena = false;
};

// For tests and benchmarks: what the regions hold now.
struct STexelMemoryStats
{
    size_t regions = 0;        // mappings made for shared use (never unmapped)
    size_t ownMappings = 0;    // blocks with a mapping of their own
    size_t liveBlocks = 0;     // blocks handed out and not yet freed (all kinds)
    size_t liveBytes = 0;      // their sizes, rounded to the 64-byte grain
    size_t residentPages = 0;  // 2 MB pages of the regions that blocks have used and not given back
};
STexelMemoryStats GetTexelMemoryStats();

}  // namespace gfx
}  // namespace platform
