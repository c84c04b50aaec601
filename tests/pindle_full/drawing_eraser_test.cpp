// The drawing eraser on the software device: which moves enter its path and clear pixels of
// the sprites it touches, the erase of its target drawing at the end of a stroke (also at
// another scale), and the segment-against-sprite test it uses.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "paint_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cdrawingeraser.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "vosk/gfx/sprite.h"

namespace {

using namespace painttest;
using pindle::CDrawingEraser;
using pindle::CPindleDrawingData;
using pindle::CSpriteHandle;

// Gives the eraser tests a painted sprite to work on. An eraser clears pixels of its touched
// sprites as points are added, and changes the stamps of its target drawing only in Apply, so the
// tests check the two effects separately: pixels by comparing copies taken before and after a
// move, stamps by looking at UncompressedPoints.
class DrawingEraserTest : public PaintTest
{
protected:
    // A painted band along y = 110 from x 100 to 200 (radius 9 brush).
    CSpriteHandle PaintedBand()
    {
        // The stroke ends with this function; the tests go on with the sprite handle alone.
        CPindleDrawingData stroke({{100, 110}, {200, 110}}, 200, 40, 10, 255, Vec2i(150, 110));
        return pindle::CreateDrawing(&stroke, 0, 1.0f);
    }
};

TEST_F(DrawingEraserTest, MovesUnderTwoPixelsAreIgnoredAndLongerOnesEraseTheTouchedSprite)
{
    CSpriteHandle band = PaintedBand();
    ASSERT_FALSE(band.IsNull());
    CSpriteHandle elsewhere = PaintedBand();
    // Same picture, moved far from the path, so that being in the touched list is not enough to be
    // erased.
    elsewhere->SetPosition(600, 500);
    CDrawingEraser eraser;
    EXPECT_EQ(eraser.GetRadius(), 5.0f);
    EXPECT_EQ(eraser.GetScale(), 1.0f);
    // The empty handle in the middle checks that the eraser passes over it and still handles the
    // others.
    eraser.SetTouchedSprites({band, CSpriteHandle(), elsewhere});

    const int full = CountPainted(PixelsOf(band.Get()));
    ASSERT_GT(full, 0);
    const vosk::CPixelArray untouched = PixelsOf(elsewhere.Get());

    eraser.AddPoint(Vec2f(150.0f, 110.0f));
    EXPECT_EQ(eraser.GetPath().size(), 1u) << "the first point always enters";
    // Copied after the first point, because that point may already clear pixels; the later moves
    // are compared with this state, not with the full band.
    const vosk::CPixelArray first = PixelsOf(band.Get());
    EXPECT_LE(CountPainted(first), full);

    eraser.AddPoint(Vec2f(151.0f, 110.0f));
    EXPECT_EQ(eraser.GetPath().size(), 1u);
    EXPECT_EQ(CountDifferent(first, PixelsOf(band.Get())), 0) << "1 pixel away: nothing";

    // Measured from the last point that entered, x 150, because the ignored 151 never joined the
    // path.
    eraser.AddPoint(Vec2f(153.0f, 110.0f));
    EXPECT_EQ(eraser.GetPath().size(), 2u);
    EXPECT_LT(CountPainted(PixelsOf(band.Get())), CountPainted(first)) << "3 pixels away: erased";
    EXPECT_EQ(CountDifferent(untouched, PixelsOf(elsewhere.Get())), 0) << "a sprite the path misses stays";
    // Everything cleared lies near the path.
    const vosk::CPixelArray now = PixelsOf(band.Get());
    const vosk::CRect<int> rect = band->GetRect();
    for (int y = 0; y < now.GetHeight(); ++y)
        for (int x = 0; x < now.GetWidth(); ++x) {
            // Counts only pixels that went from painted to fully clear. Adding the sprite's corner
            // turns its own pixel coordinates into the screen coordinates of the path.
            if (first.Get(x, y).a > 0 && now.Get(x, y).a == 0) {
                EXPECT_LE(DistanceToPolyline(Vec2f(float(x + rect.x), float(y + rect.y)), {{150, 110}, {153, 110}}),
                          16.0f);
            }
        }
}

TEST_F(DrawingEraserTest, ApplyErasesTheTargetAlongThePathAtItsScaleAndForgetsIt)
{
    const Points line = {{100, 100}, {160, 100}, {220, 100}};
    // Neighbouring points are 10 pixels or more apart, so every one enters the eraser's path and
    // it equals the list given to EraseAlongPath below.
    const Points path = {{160, 80}, {160, 90}, {161, 100}, {160, 130}};

    // At scale 1: the erase along the path every 2 pixels with the eraser's radius.
    CPindleDrawingData target(line, 0, 0, 0, 255, Vec2i(0, 0));
    target.brushFile = "data/gfx/plain_brush.xml";
    // Copied before any erasing, as a reference that is erased directly, without the eraser
    // object.
    CPindleDrawingData expected(target);
    pindle::EraseAlongPath(&expected, path, 5.0f, 2.0f);
    // Guards the comparison below, which two empty stamp lists would also pass.
    ASSERT_FALSE(expected.UncompressedPoints.empty());

    CDrawingEraser eraser;
    eraser.Apply();  // nothing to do
    eraser.SetTarget(&target);
    eraser.Apply();  // no path yet: the target stays
    EXPECT_EQ(eraser.GetTarget(), &target);
    for (const Vec2f& p : path)
        eraser.AddPoint(p);
    // Uses up the stroke: the target is erased, then both target and path are forgotten, so a
    // further stroke needs SetTarget again.
    eraser.Apply();
    EXPECT_EQ(target.UncompressedPoints, expected.UncompressedPoints);
    EXPECT_EQ(eraser.GetTarget(), nullptr);
    EXPECT_TRUE(eraser.GetPath().empty());

    // At scale 2 the target is erased at twice its size and ends at its former size.
    CPindleDrawingData scaled(line, 0, 0, 0, 255, Vec2i(0, 0));
    scaled.brushFile = "data/gfx/plain_brush.xml";
    eraser.SetScale(2.0f);
    eraser.SetTarget(&scaled);
    for (const Vec2f& p : path)
        eraser.AddPoint(p);
    eraser.Apply();
    // Sizing up and down again may leave small float errors, hence the tolerance, but no point of
    // the line may be lost or added.
    ASSERT_EQ(scaled.Points.size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(scaled.Points[i].x, line[i].x, 1e-3f);
        EXPECT_NEAR(scaled.Points[i].y, line[i].y, 1e-3f);
    }
    EXPECT_FALSE(scaled.UncompressedPoints.empty());
    EXPECT_NE(scaled.UncompressedPoints.size(), expected.UncompressedPoints.size())
        << "erased at another size: the path maps elsewhere on the drawing";

    // Fills both the sprite list and the target again, since Apply dropped the target, so that
    // ClearTargets has something of each to remove.
    eraser.SetTouchedSprites({PaintedBand()});
    eraser.SetTarget(&scaled);
    eraser.ClearTargets();
    EXPECT_TRUE(eraser.GetTouchedSprites().empty());
    EXPECT_EQ(eraser.GetTarget(), nullptr);
}

// Stamps of the drawing within the distance of the point.
int StampsNear(const CPindleDrawingData& drawing, const Vec2f& point, float distance)
{
    int n = 0;
    // The comparison adds 1 or 0; a stamp at exactly the distance counts.
    for (const Vec2f& p : drawing.UncompressedPoints)
        n += (p - point).Length() <= distance;
    return n;
}

// Follows a whole erase in a level: collect the drawings, move the eraser over them, apply, and
// find the result in the drawings the level itself holds.
TEST_F(DrawingEraserTest, TheLevelsBackgroundAndBodyDrawingsAreErasedWhereThePathCrossesThem)
{
    std::unique_ptr<pindle::CPhysicsTask> task(new pindle::CPhysicsTask);
    const auto stroke = [](float x0, float x1) {
        auto* s = new CPindleDrawingData({{x0, 300}, {x1, 300}}, 200, 40, 10, 255, Vec2i(0, 0));
        s->brushFile = "data/gfx/plain_brush.xml";
        // Loads the brush to match the file name set just above, since assigning brushFile only
        // stores the name.
        pindle::ReadBrushFile(s->brush, s->brushFile);
        return s;
    };
    CPindleDrawingData* background = stroke(100, 300);
    CSpriteHandle backgroundSprite = pindle::CreateDrawing(background, 0, 1.0f);
    task->GetBackground()->AddDrawing(background, backgroundSprite);
    b2Body* body = physicstest::MakeBox(task->GetWorld(), b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f));
    pindle::CPindleGraphicsBridge* bridge = physicstest::Attach(body, "removeable");
    CPindleDrawingData* onBody = stroke(500, 600);
    bridge->AddDrawingData(onBody);

