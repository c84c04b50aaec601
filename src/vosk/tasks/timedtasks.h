#pragma once
// vosk::CTaskTimedTasks: the kernel's own task that runs the tasks with an interval. Each
// scheduled task is due at a global time (vosk::GetGlobalTime); an update runs every task
// whose due time lies before the present, advancing its due time by its interval from the
// previous due time, so a task that fell behind catches up with several runs. It answers
// false to Init while nothing is scheduled (the kernel then keeps it paused) and has the
// kernel resume it when the first task is scheduled.
//
// A task whose interval became 0 runs once per update and is then due at the present time,
// so the catch-up always ends. Each update tells the kernel when the first entry is due.
// Tasks may pause, stop or delete themselves (or each other) while they run. Does not own
// the tasks. Main thread only.

#include <memory>

#include "vosk/tasks/task.h"

namespace vosk {

class CKernel;

class CTaskTimedTasks : public CTask
{
public:
    // owner: the kernel to ask for resumption; null means the kernel singleton, if any.
    explicit CTaskTimedTasks(CKernel* owner = nullptr);
    ~CTaskTimedTasks() override;

    bool Init() override;  // whether anything is scheduled
    void Update() override;
    void Stop() override;  // stops every scheduled task

    // Init() true: scheduled one interval from now; false: kept in the paused list.
    void AddTask(CTask* task);
    void RemoveTask(CTask* task);
    void PauseTask(CTask* task);
    void ResumeTask(CTask* task);
    // Forgets a task without stopping it (the task is being deleted).
    void UnlinkTask(CTask* task);

    bool IsScheduled(const CTask* task) const;
    bool IsPaused(const CTask* task) const;
    // Due time of the task's schedule entry; false when it has none.
    bool GetDueTime(const CTask* task, unsigned int& due) const;

private:
    class CTimedTasksImpl;
    std::unique_ptr<CTimedTasksImpl> impl;
};

}  // namespace vosk
