// The game camera: physics-pixel conversions, the view transform, the inverse screen mapping
// and its place as the engine's current camera.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pindle_full/ccamera.h"

namespace {

using pindle::CCamera;
typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

const float kPi = 3.14159265f;

// The camera installs itself in the engine when it is made, so it is deleted both before and after
// each test. Otherwise one test's zoom, angle or offset would carry over into the next.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override { CCamera::Delete(); }
    void TearDown() override { CCamera::Delete(); }

    CCamera& Camera() { return *CCamera::GetSingleton(); }

    // The screen point a world point lands on, as the engine draws a small rectangle there.
    Vec2f ToScreen(const Vec2f& world)
    {
        // The rectangle is 2 by 2 with the point at its middle. Zoom changes its size, so the
        // middle has to be worked out from the returned width and height: at zoom 2 the point
        // (512, 384) comes back as x 510, w 4, and the middle is 512 again.
        const vosk::CTransformedRect r =
            Camera().GetTransformer()->TransformRect(vosk::CRect<float>(world.x - 1, world.y - 1, 2, 2), 0);
        return Vec2f(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    }
};

// One physics unit is 32 pixels and the physics origin lies at pixel (512, 584). The product is
// cut to an integer before the origin is added: -0.99 gives -31 + 512 = 481, whereas cutting the
// sum 480.32 would give 480.
TEST_F(CameraTest, PhysicsAndPixelsTruncateEachTermTowardZero)
{
    struct Case
    {
        float x, y;
        int px, py;
    };
    // In the last row the product is held inside int first and the sum after it. So x stays at the
    // largest int although 512 is added, while y is the smallest int plus 584.
    const Case cases[] = {
        {0, 0, 512, 584},
        {1, -1, 544, 552},
        {-0.5f, 0, 496, 584},    // -16.0 + 512
        {-0.99f, 0, 481, 584},   // -31.68 truncates to -31, not floor -32
        {0.99f, 0.03f, 543, 584},
        {1e30f, -1e30f, 2147483647, -2147483647 - 1 + 584},  // held inside int
    };
    for (const Case& c : cases) {
        const Vec2i p = Camera().PhysicsToPixels(b2Vec2(c.x, c.y));
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
    }
    // The float version skips the cut and keeps the fraction: 512 - 31.68 = 480.32.
    const Vec2f f = Camera().PhysicsToPixelsFloat(b2Vec2(-0.99f, 0.5f));
    EXPECT_FLOAT_EQ(f.x, 512.0f - 31.68f);
    EXPECT_FLOAT_EQ(f.y, 600.0f);

    const b2Vec2 origin = Camera().PixelsToPhysics(Vec2i(512, 584));
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 0.0f);
    // The way back divides by the same 32: (496 - 512) / 32 = -0.5.
    const b2Vec2 w = Camera().PixelsToPhysics(Vec2i(496, 600));
    EXPECT_FLOAT_EQ(w.x, -0.5f);
    EXPECT_FLOAT_EQ(w.y, 0.5f);
}

