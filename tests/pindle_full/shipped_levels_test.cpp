// The shipped levels (game/data/levels/) and their stored solutions (tests/data/solutions/):
// every level loads without an error line, with one ball, at least one star and a background
// picture over the whole screen, and saves back to the same text; the shipped level list
// names every level, in playing order; every stored solution, its strokes and clicks replayed
// through the mouse controller at their steps while the level plays, collects every star (and
// the level left alone does not), and comes out the same in another process; the tutorial's
// ball takes ten seconds to its pit, and boxes a little taller or lower than the pit solve
// it too; with the shipped options a small circle drawn on a drawn box pins it, a plank
// drawn over the pin hangs on it, and a box drawn over the ball is solid and lets it out;
// each island opens with a level that has a page and a hint whose outlines, drawn by hand,
// solve it, and so does every hint of the first island.
//
// Each level plays as the game plays it: the level-play task on the level, started as the
// manager starts it, with the shipped options (but for the draw-in of its pictures), one
// fixed step a frame on a fake clock; its level start, script lines, tutorial and hint run as
// in the game. And every level, three tests each, is played as a person plays it from the
// moment the real level-play path has shown it (ShippedLevelPlay, below): at a reader's pace
// and at a quick one, moved, left alone, with the generic shortcuts and with random strokes,
// each test printing its level's table of checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine_scope.h"
#include "level_test_support.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/ctutorials.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/fake_clock.h"
#include "support/xml_tree.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/utils/files/userfolders.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/options/cglobaloptions.h"
#include "scene_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

// Its own namespace: the test files of this folder share unity batches.
namespace shippedlevels {

namespace {

namespace fs = std::filesystem;
using pindle::CPhysicsTask;

// Long enough for every solution to finish, even one drawn late: 30 s of play.
const int kSteps = 1800;
// One fixed step of play, in milliseconds.
const int kStepMs = 17;

fs::path SolutionFolder(const std::string& level) { return fs::path(PINDLE_TEST_DATA_DIR) / "solutions" / level; }

// The shipped levels by name (the file name without ".xml"), sorted.
std::vector<std::string> ShippedLevels()
{
    std::vector<std::string> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(scenetest::GameFolder() / "data/levels"))
        if (entry.path().extension() == ".xml")
            levels.push_back(entry.path().stem().string());
    std::sort(levels.begin(), levels.end());
    return levels;
}

using testsupport::ReadXmlTree;
using testsupport::XmlAttribute;
using testsupport::XmlChild;
using testsupport::XmlChildren;
using testsupport::XmlTree;

// The shipped levels in playing order, as the shipped level list names them (by file name
// without ".xml").
std::vector<std::string> ListedLevels()
{
    const XmlTree list = ReadXmlTree((scenetest::GameFolder() / "data/level_list.xml").string());
    std::vector<std::string> levels;
    for (const vosk::CXmlNode* entry : XmlChildren(list.get(), "Level"))
        if (!XmlAttribute(entry, "filename").empty())
            levels.push_back(fs::path(XmlAttribute(entry, "filename")).stem().string());
    return levels;
}

// A recorded action of a stored solution, as the solution recorder writes it: a stroke (2)
// from its mouse path file, or a click with the left (4) or the right (1) button at a screen
// point, at the step it was recorded.
struct SAction
{
    int kind = 2;
    int step = 0;
    int x = 0, y = 0;
    std::string file;  // a stroke's mouse path
};

// A stored solution: the level file of its first line and its actions, one a line
// ("2|<step>|0|0|<file>[|colour]", "4|<step>|<x>|<y>|").
struct SSolution
{
    std::string levelFile;
    std::vector<SAction> actions;
};

// Whether the solution clicks the ball besides drawing.
bool Clicks(const SSolution& solution)
{
    return std::any_of(solution.actions.begin(), solution.actions.end(), [](const SAction& action) { return action.kind != 2; });
}

bool ReadSolution(const std::string& level, SSolution& solution)
{
    std::ifstream in(SolutionFolder(level) / "recording.txt");
    if (!std::getline(in, solution.levelFile))
        return false;
    for (std::string line; std::getline(in, line);) {
        SAction action;
        int used = 0;
        if (std::sscanf(line.c_str(), "%d|%d|%d|%d|%n", &action.kind, &action.step, &action.x, &action.y, &used) != 4 ||
            used == 0 || action.step < 0)
            return false;
        const std::string text = line.substr(size_t(used), line.find('|', size_t(used)) - size_t(used));
        if (action.kind == 2) {
            if (text.empty())
                return false;
            action.file = (SolutionFolder(level) / text).string();
        } else if (action.kind != 1 && action.kind != 4) {
            return false;
        }
        solution.actions.push_back(action);
    }
    return !solution.actions.empty();
}

// The exact state of the world: every body's id, pose and velocities as bits, and the stars.
std::string ExactState(CPhysicsTask& task)
{
    std::string text;
    for (b2Body* body : leveltest::Bodies(task))
        text += pindle::GetPindleBridge(body)->GetId() + leveltest::StateBits(body) + "\n";
    return text + leveltest::StarMarks(task);
}

struct SPlay
{
    size_t stars = 0;
    size_t collected = 0;
    bool finished = false;
    std::string checksum;  // of the exact final state
    std::string ballPath;  // where the ball was every second
    std::vector<float> ballX;  // the ball's x after every step
    int pictureOff = 0;        // how far a drawn body's picture strayed from it, in pixels
    int steps = 0;             // played
    bool lost = false;         // the ball left the screen
};

// How long the ball keeps still before a play is over: three seconds.
const int kRestSteps = 180;

// The ball off the screen's sides or below its bottom (the screen spans x -16 to 16 and y
// -18.25 to 5.75 units) by two units: it does not come back.
bool BallLost(const b2Vec2& ball) { return std::fabs(ball.x) > 18.0f || ball.y > 7.75f; }

// Whether the ball has kept still (moved under 0.002 units a step, turned under 0.5 a second)
// for kRestSteps steps, told after every step.
struct SBallRest
{
    b2Vec2 last{1e9f, 1e9f};
    int still = 0;

