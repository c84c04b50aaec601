// Reference counts, scenes, locks, device loss and reset, as the graphics task and the
// texture manager use them.
#include "gfx_test_support.h"
#include "platform/gfx/d3d_result.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/sprite_batch.h"
#include "vosk/tasks/log.h"

namespace {

using namespace gfxtest;

using LifecycleTest = DeviceTest;

// Collects log messages for as long as it lives. The logger is handed this object's address, so
// the destructor has to take it back before the object goes out of scope.
struct SLogLines : vosk::ILogListener
{
    SLogLines() { vosk::CLog::GetSingleton()->AddListener(this); }
    ~SLogLines() override { vosk::CLog::GetSingleton()->RemoveListener(this); }
    void OnLogMessage(const std::string& text, int level) override
    {
        // Messages with a level below LOG_DEBUG are dropped, so an empty list says nothing about
        // those.
        if (level >= vosk::LOG_DEBUG)
            lines.push_back(text);
    }
    std::vector<std::string> lines;
};

// AddRef and Release both return the count after the change, which is what lets the test follow
// ownership step by step.
TEST_F(LifecycleTest, ReleaseReportsTheReferencesLeft)
{
    CTexture* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 0, &tex), EResult::Ok);
    EXPECT_EQ(device->AddRef(), 3u);  // this one, the texture's and the fixture's
    EXPECT_EQ(device->Release(), 2u);

    // The surface keeps its texture alive after the caller's own reference is gone. Its release
    // must end both, or the texture's reference would keep the device from reaching 0 below.
    CSurface* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), EResult::Ok);
    EXPECT_EQ(level->Width(), 8);
    EXPECT_EQ(tex->Release(), 1u);  // the surface still holds the texture
    EXPECT_EQ(level->Release(), 0u);

    CSpriteBatch* sprite = nullptr;
    ASSERT_EQ(CSpriteBatch::Create(device.get(), &sprite), EResult::Ok);
    // The shutdown order of the graphics task: sprite batch, device, system; each goes to 0.
    EXPECT_EQ(sprite->Release(), 0u);
    // Reset with a dot belongs to the Ref: it drops the held reference and returns the count left.
    // The device's own Reset, called through the arrow, takes present parameters and is a
    // different operation.
    EXPECT_EQ(device.Reset(), 0u);
    EXPECT_EQ(system.Reset(), 0u);
}

TEST_F(LifecycleTest, RefusedCallsSayWhy)
{
    CTexture* tex = nullptr;
    // The calls run while the table is being filled, from top to bottom, so each result is already
    // fixed when the loop checks it. The unlock row relies on this: the three locks above it must
    // all have been refused.
    struct Case
    {
        const char* what;
        EResult result;
    };
    // Edges are left, top, right, bottom. The first rectangle ends at column 9 of a texture 8
    // wide; the second has left equal to right, so it covers no texel.
    const SRect outside{4, 4, 9, 6}, empty{2, 2, 2, 5};
    SLockedRect lr;
    Ref<CTexture> t(NewTexture(8, 8, [](int, int) { return 0u; }));
    const Case cases[] = {
        {"texture of 0 pixels", device->CreateTexture(0, 8, 1, &tex)},
        {"texture beyond the limit", device->CreateTexture(kMaxTextureSide + 1, 8, 1, &tex)},
        {"two levels", device->CreateTexture(8, 8, 2, &tex)},
        {"end without scene", device->EndScene()},
        {"draw outside a scene", device->DrawPrimitive(EPrimitive::TriangleList, 1, ScreenQuad(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1).v)},
        {"lock level 1", t->LockRect(1, lr, nullptr, 0)},
        {"lock outside", t->LockRect(0, lr, &outside, 0)},
        {"lock empty rectangle", t->LockRect(0, lr, &empty, 0)},
        {"unlock unlocked", t->UnlockRect(0)},
        {"sampler 9", device->SetSamplerFilter(9, EFilter::Point, EFilter::Point, EFilter::Off)},
        {"absurd primitive count", device->DrawPrimitive(EPrimitive::TriangleList, 1 << 30, ScreenQuad(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1).v)},
    };
    for (const Case& c : cases)
        EXPECT_NE(c.result, EResult::Ok) << c.what;
    // None of the refused creations may write to the output pointer.
    EXPECT_EQ(tex, nullptr);
    // Called again by itself to pin the exact code and to make sure the error text is read right
    // after a failure.
    EXPECT_EQ(device->CreateTexture(kMaxTextureSide + 1, 8, 1, &tex), EResult::TooLarge);
    EXPECT_FALSE(LastErrorText().empty());

    // A lock is exclusive even when it is read-only. The refused second lock leaves the first in
    // place, so a single unlock still succeeds; the scene calls below follow the same pattern.
    ASSERT_EQ(t->LockRect(0, lr, nullptr, kLockReadOnly), EResult::Ok);
    EXPECT_EQ(t->LockRect(0, lr, nullptr, 0), EResult::InvalidCall);
    EXPECT_EQ(t->UnlockRect(0), EResult::Ok);
    ASSERT_EQ(device->BeginScene(), EResult::Ok);
    EXPECT_EQ(device->BeginScene(), EResult::InvalidCall);
    EXPECT_EQ(device->EndScene(), EResult::Ok);
}

