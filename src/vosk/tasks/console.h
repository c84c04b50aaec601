#pragma once
// vosk::CConsole: the engine's command interpreter. It holds named commands (not owned) and
// named variables (owned vosk::CVarRefBase references) and executes text lines:
//
//   blank, or "//" first           nothing, ""
//   ";" outside quotes             statements before the first "//", each run; results + "\n"
//   "::" outside quotes            Space::line, handed to ExecuteInNamespace (this console here)
//   other "//" outside quotes      nothing, ""
//   name or name(args)             the command's Execute () or Execute (params)
//   name = line                    the variable set to the line's result; answers its value
//   anything else                  the variable's value, or the trimmed line itself
//
// Arguments are split at commas outside quotes; each is run as a line: number texts become
// numbers, a double-quoted text a string without its quotes, a variable name its value.
// Arguments run even when no command takes them, once each: in an assignment that names no
// command, only through its right-hand side.
// Names match without regard to case unless the console is made case-sensitive.
//
// Outside text (file names, ids, server texts) enters a line only through
// vosk::QuoteConsoleArgument. Quoted text is inert: the argument list is found between the
// first "(" and the last ")" outside quotes, and a line (or argument) that is one
// double-quoted text without inner quotes is a literal that is never run.
//
// Cost and limits. Lines come from level files and servers, so no line may stall the game:
// every step is linear in the line's length (splitting at ";", "::" and "," looks at each
// byte a bounded number of times), so a line costs time in proportion to its length, its
// statements and its arguments; there is no limit on their number. Each level of nesting
// (an argument, a statement, a right-hand side) looks at its own text again, so nesting
// multiplies the cost by at most the depth. Hence three limits, each refusal logged as one
// error line with nothing run ("" is the result):
//   kMaxLineLength  a line longer than 1 MiB (legitimate lines are under a few KB; this
//                   bounds the time and memory of the deepest nesting of the longest line);
//   kMaxLineDepth   lines nested more than 128 deep (one line per outermost line);
//   kMaxFileDepth   scripts run from scripts more than 16 deep.
// ExecuteFile reads only regular files: a FIFO, a device or a folder is refused with one
// error line and the open never waits; a script's lines are read one at a time, and a line
// over the length limit is refused without being held whole in memory. A file with a line
// that no script holds (one that neither is blank, a comment or a quoted literal nor begins
// with a name followed by its end, "(", "::", "=", ";" or "//") is no script: it is refused
// with one error line naming the file, before any line runs, and none of it is logged.
// While a vosk::IConsoleGuard is set (consoleguard.h), every console asks it before a
// command or call runs and before a variable is set, and the console bridge before a line
// goes to a task; a refused line runs nothing and answers the guard's text.
// Nothing is thrown; commands report errors as result texts. Main thread only.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/utils/variables/varref.h"

namespace vosk {

class CConsole
{
public:
    typedef std::map<std::string, CConsoleCommand*> CCommandTable;

    static constexpr std::size_t kMaxLineLength = 1024 * 1024;
    static constexpr int kMaxLineDepth = 128;
    static constexpr int kMaxFileDepth = 16;

    CConsole();
    virtual ~CConsole();  // deletes every bound variable reference
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // The echo flag is for consoles that write to the log; this one ignores it.
    virtual std::string Execute(const std::string& line, bool echo = false);
    // Runs a script line by line (one trailing "\r" per line is dropped); always "".
    // A file that cannot be opened runs nothing and reports nothing; a path that is not a
    // regular file runs nothing and logs one error line.
    virtual std::string ExecuteFile(const std::string& fileName);
    // A line that names no command: a variable read or an assignment.
    virtual std::string ExecuteVariable(const std::string& line, const std::string& commandName);
    // Replaces (never deletes) a command of the same name; null removes it.
    virtual void AddCommand(const std::string& name, CConsoleCommand* command);
    virtual void RemoveCommand(const std::string& name);
    virtual CConsoleCommand* FindCommand(std::string name);
    virtual void SetCaseSensitive(bool caseSensitive);
    virtual bool IsCaseSensitive();
    virtual CCommandTable GetCommands();
    // The line up to its first "(", or the whole line.
    virtual std::string GetCommandName(std::string line);
    virtual bool IsCompound(const std::string& line);
    virtual std::string ExecuteCompound(const std::string& line);
    // Here the namespace is ignored and the line runs in this console.
    virtual std::string ExecuteInNamespace(const std::string& space, const std::string& line);

    // The console owns the reference from then on (null is refused).
    void BindVariable(const std::string& name, CVarRefBase* reference);
    void UnbindVariable(const std::string& name);
    CVarRefBase* FindVariable(const std::string& name);
    // Creates a text variable when there is none; a read-only one ignores the text.
    void SetVariable(const std::string& name, const std::string& text);
    // "" when there is no such variable.
    std::string GetVariableValue(const std::string& name);

    // Binds a program variable (bool, int, unsigned int, float ...) under the name.
    template <class T>
    void AddVar(const std::string& name, T* variable)
    {
        BindVariable(name, new CVarRef<T>(name, variable));
    }

    // See vosk::QuoteConsoleArgument.
    static std::string Quote(const std::string& value);

private:
    std::string ExecuteLine(const std::string& line);
    CConsoleParams* MakeParams(const std::string& line);
    std::string Key(const std::string& name);

    class CConsoleImpl;
    std::unique_ptr<CConsoleImpl> impl;
};

// Makes any text one literal string argument of a console line: the text in double quotes,
// which can never split a statement, open a namespace, start a comment or run a command.
// Refuses (logs one line, returns "") a text holding a double quote, a carriage return, a
// line feed or a NUL byte, which a line cannot carry; the value itself is never logged.
// An empty text gives "\"\"", the empty string argument.
std::string QuoteConsoleArgument(const std::string& value);

// Whether QuoteConsoleArgument accepts the text.
bool CanQuoteConsoleArgument(const std::string& value);

}  // namespace vosk
