#pragma once
// vosk::CTaskEventD3D (task maker "event" of the task library "d3d"): once per update it
// empties SDL's event queue and turns each event into one call on the event bridge:
// focus changes, keys (with their character when it is 1 to 127), mouse motion mapped
// to internal pixels, buttons as the bits 1 left, 2 middle, 4 right, 8 wheel up, 16 wheel
// down, the window's size, files dropped on the window; SDL_QUIT asks the kernel to quit,
// and so does a window lost to the window system (destroyed from outside, or the connection
// to the X server broken: see platform::WatchForWindowLoss), with one line.
// Requests for the text this program put on the X11 clipboard are answered here.
// While it runs it is the bridge's mouse hardware: it shows and hides SDL's cursor, grabs
// the input and sets the built-in cursors (vosk/gfx/cursors.h).
// While it runs, the kernel rests between passes in an SDL event wait, which ends as soon as
// an event arrives; a pass that handled events has the next pass follow at once.
//
// The window's focus is believed to be there at start and changes on SDL's focus events;
// after a loss each update asks SDL whether it came back without one. A window size
// outside 1 to 8192 pixels is dropped with one line. Main thread only.

#include <SDL/SDL.h>

#include "vosk/gfx/eventlisteners.h"
#include "vosk/tasks/task.h"

namespace platform {
class CFileDropReceiver;
}

namespace vosk {

class CEventBridge;

class CTaskEventD3D : public CTask, public IMouseHardware
{
public:
    CTaskEventD3D();
    ~CTaskEventD3D() override;

    // Becomes the bridge's mouse hardware; turns SDL's key characters on. True.
    bool Init() override;
    void Update() override;
    // The bridge's mouse hardware becomes none.
    void Stop() override;

    // IMouseHardware.
    void ShowCursor() override;
    void HideCursor() override;
    void SetCursor(int cursorType) override;
    void GrabInput(bool grab) override;

    int GetCursorType() const { return cursorType; }
    bool HasFocus() const { return hasFocus; }
    // How many SDL cursors this task has made.
    int GetCursorsMade() const { return cursorsMade; }

private:
    // One SDL event to the bridge.
    void HandleEvent(const SDL_Event& event);

    int cursorType;
    SDL_Cursor* cursor;
    SDL_Event event;
    CEventBridge* bridge;
    bool hasFocus;
    int cursorsMade;
    platform::CFileDropReceiver* drops;
    bool lossReported;
};

// The bridge's button bit of an SDL button number (1 left ... 5 wheel down), 0 for others.
int MouseButtonBit(int sdlButton);

}  // namespace vosk
