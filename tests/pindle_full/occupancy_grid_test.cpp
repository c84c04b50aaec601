#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pindle_full/coccupancygrid.h"

using pindle::COccupancyGrid;
using Vec2f = vosk::math::CVector2<float>;

namespace {

// The filled cells as rows of '#' and '.'.
std::string Picture(const COccupancyGrid& grid)
{
    std::string text;
    for (int y = 0; y < grid.GetHeight(); ++y) {
        for (int x = 0; x < grid.GetWidth(); ++x)
            text += grid.IsSet(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

COccupancyGrid Full(int w, int h)
{
    COccupancyGrid grid(w, h);
    for (int y = 0; y < h; ++y)
        grid.HorizontalSpan(0, w, y, true);  // the last column is excluded by the span
    for (int y = 0; y < h; ++y)
        grid.SetCell(w - 1, y, 1);
    return grid;
}

TEST(OccupancyGrid, Spans)
{
    struct Case
    {
        const char* label;
        bool filledBefore;  // the row is filled before the span
        int x1, x2, y;
        bool draw;
        int result;
        const char* row;  // row 1 afterwards (10 columns)
    } cases[] = {
        {"3 to 7 draws 3..6", false, 3, 7, 1, true, 4, "...####..."},
        {"3 to 7 draws 3..6 over filled cells", true, 3, 7, 1, true, 4, "##########"},
        {"7 to 3 is swapped", false, 7, 3, 1, true, 4, "...####..."},
        {"3 to 7 counts nothing on an empty row", false, 3, 7, 1, false, 0, ".........."},
        {"3 to 7 counts the four filled cells", true, 3, 7, 1, false, 4, "##########"},
        {"x1 = x2 on an empty cell", false, 5, 5, 1, true, 0, ".........."},
        {"x1 = x2 on a filled cell, draw", true, 5, 5, 1, true, 1, "##########"},
        {"x1 = x2 on a filled cell, count", true, 5, 5, 1, false, 1, "##########"},
        {"left of the grid falls on column 0", true, -9, -2, 1, false, 1, "##########"},
        {"right of the grid falls on column 9", true, 12, 30, 1, false, 1, "##########"},
        {"clamped into 0..9: 0 to 9 counts nine", true, -5, 40, 1, false, 9, "##########"},
        {"below the grid falls on the last row", false, 2, 4, 40, true, 2, ".........."},
        {"above the grid falls on row 0", false, 2, 4, -3, true, 2, ".........."},
    };
    for (const Case& c : cases) {
        COccupancyGrid grid(10, 4);
        if (c.filledBefore)
            for (int x = 0; x < 10; ++x)
                grid.SetCell(x, 1, 1);
        EXPECT_EQ(grid.HorizontalSpan(c.x1, c.x2, c.y, c.draw), c.result) << c.label;
        std::string row;
        for (int x = 0; x < 10; ++x)
            row += grid.IsSet(x, 1) ? '#' : '.';
        EXPECT_EQ(row, c.row) << c.label;
    }

    // Off-grid rows land on the border rows.
    COccupancyGrid grid(10, 4);
    grid.HorizontalSpan(2, 4, 40, true);
    grid.HorizontalSpan(6, 8, -3, true);
    EXPECT_EQ(Picture(grid), "......##..\n..........\n..........\n..##......\n");
}

// Counting reads a bit mirror: spans crossing word boundaries of a wide grid count exactly.
TEST(OccupancyGrid, CountsAcrossWideRows)
{
    COccupancyGrid grid(201, 2);
    for (int x = 0; x < 201; x += 3)
        grid.SetCell(x, 0, 1);
    grid.HorizontalSpan(60, 140, 1, true);
    for (int x1 : {0, 1, 63, 64, 65, 127, 128, 190}) {
        for (int x2 : {x1 + 1, 64, 128, 129, 200}) {
            if (x2 <= x1)
                continue;
            int expected0 = 0;
            int expected1 = 0;
            for (int x = x1; x < x2; ++x) {
                expected0 += x % 3 == 0 ? 1 : 0;
                expected1 += (x >= 60 && x < 140) ? 1 : 0;
            }
            EXPECT_EQ(grid.HorizontalSpan(x1, x2, 0, false), expected0) << x1 << ".." << x2;
            EXPECT_EQ(grid.HorizontalSpan(x1, x2, 1, false), expected1) << x1 << ".." << x2;
        }
    }
    grid.SetCell(99, 1, 0);
    EXPECT_EQ(grid.HorizontalSpan(0, 200, 1, false), 79);
}

TEST(OccupancyGrid, Circles)
{
    // Radius 3 at (5, 5): rows 8 and 2 are single cells, rows 4..6 six cells, 3 and 7 four.
    COccupancyGrid full = Full(10, 10);
    EXPECT_EQ(full.FilledCircle(5, 5, 3, false), 1 + 1 + 6 + 6 + 6 + 4 + 4);

    COccupancyGrid grid(10, 10);
    EXPECT_EQ(grid.FilledCircle(5, 5, 3, true), 6 + 6 + 6 + 4 + 4);  // single cells draw nothing
    EXPECT_EQ(Picture(grid),
              "..........\n"
              "..........\n"
              "..........\n"
              "...####...\n"
              "..######..\n"
              "..######..\n"
              "..######..\n"
              "...####...\n"
              "..........\n"
              "..........\n");
    EXPECT_EQ(grid.FilledCircle(5, 5, 3, false), 26);

    // Radius 0 counts only the centre cell; a negative radius counts nothing.
    EXPECT_EQ(grid.FilledCircle(4, 5, 0, false), 1);
    EXPECT_EQ(grid.FilledCircle(4, 5, 0, true), 1);
    EXPECT_EQ(grid.FilledCircle(0, 0, 0, false), 0);
    EXPECT_EQ(full.FilledCircle(4, 5, -1, false), 0);

    // Entirely left of the grid: each of the seven spans falls on one cell of column 0.
    COccupancyGrid border(10, 10);
    for (int y = 0; y < 10; ++y)
        border.SetCell(0, y, 1);
    EXPECT_EQ(border.FilledCircle(-20, 5, 3, false), 7);
    // Reaching over the top-left corner: rows -1 and 1 and row 0 of radius 1 all land on
    // row 0 or row 1 at column 0 or 1.
    EXPECT_EQ(Full(5, 5).FilledCircle(0, 0, 1, false), 3);
}

TEST(OccupancyGrid, Polygons)
{
    // A square from (2, 2) to (6, 6): columns 2..5 of rows 2..6 (the last row takes the edges
    // that end there).
    const std::int16_t xs[] = {2, 6, 6, 2};
    const std::int16_t ys[] = {2, 2, 6, 6};
    COccupancyGrid grid(10, 9);
    EXPECT_EQ(grid.FilledPolygon(xs, ys, 4, true), 20);
    EXPECT_EQ(Picture(grid),
              "..........\n"
              "..........\n"
              "..####....\n"
              "..####....\n"
              "..####....\n"
              "..####....\n"
              "..####....\n"
              "..........\n"
              "..........\n");
    EXPECT_EQ(grid.FilledPolygon(xs, ys, 4, false), 20);

    // Count mode changes nothing and counts only filled cells: a larger square counts the 20.
    const std::int16_t bx[] = {0, 9, 9, 0};
    const std::int16_t by[] = {0, 0, 8, 8};
    EXPECT_EQ(grid.FilledPolygon(bx, by, 4, false), 20);
    EXPECT_EQ(grid.FilledPolygon(by, bx, 4, false), 20);

    // A triangle: rows 0..4, crossings rounded to the nearest column.
    const std::int16_t tx[] = {0, 8, 0};
    const std::int16_t ty[] = {0, 4, 4};
    COccupancyGrid triangle(10, 5);
    EXPECT_EQ(triangle.FilledPolygon(tx, ty, 3, true), 0 + 2 + 4 + 6 + 8);
    EXPECT_EQ(Picture(triangle),
              "..........\n"
              "##........\n"
              "####......\n"
              "######....\n"
              "########..\n");

    // Fewer than 3 vertices: -1, nothing touched.
    COccupancyGrid empty(10, 9);
    EXPECT_EQ(empty.FilledPolygon(xs, ys, 2, true), -1);
    EXPECT_EQ(empty.FilledPolygon(xs, ys, 0, false), -1);
    EXPECT_EQ(Picture(empty), Picture(COccupancyGrid(10, 9)));

    // Rows above the grid fall on row 0: a square over rows -3..-1 counts row 0 three times.
    COccupancyGrid top(10, 3);
    top.HorizontalSpan(0, 9, 0, true);
    const std::int16_t qx[] = {1, 4, 4, 1};
    const std::int16_t qy[] = {-3, -3, -1, -1};
    EXPECT_EQ(top.FilledPolygon(qx, qy, 4, false), 3 * 3);
}

// The scan-line fill done plainly: every edge looked at on every row, the crossings divided
// out and sorted, spans on a byte array.
struct CPlainGrid
{
    int w, h;
    std::vector<std::uint8_t> cells;

    int Span(int x1, int x2, int y, bool draw)
    {
        x1 = std::min(std::max(x1, 0), w - 1);
        x2 = std::min(std::max(x2, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        if (x2 < x1)
            std::swap(x1, x2);
        int result = draw ? x2 - x1 : 0;
        if (x1 == x2 && cells[y * w + x1])
            ++result;
        for (int x = x1; x < x2; ++x) {
            if (draw)
                cells[y * w + x] = 1;
            else
                result += cells[y * w + x];
        }
        return result;
    }

    int Polygon(const std::vector<std::int16_t>& xs, const std::vector<std::int16_t>& ys, bool draw)
    {
        const int n = static_cast<int>(xs.size());
        const int minY = *std::min_element(ys.begin(), ys.end());
        const int maxY = *std::max_element(ys.begin(), ys.end());
        int total = 0;
        for (int yy = minY; yy <= maxY; ++yy) {
            std::vector<long long> crossings;
            for (int k = 0; k < n; ++k) {
                int y1 = ys[k == 0 ? n - 1 : k - 1], y2 = ys[k], x1 = xs[k == 0 ? n - 1 : k - 1], x2 = xs[k];
                if (y1 == y2)
                    continue;
                if (y1 > y2) {
                    std::swap(y1, y2);
                    std::swap(x1, x2);
                }
                if ((y1 <= yy && yy < y2) || (yy == maxY && y1 < yy && yy <= y2))
                    crossings.push_back(x1 * 65536LL + ((yy - y1) * 65536LL / (y2 - y1)) * (x2 - x1));
            }
            std::sort(crossings.begin(), crossings.end());
            auto round = [](long long c) { return static_cast<int>((c >> 16) + ((c >> 15) & 1)); };
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                total += Span(round(crossings[k] + 1), round(crossings[k + 1] - 1), yy, draw);
        }
        return total;
    }
};

// Random outlines of 3 to 40 corners, convex, star-like and crossing themselves, partly off
// the grid, drawn and counted: every return value and every cell as the plain fill gives them.
TEST(OccupancyGrid, PolygonsFillAsThePlainScanLineDoes)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> coordinate(-40, 240);
    for (int round = 0; round < 300; ++round) {
        const int n = 3 + static_cast<int>(random() % 38);
        std::vector<std::int16_t> xs, ys;
        const int cx = coordinate(random), cy = coordinate(random);
        for (int k = 0; k < n; ++k) {
            if (round % 3 == 0) {  // anywhere: crossing itself
                xs.push_back(static_cast<std::int16_t>(coordinate(random)));
                ys.push_back(static_cast<std::int16_t>(coordinate(random)));
            } else {  // around a centre, a box on every third round
                const double a = 6.2831853 * k / n;
                const double r = round % 3 == 1 ? 20 + static_cast<int>(random() % 120) : 90;
                xs.push_back(static_cast<std::int16_t>(cx + r * std::cos(a)));
                ys.push_back(static_cast<std::int16_t>(cy + r * std::sin(a)));
            }
        }
        COccupancyGrid grid(201, 150);
        CPlainGrid plain{201, 150, std::vector<std::uint8_t>(201 * 150, 0)};
        // Some filled cells first, then the outline drawn, then another counted.
        for (int k = 0; k < 400; ++k) {
            const int x = static_cast<int>(random() % 201), y = static_cast<int>(random() % 150);
            grid.SetCell(x, y, 1);
            plain.cells[y * 201 + x] = 1;
        }
        ASSERT_EQ(grid.FilledPolygon(xs.data(), ys.data(), n, true), plain.Polygon(xs, ys, true)) << round;
        std::reverse(xs.begin(), xs.end());
        std::rotate(ys.begin(), ys.begin() + 1, ys.end());
        ASSERT_EQ(grid.FilledPolygon(xs.data(), ys.data(), n, false), plain.Polygon(xs, ys, false)) << round;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 201; ++x)
                ASSERT_EQ(grid.IsSet(x, y), plain.cells[y * 201 + x] != 0) << round << ": " << x << ", " << y;
    }

    // Drawn strokes: 64 corners around a lobed blob, many short edges and rows where up to six
    // edges cross; drawn, then counted again and against a thinner box turned across it.
    for (int round = 0; round < 40; ++round) {
        std::vector<std::int16_t> xs, ys;
        const double lobes = 2 + round % 4, turn = 0.1 * round;
        for (int k = 0; k < 64; ++k) {
            const double a = 6.2831853 * k / 64;
            const double r = 55 + 30 * std::sin(lobes * a + turn) + static_cast<int>(random() % 9) - 4;
            xs.push_back(static_cast<std::int16_t>(100 + r * std::cos(a)));
            ys.push_back(static_cast<std::int16_t>(75 + r * std::sin(a)));
        }
        COccupancyGrid grid(201, 150);
        CPlainGrid plain{201, 150, std::vector<std::uint8_t>(201 * 150, 0)};
        ASSERT_EQ(grid.FilledPolygon(xs.data(), ys.data(), 64, true), plain.Polygon(xs, ys, true)) << round;
        ASSERT_EQ(grid.FilledPolygon(xs.data(), ys.data(), 64, false), plain.Polygon(xs, ys, false)) << round;
        const std::vector<std::int16_t> bx{10, 180, 190, 20}, by{static_cast<std::int16_t>(20 + round), 130, 120, 10};
        ASSERT_EQ(grid.FilledPolygon(bx.data(), by.data(), 4, false), plain.Polygon(bx, by, false)) << round;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 201; ++x)
                ASSERT_EQ(grid.IsSet(x, y), plain.cells[y * 201 + x] != 0) << round << ": " << x << ", " << y;
    }
}

// Counts on grids whose filled cells lie in a band of rows (touching the top or bottom row on
// some rounds, none at all on others), by outlines that reach past the grid on every side
// (some with upright sides): every count as the plain fill gives it, rows off the grid
// included; then an upright box drawn across the grid's edge.
TEST(OccupancyGrid, CountsRowsOffTheGridAndEmptyRows)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-120, 320);
    for (int round = 0; round < 200; ++round) {
        COccupancyGrid grid(201, 150);
        CPlainGrid plain{201, 150, std::vector<std::uint8_t>(201 * 150, 0)};
        const int top = round % 4 == 0 ? 0 : static_cast<int>(random() % 150);
        const int bottom = round % 5 == 0 ? 149 : top + static_cast<int>(random() % (150 - top));
        const int cells = round % 7 == 0 ? 0 : 1 + static_cast<int>(random() % 300);
        for (int k = 0; k < cells; ++k) {
            const int x = static_cast<int>(random() % 201);
            const int y = top + static_cast<int>(random() % (bottom - top + 1));
            grid.SetCell(x, y, 1);
            plain.cells[y * 201 + x] = 1;
        }
        for (int shape = 0; shape < 6; ++shape) {
            const int n = shape < 2 ? 4 : 3 + static_cast<int>(random() % 12);
            std::vector<std::int16_t> xs, ys;
            for (int k = 0; k < n; ++k) {
                xs.push_back(static_cast<std::int16_t>(coordinate(random)));
                ys.push_back(static_cast<std::int16_t>(coordinate(random)));
            }
            if (shape == 1) {  // upright sides, now and then one column wide
                xs[1] = xs[0];
                xs[3] = xs[2] = round % 3 == 0 ? xs[0] : xs[2];
                ys[2] = ys[1];
                ys[3] = ys[0];
            }
            ASSERT_EQ(grid.FilledPolygon(xs.data(), ys.data(), n, false), plain.Polygon(xs, ys, false))
                << round << ", " << shape;
        }
        // An upright box reaching past the grid, drawn: the same cells and return value.
        const auto left = static_cast<std::int16_t>(coordinate(random));
        const auto right = static_cast<std::int16_t>(coordinate(random));
        const auto upper = static_cast<std::int16_t>(coordinate(random));
        const auto lower = static_cast<std::int16_t>(coordinate(random));
        const std::vector<std::int16_t> xs{left, left, right, right}, ys{upper, lower, lower, upper};
        ASSERT_EQ(grid.FilledPolygon(xs.data(), ys.data(), 4, true), plain.Polygon(xs, ys, true)) << round;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 201; ++x)
                ASSERT_EQ(grid.IsSet(x, y), plain.cells[y * 201 + x] != 0) << round << ": " << x << ", " << y;
    }
}

