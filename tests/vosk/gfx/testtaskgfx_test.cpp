// The graphics demo: in the kernel with the real graphics task on SDL's dummy video driver,
// started from a script as game/gfxtest.txt starts it (without the window), in a working
// folder holding the committed developer data. The back buffer shows the gradient and the
// turning sprite only about its pivot; the bouncing scene on fake surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "sprite_fakes.h"
#include "support/fake_clock.h"
#include "support/sdl_video.h"
#include "support/temp_home.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/guielement.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/testtaskgfx.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/localization/localization.h"

namespace {

using gfxengine::CGfxRig;

// Runs the graphics demo against a fake clock, so time passes only when a test advances it, and
// judges the result by pixels and rectangles. The fixture gives the first test a temporary working
// folder, SDL video and an application; a script starts the tasks and Pass() then drives the
// kernel step by step. The other two tests build a scene directly, without tasks: one drags text
// through the event bridge, the other moves balls on fake graphics. Singletons and globals are
// shared by the whole process, so the tests take down or restore the ones they changed.
class GfxDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video.IsOpen());
        // Drops a kernel and application left by an earlier test, whose tasks would otherwise be
        // found by name here.
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        namespace fs = std::filesystem;
        // Relative paths land in the temporary folder, which home has made the working folder
        // before SetUp() runs. The originals are therefore reached through PINDLE_GAME_DIR.
        fs::create_directories("data/dev");
        for (const char* file : {"data/dev/rotation_tester.xml", "data/dev/rotation_tester.png"})
            fs::copy_file(fs::path(PINDLE_GAME_DIR) / file, file);
    }
    void TearDown() override
    {
        // Ended tasks stay findable by name and are freed here, before the kernel goes. If a task
        // was never started and the lookup gives null, delete does nothing.
        for (const char* name : {"Gfx", "gfxtest"})
            delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    // One kernel pass; the graphics task draws once per 16 ms.
    bool Pass(uint32_t ms = 16)
    {
        // The clock moves before the step, so the tasks see the new time in this very pass. The
        // result turns false once the application has ended.
        clock.Advance(ms);
        return application.Step();
    }

    vosk::CTaskGfxD3D* Gfx() const
    {
        // A missing task and a task of another class both give null through the cast, so tests
        // check the result before using it.
        return dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
    }
    vosk::CTestTaskGfx* Demo() const
    {
        return dynamic_cast<vosk::CTestTaskGfx*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("gfxtest"));
    }

    // Declared first and so destroyed last: the working folder is still there while the
    // application, clock and video are taken down.
    testsupport::CTempHome home;
    testsupport::CSdlVideo video;
    testsupport::CFakeClock clock{1000};
    vosk::CApplication application;
};

// Computes the backdrop's colour at a pixel, fully opaque. For (1000, 700) red is 333 % 256 = 77,
// green 1400 % 256 = 120 and blue 104 + 60 = 164. The blue sum is at most 254, so its last % 256
// never changes it.
uint32_t ExpectedGradient(int x, int y)
{
    return 0xff000000u | uint32_t((x / 3) % 256) << 16 | uint32_t((2 * y) % 256) << 8 | uint32_t((x % 128 + y % 128) % 256);
}

// The tester's green body, give or take what filtering blends in at its edges.
bool IsTesterGreen(uint32_t c)
{
    const int r = gfxengine::Channel(c, 16), g = gfxengine::Channel(c, 8), b = gfxengine::Channel(c, 0);
    return r <= 40 && g >= 200 && b <= 40;
}

