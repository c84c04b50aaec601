#include "vosk/tasks/taskfactory.h"

#include <algorithm>

#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

// Factory errors are normal-level lines that carry their own tag. Built as a string, so a
// name of any length is logged whole.
void LogFactoryError(const std::string& before, const std::string& name, const std::string& after)
{
    CLog::GetSingleton()->Write("[ERROR] " + before + name + after + "\n");
}

// A namespace is whatever stood before "::" in a line, and a script may be any file: the
// line shows at most its first 32 bytes (never half a UTF-8 character), control characters
// as '?', and "..." where it was cut.
std::string ShownNamespace(const std::string& name)
{
    const std::size_t kShown = 32;
    std::size_t end = std::min(name.size(), kShown);
    while (end < name.size() && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    std::string shown = name.substr(0, end);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return end < name.size() ? shown + "..." : shown;
}

}  // namespace

CTaskFactory::~CTaskFactory()
{
    std::vector<CTask*> dying;
    dying.swap(owned);
    started.clear();
    for (CTask* task : dying)
        delete task;
}

CTaskFactory::CMakers& CTaskFactory::GetMakers() { return makers; }

bool CTaskFactory::StartTask(const std::string& makerName, const std::string& taskName,
                             int priority, CConsoleParams* params)
{
    CTask* task = makers.Create(makerName);
    if (!task)
    {
        LogFactoryError("Trying to start a task ", makerName, " that doesn't exist.");
        return false;
    }
    task->SetPriority(priority);
    task->SetName(taskName);
    owned.push_back(task);
    // An earlier task keeps its name while it runs; a stopped one hands it on (it stays
    // owned here), so the new task is the one that commands by that name reach.
    auto holder = started.find(taskName);
    if (holder == started.end())
        started.emplace(taskName, task);
    else if (holder->second->IsStopped())
        holder->second = task;
    CKernel::GetSingleton()->AddTask(task, params);
    return true;
}

void CTaskFactory::PauseTask(const std::string& taskName)
{
    if (CTask* task = FindStartedTask(taskName))
        CKernel::GetSingleton()->PauseTask(task);
    else
        LogFactoryError("Trying to pause a task ", taskName, " that doesn't exist.");
}

void CTaskFactory::ResumeTask(const std::string& taskName)
{
    if (CTask* task = FindStartedTask(taskName))
        CKernel::GetSingleton()->ResumeTask(task);
    else
        LogFactoryError("Trying to resume a task ", taskName, " that doesn't exist.");
}

void CTaskFactory::StopTask(const std::string& taskName)
{
    // No line end: this shares its log line with whatever is written next.
    CLog::GetSingleton()->Write("CTaskFactory::StopTask() called");
    if (CTask* task = FindStartedTask(taskName))
        CKernel::GetSingleton()->RemoveTask(task);
    else
        LogFactoryError("Trying to stop a task ", taskName, " that doesn't exist.");
}

bool CTaskFactory::ExecuteInTask(const std::string& taskName, const std::string& line)
{
    if (CTask* task = FindStartedTask(taskName))
        return task->ExecuteCommand(line);
    LogFactoryError("Sorry the namespace or task ", ShownNamespace(taskName), " doesn't exist.");
    return false;
}

CTask* CTaskFactory::FindStartedTask(const std::string& taskName) const
{
    auto it = started.find(taskName);
    return it == started.end() ? nullptr : it->second;
}

void CTaskFactory::DeleteStoppedTasks()
{
    std::vector<CTask*> dying;
    for (auto it = started.begin(); it != started.end();)
    {
        if (it->second->IsStopped())
        {
            dying.push_back(it->second);
            it = started.erase(it);
        }
        else
            ++it;
    }
    for (CTask* task : dying)
        delete task;  // ~CTask unlinks it from the kernel and from the owned list
}

void CTaskFactory::ForgetTask(CTask* task)
{
    auto found = started.end();
    for (auto it = started.begin(); it != started.end(); ++it)
        if (it->second == task)
            found = it;
    if (found == started.end())
    {
        CLog::GetSingleton()->Write("[ERROR] You tried to remove a task that doesn't exist.\n");
        return;
    }
    started.erase(found);
    owned.erase(std::remove(owned.begin(), owned.end(), task), owned.end());
}

void CTaskFactory::OnTaskDeleted(CTask* task)
{
    for (auto it = started.begin(); it != started.end();)
        it = it->second == task ? started.erase(it) : std::next(it);
    owned.erase(std::remove(owned.begin(), owned.end(), task), owned.end());
}

}  // namespace vosk
