/*
 * Makes, releases and locks textures on the device held by the global Direct3D record, turning a
 * refused call into null or an unlocked object instead of an error code.
 */
#include "vosk/gfx/d3dcalls.h"

#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "vosk/gfx/globald3d.h"

namespace vosk {
namespace impl {

platform::gfx::CDevice* CurrentDevice() { return CGlobalD3D::GetSingleton()->GetDeviceInfo()->device; }

platform::gfx::CTexture* CreateEmptyTexture(int width, int height)
{
    platform::gfx::CDevice* device = CurrentDevice();
    platform::gfx::CTexture* texture = nullptr;
    if (!device || device->CreateTexture(width, height, 1, &texture) != platform::gfx::EResult::Ok)
        return nullptr;
    return texture;
}

uint32_t ReleaseTexture(platform::gfx::CTexture* texture) { return texture ? texture->Release() : 0; }

CTexelLock::CTexelLock(platform::gfx::CTexture* texture, const CRect<int>& rect, bool readOnly) : texture(texture)
{
    if (!texture)
        return;
    // SRect takes edges, not sizes: x 10, y 20, w 4, h 8 becomes 10, 20, 14, 28.
    const platform::gfx::SRect r{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    platform::gfx::SLockedRect locked;
    if (texture->LockRect(0, locked, &r, readOnly ? platform::gfx::kLockReadOnly : platform::gfx::kLockNone) !=
        platform::gfx::EResult::Ok)
        return;
    bits = static_cast<unsigned char*>(locked.bits);
    pitch = locked.pitch;
}

CTexelLock::~CTexelLock()
{
    // bits stays null for a null texture or a refused lock, so only a lock that succeeded is
    // undone.
    if (bits)
        texture->UnlockRect(0);
}

}  // namespace impl
}  // namespace vosk
