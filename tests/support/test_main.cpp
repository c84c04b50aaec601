// Shared entry of every test executable. Tests run headless unless the environment names
// other SDL drivers (the Xvfb checks do). The HTTP library is opened and set up by the first
// transfer, as in the game.
// A run whose filter names its tests (PINDLE_TESTS_TO_RUN: how many it names) fails when it
// ran another number of them: a renamed test is then a failure, never a run of none that
// passes. A filter with patterns (PINDLE_TESTS_AT_LEAST: its names and patterns) fails when
// it ran fewer tests than that.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (const char* named = std::getenv("PINDLE_TESTS_TO_RUN")) {
        const int ran = ::testing::UnitTest::GetInstance()->test_to_run_count();
        if (ran != std::atoi(named)) {
            std::printf("FAILED: the filter names %s tests, %d of them ran\n", named, ran);
            return 1;
        }
    }
    if (const char* least = std::getenv("PINDLE_TESTS_AT_LEAST")) {
        const int ran = ::testing::UnitTest::GetInstance()->test_to_run_count();
        if (ran < std::atoi(least)) {
            std::printf("FAILED: the filter names %s tests and patterns, %d tests ran\n", least, ran);
            return 1;
        }
    }
    return status;
}