TEST_F(GfxDemoTest, TheGradientAndTheSpriteTurningAboutItsPivot)
{
    // The names matter: Gfx() looks for "Gfx", given in the script, and Demo() for "gfxtest", the
    // name the task gets when none is given.
    testsupport::CTempHome::WriteFile("gfxtest.txt",
                                      "taskload(d3d)\n"
                                      "starttask(gfx, Gfx, 900)\n"
                                      "d3d_use_sprite_device = 0\n"
                                      "starttask(gfxtest)\n");
    application.Init({"gfxtest.txt"});
    ASSERT_NE(Gfx(), nullptr);
    ASSERT_NE(Demo(), nullptr);
    vosk::CTestTaskGfx::CRotationScene* scene = Demo()->GetRotationScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->sprite, nullptr);
    EXPECT_EQ(Demo()->GetBouncingScene(), nullptr);
    EXPECT_EQ(scene->sprite->GetRect(), vosk::CRect<int>(120, 120, 100, 100));

    // Past the first wrap the pivot stays put and the angle wraps from above 7 by a whole
    // turn (four turning steps a frame).
    bool wrapped = false;
    // 160 passes of 4 ms are 640 ms, or about 40 drawn frames at one per 16 ms.
    for (int frame = 0; frame < 160; ++frame) {
        const float before = scene->angle;
        ASSERT_TRUE(Pass(4));
        // The angle otherwise only grows, so a smaller value after a pass means it has wrapped.
        wrapped = wrapped || scene->angle < before;
        EXPECT_GT(scene->angle, 0.0f);
        EXPECT_LE(scene->angle, 7.0f);
        // The pivot is the sprite's lower left corner: the rectangle starts at (120, 120) and is
        // 100 high, which gives (120, 220).
        const vosk::math::CVector2<float> pivot = scene->sprite->GetAbsoluteCenterPoint();
        ASSERT_NEAR(pivot.x, 120.0f, 1.0f) << frame;
        ASSERT_NEAR(pivot.y, 220.0f, 1.0f) << frame;
    }
    // Without this check the loop would also pass if the angle never got as far as the wrap.
    EXPECT_TRUE(wrapped);

    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    Gfx()->GetDevice()->ReadBackBuffer(pixels, w, h);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    int green = 0, greenFar = 0, notGradient = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = CGfxRig::At(pixels, x, y);
            // Measured from the pixel's centre. Turning about a corner, a 100 x 100 sprite reaches
            // at most its diagonal, about 141.4. Green beyond 142 is thus an error, and past 143
            // the pure gradient must show; the ring between is left to filtered edges.
            const float distance = std::hypot(float(x) + 0.5f - 120.0f, float(y) + 0.5f - 220.0f);
            if (IsTesterGreen(c)) {
                ++green;
                greenFar += distance > 142.0f ? 1 : 0;
            } else if (distance > 143.0f) {
                notGradient += c != ExpectedGradient(x, y) ? 1 : 0;
            }
        }
    // Half of the sprite's 10000 pixels, so a sprite that is missing or mostly hidden fails even
    // though the other counts would be 0.
    EXPECT_GT(green, 5000);
    EXPECT_EQ(greenFar, 0);
    EXPECT_EQ(notGradient, 0);
    EXPECT_EQ(CGfxRig::At(pixels, 1000, 700), ExpectedGradient(1000, 700));

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    // Runs until the kernel has worked off the quit. The demo object still exists afterwards, but
    // must have let go of its scene and backdrop before Shutdown().
    while (Pass()) {
    }
    EXPECT_EQ(Demo()->GetRotationScene(), nullptr);
    EXPECT_EQ(Demo()->GetBackdrop(), nullptr);
    application.Shutdown();

    // The screen surface's one complaint about the gradient is all.
    std::vector<std::string> complaints;
    // Read after Shutdown(), so complaints from the taking down count too. The file lies in the
    // temporary folder and holds this run alone.
    std::ifstream in("log.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("<!> ", 0) == 0 || line.rfind("(!) ", 0) == 0 || line.find("[ERROR]") != std::string::npos ||
            line.find("[WARNING]") != std::string::npos)
            complaints.push_back(line);
    EXPECT_EQ(complaints, std::vector<std::string>{"<!> CPixelScreenD3D::PutPixel() : not implemented!"});
}

