#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "vosk/tester/testcompare.h"

using namespace vosk::tester;

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float floatNan = std::numeric_limits<float>::quiet_NaN();
const float one = 1.0f;
const float oneUp = std::nextafter(1.0f, 2.0f);
const float oneUpTwice = std::nextafter(oneUp, 2.0f);
const float tinyDenormal = std::numeric_limits<float>::denorm_min();

struct SUlpsCase
{
    float a, b;
    int maxUlps;
    bool equal;
};

}  // namespace

TEST(TestCompare, AlmostEqualUlps)
{
    const SUlpsCase cases[] = {
        {0.0f, -0.0f, 0, true},
        {-0.0f, 0.0f, 0, true},
        {one, one, 0, true},
        {one, oneUp, 0, false},
        {one, oneUp, 1, true},
        {one, oneUpTwice, 1, false},
        {-one, -oneUp, 1, true},        // negative floats count steps the same way
        {-oneUpTwice, -one, 2, true},
        {-one, one, 1000000000, false},  // opposite signs differ unless both are zero
        {tinyDenormal, -tinyDenormal, 1000, false},
        {0.0f, tinyDenormal, 1, true},
        {one, floatNan, 1000000000, false},
        {floatNan, one, 1000000000, false},
        {floatNan, floatNan, 1000000000, false},
        {inf, inf, 0, true},
        {-inf, -inf, 0, true},
        {inf, -inf, 1000000000, false},
        {inf, FLT_MAX, 1000, false},
        {FLT_MAX, inf, 1000, false},
    };
    for (const SUlpsCase& c : cases)
        EXPECT_EQ(AlmostEqualUlps(c.a, c.b, c.maxUlps), c.equal) << c.a << " vs " << c.b << " within " << c.maxUlps;
}

TEST(TestCompare, SignInfinityAndNan)
{
    EXPECT_EQ(Sign(0.0f), 0);
    EXPECT_EQ(Sign(2.0f), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(Sign(-0.0f)), 0x80000000u);
    EXPECT_EQ(static_cast<std::uint32_t>(Sign(-inf)), 0x80000000u);
    EXPECT_TRUE(IsInfinite(inf) && IsInfinite(-inf));
    EXPECT_FALSE(IsInfinite(FLT_MAX) || IsInfinite(floatNan));
    EXPECT_TRUE(IsNan(floatNan));
    EXPECT_FALSE(IsNan(inf) || IsNan(0.0f));
}

TEST(TestCompare, RelativeOrAbsolute)
{
    // through the relative branch: the difference is far above the absolute tolerance
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(1.0, 1.0 + 1e-9, 1e-12, 1e-6));
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(1.0, 1.0 + 1e-5, 1e-12, 1e-6));
    // a difference exactly at the absolute tolerance goes on to the relative test
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(1.0, 1.5, 0.5, 0.1));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(1.0, 1.5, 0.5, 0.34));  // 0.5 / 1.5
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(1.0, 1.5, 0.5000001, 0.0));
    // the relative error divides by the greater magnitude, by a on a tie
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(1.0, 2.0, 0.0, 0.5));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(2.0, 1.0, 0.0, 0.5));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(-2.0, 2.0, 0.0, 2.0));
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(-2.0, 2.0, 0.0, 1.99));
    // equal values are equal even without tolerance (0 / 0 would be NaN)
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(0.0, 0.0, 0.0, 0.0));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(0.0f, -0.0f, 0.0f, 0.0));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(inf, inf, 0.0f, 0.0));
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(inf, -inf, 1.0f, 1.0));
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(floatNan, floatNan, 1.0f, 1.0));
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(1.0, std::nan(""), 1.0, 1.0));

    // the float form works in float: one step above 1 is a relative error of about 1.19e-7
    EXPECT_FALSE(AlmostEqualRelativeOrAbsolute(one, oneUp, 0.0f, 1e-7));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(one, oneUp, 0.0f, 2e-7));
    EXPECT_TRUE(AlmostEqualRelativeOrAbsolute(one, oneUp, 1e-6f, 0.0));
}

