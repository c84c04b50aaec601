// Our physics engine beside Chipmunk2D on the same scenes with the game's settings. Each
// benchmark iteration builds the scene, runs its warm-up steps untimed and times its measured
// steps; after the runs a table gives the time per step of both engines (fastest iteration),
// their ratio, the contact counts and each scene's own check (pyramid standing, chain length
// drift). Exit status 1 when our engine fails a check or a scene does not run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "physics/scenes.h"

namespace {

using bench::Scene;

enum Engine
{
    k_ours = 0,
    k_chipmunk = 1
};

struct Plan
{
    const char* name;
    int warmup;
    int steps;
};

Plan PlanOf(Scene scene)
{
    switch (scene)
    {
    case Scene::Pyramid:
        return {"pyramid", 60, 600};
    case Scene::Circles:
        return {"circles", 0, 600};
    case Scene::Chain:
        return {"chain", 0, 1000};
    }
    return {"?", 0, 0};
}

struct Result
{
    double seconds = 0.0;
    long steps = 0;
    double fastestStep = 0.0;  // seconds per step of the fastest iteration
    int contacts = 0;
    float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    float largestDrift = 0.0f;
};

std::map<std::tuple<int, int, int>, Result> g_results;

std::unique_ptr<bench::IScene> Make(Engine engine, Scene scene, bool sleep)
{
    return engine == k_ours ? bench::MakeOurScene(scene, sleep) : bench::MakeChipmunkScene(scene, sleep);
}

void BM_Scene(benchmark::State& state)
{
    const Engine engine = static_cast<Engine>(state.range(0));
    const Scene scene = static_cast<Scene>(state.range(1));
    const bool sleep = state.range(2) != 0;
    const Plan plan = PlanOf(scene);
    Result& result = g_results[std::make_tuple(static_cast<int>(scene), static_cast<int>(sleep), static_cast<int>(engine))];
    result = Result();

    for (auto _ : state)
    {
        std::unique_ptr<bench::IScene> s = Make(engine, scene, sleep);
        if (!s)
        {
            state.SkipWithError("scene not available");
            return;
        }
        s->Probe(&result.startX, &result.startY);
        for (int i = 0; i < plan.warmup; ++i)
            s->Step();

        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < plan.steps; ++i)
        {
            s->Step();
            if (scene == Scene::Chain)
            {
                // The chain's end-to-end length against its rest length.
                float x, y;
                s->Probe(&x, &y);
                float drift = std::fabs(std::sqrt(x * x + y * y) - static_cast<float>(bench::k_chainLinks));
                result.largestDrift = std::max(result.largestDrift, drift);
            }
        }
        auto end = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(seconds);

        result.seconds += seconds;
        result.steps += plan.steps;
        double perStep = seconds / plan.steps;
        if (result.fastestStep == 0.0 || perStep < result.fastestStep)
            result.fastestStep = perStep;
        result.contacts = s->ContactCount();
        s->Probe(&result.endX, &result.endY);
    }
    state.counters["us_per_step"] = result.seconds / result.steps * 1e6;
    state.counters["contacts"] = result.contacts;
    state.SetLabel(std::string(engine == k_ours ? "ours " : "chipmunk ") + plan.name + (sleep ? " sleep" : " awake"));
}

void Register()
{
    const Scene scenes[] = {Scene::Pyramid, Scene::Circles, Scene::Chain};
    for (Scene scene : scenes)
        for (int sleep : {1, 0})
            for (int engine : {k_ours, k_chipmunk})
                benchmark::RegisterBenchmark("BM_Scene", BM_Scene)
                    ->Args({engine, static_cast<int>(scene), sleep})
                    ->UseManualTime()
                    ->Iterations(5)
                    ->Unit(benchmark::kMillisecond);
}

// Prints the table; false when our engine failed a scene's check or a scene did not run.
bool PrintSummary()
{
    bool ok = true;
    std::printf("\n%-8s %-6s %14s %14s %8s %10s %10s  %s\n", "scene", "sleep", "ours us/step", "cp us/step", "ratio",
                "contacts", "cp contacts", "check (ours / chipmunk)");
    for (const auto& entry : g_results)
    {
        int scene = std::get<0>(entry.first), sleep = std::get<1>(entry.first);
        if (std::get<2>(entry.first) != k_ours)
            continue;
        auto other = g_results.find(std::make_tuple(scene, sleep, static_cast<int>(k_chipmunk)));
        if (other == g_results.end() || entry.second.steps == 0 || other->second.steps == 0)
            continue;
        const Result& ours = entry.second;
        const Result& cp = other->second;
        bool oursOk = true;
        // The fastest iteration is the least disturbed by other work on the machine.
        double oursUs = ours.fastestStep * 1e6;
        double cpUs = cp.fastestStep * 1e6;

        char check[160] = "";
        if (static_cast<Scene>(scene) == Scene::Pyramid)
        {
            auto standing = [](const Result& r) {
                float dx = r.endX - r.startX, dy = r.endY - r.startY;
                return std::sqrt(dx * dx + dy * dy) <= 0.5f;
            };
            oursOk = standing(ours);
            std::snprintf(check, sizeof(check), "top box %s / %s", standing(ours) ? "standing" : "FALLEN",
                          standing(cp) ? "standing" : "FALLEN");
        }
        else if (static_cast<Scene>(scene) == Scene::Chain)
        {
            // End-to-end length after the run and the largest drift from the rest length on
            // the way; a chain that ends more than twice as long has come apart.
            auto describe = [](const Result& r, char* out, size_t size) {
                float length = std::sqrt(r.endX * r.endX + r.endY * r.endY);
                if (!std::isfinite(length) || length > 2.0f * bench::k_chainLinks)
                    std::snprintf(out, size, "exploded");
                else
                    std::snprintf(out, size, "length %.3f, largest drift %.3f", length, r.largestDrift);
            };
            char a[64], b[64];
            describe(ours, a, sizeof(a));
            describe(cp, b, sizeof(b));
            oursOk = std::strcmp(a, "exploded") != 0;
            std::snprintf(check, sizeof(check), "chain of %d: %s / %s", bench::k_chainLinks, a, b);
        }
        std::printf("%-8s %-6s %14.1f %14.1f %8.2f %10d %10d  %s\n", PlanOf(static_cast<Scene>(scene)).name,
                    sleep ? "on" : "off", oursUs, cpUs, oursUs / cpUs, ours.contacts, cp.contacts, check);
        ok = ok && oursOk;
    }
    for (const auto& entry : g_results)
        ok = ok && entry.second.steps > 0;
    if (!ok)
        std::printf("CHECK FAILED: our engine failed a scene's check, or a scene did not run\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return PrintSummary() ? 0 : 1;
}
