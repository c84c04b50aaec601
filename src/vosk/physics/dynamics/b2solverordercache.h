#pragma once
// Running orders the contact solver worked out for recent islands, kept by the world from one
// step to the next. An island laid out as before (the same number of bodies, the same
// constraints and joints between them, in the same order) takes its order from here instead of working
// it out again; a resting pile keeps its layout for many steps. A few islands are kept, the
// least recently used making room. Memory comes from the heap and grows with the largest
// island kept. Main thread only, like the world.

#include <cstdint>

class b2SolverOrderCache
{
public:
    struct Entry
    {
        int32_t constraintCount;  // with the joints
        int32_t jointCount;
        int32_t bodyCount;
        int32_t* pairs;      // the body places of each constraint in island order: the key
        int32_t* places;     // each constraint's place in wave order
        int32_t planSweeps;  // not 0 once there is a plan (it holds for any number of sweeps)
        int32_t lastLead;    // the plan's last window of a first run
        int32_t period;      // the plan's phases
        int32_t* plan;
        int32_t* phaseStarts;
        // Velocity sweeps in lanes: 0 not decided yet, 1 in lanes, 2 one constraint at a
        // time; in lanes, each constraint's slot and first window, and the batches.
        int32_t laneMode;
        int32_t* laneSlots;
        int32_t* laneLeads;
        // The joints' runs among the batches: four ints per joint (see b2ContactSolver::PlaceInLanes).
        int32_t* laneJoints;
        int32_t laneBatchCount;
        int32_t laneLastLead;
        int32_t capacity;  // ints in the block holding the arrays
        uint32_t lastUse;
    };

    b2SolverOrderCache();
    ~b2SolverOrderCache();
    b2SolverOrderCache(const b2SolverOrderCache&) = delete;
    b2SolverOrderCache& operator=(const b2SolverOrderCache&) = delete;

    // The entry laid out as given, or none. Valid until the next Find or Add.
    Entry* Find(const int32_t* pairs, int32_t constraintCount, int32_t bodyCount, int32_t jointCount = 0);
    // A fresh entry for the layout, the pairs copied in; its places are to be filled in and
    // it has no plan. Valid until the next Find or Add.
    Entry* Add(const int32_t* pairs, int32_t constraintCount, int32_t bodyCount, int32_t jointCount = 0);

private:
    static const int32_t k_entryCount = 4;
    Entry m_entries[k_entryCount];
    uint32_t m_uses;
};
