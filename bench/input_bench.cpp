// Pointer moves as the game takes them, beside a bare path doing the same work.
//
// The game's path: an SDL motion event queued (SDL's dummy video driver), the event task's
// update (it polls SDL's queue, maps the point to the back buffer and hands the move to the
// event bridge), the bridge's listeners, the mouse hub's capture and hit-tested passes and
// the objects' handlers. The reference path: the same event queued and polled straight from
// SDL's queue, then a plain std::vector loop with the same hit test, calls and hover
// bookkeeping. Both pay SDL's queue alike; the ratio is what the engine's layers add.
//
// Scene: 300 mouseables of 40 x 40 pixels. The pointer moves back and forth between two
// points; each point lies in 30 of them (10%), spread over the whole list. Objects away
// from the pointer are spread over the list with 98 blocking; under each point only the
// last object blocks (100 blockers in all), so every move walks the whole list, makes 30
// move calls, and changes the hovered blocker (one mouse-out call); both sides must make the
// same calls. The two sides' repetitions are interleaved. Prints the median time
// per move of each and their ratio (goal: the game's path at most 1.5x; "GOAL NOT MET" when
// missed, the exit status stays 0); exit status 1 when the two sides' calls differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "support/bench_support.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/gfx/taskeventd3d.h"
#include "vosk/input/mouse.h"
#include "goals.h"
#include "interleaved_runs.h"

namespace {

using vosk::CRect;
using vosk::IMouseable;

constexpr int kObjects = 300;
constexpr int kFirstX = 100, kSecondX = 600, kY = 300;

class CCounter final : public vosk::CMouseableImpl
{
public:
    CCounter(CRect<int> rect, bool blocking) : rect(rect), blocking(blocking) {}
    void OnMouseMove(int x, int) override { moves += x; }
    void OnMouseOut(int, int) override { ++outs; }
    bool IsMouseBlocking() const override { return blocking; }
    CRect<int> GetMouseRect() const override { return rect; }

    std::int64_t moves = 0;
    int outs = 0;

private:
    CRect<int> rect;
    bool blocking;
};

struct SScene
{
    std::vector<CCounter*> objects;
    int blocking = 0;

    SScene()
    {
        const int lastUnderFirst = kObjects - 9, lastUnderSecond = kObjects - 4;
        // A third block: the two last under the points and 98 of the 240 others, spread evenly.
        const int away = kObjects * 8 / 10, awayBlocking = kObjects / 3 - 2;
        int k = 0;
        for (int i = 0; i < kObjects; ++i) {
            // i % 10 == 1 lies under the first point, i % 10 == 6 under the second; the others
            // are placed in a band above both.
            const bool underFirst = i % 10 == 1, underSecond = i % 10 == 6;
            CRect<int> rect((i * 37) % 980, (i * 53) % 200, 40, 40);
            if (underFirst)
                rect = CRect<int>(kFirstX - 20 + i % 7, kY - 20, 40, 40);
            else if (underSecond)
                rect = CRect<int>(kSecondX - 20 + i % 7, kY - 20, 40, 40);
            bool blocks = i == lastUnderFirst || i == lastUnderSecond;
            if (!underFirst && !underSecond) {
                blocks = (k + 1) * awayBlocking / away != k * awayBlocking / away;
                ++k;
            }
            blocking += blocks;
            objects.push_back(new CCounter(rect, blocks));
        }
    }
    ~SScene()
    {
        for (CCounter* object : objects)
            delete object;
    }
};

bool Contains(const CRect<int>& r, int px, int py)
{
    return px >= r.x && py >= r.y && std::int64_t(px) < std::int64_t(r.x) + r.w &&
           std::int64_t(py) < std::int64_t(r.y) + r.h;
}

// The same hit test, calls and hover bookkeeping as the hub, over a plain vector.
class CVectorReference
{
public:
    explicit CVectorReference(const SScene& scene) : list(scene.objects.begin(), scene.objects.end()) {}

