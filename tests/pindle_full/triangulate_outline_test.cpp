/*
 * Checks the triangulation of outlines around its limit of 64 points, on regular rings and on one
 * polygon read from a recorded stroke. Each case pairs the outline handed in with the one its
 * triangles should cover. The test then compares triangle count, index range, winding and summed
 * area, so a gap, an overlap or a flipped triangle shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/stroke_test_support.h"
#include "pindle_full/triangulateoutline.h"

using Vec2f = vosk::math::CVector2<float>;

namespace {

using stroketest::Ring;
using stroketest::TwiceArea;

std::vector<Vec2f> Closed(std::vector<Vec2f> v)
{
    v.push_back(v.front());
    return v;
}

// The analysed polygon stroke's outline, closed as the body builder closes it.
std::vector<Vec2f> DrawnOutline()
{
    pindle::CStrokeInput stroke;
    EXPECT_TRUE(stroketest::ReadMousePathFile(std::string(PINDLE_TEST_DATA_DIR) + "/strokes/polygon.xml", stroke));
    const pindle::CStrokeShape shape = pindle::AnalyseStroke(stroke);
    EXPECT_EQ(shape.kind, pindle::STROKE_POLYGON);
    return Closed(shape.points);
}

TEST(TriangulateOutline, FirstSixtyFourPointsAreTriangulated)
{
    // The first 64 of 65 corners form a polygon of their own, closed by a straight edge that skips
    // the last corner.
    const std::vector<Vec2f> ring65 = Ring(65, 3.0f);
    const std::vector<Vec2f> first64(ring65.begin(), ring65.begin() + 64);
    struct Case
    {
        const char* label;
        std::vector<Vec2f> outline;
        std::vector<Vec2f> covered;  // the outline the triangles cover
        // 0 leaves the count open for the drawn polygon; the rings expect corners minus two, such
        // as 64 - 2 = 62.
        int triangles;
    } cases[] = {
        {"drawn polygon", DrawnOutline(), DrawnOutline(), 0},
        {"63 corners and the closing point", Closed(Ring(63, 3.0f)), Ring(63, 3.0f), 61},
        {"64 corners and the closing point", Closed(Ring(64, 3.0f)), Ring(64, 3.0f), 62},
        {"65 corners: the first 64", ring65, first64, 62},
        {"65 corners and the closing point: the first 64", Closed(ring65), first64, 62},
    };
    for (const Case& c : cases) {
        const ZOLT_TriangleData t = pindle::TriangulateOutline(c.outline);
        ASSERT_GT(t.count, 0) << c.label;
        if (c.triangles > 0) {
            EXPECT_EQ(t.count, c.triangles) << c.label;
        }
        double total = 0;
        for (int k = 0; k < t.count; ++k) {
            std::vector<Vec2f> tri;
            for (int j = 0; j < 3; ++j) {
                ASSERT_GE(t.triangles[k][j], 0) << c.label;
                ASSERT_LT(t.triangles[k][j], 64) << c.label;
                tri.push_back(c.outline[static_cast<std::size_t>(t.triangles[k][j])]);
            }
            EXPECT_GT(TwiceArea(tri), 0) << c.label << " triangle " << k;
            total += TwiceArea(tri);
        }
        // The covered outline may wind either way, so its size is compared, within 0.01 percent.
        const double expected = std::fabs(TwiceArea(c.covered));
        EXPECT_NEAR(total, expected, 1e-4 * expected) << c.label;
    }
}

}  // namespace
