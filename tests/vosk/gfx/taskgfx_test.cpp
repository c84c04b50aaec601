// The Direct3D graphics task on the software device, driven by a fake clock: frame pacing,
// a lost device and its reset, texture pixels between frames, window resizes, focus in
// exclusive fullscreen, and the ordered shutdown with sprites still alive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"

namespace {

using gfxengine::CGfxRig;
using gfxengine::CImageFolder;
using vosk::CRect;
using vosk::CScreenLayer;
using vosk::CSprite;
using vosk::IPixel;

// Counts frames and hands everything to the strategy it wraps.
class CCountingLayer : public vosk::IScreenLayer
{
public:
    // Takes ownership of the wrapped strategy, but borrows the counter, which has to outlive this
    // object.
    CCountingLayer(int& frames, vosk::IScreenLayer* inner) : frames(frames), inner(inner) {}
    int GetType() const override { return inner->GetType(); }
    bool IsEmpty() const override { return inner->IsEmpty(); }
    void AddChild(CSprite* c) override { inner->AddChild(c); }
    void RemoveChild(CSprite* c) override { inner->RemoveChild(c); }
    void SortChildren() override { inner->SortChildren(); }
    void InvalidateDepth(int z) override { inner->InvalidateDepth(z); }
    void InvalidateChild(CSprite* c) override { inner->InvalidateChild(c); }
    void SetTarget(CSprite* t) override { inner->SetTarget(t); }
    CSprite* GetTarget() const override { return inner->GetTarget(); }
    bool Redraw(CSprite* t) override { return inner->Redraw(t); }
    bool RedrawAll(CSprite* t) override { return inner->RedrawAll(t); }
    void ShowChild(CSprite* c) override { inner->ShowChild(c); }
    void HideChild(CSprite* c) override { inner->HideChild(c); }
    void Update() override
    {
        // Counting here counts frames drawn: an update of the task that comes too early or finds
        // the device lost does not get as far as the layer.
        ++frames;
        inner->Update();
    }
    void Invalidate() override { inner->Invalidate(); }
    void SetRedrawAll() override { inner->SetRedrawAll(); }

private:
    int& frames;
    std::unique_ptr<vosk::IScreenLayer> inner;
};

// Alpha is in the highest byte, then red, green and blue: opaque pure red.
const uint32_t kRed = 0xffff0000u;

// Starts a real graphics task for each test and slips the counting layer under the sprites, so
// that a test can move the clock, update the task and then look at the frame count, the back
// buffer and the log. Sprites belong to the test that makes them.
class GfxTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder comes first, so that it catches the lines written while the device is
        // created.
        log.reset(new logtest::CRecordedLog);
        vosk::SetSpriteBackgroundUsage(true);  // the task switches it off
        task = new vosk::CTaskGfxD3D;
        ASSERT_TRUE(task->Init());
        // Installed after Init, so that the counting strategy is the one in use when the first
        // frame is drawn.
        CScreenLayer::GetSingleton()->SetScreenLayer(new CCountingLayer(frames, new vosk::CScreenLayerImmediateMode));
        // Tests run without the sprite device unless they switch it on themselves.
        info()->useSpriteDevice = false;
    }

    void TearDown() override
    {
        // A test may have stopped the task already, and the task may be null if SetUp failed
        // early; in both cases the stop is skipped, and deleting null does nothing.
        if (task && !stopped)
            task->Stop();
        delete task;
        // The device record and the window rectangle are global and outlive the fixture, so they
        // are put back for the next test.
        info()->useSpriteDevice = true;
        info()->exclusiveFullscreen = false;
        vosk::g_WindowRect = CRect<int>(0, 0, 0, 0);
        log.reset();
        vosk::CApplicationFactory::Delete();
    }

    static vosk::impl::CD3DDeviceInfo* info() { return vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo(); }

    // One update 16 ms after the last.
    void Frame()
    {
        // 16 ms is the shortest step that is due a frame, so one call draws one frame as long as
        // the device is usable.
        clock.Advance(16);
        task->Update();
    }

    void Stop()
    {
        // Goes through the fixture and not straight to the task, so that TearDown knows not to
        // stop it a second time.
        task->Stop();
        stopped = true;
    }

    std::vector<uint32_t> ReadBack()
    {
        // Returns a copy of the pixels as they are now; a later frame does not change it. The size
        // is dropped, since the back buffer stays at 1024x768 in these tests.
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        task->GetDevice()->ReadBackBuffer(pixels, w, h);
        return pixels;
    }

    std::vector<std::string> Lines() const { return gfxengine::AllLines(*log); }
    int Count(const std::string& line) const { return gfxengine::CountLines(*log, line); }

    // A sprite of a red PNG at the place, on the root.
    CSprite* RedSprite(int x, int y)
    {
        // The file name is made from x alone, so 100 gives "red100.png". Sprites at different x
        // get files of their own; two at the same x would share one.
        const std::string file = folder.Png("red" + std::to_string(x) + ".png", 8, 8, [](int, int) { return kRed; });
        CSprite* s = new CSprite(Gfx::LoadImage(file));
        s->SetPosition(x, y);
        s->SetParent(CScreenLayer::GetSingleton());
        return s;
    }

    // Starts at 0, the time from which the first 16 ms are counted.
    testsupport::CFakeClock clock{0};
    std::unique_ptr<logtest::CRecordedLog> log;
    CImageFolder folder;
    vosk::CTaskGfxD3D* task = nullptr;
    bool stopped = false;
    // Grows over the whole test, so tests compare it with a value saved earlier.
    int frames = 0;
};

