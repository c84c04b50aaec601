#pragma once
// Helpers for the bodies of built-in tests.
//
// VOSK_TEST_CHECK(condition): in a test function (or a helper answering int), returns 1
// from it when the condition does not hold, after recording the condition's text and place
// with the registry, so the report's failure block names the check that failed.
//
// vosk::tester::Sleep: the tests that need real time to pass wait through it. In the
// program it blocks the thread; a host that drives a fake clock installs a function that
// advances that clock instead.

#include <string>

namespace vosk {
namespace tester {

// Records the failed check with the registry and answers 1.
int ReportFailedCheck(const char* expression, const char* file, int line);

typedef void (*SleepFunction)(unsigned int milliseconds);

void Sleep(unsigned int milliseconds);
// Null puts the real sleep back. Answers the function that was installed.
SleepFunction SetSleepFunction(SleepFunction function);

}  // namespace tester
}  // namespace vosk

#define VOSK_TEST_CHECK(condition)                                                   \
    do {                                                                             \
        if (!(condition))                                                            \
            return ::vosk::tester::ReportFailedCheck(#condition, __FILE__, __LINE__); \
    } while (0)
