// The level-play task on a fake clock: its start modes, the end of a level (the wait, the fade,
// the next level strictly after 1000 ms), "LoadNextLevel()" on an unfinished level, the pause
// count, loads asked for by the level's own scripts during the physics update, bad level
// files, the stars it stores, and the manager deleting the task in the task's closing line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "level_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameutils.h"
#include "vosk/tasks/fakethread.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/subtasktable.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_file.h"

namespace level_play_task_test {

namespace {

using pindle::CPindleLevelList;
using pindle::CPindleTask;
typedef CPindleTask::CPindleTaskImpl Impl;
typedef Impl::State State;

// A level with the ball at (0, -5) and a star at the given point; startup: a start-up rule.
void WriteLevel(const std::string& file, float starX, float starY, const std::string& startup = "")
{
    leveltest::WriteBallLevel(file, b2Vec2(0, -5), b2Vec2(starX, starY), startup);
}

std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PlayerList()
{
    std::ifstream in(std::string(getenv("XDG_DATA_HOME")) + "/Pindle/data/player_level_list.xml");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Deletes the engine's singletons after every other member.
// A sub-task row of the manager's table for the life of the test.
class CRow
{
public:
    CRow(const std::string& name, pindle::SubTaskCreator creator) : name(name)
    {
        previous = pindle::SetSubTaskCreator(name, creator);
    }
    ~CRow() { pindle::SetSubTaskCreator(name, previous); }

private:
    std::string name;
    pindle::SubTaskCreator previous;
};

// A sub-task that writes down how it was started.
class CStubSubTask : public vosk::CTask
{
public:
    bool Start(vosk::CConsoleParams* params) override
    {
        std::string text = "Start(";
        for (std::size_t i = 0; params && i < params->GetCount(); ++i)
            text += (i ? "," : "") + params->GetString(i);
        Started().push_back(text + ")");
        return true;
    }
    void Update() override {}
    static std::vector<std::string>& Started()
    {
        static std::vector<std::string> started;
        return started;
    }
};

vosk::CTask* MakeStub() { return new CStubSubTask; }

// A sub-task that, as it is deleted, replaces a file with a text of its own: a writer that
// swaps the file just after the manager read it and before the new sub-task starts.
class CSwappingSubTask : public CStubSubTask
{
public:
    ~CSwappingSubTask() override
    {
        if (!file.empty())
            std::ofstream(file, std::ios::binary | std::ios::trunc) << replacement;
    }
    static inline std::string file;
    static inline std::string replacement;
};

vosk::CTask* MakeSwappingStub() { return new CSwappingSubTask; }

class LevelPlayTaskTest : public ::testing::Test
{
protected:
    LevelPlayTaskTest()
    {
        pindle::CGlobalOptions::Create();
        Gameplay().drawingAnimationDuration = 0;
        SetWait(0);
        std::filesystem::create_directories("data/levels");
        WriteLevel("data/levels/a.xml", 0, 0);    // the ball falls through the star
        WriteLevel("data/levels/b.xml", 0, 0);
        WriteLevel("data/levels/far.xml", 20, -20);  // out of the ball's way
        std::ofstream("data/level_list.xml")
            << "<LevelList show_map=\"1\" version=\"2\">\n"
               "  <Level completed=\"0\" filename=\"data/levels/a.xml\" island_id=\"1\" level_name=\"A\" position=\"1\" />\n"
               "  <Level completed=\"0\" filename=\"data/levels/b.xml\" island_id=\"1\" level_name=\"B\" position=\"2\" />\n"
               "</LevelList>\n";
        CStubSubTask::Started().clear();
    }

    ~LevelPlayTaskTest() override
    {
        // The fade's job and the drawers hold sprites: they go while the graphics live.
        delete pindle::CBlackFaderUpdator::GetExisting();
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
    }

    static pindle::COptionsGameplay& Gameplay() { return *pindle::CGlobalOptions::GetSingleton()->gameplay; }
    // Level play undoes in-memory option changes at each level: these go through the file.
    static void SetWait(unsigned int ms, bool showMap = true)
    {
        Gameplay().waitBeforeLoadingNextLevel = ms;
        Gameplay().showMapAfterLevelFinish = showMap;
        std::filesystem::create_directories("data/dev");
        ASSERT_TRUE(vosk::SaveXmlFile(Gameplay(), "data/dev/gameplayoptions.xml", "GameplayOptions"));
        pindle::CGlobalOptions::GetSingleton()->Reload();
        ASSERT_EQ(ms, Gameplay().waitBeforeLoadingNextLevel);
    }

    std::unique_ptr<CPindleTask> StartTask(const std::vector<std::string>& args)
    {
        std::unique_ptr<CPindleTask> task(new CPindleTask);
        vosk::CConsoleParams params;
        for (const std::string& a : args)
            params.AddString(a);
        EXPECT_TRUE(task->Start(args.empty() ? nullptr : &params));
        return task;
    }

    // One frame 17 ms after the last.
    void Frame(CPindleTask& task, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(17);
            task.Update();
        }
    }

    int CountLogged(const std::string& text) const
    {
        return static_cast<int>(std::count_if(log.listener.lines.begin(), log.listener.lines.end(),
                                              [&](const std::pair<std::string, int>& line) {
                                                  return line.first.find(text) != std::string::npos;
                                              }));
    }

    testsupport::CTempHome home;
    playtest::CEngineScope engine;
    scenetest::CGameFiles files{"data/gfx/the_ball.xml",   "data/gfx/the_ball.png",   "data/gfx/collectable.xml",
                                "data/gfx/collectable.png", "data/gfx/black_hole.xml", "data/gfx/black_hole.png",
                                "data/gfx/game_colors.xml"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
};

TEST_F(LevelPlayTaskTest, StartModes)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> args;
        bool showMap;            // showMapAfterLevelFinish
        std::string lastPlayed;  // before the start
        std::string level;       // the level that plays, or "" while the map shows
        std::string mapLevel;    // the level the map shows, when it shows
        int current;             // the list's current level
        bool entryZeroCompleted;
    };
    const SCase cases[] = {
        {"a level file", {"data/levels/b.xml"}, true, "", "data/levels/b.xml", "", 2, false},
        {"a file that the list does not hold", {"data/levels/far.xml"}, true, "", "data/levels/far.xml", "", 0, false},
        {"nothing: the list's current level (entry 0) completes, the first level plays", {}, false, "",
         "data/levels/a.xml", "", 1, true},
        {"nothing, with the map after a level: the map at the last played level", {}, true, "data/levels/b.xml", "",
         "data/levels/b.xml", 1, true},
        {"the map at the last played level", {"?open_map?"}, true, "data/levels/b.xml", "", "data/levels/b.xml", 0,
         false},
        {"the map with nothing played yet: at the first tutorial", {"?open_map?"}, true, "", "",
         "data/levels/tutorial_draw_a_box.xml", 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetWait(0, c.showMap);
        CPindleLevelList::Delete();
        CPindleLevelList::GetSingleton()->SetLastPlayedLevel(c.lastPlayed);
        log.listener.lines.clear();
        std::unique_ptr<CPindleTask> task = StartTask(c.args);
        Impl* impl = task->GetImpl();
        ASSERT_NE(impl, nullptr);
        ASSERT_NE(impl->GetMap(), nullptr);
        EXPECT_EQ(pindle::GetCollectableListener(), static_cast<pindle::ICollectableListener*>(impl->GetMap()));
        EXPECT_EQ(c.current, CPindleLevelList::GetSingleton()->GetCurrentLevel());
        EXPECT_EQ(c.entryZeroCompleted, CPindleLevelList::GetSingleton()->IsLevelCompleted(0));
        ASSERT_FALSE(impl->GetOverlay().IsNull());
        if (c.level.empty()) {
            ASSERT_TRUE(impl->GetMap()->IsShown());
            EXPECT_EQ(c.mapLevel, impl->GetMap()->GetImplementation()->GetCurrentLevel());
            EXPECT_EQ(0, CountLogged("Loaded level:"));
            EXPECT_EQ(nullptr, impl->GetPhysicsTask()->FindBall()) << "the map stands in front of no level";
            EXPECT_EQ(1, impl->GetPauseCount());
        } else {
            EXPECT_FALSE(impl->GetMap()->IsShown());
            EXPECT_EQ(c.level, impl->GetLevelFile());
            EXPECT_EQ(1, CountLogged("Loaded level: " + c.level));
            EXPECT_EQ(c.level, impl->GetGameplay().GetLevelFileName());
            ASSERT_NE(impl->GetPhysicsTask()->FindBall(), nullptr) << "the level is in the world";
            EXPECT_EQ(c.level, CPindleLevelList::GetSingleton()->GetLastPlayedLevel());
            EXPECT_EQ(c.level, impl->GetMap()->GetPlayedLevel());
            EXPECT_EQ(c.level, impl->GetMap()->GetCurrentLevel()) << "the map opens at the played level";
            EXPECT_EQ(0, impl->GetPauseCount());
        }
        task->Stop();
        EXPECT_EQ(task->GetImpl(), nullptr);
        EXPECT_EQ(pindle::GetCollectableListener(), nullptr);
    }

    // Playback mode: no level is loaded; a start parameter that is not text counts as absent.
    // The player's last played level stays (the map next opens there).
    CPindleLevelList::GetSingleton()->SetLastPlayedLevel("data/levels/a.xml");
    std::unique_ptr<CPindleTask> task(new CPindleTask);
    vosk::CConsoleParams params;
    params.AddString("solution.xml");
    params.AddString("playback");
    task->Start(&params);
    EXPECT_TRUE(task->GetImpl()->IsPlayback());
    EXPECT_EQ(nullptr, task->GetImpl()->GetPhysicsTask()->FindBall());
    task->ExecuteCommand("Reset()");
    EXPECT_EQ(nullptr, task->GetImpl()->GetPhysicsTask()->FindBall()) << "Reset() is ignored during playback";
    EXPECT_EQ("data/levels/a.xml", CPindleLevelList::GetSingleton()->GetLastPlayedLevel());
}

TEST_F(LevelPlayTaskTest, AFinishedLevelFadesOutAndTheNextFollowsStrictlyAfterOneSecond)
{
    // Without the map's star counter nothing else holds the end back; the star still counts.
    Gameplay().showStarCounter = false;
    SetWait(300, false);
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();
    int frames = 0;
    while (!impl->GetPhysicsTask()->IsLevelFinished() && frames < 300) {
        Frame(*task);
        ++frames;
    }
    ASSERT_TRUE(impl->GetPhysicsTask()->IsLevelFinished());
    EXPECT_EQ(1, CountLogged("Star collected: 0"));
    EXPECT_TRUE(CPindleLevelList::GetSingleton()->GetStarManager().HasStar("data/levels/a.xml", 0));
    EXPECT_EQ(State::kPlaying, impl->GetState());

    clock.Advance(299);
    task->Update();
    EXPECT_EQ(State::kPlaying, impl->GetState()) << "the wait is not over";
    clock.Advance(1);
    task->Update();
    ASSERT_EQ(State::kEnding, impl->GetState());

    clock.Advance(1000);
    task->Update();
    EXPECT_EQ("data/levels/a.xml", impl->GetLevelFile()) << "1000 ms is not more than 1000 ms";
    clock.Advance(1);
    task->Update();
    EXPECT_EQ("data/levels/b.xml", impl->GetLevelFile());
    EXPECT_EQ(1, CountLogged("Loaded level: data/levels/b.xml"));
    EXPECT_EQ(State::kAppearing, impl->GetState());
    EXPECT_FALSE(impl->GetPhysicsTask()->IsLevelFinished());
    EXPECT_TRUE(CPindleLevelList::GetSingleton()->IsLevelCompleted(1));
    EXPECT_EQ(2, CPindleLevelList::GetSingleton()->GetCurrentLevel());
    const std::string saved = PlayerList();
    EXPECT_NE(saved.find("completed=\"1\" filename=\"data/levels/a.xml\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("data/levels/a.xml_s0"), std::string::npos) << saved;
    EXPECT_FALSE(impl->GoToMenu());

    // The last level of the list: the map opens at it, even without showMapAfterLevelFinish.
    for (int i = 0; i < 400 && !impl->GetMap()->IsShown(); ++i) {
        clock.Advance(17);
        impl->Update();
    }
    ASSERT_TRUE(impl->GetMap()->IsShown());
    EXPECT_EQ("data/levels/b.xml", impl->GetMap()->GetImplementation()->GetCurrentLevel());
    EXPECT_FALSE(impl->GoToMenu());
    EXPECT_TRUE(CPindleLevelList::GetSingleton()->IsLevelCompleted(2));
}

TEST_F(LevelPlayTaskTest, LoadNextLevelOnAnUnfinishedLevelWaitsForTheFinish)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();
    EXPECT_TRUE(task->ExecuteCommand("LoadNextLevel()"));
    EXPECT_EQ(State::kEnding, impl->GetState());
    // The star is not reached in the first frame; level time goes on under the black screen.
    clock.Advance(1500);
    task->Update();
    ASSERT_FALSE(impl->GetPhysicsTask()->IsLevelFinished());
    EXPECT_EQ("data/levels/a.xml", impl->GetLevelFile()) << "not finished: no next level, 1500 ms on";

    impl->GetPhysicsTask()->SetLevelFinished(true);
    Frame(*task);
    EXPECT_EQ("data/levels/b.xml", impl->GetLevelFile()) << "finished: at once";
}

TEST_F(LevelPlayTaskTest, PausesCountInPairsAndAStrayResumeStopsAtZero)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/far.xml"});
    Impl* impl = task->GetImpl();
    const auto stepped = [&] { return impl->GetScriptedEvents()->GetClock(); };
    Frame(*task);
    task->Pause();
    task->Pause();
    task->Resume();
    EXPECT_EQ(1, impl->GetPauseCount());
    EXPECT_EQ(State::kPaused, impl->GetState());
    const unsigned int before = stepped();
    Frame(*task, 5);
    EXPECT_EQ(before, stepped()) << "paused: the world stands";
    task->Resume();
    EXPECT_EQ(0, impl->GetPauseCount());
    task->Resume();
    EXPECT_EQ(0, impl->GetPauseCount()) << "a stray resume";
    Frame(*task);
    EXPECT_GT(stepped(), before);
    EXPECT_EQ(State::kPlaying, impl->GetState());
    task->Pause();
    EXPECT_EQ(1, impl->GetPauseCount()) << "one pause pauses again";

    CPindleTask bare;
    bare.Pause();
    bare.Resume();
    EXPECT_TRUE(bare.ExecuteCommand("Reset()")) << "nothing happens without an implementation";
    bare.Update();
}

TEST_F(LevelPlayTaskTest, LineCommandsAndLinesForTheScriptCommands)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/far.xml"});
    Impl* impl = task->GetImpl();
    std::filesystem::create_directories("temp");
    EXPECT_TRUE(task->ExecuteCommand("SaveLevel()"));
    EXPECT_TRUE(std::filesystem::exists("temp/temp_crap.xml"));

