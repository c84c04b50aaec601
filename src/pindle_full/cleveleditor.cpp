/*
 * Runs a level-building session in which one physics task holds the world, and an edit flag sends
 * input either to the editing controller and toolbars or to a gameplay object playing in that same
 * world. A loaded file becomes a tree, which ResetLevel puts into the world together with a fresh
 * undo queue. Starting a simulation first saves the world to a snapshot tree, and stopping loads
 * that snapshot back, so nothing that happens in play reaches the level. Unsaved changes are found
 * by comparing trees, not by a dirty flag. The public class forwards to the implementation, which
 * owns its parts through raw pointers and therefore depends on the order of deletion.
 */
#include "pindle_full/cleveleditor.h"

#include <cstdio>
#include <filesystem>
#include <locale>
#include <sstream>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/ceditormousecontroller.h"
#include "pindle_full/ceditortoolbars.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/uploadfiles.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/installationid.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/pindletypes.h"
#include "pindle_full/utils/ccolorcollection.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "platform/atomic_file.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const char* const kColorFile = "data/editor/editor_colors.xml";
const char* const kEditorCameraFile = "data/editor/camera_editor.xml";
const char* const kPlayableCameraFile = "data/editor/camera_playable.xml";
const char* const kBackgroundSprite = "data/gfx/editor/editor_background.xml";
const char* const kBlackHoleSprite = "data/gfx/editor/editor_blackhole.xml";
const char* const kGamePinFile = "data/gfx/game_pin_01.xml";

typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;

SpriteHandle LoadEditorSprite(const char* file)
{
    return SpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

// The number is simply put after a fixed zero: 3 gives "data/gfx/game_pin_03.xml", while 10 would
// give "game_pin_010.xml", so the names fit one-digit graphics.
std::string GamePinFile(int graphic) { return "data/gfx/game_pin_0" + std::to_string(graphic) + ".xml"; }

}  // namespace

// Formats the moment in local time on a 12-hour clock, so 14:05 ends as "02:05 PM". The result is
// cut to at most 79 characters.
std::string FormatLevelDate(std::time_t when)
{
    std::tm local = {};
    localtime_r(&when, &local);
    // The text must not depend on the player's language: the C locale's names.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const std::time_put<char>& put = std::use_facet<std::time_put<char>>(out.getloc());
    const char format[] = "%a,%b %d,%I:%M %p";
    // The facet takes the pattern as a character range, so the terminating zero is left out by the
    // -1; otherwise it would be copied into the text.
    put.put(out, out, ' ', &local, format, format + sizeof(format) - 1);
    return out.str().substr(0, 79);
}

// Also serves as the command set that the toolbars call back into, which is why the constructor
// hands them this object. The facade reads its members directly.
class CLevelEditor::CLevelEditorImpl : public ILevelEditorCommandSet
{
public:
    explicit CLevelEditorImpl(const std::string& levelFile);
    ~CLevelEditorImpl() override;

    void AddBallOnDrag(int x, int y) override;
    void AddCollectableOnDrag(int x, int y) override;
    void AddWallPinOnDrag(int x, int y, int graphic) override;
    void AddGamePinOnDrag(int x, int y, int graphic) override;
    void AddObjectOnDrag(const std::string& objectFile, int x, int y) override;
    // Nothing to switch on: drawing is what remains when neither the moving nor the rope tool is
    // active, as IsDrawingTool computes it.
    void SetDrawingTool(bool) override {}
    void SetMovingTool(bool on) override;
    void SetRopeTool(bool on) override
    {
        if (mouseController)
            mouseController->SetRopeMode(on);
    }
    bool IsDrawingTool() override { return !IsMovingTool() && !IsRopeTool(); }
    // Asks the controller for its real mode instead of reading movingTool, and answers false when
    // the controller is not an editor one.
    bool IsMovingTool() override
    {
        CEditorMouseController* editor = EditorController();
        return editor && editor->IsMovingMode();
    }
    bool IsRopeTool() override { return mouseController && mouseController->IsRopeMode(); }
    void Play() override { SetEditing(false); }
    void Stop() override { SetEditing(true); }

