#pragma once
// Shared helpers of the tester's tests: a fake clock that the tests' sleeps advance (and
// that moves on by 1 ms every 16 readings, so the job scheduler's time budget runs out
// without real waiting while a few readings in a row still show the same time), and the
// report's expected lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "vosk/utils/timer/globaltime.h"
#include "vosk/utils/timer/timer.h"
#include "vosk/tasks/log_listener.h"
#include "vosk/tester/testcheck.h"

namespace testertest {

class CFakeTime
{
public:
    CFakeTime() : saved(vosk::globalTimeSource), source(new CSource), own(source)
    {
        vosk::SetGlobalTimeSource(own);
        current = source;
        savedSleep = vosk::tester::SetSleepFunction(&CFakeTime::Advance);
    }
    ~CFakeTime()
    {
        vosk::tester::SetSleepFunction(savedSleep);
        current = nullptr;
        vosk::SetGlobalTimeSource(saved);
    }
    CFakeTime(const CFakeTime&) = delete;
    CFakeTime& operator=(const CFakeTime&) = delete;

    std::uint32_t Now() const { return source->now; }

private:
    struct CSource : vosk::IGlobalTimerImpl
    {
        std::uint32_t now = 1000;
        unsigned int reads = 0;
        std::uint32_t GetTicks() override
        {
            if (++reads % 16 == 0)
                ++now;
            return now;
        }
    };

    static void Advance(unsigned int ms)
    {
        if (current)
            current->now += ms;
    }

    vosk::CSmartPtr<vosk::IGlobalTimerImpl> saved;
    CSource* source;
    vosk::CSmartPtr<vosk::IGlobalTimerImpl> own;
    vosk::tester::SleepFunction savedSleep;
    static inline CSource* current = nullptr;
};

// Runs the test in a fresh working folder, so the files that the built-in tests write under
// "temp/" go there; the folder is removed afterwards.
class CScratchWorkingFolder
{
public:
    CScratchWorkingFolder() : previous(std::filesystem::current_path())
    {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("vosk_tester_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~CScratchWorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    CScratchWorkingFolder(const CScratchWorkingFolder&) = delete;
    CScratchWorkingFolder& operator=(const CScratchWorkingFolder&) = delete;

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};

typedef std::pair<std::string, int> CLine;

inline const std::string& Separator()
{
    static const std::string separator(66, '-');
    static const std::string line = separator + " ";
    return line;
}

// The lines without indent control lines.
inline std::vector<CLine> WithoutIndent(const std::vector<CLine>& lines)
{
    std::vector<CLine> kept;
    for (const CLine& line : lines)
        if (line.second >= vosk::LOG_DEBUG)
            kept.push_back(line);
    return kept;
}

}  // namespace testertest
