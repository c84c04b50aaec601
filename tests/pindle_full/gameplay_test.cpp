// The gameplay object on a fake clock: the fixed step (how many steps a frame makes, the time
// it leaves, skipped frames), the level start, resets (cursors, colours), loads and what they
// own, the playback slot, the gameplay console with its commands, and loads or replacements
// asked for by the very update they would disturb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "level_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cgameplayconsole.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/iplayback.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "physics_test_support.h"
#include "scene_test_support.h"
#include "scripted_test_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace gameplay_test {

namespace {

using pindle::CPindleGameplay;
typedef std::vector<std::string> Lines;

// The tree of a level text (the caller frees it), or null.
vosk::CXmlNode* ParseLevel(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseLines(text, handler);
    return handler.GetRootNode();
}

// A playback that writes down what the gameplay asks of it.
class CFakePlayback : public pindle::IPlayback
{
public:
    CFakePlayback(bool recorder, Lines& calls, bool& deleted) : recorder(recorder), calls(calls), deleted(deleted)
    {
        deleted = false;
    }
    ~CFakePlayback() override { deleted = true; }

    bool IsRecorder() override { return recorder; }
    vosk::CXmlNode* GetLevelXml() override
    {
        calls.push_back("GetLevelXml");
        return levelText.empty() ? nullptr : ParseLevel(levelText);
    }
    void Start(const std::string& levelFileName) override { calls.push_back("Start(" + levelFileName + ")"); }
    void SetMouseController(pindle::CMouseController* controller) override
    {
        calls.push_back("SetMouseController");
        IPlayback::SetMouseController(controller);
    }
    void Update() override
    {
        IPlayback::Update();
        ++updates;
        if (onUpdate)
            onUpdate();
        stepsSeen = GetStepCounter();  // touches the object after the hook
    }
    void OnNextLevel() override
    {
        calls.push_back("OnNextLevel");
        IPlayback::OnNextLevel();
    }
    void Save(pindle::CPhysicsTask* task) override { calls.push_back(task ? "Save(task)" : "Save()"); }

    bool recorder;
    Lines& calls;
    bool& deleted;
    std::string levelText;
    int updates = 0;
    std::uint32_t stepsSeen = 0;
    std::function<void()> onUpdate;
};

// Deletes the engine's global console (and with it the log) after every other member.
class GameplayTest : public ::testing::Test
{
protected:
    GameplayTest()
    {
        WriteLevel("level_a.xml", 0.0f, "");
        WriteLevel("level_b.xml", 3.0f, "SetTimeout(\"Not(1)\", 500)");
    }
    ~GameplayTest() override
    {
        pindle::CMouseCursor::Delete();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    // A level with the ball at (x, -5) and, when given, a start-up rule.
    static void WriteLevel(const std::string& file, float x, const std::string& startup)
    {
        leveltest::WriteBallLevel(file, b2Vec2(x, -5), std::nullopt, startup);
    }

    static std::string LevelText(const std::string& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static float BallX(CPindleGameplay& game)
    {
        b2Body* ball = game.GetPhysicsTask()->FindBall();
        return ball ? ball->GetCenterPosition().x : -100.0f;
    }

    static std::string Global(const std::string& line)
    {
        return vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line, false);
    }

    bool Logged(const std::string& text) const
    {
        return std::any_of(log.listener.lines.begin(), log.listener.lines.end(),
                           [&](const std::pair<std::string, int>& line) { return line.first.find(text) != std::string::npos; });
    }

    playtest::CEngineScope engine;
    scenetest::CGameFiles files{"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/game_colors.xml"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{5000};
    logtest::CRecordedLog log;
};

TEST_F(GameplayTest, AFrameMakesAStepPerFullSeventeenMsAtMostFourAndDropsTheRest)
{
    struct SRow
    {
        std::uint32_t frame;  // ms since the last update
        int steps;
        std::uint32_t left;   // on the step timer afterwards
    };
    const SRow rows[] = {{0, 0, 0}, {17, 0, 17}, {18, 1, 1}, {35, 2, 1}, {40, 2, 6},
                         {69, 4, 0}, {100, 4, 0}, {1000, 4, 0}};
    pindle::CGlobalOptions::Create()->debug->logSkippingFrames = true;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.frame);
        log.listener.lines.clear();
        Lines calls;
        bool deleted = false;
        CPindleGameplay game;
        game.LoadLevel("level_a.xml");
        game.SetPlayback(new CFakePlayback(true, calls, deleted));
        auto* playback = static_cast<CFakePlayback*>(game.GetPlayback());

        clock.Advance(row.frame);
        game.Update();
        EXPECT_EQ(row.steps, playback->updates);
        EXPECT_EQ(17u * row.steps, game.GetScriptedEvents()->GetClock()) << "one physics update per step";
        EXPECT_EQ(row.left, game.GetStepTimer().GetTime());
        EXPECT_EQ(row.steps > 1, Logged("Skipping frames: " + std::to_string(row.steps)));

        // The time left counts towards the next frame.
        clock.Advance(18 - row.left);
        game.Update();
        EXPECT_EQ(row.steps + 1, playback->updates);
    }

