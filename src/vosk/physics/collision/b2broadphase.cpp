#include "vosk/physics/collision/b2broadphase.h"

#include <cstring>

namespace {

// Index of a bound with this value, or where one would be inserted (before an equal one).
int32_t BinarySearch(const b2Bound* bounds, int32_t count, uint16_t value)
{
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high)
    {
        int32_t mid = (low + high) >> 1;
        if (bounds[mid].value > value)
            high = mid - 1;
        else if (bounds[mid].value < value)
            low = mid + 1;
        else
            return mid;
    }
    return low;
}

}  // namespace

b2BroadPhase::b2BroadPhase(const b2AABB& worldAABB, b2PairCallback* callback)
{
    m_pairManager.Initialize(this, callback);

    m_worldAABB = worldAABB;
    m_proxyCount = 0;

    b2Vec2 d = worldAABB.maxVertex - worldAABB.minVertex;
    m_quantizationFactor.x = static_cast<float>(0xFFFF) / d.x;
    m_quantizationFactor.y = static_cast<float>(0xFFFF) / d.y;

    for (uint16_t i = 0; i < b2_maxProxies - 1; ++i)
    {
        m_proxyPool[i].SetNext(static_cast<uint16_t>(i + 1));
        m_proxyPool[i].timeStamp = 0;
        m_proxyPool[i].overlapCount = b2_invalid;
        m_proxyPool[i].userData = nullptr;
        m_proxyPool[i].lowerBounds[1] = b2_invalid;
        m_proxyPool[i].upperBounds[0] = b2_invalid;
        m_proxyPool[i].upperBounds[1] = b2_invalid;
    }
    b2Proxy& last = m_proxyPool[b2_maxProxies - 1];
    last.SetNext(b2_nullProxy);
    last.timeStamp = 0;
    last.overlapCount = b2_invalid;
    last.userData = nullptr;
    last.lowerBounds[1] = b2_invalid;
    last.upperBounds[0] = b2_invalid;
    last.upperBounds[1] = b2_invalid;
    m_freeProxy = 0;

    std::memset(m_bounds, 0, sizeof(m_bounds));
    std::memset(m_queryResults, 0, sizeof(m_queryResults));
    m_timeStamp = 1;
    m_queryResultCount = 0;
}

bool b2BroadPhase::InRange(const b2AABB& aabb) const
{
    b2Vec2 d = b2Max(m_worldAABB.minVertex - aabb.maxVertex, aabb.minVertex - m_worldAABB.maxVertex);
    return b2Max(d.x, d.y) < 0.0f;
}

b2Proxy* b2BroadPhase::GetProxy(int32_t proxyId)
{
    if (proxyId < 0 || proxyId >= b2_maxProxies || !m_proxyPool[proxyId].IsValid())
        return nullptr;
    return m_proxyPool + proxyId;
}

void b2BroadPhase::ComputeBounds(uint16_t* lowerValues, uint16_t* upperValues, const b2AABB& aabb) const
{
    b2Vec2 minVertex = b2Clamp(aabb.minVertex, m_worldAABB.minVertex, m_worldAABB.maxVertex);
    b2Vec2 maxVertex = b2Clamp(aabb.maxVertex, m_worldAABB.minVertex, m_worldAABB.maxVertex);

    // Lower values even, upper values odd: a lower never equals an upper, and touching
    // boxes overlap.
    lowerValues[0] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.x * (minVertex.x - m_worldAABB.minVertex.x)) & 0xFFFE);
    upperValues[0] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.x * (maxVertex.x - m_worldAABB.minVertex.x)) | 1);
    lowerValues[1] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.y * (minVertex.y - m_worldAABB.minVertex.y)) & 0xFFFE);
    upperValues[1] = static_cast<uint16_t>(
        static_cast<uint16_t>(m_quantizationFactor.y * (maxVertex.y - m_worldAABB.minVertex.y)) | 1);
}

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

void b2BroadPhase::IncrementOverlapCount(int32_t proxyId)
{
    b2Proxy* proxy = m_proxyPool + proxyId;
    if (proxy->timeStamp < m_timeStamp)
    {
        proxy->timeStamp = m_timeStamp;
        proxy->overlapCount = 1;
    }
    else
    {
        proxy->overlapCount = 2;
        m_queryResults[m_queryResultCount] = static_cast<uint16_t>(proxyId);
        ++m_queryResultCount;
    }
}

