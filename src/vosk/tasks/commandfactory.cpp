#include "vosk/tasks/commandfactory.h"

#include <algorithm>

#include "vosk/tasks/console.h"

namespace vosk {

CCmdLib::CCmdLib(const std::string& name) : name(name) {}

CCmdLib::~CCmdLib() = default;

void CCmdLib::AddCommand(CConsoleCommand* command, const std::string& commandName)
{
    commands.emplace(commandName, command);
}

void CCmdLib::Attach(CConsole* console)
{
    if (!console)
        return;
    if (IsAttached(console))
        Detach(console);
    consoles.push_back(console);
    for (const auto& entry : commands)
        console->AddCommand(entry.first, entry.second);
}

void CCmdLib::Detach(CConsole* console)
{
    auto it = std::find(consoles.begin(), consoles.end(), console);
    if (it == consoles.end())
        return;
    for (const auto& entry : commands)
        console->RemoveCommand(entry.first);
    consoles.erase(it);
}

const std::string& CCmdLib::GetName() const { return name; }

bool CCmdLib::IsAttached(const CConsole* console) const
{
    return std::find(consoles.begin(), consoles.end(), console) != consoles.end();
}

std::map<std::string, CConsoleCommand*> CCmdLib::GetCommands() const { return commands; }

CCommandFactory::~CCommandFactory() = default;

void CCommandFactory::AddCommand(const std::string& libraryName, const std::string& commandName,
                                 CConsoleCommand* command)
{
    auto it = libraries.find(libraryName);
    if (it == libraries.end())
        it = libraries.emplace(libraryName, std::make_unique<CCmdLib>(libraryName)).first;
    it->second->AddCommand(command, commandName);
}

void CCommandFactory::LoadLibrary(const std::string& libraryName, CConsole* console)
{
    if (CCmdLib* library = FindLibrary(libraryName))
        library->Attach(console);
}

void CCommandFactory::DetachConsole(CConsole* console)
{
    for (auto& entry : libraries)
        entry.second->Detach(console);
}

CCmdLib* CCommandFactory::FindLibrary(const std::string& libraryName) const
{
    auto it = libraries.find(libraryName);
    return it == libraries.end() ? nullptr : it->second.get();
}

}  // namespace vosk
