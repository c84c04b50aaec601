// The task library "d3d": the tasks of the Direct3D back end, registered with the task
// factory by "taskload(d3d)": the window task ("window"), the event task ("event") and the
// graphics task ("gfx").
#include "vosk/gfx/taskeventd3d.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/taskwindowd3d.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tasks/taskload.h"

namespace vosk {

namespace {

void RegisterD3DTasks()
{
    CTaskFactory::CMakers& makers = CTaskFactory::GetSingleton()->GetMakers();
    makers.Register<CTaskWindowD3D>("window");
    makers.Register<CTaskEventD3D>("event");
    makers.Register<CTaskGfxD3D>("gfx");
}

CTaskLibraryRegistration registerD3D("d3d", &RegisterD3DTasks);

}  // namespace

}  // namespace vosk
