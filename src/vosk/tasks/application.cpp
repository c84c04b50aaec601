#include "vosk/tasks/application.h"

#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/thread_priority.h"
#include "vosk/tasks/basiccommands.h"
#include "vosk/tasks/commandfactory.h"
#include "vosk/tasks/consolebridge.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"

namespace vosk {

void CApplication::SetHooks(const SApplicationHooks& newHooks) { hooks = newHooks; }

CApplication& CApplication::Init(const std::vector<std::string>& arguments)
{
    scriptName = arguments.empty() ? "autoexec.txt" : arguments.front();
    kernel = CKernel::GetSingleton();
    CConsole* console = CApplicationFactory::GetSingleton()->GetConsole();
    // The kernel's loop draws the frames on this thread; the threads the start hook and the
    // script start inherit the turn.
    std::string error;
    if (!platform::AskForLongTurns(platform::kFrameTurnMicroseconds, error))
        CLog::GetSingleton()->Debug() << "The frame thread keeps the system's usual turns: " << error << std::endl;
    if (!started && hooks.start)
        hooks.start();
    started = true;
    console->ExecuteFile(scriptName);
    return *this;
}

int CApplication::Run() { return CKernel::GetSingleton()->Run(); }

bool CApplication::Step() { return CKernel::GetSingleton()->Step(); }

void CApplication::Shutdown()
{
    if (started && hooks.end)
        hooks.end();
    started = false;
    CKernel::Delete();
    kernel = nullptr;
    CApplicationFactory::Delete();
    scriptName.clear();
}

const std::string& CApplication::GetScriptName() const { return scriptName; }

CApplicationFactory::CApplicationFactory()
    : consoleMaker(new CConsoleMaker<CConsoleBridge>)
{
}

CApplicationFactory::~CApplicationFactory()
{
    consoleMaker.reset();
    delete console;
    console = nullptr;
    CLog::Delete();
}

CConsole* CApplicationFactory::GetConsole()
{
    if (!console)
    {
        console = consoleMaker->Create();
        RegisterBasicCommands();
        CCommandFactory::GetSingleton()->LoadLibrary("basic", console);
    }
    return console;
}

CConsole* CApplicationFactory::CreateConsole() { return consoleMaker->Create(); }

CLog* CApplicationFactory::GetLog() { return CLog::GetSingleton(); }

int ApplicationMain(const std::vector<std::string>& arguments, const SApplicationHooks& hooks)
{
    // A start-up script that cannot be opened would leave nothing to run: said on standard
    // error and in the log, and the program ends with status 1.
    const std::string script = arguments.empty() ? "autoexec.txt" : arguments.front();
    std::FILE* file = nullptr;
    if (platform::OpenRegularFile(script, file) != platform::EOpenResult::kOpened) {
        const std::string line = "[ERROR] Cannot open the start-up script \"" + script + "\"";
        std::fprintf(stderr, "%s\n", line.c_str());
        CLog::GetSingleton()->Error() << line << std::endl;
        CLog::Delete();
        return 1;
    }
    std::fclose(file);

    // SIGTERM and SIGINT end the run through the kernel, with the exit-time saves, whichever
    // tasks are left running; installed before the start-up script starts the video.
    platform::CatchTerminationSignals();
    CApplication application;
    application.SetHooks(hooks);
    application.Init(arguments);
    const int status = application.Run();
    application.Shutdown();
    return status;
}

}  // namespace vosk
