/*
 * Finds overlapping boxes by sweep and prune: each box is quantized to 16-bit values, and its
 * lower and upper bounds sit in one sorted array per axis. Proxies hold the indices of their
 * bounds and bounds hold their proxy's id, so each shift in an array must be written back to the
 * proxies. Creating, destroying and moving proxies turn changes of overlap into buffered pairs for
 * the pair manager. Creation and destruction commit these themselves, while moves wait for Commit.
 * Searches walk the y array, helped by its stabbing counts, and leave ids in the shared
 * m_queryResults, which the next search overwrites.
 */
#include "vosk/physics/collision/b2broadphase.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of a bound with this value, or where one would be inserted (before an equal one), in
// a sorted array of count bounds whose values valueAt(index) gives.
template <typename ValueAt>
int32_t BinarySearch(int32_t count, uint16_t value, ValueAt valueAt)
{
    // For the values 2, 5, 8 and a search for 6, the probes hit 5 and then 8 and low ends at 2,
    // the place between them. With no bounds the loop is skipped and the answer is 0. Among
    // several equal values the landing depends on count, as the first equal one probed is
    // returned.
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high)
    {
        int32_t mid = (low + high) >> 1;
        if (valueAt(mid) > value)
            high = mid - 1;
        else if (valueAt(mid) < value)
            low = mid + 1;
        else
            return mid;
    }
    return low;
}

int32_t BinarySearch(const b2Bound* bounds, int32_t count, uint16_t value)
{
    return BinarySearch(count, value, [bounds](int32_t index) { return bounds[index].value; });
}

// Where BinarySearch lands for the value on the count bounds `before` less those at the
// first goneCount of the places, told as the number of bounds before that landing that are at
// none of the placeCount places.
int32_t LandingWithout(const b2Bound* before, int32_t count, const int32_t* places, int32_t goneCount,
                       int32_t placeCount, uint16_t value)
{
    // Two sorted copies are needed: gone tells which bounds the search must skip, all tells which
    // ones the final index must not count. The caller's array stays in its own order, because its
    // next call takes a longer prefix of it.
    int32_t gone[2 * b2_maxProxies];
    int32_t all[2 * b2_maxProxies];
    std::copy(places, places + goneCount, gone);
    std::copy(places, places + placeCount, all);
    std::sort(gone, gone + goneCount);
    std::sort(all, all + placeCount);
    // The place in before of the index-th bound left.
    auto place = [&gone, goneCount](int32_t index) {
        // With places 1 and 3 gone, index 2 steps over 1 to become 3, then over 3 to become 4.
        // gone must be ascending, since each step can bring the next gone place within reach.
        for (int32_t g = 0; g < goneCount && gone[g] <= index; ++g)
            ++index;
        return index;
    };
    const int32_t left = count - goneCount;
    const int32_t landing =
        BinarySearch(left, value, [before, &place](int32_t index) { return before[place(index)].value; });
    // A landing past the last bound left has no place of its own, so it maps to the end of the
    // full array.
    const int32_t at = landing < left ? place(landing) : count;
    // Turns the place in the full array into an index in the array from which all the listed
    // places have been removed, which is the one the caller searches.
    int32_t kept = at;
    for (int32_t a = 0; a < placeCount && all[a] < at; ++a)
        --kept;
    return kept;
}

// False for two proxies of one owner: they never make a pair.
inline bool MayPair(const b2Proxy& p1, const b2Proxy& p2)
{
    // A null owner stands for no owner, so two proxies without one may still pair with each other.
    return p1.owner == nullptr || p1.owner != p2.owner;
}

}  // namespace

