// The mouse controller on a fake clock, with a stub analysis: clicks and double clicks, the
// ball kick and its bar, strokes that become pins, objects and ropes, rope fixing between
// pins, erasing, colours, clamping and replays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using pindle::CMouseController;
using pindle::CMouseCursor;
using pindle::CStrokeShape;
using Vec2f = vosk::math::CVector2<float>;
using Vec2i = vosk::math::CVector2<int>;

// One bit per button, as the controller's press and release calls take them; a wheel step arrives
// as a button too.
const int kLeft = 1, kRight = 4, kWheelUp = 8, kWheelDown = 16;

// The analysis answers what the test set and counts its calls.
class CStubController : public CMouseController
{
public:
    // Handed out again on each analysis until a test sets another, so a test that draws twice must
    // change it or expect the same shape twice.
    CStrokeShape shape;
    int analysed = 0;

protected:
    // Ignores the path, so where a stroke is drawn and where its object appears are independent: a
    // test may draw at pixel (300, 300) and still get a box at world (-5, -2). The controller
    // still decides itself whether a stroke is worth analysing, which is what the counter shows.
    CStrokeShape Analyse(const pindle::CMousePath&) override
    {
        ++analysed;
        return shape;
    }
};

struct CSpyListener : pindle::IMouseControllerListener
{
    std::vector<std::vector<Vec2f>> paths;  // simplified points of each path heard
    std::vector<Vec2i> leftClicks, rightClicks;
    // Copies the points, because the test reads them after the controller has finished with the
    // path.
    void OnMousePath(const pindle::CMousePath& path, const vosk::CColor<unsigned char>&) override
    {
        paths.push_back(path.SimplifiedPathPoints);
    }
    void OnRightClick(const Vec2i& p) override { rightClicks.push_back(p); }
    void OnLeftClick(const Vec2i& p) override { leftClicks.push_back(p); }
};

// A box of the size at the world point, as the analysis would give it.
CStrokeShape Box(const Vec2f& at, float w, float h)
{
    CStrokeShape shape;
    shape.kind = pindle::STROKE_BOX;
    shape.position = at;
    shape.size = Vec2f(w, h);
    // The corners are relative to the position while the bounds below are in world units. Box((-6,
    // -3), 0.9, 0.9) has corners at ±0.45 and bounds from (-6.45, -3.45) to (-5.55, -2.55).
    shape.points = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    shape.boundsMin = at - Vec2f(w / 2, h / 2);
    shape.boundsMax = at + Vec2f(w / 2, h / 2);
    return shape;
}

// The pixel a world point is drawn at, for aiming the pointer at a body. A unit is 32 pixels here
// and y grows downwards: (-4, -2) lands on (384, 520) and (5, -3) on (672, 488). The result is
// whole pixels, so it can be off by a fraction of one.
Vec2f Pixel(const b2Vec2& world)
{
    const Vec2i p = pindle::CCamera::GetSingleton()->PhysicsToPixels(world);
    return Vec2f(static_cast<float>(p.x), static_cast<float>(p.y));
}

class MouseControllerTest : public ::testing::Test
{
protected:
    MouseControllerTest()
        : files({"data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png",
                 "data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/ballkick_bar.xml",
                 "data/gfx/ballkick_bar_back.png", "data/gfx/ballkick_bar_fill.png", "data/gfx/game_pin_00.xml",
                 "data/gfx/game_pin_00.png", "data/gfx/cursor_draw.xml", "data/gfx/cursor_draw.png",
                 "data/gfx/cursor_color.xml", "data/gfx/cursor_color.png", "data/gfx/cursor_kickball.xml",
                 "data/gfx/cursor_kickball.png", "data/gfx/cursor_cantkickball.xml",
                 "data/gfx/cursor_cantkickball.png", "data/gfx/rope_piece_01.png", "data/gfx/rope_piece_02.png",
                 "data/gfx/rope_piece_03.png", "data/gfx/rope_piece_04.png", "data/gfx/rope_piece_05.png"}),
          clock(10000)
    {
    }

