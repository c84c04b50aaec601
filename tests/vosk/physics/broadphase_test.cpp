/*
 * Tests the sweep-and-prune broad phase, which quantises boxes to 16-bit bounds, keeps these
 * sorted on two axes and reports overlapping pairs through a callback. The first group runs on a
 * fixture and compares pairs, bounds and queries with expected values or with a brute-force model
 * kept beside it. The BroadPhaseOrder tests log the callbacks in order and require batched
 * creation and destruction to leave the same state as single calls. Creating and destroying
 * proxies reports pairs at once, while moves are held back until Commit.
 */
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

namespace broadphase_test {

namespace {

// The corners are stored as given, without sorting, so that a test can also build an invalid box.
b2AABB Box(float x0, float y0, float x1, float y1)
{
    b2AABB b;
    b.minVertex.Set(x0, y0);
    b.maxVertex.Set(x1, y1);
    return b;
}

// User data is a number dressed as a pointer and is not dereferenced. The 1 added keeps tag 0 from
// being a null pointer.
void* Tag(intptr_t i)
{
    return reinterpret_cast<void*>(i + 1);
}

typedef std::pair<intptr_t, intptr_t> Key;

// Puts the smaller number first, so that (a, b) and (b, a) give the same key whichever order the
// broad phase reports.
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
        // The returned pointer becomes the user data of the pair; PairRemoved checks that the same
        // pointer comes back.
        return this;
    }
    void PairRemoved(void* a, void* b, void* pairUserData) override
    {
        ++calls;
        EXPECT_EQ(pairUserData, this);
        EXPECT_EQ(pairs.erase(MakeKey(a, b)), 1u) << "removed pair was never added";
    }

    std::set<Key> pairs;
    // Counts additions and removals alike, so a pair added and removed again still shows up
    // although the set is empty.
    int calls = 0;
};

struct BroadPhaseFixture : public ::testing::Test
{
    void SetUp() override
    {
        // The overflow flag is global and outlives a broad phase, so it is cleared before and
        // after each test to keep one from affecting the next.
        b2SetPairOverflow(false);
        bp.reset(new b2BroadPhase(Box(-100.0f, -100.0f, 100.0f, 100.0f), &callback));
    }
    void TearDown() override { b2SetPairOverflow(false); }

    // Declared before the broad phase, which holds a pointer to it, and so destroyed after it.
    PairSet callback;
    std::unique_ptr<b2BroadPhase> bp;
};

// Compares the integer bounds the broad phase itself computes. Comparing the floats would disagree
// for boxes less than about one grid step apart, 200 / 65535 or 0.003 units here. Equal bounds
// count as overlap.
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

// What the model knows of one proxy; the map that holds it is keyed by proxy id. It must be
// updated with every change made to the broad phase.
struct Live
{
    b2AABB box;
    intptr_t tag;
    const void* owner;  // proxies of one owner are never paired
};

// Sorted bounds, correct back-references and stabbing counts on both axes.
void ExpectConsistent(b2BroadPhase& bp, const std::map<int, Live>& live)
{
    // Each proxy has a lower and an upper bound on an axis, so there are twice as many bounds as
    // proxies.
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
            // A proxy stores the indices of its bounds and a bound stores its proxy's id; sorting
            // must change both together.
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
                // The count at a bound is the number of proxies whose interval is still open just
                // after it. For the order lower A, lower B, upper A, upper B the counts are 1, 2,
                // 1, 0.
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
            if ((!a->second.owner || a->second.owner != b->second.owner) &&
                QuantisedOverlap(bp, a->second.box, b->second.box))
                pairs.insert(MakeKey(Tag(a->second.tag), Tag(b->second.tag)));
    return pairs;
}

}  // namespace

TEST_F(BroadPhaseFixture, QuantisationExample)
{
    // 65535 steps over a width of 200 give 327.675 steps per unit.
    EXPECT_FLOAT_EQ(bp->GetQuantizationFactor().x, 327.67499f);
    EXPECT_FLOAT_EQ(bp->GetQuantizationFactor().y, 327.67499f);
    uint16_t lower[2], upper[2];
    bp->ComputeBounds(lower, upper, Box(0.0f, 0.0f, 1.0f, 1.0f));
    // 0 lies 100 units from the edge: 100 * 327.675 = 32767.5, cut to 32767 and then down to the
    // even 32766. 1 gives 101 * 327.675 = 33095.2, cut to 33095, which is odd already. Lower
    // bounds are made even and upper bounds odd, so the two kinds are never equal.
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
    // The shared edge at x = 1 becomes 33095 as the first box's upper bound and 33094 as the
    // second's lower bound, so they overlap by one step. The pair is reported without a call to
    // Commit.
    bp->CreateProxy(Box(1.0f, 0.0f, 2.0f, 1.0f), Tag(1));
    EXPECT_EQ(callback.pairs.size(), 1u);
}

