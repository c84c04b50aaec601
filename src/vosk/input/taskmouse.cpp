/*
 * Lets console lines control the cursor and input grabbing through a task registered as "mouse".
 * Init creates the task's console and four command objects; ExecuteCommand runs a line there, and
 * the command it names calls the event bridge, after checking its parameter if it takes one. The
 * task owns the console and the commands, and Init, Stop and the destructor share one teardown.
 */
#include "vosk/input/taskmouse.h"

#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {

namespace {

// Indexed by cursor type.
const char* const kCursorNames[] = {
    "cursor_none",
    "cursor_arrow",
    "cursor_cross",
    "cursor_text",
    "cursor_hand",
    "cursor_busy",
    "cursor_resize_horizontal",
    "cursor_resize_vertical",
    "cursor_resize_diagonal1",
    "cursor_resize_diagonal2",
};

CTaskMakerRegistration<CTaskMouse> registerMouseTask("mouse");

}  // namespace

// The index of the matching entry is the cursor type, so the order of the array matters:
// "cursor_hand" gives 4. An unmatched name gives 0, the same as "cursor_none".
int GetCursorTypeFromName(const std::string& name)
{
    for (int type = 0; type < int(sizeof kCursorNames / sizeof kCursorNames[0]); ++type)
        if (name == kCursorNames[type])
            return type;
    return 0;
}

std::string CConsoleCommandCursorHide::Execute()
{
    CEventBridge::GetSingleton()->HideCursor();
    return "";
}

std::string CConsoleCommandCursorShow::Execute()
{
    CEventBridge::GetSingleton()->ShowCursor();
    return "";
}

std::string CConsoleCommandCursorChangeTo::Execute(CConsoleParams* params)
{
    if (!params || !params->IsType(0, CVariable::TYPE_STRING))
        return "[ERROR] Could not recognize your cursor type";
    CEventBridge::GetSingleton()->SetCursor(GetCursorTypeFromName(params->GetString(0)));
    return "";
}

std::string CConsoleCommandCursorChangeTo::Execute()
{
    return "[ERROR] Needs a parameter to define to what we change our cursor( like arrow, cross, text... )";
}

std::string CConsoleCommandCaptureInput::Execute(CConsoleParams* params)
{
    if (!params || !params->IsType(0, CVariable::TYPE_NUMBER))
        return Execute();
    // Truncated to an int; NaN and numbers beyond the int range are refused.
    const double flag = params->GetNumber(0);
    // Negating the whole range test also refuses NaN, which fails both comparisons; casting it
    // would be undefined behaviour. The exclusive bounds admit whatever truncates into range, such
    // as 2147483647.5.
    if (!(flag > -2147483649.0 && flag < 2147483648.0))
        return Execute();
    // Truncation comes before the zero test: 0.5 passes false, -1 passes true.
    CEventBridge::GetSingleton()->GrabInput(static_cast<int>(flag) != 0);
    return "";
}

std::string CConsoleCommandCaptureInput::Execute() { return "[ERROR] Input need to be of number"; }

CTaskMouse::CTaskMouse()
    : console(nullptr), commandCursorHide(nullptr), commandCursorShow(nullptr), commandCursorChangeTo(nullptr),
      commandCaptureInput(nullptr)
{
}

CTaskMouse::~CTaskMouse() { DeleteCommands(); }

bool CTaskMouse::Init()
{
    DeleteCommands();  // a second Init starts afresh
    console = CApplicationFactory::GetSingleton()->CreateConsole();
    commandCursorHide = new CConsoleCommandCursorHide;
    commandCursorShow = new CConsoleCommandCursorShow;
    commandCursorChangeTo = new CConsoleCommandCursorChangeTo;
    commandCaptureInput = new CConsoleCommandCaptureInput;
    console->AddCommand("CursorHide", commandCursorHide);
    console->AddCommand("CursorShow", commandCursorShow);
    console->AddCommand("CursorChangeTo", commandCursorChangeTo);
    console->AddCommand("CaptureInput", commandCaptureInput);
    return false;
}

void CTaskMouse::Update() {}

void CTaskMouse::Stop() { DeleteCommands(); }

bool CTaskMouse::ExecuteCommand(const std::string& line)
{
    // The console is null before Init and again after Stop.
    if (!console)
        return false;
    console->Execute(line, false);
    return true;
}

// The console goes first, since it was given pointers to the commands. Nulling each pointer lets a
// repeated call, such as Stop and then the destructor, do nothing.
void CTaskMouse::DeleteCommands()
{
    delete console;
    console = nullptr;
    delete commandCursorHide;
    commandCursorHide = nullptr;
    delete commandCursorShow;
    commandCursorShow = nullptr;
    delete commandCursorChangeTo;
    commandCursorChangeTo = nullptr;
    delete commandCaptureInput;
    commandCaptureInput = nullptr;
}

}  // namespace vosk
