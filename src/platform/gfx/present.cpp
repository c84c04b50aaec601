#include "platform/gfx/present.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/raster/pixel_math.h"
#include "vosk/tasks/log.h"

namespace platform {
namespace gfx {
namespace present {

namespace {

uint32_t Convert(const SDL_PixelFormat* f, uint32_t argb)
{
    const uint32_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    if (f->BytesPerPixel == 1)
        return SDL_MapRGB(const_cast<SDL_PixelFormat*>(f), Uint8(r), Uint8(g), Uint8(b));
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) | ((b >> f->Bloss) << f->Bshift) |
           f->Amask;
}

// Pixels x0 to x1 - 1 of row y; row holds the whole row.
void WriteRow(SDL_Surface* s, int y, const uint32_t* row, int x0, int x1)
{
    const SDL_PixelFormat* f = s->format;
    Uint8* out = static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch;
    if (f->BytesPerPixel == 4 && f->Rmask == 0xff0000u && f->Gmask == 0xff00u && f->Bmask == 0xffu) {
        std::memcpy(out + size_t(x0) * 4, row + x0, size_t(x1 - x0) * 4);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        const uint32_t p = Convert(f, row[x]);
        switch (f->BytesPerPixel) {
        case 1: out[x] = Uint8(p); break;
        case 2: reinterpret_cast<Uint16*>(out)[x] = Uint16(p); break;
        case 3:
            for (int k = 0; k < 3; ++k) {
                const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * k : 16 - 8 * k;
                out[3 * x + k] = Uint8(p >> shift);
            }
            break;
        default: reinterpret_cast<Uint32*>(out)[x] = p; break;
        }
    }
}

// One axis of the scaling: the two source texels about an output pixel's centre and the
// 7-bit weight of the second, as raster::SampleLinear finds them.
struct STap
{
    int i0, i1;
    uint32_t w;
};

std::vector<STap> Taps(int outSize, int inSize)
{
    std::vector<STap> taps(static_cast<size_t>(outSize));
    for (int o = 0; o < outSize; ++o) {
        const int64_t t = (int64_t(2 * o + 1) * inSize * 65536) / (2 * int64_t(outSize)) - 32768;
        const int64_t q = raster::Quantize(t);
        const int64_t i = q >> 7;
        taps[size_t(o)] = {int(raster::AddressTexel(i, inSize, EAddress::Clamp)),
                           int(raster::AddressTexel(i + 1, inSize, EAddress::Clamp)), uint32_t(q & 127)};
    }
    return taps;
}

// The output pixels [o0, o1) whose taps reach into the source pixels [i0, i1).
void Reach(const std::vector<STap>& taps, int i0, int i1, int& o0, int& o1)
{
    const int n = int(taps.size());
    o0 = 0;
    while (o0 < n && std::max(taps[size_t(o0)].i0, taps[size_t(o0)].i1) < i0)
        ++o0;
    o1 = n;
    while (o1 > o0 && std::min(taps[size_t(o1 - 1)].i0, taps[size_t(o1 - 1)].i1) >= i1)
        --o1;
}

// raster::Bilerp two channels at a time: blue and red, green and alpha, each pair in the
// two 32-bit halves of a 64-bit word (no sum reaches 2^23, so the halves never mix).
// Bilerp's sums: left = c00 ay + c01 wy, right = c10 ay + c11 wy per channel, then
// (left ax + right wx + 2^13) >> 14.
inline uint64_t Lanes(uint32_t c) { return (c & 0xffu) | (uint64_t(c & 0xff0000u) << 16); }

// A rectangle [x0, x1) x [y0, y1).
struct SBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What the video surface shows since the last present: the back buffer it was made from and
// the surface's layout. A present compares the new back buffer with the old one and sends only
// the part that changed; a new video mode (SDL counts each in the surface's format_version,
// also when it keeps the surface and its pixels) redraws it all. Nothing else draws there.
struct SShown
{
    const SDL_Surface* surface = nullptr;
    void* surfacePixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    SDL_PixelFormat format{};
    unsigned int formatVersion = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> back;

