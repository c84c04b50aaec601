#include "vosk/tasks/consolebridge.h"

#include "vosk/tasks/commandfactory.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {

CConsoleBridge::~CConsoleBridge()
{
    // Libraries keep a list of their consoles: leave none pointing here.
    if (CCommandFactory* commands = CCommandFactory::GetExisting())
        commands->DetachConsole(this);
}

std::string CConsoleBridge::Execute(const std::string& line, bool echo)
{
    if (!echo || line.size() > kMaxLineLength)
        return CConsole::Execute(line, false);  // a refused line is not copied to the log
    CLog* log = CLog::GetSingleton();
    log->Write(line + "\n");
    const std::string result = CConsole::Execute(line, false);
    if (!result.empty())
        log->Write(result + "\n");
    return result;
}

std::string CConsoleBridge::ExecuteInNamespace(const std::string& nameSpace, const std::string& line)
{
    if (CTaskFactory::GetSingleton()->ExecuteInTask(nameSpace, line))
        return "";
    return "No namespace named space\n";
}

}  // namespace vosk