TEST_F(GfxTaskTest, InitCreatesTheDeviceAndInstallsWhatTheSpritesNeed)
{
    EXPECT_EQ(Count("Creating Direct3D device"), 1);
    EXPECT_EQ(Count("Creating Direct3D device [OK]"), 1);
    // SetUp had set this to true just before, so the false here is the work of Init.
    EXPECT_FALSE(vosk::g_SpriteBackgrounds);
    ASSERT_NE(task->GetDevice(), nullptr);
    EXPECT_EQ(info()->device, task->GetDevice());
    EXPECT_EQ(vosk::GetScreenSurface(), task->GetScreen());
    EXPECT_EQ(task->GetScreen()->GetRect(), CRect<int>(0, 0, 1024, 768));
    EXPECT_EQ(task->GetScreen()->GetSpriteDevice(), task->GetSpriteDevice());
    EXPECT_NE(dynamic_cast<vosk::CGfxFactoryD3D*>(Gfx::GetGfxFactory()), nullptr);
    EXPECT_TRUE(vosk::CEventBridge::GetSingleton()->HasWindowListener(task));
    const vosk::impl::CScreenCoordinates* coordinates = vosk::impl::CGlobalD3D::GetSingleton()->GetScreenCoordinates();
    EXPECT_EQ(coordinates->internalWidth, 1024);
    EXPECT_EQ(coordinates->internalHeight, 768);

    // The console variable is the device record's flag.
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    // The fixture left the flag false. Setting the variable must change the record itself, in both
    // directions.
    console->Execute("d3d_use_sprite_device = 1");
    EXPECT_TRUE(info()->useSpriteDevice);
    console->Execute("d3d_use_sprite_device = 0");
    EXPECT_FALSE(info()->useSpriteDevice);
}

// A frame is due when now less the time of the last frame is at least 16. That time moves on just
// when a frame is drawn: after 16, the update at 31 is 15 ms on and draws nothing, while 32 draws.
// The subtraction is unsigned, so from 0xFFFFFF00 to 5 it gives 261 and a frame, and not a long
// wait.
TEST_F(GfxTaskTest, AtMostOneFramePer16Milliseconds)
{
    struct Step
    {
        uint32_t now;
        bool frame;
    };
    const Step steps[] = {
        {0, false}, {15, false}, {16, true}, {31, false}, {32, true},
        {0xFFFFFF00u, true},  // far ahead
        {5, true},            // the clock wrapped around: a large unsigned difference
        {15, false},
    };
    for (const Step& step : steps) {
        const int before = frames;
        clock.Set(step.now);
        task->Update();
        EXPECT_EQ(frames - before, step.frame ? 1 : 0) << "at " << step.now;
    }
}