    const bool wire = pindle::CGlobalOptions::GetSingleton()->debug->physicsShowWireframeCollisions;
    task->ExecuteCommand("TogglePhysicsCollisions()");
    EXPECT_NE(wire, pindle::CGlobalOptions::GetSingleton()->debug->physicsShowWireframeCollisions);
    task->ExecuteCommand("CheatAllStars()");
    EXPECT_TRUE(CPindleLevelList::GetSingleton()->IsLevelCompleted(2));

    log.listener.lines.clear();
    for (const char* line : {"EscPressed()", "DebugExplosion()", "Nonsense()"})
        EXPECT_TRUE(task->ExecuteCommand(line));
    EXPECT_EQ(1, CountLogged("Unknown command - Nonsense()")) << "on to the script commands";
    EXPECT_EQ(0, CountLogged("Unknown command - EscPressed()"));

    // The bars: opened, closed, and closed again without bars.
    impl->CloseMovieBars();
    EXPECT_TRUE(impl->GetMovieBars()[0].IsNull());

    EXPECT_FALSE(impl->GoToEditor());
    task->ExecuteCommand("SwapToBetweenEditorAndGame()");
    EXPECT_TRUE(impl->GoToEditor());
}

TEST_F(LevelPlayTaskTest, ResetAndLoadLevelFromTheLevelsOwnScriptWaitForTheUpdate)
{
    // The task runs as the kernel task "Game", so the level's lines reach it.
    std::filesystem::create_directories("temp");
    WriteLevel("temp/temp_crap.xml", 3, 3);
    // The game's own timed lines (a level may not run these) run inside the physics update.
    WriteLevel("data/levels/reset.xml", 20, -20);
    WriteLevel("data/levels/load.xml", 20, -20);
    for (const char* file : {"data/levels/reset.xml", "data/levels/load.xml"}) {
        SCOPED_TRACE(file);
        log.listener.lines.clear();
        vosk::CConsoleParams params;
        params.AddString(file);
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("game", "Game", 10, &params));
        auto* task = dynamic_cast<CPindleTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        ASSERT_NE(task, nullptr);
        Frame(*task);
        const std::string line = std::string(file) == "data/levels/reset.xml" ? "Game::Reset()" : "Game::LoadLevel()";
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(
            "SetTimeout(" + vosk::QuoteConsoleArgument(line) + ", 100)", false);
        ASSERT_EQ(1u, task->GetImpl()->GetScriptedEvents()->GetTimedQueue().size());
        Frame(*task, 12);  // past 100 ms of level time
        if (std::string(file) == "data/levels/reset.xml") {
            EXPECT_EQ(2, CountLogged(std::string("Loaded level: ") + file)) << "restarted";
        } else {
            ASSERT_EQ(1u, task->GetImpl()->GetPhysicsTask()->GetCollectables().size());
            EXPECT_EQ(3.0f, task->GetImpl()->GetPhysicsTask()->GetCollectables()[0].position.x) << "the saved level";
        }
        EXPECT_LT(task->GetImpl()->GetScriptedEvents()->GetClock(), 200u) << "the level started again";
        delete task;
    }
}

