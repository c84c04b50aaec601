// Fuzzes a script file run through ExecuteFile on a console with recording commands and
// bound variables. The input is written to an in-memory file (no disk traffic per input)
// that ExecuteFile opens by its /proc path like any other script.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_fixture.h"
#include "fuzz_support.h"

namespace {

int ScriptFile()
{
    static const int fd = ::memfd_create("pindle_fuzz_script", 0);
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const int fd = ScriptFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    fuzzsupport::CFuzzConsole fixture;
    FUZZ_CHECK(fixture.console.ExecuteFile("/proc/self/fd/" + std::to_string(fd)).empty());
    return 0;
}