    bool Matches(const SDL_Surface* s, int backWidth, int backHeight) const
    {
        const SDL_PixelFormat* f = s->format;
        return s == surface && s->pixels == surfacePixels && s->w == w && s->h == h && s->pitch == pitch &&
               f->BitsPerPixel == format.BitsPerPixel && f->Rmask == format.Rmask && f->Gmask == format.Gmask &&
               f->Bmask == format.Bmask && f->Amask == format.Amask && s->format_version == formatVersion &&
               backWidth == width && backHeight == height;
    }

    // The box of back-buffer pixels inside `area` that differ from those shown; false when
    // none does.
    bool Changed(const uint32_t* pixels, int pitchIn, const SBox& area, SBox& box) const
    {
        bool any = false;
        const int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, width);
        if (x0 >= x1)
            return false;
        for (int y = std::max(area.y0, 0); y < std::min(area.y1, height); ++y) {
            const uint32_t* now = pixels + size_t(y) * size_t(pitchIn);
            const uint32_t* was = back.data() + size_t(y) * size_t(width);
            if (std::memcmp(now + x0, was + x0, size_t(x1 - x0) * 4) == 0)
                continue;
            int first = x0, last = x1;
            while (now[first] == was[first])
                ++first;
            while (now[last - 1] == was[last - 1])
                --last;
            if (!any) {
                box = {first, y, last, y + 1};
                any = true;
            } else {
                box.x0 = std::min(box.x0, first);
                box.x1 = std::max(box.x1, last);
                box.y1 = y + 1;
            }
        }
        return any;
    }

    void Layout(const SDL_Surface* s, int backWidth, int backHeight)
    {
        surface = s;
        surfacePixels = s->pixels;
        w = s->w;
        h = s->h;
        pitch = s->pitch;
        format = *s->format;
        format.palette = nullptr;
        formatVersion = s->format_version;
        width = backWidth;
        height = backHeight;
        back.resize(size_t(backWidth) * size_t(backHeight));
    }

    // The back buffer's pixels of `changed`, as now.
    void Remember(const uint32_t* pixels, int pitchIn, const SBox& changed)
    {
        for (int y = changed.y0; y < changed.y1; ++y)
            std::memcpy(back.data() + size_t(y) * size_t(width) + size_t(changed.x0),
                        pixels + size_t(y) * size_t(pitchIn) + size_t(changed.x0), size_t(changed.x1 - changed.x0) * 4);
    }
};

SShown& Shown()
{
    static SShown shown;
    return shown;
}

}  // namespace

bool VideoSurfaceSize(int& width, int& height)
{
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s)
        return false;
    width = s->w;
    height = s->h;
    return true;
}