TEST_F(LevelPlayTaskTest, AMissingOrBrokenLevelFileLeavesTheLevelOrTheMap)
{
    // Started on a missing file: none is told as loaded, and the map stands where no level
    // was, with the player's place as it was.
    const std::string lastPlayed = CPindleLevelList::GetSingleton()->GetLastPlayedLevel();
    {
        std::unique_ptr<CPindleTask> missing = StartTask({"data/levels/missing.xml"});
        EXPECT_EQ(0, CountLogged("Loaded level: "));
        EXPECT_EQ(1, CountLogged("no level in \"data/levels/missing.xml\""));
        EXPECT_TRUE(missing->GetImpl()->GetMap()->IsShown());
        EXPECT_EQ(State::kMap, missing->GetImpl()->GetState());
        EXPECT_EQ("", missing->GetImpl()->GetLevelFile());
        EXPECT_EQ(lastPlayed, CPindleLevelList::GetSingleton()->GetLastPlayedLevel());
    }

    // A broken file over a played level keeps that level, its name and the player's place,
    // with one line that says why.
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();
    std::ofstream("data/levels/broken.xml") << "<Level><World><Bodies>";
    ASSERT_NE(impl->GetPhysicsTask()->FindBall(), nullptr);
    const std::string hash = pindle::GetCurrentLevelHash();
    impl->LoadLevel("data/levels/broken.xml");
    EXPECT_EQ(0, CountLogged("Loaded level: data/levels/broken.xml"));
    EXPECT_NE(impl->GetPhysicsTask()->FindBall(), nullptr);
    EXPECT_EQ("data/levels/a.xml", impl->GetLevelFile());
    EXPECT_EQ("data/levels/a.xml", impl->GetGameplay().GetLevelFileName());
    EXPECT_EQ("data/levels/a.xml", CPindleLevelList::GetSingleton()->GetLastPlayedLevel());
    EXPECT_EQ(hash, pindle::GetCurrentLevelHash());
    EXPECT_EQ(1, CountLogged("is cut short or not a level"));
    EXPECT_EQ(0, CountLogged("couldn't find any reference to the ball"));
    task->ExecuteCommand("Reset()");
    EXPECT_EQ(0, CountLogged("Loaded level: data/levels/broken.xml"));
    EXPECT_EQ(2, CountLogged("Loaded level: data/levels/a.xml"));
    EXPECT_NE(impl->GetPhysicsTask()->FindBall(), nullptr) << "Reset() plays the kept level";
}

