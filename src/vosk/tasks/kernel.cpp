#include "vosk/tasks/kernel.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernelschedule.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/timedtasks.h"
#include "vosk/utils/timer/globaltime.h"

namespace vosk {

namespace {

using TaskList = std::list<CTask*>;

TaskList::iterator Find(TaskList& list, const CTask* task)
{
    return std::find(list.begin(), list.end(), task);
}

bool Contains(const TaskList& list, const CTask* task)
{
    return std::find(list.begin(), list.end(), task) != list.end();
}

}  // namespace

// Tells the kernel when the window gains or loses the input focus.
class CKernel::CWindowFocusHandler : public IWindowListener
{
public:
    explicit CWindowFocusHandler(CKernel* kernel) : kernel(kernel) {}

    void OnResize(int, int) override {}
    void OnFocus(bool gained) override { kernel->OnFocus(gained); }

    bool hasFocus = true;

private:
    CKernel* kernel;
};

class CKernel::CKernelImpl
{
public:
    explicit CKernelImpl(CKernel* kernel) : focusHandler(kernel), timedTasks(kernel) {}

    TaskList running;
    TaskList paused;
    TaskList focusPaused;
    CWindowFocusHandler focusHandler;
    bool cleanUp = false;
    bool quit = false;
    int exitStatus = 0;
    CTaskTimedTasks timedTasks;
    bool pauseOnFocusLose = true;

    // The update pass walks the running list with this cursor; unlinking the node under it
    // moves it on to the follower, so a task may leave the list during its own Update.
    bool inPass = false;
    TaskList::iterator cursor;
    bool cursorMoved = false;

    // What the tasks say about their next work, and the rest and give-way choices from it.
    CKernelSchedule schedule;
    CKernel::IdleWait idleWait = nullptr;

    void InsertRunning(CTask* task)
    {
        auto it = running.begin();
        while (it != running.end() && (*it)->IsBefore(task))
            ++it;
        running.insert(it, task);
        schedule.WorkNow();  // its first update, or its first after a pause
    }

    bool GiveWay()
    {
        if (!inPass || cursor == running.end())
            return false;
        return schedule.GiveWay(std::next(cursor), running.end());
    }

    // After a pass: a yield while the window lacks the focus (when pausing on focus loss is
    // on), then, while tasks run, the wait until the earliest work said.
    void Rest(bool hasFocus) const
    {
        if (pauseOnFocusLose && !hasFocus)
            std::this_thread::yield();
        if (running.empty())
            return;
        const unsigned int wait = schedule.IdleTime(hasFocus);
        if (wait == 0)
            return;
        if (idleWait)
            idleWait(wait);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }

    void Unlink(TaskList& list, TaskList::iterator it)
    {
        if (&list == &running && inPass && it == cursor)
        {
            ++cursor;
            cursorMoved = true;
        }
        list.erase(it);
    }

    void UpdatePass()
    {
        schedule.BeginPass();
        inPass = true;
        cursor = running.begin();
        const unsigned int passTime = GetGlobalTime();
        while (cursor != running.end())
        {
            CTask* task = *cursor;
            cursorMoved = false;
            if (!task->IsStopped()) {
                schedule.BeginUpdate(task, passTime);
                task->Update();  // may unlink or delete itself: touch only the cursor after it
            }
            if (!cursorMoved)
                ++cursor;
        }
        schedule.EndPass();
        inPass = false;
    }

