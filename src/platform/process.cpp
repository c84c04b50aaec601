#include "platform/process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            std::string::size_type digit = line.find_first_of("0123456789");
            return digit != std::string::npos && std::strtol(line.c_str() + digit, nullptr, 10) != 0;
        }
    }
    return false;
}

bool BreakIntoDebugger()
{
    if (!IsDebuggerAttached())
        return false;
    std::raise(SIGTRAP);
    return true;
}

void EndProcessNow() { std::abort(); }

bool IsInteractiveTerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1; }

}  // namespace platform
