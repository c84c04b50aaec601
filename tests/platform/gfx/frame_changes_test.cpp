// Frames drawn only where they differ from the last one must give the back buffer drawing
// them whole gives, byte for byte: scenes of many sprites through a run of changes (moving,
// appearing, disappearing, tinted, turned, the whole view moved, a texture's texels
// rewritten, lines), each frame presented as drawn and then again whole.
#include <random>
#include <string>

#include "gfx_test_support.h"

namespace {

using namespace gfxtest;

struct SSprite
{
    float x, y, w, h, angle;
    uint32_t tint;
    int texture;  // 0 the sprite picture, 1 the one rewritten
    bool point;   // point filtering
    bool shown;
};

class FrameChangesTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ApplyFixedStates(device.get());
        std::mt19937 rng(3);
        *sprite.out() = NewTexture(40, 30, [&](int x, int y) {
            const uint32_t a = (x / 5 + y / 5) % 3 == 0 ? 0u : (x + y) % 7 == 0 ? 128u : 255u;
            return (a << 24) | (rng() & 0xffffffu);
        });
        Repaint(0);
        *back.out() = NewTexture(512, 384, [](int x, int y) { return Argb(255, x & 255, y & 255, (x ^ y) & 255); });
        for (int i = 0; i < 80; ++i)
            sprites.push_back({float(int(rng() % 1000)) - 20, float(int(rng() % 740)) - 20, 40, 30, 0,
                               0xffffffffu, i % 9 == 0 ? 1 : 0, i % 5 == 0, true});
    }

    // The second picture's texels, from a seed.
    void Repaint(int seed)
    {
        if (!painted.get())
            *painted.out() = NewTexture(24, 24, [](int, int) { return 0u; });
        SLockedRect lr;
        ASSERT_EQ(painted->LockRect(0, lr, nullptr, kLockNone), EResult::Ok);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] =
                    Argb(x < 4 ? 0 : 255, uint32_t(seed * 40 + x * 9) & 255, uint32_t(y * 10), 90);
        ASSERT_EQ(painted->UnlockRect(0), EResult::Ok);
    }

    // One frame as the screen surface draws it: the clear, the background doubled, the
    // sprites moved by the view offset, a line; presented.
    std::vector<uint32_t> Frame(bool whole)
    {
        if (whole)
            device->RedrawWholeNextFrame();
        device->Clear(nullptr, 0, 0xff000000u);
        device->BeginScene();
        DrawBlit(device.get(), back.get(), ScreenQuad(0, 0, 1024, 768, 0, 0, 0, 512, 384, 512, 384));
        for (const SSprite& s : sprites) {
            if (!s.shown)
                continue;
            CTexture* t = s.texture ? painted.get() : sprite.get();
            const int tw = s.texture ? 24 : 40, th = s.texture ? 24 : 30;
            DrawBlit(device.get(), t,
                     ScreenQuad(s.x + viewX, s.y + viewY, s.w, s.h, s.angle, 0, 0, tw, th, tw, th, s.tint),
                     s.point ? EFilter::Point : EFilter::Linear);
        }
        device->EndScene();
        EXPECT_EQ(device->Present(), EResult::Ok);
        return ReadBack();
    }

    // The frame drawn on from the last one, then whole: the same bytes.
    void ExpectSameBothWays(const char* what)
    {
        const std::vector<uint32_t> changed = Frame(false);
        const std::vector<uint32_t> whole = Frame(true);
        size_t differing = 0;
        for (size_t i = 0; i < changed.size(); ++i)
            differing += changed[i] != whole[i];
        EXPECT_EQ(differing, 0u) << what;
    }

    Ref<CTexture> sprite, painted, back;
    std::vector<SSprite> sprites;
    float viewX = 0, viewY = 0;
};

