// Progressive drawing on the software device with a hand-driven clock: the drawers' speed
// and start, their runs, waiting, stopping (what a stopped drawer leaves equals an immediate
// paint) and their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "support/fake_clock.h"
#include "vosk/utils/random/random.h"

namespace {

using namespace painttest;
using pindle::CPindleDrawingData;
using pindle::CPindleDrawingDataCollection;
using pindle::CSlowDrawer;
using pindle::CSpriteHandle;

// Runs the slow drawers by hand: the fake clock is moved on, a scheduler pass follows, and pixels
// or drawer state are looked at in between. With slow drawing on, creating a drawing gives an
// empty sprite and registers a drawer that paints into it later; with it off, the same call
// returns the finished picture, which serves as the comparison. Both paintings must start from the
// same seed to match pixel by pixel. Stopped drawers stay in the shared list until a pass clears
// them.
class SlowDrawerTest : public PaintTest
{
protected:
    // One scheduler pass `ms` later.
    void Pass(unsigned int ms)
    {
        // The clock moves first, so the pass already sees the new time. Pass(0) lets no time go by
        // and still clears stopped drawers away.
        clock.Advance(ms);
        vosk::UpdateFakeThreads(0);
    }

    static CSlowDrawer* Newest()
    {
        // New drawers go to the end, and stopped ones may still stand before them, so the last is
        // the one just started.
        const std::vector<CSlowDrawer*>& all = CSlowDrawer::GetAll();
        return all.empty() ? nullptr : all.back();
    }

    static std::unique_ptr<CPindleDrawingData> Stroke(const Points& points, const std::string& brushFile,
                                                      const Points& stamps = Points())
    {
        // The centre is (130, 110) whatever the points are; the first test measures the sprite's
        // rotation centre from it.
        std::unique_ptr<CPindleDrawingData> d(new CPindleDrawingData(points, 200, 40, 10, 255, Vec2i(130, 110)));
        d->brushFile = brushFile;
        d->UncompressedPoints = stamps;
        return d;
    }

    // Stamps every 2 px along the x axis.
    static Points Stamps(int from, int to, int y)
    {
        // Both ends are included: 100 to 160 gives 31 stamps over 60 px.
        Points stamps;
        for (int x = from; x <= to; x += 2)
            stamps.push_back(Vec2f(float(x), float(y)));
        return stamps;
    }

    // The drawing painted at once with the seed.
    static vosk::CPixelArray Immediate(CPindleDrawingData* drawing, int seed)
    {
        // Slow drawing stays off afterwards, so callers turn it on again before they make a slow
        // sprite. For equal pixels they also set the same seed again before the drawer paints.
        pindle::SetSlowDrawing(false);
        Seed(seed);
        CSpriteHandle sprite = pindle::CreateDrawing(drawing, 0, 1.0f);
        return PixelsOf(sprite.Get());
    }

