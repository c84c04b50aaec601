#pragma once
// pindle::CPindleGameplay: the running game of one level. It holds the level's physics task
// (made by itself, or given by the editor), embeds the game's mouse controller, remembers
// where the level came from (a file name or an owned XML tree), holds the optional playback
// (a solution recorder or player) and owns a gameplay console with the game script commands
// bound to itself, or to the level-play implementation after RebindCommands.
//
// Update, once per frame, is the fixed step: a pending level start is raised first (also
// when no step follows); then, while the step timer (on the application timer, so it stands
// still without window focus) shows more than 17 ms, at most 4 times: 17 ms off the timer,
// the step clock advanced by 17 ms, one physics update, one controller update, one playback
// update. More than one step logs
// "Skipping frames: " and their number with the debug option logSkippingFrames; after 4
// steps the timer is zeroed and the time still owed is dropped.
//
// Every load (LoadLevel, LoadLevelFromXml, ReloadLevel, SetPlayback with a player) tells the
// playback (OnNextLevel, Start), resets and reads the level into the physics task; a level
// that cannot be read leaves the world as it was (the physics task says why) and the game
// goes on stepping. A load asked for while the physics task is updating (a timed script
// line) waits until that update returns and then ends the frame's steps, so the world is
// never cleared under its own step; loads between frames or from the playback's update are
// made at once. In the same way an owned physics task replaced during its update, and a
// playback replaced during its own update, are deleted once that update returns.
//
// Reset pops the cursors that its level's scripts pushed (the destructor pops them too: a
// level replaced by a menu, the map or the editor takes its cursors with it), loads the colour scheme
// "data/gfx/game_colors.xml" into the controller (a missing file keeps the colours), picks a
// random drawing colour on the controller's first reset only, marks the level start pending
// and gives the cursor back to the controller.
//
// With the debug option automaticRecording set, the constructor installs a solution recorder
// (which starts with no level file name until the first load).
//
// Ownership: the physics task made here is deleted with the gameplay or when SetPhysicsTask
// replaces it; a given task never. A level tree replaced or dropped by a load is deleted.
// Destruction: playback, physics task (when owned), level tree, then the controller and
// last the gameplay console. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cstepclock.h"
#include "pindle_full/ipindlegameplayinterface.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CXmlNode;
}

namespace pindle {

class CGameplayConsole;
class IPlayback;

class CPindleGameplay : public IPindleGameplayInterface
{
public:
    static const char* const kColorSchemeFile;  // "data/gfx/game_colors.xml"

    CPindleGameplay();
    ~CPindleGameplay() override;
    CPindleGameplay(const CPindleGameplay&) = delete;
    CPindleGameplay& operator=(const CPindleGameplay&) = delete;

    CBackgroundHandler* GetBackground() override;
    CPhysicsTask* GetPhysicsTask() override { return physicsTask; }
    CScriptedEvents* GetScriptedEvents() override;
    CMouseController* GetMouseController() override { return &mouseController; }
    // Deletes the current playback and takes this one (null: none). The new one gets the
    // controller and Start with the level file name; a player then has the level it carries
    // loaded (a player without a level leaves the level as it is, with one warning line).
    void SetPlayback(IPlayback* newPlayback) override;
    virtual IPlayback* GetPlayback() { return playback; }
    int GetPushedCursors() const override { return pushedCursors; }
    void CountPushedCursors(int change) override { pushedCursors += change; }

    // Plays on this task from now on (null is refused); see the header comment for ownership.
    void SetPhysicsTask(CPhysicsTask* task);
    // False when the file was refused: the world, the level file name and the level start
    // stay as they were (a load that waits for the physics update counts as made).
    bool LoadLevel(const std::string& fileName);
    // Takes the tree over.
    void LoadLevelFromXml(vosk::CXmlNode* node);
    bool ReloadLevel();
    // The physics task reads the file as it is; the gameplay keeps its level source. During
    // the physics update the read waits, as a load does, until that update has returned.
    void LoadFileIntoPhysicsTask(const std::string& fileName);
    void Reset();
    void Update();

    // One script line through the gameplay console (CGameplayConsole::Execute).
    void ExecuteScript(const std::string& line);
    // The playback's Save with the physics task, when there is a playback.
    void SavePlayback();

    void OnMouseButtonDown(int button);
    void OnMouseButtonUp(int button);
    // A point of the internal screen, as the controller takes it.
    void OnMouseMove(const vosk::math::CVector2<float>& point);
    // A screen point through the camera's ScreenToWorld.
    void OnMouseMoveScreen(int x, int y);

    // The script commands bound to the target from now on: a new console is made before the
    // old one goes.
    void RebindCommands(IPindleGameplayInterface* target);

    CGameplayConsole* GetGameplayConsole() const { return gameplayConsole.get(); }
    bool OwnsPhysicsTask() const { return ownsPhysicsTask; }
    const std::string& GetLevelFileName() const { return levelFileName; }
    const vosk::CXmlNode* GetLevelNode() const { return levelNode; }
    bool IsLevelStartPending() const { return levelStartPending; }
    const vosk::CTimer& GetStepTimer() const { return stepTimer; }
    // Advanced by the step length at the start of every fixed step; the controller's time
    // gates read it.
    const CStepClock& GetStepClock() const { return stepClock; }

private:
    // Tells the kernel when the next physics step is due.
    void AnnounceNextStep() const;
    void ReplaceLevelNode(vosk::CXmlNode* node);
    // Pops the cursors the scripts pushed (none when the count is 0 or below).
    void PopPushedCursors();

    bool ownsPhysicsTask;
    CPhysicsTask* physicsTask;
    std::unique_ptr<CGameplayConsole> gameplayConsole;
    CStepClock stepClock;  // before the controller, whose kick bar is measured on it
    CMouseController mouseController;
    vosk::CTimer stepTimer;
    int stepLength;
    bool levelStartPending;
    std::string levelFileName;
    vosk::CXmlNode* levelNode;  // owned
    IPlayback* playback;        // owned
    int pushedCursors = 0;

    // Work held back until the update that it would disturb has returned.
    bool physicsUpdating = false;
    bool reloadPending = false;
    std::string pendingTaskFile;              // for LoadFileIntoPhysicsTask
    bool taskFilePending = false;
    CPhysicsTask* retiredTask = nullptr;      // owned, replaced during its update
    IPlayback* updatingPlayback = nullptr;    // the playback whose update is running
    IPlayback* retiredPlayback = nullptr;     // owned, replaced during its update
};

}  // namespace pindle
