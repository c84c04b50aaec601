#include "platform/event_wait.h"

#include <SDL/SDL.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/x11_display.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

bool EventQueued()
{
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// The X server's connection, when SDL draws on X11; -1 otherwise.
int X11Connection()
{
    SDL_SysWMinfo info;
    if (!GetX11Info(info))
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

// Where SDL's ticks begin on the steady clock: a tick seen to begin (at the first look after a
// short step that found it new, so at most a step late). Later ticks begin whole milliseconds
// after it; a wait aims just past the one it wants and sleeps once. SDL's tick is whole
// milliseconds of the same monotonic clock, but its count slips by one once a second (where
// the clock's nanoseconds wrap): a wait that wakes before its tick falls back to short steps
// and learns the beginning again.
struct STickStart
{
    bool known = false;
    Uint32 tick = 0;
    Clock::time_point at;
};

STickStart& TickStart()
{
    static STickStart start;  // main thread only
    return start;
}

// The margin past the tick's expected beginning.
constexpr std::chrono::microseconds kPastTheTick(50);

}  // namespace

bool WaitForEvents(unsigned int ms)
{
    const Uint32 target = SDL_GetTicks() + ms;
    const int connection = X11Connection();
    STickStart& start = TickStart();
    bool stepping = false;  // the last sleep was a short step: a new tick seen now began within it
    Uint32 before = 0;
    for (;;) {
        // Pumping empties Xlib's queue into SDL's: what arrives later wakes the poll.
        if (EventQueued())
            return true;
        const Uint32 now = SDL_GetTicks();
        const Clock::time_point seen = Clock::now();
        if (stepping && now != before) {
            start.known = true;
            start.tick = now;
            start.at = seen;
        }
        if (std::int32_t(now - target) >= 0)
            return false;
        const Uint32 left = target - now;
        // Once the ticks' beginning is known: one sleep to just past the target tick. Else whole
        // milliseconds while more than one is left, short steps in the last one.
        std::chrono::microseconds sleep(left > 1 ? (left - 1) * 1000 : kEventWaitFineStep);
        stepping = left <= 1;
        if (start.known) {
            const Clock::time_point aim =
                start.at + std::chrono::milliseconds(std::int32_t(target - start.tick)) + kPastTheTick;
            if (aim > seen) {
                sleep = std::chrono::duration_cast<std::chrono::microseconds>(aim - seen);
                stepping = false;
                // Never more than the ticks still to go (plus the margin): a beginning learnt
                // badly cannot hold the wait past its time.
                sleep = std::min(sleep, std::chrono::microseconds(left * 1000) + kPastTheTick);
            } else {
                // Past the aim and the tick not yet there: the beginning slipped.
                sleep = std::chrono::microseconds(kEventWaitFineStep);
                stepping = true;
            }
        }
        before = now;
        if (connection >= 0) {
            // A signal (SIGTERM becomes SDL's quit event) ends the poll early, too.
            pollfd x11 = {connection, POLLIN, 0};
            timespec timeout;
            timeout.tv_sec = time_t(sleep.count() / 1000000);
            timeout.tv_nsec = long(sleep.count() % 1000000) * 1000;
            ppoll(&x11, 1, &timeout, nullptr);
        } else {
            sleep = std::min(sleep, std::chrono::microseconds(kEventWaitSlice * 1000));
            timespec pause;
            pause.tv_sec = time_t(sleep.count() / 1000000);
            pause.tv_nsec = long(sleep.count() % 1000000) * 1000;
            nanosleep(&pause, nullptr);
        }
    }
}

}  // namespace platform
