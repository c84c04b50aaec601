#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>

namespace platform {

bool MoveCallingThreadToBackground(std::string& error)
{
    const sched_param parameters{};
    const int refused = ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &parameters);
    if (refused == 0) {
        // A thread just started may have taken the processor from the frame thread as an
        // ordinary one; the change alone would not hand it back before the thread sleeps.
        ::sched_yield();
        return true;
    }
    error = std::string("the idle scheduling class was refused: ") + std::strerror(refused);
    return false;
}

}  // namespace platform
