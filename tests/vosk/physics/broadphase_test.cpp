#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "vosk/physics/collision/b2broadphase.h"

namespace {

b2AABB Box(float x0, float y0, float x1, float y1)
{
    b2AABB b;
    b.minVertex.Set(x0, y0);
    b.maxVertex.Set(x1, y1);
    return b;
}

void* Tag(intptr_t i)
{
    return reinterpret_cast<void*>(i + 1);
}

typedef std::pair<intptr_t, intptr_t> Key;

Key MakeKey(void* a, void* b)
{
    intptr_t x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
    return x < y ? Key(x, y) : Key(y, x);
}

// Keeps the set of pairs the broad phase has committed.
class PairSet : public b2PairCallback
{
public:
    void* PairAdded(void* a, void* b) override
    {
        ++calls;
        EXPECT_TRUE(pairs.insert(MakeKey(a, b)).second) << "pair added twice";
        return this;
    }
    void PairRemoved(void* a, void* b, void* pairUserData) override
    {
        ++calls;
        EXPECT_EQ(pairUserData, this);
        EXPECT_EQ(pairs.erase(MakeKey(a, b)), 1u) << "removed pair was never added";
    }

    std::set<Key> pairs;
    int calls = 0;
};

struct BroadPhaseFixture : public ::testing::Test
{
    void SetUp() override
    {
        b2SetPairOverflow(false);
        bp.reset(new b2BroadPhase(Box(-100.0f, -100.0f, 100.0f, 100.0f), &callback));
    }
    void TearDown() override { b2SetPairOverflow(false); }

    PairSet callback;
    std::unique_ptr<b2BroadPhase> bp;
};

bool QuantisedOverlap(const b2BroadPhase& bp, const b2AABB& a, const b2AABB& b)
{
    uint16_t la[2], ua[2], lb[2], ub[2];
    bp.ComputeBounds(la, ua, a);
    bp.ComputeBounds(lb, ub, b);
    for (int axis = 0; axis < 2; ++axis)
        if (la[axis] > ub[axis] || lb[axis] > ua[axis])
            return false;
    return true;
}

struct Live
{
    b2AABB box;
    intptr_t tag;
};

// Sorted bounds, correct back-references and stabbing counts on both axes.
void ExpectConsistent(b2BroadPhase& bp, const std::map<int, Live>& live)
{
    const int n = 2 * bp.GetProxyCount();
    ASSERT_EQ(static_cast<size_t>(bp.GetProxyCount()), live.size());
    for (int axis = 0; axis < 2; ++axis)
    {
        const b2Bound* bounds = bp.GetBounds(axis);
        for (int i = 1; i < n; ++i)
            ASSERT_LE(bounds[i - 1].value, bounds[i].value);
        for (const auto& kv : live)
        {
            const b2Proxy* p = bp.GetProxy(kv.first);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(bounds[p->lowerBounds[axis]].proxyId, kv.first);
            ASSERT_EQ(bounds[p->upperBounds[axis]].proxyId, kv.first);
            ASSERT_LT(p->lowerBounds[axis], p->upperBounds[axis]);
        }
        for (int i = 0; i < n; ++i)
        {
            int expected = 0;
            for (const auto& kv : live)
            {
                const b2Proxy* p = bp.GetProxy(kv.first);
                if (p->lowerBounds[axis] <= i && i < p->upperBounds[axis])
                    ++expected;
            }
            ASSERT_EQ(bounds[i].stabbingCount, expected) << "axis " << axis << " bound " << i;
        }
    }
}

std::set<Key> BruteForcePairs(const b2BroadPhase& bp, const std::map<int, Live>& live)
{
    std::set<Key> pairs;
    for (auto a = live.begin(); a != live.end(); ++a)
        for (auto b = std::next(a); b != live.end(); ++b)
            if (QuantisedOverlap(bp, a->second.box, b->second.box))
                pairs.insert(MakeKey(Tag(a->second.tag), Tag(b->second.tag)));
    return pairs;
}

}  // namespace

