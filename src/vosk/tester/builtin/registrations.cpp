// Registers the engine core's built-in tests with the tester, in the order of the report.
// One unit registers them all, so their order does not depend on the order in which the
// units' static initialisers run.
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/tester.h"

namespace vosk {
namespace test {

namespace {

using tester::CTester;

// Each definition hands the tester a function, its name as text and a path without extension.
// Objects at namespace scope in one unit are initialised from top to bottom, so moving a
// definition moves its test. Everything here has internal linkage and nothing outside can refer to
// it; a linker that takes this unit from a static library may therefore leave it out, and with it
// every registration below.
CTester registerSingleton(CSingletonTest, "CSingletonTest",
                          "..\\src\\vosk\\designpatterns\\singleton\\tests\\csingleton_test");
// Tests may share a path, as this one does with the entry above, so it is the name that tells them
// apart.
CTester registerStaticSingleton(CStaticSingletonTest, "CStaticSingletonTest",
                                "..\\src\\vosk\\designpatterns\\singleton\\tests\\csingleton_test");
// One entry stands for the five parts that StringTest runs. Some of them draw their data from a
// clock seed, so the input differs from run to run.
CTester registerString(StringTest, "StringTest", "..\\src\\vosk\\utils\\string\\tests\\string_test");
CTester registerArray2D(CArray2DTest, "CArray2DTest",
                        "..\\src\\vosk\\utils\\containers\\array2d\\tests\\carray2d_test");
CTester registerMapHelper(CMapHelperTest, "CMapHelperTest",
                          "..\\src\\vosk\\utils\\containers\\map\\tests\\cmaphelper_test");
CTester registerMapHelperSorted(CMapHelperSortedTest, "CMapHelperSortedTest",
                                "..\\src\\vosk\\utils\\containers\\map\\tests\\cmaphelpersorted_test");
CTester registerAnyContainer(CAnyContainerTest, "CAnyContainerTest",
                             "..\\src\\vosk\\utils\\containers\\anycontainer\\tests\\canycontainer_test");
CTester registerWeightedVector(CWeightedVectorTest, "CWeightedVectorTest",
                               "..\\src\\vosk\\utils\\containers\\weightedvector\\tests\\cweightedvectortest");
CTester registerStaticArray(CStaticArrayTester, "CStaticArrayTester",
                            "..\\src\\vosk\\utils\\containers\\staticarray\\tests\\cstaticarray_test");
CTester registerTimer(CTimerTest, "CTimerTest", "..\\src\\vosk\\utils\\timer\\tests\\ctimer_test");
CTester registerColor(CColorTest, "CColorTest", "..\\src\\vosk\\utils\\color\\tests\\ccolor_test");
CTester registerProfiler(CProfilerTest, "CProfilerTest", "..\\src\\vosk\\utils\\profiler\\tests\\cprofiler_test");
// The same path is written out as sourceFile in xml_tester.cpp; change the two together if they
// are to agree.
CTester registerXml(CXmlTest, "CXmlTest", "..\\src\\vosk\\utils\\xml\\tests\\xml_tester");
CTester registerSmartPtr(CSmartPtrTest, "CSmartPtrTest", "..\\src\\vosk\\utils\\smartptr\\tests\\csmartptr_test");
CTester registerCalculator(CCalculatorTest, "CCalculatorTest",
                           "..\\src\\vosk\\utils\\calculator\\tests\\ccalculator_test");
CTester registerInfixToPostfix(CInfixToPostfixTest, "CInfixToPostfixTest",
                               "..\\src\\vosk\\utils\\calculator\\tests\\cinfixtopostfix_test");
// This entry and the next two share one path. Each name string repeats the function's identifier
// exactly, which is why the next one has no "Test" at its end.
CTester registerPostfix(CPostfixTest, "CPostfixTest", "..\\src\\vosk\\utils\\calculator\\tests\\cpostfix_test");
CTester registerPostfixAndInfix(CPostfixAndInfixToPostfix, "CPostfixAndInfixToPostfix",
                                "..\\src\\vosk\\utils\\calculator\\tests\\cpostfix_test");
CTester registerPostfixSinCosin(CPostfixSinCosinTest, "CPostfixSinCosinTest",
                                "..\\src\\vosk\\utils\\calculator\\tests\\cpostfix_test");
CTester registerCSSObject(CSSObjectTest, "CSSObjectTest", "..\\src\\vosk\\utils\\signalslot\\tests\\cssobject_test");
CTester registerCSSObjectSerialize(CSSObjectSerializeTest, "CSSObjectSerializeTest",
                                   "..\\src\\vosk\\utils\\signalslot\\tests\\cssobject_test");
// SignalSlotTest runs five groups of steps and returns at the first that fails, so a failure under
// this entry can hide others in later groups.
CTester registerSignalSlot(SignalSlotTest, "SignalSlotTest",
                           "..\\src\\vosk\\utils\\signalslot\\tests\\signalslot_test");
// The float generator is seeded from the clock in this test, so its draws change between runs.
CTester registerRandom(RandomTest, "RandomTest", "..\\src\\vosk\\utils\\random\\tests\\random_test");
// The six tests from here to registerPointInsidePolygon are all defined in math_tests.cpp. The
// path strings are plain text given to the tester and need not name the file that holds the
// function.
CTester registerAverager(CAveragerTest, "CAveragerTest", "..\\src\\vosk\\utils\\math\\tests\\caverager_test");
CTester registerStatisticsHelper(CStatisticsHelperTest, "CStatisticsHelperTest",
                                 "..\\src\\vosk\\utils\\math\\tests\\cstatisticshelper_test");
CTester registerVector2(CVector2Test, "CVector2Test", "..\\src\\vosk\\utils\\math\\tests\\cvector2_test");
CTester registerMathUtils(CMathUtilsTest, "CMathUtilsTest", "..\\src\\vosk\\utils\\math\\tests\\math_utils_test");
CTester registerMathFunctions(CMathFunctionsTest, "CMathFunctionsTest",
                              "..\\src\\vosk\\utils\\math\\tests\\math_utils_test");
CTester registerPointInsidePolygon(IsPointInsidePolygonTest, "IsPointInsidePolygonTest",
                                   "..\\src\\vosk\\utils\\math\\tests\\point_inside_test");
// A further test needs a declaration this unit can see, a function that takes nothing and returns
// 0 on success, and one definition in this list at the place where it should run.
CTester registerFakeThread(CFakeThreadTest, "CFakeThreadTest", "..\\src\\vosk\\tasks\\tests\\cfakethread_test");

}  // namespace

}  // namespace test
}  // namespace vosk
