#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The nice value a background thread takes: ten steps above its starter's, 19 at most.
int BackgroundNiceValue(int starter)
{
    return std::min(19, starter + 10);
}

}  // namespace

bool MoveCallingThreadToBackground(std::string& error)
{
    // A new thread starts with its starter's nice value; on Linux each thread has its own.
    const id_t thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int starter = ::getpriority(PRIO_PROCESS, thread);
    if (starter == -1 && errno != 0) {
        error = std::string("the thread's nice value could not be read: ") + std::strerror(errno);
        return false;
    }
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

}  // namespace platform
