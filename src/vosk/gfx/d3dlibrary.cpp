// The task library "d3d": the tasks of the Direct3D back end, registered with the task
// factory by "taskload(d3d)".
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tasks/taskload.h"

namespace vosk {

namespace {

void RegisterD3DTasks()
{
    CTaskFactory::GetSingleton()->GetMakers().Register<CTaskGfxD3D>("gfx");
}

CTaskLibraryRegistration registerD3D("d3d", &RegisterD3DTasks);

}  // namespace

}  // namespace vosk
