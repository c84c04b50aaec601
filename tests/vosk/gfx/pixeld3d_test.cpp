// Texture surfaces read back from the device: screen blits (size, turn, tint, texture
// rectangle, camera), texel writes, copies between textures, PNG saves, and the screen
// surface's frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "platform/gfx/device.h"
#include "platform/png/png_codec.h"

namespace pixeld3d_test {

namespace {

using gfxengine::CGfxRig;
using gfxengine::Channel;
using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;

// Needs a CPixelD3D surface, since the result of the cast is used at once. The record gives tests
// access to the texture and to the helper that holds its CPU copy.
vosk::CD3DTexture* RecordOf(IPixel* surface) { return dynamic_cast<vosk::CPixelD3D*>(surface)->GetTexture(); }

class SurfaceTest : public ::testing::Test
{
protected:
    // GoogleTest calls this before it destroys the fixture's members, so the surfaces are freed
    // while the rig still exists.
    void TearDown() override
    {
        for (IPixel* s : made)
            Gfx::FreeImage(s);
    }

    // A buffer whose texels are texel(x, y).
    IPixel* Buffer(int w, int h, const std::function<uint32_t(int, int)>& texel)
    {
        IPixel* s = Gfx::NewBuffer(w, h);
        // EXPECT and not ASSERT, because GoogleTest's fatal checks can only stand in functions
        // returning void.
        EXPECT_FALSE(s->IsNull());
        CGfxRig::Fill(s, texel);
        // TearDown frees what is listed here. A test that gets a surface straight from Gfx must
        // add it to the list or free it itself, but not both.
        made.push_back(s);
        return s;
    }
    IPixel* Solid(int w, int h, uint32_t texel)
    {
        return Buffer(w, h, [texel](int, int) { return texel; });
    }

    void Blit(IPixel* s, int x, int y)
    {
        // The target rectangle has the surface's own width and height, so any other size seen on
        // the screen comes from the surface's scale or from the camera.
        EXPECT_TRUE(s->BlitTo(rig.screen, CRect<int>(0, 0, s->GetWidth(), s->GetHeight()),
                              CRect<int>(x, y, s->GetWidth(), s->GetHeight())));
    }

