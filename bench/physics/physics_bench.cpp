// Our physics engine beside Chipmunk2D on the same scenes with the game's settings, sleeping
// off and on. Each repetition runs every scene in both engines side by side, in turns of a
// few steps each, the engine that goes first alternating, so that other work on the machine
// weighs on both alike (see RunSideBySide). Only the steps are timed, in the thread's processor time and in wall time (building the scene is
// not; the checks come from one more run of each after the timed ones). The table gives the
// median processor time per step of each engine over the repetitions, their ratio, the range of
// the ratios of single repetitions, the ratio of the median wall times, the largest joint gap
// of each where the scene has joints (pins or ties), the contact counts, and check columns
// showing that both engines did the same thing: the bodies stayed where they belong, the
// stacks stand (the top neither down, nor aside, nor turned), the rows toppled, the joints
// held, nothing exploded.
//
// Goals, on the median of the repetitions' ratios of processor time (the two engines' runs of
// a repetition take turns), one verdict line per scene and sleeping mode
// ("GOAL NOT MET" when missed, the exit status stays 0): ours / Chipmunk2D at most 0.85 with
// sleeping off and at most 1.0 with sleeping on. The heap of 400 with sleeping on is held
// against Chipmunk2D's heap with sleeping off instead (at most 0.8): our sleep rule lets that
// heap sleep thousands of steps after Chipmunk2D's, so beside Chipmunk2D's sleeping heap the
// ratio weighs the two sleep rules, not the steps. The step from which each engine's run of a
// scene sleeps is printed for every scene with sleeping on (that heap's run on past its timed
// steps until it does): where ours sleeps later, its time goes there. Exit status 1 when our
// engine fails a scene's check.
//
// Usage: bench_physics [--repetitions N] [--scene NAME]... [--sleep on|off|both] [--only ours|chipmunk]
//                      [--checksum] [--awake]
// (--only runs one engine, for profiling; it prints no ratios. --checksum runs our engine once
// per scene and prints a checksum of its end state: a change meant to keep results bit for bit
// must keep every one. --awake runs each engine once per scene with sleeping on and prints how
// many bodies were awake every 50 steps and the step from which all of them slept: where a
// scene settles later in ours, that is where its time goes.)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "goals.h"
#include "physics/scenes.h"

