// Point lists as text: written exactly as an output stream writes floats by default, over a
// table of awkward values and random bit patterns, and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/utils/pointlisttext.h"

namespace {

using pindle::Vec2f;

std::string StreamText(const std::vector<Vec2f>& points)
{
    std::ostringstream out;
    for (const Vec2f& point : points)
        out << point.x << ',' << point.y << ';';
    return out.str();
}

float FromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<float> AwkwardFloats()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,       -0.0f,       1.0f,        -1.0f,      0.5f,        0.1f,
                                 1.0f / 3.0f, 2.0f / 3.0f, 999999.5f,   1e6f,       1e-5f,       1e-4f,
                                 123456.5f,  1234567.0f,  0.000123457f, 9.999995f, 99999.95f,   3.4028235e38f,
                                 1.1754944e-38f, 1e-45f,  -2.5e-7f,    16777216.0f, 260.961f,   -0.0001f,
                                 inf,        -inf,        std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN()};
    // Every power of ten and its neighbours, where rounding to six digits carries over.
    for (int e = -38; e <= 38; ++e) {
        const float p = std::pow(10.0f, static_cast<float>(e));
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0f));
        values.push_back(std::nextafter(p, inf));
        values.push_back(p * 9.999995f);
    }
    return values;
}

TEST(PointListText, WritesWhatTheStreamWrites)
{
    std::vector<float> values = AwkwardFloats();
    std::uint32_t seed = 2463534242u;
    for (int i = 0; i < 20000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        values.push_back(FromBits(seed));
        // Plain drawing coordinates too: a few hundred, with fractions.
        values.push_back(static_cast<float>(seed % 200000u) / 137.0f - 500.0f);
    }
    std::vector<Vec2f> points;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        points.emplace_back(values[i], values[i + 1]);
    for (const Vec2f& point : points)
        ASSERT_EQ(pindle::PointText(point), StreamText({point})) << point.x << " " << point.y;
    EXPECT_EQ(pindle::PointListText(points), StreamText(points));
    EXPECT_EQ(pindle::PointListText({}), "");
}

TEST(PointListText, ReadsBackWhatItWrites)
{
    const std::vector<Vec2f> points = {{256.0f, 56.0f}, {260.961f, 68.568f}, {-1.5f, 1e-7f}, {1e20f, -3.0f}};
    std::vector<Vec2f> back;
    pindle::AppendPointListText(pindle::PointListText(points), back, Vec2f(1.0f, 0.0f));
    ASSERT_EQ(back.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Six digits: what the text keeps, moved by the offset.
        EXPECT_NEAR(back[i].x, points[i].x + 1.0f, std::fabs(points[i].x) * 1e-5f + 1e-6f);
        EXPECT_NEAR(back[i].y, points[i].y, std::fabs(points[i].y) * 1e-5f + 1e-12f);
    }
    // Pieces that are no pair of finite numbers are skipped.
    back.clear();
    pindle::AppendPointListText("1,2;x,3;4;inf,5; 6 , 7 ;;8,9,10;", back);
    EXPECT_EQ(back, (std::vector<Vec2f>{{1.0f, 2.0f}, {6.0f, 7.0f}, {8.0f, 9.0f}}));
}

}  // namespace
