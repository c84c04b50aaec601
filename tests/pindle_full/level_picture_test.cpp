// The picture of a whole level on the software device: what the level drawing holds (the
// two invisible corner dots of an empty level, the ball's picture on each ball, the star's on
// each star), the pictures painted from it into snapshot and level PNG files, and the drag
// handle of a star with its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cdraggables.h"
#include "pindle_full/collectable.h"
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
typedef pindle::IDraggableInterface::Vec2f IDraggableVec;
namespace png = platform::png;

// The fixture gives each test its own physics task plus the ball and star files it needs, copied
// in under relative paths. copy_file without options fails when the target already exists, so
// every test has to start in a folder that does not hold these files yet.
class LevelPictureTest : public PaintTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the copies below need its data/gfx folder to exist.
        // The task comes last, so whatever it loads by relative path is already in place.
        PaintTest::SetUp();
        for (const char* file : {"drawing_theball.xml", "the_ball.xml", "the_ball.png", "drawing_thestar.xml",
                                 "collectable.xml", "collectable.png"})
            std::filesystem::copy_file(painttest::GameFolder() / "data/gfx" / file,
                                       std::filesystem::path("data/gfx") / file);
        task.reset(new CPhysicsTask);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of use: the task goes before the camera singleton,
        // and the base class is torn down last.
        task.reset();
        pindle::CCamera::Delete();
        PaintTest::TearDown();
    }

    // Checks the type tag, 2 for a collection, before the downcast, and gives null for an empty
    // pointer or another type. The result does not own the drawing, so callers keep the smart
    // pointer in a local variable for as long as they use it.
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
        // The stroke goes straight into the task's background with an empty sprite handle, so its
        // brush has to be read beforehand.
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
    // Opposite corners of the screen: with these two points even an empty level extends over the
    // full 1024 by 768.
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
    // Starts at byte 3 and steps by 4, so only the alpha of each RGBA pixel is looked at.
    for (size_t i = 3; i < rgba.size(); i += 4)
        visible += rgba[i] != 0;
    EXPECT_EQ(visible, 0);
    // A missing picture or a zero width gives an empty buffer, not a blank image.
    EXPECT_TRUE(pindle::PaintLevelPicture(nullptr, 256, 192).empty());
    EXPECT_TRUE(pindle::PaintLevelPicture(picture.Get(), 0, 192).empty());
}

TEST_F(LevelPictureTest, EveryBallGetsTheBallPictureOnItsSprite)
{
    task->CreateBall(b2Vec2(0.0f, 0.0f));
    task->CreateBall(b2Vec2(5.0f, -3.0f));
    std::vector<vosk::CSprite*> sprites;
    // Bodies without a bridge or without sprites are skipped. Box2D puts new bodies at the head of
    // its list, so the later ball comes first here, and the comparison below relies on the level
    // drawing using the same order.
    for (b2Body* body = task->GetWorld()->GetBodyList(); body; body = body->GetNext())
        if (const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body))
            if (!bridge->GetSprites().empty())
                sprites.push_back(bridge->GetSprites().front().Get());
    ASSERT_EQ(sprites.size(), 2u);

    // The stroke count is taken from the file itself, so the test still holds when the ball is
    // redrawn with more or fewer strokes.
    CPindleDrawingDataCollection ball;
    ASSERT_TRUE(vosk::LoadXmlFile(ball, "data/gfx/drawing_theball.xml", "DrawingData"));
    const size_t strokes = ball.drawings.size();
    ASSERT_GT(strokes, 0u);

    // The strokes of each ball's copy, then the corner dots; the copy's corner on the sprite's.
    vosk::CSmartPtr<CPindleDrawingData> picture = task->GetLevelDrawingData();
    CPindleDrawingDataCollection* level = Collection(picture);
    ASSERT_NE(level, nullptr);
    // With 3 strokes per ball, for example, entries 0 to 2 and 3 to 5 are the two balls and 6 and
    // 7 are the dots, 8 in all.
    ASSERT_EQ(level->drawings.size(), 2 * strokes + 2);
    for (size_t i = 0; i < 2; ++i) {
        // Starts far beyond any screen position, so the first stroke always replaces it; the
        // smallest x and y over all strokes then give the corner of the whole copy.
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

TEST_F(LevelPictureTest, StarsStillShownGetTheStarPicture)
{
    task->AddCollectable(b2Vec2(2.0f, -3.0f));
    task->AddCollectable(b2Vec2(-4.0f, -6.0f));
    // Passing false leaves the collected star in the list, which is why the second star is still
    // at index 1 below.
    task->CollectStar(0, false);
    const vosk::CSprite* shown = task->GetCollectables()[1].sprite.Get();
    ASSERT_NE(shown, nullptr);
    CPindleDrawingDataCollection star;
    ASSERT_TRUE(vosk::LoadXmlFile(star, "data/gfx/drawing_thestar.xml", "DrawingData"));
    ASSERT_GT(star.drawings.size(), 0u);

    vosk::CSmartPtr<CPindleDrawingData> picture = task->GetLevelDrawingData();
    CPindleDrawingDataCollection* level = Collection(picture);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->drawings.size(), star.drawings.size() + 2) << "the collected star has none";
    CPindleDrawingData::Vec2f corner(1e9f, 1e9f);
    for (size_t k = 0; k < star.drawings.size(); ++k) {
        const CPindleDrawingData::Vec2f c = level->drawings[k]->GetTopLeft();
        corner = CPindleDrawingData::Vec2f(std::min(corner.x, c.x), std::min(corner.y, c.y));
    }
    EXPECT_NEAR(corner.x, float(shown->GetX()), 1e-3f);
    EXPECT_NEAR(corner.y, float(shown->GetY()), 1e-3f);
}

