#pragma once
// vosk::CTaskMouse (task maker "mouse"): console commands for the platform cursor and the
// input grab, handed to the event bridge's mouse hardware (nothing happens while none is
// set). It does no per-frame work: Init answers false, so the kernel keeps it paused, and
// commands still reach it by its name.
//   CursorHide, CursorShow      parameters ignored
//   CursorChangeTo(name)        "cursor_none" 0, "cursor_arrow" 1, "cursor_cross" 2,
//                               "cursor_text" 3, "cursor_hand" 4, "cursor_busy" 5,
//                               "cursor_resize_horizontal" 6, "cursor_resize_vertical" 7,
//                               "cursor_resize_diagonal1" 8, "cursor_resize_diagonal2" 9;
//                               any other name 0
//   CaptureInput(flag)          grabs for a number that truncates to non-zero
// Errors are result texts (see the commands); the task's ExecuteCommand drops every result
// and nothing is logged. Stop deletes the console and the commands. Main thread only.

#include <string>

#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/task.h"

namespace vosk {

class CConsole;

class CConsoleCommandCursorHide : public CConsoleCommand
{
public:
    std::string Execute() override;
};

class CConsoleCommandCursorShow : public CConsoleCommand
{
public:
    std::string Execute() override;
};

class CConsoleCommandCursorChangeTo : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCommandCaptureInput : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

// The cursor type of a "CursorChangeTo" name (exact match), 0 for any other text.
int GetCursorTypeFromName(const std::string& name);

class CTaskMouse : public CTask
{
public:
    CTaskMouse();
    ~CTaskMouse() override;

    // Makes the console and the four commands; false (the task waits paused).
    bool Init() override;
    void Update() override;
    void Stop() override;
    // Runs the line in the task's console; false while it has none.
    bool ExecuteCommand(const std::string& line) override;

    // The task's own console (null before Init and after Stop).
    CConsole* GetConsole() const { return console; }

private:
    void DeleteCommands();

    CConsole* console;
    CConsoleCommandCursorHide* commandCursorHide;
    CConsoleCommandCursorShow* commandCursorShow;
    CConsoleCommandCursorChangeTo* commandCursorChangeTo;
    CConsoleCommandCaptureInput* commandCaptureInput;
};

}  // namespace vosk
