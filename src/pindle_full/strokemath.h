#pragma once
// Number conversions of the stroke analysis: truncation toward zero as a C cast does it, but
// defined for every input (values beyond the range are clamped, NaN gives 0).

#include <cstdint>
#include <limits>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace pindle {

inline int TruncToInt(float value)
{
#if defined(__SSE__) || defined(__x86_64__)
    // The processor's truncation gives the same for every value in range and 0x80000000 for
    // the others (and for -2^31 itself): those take the checks below.
    const int truncated = _mm_cvtt_ss2si(_mm_set_ss(value));
    if (truncated != std::numeric_limits<int>::min())
        return truncated;
#endif
    if (value != value)
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

inline std::int16_t ClampToInt16(long long value)
{
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return static_cast<std::int16_t>(value);
}

}  // namespace pindle
