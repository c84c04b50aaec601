// Level scripts and effects in the program's own loop: the kernel runs the real window
// (1024 x 768, so back-buffer pixels are internal pixels), event and graphics tasks on SDL's
// dummy driver from a start-up script, and the test updates a physics task once per kernel
// pass (17 ms of a fake clock each). A level's "quit()" and "load(autoexec.txt)" are refused
// with their lines in "log.txt" and the kernel runs on; an explosion played on the scripted
// events' particle system shows on the back buffer five frames later.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/particleeffects.h"
#include "scripted_test_support.h"
#include "support/fake_clock.h"
#include "support/started_tasks.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace scripted_kernel_test {

namespace {

const uint32_t kClear = 0xff000000u;

std::vector<std::string> ReadLines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Back-buffer pixels of the box (both corners included) that differ from the clear colour.
int ChangedPixels(int x0, int y0, int x1, int y1)
{
    auto* gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
    EXPECT_NE(gfx, nullptr);
    if (!gfx)
        return -1;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    gfx->GetDevice()->ReadBackBuffer(pixels, w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    if (w != 1024 || h != 768)
        return -1;
    int changed = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            changed += gfxengine::CGfxRig::At(pixels, x, y) != kClear;
    return changed;
}

TEST(ScriptedKernelTest, LevelLinesCannotEndOrReloadTheProgramAndAnExplosionShows)
{
    scriptedtest::CEffectFiles files;  // a private working folder with the effects' pictures
    testsupport::CFakeClock clock(1000);
    vosk::CKernel::Delete();
    vosk::CApplicationFactory::Delete();  // the log starts afresh in the private folder
    testsupport::CTempHome::WriteFile("start.txt", testsupport::kWindowStartLines);
    testsupport::CTempHome::WriteFile("autoexec.txt", "kernel_check_reloaded = 1\n");
    vosk::CApplication application;
    application.Init({"start.txt"});
    auto pass = [&] {
        clock.Advance(17);
        return application.Step();
    };
    ASSERT_TRUE(pass());  // the tasks start
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();

    {
        pindle::CPhysicsTask task;
        auto frame = [&] {
            const bool running = pass();
            task.Update(0.016f);
            return running;
        };
        EXPECT_TRUE(frame());

        EXPECT_EQ("Error - Level script refused: quit", pindle::ExecuteLevelScript("quit()"));
        EXPECT_EQ("Error - Level script refused: load", pindle::ExecuteLevelScript("load(autoexec.txt)"));
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(frame()) << "the kernel runs on, frame " << i;
        EXPECT_EQ("", console->GetVariableValue("kernel_check_reloaded"));

        EXPECT_EQ(0, ChangedPixels(432, 220, 592, 380)) << "nothing there before";
        pindle::SeedEffectRandom(4321);
        pindle::PlayEffect(task.GetScriptedEvents()->GetParticleSystem(), vosk::math::CVector2<float>(512, 300),
                           "explosion");
        EXPECT_GE(task.GetScriptedEvents()->GetParticleSystem()->GetLive().size(), 42u);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(frame());
        EXPECT_GT(ChangedPixels(432, 220, 592, 380), 20);
    }

    console->Execute("quit");
    int passes = 0;
    while (pass() && ++passes < 100) {
    }
    EXPECT_LT(passes, 100) << "a quit of the program's own ends it";
    application.Shutdown();
    testsupport::EndStartedTasks({"Gfx", "Event", "Window"});
    pindle::CCamera::Delete();

    const std::vector<std::string> log = ReadLines("log.txt");
    int quitLines = 0, loadLines = 0;
    for (const std::string& line : log) {
        quitLines += line.find("Level script refused: quit") != std::string::npos;
        loadLines += line.find("Level script refused: load") != std::string::npos;
    }
    EXPECT_EQ(1, quitLines);
    EXPECT_EQ(1, loadLines);
}

}  // namespace

}  // namespace scripted_kernel_test
