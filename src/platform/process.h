#pragma once
// Process-level services for developer tools: whether a debugger is attached, a breakpoint
// trap that is taken only under a debugger, ending the process at once, and whether the
// process talks to a person on a terminal. No shell and no other program is ever started.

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

}  // namespace platform