TEST_F(BroadPhaseFixture, ProxyIdsAreReusedLastFreedFirst)
{
    EXPECT_EQ(bp->CreateProxy(Box(0, 0, 1, 1), Tag(0)), 0);
    EXPECT_EQ(bp->CreateProxy(Box(5, 0, 6, 1), Tag(1)), 1);
    EXPECT_EQ(bp->CreateProxy(Box(10, 0, 11, 1), Tag(2)), 2);
    // The freed id goes to the head of the free list, so the next proxy gets 1 again before the
    // unused 3 is handed out.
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

    // Onto the other box, past it and back. The pair comes and goes in the buffer, and Commit must
    // find nothing to report.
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
    // Either move, if taken, would lose or damage the pair made above; the count staying at 1
    // shows that the proxy has not moved.
    bp->MoveProxy(a, Box(1, 1, 0, 0));
    bp->MoveProxy(a, Box(0, 0, NAN, 1));
    bp->Commit();
    EXPECT_EQ(callback.pairs.size(), 1u);
    // Destroying a proxy ends its pairs at once, without a further Commit.
    bp->DestroyProxy(a);
    EXPECT_TRUE(callback.pairs.empty());
}

TEST_F(BroadPhaseFixture, QueryCapacityAndStaleResults)
{
    // Starts at 0, 0.5, 1, 1.5 and 2, each 3 wide, so the query box below meets all five.
    for (int i = 0; i < 5; ++i)
        bp->CreateProxy(Box(i * 0.5f, 0, i * 0.5f + 3, 1), Tag(i));
    void* all[16];
    ASSERT_EQ(bp->Query(Box(0, 0, 5, 1), all, 16), 5);
    void* two[2];
    // A full result array ends the query early. The hits that fit are the first ones of the full
    // answer, and the marks left on the proxies must not change the query that follows.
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
    // A query stamps the proxies it meets with the current time stamp, to tell which were found on
    // both axes. Walking the stamp up to its 16-bit limit brings the wrap within reach of one
    // query.
    while (bp->GetTimeStamp() != 0xFFFF)
        bp->IncrementTimeStamp();
    ASSERT_EQ(bp->Query(Box(0, 0, 4, 4), out, 4), 2);  // runs at 0xFFFF and wraps
    EXPECT_EQ(bp->GetTimeStamp(), 1);
    // At the wrap the stamps of the proxies are reset to 0 and counting goes on from 1. An old
    // 0xFFFF left in place would look newer than later queries and turn a hit on one axis into a
    // full one.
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

    // Proxies alone or of one of three owners; an owner's proxies come one by one or batched.
    static const int owners[3] = {};
    std::uniform_int_distribution<int> ownerOf(-1, 2);
    size_t mostSameOwner = 0;
    for (int round = 0; round < 400; ++round)
    {
        int kind = op(rng);
        // Draws 0 to 2 create, 3 destroys and 4 to 9 move. From 120 live proxies on, the creating
        // draws destroy instead, and an empty world creates whatever was drawn.
        if ((kind < 3 && live.size() < 120) || live.empty())
        {
            const int o = ownerOf(rng);
            const void* owner = o < 0 ? nullptr : &owners[o];
            // A batch of four is made only for a proxy with an owner, on draw 0.
            const int count = o >= 0 && kind == 0 ? 4 : 1;
            b2AABB boxes[4];
            void* tags[4];
            uint16_t ids[4];
            for (int k = 0; k < count; ++k)
            {
                boxes[k] = randomBox();
                tags[k] = Tag(nextTag + k);
            }
            if (count == 1)
                ids[0] = bp->CreateProxy(boxes[0], tags[0], owner);
            else
                bp->CreateProxies(count, boxes, tags, ids, owner);
            for (int k = 0; k < count; ++k)
            {
                ASSERT_NE(ids[k], b2_nullProxy);
                // nextTag grows only here, after the tags were handed out, so box k gets the same
                // number as tags[k] did above.
                live[ids[k]] = Live{boxes[k], nextTag++, owner};
            }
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
                    // The upper corner gets up to 0.3 of extra shift, so boxes change size as
                    // well. A small box can turn inside out that way; it is then skipped in the
                    // broad phase and the model alike, which keeps the two in step.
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
        // The callback's set and the pair table are separate records; this catches a pair left in
        // the table without being reported.
        ASSERT_EQ(static_cast<size_t>(bp->m_pairManager.GetPairCount()), callback.pairs.size()) << "round " << round;
        mostPairs = std::max(mostPairs, callback.pairs.size());
        size_t sameOwner = 0;  // overlapping pairs of one owner, left out above
        for (auto a = live.begin(); a != live.end(); ++a)
            for (auto b = std::next(a); b != live.end(); ++b)
                sameOwner += a->second.owner && a->second.owner == b->second.owner &&
                             QuantisedOverlap(*bp, a->second.box, b->second.box);
        mostSameOwner = std::max(mostSameOwner, sameOwner);
        ExpectConsistent(*bp, live);
        // A failed ASSERT inside ExpectConsistent leaves only that function, so the test has to
        // stop itself.
        if (HasFatalFailure())
            return;

        // Queries agree with brute force too.
        b2AABB q = randomBox();
        void* out[b2_maxProxies];
        // A query knows no owners: proxies left unpaired because they share one are still expected
        // in the answer.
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
    // Without this the owner rule could pass merely because siblings rarely overlapped.
    EXPECT_GT(mostSameOwner, 50u);
}

TEST_F(BroadPhaseFixture, The513thProxyIsRefused)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < b2_maxProxies; ++i)
    {
        // 23 columns with 8 units between them run from -95 to 81, and 512 boxes fill rows up to
        // 81 as well. With boxes half a unit wide no two meet, so no pairs arise.
        float x = -95.0f + (i % 23) * 8.0f, y = -95.0f + (i / 23) * 8.0f;
        uint16_t id = bp->CreateProxy(Box(x, y, x + 0.5f, y + 0.5f), Tag(i));
        ASSERT_NE(id, b2_nullProxy);
        ids.push_back(id);
    }
    // Filling the pool to its last proxy is not an overflow; the refused request below sets the
    // flag.
    EXPECT_FALSE(b2GetPairOverflow());
    EXPECT_EQ(bp->CreateProxy(Box(0, 0, 1, 1), Tag(999)), b2_nullProxy);
    EXPECT_TRUE(b2GetPairOverflow());
    EXPECT_EQ(bp->GetProxyCount(), b2_maxProxies);

    // Everything still works once a proxy is free again.
    bp->DestroyProxy(ids[7]);
    // Column 7 of the first row, at x = -39. The new box is 1 wide and still clear of its
    // neighbour at -31.
    EXPECT_EQ(bp->CreateProxy(Box(-95.0f + 7 * 8.0f, -95.0f, -94.0f + 7 * 8.0f, -94.0f), Tag(7)), ids[7]);
    EXPECT_TRUE(callback.pairs.empty());
}

