#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// The nice value a background thread takes: ten steps above its starter's, 19 at most.
int BackgroundNiceValue(int starter)
{
    return std::min(19, starter + 10);
}

// The system's scheduling attributes, as its first version lays them out (glibc has no
// wrapper for the call that takes them).
struct SSchedulingAttributes
{
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtimeNs;
    std::uint64_t deadlineNs;
    std::uint64_t periodNs;
};

// The calling thread's nice value; false with the reason in `error`.
bool OwnNiceValue(id_t thread, int& nice, std::string& error)
{
    errno = 0;
    nice = ::getpriority(PRIO_PROCESS, thread);
    if (nice == -1 && errno != 0) {
        error = std::string("the thread's nice value could not be read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool MoveCallingThreadToBackground(std::string& error)
{
    // A new thread starts with its starter's nice value; on Linux each thread has its own.
    const id_t thread = static_cast<id_t>(::syscall(SYS_gettid));
    int starter = 0;
    if (!OwnNiceValue(thread, starter, error))
        return false;
    const sched_param parameters{};
    const int refused = ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters);
    if (refused != 0) {
        error = std::string("the batch scheduling class was refused: ") + std::strerror(refused);
        return false;
    }
    if (::setpriority(PRIO_PROCESS, thread, BackgroundNiceValue(starter)) != 0) {
        error = std::string("a higher nice value was refused: ") + std::strerror(errno);
        return false;
    }
    // A thread just started may have taken the processor from the frame thread as an
    // ordinary one; the change alone would not hand it back before the thread sleeps.
    ::sched_yield();
    return true;
}

bool AskForLongTurns(unsigned int microseconds, std::string& error)
{
#ifdef SYS_sched_setattr
    int nice = 0;
    if (!OwnNiceValue(static_cast<id_t>(::syscall(SYS_gettid)), nice, error))
        return false;
    const int policy = ::sched_getscheduler(0);
    if (policy != SCHED_OTHER && policy != SCHED_BATCH && policy != SCHED_IDLE) {
        error = policy < 0 ? std::string("the thread's class could not be read: ") + std::strerror(errno)
                           : std::string("the thread runs in a real-time class");
        return false;
    }
    // The class and nice value go back as they are; the run time asked of a time-sharing
    // class is the length of its turn.
    SSchedulingAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = static_cast<std::uint32_t>(policy);
    attributes.nice = nice;
    attributes.runtimeNs = std::uint64_t(microseconds) * 1000u;
    if (::syscall(SYS_sched_setattr, 0, &attributes, 0u) != 0) {
        error = std::string("longer turns were refused: ") + std::strerror(errno);
        return false;
    }
    return true;
#else
    (void)microseconds;
    error = "the system cannot lengthen a thread's turns";
    return false;
#endif
}

}  // namespace platform