    void Move(int x, int y)
    {
        IMouseable* blocker = nullptr;
        for (IMouseable* object : list) {
            if (!Contains(object->GetMouseRect(), x, y))
                continue;
            object->OnMouseMove(x, y);
            if (object->IsMouseBlocking()) {
                blocker = object;
                break;
            }
        }
        IMouseable* left = hovered != blocker ? hovered : nullptr;
        hovered = blocker;
        lastX = x;
        lastY = y;
        if (left)
            left->OnMouseOut(x, y);
    }

private:
    std::vector<IMouseable*> list;
    IMouseable* hovered = nullptr;
    int lastX = 0, lastY = 0;
};

// One motion event to the point, in SDL's queue.
void QueueMove(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = Uint16(x);
    event.motion.y = Uint16(y);
    event.motion.xrel = Sint16(x == kFirstX ? kFirstX - kSecondX : kSecondX - kFirstX);
    SDL_PushEvent(&event);
}

// The calls the objects heard, to compare the two sides.
std::int64_t Heard(const SScene& scene)
{
    std::int64_t sum = 0;
    for (const CCounter* object : scene.objects)
        sum = sum * 31 + object->moves + 7 * object->outs;
    return sum;
}

void PollToReference(CVectorReference& reference)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_MOUSEMOTION)
            reference.Move(event.motion.x, event.motion.y);
}

// What the objects heard over a move there and back, each way: the two must agree.
bool SameCallsBothWays()
{
    std::int64_t game = 0, bare = 0;
    {
        SScene scene;
        vosk::CMouse* hub = vosk::CMouse::GetSingleton();
        for (CCounter* object : scene.objects)
            hub->AddMouseable(object);
        vosk::CTaskEventD3D events;
        events.Init();
        for (int x : {kFirstX, kSecondX, kFirstX}) {
            QueueMove(x, kY);
            events.Update();
        }
        game = Heard(scene);
        events.Stop();
        vosk::CMouse::Delete();
    }
    {
        SScene scene;
        CVectorReference reference(scene);
        for (int x : {kFirstX, kSecondX, kFirstX}) {
            QueueMove(x, kY);
            PollToReference(reference);
        }
        bare = Heard(scene);
    }
    return game == bare && game != 0;
}

void BM_Move_Game(benchmark::State& state)
{
    SScene scene;
    vosk::CMouse* hub = vosk::CMouse::GetSingleton();
    for (CCounter* object : scene.objects)
        hub->AddMouseable(object);
    vosk::CTaskEventD3D events;
    events.Init();
    int x = kFirstX;
    for (auto _ : state) {
        QueueMove(x, kY);
        events.Update();
        x = x == kFirstX ? kSecondX : kFirstX;
    }
    benchmark::DoNotOptimize(scene.objects.back()->moves);
    state.counters["blocking"] = scene.blocking;
    state.counters["outs"] = scene.objects[kObjects - 9]->outs;
    events.Stop();
    vosk::CMouse::Delete();
}

void BM_Move_Reference(benchmark::State& state)
{
    SScene scene;
    CVectorReference reference(scene);
    int x = kFirstX;
    for (auto _ : state) {
        QueueMove(x, kY);
        PollToReference(reference);
        x = x == kFirstX ? kSecondX : kFirstX;
    }
    benchmark::DoNotOptimize(scene.objects.back()->moves);
    state.counters["blocking"] = scene.blocking;
    state.counters["outs"] = scene.objects[kObjects - 9]->outs;
}

BENCHMARK(BM_Move_Game)->Repetitions(15);
BENCHMARK(BM_Move_Reference)->Repetitions(15);

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::StartVideo(1024, 768))
        return 1;
    // The window as large as the back buffer, as the game's window task sets it: points map
    // one to one.
    vosk::impl::CGlobalD3D::GetSingleton()->GetScreenCoordinates()->SetExternalCoordinates(1024, 768);
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    const bool same = SameCallsBothWays();
    bench::CMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double game = reporter.Median("BM_Move_Game"), reference = reporter.Median("BM_Move_Reference");
    std::printf("\nOne move from SDL's queue, %d mouseables, 30 under the pointer, whole list walked\n", kObjects);
    std::printf("median game's path (event task, bridge, hub): %8.1f ns\n", game);
    std::printf("median bare path (SDL's queue, vector):       %8.1f ns\n", reference);
    bench::PrintRatioGoal("game's path / bare path", game, reference, bench::EGoal::kAtMost, 1.5);
    std::printf("  calls heard by the objects over three moves: %s\n", same ? "the same both ways" : "DIFFERENT");
    benchmark::Shutdown();
    SDL_Quit();
    return same ? 0 : 1;
}
