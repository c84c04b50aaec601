// The task "linkprobe": registered only by the static initialiser below and referred to by
// nothing else, so a script that starts it proves that the executable carries units which
// register themselves. It logs its start, runs once and removes itself.
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {
namespace {

class CLinkProbeTask : public CTask
{
public:
    bool Init() override
    {
        CLog::GetSingleton()->Write("Link probe task started\n");
        return true;
    }

    void Update() override
    {
        CLog::GetSingleton()->Write("Link probe task ran\n");
        CKernel::GetSingleton()->RemoveTask(this);
    }

    void Stop() override { CLog::GetSingleton()->Write("Link probe task stopped\n"); }
};

CTaskMakerRegistration<CLinkProbeTask> registerLinkProbe("linkprobe");

}  // namespace
}  // namespace vosk
