/*
 * Queues the key codes that the event bridge reports and delivers them to listeners when Update
 * runs. The state table changes just before each key is dispatched, so IsKeyDown and multi-key
 * tests made inside a callback already include that key. A dispatch merges the key's own bindings
 * with the all-keys listeners by rising priority, and blocking ones cut it short. Listeners may
 * come and go during a dispatch, which therefore works on copies.
 */
#include "vosk/input/keyboard.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <unordered_set>

#include "vosk/gfx/eventbridge.h"

namespace vosk {

namespace {

// Codes are filtered by this before they are queued, so Update can index keyStates without a
// check.
bool IsKeyCode(int key) { return key >= 0 && key < CKeyboard::KEY_COUNT; }

}  // namespace

// Without a state table the answer is false; AddMultiKeyListener passes one in. An empty key list
// counts as all down.
bool CMultiKeyEvent::AreAllKeysDown() const
{
    if (!keyStates)
        return false;
    for (int key : keys)
        if (!IsKeyCode(key) || keyStates[key] == 0)
            return false;
    return true;
}

class CKeyboard::CKeyboardImpl : public IKeyboardListener
{
public:
    typedef std::vector<CSmartPtr<IKeyEvent>> CBindings;

    CKeyboardImpl() { std::memset(keyStates, 0, sizeof keyStates); }

    void OnKeyDown(int key) override
    {
        if (IsKeyCode(key))
            presses.push_back(key);
    }
    void OnKeyUp(int key) override
    {
        if (IsKeyCode(key))
            releases.push_back(key);
    }

    // After every binding of lower priority, before those of equal or higher priority.
    void Insert(int key, const CSmartPtr<IKeyEvent>& event)
    {
        CBindings& list = bindings[key];
        const int priority = event->GetPriority();
        // Among equal priorities the newest binding comes first: a new 3 put into 1, 3, 3 lands
        // right after the 1.
        auto at = std::find_if(list.begin(), list.end(),
                               [priority](const CSmartPtr<IKeyEvent>& b) { return b->GetPriority() >= priority; });
        list.insert(at, event);
    }

    void Update()
    {
        // Presses go before releases, so a key tapped between two updates gets both calls. A key
        // queued by a callback during its own loop is still served in this Update.
        while (!presses.empty()) {
            const int key = presses.front();
            presses.pop_front();
            keyStates[key] = 1;
            Dispatch(key, true);
        }
        while (!releases.empty()) {
            const int key = releases.front();
            releases.pop_front();
            keyStates[key] = 0;
            Dispatch(key, false);
        }
    }

    bool IsAllKeysListener(IKeyEvent* listener) const { return allKeysSet.count(listener) != 0; }

    std::deque<int> presses;
    std::deque<int> releases;
    unsigned char keyStates[KEY_COUNT];
    std::map<int, CBindings> bindings;
    // Plain pointers that keep nothing alive: a listener must be removed before it is destroyed.
    // Sorted by priority, oldest first among equals.
    std::vector<IKeyEvent*> allKeys;
    // The listeners in allKeys, for the membership test during a dispatch.
    std::unordered_set<IKeyEvent*> allKeysSet;

private:
    // Calls the binding when it takes part in this kind of dispatch; true when it then
    // consumed the key. A listener that left the device during its call consumed nothing.
    bool Serve(IKeyEvent* event, int key, bool press, bool isListener)
    {
        if (press ? !event->IsDownEvent() : !event->IsUpEvent())
            return false;
        if (press)
            event->OnKeyDown(key);
        else
            event->OnKeyUp(key);
        // A listener may have been removed and destroyed in its own call, so membership is tested
        // before IsBlocking touches it. Bindings need no such test, as Dispatch holds them.
        if (isListener && !IsAllKeysListener(event))
            return false;
        return event->IsBlocking();
    }

