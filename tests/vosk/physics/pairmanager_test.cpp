/*
 * Drives the pair manager directly with bare proxy ids, so hashing, lookup, buffering and overflow
 * are checked without real shapes. The fixture builds a broad phase whose manager reports to a
 * counting callback. Tests buffer additions and removals, call Commit, then compare the callback
 * counts with the pairs left in the table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/collision/b2pairmanager.h"
#include "vosk/tasks/log.h"

namespace {

// Counts callbacks; answers with a fixed marker unless told to refuse.
class CountingCallback : public b2PairCallback
{
public:
    void* PairAdded(void*, void*) override
    {
        ++added;
        return refuse ? nullptr : &marker;
    }
    void PairRemoved(void*, void*, void* pairUserData) override
    {
        ++removed;
        // A refused pair carries null user data, so it would fail here if it were ever reported as
        // removed.
        EXPECT_EQ(pairUserData, &marker);
    }

    int added = 0;
    int removed = 0;
    bool refuse = false;
    int marker = 0;
};

struct PairManagerFixture : public ::testing::Test
{
    void SetUp() override
    {
        b2AABB world;
        world.minVertex.Set(-100.0f, -100.0f);
        world.maxVertex.Set(100.0f, 100.0f);
        broadPhase.reset(new b2BroadPhase(world, &callback));
        // The overflow flag is reached through free functions, not the manager, so it is cleared
        // before and after each test to keep an overflow from leaking into the next one.
        b2SetPairOverflow(false);
    }
    void TearDown() override { b2SetPairOverflow(false); }

    b2PairManager& pm() { return broadPhase->m_pairManager; }

    // Declared before broadPhase and so destroyed after it, because the broad phase is given a
    // pointer to it.
    CountingCallback callback;
    std::unique_ptr<b2BroadPhase> broadPhase;
};

}  // namespace

// The table index is the low bits of the hash: 0x3FA9C554 ends in 0x554, which is 1364, and
// 0xDA785632 ends in 0x632, which is 1586.
TEST(PairManagerHash, KnownValues)
{
    EXPECT_EQ(b2PairManager::Hash(0, 1), 0x3FA9C554u);
    EXPECT_EQ(b2PairManager::Hash(0, 1) & b2_tableMask, 1364u);
    EXPECT_EQ(b2PairManager::Hash(1, 2), 0xDA785632u);
    EXPECT_EQ(b2PairManager::Hash(1, 2) & b2_tableMask, 1586u);
}

TEST_F(PairManagerFixture, FindIgnoresIdOrder)
{
    b2Pair* pair = pm().AddPair(1, 2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pm().Find(2, 1), pair);
    EXPECT_EQ(pair->proxyId1, 1);
    EXPECT_EQ(pair->proxyId2, 2);
    EXPECT_EQ(pm().AddPair(2, 1), pair);
    EXPECT_EQ(pm().GetPairCount(), 1);
    EXPECT_EQ(pm().RemovePair(5, 6), nullptr);
    EXPECT_EQ(pm().GetPairCount(), 1);
}

TEST_F(PairManagerFixture, BufferingResolvesBeforeCommit)
{
    // Reported twice: buffered once, added once.
    pm().AddBufferedPair(1, 2);
    pm().AddBufferedPair(2, 1);
    EXPECT_EQ(pm().GetPairBufferCount(), 1);
    pm().Commit();
    EXPECT_EQ(callback.added, 1);
    EXPECT_TRUE(pm().Find(1, 2)->IsFinal());

    // A final pair removed and re-added before the commit keeps its answer silently.
    pm().RemoveBufferedPair(1, 2);
    pm().AddBufferedPair(1, 2);
    pm().Commit();
    EXPECT_EQ(callback.added, 1);
    EXPECT_EQ(callback.removed, 0);
    EXPECT_EQ(pm().Find(1, 2)->userData, &callback.marker);

    // Added and removed before the commit: no callback, entry freed.
    pm().AddBufferedPair(3, 4);
    pm().RemoveBufferedPair(4, 3);
    pm().Commit();
    EXPECT_EQ(callback.added, 1);
    EXPECT_EQ(callback.removed, 0);
    EXPECT_EQ(pm().Find(3, 4), nullptr);
    EXPECT_EQ(pm().GetPairCount(), 1);

    // A removal of a pair that never existed is ignored.
    pm().RemoveBufferedPair(7, 8);
    EXPECT_EQ(pm().GetPairBufferCount(), 0);

    pm().RemoveBufferedPair(1, 2);
    pm().Commit();
    EXPECT_EQ(callback.removed, 1);
    EXPECT_EQ(pm().GetPairCount(), 0);
}

// After a refusal the entry stays in the table, not final and with null user data. Removing it
// frees the entry without calling PairRemoved, since the callback never supplied anything to give
// back.
TEST_F(PairManagerFixture, RefusedPairIsNeverRemovedThroughTheCallback)
{
    callback.refuse = true;
    pm().AddBufferedPair(1, 2);
    pm().Commit();
    EXPECT_EQ(callback.added, 1);
    b2Pair* pair = pm().Find(1, 2);
    ASSERT_NE(pair, nullptr);
    EXPECT_FALSE(pair->IsFinal());
    EXPECT_EQ(pair->userData, nullptr);

    pm().RemoveBufferedPair(1, 2);
    pm().Commit();
    EXPECT_EQ(callback.removed, 0);
    EXPECT_EQ(pm().GetPairCount(), 0);
}

TEST_F(PairManagerFixture, PairTableOverflowRaisesFlagAndKeepsExistingPairs)
{
    int count = 0;
    int lastA = 0, lastB = 0;
    // Ids 0 to 99 give 100 * 99 / 2 = 4950 distinct pairs with (98, 99) generated last, so
    // stopping at a smaller b2_maxPairs leaves that pair unused for the overflow step.
    for (int a = 0; a < 100 && count < b2_maxPairs; ++a)
        for (int b = a + 1; b < 100 && count < b2_maxPairs; ++b, ++count)
        {
            pm().AddBufferedPair(a, b);
            lastA = a;
            lastB = b;
        }
    ASSERT_EQ(pm().GetPairCount(), b2_maxPairs);
    EXPECT_FALSE(b2GetPairOverflow());
    pm().Commit();
    EXPECT_EQ(callback.added, b2_maxPairs);

    // With no free entry the add is dropped whole: the flag is raised, but nothing enters the
    // table or the buffer, so the next Commit makes no callback.
    pm().AddBufferedPair(98, 99);
    EXPECT_TRUE(b2GetPairOverflow());
    EXPECT_EQ(pm().Find(98, 99), nullptr);
    EXPECT_EQ(pm().GetPairCount(), b2_maxPairs);
    EXPECT_EQ(pm().GetPairBufferCount(), 0);
    pm().Commit();
    EXPECT_EQ(callback.added, b2_maxPairs);
    EXPECT_EQ(callback.removed, 0);
    b2Pair* last = pm().Find(lastA, lastB);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->IsFinal());
    EXPECT_EQ(last->userData, &callback.marker);

    // The manager keeps working once an entry is free again.
    pm().RemoveBufferedPair(0, 1);
    pm().Commit();
    pm().AddBufferedPair(98, 99);
    EXPECT_NE(pm().Find(98, 99), nullptr);
}

namespace {

class LineRecorder : public vosk::ILogListener
{
public:
    void OnLogMessage(const std::string& text, int level) override
    {
        if (level >= 0)
            lines.push_back(std::make_pair(text, level));
    }
    std::vector<std::pair<std::string, int>> lines;
};

}  // namespace

TEST_F(PairManagerFixture, CommitLogsAndSkipsBrokenEntries)
{
    LineRecorder recorder;
    vosk::CLog::GetSingleton()->AddListener(&recorder);

    // A buffered entry whose pair vanished behind the manager's back.
    pm().AddBufferedPair(1, 2);
    // Frees the table entry but leaves (1, 2) in the buffer, so the lookup in Commit finds
    // nothing.
    pm().RemovePair(1, 2);
    pm().Commit();
    // A pair the callback refuses.
    callback.refuse = true;
    pm().AddBufferedPair(3, 4);
    pm().Commit();

    // Unregister before the assertions: a failed ASSERT returns from the test at once, and the
    // logger would be left with a pointer to a dead local.
    vosk::CLog::GetSingleton()->RemoveListener(&recorder);
    // Each of the two failures logs a location line and then a reason line, hence 2 * 2 = 4.
    ASSERT_EQ(recorder.lines.size(), 4u);
    EXPECT_EQ(recorder.lines[0].first,
              "Crashing or ending up in a endless loop in vosk/physics/collision/b2pairmanager.cpp at line 309\n");
    EXPECT_EQ(recorder.lines[1].first, "Reason: Find() returned NULL\n");
    EXPECT_EQ(recorder.lines[2].first,
              "Crashing in b2PairManager::Commit()vosk/physics/collision/b2pairmanager.cpp at line 350\n");
    EXPECT_EQ(recorder.lines[3].first, "Reason: PairAdded returned NULL\n");
    for (const auto& line : recorder.lines)
        EXPECT_EQ(line.second, vosk::LOG_DEBUG);
    // Only (3, 4) reached PairAdded; (1, 2) was skipped at the failed lookup.
    EXPECT_EQ(callback.added, 1);
    EXPECT_EQ(pm().GetPairBufferCount(), 0);
}