// The kernel may rest between frames: each update says when the next paced frame is due.
TEST_F(GfxTaskTest, EachUpdateTellsTheKernelWhenTheNextFrameIsDue)
{
    const struct
    {
        uint32_t now;
        bool frame;
        unsigned int rest;
    } steps[] = {
        {0, false, 16}, {15, false, 1}, {16, true, 16}, {20, false, 12}, {40, true, 16}, {55, false, 1},
    };
    // The rest is 16 less the time since the last frame: at 20 that is 16 - 4 = 12. A late frame
    // starts a new count from its own time, so after the one at 40 the update at 55 leaves 1 ms.
    for (const auto& step : steps) {
        vosk::CKernel::Delete();  // a fresh pass: nothing said yet
        // Fetched anew on each round, because the delete above ends the kernel that an earlier
        // pointer led to.
        vosk::CKernel* kernel = vosk::CKernel::GetSingleton();
        const int before = frames;
        clock.Set(step.now);
        task->Update();
        EXPECT_EQ(frames - before, step.frame ? 1 : 0) << "at " << step.now;
        EXPECT_EQ(kernel->GetIdleTime(), step.rest) << "at " << step.now;
    }
    vosk::CKernel::Delete();
}

TEST_F(GfxTaskTest, ALostDeviceDrawsNothingLogsOnceAndIsResetWhenItCanBe)
{
    CImageFolder images;
    CSprite* s = RedSprite(100, 100);
    Frame();
    EXPECT_EQ(CGfxRig::At(ReadBack(), 102, 102), kRed);

    // Later counts are given relative to this one, so the frames drawn before the loss do not
    // matter.
    const int drawn = frames;
    task->GetDevice()->SimulateLoss();
    // Five updates while the device is lost draw nothing and together leave a single line in the
    // log.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(frames, drawn);
    EXPECT_EQ(Count("CTaskGfxD3D::Update() - TestCooperativeLevel() failed"), 1);
    EXPECT_EQ(Count("Recreating Direct3D device"), 0);

    // Waiting for its reset: textures released, device reset, textures made again; this
    // update draws nothing, the next one does.
    task->GetDevice()->SimulateRestore();
    Frame();
    EXPECT_EQ(frames, drawn);
    EXPECT_EQ(Count("Recreating Direct3D device"), 1);
    EXPECT_EQ(Count("Direct3D device reset [OK]"), 1);
    // The sprite's surface survives the reset: all 64 texels of the 8x8 picture are red again,
    // though nothing has been drawn yet.
    EXPECT_EQ(CGfxRig::Texels(s->GetSurface()), std::vector<uint32_t>(64, kRed));
    EXPECT_EQ(CGfxRig::At(ReadBack(), 102, 102), 0xff000000u);  // a fresh back buffer
    Frame();
    EXPECT_EQ(frames, drawn + 1);
    EXPECT_EQ(CGfxRig::At(ReadBack(), 102, 102), kRed);
    EXPECT_EQ(Count("CTaskGfxD3D::Update() - TestCooperativeLevel() failed"), 1);

    // A second loss is logged again; with the sprite device in use, the frame end after
    // the reset uses the new sprite device, never the released one.
    info()->useSpriteDevice = true;
    task->GetDevice()->SimulateLoss();
    Frame();
    Frame();
    task->GetDevice()->SimulateRestore();
    Frame();
    Frame();
    EXPECT_EQ(Count("CTaskGfxD3D::Update() - TestCooperativeLevel() failed"), 2);
    EXPECT_EQ(task->GetScreen()->GetSpriteDevice(), task->GetSpriteDevice());
    // One frame after the first reset and one after the second. The two updates during the second
    // loss and the one that resets the device add none.
    EXPECT_EQ(frames, drawn + 2);
    delete s;
}

