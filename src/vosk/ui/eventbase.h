#pragma once
// vosk::ui::IEventBase, the receiver of widget events, and the widget library's global
// input state: the hovered widget, the focused widget with the keyboard receiver, the mouse
// capture list and the screen-space flag.
//
// Keyboard events never go down the widget tree: the desktop hands them to the keyboard
// receiver, which is set together with the focused widget. Objects in the mouse capture
// list (dragged buttons, sliders, resizing windows) get every mouse event before it is
// routed, wherever the pointer is. A destroyed receiver leaves the capture list and stops
// being the keyboard receiver by itself.
//
// All of it is global to the widget library and main thread only.

#include "vosk/ui/event.h"

namespace vosk {
namespace ui {

class CWidget;

class IEventBase
{
public:
    IEventBase() = default;
    IEventBase(const IEventBase&) = delete;
    IEventBase& operator=(const IEventBase&) = delete;
    // Leaves the mouse capture list and gives up the keyboard.
    virtual ~IEventBase();

    virtual void HandleEvent(const IEvent& event) = 0;
    virtual void OnMouseEvent(const CMouseEvent& event);
    virtual void OnKeyboardEvent(const CKeyboardEvent& event);
    virtual void OnFocusEvent(const CFocusEvent& event);
};

// The widget that last got a routed mouse event (null at start).
CWidget* GetHoveredWidget();
void SetHoveredWidget(CWidget* widget);

// The widget holding the keyboard focus; setting it makes it the keyboard receiver too.
CWidget* GetFocusedWidget();
void SetFocusedWidget(CWidget* widget);

// Sets only the keyboard receiver.
void SetKeyboardReceiver(IEventBase* receiver);
IEventBase* GetKeyboardReceiver();
// True when the object is the receiver; with null: true when no object has the keyboard.
bool IsKeyboardReceiver(const IEventBase* object);
// The receiver becomes null when it is the object.
void ReleaseKeyboardReceiver(const IEventBase* object);
// The receiver's OnKeyboardEvent, when there is one.
void SendToKeyboardReceiver(const CKeyboardEvent& event);

// Appends the object unless it is listed already.
void CaptureMouse(IEventBase* object);
void ReleaseMouse(const IEventBase* object);
bool IsMouseCaptured(const IEventBase* object);
// Every captured object's OnMouseEvent, in list order. The walk goes over the list as it
// was when the event came: an object released (or destroyed) by an earlier call is
// skipped, one captured during the walk waits for the next event, and the walk ends when
// the list has become empty.
void SendToMouseCapture(const CMouseEvent& event);

// Screen space (the default): widget rectangles and pointer positions are pixels of the
// internal screen. Switching it off makes the desktop cover the world around the origin,
// (-10240, -7680, 20480, 15360), and maps pointer positions through the current camera.
// Switching it back on changes nothing else.
bool IsScreenSpace();
void SetScreenSpace(bool screenSpace);

}  // namespace ui
}  // namespace vosk
