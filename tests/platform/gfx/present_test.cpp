// Presenting onto SDL's video surface (dummy driver): copied at the same size, scaled to
// other sizes, converted to other depths; no surface, no harm.
#include <SDL/SDL.h>

#include <random>

#include "gfx_test_support.h"
#include "platform/gfx/raster/pixel_math.h"

namespace {

using namespace gfxtest;

class PresentTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override
    {
        device.Reset();
        system.Reset();
        SDL_Quit();
    }

    SDL_Surface* Mode(int w, int h, int bpp)
    {
        SDL_Surface* s = SDL_SetVideoMode(w, h, bpp, SDL_SWSURFACE);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        return s;
    }

    // A device with a back buffer of bw x bh pixels.
    void MakeDevice(int bw, int bh)
    {
        *system.out() = CGfxSystem::Create();
        SPresentParams p;
        p.backBufferWidth = bw;
        p.backBufferHeight = bh;
        ASSERT_EQ(system->CreateDevice(p, device.out()), EResult::Ok);
    }

    // A device whose back buffer is left half red, right half blue, one white pixel at (1, 1).
    void DrawHalves(int bw, int bh)
    {
        ASSERT_NO_FATAL_FAILURE(MakeDevice(bw, bh));
        const SRect left{0, 0, bw / 2, bh}, right{bw / 2, 0, bw, bh}, dot{1, 1, 2, 2};
        device->Clear(&left, 1, Argb(255, 255, 0, 0));
        device->Clear(&right, 1, Argb(255, 0, 0, 255));
        device->Clear(&dot, 1, 0xffffffffu);
        ASSERT_EQ(device->Present(), EResult::Ok);
    }

    static uint32_t Read(SDL_Surface* s, int x, int y)
    {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        Uint32 v = s->format->BytesPerPixel == 2 ? *reinterpret_cast<const Uint16*>(p) : *reinterpret_cast<const Uint32*>(p);
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return Argb(255, r, g, b);
    }

    Ref<CGfxSystem> system;
    Ref<CDevice> device;
};

TEST_F(PresentTest, SameSizeCopiesEveryPixel)
{
    SDL_Surface* s = Mode(64, 48, 32);
    DrawHalves(64, 48);
    std::vector<uint32_t> back;
    int w, h;
    device->ReadBackBuffer(back, w, h);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(Read(s, x, y), back[size_t(y * 64 + x)] | 0xff000000u) << x << "," << y;
}

// Frames that change only in places are sent only there: the surface shows each whole frame
// all the same, also after the video mode turns to another depth (converted) and back to the
// back buffer's own format (copied as it is).
TEST_F(PresentTest, PartlyChangedFramesShowWholeAcrossDepths)
{
    const int bw = 64, bh = 48;
    ASSERT_NO_FATAL_FAILURE(MakeDevice(bw, bh));
    int frame = 0;
    for (const int bpp : {32, 16, 32}) {
        SDL_Surface* s = Mode(bw, bh, bpp);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 4; ++i, ++frame) {
            // The same background each frame, a square moving across it and one pixel changing
            // colour far from it.
            const SRect all{0, 0, bw, bh}, square{3 * frame, 2 * frame, 3 * frame + 9, 2 * frame + 7},
                dot{bw - 2, bh - 2, bw - 1, bh - 1};
            device->Clear(&all, 1, Argb(255, 0, 128, 0));
            device->Clear(&square, 1, Argb(255, 255, 0, 0));
            device->Clear(&dot, 1, frame % 2 ? 0xffffffffu : Argb(255, 0, 0, 255));
            ASSERT_EQ(device->Present(), EResult::Ok);
            std::vector<uint32_t> back;
            int w, h;
            device->ReadBackBuffer(back, w, h);
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    // What the surface's format keeps of the back buffer's pixel.
                    const uint32_t c = back[size_t(y * bw + x)];
                    Uint8 r, g, b;
                    SDL_GetRGB(SDL_MapRGB(s->format, Uint8(ChR(c)), Uint8(ChG(c)), Uint8(ChB(c))), s->format, &r, &g,
                               &b);
                    ASSERT_EQ(Read(s, x, y), Argb(255, r, g, b)) << bpp << " bits, frame " << frame << " at " << x << ","
                                                                  << y;
                }
        }
    }
}

// Frames that differ from the last in a few single pixels anywhere along a row (at its ends
// too) are shown whole all the same: each row of a changed place is sent from its first
// differing pixel to its last.
TEST_F(PresentTest, ScatteredSinglePixelChangesAreAllShown)
{
    const int bw = 77, bh = 20;
    SDL_Surface* s = Mode(bw, bh, 32);
    ASSERT_NE(s, nullptr);
    ASSERT_NO_FATAL_FAILURE(MakeDevice(bw, bh));
    std::mt19937 rng(5);
    for (int frame = 0; frame < 60; ++frame) {
        const SRect all{0, 0, bw, bh};
        device->Clear(&all, 1, Argb(255, 10, 20, 30));
        // Three dots (one to three in the first frames, where the frames' drawing differs in
        // its commands and every row is looked over), each row's at most once, their places
        // and colours new each frame.
        const int dots = frame < 30 ? 1 + frame % 3 : 3;
        for (int d = 0; d < dots; ++d) {
            const int x = d == 0 && frame % 4 == 0 ? 0 : d == 0 && frame % 4 == 1 ? bw - 1 : int(rng() % bw);
            const int y = (frame + 7 * d) % bh;
            const SRect dot{x, y, x + 1, y + 1};
            device->Clear(&dot, 1, Argb(255, uint8_t(rng()), uint8_t(rng()), 200));
        }
        ASSERT_EQ(device->Present(), EResult::Ok);
        std::vector<uint32_t> back;
        int w, h;
        device->ReadBackBuffer(back, w, h);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                ASSERT_EQ(Read(s, x, y), back[size_t(y * bw + x)] | 0xff000000u) << "frame " << frame << " at " << x
                                                                                   << "," << y;
    }
}

