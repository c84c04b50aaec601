// Frames on their pace: the game's loop on the real clock, with processor time to spare.
//
// The platform tasks of the game's start-up script (window 1024 x 768, events, graphics,
// audio, keyboard, mouse, interface) on SDL's dummy drivers run the kernel's own loop
// (CKernel::Run, resting between passes) on SDL's millisecond clock, beside two tasks:
//
//   step    before the graphics task in each pass, a fixed step as the gameplay's: 4 ms of
//           work every 17 ms of the clock (its time kept as the gameplay keeps it, the
//           kernel told when the next one is due), giving way to a frame due before it
//           would end, as the gameplay does;
//   frames  right after the graphics task, notes the steady clock whenever a frame was drawn,
//           and asks the loop to end after the frames measured.
//
// Each frame also draws: 200 sprites of the game's pictures drift over the screen (one
// drawing thread), moved by each step.
//
// The graphics task draws a frame when 16 ms of the clock have passed since the last one
// (read again as it starts): a loop that wakes on time shows 62.5 frames a second at most; one
// that wakes late pushes every frame back by its lateness, and so does a step that runs just
// before a frame is due without giving way (it prints how many intervals came 17 ms or later). Prints the median
// and the 95th percentile of the interval between frames and the frames a second; goal: a
// median of at most 16.7 ms ("GOAL NOT MET" when missed, the exit status stays 0). Exit status
// 1 when the loop ends before its frames.
//
// Usage: frame_pace_bench [--frames N] [--benchmark_min_time=0]   (the smoke run: 20 frames)

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "goals.h"
#include "support/bench_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globaltime.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kStepMs = 17;
constexpr double kStepWorkMs = 4.0;
constexpr int kSprites = 200;
int framesWanted = 600;
std::vector<Clock::time_point> frameTimes;

void Work(double ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(std::int64_t(ms * 1000));
    while (Clock::now() < end) {
    }
}

// The fixed step, kept as the gameplay keeps its own: a step when more than kStepMs have
// passed since the last one's time, which moves on by kStepMs a step.
class CStepTask : public vosk::CTask
{
public:
    bool Init() override
    {
        const char* const pictures[] = {"data/gfx/big_star.png", "data/gfx/collectable.png"};
        for (int i = 0; i < kSprites; ++i) {
            vosk::CSprite* sprite = vosk::CSpriteFactory::GetSingleton()->LoadSprite(pictures[i % 2]);
            if (!sprite)
                return false;
            sprite->Resize(48, 48);
            sprites.push_back(sprite);
        }
        last = vosk::GetGlobalTime();
        return true;
    }
    void Update() override
    {
        const std::uint32_t now = vosk::GetGlobalTime();
        if (now - last > kStepMs && !vosk::CKernel::GetSingleton()->GiveWay()) {
            last += kStepMs;
            if (now - last > kStepMs)
                last = now;  // far behind: start again from now
            Work(kStepWorkMs);
            ++steps;
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                const double phase = 0.05 * steps + 0.9 * double(i);
                sprites[i]->SetPosition(int(480 + 440 * std::cos(phase)), int(360 + 320 * std::sin(1.3 * phase)));
            }
        }
        const std::uint32_t since = vosk::GetGlobalTime() - last;
        if (since <= kStepMs)
            vosk::CKernel::GetSingleton()->DueIn(kStepMs + 1 - since);
    }
    void Stop() override
    {
        for (vosk::CSprite* sprite : sprites)
            delete sprite;
        sprites.clear();
    }

private:
    std::uint32_t last = 0;
    int steps = 0;
    std::vector<vosk::CSprite*> sprites;
};

class CFramesTask : public vosk::CTask
{
public:
    void Update() override
    {
        const unsigned int drawn = vosk::CTaskGfx::GetFramesDrawn();
        if (drawn == seen)
            return;
        seen = drawn;
        frameTimes.push_back(Clock::now());
        if (int(frameTimes.size()) > framesWanted)
            vosk::CKernel::GetSingleton()->RequestQuit();
    }

private:
    unsigned int seen = 0;
};

vosk::CTaskMakerRegistration<CStepTask> registerStep("pacebench_step");
vosk::CTaskMakerRegistration<CFramesTask> registerFrames("pacebench_frames");

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            framesWanted = std::max(2, std::atoi(argv[++i]));
        else if (std::strstr(argv[i], "min_time=0") != nullptr)
            framesWanted = 20;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::CWorkFolder folder("frame_pace_bench");
    if (!folder.Enter())
        return 1;
    folder.Write("bench.txt", std::string(bench::kPlatformStartLines) +
                                  "starttask(pacebench_step, Step, 10)\n"
                                  "starttask(pacebench_frames, Frames, 901)\n");
    SDL_Init(SDL_INIT_NOPARACHUTE);
    {
        vosk::CApplication application;
        application.Init({"bench.txt"});
        application.Run();
        application.Shutdown();
    }
    SDL_Quit();
    if (int(frameTimes.size()) <= framesWanted) {
        std::fprintf(stderr, "the loop ended after %zu frames, before its %d\n", frameTimes.size(), framesWanted);
        return 1;
    }
    // The first frames come while the start settles.
    std::vector<double> intervals;
    for (std::size_t i = 2; i < frameTimes.size(); ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(frameTimes[i] - frameTimes[i - 1]).count());
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double span = std::chrono::duration<double>(frameTimes.back() - frameTimes[1]).count();
    std::printf("The kernel's loop on SDL's clock, a 4 ms step every 17 ms before the frames, %d moving sprites; "
                "%zu frame intervals\n",
                kSprites, intervals.size());
    std::printf("  interval median %.3f ms, 95th percentile %.3f ms, largest %.3f ms; %.2f frames a second\n",
                bench::Median(intervals), sorted[sorted.size() * 95 / 100], sorted.back(),
                double(intervals.size()) / span);
    // A step that runs just before a frame is due holds that frame back by its own length, and
    // the pacing rule counts the next 16 ms from the late frame.
    const std::size_t late = std::size_t(sorted.end() - std::lower_bound(sorted.begin(), sorted.end(), 17.0));
    std::printf("  intervals of 17 ms or more: %zu of %zu (%.0f %%)\n", late, intervals.size(),
                100.0 * double(late) / double(intervals.size()));
    bench::PrintGoal("median frame interval", bench::Median(intervals), bench::EGoal::kAtMost, 16.7, " ms");
    return 0;
}
