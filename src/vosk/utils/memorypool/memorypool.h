#pragma once
// Block pools for the objects made in the largest numbers (XML nodes, sprites).
//
// CMemoryPool<T,N> hands out slots of sizeof(T) bytes from blocks of N slots. It adds a
// block when no block has a free slot, reuses slots last-released-first, and after every
// N + 1 releases drops the empty blocks other than the current one and makes the block with
// the fewest slots in use current. A request larger than a slot (a class derived from T and
// larger than it) is served by malloc and given back to free.
// CMemoryPoolObject<T,N> is the base class that routes T's new and delete to one pool per
// template instance; CMemoryPooled<TSlot,N> does the same for a class that is not
// polymorphic, with slots of sizeof(TSlot) (room beyond the class itself). Allocation and release are locked, so any thread may use them;
// AllocateSlots and FreeMany do the work of many calls under one lock.
// Releasing a slot twice, or a pointer that no block and no malloc handed out, is refused
// with a log line where it can be seen (a pointer inside a block that is not a used slot).

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// VOSK_ADDRESS_SANITIZER: built with AddressSanitizer (g++ and clang say so differently).
#if defined(__SANITIZE_ADDRESS__)
#define VOSK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOSK_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VOSK_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace vosk {

namespace memorypool_detail {

void LogDump(std::size_t blockCount, long usedCount);
void LogBadRelease();
// Marks free slots as unreadable for AddressSanitizer builds; nothing otherwise.
inline void MarkFree(void* memory, std::size_t bytes)
{
#if defined(VOSK_ADDRESS_SANITIZER)
    ASAN_POISON_MEMORY_REGION(memory, bytes);
#else
    (void)memory;
    (void)bytes;
#endif
}

inline void MarkInUse(void* memory, std::size_t bytes)
{
#if defined(VOSK_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace memorypool_detail

template <class T, int N>
class CMemoryPool
{
    static_assert(N > 0, "a block holds at least one slot");

public:
    CMemoryPool() { AddBlock(); }
    ~CMemoryPool() { Clear(); }

    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    // A slot when `size` fits one, otherwise malloc(size); null only when both fail.
    void* Allocate(std::size_t size)
    {
        std::lock_guard<std::mutex> guard(lock);
        return AllocateLocked(size);
    }

    // Fills `slots` with up to `count` pointers exactly as that many calls of
    // Allocate(sizeof(T)) would, under one lock. Returns how many it gave (fewer only when
    // memory runs out).
    std::size_t AllocateSlots(void** slots, std::size_t count)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::size_t given = 0;
        while (given < count) {
            if (!current || current->freeCount == 0)
                ChooseBlockWithFreeSlot();
            if (current && current->memory && current->freeCount != 0) {
                // A run from the current block's free stack, top first, as one Take after
                // another would give it.
                given += current->TakeMany(slots + given, count - given);
                continue;
            }
            void* slot = FallbackAllocate(SlotSize());
            if (!slot)
                break;
            slots[given++] = slot;
        }
        return given;
    }

    void Free(void* pointer)
    {
        if (pointer)
            FreeMany(&pointer, 1);
    }

    // Releases the pointers in order, exactly as that many calls of Free would, under one lock.
    void FreeMany(void* const* pointers, std::size_t count)
    {
        if (count == 0)
            return;
        int refused = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            std::size_t i = 0;
            while (i < count) {
                // A run of slots of one block between two compactions is given back in one
                // go: its owner found once, as FreeLocked finds it for the run's first (while
                // the run lasts no block becomes droppable nor current). The pointer that
                // reaches a compaction, null and malloc'd ones go one by one.
                if (pointers[i] && releaseCounter < static_cast<unsigned int>(N)) {
                    if (CBlock* owner = FindOwner(pointers[i])) {
                        const std::size_t run =
                            std::min<std::size_t>(count - i, static_cast<unsigned int>(N) - releaseCounter);
                        const std::size_t given = owner->GiveMany(pointers + i, run, refused);
                        releaseCounter += static_cast<unsigned int>(given);
                        i += given;
                        continue;
                    }
                    // Not in any block: FreeLocked frees it (FindOwner again finds none).
                }
                refused += FreeLocked(pointers[i++]) ? 0 : 1;
            }
        }
        for (; refused > 0; --refused)
            memorypool_detail::LogBadRelease();
    }

