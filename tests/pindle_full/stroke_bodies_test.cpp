// Bodies from strokes: the add operations' refusals, material and graphics bridge; boxes and
// circles, polygons as triangles or chains of thin boxes, lines; the hollow decision; the
// shape builders' limits; and analysed strokes of bad input built as the mouse controller
// builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pins_test_support.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/strokebodies.h"
#include "pindle_full/stroke_test_support.h"
#include "stroke_body_support.h"
#include "support/temp_home.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using physicstest::MakeBox;
using physicstest::MakeCircle;
using pindle::CPhysicsTask;
using pindle::CPindleGraphicsBridge;
using pindle::CShapeDefList;
using pindle::CSpriteHandle;
using Vec2f = vosk::math::CVector2<float>;

// Corners of a w x h rectangle around (0, 0), starting at the top right and going towards
// the top left (the closing edge is the right side).
std::vector<Vec2f> Rectangle(float w, float h)
{
    // Rectangle(4, 4) gives (2, -2), (-2, -2), (-2, 2), (2, 2). An open chain over these points
    // has three sides; the fourth, from (2, 2) back to (2, -2), exists only when a chain is
    // closed.
    return {{w / 2, -h / 2}, {-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
}

using stroketest::Ring;

// A line of points 0.1 apart along x.
std::vector<Vec2f> Row(int count)
{
    // No two neighbours are equal, so count points always mean count - 1 segments with a length:
    // Row(65) has 64.
    std::vector<Vec2f> v;
    for (int i = 0; i < count; ++i)
        v.push_back(Vec2f(0.1f * static_cast<float>(i), 0.0f));
    return v;
}

// Taking the absolute value makes the result independent of the drawing direction, so an outline
// and its reverse can both be compared with a body's mass.
double Area(const std::vector<Vec2f>& v) { return std::fabs(stroketest::TwiceArea(v)) / 2; }

// A null body gives an empty list, so a test may count shapes without checking first. The order is
// that of the engine's list; tests that look for a particular shape must search for it.
std::vector<b2Shape*> Shapes(b2Body* body)
{
    std::vector<b2Shape*> shapes;
    for (b2Shape* s = body ? body->GetShapeList() : nullptr; s; s = s->GetNext())
        shapes.push_back(s);
    return shapes;
}

// The world position of a thin box's middle.
b2Vec2 BoxMiddle(b2Shape* shape)
{
    // The cast is valid only for polygon shapes, which is how the engine keeps boxes and triangles
    // once a body is made. Pass no circles.
    const b2PolyShape* poly = static_cast<const b2PolyShape*>(shape);
    b2Vec2 sum(0, 0);
    // Each corner is turned by the shape's rotation and moved to its position, so the corners are
    // summed in world coordinates. For a rectangle their mean is the exact centre.
    for (int i = 0; i < poly->m_vertexCount; ++i)
        sum += poly->m_position + b2Mul(poly->m_R, poly->m_vertices[i]);
    return (1.0f / static_cast<float>(poly->m_vertexCount)) * sum;
}

// Each test gets a fresh task and a recorded log, and the helpers below fill in the arguments a
// test does not care about. A new world already counts one body of its own, so tests compare
// BodyCount() with an earlier value instead of expecting zero.
class StrokeBodiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is made before the task and released after it, so it is there for the task's
        // whole life.
        log.reset(new logtest::CRecordedLog);
        task.reset(new CPhysicsTask);
    }
    void TearDown() override
    {
        // The order matters: the task goes while the log and the options still exist, and the
        // options are destroyed before the private home they were made in.
        task.reset();
        log.reset();
        if (home) {
            pindle::CGlobalOptions::Destroy();
            home.reset();
        }
    }

    // The gameplay options, made (in a private home) for a test that changes them.
    pindle::COptionsGameplay& Options()
    {
        // Made on the first call only, so several calls in one test change the same options.
        // TearDown uses home to tell whether there are options to destroy; the returned reference
        // is good until then.
        if (!home) {
            home.reset(new testsupport::CTempHome);
            pindle::CGlobalOptions::Create();
        }
        return *pindle::CGlobalOptions::GetSingleton()->gameplay;
    }

    // The world is asked for anew on each call because clearing the level replaces it; a pointer
    // kept across that call would be stale.
    b2World* World() { return task->GetWorld(); }
    int BodyCount() { return World()->GetBodyCount(); }

    // Counts lines, not occurrences: a line that holds the text twice counts once. The count
    // covers everything since the fixture was set up or the lines were last cleared.
    int Lines(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : log->listener.lines)
            n += line.first.find(text) != std::string::npos;
        return n;
    }
    int LineCount() const { return static_cast<int>(log->listener.lines.size()); }

    // By default a movable, removable, unturned box without an outline. The hollow tests pass an
    // outline, whose points are relative to the position. The angle comes last here but second in
    // the task's call.
    b2Body* Box(const Vec2f& at, const Vec2f& size, int kind = 0, bool isStatic = false, bool removable = true,
                const std::vector<Vec2f>& outline = {}, float angle = 0.0f)
    {
        return task->AddBoxObject(at, angle, size, kind, CSpriteHandle(), isStatic, removable, outline);
    }
    // The outline is taken by reference because the task changes it: points that are not finite
    // are dropped, and a solid polygon or closed chain gets its first point appended. Pass a copy
    // where the drawn points are needed afterwards.
    b2Body* Polygon(const Vec2f& at, std::vector<Vec2f>& outline, bool isStatic = false)
    {
        return task->AddPolygonObject(at, 0.0f, outline, 2, CSpriteHandle(), isStatic, true);
    }
    // Always drawing kind 3 and movable; the outline is constant here, so literal point lists can
    // be passed.
    b2Body* Line(const Vec2f& at, const std::vector<Vec2f>& outline)
    {
        return task->AddLineObject(at, 0.0f, outline, 3, CSpriteHandle(), false, true);
    }

    // Empty unless the test asked for Options(). Members are destroyed in reverse order, so this
    // declaration order agrees with TearDown: task, log, home.
    std::unique_ptr<testsupport::CTempHome> home;
    std::unique_ptr<logtest::CRecordedLog> log;
    std::unique_ptr<CPhysicsTask> task;
};

