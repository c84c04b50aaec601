#pragma once
// Reading the player's stored solutions into the solution manager, and what the map shows of
// them.
//
// ReadSolutionStatistics takes from one solution file only what the manager keeps: the
// "<Playback version" line's value, the level's file name (the last content line of the
// "<Level>" element, trimmed) and the "LevelStats" start tag up to its "</LevelStats>" line,
// where the reading stops (at the start tag's own line when it closes itself or holds its end
// tag). The record is filed under that level when its version is 1.2.0 or
// later, otherwise one line is logged: "Can't load solution: <path>, because it's of too old
// verion". Versions compare number by number ("1.10.0" is later than "1.2.0"); a value with
// anything but digits and points, or a file without a version line, counts as "1.0.0". A line
// over 1 MiB ends that file's reading and refuses it with one line ("..., because a line is
// too long"). ScanSolutionFolder reads every "*.xml" of a folder in
// name order; a missing folder reads nothing.
//
// GetMapFlagSprites: the up to two flag sprites of a level box (Elegant "map_flag_single",
// Old School "map_flag_no_pins", Awesome "map_flag_awesome"; all three give "map_flag_all"
// alone). CountLevelsOnIsland / CountBonusLevelsOnIsland count the level list's entries of an
// island with a file name, and those of them whose solutions meet all three challenges,
// completed or not. Main thread only.

#include <string>
#include <utility>

namespace pindle {

class CSolutionManager;

void ScanSolutionFolder(const std::string& folder, CSolutionManager& manager);
void ReadSolutionStatistics(const std::string& path, CSolutionManager& manager);

// True when the version is 1.2.0 or later by number-wise comparison.
bool IsSolutionVersionAccepted(const std::string& version);

std::pair<std::string, std::string> GetMapFlagSprites(const std::string& levelFile);

int CountLevelsOnIsland(int island);
int CountBonusLevelsOnIsland(int island);

}  // namespace pindle
