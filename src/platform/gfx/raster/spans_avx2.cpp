// AVX2 span kernels: eight pixels at a time, the same arithmetic as the scalar kernels.
// Channels are worked on in pairs held as 16-bit halves of each pixel's 32-bit lane:
// (blue, red) and (green, alpha). The last group of a span is masked; its idle lanes
// sample clamped texels, so they never read outside the texture.
#include "platform/gfx/raster/spans.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <cstring>

#define PINDLE_AVX2 __attribute__((target("avx2")))

namespace platform {
namespace gfx {
namespace raster {

namespace {

struct SVec
{
    __m256i lowMask, tintRB, tintAG, c255, c128, alphaMask, c255x32;
};

PINDLE_AVX2 inline __m256i Div255x16(__m256i x)
{
    // (a + (a >> 8)) >> 8 with a = x + 128 is a * 257 >> 16.
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}

PINDLE_AVX2 inline __m256i PairRB(__m256i c, __m256i m) { return _mm256_and_si256(c, m); }
PINDLE_AVX2 inline __m256i PairAG(__m256i c, __m256i m) { return _mm256_and_si256(_mm256_srli_epi32(c, 8), m); }

PINDLE_AVX2 inline __m256i Shade(const SVec& k, __m256i rb, __m256i ag, __m256i dst, bool tinted, bool blend,
                                  bool shortcuts = true)
{
    if (tinted) {
        rb = Div255x16(_mm256_mullo_epi16(rb, k.tintRB));
        ag = Div255x16(_mm256_mullo_epi16(ag, k.tintAG));
    }
    const __m256i source = _mm256_or_si256(_mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)), k.alphaMask);
    if (!blend)
        return source;
    const __m256i a = _mm256_srli_epi32(ag, 16);
    // Most groups of a sprite are wholly opaque or wholly clear, where the blend gives the
    // source itself (a * c / 255 rounds back to c and nothing of the target is left) or the
    // target unchanged (its alpha is always 255). Without the shortcuts the same bits come
    // from the full blend.
    if (shortcuts) {
        const int opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, k.c255x32));
        if (opaque == -1)
            return source;
        if (opaque == 0 && _mm256_testz_si256(a, a))
            return _mm256_or_si256(dst, k.alphaMask);
    }
    const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i inv = _mm256_sub_epi16(k.c255, a2);
    const __m256i sRB = Div255x16(_mm256_mullo_epi16(rb, a2));
    const __m256i sAG = Div255x16(_mm256_mullo_epi16(ag, a2));
    const __m256i dRB = Div255x16(_mm256_mullo_epi16(PairRB(dst, k.lowMask), inv));
    const __m256i dAG = Div255x16(_mm256_mullo_epi16(PairAG(dst, k.lowMask), inv));
    // Each channel's two rounded products add up to 255 at most (each product is largest when
    // its channel is 255, and a + (255 - a) = 255), so the sums need no clamp. Shifted up, the
    // alpha half of (green, alpha) lands in the top byte, which the alpha mask sets anyway.
    const __m256i oRB = _mm256_add_epi16(sRB, dRB);
    const __m256i oAG = _mm256_add_epi16(sAG, dAG);
    return _mm256_or_si256(_mm256_or_si256(oRB, _mm256_slli_epi32(oAG, 8)), k.alphaMask);
}

PINDLE_AVX2 inline SVec MakeConsts(uint32_t tint)
{
    SVec k;
    k.lowMask = _mm256_set1_epi32(0x00ff00ff);
    k.tintRB = _mm256_set1_epi32(int(tint & 0x00ff00ffu));
    k.tintAG = _mm256_set1_epi32(int((tint >> 8) & 0x00ff00ffu));
    k.c255 = _mm256_set1_epi16(255);
    k.c128 = _mm256_set1_epi16(128);
    k.alphaMask = _mm256_set1_epi32(int(0xff000000u));
    k.c255x32 = _mm256_set1_epi32(255);
    return k;
}

// One pair of channels through the four taps: vertical in 16 bits, horizontal by madd.
PINDLE_AVX2 inline __m256i BilerpPair(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i wy2,
                                      __m256i iwy2, __m256i wxLo, __m256i wxHi)
{
    const __m256i l = _mm256_add_epi16(_mm256_mullo_epi16(p00, iwy2), _mm256_mullo_epi16(p01, wy2));
    const __m256i r = _mm256_add_epi16(_mm256_mullo_epi16(p10, iwy2), _mm256_mullo_epi16(p11, wy2));
    const __m256i round = _mm256_set1_epi32(8192);
    __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(l, r), wxLo);
    __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(l, r), wxHi);
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, round), 14);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, round), 14);
    return _mm256_packs_epi32(lo, hi);
}

// Lanes of the last, partial group of a span.
PINDLE_AVX2 inline __m256i TailMask(int remaining)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(remaining), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Loads the target's pixels of group i, stores the result: whole groups directly, the
// last partial group through a lane mask.
struct STargetGroup
{
    uint32_t* at;
    bool partial;
    __m256i mask;
};

PINDLE_AVX2 inline STargetGroup Group(const SSpan& s, int i)
{
    const int left = s.count - i;
    return {s.dst + i, left < 8, left < 8 ? TailMask(left) : _mm256_setzero_si256()};
}

PINDLE_AVX2 inline __m256i LoadTarget(const STargetGroup& g)
{
    return g.partial ? _mm256_maskload_epi32(reinterpret_cast<const int*>(g.at), g.mask)
                     : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.at));
}

