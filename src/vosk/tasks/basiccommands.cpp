#include "vosk/tasks/basiccommands.h"

#include <climits>
#include <cmath>
#include <cstddef>

#include "vosk/tasks/application.h"
#include "vosk/tasks/commandfactory.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tasks/taskload.h"

namespace vosk {

namespace {

const int kDefaultTaskPriority = 100;

bool HasString(CConsoleParams* params, std::size_t index)
{
    return params && params->GetCount() > index && params->IsType(index, CVariable::TYPE_STRING);
}

bool HasAny(CConsoleParams* params) { return params && params->GetCount() > 0; }

// Truncated toward zero and kept inside int: an out-of-range number must not be converted.
int ToPriority(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

// quit: ends the kernel loop after the current pass.
std::string CConsoleCmdQuit::Execute(CConsoleParams*) { return Execute(); }

std::string CConsoleCmdQuit::Execute()
{
    CKernel::GetSingleton()->RequestQuit();
    return "bye bye";
}

// load(file): runs a script file in the global console.
std::string CConsoleCmdLoad::Execute(CConsoleParams* params)
{
    if (!HasString(params, 0))
        return Execute();
    CApplicationFactory::GetSingleton()->GetConsole()->ExecuteFile(params->GetString(0));
    return "";
}

std::string CConsoleCmdLoad::Execute()
{
    return "Error: Load() You need to give a filename as a parameter.";
}

// taskload(library): registers the task makers of a task library.
std::string CConsoleCmdTaskLoad::Execute(CConsoleParams* params)
{
    if (!HasString(params, 0))
        return Execute();
    TaskLoad(params->GetString(0));
    return "";
}

std::string CConsoleCmdTaskLoad::Execute()
{
    return "Error: TaskLoad() You need to give a task library name as a parameter.";
}

// starttask(maker [, name] [, priority] [, start parameters...])
std::string CConsoleCmdStartTask::Execute(CConsoleParams* params)
{
    if (!HasString(params, 0))
        return Execute();
    const std::string makerName = params->GetString(0);
    params->RemoveFirst();
    std::string taskName = makerName;
    if (HasString(params, 0))
    {
        taskName = params->GetString(0);
        params->RemoveFirst();
    }
    int priority = kDefaultTaskPriority;
    if (HasAny(params) && params->IsType(0, CVariable::TYPE_NUMBER))
    {
        priority = ToPriority(params->GetNumber(0));
        params->RemoveFirst();
    }
    if (CTaskFactory::GetSingleton()->StartTask(makerName, taskName, priority, params))
        return makerName + " started";
    return "failed to start " + makerName;
}

std::string CConsoleCmdStartTask::Execute()
{
    return "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter.";
}

std::string CConsoleCmdPauseTask::Execute(CConsoleParams* params)
{
    if (!HasString(params, 0))
        return Execute();
    CTaskFactory::GetSingleton()->PauseTask(params->GetString(0));
    return "";
}

std::string CConsoleCmdPauseTask::Execute()
{
    return "Error: PauseTask( taskname ) requires atleast one parameter.";
}

std::string CConsoleCmdResumeTask::Execute(CConsoleParams* params)
{
    if (!HasString(params, 0))
        return Execute();
    CTaskFactory::GetSingleton()->ResumeTask(params->GetString(0));
    return "";
}

std::string CConsoleCmdResumeTask::Execute()
{
    return "Error: ResumeTask( taskname ) requires atleast one parameter.";
}

std::string CConsoleCmdStopTask::Execute(CConsoleParams* params)
{
    if (!HasString(params, 0))
        return Execute();
    CTaskFactory::GetSingleton()->StopTask(params->GetString(0));
    return "";
}

std::string CConsoleCmdStopTask::Execute()
{
    return "Error: StopTask( taskname ) requires atleast one parameter.";
}

// not(value): "1" for 0, "false" or nothing; "0" for any other number or "true".
std::string CConsoleCmdNot::Execute(CConsoleParams* params)
{
    if (!HasAny(params))
        return Execute();
    switch (params->GetType(0))
    {
    case CVariable::TYPE_NUMBER:
        return params->GetNumber(0) != 0 ? "0" : "1";
    case CVariable::TYPE_STRING:
    {
        const std::string text = params->GetString(0);
        if (text == "true")
            return "0";
        if (text == "false")
            return "1";
        return "Error - Couldn't figure out the whole thing";
    }
    default:
        return "1";
    }
}

std::string CConsoleCmdNot::Execute()
{
    return "Error: Not( value ) requires at least one parameter.";
}

// setfocuslose(flag): whether the kernel pauses tasks while the window lacks the focus.
std::string CConsoleCmdSetFocusLose::Execute(CConsoleParams* params)
{
    if (!HasAny(params))
        return Execute();
    CKernel::GetSingleton()->SetPauseOnFocusLose(params->GetNumber(0) != 0);
    return "";
}

std::string CConsoleCmdSetFocusLose::Execute()
{
    return "Error: SetFocusLose( boolean ) requires atleast one parameter.";
}

void RegisterBasicCommands()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    CCommandFactory* factory = CCommandFactory::GetSingleton();
    factory->AddCommand("basic", "quit", new CConsoleCmdQuit);
    factory->AddCommand("basic", "load", new CConsoleCmdLoad);
    factory->AddCommand("basic", "taskload", new CConsoleCmdTaskLoad);
    factory->AddCommand("basic", "starttask", new CConsoleCmdStartTask);
    factory->AddCommand("basic", "pausetask", new CConsoleCmdPauseTask);
    factory->AddCommand("basic", "resumetask", new CConsoleCmdResumeTask);
    factory->AddCommand("basic", "stoptask", new CConsoleCmdStopTask);
    factory->AddCommand("basic", "not", new CConsoleCmdNot);
    factory->AddCommand("basic", "setfocuslose", new CConsoleCmdSetFocusLose);
}

}  // namespace vosk
