#include "platform/gfx/present.h"

#include <SDL/SDL.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/raster/pixel_math.h"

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

// The surface's pixels are the back buffer's 32-bit pixels as they are.
bool SameFormat(const SDL_PixelFormat* f)
{
    return f->BytesPerPixel == 4 && f->Rmask == 0xff0000u && f->Gmask == 0xff00u && f->Bmask == 0xffu;
}

// Pixels x0 to x1 - 1 of row y; row holds the whole row.
void WriteRow(SDL_Surface* s, int y, const uint32_t* row, int x0, int x1)
{
    const SDL_PixelFormat* f = s->format;
    Uint8* out = static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch;
    if (SameFormat(f)) {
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

// The first pixel of [x0, x1) where the two rows differ (x1: none), and the last one (x0 - 1:
// none): eight pixels compared at a time where the processor can, the rows read only as far
// as the answer (a changed rectangle's rows mostly differ in a few pixels, or in none).
#ifdef __SSE2__
// Of the eight pixels from a and b, a mask with bit k set where pixel k is the same.
inline unsigned SameEight(const uint32_t* a, const uint32_t* b)
{
    const auto same = [&](int k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
    };
    return unsigned(same(0)) | unsigned(same(4)) << 4;
}
#endif

int FirstDiffering(const uint32_t* a, const uint32_t* b, int x0, int x1)
{
    int x = x0;
#ifdef __SSE2__
    for (; x + 8 <= x1; x += 8) {
        const unsigned same = SameEight(a + x, b + x);
        if (same != 0xffu)
            return x + __builtin_ctz(~same & 0xffu);
    }
#endif
    while (x < x1 && a[x] == b[x])
        ++x;
    return x;
}

int LastDiffering(const uint32_t* a, const uint32_t* b, int x0, int x1)
{
    int x = x1;
#ifdef __SSE2__
    for (; x - 8 >= x0; x -= 8) {
        const unsigned same = SameEight(a + x - 8, b + x - 8);
        if (same != 0xffu)
            return x - 8 + (31 - __builtin_clz(~same & 0xffu));
    }
#endif
    while (x > x0 && a[x - 1] == b[x - 1])
        --x;
    return x - 1;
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

// The scaling, raster::Bilerp's sums taken in the other order: a source row blended across
// first, h = c0 (128 - wx) + c1 wx per channel, which never exceeds 255 * 128 and so keeps two
// channels to a 32-bit word in 16-bit halves (blue and red, green and alpha); then two such rows
// down, (top (128 - wy) + bottom wy + 2^13) >> 14. Every product of Bilerp is there once and
// nothing is rounded before the end, so the bits are its own. A source row blended across serves
// every output row that reaches it.
struct SColumns
{
    std::vector<int32_t> i0, i1;    // the two source columns of each output column
    std::vector<uint32_t> a2, w2;   // their weights, 128 - wx and wx, in both 16-bit halves
};

SColumns Columns(const std::vector<STap>& taps)
{
    SColumns c;
    for (const STap& t : taps) {
        c.i0.push_back(t.i0);
        c.i1.push_back(t.i1);
        c.a2.push_back((128 - t.w) * 0x10001u);
        c.w2.push_back(t.w * 0x10001u);
    }
    return c;
}

// Output columns [x0, x1) of the source row `in`, blended across into rb and ag from index 0.
void AcrossScalar(const SColumns& c, const uint32_t* in, int x0, int x1, uint32_t* rb, uint32_t* ag)
{
    for (int x = x0; x < x1; ++x) {
        const uint32_t l = in[c.i0[size_t(x)]], r = in[c.i1[size_t(x)]];
        const uint32_t a = c.a2[size_t(x)] & 0xffffu, w = c.w2[size_t(x)] & 0xffffu;
        rb[x - x0] = (l & 0xff00ffu) * a + (r & 0xff00ffu) * w;
        ag[x - x0] = ((l >> 8) & 0xff00ffu) * a + ((r >> 8) & 0xff00ffu) * w;
    }
}

// Two blended rows down into n pixels of out.
void DownScalar(const uint32_t* topRB, const uint32_t* topAG, const uint32_t* bottomRB, const uint32_t* bottomAG,
                uint32_t wy, int n, uint32_t* out)
{
    const uint32_t ay = 128 - wy;
    const auto mix = [ay, wy](uint32_t t, uint32_t b) {
        const uint32_t low = ((t & 0xffffu) * ay + (b & 0xffffu) * wy + 8192) >> 14;
        const uint32_t high = ((t >> 16) * ay + (b >> 16) * wy + 8192) >> 14;
        return low | (high << 16);
    };
    for (int k = 0; k < n; ++k)
        out[k] = mix(topRB[k], bottomRB[k]) | (mix(topAG[k], bottomAG[k]) << 8);
}

#if defined(__x86_64__) || defined(__i386__)
#define PINDLE_PRESENT_AVX2 __attribute__((target("avx2")))

// Eight output columns at a time. Where the eight read at most eight neighbouring source
// texels (any enlargement), one load and two lane permutes fetch them; else a gather.
PINDLE_PRESENT_AVX2 void AcrossAvx2(const SColumns& c, const uint32_t* in, int inWidth, int x0, int x1,
                                    uint32_t* rb, uint32_t* ag)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.i0[size_t(x)]));
        const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.i1[size_t(x)]));
        const int base = std::min(c.i0[size_t(x)], inWidth - 8);
        __m256i l, r;
        if (base >= 0 && c.i1[size_t(x) + 7] - base <= 7) {
            const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base));
            const __m256i b = _mm256_set1_epi32(base);
            l = _mm256_permutevar8x32_epi32(texels, _mm256_sub_epi32(i0, b));
            r = _mm256_permutevar8x32_epi32(texels, _mm256_sub_epi32(i1, b));
        } else {
            l = _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), i0, 4);
            r = _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), i1, 4);
        }
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.a2[size_t(x)]));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.w2[size_t(x)]));
        const __m256i hRB = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(l, low), a),
                                             _mm256_mullo_epi16(_mm256_and_si256(r, low), w));
        const __m256i hAG = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(l, 8), low), a),
                                             _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(r, 8), low), w));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rb + (x - x0)), hRB);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ag + (x - x0)), hAG);
    }
    AcrossScalar(c, in, x, x1, rb + (x - x0), ag + (x - x0));
}