TEST_F(GfxTaskTest, APixelWrittenDuringAFrameShowsInTheNextFrame)
{
    IPixel* buffer = Gfx::NewBuffer(8, 8);
    auto* d3d = dynamic_cast<vosk::CPixelD3D*>(buffer);
    ASSERT_NE(d3d, nullptr);
    vosk::CD3DTexture* record = d3d->GetTexture();
    // The helper is attached by hand here; it is what carries changed pixels from the CPU copy to
    // the texture.
    record->helper = vosk::D3D_CreateDrawingHelper(record);
    CSprite* s = new CSprite(buffer);
    s->SetPosition(200, 200);
    s->SetParent(CScreenLayer::GetSingleton());
    Frame();
    EXPECT_EQ(CGfxRig::At(ReadBack(), 203, 203), 0xff000000u);

    // Game code paints the CPU copy (all rows but the last, so the switch stays clear).
    vosk::CPixelBuffer* pixels = buffer->GetColorArray(false);
    // All eight rows are painted, but the rectangle reported below covers the first seven. The
    // pixel read back at 203,203 is the sprite's 3,3 and so lies well within it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels->Pixel(x, y) = vosk::CPixelColor(0, 255, 0, 255).Get32();
    record->helper->AddDirtyRect(CRect<int>(0, 0, 8, 7));
    // Guards the setup: with the switch set, the test would no longer show how a change arrives by
    // way of the dirty rectangle alone.
    ASSERT_FALSE(vosk::g_DrawingHelpersDirty);
    Frame();  // frame N draws what the texture held
    EXPECT_EQ(CGfxRig::At(ReadBack(), 203, 203), 0xff000000u);
    Frame();  // frame N + 1 shows the new pixels
    EXPECT_EQ(CGfxRig::At(ReadBack(), 203, 203), 0xff00ff00u);
    delete s;
}

TEST_F(GfxTaskTest, EveryWindowResizeResetsTheDeviceAndBuffersKeepTheirPixels)
{
    IPixel* buffer = Gfx::NewBuffer(4, 4);
    // Gives each of the 16 texels a value of its own, such as 0xff000033 for 3,3, so that lost,
    // swapped or shifted pixels would show.
    CGfxRig::Fill(buffer, [](int x, int y) { return 0xff000000u | uint32_t(x * 16 + y); });
    const std::vector<uint32_t> before = CGfxRig::Texels(buffer);
    CSprite* s = new CSprite(buffer);

    // Sent through the bridge, where the task listens, so this also tests the path that a window
    // event takes.
    vosk::CEventBridge::GetSingleton()->Resize(800, 600);
    EXPECT_EQ(vosk::g_WindowRect, CRect<int>(0, 0, 800, 600));
    EXPECT_EQ(Count("Recreating Direct3D device"), 1);
    EXPECT_EQ(Count("Direct3D device reset [OK]"), 1);
    // The back buffer keeps its fixed size.
    EXPECT_EQ(task->GetScreen()->GetRect(), CRect<int>(0, 0, 1024, 768));
    Frame();
    EXPECT_EQ(CGfxRig::Texels(buffer), before);

    // A second reset must work from pixels that have already been through one, hence the
    // comparison with the same first copy.
    vosk::CEventBridge::GetSingleton()->Resize(640, 480);
    Frame();
    EXPECT_EQ(CGfxRig::Texels(buffer), before);
    EXPECT_EQ(Count("Direct3D device reset [OK]"), 2);
    delete s;
}

// Gaining the focus in a window and losing it in exclusive fullscreen both leave the device alone;
// it takes the flag and a gain together to reset it.
TEST_F(GfxTaskTest, AGainedFocusResetsOnlyInExclusiveFullscreen)
{
    vosk::CEventBridge::GetSingleton()->FocusChanged(true);
    EXPECT_EQ(Count("Recreating Direct3D device"), 0);
    info()->exclusiveFullscreen = true;
    vosk::CEventBridge::GetSingleton()->FocusChanged(false);
    EXPECT_EQ(Count("Recreating Direct3D device"), 0);
    vosk::CEventBridge::GetSingleton()->FocusChanged(true);
    EXPECT_EQ(Count("Direct3D device reset [OK]"), 1);
}