    // Frees every block. Objects still in blocks must not be released afterwards.
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (CBlock* block : blocks)
            delete block;
        blocks.clear();
        releaseCounter = 0;
        current = nullptr;
    }

    // Logs "CMemoryPool Dump: <blocks> / <slots in use>" at debug level.
    void Dump()
    {
        std::size_t blockCount;
        long used;
        {
            std::lock_guard<std::mutex> guard(lock);
            blockCount = blocks.size();
            used = UsedSlots();
        }
        memorypool_detail::LogDump(blockCount, used);
    }

    std::size_t GetBlockCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return blocks.size();
    }

    long GetUsedCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return UsedSlots();
    }

    // Whether the pointer lies in one of the pool's blocks (not in malloc'd memory).
    bool IsInBlocks(const void* pointer)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (CBlock* block : blocks)
            if (block->Holds(pointer))
                return true;
        return false;
    }

private:
    static constexpr std::size_t SlotSize() { return sizeof(T); }

    void* AllocateLocked(std::size_t size)
    {
        if (!current || current->freeCount == 0)
            ChooseBlockWithFreeSlot();
        if (current && SlotSize() >= size && current->memory && current->freeCount != 0)
            return current->Take();
        return FallbackAllocate(size);
    }

    // Out of line, so the compiler does not pair this malloc with the class's operator delete
    // (which hands such pointers to free) and warn of a mismatch.
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    static void* FallbackAllocate(std::size_t size) { return std::malloc(size); }

    // False when the pointer lies in a block but is not a slot in use (refused).
    bool FreeLocked(void* pointer)
    {
        if (!pointer)
            return true;
        if (++releaseCounter > static_cast<unsigned int>(N))
            Compact();
        CBlock* owner = FindOwner(pointer);
        if (!owner) {
            std::free(pointer);
            return true;
        }
        return owner->Give(pointer);
    }
    // Slots start on the strictest fundamental alignment, as malloc'd objects do.
    static constexpr std::size_t Stride()
    {
        constexpr std::size_t align = alignof(std::max_align_t);
        return (sizeof(T) + align - 1) / align * align;
    }

    struct CBlock
    {
        char* memory;
        // Stack of the free slots, freeSlots[0 .. freeCount): the slot released last is given
        // out next. Room for all N, as a slot is on it at most once.
        std::unique_ptr<char*[]> freeSlots;
        std::size_t freeCount = 0;
        std::vector<unsigned char> inUse;  // one byte a slot: neighbours do not share a word
        int useCount = 0;

        CBlock() : memory(static_cast<char*>(std::malloc(N * Stride())))
        {
            if (!memory)
                return;
            freeSlots.reset(new (std::nothrow) char*[N]);
            if (!freeSlots) {
                std::free(memory);
                memory = nullptr;
                return;
            }
            inUse.assign(N, 0);
            for (int i = 0; i < N; ++i)
                freeSlots[freeCount++] = memory + i * Stride();
            memorypool_detail::MarkFree(memory, N * Stride());
        }
        ~CBlock()
        {
            if (!memory)
                return;
            memorypool_detail::MarkInUse(memory, N * Stride());
            std::free(memory);
        }
        CBlock(const CBlock&) = delete;
        CBlock& operator=(const CBlock&) = delete;

        bool Holds(const void* pointer) const
        {
            auto* p = static_cast<const char*>(pointer);
            return memory && p >= memory && p < memory + N * Stride();
        }
        void* Take()
        {
            char* slot = freeSlots[--freeCount];
            inUse[(slot - memory) / Stride()] = 1;
            ++useCount;
            memorypool_detail::MarkInUse(slot, Stride());
            return slot;
        }
        // Up to `count` slots into `slots`; returns how many (at least one when any is free).
        std::size_t TakeMany(void** slots, std::size_t count)
        {
            const std::size_t n = std::min(count, freeCount);
            // Through locals: stores to the byte map could otherwise alias the members.
            char* const* top = freeSlots.get() + freeCount;
            char* const first = memory;
            unsigned char* const used = inUse.data();
            for (std::size_t i = 0; i < n; ++i) {
                char* slot = *--top;
                used[static_cast<std::size_t>(slot - first) / Stride()] = 1;
                memorypool_detail::MarkInUse(slot, Stride());
                slots[i] = slot;
            }
            freeCount -= n;
            useCount += static_cast<int>(n);
            return n;
        }
        // Gives back pointers[0 .. count) while each lies in this block, as Give would one by
        // one; counts the refused ones. Returns how many it went through.
        std::size_t GiveMany(void* const* pointers, std::size_t count, int& refused)
        {
            std::size_t i = 0;
            if (!memory)
                return i;
            // Through locals: stores to the byte map could otherwise alias the members.
            const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(memory);
            unsigned char* const used = inUse.data();
            char** const stack = freeSlots.get();
            std::size_t top = freeCount;
            for (; i < count; ++i) {
                auto* slot = static_cast<char*>(pointers[i]);
                // One unsigned test for "inside the block" (a null pointer is not).
                const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(slot) - first;
                if (offset >= N * Stride())
                    break;
                if (offset % Stride() != 0 || !used[offset / Stride()]) {
                    ++refused;
                    continue;
                }
                used[offset / Stride()] = 0;
                stack[top++] = slot;
                memorypool_detail::MarkFree(slot, Stride());
            }
            const int given = static_cast<int>(top - freeCount);
            freeCount = top;
            useCount = std::max(useCount - given, 0);
            return i;
        }
        // False when the pointer is not the start of a slot in use.
        bool Give(void* pointer)
        {
            auto* slot = static_cast<char*>(pointer);
            std::size_t offset = static_cast<std::size_t>(slot - memory);
            if (offset % Stride() != 0 || !inUse[offset / Stride()])
                return false;
            inUse[offset / Stride()] = 0;
            freeSlots[freeCount++] = slot;
            useCount = std::max(useCount - 1, 0);
            memorypool_detail::MarkFree(slot, Stride());
            return true;
        }
    };

    CBlock* AddBlock()
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not pooled");
        CBlock* block = new (std::nothrow) CBlock;
        if (block) {
            blocks.push_back(block);
            current = block;
        }
        return block;
    }

    // The last block in order with a free slot becomes current; a new block if none has one.
    void ChooseBlockWithFreeSlot()
    {
        bool found = false;
        for (CBlock* block : blocks) {
            if (block->useCount < N) {
                current = block;
                found = true;
            }
        }
        if (!found)
            AddBlock();
    }

    // Removes the block at `index`; the last block takes its place.
    void RemoveBlockAt(std::size_t index)
    {
        delete blocks[index];
        blocks[index] = blocks.back();
        blocks.pop_back();
    }

    bool IsDroppable(const CBlock* block) const { return block != current && block->useCount == 0; }

    void Compact()
    {
        releaseCounter = 0;
        int best = current ? current->useCount : INT_MAX;
        std::size_t i = 0;
        while (i < blocks.size()) {
            if (IsDroppable(blocks[i])) {
                RemoveBlockAt(i);
                continue;
            }
            if (blocks[i]->useCount < best) {
                current = blocks[i];
                best = current->useCount;
            }
            ++i;
        }
    }

    // The block holding the pointer, dropping empty blocks walked past on the way.
    CBlock* FindOwner(const void* pointer)
    {
        if (current && current->Holds(pointer))
            return current;
        std::size_t i = 0;
        while (i < blocks.size()) {
            if (IsDroppable(blocks[i])) {
                RemoveBlockAt(i);
                continue;
            }
            if (blocks[i]->Holds(pointer))
                return blocks[i];
            ++i;
        }
        return nullptr;
    }

    long UsedSlots() const
    {
        long used = 0;
        for (const CBlock* block : blocks)
            used += block->useCount;
        return used;
    }

    std::mutex lock;
    std::vector<CBlock*> blocks;
    CBlock* current = nullptr;
    unsigned int releaseCounter = 0;
};

