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
