/*
 * Runs the level editor as a task with a console of its own, and decides when mouse input, updates
 * and command lines reach the level being edited. A command line is first compared with a fixed
 * list; a line not on it goes to the task's console and then to the editor, and after either path
 * the console's variables are applied to the editor. Escape while editing opens a menu that holds
 * back mouse and updates while it stands open; its chosen actions run once it is closing. Leaving
 * is delayed: commands and the menu set flags, and the task's update turns a flag into a line for
 * the application's console after deleting the editor's state.
 */
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/logicalscreen.h"

#include <cmath>
#include <ctime>

#include "pindle_full/ccamera.h"
#include "pindle_full/ceditormenu.h"
#include "pindle_full/ceditormousecontroller.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/subtasktable.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

vosk::CTaskMakerRegistration<CLevelEditorTask> registerEditorTask("editor");
CSubTaskRegistration<CLevelEditorTask> registerEditorSubTask("Editor");

// Rows are in the order of the colour's constructor. Two colours fill two rows each (indices 6 and
// 7, 8 and 9), so different indices can give the same colour.
const unsigned char kPalette[kEditorPaletteSize][3] = {
    {55, 68, 223}, {221, 107, 23}, {102, 162, 26}, {1, 92, 247},  {0, 0, 211},   {207, 61, 6},
    {205, 143, 73}, {205, 143, 73}, {71, 33, 144}, {71, 33, 144}, {18, 90, 77},
};

const char* const kSnapshotFile = "temp/temp_shot.png";

bool IsString(vosk::CConsoleParams* params, std::size_t i)
{
    // A null list, a missing parameter and one of another type all give false, so callers may pass
    // a null list and need no count check before reading.
    return params && i < params->GetCount() && params->IsType(i, vosk::CVariable::TYPE_STRING);
}

bool IsNumber(vosk::CConsoleParams* params, std::size_t i)
{
    return params && i < params->GetCount() && params->IsType(i, vosk::CVariable::TYPE_NUMBER);
}

// A number parameter truncated toward zero, its low byte; 0 for anything else.
unsigned char LowByte(vosk::CConsoleParams* params, std::size_t i)
{
    if (!IsNumber(params, i))
        return 0;
    // 300 gives 44, -1 gives 255 and 255.9 gives 255. The remainder is taken before the cast
    // because casting a double outside the byte's range is undefined; infinity and NaN are sent
    // away first because their remainder is NaN, which the cast cannot take either.
    const double value = params->GetNumber(i);
    if (!std::isfinite(value))
        return 0;
    double byte = std::fmod(std::trunc(value), 256.0);
    // The remainder keeps the sign of the value, so -1 is still -1 here and needs the 256 added.
    if (byte < 0)
        byte += 256.0;
    return static_cast<unsigned char>(byte);
}

std::string StringParameter(vosk::CConsoleParams* params, std::size_t i)
{
    return IsString(params, i) ? params->GetString(i) : std::string();
}

// A name whose first folder is the program's "data/".
bool IsUnderProgramData(std::string name)
{
    // Works on its own copy of the name. ".\data\a.png" becomes "./data/a.png", then "data/a.png",
    // and matches; "my/data/a.png" does not, because just the start of the name counts.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    return name.rfind("data/", 0) == 0;
}

// The editor console's commands; each holds the editor it works on.
class CEditorCommand : public vosk::CConsoleCommand
{
public:
    explicit CEditorCommand(CLevelEditor* owner) : owner(owner) {}

protected:
    // Not owned; the editor has to outlive the command.
    CLevelEditor* owner;
};

class CEditorChangeColorCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(vosk::CConsoleParams* params) override
    {
        // The parameters go in reversed: the console's third value is the constructor's first.
        // SetDrawingColor(300, 20, 10) passes 10, 20, 44, 0. A missing or non-number parameter
        // counts as 0.
        owner->SetDrawingColor(vosk::CColor<unsigned char>(LowByte(params, 2), LowByte(params, 1), LowByte(params, 0), 0));
        return std::string();
    }
    std::string ExecuteWithoutParams() override { return "Error: parameters required (r, g, b)"; }
};

