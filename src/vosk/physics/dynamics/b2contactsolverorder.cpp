// The contact solver's running order: constraints by colour (no two of a colour share a moving
// body), and the plan by which velocity sweeps overlap.

#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2solverscratch.h"

namespace {

int32_t* ZeroedInts(b2StackAllocator* allocator, int32_t count)
{
    int32_t* ints = b2AllocateScratch<int32_t>(allocator, count);
    for (int32_t i = 0; i < count; ++i)
        ints[i] = 0;
    return ints;
}

}  // namespace

// Colour order: each constraint takes the lowest colour after the latest colour of its moving
// bodies' earlier constraints (island order) that neither body has, among the first
// k_chainColours; where there is none, the lowest colour either body lacks; a body out of colours
// puts its constraint in a last group. Constraints go by colour, keeping island order within
// one: a colour's constraints share no moving body, so the chains of constraints that must run
// one after another are at most as long as there are colours.
//
// Taking a colour after the bodies' latest keeps each body meeting its constraints in island
// order wherever the chains are short enough, as in a stack: there a sweep passes each box's
// load down (or its support up) the whole stack, box after box, as island order does. The
// lowest free colour alone alternates along a stack (every other contact first, then the rest),
// so a sweep passes support on by only two boxes, and tall stacks sway until they fall.
void b2ContactSolver::PlaceByColours(const int32_t* pairs, int32_t* places)
{
    const int32_t n = m_constraintCount;
    const int32_t lastGroup = 64;
    const uint64_t chainColours = (uint64_t(1) << k_chainColours) - 1;
    uint64_t* used = b2AllocateScratch<uint64_t>(m_allocator, m_bodyCount);
    for (int32_t i = 0; i < m_bodyCount; ++i)
        used[i] = 0;
    int32_t starts[lastGroup + 2] = {};
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i1 = pairs[2 * k], i2 = pairs[2 * k + 1];
        const uint64_t taken = (i1 >= 0 ? used[i1] : 0) | (i2 >= 0 ? used[i2] : 0);
        int32_t colour = lastGroup;
        if (taken != ~uint64_t(0))
        {
            // Colours above the highest taken one, within the chain colours.
            const uint64_t after = taken == 0 ? ~uint64_t(0) : ~((uint64_t(2) << (63 - __builtin_clzll(taken))) - 1);
            const uint64_t next = after & chainColours;
            colour = __builtin_ctzll(next != 0 ? next : ~taken);
            if (i1 >= 0)
                used[i1] |= uint64_t(1) << colour;
            if (i2 >= 0)
                used[i2] |= uint64_t(1) << colour;
        }
        places[k] = colour;
        ++starts[colour + 1];
    }
    m_allocator->Free(used);
    for (int32_t c = 0; c <= lastGroup; ++c)
        starts[c + 1] += starts[c];
    for (int32_t k = 0; k < n; ++k)
        places[k] = starts[places[k]]++;
}

void b2ContactSolver::WaveOrderPairs(int32_t* pairs) const
{
    // Rows past the island's bodies are those of bodies that do not move.
    for (int32_t k = 0; k < m_constraintCount; ++k)
    {
        const b2ContactConstraint& c = m_constraints[k];
        pairs[2 * k] = c.index1 < m_bodyCount ? c.index1 : -1;
        pairs[2 * k + 1] = c.index2 < m_bodyCount ? c.index2 : -1;
    }
    for (int32_t j = 0; j < m_jointCount; ++j)
    {
        const int32_t k = m_constraintCount + j;
        pairs[2 * k] = m_jointRows[2 * j] < m_bodyCount ? m_jointRows[2 * j] : -1;
        pairs[2 * k + 1] = m_jointRows[2 * j + 1] < m_bodyCount ? m_jointRows[2 * j + 1] : -1;
    }
}

// Overlapping velocity sweeps. In one sweep each constraint's run goes in the wave after the
// latest earlier run that shares a moving body with it. Every sweep takes these waves shifted
// by one period, the period being one more than the most waves between a body's first and last
// run: then a body's runs of one sweep all come before its runs of the next, and every body
// still meets its constraints in island order, sweep after sweep. The runs go window by
// window, a window being a period of waves, holding one run of each constraint at most, in
// order of their wave within the window (their phase); runs of one phase in one window share
// no moving body.
int32_t b2ContactSolver::OverlapSweeps(int32_t* phase, int32_t* lead) const
{
    const int32_t n = m_itemCount;
    int32_t* pairs = b2AllocateScratch<int32_t>(m_allocator, 2 * n);
    WaveOrderPairs(pairs);
    int32_t* nextWave = ZeroedInts(m_allocator, m_bodyCount);
    int32_t* firstWave = b2AllocateScratch<int32_t>(m_allocator, m_bodyCount);
    for (int32_t i = 0; i < m_bodyCount; ++i)
        firstWave[i] = -1;

    int32_t period = 1;
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i1 = pairs[2 * k], i2 = pairs[2 * k + 1];
        const int32_t wave = b2Max(i1 >= 0 ? nextWave[i1] : 0, i2 >= 0 ? nextWave[i2] : 0);
        phase[k] = wave;
        const int32_t sides[2] = {i1, i2};
        for (int32_t i : sides)
        {
            if (i < 0)
                continue;
            nextWave[i] = wave + 1;
            if (firstWave[i] < 0)
                firstWave[i] = wave;
            period = b2Max(period, wave - firstWave[i] + 1);
        }
    }
    for (int32_t k = 0; k < n; ++k)
    {
        lead[k] = phase[k] / period;
        phase[k] %= period;
    }

    m_allocator->Free(firstWave);
    m_allocator->Free(nextWave);
    m_allocator->Free(pairs);
    return period;
}

