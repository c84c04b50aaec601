#pragma once
// vosk::CConsoleCommand: the base of every console command. A line naming the command with
// parentheses runs Execute (parameters), one without parentheses Execute (). Commands belong
// to the code that made them; consoles only point to them.
// ExecuteWithoutParams is the same operation under a second name: a command overrides
// either Execute () or ExecuteWithoutParams (), and gets "" when it overrides neither.

#include <string>

namespace vosk {

class CConsoleParams;

class CConsoleCommand
{
public:
    virtual ~CConsoleCommand() {}
    // Default: the parameters are ignored.
    virtual std::string Execute(CConsoleParams* params)
    {
        (void)params;
        return Execute();
    }
    virtual std::string Execute() { return ExecuteWithoutParams(); }
    virtual std::string ExecuteWithoutParams() { return std::string(); }
};

}  // namespace vosk
