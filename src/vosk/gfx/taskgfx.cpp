/*
 * Runs the drawing loop and owns the Direct3D objects behind it. The base task advances the
 * animations and updates the root layer; the Direct3D task paces that, wraps it in BeginFrame and
 * EndFrame, and creates or resets the device when the window changes or the device is lost. The
 * objects depend on each other in the order system, device, sprite device, so they are made in
 * that order and released in reverse. Whenever the device or sprite device changes, the screen
 * surface has to be told through HandDeviceToScreen.
 */
#include "vosk/gfx/taskgfx.h"

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/sprite_batch.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/gfxfactoryd3d.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixelscreend3d.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace vosk {

// Its address also serves as the key under which the bridge queues resize events for it and Stop
// drops those still pending.
CRect<int> g_WindowRect(0, 0, 0, 0);

namespace {

// Shared by all graphics tasks and not reset by Init or Stop, so the count runs on when a task is
// started again.
unsigned int framesDrawn = 0;
bool firstFramePending = false;

const char* const kUseSpriteDeviceVariable = "d3d_use_sprite_device";

impl::CD3DDeviceInfo* DeviceInfo() { return impl::CGlobalD3D::GetSingleton()->GetDeviceInfo(); }

CLog& Log() { return *CLog::GetSingleton(); }

}  // namespace

// The base task

CTaskGfx::CTaskGfx() : frameTimer(CGlobalAppTimer::GetSingleton()) { frameTimer.Pause(); }

CTaskGfx::~CTaskGfx() = default;

bool CTaskGfx::Init()
{
    // The timer has been paused since construction or the last Stop; resetting it before it
    // resumes makes animation time start from zero with each Init.
    frameTimer.Reset();
    frameTimer.Resume();
    firstFramePending = true;
    return true;
}

unsigned int CTaskGfx::GetFramesDrawn() { return framesDrawn; }

bool CTaskGfx::IsFirstFramePending() { return firstFramePending; }

void CTaskGfx::Update()
{
    // Both are updated before any drawing, so code that runs inside the frame already finds it
    // counted and no longer pending.
    ++framesDrawn;
    firstFramePending = false;
    if (CAnimationUpdator* animations = CAnimationUpdator::GetSingleton())
        animations->Update(frameTimer.GetTime());
    if (CScreenLayer* root = CScreenLayer::GetSingleton())
        root->Update();
}

void CTaskGfx::Stop()
{
    firstFramePending = false;
    frameTimer.Pause();
    CScreenLayer::Delete();
}

// The Direct3D task

CTaskGfxD3D::CTaskGfxD3D() : objects(new CDeviceObjects)
{
    CEventBridge::GetSingleton()->QueueResizeFor(&g_WindowRect);
}

// Repeats the removal done in Stop, so that a task destroyed without Stop leaves no pointer to
// itself in the bridge.
CTaskGfxD3D::~CTaskGfxD3D() { CEventBridge::GetSingleton()->RemoveWindowListener(this); }

bool CTaskGfxD3D::Init()
{
    SetSpriteBackgroundUsage(false);
    factory = new CGfxFactoryD3D;
    Gfx::SetGfxFactory(factory);
    // The screen has to exist before OnResize below, which creates the device and hands it over;
    // HandDeviceToScreen does nothing without a screen.
    screen = new CPixelScreenD3D;
    SetScreenSurface(screen);
    CEventBridge::GetSingleton()->AddWindowListener(this);
    // The outcome is not checked: Init succeeds without a device too, and the next resize tries to
    // create one.
    OnResize(g_WindowRect.w, g_WindowRect.h);
    if (CScreenLayer* root = CScreenLayer::GetSingleton())
        root->SetScreenLayer(new CScreenLayerImmediateMode);
    // The console gets the address of the flag itself, which is why Stop unbinds the variable.
    CApplicationFactory::GetSingleton()->GetConsole()->AddVar<bool>(kUseSpriteDeviceVariable,
                                                                    &DeviceInfo()->useSpriteDevice);
    return CTaskGfx::Init();
}

void CTaskGfxD3D::Update()
{
    // Pacing: an unsigned difference, so a clock that wrapped around draws.
    const uint32_t now = frameClock.GetTime();
    // In 32-bit arithmetic a last frame at 0xFFFFFFF0 and a clock now at 0x10 give 0x20, that is
    // 32 ticks, not a huge or negative gap.
    if (uint32_t(now - lastFrameTime) >= frameInterval) {
        // Taken before drawing, so the drawing time counts towards the interval. A lost device
        // also moves it on, so it is tested once per interval and not on every kernel pass.
        lastFrameTime = frameClock.GetTime();
        DrawFrame();
    }
    // The kernel may rest until the next paced frame.
    if (CKernel* kernel = CKernel::GetExisting()) {
        const uint32_t since = frameClock.GetTime() - lastFrameTime;
        // With an interval of 16, a frame that took 5 leaves 11 to rest; one that took 20 leaves
        // 0, as the plain subtraction would wrap to a huge wait.
        kernel->DueIn(since < frameInterval ? frameInterval - since : 0);
    }
}

void CTaskGfxD3D::DrawFrame()
{
    using platform::gfx::EResult;
    // Without a device the test is skipped and the frame goes on, so animations and the root layer
    // still advance.
    if (platform::gfx::CDevice* device = objects->device) {
        const EResult level = device->TestCooperativeLevel();
        if (level != EResult::Ok) {
            // Once per loss, however many updates it lasts.
            if (!lossReported)
                Log().Error() << "CTaskGfxD3D::Update() - TestCooperativeLevel() failed" << std::endl;
            lossReported = true;
            // Only this state allows a reset; in others the task just waits and asks again. The
            // frame is given up even after a successful reset, and drawing resumes with the next
            // one.
            if (level == EResult::DeviceNotReset)
                ResetDirect3D();
            return;
        }
        lossReported = false;
    }

    if (g_DrawingHelpersDirty) {
        // Cleared before the call, so a mark set while the helpers update is kept for the next
        // frame.
        g_DrawingHelpersDirty = false;
        D3D_UpdateDrawingHelpers();
    }
    // Every drawn frame starts from a cleared back buffer, also when no sprite is left to
    // blit (the first blit would clear it): the last sprite removed leaves no picture behind.
    if (screen)
        screen->BeginFrame();
    CTaskGfx::Update();
    if (screen)
        screen->EndFrame();
    // Pixels written during the frame reach their textures before the next one.
    g_DrawingHelpersDirty = false;
    D3D_UpdateDrawingHelpers();
}

void CTaskGfxD3D::Stop()
{
    if (CApplicationFactory* application = CApplicationFactory::GetExisting())
        application->GetConsole()->UnbindVariable(kUseSpriteDeviceVariable);
    // The root layer goes first, while factory, screen and device still exist. The listener is
    // removed next, before the teardown, so no resize can create a new device in the middle of it.
    CTaskGfx::Stop();
    CEventBridge* bridge = CEventBridge::GetSingleton();
    bridge->RemoveWindowListener(this);
    bridge->DropPendingEventsFor(&g_WindowRect);

    // Sprites and fonts that outlive the task give their images back while the factory can free them,
    // so the texture manager goes empty and no texture record is left behind; sprites waiting for
    // their kill timers go now.
    ReleaseSpritesAwaitingKill();
    CSprite::ReleaseImagesOfAllSprites();
    CFont::ReleaseImagesOfAllFonts();
    // The global pointer is cleared before the factory is deleted, so nothing can reach a freed
    // one; the screen surface below follows the same order.
    Gfx::SetGfxFactory(nullptr);
    delete factory;
    factory = nullptr;
    SetScreenSurface(nullptr);
    delete screen;
    screen = nullptr;
    D3D_DestroyTextureManager();
    D3D_ReleaseAllTextures();

    // Release returns the references that remain. Anything but 0 means someone else still holds
    // the object; that is logged, and the task gives up its pointer all the same.
    if (objects->spriteDevice && objects->spriteDevice->Release() != 0)
        Log().Error() << "CTaskGfxD3D::Stop() - sprite device unitialization failed" << std::endl;
    objects->spriteDevice = nullptr;
    if (objects->device && objects->device->Release() != 0)
        Log().Error() << "CTaskGfxD3D::Stop() - direct3d device unitialization failed" << std::endl;
    objects->device = nullptr;
    if (objects->direct3d && objects->direct3d->Release() != 0)
        Log().Error() << "CTaskGfxD3D::Stop() - direct3d object unitialization failed" << std::endl;
    objects->direct3d = nullptr;
    DeviceInfo()->device = nullptr;

    Log() << "GfxShutDown complete" << std::endl;
    Gfx::DeleteGfxFactory();
}

// The new size is ignored, because the back buffer keeps its own width and height. A missing
// system object means that no creation has succeeded yet, so creation is tried; otherwise the
// existing device is reset.
void CTaskGfxD3D::OnResize(int, int)
{
    if (!objects->direct3d)
        CreateDirect3D();
    else
        ResetDirect3D();
    // CreateDirect3D does not inform the screen itself, so this is where it first gets the device,
    // or null pointers after a failed creation.
    HandDeviceToScreen();
}

void CTaskGfxD3D::OnFocus(bool gained)
{
    // Only exclusive fullscreen needs a reset when focus returns; a windowed device is left alone.
    if (!DeviceInfo()->exclusiveFullscreen || !gained || !objects->direct3d)
        return;
    ResetDirect3D();
    HandDeviceToScreen();
}

void CTaskGfxD3D::HandDeviceToScreen()
{
    if (screen)
        screen->SetDevice(objects->device, objects->spriteDevice);
}

// Needs objects->direct3d to be set, since the format is read from the current display mode on
// each call. It also stores the back buffer size as the internal size in the global screen
// coordinates, which keeps the two equal after every create or reset.
platform::gfx::SPresentParams CTaskGfxD3D::PresentParameters()
{
    platform::gfx::SDisplayMode mode;
    objects->direct3d->GetDisplayMode(mode);
    platform::gfx::SPresentParams params;
    params.backBufferWidth = backBufferWidth;
    params.backBufferHeight = backBufferHeight;
    params.backBufferFormat = mode.format;
    params.backBufferCount = 1;
    params.windowed = true;
    params.waitForRetrace = true;
    impl::CScreenCoordinates* coordinates = impl::CGlobalD3D::GetSingleton()->GetScreenCoordinates();
    coordinates->internalWidth = backBufferWidth;
    coordinates->internalHeight = backBufferHeight;
    return params;
}

// Has to run after each creation and each successful reset, because a reset puts device states
// back to their defaults. Stage 0 clamps at the texture edge while stages 1 and 2 repeat.
void CTaskGfxD3D::ApplyFixedStates()
{
    using namespace platform::gfx;
    CDevice* device = objects->device;
    for (ETransform t : {ETransform::World, ETransform::View, ETransform::Projection})
        device->SetTransform(t, SMatrix::Identity());
    device->SetRenderFlag(ERenderFlag::Dither, true);
    device->SetRenderFlag(ERenderFlag::DepthTest, false);
    device->SetRenderFlag(ERenderFlag::Lighting, false);
    device->SetCullMode(ECull::Off);
    device->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
    device->SetSamplerAddress(0, EAddress::Clamp, EAddress::Clamp);
    device->SetSamplerFilter(1, EFilter::Point, EFilter::Point, EFilter::Off);
    device->SetSamplerAddress(1, EAddress::Wrap, EAddress::Wrap);
    device->SetSamplerAddress(2, EAddress::Wrap, EAddress::Wrap);
    device->SetSamplerFilter(2, EFilter::Point, EFilter::Point, EFilter::Off);
}

bool CTaskGfxD3D::CreateDirect3D()
{
    using namespace platform::gfx;
    Log() << "Creating Direct3D device" << std::endl;
    CGfxSystem* direct3d = CGfxSystem::Create();
    if (!direct3d) {
        Log().Error() << "Could not create Direct3D Object" << std::endl;
        return false;
    }
    // Stored before the device exists because PresentParameters reads it from there.
    objects->direct3d = direct3d;
    const SPresentParams params = PresentParameters();
    CDevice* device = nullptr;
    if (direct3d->CreateDevice(params, &device) != EResult::Ok || !device) {
        Log().Error() << "Could not create Direct3D Device" << std::endl;
        // Without a device the object is given back; the next resize tries again.
        direct3d->Release();
        objects->direct3d = nullptr;
        return false;
    }
    objects->device = device;
    ApplyFixedStates();
    DeviceInfo()->device = device;
    CSpriteBatch* spriteDevice = nullptr;
    // A missing sprite device is not a failure: it is logged, the pointer stays null and the
    // function still returns true.
    if (CSpriteBatch::Create(device, &spriteDevice) != EResult::Ok) {
        Log().Error() << "Couldn't create sprite device" << std::endl;
        spriteDevice = nullptr;
    }
    objects->spriteDevice = spriteDevice;
    Log() << "Creating Direct3D device [OK]" << std::endl;
    return true;
}

// A Direct3D reset fails while resources tied to the device are alive, so textures and the sprite
// device go first and are made again afterwards. When the reset fails they stay released but the
// device is kept, so DrawFrame can try again once the device reports that it is ready.
bool CTaskGfxD3D::ResetDirect3D()
{
    using namespace platform::gfx;
    Log() << "Recreating Direct3D device" << std::endl;
    if (!objects->device)
        return false;
    // Buffers whose pixels exist only in their texture get a CPU copy, which the re-created
    // texture receives at the next flush.
    D3D_KeepBufferPixels();
    D3D_ReleaseAllTextures();
    if (objects->spriteDevice && objects->spriteDevice->Release() != 0)
        Log().Error() << "CTaskGfxD3D::ResetDirect3D() - Reset failed: sprite device unitialization failed"
                      << std::endl;
    objects->spriteDevice = nullptr;
    // The screen surface never keeps a sprite device that was given back.
    HandDeviceToScreen();
    const SPresentParams params = PresentParameters();
    if (objects->device->Reset(params) != EResult::Ok) {
        // The device's reason first; the line after it is the task's own.
        Log().Warning() << "Graphics device " << platform::gfx::LastErrorText() << std::endl;
        Log().Error() << "CTaskGfxD3D::ResetDirect3D() - Reset failed: Could not reset Direct3D Device" << std::endl;
        return false;
    }
    ApplyFixedStates();
    DeviceInfo()->device = objects->device;
    CSpriteBatch* spriteDevice = nullptr;
    if (CSpriteBatch::Create(objects->device, &spriteDevice) != EResult::Ok) {
        Log().Error() << "Couldn't create sprite device" << std::endl;
        spriteDevice = nullptr;
    }
    objects->spriteDevice = spriteDevice;
    HandDeviceToScreen();
    // Comes last, since textures can only be made again on a device that has been reset.
    D3D_RecreateAllTextures();
    Log() << "Direct3D device reset [OK]" << std::endl;
    return true;
}

}  // namespace vosk