TEST_F(StrokeBodiesTest, BoxesAndCirclesMustBeAboveTheSmallestSizeOnBothSides)
{
    const float nan = std::nanf("");
    // The sizes sit just on either side of the limit: 0.03 itself is refused and 0.0301 is taken.
    // A negative or NaN side is refused too, and so is a good size with a kind other than 0 or 1.
    struct Case
    {
        Vec2f size;
        int kind;
        bool made;
    } cases[] = {
        {{0.03f, 0.03f}, 0, false},   {{0.0301f, 0.0301f}, 0, true}, {{0.03f, 2.0f}, 0, false},
        {{2.0f, 0.03f}, 0, false},    {{0.0301f, 0.0301f}, 1, true}, {{0.03f, 0.03f}, 1, false},
        {{-1.0f, 1.0f}, 0, false},    {{nan, 1.0f}, 0, false},       {{1.0f, 1.0f}, 2, false},
        {{1.0f, 1.0f}, 5, false},
    };
    for (const Case& c : cases) {
        // Both counts are taken before the call because earlier cases leave their bodies and log
        // lines behind.
        const int before = BodyCount();
        const int hell = Lines("Object from hell");
        b2Body* body = Box(Vec2f(0, 0), c.size, c.kind);
        EXPECT_EQ(body != nullptr, c.made) << c.size.x << " x " << c.size.y << " kind " << c.kind;
        EXPECT_EQ(BodyCount(), before + (c.made ? 1 : 0));
        EXPECT_EQ(Lines("Object from hell"), hell) << "only for 0 by 0";
    }
    // Two lines because 0.03 by 0.03 is tried once as a box and once as a circle.
    EXPECT_EQ(Lines("No AddObject called, because: 0.03, 0.03"), 2);
    // The sizes are logged in the order given, so the mirrored case of 2 by 0.03 does not match
    // this text.
    EXPECT_EQ(Lines("No AddObject called, because: 0.03, 2"), 1);

    // Zero by zero: both lines, in this order.
    log->listener.lines.clear();
    EXPECT_EQ(Box(Vec2f(0, 0), Vec2f(0, 0)), nullptr);
    ASSERT_EQ(LineCount(), 2);
    EXPECT_NE(log->listener.lines[0].first.find("Object from hell"), std::string::npos);
    EXPECT_NE(log->listener.lines[1].first.find("No AddObject called, because: 0, 0"), std::string::npos);
}

