/*
 * Runs the engine's built-in tests out of the CTester registry as googletest cases, and checks
 * their registration, their results and what they leave behind. The table coreTests holds the
 * expected names and files; IndexOf turns a name into the registry index that RunTest takes, and
 * RunTest answers 0 for a pass. Clock, sleep function and working folder belong to the whole
 * process, so cases that depend on them first make a CFakeTime or CScratchWorkingFolder, whose
 * destructor puts the former state back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/builtin/xml_tester.h"
#include "vosk/tester/testcheck.h"
#include "vosk/tester/tester.h"
#include "vosk/tester/tester_test_support.h"
#include "vosk/utils/profiler/profiler.h"

using vosk::tester::CTester;

namespace {

// One expected registry entry. Both texts are compared character by character, so the backslashes
// and the absent file extension matter.
struct SRegistered
{
    const char* name;
    const char* file;
};

// The engine core's tests in report order, as registered.
const SRegistered coreTests[] = {
    {"CSingletonTest", "..\\src\\vosk\\designpatterns\\singleton\\tests\\csingleton_test"},
    {"CStaticSingletonTest", "..\\src\\vosk\\designpatterns\\singleton\\tests\\csingleton_test"},
    {"StringTest", "..\\src\\vosk\\utils\\string\\tests\\string_test"},
    {"CArray2DTest", "..\\src\\vosk\\utils\\containers\\array2d\\tests\\carray2d_test"},
    {"CMapHelperTest", "..\\src\\vosk\\utils\\containers\\map\\tests\\cmaphelper_test"},
    {"CMapHelperSortedTest", "..\\src\\vosk\\utils\\containers\\map\\tests\\cmaphelpersorted_test"},
    {"CAnyContainerTest", "..\\src\\vosk\\utils\\containers\\anycontainer\\tests\\canycontainer_test"},
    {"CWeightedVectorTest", "..\\src\\vosk\\utils\\containers\\weightedvector\\tests\\cweightedvectortest"},
    {"CStaticArrayTester", "..\\src\\vosk\\utils\\containers\\staticarray\\tests\\cstaticarray_test"},
    {"CTimerTest", "..\\src\\vosk\\utils\\timer\\tests\\ctimer_test"},
    {"CColorTest", "..\\src\\vosk\\utils\\color\\tests\\ccolor_test"},
    {"CProfilerTest", "..\\src\\vosk\\utils\\profiler\\tests\\cprofiler_test"},
    {"CXmlTest", "..\\src\\vosk\\utils\\xml\\tests\\xml_tester"},
    {"CSmartPtrTest", "..\\src\\vosk\\utils\\smartptr\\tests\\csmartptr_test"},
    {"CCalculatorTest", "..\\src\\vosk\\utils\\calculator\\tests\\ccalculator_test"},
    {"CInfixToPostfixTest", "..\\src\\vosk\\utils\\calculator\\tests\\cinfixtopostfix_test"},
    {"CPostfixTest", "..\\src\\vosk\\utils\\calculator\\tests\\cpostfix_test"},
    {"CPostfixAndInfixToPostfix", "..\\src\\vosk\\utils\\calculator\\tests\\cpostfix_test"},
    {"CPostfixSinCosinTest", "..\\src\\vosk\\utils\\calculator\\tests\\cpostfix_test"},
    {"CSSObjectTest", "..\\src\\vosk\\utils\\signalslot\\tests\\cssobject_test"},
    {"CSSObjectSerializeTest", "..\\src\\vosk\\utils\\signalslot\\tests\\cssobject_test"},
    {"SignalSlotTest", "..\\src\\vosk\\utils\\signalslot\\tests\\signalslot_test"},
    {"RandomTest", "..\\src\\vosk\\utils\\random\\tests\\random_test"},
    {"CAveragerTest", "..\\src\\vosk\\utils\\math\\tests\\caverager_test"},
    {"CStatisticsHelperTest", "..\\src\\vosk\\utils\\math\\tests\\cstatisticshelper_test"},
    {"CVector2Test", "..\\src\\vosk\\utils\\math\\tests\\cvector2_test"},
    {"CMathUtilsTest", "..\\src\\vosk\\utils\\math\\tests\\math_utils_test"},
    {"CMathFunctionsTest", "..\\src\\vosk\\utils\\math\\tests\\math_utils_test"},
    {"IsPointInsidePolygonTest", "..\\src\\vosk\\utils\\math\\tests\\point_inside_test"},
    {"CFakeThreadTest", "..\\src\\vosk\\tasks\\tests\\cfakethread_test"},
};

// Answers the first index with that name. An unknown name gives the test count, one past the last
// index, which ASSERT_LT catches and for which RunTest answers -1 instead of 0.
unsigned int IndexOf(const std::string& name)
{
    CTester* tests = CTester::GetSingleton();
    for (unsigned int i = 0; i < tests->GetTestCount(); ++i)
        if (tests->GetTestName(i) == name)
            return i;
    return tests->GetTestCount();
}

// A sleep that returns at once and leaves the fake clock where it is.
void NoTimePasses(unsigned int) {}

}  // namespace

TEST(BuiltinTests, CoreTestsAreRegisteredTogetherInReportOrder)
{
    CTester* tests = CTester::GetSingleton();
    // The block is searched for, not assumed to start at 0, because other tests may be registered
    // ahead of it. If it starts at 4, CArray2DTest (entry 3 of the table) must stand at index 7.
    const unsigned int first = IndexOf(coreTests[0].name);
    ASSERT_LT(first, tests->GetTestCount());
    for (unsigned int i = 0; i < sizeof coreTests / sizeof coreTests[0]; ++i) {
        EXPECT_EQ(tests->GetTestName(first + i), coreTests[i].name);
        EXPECT_EQ(tests->GetTestFile(first + i), coreTests[i].file);
    }
}

// Each test on its own, as the runner calls it, against a fake clock.
TEST(BuiltinTests, EachCoreTestPassesAndLeavesNothingBehind)
{
    testertest::CScratchWorkingFolder folder;
    testertest::CFakeTime time;
    logtest::CRecordedLog recorded;
    // Remembered so that the check after the loop can tell whether a test that installed its own
    // handler put this one back.
    vosk::IProfileHandler* handler = vosk::GetProfileHandler();
    CTester* tests = CTester::GetSingleton();
    for (const SRegistered& test : coreTests) {
        const unsigned int index = IndexOf(test.name);
        ASSERT_LT(index, tests->GetTestCount()) << test.name;
        // The message is evaluated only when the comparison fails, after RunTest has returned, so
        // it shows the assert of this very run.
        EXPECT_EQ(tests->RunTest(index), 0)
            << test.name << ": " << tests->GetFailedAssert() << " at " << tests->GetFailedAssertMessage();
    }
    EXPECT_EQ(vosk::test::GetStaticArrayTestObjectCount(), 0);
    EXPECT_EQ(vosk::test::GetPointerTestCount(), 0);
    EXPECT_EQ(vosk::GetProfileHandler(), handler);
    EXPECT_EQ(vosk::CAutoList<vosk::CFakeThread>::GetExistingList(), nullptr);
    // front() is reached only when the check fails, that is when there is at least one line.
    EXPECT_TRUE(recorded.listener.lines.empty()) << recorded.listener.lines.front().first;
}

// The program's own jobs, made before the test and alive throughout (one due only every
// 300 ms ahead of the test's job): the job test still passes.
TEST(BuiltinTests, TheJobTestHoldsWithOtherJobsAlive)
{
    // A job that counts its updates. It starts itself in the constructor, once its interval is
    // set.
    struct CSleeper : vosk::CFakeThread
    {
        explicit CSleeper(unsigned int interval)
        {
            SetInterval(interval);
            Start();
        }
        void Update() override { ++updates; }
        int updates = 0;
    };
    testertest::CFakeTime time;
    CSleeper* slow = new CSleeper(300);
    CSleeper* quick = new CSleeper(10);
    vosk::UpdateFakeThreads(0);
    CTester* tests = CTester::GetSingleton();
    EXPECT_EQ(tests->RunTest(IndexOf("CFakeThreadTest")), 0) << tests->GetFailedAssert();
    // The counts include the pass made before the test. A job still at 0 would never have been
    // scheduled, and the case would say nothing about sharing the scheduler.
    EXPECT_GT(slow->updates, 0);
    EXPECT_GT(quick->updates, 0);
    // This case owns both jobs. One left alive could be updated during later cases and show up in
    // their check of the job list.
    delete slow;
    delete quick;
}

TEST(BuiltinTests, RunningTheTestsAgainGivesTheSameResults)
{
    testertest::CScratchWorkingFolder folder;
    testertest::CFakeTime time;
    // Folder and clock are not renewed between the rounds, so round 1 meets the static state, the
    // files under "temp/" and the advanced time that round 0 left.
    for (int round = 0; round < 2; ++round)
        for (const SRegistered& test : coreTests)
            EXPECT_EQ(CTester::GetSingleton()->RunTest(IndexOf(test.name)), 0) << test.name << " in round " << round;
}

TEST(BuiltinTests, TheTimerTestFailsWhenNoTimePassesWhileItSleeps)
{
    testertest::CFakeTime time;
    // Must come after the CFakeTime, whose constructor installs its own sleep and would replace
    // this one. The answer is the function set before, here the fake clock's.
    vosk::tester::SleepFunction working = vosk::tester::SetSleepFunction(NoTimePasses);
    CTester* tests = CTester::GetSingleton();
    // A failed check gives 1. The fake clock still gains 1 ms per 16 readings, but without the
    // sleeps the timer falls short of the 90 ms it is checked against.
    EXPECT_EQ(tests->RunTest(IndexOf("CTimerTest")), 1);
    // This is the source text of the condition in the timer test, so rewording that condition
    // means changing this string too.
    EXPECT_EQ(tests->GetFailedAssert(),
              "atPause >= 90 && atPause + 1 >= beforePause - made && atPause <= afterPause - started + 1");
    // Searching backwards from position 0 can match only at 0, so this means "starts with". The
    // line number that follows is left open.
    EXPECT_EQ(tests->GetFailedAssertMessage().rfind("ctimer_test.cpp line ", 0), 0u);
    vosk::tester::SetSleepFunction(working);
}

TEST(BuiltinTests, TimerComparisonTolerances)
{
    using vosk::test::TimerSecondsMatch;
    using vosk::test::TimerValuesMatch;
    // A difference of 9 matches and one of 10 does not, in either order. The order matters for
    // unsigned values: 95 - 104 wraps to 4294967287 in 32 bits.
    EXPECT_TRUE(TimerValuesMatch(95, 104));
    EXPECT_TRUE(TimerValuesMatch(104, 95));
    EXPECT_FALSE(TimerValuesMatch(100, 110));
    EXPECT_FALSE(TimerValuesMatch(110, 100));
    EXPECT_TRUE(TimerValuesMatch(0, 9));
    // Read as a signed 32-bit number this difference would be -294967296, which a plain "less than
    // 10" would accept.
    EXPECT_FALSE(TimerValuesMatch(0, 4000000000u));
    // The limit for seconds lies between 0.0015 and 0.0025, again in both orders.
    EXPECT_TRUE(TimerSecondsMatch(1.000f, 1.0015f));
    EXPECT_TRUE(TimerSecondsMatch(1.0015f, 1.000f));
    EXPECT_FALSE(TimerSecondsMatch(1.000f, 1.0025f));
}

TEST(BuiltinTests, FilesGoUnderTempWhichIsMadeWhenMissing)
{
    testertest::CScratchWorkingFolder folder;
    // Shows that the folder found below was made by the tests and was not there before.
    ASSERT_FALSE(std::filesystem::exists("temp"));
    CTester* tests = CTester::GetSingleton();
    EXPECT_EQ(tests->RunTest(IndexOf("CXmlTest")), 0) << tests->GetFailedAssert();
    EXPECT_EQ(tests->RunTest(IndexOf("CSSObjectSerializeTest")), 0) << tests->GetFailedAssert();
    EXPECT_TRUE(std::filesystem::is_regular_file("temp/test_xml.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file("temp/signal_test.xml"));
    EXPECT_TRUE(vosk::test::MakeTempFolder());  // already there
}

TEST(BuiltinTests, TheXmlTestReadsAnyRecordLeftInItsInputFile)
{
    testertest::CScratchWorkingFolder folder;
    // An ofstream does not create folders; without this the write below would fail silently and
    // the load would have no file.
    ASSERT_TRUE(vosk::test::MakeTempFolder());
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before it is loaded. The record is called Other while the load asks for Sprite, and the 8
    // stands between line breaks and blanks.
    std::ofstream("temp/test_sprite.xml") << "<Other>\n  <integer>\n    8\n  </integer>\n</Other>\n";
    vosk::test::CXmlTestObject object;
    EXPECT_TRUE(vosk::LoadXmlFile<vosk::test::CXmlTestObject>(object, "temp/test_sprite.xml", "Sprite"));
    EXPECT_EQ(object.integer, 8);
    EXPECT_EQ(CTester::GetSingleton()->RunTest(IndexOf("CXmlTest")), 0);
}
