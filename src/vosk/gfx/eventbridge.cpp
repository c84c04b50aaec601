/*
 * Passes input, focus, file and cursor events on to whoever is registered, and handles resizes
 * apart from the rest. Input, focus and file dispatches walk a listener set through
 * ForEachListener; Resize walks the pending list, which can also hold targets that are not
 * listeners. Adding a window listener enters it in both, and removing it clears both. The pending
 * list owns its notification objects, while listeners and the mouse hardware are borrowed
 * pointers.
 */
#include "vosk/gfx/eventbridge.h"

namespace vosk {

namespace {

// Calls call(listener) for each member of the set in ascending order. The next member is
// looked up after each call by value, so the called listener may add, remove or delete
// itself or others; a dead pointer is only compared, never followed.
template <class T, class F>
void ForEachListener(std::set<T*>& listeners, F call)
{
    auto it = listeners.begin();
    while (it != listeners.end()) {
        T* current = *it;
        call(current);
        // Stepping the iterator would fail if the call had erased its element; searching by value
        // works on the set as it now is. With members at 10, 20 and 30, if 10 removes 20, the
        // search from 10 finds 30.
        it = listeners.upper_bound(current);
    }
}

}  // namespace

CEventBridge::CEventBridge() : mouseHardware(nullptr), resizeDepth(0) {}

CEventBridge::~CEventBridge()
{
    for (CPending& entry : pending)
        delete entry.notification;
    pending.clear();
    windowListeners.clear();
    keyboardListeners.clear();
    mouseListeners.clear();
    mouseHardware = nullptr;
}

void CEventBridge::AddWindowListener(IWindowListener* listener)
{
    if (!listener)
        return;
    QueueResizeFor(listener);
    windowListeners.insert(listener);
}

void CEventBridge::RemoveWindowListener(IWindowListener* listener)
{
    DropPendingEventsFor(listener);
    windowListeners.erase(listener);
}

void CEventBridge::AddKeyboardListener(IKeyboardListener* listener)
{
    if (listener)
        keyboardListeners.insert(listener);
}

void CEventBridge::RemoveKeyboardListener(IKeyboardListener* listener)
{
    keyboardListeners.erase(listener);
}

void CEventBridge::AddMouseListener(IMouseListener* listener)
{
    if (listener)
        mouseListeners.insert(listener);
}

void CEventBridge::RemoveMouseListener(IMouseListener* listener)
{
    mouseListeners.erase(listener);
}

void CEventBridge::SetMouseHardware(IMouseHardware* hardware)
{
    mouseHardware = hardware;
}

int CEventBridge::GetPendingCount() const
{
    int count = 0;
    for (const CPending& entry : pending)
        if (!entry.dropped)
            ++count;
    return count;
}

// The key is the target's address as seen through its pointer type, so a drop must use the same
// type: under multiple inheritance another base can have another address. An entry put at the
// front during a resize is not reached by the walk already under way.
void CEventBridge::AddPending(const void* key, CEventResizeBase* notification, bool atFront)
{
    CPending entry = {key, notification, false};
    if (atFront)
        pending.push_front(entry);
    else
        pending.push_back(entry);
}

void CEventBridge::DropPending(const void* key)
{
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->dropped || it->key != key) {
            ++it;
        } else if (resizeDepth > 0) {
            // The walk in Resize may be standing on this entry, so erasing it would leave that
            // loop with a dead iterator.
            it->dropped = true;
            ++it;
        } else {
            delete it->notification;
            it = pending.erase(it);
        }
    }
}

void CEventBridge::PurgeDropped()
{
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->dropped) {
            delete it->notification;
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
}

void CEventBridge::KeyDown(int key, char character)
{
    ForEachListener(keyboardListeners, [&](IKeyboardListener* l) {
        // The character goes first so that OnKeyDown can read it through GetUnicode. SetUnicode is
        // virtual and may remove or delete the listener, hence the second look in the set.
        l->SetUnicode(character);
        if (keyboardListeners.count(l))
            l->OnKeyDown(key);
    });
}

void CEventBridge::KeyUp(int key, char character)
{
    ForEachListener(keyboardListeners, [&](IKeyboardListener* l) {
        l->SetUnicode(character);
        if (keyboardListeners.count(l))
            l->OnKeyUp(key);
    });
}

void CEventBridge::MouseMove(int x, int y, int dx, int dy)
{
    ForEachListener(mouseListeners, [&](IMouseListener* l) {
        l->OnMouseMove(x, y);
        // The first call may have taken the listener off or deleted it.
        if (mouseListeners.count(l))
            l->OnMouseRelativeMove(dx, dy);
    });
}

void CEventBridge::MouseButtonDown(int buttons)
{
    ForEachListener(mouseListeners, [&](IMouseListener* l) { l->OnMouseButtonDown(buttons); });
}

void CEventBridge::MouseButtonUp(int buttons)
{
    ForEachListener(mouseListeners, [&](IMouseListener* l) { l->OnMouseButtonUp(buttons); });
}

void CEventBridge::FocusChanged(bool gained)
{
    ForEachListener(windowListeners, [&](IWindowListener* l) { l->OnFocus(gained); });
}

void CEventBridge::FileDropped(const std::string& path)
{
    ForEachListener(windowListeners, [&](IWindowListener* l) { l->OnFileDropped(path); });
}

void CEventBridge::Resize(int width, int height)
{
    // Entries appended during the walk are reached; dropped ones are skipped and erased
    // once the outermost resize is over.
    ++resizeDepth;
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (!it->dropped)
            it->notification->Notify(width, height);
    // A notification may call Resize again: the inner call takes the depth from 2 to 1 and leaves
    // marked entries alone, as the outer walk may still stand on one.
    if (--resizeDepth == 0)
        PurgeDropped();
}

void CEventBridge::ShowCursor()
{
    if (mouseHardware)
        mouseHardware->ShowCursor();
}

void CEventBridge::HideCursor()
{
    if (mouseHardware)
        mouseHardware->HideCursor();
}

void CEventBridge::SetCursor(int cursorType)
{
    if (mouseHardware)
        mouseHardware->SetCursor(cursorType);
}

void CEventBridge::GrabInput(bool grab)
{
    if (mouseHardware)
        mouseHardware->GrabInput(grab);
}

}  // namespace vosk
