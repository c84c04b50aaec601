#pragma once
// Helpers shared by the fuzz targets: a check that turns a broken property into a crash
// libFuzzer records, and a log that keeps its lines in memory instead of writing log.txt
// for every refused input.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener_file.h"

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzzsupport {

// Detaches the log's file listener once; the log itself still formats every line.
inline void QuietLog()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    vosk::CLog* log = vosk::CLog::GetSingleton();
    log->RemoveListener(log->GetFileListener());
}

inline std::string Text(const unsigned char* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzsupport
