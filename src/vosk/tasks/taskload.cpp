/*
 * Keeps one process-wide map from library name to a plain function, filled by RegisterTaskLibrary
 * and read by TaskLoad, which looks the name up and calls the function it finds.
 */
#include "vosk/tasks/taskload.h"

#include <map>

#include "vosk/tasks/log.h"

namespace vosk {

namespace {

// Created on first use, so static initialisers of any unit may register.
std::map<std::string, TaskLibraryFunction>& Libraries()
{
    static std::map<std::string, TaskLibraryFunction> libraries;
    return libraries;
}

}  // namespace

bool RegisterTaskLibrary(const std::string& libraryName, TaskLibraryFunction registerMakers)
{
    if (!registerMakers)
        return false;
    // emplace leaves an existing entry untouched, so a second registration under a taken name
    // answers false and the first function stays.
    return Libraries().emplace(libraryName, registerMakers).second;
}

bool IsTaskLibraryKnown(const std::string& libraryName)
{
    return Libraries().count(libraryName) != 0;
}

bool TaskLoad(const std::string& libraryName)
{
    auto it = Libraries().find(libraryName);
    if (it == Libraries().end())
    {
        CLog::GetSingleton()->Error() << "TaskLoad failed - Couldn't load task: " << libraryName
                                      << std::endl;
        return false;
    }
    // Nothing here remembers earlier loads: a second TaskLoad of the same name calls the function
    // again.
    it->second();
    return true;
}

CTaskLibraryRegistration::CTaskLibraryRegistration(const char* libraryName,
                                                   TaskLibraryFunction registerMakers)
{
    RegisterTaskLibrary(libraryName, registerMakers);
}

}  // namespace vosk
