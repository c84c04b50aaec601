#pragma once
// The program's own loop run in one process, by tests and benchmarks alike: the start-up
// lines that open its real window with the event and graphics tasks, and the end of the
// tasks a run started.

#include <string>
#include <vector>

#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"

namespace testsupport {

// The real window at 1024 x 768 with the event and graphics tasks (sprites drawn as quads
// through the device, so back-buffer pixels are internal pixels).
inline constexpr const char* kWindowStartLines = "taskload(d3d)\n"
                                                 "starttask(window, Window, 1000, 1024, 768)\n"
                                                 "starttask(event, Event)\n"
                                                 "starttask(gfx, Gfx, 900)\n"
                                                 "d3d_use_sprite_device = 0\n";

// Each started task of the names stopped (unless it is already) and deleted, then the kernel
// and the application factory.
inline void EndStartedTasks(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        vosk::CTask* task = vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        if (task && !task->IsStopped())
            task->Stop();
        delete task;
    }
    vosk::CKernel::Delete();
    vosk::CApplicationFactory::Delete();
}

}  // namespace testsupport