    void SetEditing(bool edit);
    void ResetLevel();
    void UpdateMetaData();
    bool LoadLevel(const std::string& fileName);
    bool SaveLevel(const std::string& fileName);
    std::string UploadLevel();
    void Restore(const CUndoQueue::State& state);
    void HandColor(const vosk::CColor<unsigned char>& colour)
    {
        if (mouseController)
            mouseController->SetDrawingColor(colour);
    }
    // Each getter moves the collection's position, so the step forward must be paired with the
    // step back. The controller receives both colours and keeps the second.
    void HandCurrentColorAgain()
    {
        HandColor(colors.GetNextColor());
        HandColor(colors.GetPrevColor());
    }
    // The kind is tested first because static_cast checks nothing at run time. Callers must expect
    // null, both for a missing controller and for one of another kind.
    CEditorMouseController* EditorController() const
    {
        return mouseController && mouseController->GetControllerKind() == 1
                   ? static_cast<CEditorMouseController*>(mouseController)
                   : nullptr;
    }
    // The mouse point (truncated) and its world point.
    CMouseController::Vec2i MousePoint() const;
    b2Vec2 WorldPoint() const;
    // The busy test of the add-on-drag operations; true when the operation may go on.
    bool MayAddOnDrag() const { return mouseController && !mouseController->IsBusy(); }
    // Runs an add-on-drag operation's addition without an undo snapshot of its own; the
    // controller then grabs the new object, and the end of that drag records the placement:
    // one undo step for one object placed.
    template <class F>
    void AddOnDrag(F add)
    {
        if (!MayAddOnDrag())
            return;
        // Remembers whether the queue was on, so that one already switched off, as during a
        // simulation, is not switched on by the addition.
        const bool recording = undoQueue && undoQueue->IsEnabled();
        if (recording)
            undoQueue->SetEnabled(false);
        add();
        if (recording)
            undoQueue->SetEnabled(true);
        // Passes on a press of button 1 at the current mouse position, where the object was just
        // added, so the controller takes hold of it without a second click.
        if (mouseController)
            mouseController->OnMouseButtonDown(1);
        if (toolbars)
            toolbars->SetHoverAway();
        // With an editor controller the end of the drag records the undo step. Any other
        // controller has no such end, so the step is recorded here, and only if recording was on
        // before.
        if (CEditorMouseController* editor = EditorController())
            editor->BeginPlacing();
        else if (recording)
            physicsTask->UpdateUndoState();
    }
    void AddWallPin(int graphic);
    void AddGamePin(const std::string& file);
    void OnMouseMove(const CLevelEditor::Vec2f& point);
    void OnMouseButtonDown(int button);
    void OnMouseButtonUp(int button);
    void Update();
    void ProcessCommand(const std::string& line);

    CPindleGameplay* gameplay = nullptr;          // owned, only while simulating
    CMouseController* mouseController = nullptr;  // owned
    CEditorToolbars* toolbars = nullptr;          // owned
    CPhysicsTask* physicsTask = nullptr;          // owned
    CCameraAnimator cameraAnimator;
    SpriteHandle background;
    SpriteHandle blackHole;
    CCameraTarget editorTarget;
    CCameraTarget playableTarget;
    std::string levelFileName;
    // The tree of the last accepted load, which ResetLevel puts into the world. It is null when a
    // first load gave no tree.
    types::CXmlNodePtr levelXml;
    // Starts true, so the SetEditing(true) made during construction sets the global mode and
    // returns before it touches the camera or the snapshot.
    bool editing = true;
    // The state last asked for through SetMovingTool, used there to ignore repeated requests.
    bool movingTool = false;
    CColorCollection colors;
    // The level as it stood when the last simulation began. Stop and the "Reset()" command load
    // it, and HasUnsavedChanges compares it while a simulation runs.
    types::CXmlNodePtr playSnapshot;
    CUndoQueue* undoQueue = nullptr;  // owned
    // The level as it was last loaded or saved: what the player would lose by leaving. A save
    // also keeps the history's state it was made from (its metadata the older): undone and
    // redone back to it, the level is still the saved one.
    types::CXmlNodePtr savedLevel;
    types::CXmlNodePtr savedUndoState;
    // True when the file named by levelFileName gave the current level or was written from it.
    bool levelFileLoaded = false;
    // The reason the last load failed. Each load clears it first, so it never carries over from an
    // earlier file.
    std::string loadRefusal;
};

