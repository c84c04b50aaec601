#pragma once
// The benchmarks' verdict lines: every benchmark states its goals and prints, for each one, the
// measured value beside the goal and whether it is met, the same way in all of them, so that
// a missed goal reads "GOAL NOT MET" wherever it happens and a search of the logs finds it.
// The verdict is printed, not returned as the exit status: a loaded machine misses goals a
// quiet one meets, and the smoke runs fail only on a benchmark's own checks.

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

}  // namespace bench
