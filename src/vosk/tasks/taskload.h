#pragma once
// Task libraries: named groups of task makers that a script loads with "taskload". The
// unit that owns a library's tasks registers a function under the library name by a static
// initialiser (CTaskLibraryRegistration); vosk::TaskLoad runs that function, which
// registers the makers with the task factory. Loading a library twice registers nothing
// new. An unknown name (names are exact) logs
// "TaskLoad failed - Couldn't load task: <name>" as an error.

#include <string>

namespace vosk {

using TaskLibraryFunction = void (*)();

// First registration of a name wins; false when the name was taken.
bool RegisterTaskLibrary(const std::string& libraryName, TaskLibraryFunction registerMakers);
bool IsTaskLibraryKnown(const std::string& libraryName);

// Registers the makers of the library; false (and an error line) when it is unknown.
bool TaskLoad(const std::string& libraryName);

// A static object of this type registers a task library before main:
//   static vosk::CTaskLibraryRegistration registerD3D("d3d", &RegisterD3DTasks);
class CTaskLibraryRegistration
{
public:
    CTaskLibraryRegistration(const char* libraryName, TaskLibraryFunction registerMakers);
};

}  // namespace vosk