TEST_F(StrokeBodiesTest, BoxAndCircleCarryTheMaterialTheBridgeAndTheId)
{
    b2Body* box = Box(Vec2f(2, -3), Vec2f(2, 1), 0, false, true, {}, 0.25f);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(Shapes(box).size(), 1u);
    b2Shape* shape = Shapes(box)[0];
    EXPECT_EQ(shape->GetType(), e_polyShape);
    EXPECT_FLOAT_EQ(shape->m_friction, 0.3f);
    EXPECT_FLOAT_EQ(shape->m_restitution, 0.15f);
    // Mass is density times area: 1 * 2 * 1 = 2. This also shows that the size given is the full
    // width and height, not the half extents.
    EXPECT_NEAR(box->GetMass(), 2.0f, 1e-5f) << "density 1 over 2 x 1";
    EXPECT_EQ(box->GetCenterPosition().x, 2.0f);
    EXPECT_EQ(box->GetCenterPosition().y, -3.0f);
    EXPECT_EQ(box->GetRotation(), 0.25f);
    CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(box);
    ASSERT_NE(bridge, nullptr) << "the bridge is the body's user data";
    EXPECT_EQ(bridge->GetBody(), box);
    EXPECT_EQ(bridge->GetDrawingKind(), 0);
    EXPECT_EQ(bridge->GetId(), "removeable");
    EXPECT_EQ(bridge->GetLastPosition().x, 2.0f) << "placed at the body";
    EXPECT_EQ(bridge->GetLastAngle(), 0.25f);

    // Width and height differ on purpose, so the radius shows which one counts: 1.5 / 2 = 0.75,
    // while the height would give 4.5.
    b2Body* circle = Box(Vec2f(-2, -3), Vec2f(1.5f, 9), 1, true, false);
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(Shapes(circle).size(), 1u);
    ASSERT_EQ(Shapes(circle)[0]->GetType(), e_circleShape);
    EXPECT_EQ(static_cast<b2CircleShape*>(Shapes(circle)[0])->m_radius, 0.75f) << "half the width";
    EXPECT_TRUE(circle->IsStatic());
    // The engine gives a static body no mass, whatever its shapes.
    EXPECT_EQ(circle->GetMass(), 0.0f);
    bridge = pindle::GetPindleBridge(circle);
    ASSERT_NE(bridge, nullptr) << "a static stroke has its bridge all the same";
    EXPECT_EQ(bridge->GetDrawingKind(), 1);
    EXPECT_EQ(bridge->GetId(), "") << "not removable";
}

TEST_F(StrokeBodiesTest, PolygonsAreTrianglesCoveringTheOutlineAndTheCallersOutlineGrows)
{
    // A concave arrow head and a ring, in both orientations.
    const std::vector<Vec2f> arrow = {{0, -2}, {2, 2}, {0, 1}, {-2, 2}};
    for (const std::vector<Vec2f>& drawn : {arrow, stroketest::Reversed(arrow), Ring(12, 1.5f)}) {
        // A copy, because the call appends to it while the checks below still need the points as
        // drawn.
        std::vector<Vec2f> outline = drawn;
        b2Body* body = Polygon(Vec2f(3, -4), outline);
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(outline.size(), drawn.size() + 1);
        EXPECT_EQ(outline.back(), drawn.front());
        // A simple outline of n points splits into n - 2 triangles: two for the arrow, ten for the
        // ring.
        EXPECT_EQ(Shapes(body).size(), drawn.size() - 2);
        for (b2Shape* s : Shapes(body)) {
            EXPECT_EQ(s->GetType(), e_polyShape);
            EXPECT_EQ(static_cast<b2PolyShape*>(s)->m_vertexCount, 3);
        }
        // A gap or an overlap between triangles would shift the sum. The arrow has area 6, a
        // triangle of 8 less its notch of 2. The tolerance is relative to the area.
        EXPECT_NEAR(body->GetMass(), Area(drawn), 1e-4 * Area(drawn)) << "density 1: mass is the area";
        EXPECT_EQ(pindle::GetPindleBridge(body)->GetDrawingKind(), 2);
    }

    // Too few points, and points that are not finite, dropped first.
    const float nan = std::nanf("");
    std::vector<Vec2f> two = {{0, 0}, {1, 1}};
    // Three points go in but only two are finite, one too few for a triangle.
    std::vector<Vec2f> withNan = {{0, 0}, {nan, 1}, {1, 1}};
    const int before = BodyCount();
    EXPECT_EQ(Polygon(Vec2f(0, 0), two), nullptr);
    EXPECT_EQ(Polygon(Vec2f(0, 0), withNan), nullptr);
    EXPECT_EQ(BodyCount(), before);
    EXPECT_EQ(LineCount(), 0) << "refused without a word";
    // Without the NaN point this is a 2 by 2 square, hence the mass of 4. One point is dropped and
    // one appended, so the list ends at the size it began with.
    std::vector<Vec2f> square = {{-1, -1}, {1, -1}, {nan, 0}, {1, 1}, {-1, 1}};
    b2Body* body = Polygon(Vec2f(0, 0), square);
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetMass(), 4.0f, 1e-5f);
    EXPECT_EQ(square.size(), 5u) << "four finite points, closed";

    // A static polygon.
    std::vector<Vec2f> ring = Ring(8, 1.0f);
    body = Polygon(Vec2f(0, -8), ring, true);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsStatic());
    EXPECT_EQ(Shapes(body).size(), 6u);
}

