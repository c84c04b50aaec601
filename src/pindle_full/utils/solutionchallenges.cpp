#include "pindle_full/utils/solutionchallenges.h"

#include "pindle_full/utils/clevelstats.h"

namespace pindle {

bool IsElegantSolution(const CLevelStats& stats)
{
    // Summed wide: two counts near the int limit must not wrap round to 1.
    return static_cast<long long>(stats.drawn_objects) + stats.drawn_ropes == 1 && stats.clicked_ball == 0;
}

bool IsOldSchoolSolution(const CLevelStats& stats)
{
    return stats.drawn_pins == 0 && stats.drawing_under_the_ball < 2 && stats.clicked_ball == 0;
}

bool IsAwesomeSolution(const CLevelStats& stats) { return stats.has_awesome_solution; }

bool IsNoPinsSolution(const CLevelStats& stats) { return stats.drawn_pins == 0; }

bool IsNoRopesSolution(const CLevelStats& stats) { return stats.drawn_ropes == 0; }

}  // namespace pindle