namespace {

using bench::BodyState;
using bench::Check;
using bench::ScenePlan;

constexpr double kSleepOffGoal = 0.85, kSleepOnGoal = 1.0, kAwakeReferenceGoal = 0.8;
// The scene whose sleeping run is held against the comparison engine's awake run.
const char* const kAwakeComparedScene = "heap400";
// How far past its timed steps a scene runs to find the step from which it sleeps: 340 s of
// play, well past the step our heap of 400 sleeps from.
constexpr int kSettleSteps = 20000;

enum Engine
{
    k_ours = 0,
    k_reference = 1
};

struct Run
{
    double secondsPerStep = 0.0;      // processor time
    double wallSecondsPerStep = 0.0;
    int contacts = 0;
    std::vector<BodyState> end;
    float largestPinGap = 0.0f;
    std::string fault;
};

// The thread's processor time: other work on the machine does not count against a run (it
// still shares the caches).
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double WallSeconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A timed run steps without looking; a checked run looks at the pins (if any) after every step.
Run RunOnce(Engine engine, const ScenePlan& plan, bool sleep, bool checked)
{
    Run run;
    std::unique_ptr<bench::IScene> scene =
        engine == k_ours ? bench::MakeOurScene(plan, sleep) : bench::MakeReferenceScene(plan, sleep);
    for (int i = 0; i < plan.warmup; ++i)
        scene->Step();

    std::vector<float> gaps;
    const double wallBegin = WallSeconds();
    const double begin = ThreadSeconds();
    for (int i = 0; i < plan.steps; ++i)
    {
        scene->Step();
        if (checked && !plan.pins.empty())
        {
            scene->PinGaps(&gaps);
            for (float g : gaps)
                run.largestPinGap = std::max(run.largestPinGap, std::isfinite(g) ? g : 1e9f);
        }
    }
    run.secondsPerStep = (ThreadSeconds() - begin) / plan.steps;
    run.wallSecondsPerStep = (WallSeconds() - wallBegin) / plan.steps;
    run.contacts = scene->ContactCount();
    scene->Bodies(&run.end);
    run.fault = scene->Fault();
    return run;
}

// A timed run of both engines on the same scene, side by side: both scenes are built and
// warmed up, then stepped in turns of kTurnSteps steps each, the engine that goes first
// alternating, each engine's turns timed apart and added up. A change of the machine's speed
// (a neighbour's work, the host's) then weighs on both alike unless it comes and goes within
// a turn, where a run of each engine after the other (a scene's whole run, up to a fifth of a
// second) let it fall on one side only: single repetitions' ratios of the heap of 100 with
// sleeping on ranged 0.84-1.11 that way, 0.96-0.99 in turns. A turn is long enough (from half
// a millisecond to tens of them) that the caches an engine finds after the other's turn weigh
// little: in turns of 8 steps the ratios came out about 1 % higher.
constexpr int kTurnSteps = 40;

void RunSideBySide(const ScenePlan& plan, bool sleep, Run* runs)
{
    std::unique_ptr<bench::IScene> scenes[2] = {bench::MakeOurScene(plan, sleep), bench::MakeReferenceScene(plan, sleep)};
    for (std::unique_ptr<bench::IScene>& scene : scenes)
        for (int i = 0; i < plan.warmup; ++i)
            scene->Step();
    double processor[2] = {0.0, 0.0}, wall[2] = {0.0, 0.0};
    int turn = 0;
    for (int done = 0; done < plan.steps; done += kTurnSteps, ++turn)
    {
        const int steps = std::min(kTurnSteps, plan.steps - done);
        for (int k = 0; k < 2; ++k)
        {
            const int engine = turn % 2 ? 1 - k : k;
            const double wallBegin = WallSeconds();
            const double begin = ThreadSeconds();
            for (int i = 0; i < steps; ++i)
                scenes[engine]->Step();
            processor[engine] += ThreadSeconds() - begin;
            wall[engine] += WallSeconds() - wallBegin;
        }
    }
    for (int engine = 0; engine < 2; ++engine)
    {
        Run& run = runs[engine];
        run.secondsPerStep = processor[engine] / plan.steps;
        run.wallSecondsPerStep = wall[engine] / plan.steps;
        run.contacts = scenes[engine]->ContactCount();
        scenes[engine]->Bodies(&run.end);
        run.fault = scenes[engine]->Fault();
    }
}

// The dynamic bodies' plans in state order.
std::vector<const bench::BodyPlan*> DynamicPlans(const ScenePlan& plan)
{
    std::vector<const bench::BodyPlan*> out;
    for (const bench::BodyPlan& b : plan.bodies)
        if (!b.isStatic)
            out.push_back(&b);
    return out;
}

// Sets *failed when the run fails its scene's check.
std::string Describe(const ScenePlan& plan, const Run& run, bool* failed = nullptr)
{
    if (!run.fault.empty()) {
        if (failed)
            *failed = true;
        return "VOID: " + run.fault;
    }

    const std::vector<const bench::BodyPlan*> plans = DynamicPlans(plan);
    int exploded = 0, inBox = 0;
    const float margin = 0.05f;
    for (const BodyState& s : run.end)
    {
        const bool finite = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.angle) && std::isfinite(s.vx) &&
                            std::isfinite(s.vy) && std::isfinite(s.w);
        if (!finite || std::hypot(s.vx, s.vy) > 100.0f)
            ++exploded;
        if (s.x >= plan.keepMin.x - margin && s.x <= plan.keepMax.x + margin && s.y >= plan.keepMin.y - margin &&
            s.y <= plan.keepMax.y + margin)
            ++inBox;
    }

