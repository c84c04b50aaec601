#pragma once
// The set of broad-phase proxy pairs whose boxes overlap. The broad phase reports pairs that
// start or stop overlapping; the reports are buffered and, on Commit, the pair callback hears
// of each pair that really appeared (PairAdded, whose answer is kept with the pair) or really
// disappeared (PairRemoved). Fixed storage: 4096 pairs in a 4096-bucket hash table. A full
// table raises the process-wide pair-overflow flag and drops the new pair. Commit logs and
// skips a buffered pair it cannot find and a pair the callback refuses.
// Lives inside b2BroadPhase; main thread only.

#include <cstdint>

#include "vosk/physics/common/b2settings.h"

class b2BroadPhase;

const int32_t b2_tableCapacity = b2_maxPairs;
const int32_t b2_tableMask = b2_tableCapacity - 1;

struct b2Pair
{
    enum
    {
        e_pairBuffered = 0x0001,
        e_pairRemoved = 0x0002,
        e_pairFinal = 0x0004
    };

    void SetBuffered() { status |= e_pairBuffered; }
    void ClearBuffered() { status &= ~e_pairBuffered; }
    bool IsBuffered() const { return (status & e_pairBuffered) == e_pairBuffered; }

    void SetRemoved() { status |= e_pairRemoved; }
    void ClearRemoved() { status &= ~e_pairRemoved; }
    bool IsRemoved() const { return (status & e_pairRemoved) == e_pairRemoved; }

    void SetFinal() { status |= e_pairFinal; }
    bool IsFinal() const { return (status & e_pairFinal) == e_pairFinal; }

    void* userData;
    uint16_t proxyId1;
    uint16_t proxyId2;
    uint16_t next;
    uint16_t status;
};

struct b2BufferedPair
{
    uint16_t proxyId1;
    uint16_t proxyId2;
    uint16_t pairIndex;  // where the pair was when buffered; Commit checks it still is
};

// Told of committed pair changes; the answer of PairAdded is the pair's user data.
class b2PairCallback
{
public:
    virtual ~b2PairCallback() {}
    // proxyUserData are the proxies' user data (the shapes); none refuses the pair.
    virtual void* PairAdded(void* proxyUserData1, void* proxyUserData2) = 0;
    virtual void PairRemoved(void* proxyUserData1, void* proxyUserData2, void* pairUserData) = 0;
};

class b2PairManager
{
public:
    b2PairManager();

    void Initialize(b2BroadPhase* broadPhase, b2PairCallback* callback);

    // The broad phase reports that two proxies started or stopped overlapping.
    void AddBufferedPair(int32_t proxyId1, int32_t proxyId2);
    void RemoveBufferedPair(int32_t proxyId1, int32_t proxyId2);

    // Tells the callback about the buffered changes and empties the buffer.
    void Commit();

    // The pair of the two ids in either order, or none.
    b2Pair* Find(int32_t proxyId1, int32_t proxyId2);
    // The existing or a new pair, or none when the table is full.
    b2Pair* AddPair(int32_t proxyId1, int32_t proxyId2);
    // Frees the pair and returns its user data; none when there is no such pair.
    void* RemovePair(int32_t proxyId1, int32_t proxyId2);

    static uint32_t Hash(uint32_t proxyId1, uint32_t proxyId2);

    int32_t GetPairCount() const { return m_pairCount; }
    int32_t GetPairBufferCount() const { return m_pairBufferCount; }

private:
    b2Pair* Find(int32_t proxyId1, int32_t proxyId2, uint32_t hashValue);

public:
    b2BroadPhase* m_broadPhase;
    b2PairCallback* m_callback;
    b2Pair m_pairs[b2_maxPairs];
    uint16_t m_freePair;
    int32_t m_pairCount;

    b2BufferedPair m_pairBuffer[b2_maxPairs];
    int32_t m_pairBufferCount;

    uint16_t m_hashTable[b2_tableCapacity];
};
