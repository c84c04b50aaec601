#pragma once
// pindle::CEditorMenu: the level editor's pause menu (CLOSE, CLEAR LEVEL, LOAD LEVEL, SAVE
// LEVEL, UPLOAD LEVEL, OPTIONS, QUIT TO MENU) over the pause menus' overlay fade
// (coverlayfade.h), its darkening image at the menu's top button depth. Update takes one step
// when more than 17 ms have passed: the window's slide and the fade's step.
//
// The buttons only record what was chosen and start the closing (one-way: the window slides
// up, every target becomes 0); the editor task runs the pending actions while the menu closes
// (RunPendingActions) and deletes it 1500 ms after the closing began; a save that fails is
// told to the player (SaveLevelOrTell). CLEAR, UPLOAD and QUIT
// count only while not closing; QUIT fades the screen to black over 1400 ms and asks to leave
// to the main menu 1400 ms after the closing began. LOAD and SAVE ask the file dialog first:
// the menu stays open until the answer comes, a cancelled dialog leaves it open, a chosen file
// is kept and the menu starts closing. While a dialog is open the menu takes no other button;
// Escape cancels the dialog (an Escape within 150 ms after a dialog closed is the same press).
//
// A level with unsaved changes (CLevelEditor::HasUnsavedChanges of the editor the menu was
// made for) is not dropped at one click: CLEAR, LOAD and QUIT TO MENU then ask first in the
// game's question box ("popup_messagebox" with a choice; the debug line "The level has unsaved
// changes: asked before " and the choice's label), whose KEEP (also Enter and Escape)
// closes it with the level and the menu as they were; its other answer sends
// "Game::DiscardChanges()", which the editor task hands to DiscardChanges: the action asked
// about goes on (LOAD's file dialog opens then). A saved or unchanged level goes at once.
//
// The file dialogs answer later, through a callback, on the main thread. Which dialog is shown
// is the dialog provider's business: by default the in-game file box over the "My Levels"
// folder of the player's documents (ui/clevelfilebox.h); SetLevelDialogProvider replaces it.
//
// A box that opens over the menu pauses the editor task, and with it the menu's steps:
// FinishSlide then puts the window and the fade where their slide ends (closed, or open and
// shading), so that the menu never stands frozen half way behind the box.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/coverlayfade.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {
class CWidgetWatch;
}
}  // namespace vosk

namespace pindle {

class CLevelEditor;
class CMainMenuWidget;

// The chosen path, or "" when the dialog was cancelled or failed.
typedef std::function<void(const std::string&)> LevelDialogAnswer;

class ILevelDialogProvider
{
public:
    virtual ~ILevelDialogProvider() = default;
    // Shows the dialog over the folder; the answer comes once, later or at once. False when
    // no dialog could be shown (the answer is then never called).
    virtual bool ShowOpen(const std::string& folder, const LevelDialogAnswer& answer) = 0;
    virtual bool ShowSave(const std::string& folder, const LevelDialogAnswer& answer) = 0;
    // True while a dialog waits for its answer.
    virtual bool IsOpen() const = 0;
    // Cancels the open dialog (its answer is ""); nothing without one.
    virtual void Cancel() = 0;
};

// Not owned; null puts the in-game file box back.
void SetLevelDialogProvider(ILevelDialogProvider* provider);
ILevelDialogProvider* GetLevelDialogProvider();

// The folder of both dialogs: "My Levels/" in the documents folder (made when missing); ""
// when it cannot be made.
std::string GetMyLevelsFolder();
// Log "my documents: " and the folder, then the open dialog; false when none was shown.
bool ShowOpenLevelDialog(const LevelDialogAnswer& answer);
bool ShowSaveLevelDialog(const LevelDialogAnswer& answer);

// The player's save of the level: CLevelEditor::SaveLevel, and when it fails the notice
// "Cannot save <file name>: <reason>." under "Level not saved" (savenotices.h).
bool SaveLevelOrTell(CLevelEditor& editor, const std::string& fileName);

class CEditorMenu : public vosk::CSignalReceiver
{
public:
    static const unsigned int kQuitFadeMs = 1400;
    static const unsigned int kQuitAfter = 1400;
    static const unsigned int kDeleteAfter = 1500;
    // An Escape this soon after a file dialog closed is the press that closed it.
    static const unsigned int kSameKeyWindow = 150;