    CGfxRig rig;
    gfxengine::CImageFolder folder;
    std::vector<IPixel*> made;
};

// Texels and back buffer pixels hold alpha in the top byte, then red, green and blue. A
// CPixelColor packs red in the lowest byte instead, which is why several tests below see red and
// blue change places.
const uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu;

TEST_F(SurfaceTest, AResizedSurfaceKeepsItsSizeAndDrawsAtTheNewOne)
{
    IPixel* s = Solid(32, 32, kWhite);
    EXPECT_EQ(s->Resize(64, 64), s);
    // Resize stores only a scale, 64 / 32 = 2, and leaves the reported width alone. The blit asks
    // for 32 x 32, yet the quad covers 100 to 163.
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetScale(), (vosk::math::CVector2<float>(2, 2)));
    rig.Frame([&] { Blit(s, 100, 100); });
    const auto px = rig.ReadBack();
    for (int i : {100, 131, 163}) {
        EXPECT_EQ(CGfxRig::At(px, i, 100), kWhite) << i;
        EXPECT_EQ(CGfxRig::At(px, 100, i), kWhite) << i;
        EXPECT_EQ(CGfxRig::At(px, 163, i), kWhite) << i;
    }
    // 164 = 100 + 64 is the first column outside the quad and 99 the last one before it, so the
    // edges are exact to the pixel.
    EXPECT_EQ(CGfxRig::At(px, 164, 120), kBlack);
    EXPECT_EQ(CGfxRig::At(px, 120, 164), kBlack);
    EXPECT_EQ(CGfxRig::At(px, 99, 120), kBlack);
}

// A strip of frames (an animated sprite's picture) clipped to one frame and resized shows
// that frame at the asked size, not the whole strip squeezed into it.
TEST_F(SurfaceTest, AClippedSurfaceResizedShowsItsFrameAtTheNewSize)
{
    const uint32_t kRed = 0xffff0000u, kGreen = 0xff00ff00u, kBlue = 0xff0000ffu;
    IPixel* s = Buffer(96, 32, [&](int x, int) { return x < 32 ? kRed : x < 64 ? kGreen : kBlue; });
    s->SetRect(CRect<int>(32, 0, 32, 32));
    EXPECT_EQ(s->Resize(64, 48), s);
    EXPECT_EQ(s->GetWidth(), 32);
    // The scale is measured against the selected frame: 64 / 32 = 2 and 48 / 32 = 1.5. Measured
    // against the 96-wide strip, the first would be about 0.67.
    EXPECT_EQ(s->GetScale(), (vosk::math::CVector2<float>(2, 1.5f)));
    rig.Frame([&] { Blit(s, 100, 100); });
    const auto px = rig.ReadBack();
    // The quad covers x 100 to 163 and y 100 to 147. Red or blue near its sides would mean that
    // neighbouring frames had leaked in.
    for (int x : {101, 131, 162})
        for (int y : {101, 147})
            EXPECT_EQ(CGfxRig::At(px, x, y), kGreen) << x << ", " << y;
    EXPECT_EQ(CGfxRig::At(px, 165, 120), kBlack);
    EXPECT_EQ(CGfxRig::At(px, 120, 149), kBlack);
}

TEST_F(SurfaceTest, RotateStoresTheTurnInRadiansAndTheQuadTurnsAboutItsCentre)
{
    IPixel* s = Solid(40, 20, kWhite);
    auto* d3d = dynamic_cast<vosk::CPixelD3D*>(s);
    // A full turn is stored as 0, not as two pi.
    EXPECT_EQ(s->Rotate(360), s);
    EXPECT_EQ(d3d->GetRotation(), 0.0f);
    s->Rotate(90);
    // The angle is stored as what is left of a full turn: 360 - 90 = 270 degrees, which is
    // 4.712389 in radians.
    EXPECT_NEAR(d3d->GetRotation(), 4.712389f, 1e-6f);
    rig.Frame([&] { Blit(s, 100, 100); });
    const auto px = rig.ReadBack();
    // Centre (120, 110): standing upright it covers x 110..129, y 90..129.
    EXPECT_EQ(CGfxRig::At(px, 120, 93), kWhite);
    EXPECT_EQ(CGfxRig::At(px, 120, 127), kWhite);
    // Without the turn the quad would cover x 100 to 139, so black at 103 and 136 proves that it
    // has left its old place.
    EXPECT_EQ(CGfxRig::At(px, 103, 110), kBlack);
    EXPECT_EQ(CGfxRig::At(px, 136, 110), kBlack);
}

TEST_F(SurfaceTest, TintAndAlphaModulateTheTexelsAndBlend)
{
    IPixel* ground = Solid(10, 10, kWhite);
    IPixel* s = Solid(10, 10, 0xffc86432u);  // red 200, green 100, blue 50
    s->SetProperty(vosk::kPropertyColor, vosk::CAnyContainer(CPixelColor(128, 255, 64)));
    EXPECT_EQ(s->SetAlpha(128), s);
    // Each multiplier is a channel divided by 255. The first three come from the colour property
    // and the fourth from SetAlpha.
    const std::vector<float> multipliers = s->GetColor();
    ASSERT_EQ(multipliers.size(), 4u);
    EXPECT_NEAR(multipliers[0], 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(multipliers[3], 128 / 255.0f, 1e-6f);
    // The white ground has to be drawn first, because the half-transparent surface blends with
    // what is already in the back buffer.
    rig.Frame([&] {
        Blit(ground, 300, 300);
        Blit(s, 300, 300);
    });
    // Taken before the next frame is drawn, since that frame clears the back buffer.
    const uint32_t c = CGfxRig::At(rig.ReadBack(), 305, 305);
    // Multipliers beyond 0..1 are held at its ends.
    IPixel* bright = Solid(4, 4, 0xff808080u);
    bright->SetColor({3.0f, -1.0f, 1.0f, 7.0f});
    rig.Frame([&] { Blit(bright, 400, 400); });
    // The multipliers act as 1, 0, 1 and 1, so grey 0x80 keeps its red and blue, loses its green
    // and stays opaque.
    EXPECT_EQ(CGfxRig::At(rig.ReadBack(), 401, 401), 0xff800080u);
    const double a = 128 / 255.0;
    // Tinted first, then blended with white. Red: 200 * 0.502 = 100.4, times alpha 0.502 is 50.4,
    // plus 255 * 0.498 = 127 makes about 177. Green comes to about 177 and blue to about 133; the
    // tolerance of 2 absorbs rounding on the device.
    EXPECT_NEAR(Channel(c, 16), 200 * (128 / 255.0) * a + 255 * (1 - a), 2);
    EXPECT_NEAR(Channel(c, 8), 100 * a + 255 * (1 - a), 2);
    EXPECT_NEAR(Channel(c, 0), 50 * (64 / 255.0) * a + 255 * (1 - a), 2);
}

TEST_F(SurfaceTest, TheTextureRectangleIsCutAtTheTextureEdge)
{
    // Columns 4..7 of an 8-wide texture shown through a selection reaching 4 texels past
    // its edge: the 8 pixels sample texels 4 to 7.5, not 4 to 11.5.
    IPixel* s = Buffer(8, 8, [](int x, int) { return 0xff000000u | uint32_t(x * 30) << 16; });
    // The selection covers columns 4 to 11, but the texture ends after column 7.
    s->SetRect(CRect<int>(4, 0, 8, 8));
    EXPECT_TRUE(s->IsRectChanged());
    rig.Frame([&] { Blit(s, 200, 200); });
    const auto px = rig.ReadBack();
    // Four texels spread over eight pixels make a step of half a texel. Red is 30 per column, so k
    // = 0 gives 120 and k = 6 gives 210; k = 7 would give 225 but is held at column 7's value,
    // 210.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(Channel(CGfxRig::At(px, 200 + k, 204), 16), std::min(30 * (4 + 0.5 * k), 210.0), 2) << k;
}

TEST_F(SurfaceTest, WithTheCameraFlagOffAZoomingCameraIsIgnored)
{
    // Zoom 2 with offset 100, 50 sends x 20 to 20 * 2 + 100 = 140 and y 20 to 20 * 2 + 50 = 90.
    // The 10 x 10 quad becomes 20 x 20 and ends at 159, 109.
    gfxengine::CZoomCamera zoom(2, 100, 50);
    vosk::SetCamera(&zoom);
    IPixel* s = Solid(10, 10, kWhite);
    rig.Frame([&] { Blit(s, 20, 20); });
    auto px = rig.ReadBack();
    EXPECT_EQ(CGfxRig::At(px, 140, 90), kWhite);
    EXPECT_EQ(CGfxRig::At(px, 159, 109), kWhite);
    EXPECT_EQ(CGfxRig::At(px, 25, 25), kBlack);

    // The flag belongs to the surface, not to the camera: the zooming camera stays installed and
    // the quad still lands at 20 to 29 unscaled.
    s->SetProperty(vosk::kPropertyUseCamera, vosk::CAnyContainer(false));
    rig.Frame([&] { Blit(s, 20, 20); });
    px = rig.ReadBack();
    EXPECT_EQ(CGfxRig::At(px, 20, 20), kWhite);
    EXPECT_EQ(CGfxRig::At(px, 29, 29), kWhite);
    EXPECT_EQ(CGfxRig::At(px, 30, 25), kBlack);
    EXPECT_EQ(CGfxRig::At(px, 150, 100), kBlack);
}

TEST_F(SurfaceTest, WhileTheSpriteDeviceIsInUseScreenBlitsDrawNothing)
{
    IPixel* s = Solid(10, 10, kWhite);
    CGfxRig::info()->useSpriteDevice = true;
    // Blit also expects true from BlitTo, so the skipped drawing is not reported to the caller as
    // a failure.
    rig.Frame([&] { Blit(s, 20, 20); });
    // The flag sits in device info reached through a static function, not in this surface, so it
    // is switched off again once the frame is done.
    CGfxRig::info()->useSpriteDevice = false;
    EXPECT_EQ(CGfxRig::At(rig.ReadBack(), 25, 25), kBlack);
}

TEST_F(SurfaceTest, CleanClearsTheRectangleWithinTheSelection)
{
    // The rectangle is relative to the selection at 16, 16 and is cut to it. The second row covers
    // x 12 to 19 and y 14 to 21, of which 16 to 19 and 16 to 21 remain; the third would reach 37
    // and stops at 31. In the last row x0 lies beyond x1, so no texel counts as cleared.
    const struct
    {
        CRect<int> clean;
        int x0, y0, x1, y1;  // cleared texels, inclusive
    } table[] = {{{0, 0, 8, 8}, 16, 16, 23, 23},
                 {{-4, -2, 8, 8}, 16, 16, 19, 21},
                 {{12, 14, 10, 10}, 28, 30, 31, 31},
                 {{-20, 0, 4, 4}, 1, 1, 0, 0}};  // ends left of the selection: nothing
    // Runs every case without and with a CPU copy, since the result must be the same whichever of
    // the two Clean has to work on.
    for (bool helper : {false, true}) {
        for (const auto& row : table) {
            IPixel* s = Solid(32, 32, kWhite);
            s->SetRect(CRect<int>(16, 16, 16, 16));
            if (helper)
                RecordOf(s)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(s));
            s->Clean(row.clean);
            // The flush must come before the texels are read, because pixels changed in a helper
            // reach the texture only then.
            vosk::D3D_UpdateDrawingHelpers();
            const std::vector<uint32_t> texels = CGfxRig::Texels(s);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool cleared = x >= row.x0 && x <= row.x1 && y >= row.y0 && y <= row.y1;
                    ASSERT_EQ(texels[size_t(y * 32 + x)], cleared ? 0u : kWhite)
                        << x << "," << y << " helper " << helper << " rect " << row.clean.x << "," << row.clean.y;
                }
        }
    }
}

