// A stored solution replayed, beside the bare steps it costs, on one core.
//
// The replay: pebble_parade's stored solution (tests/data/solutions/pebble_parade:
// two strokes) made into a solution file by the solution player, then replayed by a gameplay
// object with a playback player for 3,530 fixed steps (60 s of play): each Update moves the
// program's clock 17 ms, so every Update makes one step (physics task, mouse controller,
// player: the stroke preview drawn slowly and the strokes replayed through the controller).
//
// The bare steps, in the same run: the same level in a physics task with a mouse controller,
// stepped as often (Update(0.016) and the controller's Update), the same two strokes given to
// ReplayMousePath at the same steps.
//
// The program runs as the game does, started from a start-up script: the kernel with the
// window, event, graphics and audio tasks (SDL's dummy video driver, its disk audio driver
// writing to /dev/null) and the global console (impact sounds go through it). The kernel is
// not stepped while a side runs: both sides do the same world work, so the ratio shows what
// the gameplay and the player add.
//
// Replays and bare runs alternate, so a loaded machine slows both alike. Times are the
// thread's processor time; medians over the repetitions. Goals: the replay at most 1.2x the
// bare steps, and under 1000 ms (60x real time); an unmet goal is printed as "GOAL NOT MET"
// (the exit status stays 0). Exit status 1 when the sides do not end alike: both must reach
// the level's end with the same ball position, bit for bit.
// --benchmark_min_time=0 (the smoke run) runs one repetition of 300 steps.
//
// Usage: replay_bench [--repetitions N] [--steps N] [--benchmark_min_time=0]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "goals.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/options/cglobaloptions.h"
#include "support/bench_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 3530;  // 60 s of play
constexpr double kRatioGoal = 1.2, kTimeGoalMs = 1000.0;
const char* const kLevel = "data/levels/pebble_parade.xml";
const char* const kStored = "data/stored_solution";

// The private working folder (and home), holding the start-up script and the stored
// solution's recording: the game's data folders, and a folder of our own for the stored
// strokes (a recording's stroke files must lie under "data"); nothing is written into the
// source tree.
bool MakeWorkFolder(bench::CWorkFolder& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.game / "data"))
        fs::create_symlink(entry.path(), folder.path / "data" / entry.path().filename());
    fs::copy(folder.game / "../tests/data/solutions/pebble_parade", folder.path / kStored);
    folder.Write("start.txt", bench::kProgramStartLines);
    return folder.Enter();
}

// The stored solution: a temporary recording whose strokes name the stored files, read by a
// player and saved as a solution file; the strokes and their steps for the bare side.
bool MakeSolution(const std::string& solution, std::vector<std::pair<std::uint32_t, pindle::CMousePath>>& strokes)
{
    const std::string folder = std::string(kStored) + "/";
    std::ifstream in(folder + "recording.txt");
    std::string line;
    if (!std::getline(in, line) || line != kLevel)
        return false;
    std::ofstream recording(folder + "recording.tmp");
    recording << line << '\n';
    while (std::getline(in, line)) {
        unsigned int step = 0;
        char file[128] = {};
        if (std::sscanf(line.c_str(), "2|%u|0|0|%127[^|]", &step, file) != 2)
            return false;
        const std::string name = folder + file;
        pindle::CMousePath path;
        if (!vosk::LoadXmlFile(path, name, "MousePath"))
            return false;
        // Nothing is drawn before the first step: a replay acts after one at the earliest.
        step = std::max(step, 1u);
        strokes.emplace_back(step, path);
        recording << "2|" << step << "|0|0|" << name << '\n';
    }
    recording.close();
    pindle::CPlaybackPlayer writer;
    writer.Open(folder + "recording.tmp");
    for (const pindle::CPlaybackEvent& event : writer.GetEvents())
        if (!event.stroke || event.stroke->IsEmpty())
            return false;
    return writer.GetEvents().size() == strokes.size() && writer.SaveSolution(solution);
}

b2Vec2 BallAt(pindle::CPhysicsTask& task)
{
    const b2Body* ball = task.FindBall();
    return ball ? ball->GetCenterPosition() : b2Vec2(0, 0);
}

struct SSide
{
    double ms = 0;
    b2Vec2 ball;
};