PINDLE_AVX2 inline void StoreTarget(const STargetGroup& g, __m256i v)
{
    if (g.partial)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(g.at), g.mask, v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(g.at), v);
}

template <bool Tinted, bool Blend>
PINDLE_AVX2 void ExactT(const SSpan& s)
{
    const SVec k = MakeConsts(s.tint);
    const int64_t x0 = Quantize(s.tx) >> 7, y = Quantize(s.ty) >> 7;
    const uint32_t* row = s.tex.texels + y * s.tex.pitch + x0;
    for (int i = 0; i < s.count; i += 8) {
        const STargetGroup g = Group(s, i);
        const __m256i t = g.partial ? _mm256_maskload_epi32(reinterpret_cast<const int*>(row + i), g.mask)
                                    : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        if (Blend && !Tinted) {
            // Untinted, a wholly opaque group is its texels, which the target need not be read
            // for; a wholly clear one leaves the target as it is (as Shade gives both).
            const __m256i alpha = _mm256_and_si256(t, k.alphaMask);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, k.alphaMask)) == -1) {
                StoreTarget(g, t);
                continue;
            }
            if (_mm256_testz_si256(alpha, alpha)) {
                if (!s.opaqueTarget)
                    StoreTarget(g, _mm256_or_si256(LoadTarget(g), k.alphaMask));
                continue;
            }
        }
        const __m256i dst = Blend ? LoadTarget(g) : _mm256_setzero_si256();
        StoreTarget(g, Shade(k, PairRB(t, k.lowMask), PairAG(t, k.lowMask), dst, Tinted, Blend));
    }
}

// start + (lane - first) * step for the eight lanes (wrapping, as lanes that are not used
// may).
PINDLE_AVX2 inline __m256i LanePositions(int32_t start, int32_t step, int first)
{
    const __m256i lane = _mm256_sub_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(first));
    return _mm256_add_epi32(_mm256_set1_epi32(start), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
}

// The texel positions of the groups' lanes along a span: one part, or (Split) two, the
// second taking over at the span's split pixel.
template <bool Split>
struct SLanes
{
    __m256i txA, tyA, txB, tyB, stepXA, stepYA, stepXB, stepYB;
    int split = 0;

    PINDLE_AVX2 explicit SLanes(const SSpan& s)
    {
        txA = LanePositions(s.tx, s.dtx, 0);
        tyA = LanePositions(s.ty, s.dty, 0);
        stepXA = _mm256_set1_epi32(int32_t(uint32_t(s.dtx) * 8u));
        stepYA = _mm256_set1_epi32(int32_t(uint32_t(s.dty) * 8u));
        txB = tyB = stepXB = stepYB = _mm256_setzero_si256();
        if (Split) {
            split = s.split;
            txB = LanePositions(s.tx2, s.dtx2, s.split);
            tyB = LanePositions(s.ty2, s.dty2, s.split);
            stepXB = _mm256_set1_epi32(int32_t(uint32_t(s.dtx2) * 8u));
            stepYB = _mm256_set1_epi32(int32_t(uint32_t(s.dty2) * 8u));
        }
    }

    // Which part the group at pixel i takes: 0 the first, 2 the second, 1 both.
    int Part(int i) const { return !Split || i + 8 <= split ? 0 : i >= split ? 2 : 1; }
    // The lanes of the group at pixel i that belong to the first part.
    PINDLE_AVX2 __m256i FirstPart(int i) const
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(split - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    PINDLE_AVX2 __m256i Pick(int i, __m256i a, __m256i b) const
    {
        const int part = Part(i);
        return part == 0 ? a : part == 2 ? b : _mm256_blendv_epi8(b, a, FirstPart(i));
    }
    PINDLE_AVX2 __m256i Tx(int i) const { return Pick(i, txA, txB); }
    PINDLE_AVX2 __m256i Ty(int i) const { return Pick(i, tyA, tyB); }
    PINDLE_AVX2 void Next()
    {
        txA = _mm256_add_epi32(txA, stepXA);
        tyA = _mm256_add_epi32(tyA, stepYA);
        if (Split) {
            txB = _mm256_add_epi32(txB, stepXB);
            tyB = _mm256_add_epi32(tyB, stepYB);
        }
    }
};

// The lanes' texel offsets, stored for reading one at a time: left in the vector, the compiler
// would take each out with a lane extraction, several times dearer than a load.
struct SOffsets
{
    alignas(32) int32_t at[8];

