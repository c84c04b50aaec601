#pragma once
// vosk::CKeyboard: the engine's hub for key input (a singleton, destroyed at exit). Through
// its implementation object it listens to the event bridge; presses and releases are only
// queued when they arrive. Update (once per frame, by the keyboard task) handles every
// queued press and then every queued release: it sets the key's entry in the key-state
// table and then dispatches the key to its bindings (vosk::IKeyEvent).
//
// Bindings are kept per key in ascending priority (the newest first among equals) and are
// shared-owned by the device until their maker takes them out (the keyboard task, when it
// stops). Listeners for all keys (not owned, the
// UI task) are merged into the dispatch of every key that has bindings: before each
// binding, those with a priority smaller or equal. A blocking binding ends the key's
// bindings; a blocking all-keys listener ends the whole dispatch.
//
// Key codes are SDL 1.2 key symbols, 0 to 322; other codes are never queued, listed or
// dispatched. A dispatch serves the bindings and listeners as they were when it began:
// bindings made by a running binding (a bound "Bind" line) wait for the next key, and an
// all-keys listener removed meanwhile is not called. Main thread only.

#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/input/keyevent.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class CKeyboard : public CSingleton<CKeyboard>
{
public:
    // Number of key codes (0 to 322); also the code that stands for no key.
    static constexpr int KEY_COUNT = 323;
    static constexpr int NO_KEY = KEY_COUNT;

    ~CKeyboard() override;  // leaves the event bridge and releases the bindings
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    // Each does nothing for an empty binding or a key outside 0..322; otherwise the binding
    // gets the priority (and, for a combination, the key-state table) and joins the list of
    // every key given, in the order given.
    void AddKeyListener(int key, CSmartPtr<IKeyEvent> event, int priority);
    void AddMultiKeyListener(const std::vector<int>& keys, CSmartPtr<IKeyEvent> event, int priority);
    // Takes every entry of the binding out of every key's list; a dispatch under way still
    // serves it.
    void RemoveKeyListener(IKeyEvent* event);
    // Not owned; after the listeners of equal priority. Null is ignored.
    void AddAllKeysListener(IKeyEvent* listener, int priority);
    // Removes every entry of the listener.
    void RemoveAllKeysListener(IKeyEvent* listener);

    // Handles the queued presses, then the queued releases.
    void Update();

    // Whether the key-state table holds the key as down.
    bool IsKeyDown(int key) const;

private:
    friend class CSingleton<CKeyboard>;
    CKeyboard();

    class CKeyboardImpl;
    CKeyboardImpl* impl;
};

}  // namespace vosk