// Expects a world box with a positive extent on both axes, as the quantization factors divide by
// it. All the proxies start on the free list.
b2BroadPhase::b2BroadPhase(const b2AABB& worldAABB, b2PairCallback* callback)
{
    m_pairManager.Initialize(this, callback);

    m_worldAABB = worldAABB;
    m_proxyCount = 0;

    b2Vec2 d = worldAABB.maxVertex - worldAABB.minVertex;
    // Stretches the world's width over the whole 16-bit range. A world from -100 to 100 gives
    // 327.675 steps per unit, so x = 0 lands on 32767 after truncation.
    m_quantizationFactor.x = static_cast<float>(0xFFFF) / d.x;
    m_quantizationFactor.y = static_cast<float>(0xFFFF) / d.y;

    // Links each proxy to the one after it, so the first ones are handed out in the order 0, 1, 2.
    // The last is set apart below because its link must end the list.
    for (uint16_t i = 0; i < b2_maxProxies - 1; ++i)
    {
        m_proxyPool[i].SetNext(static_cast<uint16_t>(i + 1));
        m_proxyPool[i].timeStamp = 0;
        m_proxyPool[i].overlapCount = b2_invalid;
        m_proxyPool[i].userData = nullptr;
        m_proxyPool[i].owner = nullptr;
        m_proxyPool[i].lowerBounds[1] = b2_invalid;
        m_proxyPool[i].upperBounds[0] = b2_invalid;
        m_proxyPool[i].upperBounds[1] = b2_invalid;
    }
    b2Proxy& last = m_proxyPool[b2_maxProxies - 1];
    last.SetNext(b2_nullProxy);
    last.timeStamp = 0;
    last.overlapCount = b2_invalid;
    last.userData = nullptr;
    last.owner = nullptr;
    last.lowerBounds[1] = b2_invalid;
    last.upperBounds[0] = b2_invalid;
    last.upperBounds[1] = b2_invalid;
    m_freeProxy = 0;

    std::memset(m_bounds, 0, sizeof(m_bounds));
    std::memset(m_queryResults, 0, sizeof(m_queryResults));
    // Starts at 1 because the proxies carry stamp 0, so none of them matches the current stamp
    // yet.
    m_timeStamp = 1;
    m_queryResultCount = 0;
}

// True when the box shares some area with the world, even if it sticks out. Each component of d is
// the gap on that axis, negative when the two overlap. With a world up to 100, a box from 99 to
// 101 gives -1 and passes, while one from 100 to 101 gives 0 and fails.
bool b2BroadPhase::InRange(const b2AABB& aabb) const
{
    b2Vec2 d = b2Max(m_worldAABB.minVertex - aabb.maxVertex, aabb.minVertex - m_worldAABB.maxVertex);
    return b2Max(d.x, d.y) < 0.0f;
}

// Returns null for an id outside the pool or a proxy that is not valid, which lets DestroyProxy
// ignore such ids and DestroyProxies fall back to single removals.
b2Proxy* b2BroadPhase::GetProxy(int32_t proxyId)
{
    if (proxyId < 0 || proxyId >= b2_maxProxies || !m_proxyPool[proxyId].IsValid())
        return nullptr;
    return m_proxyPool + proxyId;
}

void b2BroadPhase::ComputeBounds(uint16_t* lowerValues, uint16_t* upperValues, const b2AABB& aabb) const
{
    // Clamping keeps the scaled values within 16 bits, so the casts cannot wrap. A box wholly
    // beyond the world's upper edge is flattened onto it and gets the values 65534 and 65535, so
    // it still has a lower value below its upper one.
    b2Vec2 minVertex = b2Clamp(aabb.minVertex, m_worldAABB.minVertex, m_worldAABB.maxVertex);
    b2Vec2 maxVertex = b2Clamp(aabb.maxVertex, m_worldAABB.minVertex, m_worldAABB.maxVertex);

    // Lower values even, upper values odd: a lower never equals an upper, and touching
    // boxes overlap.
    lowerValues[0] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.x * (minVertex.x - m_worldAABB.minVertex.x)) & 0xFFFE);
    // Setting the low bit rounds outward and clearing it for the lower value does the same: a box
    // whose two edges both scale to 10 gets 10 and 11, never an empty interval.
    upperValues[0] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.x * (maxVertex.x - m_worldAABB.minVertex.x)) | 1);
    lowerValues[1] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.y * (minVertex.y - m_worldAABB.minVertex.y)) & 0xFFFE);
    upperValues[1] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.y * (maxVertex.y - m_worldAABB.minVertex.y)) | 1);
}

// Reads the values through the proxies' bound indices, so it holds only while those match the
// arrays.
bool b2BroadPhase::TestOverlap(const b2Proxy& p1, const b2Proxy& p2) const
{
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const b2Bound* bounds = m_bounds[axis];
        if (bounds[p1.lowerBounds[axis]].value > bounds[p2.upperBounds[axis]].value)
            return false;
        if (bounds[p1.upperBounds[axis]].value < bounds[p2.lowerBounds[axis]].value)
            return false;
    }
    return true;
}

// Compares loose values with a proxy's stored bounds. MoveProxy needs this form because partway
// through a move the arrays hold new bounds on one axis and old ones on the other.
bool b2BroadPhase::TestOverlap(const b2BoundValues& b, const b2Proxy& p) const
{
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const b2Bound* bounds = m_bounds[axis];
        if (b.lowerValues[axis] > bounds[p.upperBounds[axis]].value)
            return false;
        if (b.upperValues[axis] < bounds[p.lowerBounds[axis]].value)
            return false;
    }
    return true;
}

