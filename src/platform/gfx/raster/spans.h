#pragma once
// Span kernels: one row of pixels of one triangle. The fast kernels cover the common case
// (clamped addressing, one vertex colour, texture modulated or selected, blending off or
// source alpha over the target) in an AVX2 form where the processor has it and a scalar
// form otherwise; both give the same bits as the general per-pixel path (DrawSpanGeneral).

#include <cstdint>

#include "platform/gfx/raster/pixel_math.h"

namespace platform {
namespace gfx {
namespace raster {

enum class ESpanFetch
{
    Exact,     // one texel per pixel along the row, no resampling (tx steps by one texel)
    Point,
    Bilinear,
};

struct SSpan
{
    uint32_t* dst = nullptr;
    int count = 0;
    STextureView tex;
    // 16.16 texel coordinates of the first pixel and their step per pixel; the kernels
    // need every value of the span to fit 32 bits (see SpanFitsFixed).
    int32_t tx = 0, ty = 0, dtx = 0, dty = 0;
    uint32_t tint = 0xffffffffu;  // colour multiplied into the texel (0xffffffff: none)
    bool blend = false;           // source alpha over the target; otherwise overwrite
    // Every target pixel's alpha is 255 (as the device's back buffer keeps it): pixels that a
    // blend leaves as they are need not be written.
    bool opaqueTarget = false;
    // From pixel split on (when above 0; not for Exact) the texel positions are those of a
    // second part: tx2, ty2 at pixel split, stepping by dtx2, dty2.
    int split = 0;
    int32_t tx2 = 0, ty2 = 0, dtx2 = 0, dty2 = 0;
};

using SpanKernel = void (*)(const SSpan&);

// The kernel for a fetch kind: AVX2 where available (unless forced scalar).
SpanKernel GetSpanKernel(ESpanFetch fetch);
SpanKernel GetScalarSpanKernel(ESpanFetch fetch);
// Tests and benchmarks compare the two; true when an AVX2 kernel exists on this processor.
bool HasSimdKernels();
void ForceScalarKernels(bool on);
// Whether scalar kernels are forced (then the quad walker, too, walks rows one at a time).
bool ScalarKernelsForced();

// The rows of a quad whose two triangles take the filtered fetch, drawn by one call: what the
// rows share, the texel steps of each triangle, and each row's start. A row's first `split`
// pixels (0 < split <= count; all of them when split equals count) take the texel positions starting at (tx, ty)
// and stepping by triangle `first`'s steps; the rest start at (tx2, ty2) with the other
// triangle's steps. Every pixel gets what the row drawn as one SSpan by the bilinear kernel
// gives it.
// (No member initialisers: batches of rows are set up on the stack, every field of a row
// written.)
struct SQuadRow
{
    uint32_t* dst;
    int count, split;
    int32_t tx, ty, tx2, ty2;
    int first;  // 0 or 1
};

struct SQuadRows
{
    STextureView tex;
    uint32_t tint = 0xffffffffu;
    bool blend = false, opaqueTarget = false;
    int32_t dtx[2] = {}, dty[2] = {};
    // The bilinear span kernel: the rows are drawn as spans through it where the quad kernel
    // has no faster way.
    SpanKernel spanKernel = nullptr;
    const SQuadRow* rows = nullptr;
    int rowCount = 0;
};

using QuadRowsKernel = void (*)(const SQuadRows&);

// Whether the rows go through the turned quads' own kernel (a texture at least two texels
// across either way, a quad turned): otherwise each row is drawn as a span.
inline bool TurnedRowsFit(const SQuadRows& q)
{
    return q.tex.width >= 2 && q.tex.height >= 2 && (q.dty[0] != 0 || q.dty[1] != 0);
}
// The turned quads' kernel writing, for rows that fit it and blend, the blend's source half
// (see HeldRowKernel) in place of the blend, over a target cleared to 0: null where there is
// no such kernel (no AVX2, or scalar kernels forced).
QuadRowsKernel GetHeldQuadRowsKernel();

// Each row as one SSpan through q.spanKernel.
void DrawQuadRowsAsSpans(const SQuadRows& q);
// AVX2 where available (unless scalar kernels are forced); DrawQuadRowsAsSpans otherwise.
QuadRowsKernel GetQuadRowsKernel();

// Blends a row of held source pixels over the target: each word holds the source's alpha in
// its top byte and its colour channels already multiplied by that alpha, as a blend of source
// alpha over the target rounds them (Div255(c * a)); a word of 0 leaves its pixel as it is.
// Each target pixel gets what that blend of the source gives it, alpha 255.
using HeldRowKernel = void (*)(uint32_t* dst, const uint32_t* src, int count);
HeldRowKernel GetHeldRowKernel();
void BlendHeldRowScalar(uint32_t* dst, const uint32_t* src, int count);

// Asks for a row's `count` target pixels ahead of blending over them: a sprite's rows lie a
// target's pitch apart, a stride the processor's own prefetching does not follow from one short
// row to the next, and the pixels of a target far larger than the caches arrive late when first
// asked for only as they are blended.
inline void PrefetchPixels(const uint32_t* pixels, int count)
{
    constexpr int kLine = 16;  // pixels of a 64-byte cache line
    for (int i = 0; i < count; i += kLine)
        __builtin_prefetch(pixels + i);
    if (count > 0)
        __builtin_prefetch(pixels + count - 1);  // the last line, where the row ends past a line's start
}

// Span of general state (any filter, addressing, stage operations, blend factors and
// interpolated colour): each pixel through the shared per-pixel functions.
struct SGeneralSpan
{
    uint32_t* dst = nullptr;
    int count = 0;
    const SDrawState* state = nullptr;
    EFilter filter = EFilter::Point;
    int64_t tx = 0, ty = 0, dtx = 0, dty = 0;
    bool flatColor = true;
    uint32_t color = 0xffffffffu;
    // Colour channels (a, r, g, b) in 16.16 and their steps, when not flat.
    int64_t c[4] = {}, dc[4] = {};
};
void DrawSpanGeneral(const SGeneralSpan& s);

}  // namespace raster
}  // namespace gfx
}  // namespace platform
