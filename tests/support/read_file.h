#pragma once
// Test helper: a whole file read as it lies on disk.

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// The file's bytes; "" when it cannot be read.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace testsupport
