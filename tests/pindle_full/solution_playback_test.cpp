// Solution playback: the player's steps on a fake clock (when events replay, their order, the
// stroke preview and its timing, colours, a player without a controller, bad input), the
// recording commands, and replays that re-simulate a level bit for bit: each shipped level's
// stored solution is drawn with the mouse in a recording gameplay (frames of 17 ms with some
// of 100 ms, whose backlog is dropped), the solution saved, and the saved file replayed at 1
// and at 4 steps per frame; every body's pose and velocities, as bits, must match play at
// every step, and the level must end on the same step. The level's own lines (start-up,
// timed) reach the gameplay as in level play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "playback_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "task_spy.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;
using pindle::CPlaybackEvent;
using pindle::CPlaybackPlayer;
typedef vosk::CColor<unsigned char> Color;
typedef vosk::math::CVector2<float> Vec2f;

// Deletes the engine's singletons after every other member.
// A task under the name "Game" that hears the lines addressed to level play.
class CGameSpy : public tasktest::CLineSpy<CGameSpy>
{
public:
    CGameSpy() : CLineSpy("Game") {}
};

// A controller that writes down what reaches it: moves, buttons and finished strokes (with
// the drawing colour they were finished in).
class CSpyController : public pindle::CMouseController, public pindle::IMouseControllerListener
{
public:
    CSpyController() { SetListener(this); }
    ~CSpyController() override { SetListener(nullptr); }
    void OnMouseMove(const Vec2f& p) override
    {
        calls.push_back("move " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void OnMouseButtonDown(int button) override { calls.push_back("down " + std::to_string(button)); }
    void OnMouseButtonUp(int button) override { calls.push_back("up " + std::to_string(button)); }
    void OnMousePath(const pindle::CMousePath& path, const Color& c) override
    {
        calls.push_back("stroke " + std::to_string(int(path.RectMax.x - path.RectMin.x)) + "x" +
                        std::to_string(int(path.RectMax.y - path.RectMin.y)) + " " + std::to_string(c.r) + "," +
                        std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a));
    }
    void OnRightClick(const vosk::math::CVector2<int>&) override {}
    void OnLeftClick(const vosk::math::CVector2<int>&) override {}

    std::vector<std::string> calls;
};

CPlaybackEvent Event(std::uint32_t time, int action, int x = 0, int y = 0)
{
    CPlaybackEvent event;
    event.time = time;
    event.action = action;
    event.x = x;
    event.y = y;
    return event;
}

// A stroke event of a w x h stroke from (100, 100).
CPlaybackEvent StrokeEvent(std::uint32_t time, float w, float h, Color colour = Color())
{
    CPlaybackEvent event = Event(time, 2);
    event.stroke.reset(new pindle::CMousePath);
    pindle::CMousePath& path = *event.stroke;
    path.PathPoints = {{100, 100}, {100 + w * 0.5f, 100 + h}, {100 + w, 100}};
    path.SimplifiedPathPoints = path.PathPoints;
    path.RectMin = {100, 100};
    path.RectMax = {100 + w, 100 + h};
    event.colour = colour;
    return event;
}

class PlaybackTest : public ::testing::Test
{
protected:
    PlaybackTest() { pindle::CGlobalOptions::Create(); }

    testsupport::CTempHome home;
    playtest::CEngineScope engine;
    scenetest::CGameFiles files{"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/collectable.xml",
                                "data/gfx/collectable.png", "data/gfx/game_colors.xml"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{5000};
    logtest::CRecordedLog log;
};

TEST_F(PlaybackTest, EventsReplayAtTheirStepsInListOrderThroughTheController)
{
    vosk::CKernel::Delete();
    vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CGameSpy>("playback_game_spy");
    ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("playback_game_spy", "Game", 10, nullptr));