    bool Rested(const b2Body& ball)
    {
        const b2Vec2 at = ball.GetCenterPosition();
        const bool keptStill = (at - last).Length() < 0.002f && std::fabs(ball.GetAngularVelocity()) < 0.5f;
        still = keptStill ? still + 1 : 0;
        last = at;
        return still >= kRestSteps;
    }
};

// A stroke drawn a little off: every point moved by (dx, dy) pixels, finished `delay` steps
// later.
struct SOff
{
    float dx = 0, dy = 0;
    int delay = 0;
};

void Move(pindle::CMousePath& path, const SOff& off)
{
    const pindle::CMousePath::Vec2f by(off.dx, off.dy);
    for (auto* list : {&path.PathPoints, &path.SimplifiedPathPoints})
        for (pindle::CMousePath::Vec2f& p : *list)
            p += by;
    for (pindle::CMousePath::Vec2f* p :
         {&path.PLeft, &path.PRight, &path.PTop, &path.PBottom, &path.RectMin, &path.RectMax})
        *p += by;
}

// The shipped gameplay options, but for the draw-in of a level's pictures (when it ends, the
// real path times: see ReadyOnTheRealPath), written as the player's options so that every
// level start keeps them.
void UseShippedOptionsWithoutDrawIn()
{
    pindle::CGlobalOptions::Destroy();
    fs::create_directories("data/dev");
    fs::copy_file(scenetest::GameFolder() / "data/dev/default_gameplayoptions.xml",
                  "data/dev/default_gameplayoptions.xml", fs::copy_options::overwrite_existing);
    fs::remove(vosk::GetUserDataWritePath("data/dev/gameplayoptions.xml"));
    pindle::CGlobalOptions::Create();
    pindle::CGlobalOptions::GetSingleton()->gameplay->drawingAnimationDuration = 0;
    EXPECT_TRUE(vosk::SaveXmlFile(*pindle::CGlobalOptions::GetSingleton()->gameplay,
                                  vosk::GetUserDataWritePath("data/dev/gameplayoptions.xml"), "GameplayOptions"));
    pindle::CGlobalOptions::GetSingleton()->Reload();
}

// The level-play task started on the level as the manager starts it ("Game", so that the
// level's script lines reach it), on the fake clock.
std::unique_ptr<pindle::CPindleTask> StartGame(const std::string& argument)
{
    vosk::CConsoleParams params;
    params.AddString(argument);
    if (!vosk::CTaskFactory::GetSingleton()->StartTask("game", "Game", 10, &params))
        return nullptr;
    return std::unique_ptr<pindle::CPindleTask>(
        dynamic_cast<pindle::CPindleTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game")));
}

// What a level leaves running when its task goes: the fade, the drawers and their jobs.
void EndGame(std::unique_ptr<pindle::CPindleTask>& game)
{
    game.reset();
    delete pindle::CBlackFaderUpdator::GetExisting();
    pindle::StopAllSlowDrawers();
    vosk::UpdateFakeThreads(0);
}

// The level played as the game plays it: the level-play task on the level, with the seeds
// fixed, frame by frame on a fake clock, each frame one fixed step of the gameplay (its level
// start, script lines, tutorial and hint included), for `steps` steps (kSteps unless given) or
// until half a second after the level is finished: `draw` runs before each step with the mouse controller and the step,
// `watch` after it. With `settledFrom`, a play that can no longer change ends sooner: once the
// ball is lost (off the screen's sides or below its bottom), or once the ball has rested for
// kRestSteps steps from that step on. Notes where the ball was every second, and at the end
// the stars, the finish and the exact state.
SPlay PlayLevel(const std::string& level, const std::function<void(pindle::CMouseController&, int)>& draw,
                const std::function<void(CPhysicsTask&, SPlay&)>& watch = nullptr,
                std::optional<int> settledFrom = std::nullopt, int steps = kSteps)
{
    SPlay play;
    vosk::SetRandomSeed(11);
    std::srand(11);
    {
        testsupport::CFakeClock clock(100000);
        std::unique_ptr<pindle::CPindleTask> game = StartGame("data/levels/" + level + ".xml");
        EXPECT_NE(game, nullptr);
        if (!game)
            return play;
        pindle::CPindleTask::CPindleTaskImpl* impl = game->GetImpl();
        CPhysicsTask& task = *impl->GetPhysicsTask();
        pindle::CMouseController& controller = *impl->GetMouseController();
        EXPECT_NE(task.FindBall(), nullptr) << level << " did not load";
        int finishedAt = -1;
        SBallRest rest;
        // Half a second past the finish: the level's end (a fade to black over a second) has
        // not yet moved on to the map, which clears the level.
        for (int step = 0; step < steps && (finishedAt < 0 || step < finishedAt + 30); ++step) {
            draw(controller, step);
            // One frame, one step: the step timer then shows 18 ms.
            const std::uint32_t before = task.GetScriptedEvents()->GetClock();
            clock.Advance(impl->GetGameplay().GetStepTimer().GetTime() > 0 ? 17 : 18);
            game->Update();
            vosk::UpdateFakeThreads(0);
            if (task.GetScriptedEvents()->GetClock() != before + kStepMs) {
                ADD_FAILURE() << level << ": no single step at step " << step;
                break;
            }
            if (watch)
                watch(task, play);
            if (finishedAt < 0 && task.IsLevelFinished())
                finishedAt = step;
            if (step % 60 == 59 && task.FindBall()) {
                char at[48];
                std::snprintf(at, sizeof at, " (%.1f, %.1f)", task.FindBall()->GetCenterPosition().x,
                              task.FindBall()->GetCenterPosition().y);
                play.ballPath += at;
            }
            play.steps = step + 1;
            if (settledFrom && finishedAt < 0) {
                const b2Body* ball = task.FindBall();
                play.lost = !ball || BallLost(ball->GetCenterPosition());
                // Rest counts from that step on: a ball waiting for the player is not done.
                if (play.lost || (step >= *settledFrom && rest.Rested(*ball)))
                    break;
            }
        }
        play.stars = task.GetCollectables().size();
        for (const pindle::CCollectable& star : task.GetCollectables())
            play.collected += star.collected;
        play.finished = task.IsLevelFinished();
        play.checksum = vosk::GetStringChecksum(ExactState(task), 32);
        EndGame(game);
    }
    return play;
}

// The action done through the mouse controller, moved by the offset: a stored stroke
// replayed, or the mouse moved to the point and its button pressed and released.
void Perform(pindle::CMouseController& controller, const SAction& action, const SOff& off)
{
    if (action.kind == 2) {
        pindle::CMousePath path;
        EXPECT_TRUE(vosk::LoadXmlFile(path, action.file, "MousePath")) << action.file;
        Move(path, off);
        if (off.dx == 0 && off.dy == 0) {
            EXPECT_TRUE(controller.ReplayMousePath(path, pindle::CSpriteHandle())) << action.file;
            return;
        }
        // A stroke drawn off is drawn as a player draws it (pressed, moved along, let go): a
        // line begun and ended near pins is then fixed to them as a rope, as in play; a
        // recorded stroke already holds that fixing and replays without it.
        controller.MoveMouseTo(path.PathPoints.front());
        controller.OnMouseButtonDown(1);
        for (const pindle::CMousePath::Vec2f& p : path.PathPoints)
            controller.MoveMouseTo(p);
        controller.OnMouseButtonUp(1);
        return;
    }
    const int button = action.kind == 4 ? 1 : 4;
    controller.MoveMouseTo(pindle::CMousePath::Vec2f(float(action.x) + off.dx, float(action.y) + off.dy));
    controller.OnMouseButtonDown(button);
    controller.OnMouseButtonUp(button);
}

// The level played with the solution's actions done at the steps they were recorded at
// (moved and delayed by the offset), noting the ball's x after every step and how far a drawn
// body's picture strays from it.
SPlay Play(const std::string& level, const SSolution* solution, const SOff& off = SOff())
{
    auto replay = [&](pindle::CMouseController& controller, int step) {
        for (const SAction& action : solution ? solution->actions : std::vector<SAction>())
            if (action.step + off.delay == step)
                Perform(controller, action, off);
    };
    auto watch = [](CPhysicsTask& task, SPlay& play) {
        play.ballX.push_back(task.FindBall() ? task.FindBall()->GetCenterPosition().x : 0.0f);
        for (b2Body* body : leveltest::Bodies(task)) {
            const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
            if (!bridge || bridge->GetId() != "removeable" || bridge->GetSprites().empty() ||
                bridge->GetSprites()[0].IsNull())
                continue;
            const vosk::CSprite& picture = *bridge->GetSprites()[0];
            const auto at = pindle::CCamera::GetSingleton()->PhysicsToPixels(body->GetCenterPosition());
            const int middleX = picture.GetX() + picture.GetRect().w / 2;
            const int middleY = picture.GetY() + picture.GetRect().h / 2;
            play.pictureOff = std::max({play.pictureOff, std::abs(middleX - at.x), std::abs(middleY - at.y)});
        }
    };
    return PlayLevel(level, replay, watch);
}

// The files of the levels on the island, in playing order, by name.
std::vector<std::string> IslandLevels(int island)
{
    scenetest::CGameFiles::Copy("data/level_list.xml");
    const pindle::CPindleLevelList list;
    std::vector<std::string> levels;
    for (const pindle::CLevelListEntry& entry : list.GetLevels())
        if (entry.island_id == island && !entry.filename.empty())
            levels.push_back(fs::path(entry.filename).stem().string());
    return levels;
}

// Deletes the engine's singletons after every other member of a fixture.
// The working folder holds what the level-play task reads of the game: pictures, levels,
// tutorial pages, the level list and the shipped options (see UseShippedOptionsWithoutDrawIn).
void CopyGameData()
{
    fs::create_directories("data");
    for (const char* folder : {"data/gfx", "data/levels", "data/tutorials"})
        fs::copy(scenetest::GameFolder() / folder, folder, fs::copy_options::recursive);
    fs::copy_file(scenetest::GameFolder() / "data/level_list.xml", "data/level_list.xml",
                  fs::copy_options::overwrite_existing);
    fs::create_directories("temp");
    UseShippedOptionsWithoutDrawIn();
}

class ShippedLevelsTest : public ::testing::Test
{
protected:
    void SetUp() override { CopyGameData(); }

    static void UseShippedOptions() { UseShippedOptionsWithoutDrawIn(); }

    scenetest::CGameFiles files;  // first: the working folder
    playtest::CEngineScope engine;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
};

TEST_F(ShippedLevelsTest, EveryLevelLoadsCleanlyWithOneBallAndStarsAndSavesBackTheSame)
{
    const std::vector<std::string> levels = ShippedLevels();
    ASSERT_GE(levels.size(), 31u);
    EXPECT_TRUE(std::count(levels.begin(), levels.end(), "tutorial_draw_a_box"));
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        log.listener.lines.clear();
        CPhysicsTask task;
        ASSERT_TRUE(task.LoadLevel("data/levels/" + level + ".xml"));
        int balls = 0;
        for (b2Body* body : leveltest::Bodies(task))
            balls += pindle::GetPindleBridge(body)->GetId() == "da_ball";
        EXPECT_EQ(balls, 1);
        EXPECT_GE(task.GetCollectables().size(), 1u);
        for (const pindle::CCollectable& star : task.GetCollectables())
            EXPECT_FALSE(star.collected);
        // Play is drawn on the level's background picture, which covers the screen.
        const vosk::CSprite* paper = task.GetBackground()->GetFileSprite();
        ASSERT_NE(paper, nullptr);
        EXPECT_FALSE(paper->GetFileName().empty());
        EXPECT_NE(paper->GetImage(paper), nullptr);
        EXPECT_EQ(paper->GetRect(), vosk::CRect<int>(0, 0, 1024, 768));

        // Load, save A, load A, save B.
        ASSERT_TRUE(task.SaveLevel("a.xml"));
        CPhysicsTask other;
        ASSERT_TRUE(other.LoadLevel("a.xml"));
        ASSERT_TRUE(other.SaveLevel("b.xml"));
        EXPECT_EQ(logtest::ReadFile("b.xml"), logtest::ReadFile("a.xml"));
        leveltest::ExpectSameWorld(task, other);
        EXPECT_EQ(other.GetCollectables().size(), task.GetCollectables().size());
        EXPECT_EQ(other.GetWallPins().size(), task.GetWallPins().size());
        EXPECT_EQ(other.GetConstantForces().size(), task.GetConstantForces().size());
        EXPECT_TRUE(gfxengine::LinesOf(log, vosk::LOG_ERROR).empty())
            << ::testing::PrintToString(gfxengine::LinesOf(log, vosk::LOG_ERROR));
    }
}

TEST_F(ShippedLevelsTest, EveryStoredSolutionCollectsEveryStarAndTheLevelLeftAloneDoesNot)
{
    for (const std::string& level : ShippedLevels()) {
        SCOPED_TRACE(level);
        SSolution solution;
        ASSERT_TRUE(ReadSolution(level, solution)) << "no readable solution in " << SolutionFolder(level);
        EXPECT_EQ(solution.levelFile, "data/levels/" + level + ".xml");

        const SPlay solved = Play(level, &solution);
        EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        EXPECT_TRUE(solved.finished);

        const SPlay alone = Play(level, nullptr);
        EXPECT_LT(alone.collected, alone.stars) << "the ball went" << alone.ballPath;
        EXPECT_FALSE(alone.finished);
    }
}

// The levels leave room: each solution still works with its strokes a quarter of a unit off
// and a quarter of a second late.
TEST_F(ShippedLevelsTest, EveryStoredSolutionStillWorksDrawnALittleOff)
{
    const SOff offs[] = {{8, -8, 15}, {-8, 8, 15}};
    for (const std::string& level : ShippedLevels()) {
        SSolution solution;
        ASSERT_TRUE(ReadSolution(level, solution)) << level;
        for (const SOff& off : offs) {
            SCOPED_TRACE(level + " moved by (" + std::to_string(int(off.dx)) + ", " + std::to_string(int(off.dy)) + ")");
            const SPlay solved = Play(level, &solution, off);
            EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        }
    }
}

TEST_F(ShippedLevelsTest, ASolutionReplaysToTheSameStateInTwoProcesses)
{
    for (const std::string& level : ShippedLevels()) {
        SCOPED_TRACE(level);
        SSolution solution;
        ASSERT_TRUE(ReadSolution(level, solution));
        const std::string here = Play(level, &solution).checksum;
        const std::string there = leveltest::RunInChild([&] {
            const std::string checksum = Play(level, &solution).checksum;
            pindle::CMouseCursor::Delete();
            pindle::CCamera::Delete();
            return checksum;
        });
        ASSERT_EQ(there.size(), 32u);
        EXPECT_EQ(there, here);
    }
}

// The first island is gentle: a player who reads the level first and draws what the hint
// shows four seconds after the start (step 240) still collects every star of each of its
// levels; the ball waits, or takes long enough to get where the drawing is needed.
TEST_F(ShippedLevelsTest, EveryFirstIslandLevelIsSolvedByItsSolutionDrawnFourSecondsLate)
{
    int checked = 0;
    for (const std::string& level : IslandLevels(1)) {
        SCOPED_TRACE(level);
        SSolution solution;
        ASSERT_TRUE(ReadSolution(level, solution));
        const SPlay solved = Play(level, &solution, SOff{0, 0, 240});
        EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        EXPECT_TRUE(solved.finished);
        ++checked;
    }
    EXPECT_EQ(checked, 11);
}

// A box a player draws straight into the tutorial's pit solves it when it fills the pit, and
// also when it is 15 % taller (the ball climbs it) or 15 % lower (the floor beyond lies lower).
TEST_F(ShippedLevelsTest, TheTutorialsPitTakesABoxFilledOrA15PercentTallerOrLowerOne)
{
    for (const char* name : {"full", "taller", "lower"}) {
        SCOPED_TRACE(name);
        SSolution solution;
        solution.levelFile = "data/levels/tutorial_draw_a_box.xml";
        const fs::path box = SolutionFolder("tutorial_draw_a_box") / ("pit_box_" + std::string(name) + ".xml");
        SAction stroke;
        stroke.file = box.string();
        solution.actions = {stroke};
        const SPlay solved = Play("tutorial_draw_a_box", &solution);
        EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        EXPECT_TRUE(solved.finished);
    }
}

// A board a hint shows (hung on a pin, or laid over a gap) may as well be drawn as one straight
// line: much lighter and thinner than the closed board, it must still do the board's work. Such
// levels keep lines beside their solution ("line_along_hint*.xml", drawn along the hint's board
// and half a unit off it); each alone wins every star.
TEST_F(ShippedLevelsTest, ALineDrawnAlongAHintsBoardWinsAsTheBoardDoes)
{
    int checked = 0;
    for (const std::string& level : ShippedLevels()) {
        if (!fs::is_directory(SolutionFolder(level)))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(SolutionFolder(level))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("line_along_hint", 0) != 0)
                continue;
            SCOPED_TRACE(level + " " + name);
            SSolution solution;
            ASSERT_TRUE(ReadSolution(level, solution));
            SAction stroke;
            stroke.step = solution.actions.front().step;
            stroke.file = entry.path().string();
            solution.actions = {stroke};
            const SPlay solved = Play(level, &solution);
            EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
            EXPECT_TRUE(solved.finished);
            ++checked;
        }
    }
    EXPECT_GE(checked, 6) << "three lines each on The Catch and Backfire";
}