CLevelEditor::CLevelEditorImpl::CLevelEditorImpl(const std::string& levelFile)
{
    physicsTask = new CPhysicsTask;
    background = LoadEditorSprite(kBackgroundSprite);
    blackHole = LoadEditorSprite(kBlackHoleSprite);
    if (blackHole.Get())
        blackHole->SetUseCamera(false);
    levelFileName = levelFile;

    CEditorMouseController* controller = new CEditorMouseController;
    controller->SetPhysicsTask(physicsTask);
    mouseController = controller;

    toolbars = new CEditorToolbars;
    toolbars->SetLevelEditor(this);

    // These modes are set before the first load. Since loading is told not to rebuild the
    // graphics, starting and resetting a simulation call RebuildGraphics themselves.
    physicsTask->SetRebuildGraphicsOnLoad(false);
    physicsTask->SetPlayMode(false);
    physicsTask->SetEditorMode(true);

    // The colours must be read before LoadLevel, because its ResetLevel already steps through the
    // collection and hands colours to the controller.
    vosk::LoadXmlFile<CColorCollection>(colors, kColorFile, "ColorScheme");
    mouseController->LoadColorScheme(kColorFile);

    // There is no undo queue yet, so even a failed load is carried through: the name is kept and
    // ResetLevel creates the first queue. The random colour below then replaces the one handed
    // over by ResetLevel.
    LoadLevel(levelFile);
    HandColor(colors.GetRandomColor());

    // Both targets are read before the first camera move. The load above cannot have started one,
    // because SetEditing returns early when the mode does not change.
    vosk::LoadXmlFile<CCameraTarget>(editorTarget, kEditorCameraFile, "CameraTarget");
    vosk::LoadXmlFile<CCameraTarget>(playableTarget, kPlayableCameraFile, "CameraTarget");
    if (CurrentGameplayOptions().editorZoomCamera)
        cameraAnimator.AnimateTo(editorTarget, 500);
}

CLevelEditor::CLevelEditorImpl::~CLevelEditorImpl()
{
    // The task's pointer is cleared before the queue is deleted, since the task lives on until the
    // end of this destructor and would otherwise point at freed memory.
    if (physicsTask)
        physicsTask->undoQueue = nullptr;
    delete undoQueue;
    undoQueue = nullptr;
    playSnapshot = types::CXmlNodePtr();
    savedLevel = types::CXmlNodePtr();
    savedUndoState = types::CXmlNodePtr();
    colors.Clear();
    levelXml = types::CXmlNodePtr();
    levelFileName.clear();
    blackHole = SpriteHandle();
    background = SpriteHandle();
    // The gameplay and the controller (its selection's handles) refer to the task: both go
    // before it. The animator's own destruction puts the camera back.
    delete gameplay;
    gameplay = nullptr;
    delete toolbars;
    toolbars = nullptr;
    delete mouseController;
    mouseController = nullptr;
    delete physicsTask;
    physicsTask = nullptr;
}

// Loading, resetting and saving ----------------------------------------------------------------

