/*
 * Records a failed test condition with the registry and lets tests wait through a replaceable
 * function. The check macro returns what ReportFailedCheck answers, so a failed condition ends the
 * test with a nonzero result. The installed sleep is one pointer shared by the whole program,
 * without a lock.
 */
#include "vosk/tester/testcheck.h"

#include <chrono>
#include <thread>

#include "vosk/tester/tester.h"

namespace vosk {
namespace tester {

namespace {

void RealSleep(unsigned int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepFunction sleepFunction = RealSleep;

// The file name without its folders, so the place reads the same on every build machine.
std::string BaseName(const char* path)
{
    std::string text = path ? path : "";
    std::string::size_type slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

int ReportFailedCheck(const char* expression, const char* file, int line)
{
    if (CTester* tests = CTester::GetSingleton())
        tests->RecordFailedCheck(expression ? expression : "",
                                 BaseName(file) + " line " + std::to_string(line));
    return 1;
}

void Sleep(unsigned int milliseconds)
{
    sleepFunction(milliseconds);
}

SleepFunction SetSleepFunction(SleepFunction function)
{
    SleepFunction old = sleepFunction;
    // Null is swapped for the real sleep here, so Sleep can call the pointer without a test.
    sleepFunction = function ? function : RealSleep;
    return old;
}

}  // namespace tester
}  // namespace vosk
