#pragma once
// Process-level services: whether a debugger is attached, a breakpoint trap that is taken
// only under a debugger, ending the process at once, whether the process talks to a person on
// a terminal, and starting another program. No shell is ever started: a program is run
// directly with an argument array, so no argument can be read as shell syntax.

#include <string>
#include <vector>

namespace platform {

// True when a tracer (a debugger) is attached to this process.
bool IsDebuggerAttached();

// Stops in the attached debugger; false (and nothing happens) without one, because the
// trap would otherwise end the process.
bool BreakIntoDebugger();

// Ends the process immediately with an abnormal status; no exit handlers run.
[[noreturn]] void EndProcessNow();

// True when standard input and standard error are both terminals.
bool IsInteractiveTerminal();

// Starts the program (found through PATH when the name has no "/") with each argument passed
// as exactly one argument, without waiting for it. The child reads standard input from
// /dev/null, keeps standard output and error, gets none of this process's other open files
// and starts with default signal handling. It is reaped when it ends, so it never lingers as
// a zombie. False (nothing started) when it could not be started; nothing is logged here.
bool LaunchProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
