#include "vosk/tester/tester.h"

#include "vosk/tasks/log.h"

namespace vosk {
namespace tester {

namespace {

// Set when the registry is made. The singleton base clears its own pointer whenever any
// CTester goes, registration objects included; this one keeps the registry in reach.
CTester* registry = nullptr;

}  // namespace

CTester* CTester::GetSingleton()
{
    if (!registry)
        registry = CStaticSingleton<CTester>::GetSingleton();
    return registry;
}

CTester::CTester() = default;

CTester::CTester(TestFunction function, const std::string& name, const std::string& file)
{
    if (CTester* tests = GetSingleton())
        tests->entries.push_back(CTestEntry{function, name, file});
    *CLog::GetSingleton() << "Registered test: " << name << std::endl;
}

CTester::~CTester()
{
    if (registry == this)
        registry = nullptr;
}

unsigned int CTester::GetTestCount() const
{
    return static_cast<unsigned int>(entries.size());
}

std::string CTester::GetTestName(unsigned int index) const
{
    return index < entries.size() ? entries[index].name : std::string();
}

std::string CTester::GetTestFile(unsigned int index) const
{
    return index < entries.size() ? entries[index].file : std::string();
}

int CTester::RunTest(unsigned int index)
{
    failedAssert.clear();
    failedAssertMessage.clear();
    if (index >= entries.size() || !entries[index].function) {
        CLog::GetSingleton()->Error() << "CTester::RunTest() - no test at index " << index << std::endl;
        return -1;
    }
    return entries[index].function();
}

std::string CTester::GetFailedAssert() const
{
    return failedAssert;
}

std::string CTester::GetFailedAssertMessage() const
{
    return failedAssertMessage;
}

void CTester::RecordFailedCheck(const std::string& expression, const std::string& place)
{
    if (!failedAssert.empty() || !failedAssertMessage.empty())
        return;  // the first failure explains the rest
    failedAssert = expression;
    failedAssertMessage = place;
}

}  // namespace tester
}  // namespace vosk
