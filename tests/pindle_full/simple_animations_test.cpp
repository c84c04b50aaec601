// One-sprite animations, their runner and list, and the tooltip placement functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/cnumericfilter.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/csimpleupdatable.h"
#include "pindle_full/screenpoints.h"
#include "recording_sprite.h"

namespace {

using pindle::CSimpleUpdatable;
using pindle::CSimpleUpdatableList;
using spritetest::CRecordingSprite;
// Steps sprite animations by fixed numbers of milliseconds and compares the outcome with values
// worked out by hand, then checks seeded draws and card and rest points on the screen. An
// animation turns a t into a change of its sprite; the updatable holding it turns elapsed time
// into t, and the list walks the updatables, drops finished ones and brings in their follow-ups.
// Animation tests open a fake graphics scope before they make a sprite, and the placement tests
// share one camera, made and deleted around each test.
typedef vosk::math::CVector2<float> Vec2f;
typedef CSimpleUpdatable::SpriteHandle SpriteHandle;

// Records every t it is handed.
class CProbe : public pindle::ISimpleAnimation
{
public:
    // The vector belongs to the test and is declared before the runner or list, so it outlives the
    // probe and can be read after Start has replaced one.
    explicit CProbe(std::vector<float>* seen) : seen(seen) {}
    void Update(float t, vosk::CSprite*) override { seen->push_back(t); }

private:
    std::vector<float>* seen;
};

// A filter answering one value.
class CConstantFilter : public pindle::INumericFilter
{
public:
    explicit CConstantFilter(float value) : value(value) {}
    float GetValue(float, bool) override { return value; }

private:
    float value;
};

SpriteHandle MakeSprite(int x = 100, int y = 50, int w = 40, int h = 20)
{
    return SpriteHandle(new CRecordingSprite(x, y, w, h));
}

TEST(SimpleUpdatableTest, RunnerStepsTable)
{
    spritetest::CFakeGfxScope gfx;
    struct Case
    {
        const char* name;
        std::uint32_t duration;
        int firstSteps;   // 20 ms steps taken forwards
        bool reverseThen;  // then reversed for as many steps as it takes
        bool pingPong;
        int finishesAtStep;  // 1-based step of the whole run that finished it, 0 never
        // Negative means not compared, since a ping-pong run may stop anywhere between the ends.
        float lastT;
    };
    // Eight steps make 160 of 175 ms; the ninth makes 180 and is cut to t = 1. On the way back
    // from 100 ms the fifth step lands on exactly 0 and does not finish yet; the sixth goes below
    // it, so the run ends at step 5 + 6 = 11. Duration 0 must not reach the animation as a NaN
    // quotient.
    const Case cases[] = {
        {"175 ms in 20 ms steps: the ninth step finishes at t = 1", 175, 9, false, false, 9, 1.0f},
        {"ping-pong never finishes", 175, 40, false, true, 0, -1.0f},
        {"reversed after 100 ms: back below 0 in the sixth reverse step, t = 0", 175, 5, true, false, 11, 0.0f},
        {"duration 0: t = 1 at once, finished", 0, 1, false, false, 1, 1.0f},
    };
    for (const Case& c : cases) {
        std::vector<float> seen;
        CSimpleUpdatable runner(MakeSprite());
        runner.Start(new CProbe(&seen), c.duration);
        runner.SetPingPong(c.pingPong);
        int finishedAt = 0, step = 0;
        for (int i = 0; i < c.firstSteps; ++i) {
            runner.Advance(20);
            ++step;
            if (runner.IsFinished() && !finishedAt)
                finishedAt = step;
        }
        if (c.reverseThen) {
            runner.SetReverse(true);
            for (int i = 0; i < 20 && !runner.IsFinished(); ++i) {
                runner.Advance(20);
                ++step;
                if (runner.IsFinished())
                    finishedAt = step;
            }
        }
        EXPECT_EQ(c.finishesAtStep, finishedAt) << c.name;
        ASSERT_FALSE(seen.empty()) << c.name;
        for (float t : seen) {
            EXPECT_FALSE(std::isnan(t)) << c.name;
            EXPECT_GE(t, 0.0f) << c.name;
            EXPECT_LE(t, 1.0f) << c.name;
        }
        if (c.lastT >= 0.0f) {
            EXPECT_FLOAT_EQ(c.lastT, seen.back()) << c.name;
        }
        if (c.pingPong) {
            // Turned at both ends: it reached 1 and came back to 0 more than once.
            int ends = 0;
            // A turn counts where t sits at an end and the next t has left it, so the last value
            // cannot count. 40 steps are 800 ms, more than four passes of 175 ms.
            for (std::size_t i = 1; i + 1 < seen.size(); ++i)
                ends += (seen[i] == 1.0f && seen[i + 1] < 1.0f) || (seen[i] == 0.0f && seen[i + 1] > 0.0f);
            EXPECT_GE(ends, 3) << c.name;
        }
    }
}

TEST(SimpleUpdatableTest, StartResetsAndFollowUpJoinsTheSameWalk)
{
    spritetest::CFakeGfxScope gfx;
    std::vector<float> first, second;
    CSimpleUpdatableList list;
    SpriteHandle sprite = MakeSprite();
    CSimpleUpdatable* runner = pindle::AddSimpleUpdatable(list, sprite, 999);
    ASSERT_NE(nullptr, runner);
    EXPECT_EQ(0u, runner->GetDuration()) << "the duration argument is not stored";
    runner->Start(new CProbe(&first), 30);
    runner->SetReverse(true);
    runner->SetNext(new CSimpleUpdatable(sprite));
    // Both probes write to the same vector, so finding just two values in it later also shows that
    // the replaced probe was never run.
    runner->Start(new CProbe(&first), 30);
    EXPECT_FALSE(runner->IsReverse());
    EXPECT_EQ(nullptr, runner->GetNext()) << "Start drops the follow-up";

    CSimpleUpdatable* follow = new CSimpleUpdatable(sprite);
    follow->Start(new CProbe(&second), 100);
    runner->SetNext(follow);

    list.Update(20);  // 20 of 30
    // A finished entry stays in the list until the next walk, so its t of 1 still reaches the
    // sprite.
    list.Update(20);  // 40: finished, last frame shown
    EXPECT_EQ((std::vector<float>{20.0f / 30.0f, 1.0f}), first);
    EXPECT_TRUE(second.empty());
    list.Update(50);  // removes the first, appends the follow-up, which runs 20 ms in this walk
    // The 50 ms count as one step of 20, so t is 20 / 100 = 0.2. The first runner has left the
    // list and is not used from here on.
    ASSERT_EQ(1u, list.GetCount());
    EXPECT_EQ(follow, list.GetEntries().front());
    EXPECT_EQ((std::vector<float>{0.2f}), second) << "advanced by 20 ms of the 50, in the same walk";

    // Neither a null handle nor another sprite matches an entry. Finishing only marks the matching
    // one; the next walk takes it out.
    EXPECT_FALSE(list.FinishSpriteAnimations(SpriteHandle()));
    EXPECT_FALSE(list.FinishSpriteAnimations(MakeSprite()));
    EXPECT_TRUE(list.FinishSpriteAnimations(sprite));
    list.Update(20);
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(1u, second.size()) << "a finished entry is removed without another step";
}

TEST(SimpleAnimationsTest, KindsOnASprite)
{
    spritetest::CFakeGfxScope gfx;
    pindle::INumericFilter* upDown = pindle::GetNumericFilter(2);
    // Lives on the stack and is passed by address, so an animation may use its filter but must not
    // delete it.
    CConstantFilter zero(0.0f);

    // Resizer: keeps the centre; a filter giving 0 leaves the sprite alone.
    {
        SpriteHandle s = MakeSprite(100, 50, 40, 20);  // centre (120, 60)
        pindle::animations::CResizer still(Vec2f(40, 20), Vec2f(80, 60), &zero);
        still.Update(0.5f, s.Get());
        EXPECT_EQ(vosk::CRect<int>(100, 50, 40, 20), s->GetRect());
        pindle::animations::CResizer grow(Vec2f(40, 20), Vec2f(80, 60), nullptr);
        grow.Update(1.0f, s.Get());
        EXPECT_EQ(80, s->GetRect().w);
        EXPECT_EQ(60, s->GetRect().h);
        // The sprite centres with its own rounding: within a pixel of the old centre.
        EXPECT_NEAR(120.0f, s->GetAbsoluteCenterPoint().x, 1.0f);
        EXPECT_NEAR(60.0f, s->GetAbsoluteCenterPoint().y, 1.0f);
        // Not clamped: an overshooting t overshoots the size.
        pindle::animations::CResizer over(Vec2f(40, 20), Vec2f(80, 60), nullptr);
        over.Update(1.5f, s.Get());
        EXPECT_EQ(100, s->GetRect().w);
    }
    // Alpha with up and down: opaque, transparent at half time, opaque again; clamped.
    {
        SpriteHandle s = MakeSprite();
        // The filter turns 0, 0.5 and 1 into 0, 1 and 0, so the fade comes back after half time.
        pindle::animations::CAlphaSetter fade(255, 0, upDown);
        std::vector<int> alphas;
        for (float t : {0.0f, 0.5f, 1.0f}) {
            fade.Update(t, s.Get());
            alphas.push_back(s->GetAlpha());
        }
        EXPECT_EQ((std::vector<int>{255, 0, 255}), alphas);
        // 400 does not fit a byte; without the clamp it would wrap to 144 instead of staying
        // opaque.
        pindle::animations::CAlphaSetter beyond(0, 400, nullptr);
        beyond.Update(1.0f, s.Get());
        EXPECT_EQ(255, s->GetAlpha());
    }
    // Mover: centre on the blended point, or top left by half the size.
    {
        SpriteHandle s = MakeSprite(0, 0, 40, 20);
        pindle::animations::CMover centre(Vec2f(100, 100), Vec2f(300, 200), nullptr, false);
        centre.Update(0.5f, s.Get());
        EXPECT_NEAR(200.0f, s->GetAbsoluteCenterPoint().x, 1.0f);
        EXPECT_NEAR(150.0f, s->GetAbsoluteCenterPoint().y, 1.0f);
        // The flag sets the top left corner to the point less half the size: 300 - 20 = 280, 200 -
        // 10 = 190.
        pindle::animations::CMover bySize(Vec2f(100, 100), Vec2f(300, 200), nullptr, true);
        bySize.Update(1.0f, s.Get());
        EXPECT_EQ(280, s->GetX());
        EXPECT_EQ(190, s->GetY());
    }
    // Visibility: only once t passes 0.9.
    {
        SpriteHandle s = MakeSprite();
        auto* r = static_cast<CRecordingSprite*>(s.Get());
        pindle::animations::CVisibilitySetter hide(false, nullptr);
        hide.Update(0.9f, s.Get());
        EXPECT_EQ(0, r->visibilityCalls);
        hide.Update(0.91f, s.Get());
        EXPECT_EQ(1, r->visibilityCalls);
        EXPECT_FALSE(r->visible);
    }
    // Rotator: the blended angle in radians; null sprites and bad t are harmless.
    {
        SpriteHandle s = MakeSprite();
        pindle::animations::CRotator turn(0.0f, 0.4f, nullptr);
        turn.Update(0.5f, s.Get());
        EXPECT_NEAR(0.2f, s->GetAngleInRadians(), 1e-5f);
        turn.Update(0.5f, nullptr);
        turn.Update(std::numeric_limits<float>::quiet_NaN(), s.Get());
        pindle::animations::CResizerWithScale scaled(Vec2f(40, 20), Vec2f(60, 30), nullptr);
        scaled.Update(std::numeric_limits<float>::quiet_NaN(), s.Get());
        scaled.Update(0.5f, nullptr);
    }
}

TEST(HashedDrawsTest, WorkedOutByHand)
{
    struct Case
    {
        const char* name;
        // The worked rows follow one rule: s is the variant, or 65 for 0, and q is -s / 7 cut to a
        // whole number. (base xor s) - q is taken rem 3 * s, then rem the width b - a + 1, and
        // added to a.
        int a, b, base, variant, expected;
    };
    // A negative remainder is added as it is, so the result can lie below a: the third row gives
    // -4 for a range of 0 to 10. The width of the full int range needs more than 32 bits.
    const Case cases[] = {
        // s = 65, q = -9: (0 ^ 65) + 9 = 74; 74 rem 195 = 74; 74 rem 101 = 74.
        {"variant 0 counts as 65", 0, 100, 0, 0, 74},
        {"variant 65", 0, 100, 0, 65, 74},
        // s = 35, q = -5: -1000 ^ 35 = -965; -960 rem 105 = -15; -15 rem 11 = -4.
        {"negative base keeps the dividend's sign", 0, 10, -1000, 35, -4},
        // s = 7, q = -1: 12345 ^ 7 = 12350; 12351 rem 21 = 3; the width 2^32 does not wrap to 0.
        {"a width above 2^31", -2147483647 - 1, 2147483647, 12345, 7, -2147483645},
        {"an empty range gives a", 5, 4, 12345, 7, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, pindle::HashedRandomInt(c.a, c.b, c.base, c.variant)) << c.name;

    // n = 40 of 2147483647: a hair above the low end.
    EXPECT_NEAR(-1.0f, pindle::HashedRandomFloat(-1.0f, 1.0f, 0, 35), 1e-6f);
    EXPECT_LT(pindle::HashedRandomFloat(-1.0f, 1.0f, 0, 35), 0.0f);

    const Vec2f p(1.5f, -2.0f);
    // The hash works on the raw bits: 1.5 is 0x3FC00000 and -2 is 0xC0000000, their xor
    // 0xFFC00000, which as an int is -4194304. A hash can therefore be negative.
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &p.x, 4);
    std::memcpy(&y, &p.y, 4);
    EXPECT_EQ(static_cast<int>(x ^ y), pindle::HashPoint(p));
}

// The camera is one object for the whole process and both tests pan it near their end. Deleting it
// after each test keeps that offset out of the next one.
class ScreenPointsTest : public ::testing::Test
{
protected:
    void SetUp() override { pindle::CCamera::GetSingleton(); }
    void TearDown() override { pindle::CCamera::Delete(); }
};

// A card of 200 x 150 beside a box of 60 x 60 at (500, 400), 10 pixels clear of it: above is
// (500, 285), right (640, 400), left (360, 400), below (500, 515), the corners (640, 285) and so
// on. Each case blocks some places.
TEST_F(ScreenPointsTest, ACardRestsBesideItsBoxClearOfTheOthersAndOnTheScreen)
{
    // Points here are centres. A place is half the box, the gap and half the card away: 30 + 10 +
    // 75 = 115 up or down, 30 + 10 + 100 = 140 to a side. Corners take both distances.
    const Vec2f box(500, 400), boxSize(60, 60), card(200, 150);
    const pindle::SWorldRect screen{0, 0, 1024, 768};
    auto boxAt = [](float x, float y) { return pindle::SWorldRect{x - 30, y - 30, 60, 60}; };
    struct Case
    {
        const char* name;
        Vec2f at;
        std::vector<pindle::SWorldRect> keepClear;
        Vec2f expected;
    };
    // The first clear place wins, in the order above, right, left, below, corners. At (500, 100)
    // the place above would be centred on y = -15, off the screen. At (980, 100) the right one
    // would be at x = 1120, beyond 1024, so left is taken, 980 - 140 = 840.
    const Case cases[] = {
        {"nothing near: above", box, {}, Vec2f(500, 285)},
        {"a box above: to the right", box, {boxAt(500, 290)}, Vec2f(640, 400)},
        {"boxes above and right: to the left", box, {boxAt(500, 290), boxAt(640, 420)}, Vec2f(360, 400)},
        {"boxes above, right and left: below", box, {boxAt(500, 290), boxAt(640, 420), boxAt(360, 380)},
         Vec2f(500, 515)},
        {"boxes on all four sides: a corner", box,
         {boxAt(500, 290), boxAt(640, 420), boxAt(360, 380), boxAt(500, 530)}, Vec2f(640, 285)},
        {"near the top edge: not above", Vec2f(500, 100), {}, Vec2f(640, 100)},
        {"in the top right corner: left", Vec2f(980, 100), {}, Vec2f(840, 100)},
        {"an arrow's band above", box, {pindle::SWorldRect{487, 277, 36, 96}}, Vec2f(640, 400)},
        // Wide blocks above and below, a box on the left: the right place covers least.
        {"every place covered: the least covered", box,
         {pindle::SWorldRect{300, 200, 400, 160}, pindle::SWorldRect{300, 440, 400, 160}, boxAt(350, 400)},
         Vec2f(640, 400)},
    };
    for (const Case& c : cases) {
        // In the last case the covered area decides. The card on the right overlaps each wide
        // block by 160 x 35, in all 11200; the left one adds the whole 60 x 60 box, 14800; the
        // corners lose 24000, and above and below are covered completely, 30000.
        const Vec2f place = pindle::ChooseCardPlace(c.at, boxSize, card, 10.0f, c.keepClear, screen);
        EXPECT_FLOAT_EQ(c.expected.x, place.x) << c.name;
        EXPECT_FLOAT_EQ(c.expected.y, place.y) << c.name;
    }

    // The visible part of the world follows the camera.
    pindle::CCamera::GetSingleton()->SetOffset(Vec2f(612, 384));
    // Screen is world plus offset less half the screen, so this offset shifts by (100, 0) and the
    // left edge shows world x = -100.
    const pindle::SWorldRect seen = pindle::VisibleWorldRect();
    EXPECT_FLOAT_EQ(-100.0f, seen.x);
    EXPECT_FLOAT_EQ(0.0f, seen.y);
    EXPECT_FLOAT_EQ(1024.0f, seen.w);
    EXPECT_FLOAT_EQ(768.0f, seen.h);
}

TEST_F(ScreenPointsTest, RestAndSidePointsUnderTheCamera)
{
    struct Case
    {
        const char* name;
        Vec2f point;
        Vec2f rest;
        Vec2f side;
    };
    // With d = 100 the rest point lies d above the point; where that leaves the top of the screen,
    // 2.3 d are added: 30 - 100 + 230 = 160. The side point lies d beyond the nearer side and 3 d
    // higher: 1024 + 100 = 1124, 700 - 300 = 400.
    const Case cases[] = {
        {"top left: pushed right by d and down by 2.3 d", Vec2f(50, 30), Vec2f(150, 160), Vec2f(-100, -270)},
        {"near the right edge: pulled left by d", Vec2f(1000, 700), Vec2f(900, 600), Vec2f(1124, 400)},
        {"mid screen, left half", Vec2f(300, 400), Vec2f(300, 300), Vec2f(-100, 100)},
    };
    for (const Case& c : cases) {
        const Vec2f rest = pindle::GetOnScreenPoint(c.point, 100.0f);
        EXPECT_FLOAT_EQ(c.rest.x, rest.x) << c.name;
        EXPECT_FLOAT_EQ(c.rest.y, rest.y) << c.name;
        const Vec2f side = pindle::GetOffScreenPoint(c.point, 100.0f);
        EXPECT_NEAR(c.side.x, side.x, 1.0f) << c.name;
        EXPECT_NEAR(c.side.y, side.y, 1.0f) << c.name;
        const Vec2f again = pindle::GetOffScreenPoint(c.point, 100.0f);
        EXPECT_EQ(side.x, again.x) << c.name << ": the same point, the same answer";
    }

    // A panned camera: screen = world + (100, 0); results come back as world points.
    pindle::CCamera::GetSingleton()->SetOffset(Vec2f(612, 384));
    EXPECT_FLOAT_EQ(500.0f, pindle::WorldToScreen(Vec2f(400, 400)).x);
    const Vec2f rest = pindle::GetOnScreenPoint(Vec2f(400, 400), 100.0f);
    EXPECT_FLOAT_EQ(400.0f, rest.x);
    EXPECT_FLOAT_EQ(300.0f, rest.y);

    // Bad points give some point, never a crash.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e38 is finite but far outside the int range. The points returned by the first two calls are
    // not looked at.
    for (const Vec2f& bad : {Vec2f(nan, nan), Vec2f(3e38f, -3e38f)}) {
        pindle::GetOnScreenPoint(bad, 100.0f);
        pindle::GetOffScreenPoint(bad, 100.0f);
        EXPECT_FALSE(pindle::IsPointInRect(bad, -10, -10, 20, 20));
    }
    EXPECT_TRUE(pindle::IsPointInRect(Vec2f(10, 20), 10, 20, 5, 5));
    EXPECT_FALSE(pindle::IsPointInRect(Vec2f(15, 20), 10, 20, 5, 5));
    // The nearest float is 2147483648, left of the edge at 2147485000. That sum does not fit a
    // 32-bit int and would wrap to a negative edge.
    EXPECT_TRUE(pindle::IsPointInRect(Vec2f(2147483600.0f, 0), 2147483000, 0, 2000, 1)) << "x + w beyond int";
}

}  // namespace
