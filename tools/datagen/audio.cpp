/*
 * Synthesises short mono effects from decaying sines and filtered noise, and encodes sample
 * buffers as WAV or Ogg Vorbis bytes. For the effects, a generator fills an SSound, Normalise sets
 * its peak, Fade tapers the ends, and EncodeWav makes the bytes that MakeSounds hands to COutput.
 * Fading comes last because its gains stay below 1 and can't lift the peak again. EncodeOgg takes
 * the same struct, interleaved when stereo. Noise comes from CRandom with fixed seeds, so runs
 * draw the same sequence.
 */
#include "audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "output.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

// Low byte first, as WAV needs: 0x1234 goes out as 34 12. Bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Clamping first keeps the product within int16_t; -1 gives -32767, so both signs scale alike.
int16_t ToPcm(float v)
{
    v = std::max(-1.0f, std::min(1.0f, v));
    return int16_t(std::lround(v * 32767.0f));
}

void Normalise(SSound& s, float peak)
{
    float top = 0;
    for (float v : s.samples)
        top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s.samples)
            v *= peak / top;
}

// Short fades at both ends so nothing clicks.
void Fade(SSound& s, float inSeconds, float outSeconds)
{
    const size_t n = s.samples.size();
    const size_t in = size_t(inSeconds * kRate), out = size_t(outSeconds * kRate);
    // The first sample becomes exactly 0; the test against n keeps a fade longer than the sound
    // inside the buffer.
    for (size_t i = 0; i < in && i < n; ++i)
        s.samples[i] *= float(i) / float(in);
    for (size_t i = 0; i < out && i < n; ++i)
        s.samples[n - 1 - i] *= float(i) / float(out);
}

// A struck bell-like tone: a sine with an inharmonic partial, both decaying.
float Bell(float t, float freq, float decay)
{
    if (t < 0)
        return 0;
    // The level rises linearly over the first 2.5 ms (400 * 0.0025 = 1), so the strike starts
    // without a jump.
    const float env = std::exp(-t / decay) * std::min(1.0f, t * 400.0f);
    return env * (std::sin(2 * kPi * freq * t) + 0.35f * std::sin(2 * kPi * freq * 2.76f * t) * std::exp(-t * 8.0f));
}

// Four rising notes enter 55 ms apart, the last at 0.165 s, each decaying more slowly than the one
// before and overlapping it.
SSound StarPick()
{
    SSound s;
    s.samples.resize(size_t(0.9f * kRate));
    const float notes[4] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    CRandom random(7);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = float(i) / kRate;
        float v = 0;
        for (int k = 0; k < 4; ++k)
            v += Bell(t - 0.055f * k, notes[k], 0.18f + 0.05f * k) * (k == 3 ? 0.8f : 0.6f);
        // A light shimmer over the top.
        v += 0.08f * std::sin(2 * kPi * 4186.0f * t) * std::exp(-t * 6.0f) * (0.5f + 0.5f * std::sin(2 * kPi * 23.0f * t));
        s.samples[i] = v;
    }
    Normalise(s, 0.7f);
    Fade(s, 0.001f, 0.05f);
    return s;
}

SSound MenuClick()
{
    SSound s;
    s.samples.resize(size_t(0.07f * kRate));
    CRandom random(11);
    float low = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = float(i) / kRate;
        const float noise = random.Range(-1, 1) * std::exp(-t * 900.0f);
        // One-pole low-pass: low moves 35 percent of the way to the new noise value, which dulls
        // the hiss.
        low += (noise - low) * 0.35f;
        const float tone = std::sin(2 * kPi * 1750.0f * t) * std::exp(-t * 110.0f) +
                           0.5f * std::sin(2 * kPi * 880.0f * t) * std::exp(-t * 70.0f);
        s.samples[i] = 0.6f * low + 0.5f * tone;
    }
    Normalise(s, 0.6f);
    Fade(s, 0.0005f, 0.01f);
    return s;
}