// The text scene (never created by the task's Start) as its set-up leaves it: the text in a
// GUI element, which the mouse drags as the event task's input would.
TEST(GfxDemoTextScene, TheTextInItsCloneOfTheDemoFontDraggedWithTheMouse)
{
    testsupport::CTempHome home;
    std::filesystem::create_directories("data/temp");
    for (const char* file : {"data/temp/font_arial.ogf", "data/temp/font_arial.png"})
        std::filesystem::copy_file(std::filesystem::path(PINDLE_GAME_DIR) / file, file);
    gfxengine::CGfxRig rig;
    vosk::CMouse::Delete();
    {
        // The inner block ends the scene before the mouse and the screen layer are deleted, as the
        // text still has that layer as its parent.
        vosk::CTestTaskGfx::CTextScene scene;
        scene.SetUp();
        auto* element = dynamic_cast<vosk::vxgui::CGuiElement*>(scene.sprite);
        ASSERT_NE(element, nullptr);
        auto* text = dynamic_cast<vosk::CTextSprite*>(element->GetInnerSprite());
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->GetFont(), nullptr);
        EXPECT_FALSE(text->IsEmpty());
        EXPECT_EQ(text->GetText(), "Diipa daapa daa");
        EXPECT_EQ(text->GetRect(), vosk::CRect<int>(320, 200, 275, 30));
        EXPECT_EQ(text->GetZ(), 0);
        EXPECT_EQ(text->GetParent(), vosk::CScreenLayer::GetSingleton());

        vosk::CEventBridge* bridge = vosk::CEventBridge::GetSingleton();
        // Called only for its effect: the mouse has to exist before the first bridge event, or it
        // would miss it.
        vosk::CMouse::GetSingleton();
        // The press at (330, 210) lies inside the text's rectangle. The move by (70, 50) with the
        // button held takes its corner from (320, 200) to (390, 250), and the last move comes
        // after the release and must change nothing.
        bridge->MouseMove(330, 210, 0, 0);
        bridge->MouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
        bridge->MouseMove(400, 260, 70, 50);
        bridge->MouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
        bridge->MouseMove(500, 300, 100, 40);
        EXPECT_EQ(text->GetRect(), vosk::CRect<int>(390, 250, 275, 30));
    }
    vosk::CMouse::Delete();
    vosk::CScreenLayer::Delete();
    vosk::CLocalization::Delete();  // writes into the temporary folder
}

TEST(GfxDemoBouncingScene, BallsTurnBackFiftyPixelsBeyondTheWindow)
{
    // Installed before the scene is set up and removed after its block has closed, so the scene
    // never outlives the factory its graphics come from.
    Gfx::SetGfxFactory(new spritetest::CFakeFactory);
    testsupport::CFakeClock clock(0);
    const vosk::CRect<int> savedWindow = vosk::g_WindowRect;
    // With this window the balls' turning points are 250 on the right and -50 at the top, which
    // the numbers below rely on.
    vosk::g_WindowRect = vosk::CRect<int>(0, 0, 200, 100);
    {
        vosk::CTestTaskGfx::CBouncingScene scene;
        scene.SetUp();
        ASSERT_EQ(scene.balls.size(), 50u);
        ASSERT_NE(scene.background, nullptr);
        for (const auto& ball : scene.balls) {
            EXPECT_GE(ball.position.x, 0.0f);
            // 28 is the ball's side, so each ball starts wholly inside the right and bottom edges.
            EXPECT_LT(ball.position.x, 200.0f - 28.0f);
            EXPECT_LT(ball.position.y, 100.0f - 28.0f);
            EXPECT_EQ(std::fmod(ball.velocity.x, 10.0f), 0.0f);
            EXPECT_LE(std::abs(ball.velocity.x), 500.0f);
        }
        // One ball gets a fixed place and speed, so the steps below don't depend on how SetUp()
        // scattered them.
        auto& ball = scene.balls[0];
        ball.position = {215.0f, 10.0f};
        ball.velocity = {100.0f, -100.0f};
        clock.Advance(100);  // a tenth of a second
        scene.Step();
        // 215 + 100 * 0.1 = 225. The ball turns but isn't pulled back to the limit, and its sprite
        // follows within the same step.
        EXPECT_EQ(ball.position.x, 225.0f);
        EXPECT_EQ(ball.velocity.x, -100.0f);  // 225 + 28 passed 250
        EXPECT_EQ(ball.velocity.y, -100.0f);
        EXPECT_EQ(ball.sprite->GetRect().x, 225);
        ball.position = {10.0f, -45.0f};
        clock.Advance(100);
        scene.Step();
        // -45 - 100 * 0.1 = -55, so the upward speed is reversed.
        EXPECT_EQ(ball.velocity.y, 100.0f);  // -55 passed -50
    }
    // The rectangle is global to the process, so later tests would otherwise run with the small
    // window.
    vosk::g_WindowRect = savedWindow;
    Gfx::DeleteGfxFactory();
}

}  // namespace
