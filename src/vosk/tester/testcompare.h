#pragma once
// Number comparisons for test code: floats by distance in representable steps (ULPs), and
// floats or doubles by an absolute or a relative tolerance; vosk::tester::CTestValue holds
// a number in double, float and int form at once, so that two values given in different
// forms can be compared in the form of the first (CompareTestValues).
// No state, no log; NaN never compares equal.

#include <cstdint>

namespace vosk {
namespace tester {

bool IsInfinite(float value);
bool IsNan(float value);
// The sign bit as an int: 0 for a positive sign, 0x80000000 for a negative one (-0.0 too).
std::int32_t Sign(float value);

// True when a and b are at most maxUlps representable floats apart. Infinities equal only
// themselves, 0.0 equals -0.0, any other pair of opposite signs differs.
bool AlmostEqualUlps(float a, float b, int maxUlps);

// True when a equals b, when |a - b| < maxAbsoluteError, or when the difference divided by
// the one of greater magnitude is at most maxRelativeError. The float form rounds every
// intermediate value to float.
bool AlmostEqualRelativeOrAbsolute(float a, float b, float maxAbsoluteError, double maxRelativeError);
bool AlmostEqualRelativeOrAbsolute(double a, double b, double maxAbsoluteError, double maxRelativeError);

// A number in three forms; kind tells which one it was given in.
class CTestValue
{
public:
    enum EKind
    {
        KIND_DOUBLE = 0,
        KIND_FLOAT = 1,
        KIND_INT = 2
    };

    CTestValue();
    CTestValue(double value);  // NOLINT: a test value stands for a number
    CTestValue(float value);   // NOLINT
    CTestValue(int value);     // NOLINT

    int kind;
    double doubleForm;
    float floatForm;
    // A double or float x as x + 0.5 truncated toward zero (0 for NaN, clamped to the int
    // range); an int as given.
    int intForm;
};

class CTestValuePair
{
public:
    CTestValuePair();
    CTestValuePair(const CTestValue& first, const CTestValue& second, bool flag);

    CTestValue first;
    CTestValue second;
    bool flag;  // not read by the comparison
};

CTestValuePair MakeTestValuePair(const CTestValue& first, const CTestValue& second);

// An int 0 stays an int 0; anything else becomes a double value from v's double form.
CTestValue MakeDoubleTestValue(const CTestValue& v);

// In the first value's form when that is int (its int form against the second's); else in
// float when either value is a float; else in double.
bool CompareTestValues(const CTestValuePair& pair, double maxAbsoluteError, double maxRelativeError);

}  // namespace tester
}  // namespace vosk
