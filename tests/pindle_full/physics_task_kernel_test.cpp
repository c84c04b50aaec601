// The physics task in the program's own loop: the kernel runs the real window (1024 x 768, so
// back-buffer pixels are internal pixels), event and graphics tasks on SDL's dummy driver
// from a start-up script, and the test updates a physics task once per kernel pass as the
// gameplay object will (each pass 17 ms of a fake clock later, so the graphics task draws a
// frame on every pass). The ball, with the game's own picture, falls onto a static ground
// whose bridge comes from the task's factory with a picture painted from the ground's
// outline; it comes to rest where the physics says and its picture shows there. A second run
// in fresh tasks gives the same positions to the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "paint_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "vosk/gfx/screenlayer.h"

namespace {

using pindle::CCamera;
using pindle::CPhysicsTask;

const uint32_t kClear = 0xff000000u;

struct CRun
{
    std::vector<b2Vec2> ballPositions;  // after every update
    int changedAroundBall = 0;           // at frame 181
    int changedOnGround = 0;             // on the ground's top edge, away from the ball
    std::vector<std::string> log;
};

class PhysicsTaskKernelTest : public ::testing::Test
{
protected:
    // One whole run in a fresh working folder: start, 181 drawn frames, quit.
    CRun RunScene()
    {
        CRun run;
        kerneltest::CKernelRun kernel({"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/pindle_brush.xml",
                                       "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png"});
        EXPECT_TRUE(kernel.Pass());  // the tasks start

        {
            CPhysicsTask task;
            b2Body* ground = physicstest::MakeBox(task.GetWorld(), b2Vec2(0, 3), b2Vec2(10, 0.5f), 0.0f);
            pindle::CPindleDrawingDataCollection outline;
            outline.AddDrawing(GroundOutline());
            const pindle::CSpriteHandle groundPicture = pindle::CreateDrawing(&outline, 0, 1.0f);
            EXPECT_FALSE(groundPicture.IsNull());
            pindle::CPindleGraphicsBridge* bridge = task.GetBridgeFactory()->CreateWithSprite(ground, groundPicture);
            bridge->AddDrawingData(GroundOutline());
            bridge->Update(ground->GetCenterPosition(), ground->GetRotation(), b2Vec2(0, 0));
            ground->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));
            task.AddBall(b2Vec2(0, -5));
            b2Body* ball = task.FindBall();
            EXPECT_NE(ball, nullptr);
            if (ball) {
                EXPECT_FALSE(pindle::GetPindleBridge(ball)->GetSprites().front().IsNull()) << "the ball's picture";
            }

            for (int frame = 1; frame <= 181 && ball; ++frame) {
                EXPECT_TRUE(kernel.Pass());
                if (frame == 181)
                    ReadBack(kernel, run);
                task.Update(0.016f);
                run.ballPositions.push_back(ball->GetCenterPosition());
            }
        }

        run.log = kernel.Quit();
        return run;
    }

    // The ground's outline as the player would draw it, in screen pixels: the 20 x 1 box at
    // (0, 3) spans (192, 664) to (832, 696).
    static pindle::CPindleDrawingData* GroundOutline()
    {
        const std::vector<vosk::math::CVector2<float>> box = {{192, 664}, {832, 664}, {832, 696}, {192, 696}, {192, 664}};
        auto* stroke = new pindle::CPindleDrawingData(box, 90, 90, 90, 255, vosk::math::CVector2<int>(512, 680));
        stroke->brushFile = "data/gfx/pindle_brush.xml";
        return stroke;
    }

    static void ReadBack(kerneltest::CKernelRun& kernel, CRun& run)
    {
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = kernel.ReadBackBuffer(w, h);
        ASSERT_EQ(w, 1024);
        ASSERT_EQ(h, 768);
        for (int y = 633; y <= 647; ++y)
            for (int x = 505; x <= 519; ++x)
                run.changedAroundBall += gfxengine::CGfxRig::At(pixels, x, y) != kClear;
        for (int y = 660; y <= 668; ++y)
            for (int x = 295; x <= 305; ++x)
                run.changedOnGround += gfxengine::CGfxRig::At(pixels, x, y) != kClear;
    }
};

TEST_F(PhysicsTaskKernelTest, TheBallComesToRestOnTheGroundAndShowsThereTheSameEveryRun)
{
    const CRun first = RunScene();
    ASSERT_EQ(first.ballPositions.size(), 181u);

    // At rest on the ground's top (y 2.5) after 180 updates.
    const b2Vec2 rest = first.ballPositions[179];
    EXPECT_NEAR(rest.x, 0.0f, 0.01f);
    EXPECT_NEAR(rest.y, 1.75f, 0.01f);
    EXPECT_EQ(CCamera::GetSingleton()->PhysicsToPixels(b2Vec2(0, 1.75f)), vosk::math::CVector2<int>(512, 640));
    CCamera::Delete();

    // Frame 181 shows the ball around (512, 640) and the ground under it.
    EXPECT_GT(first.changedAroundBall, 50);
    EXPECT_GT(first.changedOnGround, 10);
    for (const std::string& line : first.log)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;

    // Fresh tasks, bodies at other addresses: the same positions to the bit.
    const CRun second = RunScene();
    ASSERT_EQ(second.ballPositions.size(), first.ballPositions.size());
    EXPECT_EQ(std::memcmp(first.ballPositions.data(), second.ballPositions.data(),
                          first.ballPositions.size() * sizeof(b2Vec2)),
              0);
}

}  // namespace
