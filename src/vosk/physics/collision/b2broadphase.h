#pragma once
// Sort-and-sweep broad phase over a fixed pool of 512 proxies. Each proxy's box is clamped
// into the world box and quantised to 16-bit bounds (lower even, upper odd); per axis all
// bounds sit in one sorted array whose stabbing counts let queries find boxes that start
// before the query interval. Creating, moving and destroying proxies report pairs that start
// or stop overlapping to the embedded pair manager, which buffers them until Commit.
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
    uint16_t CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int32_t proxyId);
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
    void Query(int32_t* lowerIndex, int32_t* upperIndex, uint16_t lowerValue, uint16_t upperValue,
               b2Bound* bounds, int32_t boundCount, int32_t axis);
    void IncrementOverlapCount(int32_t proxyId);

public:
    b2PairManager m_pairManager;

    b2Proxy m_proxyPool[b2_maxProxies];
    uint16_t m_freeProxy;

    b2Bound m_bounds[2][2 * b2_maxProxies];

    uint16_t m_queryResults[b2_maxProxies];
    int32_t m_queryResultCount;

    b2AABB m_worldAABB;
    b2Vec2 m_quantizationFactor;
    int32_t m_proxyCount;
    uint16_t m_timeStamp;
};
