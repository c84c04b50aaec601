#pragma once
// Synthesised sounds: 44.1 kHz effects as 16-bit WAV files and loopable music as Ogg Vorbis.

#include <cstdint>
#include <future>
#include <vector>

namespace datagen {

constexpr int kRate = 44100;

// A mono or stereo buffer of float samples (-1..1), interleaved when stereo.
struct SSound
{
    int channels = 1;
    std::vector<float> samples;
};

std::vector<uint8_t> EncodeWav(const SSound& sound);
// Ogg Vorbis at the given quality (-0.1..1); the stream's serial number is fixed, so the
// same samples give the same bytes.
std::vector<uint8_t> EncodeOgg(const SSound& sound, float quality);

// A small deterministic random source for the synthesis.
class CRandom
{
public:
    explicit CRandom(uint32_t seed) : state(seed ? seed : 1) {}
    float Next();  // 0..1
    float Range(float low, float high) { return low + (high - low) * Next(); }

private:
    uint32_t state;
};

class COutput;

// The interface sounds and the collision sounds.
void MakeSounds(COutput& out);

// The two music tracks, the slowest part of the set: each is synthesised and encoded on a
// thread of its own from construction on; Write waits for them and writes them.
class CMusic
{
public:
    CMusic();
    void Write(COutput& out);

private:
    std::future<std::vector<uint8_t>> dreams, playful;
};

}  // namespace datagen
