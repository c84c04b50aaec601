// The program's own path in one process: a start-up script loads the task library "d3d",
// starts the graphics task after the game's tasks and switches the sprite device off; the
// kernel runs it on SDL's dummy video driver with sprites on the root, through a device loss
// forced by the device's test hook, until "quit". "log.txt" and the back buffer tell what
// happened; the sprites outlive the task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "support/fake_clock.h"
#include "support/sdl_video.h"
#include "support/temp_home.h"
#include "vosk/gfx/animatedsprite.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/random/random.h"

namespace {

using gfxengine::CGfxRig;

std::vector<std::string> ReadLines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Index of the first line at or after `from` that ends with the text; -1 when none does.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = from; i < int(lines.size()); ++i)
        if (lines[size_t(i)].size() >= text.size() &&
            lines[size_t(i)].compare(lines[size_t(i)].size() - text.size(), text.size(), text) == 0)
            return i;
    return -1;
}

class GfxKernelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video.IsOpen());
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in the private folder
    }
    void TearDown() override
    {
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    // One kernel pass 16 ms after the last.
    bool Pass()
    {
        clock.Advance(16);
        return application.Step();
    }

    vosk::CTaskGfxD3D* Task() const
    {
        return dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
    }

    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        Task()->GetDevice()->ReadBackBuffer(pixels, w, h);
        return pixels;
    }

    testsupport::CTempHome home;  // the working folder
    testsupport::CSdlVideo video;
    testsupport::CFakeClock clock{1000};
    vosk::CApplication application;
};

TEST_F(GfxKernelTest, TheScriptedGraphicsTaskDrawsSurvivesALossAndShutsDownWithSpritesAlive)
{
    testsupport::CTempHome::WriteFile("start.txt",
                                      "taskload(d3d)\n"
                                      "starttask(gfx, Gfx, 900)\n"
                                      "d3d_use_sprite_device = 0\n");
    gfxengine::CImageFolder images;
    const std::string red = images.Png("red.png", 8, 8, [](int, int) { return 0xffff0000u; });
    const std::string blue = images.Png("blue.png", 16, 4, [](int, int) { return 0xff0000ffu; });

    application.Init({"start.txt"});
    ASSERT_NE(Task(), nullptr);
    EXPECT_EQ(Task()->GetPriority(), 900);

    std::vector<vosk::CSprite*> sprites;
    for (const auto& [file, x, y] : {std::make_tuple(red, 100, 100), std::make_tuple(blue, 300, 200),
                                     std::make_tuple(red, 500, 600)}) {
        sprites.push_back(new vosk::CSprite(Gfx::LoadImage(file)));
        sprites.back()->SetPosition(x, y);
        sprites.back()->SetParent(vosk::CScreenLayer::GetSingleton());
    }
    auto showsSprites = [&] {
        const std::vector<uint32_t> pixels = ReadBack();
        return CGfxRig::At(pixels, 103, 103) == 0xffff0000u && CGfxRig::At(pixels, 305, 201) == 0xff0000ffu &&
               CGfxRig::At(pixels, 504, 604) == 0xffff0000u && CGfxRig::At(pixels, 50, 50) == 0xff000000u;
    };
    ASSERT_TRUE(Pass());
    ASSERT_TRUE(Pass());
    EXPECT_TRUE(showsSprites());

    // A loss that lasts several passes, then the device waits for its reset.
    Task()->GetDevice()->SimulateLoss();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Pass());
    Task()->GetDevice()->SimulateRestore();
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(showsSprites());  // reset, not drawn yet
    ASSERT_TRUE(Pass());
    EXPECT_TRUE(showsSprites());

    // Quit with the sprites alive.
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    for (vosk::CSprite* s : sprites) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetParent(), nullptr);
        delete s;
    }
    application.Shutdown();

    const std::vector<std::string> lines = ReadLines("log.txt");
    const int created = Find(lines, "( ) Creating Direct3D device [OK]");
    const int lost = Find(lines, "<!> CTaskGfxD3D::Update() - TestCooperativeLevel() failed");
    const int reset = Find(lines, "( ) Direct3D device reset [OK]");
    const int shutDown = Find(lines, "( ) GfxShutDown complete");
    ASSERT_GE(created, 0);
    EXPECT_GT(lost, created);
    EXPECT_GT(reset, lost);
    EXPECT_GT(shutDown, reset);
    EXPECT_EQ(shutDown, int(lines.size()) - 1) << "the shutdown line ends the log";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("TestCooperativeLevel() failed") != std::string::npos; }),
              1);
    EXPECT_EQ(Find(lines, "CTextureManager unreleased garbage!"), -1);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<!> "), line == lines[size_t(lost)] ? 0u : std::string::npos) << line;
}