TEST_F(StrokeBodiesTest, LinesAreThinBoxesAlongTheirSegmentsAtMostSixtyFour)
{
    // Two points: one box as long as the segment, half as thick as the option says.
    b2Body* body = Line(Vec2f(1, -2), {{0, 0}, {3, 4}});
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(Shapes(body).size(), 1u);
    EXPECT_EQ(pindle::GetPindleBridge(body)->GetDrawingKind(), 3);
    std::vector<Vec2f> segment = {{0, 0}, {3, 4}};
    // The last argument says whether the chain is closed; false leaves out the edge from the last
    // point to the first.
    const CShapeDefList defs = pindle::CreatePolygonLineShape(segment, 0.3f, 1.0f, false);
    ASSERT_EQ(defs.size(), 1u);
    // Extents are half sizes. The segment from (0, 0) to (3, 4) is 5 long, so x is 2.5, and the
    // box sits on its midpoint (1.5, 2), turned to its direction.
    const b2BoxDef& box = static_cast<const b2BoxDef&>(*defs[0]);
    EXPECT_FLOAT_EQ(box.extents.x, 2.5f);
    EXPECT_FLOAT_EQ(box.extents.y, 0.035f);
    EXPECT_FLOAT_EQ(box.localPosition.x, 1.5f);
    EXPECT_FLOAT_EQ(box.localPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(box.localRotation, std::atan2(4.0f, 3.0f));
    // Full length times full thickness, twice the extents above: 5 * 0.07 = 0.35.
    EXPECT_NEAR(body->GetMass(), 5.0f * 0.07f, 1e-5f);

    // 65 points make 64 segments, all kept; 70 keep the first 64. One error line each.
    struct Case
    {
        int points;
        std::size_t boxes;
    } cases[] = {{64, 63}, {65, 64}, {70, 64}};
    for (const Case& c : cases) {
        // Cleared so that the line count below belongs to this case alone.
        log->listener.lines.clear();
        body = Line(Vec2f(0, 0), Row(c.points));
        ASSERT_NE(body, nullptr) << c.points;
        EXPECT_EQ(Shapes(body).size(), c.boxes) << c.points;
        // The line is expected as soon as the chain holds 64 boxes, so 65 points log it although
        // no segment is lost; 64 points make 63 boxes and log nothing.
        EXPECT_EQ(Lines("CreatePolygonLineShape() - too many polygons for one body"), c.boxes == 64 ? 1 : 0)
            << c.points;
    }

    // Refused: fewer than two points (after dropping the ones that are not finite).
    const int before = BodyCount();
    EXPECT_EQ(Line(Vec2f(0, 0), {{1, 1}}), nullptr);
    EXPECT_EQ(Line(Vec2f(0, 0), {{1, 1}, {std::nanf(""), 0}}), nullptr);
    EXPECT_EQ(BodyCount(), before);
}

TEST_F(StrokeBodiesTest, TheLineMethodOptionMakesEveryPolygonAClosedChain)
{
    Options().useOnlyLineMethod = true;
    std::vector<Vec2f> outline = Ring(10, 2.0f);
    b2Body* body = Polygon(Vec2f(0, 0), outline);
    ASSERT_NE(body, nullptr);
    // The closing edge counts, so ten points give ten boxes; triangles would have given eight.
    EXPECT_EQ(Shapes(body).size(), 10u) << "n boxes for n points";
    EXPECT_EQ(outline.size(), 11u) << "the caller's outline grew by its first point";
    for (b2Shape* s : Shapes(body))
        EXPECT_EQ(static_cast<b2PolyShape*>(s)->m_vertexCount, 4);
    // The drawing kind remains that of a polygon although the shapes are boxes, unlike a polygon
    // made hollow, which gets kind 3.
    EXPECT_EQ(pindle::GetPindleBridge(body)->GetDrawingKind(), 2);
}

TEST_F(StrokeBodiesTest, ClosedDrawingsAroundABodyAreHollow)
{
    Options().physicsDoHollowObjectsIfSomethingIsInside = true;  // off by default
    b2Body* inside = MakeCircle(World(), b2Vec2(10, 0), 0.5f);
    const int bodies = BodyCount();

    // Around the body: an open chain along the outline as drawn (the closing edge, on the
    // right, left open), drawing kind 3. The outline does not grow.
    std::vector<Vec2f> outline = Rectangle(4, 4);
    b2Body* hollow = Polygon(Vec2f(10, 0), outline);
    ASSERT_NE(hollow, nullptr);
    // The shape count tells the outcomes apart for four points: three for an open chain, two for
    // solid triangles, four for a closed chain.
    EXPECT_EQ(Shapes(hollow).size(), 3u);
    EXPECT_EQ(outline.size(), 4u);
    EXPECT_EQ(pindle::GetPindleBridge(hollow)->GetDrawingKind(), 3);
    EXPECT_EQ(Lines("There was something inside the polygon"), 1);

    // Around empty space: solid.
    outline = Rectangle(4, 4);
    b2Body* solid = Polygon(Vec2f(-10, 0), outline);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(Shapes(solid).size(), 2u);
    EXPECT_EQ(pindle::GetPindleBridge(solid)->GetDrawingKind(), 2);

    // Boxes and circles keep their drawing kind; the log names it.
    b2Body* box = Box(Vec2f(10, 0), Vec2f(4, 4), 0, false, true, Rectangle(4, 4));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Shapes(box).size(), 3u);
    EXPECT_EQ(pindle::GetPindleBridge(box)->GetDrawingKind(), 0);
    EXPECT_EQ(Lines("There was something inside: doing a 0"), 1);
    b2Body* circle = Box(Vec2f(10, 0), Vec2f(4, 4), 1, false, true, Ring(16, 2.0f));
    ASSERT_NE(circle, nullptr);
    // The chain follows the 16 outline points, leaving the last edge open, so there are 15 boxes
    // and no circle shape.
    EXPECT_EQ(Shapes(circle).size(), 15u);
    EXPECT_EQ(pindle::GetPindleBridge(circle)->GetDrawingKind(), 1);
    EXPECT_EQ(Lines("There was something inside: doing a 1"), 1);

    // A turned box: the chain lies on the outline as drawn, not turned by the box's angle.
    b2Body* turned = Box(Vec2f(10, 0), Vec2f(4, 4), 0, false, true, Rectangle(4.4f, 4.4f), 0.5f);
    ASSERT_NE(turned, nullptr);
    // The body keeps its angle, so its shapes must be turned back by the same amount to lie on the
    // drawn outline.
    EXPECT_EQ(turned->GetRotation(), 0.5f);
    const std::vector<b2Shape*> sides = Shapes(turned);
    ASSERT_EQ(sides.size(), 3u);
    std::vector<b2Vec2> middles;
    for (b2Shape* s : sides)
        middles.push_back(BoxMiddle(s));
    // Half of 4.4 is 2.2, so the sides lie at that distance from (10, 0); the right side at (12.2,
    // 0) is the open one. Had the chain turned with the box, the first middle would be near
    // (11.05, -1.93).
    for (const b2Vec2& expected : {b2Vec2(10, -2.2f), b2Vec2(7.8f, 0), b2Vec2(10, 2.2f)}) {
        bool found = false;
        for (const b2Vec2& m : middles)
            found = found || (std::fabs(m.x - expected.x) < 1e-4f && std::fabs(m.y - expected.y) < 1e-4f);
        EXPECT_TRUE(found) << "a side in the middle of (" << expected.x << ", " << expected.y << ")";
    }

    // The five are hollow, solid, box, circle and turned. All stay in the world, so later drawings
    // in this test are made over earlier ones.
    EXPECT_EQ(BodyCount(), bodies + 5);
    EXPECT_EQ(inside->GetCenterPosition().x, 10.0f);
}

