/*
 * Compares numbers for tests, either by counting float steps or by tolerances, and picks the form
 * in which two mixed values meet. A CTestValue works out its three forms once, in its constructor.
 * CompareTestValues then looks at the kinds, chooses one form and hands float and double pairs to
 * the tolerance functions. The first value's kind weighs more than the second's, so swapping a
 * pair can change the answer.
 */
#include "vosk/tester/testcompare.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vosk {
namespace tester {

namespace {

std::int32_t Bits(float value)
{
    std::int32_t bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Negative floats are mapped below zero so that the integers run in the floats' order.
std::int64_t OrderedBits(float value)
{
    std::int64_t bits = Bits(value);
    // -0.0 has the bits -2147483648 and maps to 0, like 0.0; the next float below it has
    // -2147483647 and maps to -1.
    if (bits < 0)
        bits = -std::int64_t(0x80000000LL) - bits;
    return bits;
}

int RoundedInt(double x)
{
    if (std::isnan(x))
        return 0;
    // 2.6 becomes 3.1 and gives 3, while -2.6 becomes -2.1 and gives -2.
    double rounded = x + 0.5;
    // Clamped before the cast, because converting a double outside the int range is undefined.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

}  // namespace

bool IsInfinite(float value)
{
    return std::isinf(value);
}

bool IsNan(float value)
{
    return std::isnan(value);
}

std::int32_t Sign(float value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits(value)) & 0x80000000u);
}

bool AlmostEqualUlps(float a, float b, int maxUlps)
{
    // By bits, infinity is just one step from the largest finite float, so it must not reach the
    // step count.
    if (IsInfinite(a) || IsInfinite(b))
        return a == b;
    if (IsNan(a) || IsNan(b))
        return false;
    if (Sign(a) != Sign(b))
        return a == b;
    std::int64_t distance = OrderedBits(a) - OrderedBits(b);
    if (distance < 0)
        distance = -distance;
    return distance <= maxUlps;
}

bool AlmostEqualRelativeOrAbsolute(float a, float b, float maxAbsoluteError, double maxRelativeError)
{
    // Settles equal infinities, whose difference would be NaN, and two zeros. Past this point the
    // greater magnitude is not zero, so the division below has a nonzero divisor.
    if (a == b)
        return true;
    // every step in float, as the caller's values are
    float difference = a - b;
    if (std::fabs(difference) < maxAbsoluteError)
        return true;
    float magnitudeA = std::fabs(a);
    float magnitudeB = std::fabs(b);
    float quotient = magnitudeA < magnitudeB ? difference / b : difference / a;
    float relative = std::fabs(quotient);
    return relative <= static_cast<float>(maxRelativeError);
}

bool AlmostEqualRelativeOrAbsolute(double a, double b, double maxAbsoluteError, double maxRelativeError)
{
    if (a == b)
        return true;
    double difference = a - b;
    if (std::fabs(difference) < maxAbsoluteError)
        return true;
    // For 100 and 101 the difference -1 is divided by 101, giving about 0.0099, which passes a
    // relative limit of 0.01.
    double relative = std::fabs(std::fabs(a) < std::fabs(b) ? difference / b : difference / a);
    return relative <= maxRelativeError;
}

CTestValue::CTestValue() : kind(KIND_INT), doubleForm(0.0), floatForm(0.0f), intForm(0) {}

CTestValue::CTestValue(double value)
    : kind(KIND_DOUBLE), doubleForm(value), floatForm(static_cast<float>(value)), intForm(RoundedInt(value))
{
}

CTestValue::CTestValue(float value)
    : kind(KIND_FLOAT), doubleForm(value), floatForm(value), intForm(RoundedInt(value))
{
}

CTestValue::CTestValue(int value)
    : kind(KIND_INT), doubleForm(value), floatForm(static_cast<float>(value)), intForm(value)
{
}

CTestValuePair::CTestValuePair() : flag(true) {}

CTestValuePair::CTestValuePair(const CTestValue& first, const CTestValue& second, bool flag)
    : first(first), second(second), flag(flag)
{
}

CTestValuePair MakeTestValuePair(const CTestValue& first, const CTestValue& second)
{
    return CTestValuePair(first, second, true);
}

CTestValue MakeDoubleTestValue(const CTestValue& v)
{
    // Staying an int makes a first value of 0 compare by int forms: 0.3 matches it (0.8 truncates
    // to 0), 0.5 does not (1).
    if (v.kind == CTestValue::KIND_INT && v.intForm == 0)
        return CTestValue(0);
    return CTestValue(v.doubleForm);
}

bool CompareTestValues(const CTestValuePair& pair, double maxAbsoluteError, double maxRelativeError)
{
    // The tolerances play no part here: 3 against 2.6 is equal because 2.6 rounds to 3, but 2.6
    // against 3 goes on to the double comparison.
    if (pair.first.kind == CTestValue::KIND_INT)
        return pair.first.intForm == pair.second.intForm;
    // 0.1f and the double 0.1 are the same in float form but differ in double form, so one float
    // is enough to choose float.
    if (pair.first.kind == CTestValue::KIND_FLOAT || pair.second.kind == CTestValue::KIND_FLOAT)
        return AlmostEqualRelativeOrAbsolute(pair.first.floatForm, pair.second.floatForm,
                                             static_cast<float>(maxAbsoluteError),
                                             static_cast<double>(static_cast<float>(maxRelativeError)));
    return AlmostEqualRelativeOrAbsolute(pair.first.doubleForm, pair.second.doubleForm, maxAbsoluteError,
                                         maxRelativeError);
}

}  // namespace tester
}  // namespace vosk
