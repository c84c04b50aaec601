#pragma once
// The device's per-pixel arithmetic, shared by the reference (scalar) path and the SIMD
// kernels, which must give the same bits. Texels and targets are A8R8G8B8 words.
//
// - Texel coordinates are 16.16 fixed point; before sampling they are rounded to 1/128
//   texel, so float noise in texture coordinates never tips a texel-centre sample over.
// - Bilinear weights have 7 bits; the four-tap sum is exact and rounded once (>> 14).
// - Products of two 8-bit values are divided by 255 with rounding (Div255).
// - Blending adds the two rounded terms and saturates at 255; the target keeps alpha 255.

#include <algorithm>
#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace platform {
namespace gfx {
namespace raster {

struct STextureView
{
    const uint32_t* texels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // texels per row
};

// Everything a triangle needs from the device state when it is drawn.
struct SDrawState
{
    STextureView texture;  // texels null: no texture bound
    uint64_t textureVersion = 0;  // changes whenever the texture's texels may have changed
    EFilter minFilter = EFilter::Point, magFilter = EFilter::Point;
    EAddress addressU = EAddress::Wrap, addressV = EAddress::Wrap;
    EStageOp colorOp = EStageOp::Modulate, alphaOp = EStageOp::SelectArg1;
    bool blend = false;
    EBlend srcBlend = EBlend::One, dstBlend = EBlend::Zero;
};

inline uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t Ch(uint32_t c, int shift) { return (c >> shift) & 0xffu; }

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Rounds a 16.16 coordinate to 1/128 texel (7 fraction bits). Arithmetic shift (floor).
inline int64_t Quantize(int64_t t) { return (t + 256) >> 9; }

inline int64_t AddressTexel(int64_t i, int size, EAddress mode)
{
    if (mode == EAddress::Clamp)
        return std::min<int64_t>(std::max<int64_t>(i, 0), size - 1);
    const int64_t m = i % size;
    return m < 0 ? m + size : m;
}

inline uint32_t Texel(const STextureView& t, int64_t x, int64_t y)
{
    return t.texels[y * t.pitch + x];
}

// Texel position t is u * width * 65536 (point) or u * width * 65536 - 32768 (linear).
inline uint32_t SamplePoint(const STextureView& t, EAddress au, EAddress av, int64_t tx, int64_t ty)
{
    const int64_t x = AddressTexel(Quantize(tx) >> 7, t.width, au);
    const int64_t y = AddressTexel(Quantize(ty) >> 7, t.height, av);
    return Texel(t, x, y);
}

inline uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t wx, uint32_t wy)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t left = Ch(c00, s) * (128 - wy) + Ch(c01, s) * wy;
        const uint32_t right = Ch(c10, s) * (128 - wy) + Ch(c11, s) * wy;
        out |= ((left * (128 - wx) + right * wx + 8192) >> 14) << s;
    }
    return out;
}

inline uint32_t SampleLinear(const STextureView& t, EAddress au, EAddress av, int64_t tx, int64_t ty)
{
    const int64_t qx = Quantize(tx), qy = Quantize(ty);
    const int64_t ix = qx >> 7, iy = qy >> 7;
    const uint32_t wx = uint32_t(qx & 127), wy = uint32_t(qy & 127);
    const int64_t x0 = AddressTexel(ix, t.width, au), x1 = AddressTexel(ix + 1, t.width, au);
    const int64_t y0 = AddressTexel(iy, t.height, av), y1 = AddressTexel(iy + 1, t.height, av);
    return Bilerp(Texel(t, x0, y0), Texel(t, x1, y0), Texel(t, x0, y1), Texel(t, x1, y1), wx, wy);
}

// Channel-wise product of two colours (each channel Div255(a * b)).
inline uint32_t Modulate(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= Div255(Ch(a, s) * Ch(b, s)) << s;
    return out;
}

inline uint32_t StageOp(EStageOp op, uint32_t tex, uint32_t diffuse)
{
    switch (op) {
    case EStageOp::SelectArg1: return tex;
    case EStageOp::SelectArg2: return diffuse;
    case EStageOp::Modulate: break;
    }
    return Div255(tex * diffuse);
}

inline uint32_t Combine(const SDrawState& s, uint32_t tex, uint32_t diffuse)
{
    const uint32_t a = StageOp(s.alphaOp, Ch(tex, 24), Ch(diffuse, 24));
    uint32_t out = a << 24;
    for (int sh = 0; sh < 24; sh += 8)
        out |= StageOp(s.colorOp, Ch(tex, sh), Ch(diffuse, sh)) << sh;
    return out;
}

inline uint32_t BlendFactor(EBlend f, uint32_t srcAlpha)
{
    switch (f) {
    case EBlend::Zero: return 0;
    case EBlend::One: return 255;
    case EBlend::SrcAlpha: return srcAlpha;
    case EBlend::InvSrcAlpha: return 255 - srcAlpha;
    }
    return 0;
}

// Writes src over dst with the blend factors; the target's alpha byte stays 255.
inline uint32_t BlendPixel(bool blend, EBlend sf, EBlend df, uint32_t src, uint32_t dst)
{
    if (!blend)
        return src | 0xff000000u;
    const uint32_t a = Ch(src, 24);
    const uint32_t fs = BlendFactor(sf, a), fd = BlendFactor(df, a);
    uint32_t out = 0xff000000u;
    for (int s = 0; s < 24; s += 8) {
        const uint32_t c = Div255(Ch(src, s) * fs) + Div255(Ch(dst, s) * fd);
        out |= std::min<uint32_t>(c, 255) << s;
    }
    return out;
}

// The usual case: source alpha over the target.
inline uint32_t BlendOver(uint32_t src, uint32_t dst)
{
    return BlendPixel(true, EBlend::SrcAlpha, EBlend::InvSrcAlpha, src, dst);
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
