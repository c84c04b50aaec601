#pragma once
// vosk::CEventBridge: the one hub for platform events. It keeps the sets of window,
// keyboard and mouse listeners (each visited in ascending address order), a list of resize
// notifications, and the hardware cursor that cursor requests are forwarded to.
// The event task, the window task and the input player call its dispatch operations.
//
// Every dispatch tolerates listeners that add, remove or delete themselves or others while
// they are being called: a removed listener is not called again, a listener added behind
// the current position is reached in the same dispatch. Removing resize subscriptions from
// inside a resize is likewise safe.
// Depends on: the singleton templates, CRect. Main thread only. Does not own listeners.

#include <list>
#include <set>
#include <string>

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/utils/math/rect.h"

namespace vosk {

class CEventBridge : public CStaticSingleton<CEventBridge>
{
public:
    // One resize subscription.
    class CEventResizeBase
    {
    public:
        virtual ~CEventResizeBase() = default;
        virtual void Notify(int width, int height) = 0;
    };

    // Subscription of a target that is not owned. The general form calls the target's
    // OnWindowResize(width, height) (the window task); rectangles and window listeners
    // are specialised below.
    template <class T>
    class CEventResize : public CEventResizeBase
    {
    public:
        explicit CEventResize(T* target) : target(target) {}
        void Notify(int width, int height) override { target->OnWindowResize(width, height); }

    private:
        T* target;
    };

    CEventBridge();
    ~CEventBridge() override;
    CEventBridge(const CEventBridge&) = delete;
    CEventBridge& operator=(const CEventBridge&) = delete;

    // --- registration ---
    // Queues a resize notification for the listener, then adds it to the window set.
    void AddWindowListener(IWindowListener* listener);
    // Drops the listener's resize notifications, then takes it out of the window set.
    void RemoveWindowListener(IWindowListener* listener);
    void AddKeyboardListener(IKeyboardListener* listener);
    void RemoveKeyboardListener(IKeyboardListener* listener);
    void AddMouseListener(IMouseListener* listener);
    void RemoveMouseListener(IMouseListener* listener);

    // Subscribes target to resizes, at the end of the list or (atFront) before all others.
    template <class T>
    void QueueResizeFor(T* target, bool atFront = false)
    {
        AddPending(static_cast<const void*>(target), new CEventResize<T>(target), atFront);
    }
    // Removes every resize subscription keyed by target.
    template <class T>
    void DropPendingEventsFor(T* target)
    {
        DropPending(static_cast<const void*>(target));
    }

    void SetMouseHardware(IMouseHardware* hardware);
    IMouseHardware* GetMouseHardware() const { return mouseHardware; }

    bool HasWindowListener(IWindowListener* l) const { return windowListeners.count(l) != 0; }
    bool HasKeyboardListener(IKeyboardListener* l) const { return keyboardListeners.count(l) != 0; }
    bool HasMouseListener(IMouseListener* l) const { return mouseListeners.count(l) != 0; }
    // Number of live resize subscriptions.
    int GetPendingCount() const;

    // --- dispatch ---
    void KeyDown(int key, char character);
    void KeyUp(int key, char character);
    void MouseMove(int x, int y, int dx, int dy);
    void MouseButtonDown(int buttons);
    void MouseButtonUp(int buttons);
    void FocusChanged(bool gained);
    void FileDropped(const std::string& path);
    // Notifies every resize subscription, front to back; they stay subscribed.
    void Resize(int width, int height);

    // --- cursor, forwarded to the mouse hardware when one is set ---
    void ShowCursor();
    void HideCursor();
    void SetCursor(int cursorType);
    void GrabInput(bool grab);

private:
    struct CPending
    {
        const void* key;
        CEventResizeBase* notification;
        bool dropped;
    };

    void AddPending(const void* key, CEventResizeBase* notification, bool atFront);
    void DropPending(const void* key);
    void PurgeDropped();

    std::list<CPending> pending;
    std::set<IWindowListener*> windowListeners;
    std::set<IKeyboardListener*> keyboardListeners;
    std::set<IMouseListener*> mouseListeners;
    IMouseHardware* mouseHardware;
    // Resize nesting depth: while it is above 0 dropped entries are only marked and are
    // deleted when the outermost resize ends (a notification may be running).
    int resizeDepth;
};

template <>
inline void CEventBridge::CEventResize<CRect<int>>::Notify(int width, int height)
{
    target->w = width;
    target->h = height;
}

template <>
inline void CEventBridge::CEventResize<IWindowListener>::Notify(int width, int height)
{
    target->OnResize(width, height);
}

}  // namespace vosk
