/*
 * Outlines with known answers, damaged outlines and random star shapes go through
 * ZOLT_Triangulate, and the triangles that come back are judged by their geometry, not against a
 * stored list. Points are written as doubles in P, Container narrows them to the floats the
 * function takes, and the result names corners by index into that container. ExpectCovers does the
 * main judging with SignedArea and Inside, while the tests add the triangle counts. It measures
 * against the narrowed points, so rounding on the way in does not count as an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/triangulate/triangulate.h"

namespace {

struct P
{
    double x, y;
};

ZOLT_VectorContainer Container(const std::vector<P>& points)
{
    ZOLT_VectorContainer c;
    // The count is the full size even where the copy below stops at MaxPoints, so an outline above
    // the limit is not passed off as a shorter valid one.
    c.count = static_cast<int>(points.size());
    for (std::size_t i = 0; i < points.size() && i < ZOLT_VectorContainer::MaxPoints; ++i) {
        c.points[i].x = static_cast<float>(points[i].x);
        c.points[i].y = static_cast<float>(points[i].y);
    }
    return c;
}

// Shoelace formula: positive for a counter-clockwise ring, negative for a clockwise one, 0 for an
// empty one. The square (0,0), (2,0), (2,2), (0,2) gives the terms 0, 4, 4, 0, so 8 / 2 = 4.
double SignedArea(const std::vector<P>& ring)
{
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const P& a = ring[i];
        const P& b = ring[(i + 1) % ring.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Crossing-number test, the outline closed.
bool Inside(const std::vector<P>& ring, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        // Using the same > for both ends makes two edges that pass through height y at a shared
        // corner count as one crossing. It also skips horizontal edges, whose equal y values would
        // make the division below divide by zero.
        if ((ring[i].y > y) != (ring[j].y > y) &&
            x < (ring[j].x - ring[i].x) * (y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
            in = !in;
    }
    return in;
}

// Checks what every caller relies on: indices into the given points, each triangle counter-clockwise
// with a clearly positive area (also in float, as the body builder computes it), no two triangles
// sharing interior (their areas add up to the outline's), every triangle inside the outline, no
// corner in `never` used.
void ExpectCovers(const std::vector<P>& outline, const ZOLT_TriangleData& t, const std::vector<int>& never,
                  const std::string& label)
{
    SCOPED_TRACE(label);
    const ZOLT_VectorContainer c = Container(outline);
    const int n = std::min<int>(c.count, ZOLT_VectorContainer::MaxPoints);
    std::vector<P> ring;
    for (int i = 0; i < n; ++i)
        ring.push_back(P{c.points[i].x, c.points[i].y});

    double total = 0;
    ASSERT_GT(t.count, 0);
    for (int k = 0; k < t.count; ++k) {
        const ZOLT_TriangleHelper& tri = t.triangles[k];
        for (int j = 0; j < 3; ++j) {
            // Asserted rather than expected: a bad index has to end the check before it is used on
            // c.points below.
            ASSERT_GE(tri[j], 0);
            ASSERT_LT(tri[j], n);
            for (int bad : never)
                EXPECT_NE(tri[j], bad) << "triangle " << k;
        }
        const ZOLT_VectorContainer::Point &a = c.points[tri[0]], &b = c.points[tri[1]], &d = c.points[tri[2]];
        const float floatArea = ((a.x * b.y - b.x * a.y) + (b.x * d.y - d.x * b.y) + (d.x * a.y - a.x * d.y)) * 0.5f;
        EXPECT_GT(floatArea, 0.0f) << "triangle " << k;
        const double area = SignedArea({P{a.x, a.y}, P{b.x, b.y}, P{d.x, d.y}});
        // The limit is relative to the outline's area, so slivers are caught alike in outlines of
        // size 0.01 and of size 100.
        EXPECT_GT(area, 1e-7 * std::fabs(SignedArea(ring))) << "triangle " << k;
        total += area;
        // The centroid alone would miss a triangle that pokes out over an edge; the sum of areas
        // below is the second half of that check.
        EXPECT_TRUE(Inside(ring, (a.x + b.x + d.x) / 3.0, (a.y + b.y + d.y) / 3.0)) << "triangle " << k;
    }
    // A clockwise outline has a negative area while its triangles are still counter-clockwise,
    // hence the absolute value.
    const double expected = std::fabs(SignedArea(ring));
    EXPECT_NEAR(total, expected, 1e-4 * expected);
}

std::vector<P> Reversed(std::vector<P> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

std::vector<P> RegularPolygon(int n, double radius, double cx, double cy)
{
    std::vector<P> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        v.push_back(P{cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return v;
}

// A wide band wound around the origin 1.5 times: inner and outer arcs joined at both ends.
std::vector<P> Spiral()
{
    std::vector<P> outer, inner;
    // 31 points on each arc make 62 corners and so 60 triangles. One full turn moves the band out
    // by 0.35 * 2 pi, about 2.2, well over its width of 0.3, so the windings never touch.
    const int steps = 30;
    for (int i = 0; i <= steps; ++i) {
        const double a = 3 * M_PI * i / steps;
        const double r = 1.0 + 0.35 * a;
        outer.push_back(P{(r + 0.3) * std::cos(a), (r + 0.3) * std::sin(a)});
        inner.push_back(P{r * std::cos(a), r * std::sin(a)});
    }
    std::vector<P> v(outer.begin(), outer.end());
    for (int i = steps; i >= 0; --i)
        v.push_back(inner[i]);
    return v;
}

// A bar with `teeth` narrow teeth hanging below it.
std::vector<P> Comb(int teeth)
{
    // With 15 teeth this comes to 63 points, just inside the limit of 64. One (0,2) remains after
    // the erase and lies on the straight line from (0,0) to (0,5), which is why the test leaves
    // the comb's triangle count open.
    std::vector<P> v{{0, 0}, {0, 2}};
    for (int k = 0; k < teeth; ++k) {
        const double x = 1.0 * k;
        v.push_back(P{x + 0.0, 2});
        v.push_back(P{x + 0.0, 5});
        v.push_back(P{x + 0.4, 5});
        v.push_back(P{x + 0.4, 2});
    }
    v.push_back(P{1.0 * teeth, 2});
    v.push_back(P{1.0 * teeth, 0});
    // The bar's left edge meets the first tooth's left edge in one line: drop the doubled corner.
    v.erase(v.begin() + 1);
    return v;
}

TEST(Triangulate, OutlinesAreCovered)
{
    const std::vector<P> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const std::vector<P> arrow{{0, 0}, {4, 2}, {0, 4}, {1, 2}};
    const std::vector<P> ell{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::vector<P> closed = ell;
    closed.push_back(ell[0]);
    // Products of these coordinates are about two million, where neighbouring floats lie 0.125
    // apart, so the float area in ExpectCovers has to survive real rounding.
    const std::vector<P> far{{1000.25, -2000.5}, {1003.25, -2000.5}, {1003.25, -1999.5}, {1000.25, -1998.5}};

    struct Case
    {
        const char* label;
        std::vector<P> outline;
        int triangles;  // 0: any count up to corners - 2 (corners that turn straight go)
    } cases[] = {
        {"convex square", square, 2},
        {"convex square, clockwise", Reversed(square), 2},
        {"concave arrow", arrow, 2},
        {"concave arrow, clockwise", Reversed(arrow), 2},
        {"concave L", ell, 4},
        {"closing point repeated", closed, 4},
        {"closing point repeated, clockwise", Reversed(closed), 4},
        {"far from the origin", far, 2},
        {"spiral", Spiral(), 60},
        {"spiral, clockwise", Reversed(Spiral()), 60},
        {"comb of 15 teeth", Comb(15), 0},
        {"64 points", RegularPolygon(64, 5.0, 3.0, -2.0), 62},
        {"64 points, clockwise", Reversed(RegularPolygon(64, 5.0, 3.0, -2.0)), 62},
    };
    for (const Case& c : cases) {
        // A longer outline would be cut by Container and refused for its count, which would look
        // like a fault in the triangulation.
        ASSERT_LE(c.outline.size(), 64u) << c.label;
        const ZOLT_TriangleData t = ZOLT_Triangulate(Container(c.outline));
        ExpectCovers(c.outline, t, {}, c.label);
        if (c.triangles > 0)
            EXPECT_EQ(t.count, c.triangles) << c.label;
        else
            EXPECT_LE(t.count, static_cast<int>(c.outline.size()) - 2) << c.label;
    }
}

TEST(Triangulate, StraightAndRepeatedCornersAreNeverUsed)
{
    // A square with points along its edges, a repeated neighbour and a closing repeat.
    const std::vector<P> outline{{0, 0}, {1, 0}, {2, 0},  {2, 0}, {4, 0}, {4, 1}, {4, 4},
                                 {2, 4}, {0, 4}, {0, 3},  {0, 1}, {0, 0}};
    for (bool clockwise : {false, true}) {
        const std::vector<P> v = clockwise ? Reversed(outline) : outline;
        const ZOLT_TriangleData t = ZOLT_Triangulate(Container(v));
        EXPECT_EQ(t.count, 2);
        // Only the four real corners may appear (first occurrences).
        std::vector<int> straight;
        for (int i = 0; i < static_cast<int>(v.size()); ++i) {
            // The closing repeat of (0,0) passes this test as well, so it is added to the
            // forbidden list by hand after the loop. It is the last point in both directions,
            // because the outline starts and ends with (0,0).
            const bool corner = (v[i].x == 0 || v[i].x == 4) && (v[i].y == 0 || v[i].y == 4);
            if (!corner)
                straight.push_back(i);
        }
        straight.push_back(static_cast<int>(v.size()) - 1);  // the repeat of the first point
        ExpectCovers(v, t, straight, clockwise ? "clockwise" : "counter-clockwise");
    }
}

TEST(Triangulate, RefusedOutlinesGiveNoTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* label;
        std::vector<P> outline;
    } cases[] = {
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
        {"figure eight", {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1.5, 2}, {1.5, -1}, {0, -1}}},
        {"pinched: a corner touches another", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}},
        {"corner on an edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"line folded back", {{0, 0}, {3, 0}, {1, 0}}},
        {"all one point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"two points", {{0, 0}, {1, 0}}},
        {"two points and their repeat", {{0, 0}, {1, 0}, {0, 0}}},
        {"nothing", {}},
        {"two finite points", {{0, 0}, {nan, 1}, {1, 0}, {0, nan}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZOLT_Triangulate(Container(c.outline)).count, 0) << c.label;

    // These three points form a valid triangle, so the count alone can be the reason for the
    // refusal.
    ZOLT_VectorContainer bad = Container({{0, 0}, {1, 0}, {0, 1}});
    bad.count = 65;
    EXPECT_EQ(ZOLT_Triangulate(bad).count, 0) << "count above 64";
    bad.count = -1;
    EXPECT_EQ(ZOLT_Triangulate(bad).count, 0) << "negative count";
}

TEST(Triangulate, NonFinitePointsAreLeftOut)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<P> v{{0, 0}, {nan, 0}, {2, 0}, {2, 2}, {inf, 3}, {0, 2}};
    const ZOLT_TriangleData t = ZOLT_Triangulate(Container(v));
    ASSERT_EQ(t.count, 2);
    std::vector<P> finite{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    double total = 0;
    for (int k = 0; k < t.count; ++k) {
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(t.triangles[k][j] != 1 && t.triangles[k][j] != 4);
        // The indices refer to the list as given, with the non-finite points still in it. Indices
        // renumbered after dropping those points would pick the wrong corners here.
        const P a = v[t.triangles[k][0]], b = v[t.triangles[k][1]], c = v[t.triangles[k][2]];
        total += SignedArea({a, b, c});
    }
    EXPECT_DOUBLE_EQ(total, 4.0);
}

// Random star-shaped outlines (every corner seen from the centre, so always simple) of 3 to 64
// corners, both orientations, at several sizes and places.
TEST(Triangulate, RandomStarShapedOutlines)
{
    // The fixed seed repeats the same outlines on each run with the same standard library, so a
    // failing round can be reproduced from its label.
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 400; ++round) {
        // unit stays below 1, so the product is cut to 0 .. 61 and n runs from 3 to 64.
        const int n = 3 + static_cast<int>(unit(random) * 62);
        const double scale = std::pow(10.0, unit(random) * 4 - 2);  // 0.01 .. 100
        const double cx = (unit(random) - 0.5) * 4 * scale, cy = (unit(random) - 0.5) * 4 * scale;
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(unit(random) * 2 * M_PI);
        std::sort(angles.begin(), angles.end());
        // Corners need a turn below half a circle between neighbours to stay star-shaped.
        bool gaps = false;
        for (int i = 0; i < n; ++i) {
            // The last corner's neighbour is the first one a full turn later. Angles 0.1, 0.5 and
            // 0.9 leave a gap of 0.1 + 6.28 - 0.9 = 5.48 there, above the limit of about 2.83, so
            // that round is skipped.
            const double next = i + 1 < n ? angles[i + 1] : angles[0] + 2 * M_PI;
            gaps = gaps || next - angles[i] >= M_PI * 0.9;
        }
        if (gaps)
            continue;
        std::vector<P> v;
        for (double a : angles) {
            // The radius stays at or above a fifth of the scale, which keeps corners away from the
            // centre.
            const double r = scale * (0.2 + 0.8 * unit(random));
            v.push_back(P{cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        if (round % 2)
            v = Reversed(v);
        const ZOLT_TriangleData t = ZOLT_Triangulate(Container(v));
        ExpectCovers(v, t, {}, "round " + std::to_string(round) + ", " + std::to_string(n) + " corners");
        EXPECT_LE(t.count, n - 2);
        // An ASSERT inside ExpectCovers leaves that helper only, so the loop has to stop itself at
        // the first bad round.
        if (HasFailure())
            return;
    }
}

}  // namespace