namespace {

// Tells the pair callback's calls in order, the proxies' user data as numbers.
class PairLog : public b2PairCallback
{
public:
    typedef std::pair<intptr_t, intptr_t> Entry;

    void* PairAdded(void* a, void* b) override
    {
        added.emplace_back(reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b));
        return this;
    }
    void PairRemoved(void* a, void* b, void*) override
    {
        removed.emplace_back(reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b));
    }

    std::vector<Entry> added;
    std::vector<Entry> removed;
};

// Boxes on a half-unit lattice, so that many bounds are equal.
b2AABB LatticeBox(uint32_t& seed)
{
    auto next = [&seed](uint32_t range) {
        // A linear congruential step; the unsigned overflow wraps by definition. The low 8 bits
        // are dropped because they repeat after a short period.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % range);
    };
    // Corners fall on -20 to 9.5 and sides are 0.5 to 6 long, all multiples of 0.5, so equal
    // coordinates are common and quantise to equal bounds.
    float x = -20.0f + 0.5f * next(60), y = -20.0f + 0.5f * next(60);
    return Box(x, y, x + 0.5f + 0.5f * next(12), y + 0.5f + 0.5f * next(12));
}

// No offset is added here, so the logs show the plain numbers; callers start at 1 or above to
// avoid a null pointer.
void* Number(intptr_t i)
{
    return reinterpret_cast<void*>(i);
}