    PINDLE_AVX2 explicit SOffsets(__m256i offsets)
    {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
        __asm__("" : "+m"(at));
    }
};

template <bool Tinted, bool Blend, bool Split>
PINDLE_AVX2 void PointT(const SSpan& s)
{
    const SVec k = MakeConsts(s.tint);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i maxX = _mm256_set1_epi32(s.tex.width - 1), maxY = _mm256_set1_epi32(s.tex.height - 1);
    const __m256i pitch = _mm256_set1_epi32(s.tex.pitch), half = _mm256_set1_epi32(256);
    SLanes<Split> lanes(s);
    const int* base = reinterpret_cast<const int*>(s.tex.texels);
    for (int i = 0; i < s.count; i += 8) {
        __m256i x = _mm256_srai_epi32(_mm256_add_epi32(lanes.Tx(i), half), 16);
        __m256i y = _mm256_srai_epi32(_mm256_add_epi32(lanes.Ty(i), half), 16);
        x = _mm256_min_epi32(_mm256_max_epi32(x, zero), maxX);
        y = _mm256_min_epi32(_mm256_max_epi32(y, zero), maxY);
        // Plain loads rather than a gather (see FetchPairs).
        const SOffsets o(_mm256_add_epi32(_mm256_mullo_epi32(y, pitch), x));
        const __m256i t = _mm256_setr_epi32(base[o.at[0]], base[o.at[1]], base[o.at[2]], base[o.at[3]],
                                            base[o.at[4]], base[o.at[5]], base[o.at[6]], base[o.at[7]]);
        const STargetGroup g = Group(s, i);
        const __m256i dst = Blend ? LoadTarget(g) : zero;
        StoreTarget(g, Shade(k, PairRB(t, k.lowMask), PairAG(t, k.lowMask), dst, Tinted, Blend));
        lanes.Next();
    }
}

template <bool Tinted, bool Blend>
void PointT(const SSpan& s)
{
    if (s.split > 0)
        PointT<Tinted, Blend, true>(s);
    else
        PointT<Tinted, Blend, false>(s);
}

// The two texel rows of each lane and their weights.
struct SRows
{
    __m256i r0, r1, wy2, iwy2;
};

PINDLE_AVX2 inline SRows Rows(const SVec& k, __m256i ty, __m256i maxY, __m256i pitch)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i qy = _mm256_srai_epi32(_mm256_add_epi32(ty, _mm256_set1_epi32(256)), 9);
    const __m256i iy = _mm256_srai_epi32(qy, 7), wy = _mm256_and_si256(qy, _mm256_set1_epi32(127));
    SRows r;
    r.r0 = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(iy, zero), maxY), pitch);
    r.r1 = _mm256_mullo_epi32(
        _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(iy, _mm256_set1_epi32(1)), zero), maxY), pitch);
    r.wy2 = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
    r.iwy2 = _mm256_sub_epi16(k.c128, r.wy2);
    return r;
}

// Texels t[a], t[a + 1] and t[b], t[b + 1] as two 64-bit halves.
PINDLE_AVX2 inline __m128i LoadTwoPairs(const uint32_t* texels, int a, int b)
{
    long long first, second;
    std::memcpy(&first, texels + a, sizeof first);
    std::memcpy(&second, texels + b, sizeof second);
    return _mm_insert_epi64(_mm_cvtsi64_si128(first), second, 1);
}

// Eight pairs of texels, two to each 64-bit load, as the pairs' first and second texels. The
// 128-bit halves hold pairs 0 1 4 5 and 2 3 6 7, so that the shuffles (which work within each
// half) leave the lanes in order.
PINDLE_AVX2 inline void SplitPairs(__m128i p01, __m128i p23, __m128i p45, __m128i p67, __m256i& first,
                                   __m256i& second)
{
    const __m256 a = _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(p01), p45, 1));
    const __m256 b = _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(p23), p67, 1));
    // Even elements are each pair's first texel, odd ones its second.
    first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The left and right texels of each lane's two columns x0 = clamp(ix), x1 = clamp(ix + 1) in
// the texel row starting at `row`, for a texture at least two texels wide: the pair (p, p + 1),
// p = clamp(ix, 0, maxX - 1), holds both where it lies inside; at the edges both columns are
// the pair's one end. The pairs are read with plain 64-bit loads: a gather instruction costs
// several times its eight loads on some processors.
PINDLE_AVX2 inline void FetchPairs(const uint32_t* texels, __m256i row, __m256i p, __m256i leftEdge,
                                   __m256i rightEdge, __m256i& left, __m256i& right)
{
    const SOffsets o(_mm256_add_epi32(row, p));
    __m256i first, second;
    SplitPairs(LoadTwoPairs(texels, o.at[0], o.at[1]), LoadTwoPairs(texels, o.at[2], o.at[3]),
               LoadTwoPairs(texels, o.at[4], o.at[5]), LoadTwoPairs(texels, o.at[6], o.at[7]), first, second);
    left = _mm256_blendv_epi8(first, second, rightEdge);
    right = _mm256_blendv_epi8(second, first, leftEdge);
}

// The four taps of each lane from the two texel rows starting at `top` and `top + pitch`:
// each row's pair of texels (at, at + 1) read with one 64-bit load, the lanes' offsets `at`
// worked out once for both rows.
PINDLE_AVX2 inline void FetchQuads(const uint32_t* top, int pitch, __m256i at, __m256i& c00, __m256i& c10,
                                   __m256i& c01, __m256i& c11)
{
    const SOffsets o(at);
    const uint32_t* bottom = top + pitch;
    SplitPairs(LoadTwoPairs(top, o.at[0], o.at[1]), LoadTwoPairs(top, o.at[2], o.at[3]),
               LoadTwoPairs(top, o.at[4], o.at[5]), LoadTwoPairs(top, o.at[6], o.at[7]), c00, c10);
    SplitPairs(LoadTwoPairs(bottom, o.at[0], o.at[1]), LoadTwoPairs(bottom, o.at[2], o.at[3]),
               LoadTwoPairs(bottom, o.at[4], o.at[5]), LoadTwoPairs(bottom, o.at[6], o.at[7]), c01, c11);
}

// Texels from[at] of the lanes, at 0 to 15: the first eight from one load, the rest (the
// lanes of `far`) from the next eight.
PINDLE_AVX2 inline __m256i NearTexels(const int* from, __m256i at, __m256i far)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(first, at), _mm256_permutevar8x32_epi32(second, at), far);
}

// How the lanes of a turned quad's groups are looked at for taps side by side (see
// TurnedGroup): not at all, stepping forwards along one texel row, or backwards.
enum ENear
{
    kNotNear,
    kNearForwards,
    kNearBackwards,
};