// The shipped level list names every shipped level once, in playing order from position 1,
// each by the name the level gives itself, on its island of the world map, not completed; every entry loads
// without an error line.
TEST_F(ShippedLevelsTest, TheShippedListNamesEveryLevelInPlayingOrder)
{
    scenetest::CGameFiles::Copy("data/level_list.xml");
    // Pebble Isle's eleven levels first, in their order; then each later island's levels (seven
    // at least; ten while its old levels await their redesign), each island opening with what
    // it teaches first.
    const std::vector<std::string> pebbleIsle = {"tutorial_draw_a_box", "down_the_ramp",  "mind_the_gap", "a_push_across",
                                                 "twin_pits",           "hold_it_down",   "seesaw_toss",  "little_rocket",
                                                 "tipping_board",       "turn_back",      "pebble_parade"};
    const std::vector<std::string> order = ListedLevels();
    ASSERT_GE(order.size(), 31u);
    EXPECT_TRUE(std::equal(pebbleIsle.begin(), pebbleIsle.end(), order.begin()));
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ShippedLevels(), sorted) << "every shipped level is listed once";
    std::vector<int> islands;
    {
        const pindle::CPindleLevelList list;
        ASSERT_EQ(list.GetLevelCount(), int(order.size()) + 1);
        for (size_t i = 0; i < order.size(); ++i)
            islands.push_back(list.GetLevels()[i + 1].island_id);
    }
    EXPECT_TRUE(std::is_sorted(islands.begin(), islands.end())) << "island by island";
    for (int island = 1; island <= 4; ++island) {
        const long count = std::count(islands.begin(), islands.end(), island);
        EXPECT_GE(count, island == 1 ? 11 : 7) << "island " << island;
    }
    EXPECT_EQ(std::count(islands.begin(), islands.end(), 1), 11);
    EXPECT_EQ(islands.front(), 1);
    EXPECT_EQ(islands.back(), 4);

    const pindle::CPindleLevelList list;  // the working folder holds no player's list
    ASSERT_EQ(list.GetLevelCount(), int(order.size()) + 1);
    EXPECT_EQ(list.GetVersion(), 5);
    EXPECT_TRUE(list.GetShowMap());
    EXPECT_EQ(list.GetLevelFilename(0), "");
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string file = "data/levels/" + order[i] + ".xml";
        SCOPED_TRACE(file);
        const pindle::CLevelListEntry& entry = list.GetLevels()[i + 1];
        EXPECT_EQ(entry.filename, file);
        EXPECT_FALSE(entry.completed);

        vosk::CXmlNode* root = vosk::XmlReadFile(file);
        ASSERT_NE(root, nullptr);
        std::string levelName;
        for (int c = 0; c < root->GetChildCount(); ++c) {
            const vosk::CXmlNode* child = root->GetChild(unsigned(c));
            for (int m = 0; child->GetName() == "MetaData" && m < child->GetChildCount(); ++m)
                if (child->GetChild(unsigned(m))->GetName() == "LevelName")
                    levelName = child->GetChild(unsigned(m))->GetContent();
        }
        vosk::CXmlNode::FreeNode(root);
        EXPECT_FALSE(levelName.empty());
        EXPECT_EQ(entry.level_name, levelName);

        log.listener.lines.clear();
        CPhysicsTask task;
        EXPECT_TRUE(task.LoadLevel(entry.filename));
        EXPECT_TRUE(gfxengine::LinesOf(log, vosk::LOG_ERROR).empty())
            << ::testing::PrintToString(gfxengine::LinesOf(log, vosk::LOG_ERROR));
    }
}

// A player's list saved before a level's file was replaced (version 4: Seesaw Toss's place
// held Soft Rope, "soft_rope.xml"; version 3: Turn Back's held Sunny Pit, "sunny_pit.xml";
// version 2: Counterweight's held Pin and Tie, "lantern_pin_and_tie.xml") is older than the
// shipped list: its progress is carried over by file name, so a gone file takes no shipped
// level's place and the levels the player completed stay completed.
TEST_F(ShippedLevelsTest, APlayersListFromBeforeALevelWasReplacedNamesNoGoneFile)
{
    struct SOlderList
    {
        const char* version;
        std::string gone, replacedBy;
    };
    const SOlderList olderLists[] = {{"4", "data/levels/soft_rope.xml", "data/levels/seesaw_toss.xml"},
                                     {"3", "data/levels/sunny_pit.xml", "data/levels/turn_back.xml"}};
    const std::string kept = "data/levels/tipping_board.xml";
    for (const SOlderList& older : olderLists) {
        SCOPED_TRACE(older.gone);
        scenetest::CGameFiles::Copy("data/level_list.xml");
        std::string text;
        {
            std::ifstream shipped("data/level_list.xml");
            text.assign(std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>());
        }
        const std::pair<std::string, std::string> edits[] = {
            {"version=\"5\"", std::string("version=\"") + older.version + "\""},
            {older.replacedBy, older.gone},
            {"completed=\"0\" filename=\"" + kept, "completed=\"1\" filename=\"" + kept},
            {"completed=\"0\" filename=\"" + older.gone, "completed=\"1\" filename=\"" + older.gone}};
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream(vosk::GetUserDataWritePath("data/player_level_list.xml")) << text;

        const pindle::CPindleLevelList list;
        ASSERT_EQ(list.GetLevelCount(), int(ListedLevels().size()) + 1);
        for (int i = 1; i < list.GetLevelCount(); ++i)
            EXPECT_TRUE(fs::exists(list.GetLevelFilename(i))) << "entry " << i << ": " << list.GetLevelFilename(i);
        EXPECT_TRUE(list.IsLevelCompleted(kept));
        EXPECT_FALSE(list.IsLevelCompleted(older.replacedBy));
    }
}


// What a level's hint shows: the closed outlines of its hidden background element "hint", in
// screen pixels as the level file holds them, and when its start-up script shows it.
struct SHint
{
    std::vector<std::vector<pindle::CMousePath::Vec2f>> outlines;
    int shownAtMs = -1;
};

// The lines the level's start-up event runs, as its file holds them.
std::string StartUpScript(const vosk::CXmlNode* level)
{
    for (const vosk::CXmlNode* event : XmlChildren(XmlChild(level, "Events"), "OnEvent"))
        if (XmlAttribute(event, "event") == "event_startup")
            if (const vosk::CXmlNode* script = XmlChild(event, "ExecuteScript"))
                return script->GetContent();
    return "";
}