// Writes through a partial lock, then reads the whole texture back to see where the texels landed.
TEST_F(LifecycleTest, LockedSubRectangleAddressesItsTexels)
{
    Ref<CTexture> t(NewTexture(10, 6, [](int, int) { return 0u; }));
    // Covers columns 3 to 6 and rows 2 to 4, because right and bottom are exclusive: 4 by 3
    // texels.
    const SRect r{3, 2, 7, 5};
    SLockedRect lr;
    ASSERT_EQ(t->LockRect(0, lr, &r, 0), EResult::Ok);
    // The pitch is that of the whole texture, 10 texels of 4 bytes, not the 16 bytes of the
    // rectangle. Stepping rows by the rectangle's width would write to the wrong texels.
    EXPECT_EQ(lr.pitch, 40);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] = 0xff000000u | uint32_t(y * 16 + x);
    t->UnlockRect(0);
    ASSERT_EQ(t->LockRect(0, lr, nullptr, kLockReadOnly), EResult::Ok);
    // Rows can be indexed by 10 because the pitch is exactly 10 texels. The rectangle's last
    // texel, x 3 and y 2, was written as 2 * 16 + 3 = 0x23 and belongs at column 6, row 4. The two
    // zero checks lie just below and just right of the rectangle.
    const uint32_t* all = static_cast<const uint32_t*>(lr.bits);
    EXPECT_EQ(all[2 * 10 + 3], 0xff000000u);
    EXPECT_EQ(all[4 * 10 + 6], 0xff000000u | 0x23u);
    EXPECT_EQ(all[5 * 10 + 6], 0u);
    EXPECT_EQ(all[2 * 10 + 7], 0u);
    t->UnlockRect(0);
}

TEST_F(LifecycleTest, DrawsSeeTexelsAsTheyWereAtTheDraw)
{
    ApplyFixedStates(device.get());
    Ref<CTexture> t(NewTexture(4, 4, [](int, int) { return Argb(255, 255, 0, 0); }));
    device->BeginScene();
    DrawBlit(device.get(), t.get(), ScreenQuad(0, 0, 4, 4, 0, 0, 0, 4, 4, 4, 4));
    device->EndScene();
    // Repainting the texture before the frame is shown must not reach the earlier draw.
    SLockedRect lr;
    // After the discarding lock just texel 0 is written, so the checks at the end look at no other
    // texel's pixel.
    ASSERT_EQ(t->LockRect(0, lr, nullptr, kLockDiscard), EResult::Ok);
    static_cast<uint32_t*>(lr.bits)[0] = Argb(255, 0, 0, 255);
    t->UnlockRect(0);
    // A texture freed while bound is unbound, after its pending draws are done.
    device->BeginScene();
    device->SetTexture(0, t.get());
    DrawBlit(device.get(), t.get(), ScreenQuad(10, 0, 4, 4, 0, 0, 0, 4, 4, 4, 4));
    device->EndScene();
    // This was the last reference: being bound to the sampler does not keep a texture alive.
    t.Reset();
    EXPECT_EQ(device->GetTexture(0), nullptr);
    const auto px = ReadBack();
    EXPECT_EQ(At(px, 0, 0), Argb(255, 255, 0, 0));
    EXPECT_EQ(At(px, 10, 0), Argb(255, 0, 0, 255));
}