// What the groups of turned spans over one texture share.
struct STurned
{
    __m256i zero, half, w128, maxPair, maxPairRow, pitch, byteSign, round, lane, reverse;

    PINDLE_AVX2 explicit STurned(const STextureView& tex)
        : zero(_mm256_setzero_si256()), half(_mm256_set1_epi32(256)), w128(_mm256_set1_epi32(128)),
          maxPair(_mm256_set1_epi32(tex.width - 2)), maxPairRow(_mm256_set1_epi32(tex.height - 2)),
          pitch(_mm256_set1_epi32(tex.pitch)), byteSign(_mm256_set1_epi16(0x80)), round(_mm256_set1_epi32(8192)),
          lane(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), reverse(_mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0))
    {
    }
};

// Pixels as four 16-bit words (blue, green, red, alpha): each pixel's alpha in all four.
PINDLE_AVX2 inline __m256i WordAlphas(__m256i pixels)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pixels, 0xff), 0xff);
}

// The blend's source half of such pixels: each channel times the alpha, / 255 rounded.
PINDLE_AVX2 inline __m256i SourceHalf(__m256i pixels)
{
    return Div255x16(_mm256_mullo_epi16(pixels, WordAlphas(pixels)));
}

// One group of a turned span (a texture at least two texels wide and tall), its lanes' texel
// positions (tx, ty) given: the pair of columns (px, px + 1) and of rows (py, py + 1) clamped
// to the texture, the weights to 0 or 128 past its edges, so that both taps of an edge read
// its last texel (times 128, as the two equal taps give). A blended group whose taps are all
// clear leaves an opaque target as it is and is skipped as soon as its texels are read (a
// sprite's clear corners and the inside of a drawn outline make up much of its turned quad);
// every other group is blended in full, without the level rows' shortcut for opaque groups
// (see BilinearT). Held (with Blend) writes the blend's source half instead (see
// HeldRowKernel), over a target cleared to 0: a clear group is skipped as on an opaque target.
template <bool Tinted, bool Blend, bool Held = false, ENear Near = kNotNear>
PINDLE_AVX2 inline void TurnedGroup(const SVec& k, const STurned& c, const STextureView& tex, const STargetGroup& g,
                                    __m256i tx, __m256i ty, bool opaqueTarget)
{
    const __m256i qx = _mm256_srai_epi32(_mm256_add_epi32(tx, c.half), 9);
    const __m256i qy = _mm256_srai_epi32(_mm256_add_epi32(ty, c.half), 9);
    const __m256i px = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(qx, 7), c.zero), c.maxPair);
    const __m256i py = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(qy, 7), c.zero), c.maxPairRow);
    const __m256i wx =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(qx, _mm256_slli_epi32(px, 7)), c.zero), c.w128);
    const __m256i wy =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(qy, _mm256_slli_epi32(py, 7)), c.zero), c.w128);
    __m256i c00, c10, c01, c11;
    // A sprite turned a little (most of those resting on the ground), or turned half round a
    // little: the eight lanes often read side by side from one pair of texel rows, each tap
    // then one load of eight texels (in reverse order when the lanes step backwards).
    const int px0 = Near != kNotNear ? _mm256_cvtsi256_si32(px) : 0;
    const int py0 = Near != kNotNear ? _mm256_cvtsi256_si32(py) : 0;
    const __m256i side = Near == kNearBackwards ? _mm256_sub_epi32(_mm256_set1_epi32(px0), c.lane)
                                                : _mm256_add_epi32(_mm256_set1_epi32(px0), c.lane);
    const __m256i sideBySide =
        _mm256_and_si256(_mm256_cmpeq_epi32(px, side), _mm256_cmpeq_epi32(py, _mm256_set1_epi32(py0)));
    if (Near != kNotNear && _mm256_movemask_epi8(sideBySide) == -1) {
        // Forwards the lanes' columns are px0 to px0 + 7, backwards px0 down to px0 - 7 (all
        // within the texture, as their pairs are).
        const uint32_t* top = tex.texels + int64_t(py0) * tex.pitch + px0 - (Near == kNearBackwards ? 7 : 0);
        const uint32_t* bottom = top + tex.pitch;
        const auto load = [&c](const uint32_t* at) PINDLE_AVX2 {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            return Near == kNearBackwards ? _mm256_permutevar8x32_epi32(v, c.reverse) : v;
        };
        c00 = load(top);
        c10 = load(top + 1);
        c01 = load(bottom);
        c11 = load(bottom + 1);
    } else {
        FetchQuads(tex.texels, tex.pitch, _mm256_add_epi32(_mm256_mullo_epi32(py, c.pitch), px), c00, c10, c01, c11);
    }
    if (Blend && (opaqueTarget || Held) &&
        _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(c00, c10), _mm256_or_si256(c01, c11)), k.alphaMask))
        return;
    // The vertical taps by bytes: each channel of a lane's top and bottom texels side by side,
    // times the weights 128 - wy and wy negated (so that 128 fits a signed byte), summed into a
    // 16-bit word (minus the sum, whose size is 255 * 128 at most). The low bytes of the texels
    // give pixels 0, 1 (4, 5 in the upper half), the high ones pixels 2, 3 (6, 7), four words
    // (blue, green, red, alpha) to a pixel.
    const __m256i wy2 = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
    const __m256i wyBytes = _mm256_or_si256(_mm256_xor_si256(wy2, c.byteSign),
                                            _mm256_slli_epi16(_mm256_sub_epi16(c.zero, wy2), 8));
    const __m256i wyLow = _mm256_unpacklo_epi32(wyBytes, wyBytes), wyHigh = _mm256_unpackhi_epi32(wyBytes, wyBytes);
    const __m256i left01 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(c00, c01), wyLow);
    const __m256i left23 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(c00, c01), wyHigh);
    const __m256i right01 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(c10, c11), wyLow);
    const __m256i right23 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(c10, c11), wyHigh);
    // Horizontally each channel's left and right sums times 128 - wx and wx: minus the four-tap
    // sum in 32 bits, rounded once. Packed back, the channels of pixels 0, 1 (4, 5) and 2, 3
    // (6, 7) as 16-bit words.
    const __m256i wxp = _mm256_or_si256(_mm256_sub_epi32(c.w128, wx), _mm256_slli_epi32(wx, 16));
    const auto filtered = [&c](__m256i taps, __m256i weights) PINDLE_AVX2 {
        return _mm256_srai_epi32(_mm256_sub_epi32(c.round, _mm256_madd_epi16(taps, weights)), 14);
    };
    __m256i s01 = _mm256_packs_epi32(filtered(_mm256_unpacklo_epi16(left01, right01), _mm256_shuffle_epi32(wxp, 0x00)),
                                     filtered(_mm256_unpackhi_epi16(left01, right01), _mm256_shuffle_epi32(wxp, 0x55)));
    __m256i s23 = _mm256_packs_epi32(filtered(_mm256_unpacklo_epi16(left23, right23), _mm256_shuffle_epi32(wxp, 0xaa)),
                                     filtered(_mm256_unpackhi_epi16(left23, right23), _mm256_shuffle_epi32(wxp, 0xff)));
    if (Tinted) {
        // The tint's channels as the same words.
        const __m256i tint = _mm256_unpacklo_epi16(k.tintRB, k.tintAG);
        s01 = Div255x16(_mm256_mullo_epi16(s01, tint));
        s23 = Div255x16(_mm256_mullo_epi16(s23, tint));
    }
    if (!Blend) {
        StoreTarget(g, _mm256_or_si256(_mm256_packus_epi16(s01, s23), k.alphaMask));
        return;
    }
    if (Held) {
        // The source half, each pixel's alpha word kept as it is.
        const auto held = [&](__m256i source) PINDLE_AVX2 {
            return _mm256_blend_epi16(SourceHalf(source), WordAlphas(source), 0x88);
        };
        StoreTarget(g, _mm256_packus_epi16(held(s01), held(s23)));
        return;
    }
    // Source alpha over the target, as Shade blends: each pixel's alpha in its four words, the
    // target's channels unpacked to the same words; the sums need no clamp (see Shade).
    const __m256i dst = LoadTarget(g);
    const auto over = [&k](__m256i source, __m256i target) PINDLE_AVX2 {
        return _mm256_add_epi16(SourceHalf(source),
                                Div255x16(_mm256_mullo_epi16(target, _mm256_sub_epi16(k.c255, WordAlphas(source)))));
    };
    const __m256i o01 = over(s01, _mm256_unpacklo_epi8(dst, c.zero));
    const __m256i o23 = over(s23, _mm256_unpackhi_epi8(dst, c.zero));
    StoreTarget(g, _mm256_or_si256(_mm256_packus_epi16(o01, o23), k.alphaMask));
}