void b2BroadPhase::IncrementTimeStamp()
{
    if (m_timeStamp == 0xFFFF)
    {
        for (int32_t i = 0; i < b2_maxProxies; ++i)
            m_proxyPool[i].timeStamp = 0;
        m_timeStamp = 1;
    }
    else
    {
        ++m_timeStamp;
    }
}

void b2BroadPhase::Query(int32_t* lowerQueryOut, int32_t* upperQueryOut, uint16_t lowerValue, uint16_t upperValue,
                         b2Bound* bounds, int32_t boundCount, int32_t axis)
{
    int32_t lowerQuery = BinarySearch(bounds, boundCount, lowerValue);
    int32_t upperQuery = BinarySearch(bounds, boundCount, upperValue);

    // Boxes starting inside the query interval.
    for (int32_t j = lowerQuery; j < upperQuery; ++j)
    {
        if (bounds[j].IsLower())
            IncrementOverlapCount(bounds[j].proxyId);
    }

    // Boxes starting before the interval and reaching into it.
    if (lowerQuery > 0)
    {
        int32_t i = lowerQuery - 1;
        int32_t s = bounds[i].stabbingCount;
        while (s > 0 && i >= 0)
        {
            if (bounds[i].IsLower())
            {
                b2Proxy* proxy = m_proxyPool + bounds[i].proxyId;
                if (lowerQuery <= proxy->upperBounds[axis])
                {
                    IncrementOverlapCount(bounds[i].proxyId);
                    --s;
                }
            }
            --i;
        }
    }

    *lowerQueryOut = lowerQuery;
    *upperQueryOut = upperQuery;
}

uint16_t b2BroadPhase::CreateProxy(const b2AABB& aabb, void* userData)
{
    uint16_t proxyId = m_freeProxy;
    if (proxyId == b2_nullProxy)
    {
        // Every proxy is in use: the shape gets none (its body freezes) and the game
        // shows its overload message.
        b2SetPairOverflow(true);
        return b2_nullProxy;
    }

    b2Proxy* proxy = m_proxyPool + proxyId;
    m_freeProxy = proxy->GetNext();
    proxy->overlapCount = 0;
    proxy->userData = userData;

    int32_t boundCount = 2 * m_proxyCount;

    uint16_t lowerValues[2], upperValues[2];
    ComputeBounds(lowerValues, upperValues, aabb);

    for (int32_t axis = 0; axis < 2; ++axis)
    {
        b2Bound* bounds = m_bounds[axis];
        int32_t lowerIndex, upperIndex;
        Query(&lowerIndex, &upperIndex, lowerValues[axis], upperValues[axis], bounds, boundCount, axis);

        std::memmove(bounds + upperIndex + 2, bounds + upperIndex, (boundCount - upperIndex) * sizeof(b2Bound));
        std::memmove(bounds + lowerIndex + 1, bounds + lowerIndex, (upperIndex - lowerIndex) * sizeof(b2Bound));

        ++upperIndex;

        bounds[lowerIndex].value = lowerValues[axis];
        bounds[lowerIndex].proxyId = proxyId;
        bounds[upperIndex].value = upperValues[axis];
        bounds[upperIndex].proxyId = proxyId;

        bounds[lowerIndex].stabbingCount = lowerIndex == 0 ? 0 : bounds[lowerIndex - 1].stabbingCount;
        bounds[upperIndex].stabbingCount = bounds[upperIndex - 1].stabbingCount;

        for (int32_t index = lowerIndex; index < upperIndex; ++index)
            ++bounds[index].stabbingCount;

        for (int32_t index = lowerIndex; index < boundCount + 2; ++index)
        {
            b2Proxy* p = m_proxyPool + bounds[index].proxyId;
            if (bounds[index].IsLower())
                p->lowerBounds[axis] = static_cast<uint16_t>(index);
            else
                p->upperBounds[axis] = static_cast<uint16_t>(index);
        }
    }

    ++m_proxyCount;

    for (int32_t i = 0; i < m_queryResultCount; ++i)
        m_pairManager.AddBufferedPair(proxyId, m_queryResults[i]);

    m_pairManager.Commit();

    m_queryResultCount = 0;
    IncrementTimeStamp();

    return proxyId;
}

