#pragma once
// pindle::CGameplayConsole: a console of its own (made by the application factory, a console
// bridge) with a block of game script commands (pindle::CGameplayCommands) bound to one
// interface and registered in it. The command block goes first when it is destroyed, then
// the console.
//
// Execute runs one script line without echo: with the debug option showScriptedLinesInLog
// the line is logged as a debug line; a result equal to the line itself (no command took it)
// is logged as the error line "Unknown command - " and the line, any other non-empty result
// as "Script returned: " and the result. The caller gets nothing back. Main thread only.

#include <memory>
#include <string>

namespace vosk {
class CConsole;
}

namespace pindle {

class CGameplayCommands;
class IPindleGameplayInterface;

class CGameplayConsole
{
public:
    explicit CGameplayConsole(IPindleGameplayInterface* bound);
    ~CGameplayConsole();
    CGameplayConsole(const CGameplayConsole&) = delete;
    CGameplayConsole& operator=(const CGameplayConsole&) = delete;

    void Execute(const std::string& line);

    vosk::CConsole* GetConsole() const { return console.get(); }
    CGameplayCommands* GetCommands() const { return commands.get(); }

private:
    std::unique_ptr<vosk::CConsole> console;
    std::unique_ptr<CGameplayCommands> commands;
};

}  // namespace pindle
