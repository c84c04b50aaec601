// Level thumbnails on the software device: a pixel store written as a thumbnail PNG (offsets,
// padded rows, no text chunk), the cache file names, a fixture level's three files, the
// thumbnails of the level list, and the manager console's two developer commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlemanagerconsole.h"
#include "pindle_full/levelthumbnails.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/pixel.h"
#include "vosk/utils/xml/xml.h"

namespace {

namespace fs = std::filesystem;
namespace png = platform::png;

// A level with one red background stroke from (100, 100) to (300, 100) in level coordinates.
const char* const kFixtureLevel =
    "<Level version=\"1.8.0\">\n<Background>\n<BackgroundDrawingData>\n<MoveBy x=\"0\" y=\"0\" />\n"
    "<DrawData is_erasable=\"0\" version=\"1.3.1\">\n<Color a=\"255\" b=\"20\" g=\"20\" r=\"230\" />\n"
    "<BrushFile>data/gfx/plain_brush.xml</BrushFile>\n<CenterPoint x=\"200\" y=\"100\" />\n"
    "<Points>\n<DrawData>100,100;300,100;</DrawData>\n</Points>\n</DrawData>\n</BackgroundDrawingData>\n"
    "</Background>\n</Level>\n";

class LevelThumbnailsTest : public painttest::PaintTest
{
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        for (const char* file : {"drawing_theball.xml", "the_ball.xml", "the_ball.png", "drawing_thestar.xml",
                                 "collectable.xml", "collectable.png"})
            fs::copy_file(painttest::GameFolder() / "data/gfx" / file, fs::path("data/gfx") / file);
        fs::create_directories("data/levels");
        fs::create_directories("data/other");
    }
    void TearDown() override
    {
        pindle::CPindleLevelList::Delete();
        pindle::CCamera::Delete();
        PaintTest::TearDown();
    }

    static void WriteLevel(const std::string& path, const std::string& text = kFixtureLevel)
    {
        testsupport::CTempHome::WriteFile(path, text);
    }

    static png::SImage Decode(const std::string& path)
    {
        png::SImage image;
        EXPECT_EQ(png::DecodeFile(path, image), png::kOk) << path;
        return image;
    }

    // Painted pixels of the image within [x0, x1) x [y0, y1).
    static int Painted(const png::SImage& image, int x0, int x1, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1 && y < image.height; ++y)
            for (int x = x0; x < x1 && x < image.width; ++x)
                n += image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] > 0;
        return n;
    }
};

TEST_F(LevelThumbnailsTest, PixelStoreToPngByHand)
{
    // A store of 4 x 2 pixels (pitch 4); pixel i is alpha 0x10 + i, red i, green 0x20 + i,
    // blue 0x40 + i.
    struct SCase
    {
        int width, height, xOffset, yOffset;
        std::vector<int> sources;  // store index of each output pixel; -1 zero
    } cases[] = {
        // Offset (1, 0): the whole store is read; the last row's last pixels come from the
        // store's padding columns, not zeroes.
        {3, 2, 1, 0, {1, 2, 3, 5, 6, 7}},
        {3, 2, 0, 0, {0, 1, 2, 4, 5, 6}},
        // Offset (0, 1): the second row lies past the store.
        {3, 2, 0, 1, {4, 5, 6, -1, -1, -1}},
    };
    for (const SCase& c : cases) {
        vosk::CPixelBuffer store(4, 2);
        ASSERT_NE(store.data, nullptr);
        for (uint32_t i = 0; i < 8; ++i)
            store.data[i] = ((0x10 + i) << 24) | (i << 16) | ((0x20 + i) << 8) | (0x40 + i);
        ASSERT_TRUE(pindle::WritePngFromPixelBuffer(&store, c.xOffset, c.yOffset, c.width, c.height, "store.png"));
        const png::SImage image = Decode("store.png");
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_TRUE(image.texts.empty());
        std::vector<uint8_t> expected;
        for (int i : c.sources) {
            if (i < 0)
                expected.insert(expected.end(), {0, 0, 0, 0});
            else
                expected.insert(expected.end(), {uint8_t(i), uint8_t(0x20 + i), uint8_t(0x40 + i), uint8_t(0x10 + i)});
        }
        EXPECT_EQ(image.rgba, expected) << "offset " << c.xOffset << ", " << c.yOffset;
    }

    // No pixels: a blank picture of the size.
    ASSERT_TRUE(pindle::WritePngFromPixelBuffer(nullptr, 0, 0, 3, 2, "blank.png"));
    const png::SImage blank = Decode("blank.png");
    EXPECT_EQ(blank.width, 3);
    EXPECT_EQ(blank.rgba, std::vector<uint8_t>(3 * 2 * 4, 0));

    logtest::CRecordedLog recorded;
    vosk::CPixelBuffer store(2, 2);
    EXPECT_FALSE(pindle::WritePngFromPixelBuffer(&store, 0, 0, 0, 2, "none.png"));
    EXPECT_FALSE(pindle::WritePngFromPixelBuffer(&store, 0, 0, 2, 2, "missing/folder/x.png"));
    EXPECT_EQ(recorded.listener.lines.size(), 2u) << "one line each";
    EXPECT_FALSE(fs::exists("none.png"));
}

