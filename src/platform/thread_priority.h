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
//
// The frame thread, for its part, asks for long turns: a frame once begun runs to its end.

#include <string>

namespace platform {

// Moves the calling thread into the background class and yields the processor to whatever
// ordinary thread waits for it. False, with the system's reason in `error`, when that is
// refused: the thread then runs on as it was.
bool MoveCallingThreadToBackground(std::string& error);

// The turn the frame thread asks for: a frame's work on a slow machine fits in it, with half
// a frame (16.7 ms) to spare.
const unsigned int kFrameTurnMicroseconds = 8000;

// Asks that the calling thread, once it runs, keep its processor for up to `microseconds`
// before a thread that waits for it takes it at a scheduler tick. Linux (6.12 on) otherwise
// ends a turn after about 3 ms and hands the processor to the thread it owes the most time:
// while the online client was busy, a transfer woken by a packet during a frame got in at the
// frame's middle on most frames. Its weight is unchanged (so is its share of a busy
// processor), and a waking thread with the stronger claim still takes the processor as
// before. The thread keeps its class and nice value, and threads it starts afterwards inherit
// the turn. Earlier kernels take the request and keep their own turns. False, with the
// system's reason in `error`, when it is refused.
bool AskForLongTurns(unsigned int microseconds, std::string& error);

}  // namespace platform
