#pragma once
// Scalar helpers of the engine's float geometry: Max, Abs, Clamp, AlmostEqual, Square,
// Sqrt, Sin, Cos (radians; float results of the double-precision functions), Swap and
// TruncateToInt.
// Header only; no state, no errors.

#include <cmath>

namespace vosk {
namespace math {

// The larger value; a on ties.
inline float Max(float a, float b)
{
    return b > a ? b : a;
}

inline float Abs(float x)
{
    return Max(x, -x);
}

// Max(low, min(value, high)): low when low > high.
template <class T>
T Clamp(const T& value, const T& low, const T& high)
{
    const T upper = (high < value) ? high : value;
    return (upper > low) ? upper : low;
}

// True when a equals b or |a - b| < tolerance.
inline bool AlmostEqual(float a, float b, float tolerance)
{
    return a == b || Abs(a - b) < tolerance;
}

inline float Square(float x)
{
    return x * x;
}

inline float Sqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

inline float Sin(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

inline float Cos(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// Truncation toward zero, as (int)v, for every float: values beyond int are held at its
// ends and NaN gives 0 (a plain cast of those is undefined).
inline int TruncateToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

template <class T>
void Swap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

}  // namespace math
}  // namespace vosk
