#pragma once
// Reading an XWD dump of a true-colour window (24 or 32 bits per pixel), as xwd writes it,
// for the checks under Xvfb.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/png/png_codec.h"

namespace xvfbcheck {

struct SGrab
{
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB

    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

inline uint32_t Be32(const std::vector<uint8_t>& d, size_t at)
{
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | uint32_t(d[at + 3]);
}

inline int Shift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

inline bool ReadXwd(const std::string& path, SGrab& out)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100)
        return false;
    const uint32_t headerSize = Be32(d, 0), format = Be32(d, 8), width = Be32(d, 16), height = Be32(d, 20);
    const uint32_t byteOrder = Be32(d, 28), bpp = Be32(d, 44), bytesPerLine = Be32(d, 48);
    const uint32_t rmask = Be32(d, 56), gmask = Be32(d, 60), bmask = Be32(d, 64), ncolors = Be32(d, 76);
    if (format != 2 || (bpp != 24 && bpp != 32))
        return false;
    const size_t data = size_t(headerSize) + size_t(ncolors) * 12;
    if (d.size() < data + size_t(bytesPerLine) * height)
        return false;
    out.width = int(width);
    out.height = int(height);
    out.rgb.resize(size_t(width) * height);
    const int bytes = int(bpp / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[data + size_t(y) * bytesPerLine + size_t(x) * size_t(bytes)];
            uint32_t v = 0;
            for (int k = 0; k < bytes; ++k)
                v |= uint32_t(p[byteOrder == 0 ? k : bytes - 1 - k]) << (8 * k);
            const uint32_t r = (v & rmask) >> Shift(rmask), g = (v & gmask) >> Shift(gmask), b = (v & bmask) >> Shift(bmask);
            out.rgb[size_t(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    return true;
}

// Writes pixels (0x00RRGGBB, rows of the width given) as a PNG file, to look at: the top-left
// width x height of them.
inline bool WritePng(const std::string& path, const std::vector<uint32_t>& rgb, int rowWidth, int width, int height)
{
    platform::png::SImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = rgb[size_t(y) * size_t(rowWidth) + size_t(x)];
            image.rgba.insert(image.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255)});
        }
    return platform::png::EncodeToFile(path, image, platform::png::SEncodeOptions()) == 0;
}

// Writes the grab (or its top-left width x height) as a PNG file, to look at.
inline bool WritePng(const SGrab& grab, const std::string& path, int width = 0, int height = 0)
{
    return WritePng(path, grab.rgb, grab.width, width > 0 ? width : grab.width, height > 0 ? height : grab.height);
}

// Grabs the X window into path with xwd and reads it; a failed grab (a busy server, a window
// being remapped) is tried again for up to the seconds given.
inline bool GrabWindow(unsigned long window, const std::string& path, SGrab& out, int seconds = 10)
{
    const std::string cmd = "xwd -silent -id " + std::to_string(window) + " -out '" + path + "'";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (std::system(cmd.c_str()) == 0 && ReadXwd(path, out))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// True until the seconds given have passed since it was made.
class CDeadline
{
public:
    explicit CDeadline(int seconds) : until(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
    bool Open() const { return std::chrono::steady_clock::now() < until; }

private:
    std::chrono::steady_clock::time_point until;
};

}  // namespace xvfbcheck