// Distance from p to the segment a-b.
float DistanceToSegment(float px, float py, const vosk::math::CVector2<int>& a, const vosk::math::CVector2<int>& b)
{
    const float dx = float(b.x - a.x), dy = float(b.y - a.y);
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((px - float(a.x)) * dx + (py - float(a.y)) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (float(a.x) + t * dx), py - (float(a.y) + t * dy));
}

// The game's brush paints a wave into a buffer sprite; the next frame shows the brush colour
// along the wave (red and blue exchanged: the colour is written to the texel as it packs,
// red in the low byte) and nothing farther than the brush's radius from it.
TEST_F(GfxKernelTest, ABrushStrokeInABufferSpriteShowsInTheNextFrame)
{
    const std::filesystem::path game = std::filesystem::path(PINDLE_GAME_DIR);
    std::filesystem::create_directories("data/gfx");
    for (const char* file : {"pindle_brush.xml", "pindle_brush_round_a.png", "pindle_brush_round_b.png"})
        std::filesystem::copy_file(game / "data/gfx" / file, std::filesystem::path("data/gfx") / file);
    testsupport::CTempHome::WriteFile("start.txt",
                                      "taskload(d3d)\n"
                                      "starttask(gfx, Gfx, 900)\n"
                                      "d3d_use_sprite_device = 0\n");
    application.Init({"start.txt"});
    ASSERT_NE(Task(), nullptr);

    auto* canvas = new vosk::CSprite(Gfx::NewBuffer(400, 200));
    canvas->SetPosition(100, 150);
    canvas->SetParent(vosk::CScreenLayer::GetSingleton());
    std::unique_ptr<vosk::CBrush> brush(vosk::LoadBrush("data/gfx/pindle_brush.xml"));
    ASSERT_EQ(brush->GetImages().size(), 2u);
    brush->SetColor(200, 40, 10, 255);
    ASSERT_TRUE(Pass());

    // The wave, in the sprite's position space.
    std::vector<vosk::math::CVector2<int>> wave;
    for (int k = 0; k < 46; ++k)
        wave.emplace_back(120 + 8 * k, 250 + int(std::lround(60 * std::sin(k * 0.35))));
    vosk::SetRandomSeed(4242);
    std::srand(4242);
    for (size_t i = 0; i + 1 < wave.size(); ++i)
        vosk::DrawBrushLine(wave[i], wave[i + 1], brush.get(), canvas);
    ASSERT_TRUE(Pass());

    const std::vector<uint32_t> pixels = ReadBack();
    auto near = [](uint32_t c, int r, int g, int b) {
        return std::abs(gfxengine::Channel(c, 16) - r) <= 3 && std::abs(gfxengine::Channel(c, 8) - g) <= 3 &&
               std::abs(gfxengine::Channel(c, 0) - b) <= 3;
    };
    for (const auto& p : wave)
        EXPECT_TRUE(near(CGfxRig::At(pixels, p.x, p.y), 10, 40, 200))
            << p.x << ", " << p.y << ": " << std::hex << CGfxRig::At(pixels, p.x, p.y);
    const float reach = float(brush->GetRadius());
    int painted = 0, stray = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            float distance = 1e9f;
            for (size_t i = 0; i + 1 < wave.size() && distance > reach; ++i)
                distance = std::min(distance, DistanceToSegment(float(x), float(y), wave[i], wave[i + 1]));
            const uint32_t c = CGfxRig::At(pixels, x, y);
            if (c != 0xff000000u)
                ++painted;
            if (distance > reach && c != 0xff000000u)
                ++stray;
        }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(painted, 46 * 8 * 6);  // a band along the whole wave

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    delete canvas;
    application.Shutdown();
    for (const std::string& line : ReadLines("log.txt"))
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

