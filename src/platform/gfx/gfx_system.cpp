/*
 * Answers display-mode queries and forwards device creation to CDevice, passing itself as the
 * system.
 */
#include "platform/gfx/gfx_system.h"

#include "platform/gfx/device.h"
#include "platform/gfx/present.h"

namespace platform {
namespace gfx {

CGfxSystem* CGfxSystem::Create() { return new CGfxSystem(); }

EResult CGfxSystem::GetDisplayMode(SDisplayMode& out) const
{
    out = SDisplayMode();
    // Fallback size, set before the call that can replace it with the video surface's; refreshRate
    // stays 0.
    out.width = 1024;
    out.height = 768;
    present::VideoSurfaceSize(out.width, out.height);
    out.format = EFormat::X8R8G8B8;
    return EResult::Ok;
}

EResult CGfxSystem::CreateDevice(const SPresentParams& params, CDevice** out)
{
    return CDevice::Create(this, params, out);
}

}  // namespace gfx
}  // namespace platform
