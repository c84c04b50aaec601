// The global Direct3D record: window-to-drawing mapping, the external size and its aspect
// lines, and the polygon queue's life and strips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "vosk/gfx/camera.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using vosk::impl::CGlobalD3D;
using vosk::impl::CPolygon;
using vosk::impl::CScreenCoordinates;
using V = vosk::math::CVector2<int>;

// Each test works on the process-wide singleton, so the fixture copies its screen coordinates,
// hands the test default ones and an empty queue, and puts the copy back afterwards. Queue
// contents are not saved: both ends simply clear them.
class GlobalD3DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = *coords();
        // The records are the process's own: a test that ran the graphics task before this
        // one may have left its window's sizes in them.
        *coords() = CScreenCoordinates();
        // All three queue fields matter: a leftover stale flag or draw count would shift the frame
        // counts that the tests below rely on.
        queue()->polygons.clear();
        queue()->stale = false;
        queue()->drawCount = 0;
    }
    void TearDown() override
    {
        *coords() = saved;
        queue()->polygons.clear();
        // The camera test installs a camera from its own stack, so the global pointer has to be
        // dropped before a later test draws through it.
        vosk::SetCamera(nullptr);
    }
    static CScreenCoordinates* coords() { return CGlobalD3D::GetSingleton()->GetScreenCoordinates(); }
    static vosk::impl::CPolygonQueue* queue() { return CGlobalD3D::GetSingleton()->GetPolygonQueue(); }

    CScreenCoordinates saved;
};

TEST_F(GlobalD3DTest, StartsWithTheDefaultRecords)
{
    // Freshly built records are checked, since the singleton's own may have been changed by
    // earlier tests in the process.
    CScreenCoordinates fresh;
    EXPECT_EQ(fresh.internalWidth, 1024);
    EXPECT_EQ(fresh.internalHeight, 768);
    EXPECT_EQ(fresh.adjustedInternalWidth, 1024);
    EXPECT_EQ(fresh.externalWidth, 640);
    EXPECT_EQ(fresh.externalHeight, 480);
    vosk::impl::CD3DDeviceInfo info;
    EXPECT_EQ(info.device, nullptr);
    EXPECT_FALSE(info.exclusiveFullscreen);
    EXPECT_EQ(info.fullscreenMode, 0);
    EXPECT_TRUE(info.useSpriteDevice);
    EXPECT_EQ(CGlobalD3D::GetSingleton(), CGlobalD3D::GetSingleton());
}

TEST_F(GlobalD3DTest, MapsWindowPixelsToInternalPixels)
{
    // Each axis is scaled by internal over external size and cut towards zero: 639 * 1024 / 640 =
    // 1022.4 gives 1022, and -1 * 1.6 gives -1, where rounding down would give -2. The 1280 x 800
    // row shows that the plain internal width is used: 1279 * 1024 / 1280 gives 1023, not a value
    // near the adjusted 1228.
    const struct
    {
        int extW, extH, x, y, ix, iy;
    } table[] = {
        {640, 480, 639, 479, 1022, 766}, {640, 480, 100, 50, 160, 80}, {640, 480, -1, -1, -1, -1},
        {640, 480, 0, 0, 0, 0},          {1024, 768, 517, 33, 517, 33}, {800, 600, 799, 599, 1022, 766},
        {1280, 800, 1279, 799, 1023, 767},
    };
    CGlobalD3D* global = CGlobalD3D::GetSingleton();
    for (const auto& row : table) {
        logtest::CRecordedLog quiet;
        coords()->SetExternalCoordinates(row.extW, row.extH);
        EXPECT_EQ(global->MapToInternal(row.x, row.y), V(row.ix, row.iy)) << row.extW << "x" << row.extH << " " << row.x;
    }
}

