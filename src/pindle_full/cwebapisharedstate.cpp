/*
 * Creates, takes and releases the SDL mutex that guards the shared record; the fields may be
 * touched, and Unlock called, only after Lock has returned true.
 */
#include "pindle_full/cwebapisharedstate.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mutex.h>

#include "vosk/tasks/log.h"

namespace pindle {

// SDL_CreateMutex returns null on failure; Lock then fails each time.
CWebApiSharedState::CWebApiSharedState() : mutex(SDL_CreateMutex()) {}

CWebApiSharedState::~CWebApiSharedState()
{
    if (mutex)
        SDL_DestroyMutex(mutex);
}

bool CWebApiSharedState::Lock()
{
    if (mutex && SDL_mutexP(mutex) == 0)
        return true;
    vosk::CLog::GetSingleton()->Error() << "Thread fail: SDL_mutexP failed" << std::endl;
    return false;
}

void CWebApiSharedState::Unlock()
{
    if (!mutex || SDL_mutexV(mutex) != 0)
        vosk::CLog::GetSingleton()->Error() << "Thread fail: SDL_mutexV failed" << std::endl;
}

}  // namespace pindle