SHint ReadHint(const std::string& level)
{
    SHint hint;
    const XmlTree root = ReadXmlTree("data/levels/" + level + ".xml");
    const std::string script = StartUpScript(root.get());
    const std::string timer = "BackgroundShowElement(hint)\", ";
    const size_t at = script.find(timer);
    if (at != std::string::npos)
        hint.shownAtMs = std::atoi(script.c_str() + at + timer.size());
    for (const vosk::CXmlNode* element :
         XmlChildren(XmlChild(XmlChild(root.get(), "Background"), "BackgroundHandler"), "BackgroundElement")) {
        if (XmlAttribute(element, "id") != "hint")
            continue;
        for (const vosk::CXmlNode* drawing : XmlChildren(XmlChild(element, "BackgroundDrawingData"), "DrawData")) {
            const vosk::CXmlNode* data = XmlChild(XmlChild(drawing, "Points"), "DrawData");
            const std::string points = data ? data->GetContent() : "";
            std::vector<pindle::CMousePath::Vec2f> outline;
            for (size_t q = 0; q < points.size();) {
                float x = 0, y = 0;
                if (std::sscanf(points.c_str() + q, "%f,%f", &x, &y) == 2)
                    outline.emplace_back(x, y);
                const size_t semicolon = points.find(';', q);
                q = semicolon == std::string::npos ? points.size() : semicolon + 1;
            }
            // Closed strokes are the shapes to draw, open ones of more than three points the
            // ropes to draw from pin to pin; other open ones are arrows.
            if (outline.size() > 3)
                hint.outlines.push_back(outline);
        }
    }
    return hint;
}

// The outline drawn by hand through the controller: pressed, the pointer moved along every
// edge a few pixels at a time, released; moved by the offset.
void DrawByHand(pindle::CMouseController& controller, const std::vector<pindle::CMousePath::Vec2f>& outline,
                pindle::CMousePath::Vec2f by)
{
    using Vec2f = pindle::CMousePath::Vec2f;
    controller.MoveMouseTo(outline.front() + by);
    controller.OnMouseButtonDown(1);
    for (size_t i = 1; i < outline.size(); ++i) {
        const Vec2f a = outline[i - 1] + by, b = outline[i] + by;
        const int pieces = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 6));
        for (int k = 1; k <= pieces; ++k)
            controller.MoveMouseTo(a + (b - a) * (float(k) / float(pieces)));
    }
    controller.OnMouseButtonUp(1);
}

// A level played as a player plays it: outline i drawn by hand before step drawAt[i] (the
// last step given for the rest), moved by the offset; with `settledFrom`, ended early as
// PlayLevel says.
SPlay PlayDrawing(const std::string& level, const std::vector<std::vector<pindle::CMousePath::Vec2f>>& outlines,
                  const std::vector<int>& drawAt, pindle::CMousePath::Vec2f by,
                  std::optional<int> settledFrom = std::nullopt)
{
    return PlayLevel(
        level,
        [&](pindle::CMouseController& controller, int step) {
            for (size_t i = 0; i < outlines.size(); ++i)
                if (step == drawAt[std::min(i, drawAt.size() - 1)])
                    DrawByHand(controller, outlines[i], by);
        },
        nullptr, settledFrom);
}

SPlay PlayDrawing(const std::string& level, const std::vector<std::vector<pindle::CMousePath::Vec2f>>& outlines,
                  int drawAt, pindle::CMousePath::Vec2f by)
{
    return PlayDrawing(level, outlines, std::vector<int>{drawAt}, by);
}

// What the hint shows, drawn by hand as a player draws it: a second after the hint shows, and
// a second try a quarter of a unit off and a second later. Each play collects every star and
// finishes the level; the plays are returned, the first try first.
std::vector<SPlay> ExpectDrawingTheHintSolves(const std::string& level)
{
    const SHint hint = ReadHint(level);
    EXPECT_FALSE(hint.outlines.empty()) << "no hint outline in " << level;
    EXPECT_GE(hint.shownAtMs, 0) << "the hint of " << level << " is never shown";
    if (hint.outlines.empty() || hint.shownAtMs < 0)
        return {};
    const int drawAt = hint.shownAtMs / kStepMs + 60;
    std::vector<SPlay> plays;
    for (const pindle::CMousePath::Vec2f by : {pindle::CMousePath::Vec2f(0, 0), pindle::CMousePath::Vec2f(8, 8)}) {
        SCOPED_TRACE(level + (by.x > 0 ? ", drawn a little off and later" : ", drawn as shown"));
        plays.push_back(PlayDrawing(level, hint.outlines, drawAt + (by.x > 0 ? 60 : 0), by));
        EXPECT_EQ(plays.back().collected, plays.back().stars) << "the ball went" << plays.back().ballPath;
        EXPECT_TRUE(plays.back().finished);
    }
    return plays;
}

// A person's pace ---------------------------------------------------------------------------
//
// A person looks at the level, reads its hint or page, thinks, then draws: the level is ready
// (T_ready) once it is fully shown on the real level-play path (the fade from black after a
// pick on the map has ended, the level's pictures have drawn themselves in) and its hint shows
// or its page has faded in; action i of a solution (a stroke or a click) is done at a reader's
// pace (T_ready + 6000 ms + 5000 ms * i) and at a quick one (T_ready + 1000 ms + 1500 ms * i).

// When a level picked on the world map is ready, timed on the real path: the level-play task
// started on the shipped map with the shipped options (the draw-in of pictures included), the
// level picked on the island view as a click on its box picks it, then frame by frame (17 ms
// on a fake clock, the cooperative jobs run after each frame, as the kernel runs them) until
// the fade from black has ended, no picture is still drawing itself in, and the level's hint
// shows or its page has faded in (its page time past 3400 ms: shown after 2000 ms, faded in
// over 1400 ms). `steps`: the fixed steps the level had made by then (its scripted clock);
// `ms`: the time from the level's load. Run in a child process: the map's singletons stay
// there.
struct SReady
{
    int steps = -1;
    int ms = -1;
    std::string why;  // when never ready
};

bool PageFadedIn(const pindle::CTutorialRunnerPtr& runner)
{
    const int kFadedIn = 3400;
    if (auto* generic = dynamic_cast<pindle::CTutorialGeneric*>(runner.Get()))
        return generic->GetPager().IsShown() && generic->GetPager().GetPageTime() >= kFadedIn;
    if (auto* builtIn = dynamic_cast<pindle::CTutorialDrawABox*>(runner.Get()))
        return builtIn->GetPager().IsShown() && builtIn->GetPager().GetPageTime() >= kFadedIn;
    return false;
}

bool HintShown(CPhysicsTask& task)
{
    for (pindle::IBackgroundImage* element : task.GetBackground()->GetElements()) {
        auto* image = dynamic_cast<pindle::CBackgroundDrawingDataImage*>(element);
        if (image && image->GetId() == "hint" && !image->IsHidden())
            return true;
    }
    return false;
}

SReady ReadyOnTheRealPath(const std::string& level)
{
    const std::string text = leveltest::RunInChild([&]() -> std::string {
        pindle::CGlobalOptions::Destroy();
        fs::remove(vosk::GetUserDataWritePath("data/dev/gameplayoptions.xml"));
        pindle::CGlobalOptions::Create();
        std::error_code error;
        fs::create_directory_symlink(scenetest::GameFolder() / "data/map", "data/map", error);
        testsupport::CFakeClock clock(100000);
        std::unique_ptr<pindle::CPindleTask> game = StartGame("?open_map?");
        if (!game)
            return "x the level-play task did not start";
        pindle::CPindleTask::CPindleTaskImpl* impl = game->GetImpl();
        pindle::CPindleLevelMap* map = impl->GetMap();
        if (!map || !map->IsShown() || !map->GetImplementation() || !map->GetImplementation()->GetIslandView())
            return "x the map did not open";
        const std::string file = "data/levels/" + level + ".xml";
        map->GetImplementation()->GetIslandView()->PlayLevel(file);
        int loadedAt = -1;
        for (int frame = 0; frame < 3000; ++frame) {
            clock.Advance(kStepMs);
            game->Update();
            vosk::UpdateFakeThreads(0);
            if (loadedAt < 0) {
                if (map->IsShown() || impl->GetLevelFile() != file)
                    continue;
                loadedAt = frame;
            }
            CPhysicsTask* task = impl->GetPhysicsTask();
            const pindle::CBlackFaderUpdator* job = pindle::CBlackFaderUpdator::GetExisting();
            const bool fadingIn = job && job->GetFader()->GetMode() == pindle::CTitleFader::kFromBlack &&
                                  job->GetFader()->GetVisibleAmount() < 1.0f;
            if (!task || fadingIn || pindle::IsSlowDrawingActive() || !(HintShown(*task) || PageFadedIn(impl->GetTutorial())))
                continue;
            return std::to_string(task->GetScriptedEvents()->GetClock() / kStepMs) + " " +
                   std::to_string((frame - loadedAt) * kStepMs);
        }
        return loadedAt < 0 ? "x the level never loaded" : "x no hint or page showed in 50 s";
    });
    SReady ready;
    if (text.empty() || text[0] == 'x') {
        ready.why = text.empty() ? "the child failed" : text.substr(2);
        return ready;
    }
    std::sscanf(text.c_str(), "%d %d", &ready.steps, &ready.ms);
    return ready;
}

// The two paces a level must win at: the first action `firstMs` after the level is ready, each
// next one `gapMs` after the one before.
struct SPace
{
    const char* name;
    int firstMs;
    int gapMs;
};
// A newcomer who reads the page or hint and thinks, and a player who knows the answer.
const SPace kReaderPace{"reader's pace", 6000, 5000};
const SPace kQuickPace{"quick pace", 1000, 1500};

// The step before which action i is done at the pace, in whole steps from T_ready.
int PaceStep(const SReady& ready, size_t i, const SPace& pace = kQuickPace)
{
    return ready.steps + (pace.firstMs + pace.gapMs * int(i) + kStepMs - 1) / kStepMs;
}

// The solution's actions done at the pace from T_ready, moved by the offset; the play ends
// early once it can no longer change after the last action. It lasts kSteps in all, or, for a
// pace too slow for that, `after` steps from the last action.
SPlay PlayAtPace(const std::string& level, const SSolution& solution, const SReady& ready, const SOff& off,
                 const SPace& pace = kQuickPace, int after = 0)
{
    const int last = PaceStep(ready, solution.actions.empty() ? 0 : solution.actions.size() - 1, pace);
    return PlayLevel(
        level,
        [&](pindle::CMouseController& controller, int step) {
            for (size_t i = 0; i < solution.actions.size(); ++i)
                if (step == PaceStep(ready, i, pace))
                    Perform(controller, solution.actions[i], off);
        },
        nullptr, last, after > 0 ? last + after : kSteps);
}

