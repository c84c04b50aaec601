// Loaded into the game's executable with LD_PRELOAD by the idle check: notes the time of
// every frame the program presents (its call of SDL_UpdateRect, SDL_UpdateRects or SDL_Flip;
// SDL's own calls of these inside such a call are not counted again) and writes them, one
// line of microseconds since the epoch each (bash's EPOCHREALTIME gives the check the same
// clock), to the file named by PINDLE_FRAME_TIMES when the program ends. Nothing is written
// during the run, so the notes cost the program next to nothing.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kMaxFrames = 1 << 20 };
static long long frames[kMaxFrames];
static size_t frameCount;
static int depth;  // calls of the functions below under way

static void Enter(void)
{
    struct timespec now;
    if (depth++ == 0 && frameCount < kMaxFrames && clock_gettime(CLOCK_REALTIME, &now) == 0)
        frames[frameCount++] = (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    static void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    if (!real)
        *(void**)&real = Real("SDL_UpdateRect");
    Enter();
    real(screen, x, y, w, h);
    --depth;
}

void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects)
{
    static void (*real)(SDL_Surface*, int, SDL_Rect*);
    if (!real)
        *(void**)&real = Real("SDL_UpdateRects");
    Enter();
    real(screen, count, rects);
    --depth;
}

int SDL_Flip(SDL_Surface* screen)
{
    static int (*real)(SDL_Surface*);
    if (!real)
        *(void**)&real = Real("SDL_Flip");
    Enter();
    const int result = real(screen);
    --depth;
    return result;
}

__attribute__((destructor)) static void WriteFrameTimes(void)
{
    const char* name = getenv("PINDLE_FRAME_TIMES");
    if (!name)
        return;
    FILE* out = fopen(name, "w");
    if (!out)
        return;
    for (size_t i = 0; i < frameCount; ++i)
        fprintf(out, "%lld\n", frames[i]);
    fclose(out);
}