void b2BroadPhase::IncrementTimeStamp()
{
    if (m_timeStamp == 0xFFFF)
    {
        // After 65535 the count restarts at 1. Clearing the proxies' stamps keeps one left from
        // the previous round from matching a new stamp.
        for (int32_t i = 0; i < b2_maxProxies; ++i)
            m_proxyPool[i].timeStamp = 0;
        m_timeStamp = 1;
    }
    else
    {
        ++m_timeStamp;
    }
}

// Fills m_queryResults with the proxies that overlap on y, by array position, and that overlapsX
// accepts. The two loops cannot find the same proxy, since one sees lower bounds from lowerQuery
// on and the other those before it. Both tests are passed in because CreateProxies runs this while
// the bound indices are stale.
template <typename Reaches, typename OverlapsX>
void b2BroadPhase::CollectOverlaps(int32_t lowerQuery, int32_t upperQuery, Reaches reaches, OverlapsX overlapsX)
{
    const b2Bound* bounds = m_bounds[1];
    m_queryResultCount = 0;

    // Boxes starting inside the query interval.
    for (int32_t j = lowerQuery; j < upperQuery; ++j)
    {
        if (bounds[j].IsLower() && overlapsX(bounds[j].proxyId))
            m_queryResults[m_queryResultCount++] = bounds[j].proxyId;
    }

    // Boxes starting before the interval and reaching into it: the stabbing count says how
    // many there are.
    if (lowerQuery > 0)
    {
        int32_t i = lowerQuery - 1;
        // A bound's stabbing count is the number of boxes still open just after it. Boxes 2 to 9
        // and 4 to 7 give the counts 1, 2, 1, 0. A query from 6 to 11 has lowerQuery 2 and finds
        // no lower bound inside, but the count at index 1 says that two boxes reach in, and the
        // walk stops once it has met both.
        int32_t s = bounds[i].stabbingCount;
        while (s > 0 && i >= 0)
        {
            if (bounds[i].IsLower() && reaches(bounds[i].proxyId, lowerQuery))
            {
                if (overlapsX(bounds[i].proxyId))
                    m_queryResults[m_queryResultCount++] = bounds[i].proxyId;
                // Counted down even when overlapsX refuses the box, because the stabbing count
                // knows only about y. Otherwise the walk would go on to the start of the array.
                --s;
            }
            --i;
        }
    }
}

// The bound indices and the y stabbing counts must be up to date here, and boundCount must be the
// number of bounds now in the array, which DestroyProxy passes before it lowers m_proxyCount.
void b2BroadPhase::CollectOverlaps(const b2BoundValues& box, int32_t boundCount)
{
    CollectOverlaps(box, BinarySearch(m_bounds[1], boundCount, box.lowerValues[1]),
                    BinarySearch(m_bounds[1], boundCount, box.upperValues[1]));
}

void b2BroadPhase::CollectOverlaps(const b2BoundValues& box, int32_t lowerQuery, int32_t upperQuery)
{
    const b2Bound* xBounds = m_bounds[0];
    CollectOverlaps(
        lowerQuery, upperQuery,
        [this](uint16_t id, int32_t index) { return index <= m_proxyPool[id].upperBounds[1]; },
        [this, &box, xBounds](uint16_t id) {
            const b2Proxy& p = m_proxyPool[id];
            // Strict comparisons lose nothing: a lower value is even and an upper one odd, so the
            // two are never equal.
            return xBounds[p.lowerBounds[0]].value < box.upperValues[0] &&
                   xBounds[p.upperBounds[0]].value > box.lowerValues[0];
        });
}

// Both indices are insertion places in the array as it was before the call. The proxies' own
// indices are not touched, so UpdateBoundIndices must run before anything reads them.
void b2BroadPhase::InsertBounds(int32_t axis, int32_t lowerIndex, int32_t upperIndex, uint16_t lowerValue,
                                uint16_t upperValue, uint16_t proxyId, int32_t boundCount, bool countStabbing)
{
    b2Bound* bounds = m_bounds[axis];
    // The tail moves first, by two, because shifting the middle by one overwrites the entry at
    // upperIndex. With four bounds and the places 1 and 3, old bound 3 goes to 5, old bounds 1 and
    // 2 go to 2 and 3, and the new ones take 1 and 4.
    std::memmove(bounds + upperIndex + 2, bounds + upperIndex, (boundCount - upperIndex) * sizeof(b2Bound));
    std::memmove(bounds + lowerIndex + 1, bounds + lowerIndex, (upperIndex - lowerIndex) * sizeof(b2Bound));

    // The new lower bound pushes the upper one up by a place.
    ++upperIndex;

    bounds[lowerIndex].value = lowerValue;
    bounds[lowerIndex].proxyId = proxyId;
    bounds[upperIndex].value = upperValue;
    bounds[upperIndex].proxyId = proxyId;
    if (!countStabbing)
        return;

    // Both new bounds first take the count of the bound before them, as if the new box were not
    // there. The loop then adds one from the lower bound up to, but not including, the upper.
    // Putting 4 to 7 inside 2 to 9 turns the counts 1, 0 into 1, 2, 1, 0.
    bounds[lowerIndex].stabbingCount = lowerIndex == 0 ? 0 : bounds[lowerIndex - 1].stabbingCount;
    bounds[upperIndex].stabbingCount = bounds[upperIndex - 1].stabbingCount;

    for (int32_t index = lowerIndex; index < upperIndex; ++index)
        ++bounds[index].stabbingCount;
}