    testsupport::CFakeClock clock{1000};
};

TEST_F(SlowDrawerTest, SpeedStartAndPlaceOfANewDrawer)
{
    struct Case
    {
        const char* name;
        unsigned int duration;
        Points points;
        Points stamps;
        // Pixels a run, at 25 ms a run. One second has 40 runs, and 3000 px at 100 to 125 take 30
        // to 24 of them, 60 to 75 percent of the duration. In 3 s that is 72 to 90 runs, so the
        // stamp row divides its 60 px of stamps by these. At 1 s, 300 px would give 10 to 12.5,
        // which is raised to 25.
        float low, high;
    };
    const Case cases[] = {
        {"300 px in 1 s: at least 25 px a run", 1000, {{100, 100}, {400, 100}}, {}, 25, 25},
        {"3000 px in 1 s", 1000, {{100, 100}, {3100, 100}}, {}, 100, 125},
        {"900 px in 3 s: no least speed", 3000, {{100, 100}, {1000, 100}}, {}, 10, 12.5f},
        {"stamps: their length counts", 3000, {{100, 100}, {400, 100}}, Stamps(100, 160, 100), 60 / 90.0f, 75 / 90.0f},
        {"no length, 2 s: still moves", 2000, {{100, 100}, {100, 100}}, {}, 25, 25},
    };
    for (const Case& c : cases) {
        auto drawing = Stroke(c.points, "data/gfx/plain_brush.xml", c.stamps);
        CSpriteHandle sprite = pindle::CreateStrokeCanvas(c.points, drawing->brush, drawing->color, 8, 1.0f);
        ASSERT_FALSE(sprite.IsNull());
        pindle::StartSlowDrawer(drawing.get(), c.duration, sprite);
        CSlowDrawer* drawer = Newest();
        ASSERT_NE(drawer, nullptr) << c.name;
        EXPECT_GE(drawer->GetSpeed(), c.low) << c.name;
        EXPECT_LE(drawer->GetSpeed(), c.high) << c.name;
        EXPECT_EQ(drawer->IsStampMode(), !c.stamps.empty()) << c.name;
        EXPECT_GE(drawer->GetStartDelay(), 0);
        EXPECT_LE(drawer->GetStartDelay(), 650);
        EXPECT_EQ(drawer->GetInterval(), 25u);
        EXPECT_FALSE(drawer->IsStopped());
        EXPECT_EQ(drawer->GetDrawing(), drawing.get());
        EXPECT_EQ(drawer->GetSprite(), sprite);
        EXPECT_EQ(drawer->GetNextIndex(), 1u);
        EXPECT_TRUE(pindle::IsSlowDrawingActive());
        // The sprite turns about the drawing's centre.
        ASSERT_NE(sprite->GetRotationInfo(), nullptr);
        EXPECT_EQ(sprite->GetRotationInfo()->centerX, float(130 - sprite->GetX()));
        EXPECT_EQ(sprite->GetRotationInfo()->centerY, float(110 - sprite->GetY()));
        drawing.reset();  // stops its drawer
        // The drawer still exists here, stopped and without its drawing. The pass below takes it
        // off the list, and the pointer is not used after that.
        EXPECT_TRUE(drawer->IsStopped());
        EXPECT_EQ(drawer->GetDrawing(), nullptr);
        EXPECT_FALSE(pindle::IsSlowDrawingActive());
        Pass(0);
        EXPECT_TRUE(CSlowDrawer::GetAll().empty()) << c.name;
    }

    // Nothing without a sprite or without points; no sprite for a drawing without points.
    auto empty = Stroke({}, "data/gfx/plain_brush.xml");
    // The canvas gets a point of its own, so the sprite is valid and just the drawing's missing
    // points keep a drawer from starting.
    CSpriteHandle sprite = pindle::CreateStrokeCanvas({{1, 1}}, empty->brush, empty->color, 8, 1.0f);
    pindle::StartSlowDrawer(empty.get(), 1000, sprite);
    pindle::StartSlowDrawer(Stroke({{1, 1}}, "").get(), 1000, CSpriteHandle());
    EXPECT_TRUE(CSlowDrawer::GetAll().empty());
    EXPECT_TRUE(pindle::CreateSlowDrawing(empty.get(), 1000).IsNull());
    EXPECT_TRUE(pindle::CreateSlowDrawing(nullptr, 1000).IsNull());
}

// A stroke's start delay and speed come from its points alone: the same whatever state the
// process-wide generators are in (what ran before, the clock that seeded them), so a level's
// pictures draw themselves in, and the level is fully shown, at the same moments every time.
// Strokes still differ from one another.
TEST_F(SlowDrawerTest, AStrokesDelayAndSpeedAreItsOwnWhateverRanBefore)
{
    struct SDrawn
    {
        int delay;
        float speed;
    };
    auto start = [](const Points& points, int seed) {
        Seed(seed);
        // Moves the generator on by different amounts: 3 % 7 = 3 draws, 90001 % 7 = 2.
        for (int i = 0; i < seed % 7; ++i)
            (void)vosk::Random(0, 1000);
        auto drawing = Stroke(points, "data/gfx/plain_brush.xml");
        CSpriteHandle sprite = pindle::CreateStrokeCanvas(points, drawing->brush, drawing->color, 8, 1.0f);
        pindle::StartSlowDrawer(drawing.get(), 3000, sprite);
        const CSlowDrawer* drawer = Newest();
        const SDrawn drawn = drawer ? SDrawn{drawer->GetStartDelay(), drawer->GetSpeed()} : SDrawn{-1, -1.0f};
        drawing.reset();  // stops its drawer
        return drawn;
    };
    std::vector<int> delays;
    for (int k = 0; k < 8; ++k) {
        const Points points = {{100.0f + float(k), 100}, {700, 120.0f + 3.0f * float(k)}, {900, 400}};
        const SDrawn first = start(points, 3);
        const SDrawn again = start(points, 90001);
        ASSERT_GE(first.delay, 0) << "stroke " << k;
        EXPECT_LE(first.delay, 650) << "stroke " << k;
        EXPECT_EQ(again.delay, first.delay) << "stroke " << k;
        EXPECT_EQ(again.speed, first.speed) << "stroke " << k;
        delays.push_back(first.delay);
    }
    Pass(0);
    EXPECT_TRUE(CSlowDrawer::GetAll().empty());
    std::sort(delays.begin(), delays.end());
    // unique drops equal neighbours only, hence the sort. Four different delays out of eight are
    // enough, as strokes may share one by chance.
    EXPECT_GE(std::unique(delays.begin(), delays.end()) - delays.begin(), 4) << "strokes differ in their delays";
}

TEST_F(SlowDrawerTest, AStoppedDrawerLeavesWhatAnImmediatePaintGives)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<CPindleDrawingData> drawing;
    };
    auto collection = std::make_unique<CPindleDrawingDataCollection>();
    collection->drawings = {Stroke({{100, 100}, {180, 140}}, "data/gfx/pindle_brush.xml").release(),
                            Stroke({{120, 150}, {200, 120}}, "data/gfx/dashed_brush.xml").release()};
    // The strokes cross near (166, 133), so with two colours a wrong paint order shows in the
    // comparison as well.
    collection->drawings[1]->color = vosk::CColor<unsigned char>(10, 40, 200, 255);
    Case cases[] = {
        {"brush lines", Stroke({{100, 100}, {150, 130}, {210, 100}}, "data/gfx/pindle_brush.xml")},
        {"stamps with erased ones", Stroke({{100, 100}, {160, 100}}, "data/gfx/pindle_brush.xml", Stamps(100, 160, 100))},
        {"a collection with two brushes", std::move(collection)},
    };
    cases[1].drawing->EraseAt(Vec2f(130, 100), 9.0f);
    for (Case& c : cases) {
        const vosk::CPixelArray immediate = Immediate(c.drawing.get(), 5);
        ASSERT_GT(CountPainted(immediate), 200) << c.name;

        pindle::SetSlowDrawing(true, 1000);
        CSpriteHandle sprite = pindle::CreateDrawing(c.drawing.get(), 0, 1.0f);
        ASSERT_FALSE(sprite.IsNull()) << c.name;
        EXPECT_EQ(CountPainted(PixelsOf(sprite.Get())), 0) << c.name << ": painted later";
        EXPECT_FALSE(CSlowDrawer::GetAll().empty());
        // No pass has run yet, so stopping paints the whole picture, from the same seed as the
        // immediate one.
        Seed(5);
        pindle::StopAllSlowDrawers();
        EXPECT_EQ(CountDifferent(PixelsOf(sprite.Get()), immediate), 0) << c.name;
        EXPECT_FALSE(pindle::IsSlowDrawingActive());
        Pass(0);
        EXPECT_TRUE(CSlowDrawer::GetAll().empty());
    }
    // The erased stamps stay unpainted (brush lines through the stamps would fill the gap).
    const vosk::CPixelArray erased = Immediate(cases[1].drawing.get(), 5);
    // The picture starts at (91, 91), so world (130, 100), where the stamps were erased, is pixel
    // (39, 9). World (120, 100) is 10 px away, outside the 9 px given to EraseAt.
    EXPECT_EQ(erased.Get(130 - 91, 100 - 91).a, 0);
    EXPECT_GT(erased.Get(120 - 91, 100 - 91).a, 0);
}

