/*
 * Runs strokes made of pixel points through the analysis and checks the body that comes back: its
 * kind, position, angle, size and outline, and for some the line logged on the way. Most strokes
 * come from the small builders at the top and pass through Stroke, which yields an input with the
 * full path and a simplified one; where exact points matter, FromPoints is given both lists
 * directly. Body coordinates are pixels less (512, 584), divided by 32. Some tests call single
 * steps of CStrokeAnalysis instead, such as CloseLoop, ComputeHint and MakeBoxCandidates. The
 * builders are shared, so changing one shifts the expected values of several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cmousepath.h"
#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/stroke_test_support.h"
#include "pindle_full/strokemath.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml_file.h"

namespace stroke_analysis_test {

using pindle::AnalyseStroke;
using pindle::CStrokeAnalysis;
using pindle::CStrokeInput;
using pindle::CStrokeShape;
using stroketest::Arc;
using stroketest::Reversed;
using stroketest::Stroke;
using stroketest::Trace;
using Vec2f = vosk::math::CVector2<float>;

namespace {

// Whether the line was logged, at the level when one is given.
bool Logged(const logtest::CRecordedLog& log, const std::string& text, int level = -100)
{
    // Recorded lines end in a line feed, which is added here so that callers can leave it out. The
    // whole line must match, not a part of it, and the default level of -100 stands for any level.
    for (const auto& line : log.listener.lines)
        if (line.first == text + "\n" && (level == -100 || line.second == level))
            return true;
    return false;
}

// Text for failure messages only, so that a wrong kind shows which body came back.
std::string Describe(const CStrokeShape& s)
{
    std::ostringstream out;
    out << "kind " << s.kind << " at (" << s.position.x << ", " << s.position.y << "), angle " << s.angle
        << ", size (" << s.size.x << ", " << s.size.y << "), " << s.points.size() << " points";
    return out.str();
}

// Corners lie evenly on a circle, beginning straight above the centre, as y grows downwards in
// pixels. With 4 corners, radius 150 and centre (400, 300), the first is (400, 150) and the second
// (550, 300). The first corner isn't repeated at the end; Trace closes the figure when given its
// third argument.
std::vector<Vec2f> Polygon(int corners, Vec2f centre, float radius)
{
    std::vector<Vec2f> v;
    for (int k = 0; k < corners; ++k) {
        const float a = -1.5707963f + 6.2831853f * static_cast<float>(k) / static_cast<float>(corners);
        v.push_back(centre + Vec2f(radius * std::cos(a), radius * std::sin(a)));
    }
    return v;
}

// A square of 200 px drawn from its top-left corner, ending 6 px short of it.
std::vector<Vec2f> Square()
{
    return Trace({{300, 200}, {500, 200}, {500, 400}, {300, 400}}, 6, 6);
}

std::vector<Vec2f> Circle()
{
    // The arc covers 6.1 of the 6.283 radians of a full turn. With a radius of 100 this leaves its
    // ends about 18 px apart, which still has to count as closed.
    return Arc({400, 300}, 100, 100, 0, 6.1f, 80);
}

// A square turned by 45 degrees: its four turned box candidates are the same square.
std::vector<Vec2f> Diamond()
{
    return Trace({{400, 200}, {550, 350}, {400, 500}, {250, 350}}, 6, 6);
}

std::vector<Vec2f> Arrowhead()
{
    // The fourth corner, (380, 290), lies inside the triangle of the other three. That dent is
    // what keeps both a box and a circle from fitting.
    return Trace({{300, 200}, {560, 290}, {300, 380}, {380, 290}}, 6, 6);
}

// A figure eight traced three times with a zigzag across the way: sharp turns, many crossings.
std::vector<Vec2f> ScribbledEight()
{
    // 121 corners, 40 steps to each round. The shift z flips between +12 and -12 on both axes at
    // every step, so neighbours jump back and forth along a diagonal, on top of the three rounds
    // that cross in the middle.
    std::vector<Vec2f> corners;
    const int count = 3 * 40;
    for (int k = 0; k <= count; ++k) {
        const float t = 6.2831853f * 3 * static_cast<float>(k) / count;
        const float z = k % 2 ? 12.0f : -12.0f;
        corners.push_back(Vec2f(400 + 150 * std::sin(t) + z, 300 + 80 * std::sin(t) * std::cos(t) + z));
    }
    return Trace(corners, 6);
}

// Takes the list by value, so the caller's stroke stays as it was. The extra point goes in before
// index at, which must not be beyond the end of the list.
std::vector<Vec2f> WithPoint(std::vector<Vec2f> points, std::size_t at, Vec2f extra)
{
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), extra);
    return points;
}

// The analysis's truncation: toward zero in range, clamped beyond it, 0 for NaN; the values
// at the edge of the range (where the processor's conversion gives its out-of-range marker).
TEST(StrokeAnalysis, TruncationIsDefinedForEveryFloat)
{
    // Below 2^31 floats lie 128 apart, so 2147483520 is the largest one that fits an int. The
    // next, 2147483648, is one more than int can hold and is clamped, while -2147483648 is exactly
    // the least int. A plain cast of a value out of range, or of NaN, would be undefined
    // behaviour.
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        int expected;
    } cases[] = {{0.0f, 0},          {-0.0f, 0},          {1.9f, 1},
                 {-1.9f, -1},        {-0.5f, 0},          {2147483520.0f, 2147483520},
                 {-2147483520.0f, -2147483520},           {2147483648.0f, most},
                 {-2147483648.0f, least},                 {3e9f, most},
                 {-3e9f, least},     {inf, most},         {-inf, least},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(pindle::TruncToInt(c.value), c.expected) << c.value;
}

TEST(StrokeAnalysis, Classification)
{
    const std::vector<Vec2f> square = Square();
    // The first point of the square's top edge after 150 px, and one 40 px above it.
    std::size_t top = 0;
    // Has no end check: it relies on the stroke's first edge running to the right from x = 300 to
    // 500, so that some point reaches 450.
    while (square[top].x < 450)
        ++top;

    // Every row gives a stroke and the kind it must become. An empty line means that none of the
    // three known log lines may appear, and the level is then ignored.
    struct Case
    {
        const char* label;
        std::vector<Vec2f> points;
        int kind;
        const char* line;  // a log line the case writes, or empty
        int level;
    } cases[] = {
        {"two points", {{100, 100}, {300, 180}}, pindle::STROKE_LINE, "", 0},
        {"points on one line", Trace({{100, 100}, {400, 400}}, 5), pindle::STROKE_LINE, "", 0},
        {"there and back on one line", Trace({{100, 100}, {400, 400}, {100, 100}}, 5), pindle::STROKE_LINE, "", 0},
        {"all points equal", {{200, 200}, {200, 200}, {200, 200}, {200, 200}}, pindle::STROKE_LINE, "", 0},
        {"clean square", square, pindle::STROKE_BOX, "", 0},
        {"clean square, other way round", Reversed(square), pindle::STROKE_BOX, "", 0},
        {"square with a stray point", WithPoint(square, top, {450, 160}), pindle::STROKE_POLYGON, "", 0},
        {"square with a corner cut off", Trace({{300, 220}, {320, 200}, {500, 200}, {500, 400}, {300, 400}}, 6, 6),
         pindle::STROKE_POLYGON, "Zizoviv strikes again!", vosk::LOG_NORMAL},
        {"ends 200 px apart", Trace({{300, 200}, {300, 400}, {500, 400}, {500, 200}}, 6), pindle::STROKE_LINE,
         "New line", vosk::LOG_DEBUG},
        {"ends 60 px apart, half the diagonal", Arc({400, 300}, 60, 60, 1.0f, 4.7f, 40), pindle::STROKE_LINE,
         "New line", vosk::LOG_DEBUG},
        {"scribbled figure eight", ScribbledEight(), pindle::STROKE_LINE, "Found a Mess", vosk::LOG_DEBUG},
        {"round", Circle(), pindle::STROKE_CIRCLE, "", 0},
        {"round, other way round", Reversed(Circle()), pindle::STROKE_CIRCLE, "", 0},
        {"arrowhead", Arrowhead(), pindle::STROKE_POLYGON, "", 0},
    };
    for (const Case& c : cases) {
        // A new recorder for each row, set up before the analysis runs, so that a line logged for
        // an earlier stroke can't satisfy or spoil this one.
        logtest::CRecordedLog log;
        const CStrokeShape shape = AnalyseStroke(Stroke(c.points));
        EXPECT_EQ(shape.kind, c.kind) << c.label << ": " << Describe(shape);
        if (*c.line) {
            EXPECT_TRUE(Logged(log, c.line, c.level)) << c.label;
        }
        // Checks the other direction too: a line the row doesn't name must be absent at any level.
        // The std::string makes the comparison one of text; two char pointers would be compared by
        // address.
        for (const char* other : {"Zizoviv strikes again!", "New line", "Found a Mess"}) {
            if (std::string(other) != c.line) {
                EXPECT_FALSE(Logged(log, other)) << c.label << " logged " << other;
            }
        }
    }
}

TEST(StrokeAnalysis, CleanSquareIsAnUprightBoxOfItsSize)
{
    // 200 px make a size of 200 / 32 = 6.25, with 10 px of leeway. The angle is compared exactly,
    // as an upright box has an angle of 0 and not merely a small one. The centre (400, 300)
    // becomes (-3.5, -8.875), with 2 px of leeway.
    const CStrokeShape box = AnalyseStroke(Stroke(Square()));
    ASSERT_EQ(box.kind, pindle::STROKE_BOX) << Describe(box);
    EXPECT_EQ(box.angle, 0.0f);
    EXPECT_NEAR(box.size.x, 200.0f / 32, 10.0f / 32);
    EXPECT_NEAR(box.size.y, 200.0f / 32, 10.0f / 32);
    // Centred on the square: pixel (400, 300).
    EXPECT_NEAR(box.position.x, (400.0f - 512) / 32, 2.0f / 32);
    EXPECT_NEAR(box.position.y, (300.0f - 584) / 32, 2.0f / 32);
}

// Drawn the other way round, a stroke gives the same body; a box or circle keeps the outline
// as drawn, a polygon's outline runs with positive winding.
TEST(StrokeAnalysis, BothWindingsGiveTheSameBody)
{
    const std::vector<Vec2f> strokes[] = {Square(), Circle(), Diamond(), Arrowhead()};
    for (const std::vector<Vec2f>& points : strokes) {
        const CStrokeShape a = AnalyseStroke(Stroke(points));
        // The simplified list is reversed as well, not worked out again from the reversed path:
        // simplifying from the other end could keep different points, and the exact comparisons
        // below would then fail for a reason outside the analysis.
        const CStrokeInput reversed = CStrokeInput::FromPoints(
            Reversed(points), Reversed(Stroke(points).SimplifiedPathPoints));
        const CStrokeShape b = AnalyseStroke(reversed);
        SCOPED_TRACE(Describe(a));
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.angle, b.angle);
        EXPECT_EQ(a.size, b.size);
        if (a.kind == pindle::STROKE_POLYGON)
            EXPECT_EQ(a.points, b.points);
        else
            EXPECT_EQ(a.points, Reversed(b.points));
    }
}

TEST(StrokeAnalysis, BoxesAndCirclesCarryTheDrawnOutline)
{
    for (const std::vector<Vec2f>& points : {Square(), Circle()}) {
        const CStrokeInput stroke = Stroke(points);
        const CStrokeShape shape = AnalyseStroke(stroke);
        ASSERT_TRUE(shape.kind == pindle::STROKE_BOX || shape.kind == pindle::STROKE_CIRCLE) << Describe(shape);
        // Outline points are stored relative to the body's position. With the centre at (400,
        // 300), the corner (300, 200) is held as (-100, -100) / 32 = (-3.125, -3.125). No turning
        // is needed, since neither of these bodies is a turned box.
        const Vec2f c = pindle::StrokeToPixels(shape.position);
        ASSERT_EQ(shape.points.size(), stroke.SimplifiedPathPoints.size());
        for (std::size_t i = 0; i < shape.points.size(); ++i) {
            const Vec2f expected = (stroke.SimplifiedPathPoints[i] - c) * (1.0f / 32);
            EXPECT_FLOAT_EQ(shape.points[i].x, expected.x);
            EXPECT_FLOAT_EQ(shape.points[i].y, expected.y);
            // Moved back to the body's position, each outline point must lie within the bounds.
            // One limit is tested on each axis, the largest x and the smallest y.
            EXPECT_LE(shape.position.x + shape.points[i].x, shape.boundsMax.x);
            EXPECT_GE(shape.position.y + shape.points[i].y, shape.boundsMin.y);
        }
    }
}

TEST(StrokeAnalysis, FewPointsGiveALineAtThePixelOrigin)
{
    // With two points the body stays at pixel (0, 0), which is (-512 / 32, -584 / 32) = (-16,
    // -18.25). The outline points are then the plain pixels divided by 32, and the values are
    // exact enough to compare with ==.
    const CStrokeShape two = AnalyseStroke(CStrokeInput::FromPoints({{100, 100}, {300, 180}}, {{100, 100}, {300, 180}}));
    EXPECT_EQ(two.kind, pindle::STROKE_LINE);
    EXPECT_EQ(two.position, Vec2f(-16.0f, -18.25f));
    ASSERT_EQ(two.points.size(), 2u);
    EXPECT_EQ(two.points[0], Vec2f(100.0f / 32, 100.0f / 32));
    EXPECT_EQ(two.points[1], Vec2f(300.0f / 32, 180.0f / 32));

    // No point and a single point are valid input too: they give a line that holds as many points
    // as went in.
    for (std::size_t count : {0u, 1u}) {
        const std::vector<Vec2f> points(count, Vec2f(50, 60));
        const CStrokeShape few = AnalyseStroke(CStrokeInput::FromPoints(points, points));
        EXPECT_EQ(few.kind, pindle::STROKE_LINE) << count;
        EXPECT_EQ(few.points.size(), count);
    }
}

TEST(StrokeAnalysis, PointsThatAreNotFiniteAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const std::vector<Vec2f>& points : {Square(), Circle(), Arrowhead()}) {
        const CStrokeInput clean = Stroke(points);
        // One bad coordinate is enough to drop a point, be it NaN or infinite. The bad points go
        // near the start and at the very end of the full path, where one taken as the last point
        // would upset the distance between the stroke's ends, and into the simplified list. The
        // results must equal the clean ones exactly.
        CStrokeInput dirty = clean;
        dirty.PathPoints.insert(dirty.PathPoints.begin() + 3, Vec2f(nan, 10));
        dirty.PathPoints.push_back(Vec2f(20, inf));
        dirty.SimplifiedPathPoints.insert(dirty.SimplifiedPathPoints.begin() + 1, Vec2f(nan, nan));
        const CStrokeShape a = AnalyseStroke(clean);
        const CStrokeShape b = AnalyseStroke(dirty);
        EXPECT_EQ(a.kind, b.kind) << Describe(a);
        EXPECT_EQ(a.position, b.position) << Describe(a);
        EXPECT_EQ(a.size, b.size) << Describe(a);
        EXPECT_EQ(a.points, b.points) << Describe(a);
    }
    // Nothing but NaN: a line without points.
    const std::vector<Vec2f> none(5, Vec2f(nan, nan));
    const CStrokeShape empty = AnalyseStroke(CStrokeInput::FromPoints(none, none));
    EXPECT_EQ(empty.kind, pindle::STROKE_LINE);
    EXPECT_TRUE(empty.points.empty());
}

// The four turned box candidates of a diamond score exactly alike; the first (turned to the
// direction from bottom to left) wins, not the last.
TEST(StrokeAnalysis, EqualScoresKeepTheEarlierCandidate)
{
    // From the bottom corner (400, 500) to the left one (250, 350) the direction is (-1, -1). Its
    // atan2 is about -2.356, and adding 3.14159 gives about 0.785, or 45 degrees. If a later
    // candidate with an equal score could replace an earlier one, another angle would come out.
    const CStrokeShape shape = AnalyseStroke(Stroke(Diamond()));
    ASSERT_EQ(shape.kind, pindle::STROKE_BOX) << Describe(shape);
    EXPECT_NEAR(shape.angle, std::atan2(-1.0f, -1.0f) + 3.14159f, 1e-5f);
    EXPECT_NEAR(shape.size.x, shape.size.y, 1e-6f);
}

// A turned box is not checked against the drawn points: a point far off the outline leaves it
// a box, where it turns an upright box into a polygon (see the classification table).
TEST(StrokeAnalysis, TurnedBoxesSkipTheCloseCheck)
{
    std::vector<Vec2f> points = Diamond();
    std::size_t at = 0;
    // The first edge runs from (400, 200) to (550, 350), so the walk stops on it. The stray point
    // (505, 255) goes in there, about 35 px outside the edge, much like the 40 px that spoil the
    // upright square.
    while (points[at].x < 470)
        ++at;
    const CStrokeShape shape = AnalyseStroke(Stroke(WithPoint(points, at, {505, 255})));
    EXPECT_EQ(shape.kind, pindle::STROKE_BOX) << Describe(shape);
    EXPECT_NE(shape.angle, 0.0f);
}

// Loops whose areas nearly cancel put the centroid far outside the stroke, and the body's
// position with it; the middle of the stroke's rectangle is taken then. The outline still
// holds the drawn points.
TEST(StrokeAnalysis, CrossedLoopsStayAtTheStroke)
{
    // A bow tie whose two loops differ by half a square pixel: the centroid lies 2.6 million
    // pixels away.
    const std::vector<Vec2f> points{{297, 197}, {497, 398}, {497, 198}, {298, 397}};
    // The four points serve as both lists, without Stroke, so that nothing resamples them and
    // upsets the near balance of the two loops.
    const CStrokeInput stroke = CStrokeInput::FromPoints(points, points);
    // Guards the setup. The cross products 20297, -99400, 138305 and -59203 add up to -1, which
    // makes an area of 0.5. With corners moved by a pixel the area could grow, and the test might
    // pass without the centroid ever leaving the stroke.
    ASSERT_EQ(pindle::PolygonArea(points), 0.5f);
    const CStrokeShape shape = AnalyseStroke(stroke);
    const Vec2f at = pindle::StrokeToPixels(shape.position);
    EXPECT_GE(at.x, 297);
    EXPECT_LE(at.x, 497);
    EXPECT_GE(at.y, 197);
    EXPECT_LE(at.y, 398);
    ASSERT_EQ(shape.points.size(), stroke.SimplifiedPathPoints.size()) << Describe(shape);
    for (std::size_t i = 0; i < shape.points.size(); ++i) {
        // Turns an outline point back into a pixel: rotate by the body's angle, add its position,
        // then scale by 32 and shift by the origin. The order matters, as the points are stored in
        // the body's own turned frame.
        Vec2f world = shape.points[i];
        world.Rotate(shape.angle);
        world += shape.position;
        const Vec2f pixels = world * 32.0f + Vec2f(512, 584);
        // An outline point may match any of the input points, so the test doesn't depend on the
        // order or the winding of the outline.
        bool drawn = false;
        for (const Vec2f& p : points)
            drawn = drawn || (std::fabs(p.x - pixels.x) < 0.01f && std::fabs(p.y - pixels.y) < 0.01f);
        EXPECT_TRUE(drawn) << pixels.x << ", " << pixels.y;
    }
}

TEST(StrokeAnalysis, CloseLoopCutsTails)
{
    // In the first row the segment from (50, 100) to (50, -50) cuts the first one at (50, 0). The
    // loop starts at that crossing, goes on from the end of the segment that was cut, and leaves
    // out (50, 100), where the cutting segment starts. In the second row the last segment cuts x =
    // 100 at (100, 70), and (120, 50) is left out likewise. In the last row a segment does cut the
    // first near (66.7, 0), yet the list comes back whole.
    struct Case
    {
        const char* label;
        std::vector<Vec2f> points;
        std::vector<Vec2f> loop;
    } cases[] = {
        {"the last segment crosses the first",
         {{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, -50}},
         {{50, 0}, {100, 0}, {100, 100}}},
        {"the latest segment that crosses, against the earliest it crosses",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {60, 160}, {120, 50}, {50, 120}},
         {{100, 70}, {100, 100}, {0, 100}, {60, 160}}},
        {"nothing crosses", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"neighbours closer than four apart are never compared",
         {{0, 0}, {100, 0}, {100, 100}, {50, -50}},
         {{0, 0}, {100, 0}, {100, 100}, {50, -50}}},
    };
    for (const Case& c : cases) {
        // CloseLoop is called by itself here, on the points as given, with no classification
        // before it.
        CStrokeAnalysis analysis(CStrokeInput::FromPoints(c.points, c.points));
        const std::vector<Vec2f> loop = analysis.CloseLoop();
        ASSERT_EQ(loop.size(), c.loop.size()) << c.label;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            EXPECT_NEAR(loop[i].x, c.loop[i].x, 1e-4f) << c.label << " point " << i;
            EXPECT_NEAR(loop[i].y, c.loop[i].y, 1e-4f) << c.label << " point " << i;
        }
    }
}

TEST(StrokeAnalysis, Hints)
{
    // A hexagon with one side pushed in: seven corner-like turns.
    std::vector<Vec2f> notched = Polygon(6, {400, 300}, 150);
    // The middle of the first side moves 43.3 px towards the centre. Half a side is 75 px and 75 *
    // tan(30°) = 43.3, so the two new edges leave the old side at 30 degrees.
    const Vec2f mid = (notched[0] + notched[1]) * 0.5f;
    notched.insert(notched.begin() + 1, mid + (Vec2f(400, 300) - mid).GetNormalized() * 43.3f);

    // Code 0 goes with a value that falls as corners are added, from 0.75 for four to 0.15 for
    // seven. The open and the scribbled stroke share the value 2.1, and only their codes, 52 and
    // 50, tell them apart.
    struct Case
    {
        const char* label;
        std::vector<Vec2f> points;
        int code;
        float value;
    } cases[] = {
        {"4 corners", Trace(Polygon(4, {400, 300}, 150), 15, 8), 0, 0.75f},
        {"5 corners", Trace(Polygon(5, {400, 300}, 150), 15, 8), 0, 0.6375f},
        {"6 corners", Trace(Polygon(6, {400, 300}, 150), 15, 8), 0, 0.375f},
        {"7 corners", Trace(notched, 15, 8), 0, 0.15f},
        {"round", Circle(), 1, 1.0f},
        {"open", Trace({{300, 200}, {300, 400}, {500, 400}, {500, 200}}, 6), 52, 2.1f},
        {"scribbled figure eight", ScribbledEight(), 50, 2.1f},
    };
    for (const Case& c : cases) {
        CStrokeAnalysis analysis(Stroke(c.points));
        // The hint reads the stroke as the classifier leaves it: positive winding.
        if (!pindle::HasPositiveWinding(analysis.rawPoints))
            analysis.rawPoints = Reversed(analysis.rawPoints);
        const pindle::CStrokeHint hint = analysis.ComputeHint();
        EXPECT_EQ(hint.code, c.code) << c.label;
        EXPECT_FLOAT_EQ(hint.value, c.value) << c.label;
    }
}

TEST(StrokeAnalysis, SeventhUprightBoxIsShrunkTwiceBothWays)
{
    CStrokeAnalysis analysis(Stroke(Square()));
    // The list mixes upright and turned boxes. The angle picks out the upright ones, which keep
    // their order, so index 0 is the full rectangle and index 6 the seventh.
    const std::vector<CStrokeShape> boxes = analysis.MakeBoxCandidates();
    std::vector<CStrokeShape> upright;
    for (const CStrokeShape& b : boxes)
        if (b.angle == 0)
            upright.push_back(b);
    ASSERT_EQ(upright.size(), 7u);
    const float w = analysis.rectMax.x - analysis.rectMin.x;
    const float h = analysis.rectMax.y - analysis.rectMin.y;
    // Sizes are cut to whole pixels before the division by 32. The factor 0.857375 is 0.95 three
    // times over: a side of 200 px would become 171.475, then 171, then 5.34375. Rounding, or
    // dividing first, would give other values.
    EXPECT_EQ(upright[0].size, Vec2f(std::trunc(w) / 32, std::trunc(h) / 32));
    EXPECT_EQ(upright[6].size, Vec2f(std::trunc(w * 0.857375f) / 32, std::trunc(h * 0.857375f) / 32));
    for (const CStrokeShape& b : boxes)
        EXPECT_EQ(b.weight, 1.0f);
}

TEST(StrokeAnalysis, StrokeFiles)
{
    struct Case
    {
        const char* file;
        int kind;
    } cases[] = {
        {"box.xml", pindle::STROKE_BOX},
        {"circle.xml", pindle::STROKE_CIRCLE},
        {"polygon.xml", pindle::STROKE_POLYGON},
        {"line.xml", pindle::STROKE_LINE},
    };
    for (const Case& c : cases) {
        CStrokeInput stroke;
        ASSERT_TRUE(stroketest::ReadMousePathFile(std::string(PINDLE_TEST_DATA_DIR) + "/strokes/" + c.file, stroke))
            << c.file;
        // Strokes with too few points come out as lines, so without this check a file that yielded
        // hardly any points could still pass as line.xml.
        ASSERT_GE(stroke.PathPoints.size(), 2u) << c.file;
        const CStrokeShape shape = pindle::CStrokeAnalyser().Analyse(stroke);
        EXPECT_EQ(shape.kind, c.kind) << c.file << ": " << Describe(shape);
        EXPECT_FALSE(shape.points.empty()) << c.file;

        // The same file read as the recorded mouse path analyses alike.
        pindle::CMousePath path;
        ASSERT_TRUE(vosk::LoadXmlFile(path, std::string(PINDLE_TEST_DATA_DIR) + "/strokes/" + c.file, "MousePath"))
            << c.file;
        // Goes through the overload that takes a CMousePath. Only the kind and the number of
        // outline points are compared with the first reading, not the coordinates.
        const CStrokeShape fromPath = pindle::AnalyseStroke(path);
        EXPECT_EQ(fromPath.kind, shape.kind) << c.file;
        EXPECT_EQ(fromPath.points.size(), shape.points.size()) << c.file;
    }
}

}  // namespace

namespace {

// Strokes far larger than the screen, or with a point far off, come back as some body
// without overflowing any conversion (the sanitizers watch).
TEST(StrokeAnalysis, ExtremeCoordinates)
{
    // Scaled by a million, the square reaches 5e8 px. The stray point is worse: the square of 1e30
    // is beyond float's range and becomes infinity, so distances taken from it may not be finite.
    // The tiny triangle is half a pixel wide, which truncation to whole pixels brings down to 0.
    std::vector<Vec2f> huge;
    for (const Vec2f& p : Square())
        huge.push_back(p * 1e6f);
    std::vector<Vec2f> stray = Square();
    stray[10] = Vec2f(1e30f, -1e30f);
    std::vector<Vec2f> tiny{{100.25f, 100.0f}, {100.75f, 100.0f}, {100.5f, 100.5f}};
    for (const std::vector<Vec2f>& points : {huge, stray, tiny}) {
        const CStrokeShape shape = AnalyseStroke(Stroke(points));
        // Which body comes out is left open. The two comparisons take STROKE_BOX and STROKE_LINE
        // as the ends of the range of kinds, so a new kind numbered outside them would have to be
        // added here.
        EXPECT_GE(shape.kind, pindle::STROKE_BOX) << Describe(shape);
        EXPECT_LE(shape.kind, pindle::STROKE_LINE) << Describe(shape);
        EXPECT_TRUE(std::isfinite(shape.position.x) && std::isfinite(shape.position.y)) << Describe(shape);
    }
}

}  // namespace

}  // namespace stroke_analysis_test
