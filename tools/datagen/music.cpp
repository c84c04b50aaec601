// The two music tracks: one minute each, stereo, written so that the end runs straight into
// the start (every note that rings past the end sounds again at the start), so that the
// audio task can loop them without a seam.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio.h"
#include "output.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr size_t kFrames = size_t(kRate) * 60;

float NoteFreq(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

// A ring of stereo frames: whatever is written past the end wraps to the start.
class CRing
{
public:
    CRing() : left(kFrames, 0.0f), right(kFrames, 0.0f) {}

    // Adds a voice from `start` seconds for `length` seconds, panned -1 (left) .. 1 (right).
    template <class F>
    void Add(float start, float length, float pan, float gain, F voice)
    {
        const float l = gain * std::cos((pan + 1) * kPi * 0.25f), r = gain * std::sin((pan + 1) * kPi * 0.25f);
        const size_t first = size_t(std::lround(start * kRate));
        const size_t count = size_t(length * kRate);
        for (size_t i = 0; i < count; ++i) {
            const float v = voice(float(i) / kRate);
            const size_t at = (first + i) % kFrames;
            left[at] += v * l;
            right[at] += v * r;
        }
    }

    // A feedback echo computed around the ring, so the repeats wrap as well.
    void Echo(float delaySeconds, float feedback, float crossfeed)
    {
        const size_t delay = size_t(delaySeconds * kRate);
        const std::vector<float> dryL = left, dryR = right;
        for (int pass = 0; pass < 3; ++pass)
            for (size_t n = 0; n < kFrames; ++n) {
                const size_t from = (n + kFrames - delay) % kFrames;
                const float wl = left[from], wr = right[from];
                left[n] = dryL[n] + feedback * ((1 - crossfeed) * wl + crossfeed * wr);
                right[n] = dryR[n] + feedback * ((1 - crossfeed) * wr + crossfeed * wl);
            }
    }

    SSound Mixdown(float peak) const
    {
        SSound s;
        s.channels = 2;
        s.samples.resize(kFrames * 2);
        float top = 0;
        for (size_t i = 0; i < kFrames; ++i)
            top = std::max({top, std::fabs(left[i]), std::fabs(right[i])});
        const float k = top > 0 ? peak / top : 1.0f;
        for (size_t i = 0; i < kFrames; ++i) {
            s.samples[2 * i] = left[i] * k;
            s.samples[2 * i + 1] = right[i] * k;
        }
        return s;
    }

private:
    std::vector<float> left, right;
};

// Voices: each is a function of the time since the note began.
auto Pad(float freq, float hold)
{
    return [=](float t) {
        const float attack = std::min(1.0f, t / 0.6f);
        const float release = t > hold ? std::exp(-(t - hold) / 0.5f) : 1.0f;
        float v = 0;
        for (int k = -1; k <= 1; ++k) {
            const float f = freq * (1.0f + 0.003f * float(k));
            v += std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t) + 0.12f * std::sin(6 * kPi * f * t);
        }
        return v * attack * release / 3.0f;
    };
}

auto Bell(float freq, float decay)
{
    return [=](float t) {
        const float env = std::exp(-t / decay) * std::min(1.0f, t * 300.0f);
        return env * (std::sin(2 * kPi * freq * t) + 0.25f * std::sin(2 * kPi * freq * 3.01f * t) * std::exp(-t * 4.0f));
    };
}

auto Marimba(float freq)
{
    return [=](float t) {
        const float env = std::exp(-t * 5.5f) * std::min(1.0f, t * 500.0f);
        return env * (std::sin(2 * kPi * freq * t) + 0.4f * std::sin(2 * kPi * freq * 3.93f * t) * std::exp(-t * 25.0f));
    };
}

auto Bass(float freq, float hold)
{
    return [=](float t) {
        const float env = std::min(1.0f, t * 200.0f) * (t > hold ? std::exp(-(t - hold) / 0.08f) : std::exp(-t * 0.8f));
        return env * (std::sin(2 * kPi * freq * t) + 0.25f * std::sin(4 * kPi * freq * t));
    };
}

auto Kick()
{
    return [](float t) {
        const float f = 45.0f + 75.0f * std::exp(-t * 30.0f);
        return std::sin(2 * kPi * f * t) * std::exp(-t * 14.0f);
    };
}

// Noise voices draw from their own generator, seeded per hit, so they stay deterministic.
auto Hat(uint32_t seed)
{
    auto random = std::make_shared<CRandom>(seed);
    auto last = std::make_shared<float>(0.0f);
    return [random, last](float t) {
        const float n = random->Range(-1, 1);
        const float high = n - *last;  // a crude high-pass
        *last = n;
        return high * std::exp(-t * 55.0f);
    };
}

auto Rim(uint32_t seed)
{
    auto random = std::make_shared<CRandom>(seed);
    return [random](float t) {
        return (0.6f * random->Range(-1, 1) + std::sin(2 * kPi * 1900.0f * t)) * std::exp(-t * 45.0f);
    };
}

// Chord tones (MIDI) of a triad with its root.
std::vector<int> Triad(int root, bool minor) { return {root, root + (minor ? 3 : 4), root + 7}; }