    CDrawingEraser eraser;
    {
        // Lives only in this block and points to the level's own drawings. Its end must not delete
        // them, as they are examined afterwards.
        pindle::CEraserTargets targets;
        pindle::CollectEraserTargets(*task, eraser, targets);
        ASSERT_EQ(eraser.GetTarget(), targets.Get());
        ASSERT_EQ(targets.Get()->drawings.size(), 2u);
        EXPECT_EQ(targets.Get()->drawings[0], background);
        EXPECT_EQ(targets.Get()->drawings[1], onBody);
        // Two drawings but one sprite: only the background drawing was added together with a
        // sprite.
        ASSERT_EQ(eraser.GetTouchedSprites().size(), 1u);
        EXPECT_EQ(eraser.GetTouchedSprites()[0].Get(), backgroundSprite.Get());

        const int painted = CountPainted(PixelsOf(backgroundSprite.Get()));
        // One stroke crosses the background line at (200, 300), runs along y = 320, 20 pixels from
        // both lines, and crosses the body's line at (550, 300). Only these two places should lose
        // stamps.
        for (const Vec2f& p : Points{{200, 280}, {200, 290}, {200, 300}, {200, 310}, {200, 320}, {550, 320},
                                     {550, 310}, {550, 300}, {550, 290}})
            eraser.AddPoint(p);
        EXPECT_LT(CountPainted(PixelsOf(backgroundSprite.Get())), painted);
        eraser.Apply();
        // Empties the sprite list too; Apply has already let go of the target, so the eraser holds
        // no pointer to `targets` when the block ends.
        eraser.ClearTargets();
    }
    // The drawings stay with their owners, erased where the path crossed them.
    ASSERT_FALSE(background->UncompressedPoints.empty());
    // 4 pixels lie within the eraser's radius of 5, so no stamp may remain here, while (120, 300),
    // 80 pixels from the path, must keep its own.
    EXPECT_EQ(StampsNear(*background, Vec2f(200, 300), 4.0f), 0);
    EXPECT_GT(StampsNear(*background, Vec2f(120, 300), 4.0f), 0);
    ASSERT_FALSE(onBody->UncompressedPoints.empty());
    EXPECT_EQ(StampsNear(*onBody, Vec2f(550, 300), 4.0f), 0);
    EXPECT_GT(StampsNear(*onBody, Vec2f(590, 300), 4.0f), 0);
    task.reset();
    pindle::CCamera::Delete();
}

