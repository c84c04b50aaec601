// The global timing commands of a gameplay console on the scripted-events clock, stepped by
// the gameplay on a fake clock (a line at once, 1500 ms later at step 89, dropped by
// "ClearTimed", unknown once the gameplay has gone), and the shipped tutorial played by the
// level-play task: it stands while it draws itself in, then its first step shows its hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "level_test_support.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "scene_test_support.h"
#include "scripted_test_support.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"

namespace game_script_timing_test {

namespace {

namespace fs = std::filesystem;
typedef std::vector<std::string> Lines;

// Deletes the engine's singletons after every other member.
std::string Global(const std::string& line)
{
    return vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line, false);
}

class ScriptTimingTest : public ::testing::Test
{
protected:
    ScriptTimingTest()
    {
        pindle::CGlobalOptions::Create();
        leveltest::WriteBallLevel("level.xml", b2Vec2(0, -5));
    }

    // One fixed step of the gameplay: the clock moves on until the step timer shows more
    // than 17 ms.
    void Step(pindle::CPindleGameplay& game)
    {
        const std::uint32_t before = game.GetScriptedEvents()->GetClock();
        clock.Advance(game.GetStepTimer().GetTime() > 0 ? 17 : 18);
        game.Update();
        ASSERT_EQ(before + 17, game.GetScriptedEvents()->GetClock());
    }

    playtest::CEngineScope engine;
    scenetest::CGameFiles files{"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/game_colors.xml"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{5000};
    logtest::CRecordedLog log;
};

TEST_F(ScriptTimingTest, SetTimeoutRunsAtOnceOrWhenTheScriptedClockPassesTheDelayAndClearTimedDropsIt)
{
    scriptedtest::CRecorder mark("mark");
    {
        pindle::CPindleGameplay game;
        game.LoadLevel("level.xml");
        game.Update();

        EXPECT_EQ("", Global("SetTimeout(\"mark(now)\", 0)"));
        EXPECT_EQ((Lines{"mark(now)"}), mark.calls) << "at once";
        EXPECT_EQ("", Global("SetTimeout(\"mark(negative)\", -5)"));
        EXPECT_EQ((Lines{"mark(now)", "mark(negative)"}), mark.calls);
        mark.calls.clear();

        EXPECT_EQ("", Global("SetTimeout(\"mark(later)\", 1500)"));
        for (int step = 1; step <= 88; ++step) {
            Step(game);
            ASSERT_TRUE(mark.calls.empty()) << "step " << step;
        }
        EXPECT_EQ(1496u, game.GetScriptedEvents()->GetClock());
        Step(game);
        EXPECT_EQ((Lines{"mark(later)"}), mark.calls) << "step 89, at 1513 ms";
        for (int step = 0; step < 100; ++step)
            Step(game);
        EXPECT_EQ(1u, mark.calls.size()) << "once";

        // Dropped before its time.
        mark.calls.clear();
        EXPECT_EQ("", Global("SetTimeout(\"mark(dropped)\", 1500)"));
        for (int step = 0; step < 50; ++step)
            Step(game);
        EXPECT_EQ("", Global("ClearTimed"));
        EXPECT_TRUE(game.GetScriptedEvents()->GetTimedQueue().empty());
        for (int step = 0; step < 100; ++step)
            Step(game);
        EXPECT_TRUE(mark.calls.empty());
        EXPECT_EQ("", Global("SetTimeout(\"mark(queued)\", 10)"));
    }
    // The gameplay has gone with its queue: its timing commands are gone too.
    const std::string line = "SetTimeout(\"x\", 10)";
    EXPECT_EQ(line, Global(line));
    EXPECT_EQ("SetTimeAt(\"x\", 10)", Global("SetTimeAt(\"x\", 10)"));
    EXPECT_EQ("ClearTimed", Global("ClearTimed"));
    EXPECT_TRUE(mark.calls.empty());
}

// The level-play task on the shipped game data, as the program plays it.
class ShippedHintTest : public ::testing::Test
{
protected:
    ShippedHintTest()
    {
        fs::create_directories("data");
        for (const char* folder : {"data/gfx", "data/levels", "data/tutorials"})
            fs::copy(scenetest::GameFolder() / folder, folder, fs::copy_options::recursive);
        fs::copy_file(scenetest::GameFolder() / "data/level_list.xml", "data/level_list.xml");
        pindle::CGlobalOptions::Create();
    }

    ~ShippedHintTest() override
    {
        delete pindle::CBlackFaderUpdator::GetExisting();
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
    }

    testsupport::CTempHome home;
    playtest::CEngineScope engine;
    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
};

// The level stands while its pictures draw themselves in (the shipped 2000 ms): no step, no
// level start, the hint hidden; once they have, its first step shows the hint.
TEST_F(ShippedHintTest, TheTutorialStandsWhileItDrawsItselfInAndShowsItsHintWithItsFirstStep)
{
    vosk::CConsoleParams params;
    params.AddString("data/levels/tutorial_draw_a_box.xml");
    ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("game", "Game", 10, &params));
    std::unique_ptr<pindle::CPindleTask> task(
        dynamic_cast<pindle::CPindleTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game")));
    ASSERT_NE(nullptr, task);
    pindle::CPhysicsTask* physics = task->GetImpl()->GetPhysicsTask();
    pindle::CBackgroundDrawingDataImage* hint = nullptr;
    for (pindle::IBackgroundImage* element : physics->GetBackground()->GetElements()) {
        auto* image = dynamic_cast<pindle::CBackgroundDrawingDataImage*>(element);
        if (image && image->GetId() == "hint")
            hint = image;
    }
    ASSERT_NE(nullptr, hint);
    ASSERT_TRUE(hint->IsHidden());
    ASSERT_TRUE(pindle::IsSlowDrawingActive()) << "the level draws itself in";
    const b2Vec2 ballAt = physics->FindBall()->GetCenterPosition();

    int drawnAt = -1;
    for (int frame = 0; frame < 400 && drawnAt < 0; ++frame) {
        clock.Advance(17);
        task->Update();
        vosk::UpdateFakeThreads(0);
        ASSERT_EQ(0u, physics->GetScriptedEvents()->GetClock()) << "a step at frame " << frame;
        ASSERT_TRUE(hint->IsHidden());
        if (!pindle::IsSlowDrawingActive())
            drawnAt = frame;
    }
    ASSERT_GE(drawnAt, 0) << "still drawing in";
    EXPECT_GT(drawnAt * 17, 1500) << "drawn in over about 2000 ms";
    EXPECT_EQ(ballAt.x, physics->FindBall()->GetCenterPosition().x);
    EXPECT_EQ(ballAt.y, physics->FindBall()->GetCenterPosition().y);

    // The next frame plays: the level starts and its first step shows the hint.
    clock.Advance(17);
    task->Update();
    EXPECT_GT(physics->GetScriptedEvents()->GetClock(), 0u);
    EXPECT_FALSE(hint->IsHidden());
    EXPECT_FALSE(std::any_of(log.listener.lines.begin(), log.listener.lines.end(),
                             [](const std::pair<std::string, int>& line) {
                                 return line.first.find("Level script refused") != std::string::npos;
                             }));
    task.reset();
}

}  // namespace

}  // namespace game_script_timing_test