    struct SCase
    {
        const char* what;
        std::vector<std::pair<std::uint32_t, int>> events;  // time, action (clicks at (time, action))
        int quietUpdates;   // updates that replay nothing
        std::vector<std::string> calls;  // what the next update replays
        std::vector<std::string> lines;  // lines for level play
    };
    const SCase cases[] = {
        {"an event at time 0 replays in the first update", {{0, 4}}, 0, {"move 0,4", "down 1", "up 1"}, {}},
        {"an event at time 1 too", {{1, 1}}, 0, {"move 1,1", "down 4", "up 4"}, {}},
        {"equal times in one update, in order",
         {{3, 1}, {3, 4}},
         2,
         {"move 3,1", "down 4", "up 4", "move 3,4", "down 1", "up 1"},
         {}},
        {"events out of order replay in list order once the first is due",
         {{5, 4}, {2, 1}},
         4,
         {"move 5,4", "down 1", "up 1", "move 2,1", "down 4", "up 4"},
         {}},
        {"next level and reset go to level play", {{2, 3}, {2, 5}}, 1, {}, {"LoadNextLevel()", "Reset()"}},
        {"an unknown action does nothing", {{1, 9}}, 0, {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CGameSpy::Lines().clear();
        CSpyController controller;
        CPlaybackPlayer player;
        player.SetMouseController(&controller);
        for (const auto& e : c.events)
            player.AddEvent(Event(e.first, e.second, static_cast<int>(e.first), e.second));
        for (int i = 0; i < c.quietUpdates; ++i)
            player.Update();
        EXPECT_TRUE(controller.calls.empty());
        EXPECT_TRUE(CGameSpy::Lines().empty());
        player.Update();
        EXPECT_EQ(c.calls, controller.calls);
        EXPECT_EQ(c.lines, CGameSpy::Lines());
        EXPECT_TRUE(player.GetEvents().empty());
        EXPECT_EQ(player.GetStepCounter(), static_cast<std::uint32_t>(c.quietUpdates + 1));
        const std::uint32_t next = player.GetNextPreviewStep();
        EXPECT_TRUE(next >= player.GetStepCounter() + 2 && next <= player.GetStepCounter() + 120) << next;
    }
    delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
}

TEST_F(PlaybackTest, StrokesArePreviewedOverTheTimeLeftAndReplayedInTheirColour)
{
    {
        SCOPED_TRACE("29 x 200: previewed; 60 steps ahead gives 999 ms; the colour is set");
        CSpyController controller;
        controller.SetCurrentColor(Color(1, 2, 3, 255));
        CPlaybackPlayer player;
        player.SetMouseController(&controller);
        player.AddEvent(StrokeEvent(61, 29, 200, Color(9, 8, 7, 255)));
        player.Update();
        EXPECT_TRUE(player.IsPreviewShown());
        EXPECT_EQ(player.GetPreviewTime(), 999u);
        ASSERT_NE(player.GetPreviewDrawing(), nullptr);
        EXPECT_FALSE(player.GetPreviewSprite().IsNull());
        EXPECT_FALSE(pindle::IsSlowDrawingOn()) << "slow drawing is off again";
        for (int i = 1; i < 60; ++i)
            player.Update();
        EXPECT_TRUE(controller.calls.empty());
        player.Update();
        EXPECT_EQ(controller.calls, std::vector<std::string>{"stroke 29x200 9,8,7,255"});
        EXPECT_FALSE(player.IsPreviewShown());
        EXPECT_TRUE(player.GetPreviewSprite().IsNull());
        EXPECT_EQ(player.GetPreviewDrawing(), nullptr);
    }
    {
        SCOPED_TRACE("29 x 29: no preview, the next check 1000 steps on; no colour keeps the colour");
        CSpyController controller;
        controller.SetCurrentColor(Color(1, 2, 3, 255));
        CPlaybackPlayer player;
        player.SetMouseController(&controller);
        player.AddEvent(StrokeEvent(1500, 29, 29));
        player.Update();
        EXPECT_FALSE(player.IsPreviewShown());
        EXPECT_EQ(player.GetNextPreviewStep(), 1000u);
        for (int i = 1; i < 1000; ++i)
            player.Update();
        EXPECT_EQ(player.GetNextPreviewStep(), 1000u) << "not checked again before step 1001";
        player.Update();
        EXPECT_EQ(player.GetNextPreviewStep(), 2000u);
        for (int i = 1001; i < 1500; ++i)
            player.Update();
        EXPECT_EQ(controller.calls, std::vector<std::string>{"stroke 29x29 1,2,3,255"});
    }
    {
        SCOPED_TRACE("a stroke event without a stroke replays nothing and still ends the preview");
        CSpyController controller;
        CPlaybackPlayer player;
        player.SetMouseController(&controller);
        player.AddEvent(Event(3, 2));
        player.Update();
        EXPECT_TRUE(player.IsPreviewShown());
        EXPECT_TRUE(player.GetPreviewSprite().IsNull());
        player.Update();
        player.Update();
        EXPECT_TRUE(controller.calls.empty());
        EXPECT_FALSE(player.IsPreviewShown());
        EXPECT_GE(player.GetNextPreviewStep(), 5u);
    }
    {
        SCOPED_TRACE("a player without a controller does nothing");
        CPlaybackPlayer player;
        player.AddEvent(Event(1, 4, 10, 10));
        player.AddEvent(StrokeEvent(1, 100, 100));
        player.Update();
        EXPECT_TRUE(player.GetEvents().empty()) << "the events are used up";
        EXPECT_EQ(player.GetNextPreviewStep(), 0u) << "and the preview state is not touched";
    }
    {
        SCOPED_TRACE("a new level restarts the counter and drops the preview; the events stay");
        CSpyController controller;
        CPlaybackPlayer player;
        player.SetMouseController(&controller);
        player.AddEvent(StrokeEvent(50, 100, 100));
        player.Update();
        ASSERT_TRUE(player.IsPreviewShown());
        player.OnNextLevel();
        EXPECT_EQ(player.GetStepCounter(), 0u);
        EXPECT_FALSE(player.IsPreviewShown());
        EXPECT_TRUE(player.GetPreviewSprite().IsNull());
        EXPECT_EQ(player.GetEvents().size(), 1u);
    }
}

TEST_F(PlaybackTest, TheRecordingCommandsInstallAPlayerOrSayWhy)
{
    pindle::CPindleGameplay game;
    game.ExecuteScript("DebugOpenRecording()");
    EXPECT_EQ(game.GetPlayback(), nullptr);
    EXPECT_EQ(gfxengine::CountLines(log, "DebugOpenRecording - no file given, nothing opened"), 1);
    log.listener.lines.clear();
    game.ExecuteScript("RecordingPlay()");
    EXPECT_EQ(game.GetPlayback(), nullptr);
    EXPECT_EQ(gfxengine::CountLines(log, "Script returned: Error - RecordingPlay( filename ) requires at least one "
                                         "parameter."),
              1);
    for (const char* line : {"DebugOpenRecording(missing.xml)", "RecordingPlay(\"missing.xml\")"}) {
        SCOPED_TRACE(line);
        game.SetPlayback(nullptr);
        game.ExecuteScript(line);
        auto* player = dynamic_cast<CPlaybackPlayer*>(game.GetPlayback());
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetMouseController(), game.GetMouseController());
        EXPECT_TRUE(player->GetEvents().empty());
    }
    for (const auto& line : log.listener.lines)
        EXPECT_EQ(line.first.find("Unknown command"), std::string::npos) << line.first;
}

TEST_F(PlaybackTest, LevelDataThatDoesNotParseLoadsNoLevelAndSteppingGoesOn)
{
    fs::create_directories("data/levels");
    std::ofstream("data/levels/broken.xml") << "<Level><Bodies><Body";
    std::ofstream("recording.tmp") << "data/levels/broken.xml\n4|3|1|1|\n";
    {
        CPlaybackPlayer writer;
        writer.Open("recording.tmp");
        ASSERT_TRUE(writer.SaveSolution("broken_solution.xml"));
    }
    {
        pindle::CPhysicsTask level;
        level.AddBall(b2Vec2(0, -5));
        vosk::CXmlNode* root = level.SaveLevelToXml();
        vosk::XmlWriteFile(root, "data/levels/one.xml");
        vosk::CXmlNode::FreeNode(root);
    }
    pindle::CPindleGameplay game;
    game.LoadLevel("data/levels/one.xml");
    log.listener.lines.clear();
    auto* player = new CPlaybackPlayer;
    player->Open("broken_solution.xml");
    game.SetPlayback(player);
    int complaints = 0;
    for (const auto& line : log.listener.lines)
        complaints += line.second >= vosk::LOG_WARNING ? 1 : 0;
    EXPECT_EQ(complaints, 1) << "one line";

    EXPECT_EQ(gfxengine::CountLines(log, "Solution, checksum mismatch"), 0);
    ASSERT_NE(game.GetPhysicsTask()->FindBall(), nullptr) << "the level stays";
    const float y = game.GetPhysicsTask()->FindBall()->GetCenterPosition().y;
    for (int i = 0; i < 10; ++i) {
        clock.Advance(17);
        game.Update();
    }
    EXPECT_GT(game.GetPhysicsTask()->FindBall()->GetCenterPosition().y, y) << "stepping goes on";
    EXPECT_GE(player->GetStepCounter(), 8u);
}

// Bit for bit ----------------------------------------------------------------------------------

// A stored solution: its level file and its actions, each with its step: a stroke
// ("2|<step>|0|0|<file>"), or a click on the ball with the left ("4|<step>|<x>|<y>|") or the
// right button ("1|...").
struct SStoredAction
{
    std::uint32_t step = 0;
    int button = 0;  // a click's button; 0 for a stroke
    pindle::CMousePath path;  // a stroke's points, or the click's one point
};
struct SStored
{
    std::string levelFile;
    std::vector<SStoredAction> actions;
};

bool ReadStored(const fs::path& folder, SStored& stored)
{
    std::ifstream in(folder / "recording.txt");
    if (!std::getline(in, stored.levelFile))
        return false;
    for (std::string line; std::getline(in, line);) {
        SStoredAction action;
        int kind = 0, x = 0, y = 0;
        char file[128] = {};
        if (std::sscanf(line.c_str(), "%d|%u|%d|%d|%127[^|]", &kind, &action.step, &x, &y, file) < 4)
            return false;
        if (kind == 2) {
            if (!vosk::LoadXmlFile(action.path, (folder / file).string(), "MousePath"))
                return false;
        } else if (kind == 4 || kind == 1) {
            action.button = kind == 4 ? 1 : 4;
            action.path.PathPoints.emplace_back(float(x), float(y));
        } else {
            return false;
        }
        stored.actions.push_back(action);
    }
    return true;
}

const int kMostSteps = 1500;   // 25 s of play
const int kStepsAfterEnd = 30;

// The task under the name "Game" that hands the lines addressed to level play (a level's
// start-up and timed lines) to the gameplay being played, as level play does.
class CGameLines : public vosk::CTask
{
public:
    CGameLines() : vosk::CTask(10, "Game") {}
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        if (Played())
            Played()->ExecuteScript(line);
        return true;
    }
    static pindle::CPindleGameplay*& Played()
    {
        static pindle::CPindleGameplay* played = nullptr;
        return played;
    }
};

// Makes a gameplay the one that level lines reach, for its lifetime.
struct CPlayedGameplay
{
    explicit CPlayedGameplay(pindle::CPindleGameplay& game) { CGameLines::Played() = &game; }
    ~CPlayedGameplay() { CGameLines::Played() = nullptr; }
};

class PlaybackBitForBitTest : public PlaybackTest
{
protected:
    PlaybackBitForBitTest()
    {
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CGameLines>("playback_game_lines");
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("playback_game_lines", "Game", 10, nullptr));
        fs::copy(scenetest::GameFolder() / "data/levels", "data/levels", fs::copy_options::recursive);
        std::error_code error;
        fs::copy(scenetest::GameFolder() / "data/gfx", "data/gfx",
                 fs::copy_options::recursive | fs::copy_options::skip_existing, error);
        fs::copy(scenetest::GameFolder() / "data/level_list.xml", "data/level_list.xml", error);
        // Play draws its strokes slowly into their pictures; the world must not care.
        pindle::CGlobalOptions::GetSingleton()->gameplay->drawingAnimationDuration = 0;
    }
    ~PlaybackBitForBitTest() override { delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"); }

    // Each action done with the mouse at the step it was stored for (after the first step
    // at the earliest): a stroke pressed at its first point, moved to each point and let go;
    // a click pressed and let go on its point. Frames are 17 ms, every 25th 100 ms (4 steps,
    // the backlog dropped). Returns the saved solution's path.
    std::string Record(const SStored& stored, playbacktest::SRun& run)
    {
        pindle::CPindleGameplay game;
        const CPlayedGameplay played(game);
        game.LoadLevel(stored.levelFile);
        auto* recorder = new playbacktest::CDigestRecorder(game, run);
        game.SetPlayback(recorder);
        std::size_t next = 0;
        for (int frame = 0; run.digests.size() < static_cast<std::size_t>(kMostSteps); ++frame) {
            clock.Advance(frame % 25 == 24 ? 100 : 17);
            game.Update();
            // Nothing is drawn before the first step: a replay acts after a step at the earliest.
            while (next < stored.actions.size() && recorder->GetStepCounter() > 0 &&
                   stored.actions[next].step <= recorder->GetStepCounter()) {
                const SStoredAction& action = stored.actions[next];
                const std::vector<Vec2f>& points = action.path.PathPoints;
                const int button = action.button ? action.button : 1;
                game.OnMouseMove(points.front());
                game.OnMouseButtonDown(button);
                for (const Vec2f& p : points)
                    game.OnMouseMove(p);
                game.OnMouseButtonUp(button);
                ++next;
            }
            if (run.finishedAt >= 0 && run.digests.size() >= static_cast<std::size_t>(run.finishedAt + kStepsAfterEnd))
                break;
        }
        EXPECT_EQ(next, stored.actions.size()) << "every action done";
        game.SavePlayback();
        return recorder->GetLastSolutionPath();
    }

    void Replay(const std::string& solution, std::uint32_t frameMs, std::size_t steps, playbacktest::SRun& run)
    {
        pindle::CPindleGameplay game;
        const CPlayedGameplay played(game);
        auto* player = new playbacktest::CDigestPlayer(game, run);
        player->Open(solution);
        game.SetPlayback(player);
        while (run.digests.size() < steps) {
            clock.Advance(frameMs);
            game.Update();
        }
    }
};

TEST_F(PlaybackBitForBitTest, EveryShippedSolutionRecordedInPlayReplaysTheSameAtOneAndFourStepsPerFrame)
{
    const fs::path solutions = fs::path(PINDLE_TEST_DATA_DIR) / "solutions";
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(solutions))
        if (entry.is_directory())
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    ASSERT_GE(folders.size(), 6u);
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.filename().string());
        SStored stored;
        ASSERT_TRUE(ReadStored(folder, stored));
        playbacktest::SRun play;
        const std::string solution = Record(stored, play);
        ASSERT_FALSE(solution.empty()) << "a solution was saved";
        ASSERT_GT(play.finishedAt, 0) << "the stored solution finishes the level in play";
        // 17 ms: one step a frame; 69 ms: four steps, then the timer is zeroed.
        for (std::uint32_t frameMs : {17u, 69u}) {
            SCOPED_TRACE(frameMs == 17u ? "one step per frame" : "four steps per frame");
            playbacktest::SRun replay;
            Replay(solution, frameMs, play.digests.size(), replay);
            const std::size_t difference = playbacktest::FirstDifference(play, replay, play.digests.size());
            EXPECT_EQ(difference, play.digests.size()) << "the replay differs from play at step " << difference + 1;
            EXPECT_EQ(replay.finishedAt, play.finishedAt);
        }
        for (const auto& line : log.listener.lines)
            EXPECT_EQ(line.first.find("checksum mismatch"), std::string::npos);
    }
}

}  // namespace
