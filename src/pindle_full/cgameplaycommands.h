#pragma once
// pindle::CGameplayCommands: the block of game script commands that one gameplay console
// carries, every command bound to one pindle::IPindleGameplayInterface (the scene, physics
// and event commands of gamescriptcommands.h, then the recording commands of
// recordingcommands.h, in that order). Register puts them
// into the console in the block's order, the last being the engine's negation command as
// "Not"; then it makes the global timing commands "SetTimeout", "SetTimeAt" and "ClearTimed"
// (pindle::CTimedScriptCommands), which queue on the bound interface's scripted events and
// replace any earlier ones in the global console. The block owns every command; the
// consoles only point to them. Its destruction takes the timing commands out of the global
// console unless a later block replaced them, so they never reach a dead block.
//
// The cursor commands raise and lower the pushed-cursor count of the bound interface's
// gameplay (IPindleGameplayInterface::GetPushedCursors), which pops that many cursors at its
// reset and when it goes. Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vosk {
class CConsole;
class CConsoleCommand;
}  // namespace vosk

namespace pindle {

class CTimedScriptCommands;
class IPindleGameplayInterface;

class CGameplayCommands
{
public:
    explicit CGameplayCommands(IPindleGameplayInterface* bound);
    ~CGameplayCommands();
    CGameplayCommands(const CGameplayCommands&) = delete;
    CGameplayCommands& operator=(const CGameplayCommands&) = delete;

    // The console's own commands in block order, then the global timing commands.
    void Register(vosk::CConsole* console);

    IPindleGameplayInterface* GetBound() const { return bound; }
    // The console's own commands by name, in block order.
    const std::vector<std::pair<std::string, std::unique_ptr<vosk::CConsoleCommand>>>& GetCommands() const
    {
        return commands;
    }

private:
    void Add(const std::string& name, vosk::CConsoleCommand* command);

    IPindleGameplayInterface* bound;  // not owned
    std::vector<std::pair<std::string, std::unique_ptr<vosk::CConsoleCommand>>> commands;
    std::unique_ptr<CTimedScriptCommands> timing;
};


}  // namespace pindle
