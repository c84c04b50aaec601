#pragma once
// pindle::IPindleGameplayInterface: the running game as the game script commands, the level
// editor and level play see it. The gameplay object implements it; the level-play task's
// implementation implements it too (forwarding the getters and SetPlayback to its gameplay
// object) and has the gameplay's script commands bound to itself, so that the screen-level
// operations reach the level-play screen.
//
// The screen-level operations (EndLevel ... CloseMovieBars) do nothing by default. The
// getters answer the level's parts; SetPlayback takes the playback over (null: none).
// Main thread only.

#include <string>

namespace pindle {

class CBackgroundHandler;
class CMouseController;
class CPhysicsTask;
class CScriptedEvents;
class IPlayback;

class IPindleGameplayInterface
{
public:
    virtual ~IPindleGameplayInterface() = default;

    // The level is over: level play starts its end-of-level sequence.
    virtual void EndLevel() {}
    // Level play starts the built-in draw-a-box tutorial.
    virtual void StartDefaultTutorial() {}
    // Level play starts the generic tutorial read from the file.
    virtual void StartTutorial(const std::string& fileName) { (void)fileName; }
    virtual CBackgroundHandler* GetBackground() = 0;
    virtual CPhysicsTask* GetPhysicsTask() = 0;
    virtual CScriptedEvents* GetScriptedEvents() = 0;
    virtual CMouseController* GetMouseController() = 0;
    virtual void OpenMenu() {}
    virtual void OpenMovieBars() {}
    virtual void CloseMovieBars() {}
    // Takes the playback over; the previous one is deleted.
    virtual void SetPlayback(IPlayback* playback) = 0;
    // The count of cursors that the level's scripts pushed and have not popped (below 0 after
    // more pops than pushes), kept by the gameplay, which pops them at its reset and when it
    // goes; 0 where nothing keeps the count.
    virtual int GetPushedCursors() const { return 0; }
    // Counts cursors the level's scripts pushed (a positive change) or popped (a negative one);
    // nothing where nothing keeps the count.
    virtual void CountPushedCursors(int /*change*/) {}
};

}  // namespace pindle
