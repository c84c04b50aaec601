#pragma once
// pindle::CLevelEditorTask (task maker "editor", the manager's "Editor" sub-task, priority 10):
// the player edits one level. Start makes the implementation with the first parameter when it
// is a string (else ""), replacing an older one; Stop and the destructor delete it.
//
// The implementation owns the level editor (cleveleditor.h) and a console of its own, and is
// on the mouse hub's capture list: moves reach the editor in level pixels, presses and
// releases as they are. ExecuteCommand compares each line exactly (case and spacing) with the
// editor's string commands: "ToggleSimulation()", "AddAWallPin()", "AddAGamePin()",
// "AddCollectable()", "AddTheBall()", "RandomDrawingColor()" (one of eleven palette colours),
// "TogglePhysicsCollisions()", "SaveToFileWithoutDialog()", "ToggleDrawingToBackground()",
// "ToggleDrawingStatic()", "EscPressed()", "Undo()", "Redo()", "SwapToBetweenEditorAndGame()",
// "DiscardChanges()" (the editor menu's question about unsaved changes answered, ceditormenu.h).
// Any other line runs on the editor console and then goes to the editor's ProcessCommand.
// After every line the six console variables (drawingToBackground, drawingStatic,
// draggingEverybody, drawingRope, movingObjects, movingShiftDown) are applied to the editor.
//
// The console commands: SetDrawingColor (three numbers, each truncated and its low byte kept:
// the first is blue, the second green, the third red), LoadBrushFromFile (a string),
// ImportObject and ExportObject (a string or ""), SetMovingTool (a non-zero number turns it
// on), SaveSnapshotToPng ("temp/temp_shot.png", 1024 x 768). Named without parentheses they
// answer their error texts; LoadBrushFromFile answers its text for a missing or non-string
// file too.
//
// "SaveToFileWithoutDialog()" saves under the remembered name only when that file gave a
// level and lies outside the program's "data/" (shipped files are never overwritten): else
// one warning naming the file and nothing written. "EscPressed()" during the simulation
// returns to editing; while editing it opens the editor menu (ceditormenu.h), or cancels its
// open file box, or starts closing it. While the menu is open the editor gets no mouse
// events and no updates; once it begins to close the editor has both again, and Escape opens
// a new menu at once (the closing one's chosen actions run first and it goes), except while
// it leaves for the main menu. The task runs the actions chosen in the menu while it closes
// and deletes it 1500 ms after the closing began. A pause (a box opened over the editor) puts the
// menu where its slide ends (CEditorMenu::FinishSlide). QUIT TO MENU (asked first over unsaved changes) leaves with
// "Game::StartSubTask( Menu )" 1400 ms after the closing began, in the same way as the swap. "SwapToBetweenEditorAndGame()" leaves for level play of the remembered
// file (unsaved edits are dropped): at the end of the next Update the implementation is
// deleted first, then "Game::StartSubTask( Game, "<file>", 1 )" runs on the global console
// with the file quoted; a name the console cannot carry switches nothing. Nothing of the task
// is touched after that line has run (it deletes the task). Main thread only.

#include <memory>
#include <string>

#include "vosk/tasks/task.h"
#include "vosk/utils/color/color.h"

namespace vosk {
class CConsole;
}

namespace pindle {

class CEditorMenu;
class CLevelEditor;

class CLevelEditorTask : public vosk::CTask
{
public:
    class CLevelEditorTaskImpl;

    CLevelEditorTask();
    ~CLevelEditorTask() override;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    // A box over the editor (the manager pauses the task for it): the menu, which then takes
    // no steps, stands where its slide ends. Until the matching Resume the editor takes no
    // press (a release still ends what its press began).
    void Pause() override;
    void Resume() override;
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override { return true; }

    CLevelEditorTaskImpl* GetImpl() const { return impl.get(); }
    // The editor and the editor console of the implementation, or null.
    CLevelEditor* GetEditor() const;
    vosk::CConsole* GetConsole() const;
    // The editor menu while it is shown, or null.
    CEditorMenu* GetMenu() const;

private:
    std::unique_ptr<CLevelEditorTaskImpl> impl;
};

// The editor's random drawing colours (alpha 0); entries 6 and 7, 8 and 9 are equal.
constexpr int kEditorPaletteSize = 11;
vosk::CColor<unsigned char> GetEditorPaletteColor(int index);

}  // namespace pindle
