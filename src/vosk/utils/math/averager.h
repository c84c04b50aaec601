#pragma once
// Running averages: vosk::math::CAverager<T> keeps a sum and a count and answers
// sum / count (integer division toward zero for int; 0 before the first value);
// vosk::math::CStatisticsHelper<T> also keeps the smallest and largest value added.
// For T = int or float. An int sum wraps instead of overflowing.

#include <cstdint>
#include <limits>
#include <type_traits>

namespace vosk {
namespace math {

template <class T>
class CAverager
{
public:
    CAverager() : sum(T(0)), count(0) {}
    virtual ~CAverager() {}

    virtual void Reset()
    {
        sum = T(0);
        count = 0;
    }

    // Adds the value and returns the new average.
    virtual T Add(const T& value)
    {
        if constexpr (std::is_integral<T>::value) {
            using U = typename std::make_unsigned<T>::type;
            sum = static_cast<T>(static_cast<U>(sum) + static_cast<U>(value));
        } else {
            sum += value;
        }
        ++count;
        return GetAverage();
    }

    T GetAverage() const
    {
        if (count == 0)
            return T(0);
        if constexpr (std::is_integral<T>::value)
            return static_cast<T>(static_cast<std::int64_t>(sum) / static_cast<std::int64_t>(count));
        else
            return sum / static_cast<T>(count);
    }

    T GetSum() const { return sum; }
    std::uint32_t GetCount() const { return count; }

protected:
    T sum;
    std::uint32_t count;
};

template <class T>
class CStatisticsHelper : public CAverager<T>
{
public:
    CStatisticsHelper() : minimum(std::numeric_limits<T>::max()), maximum(std::numeric_limits<T>::lowest()) {}

    void Reset() override
    {
        CAverager<T>::Reset();
        minimum = std::numeric_limits<T>::max();
        maximum = std::numeric_limits<T>::lowest();
    }

    T Add(const T& value) override
    {
        if (value < minimum)
            minimum = value;
        if (value > maximum)
            maximum = value;
        return CAverager<T>::Add(value);
    }

    T GetMin() const { return minimum; }
    T GetMax() const { return maximum; }

private:
    T minimum;
    T maximum;
};

}  // namespace math
}  // namespace vosk