// (t (128 - wy) + b wy + 2^13) >> 14 in each 16-bit half, as 16-bit halves again.
PINDLE_PRESENT_AVX2 inline __m256i DownPair(__m256i t, __m256i b, __m256i weights)
{
    const __m256i round = _mm256_set1_epi32(8192);
    const __m256i lo = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), weights), round), 14);
    const __m256i hi = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), weights), round), 14);
    return _mm256_packs_epi32(lo, hi);
}

PINDLE_PRESENT_AVX2 void DownAvx2(const uint32_t* topRB, const uint32_t* topAG, const uint32_t* bottomRB,
                                  const uint32_t* bottomAG, uint32_t wy, int n, uint32_t* out)
{
    const __m256i weights = _mm256_set1_epi32(int((128 - wy) | (wy << 16)));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i rb = DownPair(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(topRB + k)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottomRB + k)), weights);
        const __m256i ag = DownPair(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(topAG + k)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottomAG + k)), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
    }
    DownScalar(topRB + k, topAG + k, bottomRB + k, bottomAG + k, wy, n - k, out + k);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
bool HasAvx2() { return false; }
#endif

void Across(const SColumns& c, const uint32_t* in, int inWidth, int x0, int x1, uint32_t* rb, uint32_t* ag)
{
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx2()) {
        AcrossAvx2(c, in, inWidth, x0, x1, rb, ag);
        return;
    }
#endif
    (void)inWidth;
    AcrossScalar(c, in, x0, x1, rb, ag);
}

void Down(const uint32_t* topRB, const uint32_t* topAG, const uint32_t* bottomRB, const uint32_t* bottomAG,
          uint32_t wy, int n, uint32_t* out)
{
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx2()) {
        DownAvx2(topRB, topAG, bottomRB, bottomAG, wy, n, out);
        return;
    }
#endif
    DownScalar(topRB, topAG, bottomRB, bottomAG, wy, n, out);
}

