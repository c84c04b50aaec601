#pragma once
// pindle::CLevelEditor: one level being built. It keeps the level's world in a physics task of
// its own, draws and moves objects with the editor mouse controller, keeps the drawing colours
// ("data/editor/editor_colors.xml"), the camera targets of editing and of test play
// ("data/editor/camera_editor.xml", "camera_playable.xml"), the undo history and the level
// file name.
//
// Two states. Editing: the world is updated with zero time, every change is pushed onto the
// undo queue. Simulating (Play, ToggleSimulation): the level is written to a play snapshot,
// reloaded from it and run by a gameplay object as in level play; Stop (and every reset)
// deletes the gameplay object and reloads the snapshot, so nothing of the test run stays. The
// process-wide editor flag (IsGlobalEditorMode) follows every switch request, even one that
// changes nothing. While the editor mode is on a load counts no balls (a level being built
// has none or several); Play turns it off before its reload, so that run counts them.
//
// Loading: "xml" (compared in lower case) is read by the physics task and written back to the
// level tree; "png" gives the level tree of the level PNG file (null when refused, also when
// the world cannot hold it); any other extension loads nothing. The name is remembered and
// the level reset (editing, the level tree loaded, a new undo queue with the first state);
// once a level is open, a file that gives no level changes nothing (its name, world and undo
// history stay) and GetLoadRefusal says why, in words for the player. Every refusal logs one
// line naming the file. LoadLevel answers whether the file gave a level.
// Saving fills the metadata (UID, Author, DateCreated in the C locale,
// GameVersion) and writes level XML for "xml", a level PNG file otherwise; the name is
// remembered. A save that fails (logged by the writer) changes nothing: the metadata and the
// remembered name stay as they were, and the old file too. Uploading writes a level PNG file "<8 random>qzl.png" in the temporary folder
// and opens the upload pop-up with it (the login pop-up first when nobody is logged in); the
// remembered name stays.
//
// Undo and Redo reload the state the queue hands back (nothing while simulating: the queue
// is then disabled). The add-on-drag operations do nothing while the controller is busy,
// otherwise add the object at the mouse point (with no undo snapshot of its own) and press
// the left button on it so that the controller drags it; the end of that drag records the
// placement as one undo step. Script lines while simulating go to the game's console ("Reset()"
// restarts from the play snapshot); while editing only the colour steps are taken. Failures
// are logged by the physics task and the level file readers and writers. Main thread only.

#include <ctime>
#include <string>

#include "pindle_full/ileveleditorcommandset.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CEditorMouseController;
class CEditorToolbars;
class CMouseController;
class CPhysicsTask;
class CPindleGameplay;
class CUndoQueue;

class CLevelEditor
{
public:
    class CLevelEditorImpl;
    typedef vosk::CColor<unsigned char> Color;
    typedef vosk::math::CVector2<float> Vec2f;

    explicit CLevelEditor(const std::string& levelFile);
    ~CLevelEditor();
    CLevelEditor(const CLevelEditor&) = delete;
    CLevelEditor& operator=(const CLevelEditor&) = delete;

    // Level pixels.
    virtual void OnMouseMove(const Vec2f& point);
    // 1 left, 4 right, 8 wheel up (next colour, turn +0.1), 16 wheel down.
    void OnMouseButtonDown(int button);
    void OnMouseButtonUp(int button);
    void Update();
    void ProcessCommand(const std::string& line);

    void ToggleSimulation();
    bool IsEditing() const;
    std::string GetLevelFileName() const;
    // Whether the remembered file gave a level when it was last loaded or saved.
    bool IsLevelFileLoaded() const;
    bool LoadLevel(const std::string& fileName);
    // Why the last LoadLevel gave no level ("" when it did).
    const std::string& GetLoadRefusal() const;
    bool SaveLevel(const std::string& fileName);
    // The path of the written temporary file ("" when it could not be written).
    std::string UploadLevel();
    // Whether the level differs from what its last load or save gave (the whole document): a
    // change undone, or built back by hand, counts as none, and so does the undo history's
    // state a save was made from (only its metadata is older). During a test run the level as
    // it was when the run began counts.
    bool HasUnsavedChanges() const;
    void Undo();
    void Redo();

    void AddTheBall();
    void AddCollectable();
    void AddAWallPin();
    void AddAGamePin();
    void ImportObject(const std::string& fileName);
    void ExportObject(const std::string& fileName);

    void SetDrawingColor(const Color& colour);
    void LoadBrushFromFile(const std::string& fileName);
    void SetDrawingToBackground(bool on);
    void SetDrawingStatic(bool on);
    void SetDrawingRope(bool on);
    void SetMovingTool(bool on);
    bool IsMovingToolSelected() const;
    void ApplyDrawingToolbarTool();

    CEditorMouseController* GetEditorMouseController() const;
    CMouseController* GetMouseController() const;
    CPhysicsTask* GetPhysicsTask() const;
    CPindleGameplay* GetGameplay() const;
    CUndoQueue* GetUndoQueue() const;
    ILevelEditorCommandSet* GetCommandSet() const;
    CEditorToolbars* GetToolbars() const;

private:
    CLevelEditorImpl* impl;  // owned
};

// The date text of level metadata: strftime "%a,%b %d,%I:%M %p" of the local time in the C
// locale, at most 79 characters.
std::string FormatLevelDate(std::time_t when);

}  // namespace pindle
