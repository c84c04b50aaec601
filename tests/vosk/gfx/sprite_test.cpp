// Sprites on fake CPU surfaces: defaults, placing by the centre, resizing and scaling,
// turning about a pivot, reports to the layer, scroll clipping, image replacement and what
// bad numbers do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sprite_fakes.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using spritetest::CFakePixel;
using spritetest::CSpyLayer;
using spritetest::ETransforms;
using spritetest::Journal;
using vosk::CRect;
using vosk::CSprite;
using Vec = vosk::math::CVector2<float>;

using SpriteTest = spritetest::FakeSurfaceTest;

// Both constants sit at namespace scope because the lambdas in the table of bad numbers must stay
// without captures to convert to plain function pointers. A local variable of the test would have
// to be captured there.
constexpr float n = std::numeric_limits<float>::quiet_NaN();
constexpr float i = std::numeric_limits<float>::infinity();

// Builds a sprite over a fresh fake image of w x h. The constructor takes the image's selection,
// which starts at (0, 0), so the position is set afterwards. The caller deletes the sprite, and
// the image has to go with it or the fixture's count of live fakes fails the test.
CSprite* MakeSprite(int x, int y, int w, int h, ETransforms mode = ETransforms::InPlace)
{
    CSprite* s = new CSprite(new CFakePixel(w, h, 0xff0000ffu, mode, "image"));
    s->SetPosition(x, y);
    return s;
}

// Answers null for a surface that is not a fake, such as the shared null surface. The callers
// dereference the result directly, so it is meant for sprites whose image the test made.
CFakePixel* Fake(vosk::IPixel* p) { return dynamic_cast<CFakePixel*>(p); }

TEST_F(SpriteTest, DefaultsAndTheNullImage)
{
    // Made without an image, so the values checked next are the sprite's own defaults and not
    // taken from a surface.
    CSprite* s = new CSprite;
    EXPECT_EQ(s->GetZ(), 100);
    EXPECT_EQ(s->GetAlpha(), 255);
    EXPECT_EQ(s->GetScaleX(), 1.0f);
    EXPECT_EQ(s->GetScaleY(), 1.0f);
    EXPECT_TRUE(s->GetUseCamera());
    EXPECT_EQ(s->GetRect(), CRect<int>(0, 0, 0, 0));
    EXPECT_FALSE(s->IsEmpty());  // the shared null surface, not none
    EXPECT_EQ(s->GetSurface(), vosk::CPixelNull::GetInstance());
    EXPECT_EQ(s->GetType(), 0);
    EXPECT_EQ(s->GetDrawState(), CSprite::kDrawn);

    CSprite* target = new CSprite(new CFakePixel(64, 64));
    // The fake surfaces write down each blit before they do anything else, so the empty journal
    // shows that drawing stopped before it reached a surface.
    EXPECT_FALSE(s->Draw(target));
    EXPECT_TRUE(Journal().empty());

    s->SetRect(CRect<int>(1, 2, 3, 4));
    // Index 0 and an index far outside the list both answer the current rectangle. Index 1 is the
    // odd one: the test of reports further down gets an empty rectangle there before any
    // background was saved.
    EXPECT_EQ(s->GetDirtyRect(0), CRect<int>(1, 2, 3, 4));
    EXPECT_EQ(s->GetDirtyRect(7), CRect<int>(1, 2, 3, 4));
    EXPECT_EQ(s->GetImage(nullptr), nullptr);
    EXPECT_EQ(s->GetImage(target), target->GetSurface());  // the argument's image
    EXPECT_TRUE(s->GetText().empty());
    EXPECT_EQ(s->GetRotationInfo(), nullptr);
    delete s;
    delete target;
}

TEST_F(SpriteTest, SpritesComeFromTheSpritePoolAndLargerClassesFromTheSystem)
{
    CSprite::Pool* pool = CSprite::GetMemoryPool();
    // The pool is shared by the whole test program, so the checks compare with the count at the
    // start instead of expecting zero.
    const long used = pool->GetUsedCount();
    CSprite* plain = new CSprite;
    vosk::CSpriteLayer* layer = new vosk::CSpriteLayer;
    // Two sprites were made but the count rises by one, because the layer is a larger class and
    // did not come from the pool. Both deletions must then find their way back to the right
    // allocator.
    EXPECT_EQ(pool->GetUsedCount(), used + 1);
    EXPECT_TRUE(pool->IsInBlocks(plain));
    EXPECT_FALSE(pool->IsInBlocks(layer));
    delete plain;
    delete layer;
    EXPECT_EQ(pool->GetUsedCount(), used);
}