    pindle::CGlobalOptions::GetSingleton()->debug->logSkippingFrames = false;
    log.listener.lines.clear();
    CPindleGameplay game;
    clock.Advance(100);
    game.Update();
    EXPECT_EQ(68u, game.GetScriptedEvents()->GetClock());
    EXPECT_FALSE(Logged("Skipping frames"));
}

// The kernel wakes for the next step on its own (at most a frame ahead): the step does not
// wait for the next frame's pass and then hold that frame back.
TEST_F(GameplayTest, EachUpdateTellsTheKernelWhenTheNextStepIsDue)
{
    class CGameTask : public vosk::CTask
    {
    public:
        explicit CGameTask(CPindleGameplay& game) : game(game) {}
        void Update() override { game.Update(); }
        CPindleGameplay& game;
    };
    struct SRow
    {
        std::uint32_t advance;  // ms before the pass
        unsigned int rest;      // the kernel's rest after it
    };
    // 5 ms in: due at 18; at 18 the step leaves 1 (due in 17, more than a frame); 12 ms on
    // (13 left) it is due in 5; 4 ms on in 1; 2 ms late the step runs (2 left, due in 16).
    const SRow rows[] = {{5, 13}, {13, vosk::CKernel::kMaxIdleWait}, {12, 5}, {4, 1}, {2, 16}};
    CPindleGameplay game;
    game.LoadLevel("level_a.xml");
    CGameTask task(game);
    vosk::CKernel* kernel = vosk::CKernel::GetSingleton();
    kernel->AddTask(&task);
    for (const SRow& row : rows) {
        clock.Advance(row.advance);
        kernel->Step();
        EXPECT_EQ(row.rest, kernel->GetIdleTime()) << "after " << row.advance << " ms";
    }
    kernel->RemoveTask(&task);
    kernel->Step();
}

TEST_F(GameplayTest, TheLevelStartsOnTheFirstUpdateAfterEachLoadEvenWithoutAStep)
{
    CPindleGameplay game;
    EXPECT_FALSE(game.IsLevelStartPending()) << "made without a level";
    game.LoadLevel("level_b.xml");
    EXPECT_TRUE(game.IsLevelStartPending());
    EXPECT_TRUE(game.GetScriptedEvents()->GetTimedQueue().empty());

    game.Update();  // no time has passed
    EXPECT_FALSE(game.IsLevelStartPending());
    ASSERT_EQ(1u, game.GetScriptedEvents()->GetTimedQueue().size()) << "the start-up rule ran";
    EXPECT_EQ(0u, game.GetScriptedEvents()->GetClock());
    game.Update();
    EXPECT_EQ(1u, game.GetScriptedEvents()->GetTimedQueue().size()) << "once";

    game.ReloadLevel();
    EXPECT_TRUE(game.GetScriptedEvents()->GetTimedQueue().empty());
    game.Update();
    EXPECT_EQ(1u, game.GetScriptedEvents()->GetTimedQueue().size());
}

TEST_F(GameplayTest, ResetPopsScriptCursorsLoadsTheSchemeAndPicksAColourOnlyTheFirstTime)
{
    pindle::CMouseCursor* cursor = pindle::CMouseCursor::GetSingleton();
    CPindleGameplay game;
    pindle::CMouseController& controller = *game.GetMouseController();
    const size_t stack = cursor->GetStack().size();
    cursor->PushCursor(pindle::CMouseCursor::kMoveArrow);
    cursor->PushCursor(pindle::CMouseCursor::kHiddenCursor);
    game.CountPushedCursors(2);
    controller.SetCursorFeedback(false);
    EXPECT_FALSE(controller.colorInitialised);

    game.Reset();
    EXPECT_EQ(0, game.GetPushedCursors());
    EXPECT_EQ(stack, cursor->GetStack().size());
    EXPECT_TRUE(controller.GetCursorFeedback());
    EXPECT_TRUE(controller.colorInitialised);
    const auto& scheme = controller.GetColors().GetColors();
    ASSERT_EQ(7u, scheme.size()) << "data/gfx/game_colors.xml";
    const auto picked = controller.GetDrawingColor();
    EXPECT_TRUE(std::any_of(scheme.begin(), scheme.end(), [&](const vosk::CColor<unsigned char>& c) {
        return c.r == picked.r && c.g == picked.g && c.b == picked.b;
    }));

    // Later resets keep the colour; a count below 0 pops nothing.
    const vosk::CColor<unsigned char> mine(1, 2, 3, 255);
    controller.SetCurrentColor(mine);
    game.CountPushedCursors(-1);
    game.Reset();
    EXPECT_EQ(-1, game.GetPushedCursors());
    EXPECT_EQ(stack, cursor->GetStack().size());
    EXPECT_EQ(mine.r, controller.GetDrawingColor().r);
    EXPECT_EQ(mine.b, controller.GetDrawingColor().b);

    // Without the scheme file the colours stay as they are.
    scenetest::CGameFiles::Remove("data/gfx/game_colors.xml");
    controller.GetColors().Clear();
    controller.GetColors().AddColor(mine);
    game.Reset();
    ASSERT_EQ(1u, controller.GetColors().GetColors().size());
    EXPECT_EQ(mine.r, controller.GetColors().GetColors()[0].r);
}

// A restart reloads the scheme, whose file starts at its first colour; the wheel still steps
// on from the colour the strokes keep, whichever it is (one of them was the wheel's next
// colour, which then seemed to do nothing).
TEST_F(GameplayTest, AfterARestartTheWheelStepsOnFromTheStrokesColour)
{
    CPindleGameplay game;
    pindle::CMouseController& controller = *game.GetMouseController();
    game.Reset();
    const std::vector<vosk::CColor<unsigned char>> scheme = controller.GetColors().GetColors();
    ASSERT_GE(scheme.size(), 3u);
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        controller.SetCurrentColor(scheme[i]);
        controller.GetColors().SelectColor(scheme[i]);
        game.Reset();
        EXPECT_EQ(controller.GetDrawingColor(), scheme[i]) << i;
        controller.NextColor();
        EXPECT_EQ(controller.GetDrawingColor(), scheme[(i + 1) % scheme.size()]) << "next after " << i;
        game.Reset();
        controller.PrevColor();
        EXPECT_EQ(controller.GetDrawingColor(), scheme[i]) << "back to " << i;
    }
}