TEST_F(SurfaceTest, PutPixelSkipsTheLastRowAndColumn)
{
    IPixel* s = Solid(6, 4, 0u);
    // In a 6 x 4 surface the writable part is x 0 to 4 and y 0 to 2. The last column, the last row
    // and positions outside are ignored without an error.
    const struct
    {
        int x, y;
        bool written;
    } table[] = {{0, 0, true}, {4, 2, true}, {5, 0, false}, {0, 3, false}, {5, 3, false}, {-1, 1, false}, {2, 9, false}};
    for (const auto& row : table)
        s->PutPixel(row.x, row.y, CPixelColor(1, 2, 3, 4));
    const std::vector<uint32_t> texels = CGfxRig::Texels(s);
    // Positions outside the surface have no texel to look up; for them it is enough that the call
    // returned.
    for (const auto& row : table)
        if (row.x >= 0 && row.x < 6 && row.y >= 0 && row.y < 4) {
            // The colour goes in with its own packing, red lowest: 1, 2, 3, 4 becomes 0x04030201,
            // with no exchange of red and blue.
            EXPECT_EQ(texels[size_t(row.y * 6 + row.x)], row.written ? 0x04030201u : 0u) << row.x << "," << row.y;
        }

    // With a helper the write waits in it for the flush.
    RecordOf(s)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(s));
    s->PutPixel(1, 1, CPixelColor(9, 9, 9, 9));
    // Index 7 is row 1, column 1: 1 * 6 + 1.
    EXPECT_EQ(CGfxRig::Texels(s)[7], 0u);
    EXPECT_EQ(RecordOf(s)->helper->GetDirtyRect(), CRect<int>(1, 1, 1, 1));
    vosk::D3D_UpdateDrawingHelpers();
    EXPECT_EQ(CGfxRig::Texels(s)[7], 0x09090909u);
}

