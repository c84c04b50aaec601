#pragma once
// Integer helpers of the widget geometry: sums and differences of rectangle values that
// stay in the int range (clamped) instead of overflowing.

#include <climits>
#include <cstdint>

namespace vosk {
namespace ui {
namespace impl {

inline int ClampToInt(std::int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

inline int ClampedAdd(int a, int b)
{
    return ClampToInt(std::int64_t(a) + b);
}

inline int ClampedSubtract(int a, int b)
{
    return ClampToInt(std::int64_t(a) - b);
}

}  // namespace impl
}  // namespace ui
}  // namespace vosk