TEST_F(StrokeBodiesTest, DrawingsOverAUserPinStaySolidAndHangOnIt)
{
    b2Body* nail = MakeBox(World(), b2Vec2(0, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    pindle::CUserPin* pin = task->GetUserPins()->AddAttachedPin(Vec2f(0, 0), nail, CSpriteHandle());

    // Around the pin's body, but the pin is inside too: solid, so that the pin can hold it.
    std::vector<Vec2f> outline = Rectangle(4, 4);
    b2Body* sheet = Polygon(Vec2f(0, 0), outline);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Shapes(sheet).size(), 2u);
    EXPECT_EQ(Lines("There was something inside"), 0);
    // Centred at 0.5 and 2 wide, the box spans x from -0.5 to 1.5 and so covers the pin at the
    // origin.
    b2Body* box = Box(Vec2f(0.5f, 0), Vec2f(2, 1), 0, false, true, Rectangle(2, 1));
    // Eleven points span 0 to 1; moved by -0.5 the line runs from -0.5 to 0.5, straight through
    // the pin.
    b2Body* line = Line(Vec2f(-0.5f, 0), Row(11));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(line, nullptr);

    // Each of the three kinds hangs on the pin's body and misses the others held there.
    EXPECT_EQ(pin->GetBodies(), (std::vector<b2Body*>{sheet, box, line}));
    ASSERT_EQ(pin->GetJoints().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pin->GetJoints()[i]->GetBody1(), nail);
        EXPECT_EQ(pin->GetJoints()[i]->GetBody2(), pin->GetBodies()[i]);
    }
    // Three held bodies make three pairs, and each pair is counted exactly once.
    EXPECT_EQ(pinstest::NoCollisionCounter(sheet, box), 1);
    EXPECT_EQ(pinstest::NoCollisionCounter(sheet, line), 1);
    EXPECT_EQ(pinstest::NoCollisionCounter(box, line), 1);

    // Away from the pin, or while the task does not pin new bodies: not held.
    ASSERT_NE(Box(Vec2f(8, 0), Vec2f(2, 1)), nullptr);
    task->pinNewBodies = false;
    // This box covers the pin, so only the switched-off flag keeps it from being held.
    ASSERT_NE(Box(Vec2f(0, 0), Vec2f(2, 1)), nullptr);
    EXPECT_EQ(pin->GetJoints().size(), 3u);
    EXPECT_EQ(pin->GetBodies().size(), 3u);
}

