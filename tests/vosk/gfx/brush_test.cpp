// Brushes: the colour mixers, alpha grids (sampling, turning, loading), stamping into a CPU
// pixel buffer, the stepping along segments, brush files, and the Direct3D brush blitter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "sprite_fakes.h"
#include "support/in_game_folder.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using vosk::CAlphaGrid;
using vosk::CBrush;
using vosk::CPixelColor;
using vosk::CRect;
using V2f = vosk::math::CVector2<float>;
using V2i = vosk::math::CVector2<int>;

// std::to_string turns the byte channels into numbers; streamed directly they could print as
// characters.
std::string Text(const CPixelColor& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Takes the values row by row and needs at least w * h of them, since the vector is indexed
// without a check.
std::unique_ptr<CAlphaGrid> Grid(int w, int h, const std::vector<int>& values)
{
    auto grid = std::make_unique<CAlphaGrid>(w, h);
    // Index i is column i % w of row i / w: with w = 3, value 5 goes to (2, 1).
    for (int i = 0; i < w * h; ++i)
        grid->SetValue(i % w, i / w, values[size_t(i)]);
    return grid;
}

// The reverse of Grid: reads row by row, so its result can be compared with the list a grid was
// made from.
std::vector<int> Values(const CAlphaGrid& grid)
{
    std::vector<int> out;
    for (int y = 0; y < grid.GetHeight(); ++y)
        for (int x = 0; x < grid.GetWidth(); ++x)
            out.push_back(grid.GetValue(x, y));
    return out;
}

std::vector<std::string> Warnings(const logtest::CRecordedLog& log) { return gfxengine::LinesOf(log, vosk::LOG_WARNING); }

// Mixers -------------------------------------------------------------------------------------

// Expected values worked out in single precision; where double precision gives another
// number it is noted.
TEST(ColorMixers, MixTable)
{
    // With a source alpha above the destination's, the alpha moves towards it: 30 + (200 - 30) *
    // 200 / 255 = 163.3, kept as 163. With a lower one, half of it is added: 150 + 100 / 2 = 200.
    const vosk::IColorMixer* pindle = vosk::CPindleMixer::GetInstance();
    // Adds the alphas, 3 + 7 = 10, and blends the colours by the source alpha: 90 + (10 - 90) * 3
    // / 255 = 89.06 becomes 89. Fractions are cut, so 78.86 gives 78.
    const vosk::IColorMixer* normal = vosk::CNormalAlphaMixer::GetInstance();
    // Leaves the colour alone and scales the alpha: 200 * (1 - 128 / 255) = 99.6 becomes 99.
    const vosk::IColorMixer* eraser = vosk::CEraserMixer::GetInstance();
    struct Case
    {
        const char* what;
        const vosk::IColorMixer* mixer;
        CPixelColor s, d;
        // Caps what a stamp may raise the alpha to; the pindle mixer does not lower an alpha that
        // is already above it, so 220 stays 220 under a limit of 200.
        int limit;
        CPixelColor expected;
    } cases[] = {
        {"pindle onto transparent black copies, alpha s.a^2/255", pindle, {200, 100, 50, 128}, {0, 0, 0, 0}, 255, {200, 100, 50, 64}},
        {"pindle onto transparent black, alpha held at the limit", pindle, {200, 100, 50, 255}, {0, 0, 0, 0}, 100, {200, 100, 50, 100}},
        {"pindle blends by the source alpha", pindle, {255, 0, 0, 128}, {0, 0, 255, 200}, 255, {128, 0, 126, 255}},
        {"pindle blend in single precision (double: 32, 43, 54)", pindle, {10, 10, 10, 200}, {112, 163, 214, 30}, 255, {31, 42, 53, 163}},
        {"pindle blend of white (double: 255)", pindle, {255, 255, 255, 77}, {255, 255, 255, 255}, 255, {254, 254, 254, 255}},
        {"pindle, source alpha below destination: half added", pindle, {10, 20, 30, 100}, {90, 80, 70, 150}, 255, {58, 56, 54, 200}},
        {"pindle, half added, held at the limit", pindle, {10, 20, 30, 100}, {90, 80, 70, 150}, 180, {58, 56, 54, 180}},
        {"pindle keeps an alpha at or above the limit", pindle, {10, 20, 30, 100}, {90, 80, 70, 220}, 200, {58, 56, 54, 220}},
        {"pindle with source alpha 0 changes nothing", pindle, {10, 20, 30, 0}, {90, 80, 70, 40}, 255, {90, 80, 70, 40}},
        {"normal alpha adds (double: 32)", normal, {1, 2, 3, 1}, {90, 80, 70, 32}, 255, {89, 79, 69, 33}},
        {"normal alpha adds small alphas", normal, {10, 20, 30, 3}, {90, 80, 70, 7}, 255, {89, 79, 69, 10}},
        {"normal alpha clamps at 255", normal, {200, 100, 50, 200}, {1, 2, 3, 200}, 255, {157, 78, 39, 255}},
        {"normal alpha clamps at the limit", normal, {200, 100, 50, 200}, {1, 2, 3, 200}, 100, {157, 78, 39, 100}},
        {"normal alpha with source alpha 0 changes nothing", normal, {1, 2, 3, 0}, {90, 80, 70, 32}, 255, {90, 80, 70, 32}},
        {"eraser at 255 clears the alpha", eraser, {1, 2, 3, 255}, {90, 80, 70, 200}, 255, {90, 80, 70, 0}},
        {"eraser at 128 about halves it", eraser, {1, 2, 3, 128}, {90, 80, 70, 200}, 255, {90, 80, 70, 99}},
        {"eraser ignores the limit", eraser, {1, 2, 3, 128}, {90, 80, 70, 200}, 0, {90, 80, 70, 99}},
        {"eraser on transparent changes nothing", eraser, {1, 2, 3, 128}, {90, 80, 70, 0}, 255, {90, 80, 70, 0}},
        {"eraser with source alpha 0 changes nothing", eraser, {1, 2, 3, 0}, {90, 80, 70, 200}, 255, {90, 80, 70, 200}},
    };
    for (const Case& c : cases) {
        const CPixelColor mixed = c.mixer->Mix(c.s, c.d, static_cast<unsigned char>(c.limit));
        // Compared as text so that a failure shows the four channels; the packed comparison below
        // also covers the order of the bytes.
        EXPECT_EQ(Text(mixed), Text(c.expected)) << c.what;
        EXPECT_EQ(mixed.Get32(), c.expected.Get32()) << c.what << ": default packing";
    }
}

TEST(ColorMixers, TypesNamesAndTheirMixers)
{
    // Name, number and mixer must agree in both directions, since files store the name while
    // brushes keep the number.
    const struct
    {
        int number;
        const char* name;
        vosk::IColorMixer* mixer;
    } types[] = {{0, "brush_pindle", vosk::CPindleMixer::GetInstance()},
                 {1, "brush_normal_alpha", vosk::CNormalAlphaMixer::GetInstance()},
                 {2, "brush_eraser", vosk::CEraserMixer::GetInstance()}};
    for (const auto& t : types) {
        EXPECT_EQ(vosk::GetBrushTypeName(t.number), t.name);
        EXPECT_EQ(vosk::GetBrushTypeNumber(t.name), t.number);
        EXPECT_EQ(vosk::GetBrushMixer(t.number), t.mixer);
    }
    EXPECT_EQ(vosk::GetBrushTypeName(3), "");
    EXPECT_EQ(vosk::GetBrushTypeName(-1), "");
    // Names are matched with their case. An unknown one gives 0, the number of the pindle brush,
    // so it cannot be told from a real "brush_pindle".
    EXPECT_EQ(vosk::GetBrushTypeNumber("Brush_Eraser"), 0);
    EXPECT_EQ(vosk::GetBrushTypeNumber(""), 0);
    // The mixers are shared instances, so comparing pointers is enough to identify them.
    EXPECT_EQ(vosk::GetBrushMixer(7), vosk::CPindleMixer::GetInstance());
}

// Alpha grids --------------------------------------------------------------------------------

TEST(AlphaGrid, NewGridsAndValuesOutside)
{
    CAlphaGrid grid(3, 2, "data/gfx/x.png");
    EXPECT_EQ(Values(grid), std::vector<int>(6, 0));
    // The pitch equals the width, so rows follow each other without padding.
    EXPECT_EQ(grid.GetPitch(), 3);
    EXPECT_EQ(grid.GetName(), "data/gfx/x.png");
    grid.SetValue(2, 1, 77);
    grid.SetValue(3, 1, 99);  // outside: ignored
    // (2, 1) is value 1 * 3 + 2 = 5, the last one. It also shows that the write to (3, 1) did not
    // touch it.
    EXPECT_EQ(grid.At(5), 77);
    for (const V2i& p : {V2i(-1, 0), V2i(0, -1), V2i(3, 0), V2i(0, 2)})
        EXPECT_EQ(grid.GetValue(p.x, p.y), 0);
    // One side that is not positive makes the whole grid empty: width and height both become 0,
    // and sampling it gives 0.
    for (const V2i& size : {V2i(0, 4), V2i(4, 0), V2i(-3, 5)}) {
        CAlphaGrid empty(size.x, size.y);
        EXPECT_EQ(empty.GetWidth(), 0);
        EXPECT_EQ(empty.GetHeight(), 0);
        EXPECT_EQ(empty.Sample(0, 0), 0);
    }
}

TEST(AlphaGrid, SampleIsBilinearAboutTheCentre)
{
    // Positions count from the centre, which is at half the width and height. For this 2 x 2 grid
    // that is (1, 1), so -1 means column 0 and 0 means column 1.
    const auto grid = Grid(2, 2, {0, 100, 200, 255});
    const struct
    {
        // The two edges differ. A position before the first column or row gives 0 at once, while
        // one past the last value fades out: (0.5, 0.5) still gets 0.5 * 0.5 * 255 = 63.75,
        // rounded to 64.
        float x, y;
        int expected;
    } cases[] = {
        {-1, -1, 0},        // the top-left value
        {0, -1, 100},       // top-right
        {-1, 0, 200},       // bottom-left
        {0, 0, 255},        // bottom-right
        {-0.5f, -0.5f, 139},  // all four: 138.75 rounded
        {-0.75f, -1, 25},   // a quarter of the way to 100
        {0.5f, 0.5f, 64},   // a quarter of 255, the rest outside
        {-1.5f, 0, 0},      // left of the grid
        {0, -1.25f, 0},     // above it
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {1e30f, 1e30f, 0},
    };
    // The not-a-number and 1e30 cases matter because such floats cannot be converted to a grid
    // index.
    for (const auto& c : cases)
        EXPECT_EQ(grid->Sample(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(AlphaGrid, TurnedGridsHoldTheTurnedValues)
{
    const float pi = 3.14159265f;
    const struct
    {
        int w, h;
        std::vector<int> values;
        float angle;
        // The result is square. These sides fit the larger extent of the turned grid, cut to a
        // whole number, plus 1: 3 x 2 unturned gives 4.
        int side;
        // Worked for the 3 x 2 grid in a side of 4: row 1 falls halfway between the two source
        // rows, so it starts with (10 + 40) / 2 = 25; row 2 lies half past the last source row and
        // starts with 40 / 2 = 20.
        std::vector<int> expected;
    } cases[] = {
        // Unturned: a border of zeros; the shorter side is sampled half a pixel off.
        {3, 2, {10, 20, 30, 40, 50, 60}, 0, 4, {0, 0, 0, 0, 25, 35, 45, 0, 20, 25, 30, 0, 0, 0, 0, 0}},
        // A quarter turn clockwise on the screen, and a half turn.
        {2, 2, {10, 20, 30, 40}, pi / 2, 3, {0, 30, 10, 0, 40, 20, 0, 0, 0}},
        {2, 2, {10, 20, 30, 40}, pi, 3, {0, 0, 0, 0, 40, 30, 0, 20, 10}},
        // A non-finite angle turns by nothing.
        {2, 2, {10, 20, 30, 40}, std::numeric_limits<float>::infinity(), 3, {10, 20, 0, 30, 40, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto source = Grid(c.w, c.h, c.values);
        const auto turned = vosk::RotateAlphaGrid(*source, c.angle);
        // Checked before the values, because lists of different lengths would say little about
        // what went wrong.
        ASSERT_EQ(turned->GetWidth(), c.side) << c.angle;
        EXPECT_EQ(turned->GetHeight(), c.side);
        EXPECT_EQ(turned->GetName(), "");
        EXPECT_EQ(Values(*turned), c.expected) << c.w << "x" << c.h << " by " << c.angle;
    }
}

// The turned grid is sized by both diagonals: a wide grid turned a little needs the other
// diagonal (measured by one corner only it came out 8 and cut the bar's ends).
TEST(AlphaGrid, TurnedGridsAreSizedByTheLongerDiagonal)
{
    const struct
    {
        int w, h;
        float angle;
        // For 8 x 2 turned by 0.3 the extent is 8 * cos 0.3 + 2 * sin 0.3 = 8.23, which gives a
        // side of 9. Turning the other way, or swapping the sides, must give the same.
        int side;
    } cases[] = {
        {4, 4, 0, 5}, {15, 15, 0, 16}, {10, 10, 0.7f, 15},  // square grids: as one corner gives
        {8, 2, 0.3f, 9}, {2, 8, 0.3f, 9}, {8, 2, -0.3f, 9}, {8, 2, 1.2f, 9}, {8, 2, 1.5707964f, 9},
    };
    for (const auto& c : cases) {
        // A grid of zeros will do, as the side depends on the size and the angle and not on the
        // values.
        CAlphaGrid grid(c.w, c.h);
        EXPECT_EQ(vosk::RotateAlphaGrid(grid, c.angle)->GetWidth(), c.side) << c.w << "x" << c.h << " by " << c.angle;
    }
}

// Stamping into a CPU buffer -----------------------------------------------------------------

class CCountingMixer : public vosk::IColorMixer
{
public:
    // Returns the source untouched, so the painted texel shows exactly which colour and alpha the
    // stamping passed in.
    CPixelColor Mix(const CPixelColor& s, const CPixelColor&, unsigned char) const override
    {
        ++calls;
        return s;
    }
    // Mutable because Mix is const in the interface.
    mutable int calls = 0;
};

// The packing that a plain CPixelBuffer is painted with in these tests.
uint32_t Texel(const CPixelColor& c) { return c.Get32(); }

TEST(StampAlphaGrid, ClipsAtEveryEdgeAndReportsTheStampedRectangle)
{
    // The grid starts trunc(5 * 0.5 + 0.5) = 3 pixels left of and above its centre, so a centre of
    // (10, 8) covers (7, 5) to (11, 9).
    const CAlphaGrid full = *Grid(5, 5, std::vector<int>(25, 255));
    const CPixelColor color(200, 100, 50, 255);
    const struct
    {
        const char* what;
        // The centre, then the clipping size. A stamp is cut by both the clipping size and the
        // buffer: 5 values from x 16 on leave 4 in a width of 20.
        int cx, cy, clipW, clipH;
        // Given as x, y, width and height. A stamp that misses the area altogether reports all
        // zeros, wherever its centre is.
        CRect<int> expected;
    } cases[] = {
        {"inside", 10, 8, 20, 20, {7, 5, 5, 5}},
        {"left and top edges", 1, 1, 20, 20, {0, 0, 3, 3}},
        {"right and bottom edges", 19, 19, 20, 20, {16, 16, 4, 4}},
        {"the clipping size, not the buffer's", 9, 9, 10, 10, {6, 6, 4, 4}},
        {"a clipping size beyond the buffer", 19, 10, 40, 40, {16, 7, 4, 5}},
        {"wholly left", -3, 5, 20, 20, {0, 0, 0, 0}},
        {"wholly below", 5, 23, 20, 20, {0, 0, 0, 0}},
        {"far away", 2147483647, -2147483647 - 1, 20, 20, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // New for each case, so pixels painted by an earlier one cannot pass for this one's.
        vosk::CPixelBuffer buffer(20, 20);
        const CRect<int> stamped = vosk::StampAlphaGrid(buffer, c.clipW, c.clipH, full, c.cx, c.cy, color,
                                                        *vosk::CPindleMixer::GetInstance(), 255);
        EXPECT_EQ(stamped, c.expected) << c.what;
        // Exactly the reported rectangle is painted.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Right and bottom are exclusive: x 7 with width 5 ends at 11.
                const bool inside = x >= c.expected.x && x < c.expected.x + c.expected.w && y >= c.expected.y &&
                                    y < c.expected.y + c.expected.h;
                // An opaque colour mixed onto transparent black comes out unchanged, 255 * 255 /
                // 255 = 255, so the colour itself can be expected. The ASSERT stops at the first
                // wrong pixel instead of reporting hundreds.
                ASSERT_EQ(buffer.Pixel(x, y), inside ? Texel(color) : 0u) << c.what << " at " << x << ", " << y;
            }
    }
}

TEST(StampAlphaGrid, EachGridValueMixesOnceAndZerosAreSkipped)
{
    // A 3 x 3 grid centred on (5, 5) covers (3, 3) to (5, 5).
    const auto grid = Grid(3, 3, {0, 128, 0, 255, 0, 0, 0, 0, 64});
    vosk::CPixelBuffer counted(10, 10);
    CCountingMixer counting;
    // The alpha 99 of the colour must not appear in the result; each grid value takes its place.
    vosk::StampAlphaGrid(counted, 10, 10, *grid, 5, 5, CPixelColor(1, 2, 3, 99), counting, 255);
    // Three of the nine values are not 0, and the mixer is called for just those.
    EXPECT_EQ(counting.calls, 3);
    EXPECT_EQ(counted.Pixel(4, 3), Texel(CPixelColor(1, 2, 3, 128)));  // the grid value is the source alpha
    EXPECT_EQ(counted.Pixel(3, 4), Texel(CPixelColor(1, 2, 3, 255)));
    EXPECT_EQ(counted.Pixel(5, 5), Texel(CPixelColor(1, 2, 3, 64)));
    EXPECT_EQ(counted.Pixel(3, 3), 0u);

    // The destination is the texel read back: the pindle mixer with limit 100 keeps the
    // alpha 200 of one and raises the transparent black one to 128^2 / 255.
    vosk::CPixelBuffer painted(10, 10);
    // An alpha above the limit used below, so the test can tell keeping it from lowering it to
    // 100.
    painted.Pixel(3, 4) = Texel(CPixelColor(10, 10, 10, 200));
    vosk::StampAlphaGrid(painted, 10, 10, *grid, 5, 5, CPixelColor(1, 2, 3, 99), *vosk::CPindleMixer::GetInstance(), 100);
    EXPECT_EQ(painted.Pixel(3, 4), Texel(CPixelColor(1, 2, 3, 200)));
    EXPECT_EQ(painted.Pixel(4, 3), Texel(CPixelColor(1, 2, 3, 64)));
}

TEST(StampAlphaGrid, BuffersWithOffsetsArePaintedAtTheirOwnPositions)
{
    // A window of a larger buffer: pixel (x, y) is data[(y + 2) * 16 + 3 + x].
    vosk::CPixelBuffer buffer(16, 16);
    // Set after construction, so the data stays 16 wide while positions are shifted into it.
    buffer.xOffset = 3;
    buffer.yOffset = 2;
    const auto dot = Grid(1, 1, {255});
    const CRect<int> stamped =
        vosk::StampAlphaGrid(buffer, 8, 8, *dot, 4, 5, CPixelColor(9, 9, 9, 255), *vosk::CPindleMixer::GetInstance(), 255);
    // trunc(1 * 0.5 + 0.5) = 1: a one-value grid lands left of and above its centre.
    EXPECT_EQ(stamped, CRect<int>(3, 4, 1, 1));
    // The index adds both offsets to the reported position: row 4 + 2, column 3 + 3. The rectangle
    // returned above stays in the window's own coordinates, without the offsets.
    EXPECT_EQ(buffer.data[(4 + 2) * 16 + 3 + 3], Texel(CPixelColor(9, 9, 9, 255)));
}

// Stepping along segments --------------------------------------------------------------------

std::vector<float> Xs(const std::vector<V2f>& points)
{
    std::vector<float> xs;
    for (const V2f& p : points) {
        // This helper is meant for horizontal segments along y = 0; a point off that line is
        // reported instead of being dropped silently.
        EXPECT_EQ(p.y, 0.0f);
        xs.push_back(p.x);
    }
    return xs;
}

// Repeat is the distance between stamps. A spacing of 0 leaves out the dash gaps, so there is a
// stamp at each step.
CBrush Stepper(float repeat, float spacing = 0)
{
    CBrush brush;
    brush.SetRepeat(repeat);
    brush.SetSpacing(spacing);
    return brush;
}

TEST(BrushLine, ShortSegmentsCarryIntoOneStampAtTheRightPlace)
{
    // The first 6 px make no stamp and are carried. In the second segment 4 px more complete the
    // 10, which puts the stamp at x = 6 + 4, and the 2 px left over are carried on.
    CBrush brush = Stepper(10);
    std::vector<V2f> points;
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(6, 0), &brush, points);
    EXPECT_TRUE(points.empty());
    EXPECT_FLOAT_EQ(brush.GetCarriedDistance(), 6);
    vosk::GetBrushLinePoints(V2i(6, 0), V2i(12, 0), &brush, points);
    EXPECT_EQ(Xs(points), std::vector<float>({10}));
    EXPECT_FLOAT_EQ(brush.GetCarriedDistance(), 2);

    // Along a diagonal the carry is a distance: 3-4-5 steps.
    CBrush diagonal = Stepper(5);
    // The function appends to the list and does not clear it, so the points of the two calls below
    // add up.
    points.clear();
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(3, 4), &diagonal, points);  // exactly one Repeat
    vosk::GetBrushLinePoints(V2i(3, 4), V2i(6, 8), &diagonal, points);
    EXPECT_EQ(points, (std::vector<V2f>{V2f(3, 4), V2f(6, 8)}));
    EXPECT_EQ(diagonal.GetCarriedDistance(), 0.0f);  // ending on a stamp carries nothing
}

TEST(BrushLine, DashesFollowSpacingAndRepeat)
{
    // Stamps are drawn while the dash position is above 0. Once it exceeds the spacing it drops by
    // twice the spacing, 12 - 20 = -8, which is what makes the gap.
    CBrush brush = Stepper(3, 10);
    std::vector<V2f> points;
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(30, 0), &brush, points);
    // Dash positions 3, 6, 9, 12 draw; 12 passes the spacing and drops to -8, so -5 and -2
    // draw nothing; drawing resumes at 1 (x 21).
    EXPECT_EQ(Xs(points), std::vector<float>({3, 6, 9, 12, 21, 24, 27, 30}));
}

TEST(BrushLine, ScatterDrawsYBeforeX)
{
    CBrush brush = Stepper(4);
    // Offsets reach from -2 to 2 in x and from -5 to 5 in y. The different ranges also show which
    // random number went to which axis.
    brush.SetScatterVector(V2f(2, 5));
    vosk::SetRandomSeed(12345);
    // The two initialisers run from left to right, so first is certain to be the first number
    // drawn; as arguments of one call their order would be open.
    const float first = vosk::RandomFloat(), second = vosk::RandomFloat();
    // The same seed again, so the function draws the same two numbers.
    vosk::SetRandomSeed(12345);
    std::vector<V2f> points;
    vosk::GetBrushLinePoints(V2i(10, 20), V2i(14, 20), &brush, points);
    ASSERT_EQ(points.size(), 1u);
    // A random number r in 0 to 1 becomes -5 + 10 * r, added to the unscattered stamp position at
    // the segment's end, (14, 20).
    EXPECT_FLOAT_EQ(points[0].y, 20 + (-5 + 10 * first));
    EXPECT_FLOAT_EQ(points[0].x, 14 + (-2 + 4 * second));
}

TEST(BrushLine, BrushesThatDoNotAdvanceStampOncePerSegment)
{
    // None of these would ever get a stepping loop to the end of a segment: zero and not-a-number
    // do not advance, a negative one goes backwards, and 1e-9 would take billions of steps.
    for (float repeat : {0.0f, -5.0f, 1e-9f, std::numeric_limits<float>::quiet_NaN()}) {
        CBrush brush = Stepper(repeat, 10);
        std::vector<V2f> points;
        vosk::GetBrushLinePoints(V2i(7, 3), V2i(500, 3), &brush, points);
        // A segment of length 0 also makes its one stamp.
        vosk::GetBrushLinePoints(V2i(500, 3), V2i(500, 3), &brush, points);
        // The stamp sits at the start of each segment, and the spacing of 10 does not suppress it.
        EXPECT_EQ(points, (std::vector<V2f>{V2f(7, 3), V2f(500, 3)})) << repeat;
    }
}

TEST(BrushLine, OverlongSegmentsAreSkippedWithOneLine)
{
    CBrush brush = Stepper(2);
    std::vector<V2f> points;
    logtest::CRecordedLog log;
    // The limit itself still counts as allowed: 65536 / 2 = 32768 stamps.
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(65536, 0), &brush, points);  // the longest allowed
    EXPECT_EQ(points.size(), 32768u);
    points.clear();
    // The difference in x is 4294967295, which does not fit an int, so the length must be computed
    // in a wider type.
    vosk::GetBrushLinePoints(V2i(-2147483647 - 1, 0), V2i(2147483647, 5), &brush, points);
    // Each side is below the limit, but the length is about 72111: the distance is what counts,
    // not the single axes.
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(40000, 60000), &brush, points);
    EXPECT_TRUE(points.empty());
    // A skipped segment leaves no distance behind for the next one to begin with.
    EXPECT_EQ(brush.GetCarriedDistance(), 0.0f);
    EXPECT_EQ(Warnings(log),
              (std::vector<std::string>{
                  "GetBrushLinePoints: the segment from (-2147483648, 0) to (2147483647, 5) is longer than 65536 px and is not painted",
                  "GetBrushLinePoints: the segment from (0, 0) to (40000, 60000) is longer than 65536 px and is not painted"}));
}

// Brush files --------------------------------------------------------------------------------

class BrushFileTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string file = folder.File(name);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is handed out. Binary mode keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // A soft square of side n: alpha 255 inside, 0 on the border.
    std::string Image(const std::string& name, int w, int h)
    {
        return folder.Png(name, w, h, [w, h](int x, int y) {
            // The outermost ring of pixels; for the 3 x 3 picture this leaves a single opaque
            // pixel in the middle.
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            return border ? 0x00ffffffu : 0xffffffffu;
        });
    }

    gfxengine::CGfxRig rig;
    gfxengine::CImageFolder folder;
};