// Writes the position of each bound from index from on into its proxy. With countStabbing it also
// rebuilds the counts by adding one at a lower bound and taking one off at an upper, which needs a
// correct count just before from.
template <bool countStabbing>
void b2BroadPhase::UpdateBoundIndices(int32_t axis, int32_t from, int32_t boundCount)
{
    b2Bound* bounds = m_bounds[axis];
    uint16_t stabbing = from == 0 ? 0 : bounds[from - 1].stabbingCount;
    for (int32_t index = from; index < boundCount; ++index)
    {
        b2Proxy* p = m_proxyPool + bounds[index].proxyId;
        if (bounds[index].IsLower())
        {
            p->lowerBounds[axis] = static_cast<uint16_t>(index);
            ++stabbing;
        }
        else
        {
            p->upperBounds[axis] = static_cast<uint16_t>(index);
            --stabbing;
        }
        if (countStabbing)
            bounds[index].stabbingCount = stabbing;
    }
}

// Returns b2_nullProxy when no proxy is free; otherwise its pairs are already committed on return.
uint16_t b2BroadPhase::CreateProxy(const b2AABB& aabb, void* userData, const void* owner)
{
    uint16_t proxyId = b2_nullProxy;
    CreateProxies(1, &aabb, &userData, &proxyId, owner);
    return proxyId;
}

