#pragma once
// The graphics tasks.
//
// vosk::CTaskGfx: the base; each Update draws one frame: it advances the animation manager
// with the frame timer's time and then lets the root screen layer draw the sprite tree. Its
// frame timer runs on the application timer, so it stands still while the window has no
// input focus; Init starts it from 0, Stop pauses it and deletes the root screen layer.
//
// vosk::CTaskGfxD3D (maker "gfx" of the task library "d3d"; scripts start it after the
// game's tasks, "starttask(gfx, Gfx, 900)", and then set "d3d_use_sprite_device = 0" to
// get a picture): owns the graphics device with its 1024 x 768 back buffer. It draws at
// most one frame per 16 ms of its frame clock (which keeps running in the background),
// and tells the kernel when the next frame is due, so the loop can rest until then. A
// frame: the device is tested (a lost device draws nothing and logs one line per loss; a
// device waiting for its reset is reset, textures released before and made again after),
// pending CPU pixels reach their textures, the sprite tree is drawn, the screen surface
// ends the frame, and pending pixels are copied again. Every window resize resets the
// device; buffers whose pixels live only in their texture get a CPU copy first, so a
// reset keeps them. Stop releases everything in order and ends with "GfxShutDown
// complete"; sprites still alive then give their images back and are left empty.
//
// vosk::g_WindowRect: w and h follow every window size passed to the event bridge.
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/gfx/gfx_types.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/tasks/task.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/timer/timer.h"

namespace platform {
namespace gfx {
class CDevice;
class CGfxSystem;
class CSpriteBatch;
}  // namespace gfx
}  // namespace platform

namespace vosk {

class CGfxFactoryD3D;
class CPixelScreenD3D;

extern CRect<int> g_WindowRect;

class CTaskGfx : public CTask
{
public:
    CTaskGfx();
    ~CTaskGfx() override;

    bool Init() override;
    void Update() override;
    void Stop() override;

    CTimer& GetFrameTimer() { return frameTimer; }
    // Frames drawn by every graphics task of the process so far (each Update of this base
    // draws one); the count wraps around.
    static unsigned int GetFramesDrawn();
    // True from a graphics task's Init to the first frame drawn after it (or its Stop): work
    // that the first picture does not need can wait until then.
    static bool IsFirstFramePending();

private:
    CTimer frameTimer;
};

class CTaskGfxD3D : public CTaskGfx, public IWindowListener
{
public:
    struct CDeviceObjects
    {
        platform::gfx::CGfxSystem* direct3d = nullptr;
        platform::gfx::CDevice* device = nullptr;
        platform::gfx::CSpriteBatch* spriteDevice = nullptr;
    };

    CTaskGfxD3D();
    ~CTaskGfxD3D() override;

    bool Init() override;
    void Update() override;
    void Stop() override;

    // The sizes are not used: the device is created, or reset.
    void OnResize(int width, int height) override;
    // In exclusive fullscreen a regained focus resets the device.
    void OnFocus(bool gained) override;

    bool CreateDirect3D();
    bool ResetDirect3D();

    platform::gfx::CDevice* GetDevice() const { return objects->device; }
    platform::gfx::CSpriteBatch* GetSpriteDevice() const { return objects->spriteDevice; }
    CPixelScreenD3D* GetScreen() const { return screen; }

private:
    // One frame, unpaced.
    void DrawFrame();
    void ApplyFixedStates();
    // The back buffer's parameters; the internal drawing size follows them.
    platform::gfx::SPresentParams PresentParameters();
    void HandDeviceToScreen();

    std::unique_ptr<CDeviceObjects> objects;
    CGfxFactoryD3D* factory = nullptr;
    CPixelScreenD3D* screen = nullptr;
    CTimer frameClock;
    uint32_t frameInterval = 16;
    uint32_t lastFrameTime = 0;
    int backBufferWidth = 1024;
    int backBufferHeight = 768;
    // The current loss has been logged.
    bool lossReported = false;
};

}  // namespace vosk
