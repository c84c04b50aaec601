#pragma once
// SDL's X11 connection: the window information when SDL draws on X11, and SDL's display
// lock held for a scope. For the platform layer's own Xlib calls. Main thread only.

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>

namespace platform {

// SDL's window information, when SDL draws on X11.
inline bool GetX11Info(SDL_SysWMinfo& info)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_VERSION(&info.version);
    return SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display;
}

// Holds SDL's display lock for a scope.
class CDisplayLock
{
public:
    explicit CDisplayLock(const SDL_SysWMinfo& info) : unlock(info.info.x11.unlock_func)
    {
        if (info.info.x11.lock_func)
            info.info.x11.lock_func();
    }
    ~CDisplayLock()
    {
        if (unlock)
            unlock();
    }
    CDisplayLock(const CDisplayLock&) = delete;
    CDisplayLock& operator=(const CDisplayLock&) = delete;

private:
    void (*unlock)(void);
};

}  // namespace platform
