// The task library "d3d": the window task ("window") and the event task ("event").
#include "vosk/gfx/taskeventd3d.h"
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
}

CTaskLibraryRegistration registerD3D("d3d", &RegisterD3DTasks);

}  // namespace

}  // namespace vosk