TEST_F(SpriteTest, TheImageConstructorTakesTheSelectionAndABackgroundWhenSwitchedOn)
{
    auto* image = new CFakePixel(40, 30);
    // The selection is made before the sprite exists. The constructor copies position and size
    // from it, giving (4, 6, 20, 10) rather than the whole 40 x 30 image.
    image->SetRect(CRect<int>(4, 6, 20, 10));
    CSprite* plain = new CSprite(image);
    EXPECT_EQ(plain->GetRect(), CRect<int>(4, 6, 20, 10));
    EXPECT_EQ(plain->GetBackgroundBuffer(), nullptr);
    EXPECT_FALSE(plain->GetBackgroundUsage());

    vosk::SetSpriteBackgroundUsage(true);
    CSprite* kept = new CSprite(new CFakePixel(12, 8));
    // The switch is global, so it goes off right after the one constructor that needs it and
    // before the first ASSERT. A failing ASSERT leaves the function at once and would otherwise
    // leave the switch on for the tests that follow.
    vosk::SetSpriteBackgroundUsage(false);
    ASSERT_NE(kept->GetBackgroundBuffer(), nullptr);
    EXPECT_TRUE(kept->GetBackgroundUsage());
    EXPECT_EQ(kept->GetBackgroundBuffer()->GetRect(), CRect<int>(0, 0, 12, 8));
    // The fake factory fills a buffer with the colour it is given, so the pixel shows that the
    // sprite asked for the colour key.
    EXPECT_EQ(Fake(kept->GetBackgroundBuffer())->At(3, 3), vosk::kColorKeyMagenta.Get32());
    delete plain;
    delete kept;
}

TEST_F(SpriteTest, CenterPositioning)
{
    // One placement: the point that the centre should go to and the rectangle that must result for
    // a 10 x 10 sprite starting at (0, 0).
    struct Case
    {
        const char* what;
        bool withCenter;
        Vec point;
        CRect<int> expected;
    };
    // Without a rotation centre the corner is the point minus half the size minus a half, cut to
    // an integer: 100 - 5 - 0.5 = 94.5 gives 94. With the centre (5, 5) it is 100 - 5 = 95. In the
    // last row -8.5 gives -8 and -2.6 gives -2, where rounding down would give -9 and -3.
    const Case cases[] = {
        {"the middle, rounded by half a pixel", false, Vec(100, 100), CRect<int>(94, 94, 10, 10)},
        {"the rotation centre", true, Vec(100, 100), CRect<int>(95, 95, 10, 10)},
        {"negative points truncate toward zero", false, Vec(-3, 2.9f), CRect<int>(-8, -2, 10, 10)},
    };
    for (const Case& c : cases) {
        CSprite* s = MakeSprite(0, 0, 10, 10);
        if (c.withCenter)
            s->SetRotationCenter(5, 5);
        s->SetCenterPosition(c.point);
        EXPECT_EQ(s->GetRect(), c.expected) << c.what;
        delete s;
    }

    // The int form, the aliases, and the anchor moving along.
    CSprite* s = MakeSprite(0, 0, 10, 10);
    s->MoveCenterTo(100, 100);
    EXPECT_EQ(s->GetRect(), CRect<int>(94, 94, 10, 10));
    // The centre point is given relative to the sprite's corner, while the anchor holds that
    // corner's place, here 94 from the move before it.
    s->SetCenterPoint(5.0f, 5.0f);
    EXPECT_EQ(s->GetCenterPoint()->anchorX, 94.0f);
    // Now that a centre point exists it is used instead of the rounded middle: 200 - 5 = 195 and
    // 100 - 5 = 95. The anchor must follow, because anchor plus centre gives the absolute point
    // (200, 100) checked below.
    s->SetCenterPosition(200, 100);
    EXPECT_EQ(s->GetRect(), CRect<int>(195, 95, 10, 10));
    EXPECT_EQ(s->GetCenterPoint()->anchorX, 195.0f);
    EXPECT_EQ(s->GetCenterPoint()->anchorY, 95.0f);
    EXPECT_EQ(s->GetAbsoluteCenterPoint(), Vec(200, 100));
    delete s;
}