    char text[160];
    const int n = static_cast<int>(run.end.size());
    switch (plan.check)
    {
    case Check::Standing:
    {
        // Standing: the top (the probe, the last dynamic body of these scenes) has not come
        // down, moved less than half a metre sideways and turned less than a tenth of a radian.
        const bench::BodyPlan& probe = plan.bodies[static_cast<size_t>(plan.probe)];
        const BodyState& s = run.end.back();
        const float drop = s.y - probe.position.y, aside = s.x - probe.position.x;
        const float turn = s.angle - probe.angle;
        const bool stands = std::fabs(drop) <= 0.5f && std::fabs(aside) < 0.5f && std::fabs(turn) < 0.1f;
        std::snprintf(text, sizeof(text), "%s (top down %.3f, aside %.3f, turned %.3f), above ground %d/%d",
                      stands ? "stands" : "FELL", drop, aside, turn, inBox, n);
        break;
    }
    case Check::InBox:
        std::snprintf(text, sizeof(text), "in the box %d/%d%s", inBox, n, inBox == n ? "" : " ESCAPED");
        break;
    case Check::Toppled:
    {
        int boxes = 0, toppled = 0;
        for (size_t i = 0; i < plans.size() && i < run.end.size(); ++i)
        {
            if (plans[i]->kind != bench::BodyPlan::Box)
                continue;
            ++boxes;
            toppled += std::fabs(run.end[i].angle) > 0.5f ? 1 : 0;
        }
        std::snprintf(text, sizeof(text), "toppled %d/%d, on the ground %d/%d", toppled, boxes, inBox, n);
        break;
    }
    case Check::Pins:
        // Pinned bodies among others in a container must also stay in it.
        if (plan.keepMax.y < 1e8f)
            std::snprintf(text, sizeof(text), "largest joint gap %.3f%s, in the box %d/%d%s", run.largestPinGap,
                          run.largestPinGap > 0.5f ? " CAME APART" : "", inBox, n, inBox == n ? "" : " ESCAPED");
        else
            std::snprintf(text, sizeof(text), "largest joint gap %.3f%s", run.largestPinGap,
                          run.largestPinGap > 0.5f ? " CAME APART" : "");
        break;
    }
    std::string out = text;
    if (exploded > 0)
        out += ", EXPLODED " + std::to_string(exploded);
    if (failed)
        for (const char* fault : {"FELL", "ESCAPED", "CAME APART", "EXPLODED"})
            if (out.find(fault) != std::string::npos)
                *failed = true;
    return out;
}