// A level file replaced while the manager switches to it, after it read and checked the file
// and before level play starts on it, is read once: the level is built from the bytes checked,
// with their hash, whatever the file holds by then (half a level, another level), and level
// play does not fall back to the map.
TEST_F(LevelPlayTaskTest, ALevelFileReplacedAsTheManagerSwitchesToItIsBuiltFromTheBytesChecked)
{
    CRow menu("Menu", &MakeSwappingStub);
    const std::string file = "data/levels/swap.xml";
    WriteLevel("data/levels/other.xml", 0, 0);
    const std::string other = ReadText("data/levels/other.xml");
    const struct
    {
        const char* name;
        std::string replacement;
    } cases[] = {
        {"half written", "<Level version=\"1.8.0\"><World><Bodies>"},
        {"another level", other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLevel(file, 20, -20);
        const std::string checked = ReadText(file);
        ASSERT_NE(checked, other);
        CSwappingSubTask::file = file;
        CSwappingSubTask::replacement = c.replacement;
        vosk::CConsoleParams start;
        start.AddString("Menu");
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("pindle", "Game", 10, &start));
        auto* manager =
            dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        ASSERT_NE(manager, nullptr);
        log.listener.lines.clear();
        vosk::CConsoleParams params;
        params.AddString(file);
        manager->CPindleTaskManager("Game", &params);
        CSwappingSubTask::file.clear();
        EXPECT_EQ(c.replacement, ReadText(file)) << "the file was replaced before level play started";
        auto* task = dynamic_cast<CPindleTask*>(manager->GetSubTask());
        ASSERT_NE(task, nullptr);
        Impl* impl = task->GetImpl();
        EXPECT_FALSE(impl->GetMap()->IsShown());
        EXPECT_EQ(file, impl->GetLevelFile());
        EXPECT_NE(impl->GetPhysicsTask()->FindBall(), nullptr);
        EXPECT_EQ(vosk::GetStringChecksum(checked, 32), pindle::GetCurrentLevelHash());
        // The level as the checked bytes make it.
        pindle::CPhysicsTask built;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << checked;
        ASSERT_TRUE(built.LoadLevel(file));
        vosk::CXmlNode* shown = impl->GetPhysicsTask()->SaveLevelToXml();
        vosk::CXmlNode* wanted = built.SaveLevelToXml();
        EXPECT_EQ(scenetest::XmlText(wanted), scenetest::XmlText(shown)) << "the level checked, whole";
        vosk::CXmlNode::FreeNode(shown);
        vosk::CXmlNode::FreeNode(wanted);
        EXPECT_EQ(1, CountLogged("Loaded level: " + file));
        EXPECT_EQ(0, CountLogged("cut short"));
        manager->Stop();
        delete manager;
    }
}