// A count of a small convex outline never passes the cap its corners give, even on a full grid
// (where it counts every cell of the outline's raster): turned boxes, slivers, straight
// outlines, triangles, and outlines reaching past the grid. Other outlines have no cap.
TEST(OccupancyGrid, CountsStayWithinTheCapOfTheCorners)
{
    COccupancyGrid grid = Full(201, 150);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int capped = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::int16_t> xs, ys;
        const double cx = -60 + 320 * unit(random), cy = -60 + 270 * unit(random);
        if (round % 3 == 2) {  // a triangle; now and then a straight one
            for (int k = 0; k < 3; ++k) {
                xs.push_back(static_cast<std::int16_t>(std::lround(cx + 160 * (unit(random) - 0.5))));
                ys.push_back(static_cast<std::int16_t>(std::lround(cy + 160 * (unit(random) - 0.5))));
            }
            if (round % 9 == 8) {
                xs[2] = static_cast<std::int16_t>(2 * xs[1] - xs[0]);
                ys[2] = static_cast<std::int16_t>(2 * ys[1] - ys[0]);
            }
        } else {  // a turned box, from a sliver to one larger than the grid
            const double w = round % 5 == 0 ? unit(random) * 2 : unit(random) * 300;
            const double h = unit(random) * 200;
            const double angle = unit(random) * 6.283185307179586;
            const double c = std::cos(angle), s = std::sin(angle);
            for (const auto& corner : {std::make_pair(-0.5, -0.5), std::make_pair(0.5, -0.5), std::make_pair(0.5, 0.5),
                                       std::make_pair(-0.5, 0.5)}) {
                const double x = corner.first * w, y = corner.second * h;
                xs.push_back(static_cast<std::int16_t>(std::lround(cx + x * c - y * s)));
                ys.push_back(static_cast<std::int16_t>(std::lround(cy + x * s + y * c)));
            }
        }
        const int n = static_cast<int>(xs.size());
        const long long cap = COccupancyGrid::MostCounted(xs.data(), ys.data(), n);
        if (cap < 0)
            continue;  // rounding made the box a dart
        ++capped;
        ASSERT_LE(grid.FilledPolygon(xs.data(), ys.data(), n, false), cap) << round;
    }
    EXPECT_GT(capped, 2900);

    // A dart, a bow tie and a pentagon: no cap.
    const std::int16_t dartX[] = {0, 10, 3, 0}, dartY[] = {0, 0, 3, 10};
    const std::int16_t tieX[] = {0, 10, 0, 10}, tieY[] = {0, 10, 10, 0};
    const std::int16_t fiveX[] = {0, 10, 12, 5, -2}, fiveY[] = {0, 0, 8, 12, 8};
    EXPECT_EQ(COccupancyGrid::MostCounted(dartX, dartY, 4), -1);
    EXPECT_EQ(COccupancyGrid::MostCounted(tieX, tieY, 4), -1);
    EXPECT_EQ(COccupancyGrid::MostCounted(fiveX, fiveY, 5), -1);
    EXPECT_EQ(COccupancyGrid::MostCounted(fiveX, fiveY, 2), -1);
    // An upright 10 x 10 box: its area, twice its width and 6 cells for each of its 11 rows.
    const std::int16_t boxX[] = {0, 10, 10, 0}, boxY[] = {0, 0, 10, 10};
    EXPECT_EQ(COccupancyGrid::MostCounted(boxX, boxY, 4), 100 + 20 + 66);
}