TEST_F(SlowDrawerTest, DrawersWaitTheirDelayAndTheSwitchThenPaintTheirWayToTheEnd)
{
    // Stamps: every run stamps whole stretches, so the end equals an immediate paint.
    auto drawing = Stroke({{100, 100}, {300, 100}}, "data/gfx/plain_brush.xml", Stamps(100, 300, 100));
    const vosk::CPixelArray immediate = Immediate(drawing.get(), 9);

    pindle::SetSlowDrawing(true, 1000);
    pindle::SetSlowDrawersRunning(false);
    CSpriteHandle sprite = pindle::CreateDrawing(drawing.get(), 0, 1.0f);
    CSlowDrawer* drawer = Newest();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->GetSpeed(), 25.0f);
    // 1000 ms is more than the longest delay of 650, so the switch alone holds the drawer back.
    for (int i = 0; i < 40; ++i)
        Pass(25);
    EXPECT_EQ(CountPainted(PixelsOf(sprite.Get())), 0) << "held back";
    EXPECT_EQ(drawer->GetNextIndex(), 1u);

    // The drawer's clock is past its delay now; each run moves 25 px: 13 stamps 2 px apart.
    pindle::SetSlowDrawersRunning(true);
    Seed(9);
    int runs = 0, last = 0;
    // The cap ends the loop if the drawer does not. A run takes 13 steps because 12 make only 24
    // px. The next index goes 1, 14, 27 and so on to 92 after seven runs; the eighth covers the
    // rest of the 101 stamps and the ninth ends the drawer.
    while (!CSlowDrawer::GetAll().empty() && runs < 100) {
        Pass(25);
        ++runs;
        const int painted = CountPainted(PixelsOf(sprite.Get()));
        EXPECT_GE(painted, last);
        last = painted;
        if (runs == 1) {
            EXPECT_GT(painted, 0);
            EXPECT_EQ(drawer->GetNextIndex(), 14u);
        }
    }
    // 100 steps at 13 a run, then the run that stamps the last point and ends.
    EXPECT_EQ(runs, 9);
    EXPECT_EQ(CountDifferent(PixelsOf(sprite.Get()), immediate), 0);
    EXPECT_FALSE(sprite.IsNull());
}

