// Polylines of the line object and the point-filtered stretching copy between surfaces.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx_test_support.h"
#include "platform/gfx/line.h"
#include "platform/gfx/raster/command_list.h"

namespace {

using namespace gfxtest;
using platform::gfx::raster::SLinePixel;

using Pixels = std::vector<std::pair<int, int>>;

// The first tests need no device: they ask the line object for the pixels of segments and strips
// and compare the lists, order included. The device tests then draw lines inside a scene, read the
// target back and look at single pixels. The copy tests fill small textures with numbered texels,
// copy between their surfaces and read the result through a lock. Pixels are turned into integer
// pairs here so that gtest can compare whole lists.
Pixels AsPairs(const std::vector<SLinePixel>& px)
{
    Pixels out;
    for (const SLinePixel& p : px)
        out.emplace_back(p.x, p.y);
    return out;
}

// Wide enough that the short segments and strips tested with it are never clipped.
const SRect kWide{-8192, -8192, 8192, 8192};

Pixels Segment(float x0, float y0, float x1, float y1, const SRect& bounds = kWide)
{
    std::vector<SLinePixel> px;
    CLine::SegmentPixels({x0, y0}, {x1, y1}, bounds, px);
    return AsPairs(px);
}

Pixels Strip(const std::vector<SPointF>& points, const SRect& bounds = kWide)
{
    std::vector<SLinePixel> px;
    CLine::StripPixels(points.data(), int(points.size()), bounds, px);
    return AsPairs(px);
}

// Ends are rounded to the nearest pixel, then the longer axis advances one pixel at a time.
TEST(LineSegments, StepFromPixelCentreToPixelCentreLeavingTheEndOut)
{
    using P = Pixels;
    EXPECT_EQ(Segment(0, 0, 4, 0), (P{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // The same line backwards is not the same set: it has pixel 4 and lacks pixel 0, since the end
    // left out is the one drawn towards.
    EXPECT_EQ(Segment(4, 0, 0, 0), (P{{4, 0}, {3, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(Segment(2, 5, 2, 2), (P{{2, 5}, {2, 4}, {2, 3}}));
    EXPECT_EQ(Segment(0, 0, 3, 3), (P{{0, 0}, {1, 1}, {2, 2}}));
    // Height grows by a half per column: 0, 0.5, 1, 1.5. The halves go to the larger row, giving
    // 0, 1, 1, 2.
    EXPECT_EQ(Segment(0, 0, 4, 2), (P{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
    // 0.4 rounds to column 0 and 2.6 to column 3, which is left out as the end.
    EXPECT_EQ(Segment(0.4f, 0.2f, 2.6f, 0.2f), (P{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(Segment(7, 7, 7.2f, 7.1f), P{});                    // shorter than a pixel
    // Ends that are not finite give no pixels, rather than a conversion of NaN or infinity to int.
    EXPECT_EQ(Segment(0, 0, std::nanf(""), 0), P{});
    EXPECT_EQ(Segment(0, 0, INFINITY, 5), P{});
}

TEST(LineSegments, AreClippedToTheBoundsKeepingThePixelsOfTheWholeSegment)
{
    const SRect screen{0, 0, 1024, 768};
    // Ends far outside: the visible part is drawn, not dropped.
    const Pixels across = Segment(-1e6f, 100, 1e9f, 100, screen);
    // The right bound is exclusive, so columns 0 to 1023 are covered once each, though the segment
    // is about a thousand million pixels long.
    ASSERT_EQ(across.size(), 1024u);
    EXPECT_EQ(across.front(), std::make_pair(0, 100));
    EXPECT_EQ(across.back(), std::make_pair(1023, 100));

    // A zoomed-in outline: every visible pixel is the one the unclipped segment has there.
    const struct
    {
        // The fourth segment has its middle at (512, 384), the centre of the screen, with both
        // ends some thirty million pixels away. The fifth starts inside, at the corner pixel
        // (1023, 767).
        SPointF a, b;
    } cases[] = {{{100, 100}, {40000, 30000}}, {{-50000, 300}, {900, 200}}, {{500, -90000}, {520, 90000}},
                 {{30000512.0f, -19999616.0f}, {-29999488.0f, 20000384.0f}}, {{1023.4f, 767.4f}, {-20000, -9000}}};
    for (const auto& c : cases) {
        const Pixels clipped = Segment(c.a.x, c.a.y, c.b.x, c.b.y, screen);
        EXPECT_FALSE(clipped.empty()) << c.a.x << "," << c.a.y;
        for (const auto& p : clipped) {
            EXPECT_TRUE(p.first >= 0 && p.first < 1024 && p.second >= 0 && p.second < 768);
        }
        // Listing the whole segment is only practical for moderate ends, so the fourth case gets
        // just the checks above: not empty, and inside the screen.
        if (std::fabs(c.a.x) < 1e6f && std::fabs(c.b.x) < 1e6f && std::fabs(c.a.y) < 1e6f && std::fabs(c.b.y) < 1e6f) {
            Pixels whole;
            // These bounds contain the segments that reach this point, so nothing is clipped and
            // filtering by the screen gives the expected list in drawing order.
            for (const auto& p : Segment(c.a.x, c.a.y, c.b.x, c.b.y, SRect{-200000, -200000, 200000, 200000}))
                if (p.first >= 0 && p.first < 1024 && p.second >= 0 && p.second < 768)
                    whole.push_back(p);
            EXPECT_EQ(clipped, whole) << c.a.x << "," << c.a.y;
        }
    }
    EXPECT_EQ(Segment(-100, -100, -10, -50, screen), Pixels{});  // wholly outside
}

TEST(LineStrips, JointsWhereTheMajorAxisTurnsLeaveNoGap)
{
    // x-major to the left, then y-major: the second segment's first pixel lies two columns
    // from the first segment's last pixel, and the pixel between them is filled.
    const Pixels turn = Strip({{106.10811f, 115.8378f}, {81.6216f, 130.4054f}, {76.0811f, 118.7838f}});
    // The joint rounds to (82, 130), and the first segment leaves it out, ending at 83. The second
    // steps by rows, and at row 130 its x is about 81.43, so it begins at 81. Without the filler,
    // column 82 would stay empty.
    const auto at = std::find(turn.begin(), turn.end(), std::make_pair(83, 130));
    ASSERT_NE(at, turn.end());
    ASSERT_NE(at + 1, turn.end());
    EXPECT_EQ(*(at + 1), std::make_pair(82, 130));
    EXPECT_EQ(*(at + 2), std::make_pair(81, 130));

    // Random strips: every pixel touches the one before it.
    std::srand(7);
    // Coordinates from 0 to about 108 in steps of 1/37, so most points fall off the pixel centres.
    // The fixed seed makes a failing strip number repeatable.
    const auto coordinate = [] { return float(std::rand() % 4000) / 37.0f; };
    for (int t = 0; t < 3000; ++t) {
        std::vector<SPointF> points;
        for (int i = 0; i < 5; ++i)
            points.push_back({coordinate(), coordinate()});
        const Pixels px = Strip(points);
        for (size_t i = 1; i < px.size(); ++i) {
            // The larger of the two distances is compared, so a diagonal step counts as touching.
            const int dx = std::abs(px[i].first - px[i - 1].first), dy = std::abs(px[i].second - px[i - 1].second);
            ASSERT_LE(std::max(dx, dy), 1) << "strip " << t << " pixel " << i;
        }
    }
}

class LineTest : public DeviceTest
{
};

TEST_F(LineTest, ClosedOutlineDrawsEachPixelOnceWithItsAlpha)
{
    Ref<CLine> line;
    ASSERT_EQ(CLine::Create(device.get(), line.out()), EResult::Ok);
    // The first point is repeated to close the box. As each side leaves its end out, a corner is
    // drawn only by the side that starts there.
    const SPointF box[5] = {{100, 50}, {140, 50}, {140, 80}, {100, 80}, {100, 50}};
    device->BeginScene();
    ASSERT_EQ(line->Begin(), EResult::Ok);
    // Half transparent white over black gives 128. A pixel drawn twice would come out near 192, so
    // the colour check below also finds doubled corners.
    ASSERT_EQ(line->Draw(box, 5, Argb(128, 255, 255, 255)), EResult::Ok);
    ASSERT_EQ(line->End(), EResult::Ok);
    const SPointF slope[2] = {{300, 300}, {310, 305}};
    // Drawn after End, but still inside the scene: a single strip needs no Begin around it.
    line->Draw(slope, 2, 0xff00ff00u);
    device->EndScene();
    const auto px = ReadBack();
    int outline = 0;
    for (int y = 40; y < 90; ++y)
        for (int x = 90; x < 150; ++x) {
            const uint32_t c = At(px, x, y);
            const bool onEdge = ((y == 50 || y == 80) && x >= 100 && x <= 140) || ((x == 100 || x == 140) && y >= 50 && y <= 80);
            EXPECT_EQ(c, onEdge ? Argb(255, 128, 128, 128) : 0xff000000u) << x << "," << y;
            outline += onEdge;
        }
    // Sides of 40 and 30 pixels without their ends make 140, the same as the number of places on
    // the outline.
    EXPECT_EQ(outline, 2 * 40 + 2 * 30);
    EXPECT_EQ(At(px, 300, 300), 0xff00ff00u);
    // At column 309 the line is at height 304.5, which goes to row 305. The next pixel is the end
    // point and stays black.
    EXPECT_EQ(At(px, 309, 305), 0xff00ff00u);
    EXPECT_EQ(At(px, 310, 305), 0xff000000u);
}

TEST_F(LineTest, ASegmentReachingFarOutsideDrawsItsVisiblePart)
{
    Ref<CLine> line;
    ASSERT_EQ(CLine::Create(device.get(), line.out()), EResult::Ok);
    const SPointF far[2] = {{-30000, 200}, {50000, 200}};
    device->BeginScene();
    line->Begin();
    ASSERT_EQ(line->Draw(far, 2, 0xffffffffu), EResult::Ok);
    line->End();
    device->EndScene();
    const auto px = ReadBack();
    // The first and last columns are included, where clipping that is off by one would leave a
    // gap.
    for (int x : {0, 1, 512, 1023})
        EXPECT_EQ(At(px, x, 200), 0xffffffffu) << x;
    EXPECT_EQ(At(px, 512, 199), 0xff000000u);
}

TEST_F(LineTest, RefusesMisuse)
{
    Ref<CLine> line;
    ASSERT_EQ(CLine::Create(device.get(), line.out()), EResult::Ok);
    const SPointF two[2] = {{0, 0}, {5, 5}};
    // No scene is open yet, so a valid strip is refused.
    EXPECT_EQ(line->Draw(two, 2, 0xffffffffu), EResult::InvalidCall);  // outside a scene
    EXPECT_EQ(line->End(), EResult::InvalidCall);
    // Begin does not need an open scene, but a second one before End is refused.
    EXPECT_EQ(line->Begin(), EResult::Ok);
    EXPECT_EQ(line->Begin(), EResult::InvalidCall);
    device->BeginScene();
    EXPECT_EQ(line->Draw(nullptr, 3, 0xffffffffu), EResult::InvalidCall);
    // One point has no segment: nothing to draw, yet not an error.
    EXPECT_EQ(line->Draw(two, 1, 0xffffffffu), EResult::Ok);
    device->EndScene();
    EXPECT_EQ(CLine::Create(nullptr, line.out()), EResult::InvalidCall);
}

class CopyTest : public DeviceTest
{
protected:
    // Copies level 0 as one run of words, so it relies on rows that follow each other without
    // padding, as in the small textures used here.
    std::vector<uint32_t> Texels(CTexture* t)
    {
        SLockedRect lr;
        EXPECT_EQ(t->LockRect(0, lr, nullptr, kLockReadOnly), EResult::Ok);
        const uint32_t* p = static_cast<const uint32_t*>(lr.bits);
        std::vector<uint32_t> out(p, p + t->Width() * t->Height());
        t->UnlockRect(0);
        return out;
    }
};

TEST_F(CopyTest, StretchesWithPointSamplingIntoTheDestinationRectangle)
{
    // Texels 1, 2 over 3, 4, so a swapped axis is visible in the result.
    Ref<CTexture> src(NewTexture(2, 2, [](int x, int y) { return uint32_t(1 + x + 2 * y); }));
    Ref<CTexture> dst(NewTexture(6, 5, [](int, int) { return 0xeeu; }));
    Ref<CSurface> s, d;
    src->GetSurfaceLevel(0, s.out());
    dst->GetSurfaceLevel(0, d.out());
    // Four by four pixels for a source of two by two: each texel covers a 2x2 block, and the
    // border of 0xee must stay untouched.
    const SRect into{1, 1, 5, 5};
    ASSERT_EQ(CopySurface(d.get(), &into, s.get(), nullptr, EFilter::Point), EResult::Ok);
    const std::vector<uint32_t> expected = {
        0xee, 0xee, 0xee, 0xee, 0xee, 0xee,  //
        0xee, 1,    1,    2,    2,    0xee,  //
        0xee, 1,    1,    2,    2,    0xee,  //
        0xee, 3,    3,    4,    4,    0xee,  //
        0xee, 3,    3,    4,    4,    0xee,  //
    };
    EXPECT_EQ(Texels(dst.get()), expected);

    // Shrinking picks the texels under the destination pixels' centres.
    Ref<CTexture> wide(NewTexture(4, 1, [](int x, int) { return uint32_t(10 + x); }));
    Ref<CSurface> w;
    wide->GetSurfaceLevel(0, w.out());
    const SRect row{0, 0, 2, 1};
    ASSERT_EQ(CopySurface(d.get(), &row, w.get(), nullptr, EFilter::Off), EResult::Ok);
    // Destination centres 0.5 and 1.5 scale by 2 to 1.0 and 3.0, which picks texels 1 and 3, the
    // values 11 and 13.
    EXPECT_EQ(Texels(dst.get())[0], 11u);
    EXPECT_EQ(Texels(dst.get())[1], 13u);
}

TEST_F(CopyTest, OverlappingCopyWithinOneSurface)
{
    Ref<CTexture> t(NewTexture(5, 1, [](int x, int) { return uint32_t(x); }));
    Ref<CSurface> s;
    t->GetSurfaceLevel(0, s.out());
    const SRect from{0, 0, 4, 1}, to{1, 0, 5, 1};
    ASSERT_EQ(CopySurface(s.get(), &to, s.get(), &from, EFilter::Point), EResult::Ok);
    // The row moves right by one. Copying in place from left to right would read texels already
    // overwritten and spread the 0 along the row.
    EXPECT_EQ(Texels(t.get()), (std::vector<uint32_t>{0, 0, 1, 2, 3}));
}

TEST_F(CopyTest, RefusesBadRectanglesFiltersAndLockedSurfaces)
{
    Ref<CTexture> t(NewTexture(4, 4, [](int, int) { return 0u; }));
    Ref<CSurface> s;
    t->GetSurfaceLevel(0, s.out());
    // The first reaches column 5 of a surface 4 wide; the second has its left edge beyond its
    // right.
    const SRect outside{2, 2, 5, 3}, inverted{3, 0, 1, 2};
    EXPECT_EQ(CopySurface(s.get(), &outside, s.get(), nullptr, EFilter::Point), EResult::InvalidCall);
    EXPECT_EQ(CopySurface(s.get(), nullptr, s.get(), &inverted, EFilter::Point), EResult::InvalidCall);
    EXPECT_EQ(CopySurface(s.get(), nullptr, s.get(), nullptr, EFilter::Linear), EResult::InvalidCall);
    EXPECT_EQ(CopySurface(nullptr, nullptr, s.get(), nullptr, EFilter::Point), EResult::InvalidCall);
    SLockedRect lr;
    // The same whole-surface copy with valid arguments is refused while the surface is locked.
    ASSERT_EQ(s->LockRect(lr, nullptr, 0), EResult::Ok);
    EXPECT_EQ(CopySurface(s.get(), nullptr, s.get(), nullptr, EFilter::Point), EResult::InvalidCall);
    s->UnlockRect();
}

}  // namespace
