#pragma once
// Sort-and-sweep broad phase over a fixed pool of 512 proxies. Each proxy's box is clamped
// into the world box and quantised to 16-bit bounds (lower even, upper odd); per axis all
// bounds sit in one sorted array whose stabbing counts let queries find boxes that start
// before the query interval. Creating, moving and destroying proxies report pairs that start
// or stop overlapping to the embedded pair manager, which buffers them until Commit.
// Overlaps are found along the y axis and checked in x: every query reports in the order of
// the y array (boxes starting inside the interval upward, then boxes reaching into it from
// below, downward), and that order decides the order of new pairs and so of contacts.
// Refuses: a 513th proxy (null proxy, pair-overflow flag raised); moves of the null id or of
// invalid boxes. Callers test InRange before creating or moving a proxy. Main thread only.

#include <cstdint>

#include "vosk/physics/collision/b2pairmanager.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"

const uint16_t b2_invalid = 0xFFFF;

struct b2BoundValues
{
    uint16_t lowerValues[2];
    uint16_t upperValues[2];
};

struct b2Bound
{
    bool IsLower() const { return (value & 1) == 0; }
    bool IsUpper() const { return (value & 1) == 1; }

    uint16_t value;
    uint16_t proxyId;
    uint16_t stabbingCount;
};

struct b2Proxy
{
    // While the proxy is free its axis-0 lower bound holds the next free proxy.
    uint16_t GetNext() const { return lowerBounds[0]; }
    void SetNext(uint16_t next) { lowerBounds[0] = next; }
    bool IsValid() const { return overlapCount != b2_invalid; }

    uint16_t lowerBounds[2];
    uint16_t upperBounds[2];
    uint16_t overlapCount;
    uint16_t timeStamp;
    void* userData;
    // Proxies of one owner (a body's shapes) never make pairs; none for a proxy on its own.
    const void* owner;
};

class b2BroadPhase
{
public:
    b2BroadPhase(const b2AABB& worldAABB, b2PairCallback* callback);
    b2BroadPhase(const b2BroadPhase&) = delete;
    b2BroadPhase& operator=(const b2BroadPhase&) = delete;

    // True when the box overlaps the world box with positive extent.
    bool InRange(const b2AABB& aabb) const;

    // The new proxy's id, or b2_nullProxy (pair overflow raised) when all 512 are in use.
    // Proxies sharing a non-null owner are never paired (neither reported nor stored).
    uint16_t CreateProxy(const b2AABB& aabb, void* userData, const void* owner = nullptr);
    // The same as CreateProxy for each box in turn (the same ids, bounds and pairs, the pair
    // callback told of them in the same order), with the bound arrays walked once for all.
    void CreateProxies(int32_t count, const b2AABB* aabbs, void* const* userData, uint16_t* proxyIds,
                       const void* owner = nullptr);
    void DestroyProxy(int32_t proxyId);
    // The same as DestroyProxy for each id in turn (the same pairs removed, the pair callback
    // told in the same order, the same free list); when they are distinct valid proxies of one
    // non-null owner (a body's shapes), the bound arrays are closed up in one pass for all.
    void DestroyProxies(const uint16_t* proxyIds, int32_t count);
    void MoveProxy(int32_t proxyId, const b2AABB& aabb);

    void Commit();

    // None for b2_nullProxy, out-of-range ids and free proxies.
    b2Proxy* GetProxy(int32_t proxyId);

    // User data of proxies whose boxes overlap the box, at most maxCount, in discovery order.
    int32_t Query(const b2AABB& aabb, void** userData, int32_t maxCount);

    void ComputeBounds(uint16_t* lowerValues, uint16_t* upperValues, const b2AABB& aabb) const;
    bool TestOverlap(const b2Proxy& p1, const b2Proxy& p2) const;
    bool TestOverlap(const b2BoundValues& b, const b2Proxy& p) const;

    int32_t GetProxyCount() const { return m_proxyCount; }
    uint16_t GetTimeStamp() const { return m_timeStamp; }
    const b2Bound* GetBounds(int32_t axis) const { return m_bounds[axis]; }
    const b2Vec2& GetQuantizationFactor() const { return m_quantizationFactor; }

    // Advances the query stamp; at 0xFFFF every proxy's stamp restarts.
    void IncrementTimeStamp();

private:
    // Into m_queryResults: the proxies overlapping a box whose y bounds would go into the y
    // array at lowerQuery and upperQuery, in y-array order (see above). reaches(id, index)
    // tells whether the proxy's y interval ends at or after that index of the y array,
    // overlapsX(id) whether its x interval meets the box's.
    template <typename Reaches, typename OverlapsX>
    void CollectOverlaps(int32_t lowerQuery, int32_t upperQuery, Reaches reaches, OverlapsX overlapsX);
    // Finds the overlaps using the proxies' bound indices (which must be current).
    void CollectOverlaps(const b2BoundValues& box, int32_t boundCount);
    // The same with the places of the box's y bounds given.
    void CollectOverlaps(const b2BoundValues& box, int32_t lowerQuery, int32_t upperQuery);
    // Opens a gap for the proxy's two bounds at these places (found by binary search) and
    // fills it; the bound indices kept in the proxies are not updated, nor, without
    // countStabbing, the stabbing counts.
    void InsertBounds(int32_t axis, int32_t lowerIndex, int32_t upperIndex, uint16_t lowerValue, uint16_t upperValue,
                      uint16_t proxyId, int32_t boundCount, bool countStabbing);
    // Writes the bound indices into the proxies from this place of the axis on; with
    // countStabbing the stabbing counts too, counted afresh from the one before that place (a
    // bound's count is the number of proxies with lower <= index < upper: each lower bound
    // adds one, each upper bound takes one away).
    template <bool countStabbing>
    void UpdateBoundIndices(int32_t axis, int32_t from, int32_t boundCount);
    // The end of destroying a proxy whose bounds are gone: removes its pairs with the proxies
    // in m_queryResults, commits, clears the proxy and puts it first on the free list.
    void RemovePairsAndRelease(uint16_t proxyId);

public:
    b2PairManager m_pairManager;

    b2Proxy m_proxyPool[b2_maxProxies];
    uint16_t m_freeProxy;

    b2Bound m_bounds[2][2 * b2_maxProxies];

    uint16_t m_queryResults[b2_maxProxies];
    int32_t m_queryResultCount;

    // CreateProxies: every listed proxy's bound values, and the new pairs found for each
    // new proxy (more than the pair table can hold would overflow it anyway). DestroyProxies:
    // the bound values of the proxies going.
    b2BoundValues m_batchValues[b2_maxProxies];
    uint16_t m_batchPairs[b2_maxPairs];

    b2AABB m_worldAABB;
    b2Vec2 m_quantizationFactor;
    int32_t m_proxyCount;
    uint16_t m_timeStamp;
};