// Forty boxes, some moved, two destroyed: the history decides how equal bounds are ordered.
std::vector<uint16_t> LatticeScene(b2BroadPhase& bp, uint32_t& seed)
{
    std::vector<uint16_t> ids;
    for (intptr_t i = 1; i <= 40; ++i)
        ids.push_back(bp.CreateProxy(LatticeBox(seed), Number(i)));
    for (int i = 0; i < 40; i += 3)
        bp.MoveProxy(ids[i], LatticeBox(seed));
    bp.Commit();
    // The two freed ids stay in the returned list. As 17 is freed last, it is the first to be
    // given out again.
    bp.DestroyProxy(ids[5]);
    bp.DestroyProxy(ids[17]);
    return ids;
}

// Compares bounds, counts and indices, and which ids are free. Time stamps and the pair table are
// left to the caller, who must also look at HasFatalFailure afterwards.
void ExpectSameState(b2BroadPhase& a, b2BroadPhase& b)
{
    ASSERT_EQ(a.GetProxyCount(), b.GetProxyCount());
    for (int axis = 0; axis < 2; ++axis)
    {
        for (int i = 0; i < 2 * a.GetProxyCount(); ++i)
        {
            const b2Bound& x = a.GetBounds(axis)[i];
            const b2Bound& y = b.GetBounds(axis)[i];
            ASSERT_EQ(x.value, y.value) << "axis " << axis << " bound " << i;
            ASSERT_EQ(x.proxyId, y.proxyId) << "axis " << axis << " bound " << i;
            ASSERT_EQ(x.stabbingCount, y.stabbingCount) << "axis " << axis << " bound " << i;
        }
    }
    for (int id = 0; id < b2_maxProxies; ++id)
    {
        b2Proxy* p = a.GetProxy(id);
        b2Proxy* q = b.GetProxy(id);
        ASSERT_EQ(p == nullptr, q == nullptr) << id;
        if (!p)
            continue;
        for (int axis = 0; axis < 2; ++axis)
        {
            ASSERT_EQ(p->lowerBounds[axis], q->lowerBounds[axis]) << id;
            ASSERT_EQ(p->upperBounds[axis], q->upperBounds[axis]) << id;
        }
    }
}

// Two broad phases over the same world box, each with its own log, to be given the same
// proxies in two ways.
struct CTwins
{
    // The logs come first because the broad phases below are built with their addresses.
    PairLog logA, logB;
    b2BroadPhase a{Box(-100.0f, -100.0f, 100.0f, 100.0f), &logA};
    b2BroadPhase b{Box(-100.0f, -100.0f, 100.0f, 100.0f), &logB};
};

// Moves every step-th of the proxies, from the first, to new lattice boxes in both broad
// phases, and commits both.
void MoveInBoth(b2BroadPhase& a, b2BroadPhase& b, const std::vector<uint16_t>& ids, size_t step, uint32_t& seed)
{
    for (size_t i = 0; i < ids.size(); i += step)
    {
        if (ids[i] == b2_nullProxy)
            continue;
        // Drawn once for both sides; a draw for each would give them different boxes. One id
        // serves both as long as they have handed out the same ids.
        b2AABB box = LatticeBox(seed);
        a.MoveProxy(ids[i], box);
        b.MoveProxy(ids[i], box);
    }
    a.Commit();
    b.Commit();
}

}  // namespace

