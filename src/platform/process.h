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

// From now on SIGTERM and SIGINT do not end the process at once: each marks a request to end,
// which the main loop takes (TakeTerminationRequest) and answers with an orderly end, the
// exit-time saves included. Called before the video starts: SDL then keeps these handlers
// and installs none of its own, so the request holds whichever tasks still run.
void CatchTerminationSignals();

// True once after each termination signal caught since the last call (async-signal safe on
// the signal side; the flag is read on the main thread).
bool TakeTerminationRequest();

// Takes this process's hold on the folder of the file (an advisory lock on the folder, kept
// until the process ends or takes another folder): false when another running process holds
// that folder, true otherwise (also when it cannot be told). A log truncates its file only
// with the hold, so a second program started in the same folder leaves the running one's log
// in place.
bool HoldFolderOf(const std::string& file);

// True when a process with this id runs now under the same program name as this process
// (its command name, as the system keeps it): another copy of this program, or this process
// itself. Also true when that cannot be told for a process that exists; false when none has
// the id.
bool IsProcessOfThisProgram(long processId);

// This process's id.
long GetProcessId();

// True when standard input and standard error are both terminals.
bool IsInteractiveTerminal();

// Starts the program (found through PATH when the name has no "/") with each argument passed
// as exactly one argument, without waiting for it. The child reads standard input from
// /dev/null, keeps standard output and error, gets none of this process's other open files
// and starts with default signal handling. It is reaped when it ends, so it never lingers as
// a zombie. False (nothing started) when it could not be started; nothing is logged here.
bool LaunchProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
