/*
 * Pins the byte layout of packed colours, the half-open bounds of rectangles and basic 2D vector
 * arithmetic. Tests share no state and compare small values with results worked out by hand;
 * rotated vectors get a tolerance instead of an exact match.
 */
#include <gtest/gtest.h>

#include "vosk/utils/color/color.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"

using Color = vosk::CColor<unsigned char>;

TEST(Color, Packing)
{
    Color c(1, 2, 3, 4);
    EXPECT_EQ(c.Get32(), 0x04030201u);
    EXPECT_EQ(Color(0x04030201u), c);
    Color d(9, 9, 9, 9);
    uint32_t word = 0x04030201u;
    d.Set32(word);
    EXPECT_EQ(d, c);
}

TEST(Color, CopyResetsPackingAssignmentKeepsIt)
{
    Color odd(1, 2, 3, 4);
    odd.rshift = 8;
    odd.gshift = 0;
    Color same(1, 2, 3, 4);
    EXPECT_EQ(odd, same);  // masks and shifts never compared

    Color copy(odd);
    EXPECT_EQ(copy.rshift, 0);
    EXPECT_EQ(copy.Get32(), 0x04030201u);

    Color target(0, 0, 0, 0);
    target.rshift = 8;
    target.gshift = 0;
    target = same;
    EXPECT_EQ(target.rshift, 8);
    // Red 1 now lands at bit 8 and green 2 at bit 0, so the low half reads 0x0102 instead of
    // 0x0201.
    EXPECT_EQ(target.Get32(), 0x04030102u);
}

TEST(Rect, PointInsideIsHalfOpen)
{
    vosk::CRect<int> r(10, 20, 5, 4);
    EXPECT_TRUE(vosk::IsPointInsideRect(10, 20, r));
    EXPECT_TRUE(vosk::IsPointInsideRect(14, 23, r));
    // The right edge 10 + 5 = 15 and the bottom edge 20 + 4 = 24 are already outside.
    EXPECT_FALSE(vosk::IsPointInsideRect(15, 23, r));
    EXPECT_FALSE(vosk::IsPointInsideRect(14, 24, r));
    EXPECT_TRUE(vosk::IsPointInsideRect(vosk::math::CVector2<float>(12.5f, 21.f), r));
}

TEST(Vector2, BasicOperations)
{
    using V = vosk::math::CVector2<float>;
    V v(3, 4);
    EXPECT_FLOAT_EQ(v.Length(), 5.f);
    EXPECT_EQ(V(0, 0).GetNormalized(), V(0, 0));
    EXPECT_FLOAT_EQ(v.GetNormalized().x, 0.6f);
    V r(1, 0);
    r.Rotate(3.14159265358979 / 2);
    EXPECT_NEAR(r.x, 0.f, 1e-6);
    EXPECT_NEAR(r.y, 1.f, 1e-6);
    V a(2, 1);
    // Relative to the centre the point is (1, 0); half a turn makes it (-1, 0), which is (0, 1)
    // once the centre is added back.
    a.RotateAround(V(1, 1), 3.14159265358979);
    EXPECT_NEAR(a.x, 0.f, 1e-6);
    EXPECT_NEAR(a.y, 1.f, 1e-6);
    EXPECT_EQ(2.f * V(1, 2) + V(1, 1), V(3, 5));
}