    void SetUp() override
    {
        // Application time well past the controller's first "last release" (0).
        vosk::CGlobalAppTimer::GetSingleton()->SetTime(100000);
        // The options must exist before a test reaches them through Options(); the tests change
        // them in place and TearDown destroys them, so no setting leaks into the next test.
        pindle::CGlobalOptions::Create();
        CMouseCursor::GetSingleton()->Reset();
        task.reset(new pindle::CPhysicsTask);
        // Zero density makes the ground static. The sizes are halves, so it spans x from -15 to 15
        // and y from 2.5 to 3.5, and its top edge is at 2.5.
        physicstest::MakeBox(task->GetWorld(), b2Vec2(0, 3), b2Vec2(15, 0.5f), 0.0f);
        controller.reset(new CStubController);
        // The controller gets plain pointers to the task and the spy, so both must outlive it.
        controller->SetPhysicsTask(task.get());
        controller->SetListener(&spy);
    }
    void TearDown() override
    {
        // The controller goes before the task it points to. Both go here rather than with the
        // members, so that the cursor and the options are deleted after their users and while the
        // graphics rig still exists.
        controller.reset();
        task.reset();
        CMouseCursor::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    pindle::COptionsGameplay& Options() { return *pindle::CGlobalOptions::GetSingleton()->gameplay; }
    b2World* World() { return task->GetWorld(); }

    // Press, moves through the points, release.
    void Stroke(const std::vector<Vec2f>& points)
    {
        // Moving before the press puts the start of the stroke at the first point without counting
        // as a move of the stroke: n points give n - 1 moves. The list must not be empty. No time
        // passes during the stroke, so a test that draws twice advances the clock in between to
        // keep the second release from pairing with the first as a double click.
        controller->MoveMouseTo(points.front());
        controller->OnMouseButtonDown(kLeft);
        for (size_t i = 1; i < points.size(); ++i)
            controller->MoveMouseTo(points[i]);
        controller->OnMouseButtonUp(kLeft);
    }
    void Click(int button)
    {
        // Press and release fall on the same clock time and pixel, so the gap between two clicks
        // is exactly what the test advances the clock by.
        controller->OnMouseButtonDown(button);
        controller->OnMouseButtonUp(button);
    }
    // Steps the task and the controller as the gameplay object does, 17 ms apart.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Time moves first so that both updates see the new time. 120 steps are 2040 ms on the
            // clock and 1.92 s of physics.
            clock.Advance(17);
            task->Update(0.016f);
            controller->Update();
        }
    }
    // Includes the ground and whatever the test built, so the tests compare with a count taken
    // beforehand.
    int Bodies() { return World()->GetBodyCount(); }

    scenetest::CGameFiles files;  // first: the working folder
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock;
    logtest::CRecordedLog log;
    std::unique_ptr<pindle::CPhysicsTask> task;
    std::unique_ptr<CStubController> controller;
    // Declared after the controller and so destroyed before it; this is harmless because TearDown
    // has already dropped the controller.
    CSpyListener spy;
};

TEST_F(MouseControllerTest, AClickWithoutMovingMakesNothing)
{
    // Large enough to become a body rather than a pin, so a wrongly analysed click would show in
    // the body count.
    controller->shape = Box(Vec2f(-5, -2), 1.5f, 1.5f);
    const int bodies = Bodies();
    controller->MoveMouseTo(Vec2f(300, 300));
    clock.Advance(1000);
    Click(kLeft);
    EXPECT_EQ(0, controller->analysed);
    EXPECT_TRUE(controller->GetPath().IsEmpty());
    EXPECT_FALSE(controller->IsDrawing());
    EXPECT_FALSE(controller->GetCanvas().IsStrokeBegun()) << "the next press begins a stroke of its own";
    EXPECT_EQ(bodies, Bodies());
    EXPECT_TRUE(spy.paths.empty());

    // Two moves are still a click; the third makes a stroke.
    clock.Advance(1000);
    // Three points are two moves after the press, one short of a stroke.
    Stroke({{300, 300}, {310, 300}, {320, 300}});
    EXPECT_EQ(0, controller->analysed);
    clock.Advance(1000);
    Stroke({{300, 300}, {310, 300}, {320, 300}, {330, 300}});
    EXPECT_EQ(1, controller->analysed);
    EXPECT_EQ(bodies + 1, Bodies());
}

