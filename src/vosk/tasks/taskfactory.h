#pragma once
// vosk::CTaskFactory: makes tasks by maker name and starts them in the kernel under a task
// name of their own (a static singleton). It owns every task it made and remembers each
// started task by its name (the first task started under a name keeps it while it is not
// stopped; a task started under the name of a stopped one takes the name over), so console
// commands can pause, resume, stop and address tasks by name, stopped tasks included.
//
// Makers are registered before main by static initialisers, through
// CTaskMakerRegistration, or later by vosk::TaskLoad. Failures are log lines beginning
// "[ERROR] "; a namespace that no task has is shown by its first 32 bytes at most (it is
// whatever a line held before "::"). Main thread only (static initialisers run on it before
// main).

#include <map>
#include <string>
#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/tasks/plugfactory.h"
#include "vosk/tasks/task.h"

namespace vosk {

class CConsoleParams;

class CTaskFactory : public CStaticSingleton<CTaskFactory>
{
public:
    using CMakers = CPlugFactory<std::string, CTask>;

    ~CTaskFactory() override;  // deletes every task it made

    CMakers& GetMakers();

    // Makes a task with the maker, names it, gives it the priority and hands it to the
    // kernel with the parameters (Start) or none (Init). False only for an unknown maker.
    bool StartTask(const std::string& makerName, const std::string& taskName, int priority,
                   CConsoleParams* params);
    void PauseTask(const std::string& taskName);
    void ResumeTask(const std::string& taskName);
    void StopTask(const std::string& taskName);
    // Hands a console line to the started task of that name; true when the task took it.
    bool ExecuteInTask(const std::string& taskName, const std::string& line);
    // Exact, case-sensitive lookup among all started tasks.
    CTask* FindStartedTask(const std::string& taskName) const;

    // Deletes every started task that is stopped, with its entry.
    void DeleteStoppedTasks();
    // Drops the task's entry without deleting it; the caller owns the task from then on.
    void ForgetTask(CTask* task);

    // A task made here is being deleted: forget it.
    void OnTaskDeleted(CTask* task);

private:
    friend class CStaticSingleton<CTaskFactory>;
    CTaskFactory() = default;

    CMakers makers;
    std::map<std::string, CTask*> started;
    std::vector<CTask*> owned;
};

// A static object of this type registers the task maker for T before main:
//   static vosk::CTaskMakerRegistration<CMyTask> registerMyTask("mytask");
template <class T>
class CTaskMakerRegistration
{
public:
    explicit CTaskMakerRegistration(const char* makerName)
    {
        CTaskFactory::GetSingleton()->GetMakers().template Register<T>(makerName);
    }
};

}  // namespace vosk
