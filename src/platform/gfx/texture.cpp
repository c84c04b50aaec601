/*
 * Keeps texels in plain memory that a lock exposes directly, and copies between surfaces by
 * picking the nearest texel. Whatever is about to change texels first has the device flush pending
 * draws that use the texture, then takes a new version number. The device is told of each texture
 * made and destroyed and stays referenced in between. A surface stores no texels: it keeps its
 * texture alive and forwards locks to it.
 */
#include "platform/gfx/texture.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"

namespace platform {
namespace gfx {

namespace {

// Empty and inverted rectangles are refused along with those that stick out, so the copy below can
// divide by a width or height.
bool InsideOf(const SRect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

}  // namespace

CTexture::CTexture(CDevice* device, int width, int height, bool zeroed)
    : m_device(device),
      m_width(width),
      m_height(height),
      m_texels(size_t(width) * size_t(height))
{
    if (zeroed)
        std::fill(m_texels.get(), m_texels.get() + m_texels.size(), 0u);
    m_device->AddRef();
    m_device->OnTextureCreated();
    Touch();
}

void CTexture::Touch()
{
    static uint64_t versions = 0;  // main thread only, as every texture call
    m_version = ++versions;
}

CTexture::~CTexture()
{
    // The notice comes before Release, which may drop the last reference and delete the device.
    m_device->OnTextureDestroyed(this);
    m_device->Release();
}

EResult CTexture::GetLevelDesc(int level, STextureDesc& out) const
{
    if (level != 0)
        return Fail(EResult::InvalidCall, "textures have only level 0");
    out.width = m_width;
    out.height = m_height;
    out.format = EFormat::A8R8G8B8;
    return EResult::Ok;
}

EResult CTexture::LockRect(int level, SLockedRect& out, const SRect* rect, uint32_t flags)
{
    (void)flags;  // read-only and discard locks need nothing special in memory
    // Reset before the checks, so that a refused lock does not leave an earlier lock's values in
    // out.
    out = SLockedRect();
    if (level != 0)
        return Fail(EResult::InvalidCall, "textures have only level 0");
    if (m_locked)
        return Fail(EResult::InvalidCall, "texture is already locked");
    const SRect whole{0, 0, m_width, m_height};
    const SRect r = rect ? *rect : whole;
    if (!InsideOf(r, m_width, m_height))
        return Fail(EResult::InvalidCall, "lock rectangle outside the texture");
    // Pending draws that read this texture must see the texels as they were.
    m_device->FlushIfUsing(this);
    Touch();
    m_locked = true;
    // Rows stay a full texture width apart whatever the rectangle: in a texture 100 wide, a lock
    // at left 10, top 2 gives pitch 400 and starts 2 * 100 + 10 = 210 texels in.
    out.pitch = m_width * 4;
    out.bits = m_texels.get() + size_t(r.top) * size_t(m_width) + size_t(r.left);
    return EResult::Ok;
}

EResult CTexture::UnlockRect(int level)
{
    if (level != 0)
        return Fail(EResult::InvalidCall, "textures have only level 0");
    if (!m_locked)
        return Fail(EResult::InvalidCall, "texture is not locked");
    // Nothing is copied back, as the caller wrote into the texels themselves.
    m_locked = false;
    return EResult::Ok;
}

EResult CTexture::GetSurfaceLevel(int level, CSurface** out)
{
    if (!out)
        return Fail(EResult::InvalidCall, "GetSurfaceLevel without a result pointer");
    *out = nullptr;
    if (level != 0)
        return Fail(EResult::InvalidCall, "textures have only level 0");
    *out = new CSurface(this);
    return EResult::Ok;
}

CSurface::CSurface(CTexture* texture) : m_texture(texture) { m_texture->AddRef(); }

// May delete the texture, if every other reference to it is already gone.
CSurface::~CSurface() { m_texture->Release(); }

int CSurface::Width() const { return m_texture->Width(); }
int CSurface::Height() const { return m_texture->Height(); }

EResult CSurface::LockRect(SLockedRect& out, const SRect* rect, uint32_t flags)
{
    return m_texture->LockRect(0, out, rect, flags);
}

EResult CSurface::UnlockRect() { return m_texture->UnlockRect(0); }

EResult CopySurface(CSurface* dst, const SRect* dstRect, CSurface* src, const SRect* srcRect, EFilter filter)
{
    if (!dst || !src)
        return Fail(EResult::InvalidCall, "surface copy without a surface");
    if (filter != EFilter::Point && filter != EFilter::Off)
        return Fail(EResult::InvalidCall, "surface copy offers point filtering only");
    CTexture* dt = dst->GetContainer();
    CTexture* st = src->GetContainer();
    if (dt->IsLocked() || st->IsLocked())
        return Fail(EResult::InvalidCall, "surface copy on a locked surface");
    const SRect d = dstRect ? *dstRect : SRect{0, 0, dt->Width(), dt->Height()};
    const SRect s = srcRect ? *srcRect : SRect{0, 0, st->Width(), st->Height()};
    if (!InsideOf(d, dt->Width(), dt->Height()) || !InsideOf(s, st->Width(), st->Height()))
        return Fail(EResult::InvalidCall, "surface copy rectangle outside its surface");
    // Only the target needs the flush and a new version, since the source's texels are just read.
    dt->m_device->FlushIfUsing(dt);
    dt->Touch();

    // The source rows are read first, so a copy within one surface may overlap.
    const int sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    std::vector<uint32_t> from(size_t(sw) * size_t(sh));
    for (int y = 0; y < sh; ++y)
        std::memcpy(&from[size_t(y) * size_t(sw)], &st->m_texels[size_t(s.top + y) * size_t(st->m_width) + size_t(s.left)],
                    size_t(sw) * 4);
    std::vector<int> column(static_cast<size_t>(dw));
    // Samples at pixel centres in whole numbers: (2x + 1) * sw / (2 * dw), rounded down. Widening
    // 2 columns to 4 picks 0, 0, 1, 1; narrowing 4 to 2 picks 1, 3. The result stays below sw
    // because 2x + 1 is below 2 * dw.
    for (int x = 0; x < dw; ++x)
        column[size_t(x)] = int((int64_t(2 * x + 1) * sw) / (2 * int64_t(dw)));
    for (int y = 0; y < dh; ++y) {
        const int sy = int((int64_t(2 * y + 1) * sh) / (2 * int64_t(dh)));
        const uint32_t* in = &from[size_t(sy) * size_t(sw)];
        uint32_t* out = &dt->m_texels[size_t(d.top + y) * size_t(dt->m_width) + size_t(d.left)];
        for (int x = 0; x < dw; ++x)
            out[x] = in[column[size_t(x)]];
    }
    return EResult::Ok;
}

}  // namespace gfx
}  // namespace platform
