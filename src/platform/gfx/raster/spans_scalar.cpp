// Scalar span kernels and the general per-pixel span, the reference for the SIMD kernels.
#include <algorithm>

#include "platform/gfx/raster/spans.h"

namespace platform {
namespace gfx {
namespace raster {

namespace {

// A tint of 0xffffffff uses the texel as it is, without a call to Modulate. With blending off,
// alpha is forced to 255, so the pixel is stored opaque whatever the texel or tint held.
inline uint32_t Shade(const SSpan& s, uint32_t texel, uint32_t dst)
{
    const uint32_t src = s.tint == 0xffffffffu ? texel : Modulate(texel, s.tint);
    return s.blend ? BlendOver(src, dst) : (src | 0xff000000u);
}

// Finds the texel position once and then walks the row one texel per pixel, ignoring the steps and
// the split. Nothing clamps here, so x0 to x0 + count - 1 and y must lie inside the texture.
void ScalarExact(const SSpan& s)
{
    const int64_t x0 = Quantize(s.tx) >> 7, y = Quantize(s.ty) >> 7;
    const uint32_t* row = s.tex.texels + y * s.tex.pitch + x0;
    for (int i = 0; i < s.count; ++i)
        s.dst[i] = Shade(s, row[i], s.dst[i]);
}

// Calls sample(tx, ty) for each pixel's texel position, the second part's after the split.
template <class Sample>
void ScalarSpan(const SSpan& s, Sample sample)
{
    // A split of zero or less, or one at or past count, leaves a single part. With count 8 and
    // split 3, pixels 0 to 2 use the first part and 3 to 7 the second.
    const int first = s.split > 0 ? std::min(s.split, s.count) : s.count;
    int64_t tx = s.tx, ty = s.ty;
    for (int i = 0; i < first; ++i, tx += s.dtx, ty += s.dty)
        s.dst[i] = Shade(s, sample(tx, ty), s.dst[i]);
    // The position is reloaded rather than carried on, so tx2 and ty2 belong to the pixel at the
    // split, not to the start of the span.
    tx = s.tx2;
    ty = s.ty2;
    for (int i = first; i < s.count; ++i, tx += s.dtx2, ty += s.dty2)
        s.dst[i] = Shade(s, sample(tx, ty), s.dst[i]);
}

void ScalarPoint(const SSpan& s)
{
    ScalarSpan(s, [&s](int64_t tx, int64_t ty) { return SamplePoint(s.tex, EAddress::Clamp, EAddress::Clamp, tx, ty); });
}

void ScalarBilinear(const SSpan& s)
{
    ScalarSpan(s, [&s](int64_t tx, int64_t ty) { return SampleLinear(s.tex, EAddress::Clamp, EAddress::Clamp, tx, ty); });
}

}  // namespace

SpanKernel GetScalarSpanKernel(ESpanFetch fetch)
{
    switch (fetch) {
    case ESpanFetch::Exact: return ScalarExact;
    case ESpanFetch::Point: return ScalarPoint;
    case ESpanFetch::Bilinear: break;
    }
    return ScalarBilinear;
}

// The source colour is added unscaled, so it must already be multiplied by its alpha. For example,
// held 100 with alpha 128 over 255 gives 100 + 255 * 127 / 255 = 227.
void BlendHeldRowScalar(uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t held = src[i], a = held >> 24;
        // Skipped pixels keep their destination alpha too, while written ones get 255.
        if (a == 0)
            continue;
        uint32_t out = 0xff000000u;
        // The cap at 255 stops an oversized sum from carrying into the next channel.
        for (int sh = 0; sh < 24; sh += 8)
            out |= std::min<uint32_t>(Ch(held, sh) + Div255(Ch(dst[i], sh) * (255 - a)), 255) << sh;
        dst[i] = out;
    }
}

void DrawSpanGeneral(const SGeneralSpan& s)
{
    const SDrawState& st = *s.state;
    int64_t tx = s.tx, ty = s.ty;
    int64_t c[4] = {s.c[0], s.c[1], s.c[2], s.c[3]};
    for (int i = 0; i < s.count; ++i) {
        uint32_t diffuse = s.color;
        if (!s.flatColor) {
            uint32_t ch[4];
            for (int k = 0; k < 4; ++k) {
                // Rounds 16.16 fixed point to nearest, so 127.5 becomes 128. The clamp comes
                // before the unsigned cast, since a negative value would wrap, and c[k] itself
                // stays unclamped so later steps remain exact.
                ch[k] = uint32_t(std::min<int64_t>(std::max<int64_t>((c[k] + 32768) >> 16, 0), 255));
                c[k] += s.dc[k];
            }
            diffuse = Pack(ch[0], ch[1], ch[2], ch[3]);
        }
        uint32_t texel = 0xff000000u;  // what an unbound stage reads
        if (st.texture.texels) {
            texel = s.filter == EFilter::Linear ? SampleLinear(st.texture, st.addressU, st.addressV, tx, ty)
                                                : SamplePoint(st.texture, st.addressU, st.addressV, tx, ty);
        }
        const uint32_t src = Combine(st, texel, diffuse);
        s.dst[i] = BlendPixel(st.blend, st.srcBlend, st.dstBlend, src, s.dst[i]);
        tx += s.dtx;
        ty += s.dty;
    }
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