TEST_F(GlobalD3DTest, AnAspectOtherThanTheDrawingsIsLoggedWithTheAdjustedWidth)
{
    {
        logtest::CRecordedLog log;
        coords()->SetExternalCoordinates(640, 480);
        EXPECT_TRUE(log.listener.lines.empty());
        EXPECT_EQ(coords()->adjustedInternalWidth, 1024);
    }
    // A second recorder, opened after the first has gone, so that the comparison sees the lines of
    // the 1280 x 800 call alone.
    logtest::CRecordedLog log;
    coords()->SetExternalCoordinates(1280, 800);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Weird aspect ration, the probably doesn't run properly\n", vosk::LOG_ERROR},
        {"SetExternalCoordinates() - new_internal_width: 1228\n", vosk::LOG_DEBUG}};
    EXPECT_EQ(log.listener.lines, expected);
    // The adjusted width is the internal height times the window's aspect, cut to an integer: 768
    // * 1280 / 800 = 1228.8 gives 1228.
    EXPECT_EQ(coords()->adjustedInternalWidth, 1228);
    EXPECT_EQ(coords()->internalWidth, 1024);  // drawing and mapping keep the internal width
    EXPECT_EQ(coords()->externalWidth, 1280);
}

TEST_F(GlobalD3DTest, ASideOfZeroOrLessIsRefusedAndTheOldSizeKept)
{
    coords()->SetExternalCoordinates(800, 600);
    // The last pair has the 4:3 aspect of the drawing, so an aspect check alone would let it
    // through; the sign of the sides has to be tested.
    for (auto size : {std::make_pair(0, 600), std::make_pair(800, 0), std::make_pair(-640, -480)}) {
        logtest::CRecordedLog log;
        coords()->SetExternalCoordinates(size.first, size.second);
        // Exactly one line: the refusal comes before the aspect lines could be logged.
        ASSERT_EQ(log.listener.lines.size(), 1u);
        EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_ERROR);
        EXPECT_EQ(coords()->externalWidth, 800);
        EXPECT_EQ(coords()->externalHeight, 600);
    }
    // Mapping still uses 800 x 600: 400 * 1024 / 800 = 512 and 300 * 768 / 600 = 384.
    EXPECT_EQ(CGlobalD3D::GetSingleton()->MapToInternal(400, 300), V(512, 384));
}

// Records what reaches the line drawer.
struct CStrips : vosk::impl::ILineDrawer
{
    std::vector<std::vector<vosk::math::CVector2<float>>> strips;
    std::vector<uint32_t> colors;
    void Draw(const vosk::math::CVector2<float>* points, int count, uint32_t color) override
    {
        // The points are copied, so strips can be compared after DrawPolygons has returned.
        strips.emplace_back(points, points + count);
        colors.push_back(color);
    }
};

CPolygon Square(int x, int y, vosk::CColor<unsigned char> color = vosk::CColor<unsigned char>(255, 0, 0, 255))
{
    CPolygon p;
    // The first corner is repeated at the end because the points are drawn as an open line; five
    // points make four sides.
    p.points = {V(x, y), V(x + 10, y), V(x + 10, y + 10), V(x, y + 10), V(x, y)};
    p.color = color;
    return p;
}

TEST_F(GlobalD3DTest, APolygonSetLivesExactlyThirtyTwoFrames)
{
    CGlobalD3D* global = CGlobalD3D::GetSingleton();
    global->AddPolygon(Square(0, 0));
    global->AddPolygon(Square(20, 0));
    int framesDrawn = 0;
    // Eight frames more than the expected life, so a set that lived too long would be counted too.
    for (int frame = 0; frame < 40; ++frame) {
        // A new recorder for each frame keeps the strips of one frame apart from those of the
        // last.
        CStrips strips;
        global->DrawPolygons(&strips);
        if (!strips.strips.empty()) {
            EXPECT_EQ(strips.strips.size(), 2u);
            ++framesDrawn;
        }
    }
    EXPECT_EQ(framesDrawn, 32);
    EXPECT_TRUE(global->HasNoPolygons());

    // Drawing an empty queue leaves its counts alone.
    global->AddPolygon(Square(0, 0));
    CStrips first;
    global->DrawPolygons(&first);
    const int count = queue()->drawCount;
    // Only the polygons are removed; the stale flag and the draw count stay as the first draw left
    // them, which is what the next draw must preserve.
    queue()->polygons.clear();
    CStrips none;
    global->DrawPolygons(&none);
    EXPECT_TRUE(none.strips.empty());
    EXPECT_EQ(queue()->drawCount, count);
    EXPECT_TRUE(queue()->stale);
}