TEST_F(SpriteTest, ResizingAnImageThatScalesItselfKeepsItsSizeAndSetsTheScale)
{
    CSprite* s = MakeSprite(0, 0, 32, 32);
    CFakePixel* image = Fake(s->GetSurface());
    // The fake answers itself and only keeps a scale, so the sprite's rectangle stays 32 x 32 and
    // the new size shows as the factor 64 / 32 = 2. The surface pointer must not change, and the
    // image must not be freed as if it had been replaced.
    s->Resize(64, 64);
    EXPECT_EQ(s->GetRect(), CRect<int>(0, 0, 32, 32));
    EXPECT_EQ(s->GetScaleX(), 2.0f);
    EXPECT_EQ(s->GetScaleY(), 2.0f);
    EXPECT_EQ(image->scaleX, 2.0f);
    EXPECT_EQ(s->GetSurface(), image);
    s->SetSize(64, 64);  // the rect is still 32 x 32, so it runs again
    EXPECT_EQ(image->resizes, 2);
    s->Resize(32, 32);  // the rect's size but shown at twice it: back to the plain size
    EXPECT_EQ(image->resizes, 3);
    EXPECT_EQ(s->GetScaleX(), 1.0f);
    EXPECT_EQ(image->scaleX, 1.0f);
    // The call is skipped only when the size matches and the scale is already 1. The step before
    // it had the matching size but scale 2, and therefore had to reach the image.
    s->SetScale(1.0f, 1.0f);  // unscaled at the rect's size: nothing
    EXPECT_EQ(image->resizes, 3);
    delete s;
}

TEST_F(SpriteTest, ResizingAnImageThatCopiesTakesTheCopyAndFreesTheOldOne)
{
    CSprite* s = MakeSprite(0, 0, 32, 32, ETransforms::Copies);
    vosk::IPixel* base = s->GetSurface();
    // In this mode the image answers a new surface of 64 x 48. The sprite takes its size from that
    // surface, so its own scale stays 1.
    s->Resize(64, 48);
    vosk::IPixel* first = s->GetSurface();
    EXPECT_NE(first, base);
    EXPECT_EQ(s->GetRect(), CRect<int>(0, 0, 64, 48));
    EXPECT_EQ(s->GetScaleX(), 1.0f);
    // The second resize frees the first copy and nothing else. The base image stays, since it is
    // the source for later transforms; freeing it here would leave the sprite holding a deleted
    // surface.
    s->Resize(16, 16);
    EXPECT_EQ(factory->freed, std::vector<const vosk::IPixel*>{first});
    EXPECT_EQ(s->GetBaseImage(), base);
    // Scaling works from the whole size and keeps the centre.
    s->SetRect(CRect<int>(100, 100, 16, 16));
    const Vec centre = s->GetAbsoluteCenterPoint();
    // The factors apply to the present 16 x 16 image and not to the 32 x 32 base: 16 * 2 = 32 and
    // 16 * 0.5 = 8.
    s->SetScale(2.0f, 0.5f);
    EXPECT_EQ(s->GetRect().w, 32);
    EXPECT_EQ(s->GetRect().h, 8);
    // The corner is kept in whole pixels, so the centre may shift by up to one pixel when the size
    // changes.
    EXPECT_NEAR(s->GetAbsoluteCenterPoint().x, centre.x, 1.0f);
    EXPECT_NEAR(s->GetAbsoluteCenterPoint().y, centre.y, 1.0f);
    delete s;
}