TEST_F(LevelPlayTaskTest, AnUnlistedFinishedLevelCompletesNothingAndTheMapOpensAtIt)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/b.xml"});
    Impl* impl = task->GetImpl();
    WriteLevel("data/levels/other.xml", 0, 0);
    impl->LoadLevel("data/levels/other.xml");  // not listed: the list's current level stays b
    for (int i = 0; i < 400 && !impl->GetMap()->IsShown(); ++i) {
        clock.Advance(17);
        impl->Update();
    }
    ASSERT_TRUE(impl->GetMap()->IsShown());
    EXPECT_EQ("data/levels/other.xml", impl->GetMap()->GetImplementation()->GetCurrentLevel());
    EXPECT_FALSE(impl->GoToMenu());
    EXPECT_FALSE(CPindleLevelList::GetSingleton()->IsLevelCompleted(2)) << "b was not played to its end";
}

TEST_F(LevelPlayTaskTest, TheManagerDeletesTheTaskInItsClosingLine)
{
    struct SCase
    {
        const char* line;          // what ends play
        std::vector<std::string> args;  // level play's start
        std::string started;       // the stub's start
    };
    CRow menu("Menu", &MakeStub);
    CRow editor("Editor", &MakeStub);
    const SCase cases[] = {
        // The end of a replay that no level asked for leads to the main menu.
        {"LoadNextLevel()", {"solution.xml", "playback"}, "Start()"},
        {"SwapToBetweenEditorAndGame()", {"data/levels/far.xml"}, "Start(data/levels/far.xml,1)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        CStubSubTask::Started().clear();
        // The manager runs as the kernel task "Game", so "Game::" lines reach it.
        vosk::CConsoleParams params;
        params.AddString("Game");
        for (const std::string& arg : c.args)
            params.AddString(arg);
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("pindle", "Game", 10, &params));
        auto* manager =
            dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(dynamic_cast<CPindleTask*>(manager->GetSubTask()), nullptr);
        manager->ExecuteCommand(c.line);
        for (int i = 0; i < 100 && CStubSubTask::Started().empty(); ++i) {
            clock.Advance(17);
            manager->Update();
        }
        ASSERT_EQ(1u, CStubSubTask::Started().size());
        EXPECT_EQ(c.started, CStubSubTask::Started()[0]);
        EXPECT_NE(dynamic_cast<CStubSubTask*>(manager->GetSubTask()), nullptr);
        manager->Stop();
        delete manager;
    }
}