uint64_t Checksum(const std::vector<BodyState>& states)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const BodyState& s : states)
    {
        for (float v : {s.x, s.y, s.angle, s.vx, s.vy, s.w})
        {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof(bits));
            for (int i = 0; i < 4; ++i)
            {
                h ^= (bits >> (8 * i)) & 0xFFu;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

// One run with sleeping on for `steps` steps (warm-up included): the awake bodies every 50
// steps (in *counts when given), and the first step after which none woke again (0 when some
// are awake at the end; *awakeAtEnd says how many).
int SleepStep(Engine engine, const ScenePlan& plan, int steps, std::string* counts, int* awakeAtEnd)
{
    std::unique_ptr<bench::IScene> scene =
        engine == k_ours ? bench::MakeOurScene(plan, true) : bench::MakeReferenceScene(plan, true);
    int lastAwake = 0, awake = 0;
    for (int i = 1; i <= steps; ++i)
    {
        scene->Step();
        awake = scene->AwakeCount();
        if (awake > 0)
            lastAwake = i;
        if (counts && i % 50 == 0)
            *counts += " " + std::to_string(awake);
    }
    if (awakeAtEnd)
        *awakeAtEnd = awake;
    return awake > 0 ? 0 : lastAwake + 1;
}

std::string Settled(int sleepStep, int awake)
{
    char text[48];
    if (sleepStep == 0)
        std::snprintf(text, sizeof(text), "%d awake at the end", awake);
    else
        std::snprintf(text, sizeof(text), "all asleep from step %d", sleepStep);
    return text;
}

void PrintAwake(Engine engine, const ScenePlan& plan)
{
    std::string counts;
    int awake = 0;
    const int sleepStep = SleepStep(engine, plan, plan.warmup + plan.steps, &counts, &awake);
    std::printf("%-9s %-10s %-26s awake every 50 steps:%s\n", plan.name.c_str(),
                engine == k_ours ? "ours" : "Chipmunk2D", Settled(sleepStep, awake).c_str(), counts.c_str());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The median of the repetitions' own ratios a[i] / b[i]: the two runs of a repetition take
// turns (RunSideBySide), so a change of the machine's load in the course of the benchmark
// does not tilt it as it can tilt a ratio of the two medians. Not measured without repetitions.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    return ratios.empty() ? bench::kNotMeasured : Median(ratios);
}

struct Row
{
    const ScenePlan* plan;
    bool sleep;
    std::vector<double> times[2];  // processor time per step of each repetition
    std::vector<double> walls[2];  // wall time per step
    Run last[2];
};

}  // namespace

int main(int argc, char** argv)
{
    int repetitions = 7;
    std::vector<std::string> only;
    std::vector<bool> sleeps = {false, true};
    std::vector<Engine> engines = {k_ours, k_reference};
    bool checksums = false;
    bool awake = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc)
            repetitions = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
            only.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--sleep") == 0 && i + 1 < argc)
        {
            std::string s = argv[++i];
            sleeps = s == "on" ? std::vector<bool>{true} : s == "off" ? std::vector<bool>{false} : sleeps;
        }
        else if (std::strcmp(argv[i], "--checksum") == 0)
            checksums = true;
        else if (std::strcmp(argv[i], "--awake") == 0)
            awake = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
        {
            std::string s = argv[++i];
            engines = {s == "ours" ? k_ours : k_reference};
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--repetitions N] [--scene NAME]... [--sleep on|off|both] [--only ours|chipmunk] [--checksum] [--awake]\n",
                         argv[0]);
            return 1;
        }
    }

    const std::vector<ScenePlan> scenes = bench::MakeScenes();
    std::vector<Row> rows;
    for (const ScenePlan& plan : scenes)
    {
        if (!only.empty() && std::find(only.begin(), only.end(), plan.name) == only.end())
            continue;
        for (bool sleep : sleeps)
            rows.push_back(Row{&plan, sleep, {}, {}, {}});
    }
    if (rows.empty())
    {
        std::fprintf(stderr, "no such scene\n");
        return 1;
    }

    if (checksums)
    {
        for (const Row& row : rows)
            std::printf("%-9s %-5s %016llx\n", row.plan->name.c_str(), row.sleep ? "on" : "off",
                        static_cast<unsigned long long>(Checksum(RunOnce(k_ours, *row.plan, row.sleep, false).end)));
        return 0;
    }

    if (awake)
    {
        for (const Row& row : rows)
        {
            if (!row.sleep)
                continue;
            for (Engine engine : engines)
                PrintAwake(engine, *row.plan);
        }
        return 0;
    }

    std::printf("Chipmunk2D: %s\n", bench::ReferenceBuild());
    std::printf("%d repetitions; time step %.3f s, %d iterations\n", repetitions, bench::k_dt, bench::k_iterations);
    for (int rep = 0; rep < repetitions; ++rep)
    {
        for (Row& row : rows)
        {
            // Alone, or both engines side by side.
            Run runs[2];
            if (engines.size() == 1)
                runs[engines[0]] = RunOnce(engines[0], *row.plan, row.sleep, false);
            else
                RunSideBySide(*row.plan, row.sleep, runs);
            for (Engine engine : engines)
            {
                row.times[engine].push_back(runs[engine].secondsPerStep);
                row.walls[engine].push_back(runs[engine].wallSecondsPerStep);
            }
        }
        std::fprintf(stderr, "repetition %d of %d done\n", rep + 1, repetitions);
    }
    for (Row& row : rows)
        for (Engine engine : engines)
            row.last[engine] = RunOnce(engine, *row.plan, row.sleep, true);
    if (engines.size() == 1)
    {
        std::printf("\n%-9s %-5s %10s %10s\n", "scene", "sleep", "cpu us", "wall us");
        for (const Row& row : rows)
            std::printf("%-9s %-5s %10.1f %10.1f\n", row.plan->name.c_str(), row.sleep ? "on" : "off",
                        Median(row.times[engines[0]]) * 1e6, Median(row.walls[engines[0]]) * 1e6);
        return 0;
    }

    std::printf("\n%-9s %-5s %10s %10s %6s %11s %10s %10s %6s %14s %9s  %s\n", "scene", "sleep", "ours cpu", "cp cpu",
                "ratio", "rep ratios", "ours wall", "cp wall", "ratio", "joint gap o/cp", "contacts",
                "check: ours | Chipmunk2D");
    bool oursFailed = false;
    for (const Row& row : rows)
    {
        const double ours = Median(row.times[k_ours]) * 1e6;
        const double reference = Median(row.times[k_reference]) * 1e6;
        double low = 1e9, high = 0.0;
        for (size_t i = 0; i < row.times[k_ours].size(); ++i)
        {
            const double r = row.times[k_ours][i] / row.times[k_reference][i];
            low = std::min(low, r);
            high = std::max(high, r);
        }
        const double oursWall = Median(row.walls[k_ours]) * 1e6;
        const double referenceWall = Median(row.walls[k_reference]) * 1e6;
        char contacts[32];
        std::snprintf(contacts, sizeof(contacts), "%d/%d", row.last[k_ours].contacts, row.last[k_reference].contacts);
        // The largest joint gap of each engine over the checked run: speed at what accuracy.
        char gaps[32] = "-";
        if (!row.plan->pins.empty())
            std::snprintf(gaps, sizeof(gaps), "%.4f/%.4f", row.last[k_ours].largestPinGap,
                          row.last[k_reference].largestPinGap);
        std::printf("%-9s %-5s %10.1f %10.1f %6.2f %5.2f-%-5.2f %10.1f %10.1f %6.2f %14s %9s  %s | %s\n",
                    row.plan->name.c_str(), row.sleep ? "on" : "off", ours, reference, ours / reference, low, high,
                    oursWall, referenceWall, oursWall / referenceWall, gaps, contacts,
                    Describe(*row.plan, row.last[k_ours], &oursFailed).c_str(),
                    Describe(*row.plan, row.last[k_reference]).c_str());
    }
    std::printf("\nmedians of %d repetitions, times per step (us)\n", repetitions);

    // The step from which each engine's run of a scene sleeps, with sleeping on: over its
    // warm-up and timed steps, and for the scene held against the comparison engine's awake
    // run, on past them until it does.
    std::printf("with sleeping on, all bodies asleep from step (ours | Chipmunk2D):\n");
    for (const Row& row : rows)
    {
        if (!row.sleep)
            continue;
        const bool awakeCompared = row.plan->name == kAwakeComparedScene;
        const int steps = awakeCompared ? kSettleSteps : row.plan->warmup + row.plan->steps;
        int oursAwake = 0, referenceAwake = 0;
        const int oursStep = SleepStep(k_ours, *row.plan, steps, nullptr, &oursAwake);
        const int referenceStep = SleepStep(k_reference, *row.plan, steps, nullptr, &referenceAwake);
        std::printf("  %-9s %-26s | %-26s of %d steps%s\n", row.plan->name.c_str(), Settled(oursStep, oursAwake).c_str(),
                    Settled(referenceStep, referenceAwake).c_str(), steps,
                    awakeCompared ? " (run on past its timed steps)" : "");
    }

    std::printf("Goals, ours / Chipmunk2D in processor time (the median of the repetitions' ratios):\n");
    for (const Row& row : rows)
    {
        const std::string& name = row.plan->name;
        if (!row.sleep)
        {
            bench::PrintGoal((name + ", sleeping off").c_str(), MedianRatio(row.times[k_ours], row.times[k_reference]),
                             bench::EGoal::kAtMost, kSleepOffGoal, "x");
            continue;
        }
        if (name != kAwakeComparedScene)
        {
            bench::PrintGoal((name + ", sleeping on").c_str(), MedianRatio(row.times[k_ours], row.times[k_reference]),
                             bench::EGoal::kAtMost, kSleepOnGoal, "x");
            continue;
        }
        // Against the comparison engine's run of the same scene with sleeping off in the same
        // repetition (not measured when that row was not run).
        std::vector<double> awakeReference;
        for (const Row& other : rows)
            if (other.plan == row.plan && !other.sleep)
                awakeReference = other.times[k_reference];
        bench::PrintGoal((name + ", ours sleeping on / Chipmunk2D sleeping off").c_str(),
                         MedianRatio(row.times[k_ours], awakeReference), bench::EGoal::kAtMost, kAwakeReferenceGoal,
                         "x");
    }
    if (oursFailed)
        std::printf("FAILED: our engine failed a scene's check\n");
    return oursFailed ? 1 : 0;
}
