// Chooses the span kernels once: AVX2 where the processor has it, scalar otherwise.
#include "platform/gfx/raster/spans.h"

namespace platform {
namespace gfx {
namespace raster {

// Defined in spans_avx2.cpp; each returns null when the processor or the build has no AVX2, so a
// caller must have a fallback or pass the null on.
SpanKernel GetAvx2SpanKernel(ESpanFetch fetch);
QuadRowsKernel GetAvx2QuadRowsKernel();
HeldRowKernel GetAvx2HeldRowKernel();
QuadRowsKernel GetAvx2HeldQuadRowsKernel();

namespace {
bool& ScalarForced()
{
    // Read at every kernel request: a change leaves pointers already fetched as they are.
    static bool forced = false;
    return forced;
}
}  // namespace

// Ignores the forced flag. One fetch kind answers for all, since the processor is checked before
// the kind.
bool HasSimdKernels() { return GetAvx2SpanKernel(ESpanFetch::Exact) != nullptr; }

void ForceScalarKernels(bool on) { ScalarForced() = on; }
bool ScalarKernelsForced() { return ScalarForced(); }

SpanKernel GetSpanKernel(ESpanFetch fetch)
{
    if (!ScalarForced()) {
        if (SpanKernel k = GetAvx2SpanKernel(fetch))
            return k;
    }
    return GetScalarSpanKernel(fetch);
}

void DrawQuadRowsAsSpans(const SQuadRows& q)
{
    SSpan s;
    s.tex = q.tex;
    s.tint = q.tint;
    s.blend = q.blend;
    s.opaqueTarget = q.opaqueTarget;
    for (int r = 0; r < q.rowCount; ++r) {
        const SQuadRow& row = q.rows[r];
        const int first = row.first, second = 1 - row.first;
        s.dst = row.dst;
        s.count = row.count;
        s.tx = row.tx;
        s.ty = row.ty;
        s.dtx = q.dtx[first];
        s.dty = q.dty[first];
        // The span is reused, so an earlier row's split must be cleared. With count 20, split 20
        // becomes 0 (one part); split 12 hands pixels 12 to 19 to the other triangle.
        s.split = 0;
        if (row.split < row.count) {
            s.split = row.split;
            s.tx2 = row.tx2;
            s.ty2 = row.ty2;
            s.dtx2 = q.dtx[second];
            s.dty2 = q.dty[second];
        }
        q.spanKernel(s);
    }
}

QuadRowsKernel GetQuadRowsKernel()
{
    if (!ScalarForced()) {
        if (QuadRowsKernel k = GetAvx2QuadRowsKernel())
            return k;
    }
    return DrawQuadRowsAsSpans;
}

// DrawQuadRowsAsSpans cannot stand in here, as it blends instead of writing the source half.
QuadRowsKernel GetHeldQuadRowsKernel() { return ScalarForced() ? nullptr : GetAvx2HeldQuadRowsKernel(); }

HeldRowKernel GetHeldRowKernel()
{
    if (!ScalarForced()) {
        if (HeldRowKernel k = GetAvx2HeldRowKernel())
            return k;
    }
    return BlendHeldRowScalar;
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
