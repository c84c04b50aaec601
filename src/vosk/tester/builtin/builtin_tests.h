#pragma once
// The engine core's built-in self-tests (namespace vosk::test). Each runs a fixed sequence
// of operations on one engine facility, checks what the sequence is there to show, and
// answers 0 when every check held (1 otherwise, with the failed check recorded for the
// report). registrations.cpp registers them, in report order, with the tester.
//
// CTimerTest and CFakeThreadTest let real time pass (200 ms and 800 ms): they wait through
// vosk::tester::Sleep and the job scheduler's own clock, so a host with a fake clock can
// run them at once. Files go under "temp/", which is made when missing.

#include <string>

namespace vosk {
namespace test {

// Singletons, strings, containers, smart pointers
int CSingletonTest();
int CStaticSingletonTest();
int StringTest();
int CArray2DTest();
int CMapHelperTest();
int CMapHelperSortedTest();
int CAnyContainerTest();
int CWeightedVectorTest();
int CStaticArrayTester();
int CSmartPtrTest();

// Timers, colour, profiler, calculator, random numbers, math, jobs
int CTimerTest();
int CColorTest();
int CProfilerTest();
int CCalculatorTest();
int CInfixToPostfixTest();
int CPostfixTest();
int CPostfixAndInfixToPostfix();
int CPostfixSinCosinTest();
int RandomTest();
int CAveragerTest();
int CStatisticsHelperTest();
int CVector2Test();
int CMathUtilsTest();
int CMathFunctionsTest();
int IsPointInsidePolygonTest();
int CFakeThreadTest();

// XML serialization and signals
int CXmlTest();
int CSSObjectTest();
int CSSObjectSerializeTest();
int SignalSlotTest();

// The timer test's tolerances: milliseconds that differ by less than 10, seconds by less
// than 0.002.
bool TimerValuesMatch(unsigned int a, unsigned int b);
bool TimerSecondsMatch(float a, float b);

// Live objects of the container and smart-pointer tests' types.
int GetStaticArrayTestObjectCount();
int GetPointerTestCount();

// Makes the folder "temp" in the working folder when it is missing; false when it could
// not be made.
bool MakeTempFolder();

}  // namespace test
}  // namespace vosk