TEST_F(BrushFileTest, LoadAlphaGridTakesTheAlphaChannel)
{
    // The alpha is x * 60 + y, different for each pixel, so exchanged rows or columns would show.
    // The fixed colour below it must not leak into the grid.
    const std::string file = folder.Png("ramp.png", 4, 2, [](int x, int y) { return uint32_t((x * 60 + y) << 24) | 0x123456u; });
    const auto grid = vosk::LoadAlphaGrid(file);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetName(), file);
    EXPECT_EQ(Values(*grid), (std::vector<int>{0, 60, 120, 180, 1, 61, 121, 181}));
    // The image is not kept.
    EXPECT_EQ(vosk::CD3DTextureManager::GetSingleton()->Find(file), nullptr);

    logtest::CRecordedLog log;
    // Failure is reported by an empty pointer, both for a file that is not there and for one that
    // is no picture.
    EXPECT_FALSE(vosk::LoadAlphaGrid(folder.File("missing.png")));
    EXPECT_FALSE(vosk::LoadAlphaGrid(Write("text.png", "not a picture")));
    EXPECT_FALSE(vosk::LoadAlphaGrid(""));
}

TEST_F(BrushFileTest, ABrushFileGivesImagesSizesAndSettings)
{
    const std::string big = Image("big.png", 30, 40), small = Image("small.png", 10, 10);
    // Four image elements, of which one names a missing file and one names none. Both are left out
    // without a warning and without stopping the rest of the file.
    const std::string file = Write("brush.xml", "<Brush type=\"brush_eraser\">"
                                                "<BrushImage image_file=\"" + small + "\"/>"
                                                "<BrushImage image_file=\"" + folder.File("missing.png") + "\"/>"
                                                "<BrushImage/>"
                                                "<BrushImage image_file=\"" + big + "\"/>"
                                                "<ScatterVector x=\"1.5\" y=\"2\"/>"
                                                "<AngleJitter>0.25</AngleJitter>"
                                                "<Repeat>3</Repeat>"
                                                "<Spacing>12</Spacing>"
                                                "<RotateBasedOnVelocity>1</RotateBasedOnVelocity>"
                                                "</Brush>");
    logtest::CRecordedLog log;
    std::unique_ptr<CBrush> brush(vosk::LoadBrush(file));
    EXPECT_TRUE(Warnings(log).empty());
    // Only the images that loaded, in file order; the first is current.
    ASSERT_EQ(brush->GetImages().size(), 2u);
    EXPECT_EQ(brush->GetImages()[0]->GetBaseGrid()->GetName(), small);
    EXPECT_EQ(brush->GetImages()[1]->GetBaseGrid()->GetName(), big);
    // The current image is one of the images in the list, compared here by address, and not a
    // copy.
    EXPECT_EQ(brush->GetCurrentImage(), brush->GetImages()[0].Get());
    EXPECT_FALSE(brush->IsEmpty());
    // The type belongs to the brush, but painting uses the mixer of the image, so loading has to
    // set it on each image.
    for (const auto& image : brush->GetImages())
        EXPECT_EQ(image->GetMixer(), vosk::CEraserMixer::GetInstance());
    EXPECT_EQ(brush->GetType(), vosk::kBrushEraser);
    EXPECT_EQ(brush->GetScatterVector(), V2f(1.5f, 2));
    EXPECT_FLOAT_EQ(brush->GetAngleJitter(), 0.25f);
    EXPECT_FLOAT_EQ(brush->GetRepeat(), 3);
    EXPECT_FLOAT_EQ(brush->GetSpacing(), 12);
    EXPECT_TRUE(brush->GetRotateBasedOnVelocity());
    // The diagonal of the largest grid (50) plus the scatter: 51.5 x 52.
    EXPECT_EQ(brush->GetSize(), V2i(52, 52));
    EXPECT_EQ(brush->GetHalfSize(), V2i(26, 26));
    EXPECT_EQ(brush->GetRadius(), 26);

    // Reading again replaces the images and resets the stroke.
    std::vector<V2f> points;
    // With Repeat 3, the 7 px make stamps at 3 and 6 and carry 1 px, so both the dash position and
    // the carry have something to reset.
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(7, 0), brush.get(), points);
    EXPECT_NE(brush->GetDashPosition(), 0.0f);
    // Reads into the existing brush instead of a new one; that makes the difference between
    // replaced images and kept settings visible.
    EXPECT_TRUE(vosk::LoadXmlFile(*brush, Write("one.xml", "<Brush><BrushImage image_file=\"" + big + "\"/></Brush>"), "Brush"));
    EXPECT_EQ(brush->GetImages().size(), 1u);
    EXPECT_EQ(brush->GetType(), vosk::kBrushEraser);  // absent keys keep their values
    EXPECT_FLOAT_EQ(brush->GetRepeat(), 3);
    EXPECT_EQ(brush->GetDashPosition(), 0.0f);
    EXPECT_EQ(brush->GetCarriedDistance(), 0.0f);
}

