/*
 * Serves small requests by mapping the byte size through a lookup table to a size class and
 * popping that class's free list. When the list is empty, a new chunk is cut into equal blocks
 * that are chained together. The chain lives inside the free blocks, so a block has no header and
 * Free must be told the size to find the class again. The lookup table is shared by the process,
 * while chunks and free lists belong to one allocator.
 */
#include "vosk/physics/common/b2blockallocator.h"

#include <cstring>

#include "vosk/physics/common/b2settings.h"

struct b2Chunk
{
    int32_t blockSize;
    b2Block* blocks;
};

// Laid over a free block: the link takes its first bytes, which belong to the caller once the
// block is handed out.
struct b2Block
{
    b2Block* next;
};

namespace {

const int32_t s_blockSizes[b2_blockSizes] = {16, 32, 64, 96, 128, 160, 192, 224, 256, 320, 384, 448, 512, 640};

// Size in bytes -> size class; filled by the first allocator of the process.
uint8_t s_blockSizeLookup[b2_maxBlockSize + 1];
bool s_blockSizeLookupInitialized = false;

void FillSizeLookup()
{
    int32_t j = 0;
    for (int32_t i = 1; i <= b2_maxBlockSize; ++i)
    {
        // One step is enough because i grows by one and the classes increase strictly: at i = 17,
        // j goes from 0 to 1 and stays there through 32.
        if (i > s_blockSizes[j])
            ++j;
        s_blockSizeLookup[i] = static_cast<uint8_t>(j);
    }
    s_blockSizeLookupInitialized = true;
}

}  // namespace

b2BlockAllocator::b2BlockAllocator()
    : m_chunks(nullptr), m_chunkCount(0), m_chunkSpace(b2_chunkArrayIncrement)
{
    m_chunks = static_cast<b2Chunk*>(b2Alloc(m_chunkSpace * sizeof(b2Chunk)));
    std::memset(m_chunks, 0, m_chunkSpace * sizeof(b2Chunk));
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
    if (!s_blockSizeLookupInitialized)
        FillSizeLookup();
}

b2BlockAllocator::~b2BlockAllocator()
{
    for (int32_t i = 0; i < m_chunkCount; ++i)
        b2Free(m_chunks[i].blocks);
    b2Free(m_chunks);
}

int32_t b2BlockAllocator::GetBlockSize(int32_t size)
{
    if (size <= 0 || size > b2_maxBlockSize)
        return 0;
    if (!s_blockSizeLookupInitialized)
        FillSizeLookup();
    return s_blockSizes[s_blockSizeLookup[size]];
}

void* b2BlockAllocator::Allocate(int32_t size)
{
    if (size <= 0)
        return nullptr;
    if (size > b2_maxBlockSize)
        return b2Alloc(static_cast<std::size_t>(size));

    int32_t index = s_blockSizeLookup[size];
    if (m_freeLists[index])
    {
        b2Block* block = m_freeLists[index];
        m_freeLists[index] = block->next;
        return block;
    }

    // Growing moves only the chunk records, not the chunks, so blocks already handed out keep
    // their addresses.
    if (m_chunkCount == m_chunkSpace)
    {
        b2Chunk* oldChunks = m_chunks;
        m_chunkSpace += b2_chunkArrayIncrement;
        m_chunks = static_cast<b2Chunk*>(b2Alloc(m_chunkSpace * sizeof(b2Chunk)));
        std::memcpy(m_chunks, oldChunks, m_chunkCount * sizeof(b2Chunk));
        std::memset(m_chunks + m_chunkCount, 0, b2_chunkArrayIncrement * sizeof(b2Chunk));
        b2Free(oldChunks);
    }

    b2Chunk* chunk = m_chunks + m_chunkCount;
    // Blocks of a multiple of 64 bytes each take whole cache lines.
    chunk->blocks = static_cast<b2Block*>(b2AllocLines(b2_chunkSize));
    int32_t blockSize = s_blockSizes[index];
    chunk->blockSize = blockSize;
    // The division drops any remainder: class 640 gets 6 blocks (3840 bytes) and the last 256
    // bytes of the chunk stay unused.
    int32_t blockCount = b2_chunkSize / blockSize;
    char* base = reinterpret_cast<char*>(chunk->blocks);
    for (int32_t i = 0; i < blockCount - 1; ++i)
    {
        b2Block* block = reinterpret_cast<b2Block*>(base + blockSize * i);
        block->next = reinterpret_cast<b2Block*>(base + blockSize * (i + 1));
    }
    reinterpret_cast<b2Block*>(base + blockSize * (blockCount - 1))->next = nullptr;

    // The first block goes to the caller, so the free list, empty until now, starts at the second.
    m_freeLists[index] = chunk->blocks->next;
    ++m_chunkCount;
    return chunk->blocks;
}

void b2BlockAllocator::Free(void* p, int32_t size)
{
    if (size <= 0 || !p)
        return;
    if (size > b2_maxBlockSize)
    {
        b2Free(p);
        return;
    }
    // A size from another class would put the block on the wrong list, from where it could serve a
    // request larger than itself.
    int32_t index = s_blockSizeLookup[size];
    b2Block* block = static_cast<b2Block*>(p);
    block->next = m_freeLists[index];
    m_freeLists[index] = block;
}

// Pointers to pooled blocks dangle afterwards. Requests above 640 bytes are not recorded here and
// must still be freed one by one. The chunk array keeps its grown capacity.
void b2BlockAllocator::Clear()
{
    for (int32_t i = 0; i < m_chunkCount; ++i)
        b2Free(m_chunks[i].blocks);
    m_chunkCount = 0;
    std::memset(m_chunks, 0, m_chunkSpace * sizeof(b2Chunk));
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
}