TEST_F(SurfaceTest, OperationsKeptAsTheyAre)
{
    IPixel* s = Solid(4, 4, kWhite);
    logtest::CRecordedLog log;
    EXPECT_EQ(s->Clone(), s);
    // The texel is white, yet the answer is all zero. Each call logs its own line, unlike the
    // screen surface, which reports an operation once.
    EXPECT_EQ(s->GetPixel(1, 1), CPixelColor(0, 0, 0, 0));
    EXPECT_EQ(s->GetPixel(1, 1), CPixelColor(0, 0, 0, 0));
    EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_ERROR),
              (std::vector<std::string>{"CPixelD3D::Clone() : not implemented!", "CPixelD3D::GetPixel() : not implemented!",
                                        "CPixelD3D::GetPixel() : not implemented!"}));

    IPixel* coloured = Gfx::NewBufferWithColor(3, 3, 0xff00ff00u);
    made.push_back(coloured);
    EXPECT_EQ(CGfxRig::Texels(coloured), std::vector<uint32_t>(9, 0u));  // the colour is not used

    // Neither the size nor a texture is taken from the model: the result is empty with width 0,
    // though it is not the null surface.
    IPixel* like = Gfx::NewBufferLike(s);
    EXPECT_TRUE(like->IsEmpty());
    EXPECT_FALSE(like->IsNull());
    EXPECT_EQ(like->GetType(), 2);
    EXPECT_EQ(like->GetWidth(), 0);
    Gfx::FreeImage(like);
    // Freeing accepts both the null surface and a null pointer.
    Gfx::FreeImage(vosk::CPixelNull::GetInstance());
    Gfx::FreeImage(nullptr);
}

