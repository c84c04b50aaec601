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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "support/fake_clock.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace {

using pindle::CCamera;
using pindle::CPhysicsTask;

const uint32_t kClear = 0xff000000u;

std::vector<std::string> ReadLines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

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
        testsupport::CTempHome home;
        testsupport::CFakeClock clock(1000);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in the private folder
        for (const char* file : {"the_ball.xml", "the_ball.png", "pindle_brush.xml", "pindle_brush_round_a.png",
                                 "pindle_brush_round_b.png"})
            CopyGameFile(std::string("data/gfx/") + file);
        testsupport::CTempHome::WriteFile("start.txt",
                                          "taskload(d3d)\n"
                                          "starttask(window, Window, 1000, 1024, 768)\n"
                                          "starttask(event, Event)\n"
                                          "starttask(gfx, Gfx, 900)\n"
                                          "d3d_use_sprite_device = 0\n");
        vosk::CApplication application;
        application.Init({"start.txt"});
        auto pass = [&] {
            clock.Advance(17);
            return application.Step();
        };
        EXPECT_TRUE(pass());  // the tasks start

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
                EXPECT_TRUE(pass());
                if (frame == 181)
                    ReadBack(run);
                task.Update(0.016f);
                run.ballPositions.push_back(ball->GetCenterPosition());
            }
        }

        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
        while (pass()) {
        }
        application.Shutdown();
        for (const char* name : {"Gfx", "Event", "Window"})
            delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        CCamera::Delete();
        run.log = ReadLines("log.txt");
        return run;
    }

    static void CopyGameFile(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        std::filesystem::copy_file(painttest::GameFolder() / name, name);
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

    static void ReadBack(CRun& run)
    {
        auto* task = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        ASSERT_NE(task, nullptr);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        task->GetDevice()->ReadBackBuffer(pixels, w, h);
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
