// The graphics demo's text scene in one process: the kernel runs the real graphics task on
// SDL's dummy video driver (started by a script as the program starts it) while a text
// sprite of 275 x 30 at (320, 200), on the root layer at depth 0, shows "Diipa daapa daa" in
// the demo's font cloned 201 times. The back buffer has the glyphs inside the sprite's
// rectangle and nothing in a 40-pixel band around it, before and after a device reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "support/fake_clock.h"
#include "support/sdl_video.h"
#include "support/temp_home.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/localization/localization.h"

namespace {

using gfxengine::CGfxRig;
using vosk::CRect;

// Pixels that are not black inside the box, or (with `outside`) in the band around it.
int Lit(const std::vector<uint32_t>& pixels, const CRect<int>& box, int band, bool outside)
{
    int lit = 0;
    for (int y = box.y - band; y < box.y + box.h + band; ++y)
        for (int x = box.x - band; x < box.x + box.w + band; ++x)
            if (box.IsPointInside(x, y) != outside && CGfxRig::At(pixels, x, y) != 0xff000000u)
                ++lit;
    return lit;
}

class TextSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video.IsOpen());
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        // The demo's font, as the build writes it into the game's folder.
        std::filesystem::create_directories("data/temp");
        for (const char* file : {"data/temp/font_arial.ogf", "data/temp/font_arial.png"})
            std::filesystem::copy_file(std::filesystem::path(PINDLE_GAME_DIR) / file, file);
    }
    void TearDown() override
    {
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        vosk::CLocalization::Delete();  // writes into the temporary folder
    }

    bool Pass()
    {
        clock.Advance(16);
        return application.Step();
    }
    std::vector<uint32_t> ReadBack()
    {
        auto* task = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        task->GetDevice()->ReadBackBuffer(pixels, w, h);
        return pixels;
    }

    testsupport::CTempHome home;
    testsupport::CSdlVideo video;
    testsupport::CFakeClock clock{1000};
    vosk::CApplication application;
};

TEST_F(TextSceneTest, TheDemoTextIsDrawnInsideItsRectangleOnly)
{
    testsupport::CTempHome::WriteFile("start.txt", "taskload(d3d)\n"
                                                   "starttask(gfx, Gfx, 900)\n"
                                                   "d3d_use_sprite_device = 0\n");
    application.Init({"start.txt"});

    // The text scene's set-up.
    vosk::CFont* font = new vosk::CFont;
    vosk::COgfFontLoader(font, "data/temp/font_arial.ogf");
    for (int i = 0; i < 201; ++i) {
        vosk::CFont* copy = font->Clone();
        delete font;
        font = copy;
    }
    auto* text = new vosk::CTextSprite(font, 275, 30);
    text->SetZ(0);
    text->SetParent(vosk::CScreenLayer::GetSingleton());
    text->SetPosition(320, 200);
    text->SetText("Diipa daapa daa");

    const CRect<int> box(320, 200, 275, 30);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Pass());
        ASSERT_TRUE(Pass());
        const std::vector<uint32_t> pixels = ReadBack();
        EXPECT_GT(Lit(pixels, box, 0, false), 200) << round;
        EXPECT_EQ(Lit(pixels, box, 40, true), 0) << round;
        // The first glyph, "D", stands at the sprite's left edge.
        int leftmost = 1024;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (CGfxRig::At(pixels, x, y) != 0xff000000u)
                    leftmost = std::min(leftmost, x);
        EXPECT_LE(leftmost, box.x + 3) << round;

        // A lost device: the text is drawn again after the reset.
        auto* task = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        task->GetDevice()->SimulateLoss();
        ASSERT_TRUE(Pass());
        task->GetDevice()->SimulateRestore();
        ASSERT_TRUE(Pass());
    }

    delete text;
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    application.Shutdown();
}

}  // namespace