TEST_F(StrokeBodiesTest, HollowDrawingsFollowTheOptionsAndTheEditor)
{
    MakeBox(World(), b2Vec2(0, 0), b2Vec2(0.5f, 0.5f));
    // Draws the same outline around the small box, counts its shapes and takes the drawing away
    // again, so that each case starts from the same world.
    auto shapesAround = [this]() {
        std::vector<Vec2f> outline = Rectangle(4, 4);
        b2Body* body = Polygon(Vec2f(0, 0), outline);
        // Counted before the removal, since the body must not be read afterwards.
        const std::size_t n = Shapes(body).size();
        task->RemoveBody(body, true);
        World()->CleanBodyList();
        return n;
    };
    // Each case sets the two options to opposite values, so the result shows which one was
    // consulted: the in-game option outside the editor, the editor's own inside it.
    struct Case
    {
        bool editor;
        bool inGame;
        bool inEditor;
        std::size_t shapes;  // 3 hollow, 2 solid
    } cases[] = {
        {false, true, false, 3},
        {false, false, true, 2},
        {true, true, false, 2},
        {true, false, true, 3},
    };
    for (const Case& c : cases) {
        Options().physicsDoHollowObjectsIfSomethingIsInside = c.inGame;
        Options().physicsDoHollowObjectsInEditor = c.inEditor;
        task->GetImpl()->editorMode = c.editor;
        EXPECT_EQ(shapesAround(), c.shapes) << "editor " << c.editor << " in game " << c.inGame << " in editor "
                                            << c.inEditor;
    }
}

