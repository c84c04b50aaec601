#pragma once
// pindle::CJointWallPin: a record of the joint between a wall pin and what hangs on it. It
// remembers the pin it was attached to; when destroyed it empties that pin's attachment list
// (the list keeps its storage, the joints themselves are untouched). A record destroyed before
// Attach touches no pin; a later Attach only replaces the pin. The record must not outlive
// its pin. Nothing in the game makes one: wall pins are attached without it. Main thread only.

#include <string>

namespace pindle {

class CPhysicsTask;
class CWallPin;

class CJointWallPin
{
public:
    CJointWallPin() = default;
    virtual ~CJointWallPin();
    CJointWallPin(const CJointWallPin&) = delete;
    CJointWallPin& operator=(const CJointWallPin&) = delete;

    virtual std::string GetTypeName() const { return "CJointWallPin"; }
    // The task and the two bodies are not used; the pin is stored and returned.
    virtual CWallPin* Attach(CPhysicsTask* task, void* first, void* second, CWallPin* pin);
    virtual void Serialize(void*) {}
    virtual void Update() {}

    bool IsAttached() const { return attached; }
    CWallPin* GetPin() const { return pin; }
    // The record's two other fields keep their start values: no operation changes them.
    bool GetFirstFlag() const { return first; }
    int GetValue() const { return value; }

private:
    bool first = false;
    bool attached = false;
    CWallPin* pin = nullptr;  // not owned
    int value = 0;
};

}  // namespace pindle