// Walks the device through its states: Ok, DeviceLost, DeviceNotReset and, after a successful
// Reset, Ok again.
TEST_F(LifecycleTest, LostDeviceDrawsNothingAndResetsOnlyWhenReadyAndBare)
{
    ApplyFixedStates(device.get());
    Ref<CTexture> t(NewTexture(4, 4, [](int, int) { return Argb(255, 255, 0, 0); }));
    EXPECT_EQ(device->TestCooperativeLevel(), EResult::Ok);

    device->SimulateLoss();
    EXPECT_EQ(device->TestCooperativeLevel(), EResult::DeviceLost);
    // Clear and the scene calls are still accepted while the device is lost, so a frame can run to
    // its end; the loss shows up at Present.
    device->Clear(nullptr, 0, 0xffffffffu);
    ASSERT_EQ(device->BeginScene(), EResult::Ok);
    DrawBlit(device.get(), t.get(), ScreenQuad(0, 0, 4, 4, 0, 0, 0, 4, 4, 4, 4));
    ASSERT_EQ(device->EndScene(), EResult::Ok);
    EXPECT_EQ(device->Present(), EResult::DeviceLost);
    SPresentParams p;
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    EXPECT_EQ(device->Reset(p), EResult::DeviceLost);  // too early: still lost

    device->SimulateRestore();
    EXPECT_EQ(device->TestCooperativeLevel(), EResult::DeviceNotReset);
    {
        SLogLines log;
        EXPECT_EQ(device->Reset(p), EResult::InvalidCall);  // a texture still exists
        EXPECT_EQ(LastErrorText(), "reset refused: 1 textures of the device still exist") << "for the caller to log";
        EXPECT_TRUE(log.lines.empty()) << "the device logs nothing";
    }
    // The refused reset changes nothing, so the caller can free its textures and try again.
    EXPECT_EQ(device->TestCooperativeLevel(), EResult::DeviceNotReset);

    EXPECT_EQ(t.Reset(), 0u);
    // Set to a value other than the default, so that the culled quad further down proves the reset
    // restored it.
    device->SetCullMode(ECull::Off);
    ASSERT_EQ(device->Reset(p), EResult::Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), EResult::Ok);
    auto px = ReadBack();
    EXPECT_EQ(At(px, 1, 1), 0xff000000u);  // neither the clear nor the quad of the lost frame

    // States are back at their defaults (culling counter-clockwise): the mirrored quad is culled.
    Ref<CTexture> again(NewTexture(4, 4, [](int, int) { return Argb(255, 0, 255, 0); }));
    SQuad mirrored = ScreenQuad(20, 0, 4, 4, 0, 0, 0, 4, 4, 4, 4);
    // Swapping both pairs reverses the winding while the quad still covers the same pixels, 20 to
    // 23 across.
    std::swap(mirrored.v[0], mirrored.v[1]);
    std::swap(mirrored.v[2], mirrored.v[3]);
    device->BeginScene();
    DrawBlit(device.get(), again.get(), ScreenQuad(0, 0, 4, 4, 0, 0, 0, 4, 4, 4, 4));
    DrawBlit(device.get(), again.get(), mirrored);
    device->EndScene();
    EXPECT_EQ(device->Present(), EResult::Ok);
    px = ReadBack();
    EXPECT_EQ(At(px, 1, 1), Argb(255, 0, 255, 0));
    EXPECT_EQ(At(px, 21, 1), 0xff000000u);
}

