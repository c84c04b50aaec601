#pragma once
// The widget library's input events. The UI task turns the engine's mouse and keyboard
// input into these and hands them to the desktop widget; the routing (eventbase.h, widget.h)
// makes mouse-over, mouse-out and focus events of its own for direct delivery.
//
// Type numbers (vosk::ui::IEvent::event_type):
//   1 mouse move, 2 mouse out, 3 mouse over, 4 button down, 5 button up  (CMouseEvent)
//   6 key down (also each repeat of a held key), 7 key up                (CKeyboardEvent)
//   8 focus gained (also a request for focus at a point), 9 focus lost  (CFocusEvent)
// Mouse buttons travel as bits: 1 left, 2 middle, 4 right, 8 wheel up, 16 wheel down.
// Plain values; main thread only.

#include "vosk/utils/math/vector2.h"

namespace vosk {
namespace ui {

// How widgets see the pointer: the UI task's mouse adapter.
class IMouse
{
public:
    virtual ~IMouse() = default;
    virtual math::CVector2<int> GetPosition() = 0;
    // The step back to the previous position.
    virtual math::CVector2<int> GetMovement() = 0;
    virtual int GetButtons() = 0;
    virtual void HideCursor() = 0;
    virtual void ShowCursor() = 0;
    virtual void SetCursor(int type) = 0;
};

// What widgets get of the keyboard besides key events: the UI task's keyboard adapter.
class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    virtual void KeyDown(int key) = 0;
    virtual void KeyUp(int key) = 0;
};

class IEvent
{
public:
    enum event_type
    {
        event_mouse_move = 1,
        event_mouse_out = 2,
        event_mouse_over = 3,
        event_mouse_button_down = 4,
        event_mouse_button_up = 5,
        event_key_down = 6,
        event_key_up = 7,
        event_focus_gained = 8,
        event_focus_lost = 9
    };

    explicit IEvent(int type) : type(type) {}
    virtual ~IEvent() = default;

    int GetType() const { return type; }

    int type;
};

class CMouseEvent : public IEvent
{
public:
    // x, y: the pointer in pixels of the internal screen; buttons: the pressed or released
    // button's bit, or the held buttons of a move; mouse: the adapter (may be null).
    CMouseEvent(int type, int x, int y, int buttons, IMouse* mouse)
        : IEvent(type), x(x), y(y), buttons(buttons), mouse(mouse)
    {
    }
    // A copy of the other event's fields under a new type; all zero for none.
    CMouseEvent(int type, const CMouseEvent* other)
        : IEvent(type),
          x(other ? other->x : 0),
          y(other ? other->y : 0),
          buttons(other ? other->buttons : 0),
          mouse(other ? other->mouse : nullptr)
    {
    }

    // The position in widget coordinates: as delivered in screen space, else through the
    // current camera's ScreenToWorld.
    math::CVector2<int> GetPosition() const;
    int GetButtons() const { return buttons; }
    IMouse* GetMouse() const { return mouse; }

    int x, y;
    int buttons;
    IMouse* mouse;
};

class CKeyboardEvent : public IEvent
{
public:
    // key: the SDL 1.2 key code; character: the typed character (widgets use its low byte).
    CKeyboardEvent(int type, int key, int character) : IEvent(type), key(key), character(character) {}

    int GetKey() const { return key; }
    int GetCharacter() const { return character; }

    int key;
    int character;
};

class CFocusEvent : public IEvent
{
public:
    // A focus event without a point: (0, 0).
    explicit CFocusEvent(int type, int x = 0, int y = 0) : IEvent(type), handled(false), x(x), y(y) {}

    // Same mapping as CMouseEvent::GetPosition.
    math::CVector2<int> GetPosition() const;

    // A request is marked handled by the routing that gave the focus away; the routing sees
    // the request as const.
    bool IsHandled() const { return handled; }
    void SetHandled() const { handled = true; }

    mutable bool handled;
    int x, y;
};

}  // namespace ui
}  // namespace vosk
