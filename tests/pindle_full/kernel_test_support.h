#pragma once
// The program's own loop for in-process tests: a private working folder (and home) with
// copies of chosen game files, a fake clock, and the kernel started from a start-up script
// that opens the real window at 1024 x 768 (back-buffer pixels are internal pixels) with the
// event and graphics tasks on SDL's dummy driver. Each pass comes 17 ms of the clock after the
// last, so the graphics task draws a frame on every pass. Quit ends the run and returns the
// lines of "log.txt"; the destructor ends a run that is still going. Further start-up lines
// (the audio task, say) run after those. ClickAt clicks through SDL's event queue.
// CopyWithoutGameRules copies a shipped level for a gameplay object that has no level play
// around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"
#include "pindle_full/ccamera.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/sdl_events.h"
#include "support/started_tasks.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace kerneltest {

class CKernelRun
{
public:
    explicit CKernelRun(std::initializer_list<const char*> gameFiles, const std::string& moreStartLines = "")
        : files(gameFiles), clock(1000)
    {
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in the private folder
        testsupport::CTempHome::WriteFile("start.txt", testsupport::kWindowStartLines + moreStartLines);
        application.reset(new vosk::CApplication);
        application->Init({"start.txt"});
    }
    ~CKernelRun()
    {
        if (application)
            Quit();
    }
    CKernelRun(const CKernelRun&) = delete;
    CKernelRun& operator=(const CKernelRun&) = delete;

    // One kernel pass, ms of the clock after the last; false once the kernel has ended.
    bool Pass(std::uint32_t ms = 17)
    {
        clock.Advance(ms);
        return application->Step();
    }
    std::uint32_t Now() const { return clock.Now(); }

    // A left click at the point: the pointer moved there, the button pressed and released,
    // a pass for each.
    void ClickAt(int x, int y)
    {
        testsupport::PushMotion(x, y, 0, 0);
        ASSERT_TRUE(Pass());
        testsupport::PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        ASSERT_TRUE(Pass());
        testsupport::PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        ASSERT_TRUE(Pass());
    }

    // The graphics task's back buffer (0xAARRGGBB words, row by row); empty without the task.
    std::vector<std::uint32_t> ReadBackBuffer(int& width, int& height)
    {
        std::vector<std::uint32_t> pixels;
        width = height = 0;
        auto* gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        if (gfx)
            gfx->GetDevice()->ReadBackBuffer(pixels, width, height);
        return pixels;
    }

    std::vector<std::string> Quit()
    {
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
        while (Pass()) {
        }
        application->Shutdown();
        application.reset();
        testsupport::EndStartedTasks({"Audio", "Gfx", "Event", "Window"});
        pindle::CCamera::Delete();
        std::ifstream in("log.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    scenetest::CGameFiles files;  // first: the working folder
    testsupport::CFakeClock clock;
    std::unique_ptr<vosk::CApplication> application;
};

// The shipped level (a path under data/levels/) copied to the same path in the working folder
// without what calls level play's "Game" task, which a bare gameplay object, and a replay on
// one, has none of: the rule that lets the held ball go when something touches a level body,
// and the wall pin that holds the ball, which then rolls from the start; and, unless
// keepStartUp, the start-up rule (the tutorial it starts).
inline void CopyWithoutGameRules(const std::string& level, bool keepStartUp)
{
    std::ifstream in(scenetest::GameFolder() / level);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::string>> parts = {{"<WallPin ", "</WallPin>"},
                                                              {"<CollisionListener ", "</CollisionListener>"}};
    if (!keepStartUp)
        parts.push_back({"<OnEvent event=\"event_startup\">", "</OnEvent>"});
    for (const auto& [open, close] : parts) {
        const std::size_t from = text.find(open);
        const std::size_t to = text.find(close, from);
        EXPECT_NE(to, std::string::npos) << level << " has no " << open;
        if (from != std::string::npos && to != std::string::npos)
            text.erase(from, to + close.size() - from);
    }
    std::filesystem::create_directories(std::filesystem::path(level).parent_path());
    std::ofstream(level) << text;
}

}  // namespace kerneltest
