#pragma once
// Fixture of the tests that run the program's own loop in one process: a private working
// folder (and home), a fake clock from 1000 ms and the kernel and application factory made
// afresh (the log starts afresh in the private folder). Start writes the start-up script that
// opens the real window at 1024 x 768 (back-buffer pixels are internal pixels) with the event
// and graphics tasks on SDL's dummy driver, followed by the test's own lines, and starts the
// application on it; each Pass comes 16 ms of the clock after the last. Afterwards the
// started tasks that the fixture names are stopped and deleted, then the kernel, the factory
// and SDL's video.

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "support/fake_clock.h"
#include "support/started_tasks.h"
#include "support/temp_home.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace testsupport {

class KernelPassTest : public ::testing::Test
{
protected:
    // The tasks the test's start-up lines may start, by their started names.
    explicit KernelPassTest(std::initializer_list<const char*> startedTasks)
        : tasks(startedTasks.begin(), startedTasks.end())
    {
    }

    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in the private folder
    }
    void TearDown() override
    {
        EndStartedTasks(tasks);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The application started on the window, event and graphics tasks and the further lines.
    void Start(const std::string& moreStartLines = "")
    {
        CTempHome::WriteFile("start.txt", kWindowStartLines + moreStartLines);
        application.Init({"start.txt"});
    }

    // One kernel pass 16 ms after the last.
    bool Pass()
    {
        clock.Advance(16);
        return application.Step();
    }

    // The graphics task's back buffer (0xAARRGGBB words, row by row); empty without the task.
    std::vector<std::uint32_t> ReadBack()
    {
        auto* gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        if (gfx)
            gfx->GetDevice()->ReadBackBuffer(pixels, w, h);
        return pixels;
    }

    CTempHome home;  // the working folder
    CFakeClock clock{1000};
    vosk::CApplication application;

private:
    std::vector<std::string> tasks;
};

}  // namespace testsupport
