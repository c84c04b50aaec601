/*
 * Hands out a fixed set of entries keyed by the body pairs together with the three counts. Find
 * compares the whole key, so a hit is an exact match, and Add recycles the entry with the smallest
 * lastUse. Both stamp the entry from the shared counter m_uses, which is what ranks entries by
 * recency. All arrays of an entry lie in one heap block that starts at pairs, so pairs is the
 * pointer to free.
 */
#include "vosk/physics/dynamics/b2solverordercache.h"

#include <cstring>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"

b2SolverOrderCache::b2SolverOrderCache() : m_uses(0)
{
    // Null pairs mark an entry as unused, and lastUse 0 lies below the first stamp, 1, so empty
    // entries are filled before a used one is recycled.
    std::memset(m_entries, 0, sizeof(m_entries));
}

b2SolverOrderCache::~b2SolverOrderCache()
{
    for (Entry& e : m_entries)
    {
        if (e.pairs)
            b2Free(e.pairs);
    }
}

b2SolverOrderCache::Entry* b2SolverOrderCache::Find(const int32_t* pairs, int32_t constraintCount, int32_t bodyCount,
                                                    int32_t jointCount)
{
    for (Entry& e : m_entries)
    {
        if (e.pairs && e.constraintCount == constraintCount && e.bodyCount == bodyCount && e.jointCount == jointCount &&
            std::memcmp(e.pairs, pairs, 2 * sizeof(int32_t) * static_cast<std::size_t>(constraintCount)) == 0)
        {
            e.lastUse = ++m_uses;
            return &e;
        }
    }
    return nullptr;
}

b2SolverOrderCache::Entry* b2SolverOrderCache::Add(const int32_t* pairs, int32_t constraintCount, int32_t bodyCount,
                                                   int32_t jointCount)
{
    Entry* e = m_entries;
    for (Entry& candidate : m_entries)
    {
        if (candidate.lastUse < e->lastUse)
            e = &candidate;
    }

    // Pairs, places, plan, phase starts and lanes: 2 + 1 + 2 + 1 + 2 + 4 ints per constraint,
    // and one more phase start.
    const int32_t needed = 12 * constraintCount + 1;
    // The old contents are dropped, not copied. Growing from 10 constraints (121 ints) to 11 (133
    // needed) allocates 242.
    if (e->capacity < needed)
    {
        if (e->pairs)
            b2Free(e->pairs);
        e->capacity = b2Max(needed, 2 * e->capacity);
        e->pairs = static_cast<int32_t*>(b2Alloc(sizeof(int32_t) * static_cast<std::size_t>(e->capacity)));
    }
    // For 10 constraints the arrays start at ints 20, 30, 50, 61, 71 and 81, and the last takes
    // 40, ending at 121.
    e->places = e->pairs + 2 * constraintCount;
    e->plan = e->places + constraintCount;
    e->phaseStarts = e->plan + 2 * constraintCount;
    e->laneSlots = e->phaseStarts + constraintCount + 1;
    e->laneLeads = e->laneSlots + constraintCount;
    e->laneJoints = e->laneLeads + constraintCount;
    // A recycled block still holds old plans and lanes; zeroing laneMode and planSweeps marks them
    // as not made yet.
    e->laneMode = 0;
    e->laneBatchCount = 0;
    e->laneLastLead = 0;
    e->constraintCount = constraintCount;
    e->jointCount = jointCount;
    e->bodyCount = bodyCount;
    e->planSweeps = 0;
    e->lastLead = -1;
    e->period = 0;
    e->lastUse = ++m_uses;
    std::memcpy(e->pairs, pairs, 2 * sizeof(int32_t) * static_cast<std::size_t>(constraintCount));
    return e;
}
