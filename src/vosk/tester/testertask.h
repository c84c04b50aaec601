#pragma once
// vosk::tester::CTesterTask: the task that the task factory makes under "unittest". Its
// start runs every registered self-test once, in registration order, and writes the report
// into the log; it then answers false, so the kernel keeps it paused. Every further start
// of a task of this maker runs all tests again. No console of its own.
// Depends on the registry (tester.h), the log and the task base. Main thread only; tests
// that wait block the thread for that time.

#include "vosk/tasks/task.h"

namespace vosk {
namespace tester {

class CTesterTask : public CTask
{
public:
    CTesterTask() = default;
    ~CTesterTask() override = default;

    // Runs the report; always false.
    bool Init() override;
    void Update() override;

    // Runs every registered test and writes the report; true when every test passed.
    bool RunAllTests();
};

}  // namespace tester
}  // namespace vosk