// A play that collects every star and ends the level.
bool Won(const SPlay& play) { return play.stars > 0 && play.collected == play.stars && play.finished; }

// A play in a few words: "2/3 stars, not finished, the ball lost".
std::string Outcome(const SPlay& play)
{
    return std::to_string(play.collected) + "/" + std::to_string(play.stars) + " stars" +
           (play.finished ? ", finished" : ", not finished") + (play.lost ? ", the ball lost" : "");
}

// A generic action that ignores a level's idea: a long plank laid from the ball onward, one big
// box, one ramp (a wedge rising away from the ball), each a closed outline in screen pixels;
// or clicks on the ball.
struct SShortcut
{
    std::string kind;  // "plank", "box", "wedge", "click", "plank in the ground", "box in the ground"
    std::string where;
    std::vector<pindle::CMousePath::Vec2f> outline;
    int button = 0;  // a click's button: 1 (pushes the ball right) or 4 (left)
};

// How far down from (x, y) the first body other than the ball lies (a tenth of a unit at a
// time), or the screen's bottom (y 5.75).
float FloorBelow(CPhysicsTask& task, float x, float y)
{
    const b2Body* ball = task.FindBall();
    for (; y < 5.75f; y += 0.1f) {
        const b2Body* body = task.GetBodyAt(b2Vec2(x, y));
        if (body && body != ball)
            return y;
    }
    return 5.75f;
}

// From x onward (a quarter of a unit at a time, `way` giving the direction), the first point
// where a plank from y0 down to y1 would lie free of every body but the ball; the screen's side
// when there is none.
float ClearFrom(CPhysicsTask& task, float x, float y0, float y1, float way)
{
    const b2Body* ball = task.FindBall();
    for (; std::fabs(x) < 15.9f; x += way * 0.25f) {
        bool free = true;
        for (const float y : {y0, (y0 + y1) / 2, y1}) {
            const b2Body* body = task.GetBodyAt(b2Vec2(x, y));
            free = free && (!body || body == ball);
        }
        if (free)
            return x;
    }
    return x;
}

std::string Units(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", double(value));
    return text;
}

// The table of shortcuts for a level, from where its ball starts and where its stars lie
// (units: 32 pixels, the world's origin at pixel (512, 584), y downwards; "the way" runs from
// the ball to its farthest star):
// - planks of 10, 16 and 24 units, half a unit thick, laid from the ball onward (from just
//   ahead of it, and from where the ground there ends) at five heights or more, 0.6 units
//   apart at most, from level with the ball's bottom down to the lowest floor beneath the way;
// - a box of 4 x 3 at 20 places: at 15, 35, 55, 75 and 95 % of the way, held a unit above the
//   ball's top, level with its bottom, halfway down to the floor beneath and on that floor;
// - a ramp (a wedge of 5 x 2.5, its low end towards the ball) at 10 places: at those five
//   points of the way, level with the ball's bottom and on the floor beneath;
// - a long plank at five heights and a box at ten places, each half in the ground near the
//   ball (see below);
// - a click on the ball every 2.5 s, with either button.
std::vector<SShortcut> Shortcuts(CPhysicsTask& task)
{
    using Vec2f = pindle::CMousePath::Vec2f;
    std::vector<SShortcut> shortcuts;
    if (!task.FindBall() || task.GetCollectables().empty())
        return shortcuts;
    const b2Vec2 ball = task.FindBall()->GetCenterPosition();
    const float top = ball.y - 0.75f, bottom = ball.y + 0.75f;
    float farX = ball.x;
    for (const pindle::CCollectable& star : task.GetCollectables())
        if (std::fabs(star.position.x - ball.x) > std::fabs(farX - ball.x))
            farX = star.position.x;
    const float way = farX >= ball.x ? 1.0f : -1.0f;
    auto pixel = [](float x, float y) { return Vec2f(512.0f + 32.0f * x, 584.0f + 32.0f * y); };
    auto rectangle = [&](float x0, float y0, float x1, float y1) {
        return std::vector<Vec2f>{pixel(x0, y0), pixel(x1, y0), pixel(x1, y1), pixel(x0, y1), pixel(x0, y0)};
    };

    const float ahead = ball.x + way * 0.9f;
    float lowest = bottom;
    for (float x = ahead; std::fabs(x - ball.x) <= std::max(std::fabs(farX - ball.x), 2.0f) && std::fabs(x) < 16.0f;
         x += way * 0.5f)
        lowest = std::max(lowest, FloorBelow(task, x, bottom + 0.05f));
    const float room = std::max(0.0f, lowest - bottom - 0.6f);
    const float step = std::min(0.6f, room / 4);
    for (int h = 0; h == 0 || (step > 0.01f && float(h) * step <= room + 0.01f); ++h) {
        const float below = float(h) * step;
        const float y0 = bottom + 0.05f + below, y1 = y0 + 0.5f;
        const float clear = ClearFrom(task, ahead, y0, y1, way);
        std::vector<std::pair<float, std::string>> starts = {{ahead, ""}};
        if (clear != ahead && std::fabs(clear) < 15.9f)
            starts.push_back({clear, ", from where the ground ends"});
        for (const auto& [from, start] : starts)
            for (const float length : {10.0f, 16.0f, 24.0f}) {
                const float to = std::clamp(from + way * length, -15.9f, 15.9f);
                shortcuts.push_back({"plank",
                                     std::to_string(int(length)) + " units, " + Units(below) + " below the ball" + start,
                                     rectangle(std::min(from, to), y0, std::max(from, to), y1)});
            }
    }
    for (const float part : {0.15f, 0.35f, 0.55f, 0.75f, 0.95f}) {
        const float x = ball.x + (farX - ball.x) * part;
        const float floor = FloorBelow(task, x, top);
        const std::string where = std::to_string(int(std::lround(part * 100))) + " % of the way";
        const std::pair<const char*, float> boxes[] = {{"above the ball", top - 1.0f},
                                                       {"level with the ball", bottom + 0.05f},
                                                       {"halfway down", (bottom + floor) / 2},
                                                       {"on the floor", floor - 0.05f}};
        for (const auto& [height, low] : boxes)
            shortcuts.push_back({"box", where + ", " + height, rectangle(x - 2, low - 3, x + 2, low)});
        for (const auto& [height, low] : {boxes[1], boxes[3]})
            shortcuts.push_back({"wedge", where + ", " + height,
                                 {pixel(x - way * 2.5f, low), pixel(x + way * 2.5f, low),
                                  pixel(x + way * 2.5f, low - 2.5f), pixel(x - way * 2.5f, low)}});
    }
    // Strokes half in the ground near the ball: a long plank along the ground nearest the
    // ball (under it, unless it is held over nothing), a unit thick, its middle 0.4 and 0.2
    // units above that ground's top, on it and 0.2 and 0.4 below, from 3 units behind that
    // point 16 units onward; a box of 4 x 3 3 and 1.5 units behind the ball and 1.5, 3 and
    // 4.5 ahead, sunk 1 and 2 units into the ground there. Only those that overlap a body of
    // the level are kept.
    auto overlaps = [&](const std::vector<Vec2f>& outline) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vec2f& p : outline) {
            x0 = std::min(x0, (p.x - 512.0f) / 32.0f), x1 = std::max(x1, (p.x - 512.0f) / 32.0f);
            y0 = std::min(y0, (p.y - 584.0f) / 32.0f), y1 = std::max(y1, (p.y - 584.0f) / 32.0f);
        }
        const b2Body* ball = task.FindBall();
        for (float x = x0 + 0.1f; x < x1; x += 0.25f)
            for (float y = y0 + 0.1f; y < y1; y += 0.25f) {
                const b2Body* body = task.GetBodyAt(b2Vec2(x, y));
                if (body && body != ball)
                    return true;
            }
        return false;
    };
    // The ground nearest the ball: of the tops of the ground below each point across the
    // screen (half a unit apart, clear of the side walls), the one nearest the ball's bottom.
    float groundX = ball.x, nearest = 1e9f;
    for (float x = -15.5f; x <= 15.5f; x += 0.5f) {
        const float floor = FloorBelow(task, x, top);
        const float distance = std::hypot(x - ball.x, floor - bottom);
        if (floor < 5.7f && distance < nearest - 0.01f)
            groundX = x, nearest = distance;
    }
    const float ground = FloorBelow(task, groundX, top);
    for (const float middle : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f}) {
        const float from = std::clamp(groundX - way * 3.0f, -15.9f, 15.9f), to = std::clamp(from + way * 16.0f, -15.9f, 15.9f);
        const std::vector<Vec2f> plank =
            rectangle(std::min(from, to), ground + middle - 0.5f, std::max(from, to), ground + middle + 0.5f);
        if (overlaps(plank))
            shortcuts.push_back({"plank in the ground", "16 units, its middle " + Units(-middle) + " above the ground's top", plank});
    }
    for (const float ahead : {-3.0f, -1.5f, 1.5f, 3.0f, 4.5f}) {
        const float x = ball.x + way * ahead;
        if (std::fabs(x) > 15.0f)
            continue;
        const float floor = FloorBelow(task, x, top);
        for (const float sunk : {1.0f, 2.0f}) {
            const std::vector<Vec2f> box = rectangle(x - 2, floor + sunk - 3, x + 2, floor + sunk);
            if (overlaps(box))
                shortcuts.push_back({"box in the ground", Units(ahead) + " units ahead of the ball, " + Units(sunk) + " in the ground", box});
        }
    }
    shortcuts.push_back({"click", "the left button, every 2.5 s", {}, 1});
    shortcuts.push_back({"click", "the right button, every 2.5 s", {}, 4});
    return shortcuts;
}

