#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/memorypool/memorypool.h"

namespace {

struct CSlot
{
    char bytes[16];
};
using CPool = vosk::CMemoryPool<CSlot, 4>;

char* Alloc(CPool& pool)
{
    return static_cast<char*>(pool.Allocate(sizeof(CSlot)));
}

// Fills a fresh pool of 4-slot blocks with a full block A, a full block B and block C
// holding one slot, which is current.
struct CThreeBlocks
{
    CPool pool;
    std::vector<char*> a, b;
    char* c = nullptr;
    CThreeBlocks()
    {
        for (int i = 0; i < 4; ++i)
            a.push_back(Alloc(pool));
        for (int i = 0; i < 4; ++i)
            b.push_back(Alloc(pool));
        c = Alloc(pool);
    }
};

}  // namespace

TEST(MemoryPool, GrowsByBlocksAndReusesTheLastReleasedSlot)
{
    CPool pool;
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    std::vector<char*> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(Alloc(pool));
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(first[i], first[i - 1]) << "a fresh block hands out its last slot first";
    EXPECT_EQ(pool.GetBlockCount(), 1u);

    char* fifth = Alloc(pool);
    char* sixth = Alloc(pool);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_TRUE(pool.IsInBlocks(fifth));
    EXPECT_EQ(sixth + (first[0] - first[1]), fifth);
    EXPECT_EQ(pool.GetUsedCount(), 6);

    pool.Free(sixth);
    EXPECT_EQ(Alloc(pool), sixth);
    pool.Free(first[1]);
    EXPECT_EQ(Alloc(pool), sixth - (first[0] - first[1])) << "the current block serves while it has room";
    EXPECT_EQ(pool.GetUsedCount(), 6);
}

TEST(MemoryPool, LargerRequestGoesToTheSystemAllocator)
{
    CPool pool;
    char* slot = Alloc(pool);
    char* large = static_cast<char*>(pool.Allocate(sizeof(CSlot) + 1));
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(pool.IsInBlocks(large));
    EXPECT_EQ(pool.GetUsedCount(), 1);
    large[sizeof(CSlot)] = 1;
    pool.Free(large);
    EXPECT_EQ(pool.GetUsedCount(), 1);
    pool.Free(slot);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 0);
}

TEST(MemoryPool, CompactionDropsEmptyBlocksButKeepsTheCurrentOne)
{
    CPool pool;
    std::vector<char*> a;
    for (int i = 0; i < 4; ++i)
        a.push_back(Alloc(pool));
    char* b = Alloc(pool);
    for (char* p : a)
        pool.Free(p);
    EXPECT_EQ(pool.GetBlockCount(), 2u) << "four releases do not compact";
    pool.Free(b);  // fifth release
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetUsedCount(), 0);
    EXPECT_EQ(Alloc(pool), b) << "the empty current block stays";
}

TEST(MemoryPool, ReleaseDropsEmptyBlocksItWalksPast)
{
    CThreeBlocks t;
    for (int i = 0; i < 4; ++i) {  // four releases
        t.pool.Free(t.c);
        ASSERT_EQ(Alloc(t.pool), t.c);
    }
    for (char* p : t.a)  // the first compacts (nothing to drop), then A empties
        t.pool.Free(p);
    EXPECT_EQ(t.pool.GetBlockCount(), 3u);
    t.pool.Free(t.b[0]);  // walks past the empty block A to B
    EXPECT_EQ(t.pool.GetBlockCount(), 2u);
    EXPECT_EQ(t.pool.GetUsedCount(), 4);
}

TEST(MemoryPool, CompactionMakesTheLeastUsedBlockCurrent)
{
    CThreeBlocks t;
    t.pool.Free(t.c);
    t.pool.Free(t.a[0]);
    t.pool.Free(t.a[1]);  // A: 2 used, B: 4 used, C: 0 used and current
    t.pool.Free(t.b[0]);
    t.pool.Free(t.b[1]);  // fifth release: C stays current, being the least used
    EXPECT_EQ(Alloc(t.pool), t.c);
    for (int i = 2; i < 4; ++i)
        t.pool.Free(t.b[i]);  // B empties but is not current
    EXPECT_EQ(t.pool.GetBlockCount(), 3u);
    t.pool.Free(t.a[2]);  // A: 1 used; C: 1 used, current; nothing compacts yet
    t.pool.Free(t.a[3]);  // A: 0 used
    t.pool.Free(t.c);     // the release counter passes 4 again: B and A go, C stays
    EXPECT_EQ(t.pool.GetBlockCount(), 1u);
    EXPECT_EQ(t.pool.GetUsedCount(), 0);
}

TEST(MemoryPool, CompactionSwitchesToABlockWithFewerSlotsInUse)
{
    CPool pool;
    std::vector<char*> a, b;
    for (int i = 0; i < 4; ++i)
        a.push_back(Alloc(pool));
    for (int i = 0; i < 4; ++i)
        b.push_back(Alloc(pool));
    pool.Free(a[0]);
    pool.Free(a[1]);
    EXPECT_EQ(Alloc(pool), a[1]);  // B is full, so A becomes current: A 3 used, B 4
    pool.Free(b[0]);
    pool.Free(b[1]);
    pool.Free(b[2]);  // fifth release compacts first: B (2 used) beats A (3 used)
    EXPECT_EQ(Alloc(pool), b[2]) << "allocation comes from B, not from A's free slot";
}