void b2BroadPhase::CreateProxies(int32_t count, const b2AABB* aabbs, void* const* userData, uint16_t* proxyIds,
                                 const void* owner)
{
    // While the new bounds go in, the proxies' bound indices go stale: the queries read bound
    // values from a table instead, and the indices are written once when the new pairs are
    // reported. The x axis's stabbing counts, which no query reads, are written then too.
    int32_t boundCount = 2 * m_proxyCount;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const b2Bound* bounds = m_bounds[axis];
        for (int32_t i = 0; i < boundCount; ++i)
        {
            b2BoundValues& v = m_batchValues[bounds[i].proxyId];
            if (bounds[i].IsLower())
                v.lowerValues[axis] = bounds[i].value;
            else
                v.upperValues[axis] = bounds[i].value;
        }
    }

    // The lowest index changed on each axis since the last report. Bounds before it have not
    // shifted, so rewriting can start there; boundCount means that nothing needs rewriting.
    int32_t firstMoved[2] = {boundCount, boundCount};
    int32_t pending = 0;           // proxies made whose pairs are not reported yet
    int32_t pendingPairs = 0;      // their pairs in m_batchPairs
    int32_t pairCounts[b2_maxShapesPerBody];
    uint16_t pendingIds[b2_maxShapesPerBody];

    // Reports the pairs of the proxies made so far, each proxy's as CreateProxy would.
    auto report = [&]() {
        // The indices are put right before any pair is handed over, so the pair manager works with
        // consistent proxies.
        UpdateBoundIndices<true>(0, firstMoved[0], boundCount);
        UpdateBoundIndices<false>(1, firstMoved[1], boundCount);
        firstMoved[0] = firstMoved[1] = boundCount;
        const uint16_t* pairs = m_batchPairs;
        for (int32_t k = 0; k < pending; ++k)
        {
            for (int32_t i = 0; i < pairCounts[k]; ++i)
                m_pairManager.AddBufferedPair(pendingIds[k], pairs[i]);
            pairs += pairCounts[k];
            // One commit per proxy rather than one for the batch keeps the pairs arriving in the
            // order that separate calls would give.
            m_pairManager.Commit();
            IncrementTimeStamp();
        }
        pending = 0;
        pendingPairs = 0;
    };

    for (int32_t k = 0; k < count; ++k)
    {
        uint16_t proxyId = m_freeProxy;
        if (proxyId == b2_nullProxy)
        {
            // Every proxy is in use: the shape gets none (its body freezes) and the game
            // shows its overload message.
            b2SetPairOverflow(true);
            proxyIds[k] = b2_nullProxy;
            continue;
        }
        // A new proxy can pair with at most the m_proxyCount proxies already there, so this checks
        // the worst case before searching. Reporting empties both buffers and makes room.
        if (pending == b2_maxShapesPerBody || pendingPairs + m_proxyCount > b2_maxPairs)
            report();

        b2Proxy* proxy = m_proxyPool + proxyId;
        m_freeProxy = proxy->GetNext();
        proxy->overlapCount = 0;
        proxy->userData = userData[k];
        proxy->owner = owner;

        // Kept in the table by id, so the later boxes of the batch see this one although its
        // indices are not written yet.
        b2BoundValues& box = m_batchValues[proxyId];
        ComputeBounds(box.lowerValues, box.upperValues, aabbs[k]);

        // The pairs, from the bounds in place before this proxy's; none with the owner's others.
        const b2BoundValues* values = m_batchValues;
        const b2Proxy* pool = m_proxyPool;
        int32_t lowerIndex[2], upperIndex[2];
        // All four places are found before either array changes, and the search runs before the
        // insertion, so the proxy cannot find itself.
        lowerIndex[1] = BinarySearch(m_bounds[1], boundCount, box.lowerValues[1]);
        upperIndex[1] = BinarySearch(m_bounds[1], boundCount, box.upperValues[1]);
        CollectOverlaps(
            lowerIndex[1], upperIndex[1],
            [values, &box](uint16_t id, int32_t) { return values[id].upperValues[1] > box.lowerValues[1]; },
            [values, &box, pool, owner](uint16_t id) {
                return (owner == nullptr || pool[id].owner != owner) && values[id].lowerValues[0] < box.upperValues[0] &&
                       values[id].upperValues[0] > box.lowerValues[0];
            });
        lowerIndex[0] = BinarySearch(m_bounds[0], boundCount, box.lowerValues[0]);
        upperIndex[0] = BinarySearch(m_bounds[0], boundCount, box.upperValues[0]);
        // Copied out because the next box's search reuses m_queryResults.
        std::memcpy(m_batchPairs + pendingPairs, m_queryResults, m_queryResultCount * sizeof(uint16_t));
        pairCounts[pending] = m_queryResultCount;
        pendingIds[pending] = proxyId;
        pendingPairs += m_queryResultCount;
        ++pending;
        m_queryResultCount = 0;

        for (int32_t axis = 0; axis < 2; ++axis)
        {
            InsertBounds(axis, lowerIndex[axis], upperIndex[axis], box.lowerValues[axis], box.upperValues[axis],
                         proxyId, boundCount, axis == 1);
            // An insertion shifts only what lies at or after its lower index, so the minimum
            // covers the whole batch.
            firstMoved[axis] = b2Min(firstMoved[axis], lowerIndex[axis]);
        }
        boundCount += 2;
        ++m_proxyCount;
        proxyIds[k] = proxyId;
    }
    report();
}

// Takes the bounds out of both arrays first, then searches with the saved values for the boxes it
// overlapped, so the proxy does not turn up in its own result.
void b2BroadPhase::DestroyProxy(int32_t proxyId)
{
    b2Proxy* proxy = GetProxy(proxyId);
    if (!proxy)
        return;

    int32_t boundCount = 2 * m_proxyCount;
    b2BoundValues box;

    for (int32_t axis = 0; axis < 2; ++axis)
    {
        b2Bound* bounds = m_bounds[axis];

        int32_t lowerIndex = proxy->lowerBounds[axis];
        int32_t upperIndex = proxy->upperBounds[axis];
        box.lowerValues[axis] = bounds[lowerIndex].value;
        box.upperValues[axis] = bounds[upperIndex].value;

        // Closes the two gaps: bounds between the pair move down by one, those after it by two.
        // With the pair at 1 and 4 of six bounds, 2 and 3 go to 1 and 2, and 5 goes to 3.
        std::memmove(bounds + lowerIndex, bounds + lowerIndex + 1, (upperIndex - lowerIndex - 1) * sizeof(b2Bound));
        std::memmove(bounds + upperIndex - 1, bounds + upperIndex + 1, (boundCount - upperIndex - 1) * sizeof(b2Bound));

        UpdateBoundIndices<false>(axis, lowerIndex, boundCount - 2);

        // Only the bounds that lay between the pair were inside this box, and they now sit one
        // place lower, hence the end at upperIndex - 1.
        for (int32_t index = lowerIndex; index < upperIndex - 1; ++index)
            --bounds[index].stabbingCount;
    }
    CollectOverlaps(box, boundCount - 2);
    RemovePairsAndRelease(static_cast<uint16_t>(proxyId));
    --m_proxyCount;
}