    // The key's bindings merged with the all-keys listeners, as both were at the start.
    void Dispatch(int key, bool press)
    {
        // A key without bindings ends here, so all-keys listeners hear a key only while something
        // is bound to it.
        auto found = bindings.find(key);
        if (found == bindings.end())
            return;
        const CBindings list = found->second;  // holds the bindings while they run
        const std::vector<IKeyEvent*> listeners = allKeys;
        // Shared by the successive serveListeners calls, so each entry is passed once. Bindings of
        // priority 1 and 5 with listeners of 3 and 7 run in the order 1, 3, 5, 7; at equal
        // priority the listener goes first.
        std::size_t cursor = 0;

        // Serves the listeners up to the priority; true when one of them consumed the key.
        auto serveListeners = [&](bool all, int priority) {
            while (cursor < listeners.size()) {
                IKeyEvent* listener = listeners[cursor];
                // The copy may still name a listener that an earlier callback removed; it is
                // skipped without being dereferenced.
                if (!IsAllKeysListener(listener)) {
                    ++cursor;
                    continue;
                }
                if (!all && listener->GetPriority() > priority)
                    return false;
                ++cursor;
                if (Serve(listener, key, press, true))
                    return true;
            }
            return false;
        };

        for (const CSmartPtr<IKeyEvent>& binding : list) {
            if (serveListeners(false, binding->GetPriority()))
                return;
            // A blocking binding stops the remaining bindings but not the remaining listeners,
            // hence break; a blocking listener ends the whole dispatch.
            if (Serve(binding.Get(), key, press, false))
                break;
        }
        serveListeners(true, 0);
    }
};

CKeyboard::CKeyboard() : impl(new CKeyboardImpl) { CEventBridge::GetSingleton()->AddKeyboardListener(impl); }

CKeyboard::~CKeyboard()
{
    CKeyboardImpl* dying = impl;
    impl = nullptr;
    delete dying;  // its listener destructor takes it off the bridge
}

void CKeyboard::AddKeyListener(int key, CSmartPtr<IKeyEvent> event, int priority)
{
    if (event.IsNull() || !IsKeyCode(key))
        return;
    // Insert places the event by its own priority, so that must be set first.
    event->SetPriority(priority);
    impl->Insert(key, event);
}

void CKeyboard::AddMultiKeyListener(const std::vector<int>& keys, CSmartPtr<IKeyEvent> event, int priority)
{
    // One bad code refuses the whole combination, and nothing is bound.
    if (event.IsNull() || !std::all_of(keys.begin(), keys.end(), IsKeyCode))
        return;
    event->SetPriority(priority);
    event->SetKeyStates(impl->keyStates);
    for (int key : keys)
        impl->Insert(key, event);
}

void CKeyboard::RemoveKeyListener(IKeyEvent* event)
{
    // Searches every key, since a multi-key event is bound once under each of its keys. Emptied
    // lists are erased, so Dispatch finds no entry for them.
    for (auto it = impl->bindings.begin(); it != impl->bindings.end();) {
        CKeyboardImpl::CBindings& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [event](const CSmartPtr<IKeyEvent>& b) { return b.Get() == event; }),
                   list.end());
        it = list.empty() ? impl->bindings.erase(it) : std::next(it);
    }
}

void CKeyboard::AddAllKeysListener(IKeyEvent* listener, int priority)
{
    if (!listener)
        return;
    listener->SetPriority(priority);
    impl->allKeys.push_back(listener);
    impl->allKeysSet.insert(listener);
    std::stable_sort(impl->allKeys.begin(), impl->allKeys.end(),
                     [](IKeyEvent* a, IKeyEvent* b) { return a->GetPriority() < b->GetPriority(); });
}

void CKeyboard::RemoveAllKeysListener(IKeyEvent* listener)
{
    std::vector<IKeyEvent*>& all = impl->allKeys;
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
    // The set must change together with the vector, because a running dispatch relies on it to
    // skip this listener.
    impl->allKeysSet.erase(listener);
}

void CKeyboard::Update() { impl->Update(); }

bool CKeyboard::IsKeyDown(int key) const { return IsKeyCode(key) && impl->keyStates[key] != 0; }

}  // namespace vosk