// A span whose texel rows do not change along it (every dty 0: the sprite is not turned)
// works them out once, for each part. Pairs: the texture is at least two texels wide (and,
// for a turned span, two tall), and each row's two taps of a lane come from one 64-bit load
// (or, along a level part stepping exactly one texel a pixel, each tap of the eight lanes from
// one load, and along one stepping forwards by up to two texels, from two loads and lane
// permutes); otherwise gathers.
// A blended group of a level part whose taps are all clear leaves the target as it is (and
// is not written when the target is opaque).
template <bool Tinted, bool Blend, bool Level, bool Split, bool Pairs>
PINDLE_AVX2 void BilinearT(const SSpan& s)
{
    const SVec k = MakeConsts(s.tint);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i maxX = _mm256_set1_epi32(s.tex.width - 1), maxY = _mm256_set1_epi32(s.tex.height - 1);
    const __m256i maxPair = _mm256_set1_epi32(s.tex.width - 2);
    const __m256i pitch = _mm256_set1_epi32(s.tex.pitch), half = _mm256_set1_epi32(256);
    const __m256i frac = _mm256_set1_epi32(127), w128 = _mm256_set1_epi32(128);
    SLanes<Split> lanes(s);
    const int* base = reinterpret_cast<const int*>(s.tex.texels);
    const SRows rowsA = Level ? Rows(k, lanes.tyA, maxY, pitch) : SRows();
    const SRows rowsB = Level && Split ? Rows(k, lanes.tyB, maxY, pitch) : SRows();
    // Level parts stepping one texel a pixel: lane j's column is the first lane's plus j.
    const bool unitA = Level && Pairs && s.dtx == 65536, unitB = Level && Pairs && Split && s.dtx2 == 65536;
    // Level parts stepping forwards by two texels a pixel at most: the eight lanes' columns
    // rise from the first lane's by fifteen at most (checked per group, lanes past the span
    // too), and the seventeen texels from the first lane's fit the row up to maxNear.
    const bool stepsA = Level && Pairs && s.dtx >= 0 && s.dtx <= 2 * 65536;
    const bool stepsB = Level && Pairs && Split && s.dtx2 >= 0 && s.dtx2 <= 2 * 65536;
    const int maxNear = s.tex.width - 17;
    const int maxLoad = s.tex.width - 9;  // the last first column whose group of nine texels fits the row
    const STurned turned(s.tex);
    for (int i = 0; i < s.count; i += 8) {
        if (!Level && Pairs) {
            TurnedGroup<Tinted, Blend>(k, turned, s.tex, Group(s, i), lanes.Tx(i), lanes.Ty(i), s.opaqueTarget);
            lanes.Next();
            continue;
        }
        SRows rows;
        if (!Level) {
            rows = Rows(k, lanes.Ty(i), maxY, pitch);
        } else {
            rows.r0 = lanes.Pick(i, rowsA.r0, rowsB.r0);
            rows.r1 = lanes.Pick(i, rowsA.r1, rowsB.r1);
            rows.wy2 = lanes.Pick(i, rowsA.wy2, rowsB.wy2);
            rows.iwy2 = lanes.Pick(i, rowsA.iwy2, rowsB.iwy2);
        }
        const __m256i qx = _mm256_srai_epi32(_mm256_add_epi32(lanes.Tx(i), half), 9);
        const __m256i ix = _mm256_srai_epi32(qx, 7), wx = _mm256_and_si256(qx, frac);
        __m256i c00, c10, c01, c11;
        const int part = lanes.Part(i);
        int first = -1, reach = -1;
        bool unit = false;
        if (Level && Pairs && part != 1 && (part == 0 ? stepsA : stepsB)) {
            first = _mm256_cvtsi256_si32(ix);
            unit = part == 0 ? unitA : unitB;
            if (!unit)
                reach = _mm256_extract_epi32(ix, 7) - first;
        }
        if (unit && first >= 0 && first <= maxLoad) {
            const int r0 = _mm256_cvtsi256_si32(rows.r0), r1 = _mm256_cvtsi256_si32(rows.r1);
            c00 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + r0 + first));
            c10 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + r0 + first + 1));
            c01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + r1 + first));
            c11 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + r1 + first + 1));
        } else if (first >= 0 && first <= maxNear && reach >= 0 && reach <= 15) {
            // A level part stepping forwards by two texels a pixel at most: the eight lanes'
            // columns lie within the sixteen from the first lane's, each tap fetched from two
            // loads by lane permutes, the second load's lanes taken for columns past eight.
            const int r0 = _mm256_cvtsi256_si32(rows.r0), r1 = _mm256_cvtsi256_si32(rows.r1);
            const __m256i at = _mm256_sub_epi32(ix, _mm256_set1_epi32(first));
            const __m256i far = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7));
            const int* top = base + r0 + first;
            const int* bottom = base + r1 + first;
            c00 = NearTexels(top, at, far);
            c10 = NearTexels(top + 1, at, far);
            c01 = NearTexels(bottom, at, far);
            c11 = NearTexels(bottom + 1, at, far);
        } else if (Pairs) {
            const __m256i p = _mm256_min_epi32(_mm256_max_epi32(ix, zero), maxPair);
            const __m256i leftEdge = _mm256_cmpgt_epi32(zero, ix), rightEdge = _mm256_cmpgt_epi32(ix, maxPair);
            FetchPairs(s.tex.texels, rows.r0, p, leftEdge, rightEdge, c00, c10);
            FetchPairs(s.tex.texels, rows.r1, p, leftEdge, rightEdge, c01, c11);
        } else {
            const __m256i x0 = _mm256_min_epi32(_mm256_max_epi32(ix, zero), maxX);
            const __m256i x1 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(ix, one), zero), maxX);
            c00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(rows.r0, x0), 4);
            c10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(rows.r0, x1), 4);
            c01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(rows.r1, x0), 4);
            c11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(rows.r1, x1), 4);
        }
        // Along a level row a sprite's clear, opaque and edge groups come in long runs, and
        // the shortcuts for the first two pay. Along a turned row they alternate in no order
        // the branch predictor learns (a sprite's edges cross the row aslant, at every
        // angle): there only clear groups are skipped, as soon as their texels are read, where
        // the whole blend is spared (see TurnedGroup); a shortcut after the filtering spares
        // too little for its mispredictions.
        if (Blend && Level) {
            // Four clear taps in every lane: the blend leaves the target as it is.
            const __m256i taps = _mm256_or_si256(_mm256_or_si256(c00, c10), _mm256_or_si256(c01, c11));
            if (_mm256_testz_si256(taps, k.alphaMask)) {
                if (!s.opaqueTarget) {
                    const STargetGroup g = Group(s, i);
                    StoreTarget(g, _mm256_or_si256(LoadTarget(g), k.alphaMask));
                }
                lanes.Next();
                continue;
            }
        }

        const __m256i wxp = _mm256_or_si256(_mm256_sub_epi32(w128, wx), _mm256_slli_epi32(wx, 16));
        const __m256i wxLo = _mm256_unpacklo_epi32(wxp, wxp), wxHi = _mm256_unpackhi_epi32(wxp, wxp);
        const __m256i m = k.lowMask;
        const __m256i rb = BilerpPair(PairRB(c00, m), PairRB(c10, m), PairRB(c01, m), PairRB(c11, m), rows.wy2,
                                      rows.iwy2, wxLo, wxHi);
        const __m256i ag = BilerpPair(PairAG(c00, m), PairAG(c10, m), PairAG(c01, m), PairAG(c11, m), rows.wy2,
                                      rows.iwy2, wxLo, wxHi);
        const STargetGroup g = Group(s, i);
        const __m256i dst = Blend ? LoadTarget(g) : zero;
        StoreTarget(g, Shade(k, rb, ag, dst, Tinted, Blend, Level));
        lanes.Next();
    }
}