TEST_F(GfxTaskTest, EveryFrameStartsCleared)
{
    CSprite* s = RedSprite(100, 100);
    Frame();
    EXPECT_EQ(CGfxRig::At(ReadBack(), 102, 102), kRed);
    // With no sprite to paint over it, the red of the last frame would stay in the back buffer if
    // the frame did not begin with a clear.
    s->SetVisible(false);  // nothing left to draw
    Frame();
    EXPECT_EQ(CGfxRig::At(ReadBack(), 102, 102), 0xff000000u);
    delete s;
}

TEST_F(GfxTaskTest, AMissingImageDrawsNothingWithOneLine)
{
    // Drops the lines of the device creation, so that the single line counted below comes from the
    // failed load. The two frames that follow must add none.
    log->listener.lines.clear();
    CSprite* s = new CSprite(Gfx::LoadImage(folder.File("missing.png")));
    s->SetParent(CScreenLayer::GetSingleton());
    s->SetPosition(10, 10);
    Frame();
    Frame();
    EXPECT_EQ(Lines().size(), 1u);
    // The sprite keeps its position but has no size, so there is nothing to draw.
    EXPECT_EQ(s->GetRect(), CRect<int>(10, 10, 0, 0));
    EXPECT_EQ(CGfxRig::At(ReadBack(), 10, 10), 0xff000000u);
    delete s;
}

TEST_F(GfxTaskTest, StopReleasesEverythingInOrderAndLeavesLiveSpritesEmpty)
{
    CSprite* shown = RedSprite(10, 10);
    CSprite* hidden = RedSprite(30, 30);
    // A hidden sprite is a case of its own: the loop below also checks that its hidden parent is
    // gone after the stop.
    hidden->SetVisible(false);
    CSprite* buffer = new CSprite(Gfx::NewBuffer(16, 16));
    buffer->SetParent(CScreenLayer::GetSingleton());
    Frame();
    // Taken before the stop, after which the sprite has no surface to ask for its name.
    const std::string file = shown->GetSurface()->GetFilename();
    log->listener.lines.clear();

    Stop();
    // Compares the complete log, so an extra line or another order fails as well.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CTextureManager died gracefully", "GfxShutDown complete"}));
    EXPECT_EQ(vosk::GetScreenSurface(), nullptr);
    EXPECT_EQ(Gfx::GetGfxFactory(), nullptr);
    EXPECT_EQ(info()->device, nullptr);
    EXPECT_EQ(CScreenLayer::GetExisting(), nullptr);
    EXPECT_EQ(vosk::CAutoList<vosk::CD3DTexture>::GetExistingList(), nullptr) << "a texture record was left";
    EXPECT_FALSE(vosk::CEventBridge::GetSingleton()->HasWindowListener(task));
    EXPECT_EQ(vosk::CApplicationFactory::GetSingleton()->GetConsole()->FindVariable("d3d_use_sprite_device"), nullptr);
    // The task no longer listens, so the rectangle, still zero in this test, must not take on the
    // 320x200.
    vosk::CEventBridge::GetSingleton()->Resize(320, 200);
    EXPECT_EQ(vosk::g_WindowRect, CRect<int>(0, 0, 0, 0));

    // All three outlive the task: they are detached and emptied, but not deleted, so the test
    // still has to delete them.
    for (CSprite* s : {shown, hidden, buffer}) {
        EXPECT_EQ(s->GetParent(), nullptr);
        EXPECT_EQ(s->GetHiddenParent(), nullptr);
        EXPECT_TRUE(s->IsEmpty());
    }
    // After the stop, loads fail for want of a device; the sprites go without a line.
    log->listener.lines.clear();
    EXPECT_EQ(vosk::D3D_LoadTextureFromFile(file), nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Couldn't load image (" + file +
                                                "), because Direct3D device wasn't initialized."});
    delete shown;
    delete hidden;
    delete buffer;
    // Still just the line of the failed load, so deleting the three sprites logged nothing.
    EXPECT_EQ(Lines().size(), 1u);
}

}  // namespace
