#pragma once
// pindle::IPlayback: what the gameplay object holds as its playback, a solution recorder or
// a solution player. The gameplay installs one with SetPlayback (SetMouseController, then
// Start with the level file name; a player, IsRecorder false, then has its level loaded from
// GetLevelXml), calls Update once per fixed step, OnNextLevel before it loads or reloads a
// level, Save when a finished level's solution is to be kept, and deletes it when another
// playback replaces it or the gameplay ends. The level-play task calls OnReset when it
// restarts the level.
//
// Defaults: no name, no level, Start, Save and OnReset do nothing; the step counter counts
// the fixed steps since the level started (Update adds 1, OnNextLevel sets it to 0). The
// mouse controller is the gameplay's, not owned. Main thread only.

#include <cstdint>
#include <string>

namespace vosk {
class CXmlNode;
}

namespace pindle {

class CMouseController;
class CPhysicsTask;

class IPlayback
{
public:
    IPlayback() = default;
    virtual ~IPlayback();
    IPlayback(const IPlayback&) = delete;
    IPlayback& operator=(const IPlayback&) = delete;

    virtual bool IsRecorder() = 0;
    virtual std::string GetName();
    // A new tree of the level that the playback carries, owned by the caller; or null.
    virtual vosk::CXmlNode* GetLevelXml();
    virtual void Start(const std::string& levelFileName);
    virtual void SetMouseController(CMouseController* controller);
    // Once per fixed gameplay step.
    virtual void Update();
    // Before the gameplay loads or reloads a level.
    virtual void OnNextLevel();
    // The physics task may be null.
    virtual void Save(CPhysicsTask* physicsTask);
    // The level-play task restarts the level.
    virtual void OnReset();

    std::uint32_t GetStepCounter() const { return stepCounter; }
    CMouseController* GetMouseController() const { return mouseController; }

protected:
    std::uint32_t stepCounter = 0;
    CMouseController* mouseController = nullptr;  // not owned
};

}  // namespace pindle
