#pragma once
// Random numbers: integers from the C library's rand(), and a reproducible float generator
// (the minimal standard Park-Miller generator, multiplier 16807, modulus 2^31 - 1) whose
// seed the input recorder stores and the input player sets again.
// Both generators are seeded from the clock at program start and again by the first Random(),
// unless a replay seed came first. While input is recorded or played back (a replay hold is
// taken), SeedRandomFromClock does nothing, so a recorded run and its replay draw the same.
// Main thread only: the float generator's state is one process-wide value.

#include <cstdint>
#include <vector>

namespace vosk {

// low + rand() mod (high - low + 1); low when high < low. Ranges wider than RAND_MAX + 1
// values reach only their first RAND_MAX + 1 values.
int Random(int low, int high);

// The next float of the generator, above 0 and below 1 (the largest results may round to 1).
float RandomFloat();

// low + (high - low) * RandomFloat().
float RandomFloatInRange(float low, float high);

// Sets the float generator's state. The integer part is used; a value outside
// [1, 2147483646] is brought into it modulo 2147483647 (0 and non-finite values become 1).
void SetRandomSeed(double seed);
inline void SeedRandomFloat(double seed) { SetRandomSeed(seed); }
inline void SetRandomFloatSeed(double seed) { SetRandomSeed(seed); }

// Seeds both generators (srand and SetRandomSeed) from a recording's seed, and cancels
// the reseed from the clock of the first Random() call.
void SeedRandomForReplay(std::int32_t seed);

// Seeds both generators from the calendar time in seconds, as tasks do when they start;
// does nothing while a replay hold is taken.
void SeedRandomFromClock();

// Taken by the input recorder and player while they record or play; holds nest.
void BeginRandomReplayHold();
void EndRandomReplayHold();
bool IsRandomReplayHeld();

// The float generator's current state.
double GetRandomSeed();

// One integer of [low, high] where every value listed in `favoured` is `factor` times as
// likely as any other (a value listed twice counts twice). low when high < low.
int RandomWeighted(int low, int high, const std::vector<int>& favoured, float factor);

}  // namespace vosk
