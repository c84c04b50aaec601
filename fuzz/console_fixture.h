#pragma once
// A console for the console fuzzers: commands that only record their calls, program
// variables of the bound kinds and a text variable. Nothing here touches files.
//
//   f, g, a, b, quit   journal "name;" or "name(T:value|...);" (T: E typeless, S text, N number)
//   echo               journals like the others and answers its first parameter as text
//   level (int), gravity (float), sound (bool), lives (unsigned int), x (text, "7")

#include <map>
#include <memory>
#include <string>

#include "vosk/tasks/console.h"

namespace fuzzsupport {

class CRecordingCommand : public vosk::CConsoleCommand
{
public:
    CRecordingCommand(const std::string& name, std::string& journal) : name(name), journal(journal) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        journal += name + "(";
        for (std::size_t i = 0; i < params->GetCount(); ++i) {
            static const char kTypes[] = "ESN";
            const int type = params->GetType(i);
            journal += (i ? "|" : "");
            journal += (type >= 0 && type <= 2) ? kTypes[type] : '?';
            journal += ":" + params->GetString(i);
            (void)params->GetNumber(i);
        }
        journal += ");";
        // Reads past the end are part of the list's contract: typeless answers.
        (void)params->GetString(params->GetCount());
        (void)params->GetNumber(params->GetCount() + 7);
        return name == "echo" && params->GetCount() > 0 ? params->GetString(0) : name;
    }
    std::string Execute() override
    {
        journal += name + ";";
        return name;
    }

private:
    std::string name;
    std::string& journal;
};

struct CFuzzConsole
{
    std::string journal;
    vosk::CConsole console;
    std::map<std::string, std::unique_ptr<CRecordingCommand>> commands;
    int level = 3;
    float gravity = 9.81f;
    bool sound = true;
    unsigned int lives = 5;

    CFuzzConsole()
    {
        for (const char* name : {"f", "g", "a", "b", "quit", "echo"}) {
            commands[name].reset(new CRecordingCommand(name, journal));
            console.AddCommand(name, commands[name].get());
        }
        console.AddVar("level", &level);
        console.AddVar("gravity", &gravity);
        console.AddVar("sound", &sound);
        console.AddVar("lives", &lives);
        console.SetVariable("x", "7");
    }
};

}  // namespace fuzzsupport
