#include "vosk/tasks/consolebridge.h"

#include "vosk/tasks/commandfactory.h"
#include "vosk/tasks/consoleguard.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/string/vosk_string.h"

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
    // Under a guard the task sees the line only once the guard let it in, and a refusal
    // inside the task is the line's answer.
    const unsigned long refusalsBefore = console_guard::RefusalCount();
    if (GetConsoleGuard()) {
        std::string answer;
        const std::string name = TrimString(GetCommandName(line));
        const std::string::size_type equals = FindOutsideQuotes("=", name);
        const bool assignment = equals != std::string::npos;
        const std::string path = nameSpace + "::" + (assignment ? TrimString(name.substr(0, equals)) : name);
        if (!console_guard::Check(assignment ? IConsoleGuard::kAssignment : IConsoleGuard::kNamespace, path, nullptr,
                                  answer))
            return answer;
    }

    bool taken = false;
    {
        console_guard::CHop hop(nameSpace);
        taken = CTaskFactory::GetSingleton()->ExecuteInTask(nameSpace, line);
    }
    if (GetConsoleGuard() && console_guard::RefusalCount() != refusalsBefore)
        return console_guard::LastRefusal();
    return taken ? "" : "No namespace named space\n";
}

}  // namespace vosk