class CEditorLoadBrushFromFile : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(vosk::CConsoleParams* params) override
    {
        // A first parameter that is no string gives the error text here, while ImportObject and
        // ExportObject pass an empty name on to the editor in that case.
        if (!IsString(params, 0))
            return ExecuteWithoutParams();
        owner->LoadBrushFromFile(params->GetString(0));
        return std::string();
    }
    std::string ExecuteWithoutParams() override
    {
        return "Error: LoadBrushFromFile( file ) - at least one parameter required.";
    }
};

class CEditorImportObjectCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(vosk::CConsoleParams* params) override
    {
        owner->ImportObject(StringParameter(params, 0));
        return std::string();
    }
    std::string ExecuteWithoutParams() override { return "Error: ImportObject() - parameters required ( file )"; }
};

class CEditorExportObjectCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(vosk::CConsoleParams* params) override
    {
        owner->ExportObject(StringParameter(params, 0));
        return std::string();
    }
    std::string ExecuteWithoutParams() override { return "Error: ExportObject() - parameters required ( file )"; }
};

class CEditorSetMovingToolCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(vosk::CConsoleParams* params) override
    {
        // Any number but 0 switches the tool on; 0 and a parameter that is no number switch it
        // off.
        owner->SetMovingTool(IsNumber(params, 0) && params->GetNumber(0) != 0.0);
        return std::string();
    }
    std::string ExecuteWithoutParams() override { return "Error: SetMovingTool() - parameters required ( bool )"; }
};

class CEditorSaveSnapshotToPng : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    // Parameters are ignored, so the picture goes to the same path with or without them.
    std::string Execute(vosk::CConsoleParams*) override { return ExecuteWithoutParams(); }
    std::string ExecuteWithoutParams() override
    {
        if (CPhysicsTask* task = owner->GetPhysicsTask())
            SaveLevelSnapshotPng(*task, kSnapshotFile, float(kLogicalScreenWidth), float(kLogicalScreenHeight), 1.0f, 1.0f);
        return std::string();
    }
};

// The console's variables and commands.
struct CEditorCommandSet
{
    // The commands keep the owner's address, so the editor must exist before this set and go after
    // it.
    explicit CEditorCommandSet(CLevelEditor* owner)
        : owner(owner),
          changeColor(owner),
          loadBrush(owner),
          importObject(owner),
          exportObject(owner),
          setMovingTool(owner),
          saveSnapshot(owner)
    {
    }

    CLevelEditor* owner;
    // The console gets the addresses of these flags and can write them directly. A changed flag
    // has no effect on the editor until ApplyVariables hands it over.
    bool drawingToBackground = false;
    bool drawingStatic = false;
    bool draggingEverybody = false;
    bool drawingRope = false;
    bool movingObjects = false;
    bool movingShiftDown = false;
    CEditorChangeColorCmd changeColor;
    CEditorLoadBrushFromFile loadBrush;
    CEditorImportObjectCmd importObject;
    CEditorExportObjectCmd exportObject;
    CEditorSetMovingToolCmd setMovingTool;
    CEditorSaveSnapshotToPng saveSnapshot;
};

// Runs the line on the application's console, not on the one the editor task made for itself;
// without such a console the line is dropped.
void RunGlobalLine(const std::string& line)
{
    if (vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole())
        console->Execute(line, false);
}

}  // namespace

vosk::CColor<unsigned char> GetEditorPaletteColor(int index)
{
    // An index outside the table falls back to the first row: -1 and kEditorPaletteSize both give
    // row 0.
    if (index < 0 || index >= kEditorPaletteSize)
        index = 0;
    return vosk::CColor<unsigned char>(kPalette[index][0], kPalette[index][1], kPalette[index][2], 0);
}

class CLevelEditorTask::CLevelEditorTaskImpl : public vosk::CMouseableImpl
{
public:
    explicit CLevelEditorTaskImpl(const std::string& levelFile);
    ~CLevelEditorTaskImpl() override;

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    void Update();
    void ExecuteCommand(const std::string& line);
    // The line that leaves the editor, or "" to stay; a refused name stays.
    std::string TakeLeaveLine();