// The cursors a level's scripts pushed go with its gameplay: the menu, the map or the editor
// that replaces the level shows its own cursor again.
TEST_F(GameplayTest, AGameplayThatGoesPopsTheCursorsItsScriptsPushed)
{
    pindle::CMouseCursor* cursor = pindle::CMouseCursor::GetSingleton();
    const size_t stack = cursor->GetStack().size();
    const int kind = cursor->GetKind();
    {
        CPindleGameplay level;
        const size_t before = cursor->GetStack().size();
        level.ExecuteScript("MousePushCursor(cursor_move_arrow)");
        level.ExecuteScript("MousePushCursor(cursor_hidden_cursor)");
        EXPECT_EQ(2, level.GetPushedCursors());
        EXPECT_EQ(before + 2, cursor->GetStack().size());
        EXPECT_EQ(pindle::CMouseCursor::kHiddenCursor, cursor->GetKind());
    }
    EXPECT_EQ(stack, cursor->GetStack().size());
    EXPECT_EQ(kind, cursor->GetKind());
}

TEST_F(GameplayTest, LoadsRememberTheirSourceAndAnUnreadableLevelLeavesTheWorldStepping)
{
    CPindleGameplay game;
    game.LoadLevel("no_such_level.xml");
    EXPECT_TRUE(Logged("CPhysicsTask::LoadLevel()"));
    EXPECT_EQ(nullptr, game.GetPhysicsTask()->FindBall()) << "empty at start";
    clock.Advance(18);
    game.Update();
    EXPECT_EQ(17u, game.GetScriptedEvents()->GetClock()) << "still stepping";

    game.LoadLevel("level_b.xml");
    EXPECT_EQ("level_b.xml", game.GetLevelFileName());
    EXPECT_FLOAT_EQ(3.0f, BallX(game));
    game.LoadLevel("no_such_level.xml");
    EXPECT_FLOAT_EQ(3.0f, BallX(game)) << "the world as it was";

    // From a tree: the gameplay owns it, a later load frees it (LeakSanitizer watches).
    vosk::CXmlNode* tree = ParseLevel(LevelText("level_a.xml"));
    game.LoadLevelFromXml(tree);
    EXPECT_EQ(tree, game.GetLevelNode());
    EXPECT_EQ("", game.GetLevelFileName());
    EXPECT_FLOAT_EQ(0.0f, BallX(game));
    game.LoadLevelFromXml(ParseLevel(LevelText("level_b.xml")));
    EXPECT_FLOAT_EQ(3.0f, BallX(game));
    game.ReloadLevel();
    EXPECT_FLOAT_EQ(3.0f, BallX(game)) << "a reload reads the tree again";
    game.LoadLevel("level_a.xml");
    EXPECT_EQ(nullptr, game.GetLevelNode());
    EXPECT_FLOAT_EQ(0.0f, BallX(game));
}

