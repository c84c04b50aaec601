// The world map's ball on a fake clock: planning a trip, the speed build-up to 150 pixels per
// second, arriving (or not, while the solutions pop-up is open), the slow turn, and bad indices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pindle_full/cballroller.h"
#include "support/fake_clock.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using pindle::CBallRoller;
typedef vosk::math::CVector2<float> Vec2f;

pindle::CLevelEntry Entry(int x, int y, bool open)
{
    pindle::CLevelEntry e;
    e.GfxPosition = vosk::math::CVector2<int>(x, y);
    e.open = open;
    e.island_id = 1;
    return e;
}

pindle::CLevelConnection Link(int a, int b)
{
    pindle::CLevelConnection c;
    c.id_first = a;
    c.id_second = b;
    return c;
}

// Time passes only through Step, so each distance and angle can be worked out from the number of
// steps. The ball starts at rest on level 0, at (0, 0).
class BallRollerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vosk::CGlobalAppTimer::Delete();
        // 0 - 1 - 2 in a row; 3 stands alone.
        levels = {Entry(0, 0, true), Entry(1000, 0, true), Entry(1000, 300, false), Entry(-500, 0, false)};
        ball.reset(new CBallRoller);
        // The map data has to come before SetLevel, which finds the ball's position in it; with an
        // index outside the data the ball would stay where it was.
        ball->SetMapData(levels, {Link(0, 1), Link(1, 2)}, 0);
        ball->SetLevel(0);
        ball->Reset();
    }
    void TearDown() override
    {
        ball.reset();
        vosk::CGlobalAppTimer::Delete();
    }
    void Step(unsigned int ms = 16)
    {
        // The clock moves before the update, so that Update sees exactly ms milliseconds gone by.
        clock.Advance(ms);
        ball->Update();
    }
    static float Distance(const Vec2f& a, const Vec2f& b) { return std::hypot(a.x - b.x, a.y - b.y); }

    testsupport::CFakeClock clock{20000};
    std::vector<pindle::CLevelEntry> levels;
    std::unique_ptr<CBallRoller> ball;
};

TEST_F(BallRollerTest, TripStartsAtRestAndReaches150PixelsPerSecondAfterOneSecond)
{
    ASSERT_TRUE(ball->RollTo(1));
    EXPECT_TRUE(ball->IsMoving());
    EXPECT_EQ(ball->GetSpeedFactor(), 0.0f);
    EXPECT_EQ(ball->GetPath(), (std::vector<int>{0, 1})) << "a neighbour: [start, target]";
    Step();  // already at the start: on to the next waypoint
    EXPECT_EQ(ball->GetCurrentLevel(), 1);
    EXPECT_EQ(ball->GetTarget().x, 1000.0f);
    for (int i = 0; i < 63; ++i)
        Step();
    // The 63 steps of 16 ms make 1008 ms, just past the one-second build-up, and the factor stops
    // at 1. The next step then covers 150 * 0.016 = 2.4 pixels.
    EXPECT_NEAR(ball->GetSpeedFactor(), 1.0f, 1e-6f);
    const float before = ball->GetPosition().x;
    Step();
    EXPECT_NEAR(ball->GetPosition().x - before, 150.0f * 0.016f, 1e-3f);
    EXPECT_EQ(ball->GetPosition().y, 0.0f);
    EXPECT_FALSE(ball->HasPendingArrival());

    // The ball turns slowly, in radians: -0.05 per second rolling to the right (+0.05 in the
    // first step, whose waypoint was the start itself).
    const float angle = ball->GetBallSprite()->GetAngleInRadians();  // kept in [0, 2 pi)
    // Of the 65 steps, 64 turn by -0.0008 and the first by +0.0008, which leaves 63 * -0.0008 =
    // -0.0504. The stored angle is wrapped to just under 2 pi, so a full turn is taken off before
    // comparing.
    EXPECT_NEAR(angle - 2.0f * float(M_PI), -0.05f * 0.016f * 63.0f, 1e-4f) << "the turn does not compound";
}

TEST_F(BallRollerTest, ArrivesWithin3Point5PixelsAndThenStandsStill)
{
    ASSERT_TRUE(ball->RollTo(2));
    EXPECT_EQ(ball->GetPath().back(), 2);
    // The route is 1000 + 300 pixels, about 9 seconds at full speed. The limit of 2000 steps is 32
    // seconds, so a ball that never arrives fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !ball->HasPendingArrival(); ++i)
        Step();
    ASSERT_TRUE(ball->HasPendingArrival());
    EXPECT_EQ(ball->GetCurrentLevel(), 2);
    EXPECT_LT(Distance(ball->GetPosition(), Vec2f(1000.0f, 300.0f)), 3.5f);
    const Vec2f rest = ball->GetPosition();
    // At full speed 500 ms would carry the ball 75 pixels, so an unchanged x shows that it is
    // really held.
    Step(500);
    EXPECT_EQ(ball->GetPosition().x, rest.x) << "a pending arrival holds the ball";
    EXPECT_NEAR(ball->GetBallSprite()->GetAbsoluteCenterPoint().x, rest.x, 1.0f);
}

TEST_F(BallRollerTest, TheSolutionsFlagSuppressesTheArrival)
{
    // With the flag set the ball still rolls and stops at its target; only the arrival is
    // withheld, so the loop runs through all its steps.
    ball->SetSolutionsFlag(true);
    ASSERT_TRUE(ball->RollTo(1));
    for (int i = 0; i < 2000; ++i)
        Step();
    EXPECT_FALSE(ball->HasPendingArrival());
    EXPECT_LT(Distance(ball->GetPosition(), Vec2f(1000.0f, 0.0f)), 3.5f);
    EXPECT_TRUE(ball->RollTo(1));
    EXPECT_FALSE(ball->HasPendingArrival()) << "already there, still suppressed";
    ball->SetSolutionsFlag(false);
    EXPECT_TRUE(ball->RollTo(1));
    EXPECT_TRUE(ball->HasPendingArrival()) << "already there: arrives at once";
}

TEST_F(BallRollerTest, NoRouteAndBadIndicesChangeNothing)
{
    // Level 3 exists but has no connection, while -1 and 99 are outside the list. All three are
    // refused before any trip state is touched.
    EXPECT_FALSE(ball->RollTo(3));
    EXPECT_FALSE(ball->RollTo(-1));
    EXPECT_FALSE(ball->RollTo(99));
    EXPECT_FALSE(ball->IsMoving());
    EXPECT_TRUE(ball->GetPath().empty());
    // Index 4 is one past the last of the four levels. A bad index gives a zero coordinate, which
    // looks the same as level 0's real position.
    EXPECT_EQ(ball->GetLevelPosition(-1).x, 0.0f);
    EXPECT_EQ(ball->GetLevelPosition(4).y, 0.0f);
    EXPECT_EQ(ball->GetLevelPosition(2).y, 300.0f);

    // The index is stored even though no such level exists, so GetCurrentLevel can return a value
    // that must not be used to index the level list unchecked.
    ball->SetLevel(42);
    EXPECT_EQ(ball->GetCurrentLevel(), 42);
    EXPECT_EQ(ball->GetPosition().x, 0.0f) << "an invalid level leaves the ball where it was";
    ball->Hide();
    EXPECT_NEAR(ball->GetBallSprite()->GetAbsoluteCenterPoint().x, -100000.0f, 1.0f);
    Step(3000);  // a long pause counts as at most half a second
}

}  // namespace