// A rectangle [x0, x1) x [y0, y1).
struct SBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What the video surface shows since the last present: the back buffer it was made from and
// the surface's layout. A present compares the new back buffer with the old one and sends only
// the part that changed; a new video mode (SDL counts each in the surface's format_version,
// also when it keeps the surface and its pixels) redraws it all. Nothing else draws there.
// A surface of the back buffer's size and pixel format holds the old back buffer itself: it is
// compared with directly and no copy is kept (a copy would be one more screenful of memory for
// each present to read and write).
struct SShown
{
    const SDL_Surface* surface = nullptr;
    void* surfacePixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    SDL_PixelFormat format{};
    unsigned int formatVersion = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> back;
    // The scaling's taps for the surface's size (kept while the sizes stay).
    int tapsW = 0, tapsH = 0, tapsWidth = 0, tapsHeight = 0;
    std::vector<STap> rows, columnTaps;
    SColumns columns;
    bool direct = false;  // the surface is the old back buffer (see above)

    void ScalingTaps()
    {
        if (tapsW == w && tapsH == h && tapsWidth == width && tapsHeight == height)
            return;
        columnTaps = Taps(w, width);
        rows = Taps(h, height);
        columns = Columns(columnTaps);
        tapsW = w;
        tapsH = h;
        tapsWidth = width;
        tapsHeight = height;
    }

    bool Matches(const SDL_Surface* s, int backWidth, int backHeight) const
    {
        const SDL_PixelFormat* f = s->format;
        return s == surface && s->pixels == surfacePixels && s->w == w && s->h == h && s->pitch == pitch &&
               f->BitsPerPixel == format.BitsPerPixel && f->Rmask == format.Rmask && f->Gmask == format.Gmask &&
               f->Bmask == format.Bmask && f->Amask == format.Amask && s->format_version == formatVersion &&
               backWidth == width && backHeight == height;
    }