TEST_F(GameplayTest, APlayerReloadsFromItsOwnLevelARecorderLeavesTheLevelNullDeletes)
{
    CPindleGameplay game;
    game.LoadLevel("level_a.xml");

    Lines playerCalls;
    bool playerDeleted = false;
    auto* player = new CFakePlayback(false, playerCalls, playerDeleted);
    player->levelText = LevelText("level_b.xml");
    game.SetPlayback(player);
    EXPECT_EQ((Lines{"SetMouseController", "Start(level_a.xml)", "GetLevelXml", "OnNextLevel", "Start()"}),
              playerCalls);
    EXPECT_EQ(game.GetMouseController(), player->GetMouseController());
    EXPECT_FLOAT_EQ(3.0f, BallX(game));
    EXPECT_NE(nullptr, game.GetLevelNode());
    EXPECT_TRUE(game.IsLevelStartPending());
    game.SavePlayback();
    EXPECT_EQ("Save(task)", playerCalls.back());

    Lines recorderCalls;
    bool recorderDeleted = false;
    game.LoadLevel("level_a.xml");
    game.Update();
    game.SetPlayback(new CFakePlayback(true, recorderCalls, recorderDeleted));
    EXPECT_TRUE(playerDeleted);
    EXPECT_EQ((Lines{"SetMouseController", "Start(level_a.xml)"}), recorderCalls);
    EXPECT_FALSE(game.IsLevelStartPending()) << "no load";
    EXPECT_EQ("level_a.xml", game.GetLevelFileName());

    // A player without a level: one warning, the level stays.
    Lines emptyCalls;
    bool emptyDeleted = false;
    game.SetPlayback(new CFakePlayback(false, emptyCalls, emptyDeleted));
    EXPECT_TRUE(recorderDeleted);
    EXPECT_TRUE(Logged("CPindleGameplay::SetPlayback()"));
    EXPECT_EQ("level_a.xml", game.GetLevelFileName());
    EXPECT_FLOAT_EQ(0.0f, BallX(game));

    game.SetPlayback(nullptr);
    EXPECT_TRUE(emptyDeleted);
    EXPECT_EQ(nullptr, game.GetPlayback());
    game.SavePlayback();  // nothing to save
}