    // The editor whose changes the menu guards (not owned, may be null: nothing is asked).
    explicit CEditorMenu(const CLevelEditor* guarded = nullptr);
    ~CEditorMenu() override;
    CEditorMenu(const CEditorMenu&) = delete;
    CEditorMenu& operator=(const CEditorMenu&) = delete;

    void Update();
    // Once; later calls do nothing.
    void StartClosing();
    // The actions chosen, each run once, in the order clear, load, save, upload; true once
    // QUIT TO MENU has run its 1400 ms.
    bool RunPendingActions(CLevelEditor& editor);
    bool IsClosing() const { return fade.IsClosing(); }
    // Milliseconds since the closing began (0 while not closing).
    unsigned int GetTimeClosing() const;
    bool IsDone() const { return IsClosing() && GetTimeClosing() > kDeleteAfter; }
    bool IsDialogOpen() const { return dialogOpen; }
    // QUIT TO MENU was chosen: the menu leaves the editor once it has closed.
    bool IsQuitting() const { return quitPending; }
    // The question about unsaved changes was put and not yet answered by DiscardChanges.
    bool IsAsking() const { return asked != Asked::kNothing; }
    // The question's answer that drops the changes: the action asked about goes on (nothing
    // when none was asked, or the menu closes or waits for a dialog meanwhile).
    void DiscardChanges();
    // Escape: cancels an open dialog, else starts closing.
    void EscPressed();
    // The window and the fade at the end of their slide, at once.
    void FinishSlide();

    // Button handlers.
    void OnCloseClicked();
    void OnClearClicked();
    void OnLoadClicked();
    void OnSaveClicked();
    void OnUploadClicked();
    void OnQuitClicked();

    CMainMenuWidget* GetWidget() const;
    const COverlayFade& GetOverlayFade() const { return fade; }
    const std::vector<vosk::CSmartPtr<vosk::CSprite>>& GetOverlays() const { return fade.GetImages(); }
    const std::vector<int>& GetTargets() const { return fade.GetTargets(); }
    vosk::CSprite* GetFader() const { return fade.GetShade(); }
    int GetStepCounter() const { return fade.GetStepCounter(); }
    const std::string& GetLoadFile() const { return loadFile; }
    const std::string& GetSaveFile() const { return saveFile; }

    // The question about unsaved changes: its text and title, and the line that opens it
    // with the choice's label.
    static const char* const kUnsavedText;
    static const char* const kUnsavedTitle;
    static std::string QuestionLine(const std::string& choice);

private:
    enum class Asked { kNothing, kClear, kLoad, kQuit };

    // A button's action: nothing while closing or waiting for a dialog; over unsaved changes
    // the question first; otherwise at once (Go).
    void Choose(Asked action);
    void Go(Asked action);
    // True when the action must wait for the question's answer (which is then put).
    bool AskFirst(Asked action);
    void Clear();
    void Load();
    void Quit();
    void OnDialogAnswer(bool load, const std::string& path);

    COverlayFade fade;
    CMainMenuWidget* widget = nullptr;  // owned while the watch says it lives
    std::unique_ptr<vosk::ui::CWidgetWatch> watch;
    bool clearPending = false;
    bool loadPending = false;
    bool savePending = false;
    bool uploadPending = false;
    bool quitPending = false;
    const CLevelEditor* guarded = nullptr;
    Asked asked = Asked::kNothing;
    bool dialogOpen = false;
    bool dialogClosed = false;
    unsigned int dialogClosedAt = 0;
    vosk::CTimer dialogClock;
    std::string loadFile;
    std::string saveFile;
    std::shared_ptr<bool> alive;
};

}  // namespace pindle
