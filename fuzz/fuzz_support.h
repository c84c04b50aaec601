#pragma once
// Helpers shared by the fuzz targets: a check that turns a broken property into a crash
// libFuzzer records, a log that does not write log.txt for every refused input, and an
// in-memory file for code that reads files by name.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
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

// A file that lives in memory (no disk traffic per input), opened by its /proc path like
// any other file. One per process and purpose; Write replaces its contents.
class CMemoryFile
{
public:
    explicit CMemoryFile(const char* name) : fd(::memfd_create(name, 0))
    {
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    void Write(const void* data, std::size_t size)
    {
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
            std::abort();
    }
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    const std::string& Path() const { return path; }
    // Makes `link` (whose folder is created) a symbolic link to this file, for readers that
    // look at the name; true when it was made.
    bool LinkAs(const char* link) const
    {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(link).parent_path(), ignored);
        ::unlink(link);
        return ::symlink(path.c_str(), link) == 0;
    }

private:
    int fd;
    std::string path;
};

}  // namespace fuzzsupport