TEST_F(GameplayTest, ThePlaybackCountsStepsFromEachLoadAndMayReplaceItselfInItsUpdate)
{
    CPindleGameplay game;
    game.LoadLevel("level_a.xml");
    Lines calls;
    bool deleted = false;
    auto* playback = new CFakePlayback(true, calls, deleted);
    game.SetPlayback(playback);
    clock.Advance(52);
    game.Update();
    EXPECT_EQ(3u, playback->GetStepCounter());
    game.ReloadLevel();
    EXPECT_EQ(0u, playback->GetStepCounter());

    // A load from the playback's update is made at once, within the same step.
    playback->onUpdate = [&] {
        playback->onUpdate = nullptr;
        game.ReloadLevel();
    };
    clock.Advance(35);
    game.Update();
    EXPECT_EQ(1u, playback->GetStepCounter()) << "reloaded in the first step, counted again in the second";

    // Replaced during its own update: it finishes the update, then goes.
    playback->onUpdate = [&] { game.SetPlayback(nullptr); };
    clock.Advance(18);
    game.Update();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(nullptr, game.GetPlayback());
}

TEST_F(GameplayTest, TheConsoleRunsNotReportsResultsAndItsTimingCommandsReachTheBoundEvents)
{
    pindle::CGlobalOptions::Create()->debug->showScriptedLinesInLog = true;
    {
        CPindleGameplay game;
        game.ExecuteScript("Not(0)");
        EXPECT_TRUE(Logged("Not(0)"));
        EXPECT_TRUE(Logged("Script returned: 1"));
        log.listener.lines.clear();
        game.ExecuteScript("NoSuchCommand");
        EXPECT_TRUE(Logged("Unknown command - NoSuchCommand"));
        log.listener.lines.clear();
        game.ExecuteScript("Not()");
        EXPECT_TRUE(Logged("Script returned: Error: Not( value ) requires at least one parameter."));

        EXPECT_EQ("", Global("SetTimeout(\"Not(1)\", 1500)"));
        ASSERT_EQ(1u, game.GetScriptedEvents()->GetTimedQueue().size());
        EXPECT_EQ(1500u, game.GetScriptedEvents()->GetTimedQueue().front().due);
        EXPECT_EQ("", Global("ClearTimed"));
        EXPECT_TRUE(game.GetScriptedEvents()->GetTimedQueue().empty());

        // Rebound: the commands now act on the target.
        struct CTarget : pindle::IPindleGameplayInterface
        {
            pindle::CScriptedEvents events;
            pindle::CBackgroundHandler* GetBackground() override { return nullptr; }
            pindle::CPhysicsTask* GetPhysicsTask() override { return nullptr; }
            pindle::CScriptedEvents* GetScriptedEvents() override { return &events; }
            pindle::CMouseController* GetMouseController() override { return nullptr; }
            void SetPlayback(pindle::IPlayback*) override {}
        } target;
        const pindle::CGameplayConsole* before = game.GetGameplayConsole();
        game.RebindCommands(&target);
        EXPECT_NE(before, game.GetGameplayConsole());
        EXPECT_EQ(&target, game.GetGameplayConsole()->GetCommands()->GetBound());
        EXPECT_EQ("", Global("SetTimeAt(\"Not(1)\", 700)"));
        EXPECT_EQ(1u, target.events.GetTimedQueue().size());
        EXPECT_TRUE(game.GetScriptedEvents()->GetTimedQueue().empty());
        game.RebindCommands(&game);
    }
    // The commands went with the console: the global console no longer knows them.
    const std::string line = "SetTimeout(\"Not(1)\", 100)";
    EXPECT_EQ(line, Global(line));
}

