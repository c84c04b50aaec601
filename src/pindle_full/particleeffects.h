#pragma once
// Particle effects by name, played at a pixel point (the coordinates of the game's sprites)
// on a particle system: "smoke" (2 to 7 dark puffs), "fire" (one puff), "explosion" (smoke,
// 15 fiery puffs and 25 falling sparks) and "vudir" (one growing picture). Names are exact,
// case included; any other name does nothing. Sprites are "data/gfx/smoke_0N.png",
// "data/gfx/spark_0N.png" (N from 1 to 5) and "data/gfx/vudir.png", at depth 75.
//
// An effect's particle is a stored one reused with the new sprite, or a new one. Above the
// system's limit of 650 live particles each spawn first tries once to recycle a random live
// particle of priority below 1, and a droppable spawn (priority -1) goes to the system's
// spare particle instead: not shown, its sprite let go.
//
// Every draw comes from the effects' own generator (effectrandom.h), which the physics never
// reads; tests seed it with SeedEffectRandom. Main thread only.

#include <string>

#include "pindle_full/effectrandom.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CParticleSystem;
class CParticle;

void PlayEffect(CParticleSystem* system, const vosk::math::CVector2<float>& point, const std::string& name);
void PlayEffect(CParticleSystem* system, const vosk::math::CVector2<int>& point, const std::string& name);

}  // namespace pindle
