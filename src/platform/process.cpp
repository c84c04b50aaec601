/*
 * Wraps the POSIX and Linux calls behind the process services: debugger detection through /proc,
 * termination signals, the folder lock, process lookup and program launch. The signal handler only
 * raises a flag, which the main loop later collects and clears. The folder lock lives in one open
 * descriptor kept for the whole run, so a later call either confirms it or swaps it for another
 * folder. Checks that cannot reach an answer mostly fall on the permissive side and return true.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace platform {

bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line reads "TracerPid:" followed by the tracer's process id, where 0 means none.
        // "TracerPid: 412" gives true, "TracerPid: 0" gives false, and so does an unreadable
        // status file.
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

namespace {

// This type can be written whole from a signal handler. It is a flag and not a count, so two
// signals before the next take make one request.
volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void OnTerminationSignal(int) { terminationRequested = 1; }

}  // namespace

void CatchTerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in poll or a sleep returns early and the loop sees the request.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

namespace {

// The lock lasts as long as the descriptor stays open. Device and inode identify the folder
// itself, so two spellings of one path are recognised as the same folder.
struct SHeldFolder
{
    std::mutex lock;
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

SHeldFolder& HeldFolder()
{
    static SHeldFolder* held = new SHeldFolder;  // kept for logs opened during exit
    return *held;
}

}  // namespace

bool HoldFolderOf(const std::string& file)
{
    const std::string::size_type slash = file.rfind('/');
    // "game.log" gives ".", "/game.log" gives "/", and "logs/game.log" gives "logs". The root
    // needs its own case because the part before its slash is empty.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    struct stat status = {};
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return true;
    }
    SHeldFolder& held = HeldFolder();
    std::lock_guard<std::mutex> guard(held.lock);
    // This test must come before flock: a lock belongs to the open file description, so a second
    // descriptor on our own folder would be refused as if another process held it.
    if (held.descriptor >= 0 && held.device == status.st_dev && held.inode == status.st_ino) {
        close(descriptor);
        return true;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(descriptor);
        // Only EWOULDBLOCK proves another holder. Other failures, such as a file system without
        // locks, count as not taken, and any earlier hold stays.
        return !taken;
    }
    // The old folder is released only once the new lock is won, so a failed switch loses nothing.
    if (held.descriptor >= 0)
        close(held.descriptor);
    held.descriptor = descriptor;
    held.device = status.st_dev;
    held.inode = status.st_ino;
    return true;
}

bool TakeTerminationRequest()
{
    if (!terminationRequested)
        return false;
    // A signal that arrives after this store raises the flag again and is reported by the next
    // call.
    terminationRequested = 0;
    return true;
}

namespace {

// The command name the system keeps for the process ("/proc/<id>/comm" without its line
// feed); false when it cannot be read.
bool ReadCommandName(const std::string& process, std::string& name)
{
    std::ifstream in("/proc/" + process + "/comm");
    return static_cast<bool>(std::getline(in, name));
}

}  // namespace

long GetProcessId() { return static_cast<long>(::getpid()); }

bool IsProcessOfThisProgram(long processId)
{
    if (processId <= 0)
        return false;
    if (processId == GetProcessId())
        return true;
    // No signal is sent: this only asks whether the id is in use.
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH)
        return false;
    std::string ours, theirs;
    // This point is also reached when kill fails with EPERM, which means that the process exists
    // under another user.
    if (!ReadCommandName("self", ours) || !ReadCommandName(std::to_string(processId), theirs))
        return true;
    return ours == theirs;
}

bool IsInteractiveTerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1; }

bool LaunchProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp finds the end of the arguments by this null. The pointers refer to the caller's
    // strings, which outlive the call.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t noSignals;
    sigset_t defaultSignals;
    sigemptyset(&noSignals);
    sigfillset(&defaultSignals);
    // A signal mask and ignored signals would otherwise pass to the child through exec.
    // Descriptors from 3 up are closed; output and error stay shared.
    bool ready = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                 ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                 ::posix_spawnattr_setsigmask(&attributes, &noSignals) == 0 &&
                 ::posix_spawnattr_setsigdefault(&attributes, &defaultSignals) == 0 &&
                 ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t child = 0;
    if (ready)
        ready = ::posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ) == 0;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (!ready)
        return false;

    // The child may run for long (a browser): wait for it beside the caller. Without a thread
    // to spare it is reaped when this process ends.
    try {
        // The thread captures the child id by value because this function returns before the wait
        // ends. EINTR only means that the wait was interrupted, so it is repeated.
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
    }
    return true;
}

}  // namespace platform