// New pairs are reported in the order of the y axis, for a proxy made alone or in a batch; the
// order decides the order of contacts and so replays. The table pins it.
TEST(BroadPhaseOrder, NewAndRemovedPairsKeepTheirOrder)
{
    const std::vector<PairLog::Entry> added = {
        {19, 103}, {39, 103},  {101, 104}, {4, 105},   {36, 106},  {31, 106},  {30, 107},  {104, 107},
        {32, 108}, {16, 108},  {30, 108},  {106, 109}, {36, 109},  {31, 109},  {7, 110},   {19, 110},
        {103, 110}, {39, 110}, {106, 111}, {109, 111}, {36, 111},  {31, 111},  {107, 112}, {30, 112},
        {101, 112}, {104, 112}, {13, 113}, {26, 113},  {4, 113},   {105, 113}, {108, 114}, {30, 114},
        {112, 115}, {104, 115}, {32, 116}, {1, 116},   {9, 116},   {30, 117},  {108, 117}, {11, 117},
        {112, 117}, {14, 118}, {12, 118},  {29, 119},  {11, 119},  {7, 120},   {40, 120},  {37, 120}};
    const std::vector<PairLog::Entry> removed = {{1, 32}, {1, 116}, {1, 9}};

    for (bool batch : {false, true})
    {
        SCOPED_TRACE(batch ? "in one batch" : "one by one");
        PairLog log;
        b2BroadPhase bp(Box(-100.0f, -100.0f, 100.0f, 100.0f), &log);
        uint32_t seed = 7;
        std::vector<uint16_t> ids = LatticeScene(bp, seed);
        // Drops the pairs of the scene itself, so that the table covers just the twenty new
        // proxies.
        log.added.clear();
        log.removed.clear();

        std::vector<b2AABB> boxes;
        std::vector<void*> numbers;
        for (intptr_t i = 101; i <= 120; ++i)
        {
            boxes.push_back(LatticeBox(seed));
            numbers.push_back(Number(i));
        }
        std::vector<uint16_t> made(boxes.size());
        if (batch)
            bp.CreateProxies(static_cast<int32_t>(boxes.size()), boxes.data(), numbers.data(), made.data());
        else
            for (size_t k = 0; k < boxes.size(); ++k)
                made[k] = bp.CreateProxy(boxes[k], numbers[k]);
        EXPECT_EQ(log.added, added);
        EXPECT_EQ(made.front(), ids[17]);  // the last freed first
        EXPECT_EQ(made[1], ids[5]);

        // These are the boxes numbered 1 and 21. The second has no pairs left, so the removals
        // expected are those of number 1.
        bp.DestroyProxy(ids[0]);
        bp.DestroyProxy(ids[20]);
        EXPECT_EQ(log.removed, removed);
    }
}

// A batch leaves the broad phase exactly as proxies made one by one: ids, bounds, stabbing
// counts, indices, and the pair callback told of the same pairs in the same order; also when
// the pool runs out in the middle of the batch, and in crowded worlds with many equal bounds.
TEST(BroadPhaseOrder, BatchMatchesOneByOne)
{
    std::mt19937 rng(5150u);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        CTwins twins;
        auto& [logA, logB, a, b] = twins;
        uint32_t seed = rng();
        // Rounds 7, 15, 23, 31 and 39 start with all but 20 ids taken and then ask for 64, so 20
        // proxies are made and 44 get the null id.
        const bool nearlyFull = round % 8 == 7;
        const int existing = nearlyFull ? b2_maxProxies - 20 : static_cast<int>(rng() % 200);
        std::vector<uint16_t> ids;
        for (int i = 0; i < existing; ++i)
        {
            b2AABB box = LatticeBox(seed);
            ids.push_back(a.CreateProxy(box, Number(i + 1)));
            b.CreateProxy(box, Number(i + 1));
        }
        MoveInBoth(a, b, ids, 4, seed);
        // Leaves holes in the free list, so that the ids of the batch do not simply count up.
        for (size_t i = 1; !nearlyFull && i < ids.size(); i += 9)
        {
            a.DestroyProxy(ids[i]);
            b.DestroyProxy(ids[i]);
        }

        const int count = nearlyFull ? 64 : 1 + static_cast<int>(rng() % 64);
        std::vector<b2AABB> boxes;
        std::vector<void*> numbers;
        for (int k = 0; k < count; ++k)
        {
            boxes.push_back(LatticeBox(seed));
            numbers.push_back(Number(1000 + k));
        }
        std::vector<uint16_t> madeA(boxes.size()), madeB(boxes.size());
        // Both broad phases report through the same global flag, so it is read and cleared between
        // the two ways.
        b2SetPairOverflow(false);
        a.CreateProxies(count, boxes.data(), numbers.data(), madeA.data());
        const bool overflowA = b2GetPairOverflow();
        b2SetPairOverflow(false);
        for (int k = 0; k < count; ++k)
            madeB[static_cast<size_t>(k)] = b.CreateProxy(boxes[static_cast<size_t>(k)], numbers[static_cast<size_t>(k)]);
        EXPECT_EQ(b2GetPairOverflow(), overflowA);
        // Other rounds hold at most 199 + 64 proxies, far from the limit, so the flag must stay
        // clear there.
        EXPECT_EQ(overflowA, nearlyFull);
        b2SetPairOverflow(false);

        EXPECT_EQ(madeA, madeB);
        EXPECT_EQ(logA.added, logB.added);
        ExpectSameState(a, b);
        if (HasFatalFailure())
            return;

        // Both go on alike.
        MoveInBoth(a, b, madeA, 3, seed);
        for (size_t k = 1; k < madeA.size(); k += 5)
        {
            a.DestroyProxy(madeA[k]);
            b.DestroyProxy(madeA[k]);
        }
        EXPECT_EQ(logA.added, logB.added);
        EXPECT_EQ(logA.removed, logB.removed);
        ExpectSameState(a, b);
        if (HasFatalFailure())
            return;
    }
}

