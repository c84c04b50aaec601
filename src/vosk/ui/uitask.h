#pragma once
// vosk::CUiTask (task maker "ui"): connects the widget library to the engine's input. It
// listens to the event bridge for keys, pointer events and window changes, turns them into
// ui events and hands them to the desktop widget:
//   pointer move      type 1 at the new position with the held buttons
//   button press      type 4 with the pressed button's bit (then the bit is held)
//   button release    type 5 with the released button's bit (then the bit is let go)
//   key press         type 6 with the key and the character the bridge gave with it
//   key release       type 7 likewise
// Each update repeats the held keys for the keyboard receiver (the desktop's key repeat
// record: after 650 ms, then once per pass more than 25 ms apart).
//
// It also takes part in the keyboard device's dispatch as a listener for all keys at
// priority 5: while a widget holds the keyboard it consumes every key that has bindings,
// before the bindings of priority 5 and more run; those below 5 still run.
//
// Its one command, "PasteText()", types the clipboard's printable text as key presses.
//
// Init registers with the bridge and the keyboard device and sizes the desktop to the
// internal screen (1024 x 768, kept on window resizes). Stop deletes the desktop with the
// whole widget tree and leaves the bridge and the keyboard device, so a stopped task feeds
// nothing and makes no new desktop; the destructor leaves them too. Main thread only.

#include "vosk/gfx/eventlisteners.h"
#include "vosk/input/keyevent.h"
#include "vosk/tasks/task.h"
#include "vosk/ui/event.h"

namespace vosk {

// The pointer as widgets see it: held buttons and the last two positions from the task.
class CVoskToUiMouse : public ui::IMouse
{
public:
    math::CVector2<int> GetPosition() override { return math::CVector2<int>(x, y); }
    // Previous minus current: the step back to the previous position.
    math::CVector2<int> GetMovement() override { return math::CVector2<int>(previousX - x, previousY - y); }
    int GetButtons() override { return buttons; }
    // Handed to the event bridge's mouse hardware.
    void HideCursor() override;
    void ShowCursor() override;
    void SetCursor(int type) override;

    int buttons = 0;
    int x = 0, y = 0;
    int previousX = 0, previousY = 0;
};

class CVoskToUiKeyboard : public ui::IKeyboard
{
public:
    void KeyDown(int) override {}
    void KeyUp(int) override {}
};

namespace impl {

// The keyboard-listener part of the UI task under names of its own: the key-event part
// (IKeyEvent) has operations of the same names, and one function must not serve both, or
// the keyboard device's dispatch would hand bound keys to the widgets a second time.
class CUiKeyboardListener : public IKeyboardListener
{
public:
    void OnKeyDown(int key) final { OnBridgeKeyDown(key); }
    void OnKeyUp(int key) final { OnBridgeKeyUp(key); }

protected:
    virtual void OnBridgeKeyDown(int key) = 0;
    virtual void OnBridgeKeyUp(int key) = 0;
};

}  // namespace impl

class CUiTask : public CTask,
                public impl::CUiKeyboardListener,
                public IMouseListener,
                public IWindowListener,
                public IKeyEvent
{
public:
    static constexpr int kKeyListenerPriority = 5;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    CUiTask();
    ~CUiTask() override;

    bool Init() override;
    // Key repeat.
    void Update() override;
    void Stop() override;
    // "PasteText()" types the clipboard's text into the focused widget as key presses
    // (vosk/ui/pastetext.h); any other line is not the task's.
    bool ExecuteCommand(const std::string& line) override;

    // Pointer (the bridge).
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    // Window (the bridge): the desktop keeps its size.
    void OnResize(int width, int height) override;
    void OnFocus(bool gained) override;

    // Key event (the keyboard device): takes part in presses and releases, does nothing
    // itself, and consumes the key while a widget holds the keyboard.
    void OnKey(int key) override;
    bool IsDownEvent() const override { return true; }
    bool IsUpEvent() const override { return true; }
    bool IsBlocking() const override;

    CVoskToUiMouse* GetMouse() const { return mouse; }
    CVoskToUiKeyboard* GetKeyboard() const { return keyboard; }

protected:
    // Keys (the bridge).
    void OnBridgeKeyDown(int key) override;
    void OnBridgeKeyUp(int key) override;

private:
    void Unregister();

    CVoskToUiMouse* mouse;
    CVoskToUiKeyboard* keyboard;
};

}  // namespace vosk