TEST_F(LevelThumbnailsTest, CacheFileNames)
{
    struct SCase
    {
        const char* level;
        const char* dd;
        const char* big;
        const char* small;
    } cases[] = {
        {"data/levels/tutorial_draw_a_box.xml", "cache/tutorial_draw_a_box_dd.xml",
         "cache/tutorial_draw_a_box_big_thumb.png", "cache/tutorial_draw_a_box_small_thumb.png"},
        {"other/Box.Two.xml", "cache/Box.Two_dd.xml", "cache/Box.Two_big_thumb.png", "cache/Box.Two_small_thumb.png"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(pindle::GetThumbnailDrawingDataPath(c.level), c.dd);
        EXPECT_EQ(pindle::GetBigThumbnailPath(c.level), c.big);
        EXPECT_EQ(pindle::GetSmallThumbnailPath(c.level), c.small);
    }
}

TEST_F(LevelThumbnailsTest, AFixtureLevelsThreeFiles)
{
    WriteLevel("data/levels/red_line.xml");
    ASSERT_FALSE(fs::exists("cache"));
    const std::string level = "data/levels/red_line.xml";
    pindle::CreateLevelThumbnail(level, pindle::GetThumbnailDrawingDataPath(level), pindle::GetBigThumbnailPath(level),
                                 pindle::GetSmallThumbnailPath(level));

    // The drawing data in level coordinates.
    vosk::CXmlNode* root = vosk::XmlReadFile("cache/red_line_dd.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "DrawingData");
    vosk::CXmlNode::FreeNode(root);
    pindle::CPindleDrawingDataCollection read;
    ASSERT_TRUE(vosk::LoadXmlFile(read, "cache/red_line_dd.xml", "DrawingData"));
    bool found = false;
    for (const pindle::CPindleDrawingData* stroke : read.drawings)
        if (stroke->Points.size() == 2 && stroke->Points[1] == pindle::CPindleDrawingData::Vec2f(300.0f, 100.0f))
            found = true;
    EXPECT_TRUE(found) << "the stroke keeps its level coordinates";

    const png::SImage big = Decode("cache/red_line_big_thumb.png");
    const png::SImage small = Decode("cache/red_line_small_thumb.png");
    EXPECT_EQ(big.width, 512);
    EXPECT_EQ(big.height, 384);
    EXPECT_EQ(small.width, 256);
    EXPECT_EQ(small.height, 192);
    EXPECT_TRUE(big.texts.empty());
    EXPECT_TRUE(small.texts.empty());
    // The line at y 100 of 768 lies at y 50 of 384 and 25 of 192, from x 50 to 150 and 25 to 75.
    EXPECT_GT(Painted(big, 60, 140, 45, 56), 50);
    EXPECT_EQ(Painted(big, 0, 512, 100, 384), 0);
    EXPECT_GT(Painted(small, 30, 70, 21, 30), 20);
    EXPECT_EQ(Painted(small, 0, 256, 60, 192), 0);
}

TEST_F(LevelThumbnailsTest, TheLevelListsThumbnailsAndTheManagersCommands)
{
    WriteLevel("data/levels/shared.xml");
    WriteLevel("data/other/shared.xml",
               "<Level version=\"1.8.0\">\n<Background>\n<BackgroundDrawingData>\n<MoveBy x=\"0\" y=\"0\" />\n"
               "</BackgroundDrawingData>\n</Background>\n</Level>\n");
    WriteLevel("data/levels/broken.xml", "<Level version=\"1.8.0\"><Background>");
    pindle::CPindleLevelList* list = pindle::CPindleLevelList::GetSingleton();
    for (const char* file : {"data/levels/shared.xml", "data/levels/missing.xml", "data/levels/broken.xml",
                             "data/other/shared.xml"})
        list->AddLevel(file);

    pindle::CPindleManagerConsole console(nullptr);
    EXPECT_TRUE(console.HandleLine("DevCreateThumbnails()")) << "answers the empty string";

    EXPECT_FALSE(fs::exists("cache/missing_dd.xml"));
    EXPECT_FALSE(fs::exists("cache/broken_big_thumb.png"));
    int brokenLines = 0;
    for (const auto& line : log.listener.lines)
        brokenLines += line.first.find("broken.xml") != std::string::npos;
    EXPECT_EQ(brokenLines, 1) << "a broken level: one line";
    // Both "shared" levels write the same three files; the later, empty one wins.
    const png::SImage big = Decode("cache/shared_big_thumb.png");
    EXPECT_EQ(big.width, 512);
    EXPECT_EQ(Painted(big, 40, 160, 40, 60), 0) << "no stroke";

    EXPECT_TRUE(fs::exists("cache/shared_small_thumb.png"));
    EXPECT_TRUE(fs::exists("cache/shared_dd.xml"));
}

}  // namespace
