/*
 * Runs script lines in a private console and turns the console's reply into log output.
 */
#include "pindle_full/cgameplayconsole.h"

#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"

namespace pindle {

CGameplayConsole::CGameplayConsole(IPindleGameplayInterface* bound)
    : console(vosk::CApplicationFactory::GetSingleton()->CreateConsole()), commands(new CGameplayCommands(bound))
{
    commands->Register(console.get());
}

CGameplayConsole::~CGameplayConsole()
{
    commands.reset();
    console.reset();
}

void CGameplayConsole::Execute(const std::string& line)
{
    // Without a console the reply is empty, so the line may still appear in the debug log but no
    // error follows.
    const std::string result = console ? console->Execute(line, false) : std::string();
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    if (CurrentDebugOptions().showScriptedLinesInLog)
        log.Debug() << line << std::endl;
    if (result.empty())
        return;
    // A command that returned exactly its own line would also land here, as this comparison is the
    // only sign of an unknown command.
    if (result == line)
        log.Error() << "Unknown command - " << line << std::endl;
    else
        log.Error() << "Script returned: " << result << std::endl;
}

}  // namespace pindle
