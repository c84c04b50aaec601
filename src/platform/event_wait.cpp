#include "platform/event_wait.h"

#include <SDL/SDL.h>
#include <poll.h>

#include <algorithm>

#include "platform/x11_display.h"

namespace platform {

namespace {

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

}  // namespace

bool WaitForEvents(unsigned int ms)
{
    const Uint32 start = SDL_GetTicks();
    const int connection = X11Connection();
    for (;;) {
        // Pumping empties Xlib's queue into SDL's: what arrives later wakes the poll.
        if (EventQueued())
            return true;
        const Uint32 waited = SDL_GetTicks() - start;
        if (waited >= ms)
            return false;
        const Uint32 left = ms - waited;
        if (connection >= 0) {
            // A signal (SIGTERM becomes SDL's quit event) ends the poll early, too.
            pollfd x11 = {connection, POLLIN, 0};
            poll(&x11, 1, int(left));
        } else {
            SDL_Delay(std::min<Uint32>(left, kEventWaitSlice));
        }
    }
}

}  // namespace platform
