// Chooses the span kernels once: AVX2 where the processor has it, scalar otherwise.
#include "platform/gfx/raster/spans.h"

namespace platform {
namespace gfx {
namespace raster {

SpanKernel GetAvx2SpanKernel(ESpanFetch fetch);

namespace {
bool& ScalarForced()
{
    static bool forced = false;
    return forced;
}
}  // namespace

bool HasSimdKernels() { return GetAvx2SpanKernel(ESpanFetch::Exact) != nullptr; }

void ForceScalarKernels(bool on) { ScalarForced() = on; }

SpanKernel GetSpanKernel(ESpanFetch fetch)
{
    if (!ScalarForced()) {
        if (SpanKernel k = GetAvx2SpanKernel(fetch))
            return k;
    }
    return GetScalarSpanKernel(fetch);
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
