// Built-in test of the random numbers: vosk::Random stays within its bounds, and ints drawn
// through the float generator cover their whole range.
#include <ctime>
#include <vector>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/random/random.h"

namespace vosk {
namespace test {

namespace {

// The test's own conversion: 0 and high come half as often as the values between.
int RandomIntFromFloat(int low, int high)
{
    return low + static_cast<int>(RandomFloat() * static_cast<float>(high - low) + 0.5f);
}

}  // namespace

int RandomTest()
{
    // 1000 draws hit all eleven values unless the generator is broken (a miss has a chance
    // below 1e-20).
    std::vector<int> seen(11, 0);
    for (int i = 0; i < 1000; ++i) {
        const int r = Random(0, 10);
        VOSK_TEST_CHECK(r >= 0 && r <= 10);
        ++seen[static_cast<std::size_t>(r)];
    }
    for (int count : seen)
        VOSK_TEST_CHECK(count > 0);

    SetRandomFloatSeed(static_cast<double>(std::time(nullptr)));
    std::vector<int> seenFromFloat(11, 0);
    for (int i = 0; i < 1000; ++i) {
        const int r = RandomIntFromFloat(0, 10);
        VOSK_TEST_CHECK(r >= 0 && r <= 10);
        ++seenFromFloat[static_cast<std::size_t>(r)];
    }
    for (int count : seenFromFloat)
        VOSK_TEST_CHECK(count > 0);
    return 0;
}

}  // namespace test
}  // namespace vosk