struct DoubleClickCase
{
    unsigned int gap;
    bool runs;
};

TEST_F(MouseControllerTest, TwoClicksWithinTheDoubleClickTimeRunTheStroke)
{
    // The limit of 750 ms is exclusive: 749 still pairs the clicks and 750 no longer does.
    const DoubleClickCase cases[] = {{300, true}, {749, true}, {750, false}, {2000, false}};
    for (const DoubleClickCase& c : cases) {
        SCOPED_TRACE(c.gap);
        controller->analysed = 0;
        controller->shape = Box(Vec2f(-6, -4), 1.5f, 1.5f);
        // Taken anew for each case, since the boxes of earlier cases stay in the world.
        const int bodies = Bodies();
        controller->MoveMouseTo(Vec2f(200, 200));
        // Separates this case from the last click of the previous one, which would otherwise pair
        // with the first click here.
        clock.Advance(5000);
        Click(kLeft);
        clock.Advance(c.gap);
        Click(kLeft);
        EXPECT_EQ(c.runs ? 1 : 0, controller->analysed);
        EXPECT_EQ(bodies + (c.runs ? 1 : 0), Bodies());
    }
}

TEST_F(MouseControllerTest, ADoubleClickErasesWithTouchpadControls)
{
    // With this option a double click acts as the right button does: it erases under the pointer
    // instead of making an object.
    pindle::CGlobalOptions::GetSingleton()->game->touchpadControlsInUse = true;
    b2Body* plank = physicstest::MakeBox(World(), b2Vec2(-8, -3), b2Vec2(1, 0.2f));
    // The id marks the plank as something the player may erase.
    physicstest::Attach(plank, "removeable");
    controller->shape = Box(Vec2f(-8, -3), 1.5f, 1.5f);
    const int bodies = Bodies();
    controller->MoveMouseTo(Pixel(b2Vec2(-8, -3)));
    clock.Advance(1000);
    Click(kLeft);
    clock.Advance(200);
    Click(kLeft);
    // The second click does run the stroke's analysis, but the shape is not built: the count below
    // drops by one instead of staying level.
    EXPECT_EQ(1, controller->analysed);
    // Finishes destructions the world has deferred, before the bodies are counted.
    World()->CleanBodyList();
    EXPECT_EQ(bodies - 1, Bodies());
    ASSERT_EQ(1u, spy.rightClicks.size());
}

class BallTest : public MouseControllerTest
{
protected:
    void SetUp() override
    {
        MouseControllerTest::SetUp();
        // The ground's top is at 2.5, so a ball centred at 1.75 starts at rest on it.
        task->AddBall(b2Vec2(0, 1.75f));
        Steps(1);
        // The world owns the ball; the pointer is good until TearDown drops the task.
        ball = task->FindBall();
        ASSERT_NE(nullptr, ball);
    }
    b2Body* ball = nullptr;
};