TEST_F(FrameChangesTest, EveryKindOfChangeGivesTheWholeFramesPixels)
{
    std::mt19937 rng(9);
    Frame(true);
    ExpectSameBothWays("nothing changed");
    for (int round = 0; round < 3; ++round) {
        sprites[size_t(rng() % 80)].x += 0.37f;  // a sub-pixel move
        sprites[size_t(rng() % 80)].y += 13;
        ExpectSameBothWays("moved");
        sprites[size_t(rng() % 80)].shown = false;
        ExpectSameBothWays("gone");
        for (SSprite& s : sprites)
            if (!s.shown) {
                s.shown = true;
                break;
            }
        ExpectSameBothWays("back");
        sprites[size_t(rng() % 80)].tint = 0x80ff4020u;
        ExpectSameBothWays("tinted");
        sprites[size_t(rng() % 80)].angle = 0.4f * float(round + 1);
        sprites[size_t(rng() % 80)].w = 57;  // scaled
        ExpectSameBothWays("turned and scaled");
        viewX += 3.5f;
        viewY -= 2;
        ExpectSameBothWays("the view moved");
        Repaint(round + 1);
        ExpectSameBothWays("a texture rewritten");
        sprites.push_back({float(int(rng() % 900)), float(int(rng() % 700)), 40, 30, 0, 0xffffffffu, 0, false, true});
        ExpectSameBothWays("one more sprite");
        sprites.erase(sprites.begin() + long(rng() % sprites.size()));
        ExpectSameBothWays("one sprite fewer");
    }
}

TEST_F(FrameChangesTest, WorkerCountLeavesPartialFramesAlike)
{
    for (int threads : {1, 3}) {
        device->SetRasterThreads(threads);
        Frame(true);
        sprites[4].x += 100;
        sprites[70].tint = 0xff00ff00u;
        ExpectSameBothWays("moved and tinted");
    }
}

// Turned and scaled sprites crossing the edges of the changed areas are drawn there cut to
// them: each pixel as the whole frame gives it.
TEST_F(FrameChangesTest, TurnedSpritesCutByTheChangedAreas)
{
    std::mt19937 rng(21);
    for (size_t i = 0; i < sprites.size(); ++i) {
        SSprite& s = sprites[i];
        s.angle = float(rng() % 628) / 100.0f;
        s.w = 20.0f + float(rng() % 80);
        s.h = 15.0f + float(rng() % 60);
        s.tint = i % 3 == 0 ? 0xc0ffa060u : 0xffffffffu;
    }
    for (int threads : {1, 3}) {
        device->SetRasterThreads(threads);
        Frame(true);
        for (int round = 0; round < 4; ++round) {
            sprites[size_t(rng() % sprites.size())].x += 7.3f;
            sprites[size_t(rng() % sprites.size())].angle += 0.2f;
            sprites[size_t(rng() % sprites.size())].tint = 0xe0ffffffu;
            ExpectSameBothWays((std::to_string(threads) + " threads, round " + std::to_string(round)).c_str());
        }
    }
}

