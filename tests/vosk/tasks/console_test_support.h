#pragma once
// A console fixture whose commands write every call into one journal:
// "name" for a call without parentheses, "name(T:value|...)" with a parameter list
// (T is E typeless, S string, N number), each entry followed by ";". And a command that
// only counts its calls.

#include <map>
#include <memory>
#include <string>

#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"

namespace consoletest {

inline std::string Describe(vosk::CConsoleParams* params)
{
    std::string out;
    for (std::size_t i = 0; i < params->GetCount(); ++i) {
        static const char kTypes[] = "ESN";
        if (i)
            out += "|";
        out += kTypes[params->GetType(i)];
        out += ":" + params->GetString(i);
    }
    return out;
}

// Counts its calls, with a parameter list or without.
class CCountingCommand : public vosk::CConsoleCommand
{
public:
    std::string Execute(vosk::CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        ++calls;
        return "";
    }
    int calls = 0;
};

class CJournalCommand : public vosk::CConsoleCommand
{
public:
    CJournalCommand(const std::string& name, const std::string& reply, std::string& journal)
        : name(name), reply(reply), journal(journal)
    {
    }
    std::string Execute(vosk::CConsoleParams* params) override
    {
        journal += name + "(" + Describe(params) + ");";
        return reply;
    }
    std::string Execute() override
    {
        journal += name + ";";
        return reply;
    }

private:
    std::string name, reply;
    std::string& journal;
};

// Commands f, g, a, b and quit, and the variable x = 7.
struct CJournalConsole
{
    std::string journal;
    vosk::CConsole console;
    std::map<std::string, std::unique_ptr<CJournalCommand>> commands;

    CJournalConsole()
    {
        Add("f", "F");
        Add("g", "G");
        Add("a", "A");
        Add("b", "B");
        Add("quit", "bye bye");
        console.SetVariable("x", "7");
    }
    void Add(const std::string& name, const std::string& reply)
    {
        commands[name].reset(new CJournalCommand(name, reply, journal));
        console.AddCommand(name, commands[name].get());
    }
    std::string Run(const std::string& line) { return console.Execute(line, false); }
};

}  // namespace consoletest