TEST_F(LevelPlayTaskTest, TheTutorialLeftAloneIsUnfinishedAtFrame1500)
{
    scenetest::CGameFiles::Copy("data/levels/tutorial_draw_a_box.xml");
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/tutorial_draw_a_box.xml"});
    Impl* impl = task->GetImpl();
    ASSERT_NE(impl->GetPhysicsTask()->FindBall(), nullptr);
    for (int frame = 0; frame < 1500; ++frame) {
        Frame(*task);
        ASSERT_FALSE(impl->GetPhysicsTask()->IsLevelFinished()) << frame;
    }
    EXPECT_EQ(State::kPlaying, impl->GetState());
    EXPECT_EQ("data/levels/tutorial_draw_a_box.xml", impl->GetLevelFile());
}

// The level's tutorial pages go with the level: a restart keeps them (a page asks for it),
// another level or the map drops them, so that no page stands over the map or the next level.
TEST_F(LevelPlayTaskTest, ATutorialEndsWithItsLevel)
{
    const std::string tutorialLevel = "data/levels/tutorial_draw_a_box.xml";
    scenetest::CGameFiles::Copy(tutorialLevel);
    std::unique_ptr<CPindleTask> task = StartTask({tutorialLevel});
    Impl* impl = task->GetImpl();
    impl->StartDefaultTutorial();  // what the level's start-up script asks for
    Frame(*task, 5);
    const pindle::ITutorialRunner* started = impl->GetTutorial().Get();
    ASSERT_NE(started, nullptr);

    impl->RestartLevel();
    Frame(*task, 5);
    EXPECT_EQ(impl->GetTutorial().Get(), started);

    impl->LoadLevel("data/levels/a.xml");
    EXPECT_TRUE(impl->GetTutorial().IsNull()) << "another level";
    Frame(*task, 5);
    EXPECT_TRUE(impl->GetTutorial().IsNull());

    impl->LoadLevel(tutorialLevel);
    impl->StartDefaultTutorial();
    Frame(*task, 5);
    ASSERT_FALSE(impl->GetTutorial().IsNull());
    impl->OpenMap(tutorialLevel, true);
    EXPECT_TRUE(impl->GetTutorial().IsNull()) << "the map";
    Frame(*task, 5);
    EXPECT_TRUE(impl->GetTutorial().IsNull());
    task->Stop();
}

