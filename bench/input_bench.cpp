// Pointer moves through the mouse hub beside a plain std::vector loop doing the same work.
//
// Scene: 300 mouseables of 40 x 40 pixels. The pointer moves back and forth between two
// points; each point lies in 30 of them (10%), spread over the whole list. Objects away
// from the pointer are spread over the list with 98 blocking; under each point only the
// last object blocks (100 blockers in all), so every move walks the whole list, makes 30
// move calls, and changes the hovered blocker (one mouse-out call). The reference keeps the hovered object the same way.
// The two sides' repetitions are interleaved. Prints the median time per move of each and their
// ratio (goal: hub at most 1.5x; "GOAL NOT MET" when missed, the exit status stays 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vosk/gfx/mouseable.h"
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

void BM_Move_Hub(benchmark::State& state)
{
    SScene scene;
    vosk::CMouse* hub = vosk::CMouse::GetSingleton();
    for (CCounter* object : scene.objects)
        hub->AddMouseable(object);
    int x = kFirstX;
    for (auto _ : state) {
        hub->OnMouseMove(x, kY);
        x = x == kFirstX ? kSecondX : kFirstX;
    }
    benchmark::DoNotOptimize(scene.objects.back()->moves);
    state.counters["blocking"] = scene.blocking;
    state.counters["outs"] = scene.objects[kObjects - 9]->outs;
    vosk::CMouse::Delete();
}

void BM_Move_Vector(benchmark::State& state)
{
    SScene scene;
    CVectorReference reference(scene);
    int x = kFirstX;
    for (auto _ : state) {
        reference.Move(x, kY);
        x = x == kFirstX ? kSecondX : kFirstX;
    }
    benchmark::DoNotOptimize(scene.objects.back()->moves);
    state.counters["blocking"] = scene.blocking;
    state.counters["outs"] = scene.objects[kObjects - 9]->outs;
}

BENCHMARK(BM_Move_Hub)->Repetitions(15);
BENCHMARK(BM_Move_Vector)->Repetitions(15);


}  // namespace

int main(int argc, char** argv)
{
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    bench::CMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double hub = reporter.Median("BM_Move_Hub"), vector = reporter.Median("BM_Move_Vector");
    std::printf("\nOne move, %d mouseables, 30 under the pointer, whole list walked\n", kObjects);
    std::printf("median hub:    %8.1f ns\n", hub);
    std::printf("median vector: %8.1f ns\n", vector);
    bench::PrintRatioGoal("hub / vector", hub, vector, bench::EGoal::kAtMost, 1.5);
    benchmark::Shutdown();
    return 0;
}