// A reset is also allowed on a device that was never lost, and the viewport follows the new size
// without being set.
TEST_F(LifecycleTest, ResetTakesTheNewBackBufferSize)
{
    SPresentParams p;
    p.backBufferWidth = 320;
    p.backBufferHeight = 200;
    ASSERT_EQ(device->Reset(p), EResult::Ok);
    SViewport vp;
    device->GetViewport(vp);
    EXPECT_EQ(vp.width, 320);
    EXPECT_EQ(vp.height, 200);
    p.backBufferFormat = EFormat::R8G8B8;
    EXPECT_EQ(device->Reset(p), EResult::InvalidCall);
    // The valid format is put back first, so the width alone causes the next refusal.
    p.backBufferFormat = EFormat::X8R8G8B8;
    p.backBufferWidth = kMaxTextureSide + 1;
    EXPECT_EQ(device->Reset(p), EResult::TooLarge);
}

TEST(GfxSystem, DisplayModeAndDeviceParameters)
{
    Ref<CGfxSystem> sys(CGfxSystem::Create());
    SDisplayMode mode;
    ASSERT_EQ(sys->GetDisplayMode(mode), EResult::Ok);
    EXPECT_EQ(mode.format, EFormat::X8R8G8B8);
    Ref<CDevice> dev;
    // The same parameters are used twice: the failed creation leaves the Ref null, and adding a
    // size is enough for the second to succeed.
    SPresentParams p;  // no size and no video surface to take one from
    EXPECT_EQ(sys->CreateDevice(p, dev.out()), EResult::InvalidCall);
    EXPECT_EQ(dev.get(), nullptr);
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    p.backBufferFormat = EFormat::Unknown;  // the display's format
    ASSERT_EQ(sys->CreateDevice(p, dev.out()), EResult::Ok);
    SViewport vp;
    dev->GetViewport(vp);
    EXPECT_EQ(vp.width, 1024);
    EXPECT_EQ(vp.height, 768);
}

TEST(SpriteBatch, BeginsEndsAndDrawsNothing)
{
    Ref<CGfxSystem> sys;
    Ref<CDevice> dev;
    ASSERT_TRUE(CreateTestDevice(sys, dev, 16, 16));
    Ref<CSpriteBatch> sprite;
    ASSERT_EQ(CSpriteBatch::Create(dev.get(), sprite.out()), EResult::Ok);
    EXPECT_EQ(sprite->End(), EResult::InvalidCall);
    EXPECT_EQ(sprite->Begin(), EResult::Ok);
    // The refused second Begin does not close the batch, so the End after it still has one to end.
    EXPECT_EQ(sprite->Begin(), EResult::InvalidCall);
    EXPECT_EQ(sprite->End(), EResult::Ok);
    std::vector<uint32_t> px;
    int w, h;
    dev->ReadBackBuffer(px, w, h);
    // 16 by 16 pixels, all still opaque black.
    EXPECT_EQ(px, std::vector<uint32_t>(256, 0xff000000u));
}

}  // namespace

namespace {

// TooLarge shares its number with InvalidCall, so the mapping cannot be reversed.
TEST(D3DResult, DeviceResultsMapOntoTheDirect3DNumbers)
{
    using platform::gfx::ToD3DResult;
    const struct
    {
        EResult result;
        // The numbers are the hexadecimal codes read as signed 32-bit values: 0x8876086C is
        // 2289436780, and subtracting 2^32 gives -2005530516. Comparing in 64 bits would expose a
        // result returned as unsigned.
        int64_t number;
    } table[] = {{EResult::Ok, 0},
                 {EResult::InvalidCall, -2005530516},     // 0x8876086C
                 {EResult::DeviceLost, -2005530520},      // 0x88760868
                 {EResult::DeviceNotReset, -2005530519},  // 0x88760869
                 {EResult::NotAvailable, -2005530518},    // 0x8876086A
                 {EResult::OutOfMemory, -2147024882},     // 0x8007000E
                 {EResult::InvalidData, -2005529767},     // 0x88760B59
                 {EResult::TooLarge, -2005530516}};
    for (const auto& row : table)
        EXPECT_EQ(int64_t(ToD3DResult(row.result)), row.number) << ResultName(row.result);
}

}  // namespace
