// Easing curves: values at their key points, clamping, and the shared instances.
#include <gtest/gtest.h>

#include "pindle_full/cnumericfilter.h"

namespace {

using pindle::INumericFilter;

TEST(NumericFilterTest, ValueTable)
{
    pindle::CFilterWaitTill waitTill(0.9f);
    // With a threshold of 1 the ramp from threshold to 1 has no width, so dividing by it is
    // impossible; the last two rows expect 0 just below 1 and 1 at 1.
    pindle::CFilterWaitTill waitTillOne(1.0f);
    INumericFilter* sine = pindle::GetNumericFilter(1);
    INumericFilter* upDown = pindle::GetNumericFilter(2);
    // ASSERT rather than EXPECT: the table calls through both pointers, so a null must end the
    // test here.
    ASSERT_NE(sine, nullptr);
    ASSERT_NE(upDown, nullptr);

    struct Case
    {
        const char* name;
        INumericFilter* filter;
        float t;
        // When false, t past 1 extrapolates the curve; when true, those rows expect the value at t
        // = 1.
        bool clamp;
        float expected;
    };
    // Expected values by hand: sine at 0.25 is (1 - cos(pi / 4)) / 2; up and down fits 4t(1 - t),
    // so 1.5 gives 4 * 1.5 * -0.5 = -3; waiting until 0.9 gives (1.4 - 0.9) / 0.1 = 5.
    const Case cases[] = {
        {"sine", sine, 0.0f, true, 0.0f},
        {"sine", sine, 0.5f, true, 0.5f},
        {"sine", sine, 1.0f, true, 1.0f},
        {"sine", sine, 0.25f, false, 0.14644662f},
        {"up and down", upDown, 0.0f, true, 0.0f},
        {"up and down", upDown, 0.5f, true, 1.0f},
        {"up and down", upDown, 1.0f, true, 0.0f},
        {"up and down past the end", upDown, 1.5f, false, -3.0f},
        {"up and down past the end, clamped", upDown, 1.5f, true, 0.0f},
        {"wait until 0.9", &waitTill, 0.5f, true, 0.0f},
        {"wait until 0.9", &waitTill, 0.95f, true, 0.5f},
        {"wait until 0.9", &waitTill, 1.0f, true, 1.0f},
        {"wait until 0.9 past the end", &waitTill, 1.4f, false, 5.0f},
        {"wait until 0.9 past the end, clamped", &waitTill, 1.4f, true, 1.0f},
        {"wait until 1 (no span: a step)", &waitTillOne, 0.99f, false, 0.0f},
        {"wait until 1 (no span: a step)", &waitTillOne, 1.0f, false, 1.0f},
    };
    // The tolerance absorbs float rounding: 0.9f lies slightly below 0.9, which puts the 5.0 row
    // off by about 1.2e-6.
    for (const Case& c : cases)
        EXPECT_NEAR(c.filter->GetValue(c.t, c.clamp), c.expected, 2e-6f) << c.name << " at " << c.t;
}

TEST(NumericFilterTest, SharedFiltersByTypeAndTheirTypeNumbers)
{
    // Compares addresses: repeated requests must return the same instance.
    EXPECT_EQ(pindle::GetNumericFilter(1), pindle::GetNumericFilter(1));
    EXPECT_EQ(pindle::GetNumericFilter(2), pindle::GetNumericFilter(2));
    EXPECT_NE(pindle::GetNumericFilter(1), pindle::GetNumericFilter(2));
    EXPECT_EQ(pindle::GetNumericFilter(0), nullptr);
    EXPECT_EQ(pindle::GetNumericFilter(3), nullptr);
    EXPECT_EQ(pindle::GetNumericFilter(-1), nullptr);

    EXPECT_EQ(pindle::GetNumericFilter(1)->GetType(), 1);
    EXPECT_EQ(pindle::GetNumericFilter(2)->GetType(), 2);
    // -1 is also a number the lookup answers with null, so this filter can't be fetched by its own
    // type.
    EXPECT_EQ(pindle::CFilterWaitTill(0.5f).GetType(), -1);
}

}  // namespace
