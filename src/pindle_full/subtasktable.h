#pragma once
// The table of the manager task's sub-tasks: a creator per exact, case-sensitive name
// ("Menu", "Game", "Editor"). A sub-task's own source adds its row before main:
//   static pindle::CSubTaskRegistration<CMyTask> registerMyTask("Name");
// The manager makes sub-tasks only through this table, never through the task factory.
// Main thread only (static initialisers run on it before main).

#include <new>
#include <string>

namespace vosk {
class CTask;
}

namespace pindle {

// Makes a new sub-task; null when it could not be made.
typedef vosk::CTask* (*SubTaskCreator)();

// Sets the creator of a name (null removes the row); returns the one it replaces.
SubTaskCreator SetSubTaskCreator(const std::string& name, SubTaskCreator creator);
SubTaskCreator FindSubTaskCreator(const std::string& name);

template <class T>
class CSubTaskRegistration
{
public:
    explicit CSubTaskRegistration(const char* name) { SetSubTaskCreator(name, &Make); }

private:
    static vosk::CTask* Make() { return new (std::nothrow) T; }
};

}  // namespace pindle
