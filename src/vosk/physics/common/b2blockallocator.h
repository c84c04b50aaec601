#pragma once
// Small-object allocator of a world: bodies, shapes, joints and contacts come from 4096-byte
// chunks cut into blocks of 14 size classes (16 .. 640 bytes). Freed blocks go back on their
// class's free list and are reused first; chunks return to the heap only on Clear or
// destruction. A request above 640 bytes is outside the pools and goes to the heap.
// Not thread-safe.

#include <cstddef>
#include <cstdint>

const int32_t b2_chunkSize = 4096;
const int32_t b2_maxBlockSize = 640;
const int32_t b2_blockSizes = 14;
const int32_t b2_chunkArrayIncrement = 128;

struct b2Block;
struct b2Chunk;

class b2BlockAllocator
{
public:
    b2BlockAllocator();
    ~b2BlockAllocator();
    b2BlockAllocator(const b2BlockAllocator&) = delete;
    b2BlockAllocator& operator=(const b2BlockAllocator&) = delete;

    // At least size bytes; none for size 0.
    void* Allocate(int32_t size);
    // size must be the size given to Allocate; size 0 does nothing.
    void Free(void* p, int32_t size);
    // Returns every chunk to the heap and empties the free lists.
    void Clear();

    int32_t GetChunkCount() const { return m_chunkCount; }
    int32_t GetChunkCapacity() const { return m_chunkSpace; }
    // Block size of the class serving requests of size bytes (1 .. 640), 0 outside.
    static int32_t GetBlockSize(int32_t size);

private:
    b2Chunk* m_chunks;
    int32_t m_chunkCount;
    int32_t m_chunkSpace;
    b2Block* m_freeLists[b2_blockSizes];
};