// Collision sound n (2..7): the higher the number, the heavier the hit: lower, longer, louder.
SSound Hit(int n)
{
    // Maps 2..7 to 0..1: n = 2 gives 0.12 s at 300 Hz, n = 7 gives 0.62 s at 70 Hz.
    const float w = float(n - 2) / 5.0f;
    const float length = 0.12f + 0.5f * w;
    const float body = 300.0f - 230.0f * w;  // the main resonance
    const float decay = 0.03f + 0.13f * w;
    const float cutoff = 0.45f - 0.37f * w;  // one-pole coefficient of the noise burst
    SSound s;
    s.samples.resize(size_t(length * kRate));
    CRandom random(100 + uint32_t(n));
    // phase is summed step by step because the frequency changes: it starts at 1.6 times body and
    // settles towards body, for n = 2 from 480 to 300 Hz.
    float low = 0, phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const float t = float(i) / kRate;
        low += (random.Range(-1, 1) - low) * cutoff;
        const float burst = low * std::exp(-t / (0.012f + 0.03f * w));
        // The pitch drops a little as the thump rings out.
        phase += 2 * kPi * body * (1.0f + 0.6f * std::exp(-t * 30.0f)) / kRate;
        const float thump = std::sin(phase) * std::exp(-t / decay);
        const float knock = std::sin(2 * kPi * body * 2.3f * t) * std::exp(-t / (decay * 0.4f));
        s.samples[i] = 0.9f * burst + thump + 0.3f * knock;
    }
    Normalise(s, 0.35f + 0.5f * w);
    Fade(s, 0.0005f, std::min(0.05f, length * 0.3f));
    return s;
}

}  // namespace

// The top 24 bits over 2^24 fit a float exactly, so the result stays below 1. A zero state would
// stay zero, hence the constructor's replacement.
float CRandom::Next()
{
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state >> 8) / 16777216.0f;
}

std::vector<uint8_t> EncodeWav(const SSound& sound)
{
    const uint32_t dataBytes = uint32_t(sound.samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The size leaves out the first 8 of the 44 header bytes: 3087 mono samples make 6174 data
    // bytes and 6210 here.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, unsigned(sound.channels));
    Put32(out, kRate);
    Put32(out, uint32_t(kRate * sound.channels * 2));
    Put16(out, unsigned(sound.channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float v : sound.samples)
        Put16(out, uint16_t(ToPcm(v)));
    return out;
}

// Returns an empty vector when the encoder refuses the channels, rate or quality.
std::vector<uint8_t> EncodeOgg(const SSound& sound, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.channels, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "Pindle data generator");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x50444c45);

    ogg_page page;
    ogg_packet packet;
    auto writePage = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // Flushing closes the page after the three headers, since Vorbis audio must begin on a
        // fresh page.
        while (ogg_stream_flush(&stream, &page) != 0)
            writePage(page);
    }
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    const size_t chunk = 4096;
    bool ended = false;
    // 10000 frames go in as 4096, 4096 and 1808; the next pass has count 0, which tells the
    // encoder the stream is over. An empty sound gets there at once.
    for (size_t start = 0; !ended;) {
        const size_t count = std::min(chunk, frames - start);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffer[c][i] = sound.samples[(start + i) * size_t(sound.channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(count));
            start += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark; otherwise passes with count 0 would
        // repeat without end.
        if (count == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0)
                writePage(page);
            ended = true;
        }
    }
    // The block goes before the dsp state it was set up from; info, which the dsp state refers to,
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void MakeSounds(COutput& out)
{
    out.Bytes("data/sfx/star_pick.wav", EncodeWav(StarPick()));
    out.Bytes("data/sfx/menu_click.wav", EncodeWav(MenuClick()));
    for (int n = 2; n <= 7; ++n)
        out.Bytes("data/sfx/hit_00" + std::to_string(n) + ".wav", EncodeWav(Hit(n)));
}

}  // namespace datagen