// Expects m_queryResults to hold the overlaps of a proxy whose bounds are already out of the
// arrays.
void b2BroadPhase::RemovePairsAndRelease(uint16_t proxyId)
{
    b2Proxy* proxy = m_proxyPool + proxyId;
    for (int32_t i = 0; i < m_queryResultCount; ++i)
    {
        // The search also returns proxies of the same owner, for which no pair was ever made. The
        // owner must still be set at this point.
        if (MayPair(*proxy, m_proxyPool[m_queryResults[i]]))
            m_pairManager.RemoveBufferedPair(proxyId, m_queryResults[i]);
    }
    // Commits before the proxy is wiped, while its user data and owner are still in place.
    m_pairManager.Commit();
    m_queryResultCount = 0;
    IncrementTimeStamp();

    proxy->userData = nullptr;
    proxy->owner = nullptr;
    proxy->overlapCount = b2_invalid;
    proxy->lowerBounds[0] = b2_invalid;
    proxy->lowerBounds[1] = b2_invalid;
    proxy->upperBounds[0] = b2_invalid;
    proxy->upperBounds[1] = b2_invalid;

    proxy->SetNext(m_freeProxy);
    // The list is last in, first out: the id just released is the next one handed out.
    m_freeProxy = proxyId;
}

// Removes several proxies of one owner with a single pass over each array, and reports the lost
// pairs in the order that single removals would.
void b2BroadPhase::DestroyProxies(const uint16_t* proxyIds, int32_t count)
{
    bool going[b2_maxProxies] = {};
    bool batch = count > 1;
    const void* owner = nullptr;
    for (int32_t k = 0; batch && k < count; ++k)
    {
        const b2Proxy* proxy = GetProxy(proxyIds[k]);
        // The single pass needs at least two valid proxies with the same non-null owner and no id
        // twice. The first id that breaks this ends the check, and the removals are then done one
        // by one.
        batch = proxy && proxy->owner && (k == 0 || proxy->owner == owner) && !going[proxyIds[k]];
        if (batch)
        {
            owner = proxy->owner;
            going[proxyIds[k]] = true;
        }
    }
    if (!batch)
    {
        for (int32_t k = 0; k < count; ++k)
            DestroyProxy(proxyIds[k]);
        return;
    }

    // The y array as it was, and the places of the going proxies' bounds in it, in their order.
    const int32_t boundCount = 2 * m_proxyCount;
    b2Bound before[2 * b2_maxProxies];
    std::memcpy(before, m_bounds[1], boundCount * sizeof(b2Bound));
    int32_t places[2 * b2_maxProxies];
    for (int32_t k = 0; k < count; ++k)
    {
        // Kept in the order of removal, two per proxy, so the first 2 * (k + 1) entries are the
        // bounds that would be gone once proxy k is removed.
        places[2 * k] = m_proxyPool[proxyIds[k]].lowerBounds[1];
        places[2 * k + 1] = m_proxyPool[proxyIds[k]].upperBounds[1];
    }

    for (int32_t axis = 0; axis < 2; ++axis)
    {
        b2Bound* bounds = m_bounds[axis];
        int32_t from = boundCount;
        for (int32_t k = 0; k < count; ++k)
        {
            const b2Proxy& proxy = m_proxyPool[proxyIds[k]];
            b2BoundValues& box = m_batchValues[proxyIds[k]];
            // The values must be saved before the pass below overwrites the bounds, since the
            // searches for lost pairs come after it.
            box.lowerValues[axis] = bounds[proxy.lowerBounds[axis]].value;
            box.upperValues[axis] = bounds[proxy.upperBounds[axis]].value;
            from = b2Min(from, static_cast<int32_t>(proxy.lowerBounds[axis]));
        }
        // Taking one proxy out lowers the stabbing count of each bound strictly between its
        // two by one: each kept bound loses the number of going proxies open around it.
        uint16_t open = 0;
        int32_t kept = from;
        for (int32_t index = from; index < boundCount; ++index)
        {
            b2Bound bound = bounds[index];
            if (going[bound.proxyId])
            {
                open = static_cast<uint16_t>(bound.IsLower() ? open + 1 : open - 1);
                continue;
            }
            // If a box from 2 to 9 goes and one from 4 to 7 stays, open is 1 at both kept bounds
            // and their counts drop from 2 and 1 to 1 and 0.
            bound.stabbingCount = static_cast<uint16_t>(bound.stabbingCount - open);
            b2Proxy& proxy = m_proxyPool[bound.proxyId];
            if (bound.IsLower())
                proxy.lowerBounds[axis] = static_cast<uint16_t>(kept);
            else
                proxy.upperBounds[axis] = static_cast<uint16_t>(kept);
            // kept never runs ahead of index, so compacting in place overwrites only entries
            // already read.
            bounds[kept++] = bound;
        }
    }
    m_proxyCount -= count;
    const int32_t keptCount = 2 * m_proxyCount;

    // Proxies of one owner never pair, so each query finds the same others as DestroyProxy's
    // with the owner's later proxies still in the arrays, and in the same order but for one
    // thing: a proxy whose lower y bound equals the box's comes with those starting inside the
    // box or with those reaching into it from below as the binary search for that value lands.
    // When a kept bound has that value, the search is made on the y array as DestroyProxy
    // would have left it.
    for (int32_t k = 0; k < count; ++k)
    {
        const uint16_t proxyId = proxyIds[k];
        const b2BoundValues& box = m_batchValues[proxyId];
        int32_t lowerQuery = BinarySearch(m_bounds[1], keptCount, box.lowerValues[1]);
        if (lowerQuery < keptCount && m_bounds[1][lowerQuery].value == box.lowerValues[1])
            lowerQuery = LandingWithout(before, boundCount, places, 2 * (k + 1), 2 * count, box.lowerValues[1]);
        // The upper place needs no such care: bounds equal to an upper value are all upper bounds,
        // and the search loop picks out only lower ones.
        CollectOverlaps(box, lowerQuery, BinarySearch(m_bounds[1], keptCount, box.upperValues[1]));
        RemovePairsAndRelease(proxyId);
    }
}

