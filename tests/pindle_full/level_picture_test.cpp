// The picture of a whole level on the software device: what the level drawing holds (the
// two invisible corner dots of an empty level, the ball's picture on each ball), and the
// pictures painted from it into snapshot and level PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/levelpng.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/xml/xml.h"

namespace {

using painttest::PaintTest;
using pindle::CPhysicsTask;
using pindle::CPindleDrawingData;
using pindle::CPindleDrawingDataCollection;
namespace png = platform::png;

class LevelPictureTest : public PaintTest
{
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        for (const char* file : {"drawing_theball.xml", "the_ball.xml", "the_ball.png"})
            std::filesystem::copy_file(painttest::GameFolder() / "data/gfx" / file,
                                       std::filesystem::path("data/gfx") / file);
        task.reset(new CPhysicsTask);
    }
    void TearDown() override
    {
        task.reset();
        pindle::CCamera::Delete();
        PaintTest::TearDown();
    }

    CPindleDrawingDataCollection* Collection(const vosk::CSmartPtr<CPindleDrawingData>& drawing)
    {
        return drawing.Get() && drawing->GetType() == 2 ? static_cast<CPindleDrawingDataCollection*>(drawing.Get())
                                                         : nullptr;
    }

    // A red background stroke along the points.
    void AddBackgroundStroke(const std::vector<CPindleDrawingData::Vec2f>& points)
    {
        auto* stroke = new CPindleDrawingData(points, 230, 20, 20, 255, CPindleDrawingData::Vec2i(0, 0));
        stroke->brushFile = "data/gfx/plain_brush.xml";
        pindle::ReadBrushFile(stroke->brush, stroke->brushFile);
        task->GetImpl()->background.AddDrawing(stroke, pindle::CSpriteHandle());
    }

    std::unique_ptr<CPhysicsTask> task;
};

TEST_F(LevelPictureTest, AnEmptyLevelIsTwoInvisibleDotsSpanningTheScreen)
{
    vosk::CSmartPtr<CPindleDrawingData> picture = task->GetLevelDrawingData();
    CPindleDrawingDataCollection* level = Collection(picture);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->drawings.size(), 2u);
    const CPindleDrawingData::Vec2f corners[2] = {{0.0f, 0.0f}, {1024.0f, 768.0f}};
    for (int i = 0; i < 2; ++i) {
        const CPindleDrawingData* dot = level->drawings[size_t(i)];
        ASSERT_EQ(dot->Points.size(), 1u);
        EXPECT_EQ(dot->Points[0], corners[i]);
        EXPECT_EQ(dot->color.a, 0);
        EXPECT_EQ(dot->brushFile, "data/gfx/eraser_brush.xml");
    }

    // Painted, it covers the screen and shows nothing.
    const std::vector<uint8_t> rgba = pindle::PaintLevelPicture(picture.Get(), 256, 192);
    ASSERT_EQ(rgba.size(), 256u * 192u * 4u);
    int visible = 0;
    for (size_t i = 3; i < rgba.size(); i += 4)
        visible += rgba[i] != 0;
    EXPECT_EQ(visible, 0);
    EXPECT_TRUE(pindle::PaintLevelPicture(nullptr, 256, 192).empty());
    EXPECT_TRUE(pindle::PaintLevelPicture(picture.Get(), 0, 192).empty());
}

TEST_F(LevelPictureTest, EveryBallGetsTheBallPictureOnItsSprite)
{
    task->CreateBall(b2Vec2(0.0f, 0.0f));
    task->CreateBall(b2Vec2(5.0f, -3.0f));
    std::vector<vosk::CSprite*> sprites;
    for (b2Body* body = task->GetWorld()->GetBodyList(); body; body = body->GetNext())
        if (const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body))
            if (!bridge->GetSprites().empty())
                sprites.push_back(bridge->GetSprites().front().Get());
    ASSERT_EQ(sprites.size(), 2u);

    CPindleDrawingDataCollection ball;
    ASSERT_TRUE(vosk::LoadXmlFile(ball, "data/gfx/drawing_theball.xml", "DrawingData"));
    const size_t strokes = ball.drawings.size();
    ASSERT_GT(strokes, 0u);

    // The strokes of each ball's copy, then the corner dots; the copy's corner on the sprite's.
    vosk::CSmartPtr<CPindleDrawingData> picture = task->GetLevelDrawingData();
    CPindleDrawingDataCollection* level = Collection(picture);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->drawings.size(), 2 * strokes + 2);
    for (size_t i = 0; i < 2; ++i) {
        CPindleDrawingData::Vec2f corner(1e9f, 1e9f);
        for (size_t k = 0; k < strokes; ++k) {
            const CPindleDrawingData::Vec2f c = level->drawings[i * strokes + k]->GetTopLeft();
            corner = CPindleDrawingData::Vec2f(std::min(corner.x, c.x), std::min(corner.y, c.y));
        }
        EXPECT_NEAR(corner.x, float(sprites[i]->GetX()), 1e-3f);
        EXPECT_NEAR(corner.y, float(sprites[i]->GetY()), 1e-3f);
    }
    EXPECT_EQ(level->drawings[2 * strokes]->color.a, 0);
}

TEST_F(LevelPictureTest, SnapshotsAndLevelFilesShowTheLevelWhereItIs)
{
    // A stroke across the upper left quarter of the screen.
    AddBackgroundStroke({{100.0f, 200.0f}, {300.0f, 200.0f}});

    ASSERT_TRUE(pindle::SaveLevelSnapshotPng(*task, "shot.png", 1024.0f, 768.0f, 0.0f, 0.0f));
    png::SImage shot;
    ASSERT_EQ(png::DecodeFile("shot.png", shot), png::kOk);
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    EXPECT_TRUE(shot.texts.empty());
    // The painted sprite starts a brush radius before (0, 0), so the stroke lands within a
    // few pixels of its place; rows far from it stay clear.
    const auto painted = [](const png::SImage& image, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
                n += p[3] > 0;
            }
        return n;
    };
    EXPECT_GT(painted(shot, 120, 280, 185, 225), 100);
    EXPECT_EQ(painted(shot, 0, 1024, 300, 768), 0);
    EXPECT_EQ(painted(shot, 500, 1024, 0, 768), 0);

    const std::string text = "<Level version=\"1.8.0\" >\n</Level>\n";
    ASSERT_TRUE(pindle::SaveLevelPngWithText(*task, "l1.png", text));
    png::SImage level;
    ASSERT_EQ(png::DecodeFile("l1.png", level), png::kOk);
    ASSERT_EQ(level.width, 256);
    ASSERT_EQ(level.height, 192);
    // Half size, then sampled into a quarter of the screen's size: a fourth of the place.
    EXPECT_GT(painted(level, 30, 70, 40, 70), 10);
    EXPECT_EQ(painted(level, 0, 256, 100, 192), 0);
    EXPECT_EQ(pindle::ReadLevelPngXml("l1.png"), text);

    EXPECT_FALSE(pindle::SaveLevelSnapshotPng(*task, "bad.png", 0.5f, 768.0f));
    EXPECT_FALSE(std::filesystem::exists("bad.png"));
}

}  // namespace