bool CLevelEditor::CLevelEditorImpl::LoadLevel(const std::string& fileName)
{
    const std::string extension = vosk::GetFileExtension(fileName);
    // A level is open already (not the editor's first load): a file that gives no level
    // leaves it as it was, with its name and its undo history.
    const bool keepOnRefusal = undoQueue != nullptr;
    types::CXmlNodePtr tree;
    bool loaded = false;
    loadRefusal.clear();
    if (extension == "xml") {
        // A missing file says so once; the world stays as it is.
        std::error_code failed;
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // a missing file.
        if (std::filesystem::is_regular_file(fileName, failed)) {
            // An .xml file is read straight into the world, and the tree is then taken back from
            // the world. A .png goes the other way: its tree is extracted first and then loaded.
            loaded = physicsTask->LoadLevel(fileName);
            loadRefusal = physicsTask->GetLoadRefusal();
        } else {
            vosk::CLog::GetSingleton()->Warning()
                << "CLevelEditor::LoadLevel() - no level file \"" << LoggableName(fileName) << "\"" << std::endl;
            loadRefusal = "there is no such file";
        }
        // On the editor's first load the tree is taken even after a failure, so the session starts
        // from whatever the world holds. With a level already open, a refused file needs no tree
        // because the function returns below.
        if (loaded || !keepOnRefusal)
            tree = types::CXmlNodePtr(physicsTask->SaveLevelToXml());
    } else if (extension == "png") {
        tree = types::CXmlNodePtr(LoadLevelFromPng(fileName, loadRefusal));
        // A level beyond the world's limits is refused by the world (the world stays).
        if (!tree.IsNull()) {
            physicsTask->LoadLevelFromXml(tree.Get());
            loadRefusal = physicsTask->GetLoadRefusal();
            // Dropping the tree turns the world's refusal into a failed load, since success is
            // judged by the tree alone.
            if (!loadRefusal.empty())
                tree = types::CXmlNodePtr();
        }
        loaded = !tree.IsNull();
        // The picture's readers do not name the file.
        if (!loaded)
            vosk::CLog::GetSingleton()->Warning() << "CLevelEditor::LoadLevel() - \"" << LoggableName(fileName)
                                                  << "\" gives no level: " << loadRefusal << std::endl;
    } else {
        loadRefusal = "it is no level file (.xml or .png)";
        vosk::CLog::GetSingleton()->Warning() << "CLevelEditor::LoadLevel() - \"" << LoggableName(fileName)
                                              << "\" is no level file (.xml or .png)" << std::endl;
    }
    // Returns before the name, the tree, the loaded flag and the undo queue are touched; only
    // loadRefusal tells of the attempt.
    if (!loaded && keepOnRefusal)
        return false;
    levelXml = tree;
    levelFileName = fileName;
    levelFileLoaded = loaded;
    // The world already holds the level, but ResetLevel loads the tree again because it may first
    // have to end a simulation, which puts the old snapshot into the world.
    ResetLevel();
    return loaded;
}

void CLevelEditor::CLevelEditorImpl::ResetLevel()
{
    // Must come before the load: leaving a simulation restores playSnapshot, and the new level
    // then has to replace it. In the other order the old level would win.
    SetEditing(true);
    // The tree is preferred over the file. Without a tree only an .xml name is read again; for
    // other names the world stays as it is.
    if (!levelXml.IsNull())
        physicsTask->LoadLevelFromXml(levelXml.Get());
    else if (vosk::GetFileExtension(levelFileName) == "xml")
        physicsTask->LoadLevel(levelFileName);
    physicsTask->OnLevelLoaded();

    // Every reset starts a new history, so undo cannot lead back into the level that was open
    // before. Pointers got earlier from GetUndoQueue are invalid from here on.
    CUndoQueue* old = undoQueue;
    undoQueue = new CUndoQueue;
    delete old;
    physicsTask->SetUndoQueue(undoQueue);
    // Read after the queue has joined the task, so the comparison base is the state the new
    // history starts from. savedUndoState is emptied because it belonged to the old history.
    savedLevel = undoQueue->GetCurrentState();
    savedUndoState = types::CXmlNodePtr();
    HandCurrentColorAgain();
}

// Overwrites the identity, author, date and game version on each call, so two saves of an
// unchanged level can still differ in their metadata.
void CLevelEditor::CLevelEditorImpl::UpdateMetaData()
{
    CLevelMetaData& meta = physicsTask->GetLevelMetaData();
    meta.uid = GetInstallationId();
    meta.author = CWebApiData::GetSingleton()->GetLoginInfo().id;
    meta.dateCreated = FormatLevelDate(std::time(nullptr));
    meta.gameVersion = integrity::kBuildVersion;
}

// Only the exact extension "xml" selects the XML format; every other name is written as a picture
// holding the level.
bool CLevelEditor::CLevelEditorImpl::SaveLevel(const std::string& fileName)
{
    // A save that does not land leaves the level as it was: its metadata and its name.
    const CLevelMetaData before = physicsTask->GetLevelMetaData();
    vosk::CLog::GetSingleton()->Debug() << "Update meta data" << std::endl;
    // Must precede the write, so that the file carries the new metadata.
    UpdateMetaData();
    vosk::CLog::GetSingleton()->Debug() << "Update meta data done" << std::endl;
    bool saved;
    if (vosk::GetFileExtension(fileName) == "xml")
        saved = physicsTask->SaveLevel(fileName);
    else
        saved = SaveLevelPng(*physicsTask, fileName);
    if (!saved) {
        physicsTask->GetLevelMetaData() = before;
        return false;
    }
    levelFileName = fileName;
    levelFileLoaded = true;
    // Taken after the metadata was filled: the tree is the one the file now holds.
    savedLevel = types::CXmlNodePtr(physicsTask->SaveLevelToXml());
    // Undoing to this state brings back the metadata from before the save, so a comparison with
    // savedLevel alone would report a change that the player never made.
    savedUndoState = undoQueue ? undoQueue->GetCurrentState() : types::CXmlNodePtr();
    return true;
}

