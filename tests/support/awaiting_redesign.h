#pragma once
// Test helper: the checks that shipped levels fail today, each awaiting its level's redesign
// (tests/data/levels_awaiting_redesign.txt). A line is a row of a level's table of play checks,
// "<level> | <check>", or a near copy, "<level> | <level> | <rule>"; "#" starts a comment line.
// A listed check that fails is shown as awaiting the redesign and fails nothing; a listed
// check that passes fails its test, so that the list only shrinks as levels are mended.

#include <fstream>
#include <set>
#include <string>

namespace testsupport {

// The list's lines in the test data folder, without comments, blank lines and the spaces
// around them.
inline std::set<std::string> AwaitingRedesign(const std::string& testData)
{
    std::set<std::string> lines;
    std::ifstream in(testData + "/levels_awaiting_redesign.txt");
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        lines.insert(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    return lines;
}

}  // namespace testsupport
