#pragma once
// Test fixture helper: SDL's video on the dummy driver with a 32-bit video surface, as the
// window task makes it, for in-process tests that run the graphics task without a window
// task. The video subsystem is shut down again when the object goes away.

#include <SDL/SDL.h>
#include <stdlib.h>

namespace testsupport {

class CSdlVideo
{
public:
    explicit CSdlVideo(int width = 640, int height = 480)
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            surface = SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE);
    }
    ~CSdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    CSdlVideo(const CSdlVideo&) = delete;
    CSdlVideo& operator=(const CSdlVideo&) = delete;

    bool IsOpen() const { return surface != nullptr; }

    SDL_Surface* surface = nullptr;
};

}  // namespace testsupport