TEST_F(BrushFileTest, UnknownTypesPaintAsPindleAndAbsurdNumbersAreZero)
{
    const std::string image = Image("dot.png", 3, 3);
    logtest::CRecordedLog log;
    // The value 3e38 still fits a float, so it is read as a number and then refused for its size,
    // unlike "nan" and "inf".
    std::unique_ptr<CBrush> brush(vosk::LoadBrush(Write("odd.xml", "<Brush type=\"brush_glitter\">"
                                                                   "<BrushImage image_file=\"" + image + "\"/>"
                                                                   "<ScatterVector x=\"nan\" y=\"3e38\"/>"
                                                                   "<AngleJitter>inf</AngleJitter>"
                                                                   "<Repeat>-2</Repeat>"
                                                                   "<Spacing>-1e30</Spacing>"
                                                                   "</Brush>")));
    EXPECT_EQ(brush->GetType(), vosk::kBrushPindle);
    EXPECT_EQ(brush->GetCurrentImage()->GetMixer(), vosk::CPindleMixer::GetInstance());
    // Texts that are no numbers keep the defaults; numbers beyond 65536 become 0.
    EXPECT_EQ(brush->GetScatterVector(), V2f(0, 0));
    EXPECT_EQ(brush->GetAngleJitter(), 0.0f);
    EXPECT_EQ(brush->GetSpacing(), 0.0f);
    // The diagonal is 4.24, rounded to 4; neither scatter value adds to it.
    EXPECT_EQ(brush->GetSize(), V2i(4, 4));  // the diagonal of 3 x 3
    // Repeat is reported last although it stands before Spacing in the file. The text also shows
    // that -2 is not replaced by 0, and that the unknown type brings no warning.
    EXPECT_EQ(Warnings(log), (std::vector<std::string>{
                                 "CBrush: \"ScatterVector y\" is 3e+38, beyond 65536: 0 is used",
                                 "CBrush: \"Spacing\" is -1e+30, beyond 65536: 0 is used",
                                 "CBrush: \"Repeat\" is -2, below 0.015625 px: the brush makes one stamp per segment"}));
}

