// Drawing data in memory: adding strokes to a collection, erasing, moving, copies and the
// helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using pindle::CPindleDrawingData;
using pindle::CPindleDrawingDataCollection;
typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;
typedef std::vector<Vec2f> Points;

// A NaN compares false with any number, so a plain "less than the limit" test would let it
// through; the tables below therefore feed it in explicitly.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const char* const kSuspicious = "Level structure corrupted contains #ind elements";
const char* const kSkipped = "Skipping this drawing for safty";

// Returns a raw pointer the caller must place: a collection that takes the stroke frees it,
// otherwise the test deletes it. The stamps are set after construction, so bounds computed by the
// constructor cover the points alone.
CPindleDrawingData* Stroke(const Points& points, const Points& stamps = Points())
{
    CPindleDrawingData* d = new CPindleDrawingData(points, 10, 20, 30, 255, Vec2i(4, 4));
    d->UncompressedPoints = stamps;
    return d;
}

// Text makes failures readable and compares at six decimals, so tiny float differences vanish. A
// negative zero prints as -0.000000 and would differ from 0.000000, though the two compare equal
// as floats.
std::string Show(const Points& points)
{
    std::string text;
    for (const Vec2f& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// Two limits are at work: -5000 or 3000 is only logged, while -20000 or 12000 is logged and
// refused. Non-finite values are refused wherever they sit, in points or stamps. A stroke without
// points is refused silently, even when it has stamps.
TEST(DrawingDataTest, AddDrawingRefusesStrokesFarOutsideTheLevel)
{
    struct Case
    {
        const char* name;
        Points points;
        Points stamps;
        bool taken;
        int suspicious;
        int skipped;
    };
    const Case cases[] = {
        {"inside", {{100, 5}, {120, 7}}, {}, true, 0, 0},
        {"at -5000: logged, taken", {{-5000, 5}, {10, 7}}, {}, true, 1, 0},
        {"at 3000: logged, taken", {{3000, 5}}, {}, true, 1, 0},
        {"at -20000: refused", {{-20000, 5}, {10, 7}}, {}, false, 1, 1},
        {"at 12000: refused", {{12000, 5}}, {}, false, 1, 1},
        {"first x not a number", {{kNaN, 5}, {10, 7}}, {}, false, 1, 1},
        {"first x infinite", {{-kInf, 5}}, {}, false, 1, 1},
        {"a later y infinite", {{100, 5}, {10, kInf}}, {}, false, 1, 1},
        {"a stamp not a number", {{100, 5}}, {{100, 5}, {kNaN, 6}}, false, 1, 1},
        {"no points", {}, {{1, 1}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        CPindleDrawingDataCollection collection;
        CPindleDrawingData* stroke = Stroke(c.points, c.stamps);
        // Recording starts after the stroke is built, so the counts below cover only what
        // AddDrawing writes.
        logtest::CRecordedLog log;
        const bool taken = collection.AddDrawing(stroke);
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(collection.drawings.size(), c.taken ? 1u : 0u) << c.name;
        EXPECT_EQ(log.Count(kSuspicious, vosk::LOG_ERROR), c.suspicious) << c.name;
        EXPECT_EQ(log.Count(kSkipped, vosk::LOG_ERROR), c.skipped) << c.name;
        // The total must equal the two expected counts, so any further message also fails the
        // case.
        EXPECT_EQ(log.listener.lines.size(), std::size_t(c.suspicious + c.skipped)) << c.name;
        // A refused stroke still belongs to the caller; an accepted one is freed with the
        // collection, and deleting it here would free it twice.
        if (!taken)
            delete stroke;
    }
}

TEST(DrawingDataTest, AddDrawingOfACollectionCopiesItsStrokesAndDeletesIt)
{
    CPindleDrawingDataCollection target;
    EXPECT_FALSE(target.AddDrawing(nullptr));
    EXPECT_FALSE(target.AddDrawing(&target));
    target.AddDrawing(Stroke({{1, 1}}));

    CPindleDrawingDataCollection* given = new CPindleDrawingDataCollection;
    // Pushing straight into the vector bypasses AddDrawing's checks, which is how the out-of-range
    // stroke below gets into the group.
    given->drawings.push_back(Stroke({{10, 10}, {20, 20}}));
    given->drawings.push_back(Stroke({{-30000, 10}}));  // refused on the way in
    given->drawings.push_back(Stroke({{30, 30}}));
    logtest::CRecordedLog log;
    EXPECT_TRUE(target.AddDrawing(given));  // deleted: the sanitizers see a use or a leak
    // One stroke of its own plus two of the three given. A refused member is dropped without
    // failing the call, and the others keep their order, so the stroke at 30 lands at index 2.
    ASSERT_EQ(target.drawings.size(), 3u);
    EXPECT_EQ(target.drawings[1]->Points.size(), 2u);
    EXPECT_EQ(target.drawings[2]->Points[0], Vec2f(30, 30));
    EXPECT_EQ(log.Count(kSkipped, vosk::LOG_ERROR), 1);
}

// An erased stamp is not removed but moved onto its neighbour, so the count stays: erasing at 4
// with radius 1.5 turns 0 2 4 6 8 into 0 2 2 6 8. Once no stamp is left apart from the first one's
// position, stamps and points are both cleared. Bounds grown by the radius are checked first: with
// radius 2 the line reaches y = 2, and that edge already counts as outside.
TEST(DrawingDataTest, EraseAtTable)
{
    const Points line = {{0, 0}, {8, 0}};
    const Points stamps = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}};
    // The erase position is brought into the stroke's own coordinates before stamps are compared:
    // -96 plus the offset 100 gives 4, and half a turn about the origin takes -4 to 4. Both cases
    // must then match the plain middle-stamp case.
    pindle::CDrawingPlacement shifted;
    shifted.offset = Vec2f(100, 0);
    pindle::CDrawingPlacement turned;
    turned.rotation = 3.14159265f;
    turned.referenceCentre = Vec2f(0, 0);

    struct Case
    {
        const char* name;
        Points stamps;
        Vec2f at;
        float radius;
        bool erasable;
        const pindle::CDrawingPlacement* placement;
        Points expected;
        bool pointsKept;
    };
    const Case cases[] = {
        {"a middle stamp takes its predecessor", stamps, {4, 0}, 1.5f, true, nullptr,
         {{0, 0}, {2, 0}, {2, 0}, {6, 0}, {8, 0}}, true},
        {"the first stamp takes its successor", stamps, {0, 0}, 1.0f, true, nullptr,
         {{2, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}, true},
        {"a radius over the whole stroke", stamps, {4, 0}, 20.0f, true, nullptr, {}, false},
        {"outside the grown bounds", stamps, {4, 3}, 2.0f, true, nullptr, stamps, true},
        {"on the grown bounds' far edge", stamps, {4, 2}, 2.0f, true, nullptr, stamps, true},
        {"not erasable", stamps, {4, 0}, 20.0f, false, nullptr, stamps, true},
        {"stamps left only on the first", {{0, 0}, {2, 0}}, {2, 0}, 1.0f, true, nullptr, {}, false},
        {"a single stamp", {{3, 0}}, {3, 0}, 1.0f, true, nullptr, {}, false},
        {"placement offset", stamps, {-96, 0}, 1.5f, true, &shifted, {{0, 0}, {2, 0}, {2, 0}, {6, 0}, {8, 0}}, true},
        {"placement rotation", stamps, {-4, 0}, 1.5f, true, &turned, {{0, 0}, {2, 0}, {2, 0}, {6, 0}, {8, 0}}, true},
        {"a point that is not a number", stamps, {kNaN, 0}, 5.0f, true, nullptr, stamps, true},
    };
    for (const Case& c : cases) {
        CPindleDrawingData d(line, 0, 0, 0, 255, Vec2i(0, 0));
        d.UncompressedPoints = c.stamps;
        d.erasable = c.erasable;
        // The stroke owns its placement and frees it, so it gets a heap copy; the table's entries
        // point at locals.
        if (c.placement)
            d.placement.reset(new pindle::CDrawingPlacement(*c.placement));
        d.EraseAt(c.at, c.radius);
        EXPECT_EQ(Show(d.UncompressedPoints), Show(c.expected)) << c.name;
        EXPECT_EQ(d.Points.size(), c.pointsKept ? 2u : 0u) << c.name;
    }
}

TEST(DrawingDataTest, EraseAlongPathStepsAlongEachSegment)
{
    Points stamps;
    for (int x = 0; x <= 8; ++x)
        stamps.push_back(Vec2f(float(x), 0));
    CPindleDrawingDataCollection collection;
    collection.AddDrawing(Stroke({{0, 0}, {8, 0}}, stamps));

    // Erases at x = 1, 3, 5, 7, 9 (a step beyond the start each time, up to the end).
    pindle::EraseAlongPath(&collection, {{-1, 0}, {9, 0}}, 0.5f, 2.0f);
    // With radius 0.5 each odd stamp takes the even one before it, 1 to 0 and so on up to 7 to 6.
    // The erase at 9 is a full unit from the stamp at 8 and changes nothing.
    EXPECT_EQ(Show(collection.drawings[0]->UncompressedPoints),
              Show({{0, 0}, {0, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 0}, {6, 0}, {6, 0}, {8, 0}}));

    // A segment shorter than the step erases at its start only.
    CPindleDrawingData* d = Stroke({{0, 0}, {8, 0}}, stamps);
    pindle::EraseAlongPath(d, {{8, 0}, {8.5f, 0}}, 0.5f, 2.0f);
    // The erase at 8 moves the last stamp onto its predecessor at 7, which itself stays put.
    EXPECT_EQ(d->UncompressedPoints[8], Vec2f(7, 0));
    EXPECT_EQ(d->UncompressedPoints[7], Vec2f(7, 0));

    // A step of 0 and an enormous segment end (each erase point is the segment's start, or
    // far fewer erases than the float steps would take).
    pindle::EraseAlongPath(d, {{0, 0}, {5, 0}, {6, 0}}, 0.5f, 0.0f);
    // The erase at the start, x = 0, hits the first stamp, which has no predecessor and so takes
    // its successor at 1.
    EXPECT_EQ(d->UncompressedPoints[0], Vec2f(1, 0));
    // From 16777216 on, adding 1 to a float no longer changes it, so a loop that summed such steps
    // would never reach 1e12. The path starts at 100, well past the stamps, so all nine must
    // survive.
    pindle::EraseAlongPath(d, {{100, 0}, {1e12f, 0}}, 0.5f, 1.0f);
    EXPECT_EQ(d->UncompressedPoints.size(), 9u);
    pindle::EraseAlongPath(nullptr, {{0, 0}, {1, 1}}, 1.0f, 1.0f);
    // This stroke was never given to a collection, so the test frees it.
    delete d;
}

TEST(DrawingDataTest, BoundsAndTopLeftStartValues)
{
    CPindleDrawingData empty;
    // With no points the search for the minimum returns its start values, which differ between x
    // and y and again between a stroke and a collection.
    EXPECT_EQ(empty.GetTopLeft(), Vec2f(100000000, 10000000));
    empty.UpdateBounds();
    // The empty box is inverted, minimum above maximum, so merging it into another box leaves that
    // box unchanged.
    EXPECT_EQ(empty.boundsMin, Vec2f(1000000, 1000000));
    EXPECT_EQ(empty.boundsMax, Vec2f(-1000000, -1000000));

    CPindleDrawingDataCollection collection;
    EXPECT_EQ(collection.GetTopLeft(), Vec2f(1000000, 100000));

    collection.drawings.push_back(Stroke({{50, 200000}, {70, 150000}}));
    collection.drawings.push_back(Stroke({{-5, 300}, {20, 400}}));
    // An empty stroke must not disturb the result: its large start values lose to the real
    // minimum, and its inverted bounds add nothing.
    collection.drawings.push_back(new CPindleDrawingData);
    EXPECT_EQ(collection.GetTopLeft(), Vec2f(-5, 300));
    collection.UpdateBounds();
    EXPECT_EQ(collection.boundsMin, Vec2f(-5, 300));
    // The corner mixes two points of the first stroke: x from (70, 150000) and y from (50,
    // 200000).
    EXPECT_EQ(collection.boundsMax, Vec2f(70, 200000));
}

TEST(DrawingDataTest, TranslateScaleAndRotateMovePointsAndCentre)
{
    CPindleDrawingData d({{5, 6}, {10, 0}}, 0, 0, 0, 255, Vec2i(10, 10));
    d.UncompressedPoints = {{5, 6}};
    d.Translate(Vec2f(1.7f, -2.5f));
    EXPECT_EQ(Show(d.Points), Show({{6.7f, 3.5f}, {11.7f, -2.5f}}));
    EXPECT_EQ(Show(d.UncompressedPoints), Show({{6.7f, 3.5f}}));
    // The centre holds whole pixels and the offset is cut toward zero before it is added: 1.7
    // becomes 1 and -2.5 becomes -2, giving 11 and 8. Rounding the sum 11.7 would give 12.
    EXPECT_EQ(d.centerPoint, Vec2i(11, 8));
    EXPECT_EQ(d.boundsMin, Vec2f(5 + 1.7f, 0 - 2.5f));

    CPindleDrawingData s({{5, 6}}, 0, 0, 0, 255, Vec2i(10, 10));
    s.Scale(Vec2f(2.0f, 0.5f), Vec2f(3.7f, 4.2f));
    // Points scale about the exact centre: 3.7 + (5 - 3.7) * 2 = 6.3, and 4.2 + (6 - 4.2) * 0.5 =
    // 5.1.
    EXPECT_NEAR(s.Points[0].x, 6.3f, 1e-5);
    EXPECT_NEAR(s.Points[0].y, 5.1f, 1e-5);
    EXPECT_EQ(s.centerPoint, Vec2i(17, 7));  // about the whole-pixel centre (3, 4), rounded
    EXPECT_EQ(s.boundsMin, Vec2f(5, 6));      // bounds stay

    CPindleDrawingData r({{10, 0}}, 0, 0, 0, 255, Vec2i(10, 0));
    r.UncompressedPoints = {{0, 10}};
    // A positive quarter turn takes (x, y) to (-y, x); the results are compared with a tolerance
    // because the float angle is not exactly half of pi.
    r.Rotate(3.14159265f / 2, Vec2f(0, 0));
    EXPECT_NEAR(r.Points[0].x, 0.0f, 1e-5);
    EXPECT_NEAR(r.Points[0].y, 10.0f, 1e-5);
    EXPECT_NEAR(r.UncompressedPoints[0].x, -10.0f, 1e-5);
    EXPECT_EQ(r.centerPoint, Vec2i(0, 10));

    // A collection passes each on to its strokes.
    CPindleDrawingDataCollection c;
    c.drawings.push_back(Stroke({{1, 1}}));
    c.drawings.push_back(Stroke({{2, 2}}));
    c.Translate(Vec2f(1, 0));
    c.Scale(Vec2f(2, 2), Vec2f(0, 0));
    // The order shows in the result: (2, 2) moves to (3, 2) and then doubles to (6, 4), while
    // scaling first would give (5, 4).
    EXPECT_EQ(c.drawings[1]->Points[0], Vec2f(6, 4));
}

TEST(DrawingDataTest, MoveByIsAppliedOnce)
{
    CPindleDrawingDataCollection c;
    c.drawings.push_back(Stroke({{1, 1}, {3, 4}}, {{1, 1}}));
    c.drawings.push_back(new CPindleDrawingData);  // no points: its centre stays
    c.drawings[1]->centerPoint = Vec2i(7, 7);
    c.MoveBy = Vec2i(10, -5);
    c.ApplyMoveBy();
    c.ApplyMoveBy();  // a second paint or a rebuild moves nothing more
    // Clearing the pending offset once it has been added to the strokes is what makes the second
    // call harmless.
    EXPECT_EQ(c.MoveBy, Vec2i(0, 0));
    EXPECT_EQ(Show(c.drawings[0]->Points), Show({{11, -4}, {13, -1}}));
    EXPECT_EQ(Show(c.drawings[0]->UncompressedPoints), Show({{11, -4}}));
    EXPECT_EQ(c.drawings[0]->centerPoint, Vec2i(14, -1));
    EXPECT_EQ(c.drawings[1]->centerPoint, Vec2i(7, 7));
}

TEST(DrawingDataTest, CopiesHelpersAndEraserDot)
{
    CPindleDrawingData* stroke = Stroke({{1, 2}, {3, 4}}, {{1, 2}, {2, 3}});
    stroke->placement.reset(new pindle::CDrawingPlacement);
    stroke->erasable = false;
    CPindleDrawingData* copy = pindle::CloneDrawingData(stroke);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), 1);
    // The placement stays behind with the original, while the erasable flag, colour, centre and
    // stamps are carried over.
    EXPECT_EQ(copy->placement, nullptr);
    EXPECT_FALSE(copy->erasable);
    EXPECT_EQ(Show(copy->UncompressedPoints), Show(stroke->UncompressedPoints));
    EXPECT_EQ(copy->color, stroke->color);
    EXPECT_EQ(copy->centerPoint, stroke->centerPoint);

    pindle::ReverseDrawingPoints(copy);
    EXPECT_EQ(Show(copy->Points), Show({{3, 4}, {1, 2}}));
    EXPECT_EQ(Show(copy->UncompressedPoints), Show({{2, 3}, {1, 2}}));
    pindle::ReverseDrawingPoints(nullptr);

    CPindleDrawingDataCollection c;
    c.drawings.push_back(Stroke({{5, 5}}));
    // From here the collection owns both the stroke and its copy, so neither is deleted by the
    // test. Both are non-erasable and sit between two erasable strokes.
    c.drawings.push_back(stroke);
    c.drawings.push_back(copy);
    c.drawings.push_back(Stroke({{6, 6}}));
    c.MoveBy = Vec2i(3, 3);
    CPindleDrawingData* deep = pindle::CloneDrawingData(&c);
    ASSERT_EQ(deep->GetType(), 2);
    CPindleDrawingDataCollection* other = static_cast<CPindleDrawingDataCollection*>(deep);
    ASSERT_EQ(other->drawings.size(), 4u);
    EXPECT_NE(other->drawings[1], stroke);
    EXPECT_EQ(other->MoveBy, Vec2i(3, 3));
    // The clone has strokes of its own, so deleting it leaves those in c usable below.
    delete deep;

    pindle::RemoveErasableDrawings(&c);
    ASSERT_EQ(c.drawings.size(), 2u);
    // The survivors are the same objects in their old order, not copies.
    EXPECT_EQ(c.drawings[0], stroke);
    EXPECT_EQ(c.drawings[1], copy);

    struct COtherKind : CPindleDrawingData
    {
        int GetType() const override { return 7; }
    } otherKind;
    // A kind the clone function does not know yields null rather than a copy cut down to the base
    // type.
    EXPECT_EQ(pindle::CloneDrawingData(&otherKind), nullptr);
    EXPECT_EQ(pindle::CloneDrawingData(nullptr), nullptr);

    CPindleDrawingData* dot = pindle::CreateEraserDot(Vec2i(30, -4));
    EXPECT_EQ(Show(dot->Points), Show({{30, -4}}));
    EXPECT_EQ(dot->brushFile, "data/gfx/eraser_brush.xml");
    EXPECT_EQ(dot->color, vosk::CColor<unsigned char>(0, 0, 0, 0));
    delete dot;
}

TEST(DrawingDataTest, JitterStaysWithinItsAmount)
{
    Points points, stamps;
    for (int i = 0; i < 200; ++i) {
        points.push_back(Vec2f(float(i), 0));
        stamps.push_back(Vec2f(float(i), 100));
    }
    CPindleDrawingDataCollection c;
    c.drawings.push_back(Stroke(points, stamps));
    pindle::JitterDrawingData(&c, 2.0f);
    const CPindleDrawingData& d = *c.drawings[0];
    float lastDrift = 0;
    bool moved = false;
    for (int i = 0; i < 200; ++i) {
        EXPECT_LE(std::fabs(d.Points[i].x - float(i)), 2.0f);
        EXPECT_LE(std::fabs(d.Points[i].y), 2.0f);
        const float drift = d.UncompressedPoints[i].y - 100.0f;
        EXPECT_LE(std::fabs(drift), 2.0f);
        // Neighbouring stamps may drift apart by at most a tenth of the amount, 0.2 for 2.0, and
        // the first starts from zero. The small extra allows for float rounding near 100.
        EXPECT_LE(std::fabs(drift - lastDrift), 0.2f + 1e-4f);  // a running offset
        lastDrift = drift;
        moved = moved || d.Points[i].y != 0;
    }
    // Without this check a jitter that did nothing would satisfy all the limits above.
    EXPECT_TRUE(moved);
    EXPECT_EQ(d.boundsMax, Vec2f(199, 0));  // bounds stay
}

}  // namespace
