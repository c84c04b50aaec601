/*
 * Turns window focus events into pauses and resumes of the application timer, through a listener
 * that the timer creates, registers and deletes.
 */
#include "vosk/utils/timer/globalapptimer.h"

#include <new>

#include "vosk/gfx/eventbridge.h"

namespace vosk {

void CGlobalAppTimer::CGlobalAppFocusHandler::OnFocus(bool gained)
{
    focus = gained;
    if (gained)
        timer->Resume();
    else
        timer->Pause();
}

CGlobalAppTimer::CGlobalAppTimer() : focusHandler(new (std::nothrow) CGlobalAppFocusHandler(this))
{
    // Without a handler the timer still works, but runs on regardless of focus.
    if (focusHandler)
        CEventBridge::GetSingleton()->AddWindowListener(focusHandler);
}

CGlobalAppTimer::~CGlobalAppTimer()
{
    delete focusHandler;  // leaves the bridge
    focusHandler = nullptr;
}

}  // namespace vosk