TEST_F(LevelPlayTaskTest, LeavingPlaybackForTheMapRecordsAgainOnlyUnderAutomaticRecording)
{
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automaticRecording" : "no automaticRecording");
        pindle::CGlobalOptions::GetSingleton()->debug->automaticRecording = automatic;
        std::unique_ptr<CPindleTask> task(new CPindleTask);
        vosk::CConsoleParams params;
        params.AddString("solution.xml");
        params.AddString("playback");
        task->Start(&params);
        Impl* impl = task->GetImpl();
        impl->GetGameplay().SetPlayback(nullptr);  // the solution's player would stand here
        impl->OpenMap("data/levels/a.xml", true);
        auto* recorder = dynamic_cast<pindle::CPlaybackRecorder*>(impl->GetGameplay().GetPlayback());
        EXPECT_EQ(recorder != nullptr, automatic);
        // The level picked on the map is recorded.
        impl->OnLevelSelected("data/levels/a.xml");
        EXPECT_FALSE(impl->IsPlayback());
        if (recorder) {
            EXPECT_EQ("data/levels/a.xml", recorder->GetLevelFileName());
        }
        task->Stop();
    }
    pindle::CGlobalOptions::GetSingleton()->debug->automaticRecording = false;
}

TEST_F(LevelPlayTaskTest, APlayedSolutionIgnoresResetAndEndsAtItsLevelOrTowardsTheMenu)
{
    {
        std::ofstream("recording.tmp") << "data/levels/a.xml\n";
        pindle::CPlaybackPlayer writer;
        writer.Open("recording.tmp");
        ASSERT_TRUE(writer.SaveSolution("solution.xml"));
    }
    struct SCase
    {
        const char* what;
        std::string levelFile;  // the level the map would show; "" for the "?playback?" start
    };
    const SCase cases[] = {
        {"chosen for a level: the map at that level", "data/levels/b.xml"},
        {"started as a playback: towards the main menu", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CPindleTask> task;
        if (c.levelFile.empty()) {
            task = StartTask({"solution.xml", "playback"});
        } else {
            task = StartTask({"data/levels/far.xml"});
            task->GetImpl()->PlaySolution("solution.xml", c.levelFile);
        }
        Impl* impl = task->GetImpl();
        ASSERT_TRUE(impl->IsPlayback());
        EXPECT_EQ(State::kReplay, impl->GetState());
        EXPECT_EQ(c.levelFile, impl->GetPlaybackLevel());
        EXPECT_EQ(c.levelFile, impl->GetLevelFile());
        EXPECT_NE(dynamic_cast<pindle::CPlaybackPlayer*>(impl->GetGameplay().GetPlayback()), nullptr);
        ASSERT_NE(impl->GetPhysicsTask()->FindBall(), nullptr) << "the level the solution carries";
        EXPECT_EQ(impl->GetPhysicsTask()->GetCollectables()[0].position.x, 0.0f) << "a's star, not far's";

        Frame(*task, 5);
        const float fallen = impl->GetPhysicsTask()->FindBall()->GetCenterPosition().y;
        task->ExecuteCommand("Reset()");
        Frame(*task);
        EXPECT_GT(impl->GetPhysicsTask()->FindBall()->GetCenterPosition().y, fallen)
            << "Reset() changes nothing during playback: the ball goes on falling";
        impl->OnMouseButtonDown(1);
        EXPECT_FALSE(impl->GetMouseController()->IsButtonDown()) << "the mouse is not passed on";

        EXPECT_EQ(pindle::CPindleLevelMap::kPlaybackLevel, impl->GetMap()->GetPlayedLevel());
        for (int i = 0; i < 400 && !impl->GoToMenu() && !impl->GetMap()->IsShown(); ++i) {
            clock.Advance(17);
            impl->Update();
        }
        EXPECT_EQ(c.levelFile.empty(), impl->GoToMenu());
        if (!c.levelFile.empty()) {
            ASSERT_TRUE(impl->GetMap()->IsShown());
            EXPECT_EQ(c.levelFile, impl->GetMap()->GetImplementation()->GetCurrentLevel());
            EXPECT_TRUE(impl->IsPlayback()) << "playback ends with the next level's load";
            EXPECT_TRUE(impl->GetPlaybackLevel().empty());
            EXPECT_EQ(nullptr, impl->GetStopButton());
        }
        EXPECT_FALSE(CPindleLevelList::GetSingleton()->GetStarManager().HasStar("data/levels/a.xml", 0))
            << "a replay stores no star";
        task->Stop();
    }
}

}  // namespace

