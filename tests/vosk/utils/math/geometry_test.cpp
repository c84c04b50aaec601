/*
 * Checks the math helpers against values worked out by hand: scalar functions, vectors, 2 x 2
 * matrices, point and segment tests, and running averages. Many cases pin down the edges, such as
 * which sides of a box count as inside, segments that touch or run parallel, a polygon without its
 * closing point, or an average of nothing. The cases share no changing state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vosk/utils/math/averager.h"
#include "vosk/utils/math/geometry.h"
#include "vosk/utils/math/mat22.h"
#include "vosk/utils/math/mathutils.h"

using vosk::math::Vec2f;

namespace {
const float kPi = 3.14159265358979f;
}

TEST(MathScalar, Helpers)
{
    EXPECT_EQ(vosk::math::Clamp<int>(5, 10, 0), 10);  // low above high: low
    EXPECT_EQ(vosk::math::Clamp<int>(-3, 0, 7), 0);
    EXPECT_EQ(vosk::math::Clamp<int>(9, 0, 7), 7);
    EXPECT_FLOAT_EQ(vosk::math::Clamp<float>(0.5f, 0.01f, 0.99f), 0.5f);
    EXPECT_FLOAT_EQ(vosk::math::Abs(-2.5f), 2.5f);
    EXPECT_FLOAT_EQ(vosk::math::Max(1.f, 3.f), 3.f);
    // -0.f == 0.f is true, so only the sign bit tells which argument came back.
    EXPECT_TRUE(std::signbit(vosk::math::Max(-0.f, 0.f)));  // the first on ties
    EXPECT_TRUE(vosk::math::AlmostEqual(1.f, 1.f, 0.f));
    EXPECT_TRUE(vosk::math::AlmostEqual(1.f, 1.25f, 0.5f));
    EXPECT_FALSE(vosk::math::AlmostEqual(1.f, 1.5f, 0.5f));  // strictly below the tolerance
    EXPECT_FLOAT_EQ(vosk::math::Square(-3.f), 9.f);
    EXPECT_FLOAT_EQ(vosk::math::Sqrt(2.f), static_cast<float>(std::sqrt(2.0)));

    int a = 1, b = 0;
    vosk::math::Swap(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    Vec2f u(0, 2), v(0, -2);
    vosk::math::Swap(u, v);
    EXPECT_EQ(u, Vec2f(0, -2));
    EXPECT_EQ(v, Vec2f(0, 2));
}

TEST(MathVector, FreeFunctionsAndRotation)
{
    EXPECT_FLOAT_EQ(vosk::math::Dot(Vec2f(1, 2), Vec2f(3, 4)), 11.f);
    // The components differ by 0.00009 here and by 0.0002 in the next line, so the built-in
    // tolerance lies between the two.
    EXPECT_TRUE(vosk::math::VectorsAlmostEqual(Vec2f(1, 1), Vec2f(1.00009f, 0.99991f)));
    EXPECT_FALSE(vosk::math::VectorsAlmostEqual(Vec2f(1, 1), Vec2f(1, 1.0002f)));
    // The sign gives the side of the line from the first to the second point: positive on the
    // left, negative on the right, 0 on the line, even at (7, 0) beyond the segment's end.
    EXPECT_GT(vosk::math::IsLeft(Vec2f(0, 0), Vec2f(1, 0), Vec2f(0.5f, 1)), 0.f);
    EXPECT_LT(vosk::math::IsLeft(Vec2f(0, 0), Vec2f(1, 0), Vec2f(0.5f, -1)), 0.f);
    EXPECT_EQ(vosk::math::IsLeft(Vec2f(0, 0), Vec2f(1, 0), Vec2f(7, 0)), 0.f);
    // At angle 0 the X axis comes back as (-1, 0), not (1, 0); callers have to reckon with that
    // direction.
    EXPECT_TRUE(vosk::math::VectorsAlmostEqual(vosk::math::RotatedAxisX(0), Vec2f(-1, 0)));
    EXPECT_TRUE(vosk::math::VectorsAlmostEqual(vosk::math::RotatedAxisY(0), Vec2f(0, 1)));

    Vec2f p(3, 4);
    p.RotateAround(Vec2f(1, 1), 0);
    EXPECT_EQ(p, Vec2f(3, 4));
    // The offset from the pivot is (2, 3); a quarter turn counter-clockwise makes it (-3, 2), and
    // adding the pivot (1, 1) gives (-2, 3).
    p.RotateAround(Vec2f(1, 1), kPi / 2);
    EXPECT_TRUE(vosk::math::VectorsAlmostEqual(p, Vec2f(-2, 3)));
    // A zero vector has no direction and stays zero instead of becoming NaN through a division by
    // its length.
    EXPECT_EQ(Vec2f(0, 0).GetNormalized(), Vec2f(0, 0));
    EXPECT_EQ(2.f * Vec2f(1, -2), Vec2f(2, -4));
}

TEST(MathMatrix, RotationAndInverse)
{
    vosk::math::CMat22<float> m;
    m.SetRotation(kPi / 6);
    // A positive angle turns counter-clockwise, so the first row is (cos, -sin), spread over the x
    // of both columns.
    EXPECT_FLOAT_EQ(m.col1.x, std::cos(kPi / 6));
    EXPECT_FLOAT_EQ(m.col2.x, -std::sin(kPi / 6));
    vosk::math::CMat22<float> s(Vec2f(2, 1), Vec2f(3, 4));  // det 5
    vosk::math::CMat22<float> inv = s.GetInverse();
    // s * inv is the identity
    EXPECT_NEAR(s.col1.x * inv.col1.x + s.col2.x * inv.col1.y, 1.f, 1e-6);
    EXPECT_NEAR(s.col1.y * inv.col1.x + s.col2.y * inv.col1.y, 0.f, 1e-6);
    EXPECT_NEAR(s.col1.x * inv.col2.x + s.col2.x * inv.col2.y, 0.f, 1e-6);
    EXPECT_NEAR(s.col1.y * inv.col2.x + s.col2.y * inv.col2.y, 1.f, 1e-6);
}

TEST(MathGeometry, PointTests)
{
    const Vec2f lo(0, 0), hi(10, 10);
    // The low sides belong to the box and the high sides do not, so boxes laid edge to edge never
    // share a point.
    EXPECT_TRUE(vosk::math::IsPointInsideBox(Vec2f(0, 0), lo, hi));
    EXPECT_FALSE(vosk::math::IsPointInsideBox(Vec2f(10, 5), lo, hi));
    EXPECT_FALSE(vosk::math::IsPointInsideBox(Vec2f(5, 10), lo, hi));
    // The last argument is the diameter: (3, 4) lies 5 from the centre, which is just the radius
    // for 10.
    EXPECT_TRUE(vosk::math::IsPointInsideCircle(Vec2f(3, 4), Vec2f(0, 0), 10));  // on the rim
    EXPECT_FALSE(vosk::math::IsPointInsideCircle(Vec2f(3, 4.01f), Vec2f(0, 0), 10));

    // A 4 x 2 rectangle about (10, 10); turned a quarter it stands 2 x 4.
    const Vec2f c(10, 10), size(4, 2);
    // The size is the full extent, so the unturned rectangle reaches 2 sideways and 1 up and down
    // from its centre; 1.9 and 0.9 are inside, 1.5 upwards is not.
    EXPECT_TRUE(vosk::math::IsPointInsideRotatedRect(Vec2f(11.9f, 10.9f), c, size, 0));
    EXPECT_FALSE(vosk::math::IsPointInsideRotatedRect(Vec2f(10, 11.5f), c, size, 0));
    EXPECT_TRUE(vosk::math::IsPointInsideRotatedRect(Vec2f(10, 11.5f), c, size, kPi / 2));
    EXPECT_FALSE(vosk::math::IsPointInsideRotatedRect(Vec2f(11.5f, 10), c, size, kPi / 2));
}

TEST(MathGeometry, Segments)
{
    // A marker value, so that a write to hit can be told from no write.
    Vec2f hit(-7, -7);
    EXPECT_TRUE(vosk::math::SegmentIntersection(Vec2f(0, 0), Vec2f(2, 0), Vec2f(1, -1), Vec2f(1, 1), hit));
    EXPECT_EQ(hit, Vec2f(1, 0));
    // A shared end point counts as an intersection.
    EXPECT_TRUE(vosk::math::SegmentIntersection(Vec2f(0, 0), Vec2f(2, 0), Vec2f(2, 0), Vec2f(3, 5), hit));
    EXPECT_EQ(hit, Vec2f(2, 0));
    hit = Vec2f(-7, -7);
    // Parallel segments give no intersection, even when they overlap on one line as here from x =
    // 1 to 2.
    EXPECT_FALSE(vosk::math::SegmentIntersection(Vec2f(0, 0), Vec2f(2, 0), Vec2f(1, 0), Vec2f(3, 0), hit));
    EXPECT_FALSE(vosk::math::SegmentIntersection(Vec2f(0, 0), Vec2f(2, 0), Vec2f(0, 1), Vec2f(2, 1), hit));
    // The lines would cross at (3, 0), but the first segment ends at x = 2.
    EXPECT_FALSE(vosk::math::SegmentIntersection(Vec2f(0, 0), Vec2f(2, 0), Vec2f(3, -1), Vec2f(3, 1), hit));
    EXPECT_EQ(hit, Vec2f(-7, -7));  // untouched on a miss

    const Vec2f lo(0, 0), hi(10, 10);
    // One end inside is enough; no side needs to be looked at for that.
    EXPECT_TRUE(vosk::math::SegmentIntersectsRect(Vec2f(5, 5), Vec2f(50, 50), lo, hi));
    EXPECT_TRUE(vosk::math::SegmentIntersectsRect(Vec2f(-5, 5), Vec2f(15, 5), lo, hi));  // through
    // The top side y = 10 counts here, unlike in IsPointInsideBox.
    EXPECT_TRUE(vosk::math::SegmentIntersectsRect(Vec2f(5, 15), Vec2f(5, 10), lo, hi));  // touches top
    EXPECT_FALSE(vosk::math::SegmentIntersectsRect(Vec2f(-5, -5), Vec2f(-1, 20), lo, hi));

    const Vec2f a(0, 0), b(10, 0);
    EXPECT_EQ(vosk::math::ClosestPointOnSegment(a, b, Vec2f(-3, 4)), a);
    EXPECT_EQ(vosk::math::ClosestPointOnSegment(a, b, Vec2f(13, 4)), b);
    EXPECT_EQ(vosk::math::ClosestPointOnSegment(a, b, Vec2f(4, -3)), Vec2f(4, 0));
    // A segment of length 0 has no direction to project on, so its one point is the answer.
    EXPECT_EQ(vosk::math::ClosestPointOnSegment(a, a, Vec2f(4, -3)), a);
    // Beyond the end the distance is taken to b: 3 * 3 + 4 * 4 = 25.
    EXPECT_FLOAT_EQ(vosk::math::PointSegmentDistanceSquared(a, b, Vec2f(13, 4)), 25.f);
    EXPECT_FLOAT_EQ(vosk::math::PointSegmentDistanceSquared(a, b, Vec2f(4, -3)), 9.f);
}

TEST(MathGeometry, PolygonHasNoClosingEdge)
{
    const std::vector<Vec2f> closed = {Vec2f(0, 0), Vec2f(10, 0), Vec2f(5, 10), Vec2f(0, 0)};
    EXPECT_TRUE(vosk::math::IsPointInsidePolygon(Vec2f(5, 3), closed));
    // At height 5 the left side runs through x = 2.5, so x = 1 is outside. Without the repeated
    // first point that side is missing, and only the right side at x = 7.5 is counted.
    EXPECT_FALSE(vosk::math::IsPointInsidePolygon(Vec2f(1, 5), closed));
    const std::vector<Vec2f> open = {Vec2f(0, 0), Vec2f(10, 0), Vec2f(5, 10)};
    EXPECT_TRUE(vosk::math::IsPointInsidePolygon(Vec2f(5, 3), open));
    EXPECT_TRUE(vosk::math::IsPointInsidePolygon(Vec2f(1, 5), open));  // the missing edge shows

    // Clockwise outline: the winding number is negative, still inside.
    const std::vector<Vec2f> clockwise = {Vec2f(0, 0), Vec2f(0, 4), Vec2f(4, 4), Vec2f(4, 0), Vec2f(0, 0)};
    EXPECT_TRUE(vosk::math::IsPointInsidePolygon(Vec2f(2, 2), clockwise));
    EXPECT_FALSE(vosk::math::IsPointInsidePolygon(Vec2f(5, 2), clockwise));

    // One point or none makes no edge, so nothing is inside, not even the point itself.
    EXPECT_FALSE(vosk::math::IsPointInsidePolygon(Vec2f(0, 0), {Vec2f(0, 0)}));
    EXPECT_FALSE(vosk::math::IsPointInsidePolygon(Vec2f(0, 0), {}));
}

TEST(MathAverager, AveragesAndStatistics)
{
    vosk::math::CAverager<int> ints;
    // With no values the average is 0 rather than a division by zero.
    EXPECT_EQ(ints.GetAverage(), 0);
    EXPECT_EQ(ints.Add(0), 0);
    EXPECT_EQ(ints.Add(10), 5);
    // The sum is divided anew, 27 / 3 = 9, so the rounding of earlier averages does not build up.
    EXPECT_EQ(ints.Add(17), 9);
    ints.Reset();
    EXPECT_EQ(ints.Add(1), 1);
    EXPECT_EQ(ints.Add(2), 1);
    ints.Reset();
    ints.Add(-3);
    EXPECT_EQ(ints.Add(-4), -3);  // toward zero, not through an unsigned count

    vosk::math::CAverager<float> floats;
    for (int i = 0; i < 30; ++i)
        floats.Add(5.f);
    EXPECT_FLOAT_EQ(floats.GetAverage(), 5.f);

    vosk::math::CStatisticsHelper<float> stats;
    stats.Add(-4.f);
    stats.Add(-1.5f);
    EXPECT_FLOAT_EQ(stats.Add(-3.f), -8.5f / 3);
    // All values are negative, so a maximum that started at 0 would never be replaced.
    EXPECT_FLOAT_EQ(stats.GetMax(), -1.5f);
    EXPECT_FLOAT_EQ(stats.GetMin(), -4.f);
    vosk::math::CAverager<float>& base = stats;
    base.Reset();  // virtual: the limits restart too
    // Empty limits stand the wrong way round, the minimum at the largest float and the maximum at
    // the lowest, so that the first value added replaces both.
    EXPECT_FLOAT_EQ(stats.GetMin(), 3.4028235e38f);
    EXPECT_FLOAT_EQ(stats.GetMax(), -3.4028235e38f);
    EXPECT_EQ(stats.GetCount(), 0u);

    vosk::math::CStatisticsHelper<int> istats;
    EXPECT_EQ(istats.GetMin(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(istats.GetMax(), -2147483647 - 1);
    for (int v : {0, 10, 17, 1})
        istats.Add(v);
    EXPECT_EQ(istats.GetMin(), 0);
    EXPECT_EQ(istats.GetMax(), 17);
    EXPECT_EQ(istats.GetAverage(), 7);
}
