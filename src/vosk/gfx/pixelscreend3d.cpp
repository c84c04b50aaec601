/*
 * Runs the frame of the back buffer. BeginFrame, called by each texture surface that blits onto
 * the screen, opens the scene once and remembers it in inScene; EndFrame closes that scene after
 * the debug polylines and presents. SetDevice must have supplied a device before either does
 * anything. The pixel operations inherited from the texture surface are replaced by stubs that go
 * through NotImplemented.
 */
#include "vosk/gfx/pixelscreend3d.h"

#include "platform/gfx/d3d_result.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/line.h"
#include "platform/gfx/sprite_batch.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/tasks/log.h"

namespace vosk {

void CPixelScreenD3D::SetDevice(platform::gfx::CDevice* newDevice, platform::gfx::CSpriteBatch* newSpriteDevice)
{
    device = newDevice;
    spriteDevice = newSpriteDevice;
    // Handing over null detaches the device; the rectangles keep their last values.
    if (!device)
        return;
    platform::gfx::SViewport viewport;
    device->GetViewport(viewport);
    rect = CRect<int>(viewport.x, viewport.y, viewport.width, viewport.height);
    wholeRect = rect;
}

bool CPixelScreenD3D::BeginFrame()
{
    using namespace platform::gfx;
    if (!device)
        return false;
    // Checked on every blit, not only the first, so a device lost in mid-frame stops the drawing.
    const EResult level = device->TestCooperativeLevel();
    if (level != EResult::Ok) {
        CLog::GetSingleton()->Write("TestCooperativeLevel() failed - " + std::to_string(ToD3DResult(level)) + "\n");
        return false;
    }
    // Later blits of the same frame skip this, otherwise the clear would wipe what is already
    // drawn.
    if (!inScene) {
        inScene = true;
        device->Clear(nullptr, 0, 0xff000000u);
        if (ToD3DResult(device->BeginScene()) == kD3DErrInvalidCall)
            CLog::GetSingleton()->Write("BeginScene failed\n");
    }
    return true;
}

void CPixelScreenD3D::EndFrame()
{
    using namespace platform::gfx;
    if (!device)
        return;
    if (inScene) {
        inScene = false;
        impl::CGlobalD3D* global = impl::CGlobalD3D::GetSingleton();
        if (global->GetDeviceInfo()->useSpriteDevice && spriteDevice)
            spriteDevice->End();
        // Drawn last, inside the still open scene, so the lines lie over the sprites. The line
        // object lives for this one frame.
        if (!global->HasNoPolygons()) {
            CLine* line = nullptr;
            if (CLine::Create(device, &line) == EResult::Ok) {
                line->Begin();
                impl::CD3DLineDrawer drawer(line);
                global->DrawPolygons(&drawer);
                line->End();
                line->Release();
            }
        }
        // The scene has to be closed before Present. Present itself also runs in a frame without
        // any blit.
        device->EndScene();
    }
    // A lost device is the graphics task's to handle; any other failure is told here.
    const platform::gfx::EResult shown = device->Present();
    if (shown != platform::gfx::EResult::Ok && shown != platform::gfx::EResult::DeviceLost)
        CLog::GetSingleton()->Warning() << "Graphics device: " << platform::gfx::LastErrorText() << std::endl;
}

void CPixelScreenD3D::NotImplemented(const char* operation) const
{
    // insert answers true in second only for a name not yet in the set, which limits each
    // operation to one line. The set is mutable because GetPixel is const.
    if (reported.insert(operation).second)
        CLog::GetSingleton()->Error() << "CPixelScreenD3D::" << operation << "() : not implemented!" << std::endl;
}

void CPixelScreenD3D::PutPixel(int, int, const CPixelColor&) { NotImplemented("PutPixel"); }

CPixelColor CPixelScreenD3D::GetPixel(int, int) const
{
    NotImplemented("GetPixel");
    return CPixelColor(0, 0, 0, 0);
}

void CPixelScreenD3D::Clean(const CRect<int>&) { NotImplemented("Clean"); }

IPixel* CPixelScreenD3D::Resize(int, int)
{
    NotImplemented("Resize");
    return this;
}

IPixel* CPixelScreenD3D::Rotate(float)
{
    NotImplemented("Rotate");
    return this;
}

IPixel* CPixelScreenD3D::SetAlpha(unsigned char)
{
    NotImplemented("SetAlpha");
    return this;
}

IPixel* CPixelScreenD3D::Clone()
{
    NotImplemented("Clone");
    return this;
}

// Answers true, unlike SaveTo, so callers do not take the missing operation for a failed blit.
bool CPixelScreenD3D::BlitTo(IPixel*, const CRect<int>&, const CRect<int>&)
{
    NotImplemented("BlitTo");
    return true;
}

bool CPixelScreenD3D::BlitTo(IPixel*)
{
    NotImplemented("BlitTo");
    return true;
}

bool CPixelScreenD3D::SaveTo(const std::string&)
{
    NotImplemented("SaveTo");
    return false;
}

}  // namespace vosk
