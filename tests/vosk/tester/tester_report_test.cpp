/*
 * Checks the tester's report at three levels: from CTesterTask directly, from the "unittest" task
 * started by the factory, and from the log file of the whole program run by a script.
 * DeliberateFailure is registered during static initialisation and fails only while failureArmed
 * is set, which lets the same registry produce both a clean and a failing report. Expected reports
 * are built from the registry as it stands, because tests registered by a case stay in it. The
 * flag has to be off again when a case ends, or later reports would contain the failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tester/testcheck.h"
#include "vosk/tester/tester.h"
#include "vosk/tester/testertask.h"
#include "vosk/tester/tester_test_support.h"

namespace tester_report_test {

using testertest::CLine;
using vosk::LOG_ERROR;
using vosk::LOG_INDENT_IN;
using vosk::LOG_INDENT_OUT;
using vosk::LOG_NORMAL;
using vosk::tester::CTester;

namespace {

// A registered test that fails only while a case arms it.
bool failureArmed = false;
// Stays 0 until DeliberateFailure has run once, so expected texts that use it must be built after
// the run.
int deliberateCheckLine = 0;
int DeliberateFailure()
{
    // The check has to stay on the line directly below this one. Anything put between them, even a
    // comment, makes the recorded number differ from the one in the report.
    deliberateCheckLine = __LINE__ + 1;
    VOSK_TEST_CHECK(!failureArmed);
    return 0;
}
// Constructing the object does the registering; it is not used afterwards.
CTester registerDeliberateFailure(DeliberateFailure, "DeliberateFailure", "..\\tests\\deliberate_failure");

// Shared by all registrations of CountedTest, so two entries in the registry add 2 per report.
int runsOfTwice = 0;
int CountedTest()
{
    ++runsOfTwice;
    return 0;
}

// Answers the first entry of that name, or the test count when there is none.
unsigned int IndexOf(const std::string& name)
{
    CTester* tests = CTester::GetSingleton();
    for (unsigned int i = 0; i < tests->GetTestCount(); ++i)
        if (tests->GetTestName(i) == name)
            return i;
    return tests->GetTestCount();
}

class TesterReport : public ::testing::Test
{
protected:
    // googletest calls this even when an ASSERT has ended the case early, so an armed failure does
    // not reach the next case.
    void TearDown() override { failureArmed = false; }

    // Runs the report and answers its lines.
    std::vector<CLine> RunReport(bool* allPassed = nullptr)
    {
        testertest::CScratchWorkingFolder folder;
        testertest::CFakeTime time;
        // Attached before the task exists, so anything logged from its construction on is part of
        // the compared lines.
        logtest::CRecordedLog recorded;
        vosk::tester::CTesterTask task;
        const bool passed = task.RunAllTests();
        if (allPassed)
            *allPassed = passed;
        // The lines are copied into the result before the recorder and the fake clock are
        // destroyed.
        return recorded.listener.lines;
    }

    // Every registered test in order, " [OK]" but for the one named failing, which gets the
    // five-line block.
    static std::vector<CLine> ExpectedReport(const std::string& failing, const std::string& assertText,
                                             const std::string& place)
    {
        CTester* tests = CTester::GetSingleton();
        // Three lines open the report and four close it, with one per passing test and five for a
        // failing one between them. Three tests with one failure give 3 + 2 + 5 + 4 = 14 lines. An
        // indent change is an entry of its own with empty text.
        std::vector<CLine> lines = {{"Vosk tester...\n", LOG_NORMAL},
                                    {testertest::Separator() + "\n", LOG_NORMAL},
                                    {"", LOG_INDENT_IN}};
        for (unsigned int i = 0; i < tests->GetTestCount(); ++i) {
            const std::string name = tests->GetTestName(i);
            // The match is by name, so every entry sharing the failing name would get the block.
            if (name != failing) {
                lines.push_back({name + " [OK]\n", LOG_NORMAL});
                continue;
            }
            lines.push_back({name + " FAILED!\n", LOG_ERROR});
            lines.push_back({" in the file " + tests->GetTestFile(i) + ".\n", LOG_ERROR});
            // The blank line inside the block is logged at normal level, unlike its neighbours.
            lines.push_back({"\n", LOG_NORMAL});
            lines.push_back({" on the following test assert: " + assertText + "\n", LOG_ERROR});
            lines.push_back({place + "\n", LOG_ERROR});
        }
        lines.push_back({"", LOG_INDENT_OUT});
        lines.push_back({testertest::Separator() + "\n", LOG_NORMAL});
        // An empty name stands for a run without failures.
        if (failing.empty())
            lines.push_back({"All tests OK\n", LOG_NORMAL});
        else
            lines.push_back({"Some of the tests failed miserably\n", LOG_ERROR});
        lines.push_back({"\n", LOG_NORMAL});
        return lines;
    }
};

}  // namespace

TEST_F(TesterReport, EveryRegisteredTestPassesAndTheReportSaysSo)
{
    // Starts as the opposite of the expected answer, so a run that never stored its result would
    // be noticed.
    bool allPassed = false;
    const std::vector<CLine> lines = RunReport(&allPassed);
    EXPECT_TRUE(allPassed);
    EXPECT_EQ(lines, ExpectedReport("", "", ""));
    // 66 dashes and one trailing blank.
    EXPECT_EQ(testertest::Separator().size(), 67u);
    EXPECT_EQ(testertest::Separator().back(), ' ');
}

TEST_F(TesterReport, AFailingTestGetsTheFailureBlockAndTheRunGoesOn)
{
    failureArmed = true;
    bool allPassed = true;
    // Has to precede ExpectedReport, since the run is what sets deliberateCheckLine.
    const std::vector<CLine> lines = RunReport(&allPassed);
    EXPECT_FALSE(allPassed);
    EXPECT_EQ(lines, ExpectedReport("DeliberateFailure", "!failureArmed",
                                    "tester_report_test.cpp line " + std::to_string(deliberateCheckLine)));
    // the test that failed was not the last one run
    EXPECT_LT(IndexOf("DeliberateFailure") + 1, CTester::GetSingleton()->GetTestCount());
}

TEST_F(TesterReport, RegistrationLogsTheNameAndATestRegisteredTwiceRunsTwice)
{
    CTester* tests = CTester::GetSingleton();
    auto registeredCopies = [tests] {
        int copies = 0;
        for (unsigned int i = 0; i < tests->GetTestCount(); ++i)
            copies += tests->GetTestName(i) == "CountedTwice" ? 1 : 0;
        return copies;
    };
    // Entries are never taken out here, so when the cases are repeated in one process the second
    // round starts with 2 copies and must count 4 runs.
    const int copiesBefore = registeredCopies();  // from an earlier repetition of this case
    const unsigned int before = tests->GetTestCount();
    logtest::CRecordedLog recorded;
    {
        CTester first(CountedTest, "CountedTwice", "..\\tests\\counted");
        CTester second(CountedTest, "CountedTwice", "..\\tests\\counted");
    }
    // the registration objects are gone; the registry is not
    ASSERT_EQ(CTester::GetSingleton(), tests);
    // New entries go to the end, so the two copies stand at before and before + 1.
    ASSERT_EQ(tests->GetTestCount(), before + 2);
    EXPECT_EQ(tests->GetTestName(before), "CountedTwice");
    EXPECT_EQ(tests->GetTestFile(before + 1), "..\\tests\\counted");
    const std::vector<CLine> registered = {{"Registered test: CountedTwice\n", LOG_NORMAL},
                                           {"Registered test: CountedTwice\n", LOG_NORMAL}};
    EXPECT_EQ(recorded.listener.lines, registered);

    // Earlier reports in this process may have run the copies already; only the next report is to
    // be counted.
    runsOfTwice = 0;
    const std::vector<CLine> lines = RunReport();
    EXPECT_EQ(runsOfTwice, copiesBefore + 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), CLine("CountedTwice [OK]\n", LOG_NORMAL)), copiesBefore + 2);
}

TEST_F(TesterReport, RunTestOutOfRangeIsLoggedAndFails)
{
    logtest::CRecordedLog recorded;
    CTester* tests = CTester::GetSingleton();
    // The count itself is the first invalid index. The -1 differs from the 1 of a failed check.
    EXPECT_EQ(tests->RunTest(tests->GetTestCount()), -1);
    ASSERT_EQ(recorded.listener.lines.size(), 1u);
    EXPECT_EQ(recorded.listener.lines[0].second, LOG_ERROR);
    EXPECT_EQ(tests->GetTestName(tests->GetTestCount()), "");
}

TEST_F(TesterReport, ThePassingRunAfterAFailureShowsNoStaleAssert)
{
    CTester* tests = CTester::GetSingleton();
    const unsigned int index = IndexOf("DeliberateFailure");
    failureArmed = true;
    EXPECT_EQ(tests->RunTest(index), 1);
    EXPECT_EQ(tests->GetFailedAssert(), "!failureArmed");
    failureArmed = false;
    // A passing run must leave both texts empty, although the failing run just before filled them.
    EXPECT_EQ(tests->RunTest(index), 0);
    EXPECT_EQ(tests->GetFailedAssert(), "");
    EXPECT_EQ(tests->GetFailedAssertMessage(), "");
}

TEST(TesterTask, TheUnittestMakerRunsTheReportAtStartAndLeavesTheTaskPaused)
{
    // Drops a kernel left by an earlier case, so that no old task takes part here.
    vosk::CKernel::Delete();
    testertest::CScratchWorkingFolder folder;
    testertest::CFakeTime time;
    logtest::CRecordedLog recorded;
    vosk::CTaskFactory* factory = vosk::CTaskFactory::GetSingleton();
    // The first name selects the maker, the second is the one the task is found by. Nothing
    // updates the kernel afterwards, so the recorded report must come from this call.
    ASSERT_TRUE(factory->StartTask("unittest", "selftest", 100, nullptr));
    vosk::CTask* task = factory->FindStartedTask("selftest");
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(vosk::CKernel::GetSingleton()->IsPaused(task));
    EXPECT_FALSE(vosk::CKernel::GetSingleton()->IsRunning(task));

    const std::vector<CLine> lines = testertest::WithoutIndent(recorded.listener.lines);
    // Guards the size() - 2 below, which would wrap around for a shorter list. The verdict is last
    // but one because a blank line follows it.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), CLine("Vosk tester...\n", LOG_NORMAL));
    EXPECT_EQ(lines[lines.size() - 2], CLine("All tests OK\n", LOG_NORMAL));

    delete task;
    vosk::CKernel::Delete();
}

namespace {

// The program itself, started with a script that runs the tests and quits, in a folder of
// its own; answers the lines of its "log.txt" from "Vosk tester..." on.
std::vector<std::string> RunProgramReport()
{
    testertest::CScratchWorkingFolder folder;
    vosk::CKernel::Delete();
    vosk::CApplicationFactory::Delete();
    testertest::CFakeTime time;
    // The stream is closed at the end of the statement, so the program finds the full script. The
    // relative name lands in the scratch folder, which therefore has to be made first.
    std::ofstream("script.txt") << "starttask(unittest)\nquit\n";
    // ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(vosk::ApplicationMain({"script.txt"}), 0);
    EXPECT_EQ(vosk::CKernel::GetExisting(), nullptr);

    // Read here because the folder, and the log in it, is removed when this function returns.
    std::vector<std::string> lines = logtest::ReadLines("log.txt");
    // Drops what the program logs while starting. If the heading is missing, everything is erased
    // and the callers' checks fail on an empty list.
    auto start = std::find(lines.begin(), lines.end(), "( ) Vosk tester...");
    lines.erase(lines.begin(), start);
    return lines;
}

}  // namespace

TEST(TesterProgram, AScriptRunsTheTestsAndTheReportLandsInTheLogFile)
{
    const std::vector<std::string> lines = RunProgramReport();
    std::vector<std::string> expected = {"( ) Vosk tester...", "( ) " + testertest::Separator()};
    CTester* tests = CTester::GetSingleton();
    // Normal lines begin with "( ) "; the two further blanks are one level of indent.
    for (unsigned int i = 0; i < tests->GetTestCount(); ++i)
        expected.push_back("( )   " + tests->GetTestName(i) + " [OK]");
    expected.push_back("( ) " + testertest::Separator());
    expected.push_back("( ) All tests OK");
    expected.push_back("( ) ");
    // Without enough lines the range below would run past the end. Lines after the report are not
    // compared.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
}

TEST(TesterProgram, AFailedTestShowsInTheLogFileAsErrorLines)
{
    failureArmed = true;
    const std::vector<std::string> lines = RunProgramReport();
    // This case has no fixture to reset the flag, so it is cleared straight after the run.
    failureArmed = false;
    // The four blanks before "in the file" are one after the mark, two of indent and one from the
    // text itself.
    const std::vector<std::string> block = {
        "<!>   DeliberateFailure FAILED!",
        "<!>    in the file ..\\tests\\deliberate_failure.",
        "( )   ",
        "<!>    on the following test assert: !failureArmed",
        "<!>   tester_report_test.cpp line " + std::to_string(deliberateCheckLine)};
    // The five lines must follow each other directly, wherever the test stands in the report.
    auto found = std::search(lines.begin(), lines.end(), block.begin(), block.end());
    EXPECT_NE(found, lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<!> Some of the tests failed miserably"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "( ) All tests OK"), lines.end());
}

}  // namespace tester_report_test