TEST(OccupancyGrid, Rays)
{
    COccupancyGrid grid(10, 10);
    grid.SetCell(6, 2, 1);
    grid.SetCell(2, 7, 1);

    struct Case
    {
        const char* label;
        Vec2f start, end, hit;
    } cases[] = {
        {"along a row to the first filled cell", {0.5f, 2.5f}, {9.5f, 2.5f}, {6.5f, 2.5f}},
        {"start and end on a filled cell", {6.5f, 2.5f}, {6.5f, 2.5f}, {6.5f, 2.5f}},
        {"start equals end on an empty cell", {1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 1.5f}},
        {"nothing on the way: the end", {0.5f, 5.5f}, {9.5f, 5.5f}, {9.5f, 5.5f}},
        {"stops short of a filled end", {0.5f, 2.5f}, {5.9f, 2.5f}, {5.9f, 2.5f}},
        {"slanted, one step per column", {8.5f, 9.5f}, {0.5f, 6.5f}, {2.5f, 7.25f}},
        {"from outside the grid", {-4.5f, 7.5f}, {9.5f, 7.5f}, {2.5f, 7.5f}},
    };
    for (const Case& c : cases) {
        const Vec2f hit = grid.MarchRay(c.start, c.end);
        EXPECT_NEAR(hit.x, c.hit.x, 1e-4) << c.label;
        EXPECT_NEAR(hit.y, c.hit.y, 1e-4) << c.label;
    }
}

TEST(OccupancyGrid, EmptyGridTakesNothing)
{
    COccupancyGrid grid(0, 5);
    EXPECT_EQ(grid.GetWidth(), 0);
    EXPECT_FALSE(grid.IsSet(0, 0));
    EXPECT_EQ(grid.HorizontalSpan(0, 3, 0, true), 0);
    const std::int16_t xs[] = {0, 4, 4};
    const std::int16_t ys[] = {0, 0, 4};
    EXPECT_EQ(grid.FilledPolygon(xs, ys, 3, true), 0);
    EXPECT_EQ(grid.FilledCircle(1, 1, 2, true), 0);
    const Vec2f end(3, 3);
    EXPECT_EQ(grid.MarchRay(Vec2f(0, 0), end), end);
}

}  // namespace