// Slides the proxy's bounds to their new places by swapping neighbours, so a small move costs
// little. Pairs are only buffered here and wait for Commit, which lets a caller move many proxies
// first. An invalid box leaves the old bounds in place.
void b2BroadPhase::MoveProxy(int32_t proxyId, const b2AABB& aabb)
{
    if (proxyId == b2_nullProxy || b2_maxProxies <= proxyId || proxyId < 0)
        return;
    if (!aabb.IsValid())
        return;

    int32_t boundCount = 2 * m_proxyCount;
    b2Proxy* proxy = m_proxyPool + proxyId;

    // Old and new values are both taken before any bound changes: new ones decide which pairs
    // begin, old ones which pairs had existed.
    b2BoundValues newValues;
    ComputeBounds(newValues.lowerValues, newValues.upperValues, aabb);

    b2BoundValues oldValues;
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        oldValues.lowerValues[axis] = m_bounds[axis][proxy->lowerBounds[axis]].value;
        oldValues.upperValues[axis] = m_bounds[axis][proxy->upperBounds[axis]].value;
    }

    for (int32_t axis = 0; axis < 2; ++axis)
    {
        b2Bound* bounds = m_bounds[axis];

        int32_t lowerIndex = proxy->lowerBounds[axis];
        int32_t upperIndex = proxy->upperBounds[axis];

        uint16_t lowerValue = newValues.lowerValues[axis];
        uint16_t upperValue = newValues.upperValues[axis];

        int32_t deltaLower = lowerValue - bounds[lowerIndex].value;
        int32_t deltaUpper = upperValue - bounds[upperIndex].value;

        bounds[lowerIndex].value = lowerValue;
        bounds[upperIndex].value = upperValue;

        // Growing adds pairs.
        if (deltaLower < 0)
        {
            int32_t index = lowerIndex;
            while (index > 0 && lowerValue < bounds[index - 1].value)
            {
                b2Bound* bound = bounds + index;
                b2Bound* prevBound = bound - 1;
                int32_t prevProxyId = prevBound->proxyId;
                b2Proxy* prevProxy = m_proxyPool + prevBound->proxyId;

                // The neighbour ends up inside the moving box, so one more box is open after it.
                ++prevBound->stabbingCount;

                if (prevBound->IsUpper())
                {
                    // Passing an upper bound starts an overlap on this axis only, so the new
                    // values are tested on both. A diagonal move can buffer the same pair once per
                    // axis.
                    if (MayPair(*proxy, *prevProxy) && TestOverlap(newValues, *prevProxy))
                        m_pairManager.AddBufferedPair(proxyId, prevProxyId);
                    ++prevProxy->upperBounds[axis];
                    // The lower bound now comes before the other box's end, so that box is open
                    // there too: counts of 0 for the neighbour and 1 for this bound become 1 and
                    // 2.
                    ++bound->stabbingCount;
                }
                else
                {
                    ++prevProxy->lowerBounds[axis];
                    --bound->stabbingCount;
                }

                --proxy->lowerBounds[axis];
                b2Bound tmp = *bound;
                *bound = *prevBound;
                *prevBound = tmp;
                --index;
            }
        }

        if (deltaUpper > 0)
        {
            int32_t index = upperIndex;
            // Sorted order lets the walk stop at the first larger value. An equal one is passed,
            // but it can only be another upper bound and so starts no pair.
            while (index < boundCount - 1 && bounds[index + 1].value <= upperValue)
            {
                b2Bound* bound = bounds + index;
                b2Bound* nextBound = bound + 1;
                int32_t nextProxyId = nextBound->proxyId;
                b2Proxy* nextProxy = m_proxyPool + nextProxyId;

                ++nextBound->stabbingCount;

                if (nextBound->IsLower())
                {
                    if (MayPair(*proxy, *nextProxy) && TestOverlap(newValues, *nextProxy))
                        m_pairManager.AddBufferedPair(proxyId, nextProxyId);
                    --nextProxy->lowerBounds[axis];
                    ++bound->stabbingCount;
                }
                else
                {
                    --nextProxy->upperBounds[axis];
                    --bound->stabbingCount;
                }

                ++proxy->upperBounds[axis];
                b2Bound tmp = *bound;
                *bound = *nextBound;
                *nextBound = tmp;
                ++index;
            }
        }

        // Shrinking removes pairs.
        if (deltaLower > 0)
        {
            int32_t index = lowerIndex;
            while (index < boundCount - 1 && bounds[index + 1].value <= lowerValue)
            {
                b2Bound* bound = bounds + index;
                b2Bound* nextBound = bound + 1;
                int32_t nextProxyId = nextBound->proxyId;
                b2Proxy* nextProxy = m_proxyPool + nextProxyId;

                --nextBound->stabbingCount;

                if (nextBound->IsUpper())
                {
                    // Here the boxes have come apart on this axis, so a pair existed only if the
                    // old values overlapped on both. A pair therefore cannot be both added and
                    // removed in one move.
                    if (MayPair(*proxy, *nextProxy) && TestOverlap(oldValues, *nextProxy))
                        m_pairManager.RemoveBufferedPair(proxyId, nextProxyId);
                    --nextProxy->upperBounds[axis];
                    --bound->stabbingCount;
                }
                else
                {
                    --nextProxy->lowerBounds[axis];
                    ++bound->stabbingCount;
                }

                ++proxy->lowerBounds[axis];
                b2Bound tmp = *bound;
                *bound = *nextBound;
                *nextBound = tmp;
                ++index;
            }
        }

        // The lower bound already has its final place and a smaller value, so this walk stops
        // before reaching it.
        if (deltaUpper < 0)
        {
            int32_t index = upperIndex;
            while (index > 0 && upperValue < bounds[index - 1].value)
            {
                b2Bound* bound = bounds + index;
                b2Bound* prevBound = bound - 1;
                int32_t prevProxyId = prevBound->proxyId;
                b2Proxy* prevProxy = m_proxyPool + prevProxyId;

                --prevBound->stabbingCount;

                if (prevBound->IsLower())
                {
                    if (MayPair(*proxy, *prevProxy) && TestOverlap(oldValues, *prevProxy))
                        m_pairManager.RemoveBufferedPair(proxyId, prevProxyId);
                    ++prevProxy->lowerBounds[axis];
                    --bound->stabbingCount;
                }
                else
                {
                    ++prevProxy->upperBounds[axis];
                    ++bound->stabbingCount;
                }

                --proxy->upperBounds[axis];
                b2Bound tmp = *bound;
                *bound = *prevBound;
                *prevBound = tmp;
                --index;
            }
        }
    }
}

// Must follow a round of MoveProxy calls for their buffered pairs to take effect.
void b2BroadPhase::Commit()
{
    m_pairManager.Commit();
}

// Writes the user data of at most maxCount overlapping proxies and returns how many were written;
// further matches are dropped without notice. The test uses the quantized, outward-rounded values,
// so a box that only comes close may be reported too.
int32_t b2BroadPhase::Query(const b2AABB& aabb, void** userData, int32_t maxCount)
{
    b2BoundValues box;
    ComputeBounds(box.lowerValues, box.upperValues, aabb);
    CollectOverlaps(box, 2 * m_proxyCount);

    int32_t count = 0;
    for (int32_t i = 0; i < m_queryResultCount && count < maxCount; ++i, ++count)
        userData[i] = m_proxyPool[m_queryResults[i]].userData;

    m_queryResultCount = 0;
    IncrementTimeStamp();
    return count;
}