TEST_F(GameplayTest, ALoadAskedForByATimedLineWaitsForThePhysicsUpdateAndEndsTheFrame)
{
    CPindleGameplay game;
    game.LoadLevel("level_a.xml");
    Lines calls;
    bool deleted = false;
    auto* playback = new CFakePlayback(true, calls, deleted);
    game.SetPlayback(playback);
    game.Update();
    calls.clear();

    scriptedtest::CRecorder reload("reload");
    int reloads = 0;
    reload.onCall = [&] {
        ++reloads;
        game.ReloadLevel();
        EXPECT_EQ(0u, calls.size()) << "nothing loaded inside the physics update";
    };
    game.GetScriptedEvents()->AddTimedScript("reload()", 34);
    clock.Advance(100);
    game.Update();
    EXPECT_EQ(1, reloads);
    EXPECT_EQ((Lines{"OnNextLevel", "Start(level_a.xml)"}), calls) << "once, after the update";
    EXPECT_EQ(1, playback->updates) << "the second step ended the frame's steps";
    EXPECT_EQ(0u, game.GetScriptedEvents()->GetClock()) << "a fresh level";
    EXPECT_TRUE(game.IsLevelStartPending());
    EXPECT_FLOAT_EQ(0.0f, BallX(game));
    game.Update();  // the time still owed steps the new level
    EXPECT_EQ(4, playback->updates);
    EXPECT_EQ(1, reloads);
}

TEST_F(GameplayTest, AReplacedOwnedTaskIsDeletedAGivenOneNever)
{
    pindle::CPhysicsTask given;
    given.AddBall(b2Vec2(5, -5));
    pindle::CPhysicsTask other;
    {
        CPindleGameplay game;
        game.LoadLevel("level_a.xml");
        EXPECT_TRUE(game.OwnsPhysicsTask());

        // Asked for by the task's own timed line: the owned task goes after its update.
        scriptedtest::CRecorder swap("swap");
        swap.onCall = [&] { game.SetPhysicsTask(&given); };
        game.GetScriptedEvents()->AddTimedScript("swap()", 17);
        clock.Advance(18);
        game.Update();
        EXPECT_FALSE(game.OwnsPhysicsTask());
        EXPECT_EQ(&given, game.GetPhysicsTask());
        EXPECT_EQ(&given, game.GetMouseController()->GetPhysicsTask());
        EXPECT_TRUE(game.IsLevelStartPending());

        game.SetPhysicsTask(&other);
        EXPECT_EQ(&other, game.GetPhysicsTask());
        game.SetPhysicsTask(nullptr);  // refused
        EXPECT_EQ(&other, game.GetPhysicsTask());
        clock.Advance(18);
        game.Update();
        EXPECT_EQ(17u, other.GetScriptedEvents()->GetClock());
    }
    ASSERT_NE(nullptr, given.FindBall()) << "the given tasks live on";
    given.Update(0.016f);
    other.Update(0.016f);
}

TEST_F(GameplayTest, ScreenPointsReachTheControllerThroughTheCamera)
{
    CPindleGameplay game;
    game.OnMouseMoveScreen(300, 200);
    EXPECT_EQ(300, game.GetMouseController()->GetMousePosition().x);
    EXPECT_EQ(200, game.GetMouseController()->GetMousePosition().y);
    pindle::CCamera::GetSingleton()->SetZoom(2.0f);
    const auto world = pindle::CCamera::GetSingleton()->ScreenToWorld(vosk::math::CVector2<int>(300, 200));
    ASSERT_NE(300.0f, world.x);
    game.OnMouseMoveScreen(300, 200);
    EXPECT_EQ(static_cast<int>(world.x), game.GetMouseController()->GetMousePosition().x);
    EXPECT_EQ(static_cast<int>(world.y), game.GetMouseController()->GetMousePosition().y);
}

}  // namespace

}  // namespace gameplay_test
