#pragma once
// vosk::CConsoleBridge: the console that the application factory makes. It hands a
// namespaced line ("Task::Command(...)") to the started task of that name through the task
// factory and answers "" when the task took the line, "No namespace named space\n" when no
// started task bears the name or the task refused the line (the task's own result never
// comes back). With echo on, Execute writes the line and a non-empty result to the log.
// Under a console guard, a namespaced line is asked about before the task sees it, and a
// refusal inside the task is the line's answer (consoleguard.h).
// A bridge that is destroyed detaches itself from every command library. Main thread only.

#include <string>

#include "vosk/tasks/console.h"

namespace vosk {

class CConsoleBridge : public CConsole
{
public:
    CConsoleBridge() = default;
    ~CConsoleBridge() override;

    std::string Execute(const std::string& line, bool echo = false) override;
    std::string ExecuteInNamespace(const std::string& nameSpace, const std::string& line) override;
};

}  // namespace vosk
