#pragma once
// vosk::CGlobalAppTimer: the application timer, a timer on the global time that stands
// still while the program's window has no input focus. It learns of focus changes as a
// window listener of the event bridge. Game objects that should stop with the window
// measure against it: vosk::CTimer(vosk::CGlobalAppTimer::GetSingleton()).
// Created on first use, deleted at exit; its children then move to the global time.
// Main thread only.

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {

class CGlobalAppTimer : public CSingleton<CGlobalAppTimer>, public CTimer
{
public:
    class CGlobalAppFocusHandler : public IWindowListener
    {
    public:
        explicit CGlobalAppFocusHandler(CGlobalAppTimer* timer) : focus(true), timer(timer) {}

        void OnResize(int, int) override {}
        // Pauses the application timer on a loss, resumes it on a gain.
        void OnFocus(bool gained) override;
        bool HasFocus() const { return focus; }

    private:
        bool focus;
        CGlobalAppTimer* timer;
    };

    ~CGlobalAppTimer() override;

    bool HasFocus() const { return focusHandler && focusHandler->HasFocus(); }

private:
    friend class CSingleton<CGlobalAppTimer>;
    CGlobalAppTimer();
    CGlobalAppTimer(const CGlobalAppTimer&) = delete;
    CGlobalAppTimer& operator=(const CGlobalAppTimer&) = delete;

    CGlobalAppFocusHandler* focusHandler;
};

}  // namespace vosk
