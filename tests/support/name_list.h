#pragma once
// A list of names in a text file: the first word of every line, lines that are empty or start
// with "#" left out (the lists of levels beside the stored solutions). A missing file is an
// empty list.

#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> ReadNameList(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            names.push_back(line.substr(0, line.find(' ')));
    return names;
}

}  // namespace testsupport
