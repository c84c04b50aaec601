/*
 * Runs interval tasks from a list sorted by due time, so an update only has to look at the front
 * entry. AddTask and ResumeTask enter tasks through Schedule, Update runs them and sorts them
 * again, and PauseTask moves a task to a second list that keeps no due time. Removal takes two
 * steps: RemoveTask marks the task stopped, and Update drops its entry later. Since a task's own
 * code can change these lists, entries are looked up again after calling it.
 */
#include "vosk/tasks/timedtasks.h"

#include <algorithm>
#include <list>

#include "vosk/tasks/kernel.h"
#include "vosk/utils/timer/globaltime.h"

namespace vosk {

namespace {

struct CEntry
{
    CTask* task;
    unsigned int due;
    unsigned long serial;  // identifies the entry across a task's own Update
};

bool EarlierDue(const CEntry& a, const CEntry& b) { return a.due < b.due; }

}  // namespace

class CTaskTimedTasks::CTimedTasksImpl
{
public:
    explicit CTimedTasksImpl(CKernel* owner) : owner(owner) {}

    CKernel* owner;
    std::list<CEntry> schedule;  // by due time; list::sort is stable
    std::list<CTask*> paused;
    bool cleanUp = false;
    unsigned long nextSerial = 0;

    // May be null when no owner was given and no kernel exists; both callers test for that.
    CKernel* Kernel() const { return owner ? owner : CKernel::GetExisting(); }

    std::list<CEntry>::iterator FindTask(const CTask* task)
    {
        return std::find_if(schedule.begin(), schedule.end(),
                            [task](const CEntry& e) { return e.task == task; });
    }

    std::list<CEntry>::iterator FindSerial(unsigned long serial)
    {
        return std::find_if(schedule.begin(), schedule.end(),
                            [serial](const CEntry& e) { return e.serial == serial; });
    }

    // The first entry runs once the present has passed its due time.
    void TellKernelWhenDue() const
    {
        if (schedule.empty())
            return;
        // Update runs an entry only when its due time is strictly less than the present, so one
        // due at 500 can first run at 501.
        if (CKernel* kernel = Kernel())
            kernel->DueAt(schedule.front().due + 1);
    }

    void Schedule(CTaskTimedTasks* self, CTask* task)
    {
        // Must be tested before the push, while an empty list still shows that this task may be
        // paused and needs waking.
        if (schedule.empty())
            if (CKernel* kernel = Kernel())
                kernel->ResumeTask(self);
        // At time 1000 an interval of 250 gives 1250. A resumed task also waits a full interval,
        // whatever was left when it was paused.
        schedule.push_back({task, GetGlobalTime() + task->GetInterval(), nextSerial++});
        schedule.sort(EarlierDue);
        TellKernelWhenDue();
    }
};

CTaskTimedTasks::CTaskTimedTasks(CKernel* owner)
    : CTask(100, "TimedTasks"), impl(new CTimedTasksImpl(owner))
{
}

// Defaulted here because unique_ptr needs the complete CTimedTasksImpl to delete it, and the
// header only declares that class.
CTaskTimedTasks::~CTaskTimedTasks() = default;

bool CTaskTimedTasks::Init() { return !impl->schedule.empty(); }

void CTaskTimedTasks::Update()
{
    if (impl->cleanUp)
    {
        impl->schedule.remove_if([](const CEntry& e) { return e.task->IsStopped(); });
        impl->cleanUp = false;
    }
    if (impl->schedule.empty() || GetGlobalTime() < impl->schedule.front().due) {
        impl->TellKernelWhenDue();
        return;
    }
    // Due at 1000 with interval 100 and the time standing at 1250, a task runs three times and
    // ends up due at 1300. Sorting after each run lets other late tasks take their turn in
    // between.
    while (!impl->schedule.empty() && impl->schedule.front().due < GetGlobalTime())
    {
        CEntry& first = impl->schedule.front();
        CTask* task = first.task;
        // Copied out because Update may erase the entry, which would leave the reference first
        // dangling.
        const unsigned long serial = first.serial;
        if (task->IsStopped())
        {
            impl->schedule.pop_front();
            continue;
        }
        task->Update();
        // The task may have paused, stopped or deleted itself: find its entry again.
        auto it = impl->FindSerial(serial);
        // The task may be deleted by now, so it is not touched. If it paused and resumed itself,
        // its new entry has another serial and keeps its fresh due time.
        if (it == impl->schedule.end())
            continue;
        const unsigned int interval = task->GetInterval();
        if (interval == 0)
            it->due = GetGlobalTime();  // no longer timed: never loops on the spot
        else
            it->due += interval;
        impl->schedule.sort(EarlierDue);
    }
    impl->TellKernelWhenDue();
}

void CTaskTimedTasks::Stop()
{
    while (!impl->schedule.empty())
    {
        CTask* task = impl->schedule.front().task;
        // Popped here because RemoveTask leaves entries in place, and the loop would otherwise
        // never get past the first.
        impl->schedule.pop_front();
        RemoveTask(task);
    }
}

void CTaskTimedTasks::AddTask(CTask* task)
{
    if (!task)
        return;
    if (task->Init())
        impl->Schedule(this, task);
    else
        impl->paused.push_back(task);
}

void CTaskTimedTasks::RemoveTask(CTask* task)
{
    if (!task)
        return;
    if (!task->IsStopped())
        task->Stop();
    // Set whatever the task's own Stop did, because Update goes by this flag when it discards
    // entries.
    task->SetStopped(true);
    impl->cleanUp = true;
}

void CTaskTimedTasks::PauseTask(CTask* task)
{
    if (impl->FindTask(task) == impl->schedule.end())
        return;
    task->Pause();
    // Pause runs the task's code, which may have taken the entry out, so an iterator from before
    // the call could be invalid.
    auto it = impl->FindTask(task);
    if (it == impl->schedule.end())
        return;
    impl->schedule.erase(it);
    impl->paused.push_back(task);
}

void CTaskTimedTasks::ResumeTask(CTask* task)
{
    auto it = std::find(impl->paused.begin(), impl->paused.end(), task);
    if (it == impl->paused.end())
        return;
    task->Resume();
    it = std::find(impl->paused.begin(), impl->paused.end(), task);
    if (it == impl->paused.end())
        return;
    impl->paused.erase(it);
    impl->Schedule(this, task);
}

void CTaskTimedTasks::UnlinkTask(CTask* task)
{
    // Compares pointers only and calls nothing on the task, so it works while the task is being
    // destroyed.
    impl->schedule.remove_if([task](const CEntry& e) { return e.task == task; });
    impl->paused.remove(task);
}

bool CTaskTimedTasks::IsScheduled(const CTask* task) const
{
    return impl->FindTask(task) != impl->schedule.end();
}

bool CTaskTimedTasks::IsPaused(const CTask* task) const
{
    return std::find(impl->paused.begin(), impl->paused.end(), task) != impl->paused.end();
}

bool CTaskTimedTasks::GetDueTime(const CTask* task, unsigned int& due) const
{
    auto it = impl->FindTask(task);
    if (it == impl->schedule.end())
        return false;
    due = it->due;
    return true;
}

}  // namespace vosk