// A draw given what the draw in its place was given the frame before takes the triangles set
// up then: each frame of a long-lived device must give what a new device (no frame before it)
// gives, through draws alike in their vertices but not in their texture's size, filter, cull
// mode or transform, draws coming one place later, and frames carried out before their present.
TEST(DeviceRedraws, DrawsGivenAsBeforeGiveWhatANewDeviceGives)
{
    struct SDraw
    {
        float x, y, angle;
        int texture;  // 0: 40 x 30, 1: 24 x 24
        EFilter filter;
        ECull cull;
        float shift;  // the world transform's move to the right, in clip units
    };
    struct SFrame
    {
        const char* what;
        std::vector<SDraw> draws;
        int flushAfter;  // draws after which the back buffer is read in the scene (-1: none)
    };
    const SDraw a{100, 80, 0, 0, EFilter::Linear, ECull::Off, 0}, b{300, 200, 0.5f, 0, EFilter::Linear, ECull::Off, 0},
        c{500, 300, 0.01f, 1, EFilter::Linear, ECull::Off, 0}, d{700, 500, 2.0f, 0, EFilter::Linear, ECull::Off, 0};
    SDraw bSmall = b, cPoint = c, dCulled = d, aShifted = a, aShiftedMore = a;
    bSmall.texture = 1;
    cPoint.filter = EFilter::Point;
    dCulled.cull = ECull::Clockwise;
    aShifted.shift = 0.1f;
    aShiftedMore.shift = 0.2f;
    const SFrame frames[] = {
        {"first", {a, b, c, d}, -1},
        {"the same", {a, b, c, d}, -1},
        {"a texture of another size", {a, bSmall, c, d}, -1},
        {"point filtering", {a, bSmall, cPoint, d}, -1},
        {"culled", {a, bSmall, cPoint, dCulled}, -1},
        {"the same, culled", {a, bSmall, cPoint, dCulled}, -1},
        {"moved by the transform", {aShifted, b, c, d}, -1},
        {"moved further by the transform", {aShiftedMore, b, c, d}, -1},
        {"one draw more first", {d, aShiftedMore, b, c, d}, -1},
        {"read back in the scene", {d, aShiftedMore, b, c, d}, 2},
        {"the same after", {d, aShiftedMore, b, c, d}, -1},
    };
    // A frame on a device with its textures: the clear, the draws, the present, read back.
    const auto draw = [](CDevice* device, CTexture* const textures[2], const SFrame& frame) {
        device->Clear(nullptr, 0, 0xff000000u);
        device->BeginScene();
        for (size_t i = 0; i < frame.draws.size(); ++i) {
            const SDraw& s = frame.draws[i];
            SMatrix world = SMatrix::Identity();
            world.m[3][0] = s.shift;
            device->SetTransform(ETransform::World, world);
            device->SetCullMode(s.cull);
            // The same vertices whichever the texture.
            DrawBlit(device, textures[s.texture], ScreenQuad(s.x, s.y, 40, 30, s.angle, 0, 0, 40, 30, 40, 30), s.filter);
            if (int(i) == frame.flushAfter) {
                std::vector<uint32_t> pixels;
                int w, h;
                device->ReadBackBuffer(pixels, w, h);
            }
        }
        device->EndScene();
        EXPECT_EQ(device->Present(), EResult::Ok);
        std::vector<uint32_t> pixels;
        int w, h;
        EXPECT_EQ(device->ReadBackBuffer(pixels, w, h), EResult::Ok);
        return pixels;
    };
    // A device and its two textures (released first).
    struct SSetup
    {
        Ref<CGfxSystem> system;
        Ref<CDevice> device;
        Ref<CTexture> textures[2];

        void Make()
        {
            ASSERT_TRUE(CreateTestDevice(system, device, 1024, 768));
            ApplyFixedStates(device.get());
            const int sizes[2][2] = {{40, 30}, {24, 24}};
            for (int t = 0; t < 2; ++t) {
                ASSERT_EQ(device->CreateTexture(sizes[t][0], sizes[t][1], 1, textures[t].out()), EResult::Ok);
                SLockedRect lr;
                ASSERT_EQ(textures[t]->LockRect(0, lr, nullptr, kLockNone), EResult::Ok);
                for (int y = 0; y < sizes[t][1]; ++y)
                    for (int x = 0; x < sizes[t][0]; ++x)
                        reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] =
                            Argb((x + y) % 5 == 0 ? 0 : 255, uint32_t(x * 6 + t * 90), uint32_t(y * 8), 40);
                ASSERT_EQ(textures[t]->UnlockRect(0), EResult::Ok);
            }
        }
    };
    SSetup kept;
    ASSERT_NO_FATAL_FAILURE(kept.Make());
    for (const SFrame& frame : frames) {
        SSetup fresh;
        ASSERT_NO_FATAL_FAILURE(fresh.Make());
        CTexture* const keptTextures[2] = {kept.textures[0].get(), kept.textures[1].get()};
        CTexture* const freshTextures[2] = {fresh.textures[0].get(), fresh.textures[1].get()};
        const std::vector<uint32_t> got = draw(kept.device.get(), keptTextures, frame);
        const std::vector<uint32_t> want = draw(fresh.device.get(), freshTextures, frame);
        ASSERT_EQ(got.size(), want.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != want[i];
        EXPECT_EQ(differing, 0u) << frame.what;
    }
}

// A frame that does not begin by clearing the whole back buffer draws over what is there:
// the same translucent sprite drawn again darkens it, however like the last frame it is.
TEST_F(DeviceTest, FrameWithoutAWholeClearIsDrawnOverTheLastOne)
{
    ApplyFixedStates(device.get());
    Ref<CTexture> half(NewTexture(8, 8, [](int, int) { return Argb(128, 255, 255, 255); }));
    const SRect corner{0, 0, 16, 16};
    const auto frame = [&] {
        device->Clear(&corner, 1, 0xff000000u);
        device->BeginScene();
        DrawBlit(device.get(), half.get(), ScreenQuad(100, 100, 8, 8, 0, 0, 0, 8, 8, 8, 8));
        device->EndScene();
        device->Present();
        return ReadBack();
    };
    const uint32_t once = At(frame(), 100, 100), twice = At(frame(), 100, 100);
    EXPECT_EQ(ChR(once), 128);
    EXPECT_EQ(ChR(twice), 192);
}

}  // namespace
