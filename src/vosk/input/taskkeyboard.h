#pragma once
// vosk::CTaskKeyboard (task maker "keyboard"): updates the keyboard device once per frame
// and binds keys to console lines with the commands of its own console:
//   Bind(key, line [, priority])        the line runs in the global console on a press
//   BindOnDown(key, line [, priority])  the same as Bind
//   BindOnUp(key, line [, priority])    the line runs on a release
// The key is a key name ("escape", "a", "f1" ...), a key code number, or names separated by
// blanks for a combination ("left_ctrl s"), which runs its line when its last key goes down
// while the others are held, and then consumes that key. The priority (10 unless given as
// a number) orders the bindings of a key, smaller first, the newest first among equals.
// Bindings live in the device until the task stops (or goes).
//
// A command without parentheses, with fewer than two parameters, a line that is not a
// string, an unknown key name, a key code outside 0..322 or a number beyond the int range
// answers "[ERROR] You cannot bind unless you give us something to bind to something\n" and
// binds nothing. A combination bound with BindOnUp never runs (a release clears its key
// before the binding sees the table); it is kept, with a warning in the log.
// The task's ExecuteCommand drops every result. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/input/keyevent.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/task.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class CConsole;

class CTaskKeyboard : public CTask
{
public:
    class CCommandBind : public CConsoleCommand
    {
    public:
        explicit CCommandBind(CTaskKeyboard* owner) : owner(owner) {}
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;

    private:
        CTaskKeyboard* owner;
    };

    class CCommandBindOnDown : public CConsoleCommand
    {
    public:
        explicit CCommandBindOnDown(CTaskKeyboard* owner) : owner(owner) {}
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;

    private:
        CTaskKeyboard* owner;
    };

    class CCommandBindOnUp : public CConsoleCommand
    {
    public:
        explicit CCommandBindOnUp(CTaskKeyboard* owner) : owner(owner) {}
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;

    private:
        CTaskKeyboard* owner;
    };

    CTaskKeyboard();
    ~CTaskKeyboard() override;

    // Makes the task's console with the three commands; true.
    bool Init() override;
    // Handles the keys queued since the last frame.
    void Update() override;
    void Stop() override;
    // Runs the line in the task's console; false before Init.
    bool ExecuteCommand(const std::string& line) override;

    // The task's own console (null before Init).
    CConsole* GetConsole() const { return console.get(); }

private:
    // Binds as the commands ask and keeps what it bound.
    std::string Bind(CConsoleParams* params, bool down, bool up);
    // Takes the task's bindings out of the device.
    void ReleaseBindings();

    std::unique_ptr<CConsole> console;
    CCommandBind commandBind;
    CCommandBindOnDown commandBindOnDown;
    CCommandBindOnUp commandBindOnUp;
    std::vector<CSmartPtr<IKeyEvent>> bindings;
};

}  // namespace vosk