TEST_F(StrokeBodiesTest, WhileThePairTableIsFullNothingIsMade)
{
    b2SetPairOverflow(true);
    const int before = BodyCount();
    std::vector<Vec2f> outline = Ring(8, 1.0f);
    EXPECT_EQ(Box(Vec2f(0, 0), Vec2f(1, 1)), nullptr);
    // Zero by zero would normally log two lines. The silence checked below shows that the overflow
    // is tested before the size.
    EXPECT_EQ(Box(Vec2f(0, 0), Vec2f(0, 0)), nullptr);
    EXPECT_EQ(Polygon(Vec2f(0, 0), outline), nullptr);
    EXPECT_EQ(Line(Vec2f(0, 0), Row(3)), nullptr);
    EXPECT_EQ(BodyCount(), before);
    EXPECT_EQ(outline.size(), 8u) << "the outline untouched";
    EXPECT_EQ(LineCount(), 0) << "not even the refusal lines";
    // Replaces the world, and with it the overflow state; the same kind of box that was refused
    // above is then made.
    task->ClearLevel();
    EXPECT_FALSE(b2GetPairOverflow()) << "a new world ends the overflow";
    EXPECT_NE(Box(Vec2f(0, 0), Vec2f(1, 1)), nullptr);
}

// Triangles the engine would refuse are left out of the list; with none left the closed
// outline becomes thin boxes, so a drawn polygon always has shapes.
TEST_F(StrokeBodiesTest, RefusedTrianglesAreLeftOutAndNoneLeftGivesThinBoxes)
{
    // A square so large that a triangle's inertia overflows a float; a thin box's does not.
    std::vector<Vec2f> huge = {{-1e10f, -1e10f}, {1e10f, -1e10f}, {1e10f, 1e10f}, {-1e10f, 1e10f}};
    const CShapeDefList shapes = pindle::CreatePolygonShapes(huge, 0.3f, 1.0f);
    ASSERT_EQ(huge.size(), 5u);
    ASSERT_EQ(shapes.size(), 4u) << "the closed outline's four sides";
    for (const auto& s : shapes) {
        // The definition type reveals the fallback: these are boxes, not triangles.
        EXPECT_EQ(s->type, e_boxShape);
        EXPECT_TRUE(s->IsValid());
    }
    EXPECT_EQ(LineCount(), 0);

    // Every definition of ordinary outlines is one the engine takes.
    std::vector<Vec2f> star;
    // Even points lie at radius 3 and odd ones at 0.4, giving twenty narrow spikes. Forty points
    // should yield 38 triangles, none so thin that it is left out.
    for (int k = 0; k < 40; ++k) {
        const double a = 6.283185307179586 * k / 40;
        const double r = k % 2 ? 0.4 : 3.0;
        star.push_back(Vec2f(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))));
    }
    const CShapeDefList triangles = pindle::CreatePolygonShapes(star, 0.3f, 1.0f);
    EXPECT_EQ(triangles.size(), 38u);
    for (const auto& s : triangles)
        EXPECT_TRUE(s->IsValid());

    // A chain skips its zero-length segments.
    std::vector<Vec2f> repeated = {{0, 0}, {1, 0}, {1, 0}, {2, 0}};
    // Four points make three segments; the middle one, from (1, 0) to itself, has no length, so
    // two boxes remain.
    EXPECT_EQ(pindle::CreatePolygonLineShape(repeated, 0.3f, 1.0f, false).size(), 2u);
    // With nothing usable there is no body at all.
    EXPECT_EQ(Line(Vec2f(0, 0), {{1, 1}, {1, 1}, {1, 1}}), nullptr);
    // Only the world's own body is left: the calls before the refused line return definitions and
    // add nothing to the world.
    EXPECT_EQ(BodyCount(), 1);
}

TEST_F(StrokeBodiesTest, SmallHelpers)
{
    EXPECT_TRUE(pindle::HasPositiveArea(Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1)));
    // The same corners in the other order: the cross product of the two edges turns from 1 to -1,
    // so orientation matters and not just size.
    EXPECT_FALSE(pindle::HasPositiveArea(Vec2f(0, 0), Vec2f(0, 1), Vec2f(1, 0)));
    EXPECT_FALSE(pindle::HasPositiveArea(Vec2f(0, 0), Vec2f(1, 1), Vec2f(2, 2))) << "no area is not positive";

    const std::vector<Vec2f> moved = pindle::TranslatePoints(Vec2f(1, 2), {{0, 0}, {3, -1}});
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1], Vec2f(4, 1));

    b2BoxDef box;
    pindle::SetBoxDefToSegment(box, Vec2f(2, 2), Vec2f(2, 2), 0.1f, 0.25f);
    // With equal end points there is no direction, so the angle must come out as 0 rather than
    // something undefined.
    EXPECT_EQ(box.extents.x, 0.25f) << "a point: the extra half length";
    EXPECT_EQ(box.localRotation, 0.0f);
    pindle::SetBoxDefToSegment(box, Vec2f(0, 0), Vec2f(0, -2), 0.1f, 0.5f);
    // Half the segment's length plus the extra: 2 / 2 + 0.5 = 1.5. The extra lengthens both ends,
    // so the middle stays at y = -1.
    EXPECT_FLOAT_EQ(box.extents.x, 1.5f);
    EXPECT_FLOAT_EQ(box.localRotation, -1.5707964f);
    EXPECT_FLOAT_EQ(box.localPosition.y, -1.0f);
}

