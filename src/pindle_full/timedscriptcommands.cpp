/*
 * Lets scripts queue lines for later, or drop the queued ones, through three console commands. The
 * constructor makes the commands, each with its own copy of the function that yields the scripted
 * events, and adds them to the global console; the destructor takes them out. Execute asks that
 * function anew at each call, so the commands keep no pointer to the events between calls.
 */
#include "pindle_full/timedscriptcommands.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "pindle_full/cscriptedevents.h"
#include "pindle_full/levelscript.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"

namespace pindle {

namespace {

const char* const kSetTimeout = "SetTimeout";
const char* const kSetTimeAt = "SetTimeAt";
const char* const kClearTimed = "ClearTimed";

// Milliseconds from a number: fractions dropped, kept within the clock's range.
std::uint32_t Milliseconds(double value)
{
    const double whole = std::trunc(value);
    // The negated test also catches NaN, which fails every comparison. Both -5 and 0.9 give 0, and
    // the cap below keeps the cast within 32 bits.
    if (!(whole > 0.0))
        return 0;
    if (whole >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(whole);
}

// SetTimeout and SetTimeAt: a line and a number of ms.
class CTimedLineCommand : public vosk::CConsoleCommand
{
public:
    CTimedLineCommand(const CTimedScriptCommands::CEventsSource& events, const std::string& name, bool atTime)
        : events(events), name(name), atTime(atTime)
    {
    }

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // The count is checked before the types so that parameters 0 and 1 exist when they are
        // asked for; further ones are ignored.
        if (!params || params->GetCount() < 2 || !params->IsType(0, vosk::CVariable::TYPE_STRING) ||
            !params->IsType(1, vosk::CVariable::TYPE_NUMBER))
            return Usage();
        const std::string line = params->GetString(0);
        const std::uint32_t ms = Milliseconds(params->GetNumber(1));
        // Comes before the events are looked up, so an immediate line runs even without a level. A
        // time of 0.5 ends up here too.
        if (ms == 0) {
            RunScriptLine(line, IsRunningLevelScript());
            return "";
        }
        // Calling an empty std::function throws, so it is tested first; an empty source and a null
        // result give the same error.
        CScriptedEvents* scripted = events ? events() : nullptr;
        if (!scripted)
            return "Error: " + name + "() has no level.";
        if (atTime)
            scripted->AddTimedScriptAt(line, ms);
        else
            scripted->AddTimedScript(line, ms);
        return "";
    }
    std::string Execute() override { return Usage(); }

private:
    std::string Usage() const { return "Error: " + name + "( script, time ) requires atleast two parameter."; }

    CTimedScriptCommands::CEventsSource events;
    std::string name;
    bool atTime;
};

class CClearTimedCommand : public vosk::CConsoleCommand
{
public:
    explicit CClearTimedCommand(const CTimedScriptCommands::CEventsSource& events) : events(events) {}

    std::string Execute() override
    {
        CScriptedEvents* scripted = events ? events() : nullptr;
        if (!scripted)
            return "Error: ClearTimed() has no level.";
        scripted->ClearTimedScripts();
        return "";
    }

private:
    CTimedScriptCommands::CEventsSource events;
};

vosk::CConsole* GlobalConsole() { return vosk::CApplicationFactory::GetSingleton()->GetConsole(); }

// Only a console still holding the command loses it (none is made for this).
void RemoveIfOurs(const char* name, vosk::CConsoleCommand* command)
{
    // Without a factory or console there is nothing to take the command out of, and the destructor
    // simply goes on.
    vosk::CApplicationFactory* factory = vosk::CApplicationFactory::GetExisting();
    vosk::CConsole* console = factory ? factory->GetConsole() : nullptr;
    if (console && command && console->FindCommand(name) == command)
        console->RemoveCommand(name);
}

}  // namespace

CTimedScriptCommands::CTimedScriptCommands(const CEventsSource& events)
    : setTimeout(new CTimedLineCommand(events, kSetTimeout, false)),
      setTimeAt(new CTimedLineCommand(events, kSetTimeAt, true)),
      clearTimed(new CClearTimedCommand(events))
{
    // The console gets plain pointers while the unique_ptr members keep ownership, so these
    // commands must be taken out before they are freed.
    vosk::CConsole* console = GlobalConsole();
    console->AddCommand(kSetTimeout, setTimeout.get());
    console->AddCommand(kSetTimeAt, setTimeAt.get());
    console->AddCommand(kClearTimed, clearTimed.get());
}

// The body runs before the members are destroyed, so the pointers compared here still belong to
// live commands.
CTimedScriptCommands::~CTimedScriptCommands()
{
    RemoveIfOurs(kSetTimeout, setTimeout.get());
    RemoveIfOurs(kSetTimeAt, setTimeAt.get());
    RemoveIfOurs(kClearTimed, clearTimed.get());
}

}  // namespace pindle