TEST_F(SlowDrawerTest, DeletingADrawingWhileItIsDrawnFinishesItsPictureAtOnce)
{
    const Points line = {{100, 100}, {200, 160}, {300, 100}};
    auto drawing = Stroke(line, "data/gfx/pindle_brush.xml");
    const int whole = CountPainted(Immediate(drawing.get(), 1));

    // At 3 s there is no least speed, so the line of about 233 px moves some 3 px a run. At 25 px
    // it would be done within ten runs, before the half-way check.
    pindle::SetSlowDrawing(true, 3000);
    CSpriteHandle sprite = pindle::CreateDrawing(drawing.get(), 0, 1.0f);
    ASSERT_FALSE(sprite.IsNull());
    for (int i = 0; i < 36; ++i)
        Pass(25);  // past the longest delay, some runs
    const int part = CountPainted(PixelsOf(sprite.Get()));
    EXPECT_GT(part, 0);
    EXPECT_LT(part, whole / 2);

    drawing.reset();
    // The line was painted partly in runs and partly in one go, without a new seed, so the painted
    // area is compared to within a tenth, not pixel by pixel.
    const vosk::CPixelArray done = PixelsOf(sprite.Get());
    EXPECT_GT(CountPainted(done), whole * 9 / 10);
    EXPECT_LT(CountPainted(done), whole * 11 / 10);
    for (int y = 0; y < done.GetHeight(); ++y)
        for (int x = 0; x < done.GetWidth(); ++x)
            if (done.Get(x, y).a > 0) {
                // Pixel plus sprite position is the world point. The limit catches a stretch drawn
                // straight across the bend, which the area alone might let through.
                EXPECT_LE(DistanceToPolyline(Vec2f(float(x + sprite->GetX()), float(y + sprite->GetY())), line), 9.5f);
            }
    Pass(0);
    EXPECT_TRUE(CSlowDrawer::GetAll().empty());
}

}  // namespace
