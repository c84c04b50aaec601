#pragma once
// vosk::tester::CTester: the registry of the engine's built-in self-tests. Each test is a
// function without arguments that answers 0 when it passed. Tests are registered before
// main by static registration objects (a CTester made with the registering constructor),
// kept in registration order and run by the "unittest" task (vosk::tester::CTesterTask).
//
//   static vosk::tester::CTester registerFoo(FooTest, "FooTest", "..\\src\\vosk\\foo\\tests\\foo_test");
//
// A test that fails a check records the check's text and place (see testcheck.h); the
// report shows them in its failure block. Registration logs "Registered test: " and the name.
// The registry lives until the process ends; main thread only (static initialisers run on it).

#include <string>
#include <vector>

#include "vosk/designpatterns/singleton.h"

namespace vosk {
namespace tester {

typedef int (*TestFunction)();

class CTester : public CStaticSingleton<CTester>
{
public:
    struct CTestEntry
    {
        TestFunction function;
        std::string name;
        std::string file;
    };

    // The registry, made on the first call. It stays reachable after the registration
    // objects are destroyed at exit.
    static CTester* GetSingleton();

    // A registration object: appends {function, name, file} to the registry.
    CTester(TestFunction function, const std::string& name, const std::string& file);
    ~CTester() override;

    CTester(const CTester&) = delete;
    CTester& operator=(const CTester&) = delete;

    unsigned int GetTestCount() const;
    // Copies of the entry's name and file; empty for an index out of range.
    std::string GetTestName(unsigned int index) const;
    std::string GetTestFile(unsigned int index) const;

    // Runs the test and answers its result; the failed check of an earlier run is
    // forgotten first. An index out of range is logged and answers -1.
    int RunTest(unsigned int index);

    // The first check that failed in the last run test: its text, and where it stands.
    // Both empty when no check failed.
    std::string GetFailedAssert() const;
    std::string GetFailedAssertMessage() const;
    void RecordFailedCheck(const std::string& expression, const std::string& place);

private:
    friend class CStaticSingleton<CTester>;
    CTester();

    std::vector<CTestEntry> entries;
    std::string failedAssert;
    std::string failedAssertMessage;
};

}  // namespace tester
}  // namespace vosk
