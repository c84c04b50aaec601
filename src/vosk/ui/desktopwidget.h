#pragma once
// vosk::ui::CDesktopWidget: the one root of the widget tree. Every top-level widget of
// engine and game is made with the desktop as its parent, and the UI task hands every ui
// event to the desktop's HandleEvent. On top of the routing of CWidget the desktop gives
// mouse events to the mouse capture list first, passes keyboard events to the keyboard
// receiver (never down the tree), records held keys for the UI task's key repeat, moves the
// focus on a press of the first button, and keeps its children inside its rectangle while
// that is switched on.
//
// Its rectangle is the window's client area in screen space (the UI task sets the size)
// and the world rectangle (-10240, -7680, 20480, 15360) in world space, where it keeps its
// size. Made on first use; lives until it is deleted (the UI task's Stop), taking the whole
// tree with it. Main thread only.

#include <memory>

#include "vosk/designpatterns/singleton.h"
#include "vosk/ui/widget.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {

class CDesktopWidget : public CWidget, public CStaticSingleton<CDesktopWidget>
{
public:
    // The desktop's rectangle in world space.
    static CRect<int> GetWorldRect() { return CRect<int>(-10240, -7680, 20480, 15360); }

    // Held keys for the UI task's key repeat.
    class CKeyRepeat
    {
    public:
        enum
        {
            kKeyCount = 324  // SDL 1.2 key codes 0 to 322, and 323 for no key
        };

        struct CKeyEntry
        {
            int downTime;  // the repeat timer's ms when the key went down
            int character;  // low byte of the typed character
        };

        CKeyRepeat();

        // Codes outside 0 to 323 are not recorded; a key already held gets a new time.
        void KeyDown(int key, int character);
        // Nothing for a key that is not held.
        void KeyUp(int key);
        // One update of the UI task: when keys are held and more than the repeat interval
        // has passed since the last repeat pass, this is a repeat pass: every key held for
        // more than the repeat delay, in ascending key order, sends one key-down event
        // straight to the keyboard receiver; the pass ends early when a receiver deletes the
        // owning desktop (and this with it). Answers the number of repeats sent.
        int RunRepeatPass();

        const CKeyEntry* GetEntry(int key) const;
        int GetHeldKeys() const { return heldKeys; }

        std::unique_ptr<CKeyEntry> keys[kKeyCount];
        CTimer repeatTimer;
        int lastRepeat;
        int repeatInterval;
        int repeatDelay;
        int heldKeys;
        bool keepChildrenInside;
        CWidget* owner = nullptr;  // the desktop that holds this; watched during a repeat pass
    };

    static CDesktopWidget* GetSingleton();
    ~CDesktopWidget() override;

    void HandleEvent(const IEvent& event) override;
    // Applied only in screen space.
    void Resize(const Point& size) override;
    void ResizeWH(int w, int h) override;
    // With keep children inside on: moved (never resized) to lie inside the desktop; a
    // child larger than the desktop ends flush with its right or bottom edge.
    CRect<int> ClampChildRect(const CRect<int>& rect) const override;

    void SetKeepChildrenInside(bool keep);
    bool GetKeepChildrenInside() const;
    CKeyRepeat* GetKeyRepeat() const { return keyRepeat.get(); }

private:
    friend class CStaticSingleton<CDesktopWidget>;
    CDesktopWidget();

    std::unique_ptr<CKeyRepeat> keyRepeat;
};

}  // namespace ui
}  // namespace vosk