TEST_F(BallTest, PressesOnTheBallKickItEitherWayWithTheSameSpin)
{
    // A ball at rest falls asleep; a sleeping ball takes the whole push.
    Steps(120);
    ASSERT_TRUE(ball->IsSleeping());
    // The pixel of the ball's centre: 32 pixels a unit put (0, 1.75) at (512, 640).
    controller->MoveMouseTo(Vec2f(512, 640));
    EXPECT_TRUE(controller->IsOverBall());
    EXPECT_EQ(CMouseCursor::kKickballIcon, CMouseCursor::GetSingleton()->GetKind());

    controller->OnMouseButtonDown(kLeft);
    // The push waits in the ball's force and torque for the next step.
    EXPECT_FLOAT_EQ(500.0f, ball->m_force.x);
    EXPECT_FLOAT_EQ(4.95f, ball->m_torque);
    // A press on the ball is used up by the kick and begins no stroke.
    EXPECT_FALSE(controller->IsDrawing());
    EXPECT_FALSE(controller->HasNoBallKickBar());
    ASSERT_EQ(1u, spy.leftClicks.size());
    EXPECT_EQ(Vec2i(512, 640), spy.leftClicks[0]);
    controller->OnMouseButtonUp(kLeft);
    // The step turns the stored force into speed; until then the velocity has not changed.
    Steps(1);
    EXPECT_GT(ball->GetLinearVelocity().x, 1.0f);

    // The right button once the bar is gone: towards -x, spin still positive.
    Steps(200);
    // 200 steps are 3400 ms, beyond the bar's 2500 ms. A press before that would be swallowed.
    ASSERT_TRUE(controller->HasNoBallKickBar());
    // The first kick left the ball rolling. Stopping both its movement and its spin lets it fall
    // asleep again, so the second push can be compared exactly with the first.
    ball->SetLinearVelocity(b2Vec2(0, 0));
    ball->SetAngularVelocity(0);
    Steps(120);
    ASSERT_TRUE(ball->IsSleeping());
    // The ball has rolled away from (512, 640), so the pointer has to be aimed again.
    controller->MoveMouseTo(Pixel(ball->GetCenterPosition()));
    ASSERT_TRUE(controller->IsOverBall());
    controller->OnMouseButtonDown(kRight);
    ASSERT_EQ(1u, spy.rightClicks.size());
    EXPECT_FLOAT_EQ(-500.0f, ball->m_force.x);
    EXPECT_FLOAT_EQ(4.95f, ball->m_torque) << "atan2(0, -1) is not negative: the same spin";
    controller->OnMouseButtonUp(kRight);
    Steps(1);
    EXPECT_LT(ball->GetLinearVelocity().x, -1.0f);
}

TEST_F(BallTest, AClickDuringTheBarIsSwallowedUnderTheCannotKickCursor)
{
    controller->MoveMouseTo(Vec2f(512, 640));
    Click(kLeft);
    ASSERT_EQ(1u, spy.leftClicks.size());
    // The kick moved the pointer off the hover; the next step shows the cannot-kick cursor.
    ball->SetLinearVelocity(b2Vec2(0, 0));
    Steps(1);
    // Follows the ball and makes the controller look again at what lies under the pointer.
    controller->MoveMouseTo(Pixel(ball->GetCenterPosition()));
    EXPECT_EQ(CMouseCursor::kCantKickballIcon, CMouseCursor::GetSingleton()->GetKind());

    const b2Vec2 before = ball->GetLinearVelocity();
    Click(kLeft);
    EXPECT_EQ(1u, spy.leftClicks.size());
    EXPECT_FALSE(controller->IsDrawing());
    EXPECT_EQ(before.x, ball->GetLinearVelocity().x);

    // 2500 ms at most 50 ms per step: the bar ends and the kick cursor comes back.
    int steps = 0;
    // The cap of 400 steps, 6800 ms, ends the loop even if the bar never does, and the check after
    // it then fails.
    while (!controller->HasNoBallKickBar() && steps < 400) {
        // Keeps the ball from rolling out from under the pointer between steps.
        ball->SetLinearVelocity(b2Vec2(0, 0));
        Steps(1);
        controller->MoveMouseTo(Pixel(ball->GetCenterPosition()));
        ++steps;
    }
    // Integer division gives 147. With the step taken before the loop that makes 148 steps or 2516
    // ms, while 147 in all would be 2499 ms, just short of the bar's end.
    EXPECT_GE(steps, 2500 / 17);
    EXPECT_TRUE(controller->HasNoBallKickBar());
    EXPECT_EQ(CMouseCursor::kKickballIcon, CMouseCursor::GetSingleton()->GetKind());

    // Cursor feedback off (a script pushed a cursor): hovering leaves the cursor alone.
    controller->MoveMouseTo(Vec2f(100, 100));
    const int kind = CMouseCursor::GetSingleton()->GetKind();
    // The depth is compared as well as the kind, because a cursor pushed without its matching pop
    // could leave the same picture on top.
    const size_t depth = CMouseCursor::GetSingleton()->GetStack().size();
    controller->SetCursorFeedback(false);
    controller->MoveMouseTo(Pixel(ball->GetCenterPosition()));
    controller->MoveMouseTo(Vec2f(100, 100));
    EXPECT_EQ(kind, CMouseCursor::GetSingleton()->GetKind());
    EXPECT_EQ(depth, CMouseCursor::GetSingleton()->GetStack().size());
}