TEST_F(GfxKernelTest, TheGraphicsTaskPlaysTheAnimatedTesterToItsLastFrameAndAgain)
{
    std::filesystem::create_directories("data/dev");
    for (const char* name : {"anim_tester.xml", "anim_tester.png"})
        std::filesystem::copy_file(std::string(PINDLE_GAME_DIR) + "/data/dev/" + name, std::string("data/dev/") + name);
    testsupport::CTempHome::WriteFile("start.txt",
                                      "taskload(d3d)\n"
                                      "starttask(gfx, Gfx, 900)\n"
                                      "d3d_use_sprite_device = 0\n");
    application.Init({"start.txt"});
    ASSERT_NE(Task(), nullptr);

    // The factory attaches it at (100, 100) showing its first cell, and it plays.
    auto* sprite = dynamic_cast<vosk::CAnimatedSprite*>(
        vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/dev/anim_tester.xml"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetParent(), vosk::CScreenLayer::GetSingleton());
    EXPECT_EQ(sprite->GetRect(), vosk::CRect<int>(100, 100, 32, 32));
    ASSERT_TRUE(sprite->IsPlaying());

    // Red, green and blue cells of 200 ms each, not looping: after 700 ms the last one stays.
    const uint32_t red = 0xffff0000u, blue = 0xff0000ffu;
    auto shown = [&] { return CGfxRig::At(ReadBack(), 116, 116); };
    ASSERT_TRUE(Pass());
    EXPECT_EQ(shown(), red);
    for (int advanced = 16; advanced < 700; advanced += 16)
        ASSERT_TRUE(Pass());
    EXPECT_EQ(shown(), blue);
    EXPECT_FALSE(sprite->IsPlaying());
    EXPECT_EQ(CGfxRig::At(ReadBack(), 99, 116), 0xff000000u);
    EXPECT_EQ(CGfxRig::At(ReadBack(), 132, 116), 0xff000000u) << "only one 32 px cell is shown";

    // Played again, it starts over with its first cell.
    sprite->PlayAnimation("rgb");
    std::vector<uint32_t> colours;
    for (int i = 0; i < 16 && (colours.empty() || colours.back() == blue); ++i) {
        ASSERT_TRUE(Pass());
        colours.push_back(shown());
    }
    EXPECT_EQ(colours.back(), red);

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    delete sprite;
    application.Shutdown();
}

}  // namespace

// A font and a text sprite alive when the program quits give their images back in the
// graphics task's Stop, as sprites do: nothing is left in the texture manager, nothing is
// freed without a factory later, and the font draws nothing from then on.
TEST_F(GfxKernelTest, FontsAliveAtQuitGiveTheirImagesBackInTheTasksStop)
{
    testsupport::CTempHome::WriteFile("start.txt",
                                      "taskload(d3d)\n"
                                      "starttask(gfx, Gfx, 900)\n"
                                      "d3d_use_sprite_device = 0\n");
    application.Init({"start.txt"});
    ASSERT_NE(Task(), nullptr);
    std::unique_ptr<vosk::CFont> font(new vosk::CFont);
    vosk::CSystemFontLoader(font.get(), "");
    ASSERT_NE(font->GetImage(), nullptr);
    auto* textFont = new vosk::CFont;
    vosk::CSystemFontLoader(textFont, "");
    std::unique_ptr<vosk::CTextSprite> text(new vosk::CTextSprite(textFont, 200, 40));
    text->SetText("Ombrel");
    text->SetParent(vosk::CScreenLayer::GetSingleton());
    ASSERT_TRUE(Pass());

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    EXPECT_EQ(font->GetImage(), nullptr);
    EXPECT_EQ(textFont->GetImage(), nullptr);
    vosk::math::CVector2<int> end;
    font->DrawText(end, nullptr, "Ombrel", 0, 0);  // no image: measures nothing, frees nothing
    font.reset();
    text.reset();
    application.Shutdown();

    for (const std::string& line : ReadLines("log.txt")) {
        EXPECT_EQ(line.find("unreleased garbage"), std::string::npos) << line;
        EXPECT_EQ(line.find("no GFXFactory given"), std::string::npos) << line;
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
    }
}
