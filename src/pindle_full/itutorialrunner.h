#pragma once
// pindle::ITutorialRunner: a running tutorial as the level sees it. It is told what the
// player does (draws, erases, resets, opens the menu, draws ropes and pins, clicks the
// ball); each of those goes to OnEvent with its event number (1 to 8) unless a tutorial
// handles it itself. Shared through a smart pointer by level play and the scripted events.

#include <string>

#include "vosk/utils/smartptr/smartptr.h"

namespace pindle {

class ITutorialRunner
{
public:
    virtual ~ITutorialRunner() = default;

    virtual int GetType() = 0;
    virtual bool IsFinished() = 0;
    virtual void Load(const std::string&) {}
    virtual void Update() = 0;
    virtual void NextPage() = 0;

    // The kind of the drawn object is not used by the default.
    virtual void OnDrawObject(int) { OnEvent(1); }
    virtual void OnEraseObject() { OnEvent(2); }
    virtual void OnResetLevel() { OnEvent(3); }
    virtual void OnAccessMenu() { OnEvent(4); }
    virtual void OnDrawRope() { OnEvent(5); }
    virtual void OnDrawPin() { OnEvent(6); }
    virtual void OnBallClickLeft() { OnEvent(7); }
    virtual void OnBallClickRight() { OnEvent(8); }
    virtual void OnEvent(int) {}
};

typedef vosk::CSmartPtr<ITutorialRunner> CTutorialRunnerPtr;

}  // namespace pindle
