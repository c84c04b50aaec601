#pragma once
// The global timing commands of the game's scripts, in the global console:
//   "SetTimeout" (line: string, delay: number ms): delay 0 or less runs the line at once;
//                otherwise it is queued on the scripted events to run that many ms later;
//   "SetTimeAt"  (line: string, time: number ms): 0 or less runs at once; otherwise queued
//                for that time of the scripted-events clock (a time already past: dropped);
//   "ClearTimed" (): drops every queued line.
// A line queued or run from a level's script stays a level script (levelscript.h). Errors:
// "Error: SetTimeout( script, time ) requires atleast two parameter." (and the same for
// SetTimeAt) for missing or mistyped parameters; "Error: <command>() has no level." while
// there are no scripted events to queue on. Fractions of ms are dropped; delays beyond the
// clock's range wait until its end.
//
// pindle::CTimedScriptCommands owns the three commands, bound to a source of the scripted
// events (the gameplay object's physics task), and registers them in the global console
// when made, replacing earlier ones; when it goes it takes them out again unless a later
// owner replaced them. Main thread only.

#include <functional>
#include <memory>

namespace vosk {
class CConsoleCommand;
}

namespace pindle {

class CScriptedEvents;

class CTimedScriptCommands
{
public:
    typedef std::function<CScriptedEvents*()> CEventsSource;

    explicit CTimedScriptCommands(const CEventsSource& events);
    ~CTimedScriptCommands();
    CTimedScriptCommands(const CTimedScriptCommands&) = delete;
    CTimedScriptCommands& operator=(const CTimedScriptCommands&) = delete;

private:
    std::unique_ptr<vosk::CConsoleCommand> setTimeout;
    std::unique_ptr<vosk::CConsoleCommand> setTimeAt;
    std::unique_ptr<vosk::CConsoleCommand> clearTimed;
};

}  // namespace pindle