// Writes a picture copy and opens the upload pop-up for it. It returns the copy's path, or an
// empty string on failure. The level's file name and its saved state stay as they are, so an
// upload does not count as a save.
std::string CLevelEditor::CLevelEditorImpl::UploadLevel()
{
    UpdateMetaData();
    // Made new under a name from the system's random source before the save replaces it: the
    // temporary folder is shared, and nothing planted there is written through.
    std::string error;
    const std::string path = MakeUploadFile(kUploadCopySuffix, std::string(), error);
    if (path.empty()) {
        vosk::CLog::GetSingleton()->Error() << "Couldn't make the level's copy for the upload: " << error << std::endl;
        return std::string();
    }
    if (!SaveLevelPng(*physicsTask, path)) {
        // MakeUploadFile has already created the file, so a failed write must remove it or an
        // unusable copy would stay behind.
        std::remove(path.c_str());
        return std::string();
    }
    // The web interface is told of the copy before the pop-up for the same path opens.
    CWebInterface::GetSingleton()->SetUploadCopy(path);
    CWebInterface::GetSingleton()->OpenUploadPopUp(path);
    return path;
}

// Editing and simulating ---------------------------------------------------------------------

void CLevelEditor::CLevelEditorImpl::SetEditing(bool edit)
{
    // Set even when the mode does not change, so the global flag agrees with this editor from its
    // first reset on.
    SetGlobalEditorMode(edit);
    if (edit == editing)
        return;
    editing = edit;
    // The selection holds handles to objects in the world, and both branches below replace that
    // world, so it is dropped first.
    if (CEditorMouseController* editor = EditorController())
        editor->ClearSelection();
    physicsTask->SetEditorMode(edit);
    const COptionsGameplay& options = CurrentGameplayOptions();
    if (!edit) {
        if (options.editorZoomCamera)
            cameraAnimator.AnimateTo(playableTarget, options.editorZoomInTime);
        // The moving tool is switched off for the simulation and is not restored when editing
        // resumes.
        SetMovingTool(false);
        // Changes made by the simulation must not become undo steps.
        if (undoQueue)
            undoQueue->SetEnabled(false);
        CPindleGameplay* old = gameplay;
        gameplay = nullptr;
        delete old;
        gameplay = new CPindleGameplay;
        // The world is saved and at once loaded from the same tree, so the first run starts from
        // exactly what "Reset()" and Stop load later.
        playSnapshot = types::CXmlNodePtr(physicsTask->SaveLevelToXml());
        if (!playSnapshot.IsNull())
            physicsTask->LoadLevelFromXml(playSnapshot.Get());
        physicsTask->RebuildGraphics();
        // The reset positions are stored after the reload and before play mode begins, while the
        // objects still stand where the level puts them. "Reset()" follows the same order.
        physicsTask->StoreResetPositions();
        physicsTask->SetPlayMode(true);
        // The gameplay gets the task only once the world is ready. Its mouse controller is asked
        // for the colour after that, because the attachment brings the reset that picks a random
        // one.
        gameplay->SetPhysicsTask(physicsTask);
        // A test play draws in the editor's colour: the pencil keeps its colour at Play (the
        // new gameplay's first reset picked one of its own at random).
        gameplay->GetMouseController()->SetDrawingColor(colors.GetCurrentColor());
    } else {
        if (options.editorZoomCamera)
            cameraAnimator.AnimateTo(editorTarget, options.editorZoomOutTime);
        if (undoQueue)
            undoQueue->SetEnabled(true);
        // The gameplay refers to the task, so it goes before the world is reloaded. The member is
        // nulled before the deletion, so code reached from the destructor finds no gameplay.
        CPindleGameplay* old = gameplay;
        gameplay = nullptr;
        delete old;
        physicsTask->SetPlayMode(false);
        if (!playSnapshot.IsNull())
            physicsTask->LoadLevelFromXml(playSnapshot.Get());
    }
    if (toolbars)
        toolbars->SetEditing(edit);
    HandCurrentColorAgain();
}