    // The box of back-buffer pixels inside `area` that differ from those shown, each row's
    // from the first that differs to the last (or on to the box's right edge so far, the pixels
    // between alike) handed to copy(now, shown, first, end) too, with shownRow(y) the pixels
    // shown in row y; false when none does.
    template <class ShownRow, class Copy>
    bool Scan(const uint32_t* pixels, int pitchIn, const SBox& area, ShownRow shownRow, Copy copy, SBox& box) const
    {
        bool any = false;
        const int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, width);
        if (x0 >= x1)
            return false;
        for (int y = std::max(area.y0, 0); y < std::min(area.y1, height); ++y) {
            const uint32_t* now = pixels + size_t(y) * size_t(pitchIn);
            uint32_t* was = shownRow(y);
            const int first = FirstDiffering(now, was, x0, x1);
            if (first == x1)
                continue;
            // Only a difference right of the box so far can widen it: the row is looked at from
            // its end back to there, no further (when none is found, the row's alike pixels up
            // to the box's edge are copied with its changed ones, the same values again).
            const int from = any ? std::max(first, box.x1) : first;
            const int last = LastDiffering(now, was, from, x1) + 1;
            copy(now, was, first, std::max(last, from));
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

    // Against the copy of the last back buffer shown (surfaces that are not direct).
    bool Changed(const uint32_t* pixels, int pitchIn, const SBox& area, SBox& box)
    {
        return Scan(
            pixels, pitchIn, area, [this](int y) { return back.data() + size_t(y) * size_t(width); },
            [](const uint32_t*, uint32_t*, int, int) {}, box);
    }

    // Direct surfaces: the changed pixels written to the surface in the same pass.
    bool CopyChanged(SDL_Surface* s, const uint32_t* pixels, int pitchIn, const SBox& area, SBox& box) const
    {
        return Scan(
            pixels, pitchIn, area,
            [s](int y) { return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch)); },
            [](const uint32_t* now, uint32_t* shown, int first, int last) {
                std::memcpy(shown + first, now + first, size_t(last - first) * 4);
            },
            box);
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
        direct = w == width && h == height && SameFormat(s->format);
        back.clear();
        if (!direct)
            back.resize(size_t(backWidth) * size_t(backHeight));
        back.shrink_to_fit();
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

bool ToVideoSurface(const uint32_t* pixels, int width, int height, int pitch, std::string& error,
                    const std::vector<SRect>* changedRects)
{
    error.clear();
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s || s->w <= 0 || s->h <= 0)
        return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
        error = std::string("cannot lock the video surface: ") + SDL_GetError();
        return false;
    }
    // Surfaces that must be locked may move their pixels: those are drawn whole each time.
    SShown& shown = Shown();
    const bool all = SDL_MUSTLOCK(s) || (s->flags & SDL_DOUBLEBUF) || !shown.Matches(s, width, height);
    if (all)
        shown.Layout(s, width, height);
    // What changed: everything when the surface is new to us; else the pixels that differ,
    // looked for only inside the rectangles given (the rest is as it was shown).
    std::vector<SDL_Rect> sent;
    const auto send = [&sent](const SBox& b) {
        if (b.x1 > b.x0 && b.y1 > b.y0)
            sent.push_back({Sint16(b.x0), Sint16(b.y0), Uint16(b.x1 - b.x0), Uint16(b.y1 - b.y0)});
    };
    std::vector<SBox> changed;
    if (shown.direct && !all) {
        // Compared with the surface and written there in the same pass.
        const auto copy = [&](const SBox& area) {
            SBox box;
            if (shown.CopyChanged(s, pixels, pitch, area, box))
                send(box);
        };
        if (changedRects) {
            for (const SRect& r : *changedRects)
                copy({r.left, r.top, r.right, r.bottom});
        } else {
            copy({0, 0, width, height});
        }
    } else if (all) {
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
    if (changed.empty() && sent.empty()) {
        SDL_UpdateRects(s, 0, nullptr);  // the same picture: nothing to send
        return true;
    }

    if (s->w == width && s->h == height) {
        for (const SBox& box : changed) {
            for (int y = box.y0; y < box.y1; ++y)
                WriteRow(s, y, pixels + size_t(y) * size_t(pitch), box.x0, box.x1);
            if (!shown.direct)
                shown.Remember(pixels, pitch, box);
            send(box);
        }
    } else {
        // Bilinear filtering with clamped edges, the same bits as raster::SampleLinear at
        // each pixel centre, with the taps of each column and row found once per size. Each
        // changed box is scaled on its own (the output pixels that reach into it): a union of
        // boxes far apart (a cloud at the top, a swinging apple below) would scale most of the
        // screen. Output pixels that two boxes reach are written twice, alike.
        shown.ScalingTaps();
        const std::vector<STap>& columns = shown.columnTaps;
        const std::vector<STap>& rows = shown.rows;
        std::vector<uint32_t> row(size_t(s->w));
        // The source rows blended across that the output row being written reads, two at most.
        std::vector<uint32_t> across[2][2];
        for (auto& slot : across)
            for (auto& pair : slot)
                pair.resize(size_t(s->w));
        for (const SBox& box : changed) {
            SBox written;
            Reach(columns, box.x0, box.x1, written.x0, written.x1);
            Reach(rows, box.y0, box.y1, written.y0, written.y1);
            if (written.x0 >= written.x1 || written.y0 >= written.y1) {
                shown.Remember(pixels, pitch, box);
                continue;
            }
            int held[2] = {-1, -1};  // the source row in each slot
            // The slot of source row `source`, blended across now if no slot holds it; the slot
            // of `keep` is not taken.
            const auto rowAcross = [&](int source, int keep) {
                for (int k = 0; k < 2; ++k)
                    if (held[k] == source)
                        return k;
                const int k = held[0] == keep ? 1 : 0;
                Across(shown.columns, pixels + size_t(source) * size_t(pitch), width, written.x0, written.x1,
                       across[k][0].data(), across[k][1].data());
                held[k] = source;
                return k;
            };
            const int n = written.x1 - written.x0;
            for (int y = written.y0; y < written.y1; ++y) {
                const STap& r = rows[size_t(y)];
                const int top = rowAcross(r.i0, r.i1), bottom = rowAcross(r.i1, r.i0);
                Down(across[top][0].data(), across[top][1].data(), across[bottom][0].data(), across[bottom][1].data(),
                     r.w, n, row.data() + written.x0);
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
