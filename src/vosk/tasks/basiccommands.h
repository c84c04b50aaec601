#pragma once
// The "basic" command library, the commands every script can use on the global console:
// "quit", "load", "taskload", "starttask", "pausetask", "resumetask", "stoptask", "not",
// "setfocuslose". Misuse is answered with an error text as the command's result.
// RegisterBasicCommands fills the library once per process; the command objects live
// until the process ends.

#include "vosk/tasks/console.h"

namespace vosk {

class CConsoleCmdQuit : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdLoad : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdTaskLoad : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdStartTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdPauseTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdResumeTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdStopTask : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdNot : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CConsoleCmdSetFocusLose : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

// Fills the library "basic" on its first call in a process; later calls do nothing.
void RegisterBasicCommands();

}  // namespace vosk