SSide Replay(bench::CPassClock& clock, const std::string& solution, int steps)
{
    SSide side;
    {
        pindle::CPindleGameplay game;
        auto* player = new pindle::CPlaybackPlayer;
        player->Open(solution);
        game.SetPlayback(player);
        clock.Advance(17);
        game.Update();  // the level starts; the step timer is not yet past 17 ms
        const double start = bench::ThreadMs();
        while (player->GetStepCounter() < static_cast<std::uint32_t>(steps)) {
            clock.Advance(17);
            game.Update();
        }
        side.ms = bench::ThreadMs() - start;
        side.ball = BallAt(*game.GetPhysicsTask());
    }
    pindle::StopAllSlowDrawers();
    return side;
}

SSide Bare(const std::vector<std::pair<std::uint32_t, pindle::CMousePath>>& strokes, int steps)
{
    SSide side;
    {
        pindle::CPhysicsTask task;
        task.LoadLevel(kLevel);
        pindle::CMouseController controller;
        controller.SetPhysicsTask(&task);
        task.GetScriptedEvents()->OnLevelStart();
        const double start = bench::ThreadMs();
        for (int step = 1; step <= steps; ++step) {
            task.Update(0.016f);
            controller.Update();
            for (const auto& stroke : strokes)
                if (stroke.first == static_cast<std::uint32_t>(step))
                    controller.ReplayMousePath(stroke.second, pindle::CSpriteHandle());
        }
        side.ms = bench::ThreadMs() - start;
        side.ball = BallAt(task);
    }
    pindle::StopAllSlowDrawers();
    return side;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = bench::IsQuickRun(argc, argv);
    int repetitions = quick ? 1 : 31, steps = quick ? 300 : kSteps;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0)
            repetitions = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--steps") == 0)
            steps = std::max(1, std::atoi(argv[++i]));
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);

    int status = 0;
    {
        bench::CWorkFolder folder("replay_bench", {"data"}, {});
        if (!MakeWorkFolder(folder))
            return 1;
        auto* clock = new bench::CPassClock;
        bench::CProgram program(clock);
        pindle::CGlobalOptions::Create();
        pindle::CCamera::GetSingleton();
        std::vector<std::pair<std::uint32_t, pindle::CMousePath>> strokes;
        const std::string solution = "solution.xml";
        if (!MakeSolution(solution, strokes)) {
            std::fprintf(stderr, "the stored solution could not be made into a solution file\n");
            return 1;
        }
        std::vector<double> replays, bares;
        for (int r = 0; r < repetitions && status == 0; ++r) {
            const SSide replay = Replay(*clock, solution, steps);
            const SSide bare = Bare(strokes, steps);
            replays.push_back(replay.ms);
            bares.push_back(bare.ms);
            if (std::memcmp(&replay.ball, &bare.ball, sizeof replay.ball) != 0) {
                std::fprintf(stderr, "the sides end apart: ball (%.6f, %.6f) replayed, (%.6f, %.6f) bare\n",
                             replay.ball.x, replay.ball.y, bare.ball.x, bare.ball.y);
                status = 1;
            }
        }
        const double replay = bench::UpperMedian(replays), bare = bench::UpperMedian(bares);
        std::printf("pebble_parade's stored solution, %d steps (%.1f s of play), %d repetitions\n", steps,
                    steps * 0.017, repetitions);
        std::printf("replay (gameplay and player)  median %8.1f ms\n", replay);
        std::printf("bare steps (task, controller) median %8.1f ms\n", bare);
        // The verdict is printed either way: a shorter run has not measured the whole solution.
        bench::PrintGoal("replay of the whole solution", steps >= kSteps ? replay : bench::kNotMeasured,
                         bench::EGoal::kUnder, kTimeGoalMs, " ms");
        if (steps < kSteps)
            std::printf("  (the time goal is for the whole solution's %d steps; this run replayed %d)\n", kSteps, steps);
        bench::PrintRatioGoal("ratio replay / bare steps", replay, bare, bench::EGoal::kAtMost, kRatioGoal);
        pindle::CGlobalOptions::Destroy();
        pindle::CCamera::Delete();
    }
    return status;
}
