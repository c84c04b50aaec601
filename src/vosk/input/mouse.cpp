#include "vosk/input/mouse.h"

#include <algorithm>
#include <cstdint>

#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/mouseable.h"

namespace vosk {

namespace {

bool IsButton(int buttons)
{
    switch (buttons) {
    case MOUSE_BUTTON_LEFT:
    case MOUSE_BUTTON_MIDDLE:
    case MOUSE_BUTTON_RIGHT:
    case MOUSE_BUTTON_WHEEL_UP:
    case MOUSE_BUTTON_WHEEL_DOWN:
        return true;
    default:
        return false;
    }
}

// Left and top edges inside, right and bottom outside; wide enough for any int rectangle.
bool Contains(const CRect<int>& r, int px, int py)
{
    return px >= r.x && py >= r.y && std::int64_t(px) < std::int64_t(r.x) + r.w &&
           std::int64_t(py) < std::int64_t(r.y) + r.h;
}

}  // namespace

// One pass over the lists: while any pass runs, removed entries become holes, so the
// indices of every pass in progress stay valid; the holes go when the outermost ends.
// A pass walks the entries that existed when it began (its end index is fixed). An entry
// that turned into a hole during its own object's call tells that the object was removed
// (or deleted) meanwhile.
class CMouse::CWalk
{
public:
    explicit CWalk(CMouse* hub) : hub(hub) { ++hub->walking; }
    ~CWalk() { hub->EndWalk(); }
    CWalk(const CWalk&) = delete;
    CWalk& operator=(const CWalk&) = delete;

private:
    CMouse* hub;
};

// A handler call of a capture pass in progress; RemoveMouseable of its object marks it.
// (Leaving the capture list alone, as a dragged object does, leaves it unmarked.)
class CMouse::CCall
{
public:
    CCall(CMouse* hub, IMouseable* object) : hub(hub), object(object), outer(hub->calls) { hub->calls = this; }
    ~CCall() { hub->calls = outer; }
    CCall(const CCall&) = delete;
    CCall& operator=(const CCall&) = delete;

