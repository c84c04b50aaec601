#pragma once
// Player files made past the caps of a player's file (pindle_full/playerfiles.h), written out
// as text: a solutions index and a level list, each far larger than any player makes and
// just past the cap of elements in a smaller file. Shared by the player file tests and the
// hostile level benchmark, so that both read the very same files. Header only.

#include <cstddef>
#include <string>

#include "pindle_full/playerfiles.h"

namespace hostileplayerfiles {

// A solutions index ("SolutionManager") of `count` records of levels "data/levels/lNNN.xml",
// four records to a level (four elements and about 320 bytes a record).
inline std::string SolutionsIndex(std::size_t count)
{
    std::string text = "<SolutionManager>\n";
    text.reserve(count * 260 + 64);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string level = "data/levels/l" + std::to_string(i / 4) + ".xml";
        text += "  <Solution clicked_ball=\"0\" drawing_under_the_ball=\"0\" drawn_objects=\"3\" drawn_pins=\"1\" "
                "drawn_ropes=\"0\" erased_objects=\"0\" has_awesome_solution=\"0\" time=\"12.5\">\n"
                "    <LevelFilename>" +
                level + "</LevelFilename>\n    <PlaybackFile>My Solutions/s" + std::to_string(i) +
                ".xml</PlaybackFile>\n    <Version>1.8.0</Version>\n  </Solution>\n";
    }
    return text + "</SolutionManager>\n";
}

// The most records an index within the cap of elements holds (the root is one element).
constexpr std::size_t kSolutionsAtTheCap = (pindle::kMaxPlayerFileElements - 1) / 4;

// A level list ("LevelList") of `entries` levels and `stars` stars of its star manager.
inline std::string LevelList(std::size_t entries, std::size_t stars = 0)
{
    std::string text = "<LevelList show_map=\"1\" version=\"2\">\n  <LastPlayedLevel>data/levels/l1.xml</LastPlayedLevel>\n";
    text.reserve(entries * 120 + stars * 40 + 128);
    for (std::size_t i = 1; i <= entries; ++i)
        text += "  <Level completed=\"1\" filename=\"data/levels/l" + std::to_string(i) + ".xml\" island_id=\"" +
                std::to_string(1 + i % 4) + "\" level_name=\"Level " + std::to_string(i) + "\" position=\"" +
                std::to_string(i) + "\" />\n";
    text += "  <StarManager>\n";
    for (std::size_t i = 0; i < stars; ++i)
        text += "    <Star id=\"s" + std::to_string(i) + "\" value=\"1\" />\n";
    return text + "  </StarManager>\n</LevelList>\n";
}

// A level list of one level and as many stars as make one element past the cap (root, last
// played level, level and star manager besides the stars).
inline std::string LevelListPastTheCap() { return LevelList(1, pindle::kMaxPlayerFileElements - 4 + 1); }

}  // namespace hostileplayerfiles
