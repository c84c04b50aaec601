#pragma once
// vosk::CColor: four 8-bit channels with the description of their packing into a
// 32-bit word (red in the low byte by default). A plain value type.

#include <cstdint>

namespace vosk {

template <class T>
class CColor;

template <>
class CColor<unsigned char>
{
public:
    typedef unsigned char channel_type;

    CColor() : CColor(0, 0, 0, 0) {}
    CColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
        : r(r), g(g), b(b), a(a)
    {
    }
    // From a packed word: r = bits 0-7 ... a = bits 24-31, fixed positions.
    explicit CColor(uint32_t v)
        : r(v & 0xff), g((v >> 8) & 0xff), b((v >> 16) & 0xff), a((v >> 24) & 0xff)
    {
    }
    // Copying takes the channels only; masks and shifts are the defaults.
    CColor(const CColor& o) : r(o.r), g(o.g), b(o.b), a(o.a) {}
    // Assignment takes the channels only; the target keeps its own packing.
    CColor& operator=(const CColor& o)
    {
        r = o.r;
        g = o.g;
        b = o.b;
        a = o.a;
        return *this;
    }

    unsigned char GetR() const { return r; }
    unsigned char GetG() const { return g; }
    unsigned char GetB() const { return b; }
    unsigned char GetA() const { return a; }
    void SetR(const unsigned char& v) { r = v; }
    void SetG(const unsigned char& v) { g = v; }
    void SetB(const unsigned char& v) { b = v; }
    void SetA(const unsigned char& v) { a = v; }

    uint32_t Get32() const
    {
        return (uint32_t(a) << (ashift % 32)) | (uint32_t(b) << (bshift % 32)) |
               (uint32_t(g) << (gshift % 32)) | (uint32_t(r) << (rshift % 32));
    }

    void Set32(const uint32_t& v)
    {
        r = static_cast<unsigned char>(((v & rmask) >> (rshift % 32)) & 0xff);
        g = static_cast<unsigned char>(((v & gmask) >> (gshift % 32)) & 0xff);
        b = static_cast<unsigned char>(((v & bmask) >> (bshift % 32)) & 0xff);
        a = static_cast<unsigned char>(((v & amask) >> (ashift % 32)) & 0xff);
    }

    bool operator==(const CColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const CColor& o) const { return !(*this == o); }

    unsigned char r, g, b, a;
    uint32_t rmask = 0x000000ff;
    uint32_t gmask = 0x0000ff00;
    uint32_t bmask = 0x00ff0000;
    uint32_t amask = 0xff000000;
    unsigned char rshift = 0;
    unsigned char gshift = 8;
    unsigned char bshift = 16;
    unsigned char ashift = 24;
};

typedef CColor<unsigned char> CColorUc;

}  // namespace vosk