TEST(MemoryPool, DumpLogsBlocksAndSlotsInUse)
{
    vosk::CMemoryPool<CSlot, 5000> pool;
    for (int i = 0; i < 3; ++i)
        pool.Allocate(sizeof(CSlot));
    logtest::CRecordedLog r;
    pool.Dump();
    ASSERT_EQ(r.listener.lines.size(), 1u);
    EXPECT_EQ(r.listener.lines[0], (std::pair<std::string, int>{"CMemoryPool Dump: 1 / 3\n", vosk::LOG_DEBUG}));
}

TEST(MemoryPool, ClearedPoolAllocatesAgain)
{
    CPool pool;
    Alloc(pool);
    pool.Clear();
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    EXPECT_EQ(pool.GetUsedCount(), 0);
    char* p = Alloc(pool);
    EXPECT_TRUE(pool.IsInBlocks(p));
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    pool.Free(p);
}

TEST(MemoryPool, ReleasingASlotTwiceIsRefusedAndLogged)
{
    CPool pool;
    char* p = Alloc(pool);
    Alloc(pool);
    logtest::CRecordedLog r;
    pool.Free(p);
    pool.Free(p);
    pool.Free(p + 1);
    EXPECT_EQ(pool.GetUsedCount(), 1);
    EXPECT_EQ(r.listener.lines.size(), 2u);
    char* x = Alloc(pool);
    char* y = Alloc(pool);
    EXPECT_NE(x, y);
}

// The same requests one at a time and in batches leave the same pools behind: the same
// slots (by the order they were first handed out) in use, the same blocks, the same next slot.
TEST(MemoryPool, BatchesWorkLikeSingleCalls)
{
    CPool single;
    CPool batched;
    std::vector<char*> a;
    std::vector<char*> b(10);
    for (int i = 0; i < 10; ++i)
        a.push_back(Alloc(single));
    ASSERT_EQ(batched.AllocateSlots(reinterpret_cast<void**>(b.data()), b.size()), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t first = i / 4 * 4;  // the first slot taken from the same block
        EXPECT_EQ(b[i] - b[first], a[i] - a[first]) << "slot " << i;
    }
    EXPECT_EQ(batched.GetBlockCount(), single.GetBlockCount());

    // Five releases, the fifth compacting; one of them refused in both.
    const std::size_t released[] = {9, 3, 4, 0, 3};
    std::vector<void*> batch;
    logtest::CRecordedLog r;
    for (std::size_t i : released) {
        single.Free(a[i]);
        batch.push_back(b[i]);
    }
    batched.FreeMany(batch.data(), batch.size());
    EXPECT_EQ(r.listener.lines.size(), 2u) << "the second release of slot 3 is refused in each pool";
    EXPECT_EQ(batched.GetUsedCount(), single.GetUsedCount());
    EXPECT_EQ(batched.GetBlockCount(), single.GetBlockCount());

    // The next slots come in the same order: each is the one handed out at the same position.
    auto position = [](const std::vector<char*>& given, void* slot) {
        for (std::size_t i = 0; i < given.size(); ++i)
            if (given[i] == slot)
                return static_cast<int>(i);
        return -1;
    };
    std::vector<char*> more(6);
    ASSERT_EQ(batched.AllocateSlots(reinterpret_cast<void**>(more.data()), more.size()), more.size());
    for (char* slot : more)
        EXPECT_EQ(position(b, slot), position(a, Alloc(single)));
    EXPECT_EQ(batched.GetUsedCount(), single.GetUsedCount());
    batched.FreeMany(nullptr, 0);
    EXPECT_EQ(batched.GetUsedCount(), single.GetUsedCount());
}