TEST_F(SurfaceTest, PropertiesAndColourMultipliers)
{
    IPixel* s = Solid(2, 2, kWhite);
    auto* d3d = dynamic_cast<vosk::CPixelD3D*>(s);
    EXPECT_TRUE(d3d->GetUseCamera());
    // A whole number is accepted for the flag, 0 meaning false.
    s->SetParameter(vosk::kPropertyUseCamera, vosk::CAnyContainer(0));
    EXPECT_FALSE(d3d->GetUseCamera());
    s->SetProperty(vosk::kPropertyColor, vosk::CAnyContainer(CPixelColor(255, 51, 0, 7)));
    // 51 / 255 = 0.2. The colour's alpha of 7 is not taken over; the fourth multiplier stays at 1.
    EXPECT_EQ(s->GetColor(), (std::vector<float>{1.0f, 0.2f, 0.0f, 1.0f}));
    s->SetProperty(vosk::kPropertyColor, vosk::CAnyContainer(std::string("red")));  // not a colour: black
    EXPECT_EQ(s->GetColor(), (std::vector<float>{0, 0, 0, 1.0f}));
    // These two property numbers leave the multipliers as they are, which the check after the next
    // call confirms.
    s->SetProperty(130, vosk::CAnyContainer(5));
    s->SetProperty(77, vosk::CAnyContainer(5));
    s->SetColor({0.5f, 0.5f, 0.5f});  // not four: ignored
    EXPECT_EQ(s->GetColor(), (std::vector<float>{0, 0, 0, 1.0f}));
    s->SetColor({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(s->GetColor(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(SurfaceTest, ClipRectMovesByTheSelectionAndCutsAtItsFarEdges)
{
    IPixel* s = Solid(64, 64, kWhite);
    s->SetRect(CRect<int>(8, 4, 20, 10));
    auto* d3d = dynamic_cast<vosk::CPixelD3D*>(s);
    // The selection ends at x 8 + 20 = 28 and y 4 + 10 = 14. The second row moves to 23, 6, so 28
    // - 23 = 5 columns and 14 - 6 = 8 rows remain. The last row shows that nothing is cut at the
    // near edges: -3 becomes 5, left of the selection.
    const struct
    {
        CRect<int> in, out;
    } table[] = {{{0, 0, 5, 5}, {8, 4, 5, 5}},
                 {{15, 2, 10, 10}, {23, 6, 5, 8}},
                 {{0, 0, 20, 10}, {8, 4, 20, 10}},
                 {{-3, -3, 4, 4}, {5, 1, 4, 4}}};
    for (const auto& row : table)
        EXPECT_EQ(d3d->ClipRect(row.in), row.out) << row.in.x << "," << row.in.y;
}

TEST_F(SurfaceTest, PixelDataReadsTexelsWithRedAndBlueExchanged)
{
    IPixel* s = Buffer(3, 2, [](int x, int y) { return 0x80000000u | uint32_t(x * 40) << 16 | uint32_t(y * 50); });
    const vosk::CPixelArray data = s->GetPixelData();
    ASSERT_EQ(data.GetWidth(), 3);
    ASSERT_EQ(data.GetHeight(), 2);
    EXPECT_EQ(data.Get(2, 1), CPixelColor(50, 0, 80, 0x80));  // texel blue in r, red in b

    // Pixels painted into the helper and not yet flushed are read too.
    RecordOf(s)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(s));
    // Asking for the buffer with false marks nothing as changed, so the painted pixel has to be
    // added to the dirty rectangle by hand.
    s->GetPixelBuffer(false)->Pixel(0, 0) = 0xff0000ffu;
    RecordOf(s)->helper->ExtendDirtyRect(CRect<int>(0, 0, 1, 1));
    EXPECT_EQ(s->GetPixelData().Get(0, 0), CPixelColor(255, 0, 0, 255));

    // A lock that keeps failing: three tries, one line, opaque black.
    platform::gfx::SLockedRect held;
    // The test holds the texture's lock itself, which makes every attempt of GetPixelData fail
    // until UnlockRect below.
    ASSERT_EQ(RecordOf(s)->texture->LockRect(0, held, nullptr, 0), platform::gfx::EResult::Ok);
    logtest::CRecordedLog log;
    const vosk::CPixelArray blocked = s->GetPixelData();
    RecordOf(s)->texture->UnlockRect(0);
    EXPECT_EQ(gfxengine::AllLines(log), std::vector<std::string>{"CPixelD3D::GetPixelData() - LockRect failed"});
    // Even after the failure the array has the surface's full size, 3 * 2 = 6, so callers may go
    // on indexing it.
    ASSERT_EQ(blocked.GetCount(), 6);
    for (const CPixelColor& c : blocked.GetElements())
        EXPECT_EQ(c, CPixelColor(0, 0, 0, 255));
}

TEST_F(SurfaceTest, PixelBuffersOfTheHelper)
{
    IPixel* s = Solid(4, 2, 0u);
    EXPECT_EQ(s->GetColorArray(true), nullptr);  // no helper yet
    RecordOf(s)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(s));
    vosk::CPixelBuffer* own = s->GetPixelBuffer(true);
    ASSERT_NE(own, nullptr);
    // Asking with true marks the whole surface dirty, whether or not the caller writes to it.
    EXPECT_EQ(RecordOf(s)->helper->GetDirtyRect(), CRect<int>(0, 0, 4, 2));

    // With offsets of 1 the pixel 0, 0 lies at 1, 1 in memory, so a 2 x 2 part of the 3 x 3 buffer
    // remains to be copied.
    vosk::CPixelBuffer other(3, 3);
    other.xOffset = 1;
    other.yOffset = 1;
    other.Pixel(0, 0) = 11;
    other.Pixel(1, 1) = 22;
    // Clears the dirty state left by GetPixelBuffer(true); otherwise the IsDirty check below would
    // pass without SetPixelBuffer having marked anything.
    vosk::D3D_UpdateDrawingHelpers();
    s->SetPixelBuffer(&other);  // only what lies beyond the offsets and on the surface
    EXPECT_TRUE(RecordOf(s)->helper->IsDirty());
    vosk::D3D_UpdateDrawingHelpers();
    const std::vector<uint32_t> texels = CGfxRig::Texels(s);
    EXPECT_EQ(texels[0], 11u);
    // Index 5 is row 1, column 1 of the 4-wide surface.
    EXPECT_EQ(texels[5], 22u);
}

TEST_F(SurfaceTest, BlitsBetweenTexturesCopyAndStretch)
{
    IPixel* from = Buffer(2, 2, [](int x, int y) { return uint32_t(1 + x + 2 * y); });
    IPixel* to = Solid(6, 5, 0xeeu);
    // Each source texel fills a 2 x 2 block with its exact value, so the stretch picks texels and
    // does not mix neighbours. The border of 0xee shows that nothing outside the target rectangle
    // is written.
    EXPECT_TRUE(from->BlitTo(to, CRect<int>(0, 0, 2, 2), CRect<int>(1, 1, 4, 4)));
    const std::vector<uint32_t> expected = {0xee, 0xee, 0xee, 0xee, 0xee, 0xee,  //
                                            0xee, 1,    1,    2,    2,    0xee,  //
                                            0xee, 1,    1,    2,    2,    0xee,  //
                                            0xee, 3,    3,    4,    4,    0xee,  //
                                            0xee, 3,    3,    4,    4,    0xee};
    EXPECT_EQ(CGfxRig::Texels(to), expected);
    EXPECT_EQ(RecordOf(to)->helper, nullptr);  // neither had a CPU copy

    // Selections place both rectangles.
    to->SetRect(CRect<int>(4, 3, 2, 2));
    // Without rectangles the copy goes to the target's selection: source texel 0, 0 lands at 4, 3
    // and source texel 1, 1 at 5, 4.
    EXPECT_TRUE(from->BlitTo(to));
    EXPECT_EQ(CGfxRig::Texels(to)[3 * 6 + 4], 1u);
    EXPECT_EQ(CGfxRig::Texels(to)[4 * 6 + 5], 4u);
}

TEST_F(SurfaceTest, CopiesCarryPaintedPixelsAndKeepTheTargetsCopyInStep)
{
    // The source was painted through its helper and not flushed yet.
    IPixel* canvas = Solid(8, 8, 0u);
    RecordOf(canvas)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(canvas));
    canvas->GetPixelBuffer(false)->Pixel(3, 3) = 0xff123456u;
    RecordOf(canvas)->helper->ExtendDirtyRect(CRect<int>(3, 3, 1, 1));

    IPixel* stroke = Solid(4, 4, 0u);
    // The source rectangle starts at 2, 2, so the pixel painted at 3, 3 arrives at 1, 1.
    EXPECT_TRUE(canvas->BlitTo(stroke, CRect<int>(2, 2, 4, 4), CRect<int>(0, 0, 4, 4)));
    EXPECT_EQ(CGfxRig::Texels(stroke)[1 * 4 + 1], 0xff123456u);
    // The target had no helper before. It gets one because the source has one, and the copied
    // pixels stand in its CPU buffer as well as in the texture.
    ASSERT_NE(RecordOf(stroke)->helper, nullptr);
    EXPECT_EQ(stroke->GetPixelBuffer(false)->Pixel(1, 1), 0xff123456u);

    // A target whose own copy has older pixels there: the copy is not undone by its flush.
    IPixel* target = Solid(4, 4, 0u);
    RecordOf(target)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(target));
    // Leaves an older pixel waiting in the target's helper, with the whole surface marked dirty.
    target->GetPixelBuffer(true)->Pixel(0, 0) = 0xff999999u;
    IPixel* plain = Solid(2, 2, 0xff0000ffu);
    EXPECT_TRUE(plain->BlitTo(target, CRect<int>(0, 0, 2, 2), CRect<int>(0, 0, 2, 2)));
    // If the blit had left that waiting pixel untouched, this flush would put 0xff999999 back over
    // the copied blue.
    vosk::D3D_UpdateDrawingHelpers();
    EXPECT_EQ(CGfxRig::Texels(target)[0], 0xff0000ffu);
}

TEST_F(SurfaceTest, BlitFailuresAreOneLineAndFalse)
{
    IPixel* s = Solid(4, 4, kWhite);
    IPixel* bare = Gfx::NewBufferLike(s);
    made.push_back(bare);
    IPixel* past = Solid(4, 4, kWhite);
    past->SetRect(CRect<int>(2, 2, 4, 4));  // a selection reaching past the texture
    const struct
    {
        // The blits are stored as functions so that each runs inside the loop, under a log of its
        // own.
        std::function<bool()> blit;
        std::string line;
    } table[] = {
        {[&] { return s->BlitTo(nullptr); }, "CPixelD3D::BlitTo() - failed because we tried to blit to a null surface."},
        {[&] { return s->BlitTo(vosk::CPixelNull::GetInstance()); },
         "CPixelD3D::BlitTo() - failed because we tried to blit to a null surface."},
        {[&] { return s->BlitTo(bare); }, "CPixelD3D::BlitTo() failed because destination didn't have a texture set."},
        {[&] {
             // Of the screen's BlitTo forms, the one with the extra vector ends in the texture
             // surface's code and fails for want of a texture. The two shorter ones only report
             // that they are not implemented and return true.
             return rig.screen->BlitTo(s, CRect<int>(0, 0, 2, 2), CRect<int>(0, 0, 2, 2),
                                       vosk::math::CVector2<float>(1, 1));
         },
         "CPixelD3D::BlitTo() failed because source didn't have a texture set."},
        {[&] { return past->BlitTo(s); },
         "CPixelD3D::BlitTo() - D3DXLoadSurfaceFromSurface failed: surface copy rectangle outside its surface"},
    };
    for (const auto& row : table) {
        // A new log for each row, so that every failure must account for exactly one error line.
        logtest::CRecordedLog log;
        EXPECT_FALSE(row.blit());
        EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_ERROR), std::vector<std::string>{row.line});
    }
    logtest::CRecordedLog log;
    EXPECT_FALSE(bare->BlitTo(s));  // an empty surface draws nothing, silently
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST_F(SurfaceTest, SaveToWritesTheTexelsAsRgbaWithTheCommentChunk)
{
    // The channels tell position apart: alpha is 0x40 for the first row and 0x80 for the second,
    // red is 80 per column, green is fixed at 0x77 and blue is the row.
    IPixel* s = Buffer(3, 2, [](int x, int y) { return 0x40000000u * uint32_t(1 + y) | uint32_t(x * 80) << 16 | 0x7700u | uint32_t(y); });
    const std::string file = folder.File("saved.png");
    ASSERT_TRUE(s->SaveTo(file));
    platform::png::SImage image;
    ASSERT_EQ(platform::png::DecodeFile(file, image), 0u);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The decoded bytes stand in the order red, green, blue, alpha, so the red held in
            // texel bits 16 to 23 must come out first.
            const uint8_t* p = &image.rgba[size_t((y * 3 + x) * 4)];
            EXPECT_EQ(p[0], x * 80);
            EXPECT_EQ(p[1], 0x77);
            EXPECT_EQ(p[2], y);
            EXPECT_EQ(p[3], 0x40 * (1 + y));
        }
    ASSERT_EQ(image.texts.size(), 1u);
    EXPECT_EQ(image.texts[0].key, "Comment");
    EXPECT_EQ(image.texts[0].text, "Created with LodePNG");

    // Only lower-case "png" names.
    for (const std::string name : {"x.PNG", "pn", "", "shot.pnG", "x.png.txt"})
        EXPECT_FALSE(s->SaveTo(folder.File("") + name)) << name;
    // The loop puts the folder in front of each name, so only this call passes a whole path
    // shorter than the three letters looked for.
    EXPECT_FALSE(s->SaveTo("pn"));
    EXPECT_FALSE(std::filesystem::exists("pn"));
}

