#pragma once
// The tests that tell whether one stored solution meets a solution challenge. Elegant: exactly
// one drawn object or rope (pins and erasing allowed) and the ball never clicked. Old School:
// no pins, fewer than two drawings found under the ball, the ball never clicked. Awesome: the
// player's own mark. No pins and no ropes: what their names say. The solution manager's level
// queries (CSolutionManager::HasElegantSolution and the others) hold when at least one stored
// solution of the level passes the matching test. Pure functions.

namespace pindle {

class CLevelStats;

bool IsElegantSolution(const CLevelStats& stats);
bool IsOldSchoolSolution(const CLevelStats& stats);
bool IsAwesomeSolution(const CLevelStats& stats);
bool IsNoPinsSolution(const CLevelStats& stats);
bool IsNoRopesSolution(const CLevelStats& stats);

}  // namespace pindle