void b2BroadPhase::DestroyProxy(int32_t proxyId)
{
    b2Proxy* proxy = GetProxy(proxyId);
    if (!proxy)
        return;

    int32_t boundCount = 2 * m_proxyCount;

    for (int32_t axis = 0; axis < 2; ++axis)
    {
        b2Bound* bounds = m_bounds[axis];

        int32_t lowerIndex = proxy->lowerBounds[axis];
        int32_t upperIndex = proxy->upperBounds[axis];
        uint16_t lowerValue = bounds[lowerIndex].value;
        uint16_t upperValue = bounds[upperIndex].value;

        std::memmove(bounds + lowerIndex, bounds + lowerIndex + 1, (upperIndex - lowerIndex - 1) * sizeof(b2Bound));
        std::memmove(bounds + upperIndex - 1, bounds + upperIndex + 1, (boundCount - upperIndex - 1) * sizeof(b2Bound));

        for (int32_t index = lowerIndex; index < boundCount - 2; ++index)
        {
            b2Proxy* p = m_proxyPool + bounds[index].proxyId;
            if (bounds[index].IsLower())
                p->lowerBounds[axis] = static_cast<uint16_t>(index);
            else
                p->upperBounds[axis] = static_cast<uint16_t>(index);
        }

        for (int32_t index = lowerIndex; index < upperIndex - 1; ++index)
            --bounds[index].stabbingCount;

        int32_t ignored1, ignored2;
        Query(&ignored1, &ignored2, lowerValue, upperValue, bounds, boundCount - 2, axis);
    }

    for (int32_t i = 0; i < m_queryResultCount; ++i)
        m_pairManager.RemoveBufferedPair(proxyId, m_queryResults[i]);

    m_pairManager.Commit();

    m_queryResultCount = 0;
    IncrementTimeStamp();

    proxy->userData = nullptr;
    proxy->overlapCount = b2_invalid;
    proxy->lowerBounds[0] = b2_invalid;
    proxy->lowerBounds[1] = b2_invalid;
    proxy->upperBounds[0] = b2_invalid;
    proxy->upperBounds[1] = b2_invalid;

    proxy->SetNext(m_freeProxy);
    m_freeProxy = static_cast<uint16_t>(proxyId);
    --m_proxyCount;
}

void b2BroadPhase::MoveProxy(int32_t proxyId, const b2AABB& aabb)
{
    if (proxyId == b2_nullProxy || b2_maxProxies <= proxyId || proxyId < 0)
        return;
    if (!aabb.IsValid())
        return;

    int32_t boundCount = 2 * m_proxyCount;
    b2Proxy* proxy = m_proxyPool + proxyId;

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

                ++prevBound->stabbingCount;

                if (prevBound->IsUpper())
                {
                    if (TestOverlap(newValues, *prevProxy))
                        m_pairManager.AddBufferedPair(proxyId, prevProxyId);
                    ++prevProxy->upperBounds[axis];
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
            while (index < boundCount - 1 && bounds[index + 1].value <= upperValue)
            {
                b2Bound* bound = bounds + index;
                b2Bound* nextBound = bound + 1;
                int32_t nextProxyId = nextBound->proxyId;
                b2Proxy* nextProxy = m_proxyPool + nextProxyId;

                ++nextBound->stabbingCount;

                if (nextBound->IsLower())
                {
                    if (TestOverlap(newValues, *nextProxy))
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
                    if (TestOverlap(oldValues, *nextProxy))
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
                    if (TestOverlap(oldValues, *prevProxy))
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

void b2BroadPhase::Commit()
{
    m_pairManager.Commit();
}

int32_t b2BroadPhase::Query(const b2AABB& aabb, void** userData, int32_t maxCount)
{
    uint16_t lowerValues[2], upperValues[2];
    ComputeBounds(lowerValues, upperValues, aabb);

    int32_t lowerIndex, upperIndex;
    Query(&lowerIndex, &upperIndex, lowerValues[0], upperValues[0], m_bounds[0], 2 * m_proxyCount, 0);
    Query(&lowerIndex, &upperIndex, lowerValues[1], upperValues[1], m_bounds[1], 2 * m_proxyCount, 1);

    int32_t count = 0;
    for (int32_t i = 0; i < m_queryResultCount && count < maxCount; ++i, ++count)
        userData[i] = m_proxyPool[m_queryResults[i]].userData;

    m_queryResultCount = 0;
    IncrementTimeStamp();
    return count;
}
