/*
 * Supplies engine milliseconds through a replaceable source object, whose default starts SDL and
 * then returns its tick counter.
 */
#include "vosk/utils/timer/globaltime.h"

#include <SDL/SDL.h>

#include <new>

#include "vosk/tasks/log.h"

namespace vosk {

namespace {

bool StartPlatformTicks()
{
    // SDL 1.2 counts from SDL_Init; a later SDL_Init or SDL_Quit leaves the counter running.
    if (SDL_Init(SDL_INIT_NOPARACHUTE) == 0)
        return true;
    CLog::GetSingleton()->Error() << "SDL_Init failed, the tick counter may be wrong: "
                                  << SDL_GetError() << std::endl;
    return false;
}

}  // namespace

std::uint32_t CGlobalTimerImplTimeH::GetTicks()
{
    // The static initialiser runs once, on the first reading, so a failed start is logged once and
    // not retried.
    static const bool started = StartPlatformTicks();
    (void)started;
    return SDL_GetTicks();
}

CSmartPtr<IGlobalTimerImpl> globalTimeSource(new (std::nothrow) CGlobalTimerImplTimeH);

std::uint32_t GetGlobalTime()
{
    IGlobalTimerImpl* source = globalTimeSource.Get();
    return source ? source->GetTicks() : 0;
}

}  // namespace vosk
