/*
 * Fills an ordered list of named script commands bound to one gameplay interface, and on Register
 * lends them to a console. The list owns the commands and the console gets raw pointers, so this
 * object has to outlive the console's use of them.
 */
#include "pindle_full/cgameplaycommands.h"

#include "pindle_full/gamescriptcommands.h"
#include "pindle_full/ipindlegameplayinterface.h"
#include "pindle_full/recordingcommands.h"
#include "pindle_full/timedscriptcommands.h"
#include "vosk/tasks/basiccommands.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"

namespace pindle {

CGameplayCommands::CGameplayCommands(IPindleGameplayInterface* bound) : bound(bound)
{
    AddSceneScriptCommands(bound, commands);
    AddPhysicsScriptCommands(bound, commands);
    AddEventScriptCommands(bound, commands);
    Add("DebugOpenRecording", NewDebugOpenRecordingCommand(bound));
    Add("RecordingStart", NewRecordingStartCommand(bound));
    Add("RecordingStop", NewRecordingStopCommand(bound));
    Add("RecordingPlay", NewRecordingPlayCommand(bound));
    Add("Not", new vosk::CConsoleCmdNot);
}

CGameplayCommands::~CGameplayCommands() = default;

void CGameplayCommands::Add(const std::string& name, vosk::CConsoleCommand* command)
{
    commands.emplace_back(name, std::unique_ptr<vosk::CConsoleCommand>(command));
}

void CGameplayCommands::Register(vosk::CConsole* console)
{
    if (console)
        for (const auto& command : commands)
            console->AddCommand(command.first, command.second.get());
    // The callback copies the pointer, not this object, and asks for the scripted events at each
    // call; a null interface yields null.
    IPindleGameplayInterface* events = bound;
    // Destroying the old timing block first keeps its clean-up from running after the new block
    // has registered its commands.
    timing.reset();
    timing.reset(new CTimedScriptCommands([events] { return events ? events->GetScriptedEvents() : nullptr; }));
}

}  // namespace pindle