// Routes a class's new and delete to one pool of TSlot-sized slots per template instance,
// without making the class polymorphic (its objects are destroyed as what they are).
template <class TSlot, int N>
class CMemoryPooled
{
public:
    using Pool = CMemoryPool<TSlot, N>;

    // The class's pool, made on first use. At exit it is freed only when no object is left
    // in it, so objects released by later static destructors still find their pool.
    static Pool* GetMemoryPool()
    {
        static CHolder holder;
        Pool*& pool = PoolPointer();
        if (!pool)  // only after the holder gave an empty pool back at exit
            pool = new Pool;
        return pool;
    }

    // Null when memory runs out (the new-expression then gives null, nothing is thrown).
    static void* operator new(std::size_t size) noexcept { return GetMemoryPool()->Allocate(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept
    {
        return GetMemoryPool()->Allocate(size);
    }
    static void* operator new(std::size_t, void* where) noexcept { return where; }

    static void operator delete(void* pointer) { GetMemoryPool()->Free(pointer); }
    static void operator delete(void* pointer, const std::nothrow_t&) { GetMemoryPool()->Free(pointer); }
    static void operator delete(void*, void*) {}

private:
    static Pool*& PoolPointer()
    {
        static Pool* pool = nullptr;
        return pool;
    }

    struct CHolder
    {
        CHolder() { PoolPointer() = new Pool; }
        ~CHolder()
        {
            Pool*& pool = PoolPointer();
            if (pool && pool->GetUsedCount() == 0) {
                delete pool;
                pool = nullptr;
            }
        }
    };
};

template <class T, int N>
class CMemoryPoolObject : public CMemoryPooled<T, N>
{
public:
    virtual ~CMemoryPoolObject() = default;
};

}  // namespace vosk