// The shortcuts a level welcomes as a second answer, because they are its idea: the words of
// "welcome_shortcuts.txt" beside its stored solution ("plank", "box", "wedge" for the ramp,
// "click"), if any.
std::vector<std::string> WelcomeShortcuts(const std::string& level)
{
    std::ifstream in(SolutionFolder(level) / "welcome_shortcuts.txt");
    std::vector<std::string> kinds;
    for (std::string word; in >> word;)
        if (word == "plank" || word == "box" || word == "wedge" || word == "click")
            kinds.push_back(word);
    return kinds;
}

// Where a level tells which of its shapes comes first, as "order_told.txt" beside its stored
// solution says: its first line the words, the second where the player reads them ("page
// <picture>": a page of the level's tutorial; "sign <picture>": a picture on the level).
struct SOrderTold
{
    std::string words, where, picture;
};

std::optional<SOrderTold> ReadOrderTold(const std::string& level)
{
    std::ifstream in(SolutionFolder(level) / "order_told.txt");
    SOrderTold told;
    std::string place;
    if (!std::getline(in, told.words) || !std::getline(in, place))
        return std::nullopt;
    const size_t space = place.find(' ');
    if (space == std::string::npos)
        return told;  // names no place: not told
    told.where = place.substr(0, space);
    told.picture = place.substr(space + 1);
    return told;
}

// Whether the level really tells the order: its description holds the words, and the picture
// that shows them to the player is there in play, as a page of the tutorial its start-up
// script starts or as a picture of its background that is not hidden. "" when it does; else
// what is missing.
std::string MissingFromTheLevel(const std::string& level, const SOrderTold& told)
{
    const XmlTree root = ReadXmlTree("data/levels/" + level + ".xml");
    const vosk::CXmlNode* description = XmlChild(XmlChild(root.get(), "MetaData"), "LevelDescription");
    if (told.words.empty() || !description || description->GetContent().find(told.words) == std::string::npos)
        return "the description does not say \"" + told.words + "\"";
    if (told.where == "page") {
        const std::string script = StartUpScript(root.get());
        const std::string call = "Game::TutorialStart(\"";
        const size_t at = script.find(call);
        if (at == std::string::npos)
            return "the level starts no page";
        const size_t begin = at + call.size();
        const XmlTree pages = ReadXmlTree(script.substr(begin, script.find('"', begin) - begin));
        for (const vosk::CXmlNode* page : XmlChildren(pages.get(), "TutorialPage"))
            if (XmlAttribute(page, "image_filename") == told.picture)
                return "";
        return "no page of the level shows " + told.picture;
    }
    if (told.where == "sign") {
        for (const vosk::CXmlNode* element :
             XmlChildren(XmlChild(XmlChild(root.get(), "Background"), "BackgroundHandler"), "BackgroundElement")) {
            const vosk::CXmlNode* file = XmlChild(element, "BackgroundFile");
            if (file && file->GetContent() == told.picture && XmlAttribute(element, "type") != "hidden")
                return fs::exists(told.picture) ? "" : told.picture + " is not shipped";
        }
        return "no picture on the level shows " + told.picture;
    }
    return "order_told.txt names no page or sign";
}

// The ball clicked with the button as a player clicks it: the pointer moved onto the ball,
// the button pressed and released.
void ClickTheBall(pindle::CMouseController& controller, int button)
{
    const b2Body* ball = controller.GetPhysicsTask()->FindBall();
    if (!ball)
        return;
    const auto at = pindle::CCamera::GetSingleton()->PhysicsToPixelsFloat(ball->GetCenterPosition());
    controller.MoveMouseTo(pindle::CMousePath::Vec2f(at.x, at.y));
    controller.OnMouseButtonDown(button);
    controller.OnMouseButtonUp(button);
}

// The shortcut tried at the quick pace: its shape drawn by hand at the first action's step,
// or the ball clicked then and again whenever its push may be given again (the shipped
// ballClickTimeout, 2.5 s, then one step), until the ball is lost or the level ends.
SPlay PlayShortcut(const std::string& level, const SReady& ready, const SShortcut& shortcut)
{
    const int first = PaceStep(ready, 0);
    if (shortcut.kind != "click")
        return PlayLevel(
            level,
            [&](pindle::CMouseController& controller, int step) {
                if (step == first)
                    DrawByHand(controller, shortcut.outline, pindle::CMousePath::Vec2f(0, 0));
            },
            nullptr, first);
    const int every = (2500 + kStepMs - 1) / kStepMs + 1;
    return PlayLevel(
        level,
        [&](pindle::CMouseController& controller, int step) {
            if (step >= first && (step - first) % every == 0)
                ClickTheBall(controller, shortcut.button);
        },
        nullptr, kSteps);
}

// A random closed stroke, as a player scribbles one: 3 to 8 corners around a middle anywhere
// on the screen, each 0.3 to 1.4 times a size of 0.5 to 4 units from it, in turn around it,
// and back to the first; drawn from the generator.
std::vector<pindle::CMousePath::Vec2f> RandomClosedStroke(std::mt19937& random)
{
    auto uniform = [&random](float low, float high) { return low + (high - low) * float(random() >> 8) / 16777216.0f; };
    const float x = uniform(48, 976), y = uniform(48, 720), size = uniform(16, 128);
    const int corners = 3 + int(random() % 6);
    std::vector<float> angles;
    for (int i = 0; i < corners; ++i)
        angles.push_back(uniform(0, 6.2831853f));
    std::sort(angles.begin(), angles.end());
    std::vector<pindle::CMousePath::Vec2f> stroke;
    for (const float angle : angles) {
        const float reach = size * uniform(0.3f, 1.4f);
        stroke.emplace_back(x + reach * std::cos(angle), y + reach * std::sin(angle));
    }
    stroke.push_back(stroke.front());
    return stroke;
}

// The checks of one level as a table: a line a check, with its figures and verdict, printed
// when the test ends ("[ checks ] <level> | <check> | <figures> | ok" or "FAILS"), so that a
// run lists which level fails what; a failing row fails the test.
class CCheckTable
{
public:
    explicit CCheckTable(std::string level) : level(std::move(level)) {}
    CCheckTable(const CCheckTable&) = delete;
    CCheckTable& operator=(const CCheckTable&) = delete;
    ~CCheckTable()
    {
        for (const std::string& row : rows)
            std::printf("[ checks ] %s\n", row.c_str());
        std::fflush(stdout);
    }

    void Row(const std::string& check, const std::string& figures, bool ok, const std::string& detail = "")
    {
        rows.push_back(level + " | " + check + " | " + figures + " | " + (ok ? "ok" : "FAILS"));
        if (!ok)
            ADD_FAILURE() << level << ": " << check << ": " << figures << (detail.empty() ? "" : "; " + detail);
    }

private:
    std::string level;
    std::vector<std::string> rows;
};

}  // namespace

// Four tests per shipped level (CI runs them side by side), as a person plays it, each with
// T_ready timed on the real level-play path and its table of checks printed:
// - the stored solution, its actions done at the reader's pace and at the quick pace, collects
//   every star and ends the level; so does what the hint shows, drawn by hand at the quick
//   pace; the solution moved half a unit in each of 8 directions does in 6 at least; left
//   alone the level gives no star;
// - a level of several actions waits 30 s between them, and wins in the other order at the
//   reader's pace or tells which comes first;
// - no generic action of the shortcut table collects every star, unless the level welcomes
//   that kind as its idea; nor does one drawn half into the ground;
// - of 100 random closed strokes (from a fixed seed), at most 10 collect every star and at
//   most 20 take a star.
// A play ends once nothing can change any more (see PlayLevel).
class ShippedLevelPlay : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { CopyGameData(); }

    // T_ready, with its row in the table.
    SReady Ready(CCheckTable& table)
    {
        const SReady ready = ReadyOnTheRealPath(GetParam());
        table.Row("ready", ready.steps < 0 ? "never: " + ready.why
                                           : std::to_string(ready.steps) + " steps, " + std::to_string(ready.ms) +
                                                 " ms after the load",
                  ready.steps >= 0);
        RecordProperty("ready_steps", ready.steps);
        return ready;
    }

    scenetest::CGameFiles files;  // first: the working folder
    playtest::CEngineScope engine;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
};

TEST_P(ShippedLevelPlay, WinsAtBothPacesWithRoomToSpareAndNoStarForNothing)
{
    const std::string level = GetParam();
    CCheckTable table(level);
    SSolution solution;
    ASSERT_TRUE(ReadSolution(level, solution)) << "no readable solution in " << SolutionFolder(level);
    const SReady ready = Ready(table);
    if (ready.steps < 0)
        return;

    for (const SPace& pace : {kReaderPace, kQuickPace}) {
        const SPlay solved = PlayAtPace(level, solution, ready, SOff(), pace);
        table.Row(std::string("solution at the ") + pace.name, Outcome(solved), Won(solved), "the ball went" + solved.ballPath);
    }
    // A hint shows the shapes to draw; a solution that also clicks (the ball's push) is
    // played by its stored actions alone.
    if (!Clicks(solution)) {
        const SHint hint = ReadHint(level);
        if (hint.outlines.empty()) {
            table.Row("hint drawn at the quick pace", "no shape in the hint", false);
        } else {
            std::vector<int> steps;
            for (size_t i = 0; i < hint.outlines.size(); ++i)
                steps.push_back(PaceStep(ready, i));
            const SPlay drawn = PlayDrawing(level, hint.outlines, steps, pindle::CMousePath::Vec2f(0, 0), steps.back());
            table.Row("hint drawn at the quick pace", Outcome(drawn), Won(drawn), "the ball went" + drawn.ballPath);
        }
    }
    {
        const float d = 16.0f, e = 16.0f / std::sqrt(2.0f);
        const SOff moves[8] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {e, -e}, {-e, e}, {-e, -e}};
        std::string lost;
        int won = 0;
        for (const SOff& move : moves) {
            const SPlay moved = PlayAtPace(level, solution, ready, move);
            if (Won(moved))
                ++won;
            else
                lost += " (" + std::to_string(int(std::lround(move.dx))) + ", " +
                        std::to_string(int(std::lround(move.dy))) + ") px: " + Outcome(moved) + ";";
        }
        RecordProperty("shifts_won", won);
        table.Row("solution moved half a unit", std::to_string(won) + " of 8 win" + (lost.empty() ? "" : "; lost" + lost),
                  won >= 6);
    }
    {
        const SPlay alone = PlayLevel(level, [](pindle::CMouseController&, int) {}, nullptr, PaceStep(ready, 0, kReaderPace));
        table.Row("left alone", Outcome(alone), alone.collected == 0 && !alone.finished,
                  "the ball went" + alone.ballPath);
    }
}