void CLevelEditor::CLevelEditorImpl::SetMovingTool(bool on)
{
    if (on == movingTool)
        return;
    movingTool = on;
    if (CEditorMouseController* editor = EditorController())
        editor->SetMovingMode(on);
}

// A null state means the history had nothing to give; the world is then left alone.
void CLevelEditor::CLevelEditorImpl::Restore(const CUndoQueue::State& state)
{
    if (!state.IsNull())
        physicsTask->LoadLevelFromXml(state.Get());
}

// Adding objects -----------------------------------------------------------------------------

CMouseController::Vec2i CLevelEditor::CLevelEditorImpl::MousePoint() const
{
    if (!mouseController)
        return CMouseController::Vec2i(0, 0);
    // The conversion cuts toward zero: 12.9 becomes 12 and -0.5 becomes 0. Without a controller
    // the point is (0, 0).
    const CMouseController::Vec2f position = mouseController->GetMousePositionFloat();
    return CMouseController::Vec2i(int(position.x), int(position.y));
}

b2Vec2 CLevelEditor::CLevelEditorImpl::WorldPoint() const
{
    return CCamera::GetSingleton()->PixelsToPhysics(MousePoint());
}

void CLevelEditor::CLevelEditorImpl::AddWallPin(int graphic)
{
    CWallPin* pin = CWallPin::CWallPinAt(MousePoint(), graphic);
    // The pin learns its task before the task takes it in.
    pin->SetTask(physicsTask);
    physicsTask->AddWallPin(pin);
}

void CLevelEditor::CLevelEditorImpl::AddGamePin(const std::string& file)
{
    physicsTask->PlaceUserPin(WorldPoint(), LoadEditorSprite(file.c_str()), true);
}

// The coordinates are only logged. The ball goes to the world point under the controller's mouse
// position, as with the other drag additions, so that position must be current.
void CLevelEditor::CLevelEditorImpl::AddBallOnDrag(int x, int y)
{
    vosk::CLog::GetSingleton()->Debug() << "AddBallOnDrag(" << x << ", " << y << ") - called!" << std::endl;
    AddOnDrag([this] { physicsTask->AddBall(WorldPoint()); });
}

void CLevelEditor::CLevelEditorImpl::AddCollectableOnDrag(int, int)
{
    AddOnDrag([this] { physicsTask->AddCollectable(WorldPoint()); });
}

void CLevelEditor::CLevelEditorImpl::AddWallPinOnDrag(int, int, int graphic)
{
    AddOnDrag([this, graphic] { AddWallPin(graphic); });
}

void CLevelEditor::CLevelEditorImpl::AddGamePinOnDrag(int, int, int graphic)
{
    AddOnDrag([this, graphic] { AddGamePin(GamePinFile(graphic)); });
}

void CLevelEditor::CLevelEditorImpl::AddObjectOnDrag(const std::string& objectFile, int, int)
{
    // Capturing the name by reference is sound because AddOnDrag runs the function before it
    // returns and does not store it.
    AddOnDrag([this, &objectFile] { physicsTask->CreateDraggable(objectFile, WorldPoint()); });
}

// Input, update, script lines ----------------------------------------------------------------

void CLevelEditor::CLevelEditorImpl::OnMouseMove(const CLevelEditor::Vec2f& point)
{
    // The controller whose busy state decides below: the editor's while editing, the gameplay's
    // during a simulation.
    CMouseController* asked = mouseController;
    if (editing) {
        if (mouseController)
            mouseController->MoveMouseTo(point);
    } else if (gameplay) {
        gameplay->OnMouseMove(point);
        asked = gameplay->GetMouseController();
    }
    // During a stroke or drag the toolbars are not told of the movement, so they do not react to a
    // mouse passing over them.
    if (asked && asked->IsBusy())
        return;
    if (toolbars)
        toolbars->OnMouseMove(CEditorToolbars::Vec2i(int(point.x), int(point.y)));
}