TEST_F(SurfaceTest, ASaveToAnUnwritablePlaceFailsWithOneLineAndNoFile)
{
    IPixel* s = Solid(4, 4, kWhite);
    logtest::CRecordedLog log;
    EXPECT_FALSE(s->SaveTo(folder.File("no/such/folder/x.png")));
    // Exactly one error, and below exactly one line of any level, so the failure is not reported a
    // second time elsewhere.
    EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_ERROR).size(), 1u);
    EXPECT_EQ(log.listener.lines.size(), 1u);
    // A folder in the file's place.
    std::filesystem::create_directories(folder.File("taken.png"));
    EXPECT_FALSE(s->SaveTo(folder.File("taken.png")));
    size_t files = 0;
    // Counts regular files at any depth, so a partly written file left by either attempt would be
    // found; the folder taken.png itself does not count.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 0u);
}

class ScreenTest : public SurfaceTest
{
};

TEST_F(ScreenTest, TheScreenTakesTheViewportAndLogsEachMissingOperationOnce)
{
    EXPECT_EQ(rig.screen->GetRect(), CRect<int>(0, 0, 1024, 768));
    EXPECT_EQ(rig.screen->GetWholeWidth(), 1024);
    EXPECT_FALSE(rig.screen->IsEmpty());
    EXPECT_TRUE(rig.screen->IsScreen());
    EXPECT_EQ(vosk::GetScreenSurface(), rig.screen);
    IPixel* s = Solid(2, 2, kWhite);
    logtest::CRecordedLog log;
    // 90000 calls must leave a single line: the screen remembers which operations it has already
    // reported.
    for (int y = 0; y < 300; ++y)  // a gradient's worth of calls
        for (int x = 0; x < 300; ++x)
            rig.screen->PutPixel(x, y, CPixelColor(1, 2, 3));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.screen->GetPixel(0, 0), CPixelColor(0, 0, 0, 0));
        rig.screen->Clean(CRect<int>(0, 0, 1, 1));
        EXPECT_EQ(rig.screen->Resize(5, 5), rig.screen);
        EXPECT_EQ(rig.screen->Rotate(5), rig.screen);
        EXPECT_EQ(rig.screen->SetAlpha(5), rig.screen);
        EXPECT_EQ(rig.screen->Clone(), rig.screen);
        // The unimplemented blits answer true, whereas SaveTo answers false, so a caller cannot
        // tell from the result that nothing was copied.
        EXPECT_TRUE(rig.screen->BlitTo(s));
        EXPECT_TRUE(rig.screen->BlitTo(s, CRect<int>(0, 0, 1, 1), CRect<int>(0, 0, 1, 1)));
        EXPECT_FALSE(rig.screen->SaveTo("screen.png"));
    }
    // Lines are expected in the order of the first calls. The second round of the loop adds none,
    // and the two BlitTo forms share one line.
    std::vector<std::string> expected;
    for (const char* op : {"PutPixel", "GetPixel", "Clean", "Resize", "Rotate", "SetAlpha", "Clone", "BlitTo", "SaveTo"})
        expected.push_back(std::string("CPixelScreenD3D::") + op + "() : not implemented!");
    EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_ERROR), expected);
    EXPECT_EQ(log.listener.lines.size(), expected.size());
    EXPECT_EQ(rig.screen->GetScale(), (vosk::math::CVector2<float>(1, 1)));
    EXPECT_TRUE(rig.screen->GetPixelData().IsEmpty());
    EXPECT_EQ(rig.screen->GetPixelBuffer(true), nullptr);
    EXPECT_FALSE(std::filesystem::exists("screen.png"));
}

