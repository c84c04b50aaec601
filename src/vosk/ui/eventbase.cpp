/*
 * Holds the widget library's shared input state in file-level variables and delivers events to the
 * objects registered there. Keyboard events go to one receiver, while mouse events go to each
 * object in the capture list. The same screen-space flag decides how mouse and focus events report
 * their position. Destroying a receiver removes it from both delivery routes, so neither keeps a
 * dangling pointer.
 */
#include "vosk/ui/eventbase.h"

#include <algorithm>
#include <vector>

#include "vosk/gfx/camera.h"
#include "vosk/ui/desktopwidget.h"

namespace vosk {
namespace ui {

namespace {

CWidget* hoveredWidget = nullptr;
CWidget* focusedWidget = nullptr;
IEventBase* keyboardReceiver = nullptr;
bool screenSpace = true;

std::vector<IEventBase*>& CaptureList()
{
    static std::vector<IEventBase*>* list = new std::vector<IEventBase*>;  // outlives every receiver
    return *list;
}

math::CVector2<int> ToUiCoordinates(int x, int y)
{
    if (screenSpace)
        return math::CVector2<int>(x, y);
    // The mapping runs at each call, not when the event is created, so one event can give
    // different positions if the flag or camera changes in between. World space needs a current
    // camera here.
    return GetCamera()->ScreenToWorld(math::CVector2<int>(x, y));
}

}  // namespace

math::CVector2<int> CMouseEvent::GetPosition() const
{
    return ToUiCoordinates(x, y);
}

math::CVector2<int> CFocusEvent::GetPosition() const
{
    return ToUiCoordinates(x, y);
}

IEventBase::~IEventBase()
{
    ReleaseMouse(this);
    ReleaseKeyboardReceiver(this);
}

void IEventBase::OnMouseEvent(const CMouseEvent&) {}
void IEventBase::OnKeyboardEvent(const CKeyboardEvent&) {}
void IEventBase::OnFocusEvent(const CFocusEvent&) {}

CWidget* GetHoveredWidget()
{
    return hoveredWidget;
}

void SetHoveredWidget(CWidget* widget)
{
    hoveredWidget = widget;
}

CWidget* GetFocusedWidget()
{
    return focusedWidget;
}

void SetFocusedWidget(CWidget* widget)
{
    focusedWidget = widget;
    // This replaces a receiver set earlier through SetKeyboardReceiver, so a separate receiver
    // must be set after the focus. Null clears both.
    keyboardReceiver = widget;
}

void SetKeyboardReceiver(IEventBase* receiver)
{
    keyboardReceiver = receiver;
}

IEventBase* GetKeyboardReceiver()
{
    return keyboardReceiver;
}

bool IsKeyboardReceiver(const IEventBase* object)
{
    return keyboardReceiver == object;
}

void ReleaseKeyboardReceiver(const IEventBase* object)
{
    // The focused widget stays as it is, so a widget can hold the focus while no object receives
    // keys.
    if (keyboardReceiver == object)
        keyboardReceiver = nullptr;
}

void SendToKeyboardReceiver(const CKeyboardEvent& event)
{
    if (keyboardReceiver)
        keyboardReceiver->OnKeyboardEvent(event);
}

void CaptureMouse(IEventBase* object)
{
    std::vector<IEventBase*>& list = CaptureList();
    // A second entry would deliver each event twice and survive ReleaseMouse, which erases one
    // entry.
    if (object && std::find(list.begin(), list.end(), object) == list.end())
        list.push_back(object);
}

void ReleaseMouse(const IEventBase* object)
{
    std::vector<IEventBase*>& list = CaptureList();
    std::vector<IEventBase*>::iterator found = std::find(list.begin(), list.end(), object);
    if (found != list.end())
        list.erase(found);
}

bool IsMouseCaptured(const IEventBase* object)
{
    const std::vector<IEventBase*>& list = CaptureList();
    return object && std::find(list.begin(), list.end(), object) != list.end();
}

void SendToMouseCapture(const CMouseEvent& event)
{
    std::vector<IEventBase*>& list = CaptureList();
    if (list.empty())
        return;
    // A call may release or delete any entry: walk a copy and ask the list before each call.
    const std::vector<IEventBase*> snapshot = list;
    for (IEventBase* entry : snapshot) {
        if (list.empty())
            return;
        // With A and B captured, if A's handler releases B, B is still in the snapshot but fails
        // this lookup and is not called.
        if (std::find(list.begin(), list.end(), entry) != list.end())
            entry->OnMouseEvent(event);
    }
}

bool IsScreenSpace()
{
    return screenSpace;
}

void SetScreenSpace(bool flag)
{
    // Only the change from on to off resizes the desktop; repeating false leaves its rectangle
    // alone.
    if (screenSpace && !flag) {
        // The desktop resizes only while screen space is still on.
        CDesktopWidget* desktop = CDesktopWidget::GetSingleton();
        if (desktop) {
            const CRect<int> world = CDesktopWidget::GetWorldRect();
            desktop->ResizeWH(world.w, world.h);
            desktop->MoveToXY(world.x, world.y);
        }
    }
    screenSpace = flag;
}

}  // namespace ui
}  // namespace vosk