bool ToVideoSurface(const uint32_t* pixels, int width, int height, int pitch, const std::vector<SRect>* changedRects)
{
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s || s->w <= 0 || s->h <= 0)
        return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
        vosk::CLog::GetSingleton()->Warning() << "Graphics device: cannot lock the video surface: " << SDL_GetError()
                                              << std::endl;
        return false;
    }
    // Surfaces that must be locked may move their pixels: those are drawn whole each time.
    SShown& shown = Shown();
    const bool all = SDL_MUSTLOCK(s) || (s->flags & SDL_DOUBLEBUF) || !shown.Matches(s, width, height);
    if (all)
        shown.Layout(s, width, height);
    // What changed: everything when the surface is new to us; else the pixels that differ,
    // looked for only inside the rectangles given (the rest is as it was shown).
    std::vector<SBox> changed;
    if (all) {
        changed.push_back({0, 0, width, height});
    } else if (changedRects) {
        for (const SRect& r : *changedRects) {
            SBox box;
            if (shown.Changed(pixels, pitch, {r.left, r.top, r.right, r.bottom}, box))
                changed.push_back(box);
        }
    } else {
        SBox box;
        if (shown.Changed(pixels, pitch, {0, 0, width, height}, box))
            changed.push_back(box);
    }
    if (changed.empty()) {
        SDL_UpdateRects(s, 0, nullptr);  // the same picture: nothing to send
        return true;
    }

    std::vector<SDL_Rect> sent;
    const auto send = [&sent](const SBox& b) {
        if (b.x1 > b.x0 && b.y1 > b.y0)
            sent.push_back({Sint16(b.x0), Sint16(b.y0), Uint16(b.x1 - b.x0), Uint16(b.y1 - b.y0)});
    };
    if (s->w == width && s->h == height) {
        for (const SBox& box : changed) {
            for (int y = box.y0; y < box.y1; ++y)
                WriteRow(s, y, pixels + size_t(y) * size_t(pitch), box.x0, box.x1);
            shown.Remember(pixels, pitch, box);
            send(box);
        }
    } else {
        // Bilinear filtering with clamped edges, the same bits as raster::SampleLinear at
        // each pixel centre, with the taps of each column and row found once per frame. Each
        // changed box is scaled on its own (the output pixels that reach into it): a union of
        // boxes far apart (a cloud at the top, a swinging apple below) would scale most of the
        // screen. Output pixels that two boxes reach are written twice, alike.
        const std::vector<STap> columns = Taps(s->w, width), rows = Taps(s->h, height);
        std::vector<uint32_t> row(size_t(s->w));
        // Per source column of a box, the two texel rows blended vertically, unrounded, two
        // channels to a 64-bit word (blue and red, green and alpha) as raster::Bilerp keeps
        // them: the horizontal blend of two such columns is its result, with a third of its
        // products.
        std::vector<uint64_t> vertical(2 * size_t(width));
        const uint64_t round = 8192 | (uint64_t(8192) << 32);
        for (const SBox& box : changed) {
            SBox written;
            Reach(columns, box.x0, box.x1, written.x0, written.x1);
            Reach(rows, box.y0, box.y1, written.y0, written.y1);
            if (written.x0 >= written.x1 || written.y0 >= written.y1) {
                shown.Remember(pixels, pitch, box);
                continue;
            }
            const STap& first = columns[size_t(written.x0)];
            const STap& last = columns[size_t(written.x1 - 1)];
            const int c0 = std::min(first.i0, first.i1), c1 = std::max(last.i0, last.i1) + 1;
            for (int y = written.y0; y < written.y1; ++y) {
                const STap& r = rows[size_t(y)];
                const uint32_t* top = pixels + size_t(r.i0) * size_t(pitch);
                const uint32_t* bottom = pixels + size_t(r.i1) * size_t(pitch);
                const uint64_t wy = r.w, ay = 128 - wy;
                for (int c = c0; c < c1; ++c) {
                    vertical[2 * size_t(c)] = Lanes(top[c]) * ay + Lanes(bottom[c]) * wy;
                    vertical[2 * size_t(c) + 1] = Lanes(top[c] >> 8) * ay + Lanes(bottom[c] >> 8) * wy;
                }
                for (int x = written.x0; x < written.x1; ++x) {
                    const STap& c = columns[size_t(x)];
                    const uint64_t wx = c.w, ax = 128 - wx;
                    const uint64_t* left = &vertical[2 * size_t(c.i0)];
                    const uint64_t* right = &vertical[2 * size_t(c.i1)];
                    const uint64_t rb = (left[0] * ax + right[0] * wx + round) >> 14;
                    const uint64_t ga = (left[1] * ax + right[1] * wx + round) >> 14;
                    row[size_t(x)] = (uint32_t(rb & 0xffu) | (uint32_t((rb >> 32) & 0xffu) << 16)) |
                                     ((uint32_t(ga & 0xffu) | (uint32_t((ga >> 32) & 0xffu) << 16)) << 8);
                }
                WriteRow(s, y, row.data(), written.x0, written.x1);
            }
            shown.Remember(pixels, pitch, box);
            send(written);
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    if (s->flags & SDL_DOUBLEBUF) {
        SDL_Flip(s);
    } else {
        SDL_UpdateRects(s, int(sent.size()), sent.data());
    }
    return true;
}

}  // namespace present
}  // namespace gfx
}  // namespace platform
