#pragma once
// Scheduling of background threads: a thread whose work can wait a little (a network
// transfer, say) steps back behind the threads that draw the frames.
//
// On Linux it joins the batch scheduling class (SCHED_BATCH) and takes a nice value ten
// steps above its starter's (19 at most). Its wake-ups then never take the processor from a
// running thread (a transfer waking for every packet that comes does not cut into a frame),
// and an ordinary thread beside it gets about nine times its share of a processor. While
// ordinary threads keep every processor busy it still gets that share, about a tenth of a
// processor, so a login beside a long build is slowed, never starved. (The idle class steps
// back further, but its share on a busy processor is about 0.3 %: a login then took tens of
// seconds.) On a machine with an idle processor it runs as fast as before. Any thread may
// lower itself so without privileges; the change is for the calling thread alone.

#include <string>

namespace platform {

// Moves the calling thread into the background class and yields the processor to whatever
// ordinary thread waits for it. False, with the system's reason in `error`, when that is
// refused: the thread then runs on as it was.
bool MoveCallingThreadToBackground(std::string& error);

}  // namespace platform
