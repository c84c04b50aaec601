// The contact solver's running order: waves of constraints without a shared moving body, and
// the plan by which velocity sweeps overlap.

#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2solverscratch.h"

namespace {

// Waves of a sequence of constraints, given as pairs of body places (-1 for a body that does
// not move, which orders nothing): each constraint goes in the wave after the latest earlier
// constraint that shares a moving body with it. nextWave holds, per body, the wave after the
// body's latest constraint; waves receives the constraints'. Returns the number of waves.
int32_t AssignWaves(const int32_t* pairs, int32_t count, int32_t* nextWave, int32_t* waves)
{
    int32_t waveCount = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i1 = pairs[2 * k], i2 = pairs[2 * k + 1];
        const int32_t wave = b2Max(i1 >= 0 ? nextWave[i1] : 0, i2 >= 0 ? nextWave[i2] : 0);
        if (i1 >= 0)
            nextWave[i1] = wave + 1;
        if (i2 >= 0)
            nextWave[i2] = wave + 1;
        waves[k] = wave;
        waveCount = b2Max(waveCount, wave + 1);
    }
    return waveCount;
}

int32_t* ZeroedInts(b2StackAllocator* allocator, int32_t count)
{
    int32_t* ints = b2AllocateScratch<int32_t>(allocator, count);
    for (int32_t i = 0; i < count; ++i)
        ints[i] = 0;
    return ints;
}

}  // namespace

// One sweep's waves, then a counting sort: the constraints of a wave keep their order.
void b2ContactSolver::PlaceByWaves(const int32_t* pairs, int32_t* places)
{
    const int32_t n = m_constraintCount;
    int32_t* nextWave = ZeroedInts(m_allocator, m_bodyCount);
    const int32_t waveCount = AssignWaves(pairs, n, nextWave, places);
    m_allocator->Free(nextWave);

    int32_t* waveStart = ZeroedInts(m_allocator, waveCount + 1);
    for (int32_t k = 0; k < n; ++k)
        ++waveStart[places[k] + 1];
    for (int32_t w = 0; w < waveCount; ++w)
        waveStart[w + 1] += waveStart[w];
    for (int32_t k = 0; k < n; ++k)
        places[k] = waveStart[places[k]]++;
    m_allocator->Free(waveStart);
}

// Overlapping velocity sweeps. Sweep after sweep, each constraint's run goes in the wave after
// the latest earlier run that shares a body with it. Once a sweep's waves are those of the
// sweep before plus one period, the runs of every sweep can take the waves of that sweep plus
// whole periods: the links between runs are the same from one sweep to the next, so these
// waves still put every run after the runs it depends on. The runs then go window by window,
// a window being a period of waves, holding one run of each constraint at most, in order of
// their wave within the window. Fills plan with (constraint, window of its first run) pairs in
// that order and returns the last window of a first run, or -1 when the waves do not settle
// within the sweeps.
int32_t b2ContactSolver::PlanSweeps(int32_t sweeps, int32_t* plan) const
{
    const int32_t n = m_constraintCount;
    int32_t* pairs = b2AllocateScratch<int32_t>(m_allocator, 2 * n);
    for (int32_t k = 0; k < n; ++k)
    {
        pairs[2 * k] = m_constraints[k].moves1 ? m_constraints[k].index1 : -1;
        pairs[2 * k + 1] = m_constraints[k].moves2 ? m_constraints[k].index2 : -1;
    }
    int32_t* nextWave = ZeroedInts(m_allocator, m_bodyCount);
    int32_t* waves = b2AllocateScratch<int32_t>(m_allocator, 2 * n);
    int32_t* before = waves;
    int32_t* now = waves + n;

    int32_t period = 0;
    for (int32_t sweep = 0; sweep < sweeps && period == 0 && n > 0; ++sweep)
    {
        AssignWaves(pairs, n, nextWave, now);
        if (sweep > 0)
        {
            const int32_t shift = now[0] - before[0];
            int32_t k = 1;
            while (k < n && now[k] - before[k] == shift)
                ++k;
            if (k == n)
                period = shift;
        }
        if (period == 0)
        {
            int32_t* t = before;
            before = now;
            now = t;
        }
    }

    int32_t lastLead = -1;
    if (period > 0)
    {
        // Windows counted from the first that holds a run.
        int32_t firstLead = now[0] / period;
        for (int32_t k = 1; k < n; ++k)
            firstLead = b2Min(firstLead, now[k] / period);

        // Counting sort by the wave within the window.
        int32_t* phaseStart = ZeroedInts(m_allocator, period + 1);
        for (int32_t k = 0; k < n; ++k)
            ++phaseStart[now[k] % period + 1];
        for (int32_t w = 0; w < period; ++w)
            phaseStart[w + 1] += phaseStart[w];
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t e = phaseStart[now[k] % period]++;
            const int32_t lead = now[k] / period - firstLead;
            plan[2 * e] = k;
            plan[2 * e + 1] = lead;
            lastLead = b2Max(lastLead, lead);
        }
        m_allocator->Free(phaseStart);
    }

    m_allocator->Free(waves);
    m_allocator->Free(nextWave);
    m_allocator->Free(pairs);
    return lastLead;
}
