/*
 * Draws integers from rand() and floats from a separate generator whose whole state is floatSeed.
 * The clock and replay seeding functions set both, while SetRandomSeed sets the float state alone.
 * RandomWeighted and RandomFloatInRange draw through RandomFloat, so floatSeed determines their
 * results too.
 */
#include "vosk/utils/random/random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace vosk {

namespace {

const std::int64_t kModulus = 2147483647;  // 2^31 - 1
const std::int64_t kMultiplier = 16807;
const double kScale = 4.656612875e-10;

double floatSeed = 1.0;
bool randomSeeded = false;
int replayHolds = 0;

void SeedFromClock()
{
    const std::time_t now = std::time(nullptr);
    std::srand(static_cast<unsigned int>(now));
    SetRandomSeed(static_cast<double>(now));
}

// Both generators start from the clock when the program starts.
struct CSeedAtStart
{
    CSeedAtStart() { SeedFromClock(); }
} seedAtStart;

}  // namespace

int Random(int low, int high)
{
    if (!randomSeeded) {
        randomSeeded = true;
        SeedFromClock();
    }
    // The span is 64-bit because the full int range holds 2^32 values. For Random(1, 6) the span
    // is 6, and a rand() of 20 gives 1 + 20 % 6 = 3.
    const std::int64_t span = static_cast<std::int64_t>(high) - low + 1;
    if (span <= 0)
        return low;
    return static_cast<int>(low + std::rand() % span);
}

float RandomFloat()
{
    // Schrage's form of 16807 * s mod (2^31 - 1); 64-bit, so nothing can overflow.
    const std::int64_t s = static_cast<std::int64_t>(floatSeed);
    // 127773 and 2836 are quotient and remainder of 2147483647 / 16807. A state of 127773 gives 0
    // - 2836, which the modulus lifts to 2147480811.
    std::int64_t r = kMultiplier * (s % 127773) - 2836 * (s / 127773);
    if (r <= 0)
        r += kModulus;
    floatSeed = static_cast<double>(r);
    return static_cast<float>(static_cast<double>(r) * kScale);
}

float RandomFloatInRange(float low, float high)
{
    return low + (high - low) * RandomFloat();
}

void SetRandomSeed(double seed)
{
    if (!std::isfinite(seed)) {
        floatSeed = 1.0;
        return;
    }
    // fmod keeps the sign, so -5 stays -5 and becomes 2147483642 below.
    double s = std::fmod(std::trunc(seed), static_cast<double>(kModulus));
    if (s < 0)
        s += static_cast<double>(kModulus);
    // A state of 0 would make the generator repeat one value forever.
    floatSeed = (s == 0) ? 1.0 : s;
}

void SeedRandomForReplay(std::int32_t seed)
{
    randomSeeded = true;
    std::srand(static_cast<unsigned int>(seed));
    SetRandomSeed(static_cast<double>(seed));
}

void SeedRandomFromClock()
{
    if (replayHolds > 0)
        return;
    SeedFromClock();
}

void BeginRandomReplayHold()
{
    ++replayHolds;
}

void EndRandomReplayHold()
{
    // An end without a matching begin must not push the count below zero, or the next hold would
    // have no effect.
    if (replayHolds > 0)
        --replayHolds;
}

bool IsRandomReplayHeld()
{
    return replayHolds > 0;
}

double GetRandomSeed()
{
    return floatSeed;
}

int RandomWeighted(int low, int high, const std::vector<int>& favoured, float factor)
{
    const std::int64_t n = static_cast<std::int64_t>(high) - low + 1;
    if (n <= 0)
        return low;
    // For 1 to 4 with 2 favoured by factor 3, the weights 0.25, 0.75, 0.25, 0.25 are scaled to
    // 1/6, 1/2, 1/6, 1/6. A draw of 0.5 passes the first, leaving 1/3, and lands on 2.
    std::vector<double> weights(static_cast<std::size_t>(n), 1.0 / static_cast<double>(n));
    for (int v : favoured) {
        // Favoured values outside the range are ignored.
        const std::int64_t i = static_cast<std::int64_t>(v) - low;
        if (i >= 0 && i < n)
            weights[static_cast<std::size_t>(i)] *= factor;
    }
    double sum = 0;
    for (double w : weights)
        sum += w;
    const bool usable = sum > 0 && std::isfinite(sum);  // else every value alike
    const double inverse = usable ? 1.0 / sum : 0.0;
    for (double& w : weights)
        w = usable ? w * inverse : 1.0 / static_cast<double>(n);

    double r = RandomFloat();
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (r <= weights[i])
            return static_cast<int>(low + static_cast<std::int64_t>(i));
        r -= weights[i];
    }
    return high;  // rounding left r above the last weight
}

}  // namespace vosk
