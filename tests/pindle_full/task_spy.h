#pragma once

#include <string>
#include <vector>

#include "vosk/tasks/task.h"

namespace tasktest {

// A task that records the lines the console hands it; each Spy class keeps its own list.
template <class Spy>
class CLineSpy : public vosk::CTask
{
public:
    explicit CLineSpy(const char* name) : vosk::CTask(10, name) {}
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Lines().push_back(line);
        return true;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

}  // namespace tasktest
