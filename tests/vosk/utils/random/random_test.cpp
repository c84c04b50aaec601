/*
 * Pins down the random helpers: the float generator's exact sequence and seeding, the integer
 * ranges, weighted choice and the replay seed. GetRandomSeed returns the generator's present
 * state, which moves with every float drawn, so tests can compare states as well as results. The
 * generator is shared by the whole process, so a test that needs a known sequence seeds it first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>
#include <vector>

#include "vosk/utils/random/random.h"

// Each state is the previous one times 16807, modulo 2147483647: seed 1 gives 16807, and 16807 *
// 16807 = 282475249. The returned float is the state scaled down to at most 1.
TEST(RandomFloat, MinimalStandardSequence)
{
    vosk::SetRandomSeed(1);
    const double kStates[] = {16807, 282475249, 1622650073, 984943658, 1144108930};
    for (double state : kStates) {
        float f = vosk::RandomFloat();
        // States are whole numbers below 2^31, which a double holds exactly, so exact comparison
        // is sound.
        EXPECT_EQ(vosk::GetRandomSeed(), state);
        EXPECT_FLOAT_EQ(f, static_cast<float>(state * 4.656612875e-10));
    }
    // The published check value: the 10000th state from seed 1.
    vosk::SeedRandomFloat(1);
    for (int i = 0; i < 10000; ++i)
        vosk::RandomFloat();
    EXPECT_EQ(vosk::GetRandomSeed(), 1043618065.0);
}

// A seed loses its fraction, is reduced modulo 2147483647 and, if negative, is moved up by that
// modulus: -12.7 becomes -12 and then 2147483635, while 4294967296 - 2 * 2147483647 leaves 2. A
// result of 0, and any seed that is not finite, becomes 1.
TEST(RandomFloat, SeedsAreBroughtIntoRange)
{
    struct
    {
        double seed;
        double state;
    } cases[] = {
        {12.7, 12},
        {2147483646, 2147483646},
        {0, 1},  // would repeat 2147483647 forever
        {2147483647, 1},
        {-1, 2147483646},
        {-12.7, 2147483635},
        {4294967296.0, 2},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    for (const auto& c : cases) {
        vosk::SetRandomFloatSeed(c.seed);
        EXPECT_EQ(vosk::GetRandomSeed(), c.state) << c.seed;
    }
    vosk::SetRandomSeed(1e300);
    for (int i = 0; i < 1000; ++i) {
        float f = vosk::RandomFloat();
        ASSERT_GT(f, 0.f);
        // 1 is allowed because the largest states round up to it when converted to float.
        ASSERT_LE(f, 1.f);
    }
}

TEST(RandomFloat, RangeAndReproducibility)
{
    vosk::SetRandomSeed(1234);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        float f = vosk::RandomFloatInRange(-2.f, 3.f);
        EXPECT_GE(f, -2.f);
        EXPECT_LE(f, 3.f);
        first.push_back(f);
    }
    vosk::SetRandomSeed(1234);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(vosk::RandomFloatInRange(-2.f, 3.f), first[i]);
}

TEST(RandomInt, RangesIncludingDegenerateOnes)
{
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
        int r = vosk::Random(0, 10);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 10);
        seen.insert(r);
        ASSERT_EQ(vosk::Random(3, 3), 3);
        int wide = vosk::Random(INT_MIN, INT_MAX);  // span does not fit an int
        ASSERT_GE(wide, INT_MIN);
        // The result may lie at most RAND_MAX above the low end, so the upper part of so wide a
        // range need not be reachable.
        ASSERT_LE(static_cast<long long>(wide), static_cast<long long>(INT_MIN) + RAND_MAX);
    }
    // With 3000 draws over 11 values, missing one of them is practically impossible, so both ends
    // must be inclusive.
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_EQ(vosk::Random(5, 1), 5);  // high below low: no division by zero
    EXPECT_EQ(vosk::Random(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomWeighted, FavoursListedValuesAndStaysInRange)
{
    vosk::SetRandomSeed(99);
    int favoured = 0;
    for (int i = 0; i < 1000; ++i) {
        // The value 99 is outside the range and has no effect. 10, 11 and 13 keep weight 1, so 12
        // is expected in 100 of 103 draws, about 971 of 1000, well above the bound of 900.
        int r = vosk::RandomWeighted(10, 13, {12, 99, 12}, 10.f);  // 12 counts twice: weight 100
        ASSERT_GE(r, 10);
        ASSERT_LE(r, 13);
        favoured += (r == 12);
    }
    EXPECT_GT(favoured, 900);

    // Unusable weights fall back to equal chances, never to a value outside the range.
    for (int i = 0; i < 200; ++i) {
        int r = vosk::RandomWeighted(10, 11, {10, 11}, 0.f);
        ASSERT_TRUE(r == 10 || r == 11);
        r = vosk::RandomWeighted(-3, -1, {-2}, std::numeric_limits<float>::infinity());
        ASSERT_TRUE(r >= -3 && r <= -1);
    }
    EXPECT_EQ(vosk::RandomWeighted(4, 4, {}, 2.f), 4);
    EXPECT_EQ(vosk::RandomWeighted(4, 3, {}, 2.f), 4);
}

namespace {

// A sample from both Random() and RandomFloat(); two samples match only if both sources were
// restarted alike.
struct CDrawn
{
    int integer[4];
    float real[4];
    bool operator==(const CDrawn& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (integer[i] != o.integer[i] || real[i] != o.real[i])
                return false;
        return true;
    }
};

CDrawn Draw()
{
    CDrawn d;
    for (int i = 0; i < 4; ++i) {
        d.integer[i] = vosk::Random(0, 1000000);
        d.real[i] = vosk::RandomFloat();
    }
    return d;
}

}  // namespace

// The first Random() of a process reseeds from the clock unless a replay seed came first;
// only a fresh process shows it, so the check runs in a re-executed child.
TEST(RandomReplaySeed, FirstRandomCallKeepsTheReplaySeed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if both samples agree and the state has moved on from 777.
    EXPECT_EXIT(
        {
            vosk::SeedRandomForReplay(777);
            const CDrawn first = Draw();
            vosk::SeedRandomForReplay(777);
            std::exit(first == Draw() && vosk::GetRandomSeed() != 777 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RandomReplaySeed, ClockSeedWaitsWhileAReplayHoldIsTaken)
{
    vosk::SeedRandomForReplay(4242);
    const CDrawn expected = Draw();

    vosk::SeedRandomForReplay(4242);
    vosk::BeginRandomReplayHold();
    vosk::BeginRandomReplayHold();  // holds nest
    vosk::SeedRandomFromClock();
    // This ends one of two holds, so the clock seed on the next line must still be ignored.
    vosk::EndRandomReplayHold();
    vosk::SeedRandomFromClock();
    EXPECT_TRUE(vosk::IsRandomReplayHeld());
    EXPECT_TRUE(Draw() == expected);

    vosk::EndRandomReplayHold();
    EXPECT_FALSE(vosk::IsRandomReplayHeld());
    // If the extra end took the count below zero, the next begin would only bring it back to zero
    // and the hold would not register.
    vosk::EndRandomReplayHold();  // an extra end is harmless
    vosk::BeginRandomReplayHold();
    EXPECT_TRUE(vosk::IsRandomReplayHeld());
    vosk::EndRandomReplayHold();

    // The clock seed is the time in whole seconds, so it must lie between readings taken just
    // before and just after.
    const double before = static_cast<double>(std::time(nullptr));
    vosk::SeedRandomFromClock();
    const double after = static_cast<double>(std::time(nullptr));
    EXPECT_GE(vosk::GetRandomSeed(), before);
    EXPECT_LE(vosk::GetRandomSeed(), after);
}
