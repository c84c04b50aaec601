// Strokes into pictures on the software device: brush files, the live stroke canvas and its
// cut-out, drawings painted into sprites (strokes, stamps, collections, bad input) and the
// brushes of drawing data.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/utils/xml/xml.h"

namespace {

using namespace painttest;
using pindle::CPindleDrawingData;
using pindle::CPindleDrawingDataCollection;
using pindle::CSpriteHandle;
using pindle::CStrokeCanvas;
using vosk::CRect;

// Expected colours are written in red, green, blue, alpha order. The brush and the texels hold red
// and blue swapped, so this type and vosk::CPixelColor can't be compared field by field.
typedef vosk::CColor<unsigned char> Color;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The texel shows the colour, within 2 per channel (blending a colour over itself may round
// one down). A texel read as a colour holds blue in its red channel.
bool Near(const vosk::CPixelColor& texel, const Color& expected)
{
    // The channels are widened to int before the subtraction, so a texel darker than expected
    // gives a small negative number and not a wrapped one. Alpha is left out of the comparison; a
    // test that cares about coverage has to look at it separately.
    return std::abs(texel.b - expected.r) <= 2 && std::abs(texel.g - expected.g) <= 2 &&
           std::abs(texel.r - expected.b) <= 2;
}

// Brush files -----------------------------------------------------------------------------

class BrushFileTest : public PaintTest
{
};

// Every case starts from a brush that already holds another file's settings, so a failed read that
// leaves something behind shows up as a wrong repeat, size or image count.
TEST_F(BrushFileTest, SafeNamesAreReadAndEverythingElseLeavesTheDefaultBrushWithOneLine)
{
    // The same file under names that leave the data folder.
    const std::string outside = home.Root() + "/work/data/gfx/plain_brush.xml";
    struct Case
    {
        std::string file;
        // What ReadBrushFile returns. When it is false, the brush must be the default one and
        // exactly one warning must be logged.
        bool read;
        std::size_t images;
    };
    const Case cases[] = {
        {"data/gfx/pindle_brush.xml", true, 2},
        {"data/gfx/plain_brush.xml", true, 1},
        {"data/gfx/no_such_brush.xml", false, 0},
        {outside, false, 0},
        {"data/../data/gfx/plain_brush.xml", false, 0},
        {"./data/gfx/plain_brush.xml", false, 0},
        {"", false, 0},
        {"data/gfx/plain_brush.xml\n(!) forged", false, 0},
    };
    for (const Case& c : cases) {
        log.listener.lines.clear();
        vosk::CBrush brush;
        // This dashed brush has a repeat of 1.5, which differs from the default 0 checked after a
        // failed read. Without this step a read that fails and changes nothing would look the same
        // as one that resets the brush.
        ASSERT_TRUE(pindle::ReadBrushFile(brush, "data/gfx/dashed_brush.xml"));
        // The colour is set after loading and checked after the second read. It has to survive
        // both a successful read and the fall back to the default brush.
        brush.SetColor(1, 2, 3, 4);
        EXPECT_EQ(pindle::ReadBrushFile(c.file, brush), c.read) << c.file;
        EXPECT_EQ(brush.GetImages().size(), c.images) << c.file;
        EXPECT_EQ(brush.GetColor(), vosk::CPixelColor(1, 2, 3, 4)) << c.file;
        if (c.read) {
            EXPECT_EQ(LineCount(), 0) << c.file;
            continue;
        }
        // The default brush, whatever was read before.
        EXPECT_EQ(brush.GetRepeat(), 0.0f) << c.file;
        EXPECT_EQ(brush.GetSize(), Vec2i(20, 20)) << c.file;
        const std::vector<std::string> warnings = Lines(vosk::LOG_WARNING);
        ASSERT_EQ(LineCount(), 1) << c.file;
        ASSERT_EQ(warnings.size(), 1u) << c.file;
        // Position 0 means that the warning starts with this prefix; finding it further on would
        // fail.
        EXPECT_EQ(warnings[0].find("ReadBrushFile() - "), 0u) << warnings[0];
        // The last case carries a line break in its file name. Copied unchanged into the message,
        // it would make one warning look like two log lines.
        EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << "control bytes are not logged";
    }
}

// The stroke canvas ---------------------------------------------------------------------------

class StrokeCanvasTest : public PaintTest
{
};

// The expected rectangles are given as left, top, width and height, in the same coordinates as the
// stroke's points.
TEST_F(StrokeCanvasTest, TheCanvasSitsBeyondTheScreenAndShowsARectangleAroundTheStroke)
{
    CStrokeCanvas canvas(false);
    vosk::CSprite* sprite = canvas.GetCanvasSprite();
    ASSERT_NE(sprite, nullptr);
    // The canvas starts at -50 on both axes, so its right edge is -50 + 1124 = 1074 and its bottom
    // edge is -50 + 868 = 818. The cut rectangles further down end at these two numbers.
    EXPECT_EQ(sprite->GetRect(), CRect<int>(-50, -50, 1124, 868));
    EXPECT_EQ(sprite->GetZ(), 100);
    EXPECT_FALSE(sprite->GetUseCamera());
    EXPECT_EQ(sprite->GetParent(), vosk::CScreenLayer::GetSingleton());
    EXPECT_EQ(canvas.GetBrushFile(), "data/gfx/pindle_brush.xml");
    EXPECT_EQ(canvas.GetBrush().GetImages().size(), 2u);
    EXPECT_EQ(canvas.GetColor(), Color(55, 68, 223, 0));
    // The colour 55, 68, 223 with alpha 0 reaches the brush with red and blue exchanged and with
    // alpha 255, so the alpha of the canvas colour does not make the brush transparent.
    EXPECT_EQ(canvas.GetBrush().GetColor(), vosk::CPixelColor(223, 68, 55, 255)) << "in texel order";
    EXPECT_TRUE(CStrokeCanvas(true).GetCanvasSprite()->GetUseCamera());

    // Where a stroke begins: never beyond x 1074 or y 818.
    struct Case
    {
        Vec2i at;
        CRect<int> visible;
    };
    // The start rectangle reaches 100 px to each side of the point and is cut at the right and
    // bottom edges. For 1050, 800 it starts at 950, 700 and keeps 1074 - 950 = 124 by 818 - 700 =
    // 118. At 974 it just fits, at 975 it loses one column. Left and top are not cut: 10, 10 gives
    // -90, -90, although the canvas starts at -50.
    const Case cases[] = {
        {{500, 400}, {400, 300, 200, 200}},
        {{1050, 800}, {950, 700, 124, 118}},
        {{974, 718}, {874, 618, 200, 200}},
        {{975, 100}, {875, 0, 199, 200}},
        {{10, 10}, {-90, -90, 200, 200}},
    };
    for (const Case& c : cases) {
        canvas.BeginStroke(c.at);
        EXPECT_TRUE(canvas.IsStrokeBegun());
        EXPECT_EQ(sprite->GetScrollRect(), c.visible) << c.at.x << ", " << c.at.y;
        canvas.BeginStroke(Vec2i(300, 300));  // begun already: the rectangle stays
        EXPECT_EQ(sprite->GetScrollRect(), c.visible);
        // This ends the stroke. Without it the next case's BeginStroke would be ignored like the
        // second one above, and the rectangle of this case would still be there.
        canvas.CreateSprite();
    }

    // The rectangle grows by one step on each side the brush (17 px) reaches, whatever the
    // distance.
    canvas.BeginStroke(Vec2i(500, 400));
    // 560 + 17 = 577 stays inside the right edge at 600, so nothing grows.
    canvas.ContinueStroke(Vec2i(560, 400));
    EXPECT_EQ(sprite->GetScrollRect(), CRect<int>(400, 300, 200, 200));
    canvas.ContinueStroke(Vec2i(590, 400));  // 607 reaches 600
    EXPECT_EQ(sprite->GetScrollRect(), CRect<int>(400, 300, 250, 200));
    // The right edge is at 650 and the top at 300 before this call. 917 and 83 lie beyond them, so
    // the right edge moves to 700 and the top to 250. The step is 50 px even though the point
    // itself still lies outside the rectangle.
    canvas.ContinueStroke(Vec2i(900, 100));  // far beyond right and top: one step each
    EXPECT_EQ(sprite->GetScrollRect(), CRect<int>(400, 250, 300, 250));
    canvas.ContinueStroke(Vec2i(416, 480));  // the left edge 400 reaches 399; 497 stays above 500
    EXPECT_EQ(sprite->GetScrollRect(), CRect<int>(350, 250, 350, 250));
}

// The canvas is compared with its own cut-out pixel by pixel, so a shift of a single pixel between
// the two counts as a difference.
TEST_F(StrokeCanvasTest, TheCutOutLandsWhereDrawnAndTheCanvasIsClearedAndHidden)
{
    CStrokeCanvas canvas(true);
    canvas.SetCanvasDepth(58);
    canvas.SetResultDepth(59);
    EXPECT_EQ(canvas.GetCanvasSprite()->GetZ(), 58);
    canvas.SetColor(Color(200, 40, 10, 255));

    // Nothing begun: an empty handle, the canvas hidden.
    EXPECT_TRUE(canvas.CreateSprite().IsNull());
    // A hidden canvas is one whose visible rectangle is a single pixel at the origin. The sprite
    // itself stays in place.
    EXPECT_EQ(canvas.GetCanvasSprite()->GetScrollRect(), CRect<int>(0, 0, 1, 1));

    // Painted rectangle: the brush's half size (9) about the first point, its size (17) about
    // every further one.
    const Points stroke = {{300, 200}, {340, 220}, {360, 260}};
    canvas.BeginStroke(Vec2i(300, 200));
    canvas.ContinueStroke(Vec2i(340, 220));
    canvas.ContinueStroke(Vec2i(360, 260));
    // The picture has to be taken before CreateSprite, which clears the canvas. It covers the
    // whole canvas, not just the visible rectangle, so paint outside the cut-out would be found
    // too.
    const vosk::CPixelArray before = PixelsOf(canvas.GetCanvasSprite());
    ASSERT_EQ(before.GetWidth(), 1124);

    CSpriteHandle cut = canvas.CreateSprite();
    ASSERT_FALSE(cut.IsNull());
    // Left and top come from the first point: 300 - 9 = 291 and 200 - 9 = 191. Right and bottom
    // come from the last one: 360 + 17 = 377 and 260 + 17 = 277. Both sides are therefore 86 long.
    EXPECT_EQ(cut->GetRect(), CRect<int>(291, 191, 86, 86));
    EXPECT_EQ(cut->GetZ(), 59);
    EXPECT_EQ(cut->GetParent(), vosk::CScreenLayer::GetSingleton());

    // The cut-out holds the canvas pixels of its rectangle, and nothing was painted outside it.
    const vosk::CPixelArray pixels = PixelsOf(cut.Get());
    ASSERT_EQ(pixels.GetWidth(), 86);
    int inside = 0, outside = 0, differing = 0;
    for (int y = 0; y < 868; ++y)
        for (int x = 0; x < 1124; ++x) {
            // Turns a canvas texel into a cut-out texel: minus 50 for the canvas origin, then
            // minus the cut-out's corner. Texel 341, 241 lies at 291, 191 on the screen and
            // becomes 0, 0. Outside the cut-out the result may be negative or past 85, so it is
            // used as an index only when `in` holds.
            const int sx = x - 50 - 291, sy = y - 50 - 191;
            const bool in = sx >= 0 && sy >= 0 && sx < 86 && sy < 86;
            const bool painted = before.Get(x, y).a > 0;
            inside += in && painted;
            outside += !in && painted;
            if (in)
                differing += !(pixels.Get(sx, sy) == before.Get(x, y));
        }
    // An empty canvas would pass the two checks that follow, since it has nothing outside and no
    // differences. This bound makes sure that a stroke was really painted.
    EXPECT_GT(inside, 400);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(differing, 0);
    // In the stroke's colour on the stroke.
    EXPECT_TRUE(Near(pixels.Get(320 - 291, 210 - 191), Color(200, 40, 10, 255)));
    // The cut-out is wider than the paint needs, because it allows the full 17 px about later
    // points. The paint itself must stay within the half size of 9 px, with half a pixel to spare,
    // of the line.
    for (int y = 0; y < 86; ++y)
        for (int x = 0; x < 86; ++x)
            if (pixels.Get(x, y).a > 0) {
                EXPECT_LE(DistanceToPolyline(Vec2f(float(x + 291), float(y + 191)), stroke), 9.5f) << x << ", " << y;
            }

    // The canvas is clear and hidden for the next stroke.
    EXPECT_FALSE(canvas.IsStrokeBegun());
    EXPECT_EQ(canvas.GetCanvasSprite()->GetScrollRect(), CRect<int>(0, 0, 1, 1));
    EXPECT_EQ(CountPainted(PixelsOf(canvas.GetCanvasSprite())), 0);

    // Continuing without a stroke paints nothing.
    canvas.ContinueStroke(Vec2i(500, 500));
    // ContinueStroke has to follow a BeginStroke; the CreateSprite above ended the last stroke, so
    // this point is dropped.
    EXPECT_EQ(CountPainted(PixelsOf(canvas.GetCanvasSprite())), 0);

    // A stroke at the canvas' corner is cut at the canvas' edge.
    canvas.BeginStroke(Vec2i(1070, 815));
    canvas.ContinueStroke(Vec2i(1073, 817));
    cut = canvas.CreateSprite();
    ASSERT_FALSE(cut.IsNull());
    // Here the second point sets all four sides. Left is 1073 - 17 = 1056 and top is 817 - 17 =
    // 800. The right side would be 1090 and the bottom 834, but they are cut to 1074 and 818,
    // which leaves 18 by 18.
    EXPECT_EQ(cut->GetRect(), CRect<int>(1056, 800, 18, 18));
}

TEST_F(StrokeCanvasTest, BrushFilesAreReadOnceAndAMissingOneLeavesTheDefaultBrush)
{
    CStrokeCanvas canvas(true);
    // The colour is set before any other brush is loaded, and the check after the dashed brush
    // shows that loading a new brush carries it over.
    canvas.SetColor(Color(1, 2, 3, 0));
    canvas.LoadBrushFile("data/gfx/pindle_brush.xml");
    EXPECT_EQ(LineCount(), 0);
    canvas.LoadBrushFile("data/gfx/dashed_brush.xml");
    EXPECT_EQ(canvas.GetBrushFile(), "data/gfx/dashed_brush.xml");
    EXPECT_EQ(canvas.GetBrush().GetRepeat(), 1.5f);
    EXPECT_EQ(canvas.GetBrush().GetColor(), vosk::CPixelColor(3, 2, 1, 255)) << "in texel order";

    canvas.LoadBrushFile("data/gfx/gone_brush.xml");
    // The name is kept even though the read failed. That lets the second load of the same name
    // return early, so the missing file is reported once and not on each call.
    EXPECT_EQ(canvas.GetBrushFile(), "data/gfx/gone_brush.xml");
    EXPECT_TRUE(canvas.GetBrush().IsEmpty());
    EXPECT_EQ(Lines(vosk::LOG_WARNING).size(), 1u);
    canvas.LoadBrushFile("data/gfx/gone_brush.xml");  // the same name: not read again
    EXPECT_EQ(LineCount(), 1);

    // The empty brush paints nothing; the cut-out still comes.
    canvas.BeginStroke(Vec2i(100, 100));
    canvas.ContinueStroke(Vec2i(150, 120));
    CSpriteHandle cut = canvas.CreateSprite();
    ASSERT_FALSE(cut.IsNull());
    EXPECT_EQ(CountPainted(PixelsOf(cut.Get())), 0);
}

// Drawings into sprites --------------------------------------------------------------------------

class CreateDrawingTest : public PaintTest
{
};

// The stroke's extent, grown by the brush radius, decides the size of the sprite; the pixels are
// then checked against the line itself.
TEST_F(CreateDrawingTest, AStrokeCoversItsPointsWithTheBrushRadiusAndTurnsAboutItsCentre)
{
    const Points line = {{100, 100}, {150, 120}, {180, 100}};
    CPindleDrawingData stroke(line, 200, 40, 10, 255, Vec2i(140, 110));
    CSpriteHandle sprite = pindle::CreateDrawing(&stroke, 0, 1.0f);
    ASSERT_FALSE(sprite.IsNull());
    EXPECT_EQ(stroke.brush.GetImages().size(), 2u) << "read from the stroke's brush file";
    EXPECT_EQ(stroke.brush.GetRadius(), 9);
    // The points span 100 to 180 across and 100 to 120 down. With the radius of 9 on each side
    // this gives 91, 91 as the corner and 80 + 18 = 98 by 20 + 18 = 38 as the size.
    EXPECT_EQ(sprite->GetRect(), CRect<int>(91, 91, 98, 38));
    EXPECT_EQ(sprite->GetZ(), 110);
    EXPECT_EQ(sprite->GetParent(), vosk::CScreenLayer::GetSingleton());
    ASSERT_NE(sprite->GetRotationInfo(), nullptr);
    // The rotation centre is relative to the sprite's corner: 140 - 91 = 49 and 110 - 91 = 19.
    // Here this is also the sprite's middle; the collection test uses a centre that is not.
    EXPECT_EQ(sprite->GetRotationInfo()->centerX, 49.0f);
    EXPECT_EQ(sprite->GetRotationInfo()->centerY, 19.0f);

    // A band along the line in the stroke's colour, nothing farther than the radius.
    const vosk::CPixelArray pixels = PixelsOf(sprite.Get());
    int painted = 0;
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
            if (pixels.Get(x, y).a > 0) {
                ++painted;
                EXPECT_LE(DistanceToPolyline(Vec2f(float(x + 91), float(y + 91)), line), 9.5f) << x << ", " << y;
            }
    // The two segments are about 54 and 36 px long, together 90, so this asks for a band at least
    // 8 px wide on average and rules out a thin or broken line.
    EXPECT_GT(painted, 90 * 8);
    EXPECT_TRUE(Near(pixels.Get(150 - 91, 120 - 91), Color(200, 40, 10, 255)));
    EXPECT_EQ(LineCount(), 0);

    // A finer surface of the same size on the screen.
    CSpriteHandle fine = pindle::CreateDrawing(&stroke, 0, 0.5f);
    ASSERT_FALSE(fine.IsNull());
    // The extent is divided by the scale, but the brush margin is not: 80 / 0.5 + 18 = 178 wide
    // and 20 / 0.5 + 18 = 58 high.
    EXPECT_EQ(fine->GetCurrentImage()->GetWholeWidth(), 178);
    EXPECT_EQ(fine->GetCurrentImage()->GetWholeHeight(), 58);
    EXPECT_EQ(fine->GetScaleX(), 0.5f);
}

TEST_F(CreateDrawingTest, StampsArePaintedAloneAndThoseOnThePositionBeforeAreSkipped)
{
    // Paints one stroke with the given stamps and returns its pixels. The polyline stays the same
    // on each call, so the pictures agree in size and can be compared texel by texel.
    auto paint = [](const Points& stamps) {
        // The polyline lies far from the stamps: only stamps are painted.
        CPindleDrawingData stroke({{100, 100}, {160, 100}, {160, 150}}, 10, 200, 30, 255, Vec2i(0, 0));
        stroke.brushFile = "data/gfx/plain_brush.xml";
        stroke.UncompressedPoints = stamps;
        // Seeding again before each painting makes random choices repeat, so a difference between
        // two pictures can only come from the stamps.
        Seed(3);
        CSpriteHandle sprite = pindle::CreateDrawing(&stroke, 0, 1.0f);
        return PixelsOf(sprite.Get());
    };
    const Points stamps = {{110, 120}, {130, 120}, {150, 120}};
    const vosk::CPixelArray once = paint(stamps);
    // The exact repeat of 130, 120 and the point half a pixel beside it must add nothing. In the
    // next check 131, 120 is a whole pixel further, counts as a new position and changes the
    // picture.
    EXPECT_EQ(CountDifferent(once, paint({{110, 120}, {130, 120}, {130, 120}, {130.5f, 120.2f}, {150, 120}})), 0);
    EXPECT_NE(CountDifferent(once, paint({{110, 120}, {130, 120}, {131, 120}, {150, 120}})), 0);
    // Painted pixels only about the three stamps.
    for (int y = 0; y < once.GetHeight(); ++y)
        for (int x = 0; x < once.GetWidth(); ++x)
            if (once.Get(x, y).a > 0) {
                // Row 0 of the picture lies at y 92. The polyline runs along y 100 and down to
                // 150, so paint along it would fall outside the 7 px allowed about the stamps'
                // row.
                EXPECT_NEAR(float(y + 92), 120.0f, 7.0f) << x << ", " << y;
            }
    // Asks for more than 60 painted pixels for each of the three stamps on average, so a blank
    // picture can't pass the loop above.
    EXPECT_GT(CountPainted(once), 3 * 60);
}

// Painting changes the collection: the pending move is added to the strokes' points and centres
// and then set to zero. The second painting must find nothing left to move.
TEST_F(CreateDrawingTest, ACollectionMovesOnceAndPaintingItTwiceChangesNothing)
{
    CPindleDrawingDataCollection collection;
    auto* first = new CPindleDrawingData({{200, 200}, {260, 230}}, 200, 40, 10, 255, Vec2i(230, 215));
    auto* second = new CPindleDrawingData({{220, 260}, {300, 250}}, 10, 40, 200, 255, Vec2i(250, 250));
    second->brushFile = "data/gfx/dashed_brush.xml";
    // The third drawing has no points. It must affect neither the extent nor the rotation centre,
    // although it comes last in the list.
    collection.drawings = {first, second, new CPindleDrawingData};
    collection.MoveBy = Vec2i(10, -20);

    Seed(11);
    CSpriteHandle once = pindle::CreateDrawing(&collection, 0, 1.0f);
    ASSERT_FALSE(once.IsNull());
    EXPECT_EQ(collection.MoveBy, Vec2i(0, 0));
    // The move of 10, -20 turns 200, 200 into 210, 180 in the stroke's own data, not just in the
    // picture.
    EXPECT_EQ(first->Points[0], Vec2f(210, 180));
    EXPECT_EQ(first->centerPoint, Vec2i(240, 195));
    // Extent (210, 180)-(310, 240), the collection's brush radius 9 about it.
    EXPECT_EQ(once->GetRect(), CRect<int>(201, 171, 118, 78));
    ASSERT_NE(once->GetRotationInfo(), nullptr);
    // About the last stroke's centre (moved too).
    EXPECT_EQ(once->GetRotationInfo()->centerX, 59.0f);
    // The second stroke's centre moves to 260, 230, and 260 - 201 = 59 and 230 - 171 = 59. Half
    // the sprite's height would be 39, so this tells the stroke's centre from the sprite's middle.
    EXPECT_EQ(once->GetRotationInfo()->centerY, 59.0f);
    EXPECT_EQ(second->brush.GetRepeat(), 1.5f) << "each stroke with its own brush";
    // Each stroke in its own colour.
    const vosk::CPixelArray pixels = PixelsOf(once.Get());
    // Counts pixels close to each line that have that line's colour. A pixel near the first line
    // is not tried against the second, and pixels with another colour are not counted, so swapped
    // colours would leave both counts too low.
    int red = 0, blue = 0;
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x) {
            const vosk::CPixelColor c = pixels.Get(x, y);
            const Vec2f at(float(x + 201), float(y + 171));
            if (c.a == 0)
                continue;
            if (DistanceToPolyline(at, first->Points) < 3)
                red += Near(c, Color(200, 40, 10, 255));
            else if (DistanceToPolyline(at, second->Points) < 2)
                blue += Near(c, Color(10, 40, 200, 255));
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 20);

    // The same seed as for the first painting; with another one, random brush choices could differ
    // and the pixel comparison below would mean nothing.
    Seed(11);
    CSpriteHandle twice = pindle::CreateDrawing(&collection, 0, 1.0f);
    ASSERT_FALSE(twice.IsNull());
    EXPECT_EQ(twice->GetRect(), once->GetRect());
    EXPECT_EQ(first->Points[0], Vec2f(210, 180));
    EXPECT_EQ(CountDifferent(PixelsOf(twice.Get()), pixels), 0);
    EXPECT_EQ(LineCount(), 0);
}

// Each case fixes both the result and the exact number of log lines, so an input that fails
// silently, or complains twice, is caught as well.
TEST_F(CreateDrawingTest, BadInputGivesNoSpriteAndAtMostOneLine)
{
    // A drawing whose type number CreateDrawing does not recognise; everything else is inherited.
    struct COtherKind : CPindleDrawingData
    {
        int GetType() const override { return 5; }
    };
    auto stroke = [](const Points& points, const std::string& brushFile = "data/gfx/pindle_brush.xml") {
        auto* d = new CPindleDrawingData(points, 1, 2, 3, 255, Vec2i(0, 0));
        d->brushFile = brushFile;
        return std::unique_ptr<CPindleDrawingData>(d);
    };
    auto collection = [](std::vector<CPindleDrawingData*> drawings) {
        auto* c = new CPindleDrawingDataCollection;
        c->drawings = drawings;
        return std::unique_ptr<CPindleDrawingData>(c);
    };
    struct Case
    {
        const char* name;
        std::unique_ptr<CPindleDrawingData> drawing;
        float scale;
        // Whether a sprite is expected. This is independent of the two counts: a missing brush
        // file logs a warning and still gives a sprite.
        bool sprite;
        int errors;
        int warnings;
    };
    // The width limit includes the brush margin: 4078 + 18 = 4096 passes and 4079 + 18 = 4097
    // fails. It applies after scaling, so 2500 px at scale 0.5 count as 5000 and are refused.
    // Empty input is not an error and logs nothing. In a collection, one bad stroke costs an error
    // line but not the sprite.
    Case cases[] = {
        {"no drawing", nullptr, 1.0f, false, 0, 0},
        {"a stroke without points", stroke({}), 1.0f, false, 0, 0},
        {"a collection without strokes", collection({}), 1.0f, false, 0, 0},
        {"a collection of empty strokes", collection({new CPindleDrawingData, new CPindleDrawingData}), 1.0f, false, 0, 0},
        {"another kind", std::unique_ptr<CPindleDrawingData>(new COtherKind), 1.0f, false, 1, 0},
        {"a coordinate that is not a number", stroke({{10, 10}, {kNaN, 20}}), 1.0f, false, 1, 0},
        {"an infinite coordinate", stroke({{10, 10}, {20, -std::numeric_limits<float>::infinity()}}), 1.0f, false, 1, 0},
        {"5000 px wide", stroke({{-2000, 10}, {3000, 20}}), 1.0f, false, 1, 0},
        {"4078 + 18 px wide", stroke({{0, 10}, {4078, 20}}), 1.0f, true, 0, 0},
        {"4079 + 18 px wide", stroke({{0, 10}, {4079, 20}}), 1.0f, false, 1, 0},
        {"2500 px at scale 0.5", stroke({{0, 10}, {2500, 20}}), 0.5f, false, 1, 0},
        {"scale 0", stroke({{0, 10}, {25, 20}}), 0.0f, false, 1, 0},
        {"scale not a number", stroke({{0, 10}, {25, 20}}), kNaN, false, 1, 0},
        {"a missing brush file", stroke({{0, 10}, {25, 20}}, "data/gfx/gone.xml"), 1.0f, true, 0, 1},
        {"a brush file outside the data", stroke({{0, 10}, {25, 20}}, "/etc/passwd"), 1.0f, true, 0, 1},
        {"a collection with one bad stroke", collection({stroke({{kNaN, 1}, {2, 2}}).release(), stroke({{5, 5}, {9, 9}}).release()}),
         1.0f, true, 1, 0},
    };
    for (Case& c : cases) {
        log.listener.lines.clear();
        CSpriteHandle sprite = pindle::CreateDrawing(c.drawing.get(), 0, c.scale);
        EXPECT_EQ(!sprite.IsNull(), c.sprite) << c.name;
        EXPECT_EQ(int(Lines(vosk::LOG_ERROR).size()), c.errors) << c.name;
        EXPECT_EQ(int(Lines(vosk::LOG_WARNING).size()), c.warnings) << c.name;
        EXPECT_EQ(LineCount(), c.errors + c.warnings) << c.name;
    }
    // The log is cleared at the start of each case, so it still holds the lines of the last one,
    // the collection with the bad stroke. A case added after that one would change what is checked
    // here.
    EXPECT_EQ(Lines(vosk::LOG_ERROR), std::vector<std::string>{"CreateDrawing - a drawing with coordinates that are not numbers is not painted"});

    // The brush that is not there paints nothing.
    auto lost = stroke({{0, 10}, {25, 20}}, "data/gfx/gone.xml");
    CSpriteHandle blank = pindle::CreateDrawing(lost.get(), 0, 1.0f);
    ASSERT_FALSE(blank.IsNull());
    EXPECT_EQ(CountPainted(PixelsOf(blank.Get())), 0);

    // The kind that is not known, in its words.
    COtherKind other;
    log.listener.lines.clear();
    pindle::CreateDrawing(&other, 0, 1.0f);
    EXPECT_EQ(Lines(vosk::LOG_ERROR), std::vector<std::string>{"CreateDrawing - couldn't recognize the type of CPindleDrawingData"});

    // A drawing file without a root element reads as an empty collection.
    testsupport::CTempHome::WriteFile("data/gfx/drawing_broken.xml", "no markup here");
    CPindleDrawingDataCollection fromFile;
    EXPECT_FALSE(vosk::LoadXmlFile(fromFile, "data/gfx/drawing_broken.xml", "DrawingData"));
    EXPECT_TRUE(pindle::CreateDrawing(&fromFile, 0, 1.0f).IsNull());
}

// The brushes of drawing data ------------------------------------------------------------------

class DrawingBrushTest : public PaintTest
{
};

// The returned node outlives the parser and the handler, which are local. The caller has to
// release it with CXmlNode::FreeNode.
vosk::CXmlNode* Parse(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

TEST_F(DrawingBrushTest, ReadingADrawingReadsItsBrushAndCopiesShareIt)
{
    struct Case
    {
        const char* xml;
        float repeat;
        std::size_t images;
        int warnings;
    };
    // Each case starts with the eraser brush, which has a repeat of 3 and one image. A repeat of 3
    // afterwards means the brush was left alone, 2 the default brush file, 1.5 the named file and
    // 0 an empty brush after a failed read. A drawing without a version counts as an old one.
    const Case cases[] = {
        {"<DrawData version=\"1.3.1\"><BrushFile>data/gfx/dashed_brush.xml</BrushFile></DrawData>", 1.5f, 1, 0},
        // Below 1.2.0 the brush file is not read: the default one is.
        {"<DrawData version=\"1.1.0\"><BrushFile>data/gfx/dashed_brush.xml</BrushFile></DrawData>", 2.0f, 2, 0},
        {"<DrawData><Points><DrawData>1,1;5,5;</DrawData></Points></DrawData>", 2.0f, 2, 0},
        {"<DrawData version=\"1.3.1\"><BrushFile>data/gfx/gone.xml</BrushFile></DrawData>", 0.0f, 0, 1},
        {"<DrawData version=\"1.3.1\"><BrushFile>../game/data/gfx/dashed_brush.xml</BrushFile></DrawData>", 0.0f, 0, 1},
        // No name: the brush stays as it was.
        {"<DrawData version=\"1.3.1\"><BrushFile></BrushFile></DrawData>", 3.0f, 1, 0},
    };
    for (const Case& c : cases) {
        log.listener.lines.clear();
        CPindleDrawingData drawing;
        ASSERT_TRUE(pindle::ReadBrushFile(drawing.brush, "data/gfx/eraser_brush.xml"));
        vosk::CXmlNode* node = Parse(c.xml);
        ASSERT_NE(node, nullptr);
        vosk::XmlConvertTo(node, drawing);
        vosk::CXmlNode::FreeNode(node);
        EXPECT_EQ(drawing.brush.GetRepeat(), c.repeat) << c.xml;
        EXPECT_EQ(drawing.brush.GetImages().size(), c.images) << c.xml;
        EXPECT_EQ(int(Lines(vosk::LOG_WARNING).size()), c.warnings) << c.xml;

        CPindleDrawingData copy(drawing);
        EXPECT_EQ(copy.brush.GetRepeat(), c.repeat);
        ASSERT_EQ(copy.brush.GetImages().size(), c.images);
        if (c.images) {
            // The copy points to the same image object, not to an equal one. The check is skipped
            // for a brush without images, where index 0 does not exist.
            EXPECT_EQ(copy.brush.GetImages()[0].Get(), drawing.brush.GetImages()[0].Get());
        }
    }

    std::unique_ptr<CPindleDrawingData> dot(pindle::CreateEraserDot(Vec2i(3, 4)));
    EXPECT_EQ(dot->brush.GetType(), vosk::kBrushEraser);
    EXPECT_EQ(dot->brush.GetImages().size(), 1u);
    EXPECT_EQ(dot->brush.GetRepeat(), 3.0f);
}

// The stamp list starts empty and is built by the first EraseAt that can touch the stroke. That
// call also reads the brush, whose repeat sets the distance between stamps.
TEST_F(DrawingBrushTest, TheFirstEraseBuildsTheStampPositionsFromTheBrush)
{
    // Stamps every 2 px from 2 px after the start, exactly (the brush has no scatter).
    CPindleDrawingData stroke({{100, 100}, {110, 100}, {110.7f, 106.9f}}, 0, 0, 0, 255, Vec2i(0, 0));
    stroke.brushFile = "data/gfx/plain_brush.xml";
    stroke.EraseAt(Vec2f(104, 100), 1.5f);
    EXPECT_EQ(stroke.brush.GetRepeat(), 2.0f) << "read from the brush file";
    // The stamp at 104 lies within 1.5 px of the erased point. It is not removed but overwritten
    // with the stamp before it, hence 102 twice; painting skips such repeats, which leaves the
    // gap. The stamps at 102 and 106 are 2 px away and stay. The last point counts as 110, 106, so
    // the second segment runs straight down.
    const Points expected = {{102, 100}, {102, 100}, {106, 100}, {108, 100}, {110, 100},
                             {110, 102}, {110, 104}, {110, 106}};
    EXPECT_EQ(stroke.UncompressedPoints, expected);
    EXPECT_EQ(stroke.Points.size(), 3u);

    // Outside the grown bounds nothing is built; a single point builds nothing either.
    CPindleDrawingData far({{100, 100}, {110, 100}}, 0, 0, 0, 255, Vec2i(0, 0));
    far.EraseAt(Vec2f(200, 200), 1.5f);
    EXPECT_TRUE(far.UncompressedPoints.empty());
    // The brush is still empty, so the bounds are tested before the brush file is read and a miss
    // costs no file access.
    EXPECT_TRUE(far.brush.IsEmpty());
    CPindleDrawingData single({{100, 100}}, 0, 0, 0, 255, Vec2i(0, 0));
    single.EraseAt(Vec2f(100, 100), 5.0f);
    EXPECT_TRUE(single.UncompressedPoints.empty());
    EXPECT_EQ(single.Points.size(), 1u);

    // Erasing the whole stroke the first time empties it.
    CPindleDrawingData whole({{100, 100}, {110, 100}}, 0, 0, 0, 255, Vec2i(0, 0));
    whole.brushFile = "data/gfx/plain_brush.xml";
    // With a radius of 20 about the middle, all stamps of the 10 px stroke are hit. Both lists
    // must then be empty, the original points included, so that the stroke isn't painted again
    // from them.
    whole.EraseAt(Vec2f(105, 100), 20.0f);
    EXPECT_TRUE(whole.Points.empty());
    EXPECT_TRUE(whole.UncompressedPoints.empty());
    EXPECT_EQ(LineCount(), 0);
}

}  // namespace