TEST_F(DrawingEraserTest, SegmentsMeetTheSpriteRectangleGrownByTheRadius)
{
    CSpriteHandle band = PaintedBand();
    const vosk::CRect<int> r = band->GetRect();
    struct Case
    {
        Vec2f a, b;
        bool meets;
    };
    const float right = float(r.x + r.w), bottom = float(r.y + r.h);
    const Case cases[] = {
        {{float(r.x) + 5, float(r.y) + 5}, {float(r.x) + 6, float(r.y) + 6}, true},  // inside
        {{float(r.x) - 50, float(r.y) + 5}, {right + 50, float(r.y) + 5}, true},     // across
        {{right + 4, float(r.y)}, {right + 4, bottom}, true},                        // within the radius
        {{right + 6, float(r.y)}, {right + 6, bottom}, false},                       // beyond it
        {{0, 0}, {10, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pindle::LineIntersectsSpriteRect(5.0f, c.a, c.b, band.Get()), c.meets)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    // A null sprite is allowed and meets nothing.
    EXPECT_FALSE(pindle::LineIntersectsSpriteRect(5.0f, Vec2f(0, 0), Vec2f(1, 1), nullptr));

    // A quarter turn of a 100 x 20 rectangle about its centre: 20 x 100.
    const vosk::CRect<int> turned = pindle::GetRotatedBoundingRect(0, 0, 100, 20, 1.5707964f);
    EXPECT_NEAR(turned.x, 40, 1);
    EXPECT_NEAR(turned.y, -40, 1);
    EXPECT_NEAR(turned.w, 20, 1);
    EXPECT_NEAR(turned.h, 100, 1);
}

}  // namespace
