// Built-in tests of the math helpers: running averages and statistics, vectors, scalar
// helpers, Swap and the point-in-polygon test.
#include <vector>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/math/averager.h"
#include "vosk/utils/math/geometry.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {
namespace test {

typedef math::CVector2<float> CVector2f;

// Add returns the average with the new value already counted: 0, then 10 / 2 = 5, then 27 / 3 = 9.
int CAveragerTest()
{
    math::CAverager<int> integers;
    VOSK_TEST_CHECK(integers.Add(0) == 0);
    VOSK_TEST_CHECK(integers.Add(10) == 5);
    VOSK_TEST_CHECK(integers.Add(17) == 9);  // 27 / 3

    math::CAverager<float> floats;
    // Whole numbers this small are exact in float, so == can be used without a tolerance.
    for (int i = 0; i < 30; ++i)
        VOSK_TEST_CHECK(floats.Add(5.0f) == 5.0f);
    VOSK_TEST_CHECK(floats.GetCount() == 30u);
    return 0;
}

int CStatisticsHelperTest()
{
    math::CStatisticsHelper<int> integers;
    integers.Add(0);
    integers.Add(10);
    integers.Add(17);
    // Here too Add returns the new average. The last value, 1, lies between the extremes and so
    // must leave 0 and 17 in place.
    VOSK_TEST_CHECK(integers.Add(1) == 7);  // 28 / 4
    VOSK_TEST_CHECK(integers.GetMin() == 0 && integers.GetMax() == 17);

    math::CStatisticsHelper<float> floats;
    for (int i = 0; i < 30; ++i)
        floats.Add(5.0f);
    VOSK_TEST_CHECK(floats.GetAverage() == 5.0f && floats.GetMin() == 5.0f && floats.GetMax() == 5.0f);
    return 0;
}

int CVector2Test()
{
    const CVector2f v(3.0f, 4.0f);
    // 9 + 16 = 25 has the exact root 5, so == holds here. The normalized parts 0.6 and 0.8 have no
    // exact float form and need the tolerant comparison.
    VOSK_TEST_CHECK(v.Length() == 5.0f);
    VOSK_TEST_CHECK(math::VectorsAlmostEqual(v.GetNormalized(), CVector2f(0.6f, 0.8f)));
    // A default vector has to come back equal to itself. A NaN from dividing by a zero length
    // would fail this check, since NaN equals nothing.
    VOSK_TEST_CHECK(CVector2f().GetNormalized() == CVector2f());
    VOSK_TEST_CHECK(2.0f * v == CVector2f(6.0f, 8.0f));

    CVector2f p(2.0f, 1.0f);
    // The angle is in radians. Seen from the centre (1, 1) the point lies at (1, 0); a positive
    // quarter turn takes that to (0, 1), which is (1, 2) once the centre is added back.
    p.RotateAround(CVector2f(1.0f, 1.0f), 1.5707963267948966);  // a quarter turn
    VOSK_TEST_CHECK(math::VectorsAlmostEqual(p, CVector2f(1.0f, 2.0f)));
    return 0;
}

int CMathUtilsTest()
{
    VOSK_TEST_CHECK(math::Clamp<float>(5.0f, 0.0f, 1.0f) == 1.0f);
    VOSK_TEST_CHECK(math::Clamp<float>(-5.0f, 0.0f, 1.0f) == 0.0f);
    VOSK_TEST_CHECK(math::Clamp<float>(0.5f, 0.0f, 1.0f) == 0.5f);
    // Both argument orders are tried, so a Max that returned a fixed side would fail.
    VOSK_TEST_CHECK(math::Max(1.0f, 2.0f) == 2.0f && math::Max(2.0f, 1.0f) == 2.0f);
    VOSK_TEST_CHECK(math::Square(-3.0f) == 9.0f);
    return 0;
}

int CMathFunctionsTest()
{
    int a = 1;
    int b = 0;
    math::Swap<int>(a, b);
    VOSK_TEST_CHECK(a == 0 && b == 1);

    CVector2f up(0.0f, 2.0f);
    CVector2f down(0.0f, -2.0f);
    math::Swap<CVector2f>(up, down);
    VOSK_TEST_CHECK(up == CVector2f(0.0f, -2.0f) && down == CVector2f(0.0f, 2.0f));
    return 0;
}

// Each point is tried against a convex and a concave outline. Only inNotch gets different answers,
// which shows that the real edges count and not just the bounding box, which both shapes share.
int IsPointInsidePolygonTest()
{
    // The corners run counter-clockwise and the first is not repeated at the end; the edge from
    // the last corner back to the first is implied.
    const std::vector<CVector2f> square = {
        CVector2f(-2.0f, -2.0f), CVector2f(2.0f, -2.0f), CVector2f(2.0f, 2.0f), CVector2f(-2.0f, 2.0f)};
    // the same square with a notch from the bottom edge up to the origin
    const std::vector<CVector2f> notched = {CVector2f(-2.0f, -2.0f), CVector2f(0.0f, 0.0f),
                                            CVector2f(2.0f, -2.0f), CVector2f(2.0f, 2.0f),
                                            CVector2f(-2.0f, 2.0f)};

    const CVector2f above(0.0f, 1.0f);   // inside both
    // At y = -1 the notch spans x from -1 to 1, so this point sits in the middle of the gap.
    const CVector2f inNotch(0.0f, -1.0f);  // inside the square, in the notch
    // This point is level with the tip of the notch at (0, 0), so a horizontal line through it
    // meets a corner of the notched shape.
    const CVector2f right(3.0f, 0.0f);   // outside both
    VOSK_TEST_CHECK(math::IsPointInsidePolygon(above, square) && math::IsPointInsidePolygon(above, notched));
    VOSK_TEST_CHECK(math::IsPointInsidePolygon(inNotch, square) && !math::IsPointInsidePolygon(inNotch, notched));
    VOSK_TEST_CHECK(!math::IsPointInsidePolygon(right, square) && !math::IsPointInsidePolygon(right, notched));
    return 0;
}

}  // namespace test
}  // namespace vosk
