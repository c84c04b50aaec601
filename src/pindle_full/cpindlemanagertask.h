#pragma once
// pindle::CPindleManagerTask (task maker "pindle", run under the task name "Game"): the root of
// the game. It owns one sub-task at a time (made from the sub-task table, subtasktable.h, and
// driven by the manager alone: Start, Update, Stop, Pause, Resume, ExecuteCommand), the pop-up
// layer (pindle::CPopUpHandler), and the manager console with its commands and option
// variables (cpindlemanagerconsole.h). It loads the player's solutions at Start, saves them at
// Stop, and takes files dropped on the game window.
//
// Frame: the pop-up layer first (a layer that reports done is deleted, and the sub-task that
// was paused for it is resumed), then the sub-task, unless a modal layer is open; last, when
// no pop-up is open, the oldest notice of a failed save (savenotices.h) opens in the message
// box, modal, its CLOSE running "Game::ClosePopUp()".
// Lines "Game::..." come to ExecuteCommand: the manager console first (taken when it answers
// ""); "EscPressed()" and "EnterPressed()" go to the open layer; anything else goes on to the
// sub-task. With no sub-task a line counts as taken.
//
// Switch (CPindleTaskManager): a name without a row in the table is refused with the error
// line "CPindleTaskManager - couldnt create new task called: <name>" before anything stops,
// and the current sub-task runs on. Otherwise: the old sub-task's Stop, the camera animations
// cleared, the mouse cursor reset, the old sub-task deleted; then the new one is made, becomes
// the sub-task and starts with the remaining parameters (null when there are none). The old
// sub-task leaves the field before its Stop, so lines it runs while it goes (even a switch of
// its own) meet a consistent manager; a sub-task that ran such a switch is stopped and deleted
// as well, and the outer request is the one that stands. A switch asked for while the sub-task
// is in its own Update (a timed line of its level, the line of one of its buttons) is made once
// that Update has returned, so nothing is deleted under its own update; the last request of
// the update stands, and a name without a row is refused at once as above. A switch to level
// play ("Game") with a level file (a first text that is not a mode word, and no "playback"
// after it) while a sub-task runs reads the file first, as the level loader does
// (ReadLevelFile): a file that would be refused is refused before anything stops, with its
// one warning line and the message box that says why, and the current sub-task (a level, the
// map, a menu, the editor) stays on screen; a file that would load is held, as it was read,
// for the level loader of the new sub-task's start (CCheckedLevelFile): the file is read once.
//
// Pauses balance: the manager resumes only a sub-task that it paused itself, for a modal
// layer or for the window's focus loss; a switch forgets both pauses with the old sub-task.
// Opening a pop-up while the layer already reports done finishes that layer first, as Update
// would, and opens the pop-up in a new one. The layer leaves its field before it is deleted,
// so boxes that run lines while they die meet a consistent manager.
//
// Stop (once, when the kernel removes the manager; the manager, started after the platform
// tasks at the same priority, stands before them and is stopped first): the HTTP transfers'
// stop flag is raised and the web API client's workers are waited for (a running transfer
// ends within about a second); the web file cache is saved; no more file drops;
// the pop-up layer is deleted first (boxes store what they hold while everything lives);
// from then on lines still run, but none switches, opens a pop-up or applies options; the
// sub-task is stopped and deleted; the solutions are saved to "data/solution_manager.xml" in
// the player's folder. Then, with nothing left that needs them, the console goes (unless it
// is running the line that stopped the manager: the destructor deletes it then), the mouse
// cursor singleton goes, "Unloading fade images" and the fade images are given back.
//
// Dropped files (OnFileDropped, and the "DragNDropFile" command): kind by DetectFileKind and
// the log line "Drag-n-dropped: <path>, <kind>"; a level opens the "Editor" sub-task with the
// file, a solution the "Game" sub-task with the file and "playback"; a picture of a shared
// level hands its web id on as "DownloadAndPlayLevel(<id>)" through ExecuteCommand, but only
// an id of letters and digits (another makes the file of unknown kind, with one warning);
// anything else opens the "Unknown file format!" message box. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/imanagerconsolehost.h"
#include "pindle_full/utils/clevelstats.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/tasks/task.h"

namespace vosk {
class CConsoleParams;
}

namespace pindle {

class CPindleManagerConsole;
class CPopUpHandler;

class CPindleManagerTask : public vosk::CTask, public vosk::IWindowListener, public IManagerConsoleHost
{
public:
    typedef CPindleManagerConsole CConsoleImpl;

    CPindleManagerTask();
    ~CPindleManagerTask() override;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override;

    void OnResize(int width, int height) override;
    void OnFocus(bool gained) override;
    void OnFileDropped(const std::string& path) override;

    // The sub-task switch; params (may be null) stay the caller's.
    void CPindleTaskManager(const std::string& name, vosk::CConsoleParams* params);
    void OpenPopUp(int id, const std::vector<std::string>& args, bool modal) override;
    // The layer's Close and OnEnter; nothing without a layer.
    void ClosePopUp() override;
    void EnterPopUp() override;

    vosk::CTask* GetSubTask() const { return subTask; }
    CPopUpHandler* GetPopUpHandler() const override { return popUps; }
    bool IsModal() const { return modal; }
    bool IsStopping() const override { return stopping; }
    CConsoleImpl* GetConsoleImpl() const { return console; }

private:
    // The switch a start line asks for: a leading string parameter names the sub-task and is
    // taken off the list; the parameters left (null when none are) go to it.
    void SwitchByStartParams(vosk::CConsoleParams* params) override;
    // Stops, clears and deletes the sub-task (and any that a line made meanwhile).
    void DropSubTask();
    // Deletes the layer and resumes the sub-task paused for it, unless a new modal layer
    // took its place meanwhile.
    void FinishPopUps();
    void ShowSaveNotice();

    vosk::CTask* subTask;
    CPopUpHandler* popUps;
    bool modal;
    CConsoleImpl* console;
    bool pausedForLayer;
    bool pausedForFocus;
    // The switch asked for during the sub-task's Update, made once it has returned.
    void RunPendingSwitch();

    bool stopping;
    int linesRunning;
    // The fade pictures not yet preloaded wait for the first frame drawn after the start (the
    // count of frames drawn then), then come one an update.
    bool fadePreloadPending = false;
    unsigned int framesAtStart = 0;
    bool subTaskUpdating = false;
    bool switchPending = false;
    std::string pendingName;
    std::unique_ptr<vosk::CConsoleParams> pendingParams;
    // This run's statistics: its play time (the time notice) and counts, cleared by START OVER.
    CGameRunStats runStats;
};

}  // namespace pindle
