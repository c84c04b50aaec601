#pragma once
// Short WAV files for the audio tests: 16-bit PCM, mono, a sine tone (or silence).

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline void PutLE(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The bytes of a WAV file holding frames samples of a tone at hz with the given peak.
inline std::vector<unsigned char> ToneWav(int rate, int frames, double hz, int peak)
{
    std::vector<unsigned char> wav;
    const std::uint32_t dataBytes = std::uint32_t(frames) * 2;
    for (char c : std::string("RIFF"))
        wav.push_back(static_cast<unsigned char>(c));
    PutLE(wav, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<unsigned char>(c));
    PutLE(wav, 16, 4);                        // format chunk size
    PutLE(wav, 1, 2);                         // PCM
    PutLE(wav, 1, 2);                         // mono
    PutLE(wav, std::uint32_t(rate), 4);       // frames per second
    PutLE(wav, std::uint32_t(rate) * 2, 4);   // bytes per second
    PutLE(wav, 2, 2);                         // bytes per frame
    PutLE(wav, 16, 2);                        // bits per sample
    for (char c : std::string("data"))
        wav.push_back(static_cast<unsigned char>(c));
    PutLE(wav, dataBytes, 4);
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i) {
        const long sample = std::lround(peak * std::sin(2 * kPi * hz * i / rate));
        PutLE(wav, std::uint32_t(sample) & 0xFFFF, 2);
    }
    return wav;
}

// Writes the first keep bytes (all by default); false when the file cannot be written.
inline bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes,
                       std::size_t keep = std::string::npos)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              std::streamsize(keep < bytes.size() ? keep : bytes.size()));
    return bool(out);
}

}  // namespace testsupport