// Fills plan with (constraint, window of its first run) pairs sorted by phase and, within a
// phase, by that window; phaseStarts receives where each phase begins (period + 1 entries).
// Returns the last window of a first run.
int32_t b2ContactSolver::PlanSweeps(int32_t* plan, int32_t* phaseStarts, int32_t* period) const
{
    const int32_t n = m_itemCount;
    int32_t* phase = b2AllocateScratch<int32_t>(m_allocator, n);
    int32_t* lead = b2AllocateScratch<int32_t>(m_allocator, n);
    *period = OverlapSweeps(phase, lead);
    int32_t lastLead = 0;
    for (int32_t k = 0; k < n; ++k)
        lastLead = b2Max(lastLead, lead[k]);

    // By lead, then (keeping that order) by phase.
    int32_t* byLead = b2AllocateScratch<int32_t>(m_allocator, n);
    int32_t* start = ZeroedInts(m_allocator, lastLead + 2);
    for (int32_t k = 0; k < n; ++k)
        ++start[lead[k] + 1];
    for (int32_t w = 0; w <= lastLead; ++w)
        start[w + 1] += start[w];
    for (int32_t k = 0; k < n; ++k)
        byLead[start[lead[k]]++] = k;
    m_allocator->Free(start);

    for (int32_t p = 0; p <= *period; ++p)
        phaseStarts[p] = 0;
    for (int32_t k = 0; k < n; ++k)
        ++phaseStarts[phase[k] + 1];
    for (int32_t p = 0; p < *period; ++p)
        phaseStarts[p + 1] += phaseStarts[p];
    for (int32_t e = 0; e < n; ++e)
    {
        const int32_t k = byLead[e];
        const int32_t at = phaseStarts[phase[k]]++;
        plan[2 * at] = k;
        plan[2 * at + 1] = lead[k];
    }
    // The counting moved each start to the next phase's.
    for (int32_t p = *period; p > 0; --p)
        phaseStarts[p] = phaseStarts[p - 1];
    phaseStarts[0] = 0;

    m_allocator->Free(byLead);
    m_allocator->Free(lead);
    m_allocator->Free(phase);
    return lastLead;
}

// Constraints sorted by phase and, within a phase, by lead, then cut into batches of up to
// b2_lanes constraints of one phase: in any window the runs of a batch share no moving body,
// and a batch's lanes mostly begin and end their runs in the same windows. A joint runs after
// the batches of its phase and of the phases before.
int32_t b2ContactSolver::PlaceInLanes(int32_t* slots, int32_t* leads, int32_t* joints, int32_t* lastLead) const
{
    const int32_t n = m_constraintCount;
    const int32_t items = m_itemCount;
    int32_t* phase = b2AllocateScratch<int32_t>(m_allocator, items);
    OverlapSweeps(phase, leads);

    int32_t phaseCount = 0;
    *lastLead = 0;
    for (int32_t k = 0; k < items; ++k)
    {
        phaseCount = b2Max(phaseCount, phase[k] + 1);
        *lastLead = b2Max(*lastLead, leads[k]);
    }

    // By lead, then (keeping that order) by phase.
    int32_t* byLead = b2AllocateScratch<int32_t>(m_allocator, n);
    int32_t* start = ZeroedInts(m_allocator, b2Max(phaseCount, *lastLead + 1) + 1);
    for (int32_t k = 0; k < n; ++k)
        ++start[leads[k] + 1];
    for (int32_t w = 0; w < *lastLead + 1; ++w)
        start[w + 1] += start[w];
    for (int32_t k = 0; k < n; ++k)
        byLead[start[leads[k]]++] = k;
    for (int32_t w = 0; w <= phaseCount; ++w)
        start[w] = 0;
    for (int32_t k = 0; k < n; ++k)
        ++start[phase[k] + 1];
    for (int32_t w = 0; w < phaseCount; ++w)
        start[w + 1] += start[w];
    int32_t* order = b2AllocateScratch<int32_t>(m_allocator, n);
    for (int32_t e = 0; e < n; ++e)
        order[start[phase[byLead[e]]]++] = byLead[e];

    // The batches up to the end of each phase go in start.
    int32_t batch = -1;
    int32_t lane = b2_lanes;
    int32_t batchPhase = -1;
    for (int32_t w = 0; w < phaseCount; ++w)
        start[w] = 0;
    for (int32_t e = 0; e < n; ++e)
    {
        const int32_t k = order[e];
        if (lane == b2_lanes || phase[k] != batchPhase)
        {
            ++batch;
            lane = 0;
            batchPhase = phase[k];
        }
        slots[k] = batch * b2_lanes + lane;
        start[batchPhase] = batch + 1;
        ++lane;
    }
    for (int32_t w = 1; w < phaseCount; ++w)
        start[w] = b2Max(start[w], start[w - 1]);

    // The joints by phase, island order within one.
    int32_t* place = ZeroedInts(m_allocator, phaseCount + 1);
    for (int32_t j = 0; j < m_jointCount; ++j)
        ++place[phase[n + j] + 1];
    for (int32_t w = 0; w < phaseCount; ++w)
        place[w + 1] += place[w];
    for (int32_t j = 0; j < m_jointCount; ++j)
    {
        const int32_t e = place[phase[n + j]]++;
        joints[4 * e] = j;
        joints[4 * e + 1] = leads[n + j];
        joints[4 * e + 2] = start[phase[n + j]];
        joints[4 * e + 3] = phase[n + j];
    }
    m_allocator->Free(place);

    m_allocator->Free(order);
    m_allocator->Free(start);
    m_allocator->Free(byLead);
    m_allocator->Free(phase);
    return batch + 1;
}