TEST_F(MouseControllerTest, ASmallStrokeBecomesAPinOrAnObject)
{
    // Static, so the plank stays where the pin is to go.
    b2Body* plank = physicstest::MakeBox(World(), b2Vec2(-6, -3), b2Vec2(2, 0.3f), 0.0f);
    physicstest::Attach(plank, "plank");
    const int bodies = Bodies();

    // 0.9 x 0.9 over the plank: a pin at the middle of its bounds.
    controller->shape = Box(Vec2f(-6, -3), 0.9f, 0.9f);
    Stroke({{300, 480}, {305, 481}, {310, 484}, {312, 490}});
    // Both sides are under 1 unit, so the stroke is tried as a pin first.
    ASSERT_EQ(1u, task->GetUserPins()->GetPins().size());
    EXPECT_NEAR(-6.0f, task->GetUserPins()->GetPins()[0]->GetPosition().x, 1e-4f);
    // A pin on the plank adds no body to the world.
    EXPECT_EQ(bodies, Bodies());

    // Over nothing the pin is refused and the stroke becomes a body.
    clock.Advance(1000);
    controller->shape = Box(Vec2f(8, -8), 0.9f, 0.9f);
    Stroke({{700, 300}, {705, 301}, {710, 304}, {712, 310}});
    EXPECT_EQ(1u, task->GetUserPins()->GetPins().size());
    EXPECT_EQ(bodies + 1, Bodies());

    // At 1 x 1 it is too large for a pin.
    clock.Advance(1000);
    controller->shape = Box(Vec2f(-6, -3), 1.0f, 1.0f);
    Stroke({{300, 480}, {305, 481}, {310, 484}, {312, 490}});
    // The limit is exclusive, and the plank below does not help: still just the pin from the first
    // stroke.
    EXPECT_EQ(1u, task->GetUserPins()->GetPins().size());
}

class PinsTest : public MouseControllerTest
{
protected:
    void SetUp() override
    {
        MouseControllerTest::SetUp();
        for (float x : {-4.0f, 4.0f}) {
            // A pin needs a body beneath it, so each gets a small static post, which also keeps
            // the pins at fixed pixels.
            b2Body* post = physicstest::MakeBox(World(), b2Vec2(x, -2), b2Vec2(0.3f, 0.3f), 0.0f);
            physicstest::Attach(post, "post");
            ASSERT_TRUE(task->AddUserPinAt(b2Vec2(x, -2), pindle::CSpriteHandle(), vosk::CColor<unsigned char>()));
        }
        ASSERT_EQ(2u, task->GetUserPins()->GetPins().size());
    }
};

TEST_F(PinsTest, AStrokeFromPinToPinReachesThePinsAndBecomesARope)
{
    // Pins at pixels (384, 520) and (640, 520); the stroke starts and ends 10 pixels off.
    CStrokeShape line;
    // The points are relative to the position, so the ends (-4, 0) and (4, 0) lie on the pins at
    // (-4, -2) and (4, -2), with the middle 0.45 lower.
    line.kind = pindle::STROKE_LINE;
    line.position = Vec2f(0, -2);
    line.points = {{-4, 0}, {-2, 0.3f}, {0, 0.45f}, {2, 0.3f}, {4, 0}};
    controller->shape = line;
    Stroke({{394, 520}, {450, 530}, {520, 535}, {580, 530}, {630, 520}});

    ASSERT_EQ(1u, spy.paths.size());
    const std::vector<Vec2f>& simplified = spy.paths[0];
    ASSERT_GE(simplified.size(), 3u);
    // The path the listener hears has its ends moved onto the pins: drawn from x = 394 to 630,
    // heard from 384 to 640.
    EXPECT_EQ(Vec2f(384, 520), simplified.front());
    EXPECT_EQ(Vec2f(640, 520), simplified.back());

    int ropeBodies = 0;
    std::string id;
    for (b2Body* body = World()->GetBodyList(); body; body = body->GetNext())
        if (pindle::IsRopeBody(body)) {
            ++ropeBodies;
            id = pindle::GetPindleBridge(body)->GetId();
        }
    EXPECT_GE(ropeBodies, 7);
    // Zero means the id begins with the prefix. Had no rope body been found, the id would be empty
    // and the search would give npos, so this fails as well.
    EXPECT_EQ(0u, id.find("removeable_da_rope_"));
}

