#pragma once
// Key bindings served by the keyboard device (vosk::CKeyboard).
//
// vosk::IKeyEvent: one binding. Its priority (10 unless set) orders it among the bindings
// of its key, smaller first. IsDownEvent / IsUpEvent say whether it takes part in the
// dispatch of presses / releases; IsBlocking, asked right after it was called, says whether
// it consumed the key.
//
// vosk::CMultiKeyEvent: a binding for a key combination. The device hands it the key-state
// table; it blocks the key while every key of the combination is down.
// Main thread only.

#include <vector>

namespace vosk {

class IKeyEvent
{
public:
    IKeyEvent() : priority(10) {}
    virtual ~IKeyEvent() {}

    // The binding's action.
    virtual void OnKey(int key) = 0;
    virtual bool IsUpEvent() const { return false; }
    virtual bool IsDownEvent() const { return true; }
    virtual void OnKeyDown(int key) { OnKey(key); }
    virtual void OnKeyUp(int key) { OnKey(key); }
    virtual int GetPriority() const { return priority; }
    virtual bool IsBlocking() const { return false; }
    virtual void SetPriority(int value) { priority = value; }
    // The device's table of held keys (one byte per key code, non-zero while down).
    virtual void SetKeyStates(const unsigned char*) {}

private:
    int priority;
};

class CMultiKeyEvent : public IKeyEvent
{
public:
    explicit CMultiKeyEvent(const std::vector<int>& keys) : keyStates(nullptr), keys(keys) {}

    void SetKeyStates(const unsigned char* table) override { keyStates = table; }
    bool IsBlocking() const override { return AreAllKeysDown(); }
    void OnKey(int) override { AreAllKeysDown(); }

    // False until the device gave a table; otherwise whether every listed key is down
    // (an empty combination counts as down, a code the table has no room for as up).
    bool AreAllKeysDown() const;
    const std::vector<int>& GetKeys() const { return keys; }

private:
    const unsigned char* keyStates;
    std::vector<int> keys;
};

}  // namespace vosk
