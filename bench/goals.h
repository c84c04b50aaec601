#pragma once
// The benchmarks' verdict lines: every benchmark states its goals and prints, for each one, the
// measured value beside the goal and whether it is met, the same way in all of them, so that
// a missed goal reads "GOAL NOT MET" wherever it happens and a search of the logs finds it.
// The verdict is printed, not returned as the exit status: a loaded machine misses goals a
// quiet one meets, and the smoke runs fail only on a benchmark's own checks.
//
// Every benchmark that includes this header also ends its output with the processor time its
// process used beside the wall time it took ("run: processor time ... beside wall time ..."):
// a run whose processor time falls well short of its wall time shared its core, and its
// wall-clock verdicts say more of the hour than of the program.

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace bench {

enum class EGoal
{
    kAtMost,  // the value may equal the goal
    kUnder,   // the value must stay below it
};

// Prints "  <what>  <value><unit>  goal: at most|under <goal><unit>  met|GOAL NOT MET" and
// returns whether the goal is met. A value that was not measured (kNotMeasured, or any value
// that is not finite) does not meet its goal.
constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();
inline bool PrintGoal(const char* what, double value, EGoal kind, double goal, const char* unit = "")
{
    const bool measured = std::isfinite(value);
    const bool met = measured && (kind == EGoal::kAtMost ? value <= goal : value < goal);
    const char* const relation = kind == EGoal::kAtMost ? "at most" : "under";
    if (measured)
        std::printf("  %-50s %10.3f%-4s goal: %s %g%s  %s\n", what, value, unit, relation, goal, unit,
                    met ? "met" : "GOAL NOT MET");
    else
        std::printf("  %-50s %10s%-4s goal: %s %g%s  GOAL NOT MET (not measured)\n", what, "-", unit, relation, goal,
                    unit);
    return met;
}

// A ratio of two medians against its goal; a side that was not measured leaves it unmeasured.
inline bool PrintRatioGoal(const char* what, double numerator, double denominator, EGoal kind, double goal)
{
    const double ratio = numerator > 0 && denominator > 0 ? numerator / denominator : kNotMeasured;
    return PrintGoal(what, ratio, kind, goal, "x");
}

// The processor time of the whole process (all its threads) in milliseconds.
inline double ProcessMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

// The processor time of the child processes that ended and were waited for, in milliseconds.
inline double WaitedChildrenMs()
{
    rusage usage;
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return 0;
    return 1e3 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-3 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The whole run, from the program's static start to its exit: "  run:  processor time <p> ms
// beside wall time <w> ms (<share> %)", printed last; the processor time is the process's and
// its waited children's (a benchmark that times fresh processes). The share is of one
// processor (several busy threads go above 100 %).
class CRunTimes
{
public:
    CRunTimes() : wallStart(std::chrono::steady_clock::now()) {}
    ~CRunTimes()
    {
        const double processorMs = ProcessMs() + WaitedChildrenMs();
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        std::fflush(stdout);
        std::printf("  %-50s processor time %10.3f ms beside wall time %10.3f ms (%.0f %%)\n", "run:", processorMs,
                    wallMs, wallMs > 0 ? 100.0 * processorMs / wallMs : 0.0);
        std::fflush(stdout);
    }
    CRunTimes(const CRunTimes&) = delete;
    CRunTimes& operator=(const CRunTimes&) = delete;

private:
    std::chrono::steady_clock::time_point wallStart;
};
inline CRunTimes runTimes;

}  // namespace bench