template <bool Tinted, bool Blend, bool Level, bool Split>
void BilinearT(const SSpan& s)
{
    if (s.tex.width >= 2 && (Level || s.tex.height >= 2))
        BilinearT<Tinted, Blend, Level, Split, true>(s);
    else
        BilinearT<Tinted, Blend, Level, Split, false>(s);
}

template <bool Tinted, bool Blend>
void BilinearT(const SSpan& s)
{
    const bool split = s.split > 0;
    if (s.dty == 0 && (!split || s.dty2 == 0))
        split ? BilinearT<Tinted, Blend, true, true>(s) : BilinearT<Tinted, Blend, true, false>(s);
    else
        split ? BilinearT<Tinted, Blend, false, true>(s) : BilinearT<Tinted, Blend, false, false>(s);
}

// Picks the instance for tint and blend.
template <void (*Plain)(const SSpan&), void (*Blended)(const SSpan&), void (*Tinted)(const SSpan&),
          void (*TintedBlended)(const SSpan&)>
void Run(const SSpan& s)
{
    if (s.tint == 0xffffffffu)
        (s.blend ? Blended : Plain)(s);
    else
        (s.blend ? TintedBlended : Tinted)(s);
}

void Avx2Exact(const SSpan& s)
{
    Run<ExactT<false, false>, ExactT<false, true>, ExactT<true, false>, ExactT<true, true>>(s);
}
void Avx2Point(const SSpan& s)
{
    Run<PointT<false, false>, PointT<false, true>, PointT<true, false>, PointT<true, true>>(s);
}
void Avx2Bilinear(const SSpan& s)
{
    Run<BilinearT<false, false>, BilinearT<false, true>, BilinearT<true, false>, BilinearT<true, true>>(s);
}

