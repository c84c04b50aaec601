// Built-in test of the profiler's sink hook: a sink installed by a test is in place while
// it lives, and the sink found before comes back when it goes.
#include "vosk/tester/builtin/cprofiler_test.h"

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"

namespace vosk {
namespace test {

CProfileTestHandler::CProfileTestHandler()
    : line(0), lastLine(0), value(0), total(0), previousHandler(GetProfileHandler())
{
    SetProfileHandler(this);
}

CProfileTestHandler::~CProfileTestHandler()
{
    SetProfileHandler(previousHandler);
}

int CProfileTestHandler::BeginScope(const std::string&, int beginLine, const std::string&, const std::string&)
{
    lastLine = beginLine;
    return 0;
}

void CProfileTestHandler::EndScope(int, int endValue)
{
    value = endValue;
}

int CProfilerTest()
{
    IProfileHandler* const before = GetProfileHandler();
    {
        CProfileTestHandler handler;
        VOSK_TEST_CHECK(GetProfileHandler() == &handler && handler.previousHandler == before);
        handler.file = "..\\src\\vosk\\utils\\profiler\\tests\\cprofiler_test";
        handler.function = "CProfilerTest()";
        handler.line = 74;
        handler.tag = "";

        int sum = 0;
        for (int i = 0; i < 100; ++i) {
            sum += handler.value;
            handler.line = 85;
            handler.tag = std::to_string(i);
            handler.lastLine = 85;
        }
        handler.lastLine = 74;
        handler.total = sum;
        // nothing ended a scope: no value reached the sink
        VOSK_TEST_CHECK(handler.total == 0 && handler.tag == "99");
        VOSK_TEST_CHECK(GetProfileHandler() == &handler);
    }
    VOSK_TEST_CHECK(GetProfileHandler() == before);
    return 0;
}

}  // namespace test
}  // namespace vosk
