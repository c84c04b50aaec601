#pragma once
// Listener interfaces of the event bridge: window, keyboard and mouse listeners and the
// hardware cursor. A listener registers itself with vosk::CEventBridge; the destructor of
// each interface takes it off the bridge again, so the bridge never keeps a dead listener.
// Mouse positions are internal pixels of the 1024 x 768 drawing space; mouse buttons are
// bit values (see EMouseButton). Keys are SDL 1.2 key symbols.
// Main thread only.

#include <string>

namespace vosk {

// Button bits of OnMouseButtonDown / OnMouseButtonUp.
enum EMouseButton
{
    MOUSE_BUTTON_LEFT = 1,
    MOUSE_BUTTON_MIDDLE = 2,
    MOUSE_BUTTON_RIGHT = 4,
    MOUSE_BUTTON_WHEEL_UP = 8,
    MOUSE_BUTTON_WHEEL_DOWN = 16
};

class IWindowListener
{
public:
    virtual ~IWindowListener();  // RemoveWindowListener(this)

    virtual void OnResize(int width, int height) = 0;
    // The window gained (true) or lost (false) the input focus.
    virtual void OnFocus(bool gained) = 0;
    virtual void OnFileDropped(const std::string& path);
};

class IKeyboardListener
{
public:
    IKeyboardListener() : unicode(0) {}
    virtual ~IKeyboardListener();  // RemoveKeyboardListener(this)

    virtual void OnKeyDown(int key) = 0;
    virtual void OnKeyUp(int key) = 0;
    // The character of the key being reported, 0 when it has none.
    virtual void SetUnicode(char c) { unicode = c; }
    virtual char GetUnicode() const { return unicode; }

private:
    char unicode;
};

class IMouseListener
{
public:
    virtual ~IMouseListener();  // RemoveMouseListener(this)

    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseRelativeMove(int dx, int dy);
    virtual void OnMouseButtonDown(int buttons) = 0;
    virtual void OnMouseButtonUp(int buttons) = 0;
};

// The platform cursor, implemented by the event task.
class IMouseHardware
{
public:
    virtual ~IMouseHardware();  // clears itself from the bridge when it is the one set

    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
    virtual void SetCursor(int cursorType) = 0;
    virtual void GrabInput(bool grab) = 0;
};

}  // namespace vosk