TEST_F(GlobalD3DTest, AnAdditionInALaterFrameReplacesTheEarlierSet)
{
    CGlobalD3D* global = CGlobalD3D::GetSingleton();
    global->AddPolygon(Square(0, 0));
    global->AddPolygon(Square(20, 0));
    CStrips frame1;
    global->DrawPolygons(&frame1);
    // The first addition after a draw drops the old set, the second joins the new one. Two strips
    // in the next frame prove both: keeping the old set would give four, replacing on every
    // addition one.
    global->AddPolygon(Square(100, 100));  // next frame's set
    global->AddPolygon(Square(200, 100));
    CStrips frame2;
    global->DrawPolygons(&frame2);
    ASSERT_EQ(frame2.strips.size(), 2u);
    EXPECT_EQ(frame2.strips[0][0].x, 100);
    EXPECT_EQ(frame2.strips[1][0].x, 200);
}

TEST_F(GlobalD3DTest, PointsGoThroughTheCameraAndTheColourIsPackedWithGet32)
{
    // The zoom doubles a point and then shifts it by (5, -3): (1, 2) becomes (7, 1) and (4, 6)
    // becomes (13, 9).
    gfxengine::CZoomCamera zoom(2, 5, -3);
    vosk::SetCamera(&zoom);
    CGlobalD3D* global = CGlobalD3D::GetSingleton();
    global->AddPolygon({V(1, 2), V(4, 6)}, vosk::CColor<unsigned char>(0x11, 0x22, 0x33, 0x44));
    CStrips strips;
    global->DrawPolygons(&strips);
    ASSERT_EQ(strips.strips.size(), 1u);
    EXPECT_EQ(strips.strips[0], (std::vector<vosk::math::CVector2<float>>{{7, 1}, {13, 9}}));
    // The first colour component lands in the lowest byte and the fourth in the highest.
    EXPECT_EQ(strips.colors[0], 0x44332211u);
}

TEST_F(GlobalD3DTest, LongPolygonsAreDrawnInStripsOfAtMost256PointsSharingTheirEnds)
{
    const struct
    {
        int points;
        // Each further strip repeats the last point of the one before, so it adds at most 255 new
        // ones. For 600 points the strips cover 0 to 255, 255 to 510 and 510 to 599, which makes
        // 256, 256 and 90. A single point still gives a strip of its own.
        std::vector<int> strips;
    } table[] = {{256, {256}}, {257, {256, 2}}, {511, {256, 256}}, {600, {256, 256, 90}}, {1, {1}}};
    for (const auto& row : table) {
        queue()->polygons.clear();
        queue()->stale = false;
        CPolygon p;
        // The x of a point is its index, so the ends of a strip tell which points it covers.
        for (int i = 0; i < row.points; ++i)
            p.points.push_back(V(i, i % 7));
        CGlobalD3D::GetSingleton()->AddPolygon(p);
        CStrips strips;
        CGlobalD3D::GetSingleton()->DrawPolygons(&strips);
        std::vector<int> sizes;
        for (const auto& s : strips.strips)
            sizes.push_back(int(s.size()));
        EXPECT_EQ(sizes, row.strips) << row.points;
        // Every point is drawn, joined to the next: each strip starts where the last ended.
        for (size_t k = 1; k < strips.strips.size(); ++k)
            EXPECT_EQ(strips.strips[k].front(), strips.strips[k - 1].back());
        // The size check above does not stop the test, so this guards back() against an empty
        // list.
        if (!strips.strips.empty()) {
            EXPECT_EQ(strips.strips.back().back().x, float(row.points - 1));
        }
    }
}

}  // namespace
