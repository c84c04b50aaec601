// CWidget: routing of mouse events and focus requests down the tree, and the focus.
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {

namespace {

// The focused widget is told that it lost the focus, unless it ignores that.
void SendFocusLost()
{
    CWidget* focused = GetFocusedWidget();
    if (focused && !focused->IsEventIgnored(IEvent::event_focus_lost))
        focused->OnFocusEvent(CFocusEvent(IEvent::event_focus_lost));
}

}  // namespace

CWidget* CWidget::FindChildAt(const Point& point, const CWidget* skip)
{
    if (!IsPointInsideRect(point, rect))
        return nullptr;
    std::size_t start = 0;
    if (skip) {
        start = children.size();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == skip) {
                start = i + 1;
                break;
            }
        }
    }
    for (std::size_t i = start; i < children.size(); ++i) {
        if (IsPointInsideRect(point, children[i]->rect))
            return children[i];
    }
    return skip == this ? nullptr : this;
}

void CWidget::HandleEvent(const IEvent& event)
{
    switch (event.type) {
    case IEvent::event_mouse_move:
    case IEvent::event_mouse_button_down:
    case IEvent::event_mouse_button_up:
        if (const CMouseEvent* mouse = dynamic_cast<const CMouseEvent*>(&event))
            RouteMouseEvent(*mouse);
        break;
    case IEvent::event_focus_gained:
        if (const CFocusEvent* request = dynamic_cast<const CFocusEvent*>(&event))
            RouteFocusRequest(*request);
        break;
    default:
        break;  // keyboard events go to the keyboard receiver; the rest is delivered directly
    }
}

// To the deepest, front-most widget under the pointer that takes the event's type.
void CWidget::RouteMouseEvent(const CMouseEvent& event)
{
    const CWidget* skip = nullptr;
    for (;;) {
        CWidget* w = FindChildAt(event.GetPosition(), skip);
        if (!w)
            return;
        if (w->IsEventIgnored(event.type)) {
            if (w == this)
                return;
            skip = w;
            continue;
        }
        if (w != this) {
            w->HandleEvent(event);
            return;
        }
        break;
    }

    // This widget takes it: the previously hovered widget is left first.
    CWidgetWatch self(this);
    CWidget* hovered = GetHoveredWidget();
    if (hovered != this) {
        const CMouseEvent over(IEvent::event_mouse_over, &event);
        const CMouseEvent out(IEvent::event_mouse_out, &event);
        if (hovered && !hovered->IsEventIgnored(IEvent::event_mouse_out)) {
            hovered->OnMouseEvent(out);
            if (!self.IsAlive())
                return;
        }
        if (!IsEventIgnored(IEvent::event_mouse_over)) {
            OnMouseEvent(over);
            if (!self.IsAlive())
                return;
        }
        SetHoveredWidget(this);
    }
    OnMouseEvent(event);
}

// To the deepest, front-most widget under the point that takes focus.
void CWidget::RouteFocusRequest(const CFocusEvent& request)
{
    const CWidget* skip = nullptr;
    for (;;) {
        CWidget* w = FindChildAt(request.GetPosition(), skip);
        if (!w)
            return;
        if (w == GetFocusedWidget()) {
            request.SetHandled();
            return;
        }
        if (!w->IsEventIgnored(IEvent::event_focus_gained)) {
            CWidgetWatch taker(w);
            SendFocusLost();
            if (taker.IsAlive()) {
                w->OnFocusEvent(request);
                if (taker.IsAlive())
                    SetFocusedWidget(w);
            }
            request.SetHandled();
            return;
        }
        if (w != this) {
            CWidgetWatch self(this);
            w->HandleEvent(request);
            if (request.IsHandled() || !self.IsAlive())
                return;
        }
        skip = w;
    }
}

void CWidget::SetFocus(CWidget* widget)
{
    if (!widget)
        return;
    CWidgetWatch taker(widget);
    SendFocusLost();
    if (!taker.IsAlive())
        return;
    widget->OnFocusEvent(CFocusEvent(IEvent::event_focus_gained));
    if (taker.IsAlive())
        SetFocusedWidget(widget);
}

}  // namespace ui
}  // namespace vosk