// A level of several actions waits for each of them: its stored solution with 30 s between
// one action and the next (the first at the quick pace) collects every star and ends the
// level; and its actions done the other way round at the reader's pace win too, or the level
// tells which comes first (order_told.txt beside the solution: its description says so, and a
// page or a picture on the level shows it).
TEST_P(ShippedLevelPlay, WaitsForEveryShapeAndTellsTheOrderThatMatters)
{
    const std::string level = GetParam();
    CCheckTable table(level);
    SSolution solution;
    ASSERT_TRUE(ReadSolution(level, solution)) << "no readable solution in " << SolutionFolder(level);
    const std::optional<SOrderTold> told = ReadOrderTold(level);
    if (solution.actions.size() < 2) {
        table.Row("one action", "no wait, no order", !told, told ? "order_told.txt on a level of one action" : "");
        return;
    }
    const SReady ready = Ready(table);
    if (ready.steps < 0)
        return;
    // 30 s from one action to the next; in both plays the ball has 30 s after the last.
    const SPace waiting{"30 s between actions", kQuickPace.firstMs, 30000};
    const SPlay waited = PlayAtPace(level, solution, ready, SOff(), waiting, kSteps);
    table.Row("solution with 30 s between actions", Outcome(waited), Won(waited), "the ball went" + waited.ballPath);

    SSolution reversed = solution;
    std::reverse(reversed.actions.begin(), reversed.actions.end());
    const SPlay other = PlayAtPace(level, reversed, ready, SOff(), kReaderPace, kSteps);
    if (Won(other)) {
        table.Row("the other order at the reader's pace", Outcome(other), true);
    } else if (!told) {
        table.Row("the other order at the reader's pace", Outcome(other) + "; the level does not tell the order", false,
                  "the ball went" + other.ballPath);
    } else {
        const std::string missing = MissingFromTheLevel(level, *told);
        table.Row("the other order at the reader's pace",
                  Outcome(other) + "; " + (missing.empty() ? "told on the " + told->where + ": \"" + told->words + "\"" : missing),
                  missing.empty());
    }
}

TEST_P(ShippedLevelPlay, NoShortcutWinsWithoutTheIdea)
{
    const std::string level = GetParam();
    CCheckTable table(level);
    std::vector<SShortcut> shortcuts;
    {
        CPhysicsTask task;
        ASSERT_TRUE(task.LoadLevel("data/levels/" + level + ".xml"));
        shortcuts = Shortcuts(task);
    }
    ASSERT_FALSE(shortcuts.empty());
    const SReady ready = Ready(table);
    if (ready.steps < 0)
        return;
    const std::vector<std::string> welcome = WelcomeShortcuts(level);
    const std::pair<std::string, const char*> kinds[] = {{"plank", "one plank"},
                                                         {"plank in the ground", "one plank half in the ground"},
                                                         {"box", "one box"},
                                                         {"box in the ground", "one box half in the ground"},
                                                         {"wedge", "one ramp"},
                                                         {"click", "clicks on the ball"}};
    for (const auto& [kind, check] : kinds) {
        // A plank or a box welcomed is welcome wherever it is drawn.
        if (std::count(welcome.begin(), welcome.end(), kind.substr(0, kind.find(' ')))) {
            table.Row(check, "its idea (welcome_shortcuts.txt): not tried", true);
            continue;
        }
        int tries = 0, won = 0;
        size_t most = 0;
        std::string wins;
        for (const SShortcut& shortcut : shortcuts) {
            if (shortcut.kind != kind)
                continue;
            ++tries;
            const SPlay cut = PlayShortcut(level, ready, shortcut);
            most = std::max(most, cut.collected);
            if (Won(cut))
                wins += (won++ ? "; " : ": ") + shortcut.where;
        }
        table.Row(check,
                  std::to_string(tries) + " tries, " + std::to_string(won) + " win (most stars " + std::to_string(most) +
                      ")" + wins,
                  won == 0);
    }
}

