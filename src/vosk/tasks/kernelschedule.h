#pragma once
// vosk::CKernelSchedule: the kernel's book of what the tasks say about their next work, and
// its decisions from it: how long the loop rests after a pass, and whether the task being
// updated gives way to one later in the pass (CKernel::DueAt, DueIn, WorkNow, GiveWay and
// GetIdleTime describe the rules). The kernel tells it where the pass is (BeginPass,
// BeginUpdate, EndPass); it knows nothing of the kernel's lists. What is said outside a pass
// counts for the rest but belongs to no task. How long an update ran is read on the work clock
// its owner gives it (SetWorkClock; the steady clock until then). Main thread only.

#include <cstdint>
#include <list>
#include <vector>

namespace vosk {

class CTask;

class CKernelSchedule
{
public:
    using TaskList = std::list<CTask*>;
    // Microseconds on a clock that never goes back.
    using WorkClock = std::int64_t (*)();
    // std::chrono::steady_clock's time in microseconds.
    static std::int64_t SteadyMicroseconds();

    // Null puts the steady clock back.
    void SetWorkClock(WorkClock clock) { workClock = clock ? clock : SteadyMicroseconds; }

    // A pass begins: what was said in the last one is what its give-way choices go by.
    void BeginPass();
    // The pass updates this task now; passTime is the global time at which the pass began.
    void BeginUpdate(const CTask* task, unsigned int passTime);
    // The pass is over: what is said from now on belongs to no task.
    void EndPass();

    // The task being updated (or, outside a pass, no task) has work at this global time.
    void Say(unsigned int globalTime);
    // Something has work at once: the loop does not rest after this pass.
    void WorkNow() { workNow = true; }
    // See CKernel::GiveWay; later is the rest of the pass after the task being updated.
    bool GiveWay(TaskList::const_iterator later, TaskList::const_iterator end);

    // Milliseconds until the earliest work said in this pass (or by the jobs when they run),
    // at most CKernel::kMaxIdleWait; 0 when something has work now.
    unsigned int IdleTime(bool jobsRun) const;

private:
    WorkClock workClock = SteadyMicroseconds;

    // What one task said: its earliest time, how long its update ran the last time it was
    // woken for its work, and the task it last waited for with that task's time then.
    struct SaidDue
    {
        const CTask* task;
        unsigned int due;
        std::int64_t workUs;
        const CTask* waitedFor;
        unsigned int waitedDue;
    };

    const SaidDue* LastSaid(const CTask* task) const;
    SaidDue& Said(const CTask* task, unsigned int globalTime);

    bool workNow = false;
    std::vector<SaidDue> dues, lastDues;

    // The task being updated: when its update began, whether the time it said in the last
    // pass had come by then (so this update is the work it asked to be woken for), whether it
    // gave way in this update, and what it said in the last pass.
    const CTask* current = nullptr;
    std::int64_t currentStartUs = 0;
    bool currentDueCame = false;
    bool currentGaveWay = false;
    SaidDue currentLast{};
};

}  // namespace vosk
