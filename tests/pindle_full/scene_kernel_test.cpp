// In one process, on SDL's dummy video driver: the kernel runs the real window (1024 x 768,
// so back-buffer pixels are internal pixels), event and graphics tasks on a fake clock. A
// recorded stroke painted on the stroke canvas shows on the screen; a fade to black covers
// all of it, and once the fader's job has ended the stroke shows again.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/ctitlefader.h"
#include "scene_test_support.h"
#include "platform/gfx/device.h"
#include "support/fake_clock.h"
#include "support/started_tasks.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/xml/xml.h"

namespace {

const std::uint32_t kClear = 0xff000000u;

class SceneKernelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in the private folder
    }
    void TearDown() override
    {
        delete pindle::CBlackFaderUpdator::GetExisting();
        pindle::CMouseCursor::Delete();
        testsupport::EndStartedTasks({"Gfx", "Event", "Window"});
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // One kernel pass 16 ms after the last.
    bool Pass()
    {
        clock.Advance(16);
        return application.Step();
    }
    // Passes until ms have gone by since `from`.
    void RunUntil(std::uint32_t from, std::uint32_t ms)
    {
        while (clock.Now() < from + ms)
            ASSERT_TRUE(Pass());
    }

    vosk::CTaskGfxD3D* Task() const
    {
        return dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
    }

    std::vector<std::uint32_t> ReadBack()
    {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        Task()->GetDevice()->ReadBackBuffer(pixels, w, h);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 768);
        return pixels;
    }
    int Painted()
    {
        int n = 0;
        for (std::uint32_t c : ReadBack())
            n += c != kClear;
        return n;
    }

    testsupport::CFakeClock clock{1000};
    scenetest::CGameFiles files{"data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png",
                                "data/gfx/pindle_brush_round_b.png", "data/gfx/title_fader_00.png",
                                "data/gfx/title_fader_01.png"};
    vosk::CApplication application;
};

TEST_F(SceneKernelTest, AStrokeOnTheCanvasShowsAndAFadeToBlackCoversItUntilItsJobEnds)
{
    testsupport::CTempHome::WriteFile("start.txt", testsupport::kWindowStartLines);
    application.Init({"start.txt"});
    ASSERT_NE(Task(), nullptr);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(Painted(), 0);

    pindle::CMousePath path;
    ASSERT_TRUE(vosk::LoadXmlFile(path, std::string(PINDLE_TEST_DATA_DIR) + "/strokes/box.xml", "MousePath"));
    ASSERT_GT(path.PathPoints.size(), 10u);

    {
        pindle::CStrokeCanvas canvas(false);
        const auto& points = path.PathPoints;
        canvas.BeginStroke(vosk::math::CVector2<int>(int(points[0].x), int(points[0].y)));
        for (const auto& p : points)
            canvas.ContinueStroke(vosk::math::CVector2<int>(int(p.x), int(p.y)));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(Pass());
        const int stroke = Painted();
        EXPECT_GT(stroke, 50);

        const std::uint32_t start = clock.Now();
        pindle::FadeToBlack(1000);
        RunUntil(start, 950);
        EXPECT_EQ(Painted(), 0) << "the black cover hides everything";
        RunUntil(start, 1300);
        EXPECT_EQ(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
        EXPECT_EQ(Painted(), stroke) << "the cover is gone and the stroke shows again";

        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
        while (Pass()) {
        }
    }
    application.Shutdown();
    std::ifstream log("log.txt");
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

}  // namespace