TEST_F(ScreenTest, AFrameBeginsClearedWithTheFirstBlitAndEndsPresented)
{
    // This screen is not the rig's and has no device, so no frame can begin.
    vosk::CPixelScreenD3D detached;
    EXPECT_FALSE(detached.BeginFrame());
    detached.EndFrame();  // without a device: nothing

    IPixel* s = Solid(4, 4, kWhite);
    // Puts a white quad at the corner, so that the second frame has something to clear.
    rig.Frame([&] { Blit(s, 0, 0); });
    EXPECT_FALSE(rig.screen->IsInScene());
    rig.Frame([&] {
        EXPECT_TRUE(rig.screen->BeginFrame());
        EXPECT_TRUE(rig.screen->IsInScene());
        Blit(s, 10, 10);
        EXPECT_TRUE(rig.screen->BeginFrame());  // one scene per frame
    });
    const auto px = rig.ReadBack();
    EXPECT_EQ(CGfxRig::At(px, 1, 1), kBlack);  // the last frame cleared the first one's quad
    EXPECT_EQ(CGfxRig::At(px, 11, 11), kWhite);
}

TEST_F(ScreenTest, ALostDeviceFailsEveryScreenBlitWithTheDirect3DNumber)
{
    IPixel* s = Solid(4, 4, kWhite);
    rig.device->SimulateLoss();
    {
        logtest::CRecordedLog log;
        // The blit has to begin the frame's scene, finds the device lost and gives false; the only
        // line is the device's own answer.
        EXPECT_FALSE(s->BlitTo(rig.screen));
        EXPECT_EQ(log.listener.lines, (std::vector<std::pair<std::string, int>>{
                                          {"TestCooperativeLevel() failed - -2005530520\n", vosk::LOG_NORMAL}}));
    }
    // Getting the device back is not enough: until it has been reset, beginning a frame still
    // fails, with a different number.
    rig.device->SimulateRestore();
    logtest::CRecordedLog log;
    EXPECT_FALSE(rig.screen->BeginFrame());
    EXPECT_EQ(gfxengine::AllLines(log), std::vector<std::string>{"TestCooperativeLevel() failed - -2005530519"});
    // Resets the device, so that it is usable again when the fixture frees its surfaces.
    rig.LoseAndReset();
}

