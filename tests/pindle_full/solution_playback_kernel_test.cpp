// A level played in the program's own loop replays bit for bit: the kernel runs the real
// window (1024 x 768), event and graphics tasks on SDL's dummy driver, and level play on the
// draw-a-box tutorial with a solution recorder. Frames are 17 ms of a fake clock, every 20th
// 100 ms (the gameplay drops the backlog beyond 4 steps). Pushed SDL events, one a frame,
// draw the tutorial's stored stroke, two user pins and a rope between them, click the ball
// (a kick) and click it again 2,510 ms of play later, just after the kick bar ran out (a
// replay whose time gates read the application timer would swallow that click), until the
// level ends and level play saves the solution. That file, replayed at 1 and at 4 steps per frame, gives every body the same
// pose and velocities, as bits, at every step, and the level ends on the same step.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "kernel_test_support.h"
#include "playback_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/sdl_events.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;

const char* const kLevel = "data/levels/tutorial_draw_a_box.xml";
const int kMostFrames = 2400;
// The second click: 2,510 ms of play after the kick, the first step from then on (148 steps
// of 17 ms). The kick bar of 2,500 ms has run out by then, in play and in a replay at any
// speed, so the click kicks again.
const std::uint32_t kSecondClickSteps = (2510 + 16) / 17;

struct SEvent
{
    int kind;  // 0 motion, 1 press, 2 release, 3 a click on the ball where it is now
    int x, y;
};

void AddStroke(std::vector<SEvent>& events, const std::vector<vosk::math::CVector2<int>>& points)
{
    events.push_back({0, points[0].x, points[0].y});
    events.push_back({1, 0, 0});
    for (std::size_t i = 1; i < points.size(); ++i)
        events.push_back({0, points[i].x, points[i].y});
    events.push_back({2, 0, 0});
}

// A small closed stroke around the point: a user pin.
std::vector<vosk::math::CVector2<int>> PinStroke(int x, int y)
{
    return {{x - 6, y - 6}, {x + 6, y - 6}, {x + 6, y + 6}, {x - 6, y + 6}, {x - 6, y - 5}};
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Plays the level in the kernel; returns the saved solution's text.
std::string PlayInTheKernel(playbacktest::SRun& play, int& kicks)
{
    std::string solution;
    kerneltest::CKernelRun run({}, "taskload(sdl_mixer)\nstarttask(audio, Audio)\n");
    fs::create_directories("data/levels");
    fs::copy(scenetest::GameFolder() / "data/gfx", "data/gfx", fs::copy_options::recursive);
    fs::copy(scenetest::GameFolder() / "data/sfx", "data/sfx", fs::copy_options::recursive);
    kerneltest::CopyWithoutGameRules(kLevel, true);
    fs::copy_file(scenetest::GameFolder() / "data/levels/down_the_ramp.xml", "data/levels/down_the_ramp.xml");
    fs::copy_file(scenetest::GameFolder() / "data/level_list.xml", "data/level_list.xml");
    EXPECT_TRUE(run.Pass());  // the tasks start
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(
        std::string("starttask(game, Game, \"") + kLevel + "\")");
    auto* task = dynamic_cast<pindle::CPindleTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
    EXPECT_NE(task, nullptr);
    if (!task || !task->GetImpl())
        return solution;
    pindle::CPindleGameplay& game = task->GetImpl()->GetGameplay();
    auto* recorder = new playbacktest::CDigestRecorder(game, play);
    game.SetPlayback(recorder);

    pindle::CMousePath stroke;
    EXPECT_TRUE(vosk::LoadXmlFile(
        stroke, (fs::path(PINDLE_TEST_DATA_DIR) / "solutions/tutorial_draw_a_box/mouse_path_1.xml").string(),
        "MousePath"));
    std::vector<vosk::math::CVector2<int>> box;
    for (const auto& p : stroke.PathPoints)
        box.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    std::vector<SEvent> events;
    AddStroke(events, box);
    // Two pins on the left wall, high above the ball, and a rope from one to the other that
    // starts and ends a little off them (rope fixing puts the pins' points at its ends).
    AddStroke(events, PinStroke(16, 100));
    AddStroke(events, PinStroke(16, 300));
    AddStroke(events, {{24, 106}, {40, 150}, {60, 200}, {40, 250}, {24, 294}});

    std::size_t next = 0;
    std::uint32_t kickAt = 0;  // the step of the kick's click
    bool secondClick = false;
    const fs::path solutions = fs::path(std::getenv("XDG_DOCUMENTS_DIR")) / "Pindle/My Solutions";
    for (int frame = 0; frame < kMostFrames && solution.empty(); ++frame) {
        SEvent e{-1, 0, 0};
        pindle::CPhysicsTask* physics = task->GetImpl() ? task->GetImpl()->GetPhysicsTask() : nullptr;
        // The level takes strokes once it plays (it is drawn in).
        const bool plays = task->GetImpl()->GetState() == pindle::CPindleTask::CPindleTaskImpl::State::kPlaying;
        if (frame >= 5 && plays && next < events.size())
            e = events[next++];
        else if (kickAt == 0 && physics && physics->FindBall() && physics->FindBall()->GetCenterPosition().x > -9.0f)
            e = {3, 0, 0};  // the kick, towards the star, once the ball rolls
        else if (kickAt != 0 && !secondClick && recorder->GetStepCounter() >= kickAt + kSecondClickSteps) {
            e = {3, 0, 0};
            secondClick = true;
        }
        if (e.kind == 0) {
            testsupport::PushMotion(e.x, e.y, 0, 0);
        } else if (e.kind == 1 || e.kind == 2) {
            testsupport::PushButton(e.kind == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        } else if (e.kind == 3 && physics && physics->FindBall()) {
            const b2Vec2 ball = physics->FindBall()->GetCenterPosition();
            const auto at = pindle::CCamera::GetSingleton()->PhysicsToPixels(ball);
            testsupport::PushMotion(at.x, at.y, 0, 0);
            testsupport::PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
            testsupport::PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
            if (kickAt == 0)
                kickAt = std::max(recorder->GetStepCounter(), 1u);
        }
        if (!run.Pass(frame % 20 == 19 ? 100 : 17)) {
            ADD_FAILURE() << "the kernel ended at frame " << frame;
            break;
        }
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(solutions, error))
            solution = ReadText(entry.path());
    }
    EXPECT_TRUE(secondClick) << "the second click was made";
    kicks = 0;
    for (std::size_t at = solution.find("action=\"4\""); at != std::string::npos;
         at = solution.find("action=\"4\"", at + 1))
        ++kicks;
    // Level play goes before the program: the task is no kernel's to delete.
    delete task;
    pindle::StopAllSlowDrawers();
    delete pindle::CBlackFaderUpdator::GetExisting();
    vosk::UpdateFakeThreads(0);
    pindle::CMouseCursor::Delete();
    const std::vector<std::string> log = run.Quit();
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
        EXPECT_EQ(line.find("checksum mismatch"), std::string::npos) << line;
    }
    pindle::CPindleLevelList::Delete();
    pindle::CSolutionManager::Delete();
    pindle::CCamera::Delete();
    pindle::CGlobalOptions::Destroy();
    return solution;
}

