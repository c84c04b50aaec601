#pragma once
// Waiting for SDL 1.2's events without spinning: SDL 1.2 has no event wait with a time
// limit, so the wait takes SDL's pending events from the window system and returns as soon
// as its queue holds an event (input, window, quit) or the time is up. On X11 it sleeps in
// poll on the X server's connection; on other drivers it looks again every few
// milliseconds. Main thread only (SDL pumps events there).
//
// The time is up when SDL's millisecond clock reaches the tick it aimed at, not a whole
// millisecond or more later: the wait sleeps to just past the moment that tick begins, known
// from a tick seen to begin before (the first waits find it in short steps through their last
// millisecond). A caller that paces itself by whole ticks (a frame every 16 ms) thus wakes in
// the tick it asked for, so a late wake-up does not push every later one back by a tick.

namespace platform {

// The longest sleep between two looks at the queue off X11: far below one frame.
constexpr unsigned int kEventWaitSlice = 2;
// The short steps that find where a tick begins, in microseconds.
constexpr unsigned int kEventWaitFineStep = 200;

// Waits until SDL's clock reaches ms ticks after its reading at the call, or an event is
// queued; returns at once for 0. The events stay queued for whoever polls next. True when
// one is queued.
bool WaitForEvents(unsigned int ms);

}  // namespace platform