TEST_F(PinsTest, RopeModeMakesRopesWithoutPinsUnlessRopesAreOff)
{
    CStrokeShape line;
    line.kind = pindle::STROKE_LINE;
    // Ends at (-3, -8) and (3, -8), well away from both pins, so it is rope mode that makes this a
    // rope.
    line.position = Vec2f(0, -8);
    line.points = {{-3, 0}, {3, 0}};
    controller->shape = line;
    controller->SetRopeMode(true);
    // The counter goes up by one for a rope made, which tells a rope from a plain body without
    // looking through the world.
    const int counter = task->GetRopeIds().GetCounter();
    Stroke({{400, 300}, {450, 300}, {500, 300}, {600, 300}});
    EXPECT_EQ(counter + 1, task->GetRopeIds().GetCounter());

    // Rope mode stays on, so this shows that the option overrides it.
    Options().ropeInUse = false;
    clock.Advance(1000);
    const int bodies = Bodies();
    Stroke({{400, 300}, {450, 300}, {500, 300}, {600, 300}});
    EXPECT_EQ(counter + 1, task->GetRopeIds().GetCounter());
    EXPECT_EQ(bodies + 1, Bodies()) << "a line body instead";
}

TEST_F(MouseControllerTest, TheRightButtonErasesAndTheWheelStepsColours)
{
    b2Body* plank = physicstest::MakeBox(World(), b2Vec2(5, -3), b2Vec2(1, 0.2f));
    physicstest::Attach(plank, "removeable");
    const int bodies = Bodies();
    controller->MoveMouseTo(Pixel(b2Vec2(5, -3)));
    Click(kRight);
    World()->CleanBodyList();
    EXPECT_EQ(bodies - 1, Bodies());
    ASSERT_EQ(1u, spy.rightClicks.size());

    // With the option off the right button is ignored and the listener hears nothing more.
    Options().useTheRightMouseButton = false;
    Click(kRight);
    EXPECT_EQ(1u, spy.rightClicks.size());

    // A reference to the controller's own collection, so the colours added here are the ones the
    // wheel steps through.
    pindle::CColorCollection& colours = controller->GetColors();
    colours.AddColor(vosk::CColor<unsigned char>(10, 20, 30, 255));
    colours.AddColor(vosk::CColor<unsigned char>(40, 50, 60, 255));
    // The wheel up reaches the second added colour (red 40), and the wheel down goes back to the
    // first (red 10).
    Click(kWheelUp);
    EXPECT_EQ(40, controller->GetDrawingColor().r);
    Click(kWheelDown);
    EXPECT_EQ(10, controller->GetDrawingColor().r);
    // The cursor's swatch shows the colour as picked.
    EXPECT_EQ(10, CMouseCursor::GetSingleton()->GetColor().r);
    // Red is 10 and blue is 30, so checking both would reveal swapped channels.
    EXPECT_EQ(30, CMouseCursor::GetSingleton()->GetColor().b);
}

TEST_F(MouseControllerTest, PositionsAreClampedOnlyWhileDrawing)
{
    controller->MoveMouseTo(Vec2f(-20, 900));
    // With no button held the position is kept as given, even outside the window.
    EXPECT_EQ(Vec2f(-20, 900), controller->GetMousePositionFloat());
    controller->MoveMouseTo(Vec2f(100, 100));
    controller->OnMouseButtonDown(kLeft);
    EXPECT_TRUE(controller->IsButtonDown());
    controller->MoveMouseTo(Vec2f(-20, 900));
    // Each axis is clamped by itself: -20 becomes 0 and 900 becomes 768. The far edges are allowed
    // values, so x may be 1024 and y 768.
    EXPECT_EQ(Vec2f(0, 768), controller->GetMousePositionFloat());
    controller->MoveMouseTo(Vec2f(2000, -5));
    EXPECT_EQ(Vec2f(1024, 0), controller->GetMousePositionFloat());
    controller->OnMouseButtonUp(kLeft);
    EXPECT_FALSE(controller->IsButtonDown());
}

