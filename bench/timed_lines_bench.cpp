// One level line of SetTimeout statements filling the console's line limit (1 MB, about
// 37,000 statements) run as a level's script: each statement queues a timed line, so the
// queue grows to tens of thousands of entries during the one line. Three delay patterns:
// all equal, rising, and alternating far and near (each near entry goes in before every far
// one). Prints the median time of the whole line for each (goal: under one second; "GOAL NOT
// MET" when missed, the exit status stays 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/timedscriptcommands.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"

namespace {

enum EPattern
{
    kEqual,
    kRising,
    kAlternating
};

// Statements up to the console's line limit.
std::string MakeLine(EPattern pattern, std::size_t* statements)
{
    std::string line;
    *statements = 0;
    for (std::size_t i = 0;; ++i) {
        int delay = 5000;
        if (pattern == kRising)
            delay = 1000 + int(i);
        else if (pattern == kAlternating)
            delay = i % 2 ? 9000000 : 1000;
        const std::string statement = "SetTimeout(\"Game::Reset()\", " + std::to_string(delay) + ");";
        if (line.size() + statement.size() > vosk::CConsole::kMaxLineLength)
            break;
        line += statement;
        ++*statements;
    }
    return line;
}

void BM_LevelLineOfTimeouts(benchmark::State& state)
{
    const EPattern pattern = EPattern(state.range(0));
    std::size_t statements = 0;
    const std::string line = MakeLine(pattern, &statements);
    pindle::CScriptedEvents events;
    pindle::CTimedScriptCommands timing([&events] { return &events; });
    for (auto _ : state) {
        events.ClearTimedScripts();
        pindle::RunScriptLine(line, true);
        if (events.GetTimedQueue().size() != statements)
            state.SkipWithError("the line did not queue every statement");
    }
    state.counters["statements"] = double(statements);
}

BENCHMARK(BM_LevelLineOfTimeouts)
    ->Arg(kEqual)
    ->Arg(kRising)
    ->Arg(kAlternating)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// Collects each repetition's wall time and prints the medians.
class CMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.run_name.args].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const names[] = {"equal delays", "rising delays", "alternating far and near"};
    std::printf("\nOne 1 MB level line of SetTimeout statements (goal: under 1000 ms)\n");
    for (auto& [args, times] : reporter.times) {
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const int pattern = std::atoi(args.c_str());
        bench::PrintGoal(pattern >= 0 && pattern < 3 ? names[pattern] : args.c_str(), median, bench::EGoal::kUnder,
                         1000, " ms");
    }
    vosk::CApplicationFactory::Delete();
    benchmark::Shutdown();
    return 0;
}
