/*
 * Runs the registered self-tests in one go and logs a line for a pass or a block for a failure.
 * The work happens in Init, so Update has nothing to do. Results come from the registry, which
 * holds the details of just the last run test.
 */
#include "vosk/tester/testertask.h"

#include <ostream>

#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tester/tester.h"

namespace vosk {
namespace tester {

namespace {

const char* const separator = "------------------------------------------------------------------ ";

// Constructed during static initialisation, so the name is registered without a call from
// elsewhere.
CTaskMakerRegistration<CTesterTask> registerTesterTask("unittest");

void WriteFailure(CLog& log, CTester& tests, unsigned int index)
{
    log.Error() << tests.GetTestName(index) << " FAILED!" << std::endl;
    // the text's own line feed ends the error line; the end of line adds an empty one
    log.Error() << " in the file " << tests.GetTestFile(index) << ".\n" << std::endl;
    // This and the next line end up blank after a test that answered nonzero without recording a
    // failed check.
    log.Error() << " on the following test assert: " << tests.GetFailedAssert() << std::endl;
    log.Error() << tests.GetFailedAssertMessage() << std::endl;
}

}  // namespace

bool CTesterTask::Init()
{
    RunAllTests();
    return false;
}

void CTesterTask::Update() {}

bool CTesterTask::RunAllTests()
{
    CLog& log = *CLog::GetSingleton();
    CTester& tests = *CTester::GetSingleton();

    log << "Vosk tester..." << std::endl;
    log << separator << std::endl;
    log.IncreaseIndent();

    bool allPassed = true;
    for (unsigned int i = 0; i < tests.GetTestCount(); ++i) {
        if (tests.RunTest(i) == 0) {
            log << tests.GetTestName(i) << " [OK]" << std::endl;
        } else {
            // Must come before the next RunTest, which clears the recorded check. A failure does
            // not stop the loop.
            WriteFailure(log, tests, i);
            allPassed = false;
        }
    }

    log.DecreaseIndent();
    log << separator << std::endl;
    if (allPassed)
        log << "All tests OK" << std::endl << std::endl;
    else
        log.Error() << "Some of the tests failed miserably" << std::endl << std::endl;
    return allPassed;
}

}  // namespace tester
}  // namespace vosk
