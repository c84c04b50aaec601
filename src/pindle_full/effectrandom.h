#pragma once
// The generator of the particle effects (particleeffects.h) and of the particle system's
// culling (cparticlesystem.h): SplitMix64, small, seedable, and nobody else's; the physics
// never reads it. Main thread only.

#include "vosk/utils/math/vector2.h"

namespace pindle {

// Sets the generator's state.
void SeedEffectRandom(unsigned int seed);
// An integer of [low, high], both included (low when high < low).
int EffectRandomInt(int low, int high);
// low + (high - low) x RandomFloat01().
float EffectRandomFloatInRange(float low, float high);
// A float of [0, 1], both ends included.
float RandomFloat01();
// Each component of [-1, 1].
vosk::math::CVector2<float> RandomSquareVector();

}  // namespace pindle
