#pragma once
// Scheduling of background threads: a thread whose work can wait a little (a network
// transfer, say) steps back behind the threads that draw the frames.
//
// On Linux it joins the idle scheduling class (SCHED_IDLE). Its wake-ups then never take the
// processor from an ordinary thread (a transfer waking for every packet that comes does not
// cut into a frame), an ordinary thread that wakes beside it takes the processor at once, and
// while ordinary threads keep a processor busy it still gets a small share there, so it is
// slowed, never starved. On a machine with an idle processor it runs as fast as before. Any
// thread may lower itself so without privileges; the change is for the calling thread alone.

#include <string>

namespace platform {

// Moves the calling thread into the background class and yields the processor to whatever
// ordinary thread waits for it. False, with the system's reason in `error`, when that is
// refused: the thread then runs on as it was.
bool MoveCallingThreadToBackground(std::string& error);

}  // namespace platform
