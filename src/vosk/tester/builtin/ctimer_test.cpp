// Built-in test of vosk::CTimer: a paused timer stands still, Resume on a running timer
// changes nothing, SetTime and SubtractTime move the shown time. Waits 200 ms in all.
#include <cstdint>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/timer/globaltime.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace test {

bool TimerValuesMatch(unsigned int a, unsigned int b)
{
    const std::int64_t difference = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
    return difference > -10 && difference < 10;
}

bool TimerSecondsMatch(float a, float b)
{
    const float difference = a - b;
    return difference > -0.002f && difference < 0.002f;
}

int CTimerTest()
{
    // Each reading of a running timer is held between readings of the global clock taken
    // just before and just after it (a busy machine may stop this thread at any point).
    const std::uint32_t started = GetGlobalTime();
    CTimer t1;
    const std::uint32_t made = GetGlobalTime();
    const unsigned int atStart = t1.GetTime();
    VOSK_TEST_CHECK(atStart <= GetGlobalTime() - started + 1);
    VOSK_TEST_CHECK(t1.GetSeconds() * 1000.0f <= static_cast<float>(GetGlobalTime() - started + 1));

    // The timer shows the time that passed, however long the sleep really took.
    tester::Sleep(100);
    const std::uint32_t beforePause = GetGlobalTime();
    t1.Pause();
    const unsigned int atPause = t1.GetTime();
    const std::uint32_t afterPause = GetGlobalTime();
    VOSK_TEST_CHECK(atPause >= 90 && atPause + 1 >= beforePause - made && atPause <= afterPause - started + 1);
    tester::Sleep(100);
    VOSK_TEST_CHECK(t1.GetTime() == atPause);
    VOSK_TEST_CHECK(TimerSecondsMatch(t1.GetSeconds(), atPause / 1000.0f));

    CTimer t2;
    t2.SetTime(10);
    VOSK_TEST_CHECK(TimerValuesMatch(t2.GetTime(), 10));
    t2.SetTime(100);
    t2.Resume();  // running already
    VOSK_TEST_CHECK(!t2.IsPaused() && TimerValuesMatch(t2.GetTime(), 100));
    t2.SetTime(120);
    t2.Pause();
    const unsigned int t2AtPause = t2.GetTime();
    VOSK_TEST_CHECK(TimerValuesMatch(t2AtPause, 120));
    t2.Resume();
    t2.Pause();
    VOSK_TEST_CHECK(TimerValuesMatch(t2.GetTime(), t2AtPause));
    t2.Resume();
    const unsigned int beforeSubtract = t2.GetTime();
    t2.SubtractTime(50);
    VOSK_TEST_CHECK(TimerValuesMatch(t2.GetTime(), beforeSubtract - 50));
    VOSK_TEST_CHECK(TimerValuesMatch(t2.GetTime(), 70));
    return 0;
}

}  // namespace test
}  // namespace vosk
