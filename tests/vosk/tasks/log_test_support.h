#pragma once
// Helpers shared by the log tests: a listener that records lines, a scratch folder and
// reading a file back as lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/read_file.h"
#include "vosk/tasks/log.h"

namespace logtest {

struct CRecordingListener : vosk::ILogListener
{
    std::vector<std::pair<std::string, int>> lines;
    void OnLogMessage(const std::string& text, int level) override { lines.emplace_back(text, level); }
};

// Registers a recording listener with the log for the scope of a test.
struct CRecordedLog
{
    CRecordingListener listener;
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    CRecordedLog() { log.AddListener(&listener); }
    ~CRecordedLog() { log.RemoveListener(&listener); }

    // The lines of the level that hold the part.
    int Count(const std::string& part, int level) const
    {
        int n = 0;
        for (const auto& line : listener.lines)
            n += line.second == level && line.first.find(part) != std::string::npos;
        return n;
    }
};

// A fresh folder under the system's temporary folder, removed afterwards.
struct CScratchFolder
{
    std::filesystem::path path;
    CScratchFolder()
    {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("vosk_log_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path);
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

using testsupport::ReadFile;

// The file's lines without their line feeds.
inline std::vector<std::string> ReadLines(const std::string& fileName)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(fileName));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace logtest