// The view first shifts by offset minus (512, 384), then zooms and turns about the pivot (512,
// 384). In "pan then turn" the middle goes from (512, 384) to (612, 384) and then to (512, 484).
// Turning first would leave it at (612, 384).
TEST_F(CameraTest, TransformRectTable)
{
    struct Case
    {
        const char* name;
        float angle, zoom, offX, offY;
        vosk::CRect<float> in;
        float x, y, w, h;
    };
    const Case cases[] = {
        {"fresh camera", 0, 1, 512, 384, {100, 50, 30, 20}, 100, 50, 30, 20},
        {"zoom 2 at the pivot", 0, 2, 512, 384, {507, 379, 10, 10}, 502, 374, 20, 20},
        {"zoom 2 beside the pivot", 0, 2, 512, 384, {517, 379, 10, 10}, 522, 374, 20, 20},
        {"quarter turn", kPi / 2, 1, 512, 384, {611.5f, 383.5f, 1, 1}, 511.5f, 483.5f, 1, 1},
        {"pan moves the picture", 0, 1, 532, 374, {100, 50, 30, 20}, 120, 40, 30, 20},
        {"pan then turn", kPi / 2, 1, 612, 384, {511.5f, 383.5f, 1, 1}, 511.5f, 483.5f, 1, 1},
    };
    for (const Case& c : cases) {
        CCamera::Delete();
        Camera().SetAngle(c.angle);
        Camera().SetZoom(c.zoom);
        Camera().SetOffset(Vec2f(c.offX, c.offY));
        // The rectangle's own angle of 0.25 is added to the camera's, so the quarter turn reports
        // about 1.82.
        const vosk::CTransformedRect r = Camera().GetTransformer()->TransformRect(c.in, 0.25f);
        EXPECT_NEAR(r.x, c.x, 1e-3) << c.name;
        EXPECT_NEAR(r.y, c.y, 1e-3) << c.name;
        EXPECT_NEAR(r.w, c.w, 1e-4) << c.name;
        EXPECT_NEAR(r.h, c.h, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(r.angle, c.angle + 0.25f) << c.name;
        EXPECT_EQ(r.flag, 1) << c.name;
    }
}

TEST_F(CameraTest, FreshCameraKeepsScreenPointsAndIgnoresAngleWithoutRotation)
{
    const Vec2f w = Camera().ScreenToWorld(Vec2i(-7, 900));
    EXPECT_EQ(w.x, -7.0f);
    EXPECT_EQ(w.y, 900.0f);

    Camera().SetAngle(1.0f);
    Camera().SetZoom(2.0f);
    Camera().SetOffset(Vec2f(500, 400));
    // Unlike in the view transform, the offset is subtracted here: (510 - 500) * 2 + 512 = 532 and
    // (390 - 400) * 2 + 384 = 364.
    const Vec2f p = Camera().TransformPointNoRotation(Vec2f(510, 390));
    EXPECT_FLOAT_EQ(p.x, 532.0f);
    EXPECT_FLOAT_EQ(p.y, 364.0f);
    // The call must leave the camera's zoom and angle as they were.
    EXPECT_EQ(Camera().GetZoom(), 2.0f);
    EXPECT_EQ(Camera().GetAngle(), 1.0f);
}

// Half is added and the sum is then cut toward zero, so negative values do not round like positive
// ones: 100.5 becomes 101, but -3 becomes -2.5 and then -2.
TEST_F(CameraTest, IntegerScreenToWorldRoundsHalfUpTowardZero)
{
    // With zoom 1 and no angle the world point is p + pivot - offset.
    struct Case
    {
        float offX, offY;
        Vec2i screen;
        Vec2i world;
    };
    const Case cases[] = {
        {511.5f, 384.4f, Vec2i(100, 0), Vec2i(101, 0)},  // (100.5, -0.4)
        {512.6f, 384.0f, Vec2i(0, 5), Vec2i(0, 5)},      // -0.6 + 0.5 truncates to 0
        {512.0f, 384.0f, Vec2i(-3, 7), Vec2i(-2, 7)},    // -3 + 0.5 truncates to -2
    };
    for (const Case& c : cases) {
        Camera().SetOffset(Vec2f(c.offX, c.offY));
        const Vec2i w = Camera().GetTransformer()->ScreenToWorld(c.screen);
        EXPECT_EQ(w.x, c.world.x) << c.offX;
        EXPECT_EQ(w.y, c.world.y) << c.offX;
    }
    // The last row left the offset at (512, 384), so x is 188 / 0, which is infinite. Converting
    // that to int without a limit would be undefined behaviour. Only x is checked.
    Camera().SetZoom(0.0f);  // a division by zero is held inside int
    const Vec2i far = Camera().GetTransformer()->ScreenToWorld(Vec2i(700, 384));
    EXPECT_EQ(far.x, 2147483647);
}

// Even rounds combine zoom with rotation, odd rounds zoom with panning. The seed is fixed so that
// a failing round number can be run again.
TEST_F(CameraTest, ScreenToWorldInvertsTheViewWithRotationOnlyOrPanOnly)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> angles(-kPi, kPi);
    std::uniform_real_distribution<float> zooms(0.25f, 4.0f);
    std::uniform_real_distribution<float> offsets(-300.0f, 1300.0f);
    std::uniform_int_distribution<int> screen(-200, 1200);

    for (int round = 0; round < 400; ++round) {
        // A camera kept from the last round would still have its pan or angle, and the two would
        // then be mixed.
        CCamera::Delete();
        const bool rotationOnly = round % 2 == 0;
        Camera().SetZoom(zooms(random));
        if (rotationOnly)
            Camera().SetAngle(angles(random));
        else
            Camera().SetOffset(Vec2f(offsets(random), offsets(random)));
        const Vec2i p(screen(random), screen(random));
        const Vec2f back = ToScreen(Camera().ScreenToWorld(p));
        ASSERT_NEAR(back.x, float(p.x), 0.02f) << "round " << round;
        ASSERT_NEAR(back.y, float(p.y), 0.02f) << "round " << round;
    }

    // Rotation and pan together are kept as they are: not inverse to each other.
    CCamera::Delete();
    Camera().SetAngle(kPi / 2);
    Camera().SetOffset(Vec2f(612, 384));
    const Vec2f back = ToScreen(Camera().ScreenToWorld(Vec2i(512, 384)));
    // The lower bound pins this behaviour: the point misses by more than 100 pixels, against the
    // 0.02 allowed per axis above. Making the two mappings inverse for this case would fail here.
    EXPECT_GT(std::fabs(back.x - 512.0f) + std::fabs(back.y - 384.0f), 100.0f);
}

TEST_F(CameraTest, CameraInstallsItsTransformerAndRemovesItWhenDeleted)
{
    ASSERT_TRUE(vosk::GetCamera()->IsIdentity());
    // The first Camera() call of the test makes the camera, and that alone installs the
    // transformer in the engine.
    vosk::ICamera* transformer = Camera().GetTransformer();
    EXPECT_EQ(vosk::GetCamera(), transformer);
    EXPECT_FALSE(vosk::GetCamera()->IsIdentity());

    CCamera::Delete();
    EXPECT_TRUE(vosk::GetCamera()->IsIdentity());
    EXPECT_EQ(vosk::GetCamera(), vosk::CCameraNull::GetInstance());

    // A camera the engine no longer uses is not taken out of it by a later deletion.
    Camera();
    vosk::CCameraNull* other = vosk::CCameraNull::GetInstance();
    vosk::SetCamera(other);
    CCamera::Delete();
    EXPECT_EQ(vosk::GetCamera(), other);
    vosk::SetCamera(nullptr);
}

}  // namespace