    // Declared first, so it is built before the commands that take its address and destroyed after
    // every other member here.
    CLevelEditor editor;
    // May be null. It is declared before the commands, so member order alone would destroy it
    // after them; the destructor resets it by hand for that reason.
    std::unique_ptr<vosk::CConsole> console;
    CEditorCommandSet commands;
    std::unique_ptr<CEditorMenu> menu;
    // Not cleared once set: the update that sees it deletes this whole object.
    bool leaveToMainMenu = false;
    bool switchToGame = false;
    // Pauses of the task (a box over the editor, the window without the focus).
    int pauses = 0;

private:
    // The menu stands open over the editor: the editor gets no mouse and no updates. A menu
    // that has begun to close holds nothing back.
    bool MenuHoldsEditor() const { return menu && !menu->IsClosing(); }
    // The buttons whose press the editor got: a release reaches it only after its press, so
    // the click that closed the menu or a box over the editor is spent there.
    int pressedButtons = 0;
    // Escape while editing: the open menu hears it; otherwise a new menu opens, also while an
    // old one slides away (its chosen actions run first and it goes at once), unless that one
    // is leaving for the main menu.
    void EscapeWhileEditing();
    bool RunStringCommand(const std::string& line);
    void ApplyVariables();
    void SaveWithoutDialog();
};

CLevelEditorTask::CLevelEditorTaskImpl::CLevelEditorTaskImpl(const std::string& levelFile)
    : editor(levelFile), console(vosk::CApplicationFactory::GetSingleton()->CreateConsole()), commands(&editor)
{
    // The seed is the clock's time, so two editors made within the same second start from the same
    // seed.
    vosk::SetRandomFloatSeed(double(std::time(nullptr)));
    vosk::CMouse::GetSingleton()->AddMouseListener(this);
    // Without a console the editor still runs: the fixed command lines and the mouse do not need
    // it, and ExecuteCommand checks for null again.
    if (!console)
        return;
    console->AddCommand("SetDrawingColor", &commands.changeColor);
    console->AddCommand("LoadBrushFromFile", &commands.loadBrush);
    console->AddCommand("ImportObject", &commands.importObject);
    console->AddCommand("ExportObject", &commands.exportObject);
    console->AddCommand("SetMovingTool", &commands.setMovingTool);
    console->AddCommand("SaveSnapshotToPng", &commands.saveSnapshot);
    console->AddVar<bool>("drawingToBackground", &commands.drawingToBackground);
    console->AddVar<bool>("drawingStatic", &commands.drawingStatic);
    console->AddVar<bool>("draggingEverybody", &commands.draggingEverybody);
    console->AddVar<bool>("drawingRope", &commands.drawingRope);
    console->AddVar<bool>("movingObjects", &commands.movingObjects);
    console->AddVar<bool>("movingShiftDown", &commands.movingShiftDown);
}

// The menu first; the console goes before the commands it points to; the editor goes last.
CLevelEditorTask::CLevelEditorTaskImpl::~CLevelEditorTaskImpl()
{
    menu.reset();
    console.reset();
}

void CLevelEditorTask::CLevelEditorTaskImpl::Update()
{
    // Asked before the menu is updated, so on the pass in which the menu begins to close the
    // editor still stands still; it runs again from the next one.
    if (!MenuHoldsEditor())
        editor.Update();
    if (!menu)
        return;
    menu->Update();
    if (!menu->IsClosing())
        return;
    // Repeated on each pass while the closing menu exists, and placed before the IsDone check so
    // that the actions run before the menu is deleted. A true answer means leaving for the main
    // menu.
    if (menu->RunPendingActions(editor))
        leaveToMainMenu = true;
    if (menu->IsDone())
        menu.reset();
}

void CLevelEditorTask::CLevelEditorTaskImpl::OnMouseMove(int x, int y)
{
    // Moves are held back by an open menu but not by a pause; presses are held back by both.
    if (MenuHoldsEditor())
        return;
    editor.OnMouseMove(CCamera::GetSingleton()->ScreenToWorld(CCamera::Vec2i(x, y)));
}

void CLevelEditorTask::CLevelEditorTaskImpl::OnMouseButtonDown(int button)
{
    if (MenuHoldsEditor() || pauses > 0)
        return;
    // Buttons are bits: pressing 1 and then 4 gives 5, and releasing 1 leaves 4.
    pressedButtons |= button;
    editor.OnMouseButtonDown(button);
}

void CLevelEditorTask::CLevelEditorTaskImpl::OnMouseButtonUp(int button)
{
    // No menu or pause check here: a drag begun before the menu opened still gets its release, so
    // the editor does not stay in it with the button up.
    if ((pressedButtons & button) == 0)
        return;
    pressedButtons &= ~button;
    editor.OnMouseButtonUp(button);
}