// The rows of a turned quad: the constants set up once for all of them, each row's groups
// stepped along its first part, then the group holding the split (its lanes from both parts),
// then along the second part. The same positions as the row's span gives each pixel, so the
// same pixels.
template <bool Tinted, bool Blend, bool Held = false, ENear Near = kNotNear>
PINDLE_AVX2 void TurnedRowsT(const SQuadRows& q)
{
    const SVec k = MakeConsts(q.tint);
    const STurned turned(q.tex);
    // Copies the stores to the target cannot reach: read once, not again for every group.
    const STextureView tex = q.tex;
    const bool opaqueTarget = q.opaqueTarget;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i laneX[2], laneY[2], stepX[2], stepY[2];
    for (int t = 0; t < 2; ++t) {
        laneX[t] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(q.dtx[t]));
        laneY[t] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(q.dty[t]));
        stepX[t] = _mm256_set1_epi32(int32_t(uint32_t(q.dtx[t]) * 8u));
        stepY[t] = _mm256_set1_epi32(int32_t(uint32_t(q.dty[t]) * 8u));
    }
    // A blend reads the target's pixels: each row's are asked for a few rows ahead.
    constexpr int kAhead = 2;
    if (Blend && !Held)
        for (int r = 0; r < kAhead && r < q.rowCount; ++r)
            PrefetchPixels(q.rows[r].dst, q.rows[r].count);
    for (int r = 0; r < q.rowCount; ++r) {
        if (Blend && !Held && r + kAhead < q.rowCount)
            PrefetchPixels(q.rows[r + kAhead].dst, q.rows[r + kAhead].count);
        const SQuadRow& row = q.rows[r];
        const int a = row.first, b = 1 - row.first;
        uint32_t* const dst = row.dst;
        const int count = row.count, split = row.split;
        __m256i tx = _mm256_add_epi32(_mm256_set1_epi32(row.tx), laneX[a]);
        __m256i ty = _mm256_add_epi32(_mm256_set1_epi32(row.ty), laneY[a]);
        int i = 0;
        for (; i + 8 <= split; i += 8) {
            TurnedGroup<Tinted, Blend, Held, Near>(k, turned, tex, {dst + i, false, turned.zero}, tx, ty, opaqueTarget);
            tx = _mm256_add_epi32(tx, stepX[a]);
            ty = _mm256_add_epi32(ty, stepY[a]);
        }
        if (i >= count)
            continue;
        // The second part's positions at pixel i (wrapping, as the span's stepping does).
        const uint32_t back = uint32_t(i - split);
        __m256i tx2 = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(row.tx2) + back * uint32_t(q.dtx[b]))),
                                       laneX[b]);
        __m256i ty2 = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(row.ty2) + back * uint32_t(q.dty[b]))),
                                       laneY[b]);
        for (; i < count; i += 8) {
            const int left = count - i;
            const STargetGroup g{dst + i, left < 8, left < 8 ? TailMask(left) : turned.zero};
            if (i < split) {
                const __m256i firstPart = _mm256_cmpgt_epi32(_mm256_set1_epi32(split - i), lane);
                TurnedGroup<Tinted, Blend, Held, Near>(k, turned, tex, g, _mm256_blendv_epi8(tx2, tx, firstPart),
                                           _mm256_blendv_epi8(ty2, ty, firstPart), opaqueTarget);
            } else {
                TurnedGroup<Tinted, Blend, Held, Near>(k, turned, tex, g, tx2, ty2, opaqueTarget);
            }
            tx2 = _mm256_add_epi32(tx2, stepX[b]);
            ty2 = _mm256_add_epi32(ty2, stepY[b]);
        }
    }
}