void CLevelEditor::CLevelEditorImpl::OnMouseButtonDown(int button)
{
    // During a simulation the press goes to the gameplay alone; the toolbars do not block it and
    // the editor's colour steps are skipped.
    if (!editing) {
        if (gameplay)
            gameplay->OnMouseButtonDown(button);
        return;
    }
    // A press that the toolbars claim does not reach the controller, so no stroke begins beneath
    // them. Buttons 8 and 16 still work there, because their handling does not look at this flag.
    const bool blocked = toolbars && toolbars->BlocksMouseDown(MousePoint());
    if (mouseController && !blocked)
        mouseController->OnMouseButtonDown(button);
    CEditorMouseController* editor = EditorController();
    // One button does two things: it steps the drawing colour and turns the selection. Buttons 8
    // and 16 are opposites, turning by 0.1 and -0.1, so one of each leaves the angle as it was.
    if (button == 8) {
        HandColor(colors.GetNextColor());
        if (editor)
            editor->RotateSelection(0.1f);
    } else if (button == 16) {
        HandColor(colors.GetPrevColor());
        if (editor)
            editor->RotateSelection(-0.1f);
    }
}

// Unlike the press, the release is not held back by the toolbars, so a drag that ends over one of
// them is still finished.
void CLevelEditor::CLevelEditorImpl::OnMouseButtonUp(int button)
{
    if (editing) {
        if (mouseController)
            mouseController->OnMouseButtonUp(button);
    } else if (gameplay) {
        gameplay->OnMouseButtonUp(button);
    }
}

void CLevelEditor::CLevelEditorImpl::Update()
{
    if (editing)
        physicsTask->Update(0.0f);
    else if (gameplay)
        gameplay->Update();
    if (toolbars)
        toolbars->Update();
    // Updated in both modes, since the camera moves started by SetEditing run on into the mode
    // that follows.
    cameraAnimator.Update();
}

void CLevelEditor::CLevelEditorImpl::ProcessCommand(const std::string& line)
{
    // Lines must match exactly. While editing, "Reset()" falls through all the branches and has no
    // effect.
    if (line == "Reset()" && !editing) {
        if (playSnapshot.IsNull())
            return;
        // Restarts from the snapshot and keeps the running gameplay object; only the world is
        // rebuilt.
        physicsTask->LoadLevelFromXml(playSnapshot.Get());
        physicsTask->RebuildGraphics();
        physicsTask->StoreResetPositions();
        physicsTask->SetPlayMode(true);
    } else if (line == "NextDrawingColor()") {
        HandColor(colors.GetNextColor());
    } else if (line == "PrevDrawingColor()") {
        HandColor(colors.GetPrevColor());
    } else if (!editing && gameplay) {
        // Any other line is left to the gameplay as script, so while editing it is dropped.
        gameplay->ExecuteScript(line);
    }
}

// The facade ---------------------------------------------------------------------------------

CLevelEditor::CLevelEditor(const std::string& levelFile) : impl(new CLevelEditorImpl(levelFile)) {}
CLevelEditor::~CLevelEditor() { delete impl; }

void CLevelEditor::OnMouseMove(const Vec2f& point) { impl->OnMouseMove(point); }
void CLevelEditor::OnMouseButtonDown(int button) { impl->OnMouseButtonDown(button); }
void CLevelEditor::OnMouseButtonUp(int button) { impl->OnMouseButtonUp(button); }
void CLevelEditor::Update() { impl->Update(); }
void CLevelEditor::ProcessCommand(const std::string& line) { impl->ProcessCommand(line); }
void CLevelEditor::ToggleSimulation() { impl->SetEditing(!impl->editing); }
bool CLevelEditor::IsEditing() const { return impl->editing; }
std::string CLevelEditor::GetLevelFileName() const { return impl->levelFileName; }
bool CLevelEditor::IsLevelFileLoaded() const { return impl->levelFileLoaded; }
bool CLevelEditor::LoadLevel(const std::string& fileName) { return impl->LoadLevel(fileName); }
const std::string& CLevelEditor::GetLoadRefusal() const { return impl->loadRefusal; }
bool CLevelEditor::SaveLevel(const std::string& fileName) { return impl->SaveLevel(fileName); }
std::string CLevelEditor::UploadLevel() { return impl->UploadLevel(); }

bool CLevelEditor::HasUnsavedChanges() const
{
    // Without a comparison base or a current tree the answer is false, meaning that there is
    // nothing to warn about.
    if (impl->savedLevel.IsNull())
        return false;
    // A test run plays a copy: the level being built is the one taken when it began.
    const types::CXmlNodePtr now =
        impl->editing ? types::CXmlNodePtr(impl->physicsTask->SaveLevelToXml()) : impl->playSnapshot;
    if (now.IsNull())
        return false;
    if (CPhysicsTask::SameLevelTree(now.Get(), impl->savedLevel.Get()))
        return false;
    // The level counts as saved if it matches either tree: the one written to the file, or the
    // history state that the save was made from.
    return impl->savedUndoState.IsNull() || !CPhysicsTask::SameLevelTree(now.Get(), impl->savedUndoState.Get());
}