TEST_F(SpriteTest, TurningAboutThePivotKeepsThePivotAndMovesTheMiddleAroundIt)
{
    // The middle lies at (100 + 20, 50 + 10) = (120, 60). The pivot, given from the corner, lies
    // at (110, 55).
    CSprite* s = MakeSprite(100, 50, 40, 20);
    CFakePixel* image = Fake(s->GetSurface());
    s->SetRotationCenter(10, 5);
    const Vec pivot(110, 55);
    Vec middle(120, 60);
    float previous = s->GetAngleInRadians();
    // The expected middle is turned step by step by the difference to the angle before, so going
    // from 3.0 to -2.0 turns it by -5.0. An error that adds up over several turns would show in
    // the later rounds.
    for (float r : {0.5f, 1.25f, 3.0f, -2.0f}) {
        s->SetAngleInRadians(r);
        middle.RotateAround(pivot, double(r - previous));
        previous = r;
        EXPECT_NEAR(s->GetAbsoluteCenterPoint().x, pivot.x, 0.01f) << r;
        EXPECT_NEAR(s->GetAbsoluteCenterPoint().y, pivot.y, 0.01f) << r;
        // Adding half of 40 and half of 20 to the corner gives the sprite's middle. The corner is
        // whole, so it may be off by half a pixel, and 0.51 leaves a little room for float error.
        EXPECT_NEAR(float(s->GetX()) + 20.0f, middle.x, 0.51f) << r;
        EXPECT_NEAR(float(s->GetY()) + 10.0f, middle.y, 0.51f) << r;
        EXPECT_FLOAT_EQ(s->GetAngleInRadians(), r);
        // The surface gets degrees in the opposite direction, counted from 360 and not wrapped:
        // 0.5 gives about 331.35, and -2.0 gives about 474.59.
        EXPECT_FLOAT_EQ(image->rotation, 360.0f - r * 57.29578f);
    }
    const int rotations = image->rotations;
    s->SetRotation(-2.0f);  // the same angle: nothing rendered
    // A difference of 0.00005 counts as the same angle, so tiny changes don't cost a new
    // rendering.
    s->SetCenterRotation(-2.00005f);
    EXPECT_EQ(image->rotations, rotations);
    delete s;

    // Without a pivot the middle is used; SetAngle(0) on an unrotated sprite does nothing.
    CSprite* plain = MakeSprite(0, 0, 10, 10);
    plain->SetAngle(0);
    EXPECT_EQ(Fake(plain->GetSurface())->rotations, 0);
    // Turning about the middle (5, 5) moves nothing, so the rectangle stays as it was while the
    // rotation record comes into being.
    plain->SetCenterRotation(1.0f);
    ASSERT_NE(plain->GetRotationInfo(), nullptr);
    EXPECT_EQ(plain->GetAbsoluteCenterPoint(), Vec(5, 5));
    EXPECT_EQ(plain->GetRect(), CRect<int>(0, 0, 10, 10));
    delete plain;
}

TEST_F(SpriteTest, AChangeReportsOnceUntilTheNextRedraw)
{
    CSpyLayer* layer = new CSpyLayer;
    CSprite* target = new CSprite(new CFakePixel(200, 200));
    layer->SetTarget(target);
    CSprite* s = MakeSprite(10, 10, 8, 8);
    // Attaching alone leaves the sprite in the erased state and adds no entry to the layer's
    // reports, so the checks below start from an empty list.
    s->SetParent(layer);
    EXPECT_EQ(s->GetDrawState(), CSprite::kErased);

    s->SetPosition(10, 10);
    s->SetRect(s->GetRect());
    s->SetZ(100);
    s->SetAlpha(255);
    s->Resize(8, 8);
    EXPECT_TRUE(layer->reports.empty()) << "unchanged values report nothing";

    // Three real changes give one report. The first marks the sprite as changed, and until the
    // redraw the later ones find it marked already.
    s->SetPosition(20, 10);
    s->SetAlpha(100);
    s->SetScrollRect(CRect<int>(0, 0, 100, 100));
    EXPECT_EQ(layer->reports.size(), 1u);
    EXPECT_EQ(s->GetDirtyRectCount(), 2);  // moved since the last background save
    // The second dirty rectangle is the place where the background was last saved. None has been
    // saved yet, so it is empty.
    EXPECT_EQ(s->GetDirtyRect(1), CRect<int>(0, 0, 0, 0));

    // The redraw clears the dirty rectangles and arms the report again, which is why the move
    // after it is counted as the second one.
    EXPECT_TRUE(s->Redraw(target));
    EXPECT_EQ(s->GetDirtyRectCount(), 0);
    s->SetX(30);
    EXPECT_EQ(layer->reports.size(), 2u);
    // The sprite refers to the layer as its parent, and the layer to its target. Deleting in this
    // order removes each one before what it points at.
    delete s;
    delete layer;
    delete target;
}