TEST_P(ShippedLevelPlay, RandomStrokesRarelyWinOrTakeAStar)
{
    const std::string level = GetParam();
    CCheckTable table(level);
    const SReady ready = Ready(table);
    if (ready.steps < 0)
        return;
    const int tries = 100;
    std::mt19937 random(20261217);
    int wins = 0, starred = 0;
    const int first = PaceStep(ready, 0);
    for (int i = 0; i < tries; ++i) {
        const std::vector<pindle::CMousePath::Vec2f> stroke = RandomClosedStroke(random);
        const SPlay scribble = PlayDrawing(level, {stroke}, std::vector<int>{first}, pindle::CMousePath::Vec2f(0, 0), first);
        wins += Won(scribble);
        starred += scribble.collected > 0;
    }
    RecordProperty("random_wins", wins);
    RecordProperty("random_stars", starred);
    table.Row("random strokes win", std::to_string(wins) + " of " + std::to_string(tries), wins <= 10);
    table.Row("random strokes take a star", std::to_string(starred) + " of " + std::to_string(tries), starred <= 20);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevelsTest, ShippedLevelPlay, ::testing::ValuesIn(ListedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The tutorial gives a new player all the time there is: its ball is held where it starts
// until something drawn lies on the pit's floor. Left alone, or with a box dropped anywhere
// else (behind the ball on its slope, over the floor beyond the pit), the ball never leaves
// its place; the stored stroke drawn at the start or 8 s later (step 480) solves it, and the
// box's picture stays on the box, also once the box has turned a little in the pit.
TEST_F(ShippedLevelsTest, TheTutorialsBallWaitsForABoxInThePitAndTheStrokeSolvesItEarlyOrLate)
{
    using Vec2f = pindle::CMousePath::Vec2f;
    const std::string level = "tutorial_draw_a_box";
    auto box = [](float x0, float y0, float x1, float y1) {
        auto pixel = [](float x, float y) { return Vec2f(512.0f + 32.0f * x, 584.0f + 32.0f * y); };
        return std::vector<Vec2f>{pixel(x0, y0), pixel(x1, y0), pixel(x1, y1), pixel(x0, y1), pixel(x0, y0)};
    };
    const std::pair<const char*, std::vector<std::vector<Vec2f>>> waits[] = {
        {"left alone", {}},
        {"a box behind the ball on its slope", {box(-14.5f, -1, -12, 1.5f)}},
        {"a box over the floor beyond the pit", {box(7, 0, 11, 3)}},
    };
    for (const auto& [name, outlines] : waits) {
        SCOPED_TRACE(name);
        const SPlay waited = PlayLevel(
            level,
            [&outlines = outlines](pindle::CMouseController& controller, int step) {
                if (step == 60)
                    for (const std::vector<Vec2f>& outline : outlines)
                        DrawByHand(controller, outline, Vec2f(0, 0));
            },
            [](CPhysicsTask& task, SPlay& play) {
                play.ballX.push_back(task.FindBall() ? task.FindBall()->GetCenterPosition().x : 0.0f);
            });
        ASSERT_FALSE(waited.ballX.empty());
        const auto [least, most] = std::minmax_element(waited.ballX.begin(), waited.ballX.end());
        EXPECT_LT(*most - *least, 0.05f) << "the ball went" << waited.ballPath;
        EXPECT_EQ(waited.collected, 0u);
    }

    SSolution solution;
    ASSERT_TRUE(ReadSolution(level, solution));
    ASSERT_EQ(solution.actions.size(), 1u);
    ASSERT_EQ(solution.actions[0].step, 0);
    for (const int late : {0, 480}) {
        SCOPED_TRACE("drawn at step " + std::to_string(late));
        const SPlay solved = Play(level, &solution, SOff{0, 0, late});
        EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        EXPECT_TRUE(solved.finished);
        EXPECT_LE(solved.pictureOff, 2);
    }
}

// A level is the same whatever ran before it in the process. Pebble Parade is timed on the real
// path and played with its 24-unit plank shortcut drawn at a person's pace from then; then
// Turn Back is played at a person's pace, the process-wide generators are seeded otherwise
// (as the clock seeds them in a fresh process), and Pebble Parade again: it is fully shown at
// the same step, and its world steps through the same states, bit for bit, every step.
TEST_F(ShippedLevelsTest, ALevelIsShownAndStepsTheSameWhateverRanBeforeIt)
{
    const std::string level = "pebble_parade";
    std::vector<SShortcut> shortcuts;
    {
        CPhysicsTask task;
        ASSERT_TRUE(task.LoadLevel("data/levels/" + level + ".xml"));
        shortcuts = Shortcuts(task);
    }
    const auto longest = std::find_if(shortcuts.begin(), shortcuts.end(), [](const SShortcut& shortcut) {
        return shortcut.kind == "plank" && shortcut.where == "24 units, 0.0 below the ball";
    });
    ASSERT_NE(longest, shortcuts.end());
    const std::vector<pindle::CMousePath::Vec2f> plank = longest->outline;
    struct SRun
    {
        SReady ready;
        std::vector<std::string> states;  // after every step
    };
    auto run = [&](std::int32_t seed) {
        vosk::SeedRandomForReplay(seed);
        SRun result;
        result.ready = ReadyOnTheRealPath(level);
        EXPECT_GE(result.ready.steps, 0) << result.ready.why;
        const int drawAt = PaceStep(result.ready, 0);
        PlayLevel(
            level,
            [&](pindle::CMouseController& controller, int step) {
                if (step == drawAt)
                    DrawByHand(controller, plank, pindle::CMousePath::Vec2f(0, 0));
            },
            [&](CPhysicsTask& task, SPlay&) { result.states.push_back(ExactState(task)); });
        return result;
    };
    const SRun first = run(1);

    SSolution solution;
    ASSERT_TRUE(ReadSolution("turn_back", solution));
    const SPlay other = PlayAtPace("turn_back", solution, ReadyOnTheRealPath("turn_back"), SOff());
    EXPECT_EQ(other.collected, other.stars);

    const SRun again = run(1765432109);
    EXPECT_EQ(again.ready.steps, first.ready.steps) << "shown at another step";
    ASSERT_EQ(again.states.size(), first.states.size());
    for (size_t step = 0; step < first.states.size(); ++step)
        ASSERT_EQ(again.states[step], first.states[step]) << "the world differs after step " << step;
}

// A shape drawn over the ball never traps it. With the shipped options a closed shape drawn
// around something is built solid (physicsDoHollowObjectsIfSomethingIsInside off), not as a
// hollow chain of thin boxes around it: the ball is pushed out of a box drawn over it, or
// lifted onto it, and rolls on. Drawn over the tutorial's ball at the top of its slope, the
// box is solid and three seconds later the ball stands outside it.
TEST_F(ShippedLevelsTest, AShapeDrawnOverTheBallIsSolidAndTheBallEndsOutsideIt)
{
    ASSERT_FALSE(pindle::CGlobalOptions::GetSingleton()->gameplay->physicsDoHollowObjectsIfSomethingIsInside);
    using Vec2f = pindle::CMousePath::Vec2f;
    bool checked = false;
    int steps = 0;
    PlayLevel("tutorial_draw_a_box", [&](pindle::CMouseController& controller, int step) {
        if (step != 30)
            return;
        CPhysicsTask& task = *controller.GetPhysicsTask();
        const b2Vec2 ball = task.FindBall()->GetCenterPosition();
        const auto at = pindle::CCamera::GetSingleton()->PhysicsToPixels(ball);
        const float x = float(at.x), y = float(at.y);
        DrawByHand(controller, {Vec2f(x - 40, y - 40), Vec2f(x + 40, y - 40), Vec2f(x + 40, y + 40), Vec2f(x - 40, y + 40),
                                Vec2f(x - 40, y - 40)},
                   Vec2f(0, 0));
    }, [&](CPhysicsTask& task, SPlay&) {
        if (checked || ++steps < 30 + 180)
            return;
        for (b2Body* body : leveltest::Bodies(task)) {
            if (pindle::GetPindleBridge(body)->GetId() != "removeable")
                continue;
            checked = true;
            EXPECT_NE(pindle::GetPindleBridge(body)->GetDrawingKind(), 3) << "built as a hollow outline";
            // The ball's centre lies outside the box, as the box now stands.
            const b2Vec2 local = body->GetLocalPoint(task.FindBall()->GetCenterPosition());
            EXPECT_TRUE(std::fabs(local.x) > 1.25f || std::fabs(local.y) > 1.25f)
                << "the ball is still inside the box, at (" << local.x << ", " << local.y << ") from its middle";
        }
    });
    EXPECT_TRUE(checked) << "no box was drawn";
}

// A player's pin with the shipped options, through the real stroke analysis: in the tutorial a
// box drawn into the pit, a circle 32 pixels across drawn on it becomes a pin (not a body), and
// a plank drawn over the pin hangs on it by a joint to the box.
TEST_F(ShippedLevelsTest, ASmallCircleOnADrawnBoxPinsItAndAPlankDrawnOverThePinHangsOnIt)
{
    UseShippedOptions();
    vosk::SetRandomSeed(11);
    CPhysicsTask task;
    ASSERT_TRUE(task.LoadLevel("data/levels/tutorial_draw_a_box.xml"));
    pindle::CMouseController controller;
    controller.SetPhysicsTask(&task);
    pindle::CMousePath boxStroke;
    ASSERT_TRUE(vosk::LoadXmlFile(boxStroke, (SolutionFolder("tutorial_draw_a_box") / "pit_box_full.xml").string(),
                                  "MousePath"));
    ASSERT_TRUE(controller.ReplayMousePath(boxStroke, pindle::CSpriteHandle()));
    for (int i = 0; i < 60; ++i) {
        task.Update(0.016f);
        controller.Update();
    }
    std::vector<b2Body*> drawn;
    for (b2Body* body : leveltest::Bodies(task))
        if (pindle::GetPindleBridge(body)->GetId() == "removeable")
            drawn.push_back(body);
    ASSERT_EQ(1u, drawn.size());
    b2Body* box = drawn[0];
    const auto at = pindle::CCamera::GetSingleton()->PhysicsToPixels(box->GetCenterPosition());
    const int bodies = int(leveltest::Bodies(task).size());

    // Press, the moves, release, as the mouse hands them over.
    using Vec2f = pindle::CMousePath::Vec2f;
    auto draw = [&controller](const std::vector<Vec2f>& points) {
        controller.MoveMouseTo(points.front());
        controller.OnMouseButtonDown(1);
        for (const Vec2f& p : points)
            controller.MoveMouseTo(p);
        controller.OnMouseButtonUp(1);
    };
    std::vector<Vec2f> circle;
    for (int degrees = 0; degrees <= 380; degrees += 8) {
        const float a = float(degrees) * 3.14159265f / 180.0f;
        circle.push_back(Vec2f(float(at.x) + 16.0f * std::cos(a), float(at.y) + 16.0f * std::sin(a)));
    }
    const size_t logged = log.listener.lines.size();
    draw(circle);
    ASSERT_EQ(1u, task.GetUserPins()->GetPins().size()) << "the circle became a body instead";
    EXPECT_EQ(bodies, int(leveltest::Bodies(task).size()));
    const pindle::CUserPin* pin = task.GetUserPins()->GetPins()[0];
    EXPECT_EQ(box, pin->GetFirstBody());
    EXPECT_TRUE(std::any_of(log.listener.lines.begin() + long(logged), log.listener.lines.end(),
                            [](const std::pair<std::string, int>& line) {
                                return line.first.find("User pin placed at") == 0;
                            }));

    // A plank over the pin, drawn a second later.
    const auto pinAt = pindle::CCamera::GetSingleton()->PhysicsToPixels(
        b2Vec2(pin->GetWorldPosition().x, pin->GetWorldPosition().y));
    const float x = float(pinAt.x), y = float(pinAt.y);
    std::vector<Vec2f> plank;
    for (float dx = -40; dx <= 40; dx += 8)
        plank.push_back(Vec2f(x + dx, y - 8));
    for (float dx = 40; dx >= -40; dx -= 8)
        plank.push_back(Vec2f(x + dx, y + 8));
    plank.push_back(Vec2f(x - 40, y - 7));
    draw(plank);
    ASSERT_EQ(bodies + 1, int(leveltest::Bodies(task).size()));
    ASSERT_EQ(1u, pin->GetJoints().size());
    b2Joint* joint = pin->GetJoints()[0];
    EXPECT_TRUE(joint->GetBody1() == box || joint->GetBody2() == box);
    EXPECT_NE(joint->GetBody1(), joint->GetBody2());
}

// Each island opens with a lesson of one thing, with a page and a hint that shows what to draw:
// with the shipped options, a player who waits for the hint, looks at it for a second and then
// draws each closed outline it shows by hand solves the level with every star, and so does a
// second try drawn a little off (a quarter of a unit) and a second later.
TEST_F(ShippedLevelsTest, EachIslandOpensWithALessonThatDrawingItsHintSolves)
{
    UseShippedOptions();
    std::vector<std::string> openers;
    for (int island = 1; island <= 4; ++island) {
        const std::vector<std::string> levels = IslandLevels(island);
        if (!levels.empty())
            openers.push_back(levels.front());
    }
    ASSERT_EQ(openers.size(), 4u);
    EXPECT_EQ(openers[0], "tutorial_draw_a_box");
    for (const std::string& level : openers) {
        SCOPED_TRACE(level);
        const XmlTree root = ReadXmlTree("data/levels/" + level + ".xml");
        const std::string script = StartUpScript(root.get());
        const std::string call = "Game::TutorialStart(";
        const size_t start = script.find(call);
        ASSERT_NE(start, std::string::npos) << "no page";
        // The pages ask for what the hint shows: a shape, a pin or a rope drawn, or the ball
        // clicked (the built-in tutorial's first page asks for a shape).
        if (script.compare(start + call.size(), 1, "\"") == 0) {
            const size_t begin = start + call.size() + 1;
            const std::string tutorial = script.substr(begin, script.find('"', begin) - begin);
            const XmlTree pages = ReadXmlTree((scenetest::GameFolder() / tutorial).string());
            ASSERT_FALSE(XmlChildren(pages.get(), "TutorialPage").empty()) << tutorial;
            for (const vosk::CXmlNode* page : XmlChildren(pages.get(), "TutorialPage")) {
                const std::string trigger = XmlAttribute(page, "event_trigger");
                const std::vector<std::string> asked = {"event_draw_object", "event_draw_pin", "event_draw_rope",
                                                        "event_ball_click_left", "event_draw_none"};
                EXPECT_TRUE(std::count(asked.begin(), asked.end(), trigger)) << tutorial << " waits for " << trigger;
            }
        }
        SSolution solution;
        ASSERT_TRUE(ReadSolution(level, solution));
        if (Clicks(solution))
            continue;  // a lesson of the ball's push: its hint shows where to click
        ExpectDrawingTheHintSolves(level);
    }
}

// The first island is gentle: every one of its levels that shows a hint is solved by drawing
// what the hint shows, on the first try and on a second drawn a little off and later; a level
// whose solution also clicks the ball is solved by its shapes and the click (its table plays it).
TEST_F(ShippedLevelsTest, EveryFirstIslandHintSolvesItsLevelWhenDrawn)
{
    UseShippedOptions();
    std::vector<std::string> hinted;
    for (const std::string& level : IslandLevels(1)) {
        SSolution solution;
        ASSERT_TRUE(ReadSolution(level, solution)) << level;
        if (!Clicks(solution) && !ReadHint(level).outlines.empty()) {
            hinted.push_back(level);
            ExpectDrawingTheHintSolves(level);
        }
    }
    EXPECT_GE(hinted.size(), 5u) << ::testing::PrintToString(hinted);
}

}  // namespace shippedlevels