void CLevelEditor::Undo()
{
    if (!impl->undoQueue)
        return;
    // Cleared before the state is loaded, because the selected objects are replaced along with the
    // world.
    if (CEditorMouseController* editor = impl->EditorController())
        editor->ClearSelection();
    impl->Restore(impl->undoQueue->Undo());
}

void CLevelEditor::Redo()
{
    if (!impl->undoQueue)
        return;
    if (CEditorMouseController* editor = impl->EditorController())
        editor->ClearSelection();
    impl->Restore(impl->undoQueue->Redo());
}

// These four add at the mouse's world point without the drag: the object is not grabbed, and the
// undo queue is not paused around the addition.
void CLevelEditor::AddTheBall() { impl->physicsTask->AddBall(impl->WorldPoint()); }
void CLevelEditor::AddCollectable() { impl->physicsTask->AddCollectable(impl->WorldPoint()); }
void CLevelEditor::AddAWallPin() { impl->AddWallPin(vosk::Random(2, 5)); }
void CLevelEditor::AddAGamePin() { impl->AddGamePin(kGamePinFile); }

void CLevelEditor::ImportObject(const std::string& fileName)
{
    impl->physicsTask->CreateDraggable(fileName, impl->WorldPoint());
    // No drag follows an import, so the undo step is recorded here at once.
    impl->physicsTask->UpdateUndoState();
}

void CLevelEditor::ExportObject(const std::string& fileName)
{
    if (!impl->editing)
        return;
    if (CEditorMouseController* editor = impl->EditorController())
        editor->ExportSelection(fileName);
}

// The colour goes to the controller only. The collection keeps its own position, so the next
// colour step or mode change continues from there.
void CLevelEditor::SetDrawingColor(const Color& colour) { impl->HandColor(colour); }

void CLevelEditor::LoadBrushFromFile(const std::string& fileName)
{
    if (impl->mouseController)
        impl->mouseController->LoadBrush(fileName);
}

void CLevelEditor::SetDrawingToBackground(bool on)
{
    if (!impl->editing)
        return;
    if (CEditorMouseController* editor = impl->EditorController())
        editor->SetDrawToBackground(on);
}

void CLevelEditor::SetDrawingStatic(bool on)
{
    if (impl->mouseController)
        impl->mouseController->SetDrawingStatic(on);
    // The toolbars get the same value, so both sides agree when the setting comes from outside
    // them.
    if (impl->toolbars)
        impl->toolbars->SetDrawingStatic(on);
}

void CLevelEditor::SetDrawingRope(bool on)
{
    if (impl->mouseController)
        impl->mouseController->SetRopeMode(on);
}

void CLevelEditor::SetMovingTool(bool on) { impl->SetMovingTool(on); }
// Returns the requested state, whereas the command set's IsMovingTool asks the controller.
bool CLevelEditor::IsMovingToolSelected() const { return impl->movingTool; }
// The drawing toolbar hands its tool to the command set again.
void CLevelEditor::ApplyDrawingToolbarTool()
{
    if (impl->toolbars && impl->toolbars->GetDrawingToolbar())
        impl->toolbars->GetDrawingToolbar()->ApplyTool();
}

CEditorMouseController* CLevelEditor::GetEditorMouseController() const { return impl->EditorController(); }
CMouseController* CLevelEditor::GetMouseController() const { return impl->mouseController; }
CPhysicsTask* CLevelEditor::GetPhysicsTask() const { return impl->physicsTask; }
// Null while editing, and a new object for each simulation, so callers should fetch it when needed
// and not keep it. All these getters return objects that the editor still owns.
CPindleGameplay* CLevelEditor::GetGameplay() const { return impl->gameplay; }
CUndoQueue* CLevelEditor::GetUndoQueue() const { return impl->undoQueue; }
ILevelEditorCommandSet* CLevelEditor::GetCommandSet() const { return impl; }
CEditorToolbars* CLevelEditor::GetToolbars() const { return impl->toolbars; }

}  // namespace pindle