    bool WasRemoved() const { return removed; }

private:
    friend class CMouse;
    CMouse* hub;
    IMouseable* object;
    CCall* outer;
    bool removed = false;
};

CMouse::CMouse()
    : pressed(nullptr), hovered(nullptr), calls(nullptr), x(0), y(0), hasPosition(false), walking(0),
      hasHoles(false)
{
    CEventBridge::GetSingleton()->AddMouseListener(this);
}

CMouse::~CMouse() = default;

void CMouse::AddMouseable(IMouseable* object)
{
    if (object)
        mouseables.push_back(object);
}

void CMouse::AddMouseListener(IMouseable* object)
{
    if (object)
        captures.push_back(object);
}

void CMouse::RemoveMouseListener(IMouseable* object)
{
    if (!object)
        return;
    auto it = std::find(captures.begin(), captures.end(), object);
    if (it != captures.end())
        DropEntry(captures, std::size_t(it - captures.begin()));
}

int CMouse::RemoveMouseable(IMouseable* object)
{
    if (!object)
        return 0;
    auto it = std::find(mouseables.begin(), mouseables.end(), object);
    if (it != mouseables.end())
        DropEntry(mouseables, std::size_t(it - mouseables.begin()));
    RemoveMouseListener(object);
    if (pressed == object)
        pressed = nullptr;
    if (hovered == object)
        hovered = nullptr;
    for (CCall* call = calls; call; call = call->outer)
        if (call->object == object)
            call->removed = true;
    return 0;
}

void CMouse::ForgetMouseable(IMouseable* object)
{
    if (!object)
        return;
    for (std::vector<IMouseable*>* list : {&mouseables, &captures})
        for (std::size_t i = list->size(); i-- > 0;)
            if ((*list)[i] == object)
                DropEntry(*list, i);
    RemoveMouseable(object);  // the pointers and calls that name it
}

void CMouse::DropEntry(std::vector<IMouseable*>& list, std::size_t i)
{
    if (walking > 0) {
        list[i] = nullptr;
        hasHoles = true;
    } else {
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

void CMouse::EndWalk()
{
    if (--walking > 0 || !hasHoles)
        return;
    hasHoles = false;
    for (std::vector<IMouseable*>* list : {&mouseables, &captures})
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
}

void CMouse::HideCursor() { CEventBridge::GetSingleton()->HideCursor(); }

void CMouse::ShowCursor() { CEventBridge::GetSingleton()->ShowCursor(); }

void CMouse::OnMouseMove(int newX, int newY)
{
    CWalk walk(this);

    // Capture pass.
    for (std::size_t i = 0, n = captures.size(); i < n; ++i)
        if (IMouseable* object = captures[i])
            object->OnMouseMove(newX, newY);

    // Hit-tested pass: up to the first blocker under the pointer.
    IMouseable* blocker = nullptr;
    std::size_t blockerAt = 0;
    for (std::size_t i = 0, n = mouseables.size(); i < n; ++i) {
        IMouseable* object = mouseables[i];
        if (!object || !Contains(object->GetMouseRect(), newX, newY))
            continue;
        object->OnMouseMove(newX, newY);
        if (!mouseables[i])
            break;  // removed by its own handler
        if (object->IsMouseBlocking()) {
            blocker = object;
            blockerAt = i;
            break;
        }
    }

    // The object left hears it first, while the hub still holds it as hovered and the last
    // position; then the blocker becomes hovered (unless the mouse-out removed it).
    if (hovered && hovered != blocker) {
        hovered->OnMouseOut(newX, newY);
        if (blocker && mouseables[blockerAt] != blocker)
            blocker = nullptr;
    }
    hovered = blocker;
    x = newX;
    y = newY;
    hasPosition = true;
}

void CMouse::OnMouseRelativeMove(int dx, int dy)
{
    CWalk walk(this);
    for (std::size_t i = 0, n = captures.size(); i < n; ++i)
        if (IMouseable* object = captures[i])
            object->OnMouseRelativeMove(dx, dy);
}

void CMouse::PassButtonToCaptures(void (IMouseable::*handler)(int), int buttons)
{
    for (std::size_t i = 0, n = captures.size(); i < n; ++i) {
        IMouseable* object = captures[i];
        if (!object)
            continue;
        CCall call(this, object);
        (object->*handler)(buttons);
        if (call.WasRemoved())
            break;
    }
}

void CMouse::OnMouseButtonDown(int buttons)
{
    if (!IsButton(buttons))
        return;
    CWalk walk(this);
    PassButtonToCaptures(&IMouseable::OnMouseButtonDown, buttons);
    if (!hasPosition)
        return;

    // Hit-tested pass at the last position; blocking is asked before the call.
    for (std::size_t i = 0, n = mouseables.size(); i < n; ++i) {
        IMouseable* object = mouseables[i];
        if (!object || !Contains(object->GetMouseRect(), x, y))
            continue;
        const bool blocking = object->IsMouseBlocking();
        object->OnMouseButtonDown(buttons);
        if (!mouseables[i])
            return;  // removed by its own handler: the press ends, pressed as it was
        if (blocking) {
            pressed = object;
            return;
        }
    }
}

void CMouse::OnMouseButtonUp(int buttons)
{
    if (!IsButton(buttons))
        return;
    CWalk walk(this);
    PassButtonToCaptures(&IMouseable::OnMouseButtonUp, buttons);

    // Hit-tested pass at the last position; blocking is asked after the call.
    bool delivered = false;
    for (std::size_t i = 0, n = hasPosition ? mouseables.size() : 0; i < n; ++i) {
        IMouseable* object = mouseables[i];
        if (!object || !Contains(object->GetMouseRect(), x, y))
            continue;
        if (object == pressed)
            delivered = true;
        object->OnMouseButtonUp(buttons);
        if (!mouseables[i] || object->IsMouseBlocking())
            break;
    }

    // One press, one release: the pressed object gets it here unless it already had it.
    IMouseable* target = pressed;
    pressed = nullptr;
    if (target && !delivered)
        target->OnMouseButtonUp(buttons);
}

}  // namespace vosk