TEST_F(ScreenTest, TheFrameEndDrawsTheQueuedPolygonsThroughTheCamera)
{
    gfxengine::CZoomCamera zoom(2, 0, 0);
    vosk::SetCamera(&zoom);
    // The first point is repeated at the end to close the outline.
    const std::vector<vosk::math::CVector2<int>> square = {{50, 50}, {60, 50}, {60, 60}, {50, 60}, {50, 50}};
    vosk::impl::CGlobalD3D::GetSingleton()->AddPolygon(square, CPixelColor(255, 0, 0, 255));
    // A fully transparent surface: its blit serves only to begin the scene, without which the
    // frame would have no end at which to draw the queue.
    IPixel* s = Solid(2, 2, 0u);
    rig.Frame([&] { Blit(s, 0, 0); });
    const auto px = rig.ReadBack();
    // Red in the colour's packing lands in the blue bits of the back buffer.
    EXPECT_EQ(CGfxRig::At(px, 100, 100), 0xff0000ffu);
    // The zoom doubles the square to 100 to 120 on both axes. 110, 100 lies on its top edge, while
    // 110, 110 in the middle stays black, because only the outline is drawn. Black at 50, 50 shows
    // that nothing was drawn at the unscaled place.
    EXPECT_EQ(CGfxRig::At(px, 110, 100), 0xff0000ffu);
    EXPECT_EQ(CGfxRig::At(px, 120, 120), 0xff0000ffu);
    EXPECT_EQ(CGfxRig::At(px, 110, 110), kBlack);
    EXPECT_EQ(CGfxRig::At(px, 50, 50), kBlack);
}

}  // namespace

}  // namespace pixeld3d_test
