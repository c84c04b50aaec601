#pragma once
// Four floats worked on together, each lane exactly as the plain float code works on one value:
// only additions, subtractions, multiplications, negations, comparisons and selections, which
// give the same bits lane by lane (the build contracts nothing into fused multiply-adds). The
// contact solver runs four constraints that share no moving body side by side this way.

#include <cstdint>
#include <xmmintrin.h>

const int32_t b2_lanes = 4;

typedef float b2Lanes __attribute__((vector_size(16)));
typedef int32_t b2LaneMask __attribute__((vector_size(16)));

// A body's velocity (vx, vy, w, 0), or the rows of a pose: (x, y, rotation, 0) and the rotation
// matrix (col1.x, col1.y, col2.x, col2.y).
typedef b2Lanes b2Float4;

// Whether the processor has the AVX instructions. Lane code compiled for them (VEX encodings,
// blends) does lane for lane the same arithmetic as the plain build, in fewer instructions.
inline bool b2HasAvx()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
    return has;
}

// Whether it has AVX2 (eight lanes of integers too).
inline bool b2HasAvx2()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

// b2Max and b2Min lane by lane: a tie, and a NaN, answer the second argument.
inline b2Lanes b2MaxLanes(b2Lanes a, b2Lanes b)
{
    return a > b ? a : b;
}

inline b2Lanes b2MinLanes(b2Lanes a, b2Lanes b)
{
    return a < b ? a : b;
}

inline b2Lanes b2SelectLanes(b2LaneMask mask, b2Lanes a, b2Lanes b)
{
    return mask ? a : b;
}

inline b2Lanes b2SplatLanes(float x)
{
    return b2Lanes{x, x, x, x};
}

// Four rows of four floats become four columns (and back).
inline void b2Transpose(b2Lanes& a, b2Lanes& b, b2Lanes& c, b2Lanes& d)
{
    __m128 r0 = a, r1 = b, r2 = c, r3 = d;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    a = r0;
    b = r1;
    c = r2;
    d = r3;
}

// The rows at four places of an array, as columns.
inline void b2GatherRows(const b2Float4* rows, const int32_t* index, b2Lanes& a, b2Lanes& b, b2Lanes& c, b2Lanes& d)
{
    a = rows[index[0]];
    b = rows[index[1]];
    c = rows[index[2]];
    d = rows[index[3]];
    b2Transpose(a, b, c, d);
}

// Four columns written back as rows to four places, in lane order.
inline void b2ScatterRows(b2Float4* rows, const int32_t* index, b2Lanes a, b2Lanes b, b2Lanes c, b2Lanes d)
{
    b2Transpose(a, b, c, d);
    rows[index[0]] = a;
    rows[index[1]] = b;
    rows[index[2]] = c;
    rows[index[3]] = d;
}
