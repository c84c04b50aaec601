#pragma once
// Command libraries. vosk::CCmdLib is a named set of console commands that can be attached
// to consoles (its commands are copied into each console's command table) and detached
// again. vosk::CCommandFactory (a static singleton) keeps the libraries by name and creates
// a library when its first command is registered. Neither owns the command objects or the
// consoles. A command registered after a library was attached does not reach the consoles
// already attached. Main thread only.

#include <list>
#include <map>
#include <memory>
#include <string>

#include "vosk/designpatterns/singleton.h"

namespace vosk {

class CConsole;
class CConsoleCommand;

class CCmdLib
{
public:
    explicit CCmdLib(const std::string& name = "unknown");
    virtual ~CCmdLib();

    // The first command registered under a name stays.
    void AddCommand(CConsoleCommand* command, const std::string& name);
    // Copies every command into the console (re-attaching refreshes it).
    void Attach(CConsole* console);
    // Removes the library's commands from the console, if it is attached.
    void Detach(CConsole* console);

    const std::string& GetName() const;
    bool IsAttached(const CConsole* console) const;
    std::map<std::string, CConsoleCommand*> GetCommands() const;

private:
    std::list<CConsole*> consoles;
    std::map<std::string, CConsoleCommand*> commands;
    std::string name;
};

class CCommandFactory : public CStaticSingleton<CCommandFactory>
{
public:
    ~CCommandFactory() override;

    void AddCommand(const std::string& libraryName, const std::string& commandName,
                    CConsoleCommand* command);
    // Attaches the named library to the console; nothing when there is no such library.
    void LoadLibrary(const std::string& libraryName, CConsole* console);
    // Detaches the console from every library.
    void DetachConsole(CConsole* console);

    CCmdLib* FindLibrary(const std::string& libraryName) const;

private:
    friend class CStaticSingleton<CCommandFactory>;
    CCommandFactory() = default;

    std::map<std::string, std::unique_ptr<CCmdLib>> libraries;
};

}  // namespace vosk