void CLevelEditorTask::CLevelEditorTaskImpl::EscapeWhileEditing()
{
    if (MenuHoldsEditor()) {
        menu->EscPressed();
        return;
    }
    if (menu) {
        if (menu->IsQuitting())
            return;
        // The result can be ignored, because a menu leaving for the main menu has already returned
        // above. Deleting the menu without this call would lose the actions it had not run yet.
        menu->RunPendingActions(editor);
        // Deleted before the new menu is built; the reset below alone would construct the new one
        // while the old one still existed.
        menu.reset();
    }
    menu.reset(new CEditorMenu(&editor));
}

// Compares the whole line, so case and spaces count: "Undo( )" is not taken. True means the line
// was recognised, even if it had nothing to do, and keeps it from both the task's console and the
// editor's ProcessCommand.
bool CLevelEditorTask::CLevelEditorTaskImpl::RunStringCommand(const std::string& line)
{
    if (line == "ToggleSimulation()") {
        editor.ToggleSimulation();
    } else if (line == "AddAWallPin()") {
        editor.AddAWallPin();
    } else if (line == "AddAGamePin()") {
        editor.AddAGamePin();
    } else if (line == "AddCollectable()") {
        editor.AddCollectable();
    } else if (line == "AddTheBall()") {
        editor.AddTheBall();
    } else if (line == "RandomDrawingColor()") {
        editor.SetDrawingColor(GetEditorPaletteColor(vosk::Random(0, kEditorPaletteSize - 1)));
    } else if (line == "TogglePhysicsCollisions()") {
        if (CGlobalOptions* options = CGlobalOptions::GetSingleton())
            options->debug->physicsShowWireframeCollisions = !options->debug->physicsShowWireframeCollisions;
    } else if (line == "SaveToFileWithoutDialog()") {
        SaveWithoutDialog();
    } else if (line == "ToggleDrawingToBackground()") {
        // Flips just the variable; ExecuteCommand calls ApplyVariables right after, which passes
        // it to the editor.
        commands.drawingToBackground = !commands.drawingToBackground;
    } else if (line == "ToggleDrawingStatic()") {
        commands.drawingStatic = !commands.drawingStatic;
    } else if (line == "EscPressed()") {
        // While editing Escape opens the menu, or closes it (an open file box first); during
        // the simulation it only stops the simulation.
        if (!editor.IsEditing())
            editor.ToggleSimulation();
        else
            EscapeWhileEditing();
    } else if (line == "DiscardChanges()") {
        // The question about unsaved changes answered "drop them".
        if (menu)
            menu->DiscardChanges();
    } else if (line == "Undo()") {
        editor.Undo();
    } else if (line == "Redo()") {
        editor.Redo();
    } else if (line == "SwapToBetweenEditorAndGame()") {
        // Sets a flag instead of leaving at once, since leaving deletes the object whose method is
        // running now.
        switchToGame = true;
    } else if (line == "EnterPressed()") {
        // Return answers an open pop-up before the editor hears it; nothing to do here (during
        // a test run the level's console does not know it either).
    } else {
        return false;
    }
    return true;
}

void CLevelEditorTask::CLevelEditorTaskImpl::SaveWithoutDialog()
{
    const std::string file = editor.GetLevelFileName();
    // Both checks are needed: a remembered name may belong to a file that gave no level, and a
    // level that did load may be one of the program's own, which must not be overwritten here.
    if (!editor.IsLevelFileLoaded() || IsUnderProgramData(file)) {
        vosk::CLog::GetSingleton()->Warning()
            << "SaveToFileWithoutDialog() - \"" << LoggableName(file)
            << "\" is no level file of the player's own; nothing was saved" << std::endl;
        return;
    }
    SaveLevelOrTell(editor, file);
}

void CLevelEditorTask::CLevelEditorTaskImpl::ExecuteCommand(const std::string& line)
{
    // An unrecognised line goes to both the task's console and the editor, not to the first that
    // knows it. The variables are applied after every line because the console may have changed
    // one of them directly.
    if (!RunStringCommand(line)) {
        if (console)
            console->Execute(line, false);
        editor.ProcessCommand(line);
    }
    ApplyVariables();
}

