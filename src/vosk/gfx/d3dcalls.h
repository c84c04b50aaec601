#pragma once
// The engine's side of the graphics device's texture calls, each in one place: the
// current device, empty textures, release, and locks of texel rectangles. Used by the
// texture manager and the Direct3D surfaces. Main thread only.

#include <cstdint>

#include "vosk/utils/math/rect.h"

namespace platform {
namespace gfx {
class CDevice;
class CTexture;
}  // namespace gfx
}  // namespace platform

namespace vosk {
namespace impl {

// The device of the global Direct3D record, or null.
platform::gfx::CDevice* CurrentDevice();

// An empty (transparent black) texture of one level on the current device; null when there
// is no device or the device refuses the size.
platform::gfx::CTexture* CreateEmptyTexture(int width, int height);

// Releases one reference and answers the references left.
uint32_t ReleaseTexture(platform::gfx::CTexture* texture);

// A lock of a rectangle of level 0, released when the object goes.
class CTexelLock
{
public:
    CTexelLock(platform::gfx::CTexture* texture, const CRect<int>& rect, bool readOnly);
    ~CTexelLock();
    CTexelLock(const CTexelLock&) = delete;
    CTexelLock& operator=(const CTexelLock&) = delete;

    bool IsLocked() const { return bits != nullptr; }
    // Row y of the locked rectangle, from its left edge.
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits + int64_t(y) * pitch); }

private:
    platform::gfx::CTexture* texture;
    unsigned char* bits = nullptr;
    int pitch = 0;
};

}  // namespace impl
}  // namespace vosk