TEST(TestCompare, TestValuesInThreeForms)
{
    const CTestValue none;
    EXPECT_EQ(none.kind, CTestValue::KIND_INT);
    EXPECT_EQ(none.intForm, 0);
    EXPECT_EQ(none.doubleForm, 0.0);

    const CTestValue fromDouble(2.6);
    EXPECT_EQ(fromDouble.kind, CTestValue::KIND_DOUBLE);
    EXPECT_EQ(fromDouble.intForm, 3);
    EXPECT_EQ(fromDouble.floatForm, 2.6f);
    EXPECT_EQ(CTestValue(-2.6).intForm, -2);  // -2.1 truncated toward zero
    EXPECT_EQ(CTestValue(2.5f).kind, CTestValue::KIND_FLOAT);
    EXPECT_EQ(CTestValue(2.5f).intForm, 3);
    EXPECT_EQ(CTestValue(7).doubleForm, 7.0);
    // numbers without an int form do not overflow
    EXPECT_EQ(CTestValue(std::nan("")).intForm, 0);
    EXPECT_EQ(CTestValue(1e20).intForm, std::numeric_limits<int>::max());
    EXPECT_EQ(CTestValue(-1e20).intForm, std::numeric_limits<int>::min());

    EXPECT_TRUE(CTestValuePair().flag);
    EXPECT_TRUE(MakeTestValuePair(CTestValue(1), CTestValue(2)).flag);
    EXPECT_FALSE(CTestValuePair(CTestValue(1), CTestValue(2), false).flag);

    EXPECT_EQ(MakeDoubleTestValue(CTestValue(0)).kind, CTestValue::KIND_INT);
    EXPECT_EQ(MakeDoubleTestValue(CTestValue(5)).kind, CTestValue::KIND_DOUBLE);
    EXPECT_EQ(MakeDoubleTestValue(CTestValue(5)).doubleForm, 5.0);
    EXPECT_EQ(MakeDoubleTestValue(CTestValue(2.5f)).kind, CTestValue::KIND_DOUBLE);
    EXPECT_EQ(MakeDoubleTestValue(CTestValue(0.0)).kind, CTestValue::KIND_DOUBLE);
}

TEST(TestCompare, CompareTestValuesUsesTheFirstValuesForm)
{
    // an int first compares int forms: 3.4 rounds to 3, 3.6 to 4
    EXPECT_TRUE(CompareTestValues(MakeTestValuePair(CTestValue(3), CTestValue(3.4)), 0.0, 0.0));
    EXPECT_FALSE(CompareTestValues(MakeTestValuePair(CTestValue(3), CTestValue(3.6)), 0.0, 0.0));
    // a double first compares doubles
    EXPECT_TRUE(CompareTestValues(MakeTestValuePair(CTestValue(3.0), CTestValue(3)), 0.0, 0.0));
    EXPECT_FALSE(CompareTestValues(MakeTestValuePair(CTestValue(3.4), CTestValue(3)), 0.0, 0.0));
    EXPECT_FALSE(CompareTestValues(MakeTestValuePair(CTestValue(1.0), CTestValue(1.0 + 1e-9)), 0.0, 0.0));
    EXPECT_TRUE(CompareTestValues(MakeTestValuePair(CTestValue(1.0), CTestValue(1.0 + 1e-9)), 0.0, 1e-8));
    // a float on either side compares floats, where 1 + 1e-9 is 1
    EXPECT_TRUE(CompareTestValues(MakeTestValuePair(CTestValue(1.0f), CTestValue(1.0 + 1e-9)), 0.0, 0.0));
    EXPECT_TRUE(CompareTestValues(MakeTestValuePair(CTestValue(1.0 + 1e-9), CTestValue(1.0f)), 0.0, 0.0));
    EXPECT_FALSE(CompareTestValues(MakeTestValuePair(CTestValue(1.0f), CTestValue(1.5f)), 0.1, 0.1));
}