// Held source pixels over the target (see HeldRowKernel): the blend's target half as Shade
// works it out, added to the held source half.
PINDLE_AVX2 void Avx2HeldRow(uint32_t* dst, const uint32_t* src, int count)
{
    const SVec k = MakeConsts(0xffffffffu);
    for (int i = 0; i < count; i += 8) {
        const int left = count - i;
        const STargetGroup g{dst + i, left < 8, left < 8 ? TailMask(left) : _mm256_setzero_si256()};
        const __m256i held = g.partial ? _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), g.mask)
                                       : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i a = _mm256_srli_epi32(held, 24);
        // Clear groups leave the target as it is; opaque ones are the held pixels themselves.
        if (_mm256_testz_si256(a, a))
            continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, k.c255x32)) == -1) {
            StoreTarget(g, held);
            continue;
        }
        const __m256i d = LoadTarget(g);
        const __m256i inv = _mm256_sub_epi16(k.c255, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
        const __m256i dRB = Div255x16(_mm256_mullo_epi16(PairRB(d, k.lowMask), inv));
        const __m256i dAG = Div255x16(_mm256_mullo_epi16(PairAG(d, k.lowMask), inv));
        // As in Shade, each channel's sum stays within 255; the alpha half lands in the top
        // byte, which the alpha mask sets.
        const __m256i oRB = _mm256_add_epi16(PairRB(held, k.lowMask), dRB);
        const __m256i oAG = _mm256_add_epi16(PairAG(held, k.lowMask), dAG);
        StoreTarget(g, _mm256_or_si256(_mm256_or_si256(oRB, _mm256_slli_epi32(oAG, 8)), k.alphaMask));
    }
}

// A quad turned so little (a sprite at rest on level ground, say), or so little from half
// round, that a group's eight pixels step within a sixty-fourth of a texel across each (one
// way or the other) and drift less than a quarter of a texel row: most of its groups read
// their taps side by side from one pair of texel rows (see TurnedGroup), which pays for
// looking. Turned further, a group reads from several texel rows and the look would be wasted.
inline ENear NearlyLevel(const SQuadRows& q)
{
    constexpr int32_t kUnit = 65536;
    const auto near = [](int32_t dtx, int32_t dty, int32_t way) {
        return dtx >= way * kUnit - kUnit / 64 && dtx <= way * kUnit + kUnit / 64 && dty >= -kUnit / 32 &&
               dty <= kUnit / 32;
    };
    if (near(q.dtx[0], q.dty[0], 1) && near(q.dtx[1], q.dty[1], 1))
        return kNearForwards;
    if (near(q.dtx[0], q.dty[0], -1) && near(q.dtx[1], q.dty[1], -1))
        return kNearBackwards;
    return kNotNear;
}

template <bool Tinted, bool Held>
void NearTurnedRows(const SQuadRows& q, ENear near)
{
    if (near == kNearForwards)
        TurnedRowsT<Tinted, true, Held, kNearForwards>(q);
    else if (near == kNearBackwards)
        TurnedRowsT<Tinted, true, Held, kNearBackwards>(q);
    else
        TurnedRowsT<Tinted, true, Held>(q);
}

void Avx2QuadRows(const SQuadRows& q)
{
    const bool tinted = q.tint != 0xffffffffu;
    const ENear near = q.blend ? NearlyLevel(q) : kNotNear;
    // Textures under two texels across, and quads that are not turned (level rows, which the
    // span kernel has shortcuts for), go row by row through the span kernel; but level rows
    // stepping backwards (a sprite turned half round, or mirrored) have none of its shortcuts
    // and take the turned quads' way.
    if (!TurnedRowsFit(q) && !(near == kNearBackwards && q.tex.width >= 2 && q.tex.height >= 2)) {
        DrawQuadRowsAsSpans(q);
        return;
    }
    if (!q.blend)
        (tinted ? TurnedRowsT<true, false> : TurnedRowsT<false, false>)(q);
    else
        (tinted ? NearTurnedRows<true, false> : NearTurnedRows<false, false>)(q, near);
}

void Avx2HeldQuadRows(const SQuadRows& q)
{
    (q.tint != 0xffffffffu ? NearTurnedRows<true, true> : NearTurnedRows<false, true>)(q, NearlyLevel(q));
}

}  // namespace

SpanKernel GetAvx2SpanKernel(ESpanFetch fetch)
{
    if (!__builtin_cpu_supports("avx2"))
        return nullptr;
    switch (fetch) {
    case ESpanFetch::Exact: return Avx2Exact;
    case ESpanFetch::Point: return Avx2Point;
    case ESpanFetch::Bilinear: break;
    }
    return Avx2Bilinear;
}

QuadRowsKernel GetAvx2QuadRowsKernel() { return __builtin_cpu_supports("avx2") ? Avx2QuadRows : nullptr; }
HeldRowKernel GetAvx2HeldRowKernel() { return __builtin_cpu_supports("avx2") ? Avx2HeldRow : nullptr; }
QuadRowsKernel GetAvx2HeldQuadRowsKernel() { return __builtin_cpu_supports("avx2") ? Avx2HeldQuadRows : nullptr; }

}  // namespace raster
}  // namespace gfx
}  // namespace platform

#else

namespace platform {
namespace gfx {
namespace raster {
SpanKernel GetAvx2SpanKernel(ESpanFetch) { return nullptr; }
QuadRowsKernel GetAvx2QuadRowsKernel() { return nullptr; }
HeldRowKernel GetAvx2HeldRowKernel() { return nullptr; }
QuadRowsKernel GetAvx2HeldQuadRowsKernel() { return nullptr; }
}  // namespace raster
}  // namespace gfx
}  // namespace platform

#endif
