#pragma once
// vosk::CKernel: the main loop's task scheduler (a static singleton). It keeps the running
// tasks sorted by CTask::IsBefore, a list of paused tasks and the tasks it paused itself
// when the window lost the input focus; it owns the timed-tasks task, which updates the
// tasks that have an interval. One pass: drop the stopped tasks (when one was stopped),
// update each running task whose stopped flag is clear, stop everything after a quit
// request, run the cooperative jobs while the window has the focus, and yield while the
// window lacks it (when pausing on focus loss is on).
//
// Resting: while a pass runs, each task may tell the kernel when it next has work, DueAt (a
// global time, vosk::GetGlobalTime) or DueIn (milliseconds from now), or that it has work at
// once (WorkNow); a task that says nothing has none before the next frame. A task that joins
// or returns to the running list, and a change of focus, count as work now. After the pass
// and the jobs, Run waits until the earliest time said and the earliest job (the jobs only
// while the window has the focus), at most kMaxIdleWait, and not at all when anything has
// work now. A task whose work would hold back a task later in the pass that is due before
// that work would end can give way to it (GiveWay): a fixed step due just before a frame then
// runs right after that frame instead of pushing it back by the step's length. The book of
// what was said, and these choices, is the kernel's schedule (CKernelSchedule). The wait goes
// through the idle wait that the event task installs, which returns as soon as input arrives;
// without one the loop sleeps. Step never waits.
//
// The kernel neither owns nor deletes tasks; a task that is deleted unlinks itself. Tasks
// may pause, resume, stop or delete themselves or each other during their own Update: the
// pass goes on with the task that followed. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "vosk/designpatterns/singleton.h"

namespace vosk {

class CConsoleParams;
class CTask;
class CTaskTimedTasks;

class CKernel : public CStaticSingleton<CKernel>
{
public:
    ~CKernel() override;

    // Takes a new task in: a timed task goes to the timed tasks; any other is started with
    // Start(params), or Init() without params, and runs when that answers true, else waits
    // in the paused list until resumed.
    void AddTask(CTask* task, CConsoleParams* params = nullptr);
    // Stops the task (Stop once) and marks it; it leaves the running list at the next pass.
    void RemoveTask(CTask* task);
    void PauseTask(CTask* task);
    void ResumeTask(CTask* task);
    // Ends the loop after the current pass: every running task is stopped and dropped. A
    // non-zero status (a task that cannot go on) is what Run returns; the first one holds.
    void RequestQuit(int exitStatus = 0);
    void SetPauseOnFocusLose(bool pause);
    bool GetPauseOnFocusLose() const;

    // First task of the running list, then of the paused list, with exactly this name.
    CTask* FindTask(const std::string& name) const;

    // The longest rest between two passes: one frame period of the graphics task.
    static constexpr unsigned int kMaxIdleWait = 16;
    // Waits up to ms milliseconds; may return earlier (input arrived).
    using IdleWait = void (*)(unsigned int ms);

    // What the tasks of the current pass have said about their next work.
    void DueAt(unsigned int globalTime);
    void DueIn(unsigned int ms);
    void WorkNow();
    // For the task being updated, before work that it may put off: true when a task later in
    // this pass is due now or will be (by what it said in the last pass) before that work would
    // end, going by how long this task's last update woken for its work ran (a millisecond or
    // more). The task then leaves its work for now; the kernel wakes it at that task's time, and
    // it gives way again there, in the pass that runs that task; the pass after, it goes first
    // again. A task already overdue is not given way to: a late pass runs both in their order.
    // False outside a pass.
    bool GiveWay();
    // How long Run would rest now, after what this pass has said (0: not at all).
    unsigned int GetIdleTime() const;
    // Null puts the plain sleep back.
    void SetIdleWait(IdleWait wait);
    IdleWait GetIdleWait() const;
    // The clock on which GiveWay times a task's update: microseconds that never go back. The
    // steady clock unless the kernel's owner gives another (a test's, moved by hand); null puts
    // the steady clock back.
    using WorkClock = std::int64_t (*)();
    void SetWorkClock(WorkClock clock);

    // The main loop: passes until the running list is empty, resting between passes while
    // nothing is due. A termination signal caught by platform::CatchTerminationSignals is a
    // quit request, taken before each pass. Returns 0, or the status of a failing quit request.
    int Run();
    // One pass for a host that owns the loop; true while tasks are running.
    bool Step();

    // Window focus, as reported by the event bridge.
    void OnFocus(bool hasFocus);
    bool HasFocus() const;

    // Takes a task out of every list without stopping it; called when a task is deleted.
    void UnlinkTask(CTask* task);

    bool IsRunning(const CTask* task) const;
    bool IsPaused(const CTask* task) const;
    CTaskTimedTasks& GetTimedTasks();

private:
    friend class CStaticSingleton<CKernel>;
    CKernel();

    class CWindowFocusHandler;
    class CKernelImpl;
    CKernelImpl* impl;
};

// Appends one line to "debug_kerneldump.log" (the first call in a process truncates it).
void WriteKernelDump(const std::string& text);

}  // namespace vosk