TEST_F(SpriteTest, ScrollRectClipsTheDrawnPart)
{
    // The source is counted from the sprite's own corner, the destination from the target's. A cut
    // at the left or top has to move both of them, or the picture would slide instead of being
    // clipped.
    struct Case
    {
        const char* what;
        CRect<int> sprite;
        CRect<int> source;
        CRect<int> destination;
    };
    // Scroll rect (20, 20, 30, 30).
    const Case cases[] = {
        {"inside", CRect<int>(25, 25, 10, 10), CRect<int>(0, 0, 10, 10), CRect<int>(25, 25, 10, 10)},
        {"cut at the left and top: both rectangles lose the cut", CRect<int>(15, 18, 10, 10),
         CRect<int>(5, 2, 5, 8), CRect<int>(20, 20, 5, 8)},
        {"cut at the right and bottom", CRect<int>(45, 47, 10, 10), CRect<int>(0, 0, 5, 3), CRect<int>(45, 47, 5, 3)},
        {"outside", CRect<int>(60, 60, 10, 10), CRect<int>(0, 0, 0, 0), CRect<int>(60, 60, 0, 0)},
        {"touching the left edge only", CRect<int>(10, 25, 10, 10), CRect<int>(0, 0, 0, 0), CRect<int>(10, 25, 0, 0)},
    };
    CSprite* target = new CSprite(new CFakePixel(100, 100));
    for (const Case& c : cases) {
        CSprite* s = MakeSprite(0, 0, 10, 10);
        s->SetRect(c.sprite);
        s->SetScrollRect(CRect<int>(20, 20, 30, 30));
        // Each case starts with an empty journal, so entry 0 is the blit of this case and not of
        // the one before.
        Journal().clear();
        s->Draw(target);
        // A sprite that is clipped away entirely still makes one blit, with an empty size. The
        // scroll rect covers 20 up to but not including 50, so a sprite from 10 to 20 counts as
        // outside although the edges touch.
        ASSERT_EQ(Journal().size(), 1u) << c.what;
        EXPECT_EQ(Journal()[0].source, c.source) << c.what;
        EXPECT_EQ(Journal()[0].destination, c.destination) << c.what;
        delete s;
    }

    // A part: the area cut to the sprite, then to the scroll rect.
    CSprite* s = MakeSprite(30, 30, 20, 20);
    s->SetScrollRect(CRect<int>(20, 20, 25, 25));
    Journal().clear();
    // Sprite and area share x 35 to 50 and y 30 to 35. The scroll rect ends at 45, which leaves 10
    // x 5 at (35, 30), or (5, 0) counted from the sprite's corner.
    s->DrawPart(target, CRect<int>(35, 25, 100, 10));
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].source, CRect<int>(5, 0, 10, 5));
    EXPECT_EQ(Journal()[0].destination, CRect<int>(35, 30, 10, 5));
    delete s;

    // Destinations are relative to the target; with a pivot the blit carries the centre.
    target->SetPosition(5, -4);
    s = MakeSprite(30, 30, 20, 20);
    s->SetRotationCenter(2, 2);
    Journal().clear();
    // The target stands at (5, -4), so the destination is 30 - 5 = 25 and 30 + 4 = 34.
    s->Draw(target);
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].destination, CRect<int>(25, 34, 20, 20));
    EXPECT_TRUE(Journal()[0].withCenter);
    delete s;
    delete target;
}

TEST_F(SpriteTest, ReplacingTheImage)
{
    CSprite* s = MakeSprite(0, 0, 16, 16, ETransforms::Copies);
    vosk::IPixel* base = s->GetSurface();
    // In the copying mode a new alpha gives a second surface beside the base image. The sprite
    // then holds both and shows the faded one.
    s->SetAlpha(128);
    vosk::IPixel* faded = s->GetSurface();
    ASSERT_NE(faded, base);
    s->SetImage(base);  // back to the base: only the transformed copy goes
    EXPECT_EQ(s->GetSurface(), base);
    EXPECT_EQ(factory->freed, std::vector<const vosk::IPixel*>{faded});

    s->SetBackgroundUsage(true);
    auto* next = new CFakePixel(24, 12);
    s->SetSurface(next);  // a new image frees the old one and brings its own buffer
    EXPECT_EQ(factory->freed.back(), base);
    EXPECT_EQ(s->GetRect(), CRect<int>(0, 0, 24, 12));
    ASSERT_NE(s->GetBackgroundBuffer(), nullptr);
    EXPECT_EQ(s->GetBackgroundBuffer()->GetRect(), CRect<int>(0, 0, 24, 12));

    // The use-camera flag and the colour reach the current image.
    s->SetUseCamera(false);
    EXPECT_FALSE(next->useCamera);
    s->SetColorMultipliers({0.5f, 1, 1, 1});
    EXPECT_EQ(s->GetColorMultipliers(), (std::vector<float>{0.5f, 1, 1, 1}));

    // None: empty, nothing drawn, and the image-only operations are harmless.
    s->SetImage(nullptr);
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(s->GetRect(), CRect<int>(0, 0, 0, 0));
    // With no image there is nothing to select from, so the request leaves the image rectangle
    // empty.
    s->SetClipRect(CRect<int>(1, 1, 4, 4));
    EXPECT_EQ(s->GetImageRect(), CRect<int>(0, 0, 0, 0));
    EXPECT_TRUE(s->GetColorMultipliers().empty());
    s->SetUseCamera(true);
    s->SetAlpha(3);
    s->SetAngle(30);
    s->Resize(5, 5);
    s->SetCenterRotation(1);
    // The 3 set above was ignored for want of an image. The 128 from the start of the test has
    // outlived both replacements.
    EXPECT_EQ(s->GetAlpha(), 128);
    EXPECT_FALSE(s->Draw(s));
    delete s;
}