TEST_F(BrushFileTest, FilesWithoutRepeatWarnOnceAndGarbageGivesAnEmptyBrush)
{
    logtest::CRecordedLog log;
    std::unique_ptr<CBrush> plain(vosk::LoadBrush(Write("plain.xml", "<Brush/>")));
    // A file without the key leaves Repeat at 0, which counts as too small to step by.
    EXPECT_EQ(Warnings(log), std::vector<std::string>{"CBrush: \"Repeat\" is 0, below 0.015625 px: the brush makes one stamp per segment"});
    EXPECT_TRUE(plain->IsEmpty());
    EXPECT_EQ(plain->GetCurrentImage(), nullptr);
    // A file that was read recomputes the size from its images, and without images that is 0;
    // compare the missing file below, which leaves the default size.
    EXPECT_EQ(plain->GetSize(), V2i(0, 0));

    // Unreadable bytes, an element cut off in the middle, and nothing at all. Loading still
    // returns a brush each time, and stepping with it must come to an end.
    for (const std::string& text : {std::string("\x01\x02garbage<<<"), std::string("<Brush><BrushImage image_file="),
                                    std::string()}) {
        std::unique_ptr<CBrush> brush(vosk::LoadBrush(Write("bad.xml", text)));
        EXPECT_TRUE(brush->IsEmpty());
        std::vector<V2f> points;
        vosk::GetBrushLinePoints(V2i(0, 0), V2i(10, 0), brush.get(), points);
    }
    std::unique_ptr<CBrush> missing(vosk::LoadBrush(folder.File("nothing.xml")));
    EXPECT_TRUE(missing->IsEmpty());
    // Nothing was read, so the size and colour are those of a newly made brush.
    EXPECT_EQ(missing->GetSize(), V2i(20, 20));  // defaults
    EXPECT_EQ(missing->GetColor(), CPixelColor(255, 255, 255, 255));
}