TEST_F(BroadPhaseFixture, QuantisationExample)
{
    EXPECT_FLOAT_EQ(bp->GetQuantizationFactor().x, 327.67499f);
    EXPECT_FLOAT_EQ(bp->GetQuantizationFactor().y, 327.67499f);
    uint16_t lower[2], upper[2];
    bp->ComputeBounds(lower, upper, Box(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(lower[0], 32766);
    EXPECT_EQ(lower[1], 32766);
    EXPECT_EQ(upper[0], 33095);
    EXPECT_EQ(upper[1], 33095);

    // Partly outside: clamped to the world's edges.
    bp->ComputeBounds(lower, upper, Box(-150.0f, 90.0f, -90.0f, 150.0f));
    EXPECT_EQ(lower[0], 0);
    EXPECT_EQ(upper[1], 0xFFFF);
}

TEST_F(BroadPhaseFixture, RangeAndTouchingBoxes)
{
    EXPECT_TRUE(bp->InRange(Box(-1.0f, -1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(bp->InRange(Box(99.0f, 99.0f, 101.0f, 101.0f)));
    EXPECT_FALSE(bp->InRange(Box(100.0f, 0.0f, 101.0f, 1.0f)));  // touches the edge only
    EXPECT_FALSE(bp->InRange(Box(-120.0f, 0.0f, -110.0f, 1.0f)));

    // Boxes that only touch in world coordinates overlap in the broad phase.
    bp->CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), Tag(0));
    bp->CreateProxy(Box(1.0f, 0.0f, 2.0f, 1.0f), Tag(1));
    EXPECT_EQ(callback.pairs.size(), 1u);
}

TEST_F(BroadPhaseFixture, ProxyIdsAreReusedLastFreedFirst)
{
    EXPECT_EQ(bp->CreateProxy(Box(0, 0, 1, 1), Tag(0)), 0);
    EXPECT_EQ(bp->CreateProxy(Box(5, 0, 6, 1), Tag(1)), 1);
    EXPECT_EQ(bp->CreateProxy(Box(10, 0, 11, 1), Tag(2)), 2);
    bp->DestroyProxy(1);
    EXPECT_EQ(bp->GetProxy(1), nullptr);
    EXPECT_EQ(bp->GetProxy(b2_nullProxy), nullptr);
    EXPECT_EQ(bp->CreateProxy(Box(5, 0, 6, 1), Tag(1)), 1);
    EXPECT_EQ(bp->CreateProxy(Box(20, 0, 21, 1), Tag(3)), 3);
}

TEST_F(BroadPhaseFixture, MoveAcrossAndBackBeforeCommitGivesNoCallback)
{
    int a = bp->CreateProxy(Box(0, 0, 1, 1), Tag(0));
    bp->CreateProxy(Box(5, 0, 6, 1), Tag(1));
    ASSERT_EQ(callback.calls, 0);

    bp->MoveProxy(a, Box(5.5f, 0, 6.5f, 1));
    bp->MoveProxy(a, Box(10, 0, 11, 1));
    bp->MoveProxy(a, Box(0, 0, 1, 1));
    bp->Commit();
    EXPECT_EQ(callback.calls, 0);
    EXPECT_EQ(bp->m_pairManager.GetPairCount(), 0);

    bp->MoveProxy(a, Box(5.5f, 0, 6.5f, 1));
    bp->Commit();
    EXPECT_EQ(callback.pairs.size(), 1u);

    // Ignored moves: null id and invalid boxes.
    bp->MoveProxy(b2_nullProxy, Box(0, 0, 1, 1));
    bp->MoveProxy(a, Box(1, 1, 0, 0));
    bp->MoveProxy(a, Box(0, 0, NAN, 1));
    bp->Commit();
    EXPECT_EQ(callback.pairs.size(), 1u);
    bp->DestroyProxy(a);
    EXPECT_TRUE(callback.pairs.empty());
}

TEST_F(BroadPhaseFixture, QueryCapacityAndStaleResults)
{
    for (int i = 0; i < 5; ++i)
        bp->CreateProxy(Box(i * 0.5f, 0, i * 0.5f + 3, 1), Tag(i));
    void* all[16];
    ASSERT_EQ(bp->Query(Box(0, 0, 5, 1), all, 16), 5);
    void* two[2];
    ASSERT_EQ(bp->Query(Box(0, 0, 5, 1), two, 2), 2);
    EXPECT_EQ(two[0], all[0]);
    EXPECT_EQ(two[1], all[1]);
    void* again[16];
    ASSERT_EQ(bp->Query(Box(0, 0, 5, 1), again, 16), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(again[i], all[i]);
    EXPECT_EQ(bp->Query(Box(50, 50, 51, 51), again, 16), 0);
}

TEST_F(BroadPhaseFixture, TimeStampWrapKeepsCounting)
{
    bp->CreateProxy(Box(0, 0, 1, 1), Tag(0));
    bp->CreateProxy(Box(3, 3, 4, 4), Tag(1));
    void* out[4];
    ASSERT_EQ(bp->Query(Box(0, 0, 1, 1), out, 4), 1);
    while (bp->GetTimeStamp() != 0xFFFF)
        bp->IncrementTimeStamp();
    ASSERT_EQ(bp->Query(Box(0, 0, 4, 4), out, 4), 2);  // runs at 0xFFFF and wraps
    EXPECT_EQ(bp->GetTimeStamp(), 1);
    EXPECT_EQ(bp->GetProxy(0)->timeStamp, 0);
    EXPECT_EQ(bp->Query(Box(3, 3, 4, 4), out, 4), 1);
    EXPECT_EQ(out[0], Tag(1));
}

TEST_F(BroadPhaseFixture, RandomSequencesMatchBruteForce)
{
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> pos(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.01f, 25.0f);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::uniform_int_distribution<int> op(0, 9);

    std::map<int, Live> live;
    intptr_t nextTag = 0;
    size_t mostPairs = 0;
    auto randomBox = [&]() {
        for (;;)
        {
            // Mostly a crowded middle; some boxes reach past the world's edges.
            float spread = op(rng) < 2 ? 2.2f : 1.0f;
            float x = pos(rng) * spread, y = pos(rng) * spread;
            b2AABB b = Box(x, y, x + size(rng), y + size(rng));
            if (bp->InRange(b))
                return b;
        }
    };

    for (int round = 0; round < 400; ++round)
    {
        int kind = op(rng);
        if ((kind < 3 && live.size() < 120) || live.empty())
        {
            b2AABB b = randomBox();
            uint16_t id = bp->CreateProxy(b, Tag(nextTag));
            ASSERT_NE(id, b2_nullProxy);
            live[id] = Live{b, nextTag++};
        }
        else if (kind < 4)
        {
            auto it = live.begin();
            std::advance(it, std::uniform_int_distribution<int>(0, static_cast<int>(live.size()) - 1)(rng));
            bp->DestroyProxy(it->first);
            live.erase(it);
        }
        else
        {
            // A batch of moves, some small, some jumps, then one commit.
            for (int m = 0; m < 8 && !live.empty(); ++m)
            {
                auto it = live.begin();
                std::advance(it, std::uniform_int_distribution<int>(0, static_cast<int>(live.size()) - 1)(rng));
                b2AABB b = it->second.box;
                if (op(rng) < 3)
                    b = randomBox();
                else
                {
                    b2Vec2 d(step(rng), step(rng));
                    b.minVertex += d;
                    b.maxVertex += b2Vec2(d.x + step(rng) * 0.1f, d.y + step(rng) * 0.1f);
                    if (!b.IsValid() || !bp->InRange(b))
                        continue;
                }
                bp->MoveProxy(it->first, b);
                it->second.box = b;
            }
            bp->Commit();
        }
        ASSERT_EQ(callback.pairs, BruteForcePairs(*bp, live)) << "round " << round;
        mostPairs = std::max(mostPairs, callback.pairs.size());
        ExpectConsistent(*bp, live);
        if (HasFatalFailure())
            return;

        // Queries agree with brute force too.
        b2AABB q = randomBox();
        void* out[b2_maxProxies];
        int32_t n = bp->Query(q, out, b2_maxProxies);
        std::set<intptr_t> got, want;
        for (int32_t i = 0; i < n; ++i)
            got.insert(reinterpret_cast<intptr_t>(out[i]));
        for (const auto& kv : live)
            if (QuantisedOverlap(*bp, kv.second.box, q))
                want.insert(reinterpret_cast<intptr_t>(Tag(kv.second.tag)));
        ASSERT_EQ(got, want) << "round " << round;
    }
    EXPECT_FALSE(b2GetPairOverflow());
    EXPECT_GT(mostPairs, 50u);  // the sequence really exercised overlaps
}

TEST_F(BroadPhaseFixture, The513thProxyIsRefused)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < b2_maxProxies; ++i)
    {
        float x = -95.0f + (i % 23) * 8.0f, y = -95.0f + (i / 23) * 8.0f;
        uint16_t id = bp->CreateProxy(Box(x, y, x + 0.5f, y + 0.5f), Tag(i));
        ASSERT_NE(id, b2_nullProxy);
        ids.push_back(id);
    }
    EXPECT_FALSE(b2GetPairOverflow());
    EXPECT_EQ(bp->CreateProxy(Box(0, 0, 1, 1), Tag(999)), b2_nullProxy);
    EXPECT_TRUE(b2GetPairOverflow());
    EXPECT_EQ(bp->GetProxyCount(), b2_maxProxies);

    // Everything still works once a proxy is free again.
    bp->DestroyProxy(ids[7]);
    EXPECT_EQ(bp->CreateProxy(Box(-95.0f + 7 * 8.0f, -95.0f, -94.0f + 7 * 8.0f, -94.0f), Tag(7)), ids[7]);
    EXPECT_TRUE(callback.pairs.empty());
}