// One owner's proxies destroyed in one batch leave the broad phase exactly as DestroyProxy on
// each in turn: the pair callback told of the same removed pairs in the same order, the same
// bounds, stabbing counts, indices, pair table and free lists. The owner's boxes lie on the
// lattice among the others', so many of their bounds equal others'. A list that is not of one
// owner (another's proxy, a repeat, a free id) goes one by one.
TEST(BroadPhaseOrder, DestroyingOneOwnersProxiesMatchesOneByOne)
{
    std::mt19937 rng(4242u);
    const int owners[2] = {1, 2};
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        uint32_t seed = rng();
        CTwins twins;
        auto& [logA, logB, a, b] = twins;
        const int existing = static_cast<int>(rng() % 200);
        for (int i = 0; i < existing; ++i)
        {
            b2AABB box = LatticeBox(seed);
            // Every fifth of the others has the second owner, so the destroyed proxies lie among
            // both owned and unowned ones.
            a.CreateProxy(box, Number(i + 1), i % 5 == 0 ? &owners[1] : nullptr);
            b.CreateProxy(box, Number(i + 1), i % 5 == 0 ? &owners[1] : nullptr);
        }
        const int count = 1 + static_cast<int>(rng() % 64);
        std::vector<b2AABB> boxes;
        std::vector<void*> numbers;
        for (int k = 0; k < count; ++k)
        {
            boxes.push_back(LatticeBox(seed));
            numbers.push_back(Number(1000 + k));
        }
        std::vector<uint16_t> ids(boxes.size());
        a.CreateProxies(count, boxes.data(), numbers.data(), ids.data(), &owners[0]);
        // Overwrites the ids from the call before; both sides have the same history and hand out
        // the same ones.
        b.CreateProxies(count, boxes.data(), numbers.data(), ids.data(), &owners[0]);
        MoveInBoth(a, b, ids, 3, seed);

        // In the order of a body's shape list (the newest first), some rounds spoiled.
        std::vector<uint16_t> going(ids.rbegin(), ids.rend());
        if (round % 10 == 3)
            going.push_back(going.front());
        if (round % 10 == 6 && existing > 0)
            going.insert(going.begin() + static_cast<long>(going.size() / 2), a.GetBounds(0)[0].proxyId);
        if (round % 10 == 9)
            going.push_back(b2_nullProxy);
        // Forgets the removals caused by the moves above, so that the comparison is about the
        // destruction alone.
        logA.removed.clear();
        logB.removed.clear();
        a.DestroyProxies(going.data(), static_cast<int32_t>(going.size()));
        for (uint16_t id : going)
            b.DestroyProxy(id);

        EXPECT_EQ(logA.removed, logB.removed);
        ExpectSameState(a, b);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(a.m_pairManager.GetPairCount(), b.m_pairManager.GetPairCount());
        // The head of the free list and the links of all slots, used or free, decide which slot a
        // later pair takes, so both tables must match slot by slot.
        ASSERT_EQ(a.m_pairManager.m_freePair, b.m_pairManager.m_freePair);
        for (int i = 0; i < b2_maxPairs; ++i)
        {
            const b2Pair& p = a.m_pairManager.m_pairs[i];
            const b2Pair& q = b.m_pairManager.m_pairs[i];
            ASSERT_EQ(p.proxyId1, q.proxyId1) << i;
            ASSERT_EQ(p.proxyId2, q.proxyId2) << i;
            ASSERT_EQ(p.next, q.next) << i;
            ASSERT_EQ(p.status, q.status) << i;
        }
        // The same proxies come back first.
        for (int k = 0; k < 3; ++k)
        {
            b2AABB box = LatticeBox(seed);
            EXPECT_EQ(a.CreateProxy(box, Number(2000 + k)), b.CreateProxy(box, Number(2000 + k)));
        }
        // The batch must also use up as many time stamps as the single calls do, or the two sides
        // would wrap at different moments.
        EXPECT_EQ(a.GetTimeStamp(), b.GetTimeStamp());
    }
}

}  // namespace broadphase_test
