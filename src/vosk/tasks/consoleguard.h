#pragma once
// vosk::IConsoleGuard: a check that every console makes before it acts on a line, so that
// text the program does not trust (levels made by other players) can run only what its
// owner allows. While a guard is set (vosk::CConsoleGuardScope), every console asks it:
//   kCommand     before a command runs, and before a call "name(...)" whose name no command
//                bears is read as a variable; with the line's evaluated parameters (or none).
//                Arguments are lines of their own and run first, so each is asked about too;
//   kAssignment  before a variable is set by "name = line" (the right-hand side has not run);
//   kNamespace   before a console bridge hands a line to a task ("Task::line"), by the name
//                of the line's command, before the task sees anything.
// Paths: the name of the command or variable, as written (trimmed). A line that runs in the
// console of a task reached through "Task::" is named "Task::name" (the innermost hop counts);
// a line in a console entered without a hop keeps the bare name.
//
// A refusal: nothing of that line runs, and it answers the guard's text. A command whose
// arguments held a refusal is refused too, without asking, and so is a namespaced line in
// which the task refused something (the bridge answers the refusal text for it).
// Plain variable reads, numbers and quoted texts are not asked about: they do nothing.
// Main thread only, like the consoles.

#include <string>
#include <vector>

namespace vosk {

class CConsoleParams;

class IConsoleGuard
{
public:
    enum EAction
    {
        kCommand = 0,
        kAssignment = 1,
        kNamespace = 2
    };

    virtual ~IConsoleGuard() = default;
    // True lets the action go ahead. False refuses it; `answer` is what the line gives back.
    virtual bool Allow(EAction action, const std::string& path, const CConsoleParams* params,
                       std::string& answer) = 0;
};

// Sets the guard for its lifetime (none: no checks) and puts the previous one back after.
// Lines run inside it start outside every namespace hop, whatever was running around them.
class CConsoleGuardScope
{
public:
    explicit CConsoleGuardScope(IConsoleGuard* guard);
    ~CConsoleGuardScope();
    CConsoleGuardScope(const CConsoleGuardScope&) = delete;
    CConsoleGuardScope& operator=(const CConsoleGuardScope&) = delete;

private:
    IConsoleGuard* previous;
    std::vector<std::string> savedHops;  // the hops of the code around
};

// The guard in force, or none.
IConsoleGuard* GetConsoleGuard();

// What the consoles use ---------------------------------------------------------------------
namespace console_guard {

// The name's full path: the innermost hop's namespace, "::" and the name; or the name alone.
std::string PathOf(const std::string& name);
// Asks the guard (true without one). A refusal is counted and its answer kept.
bool Check(IConsoleGuard::EAction action, const std::string& path, const CConsoleParams* params,
           std::string& answer);
// Refusals so far (only ever grows) and the answer of the last one.
unsigned long RefusalCount();
const std::string& LastRefusal();

// A namespace hop while it lives.
class CHop
{
public:
    explicit CHop(const std::string& space);
    ~CHop();
    CHop(const CHop&) = delete;
    CHop& operator=(const CHop&) = delete;
};

}  // namespace console_guard

}  // namespace vosk