// Runs of slots that lie in other blocks than the current one (a tree freed long after it
// was made), among null and malloc'd pointers, go back as one Free after another would give
// them back: the same blocks dropped, the same slots in use, the same next slots.
TEST(MemoryPool, BatchesFromOtherBlocksWorkLikeSingleCalls)
{
    CPool single;
    CPool batched;
    std::vector<char*> a;
    std::vector<char*> b;
    for (int i = 0; i < 16; ++i) {
        a.push_back(Alloc(single));
        b.push_back(Alloc(batched));
    }
    // -1 a null pointer, -2 a malloc'd one; the block of slots 0-3 empties (and is dropped),
    // slot 5 is given back twice (refused), and the counts pass two compactions.
    const int released[] = {0, 1, 2, 3, -1, 5, 6, 4, -2, 9, 8, 5, 13, 12};
    std::vector<void*> batch;
    logtest::CRecordedLog r;
    for (int i : released) {
        void* one = i >= 0 ? a[static_cast<std::size_t>(i)] : i == -2 ? std::malloc(8) : nullptr;
        single.Free(one);
        batch.push_back(i >= 0 ? b[static_cast<std::size_t>(i)] : i == -2 ? std::malloc(8) : nullptr);
    }
    batched.FreeMany(batch.data(), batch.size());
    EXPECT_EQ(r.listener.lines.size(), 2u) << "the second release of slot 5 is refused in each pool";
    EXPECT_EQ(batched.GetUsedCount(), single.GetUsedCount());
    EXPECT_EQ(batched.GetBlockCount(), single.GetBlockCount());
    // As many as the blocks kept have free: no block is made anew.
    std::vector<char*> more(7);
    ASSERT_EQ(batched.AllocateSlots(reinterpret_cast<void**>(more.data()), more.size()), more.size());
    for (char* slot : more) {
        char* other = Alloc(single);
        const auto at = std::find(b.begin(), b.end(), slot);
        const auto otherAt = std::find(a.begin(), a.end(), other);
        EXPECT_NE(at, b.end());
        EXPECT_EQ(at - b.begin(), otherAt - a.begin());
    }
    EXPECT_EQ(batched.GetUsedCount(), single.GetUsedCount());
    EXPECT_EQ(batched.GetBlockCount(), single.GetBlockCount());
}

namespace {

struct CPooledNode : vosk::CMemoryPoolObject<CPooledNode, 8>
{
    int value = 0;
};

struct CLargerNode : CPooledNode
{
    char extra[64] = {};
};

struct CThreadNode : vosk::CMemoryPoolObject<CThreadNode, 16>
{
    explicit CThreadNode(int owner) : owner(owner) {}
    int owner;
    int serial = 0;
};

}  // namespace

TEST(MemoryPoolObject, ClassSizedObjectsLiveInBlocksLargerOnesOutside)
{
    auto* pool = CPooledNode::GetMemoryPool();
    ASSERT_EQ(pool, CLargerNode::GetMemoryPool());
    long usedBefore = pool->GetUsedCount();
    CPooledNode* node = new CPooledNode;
    CPooledNode* larger = new CLargerNode;
    CPooledNode* quiet = new (std::nothrow) CPooledNode;
    EXPECT_TRUE(pool->IsInBlocks(node));
    EXPECT_TRUE(pool->IsInBlocks(quiet));
    EXPECT_FALSE(pool->IsInBlocks(larger));
    EXPECT_EQ(pool->GetUsedCount(), usedBefore + 2);
    delete larger;  // through the base: back to the system allocator
    delete quiet;
    delete node;
    EXPECT_EQ(pool->GetUsedCount(), usedBefore);
}

// Four threads make and destroy objects of one class at once: no slot is handed out twice
// and every slot comes back.
TEST(MemoryPoolObject, ThreadsShareOnePool)
{
    constexpr int threadCount = 4;
    std::vector<std::thread> threads;
    std::vector<int> faults(threadCount, 0);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &faults] {
            std::vector<CThreadNode*> live;
            for (int i = 0; i < 20000; ++i) {
                if (live.size() < 40 && (i % 3 != 2 || live.empty())) {
                    live.push_back(new CThreadNode(t));
                    live.back()->serial = i;
                } else {
                    CThreadNode* node = live[static_cast<std::size_t>(i) % live.size()];
                    live.erase(live.begin() + static_cast<long>(static_cast<std::size_t>(i) % live.size()));
                    if (node->owner != t)
                        ++faults[t];
                    delete node;
                }
            }
            std::set<CThreadNode*> distinct(live.begin(), live.end());
            if (distinct.size() != live.size())
                ++faults[t];
            for (CThreadNode* node : live) {
                if (node->owner != t)
                    ++faults[t];
                delete node;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(threadCount, 0));
    EXPECT_EQ(CThreadNode::GetMemoryPool()->GetUsedCount(), 0);
}

// Threads taking and giving back slots in batches while others go one at a time: no slot is
// handed out twice and every slot comes back.
TEST(MemoryPoolObject, BatchesAreSafeAcrossThreads)
{
    auto* pool = CThreadNode::GetMemoryPool();
    constexpr int threadCount = 4;
    std::vector<std::thread> threads;
    std::vector<int> faults(threadCount, 0);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, pool, &faults] {
            for (int round = 0; round < 2000; ++round) {
                void* slots[7];
                std::size_t count = 0;
                if (t % 2 == 0) {
                    count = pool->AllocateSlots(slots, 7);
                } else {
                    for (; count < 7; ++count)
                        slots[count] = pool->Allocate(sizeof(CThreadNode));
                }
                for (std::size_t i = 0; i < count; ++i)
                    static_cast<int*>(slots[i])[0] = t * 100000 + round;
                for (std::size_t i = 0; i < count; ++i)
                    if (static_cast<int*>(slots[i])[0] != t * 100000 + round)
                        ++faults[t];
                if (t % 2 == 0) {
                    pool->FreeMany(slots, count);
                } else {
                    for (std::size_t i = 0; i < count; ++i)
                        pool->Free(slots[i]);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(threadCount, 0));
    EXPECT_EQ(pool->GetUsedCount(), 0);
}
