// Shared entry of every test executable. Tests run headless unless the environment names
// other SDL drivers (the Xvfb checks do). The HTTP library is opened and set up by the first
// transfer, as in the game.
// A run given PINDLE_TESTS_EXPECTED (the names and patterns of its filter, joined by ':': a
// gtest check, tests/program_checks.cmake) fails unless every name among them ran and every
// pattern matched a test that ran, and no test among them reported itself skipped: a renamed
// test, a pattern that finds nothing, or a test that could not do what it checks here is then
// a failure, never a run that passes without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The test framework's own matching: '*' any run of characters, '?' any one character.
bool Matches(const char* pattern, const char* name)
{
    for (;; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (Matches(pattern + 1, rest))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        if (*pattern == '\0')
            return *name == '\0';
        if (*name == '\0' || (*pattern != '?' && *pattern != *name))
            return false;
    }
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(':', start);
        if (end != start && start < text.size())
            parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The expected names and patterns that no test that ran answers, and the tests among them that
// reported themselves skipped (GTEST_SKIP: they could not do what they check here), each with
// one line.
int CountMissing(const std::string& expected)
{
    struct SRan
    {
        std::string name;
        bool skipped;
    };
    std::vector<SRan> ran;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (info.should_run())
                ran.push_back({std::string(info.test_suite_name()) + "." + info.name(), info.result()->Skipped()});
        }
    }
    int missing = 0;
    const std::vector<std::string> entries = Split(expected);
    for (const std::string& entry : entries) {
        bool found = false;
        for (const SRan& test : ran)
            found = found || Matches(entry.c_str(), test.name.c_str());
        if (!found) {
            std::printf("FAILED: no test that ran answers \"%s\"\n", entry.c_str());
            ++missing;
        }
    }
    for (const SRan& test : ran) {
        bool expectedHere = false;
        for (const std::string& entry : entries)
            expectedHere = expectedHere || Matches(entry.c_str(), test.name.c_str());
        if (expectedHere && test.skipped) {
            std::printf("FAILED: %s was skipped, so it checked nothing\n", test.name.c_str());
            ++missing;
        }
    }
    return missing;
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (const char* expected = std::getenv("PINDLE_TESTS_EXPECTED")) {
        if (CountMissing(expected) > 0)
            return 1;
    }
    return status;
}
