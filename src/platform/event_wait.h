#pragma once
// Waiting for SDL 1.2's events without spinning: SDL 1.2 has no event wait with a time
// limit, so the wait takes SDL's pending events from the window system and returns as soon
// as its queue holds an event (input, window, quit) or the time is up. On X11 it sleeps in
// poll on the X server's connection; on other drivers it looks again every few
// milliseconds. Main thread only (SDL pumps events there).

namespace platform {

// The longest sleep between two looks at the queue off X11: far below one frame.
constexpr unsigned int kEventWaitSlice = 2;

// Waits up to ms milliseconds of SDL's clock for an event; returns at once for 0. The
// events stay queued for whoever polls next. True when one is queued.
bool WaitForEvents(unsigned int ms);

}  // namespace platform