TEST_F(LevelPictureTest, AStarHandleLiftsThePictureOnceAndPutsItBack)
{
    task->AddCollectable(b2Vec2(2.0f, -3.0f));
    // The caller owns the returned handle, hence the unique_ptr.
    std::unique_ptr<pindle::IDraggableInterface> handle(task->GetDraggableAt(b2Vec2(2.0f, -3.0f), false));
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->GetType(), pindle::kDraggableCollectable);
    vosk::CSprite* sprite = task->GetCollectables()[0].sprite.Get();
    ASSERT_NE(sprite, nullptr);
    const int depth = sprite->GetDepth();
    // A dragged star is drawn at depth -10, so the depth checks below would prove nothing if it
    // started there.
    ASSERT_NE(depth, -10);

    handle->DragTo(pindle::PhysicsToScreen(b2Vec2(4.0f, -1.0f)));
    // DragTo takes an absolute screen position, MoveBy an offset in pixels. 32 pixels are one
    // physics unit, so x goes from 4 to 5 while y stays at -1.
    handle->MoveBy(IDraggableVec(32.0f, 0.0f));
    EXPECT_EQ(sprite->GetDepth(), -10);
    EXPECT_NEAR(task->GetCollectables()[0].position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(task->GetCollectables()[0].position.y, -1.0f, 1e-4f);
    const vosk::math::CVector2<int> pixel = pindle::CCamera::GetSingleton()->PhysicsToPixels(b2Vec2(5.0f, -1.0f));
    // GetX is the left edge, so half the width is added to reach the centre; the tolerance of 1
    // absorbs integer rounding.
    EXPECT_NEAR(sprite->GetX() + sprite->GetRect().w / 2, pixel.x, 1);
    handle->EndDrag();
    // Two drag calls came before, so this also shows that the second one did not overwrite the
    // saved depth with -10.
    EXPECT_EQ(sprite->GetDepth(), depth) << "the depth before the first drag";

    pindle::CDraggableCollectable fresh(&task->GetImpl()->collectables, 0);
    fresh.EndDrag();
    EXPECT_EQ(sprite->GetDepth(), -1) << "never dragged: the initial saved depth";

    // The star leaves the list: the handle logs on every use and does nothing.
    task->CollectStar(0, true);
    // Earlier messages are dropped so that the list compared below holds only what the stale
    // handle logs.
    log.listener.lines.clear();
    EXPECT_EQ(handle->GetScreenPosition(), IDraggableVec(0.0f, 0.0f));
    handle->DragTo(IDraggableVec(10.0f, 10.0f));
    handle->EndDrag();
    handle->SetHighlight(true);
    // Four calls, but only two error lines: EndDrag and SetHighlight add nothing at this level.
    EXPECT_EQ(Lines(vosk::LOG_ERROR),
              (std::vector<std::string>{"CDraggableCollectable::GetScreenPosition() - myDragPos isn't legal anymore.",
                                        "CDraggableCollectable::DragTo() - myDragPos isn't legal anymore."}));
}

TEST_F(LevelPictureTest, AStarFileImportsANewStarNumberedByItsPlace)
{
    task->AddCollectable(b2Vec2(2.0f, -3.0f));
    pindle::CDraggableCollectable handle(&task->GetImpl()->collectables, 0);
    ASSERT_TRUE(task->ExportDraggable(&handle, "star.xml"));
    // The new star takes the position passed here, not the one it was exported from.
    ASSERT_TRUE(task->CreateDraggable("star.xml", b2Vec2(-5.0f, -2.0f)));
    ASSERT_EQ(task->GetCollectables().size(), 2u);
    const pindle::CCollectable& star = task->GetCollectables()[1];
    // The list held one star before, so the new one gets its index, 1, as its id.
    EXPECT_EQ(star.id, 1);
    EXPECT_FALSE(star.collected);
    EXPECT_NEAR(star.position.x, -5.0f, 1e-4f);
    EXPECT_NEAR(star.position.y, -2.0f, 1e-4f);
    EXPECT_NE(star.sprite.Get(), nullptr) << "its picture read from the file";
    std::unique_ptr<pindle::IDraggableInterface> found(task->GetDraggableAt(b2Vec2(-5.0f, -2.0f), false));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetType(), pindle::kDraggableCollectable);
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
    // A plain snapshot carries no text, unlike the level file below, which stores the level's XML.
    EXPECT_TRUE(shot.texts.empty());
    // The painted sprite starts a brush radius before (0, 0), so the stroke lands within a
    // few pixels of its place; rows far from it stay clear.
    const auto painted = [](const png::SImage& image, int x0, int x1, int y0, int y1) {
        // Counts the pixels with any alpha in a box whose x1 and y1 are exclusive. There is no
        // bounds check, so the box must lie inside the image.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
                n += p[3] > 0;
            }
        return n;
    };
    // The box is inset 20 pixels from each end of the stroke, which runs from x 100 to 300 at y
    // 200, so a shift of a few pixels does not matter.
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
    // The text has to come back byte for byte, including the final line break.
    EXPECT_EQ(pindle::ReadLevelPngXml("l1.png"), text);

    // A width below one pixel is refused before any file is left on disk.
    EXPECT_FALSE(pindle::SaveLevelSnapshotPng(*task, "bad.png", 0.5f, 768.0f));
    EXPECT_FALSE(std::filesystem::exists("bad.png"));
}

}  // namespace