void CLevelEditorTask::CLevelEditorTaskImpl::ApplyVariables()
{
    editor.SetDrawingToBackground(commands.drawingToBackground);
    editor.SetDrawingStatic(commands.drawingStatic);
    editor.SetDrawingRope(commands.drawingRope);
    CEditorMouseController* controller = editor.GetEditorMouseController();
    if (controller) {
        // The variable and the toolbar can each ask for moving. With the variable set, moving goes
        // on; with it clear, moving goes off unless the toolbar's moving tool is selected, in
        // which case the mode is left as it is.
        if (commands.movingObjects)
            controller->SetMovingMode(true);
        else if (!editor.IsMovingToolSelected())
            controller->SetMovingMode(false);
        controller->SetShiftDown(commands.movingShiftDown);
    }
    // Comes last, so that the toolbar's tool is put back when neither the rope nor the moving
    // variable claims the mouse.
    if (!commands.drawingRope && !commands.movingObjects)
        editor.ApplyDrawingToolbarTool();
}

std::string CLevelEditorTask::CLevelEditorTaskImpl::TakeLeaveLine()
{
    // The main menu wins when both flags are set.
    if (leaveToMainMenu)
        return "Game::StartSubTask( Menu )";
    if (!switchToGame)
        return std::string();
    // Cleared before the name is checked, so a refused name is logged once and not on each update,
    // and the editor stays open.
    switchToGame = false;
    const std::string file = editor.GetLevelFileName();
    if (!vosk::CanQuoteConsoleArgument(file)) {
        vosk::CLog::GetSingleton()->Warning() << "SwapToBetweenEditorAndGame() - the level's name cannot be played"
                                              << std::endl;
        return std::string();
    }
    return "Game::StartSubTask( Game, " + vosk::QuoteConsoleArgument(file) + ", 1 )";
}

// The task ---------------------------------------------------------------------------------

CLevelEditorTask::CLevelEditorTask() : vosk::CTask(10, "AnonymousTask") {}

CLevelEditorTask::~CLevelEditorTask() { impl.reset(); }

bool CLevelEditorTask::Start(vosk::CConsoleParams* params)
{
    // A missing name, or one that is no string, starts the editor with an empty file name.
    const std::string file = IsString(params, 0) ? params->GetString(0) : std::string();
    impl.reset();  // the old editor goes before the new one is made
    impl.reset(new CLevelEditorTaskImpl(file));
    return true;
}

bool CLevelEditorTask::Init() { return Start(nullptr); }

void CLevelEditorTask::Update()
{
    if (!impl)
        return;
    impl->Update();
    const std::string line = impl->TakeLeaveLine();
    if (line.empty())
        return;
    // The line is a local copy, so it outlives the editor. The editor's state goes first, before
    // the line can start the next subtask.
    impl.reset();
    RunGlobalLine(line);
    // The line deleted this task: nothing of it is touched here.
}

void CLevelEditorTask::Stop() { impl.reset(); }

bool CLevelEditorTask::ExecuteCommand(const std::string& line)
{
    if (impl)
        impl->ExecuteCommand(line);
    // Answers true even when there is no editor and the line was dropped.
    return true;
}

// These three hand out borrowed pointers, null when there is nothing to give. They end with the
// editor's state, which Start, Stop and leaving all delete; the menu's can end sooner, when it
// closes.
CLevelEditor* CLevelEditorTask::GetEditor() const { return impl ? &impl->editor : nullptr; }
vosk::CConsole* CLevelEditorTask::GetConsole() const { return impl ? impl->console.get() : nullptr; }
CEditorMenu* CLevelEditorTask::GetMenu() const { return impl ? impl->menu.get() : nullptr; }

void CLevelEditorTask::Pause()
{
    // Pauses are counted so that they can overlap: after two, one Resume leaves the count at 1 and
    // presses are still refused.
    if (impl)
        ++impl->pauses;
    if (CEditorMenu* menu = GetMenu())
        menu->FinishSlide();
}

void CLevelEditorTask::Resume()
{
    // Start makes a new state with a count of 0, so a Resume for an earlier pause may find nothing
    // to undo. Going to -1 would make the next Pause reach just 0 and let presses through.
    if (impl && impl->pauses > 0)
        --impl->pauses;
}

}  // namespace pindle