TEST_F(SpriteTest, SelectingAPartOfTheImage)
{
    CSprite* s = MakeSprite(7, 7, 32, 32);
    // The clip rectangle picks a part in image coordinates. The sprite keeps its place at (7, 7)
    // and takes only the size 8 x 16.
    s->SetClipRect(CRect<int>(8, 0, 8, 16));
    EXPECT_EQ(s->GetClipRect(), CRect<int>(8, 0, 8, 16));
    EXPECT_EQ(s->GetRect(), CRect<int>(7, 7, 8, 16));
    delete s;
}

TEST_F(SpriteTest, BadNumbersLeaveTheSpriteAsItWas)
{
    // One bad call, held as a plain function pointer so that the table needs nothing but lambdas
    // without captures.
    struct Case
    {
        const char* what;
        void (*change)(CSprite*);
    };
    // Besides NaN, infinity and negative sizes there are finite numbers too large to convert: 3e9
    // is above the largest int, 2147483647, and so is a width of 10 times 1e12. Converting such a
    // float to int is undefined in C++, so they have to be refused before the cast.
    const Case cases[] = {
        {"NaN centre position", [](CSprite* s) { s->SetCenterPosition(Vec(n, 3)); }},
        {"infinite centre position", [](CSprite* s) { s->SetCenterPosition(Vec(4, i)); }},
        {"centre beyond int", [](CSprite* s) { s->SetCenterPosition(Vec(3e9f, 0)); }},
        {"NaN angle", [](CSprite* s) { s->SetAngle(n); }},
        {"infinite angle", [](CSprite* s) { s->SetAngle(-i); }},
        {"NaN turn", [](CSprite* s) { s->SetCenterRotation(n); }},
        {"NaN pivot", [](CSprite* s) { s->SetRotationCenter(n, 1.0f); }},
        {"negative size", [](CSprite* s) { s->Resize(-5, 10); }},
        {"negative height", [](CSprite* s) { s->Resize(10, -1); }},
        {"NaN scale", [](CSprite* s) { s->Scale(n, 1); }},
        {"negative scale", [](CSprite* s) { s->Scale(-1, 1); }},
        {"scale beyond int", [](CSprite* s) { s->Scale(1e12f, 1); }},
    };
    for (const Case& c : cases) {
        // The odd position (5, 6) makes a reset to zero visible, which a sprite at the origin
        // would hide.
        CSprite* s = MakeSprite(5, 6, 10, 10);
        logtest::CRecordedLog log;
        c.change(s);
        EXPECT_EQ(s->GetRect(), CRect<int>(5, 6, 10, 10)) << c.what;
        EXPECT_EQ(s->GetAngle(), 0.0f) << c.what;
        // The surface's own record is checked as well as the sprite's, because a bad value could
        // be passed on to the image while the sprite's fields stay right.
        EXPECT_EQ(Fake(s->GetSurface())->rotation, 0.0f) << c.what;
        EXPECT_EQ(Fake(s->GetSurface())->resizes, 0) << c.what;
        EXPECT_EQ(s->GetRotationInfo(), nullptr) << c.what;
        EXPECT_TRUE(log.listener.lines.empty()) << c.what;
        delete s;
    }

    // A negative size stored with SetRect draws an empty rectangle.
    CSprite* target = new CSprite(new CFakePixel(50, 50));
    CSprite* s = MakeSprite(0, 0, 10, 10);
    // SetRect keeps the negative size as given. It is the drawing that turns it into zero, so the
    // surface gets one blit of an empty rectangle at (3, 3).
    s->SetRect(CRect<int>(3, 3, -10, -4));
    Journal().clear();
    s->Draw(target);
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].destination, CRect<int>(3, 3, 0, 0));
    // A zero size is passed on: an image that scales itself then draws nothing.
    s->SetRect(CRect<int>(3, 3, 10, 10));
    // Zero is accepted where negative sizes are refused, and the image gets the factor 0 / 10 = 0.
    s->Resize(0, 0);
    EXPECT_EQ(Fake(s->GetSurface())->scaleX, 0.0f);
    delete s;
    delete target;
}

}  // namespace
