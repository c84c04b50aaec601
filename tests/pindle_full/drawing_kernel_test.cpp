// A drawing file painted on the program's own path, in one process: a start-up script opens
// the real window at 1024 x 768 (so back-buffer pixels are internal pixels) and starts the
// event and graphics tasks on SDL's dummy driver; the game's star drawing is painted by
// CreateDrawing, centred at (400, 300) through the game camera at rest, and read back from
// the back buffer three frames later. "log.txt" holds no error line.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "pindle_full/ccamera.h"
#include "support/kernel_pass_test.h"
#include "vosk/tasks/console.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using namespace painttest;

class DrawingKernelTest : public testsupport::KernelPassTest
{
protected:
    DrawingKernelTest() : KernelPassTest({"Gfx", "Event", "Window"}) {}
};

TEST_F(DrawingKernelTest, TheStarDrawingIsPaintedAndCentredWhereAsked)
{
    std::filesystem::create_directories("data/gfx");
    for (const char* file : {"drawing_thestar.xml", "pindle_brush.xml", "pindle_brush_round_a.png", "pindle_brush_round_b.png"})
        std::filesystem::copy_file(GameFolder() / "data/gfx" / file, std::filesystem::path("data/gfx") / file);
    Start();
    SDL_Surface* window = SDL_GetVideoSurface();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->w, 1024);
    ASSERT_EQ(window->h, 768);
    ASSERT_TRUE(Pass());
    const std::vector<uint32_t> empty = ReadBack();
    ASSERT_EQ(empty.size(), 1024u * 768u);
    const uint32_t clear = empty[0];

    pindle::CCamera::GetSingleton();  // every picture through the game camera, at rest
    pindle::CPindleDrawingDataCollection star;
    ASSERT_TRUE(vosk::LoadXmlFile(star, "data/gfx/drawing_thestar.xml", "DrawingData"));
    ASSERT_EQ(star.drawings.size(), 1u);
    const Points outline = star.drawings[0]->Points;
    const vosk::CPixelColor colour(star.drawings[0]->color.r, star.drawings[0]->color.g, star.drawings[0]->color.b);
    pindle::CSpriteHandle sprite = pindle::CreateDrawing(&star, 0, 1.0f);
    ASSERT_FALSE(sprite.IsNull());
    sprite->SetCenterPosition(400, 300);
    // The drawing's centre point (32, 32) lands on (400, 300).
    const Vec2f shift(float(400 - 32), float(300 - 32));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(Pass());

    // Back-buffer words are 0xAARRGGBB; the star shows in its own colour.
    const std::vector<uint32_t> pixels = ReadBack();
    auto at = [&](int x, int y) { return pixels[size_t(y) * 1024 + size_t(x)]; };
    auto near = [&](uint32_t c) {
        return std::abs(int((c >> 16) & 0xff) - colour.r) <= 3 && std::abs(int((c >> 8) & 0xff) - colour.g) <= 3 &&
               std::abs(int(c & 0xff) - colour.b) <= 3;
    };
    int painted = 0, stray = 0, inColour = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (at(x, y) == clear)
                continue;
            const bool inBox = x >= 300 && x < 500 && y >= 200 && y < 400;
            painted += inBox;
            const float reach = DistanceToPolyline(Vec2f(float(x), float(y)) - shift, outline);
            stray += !inBox || reach > 9.5f;
            inColour += reach < 2.0f && near(at(x, y));
        }
    EXPECT_GT(painted, 100);
    EXPECT_EQ(stray, 0) << "only along the star's outline";
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(at(x, y), clear) << x << ", " << y;
    // On the outline the star's own colour; its middle stays clear.
    EXPECT_GT(inColour, 100);
    for (const Vec2f& corner : outline)
        EXPECT_TRUE(near(at(int(corner.x + shift.x), int(corner.y + shift.y))))
            << corner.x << ", " << corner.y << ": " << std::hex << at(int(corner.x + shift.x), int(corner.y + shift.y));
    EXPECT_EQ(at(400, 300), clear);

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    sprite.Release();
    pindle::CCamera::Delete();
    application.Shutdown();
    std::ifstream log("log.txt");
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
    EXPECT_GT(lines, 5);
}

}  // namespace
