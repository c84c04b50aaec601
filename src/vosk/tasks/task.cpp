/*
 * Supplies the default behaviour of a task. Construction only stores values and registers the task
 * nowhere, while destruction takes it out of the kernel and the factory if those still exist. The
 * remaining operations are plain state or hooks for derived classes.
 */
#include "vosk/tasks/task.h"

#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {

CTask::CTask() : CTask(10, "AnonymousTask") {}

CTask::CTask(int priority, const std::string& name)
    : name(name), priority(priority), stopped(false), interval(0)
{
}

CTask::~CTask()
{
    // Only the base operations are in effect here: a derived Stop is not called. Neither
    // singleton is created by a task that dies after shutdown.
    if (CKernel* kernel = CKernel::GetExisting())
    {
        kernel->RemoveTask(this);
        kernel->UnlinkTask(this);
    }
    if (CTaskFactory* factory = CTaskFactory::GetExisting())
        factory->OnTaskDeleted(this);
}

// Equal values give false both ways. With the default GetInterval an untimed task reports 0, so a
// timed one never goes before it: 100 < 0 is false.
bool CTask::IsBefore(const CTask* other) const
{
    if (interval != 0)
        return interval < other->GetInterval();
    return priority < other->GetPriority();
}

// Ignores the parameters and calls the virtual Init, so a task that needs none overrides only
// Init.
bool CTask::Start(CConsoleParams*) { return Init(); }
bool CTask::Init() { return true; }
void CTask::Stop() {}
void CTask::Pause() {}
void CTask::Resume() {}

void CTask::SetPriority(int value) { priority = value; }
int CTask::GetPriority() const { return priority; }
bool CTask::IsStopped() const { return stopped; }
// Only sets the flag; Stop is not called.
void CTask::SetStopped(bool value) { stopped = value; }
std::string CTask::GetName() const { return name; }
void CTask::SetName(const std::string& value) { name = value; }

bool CTask::ExecuteCommand(const std::string&) { return false; }

bool CTask::IsTimed() const { return interval != 0; }
void CTask::SetInterval(unsigned int milliseconds) { interval = milliseconds; }
unsigned int CTask::GetInterval() const { return interval; }

bool CTask::ShouldPauseOnFocusLose() const { return false; }

}  // namespace vosk
