/*
 * Keeps the set of overlapping proxy pairs in a hash table whose chains and free list are array
 * indices into a fixed pool. Additions and removals during broad-phase work only set flags and
 * queue each pair once. Commit then compares the flags, tells the callback about the net change,
 * and frees the removed pairs in a second pass. Initialize must come before Commit, which reads
 * the proxies' user data through the broad phase.
 */
#include "vosk/physics/collision/b2pairmanager.h"

#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/tasks/log.h"

namespace {

// Puts the smaller id first, so (7, 3) and (3, 7) reach the same hash slot and match the same
// stored pair.
inline void OrderIds(int32_t& id1, int32_t& id2)
{
    if (id1 > id2)
    {
        int32_t tmp = id1;
        id1 = id2;
        id2 = tmp;
    }
}

const char* const s_sourcePath = "vosk/physics/collision/b2pairmanager.cpp";

// Commit met a broken broad-phase state; the entry is skipped.
void LogCommitFault(const char* head, int line, const char* reason)
{
    vosk::CLog* log = vosk::CLog::GetSingleton();
    log->Debug() << head << s_sourcePath << " at line " << line << std::endl;
    log->Debug() << reason << std::endl;
}

}  // namespace

b2PairManager::b2PairManager()
{
    m_broadPhase = nullptr;
    m_callback = nullptr;
    for (int32_t i = 0; i < b2_tableCapacity; ++i)
        m_hashTable[i] = b2_nullPair;
    for (int32_t i = 0; i < b2_maxPairs; ++i)
    {
        m_pairs[i].userData = nullptr;
        m_pairs[i].proxyId1 = b2_nullProxy;
        m_pairs[i].proxyId2 = b2_nullProxy;
        m_pairs[i].status = 0;
        // Unused pairs form the free list through the same link that chains used pairs in the
        // table. The last link is then overwritten to end the list.
        m_pairs[i].next = static_cast<uint16_t>(i + 1);
    }
    m_pairs[b2_maxPairs - 1].next = b2_nullPair;
    for (int32_t i = 0; i < b2_maxPairs; ++i)
    {
        m_pairBuffer[i].proxyId1 = b2_nullProxy;
        m_pairBuffer[i].proxyId2 = b2_nullProxy;
        m_pairBuffer[i].pairIndex = 0;
    }
    m_freePair = 0;
    m_pairCount = 0;
    m_pairBufferCount = 0;
}

void b2PairManager::Initialize(b2BroadPhase* broadPhase, b2PairCallback* callback)
{
    m_broadPhase = broadPhase;
    m_callback = callback;
}

uint32_t b2PairManager::Hash(uint32_t proxyId1, uint32_t proxyId2)
{
    // Both ids must fit in 16 bits and already be in order, since swapped ids make a different
    // key. The result spans 32 bits, and callers mask it down to a table slot.
    uint32_t key = (proxyId2 << 16) | proxyId1;
    key = ~key + (key << 15);
    key = key ^ (key >> 12);
    key = key + (key << 2);
    key = key ^ (key >> 4);
    key = key * 2057;
    key = key ^ (key >> 16);
    return key;
}

// Expects ordered ids and a masked hash; with ids in the wrong order an existing pair would not be
// found.
b2Pair* b2PairManager::Find(int32_t proxyId1, int32_t proxyId2, uint32_t hash)
{
    int32_t index = m_hashTable[hash];
    while (index != b2_nullPair && !(m_pairs[index].proxyId1 == proxyId1 && m_pairs[index].proxyId2 == proxyId2))
        index = m_pairs[index].next;
    if (index == b2_nullPair)
        return nullptr;
    return m_pairs + index;
}

b2Pair* b2PairManager::Find(int32_t proxyId1, int32_t proxyId2)
{
    OrderIds(proxyId1, proxyId2);
    uint32_t hash = Hash(proxyId1, proxyId2) & b2_tableMask;
    return Find(proxyId1, proxyId2, hash);
}

b2Pair* b2PairManager::AddPair(int32_t proxyId1, int32_t proxyId2)
{
    OrderIds(proxyId1, proxyId2);
    uint32_t hash = Hash(proxyId1, proxyId2) & b2_tableMask;

    b2Pair* pair = Find(proxyId1, proxyId2, hash);
    // A pair that exists comes back with its status and user data untouched, so adding it again is
    // harmless.
    if (pair)
        return pair;
    if (m_pairCount >= b2_maxPairs || m_freePair == b2_nullPair)
        return nullptr;

    uint16_t pairIndex = m_freePair;
    pair = m_pairs + pairIndex;
    // Must be read before the link is reused below for the hash chain.
    m_freePair = pair->next;

    pair->proxyId1 = static_cast<uint16_t>(proxyId1);
    pair->proxyId2 = static_cast<uint16_t>(proxyId2);
    pair->status = 0;
    pair->userData = nullptr;
    pair->next = m_hashTable[hash];
    m_hashTable[hash] = pairIndex;
    ++m_pairCount;
    return pair;
}

