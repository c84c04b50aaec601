#pragma once
// vosk::CKernel: the main loop's task scheduler (a static singleton). It keeps the running
// tasks sorted by CTask::IsBefore, a list of paused tasks and the tasks it paused itself
// when the window lost the input focus; it owns the timed-tasks task, which updates the
// tasks that have an interval. One pass: drop the stopped tasks (when one was stopped),
// update each running task whose stopped flag is clear, stop everything after a quit
// request, run the cooperative jobs while the window has the focus, and yield while the
// window lacks it (when pausing on focus loss is on).
//
// The kernel neither owns nor deletes tasks; a task that is deleted unlinks itself. Tasks
// may pause, resume, stop or delete themselves or each other during their own Update: the
// pass goes on with the task that followed. Main thread only.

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
    // Ends the loop after the current pass: every running task is stopped and dropped.
    void RequestQuit();
    void SetPauseOnFocusLose(bool pause);
    bool GetPauseOnFocusLose() const;

    // First task of the running list, then of the paused list, with exactly this name.
    CTask* FindTask(const std::string& name) const;

    // The main loop: passes until the running list is empty. Returns 0.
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
