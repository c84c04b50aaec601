#pragma once
// The game's short sounds, each one console line to the audio task:
// "Audio::PlayEffect( \"file\" );".
//
// PlayUiSound: the interface sounds by number (1 and 2 the star pick, 3 the menu click,
// others nothing); the game installs it as the engine's button sound (InstallUiSound).
//
// PlayImpactSound: the sound of two bodies hitting each other, by the application timer's
// time, with the state kept in a CImpactSounds (the level world's, held by its physics task).
// Silent unless both bodies have graphics bridges, neither is a rope piece and the
// impulse is above 1.0; a pair that touched within the last 100 ms stays silent (so a
// resting contact is quiet), below 2.0 only every other collision or so sounds (a random
// draw), and sounds keep 10 ms apart (50 ms once more than 20 passed within one window of
// 1000 ms). The louder the impact, the higher the sound number (hit_002 .. hit_007).
// CImpactSounds' pair table remembers bodies by address: ForgetBody drops a body's entries when it leaves
// the world. The level's world owns one (the physics task's), and Clear forgets everything,
// pairs, spacing and burst window, with the level: a new level, or a second world beside it,
// starts as quiet as the first. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class b2Body;

namespace pindle {

void PlaySoundEffect(const std::string& fileName);
// Plays the interface sound of the number, if any; returns the number.
int PlayUiSound(int number);
// The engine's buttons play PlayUiSound from now on; Uninstall stops them.
void InstallUiSound();
void UninstallUiSound();

class CImpactSounds;
void PlayImpactSound(CImpactSounds& sounds, b2Body* a, b2Body* b, float impulse);

class CImpactSounds
{
public:
    void ForgetBody(b2Body* body);
    void Clear();

private:
    friend void PlayImpactSound(CImpactSounds& sounds, b2Body* a, b2Body* b, float impulse);
    typedef std::pair<const b2Body*, const b2Body*> BodyPair;

    std::uint32_t lastSoundTime = 0;
    std::uint32_t windowStart = 0;
    int burstCount = 0;
    bool throttled = false;
    std::map<BodyPair, std::uint32_t> pairTimes;  // the higher address first
};

// Two digits at least: 7 gives "07", 12 gives "12".
std::string FormatTwoDigits(int value);

}  // namespace pindle