void* b2PairManager::RemovePair(int32_t proxyId1, int32_t proxyId2)
{
    OrderIds(proxyId1, proxyId2);
    uint32_t hash = Hash(proxyId1, proxyId2) & b2_tableMask;

    // Points at the link that leads to the current pair, either the table slot or the previous
    // pair's next, so unlinking is the same for the first pair and for later ones.
    uint16_t* link = &m_hashTable[hash];
    while (*link != b2_nullPair)
    {
        uint16_t index = *link;
        b2Pair* pair = m_pairs + index;
        if (pair->proxyId1 == proxyId1 && pair->proxyId2 == proxyId2)
        {
            *link = pair->next;
            void* userData = pair->userData;
            pair->next = m_freePair;
            // Null ids make a buffered entry that still refers to this slot fail the comparison in
            // Commit.
            pair->proxyId1 = b2_nullProxy;
            pair->proxyId2 = b2_nullProxy;
            pair->userData = nullptr;
            pair->status = 0;
            m_freePair = index;
            --m_pairCount;
            return userData;
        }
        link = &pair->next;
    }
    return nullptr;
}

void b2PairManager::AddBufferedPair(int32_t proxyId1, int32_t proxyId2)
{
    b2Pair* pair = AddPair(proxyId1, proxyId2);
    if (!pair)
    {
        // The pair is not recorded; the raised flag is the only sign of it.
        b2SetPairOverflow(true);
        return;
    }
    // The flag limits a pair to one buffer entry, however often it is added and removed before the
    // next Commit.
    if (!pair->IsBuffered())
    {
        pair->SetBuffered();
        m_pairBuffer[m_pairBufferCount].proxyId1 = pair->proxyId1;
        m_pairBuffer[m_pairBufferCount].proxyId2 = pair->proxyId2;
        m_pairBuffer[m_pairBufferCount].pairIndex = static_cast<uint16_t>(pair - m_pairs);
        ++m_pairBufferCount;
    }
    // Cancels a removal queued since the last Commit. A final pair removed and added again in
    // between stays as it is, without a callback.
    pair->ClearRemoved();
}

void b2PairManager::RemoveBufferedPair(int32_t proxyId1, int32_t proxyId2)
{
    b2Pair* pair = Find(proxyId1, proxyId2);
    if (!pair)
        return;
    if (!pair->IsBuffered())
    {
        pair->SetBuffered();
        m_pairBuffer[m_pairBufferCount].proxyId1 = pair->proxyId1;
        m_pairBuffer[m_pairBufferCount].proxyId2 = pair->proxyId2;
        m_pairBuffer[m_pairBufferCount].pairIndex = static_cast<uint16_t>(pair - m_pairs);
        ++m_pairBufferCount;
    }
    // Only marks the pair. One that was added since the last Commit and never became final is
    // later freed without the callback hearing of it.
    pair->SetRemoved();
}

void b2PairManager::Commit()
{
    int32_t removeCount = 0;
    b2Proxy* proxies = m_broadPhase->m_proxyPool;

    for (int32_t i = 0; i < m_pairBufferCount; ++i)
    {
        // The pair where it was buffered, unless it went meanwhile (then a search).
        const b2BufferedPair& buffered = m_pairBuffer[i];
        b2Pair* pair = m_pairs + buffered.pairIndex;
        if (pair->proxyId1 != buffered.proxyId1 || pair->proxyId2 != buffered.proxyId2)
            pair = Find(buffered.proxyId1, buffered.proxyId2);
        if (!pair)
        {
            LogCommitFault("Crashing or ending up in a endless loop in ", 309, "Reason: Find() returned NULL");
            continue;
        }
        // Cleared before the outcome is decided, so a pair that stays can be queued again by later
        // changes.
        pair->ClearBuffered();

        b2Proxy* proxy1 = proxies + pair->proxyId1;
        b2Proxy* proxy2 = proxies + pair->proxyId2;

        if (pair->IsRemoved())
        {
            // A removal is reported only for pairs whose addition was reported and returned user
            // data.
            if (pair->IsFinal())
                m_callback->PairRemoved(proxy1->userData, proxy2->userData, pair->userData);
            // Removed pairs are gathered at the front of the same buffer. removeCount never passes
            // i, so entries not yet read are not overwritten.
            m_pairBuffer[removeCount].proxyId1 = pair->proxyId1;
            m_pairBuffer[removeCount].proxyId2 = pair->proxyId2;
            ++removeCount;
        }
        else if (!pair->IsFinal())
        {
            // The flag set on success keeps a lasting pair from being reported again. Without user
            // data the pair remains in the table but not final.
            pair->userData = m_callback->PairAdded(proxy1->userData, proxy2->userData);
            if (pair->userData)
                pair->SetFinal();
            else
                LogCommitFault("Crashing in b2PairManager::Commit()", 350, "Reason: PairAdded returned NULL");
        }
    }

    // Freeing waits until the walk is over, so this function does not alter pool slots or chains
    // while entries still refer to them.
    for (int32_t i = 0; i < removeCount; ++i)
        RemovePair(m_pairBuffer[i].proxyId1, m_pairBuffer[i].proxyId2);

    m_pairBufferCount = 0;
}
