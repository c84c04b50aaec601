/*
 * Draws pseudo-random numbers from a single 64-bit state that moves on by a fixed step per draw
 * and is then mixed into 32 bits. The same seed and the same order of calls repeat the same
 * values.
 */
#include "pindle_full/effectrandom.h"

#include <cstdint>

namespace pindle {

namespace {

std::uint64_t& RandomState()
{
    static std::uint64_t state = 0x2545F4914F6CDD1Dull;
    return state;
}

std::uint32_t NextRandom()
{
    std::uint64_t z = (RandomState() += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

void SeedEffectRandom(unsigned int seed) { RandomState() = seed; }

int EffectRandomInt(int low, int high)
{
    if (high <= low)
        return low;
    // Widened to 64 bits because the full int range spans 2^32 values. For 2..5 the span is 4, and
    // a draw of 10 gives 2 + 2 = 4.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(NextRandom() % span));
}

float EffectRandomFloatInRange(float low, float high) { return low + (high - low) * RandomFloat01(); }

float RandomFloat01()
{
    // 24 random bits over 2^24 - 1: both 0 and 1 can come.
    return static_cast<float>(NextRandom() >> 8) / 16777215.0f;
}

vosk::math::CVector2<float> RandomSquareVector()
{
    // Separate statements fix the order of draws, x before y; function arguments have none.
    const float x = EffectRandomFloatInRange(-1.0f, 1.0f);
    const float y = EffectRandomFloatInRange(-1.0f, 1.0f);
    return vosk::math::CVector2<float>(x, y);
}

}  // namespace pindle