// The solution replayed by a gameplay object and a player, frameMs a frame, for the steps.
void Replay(const std::string& text, std::uint32_t frameMs, std::size_t steps, playbacktest::SRun& run)
{
    scenetest::CGameFiles files;
    playtest::CEngineScope engine;
    fs::create_directories("data");
    fs::copy(scenetest::GameFolder() / "data/gfx", "data/gfx", fs::copy_options::recursive);
    std::ofstream("solution.xml", std::ios::binary) << text;
    pindle::CGlobalOptions::Create();
    {
        gfxengine::CGfxRig rig;
        testsupport::CFakeClock clock(5000);
        {
            pindle::CPindleGameplay game;
            auto* player = new playbacktest::CDigestPlayer(game, run);
            player->Open("solution.xml");
            game.SetPlayback(player);
            while (run.digests.size() < steps) {
                clock.Advance(frameMs);
                game.Update();
            }
        }
        pindle::StopAllSlowDrawers();
    }
}

TEST(PlaybackKernel, ALevelPlayedWithTheMouseReplaysBitForBitAtOneAndFourStepsPerFrame)
{
    playbacktest::SRun play;
    int kicks = 0;
    const std::string solution = PlayInTheKernel(play, kicks);
    ASSERT_FALSE(solution.empty()) << "level play saved the solution";
    ASSERT_GT(play.finishedAt, 0) << "the level ended";
    EXPECT_EQ(kicks, 2) << "the second click kicked again";
    EXPECT_NE(solution.find("action=\"2\""), std::string::npos);
    RecordProperty("finished_at_step", play.finishedAt);
    const std::size_t steps = static_cast<std::size_t>(play.finishedAt) + 10;
    ASSERT_GE(play.digests.size(), steps);
    for (std::uint32_t frameMs : {17u, 69u}) {
        SCOPED_TRACE(frameMs == 17u ? "one step per frame" : "four steps per frame");
        playbacktest::SRun replay;
        Replay(solution, frameMs, steps, replay);
        const std::size_t difference = playbacktest::FirstDifference(play, replay, steps);
        EXPECT_EQ(difference, steps) << "the replay differs from play at step " << difference + 1;
        EXPECT_EQ(replay.finishedAt, play.finishedAt);
    }
}

}  // namespace