TEST_F(MouseControllerTest, ReplaysUseTheGivenPictureAndAnEmptyPathDoesNothing)
{
    pindle::CMousePath empty;
    // Refused before the analysis, as the counter below shows.
    EXPECT_FALSE(controller->ReplayMousePath(empty, pindle::CSpriteHandle()));
    EXPECT_EQ(0, controller->analysed);

    pindle::CMousePath path;
    for (const Vec2f& p : {Vec2f(200, 200), Vec2f(260, 200), Vec2f(260, 260), Vec2f(200, 260)})
        path.AddPoint(p);
    // 60 pixels at 32 a unit are 1.875, the size the path would really have.
    controller->shape = Box(Vec2f(-8, -8), 1.875f, 1.875f);
    const int bodies = Bodies();
    pindle::CSpriteHandle picture(vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/gfx/the_ball.png"));
    EXPECT_TRUE(controller->ReplayMousePath(path, picture));
    EXPECT_EQ(1, controller->analysed);
    EXPECT_EQ(4u, path.PathPoints.size()) << "the stored path is not used up";
    ASSERT_EQ(bodies + 1, Bodies());
    // The world puts new bodies at the head of its list, so this is the one just made.
    b2Body* made = World()->GetBodyList();
    ASSERT_NE(nullptr, pindle::GetPindleBridge(made));
    // Compares the sprite pointers: the body carries the given picture itself, not one painted
    // from the stroke.
    EXPECT_EQ(picture.Get(), pindle::GetPindleBridge(made)->GetSprites()[0].Get());
    ASSERT_NE(nullptr, pindle::GetPindleBridge(made)->GetDrawingData());
}

TEST(MouseControllerHelpers, BoundingBoxAndFrontPoint)
{
    const CStrokeShape box = pindle::GetBoundingBoxShape({{1, 2}, {3, 2.01f}, {2, 1.99f}});
    EXPECT_EQ(pindle::STROKE_BOX, box.kind);
    EXPECT_NEAR(2.0f, box.size.x, 1e-5f);
    // The points are just 0.02 apart in y, and so flat a box is widened to 0.05.
    EXPECT_NEAR(0.05f, box.size.y, 1e-5f);
    EXPECT_NEAR(2.0f, box.position.x, 1e-5f);
    // The widening goes upwards in value from the smallest y, not to both sides, so the centre is
    // 2.015 and not the points' middle, 2.0.
    EXPECT_NEAR(1.99f + 0.025f, box.position.y, 1e-5f);

    std::vector<Vec2f> points;
    pindle::InsertFrontPoint(points, Vec2f(1, 1));
    pindle::InsertFrontPoint(points, Vec2f(2, 2));
    // The later point comes first: each call inserts ahead of what is already there.
    EXPECT_EQ((std::vector<Vec2f>{{2, 2}, {1, 1}}), points);
}

}  // namespace

// Each finished object stroke leaves one undo snapshot.
TEST_F(MouseControllerTest, EveryFinishedObjectStrokeTakesOneUndoSnapshot)
{
    pindle::CUndoQueue undo;
    task->undoQueue = &undo;
    // A snapshot may sit in the undo list or be the current state, so both are counted.
    auto snapshots = [&undo] { return undo.GetUndoList().size() + (undo.GetCurrentState().IsNull() ? 0 : 1); };
    const int bodies = Bodies();

    controller->shape = Box(Vec2f(8, -8), 1.5f, 1.5f);
    Stroke({{700, 300}, {705, 301}, {710, 304}, {712, 310}});
    EXPECT_EQ(bodies + 1, Bodies());
    EXPECT_EQ(1u, snapshots());

    clock.Advance(1000);
    controller->shape = Box(Vec2f(-8, -8), 1.5f, 1.5f);
    // The corners stay those of the box; the changed kind alone sends the stroke down the line
    // branch, which must take its one snapshot too.
    controller->shape.kind = pindle::STROKE_LINE;
    Stroke({{200, 300}, {205, 301}, {210, 304}, {212, 310}});
    EXPECT_EQ(bodies + 2, Bodies());
    EXPECT_EQ(2u, snapshots());
    // The queue is local and dies at the end of this test, while the task lives until TearDown.
    // The checks above are EXPECTs, so a failed one still gets here.
    task->undoQueue = nullptr;
}