// The menu's track: slow, airy, 80 beats a minute (20 bars of 3 s).
SSound Dreams()
{
    CRing ring;
    CRandom random(2024);
    const float beat = 0.75f, bar = 4 * beat;
    // F, Dm, Bb, C (F major), five times over.
    const int roots[4] = {53, 50, 46, 48};
    const bool minor[4] = {false, true, false, false};
    const int scale[7] = {65, 67, 69, 72, 74, 77, 79};  // F major pentatonic-ish upper notes
    int melody = 2;
    for (int b = 0; b < 20; ++b) {
        const float t0 = float(b) * bar;
        const int k = b % 4;
        const std::vector<int> chord = Triad(roots[k] + 12, minor[k]);
        for (size_t i = 0; i < chord.size(); ++i)
            ring.Add(t0, bar + 1.5f, -0.6f + 0.6f * float(i), 0.16f, Pad(NoteFreq(chord[i]), bar));
        ring.Add(t0, bar, 0.0f, 0.35f, Bass(NoteFreq(roots[k] - 12), bar - 0.1f));
        // Arpeggio in eighths, up and down the chord an octave higher.
        const int pattern[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int e = 0; e < 8; ++e) {
            const int step = pattern[e];
            const int note = step == 3 ? chord[0] + 24 : chord[size_t(step)] + 12;
            ring.Add(t0 + float(e) * beat * 0.5f, 1.6f, (e % 2) ? 0.45f : -0.45f, 0.10f, Bell(NoteFreq(note), 0.45f));
        }
        // A slow melody in the second half of each four-bar phrase.
        if (b % 4 >= 2)
            for (int n = 0; n < 3; ++n) {
                melody = std::max(0, std::min(6, melody + int(std::floor(random.Range(-2, 3)))));
                ring.Add(t0 + float(n) * beat * 1.33f, 2.5f, 0.1f, 0.16f, Bell(NoteFreq(scale[melody]), 0.9f));
            }
    }
    ring.Echo(beat * 0.75f, 0.32f, 0.5f);
    return ring.Mixdown(0.8f);
}

// The levels' track: light and bouncy, 120 beats a minute (30 bars of 2 s).
SSound Playful()
{
    CRing ring;
    CRandom random(707);
    const float beat = 0.5f, bar = 4 * beat;
    // C, Am, F, G; every other phrase Am, F, C, G.
    const int rootsA[4] = {48, 45, 41, 43}, rootsB[4] = {45, 41, 48, 43};
    const bool minorA[4] = {false, true, false, false}, minorB[4] = {true, false, false, false};
    const int scale[8] = {72, 74, 76, 79, 81, 84, 86, 88};  // C major pentatonic
    int melody = 3;
    uint32_t seed = 1;
    for (int b = 0; b < 30; ++b) {
        const float t0 = float(b) * bar;
        const bool second = (b / 4) % 2 == 1;
        const int k = b % 4;
        const int root = second ? rootsB[k] : rootsA[k];
        const bool isMinor = second ? minorB[k] : minorA[k];
        const std::vector<int> chord = Triad(root + 12, isMinor);
        // Bass on beats 1 and 3 with a pickup on the "and" of 4.
        ring.Add(t0, beat * 1.5f, 0.0f, 0.38f, Bass(NoteFreq(root - 12), beat * 1.2f));
        ring.Add(t0 + 2 * beat, beat * 1.5f, 0.0f, 0.34f, Bass(NoteFreq(root - 12 + 7), beat * 1.2f));
        ring.Add(t0 + 3.5f * beat, beat * 0.6f, 0.0f, 0.28f, Bass(NoteFreq(root - 12 + 12), beat * 0.4f));
        // Marimba chords on the off-beats.
        for (int e = 0; e < 4; ++e)
            for (size_t i = 0; i < chord.size(); ++i)
                ring.Add(t0 + (float(e) + 0.5f) * beat, 0.9f, -0.3f + 0.3f * float(i), 0.07f, Marimba(NoteFreq(chord[i] + 12)));
        // Drums: kick on 1 and 3, rim on 2 and 4, hats in eighths.
        ring.Add(t0, 0.4f, 0.0f, 0.45f, Kick());
        ring.Add(t0 + 2 * beat, 0.4f, 0.0f, 0.4f, Kick());
        ring.Add(t0 + beat, 0.15f, 0.15f, 0.14f, Rim(seed++));
        ring.Add(t0 + 3 * beat, 0.15f, 0.15f, 0.14f, Rim(seed++));
        for (int e = 0; e < 8; ++e)
            ring.Add(t0 + float(e) * beat * 0.5f, 0.1f, 0.5f, (e % 2) ? 0.05f : 0.08f, Hat(seed++));
        // A melody of quarter and eighth notes with rests, in the bars of the second half of
        // each four-bar phrase and a shorter answer in the first.
        const int notes = (k >= 2) ? 6 : 3;
        float at = t0 + ((k >= 2) ? 0.0f : 2 * beat);
        for (int n = 0; n < notes; ++n) {
            melody = std::max(0, std::min(7, melody + int(std::floor(random.Range(-2, 3)))));
            const float length = random.Next() < 0.5f ? beat * 0.5f : beat;
            if (random.Next() < 0.85f)
                ring.Add(at, 1.0f, -0.15f, 0.2f, Bell(NoteFreq(scale[melody]), 0.25f));
            at += length;
        }
    }
    ring.Echo(beat * 0.75f, 0.2f, 0.6f);
    return ring.Mixdown(0.8f);
}

}  // namespace

CMusic::CMusic()
    : dreams(std::async(std::launch::async, [] { return EncodeOgg(Dreams(), 0.2f); })),
      playful(std::async(std::launch::async, [] { return EncodeOgg(Playful(), 0.2f); }))
{
}

void CMusic::Write(COutput& out)
{
    out.Bytes("data/sfx/pindle_dreams.ogg", dreams.get());
    out.Bytes("data/sfx/pindle07.ogg", playful.get());
}

}  // namespace datagen