TEST_F(BrushFileTest, WrittenBrushesReadBackTheSame)
{
    const std::string image = Image("round.png", 6, 6);
    // The same picture is named twice, so the round trip must keep both entries instead of merging
    // them.
    std::unique_ptr<CBrush> brush(vosk::LoadBrush(Write("in.xml", "<Brush type=\"brush_normal_alpha\">"
                                                                  "<BrushImage image_file=\"" + image + "\"/>"
                                                                  "<BrushImage image_file=\"" + image + "\"/>"
                                                                  "<ScatterVector x=\"0.5\" y=\"0.25\"/>"
                                                                  "<Repeat>2.5</Repeat>"
                                                                  "</Brush>")));
    const std::string out = folder.File("out.xml");
    ASSERT_TRUE(vosk::SaveXmlFile(*brush, out, "Brush"));
    const std::string text = logtest::ReadFile(out);
    for (const char* key : {"<Brush type=\"brush_normal_alpha\"", "<BrushImage image_file=", "<ScatterVector",
                            "<AngleJitter>", "<Repeat>", "<Spacing>", "<RotateBasedOnVelocity>"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;
    // Checks the order of the elements as well as their presence.
    EXPECT_LT(text.find("<ScatterVector"), text.find("<AngleJitter>"));
    EXPECT_LT(text.find("<Spacing>"), text.find("<RotateBasedOnVelocity>"));

    // Read from the written file, so this also shows that the saved text is valid input for
    // LoadBrush.
    std::unique_ptr<CBrush> again(vosk::LoadBrush(out));
    EXPECT_EQ(again->GetType(), vosk::kBrushNormalAlpha);
    ASSERT_EQ(again->GetImages().size(), 2u);
    EXPECT_EQ(again->GetImages()[1]->GetBaseGrid()->GetName(), image);
    EXPECT_EQ(again->GetScatterVector(), V2f(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(again->GetRepeat(), 2.5f);
    // The size is not set by the test but worked out from the images and the scatter, so it
    // matches only if both came back.
    EXPECT_EQ(again->GetSize(), brush->GetSize());

    // A handle without a grid writes an element without a file.
    vosk::CBrushImageRef none(new vosk::CBrushImage);
    // The node belongs to the caller, hence the FreeNode at the end.
    vosk::CXmlNode* node = vosk::XmlConvertFrom(none, "BrushImage");
    EXPECT_FALSE(node->HasAttribute("image_file"));
    vosk::CXmlNode::FreeNode(node);
}

TEST(Brush, ColourAndCopies)
{
    CBrush brush;
    // An alpha of 0 is taken as opaque and stored as 255; 1 is the lowest alpha that is kept.
    brush.SetColor(10, 20, 30, 0);
    EXPECT_EQ(brush.GetColor(), CPixelColor(10, 20, 30, 255));
    brush.SetColor(10, 20, 30, 1);
    EXPECT_EQ(brush.GetColor(), CPixelColor(10, 20, 30, 1));
    EXPECT_EQ(brush.GetSize(), V2i(20, 20));
    EXPECT_EQ(brush.GetRadius(), 10);

    // Handed to the brush, which holds it by a counted reference; the raw pointer is kept here
    // just to compare addresses.
    auto* image = new vosk::CBrushImage;
    image->SetGrid(std::make_unique<CAlphaGrid>(4, 4));
    brush.AddImage(image);
    brush.AddImage(new vosk::CBrushImage);  // no grid: not added
    // The copy holds references to the same image objects, so turning an image or changing its
    // mixer through one brush shows in the other.
    CBrush copy = brush;
    ASSERT_EQ(copy.GetImages().size(), 1u);
    EXPECT_EQ(copy.GetImages()[0].Get(), image);  // shared
    EXPECT_EQ(copy.GetCurrentImage(), image);
    EXPECT_EQ(copy.GetColor(), brush.GetColor());
}

TEST(Brush, TheGamesBrushFileLoads)
{
    // The brush path is relative, so this has to be in place before loading. The inner block makes
    // the brush, log and rig go away before it does.
    testsupport::CInGameFolder inGame;
    {
        gfxengine::CGfxRig rig;
        logtest::CRecordedLog log;
        std::unique_ptr<CBrush> brush(vosk::LoadBrush("data/gfx/pindle_brush.xml"));
        EXPECT_TRUE(Warnings(log).empty());
        EXPECT_EQ(brush->GetType(), vosk::kBrushPindle);
        ASSERT_EQ(brush->GetImages().size(), 2u);
        EXPECT_FLOAT_EQ(brush->GetRepeat(), 2);
        for (const auto& image : brush->GetImages()) {
            const CAlphaGrid* grid = image->GetBaseGrid();
            // Soft and round: opaque in the middle, clear in the corners.
            EXPECT_EQ(grid->GetValue(grid->GetWidth() / 2, grid->GetHeight() / 2), 255) << grid->GetName();
            EXPECT_EQ(grid->GetValue(0, 0), 0) << grid->GetName();
        }
    }
}

// The Direct3D brush blitter -----------------------------------------------------------------

class BrushBlitterTest : public ::testing::Test
{
protected:
    gfxengine::CGfxRig rig;
};

TEST_F(BrushBlitterTest, StampsGoToTheDrawingHelperAndReachTheTextureAtTheFlush)
{
    vosk::IPixel* target = Gfx::NewBuffer(64, 32);
    auto* d3d = dynamic_cast<vosk::CPixelD3D*>(target);
    // The texture has no drawing helper until something is stamped onto it.
    ASSERT_TRUE(d3d && d3d->GetTexture() && !d3d->GetTexture()->helper);
    vosk::CBrushImage image;
    image.SetGrid(Grid(3, 3, std::vector<int>(9, 255)));
    image.SetColor(CPixelColor(200, 100, 50, 255));
    // The image position is in the space of the target's origin (100, 50).
    image.SetPosition(110, 60);
    // The two numbers are the target's origin: 110 - 100 and 60 - 50 give the centre (10, 10), and
    // a 3 x 3 grid starts 2 px before it, at 8.
    image.DrawOnSurface(target, 100, 50);
    vosk::CD3DDrawingHelper* helper = d3d->GetTexture()->helper;
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetDirtyRect(), CRect<int>(8, 8, 3, 3));
    image.SetPosition(120, 70);
    image.DrawOnSurface(target, 100, 50);
    // The smallest rectangle around both stamps: the second covers 18 to 20, so 8 to 20 is 13 px.
    EXPECT_EQ(helper->GetDirtyRect(), CRect<int>(8, 8, 13, 13));  // widened

    // Not in the texture before the flush; then with red and blue exchanged as 0xAARRGGBB.
    std::vector<uint32_t> texels = gfxengine::CGfxRig::Texels(target);
    EXPECT_EQ(texels[9 * 64 + 9], 0u);
    // Copies what the helpers have collected into their textures; until then a stamp exists in the
    // helper's buffer alone.
    vosk::D3D_UpdateDrawingHelpers();
    texels = gfxengine::CGfxRig::Texels(target);
    EXPECT_EQ(texels[9 * 64 + 9], 0xff3264c8u);
    EXPECT_EQ(texels[19 * 64 + 19], 0xff3264c8u);
    // (14, 14) lies inside the widened rectangle but between the two stamps, so flushing the whole
    // rectangle must not put colour there.
    EXPECT_EQ(texels[14 * 64 + 14], 0u);
    Gfx::FreeImage(target);
}

TEST_F(BrushBlitterTest, ClipsToTheSelectedSizeAndSkipsSurfacesWithoutTexture)
{
    vosk::IPixel* target = Gfx::NewBuffer(16, 16);
    // The selected size is smaller than the 16 x 16 buffer, and stamps are to be cut at it.
    target->SetRect(CRect<int>(0, 0, 6, 6));
    vosk::IBrushBlittingInterface* blitter = target->GetBrushBlitter();
    ASSERT_NE(blitter, nullptr);
    EXPECT_EQ(rig.screen->GetBrushBlitter(), blitter);  // one shared blitter
    const auto grid = Grid(4, 4, std::vector<int>(16, 255));
    // A 4 x 4 grid starts 2 px before its centre, so it would cover 3 to 6; the selected size of 6
    // leaves 3 to 5.
    blitter->BlitBrush(target, grid.get(), 5, 5, CPixelColor(1, 2, 3, 255), vosk::CPindleMixer::GetInstance(), 255);
    vosk::CD3DDrawingHelper* helper = dynamic_cast<vosk::CPixelD3D*>(target)->GetTexture()->helper;
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetDirtyRect(), CRect<int>(3, 3, 3, 3));
    EXPECT_EQ(helper->GetBuffer()->Pixel(5, 5), CPixelColor(1, 2, 3, 255).Get32());
    // (6, 6) is within the stamp and the buffer but beyond the selected size.
    EXPECT_EQ(helper->GetBuffer()->Pixel(6, 6), 0u);

    // Nothing for the screen, the null surface, a surface without texture, or no grid or mixer.
    vosk::CPixelD3D bare;
    // The casts give the four different pointer types one common type, which the list needs.
    for (vosk::IPixel* other : {static_cast<vosk::IPixel*>(rig.screen), static_cast<vosk::IPixel*>(vosk::CPixelNull::GetInstance()),
                                static_cast<vosk::IPixel*>(&bare), static_cast<vosk::IPixel*>(nullptr)})
        blitter->BlitBrush(other, grid.get(), 5, 5, CPixelColor(1, 2, 3, 255), vosk::CPindleMixer::GetInstance(), 255);
    blitter->BlitBrush(target, nullptr, 1, 1, CPixelColor(1, 2, 3, 255), vosk::CPindleMixer::GetInstance(), 255);
    blitter->BlitBrush(target, grid.get(), 1, 1, CPixelColor(1, 2, 3, 255), nullptr, 255);
    // The calls above aimed at (1, 1), so a stamp from either would have widened this rectangle
    // towards the corner.
    EXPECT_EQ(helper->GetDirtyRect(), CRect<int>(3, 3, 3, 3));
    EXPECT_EQ(helper->GetBuffer()->Pixel(0, 0), 0u);

    // A brush image without grid draws nothing.
    vosk::CBrushImage empty;
    // Setting an angle on an image without a grid must simply leave it without one.
    empty.SetAngle(1.0f);
    empty.DrawOnSurface(target, 0, 0);
    EXPECT_EQ(empty.GetGrid(), nullptr);
    Gfx::FreeImage(target);
}

TEST(BrushImage, TurningReplacesTheCurrentGridAndKeepsTheBase)
{
    vosk::CBrushImage image;
    EXPECT_EQ(image.GetMixer(), vosk::CPindleMixer::GetInstance());
    image.SetGrid(Grid(2, 2, {10, 20, 30, 40}));
    // Kept by address to tell the base grid from a turned copy; both belong to the image.
    const CAlphaGrid* base = image.GetBaseGrid();
    EXPECT_EQ(image.GetGrid(), base);
    // The turned 2 x 2 grid needs a side of 3, hence the extra row and column of zeros in the
    // values expected below.
    image.SetAngle(3.14159265f / 2);
    EXPECT_NE(image.GetGrid(), base);
    EXPECT_EQ(image.GetBaseGrid(), base);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(Values(*image.GetGrid()), (std::vector<int>{0, 30, 10, 0, 40, 20, 0, 0, 0}));
    // An angle of 0 also goes through the turning, so the result is a 3 x 3 grid with the original
    // values and not the base grid itself. Turning the turned grid again would blur the values a
    // little more each time.
    image.SetAngle(0);  // from the base again, not the turned grid
    EXPECT_EQ(Values(*image.GetGrid()), (std::vector<int>{10, 20, 0, 30, 40, 0, 0, 0, 0}));
    image.SetGrid(nullptr);
    EXPECT_EQ(image.GetGrid(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
}

}  // namespace

// Painting into sprites ----------------------------------------------------------------------

namespace {

// A fake surface with a CPU pixel buffer and a brush blitter that stamps into it, noting
// each stamp's centre, changed rectangle and mixer.
class CCanvas : public spritetest::CFakePixel
{
public:
    // The centre is kept as the blitter received it, before clipping, while the rectangle shows
    // what was left after it.
    struct CStamp
    {
        V2i center;
        CRect<int> changed;
        const vosk::IColorMixer* mixer;
    };

    class CBlitter : public vosk::IBrushBlittingInterface
    {
    public:
        // Stamps into the CPU buffer of the target with the real StampAlphaGrid, so the tests
        // check pixels as well as calls.
        void BlitBrush(vosk::IPixel* target, const CAlphaGrid* grid, int x, int y, const CPixelColor& color,
                       vosk::IColorMixer* mixer, unsigned char limit) override
        {
            // Gives null for a surface that is not a canvas; the ASSERT then fails the test and
            // returns before anything is dereferenced.
            auto* canvas = dynamic_cast<CCanvas*>(target);
            ASSERT_TRUE(canvas && grid && mixer);
            const CRect<int> changed = vosk::StampAlphaGrid(canvas->buffer, canvas->GetWidth(), canvas->GetHeight(), *grid,
                                                            x, y, color, *mixer, limit);
            // Noted even if clipping left nothing, so the count of stamps is the count of calls.
            canvas->stamps.push_back({V2i(x, y), changed, mixer});
        }
    };

    CCanvas(int w, int h) : CFakePixel(w, h), buffer(w, h) {}
    vosk::IBrushBlittingInterface* GetBrushBlitter() override
    {
        // One blitter can serve all canvases because it keeps no state and finds the canvas from
        // the target.
        static CBlitter blitter;
        return &blitter;
    }

    std::vector<int> CenterXs() const
    {
        std::vector<int> xs;
        for (const CStamp& s : stamps)
            xs.push_back(s.center.x);
        return xs;
    }

    // As large as the surface, so the clipping by the surface's size and by the buffer agree.
    vosk::CPixelBuffer buffer;
    std::vector<CStamp> stamps;
};

class BrushPaintTest : public spritetest::FakeSurfaceTest
{
protected:
    void SetUp() override
    {
        FakeSurfaceTest::SetUp();
        canvas = new CCanvas(40, 30);
        // The sprite is given the canvas; the fixture keeps its own pointer for looking into it
        // and deletes just the sprite.
        sprite = new vosk::CSprite(canvas);
        // Not at the origin, so that forgetting to subtract the position would put the stamps far
        // outside the canvas.
        sprite->SetPosition(100, 200);
        sprite->SetParent(&layer);
        // Makes the random numbers drawn while painting the same in each run.
        vosk::SetRandomSeed(99);
    }
    void TearDown() override
    {
        // Must happen here and not later: the sprite refers to its parent layer, a member that is
        // destroyed after TearDown.
        delete sprite;
        FakeSurfaceTest::TearDown();
    }

    // A brush of one w x h image, fully opaque, that steps by `repeat`.
    static CBrush Solid(int w, int h, float repeat, float spacing = 0)
    {
        CBrush brush = Stepper(repeat, spacing);
        auto* image = new vosk::CBrushImage;
        // The product is converted to size_t for the vector's length; all values are 255, so the
        // colour's paint covers the whole rectangle.
        image->SetGrid(Grid(w, h, std::vector<int>(size_t(w * h), 255)));
        brush.AddImage(image);
        return brush;
    }

    spritetest::CSpyLayer layer;
    CCanvas* canvas = nullptr;
    vosk::CSprite* sprite = nullptr;
};

TEST_F(BrushPaintTest, AStampLandsAtThePointLessTheSpritePositionAndReportsTheSprite)
{
    CBrush brush = Solid(5, 5, 2);
    // The alpha 0 is stored as 255, which is why the pixel below is expected opaque.
    brush.SetColor(200, 100, 50, 0);
    // Forgets what setting up the sprite reported, so the stamp's own report is the only one left
    // to compare.
    layer.reports.clear();
    vosk::DrawBrushStamp(V2i(110, 215), &brush, sprite);
    ASSERT_EQ(canvas->stamps.size(), 1u);
    EXPECT_EQ(canvas->stamps[0].center, V2i(10, 15));
    // The centre (10, 15) less 3 for a 5 x 5 grid.
    EXPECT_EQ(canvas->stamps[0].changed, CRect<int>(7, 12, 5, 5));
    EXPECT_EQ(canvas->buffer.Pixel(10, 15), CPixelColor(200, 100, 50, 255).Get32());
    EXPECT_EQ(layer.reports, std::vector<vosk::CSprite*>{sprite});

    // Near the left and top edges the stamp is clipped and the changed rectangle starts at 0.
    vosk::DrawBrushStamp(V2i(101, 200), &brush, sprite);
    // The centre is (1, 0) on the canvas. The grid would cover -2 to 2 and -3 to 1, of which 3
    // columns and 2 rows remain.
    EXPECT_EQ(canvas->stamps.back().changed, CRect<int>(0, 0, 3, 2));

    // Nothing without a sprite, a brush or an image; a sprite without an image is skipped.
    CBrush empty;
    vosk::DrawBrushStamp(V2i(110, 215), &empty, sprite);
    vosk::DrawBrushStamp(V2i(110, 215), nullptr, sprite);
    vosk::DrawBrushStamp(V2i(110, 215), &brush, nullptr);
    // A sprite made without a surface has nothing to stamp into.
    vosk::CSprite bare;
    vosk::DrawBrushStamp(V2i(110, 215), &brush, &bare);
    vosk::DrawBrushLine(V2i(0, 0), V2i(50, 0), &empty, sprite);
    // Still the two stamps from above, so none of the five calls reached the blitter.
    EXPECT_EQ(canvas->stamps.size(), 2u);
}

TEST_F(BrushPaintTest, SegmentsCarryAndDashAcrossCalls)
{
    // Two short segments that together pass Repeat: one stamp, on the second.
    CBrush carried = Solid(3, 3, 10);
    // 6 px are less than the Repeat of 10, so this call just adds to the distance carried in the
    // brush.
    vosk::DrawBrushLine(V2i(100, 210), V2i(106, 210), &carried, sprite);
    EXPECT_TRUE(canvas->stamps.empty());
    vosk::DrawBrushLine(V2i(106, 210), V2i(112, 210), &carried, sprite);
    ASSERT_EQ(canvas->stamps.size(), 1u);
    // The stamp falls 4 px into the second segment, at x 110, which is 10 on the canvas.
    EXPECT_EQ(canvas->stamps[0].center, V2i(10, 10));

    // Spacing 10 with Repeat 3: 3, 6, 9, 12, two skipped, then 21 on; the dash pattern
    // continues into the next segment.
    canvas->stamps.clear();
    CBrush dashed = Solid(1, 1, 3, 10);
    // The points are offset by the sprite's position, so the centres below are distances from the
    // segment's start.
    vosk::DrawBrushLine(V2i(100, 205), V2i(130, 205), &dashed, sprite);
    vosk::DrawBrushLine(V2i(130, 205), V2i(139, 205), &dashed, sprite);
    // The dash position is 10 after x 30; 33 draws at 13, then drops to -7, so 36 and 39
    // (-4, -1) draw nothing.
    EXPECT_EQ(canvas->CenterXs(), std::vector<int>({3, 6, 9, 12, 21, 24, 27, 30, 33}));

    // A brush that does not advance stamps once per call and returns.
    canvas->stamps.clear();
    CBrush still = Solid(1, 1, 0);
    // The segment ends far beyond the canvas, but the single stamp is at its start, 104 - 100 = 4.
    vosk::DrawBrushLine(V2i(104, 205), V2i(1000, 205), &still, sprite);
    vosk::DrawBrushLine(V2i(120, 205), V2i(120, 205), &still, sprite);
    EXPECT_EQ(canvas->CenterXs(), std::vector<int>({4, 20}));
}

TEST_F(BrushPaintTest, TheTypeChoosesTheMixerAndUnknownTypesPaintAsPindle)
{
    for (const auto& [name, mixer] : {std::make_pair("brush_eraser", static_cast<vosk::IColorMixer*>(vosk::CEraserMixer::GetInstance())),
                                      std::make_pair("brush_normal_alpha", static_cast<vosk::IColorMixer*>(vosk::CNormalAlphaMixer::GetInstance())),
                                      std::make_pair("brush_glitter", static_cast<vosk::IColorMixer*>(vosk::CPindleMixer::GetInstance()))}) {
        // The image is added before the type is set, so this also covers the type change reaching
        // an image the brush already has.
        CBrush brush = Solid(2, 2, 4);
        brush.SetType(vosk::GetBrushTypeNumber(name));
        canvas->stamps.clear();
        vosk::DrawBrushStamp(V2i(110, 210), &brush, sprite);
        ASSERT_EQ(canvas->stamps.size(), 1u);
        EXPECT_EQ(canvas->stamps[0].mixer, mixer) << name;
    }
    // Painted by the pindle mixer onto transparent black: the colour with alpha 128^2 / 255.
    CBrush soft = Stepper(4);
    auto* image = new vosk::CBrushImage;
    image->SetGrid(Grid(1, 1, {128}));
    soft.AddImage(image);
    soft.SetType(vosk::GetBrushTypeNumber("brush_glitter"));
    soft.SetColor(9, 8, 7, 255);
    vosk::DrawBrushStamp(V2i(120, 220), &soft, sprite);
    // A grid of one value lands one pixel left of and above its centre, so the centre (20, 20)
    // paints (19, 19). 128 * 128 / 255 = 64.25 gives the alpha 64.
    EXPECT_EQ(canvas->buffer.Pixel(19, 19), CPixelColor(9, 8, 7, 64).Get32());
}

TEST_F(BrushPaintTest, ImagesFollowTheStrokeAtMostTheMaximumTurnPerStamp)
{
    // Not square, so that a turn changes which way the grid is long; Repeat 5 gives four stamps in
    // 20 px.
    CBrush brush = Solid(4, 2, 5);
    brush.SetRotateBasedOnVelocity(true);
    const CAlphaGrid* base = brush.GetCurrentImage()->GetBaseGrid();
    // Down: the first stamp of a segment is not turned, the next takes the direction.
    vosk::DrawBrushLine(V2i(110, 200), V2i(110, 220), &brush, sprite);
    // The first turn takes the stroke's direction outright, a quarter turn, without the limit that
    // applies to later turns.
    EXPECT_FLOAT_EQ(brush.GetAngle(), 1.5707964f);
    EXPECT_NE(brush.GetCurrentImage()->GetGrid(), base);
    EXPECT_EQ(brush.GetCurrentImage()->GetWidth(), 5);  // the 4 x 2 grid turned, squared
    // Left (pi): each stamp turns by at most 0.2 towards it.
    vosk::DrawBrushLine(V2i(110, 220), V2i(90, 220), &brush, sprite);
    // Four stamps, of which the first is not turned, leave three turns of 0.2.
    EXPECT_NEAR(brush.GetAngle(), 1.5707964f + 3 * 0.2f, 1e-5f);
    // Up-left from just below pi: the short way round, across pi.
    CBrush turning = Solid(4, 2, 5);
    turning.SetRotateBasedOnVelocity(true);
    vosk::DrawBrushLine(V2i(100, 200), V2i(100 - 10, 200 + 1), &turning, sprite);  // about pi
    // The direction (-10, 1) has an angle of about 3.04, a little below pi.
    const float start = turning.GetAngle();
    vosk::DrawBrushLine(V2i(90, 201), V2i(80, 201 - 2), &turning, sprite);  // about -pi
    // The new direction (-10, -2) is about -2.94, the same as 3.34 one full turn on. So the angle
    // passes pi and is not folded back to a negative value, which would fail this check.
    EXPECT_GT(turning.GetAngle(), start);  // turned up through pi, not down through 0
    // GetBrushLinePoints does not turn.
    CBrush listed = Solid(4, 2, 5);
    listed.SetRotateBasedOnVelocity(true);
    std::vector<V2f> points;
    // Lists the points by the same stepping but leaves the angle and the image as they were.
    vosk::GetBrushLinePoints(V2i(0, 0), V2i(0, 20), &listed, points);
    EXPECT_EQ(listed.GetAngle(), 0.0f);
    EXPECT_EQ(listed.GetCurrentImage()->GetGrid(), listed.GetCurrentImage()->GetBaseGrid());
}

TEST_F(BrushPaintTest, JitterTurnsAndTheNextImageIsChosenAtRandom)
{
    CBrush brush = Solid(3, 3, 1);
    auto* second = new vosk::CBrushImage;
    second->SetGrid(Grid(2, 2, {255, 255, 255, 255}));
    brush.AddImage(second);
    // Very small, yet enough to replace an image's grid by a turned one, which is what the last
    // check looks for.
    brush.SetAngleJitter(0.01f);
    // Seeds the C library's generator too; SetUp has already seeded the one of vosk.
    std::srand(5);
    std::set<const vosk::CBrushImage*> used;
    for (int i = 0; i < 20; ++i) {
        // Noted before the stamp, because the stamp picks the image for the next one.
        used.insert(brush.GetCurrentImage());
        vosk::DrawBrushStamp(V2i(110 + i, 210), &brush, sprite);
    }
    // Both images came up at least once in the twenty stamps, so the choice is not stuck on the
    // first.
    EXPECT_EQ(used.size(), 2u);
    for (const auto& image : brush.GetImages())
        EXPECT_NE(image->GetGrid(), image->GetBaseGrid()) << "turned by the jitter";
}

}  // namespace