TEST_F(LevelPlayTaskTest, ThePencilKeepsItsColourThroughRestartsTheMenuAndTheMap)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/far.xml"});
    Impl* impl = task->GetImpl();
    pindle::CMouseController* controller = impl->GetMouseController();
    ASSERT_NE(controller, nullptr);
    pindle::CMouseCursor* cursor = pindle::CMouseCursor::GetSingleton();
    // A colour the player chose with the wheel (none of the scheme's own, so a new random
    // pick or the scheme's current entry cannot pass for it).
    const pindle::CMouseController::Color chosen(11, 22, 33, 255);
    controller->SetDrawingColor(chosen);
    ASSERT_EQ(chosen, cursor->GetColor());
    Frame(*task, 3);

    const auto expectPencil = [&](const char* after) {
        EXPECT_EQ(chosen, impl->GetMouseController()->GetDrawingColor()) << after;
        EXPECT_EQ(chosen, cursor->GetColor()) << after << ": the pencil shows another colour than it draws";
    };
    for (int i = 0; i < 3; ++i) {
        task->ExecuteCommand("Reset()");
        Frame(*task, 2);
    }
    expectPencil("space bar");
    task->ExecuteCommand("EscPressed()");
    Frame(*task, 40);
    task->ExecuteCommand("EscPressed()");
    Frame(*task, 40);
    expectPencil("the pause menu");

    // Through the map (which tints the pencil with its own colours) to the next level.
    impl->OpenMap("", false);
    ASSERT_TRUE(impl->GetMap()->IsShown());
    Frame(*task, 5);
    impl->OnLevelSelected("data/levels/b.xml");
    Frame(*task, 2);
    EXPECT_EQ("data/levels/b.xml", impl->GetLevelFile());
    expectPencil("a level chosen on the map");
}

}  // namespace level_play_task_test