// Strokes of bad input, analysed and built as the mouse controller builds them: a body with
// shapes at a finite place, or nothing; never a crash.
TEST_F(StrokeBodiesTest, BadStrokesGiveABodyWithShapesOrNothing)
{
    const float nan = std::nanf("");
    // A three-lobed blob of 90 points: a polygon whose first 64 points are triangulated.
    std::vector<Vec2f> many;
    // The radius swings between 70 and 150, three times around (500, 300). Truncation puts the
    // points on whole pixels, as in a mouse path.
    for (int k = 0; k < 90; ++k) {
        const double a = 6.283185307179586 * k / 90;
        const double r = 110 + 40 * std::sin(3 * a + 0.4);
        many.push_back(Vec2f(std::trunc(static_cast<float>(500 + r * std::cos(a))),
                             std::trunc(static_cast<float>(300 + r * std::sin(a)))));
    }
    // The kind is checked even where no body results: too few or coinciding points are still
    // classed as a line, and the refusal comes when it is built. In the NaN case the finite points
    // still trace a 100 by 100 square.
    struct Case
    {
        const char* label;
        std::vector<Vec2f> points;
        int kind;
        bool made;
    } cases[] = {
        {"no points", {}, pindle::STROKE_LINE, false},
        {"one point", {{400, 300}}, pindle::STROKE_LINE, false},
        {"two points", {{400, 300}, {460, 340}}, pindle::STROKE_LINE, true},
        {"all equal: no segment", {{400, 300}, {400, 300}, {400, 300}, {400, 300}}, pindle::STROKE_LINE, false},
        {"NaN points dropped",
         {{400, 300}, {nan, 310}, {500, 300}, {500, nan}, {500, 400}, {400, 400}, {400, 301}},
         pindle::STROKE_BOX,
         true},
        {"90 points", many, pindle::STROKE_POLYGON, true},
    };
    for (const Case& c : cases) {
        pindle::CMousePath path;
        // Both lists get the same points, since this path is filled by hand and nothing has
        // simplified it.
        path.PathPoints = path.SimplifiedPathPoints = c.points;
        // Starts inside out so that the first finite point sets both corners. With no finite point
        // the rectangle stays inverted, which is part of the input being tried.
        path.RectMin = Vec2f(1e6f, 1e6f);
        path.RectMax = Vec2f(-1e6f, -1e6f);
        for (const Vec2f& p : c.points) {
            // A point with one bad coordinate is left out whole, so its good coordinate cannot
            // widen the rectangle either.
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            path.RectMin = Vec2f(std::min(path.RectMin.x, p.x), std::min(path.RectMin.y, p.y));
            path.RectMax = Vec2f(std::max(path.RectMax.x, p.x), std::max(path.RectMax.y, p.y));
        }
        const int before = BodyCount();
        const stroketest::CBuiltStroke built = stroketest::BuildStroke(*task, path, CSpriteHandle());
        EXPECT_EQ(built.shape.kind, c.kind) << c.label;
        EXPECT_EQ(built.body != nullptr, c.made) << c.label;
        EXPECT_EQ(BodyCount(), before + (c.made ? 1 : 0)) << c.label;
        if (!built.body)
            continue;
        EXPECT_FALSE(Shapes(built.body).empty()) << c.label;
        const b2Vec2 p = built.body->GetCenterPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.label;
        if (c.kind == pindle::STROKE_POLYGON) {
            // Guards the iterator range below, and makes sure that the outline really exceeds the
            // limit; with 64 points or fewer the check would show nothing about it.
            ASSERT_GT(built.shape.points.size(), 64u);
            std::vector<Vec2f> first64(built.shape.points.begin(), built.shape.points.begin() + 64);
            // With density 1 the mass is the covered area, so it must match the outline cut off
            // after 64 points and closed there, not the whole blob.
            EXPECT_NEAR(built.body->GetMass(), Area(first64), 1e-4 * Area(first64))
                << "the triangles cover the first 64 points";
        }
    }
}

}  // namespace
