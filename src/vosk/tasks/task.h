#pragma once
// vosk::CTask: the base of every long-lived activity. A task has a name, a priority (lower
// runs earlier in a kernel pass), a stopped flag and an interval (0: updated every pass;
// otherwise a timed task run by the kernel's timed-tasks task). The kernel calls the
// virtual operations; the task factory makes tasks by name and starts them.
//
// Deleting a task takes it out of the kernel's lists (and out of the task factory's table),
// so no list ever keeps a dead task. Main thread only.

#include <string>

namespace vosk {

class CConsoleParams;

class CTask
{
public:
    CTask();  // "AnonymousTask", priority 10
    CTask(int priority, const std::string& name);
    virtual ~CTask();

    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    // Order in the kernel's running list: a timed task compares intervals, any other
    // task priorities.
    virtual bool IsBefore(const CTask* other) const;

    // Start with the parameters of "starttask" (owned by the caller, deleted after the
    // call). Default: Init(). False puts the task into the kernel's paused list.
    virtual bool Start(CConsoleParams* params);
    virtual bool Init();
    virtual void Update() = 0;
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();

    virtual void SetPriority(int priority);
    virtual int GetPriority() const;
    virtual bool IsStopped() const;
    virtual void SetStopped(bool stopped);
    virtual std::string GetName() const;
    virtual void SetName(const std::string& name);

    // Runs one console line (the part after "Namespace::") in the task's own console;
    // true when the task took it. Default: no console, false.
    virtual bool ExecuteCommand(const std::string& line);

    virtual bool IsTimed() const;
    virtual void SetInterval(unsigned int milliseconds);
    virtual unsigned int GetInterval() const;

    // Whether the kernel pauses the task while the window has no input focus.
    virtual bool ShouldPauseOnFocusLose() const;

private:
    std::string name;
    int priority;
    bool stopped;
    unsigned int interval;
};

}  // namespace vosk
