#pragma once
// Test helpers: SDL events pushed into SDL's queue, as a player's keyboard and mouse would
// put them there, for in-process tests that run the event task.

#include <SDL/SDL.h>

#include <cstring>

namespace testsupport {

inline void PushKey(Uint8 type, int sym, Uint16 unicode)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLKey(sym);
    e.key.keysym.unicode = unicode;
    SDL_PushEvent(&e);
}

inline void PushMotion(int x, int y, int dx, int dy)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    e.motion.xrel = Sint16(dx);
    e.motion.yrel = Sint16(dy);
    SDL_PushEvent(&e);
}

// type: SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP; button: SDL's number (1 left ... 5).
inline void PushButton(Uint8 type, int button)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = Uint8(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

}  // namespace testsupport
