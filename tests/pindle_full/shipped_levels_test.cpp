// The shipped levels (game/data/levels/) and their stored solutions (tests/data/solutions/):
// every level loads without an error line, with one ball, at least one star and a background
// picture over the whole screen, and saves back to the same text; the shipped level list
// names every level, in playing order; every stored solution, its strokes replayed through
// the mouse controller at their steps while the level runs, collects every star (and the
// level left alone does not), and comes out the same in another process; the tutorial's
// ball takes ten seconds to its pit, and boxes a little taller or lower than the pit solve
// it too; with the shipped options a small circle drawn on a drawn box pins it, and a plank
// drawn over the pin hangs on it; each island opens with a level that has a page and a hint
// whose outlines, drawn by hand, solve it, and so does every hint of the first island.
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
#include <memory>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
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

namespace {

namespace fs = std::filesystem;
using pindle::CPhysicsTask;

// Long enough for every solution to finish, even one drawn late: 20 s of play.
const int kSteps = 1200;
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

// A stored solution: the level file of its first line and its strokes, each the step at
// which it is drawn and its mouse path file ("2|<step>|0|0|<file>").
struct SSolution
{
    std::string levelFile;
    std::vector<std::pair<int, std::string>> strokes;
};

bool ReadSolution(const std::string& level, SSolution& solution)
{
    std::ifstream in(SolutionFolder(level) / "recording.txt");
    if (!std::getline(in, solution.levelFile))
        return false;
    for (std::string line; std::getline(in, line);) {
        int step = -1;
        char file[128] = {};
        if (std::sscanf(line.c_str(), "2|%d|0|0|%127[^|]", &step, file) != 2 || step < 0)
            return false;
        solution.strokes.emplace_back(step, (SolutionFolder(level) / file).string());
    }
    return !solution.strokes.empty();
}

// The exact state of the world: every body's id, pose and velocities as bits, and the stars.
std::string ExactState(CPhysicsTask& task)
{
    std::string text;
    for (b2Body* body : leveltest::Bodies(task)) {
        text += pindle::GetPindleBridge(body)->GetId();
        for (float v : {body->GetCenterPosition().x, body->GetCenterPosition().y, body->GetRotation(),
                        body->GetLinearVelocity().x, body->GetLinearVelocity().y, body->GetAngularVelocity()}) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            char hex[10];
            std::snprintf(hex, sizeof hex, " %08x", bits);
            text += hex;
        }
        text += "\n";
    }
    for (const pindle::CCollectable& star : task.GetCollectables())
        text += star.collected ? "*" : ".";
    return text;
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
    size_t pins = 0;           // the pins the player placed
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

// The level loaded, with the seeds fixed, and run for kSteps fixed steps with a mouse
// controller, as the gameplay runs it, or until a second after the level is finished: `draw`
// runs before each step and `watch` after it, both with the step. Notes where the ball was
// every second, and at the end the stars, the finish, the exact state and the pins the player
// placed.
SPlay PlayLevel(const std::string& level, const std::function<void(pindle::CMouseController&, int)>& draw,
                const std::function<void(CPhysicsTask&, SPlay&)>& watch = nullptr)
{
    SPlay play;
    vosk::SetRandomSeed(11);
    std::srand(11);
    {
        CPhysicsTask task;
        EXPECT_TRUE(task.LoadLevel("data/levels/" + level + ".xml"));
        pindle::CMouseController controller;
        controller.SetPhysicsTask(&task);
        const size_t pinsAtLoad = task.GetUserPins()->GetPins().size();
        int finishedAt = -1;
        for (int step = 0; step < kSteps && (finishedAt < 0 || step < finishedAt + 60); ++step) {
            draw(controller, step);
            task.Update(0.016f);
            controller.Update();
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
        }
        play.stars = task.GetCollectables().size();
        for (const pindle::CCollectable& star : task.GetCollectables())
            play.collected += star.collected;
        play.finished = task.IsLevelFinished();
        play.checksum = vosk::GetStringChecksum(ExactState(task), 32);
        play.pins = task.GetUserPins()->GetPins().size() - pinsAtLoad;
    }
    pindle::StopAllSlowDrawers();
    return play;
}

// The level played with the solution's strokes replayed before the step they were drawn at
// (moved and delayed by the offset), noting the ball's x after every step and how far a drawn
// body's picture strays from it.
SPlay Play(const std::string& level, const SSolution* solution, const SOff& off = SOff())
{
    auto replay = [&](pindle::CMouseController& controller, int step) {
        for (const auto& stroke : solution ? solution->strokes : std::vector<std::pair<int, std::string>>()) {
            if (stroke.first + off.delay != step)
                continue;
            pindle::CMousePath path;
            EXPECT_TRUE(vosk::LoadXmlFile(path, stroke.second, "MousePath")) << stroke.second;
            Move(path, off);
            EXPECT_TRUE(controller.ReplayMousePath(path, pindle::CSpriteHandle())) << stroke.second;
        }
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

class ShippedLevelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories("data");
        fs::copy(scenetest::GameFolder() / "data/gfx", "data/gfx", fs::copy_options::recursive);
        fs::copy(scenetest::GameFolder() / "data/levels", "data/levels", fs::copy_options::recursive);
        pindle::CGlobalOptions::Create();
    }

    // The shipped gameplay defaults alone: ending the options wrote the player's copy, which
    // would win.
    static void UseShippedOptions()
    {
        pindle::CGlobalOptions::Destroy();
        fs::remove(vosk::GetUserDataWritePath("data/dev/gameplayoptions.xml"));
        fs::create_directories("data/dev");
        fs::copy_file(scenetest::GameFolder() / "data/dev/default_gameplayoptions.xml",
                      "data/dev/default_gameplayoptions.xml", fs::copy_options::overwrite_existing);
        pindle::CGlobalOptions::Create();
    }

    void TearDown() override
    {
        pindle::StopAllSlowDrawers();
        pindle::CMouseCursor::Delete();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    scenetest::CGameFiles files;  // first: the working folder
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

// The tutorial gives a new player time: left alone, its ball reaches the pit (from x = 0)
// no sooner than 10 s after the start; the stored stroke drawn at the start or 8 s later
// (step 480) still solves it, and the box's picture stays on the box, also once the box has
// turned a little in the pit.
TEST_F(ShippedLevelsTest, TheTutorialsBallTakesTenSecondsToThePitAndTheStrokeSolvesItEarlyOrLate)
{
    const std::string level = "tutorial_draw_a_box";
    const SPlay alone = Play(level, nullptr);
    const auto pit = std::find_if(alone.ballX.begin(), alone.ballX.end(), [](float x) { return x >= 0.0f; });
    ASSERT_NE(pit, alone.ballX.end()) << "the ball never reached the pit; it went" << alone.ballPath;
    const int reachedAt = int(pit - alone.ballX.begin()) + 1;
    RecordProperty("pit_reached_at_ms", reachedAt * kStepMs);
    EXPECT_GE(reachedAt * kStepMs, 10000) << "the ball went" << alone.ballPath;

    SSolution solution;
    ASSERT_TRUE(ReadSolution(level, solution));
    ASSERT_EQ(solution.strokes.size(), 1u);
    ASSERT_EQ(solution.strokes[0].first, 0);
    for (const int late : {0, 480}) {
        SCOPED_TRACE("drawn at step " + std::to_string(late));
        const SPlay solved = Play(level, &solution, SOff{0, 0, late});
        EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        EXPECT_TRUE(solved.finished);
        EXPECT_LE(solved.pictureOff, 2);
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
    EXPECT_EQ(checked, 10);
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
        solution.strokes = {{0, box.string()}};
        const SPlay solved = Play("tutorial_draw_a_box", &solution);
        EXPECT_EQ(solved.collected, solved.stars) << "the ball went" << solved.ballPath;
        EXPECT_TRUE(solved.finished);
    }
}

// The shipped level list names every shipped level once, in playing order from position 1,
// each by the name the level gives itself, on its island of the world map, not completed; every entry loads
// without an error line.
TEST_F(ShippedLevelsTest, TheShippedListNamesEveryLevelInPlayingOrder)
{
    scenetest::CGameFiles::Copy("data/level_list.xml");
    // Ten levels on each of the first three islands and seven on the fourth, each island opening
    // with what it teaches first.
    const std::vector<std::string> order = {
        "tutorial_draw_a_box", "down_the_ramp", "mind_the_gap",  "twin_pits",     "the_long_plank",
        "soft_rope",           "little_rocket", "tipping_board", "sunny_pit",     "pebble_parade",
        "two_pins",            "rocket_stairs", "rocket_ball",   "three_pits",    "rocket_over",
        "narrow_ledges",       "pit_then_gap",  "rocket_pits",   "windy_steps",   "reef_end",
        "rope_bridge",         "rope_then_gap", "rope_and_pit",  "deep_pit",      "wide_rope",
        "stairs_down",         "over_and_up",   "gap_gap_pit",   "lantern_steps", "lantern_finale",
        "light_the_rocket",    "drawbridge",    "ghost_gate",    "trapdoor",      "backfire",
        "ramp_key",            "last_atoll"};
    std::vector<int> islands;
    for (size_t i = 0; i < order.size(); ++i)
        islands.push_back(std::min(int(i / 10) + 1, 4));
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ShippedLevels(), sorted) << "every shipped level is listed";

    const pindle::CPindleLevelList list;  // the working folder holds no player's list
    ASSERT_EQ(list.GetLevelCount(), int(order.size()) + 1);
    EXPECT_EQ(list.GetVersion(), 2);
    EXPECT_TRUE(list.GetShowMap());
    EXPECT_EQ(list.GetLevelFilename(0), "");
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string file = "data/levels/" + order[i] + ".xml";
        SCOPED_TRACE(file);
        const pindle::CLevelListEntry& entry = list.GetLevels()[i + 1];
        EXPECT_EQ(entry.filename, file);
        EXPECT_FALSE(entry.completed);
        EXPECT_EQ(entry.island_id, islands[i]);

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


// What a level's hint shows: the closed outlines of its hidden background element "hint", in
// screen pixels as the level file holds them, and when its start-up script shows it.
struct SHint
{
    std::vector<std::vector<pindle::CMousePath::Vec2f>> outlines;
    int shownAtMs = -1;
};

SHint ReadHint(const std::string& level)
{
    SHint hint;
    const std::string text = logtest::ReadFile("data/levels/" + level + ".xml");
    const std::string timer = "BackgroundShowElement(hint)&quot;, ";
    const size_t at = text.find(timer);
    if (at != std::string::npos)
        hint.shownAtMs = std::atoi(text.c_str() + at + timer.size());
    const size_t begin = text.find("<BackgroundElement id=\"hint\"");
    const size_t end = text.find("</BackgroundElement>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return hint;
    for (size_t p = text.find("<Points>", begin); p < end; p = text.find("<Points>", p + 1)) {
        const size_t open = text.find("<DrawData>", p) + std::strlen("<DrawData>");
        const std::string points = text.substr(open, text.find("</DrawData>", open) - open);
        std::vector<pindle::CMousePath::Vec2f> outline;
        for (size_t q = 0; q < points.size();) {
            float x = 0, y = 0;
            if (std::sscanf(points.c_str() + q, "%f,%f", &x, &y) == 2)
                outline.emplace_back(x, y);
            const size_t semicolon = points.find(';', q);
            q = semicolon == std::string::npos ? points.size() : semicolon + 1;
        }
        // Closed strokes are the shapes to draw; open ones are arrows.
        if (outline.size() > 3 && outline.front().x == outline.back().x && outline.front().y == outline.back().y)
            hint.outlines.push_back(outline);
    }
    return hint;
}

// A level played as a player plays it: the outlines drawn by hand (pressed, the pointer moved
// along every edge a few pixels at a time, released) at the step, moved by the offset.
SPlay PlayDrawing(const std::string& level, const std::vector<std::vector<pindle::CMousePath::Vec2f>>& outlines,
                  int drawAt, pindle::CMousePath::Vec2f by)
{
    using Vec2f = pindle::CMousePath::Vec2f;
    return PlayLevel(level, [&](pindle::CMouseController& controller, int step) {
        if (step != drawAt)
            return;
        for (const std::vector<Vec2f>& outline : outlines) {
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
    });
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

}  // namespace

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
    ASSERT_EQ(openers, (std::vector<std::string>{"tutorial_draw_a_box", "two_pins", "rope_bridge", "light_the_rocket"}));
    for (const std::string& level : openers) {
        SCOPED_TRACE(level);
        const std::string text = logtest::ReadFile("data/levels/" + level + ".xml");
        const size_t start = text.find("Game::TutorialStart(");
        ASSERT_NE(start, std::string::npos) << "no page";
        // The pages ask for what the hint shows: a shape or a pin drawn (the built-in
        // tutorial's first page asks for a shape).
        const std::string quote = "&quot;";
        const size_t file = text.find(quote, start);
        if (file != std::string::npos && file < text.find(')', start)) {
            const size_t begin = file + quote.size();
            const std::string tutorial = text.substr(begin, text.find(quote, begin) - begin);
            const std::string pages = logtest::ReadFile((scenetest::GameFolder() / tutorial).string());
            ASSERT_NE(pages.find("<TutorialPage"), std::string::npos) << tutorial;
            for (size_t at = pages.find("event_trigger=\""); at != std::string::npos;
                 at = pages.find("event_trigger=\"", at + 1)) {
                const std::string trigger = pages.substr(at + 15, pages.find('"', at + 15) - at - 15);
                EXPECT_TRUE(trigger == "event_draw_object" || trigger == "event_draw_pin" || trigger == "event_draw_none")
                    << tutorial << " waits for " << trigger;
            }
        }
        ExpectDrawingTheHintSolves(level);
    }
}

// The first island is gentle: every one of its levels that shows a hint is solved by drawing
// what the hint shows, on the first try and on a second drawn a little off and later.
TEST_F(ShippedLevelsTest, EveryFirstIslandHintSolvesItsLevelWhenDrawn)
{
    UseShippedOptions();
    std::vector<std::string> hinted;
    for (const std::string& level : IslandLevels(1))
        if (!ReadHint(level).outlines.empty()) {
            hinted.push_back(level);
            ExpectDrawingTheHintSolves(level);
        }
    EXPECT_GE(hinted.size(), 8u) << ::testing::PrintToString(hinted);
}
