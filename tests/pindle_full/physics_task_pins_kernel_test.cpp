// A wall pin in the program's own loop: the kernel runs the real window (1024 x 768), event and
// graphics tasks on SDL's dummy driver from a start-up script, and the test updates a physics
// task once per kernel pass as the gameplay object will. A dynamic plank with a painted picture
// is pinned at its centre by a wall pin; the ball falls onto one end and turns it, while the
// pin keeps the plank's centre in place and the pin's pictures show there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "paint_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/cwallpin.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

namespace physics_task_pins_kernel_test {

namespace {

using pindle::CCamera;
using pindle::CPhysicsTask;

const uint32_t kClear = 0xff000000u;

// The plank's outline as the player would draw it, in screen pixels: the 8 x 0.5 box at the
// origin spans (384, 576) to (640, 592).
pindle::CPindleDrawingData* PlankOutline()
{
    const std::vector<vosk::math::CVector2<float>> box = {{384, 576}, {640, 576}, {640, 592}, {384, 592}, {384, 576}};
    auto* stroke = new pindle::CPindleDrawingData(box, 40, 160, 40, 255, vosk::math::CVector2<int>(512, 584));
    stroke->brushFile = "data/gfx/pindle_brush.xml";
    return stroke;
}

// Drawn pixels in the square of the given half size around the point.
int DrawnAround(const std::vector<uint32_t>& pixels, int cx, int cy, int half)
{
    int drawn = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            drawn += gfxengine::CGfxRig::At(pixels, x, y) != kClear;
    return drawn;
}

TEST(PhysicsTaskPinsKernelTest, TheBallTurnsAPlankOnAWallPinThatHoldsItsCentre)
{
    kerneltest::CKernelRun kernel(
        {"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/pindle_brush.xml",
         "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png", "data/gfx/pin_02.xml",
         "data/gfx/pin_02.png", "data/gfx/pin_03.xml", "data/gfx/pin_03.png", "data/gfx/pin_04.xml",
         "data/gfx/pin_04.png", "data/gfx/pin_05.xml", "data/gfx/pin_05.png", "data/gfx/single_axis_pin_01.xml",
         "data/gfx/single_axis_pin_01.png", "data/gfx/cross_pin_01.xml", "data/gfx/cross_pin_01.png",
         "data/gfx/game_pin_04.xml", "data/gfx/game_pin_04.png"});
    EXPECT_TRUE(kernel.Pass());  // the tasks start

    float angle = 0.0f;
    b2Vec2 centre(0, 0);
    std::vector<uint32_t> pixels;
    {
        CPhysicsTask task;
        b2Body* plank = physicstest::MakeBox(task.GetWorld(), b2Vec2(0, 0), b2Vec2(4, 0.25f));
        pindle::CPindleDrawingDataCollection outline;
        outline.AddDrawing(PlankOutline());
        const pindle::CSpriteHandle picture = pindle::CreateDrawing(&outline, 0, 1.0f);
        EXPECT_FALSE(picture.IsNull());
        pindle::CPindleGraphicsBridge* bridge = task.GetBridgeFactory()->CreateWithSprite(plank, picture);
        bridge->SetId("plank");
        bridge->AddDrawingData(PlankOutline());
        bridge->Update(plank->GetCenterPosition(), plank->GetRotation(), b2Vec2(0, 0));
        plank->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));

        auto* pin = new pindle::CWallPin;
        pin->SetPosition(vosk::math::CVector2<float>(0, 0));
        task.AddWallPin(pin);
        task.AttachPinsAndForces();
        ASSERT_EQ(pin->attachments.size(), 1u);
        EXPECT_EQ(pin->attachments[0]->GetBody1(), plank);
        EXPECT_EQ(pin->attachments[0]->GetBody2(), task.GetWorld()->GetGroundBody());
        EXPECT_FALSE(plank->IsStatic());

        task.AddBall(b2Vec2(3, -5));
        ASSERT_NE(task.FindBall(), nullptr);

        for (int frame = 1; frame <= 120; ++frame) {
            EXPECT_TRUE(kernel.Pass());
            task.Update(0.016f);
        }
        angle = plank->GetRotation();
        centre = plank->GetCenterPosition();
        EXPECT_EQ(pin->screenPosition, CCamera::GetSingleton()->PhysicsToPixels(pin->position));
        EXPECT_EQ(task.GetUserPins()->GetPins().size(), 1u) << "the user pin shown on the single-axis pin";

        // One more frame draws the pictures where the last update put them.
        EXPECT_TRUE(kernel.Pass());
        int w = 0, h = 0;
        pixels = kernel.ReadBackBuffer(w, h);
        ASSERT_EQ(w, 1024);
        ASSERT_EQ(h, 768);
    }

    const std::vector<std::string> log = kernel.Quit();

    EXPECT_GT(std::fabs(angle), 0.05f) << "the ball turned the plank";
    EXPECT_LT(std::fabs(centre.x), 0.01f);
    EXPECT_LT(std::fabs(centre.y), 0.01f);

    // The pin's pictures at its pixel point (512, 584), and the plank's outline (8 pixels off its
    // axis) around points of its turned axis, three units out from the pin on both sides.
    EXPECT_GT(DrawnAround(pixels, 512, 584, 4), 40);
    for (float side : {-3.0f, 3.0f}) {
        const int x = 512 + int(32.0f * side * std::cos(angle));
        const int y = 584 + int(32.0f * side * std::sin(angle));
        EXPECT_GT(DrawnAround(pixels, x, y, 10), 20) << side << " at angle " << angle;
        // Where the level plank lay, nothing is drawn once it has turned well away.
        if (std::fabs(std::sin(angle)) > 0.5f) {
            EXPECT_EQ(DrawnAround(pixels, 512 + int(32.0f * side), 584, 10), 0) << side << " at angle " << angle;
        }
    }
    for (const std::string& line : log)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

}  // namespace

}  // namespace physics_task_pins_kernel_test