TEST_F(PresentTest, OtherSizesAreScaledAndConverted)
{
    SDL_Surface* s = Mode(640, 480, 32);
    DrawHalves(1024, 768);
    EXPECT_EQ(Read(s, 10, 240), Argb(255, 255, 0, 0));
    EXPECT_EQ(Read(s, 630, 240), Argb(255, 0, 0, 255));
    const uint32_t corner = Read(s, 0, 0);  // filtered: part of the white dot, part red
    EXPECT_EQ(ChR(corner), 255);
    EXPECT_GT(ChG(corner), 0);
    EXPECT_LT(ChG(corner), 255);

    s = Mode(320, 240, 16);
    device->Present();
    EXPECT_EQ(Read(s, 5, 100), Argb(255, 255, 0, 0));
    EXPECT_EQ(Read(s, 300, 100), Argb(255, 0, 0, 255));
}

// The scaling samples every window pixel's centre exactly as the device's bilinear filter
// with clamped edges does: a back buffer of noise, shrunk, enlarged and stretched.
TEST_F(PresentTest, ScalingGivesTheBitsOfTheDevicesBilinearSampler)
{
    const int bw = 97, bh = 61;
    ASSERT_NO_FATAL_FAILURE(MakeDevice(bw, bh));
    std::mt19937 noise(7);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const SRect dot{x, y, x + 1, y + 1};
            device->Clear(&dot, 1, uint32_t(noise()) | 0xff000000u);
        }
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    device->ReadBackBuffer(back, w, h);
    ASSERT_EQ(w, bw);
    const raster::STextureView view{back.data(), bw, bh, bw};

    const struct
    {
        int w, h;
    } sizes[] = {{40, 30}, {200, 150}, {97, 200}, {13, 61}, {1, 1}, {256, 77}};
    for (const auto& size : sizes) {
        SDL_Surface* s = Mode(size.w, size.h, 32);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(device->Present(), EResult::Ok);
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                const int64_t tx = (int64_t(2 * x + 1) * bw * 65536) / (2 * int64_t(size.w)) - 32768;
                const int64_t ty = (int64_t(2 * y + 1) * bh * 65536) / (2 * int64_t(size.h)) - 32768;
                const uint32_t expected = raster::SampleLinear(view, EAddress::Clamp, EAddress::Clamp, tx, ty);
                ASSERT_EQ(Read(s, x, y), expected | 0xff000000u) << size.w << "x" << size.h << " at " << x << "," << y;
            }
    }
}

// A frame that changes in two places far apart is scaled only around them, each on its own:
// the window then holds what scaling the whole new frame gives, pixel for pixel, both where
// the changes reach and between them.
TEST_F(PresentTest, AFrameChangedInTwoFarPlacesIsScaledAsAWholeOne)
{
    const int bw = 97, bh = 61;
    ASSERT_NO_FATAL_FAILURE(MakeDevice(bw, bh));
    SDL_Surface* s = Mode(200, 150, 32);
    ASSERT_NE(s, nullptr);
    // Frames that begin with a whole clear, as the engine's do: the device then tells the
    // present where they differ from the last one.
    const auto frame = [&](uint32_t changed) {
        std::mt19937 noise(7);
        device->Clear(nullptr, 0, 0xff000000u);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const SRect dot{x, y, x + 1, y + 1};
                const bool moved = (x == 3 && y == 4) || (x == 90 && y == 57);
                device->Clear(&dot, 1, (moved ? changed : uint32_t(noise())) | 0xff000000u);
            }
        ASSERT_EQ(device->Present(), EResult::Ok);
    };
    frame(0x123456);
    frame(0xfedcba);
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    device->ReadBackBuffer(back, w, h);
    ASSERT_EQ(back[size_t(4 * bw + 3)] & 0xffffffu, 0xfedcbau);
    const raster::STextureView view{back.data(), bw, bh, bw};
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const int64_t tx = (int64_t(2 * x + 1) * bw * 65536) / (2 * int64_t(200)) - 32768;
            const int64_t ty = (int64_t(2 * y + 1) * bh * 65536) / (2 * int64_t(150)) - 32768;
            const uint32_t expected = raster::SampleLinear(view, EAddress::Clamp, EAddress::Clamp, tx, ty);
            ASSERT_EQ(Read(s, x, y), expected | 0xff000000u) << "at " << x << "," << y;
        }
}

TEST_F(PresentTest, ZeroBackBufferSizeTakesTheVideoSurfaceSize)
{
    Mode(200, 150, 32);
    *system.out() = CGfxSystem::Create();
    SDisplayMode mode;
    system->GetDisplayMode(mode);
    EXPECT_EQ(mode.width, 200);
    SPresentParams p;
    ASSERT_EQ(system->CreateDevice(p, device.out()), EResult::Ok);
    SViewport vp;
    device->GetViewport(vp);
    EXPECT_EQ(vp.width, 200);
    EXPECT_EQ(vp.height, 150);
}

TEST_F(PresentTest, WithoutAVideoSurfacePresentStillSucceeds)
{
    DrawHalves(32, 32);  // no video mode was set
    SDL_Quit();
    EXPECT_EQ(device->Present(), EResult::Ok);
}

}  // namespace
