#pragma once
// The entry object of the graphics platform: reports the display mode and creates
// devices. A device holds a reference on the system that created it.

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/ref_counted.h"

namespace platform {
namespace gfx {

class CDevice;

class CGfxSystem : public CRefCounted
{
public:
    // A new system object with one reference.
    static CGfxSystem* Create();

    // The current video mode when SDL video is up (size of the video surface), else the
    // engine's 1024 x 768; the format is always X8R8G8B8 (the device draws 32-bit).
    EResult GetDisplayMode(SDisplayMode& out) const;
    // Zero back-buffer sizes take the video surface's size. Refused: sizes above
    // kMaxTextureSide, formats other than X8R8G8B8, A8R8G8B8 or Unknown.
    EResult CreateDevice(const SPresentParams& params, CDevice** out);

private:
    CGfxSystem() = default;
    ~CGfxSystem() override = default;
};

}  // namespace gfx
}  // namespace platform