    void PurgeStopped()
    {
        for (auto it = running.begin(); it != running.end();)
        {
            auto next = std::next(it);
            if ((*it)->IsStopped())
                Unlink(running, it);
            it = next;
        }
        cleanUp = false;
    }
};

CKernel::CKernel() : impl(new CKernelImpl(this))
{
    AddTask(&impl->timedTasks);  // idle in the paused list until something is scheduled
    CEventBridge::GetSingleton()->AddWindowListener(&impl->focusHandler);
}

CKernel::~CKernel()
{
    // Tasks dying from here on (the timed-tasks task among them) find no lists to leave.
    CKernelImpl* dying = impl;
    impl = nullptr;
    delete dying;
}

void CKernel::AddTask(CTask* task, CConsoleParams* params)
{
    if (!impl || !task)
        return;
    if (task->IsTimed())
    {
        impl->timedTasks.AddTask(task);
        return;
    }
    const bool ok = params ? task->Start(params) : task->Init();
    if (!impl)
        return;
    if (ok)
        impl->InsertRunning(task);
    else
        impl->paused.push_back(task);
}

void CKernel::RemoveTask(CTask* task)
{
    if (!impl || !task)
        return;
    if (task->IsTimed())
    {
        impl->timedTasks.RemoveTask(task);
        return;
    }
    if (!task->IsStopped())
        task->Stop();
    task->SetStopped(true);
    if (impl)
        impl->cleanUp = true;
}

void CKernel::PauseTask(CTask* task)
{
    if (!impl || !task)
        return;
    if (!Contains(impl->running, task))
    {
        impl->timedTasks.PauseTask(task);
        return;
    }
    task->Pause();
    // Pause may have changed the lists; move the task only if it is still running.
    if (!impl)
        return;
    auto it = Find(impl->running, task);
    if (it == impl->running.end())
        return;
    impl->Unlink(impl->running, it);
    impl->paused.push_back(task);
}

void CKernel::ResumeTask(CTask* task)
{
    if (!impl || !task)
        return;
    if (!Contains(impl->paused, task))
    {
        impl->timedTasks.ResumeTask(task);
        return;
    }
    task->Resume();
    if (!impl)
        return;
    auto it = Find(impl->paused, task);
    if (it == impl->paused.end())
        return;
    impl->paused.erase(it);
    impl->InsertRunning(task);
}

void CKernel::RequestQuit(int exitStatus)
{
    if (!impl)
        return;
    impl->quit = true;
    if (impl->exitStatus == 0)
        impl->exitStatus = exitStatus;
}

void CKernel::SetPauseOnFocusLose(bool pause)
{
    if (impl)
        impl->pauseOnFocusLose = pause;
}

bool CKernel::GetPauseOnFocusLose() const { return impl && impl->pauseOnFocusLose; }

CTask* CKernel::FindTask(const std::string& name) const
{
    if (!impl)
        return nullptr;
    for (const TaskList* list : {&impl->running, &impl->paused})
        for (CTask* task : *list)
            if (task->GetName() == name)
                return task;
    return nullptr;
}

namespace {

// Stops every running task (Stop once each) and unlinks it; paused tasks stay as they are.
void RemoveAllTasks(CKernel& kernel, TaskList& running)
{
    while (!running.empty())
    {
        CTask* task = running.front();
        kernel.RemoveTask(task);  // a task may delete itself in Stop: it then unlinked itself
        auto it = Find(running, task);
        if (it != running.end())
            running.erase(it);
    }
}

}  // namespace

void CKernel::DueAt(unsigned int globalTime)
{
    if (impl)
        impl->schedule.Say(globalTime);
}

void CKernel::DueIn(unsigned int ms) { DueAt(GetGlobalTime() + ms); }

bool CKernel::GiveWay() { return impl && impl->GiveWay(); }

void CKernel::WorkNow()
{
    if (impl)
        impl->schedule.WorkNow();
}

unsigned int CKernel::GetIdleTime() const { return impl ? impl->schedule.IdleTime(impl->focusHandler.hasFocus) : 0; }

void CKernel::SetIdleWait(IdleWait wait)
{
    if (impl)
        impl->idleWait = wait;
}

CKernel::IdleWait CKernel::GetIdleWait() const { return impl ? impl->idleWait : nullptr; }

void CKernel::SetWorkClock(WorkClock clock)
{
    if (impl)
        impl->schedule.SetWorkClock(clock);
}

int CKernel::Run()
{
    while (impl && !impl->running.empty() && !impl->inPass)
    {
        // Drop the tasks stopped since the last pass; a termination signal is a quit request.
        if (impl->cleanUp)
            impl->PurgeStopped();
        if (platform::TakeTerminationRequest())
            RequestQuit();

        // Update each running task.
        impl->UpdatePass();

        // After a quit request, stop and drop every running task.
        if (impl->quit)
            RemoveAllTasks(*this, impl->running);
        if (!impl)
            break;

        // The cooperative jobs, while the window has the focus.
        const bool hasFocus = impl->focusHandler.hasFocus;
        if (!impl->running.empty() && hasFocus)
            UpdateFakeThreads(0);
        if (!impl)
            break;

        // Rest until the next work said (yielding while the window lacks the focus).
        impl->Rest(hasFocus);
    }
    if (impl && !impl->inPass)
    {
        RemoveAllTasks(*this, impl->running);
        impl->PurgeStopped();
    }
    return impl ? impl->exitStatus : 0;
}

bool CKernel::Step()
{
    if (!impl)
        return false;
    if (impl->inPass)
        return !impl->running.empty();
    if (!impl->running.empty())
    {
        if (impl->cleanUp)
            impl->PurgeStopped();
        impl->UpdatePass();
        if (impl->quit)
            RemoveAllTasks(*this, impl->running);
        UpdateFakeThreads(0);
    }
    else
    {
        RequestQuit();
        impl->PurgeStopped();
    }
    return impl && !impl->running.empty();
}

void CKernel::OnFocus(bool hasFocus)
{
    if (!impl)
        return;
    impl->focusHandler.hasFocus = hasFocus;
    impl->schedule.WorkNow();
    if (hasFocus)
    {
        // Resume what the focus loss paused, in its former order; resuming re-sorts.
        while (impl && !impl->focusPaused.empty())
        {
            CTask* task = impl->focusPaused.front();
            impl->focusPaused.pop_front();
            ResumeTask(task);
        }
        return;
    }
    if (!impl->pauseOnFocusLose || impl->quit)
        return;
    for (CTask* task : impl->running)
        if (task->ShouldPauseOnFocusLose())
            impl->focusPaused.push_back(task);
    const std::vector<CTask*> toPause(impl->focusPaused.begin(), impl->focusPaused.end());
    for (CTask* task : toPause)
        if (impl && Contains(impl->focusPaused, task))  // skip tasks deleted meanwhile
            PauseTask(task);
}

bool CKernel::HasFocus() const { return impl && impl->focusHandler.hasFocus; }

void CKernel::UnlinkTask(CTask* task)
{
    if (!impl || !task)
        return;
    for (TaskList* list : {&impl->running, &impl->paused, &impl->focusPaused})
        for (auto it = list->begin(); it != list->end();)
        {
            auto next = std::next(it);
            if (*it == task)
                impl->Unlink(*list, it);
            it = next;
        }
    if (task != &impl->timedTasks)
        impl->timedTasks.UnlinkTask(task);
}

bool CKernel::IsRunning(const CTask* task) const { return impl && Contains(impl->running, task); }

bool CKernel::IsPaused(const CTask* task) const { return impl && Contains(impl->paused, task); }

CTaskTimedTasks& CKernel::GetTimedTasks() { return impl->timedTasks; }

void WriteKernelDump(const std::string& text)
{
    static const std::string fileName = "debug_kerneldump.log";
    static bool started = false;
    if (!started) {
        // The first line of a run replaces the file as every save does; the rest append.
        started = true;
        std::string error;
        platform::ReplaceFileContents(fileName, text + '\n', error);
        return;
    }
    platform::AppendToFile(fileName, text + '\n');
}

}  // namespace vosk
