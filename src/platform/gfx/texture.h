#pragma once
// Textures of the software device: one level of A8R8G8B8 texels in memory, locked for CPU
// access by rectangle, and the level surfaces that the stretching copy works on.
// Depends on the device (which creates them and which each holds a reference on).
// Refuses: a second lock, an unlock without lock, rectangles outside the texture,
// levels other than 0.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/texel_memory.h"

namespace platform {
namespace gfx {

class CDevice;
class CSurface;

struct STextureDesc
{
    int width = 0, height = 0;
    EFormat format = EFormat::A8R8G8B8;
};

class CTexture : public CRefCounted
{
public:
    int GetLevelCount() const { return 1; }
    EResult GetLevelDesc(int level, STextureDesc& out) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Locks level 0 over rect (null: the whole level). The pitch is in bytes.
    EResult LockRect(int level, SLockedRect& out, const SRect* rect, uint32_t flags);
    EResult UnlockRect(int level);
    bool IsLocked() const { return m_locked; }

    // The level as a surface; the caller owns one reference, which holds the texture.
    EResult GetSurfaceLevel(int level, CSurface** out);
    CDevice* GetDevice() const { return m_device; }

private:
    friend class CDevice;
    friend class CSurface;
    friend EResult CopySurface(CSurface*, const SRect*, CSurface*, const SRect*, EFilter);
    // Transparent black, or (zeroed false) texels left as the allocator gives them, for a
    // creator that writes every one before anything reads them.
    CTexture(CDevice* device, int width, int height, bool zeroed);
    ~CTexture() override;

    CDevice* m_device;
    int m_width, m_height;
    CTexelBlock m_texels;  // rows of m_width texels
    bool m_locked = false;
    uint64_t m_usedInBatch = 0;  // the device's batch number when a draw last read it
    // New (unique among all textures) at creation and whenever the texels may change: a lock
    // or a copy into it. Draws that record it read the same texels while it stays.
    uint64_t m_version = 0;
    void Touch();
};

// Level 0 of a texture.
class CSurface : public CRefCounted
{
public:
    int Width() const;
    int Height() const;
    EResult LockRect(SLockedRect& out, const SRect* rect, uint32_t flags);
    EResult UnlockRect();
    CTexture* GetContainer() const { return m_texture; }

private:
    friend class CTexture;
    explicit CSurface(CTexture* texture);
    ~CSurface() override;

    CTexture* m_texture;
};

// Copies srcRect of src into dstRect of dst (null rectangles: the whole surface),
// stretching with point sampling when the sizes differ; no colour key. Overlapping copies
// within one surface work. Only EFilter::Point (or None) is offered.
EResult CopySurface(CSurface* dst, const SRect* dstRect, CSurface* src, const SRect* srcRect, EFilter filter);

}  // namespace gfx
}  // namespace platform
