/*
 * Reads, writes, blits and saves rectangles of texture-backed surfaces. The BlitTo forms meet in
 * BlitToTarget, which passes the work to DrawOnScreen for the back buffer and to CopyToTexture for
 * another surface; ClipRect turns rectangles relative to the selected part into texture
 * coordinates for both. Texels can sit in the texture and also in the CPU buffer of its drawing
 * helper, so the writers choose the helper when it exists and mark a dirty rectangle, while
 * GetPixelData and CopyToTexture flush a dirty helper before they read the texture.
 */
#include "vosk/gfx/pixeld3d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/atomic_file.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/texture.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/camera.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/d3dcalls.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixelscreend3d.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/log.h"

namespace vosk {

const char* const kPngCommentText = "Created with LodePNG";

namespace {

void Error(const char* text) { CLog::GetSingleton()->Error() << text << std::endl; }

// a + b, the nearest int when it leaves int.
int ClampedSum(int64_t a, int64_t b) { return int(std::clamp<int64_t>(a + b, INT_MIN, INT_MAX)); }

// A rectangle cut to 0 <= x < width, 0 <= y < height; w or h at most 0 when nothing is left.
CRect<int> CutTo(const CRect<int>& r, int width, int height)
{
    // The origin moves inside first, and the size is then measured from the moved origin. With
    // width 5, x -3 and w 10 give left 0, right 5 and w 5. A rectangle wholly outside comes out
    // with a negative size, which IsEmptyRect catches.
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.w, width), bottom = std::min(r.y + r.h, height);
    return CRect<int>(left, top, right - left, bottom - top);
}

bool IsEmptyRect(const CRect<int>& r) { return r.w <= 0 || r.h <= 0; }

// A multiplier as a colour channel.
uint32_t Channel(float v)
{
    const float scaled = v * 255.0f;
    // Written as a negated test so that NaN also lands on 0. Values of 1 and above stop at 255,
    // and the rest are truncated: 0.5 gives 127.5, then 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

}  // namespace

CPixelD3D::CPixelD3D()
{
    // Multipliers of one leave the texels as they are when the surface is drawn.
    for (int i = 0; i < 4; ++i)
        color[i] = 1.0f;
}

CPixelD3D::CPixelD3D(CD3DTexture* record, const CPixelColor&) : CPixelD3D()
{
    texture = record;
    // A null record leaves both rectangles empty and the texture null, so IsEmpty answers true and
    // the pixel operations and blits return early.
    if (record) {
        rect = CRect<int>(0, 0, record->width, record->height);
        wholeRect = rect;
    }
}

CPixelD3D::~CPixelD3D()
{
    if (texture)
        D3D_ReleaseTexture(texture);
}

bool CPixelD3D::IsEmpty() const { return !texture || !texture->texture; }

void CPixelD3D::PutPixel(int x, int y, const CPixelColor& c)
{
    // One flag serves all surfaces, so the line is logged on the first call of the run only. The
    // call then goes on and writes the pixel.
    static bool reported = false;
    if (!reported) {
        reported = true;
        Error("CPixelD3D::PutPixel() : not implemented!");
    }
    // The limits are exclusive of the last column and row: with a selected width of 10, x may be 0
    // to 8.
    if (IsEmpty() || x < 0 || y < 0 || x >= GetWidth() - 1 || y >= GetHeight() - 1)
        return;
    // SetRect takes any rectangle, so the selected size can exceed the texture and the position
    // needs this second test.
    if (x >= texture->width || y >= texture->height)
        return;
    // With a helper the pixel goes to its buffer alone, and the one-texel dirty rectangle is what
    // makes the next flush carry it to the texture.
    if (CD3DDrawingHelper* helper = texture->helper) {
        CPixelBuffer* buffer = helper->GetBuffer();
        if (x < buffer->width && y < buffer->height) {
            buffer->Pixel(x, y) = c.Get32();
            helper->ExtendDirtyRect(CRect<int>(x, y, 1, 1));
        }
        return;
    }
    // Without a helper just the one texel is locked. The last argument is false where the lock is
    // written through and true where it is only read.
    impl::CTexelLock lock(texture->texture, CRect<int>(x, y, 1, 1), false);
    if (lock.IsLocked())
        *lock.Row(0) = c.Get32();
}

CPixelColor CPixelD3D::GetPixel(int, int) const
{
    Error("CPixelD3D::GetPixel() : not implemented!");
    return CPixelColor(0, 0, 0, 0);
}

// The rectangle is relative to the selected part. It is moved into texture coordinates, cut to the
// selected part, then cut to the texture, so neighbouring frames of a strip stay untouched.
void CPixelD3D::Clean(const CRect<int>& r)
{
    if (IsEmpty())
        return;
    const int x = r.x + rect.x, y = r.y + rect.y;
    if (x + r.w < rect.x || y + r.h < rect.y)
        return;
    // Size is computed after the origin is clamped. With the selected part at x 10, w 20, a
    // request of x -5, w 10 becomes x 5 to 15 in the texture and is cut to x 10, w 5.
    CRect<int> area(std::max(x, rect.x), std::max(y, rect.y), 0, 0);
    area.w = std::min(x + r.w, rect.x + rect.w) - area.x;
    area.h = std::min(y + r.h, rect.y + rect.h) - area.y;
    area = CutTo(area, texture->width, texture->height);
    if (IsEmptyRect(area))
        return;
    const uint32_t clear = CPixelColor(0, 0, 0, 0).Get32();
    // The buffer is cleared and the area marked dirty; the texture itself becomes transparent at
    // the next flush. The buffer can have its own size, hence the extra cut before the rows are
    // filled.
    if (CD3DDrawingHelper* helper = texture->helper) {
        CPixelBuffer* buffer = helper->GetBuffer();
        const CRect<int> inBuffer = CutTo(area, buffer->width, buffer->height);
        for (int row = 0; row < inBuffer.h; ++row)
            std::fill(&buffer->Pixel(inBuffer.x, inBuffer.y + row), &buffer->Pixel(inBuffer.x, inBuffer.y + row) + inBuffer.w,
                      clear);
        helper->ExtendDirtyRect(area);
        return;
    }
    impl::CTexelLock lock(texture->texture, area, false);
    if (!lock.IsLocked()) {
        Error("CPixelD3D::Clean() - LockRect failed");
        return;
    }
    // Rows are filled one at a time through Row, so nothing here depends on how far apart the
    // locked rows lie in memory.
    for (int row = 0; row < area.h; ++row)
        std::fill(lock.Row(row), lock.Row(row) + area.w, clear);
}

// The part shown (the clip rectangle, the whole image unless clipped) is drawn at w x h: an
// animation strip resized shows each frame at that size, not the whole strip squeezed into it.
IPixel* CPixelD3D::Resize(int w, int h)
{
    // No texel changes: the size is kept as a factor of the selected part, which DrawOnScreen
    // applies to the destination. A selected part of 64 x 64 resized to 32 x 32 gives 0.5 both
    // ways. An empty side keeps its earlier factor, which also avoids a division by zero.
    if (rect.w > 0)
        scaleX = float(w) / float(rect.w);
    if (rect.h > 0)
        scaleY = float(h) / float(rect.h);
    return this;
}

void CPixelD3D::SetScale(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
}

IPixel* CPixelD3D::Rotate(float degrees)
{
    // Converts to radians and reverses the sense, so without the camera positive degrees turn the
    // image counter-clockwise on the screen, where y grows downwards. Rotate(90) stores 270
    // degrees, about 4.712.
    rotation = (360.0f - degrees) * 0.017453292f;
    return this;
}

IPixel* CPixelD3D::SetAlpha(unsigned char alpha)
{
    // Replaces the fourth multiplier only; the tint set through SetProperty or SetColor stays.
    color[3] = float(alpha) / 255.0f;
    return this;
}

IPixel* CPixelD3D::Clone()
{
    Error("CPixelD3D::Clone() : not implemented!");
    return this;
}

CPixelArray CPixelD3D::GetPixelData()
{
    if (IsEmpty() || !texture || !texture->texture)  // the screen has no texture
        return CPixelArray();
    // The array has the record's size. Opaque black remains wherever the reading below does not
    // reach, and everywhere if no lock succeeds.
    CPixelArray pixels(texture->width, texture->height);
    pixels.Fill(CPixelColor(0, 0, 0, 255));
    // Pixels painted since the last flush are in the helper only.
    if (texture->helper && texture->helper->IsDirty())
        texture->helper->Update(texture);

    platform::gfx::CTexture* t = texture->texture;
    // The whole rectangle comes from the record, while the texture reports its own size; taking
    // the smaller of each keeps the loops inside both.
    const int w = std::min(wholeRect.w, t->Width()), h = std::min(wholeRect.h, t->Height());
    if (w <= 0 || h <= 0)
        return pixels;
    // Each round makes a new lock. The first one that succeeds fills the array and returns, so the
    // error line is reached only after three failures.
    for (int attempt = 0; attempt < 3; ++attempt) {
        impl::CTexelLock lock(t, CRect<int>(0, 0, t->Width(), t->Height()), true);
        if (!lock.IsLocked())
            continue;
        CPixelColor c;
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = lock.Row(y);
            for (int x = 0; x < w; ++x) {
                c.Set32(row[x]);
                pixels.Set(x, y, c);
            }
        }
        return pixels;
    }
    Error("CPixelD3D::GetPixelData() - LockRect failed");
    return pixels;
}

// Does not create a helper: null means there is no CPU copy yet. Pass true when the caller is
// going to write through the pointer, since that marks the whole texture for the next flush; with
// false nothing is marked here.
CPixelBuffer* CPixelD3D::GetPixelBuffer(bool allChanged)
{
    if (!texture || !texture->helper)
        return nullptr;
    if (allChanged)
        texture->helper->ExtendDirtyRect(CRect<int>(0, 0, texture->width, texture->height));
    return texture->helper->GetBuffer();
}

// Copies the texels, so the caller's buffer is not kept. Nothing happens unless this texture
// already has a helper.
void CPixelD3D::SetPixelBuffer(CPixelBuffer* source)
{
    if (!texture || !texture->helper || !source || !source->data)
        return;
    CD3DDrawingHelper* helper = texture->helper;
    // The whole texture is marked, even if the source buffer is smaller and only part of the
    // target is overwritten.
    helper->ExtendDirtyRect(CRect<int>(0, 0, texture->width, texture->height));
    CPixelBuffer* target = helper->GetBuffer();
    // What both buffers hold beyond their offsets.
    const int w = std::min(source->width - source->xOffset, target->width - target->xOffset);
    const int h = std::min(source->height - source->yOffset, target->height - target->yOffset);
    for (int y = 0; y < h; ++y)
        std::copy(&source->Pixel(0, y), &source->Pixel(0, y) + w, &target->Pixel(0, y));
}

bool CPixelD3D::BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination,
                       const math::CVector2<float>&)
{
    return BlitToTarget(target, source, destination);
}

bool CPixelD3D::BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination)
{
    return BlitToTarget(target, source, destination);
}

bool CPixelD3D::BlitTo(IPixel* target)
{
    // The source is relative to the selected part, so its origin is 0, 0 whatever the part's place
    // in the texture. The same rectangle puts the image at the target's top left corner.
    const CRect<int> whole(0, 0, rect.w, rect.h);
    return BlitToTarget(target, whole, whole);
}

IBrushBlittingInterface* CPixelD3D::GetBrushBlitter()
{
    // Holds no state between calls, so one object can serve all surfaces; callers get a pointer
    // they must not delete.
    static CBrushBlittingInterfaceD3D blitter;
    return &blitter;
}

void CPixelD3D::CBrushBlittingInterfaceD3D::BlitBrush(IPixel* target, const CAlphaGrid* grid, int centerX, int centerY,
                                                      const CPixelColor& color, IColorMixer* mixer,
                                                      unsigned char alphaLimit)
{
    // The cast drops other kinds of surface. The screen passes it, being a CPixelD3D too, but is
    // stopped below because it has no texture record.
    auto* surface = dynamic_cast<CPixelD3D*>(target);
    if (!surface || surface->IsNull() || !grid || !mixer)
        return;
    CD3DTexture* record = surface->GetTexture();
    if (!record || !record->texture)
        return;
    // Painting needs the CPU copy. It is stored in the record, so the other surfaces over the same
    // record see the stamp and write to the same buffer from now on.
    if (!record->helper)
        record->helper = D3D_CreateDrawingHelper(record);
    if (!record->helper)
        return;
    // The stamp changes the buffer only and answers the area it touched. An empty area, as for a
    // stamp wholly outside the surface, is not added to the dirty rectangle.
    const CRect<int> stamped = StampAlphaGrid(*record->helper->GetBuffer(), surface->GetWidth(), surface->GetHeight(),
                                              *grid, centerX, centerY, color, *mixer, alphaLimit);
    if (!IsEmptyRect(stamped))
        record->helper->AddDirtyRect(stamped);
}

bool CPixelD3D::BlitToTarget(IPixel* target, const CRect<int>& source, const CRect<int>& destination)
{
    if (IsEmpty())
        return false;
    if (!target || target->IsNull()) {
        Error("CPixelD3D::BlitTo() - failed because we tried to blit to a null surface.");
        return false;
    }
    CPixelD3D* d3dTarget = dynamic_cast<CPixelD3D*>(target);
    // IsScreen is true for CPixelScreenD3D alone, which is what makes the static cast valid.
    if (d3dTarget && d3dTarget->IsScreen())
        return DrawOnScreen(static_cast<CPixelScreenD3D*>(d3dTarget), source, destination);
    // A target of another surface type arrives here as null, and CopyToTexture reports it.
    return CopyToTexture(d3dTarget, source, destination);
}

// Draws the clipped part as a quad of two triangles: the destination is scaled, placed by the
// camera, turned about its centre, and then converted to device coordinates. The helper is not
// flushed here, so the quad shows what the texture holds.
bool CPixelD3D::DrawOnScreen(CPixelScreenD3D* screen, const CRect<int>& s, const CRect<int>& d)
{
    using namespace platform::gfx;
    // Has to come first, because the frame's first blit clears the back buffer and opens the scene
    // that the draw call needs.
    if (!screen->BeginFrame())
        return false;
    impl::CGlobalD3D* global = impl::CGlobalD3D::GetSingleton();
    if (global->GetDeviceInfo()->useSpriteDevice)
        return true;
    if (!texture || !texture->texture)
        return false;

    // The destination quad, through the camera unless the surface ignores it.
    const CRect<float> quad(float(d.x), float(d.y), float(d.w) * scaleX, float(d.h) * scaleY);
    CTransformedRect placed;
    if (useCamera) {
        placed = GetCamera()->TransformRect(quad, rotation);
    } else {
        // Without the camera the destination is already in screen coordinates and only the
        // surface's own rotation applies.
        placed.x = quad.x;
        placed.y = quad.y;
        placed.w = quad.w;
        placed.h = quad.h;
        placed.angle = rotation;
    }

    // Texture rectangle, sampled at texel centres, cut at the texture's edges.
    const int tw = texture->texture->Width(), th = texture->texture->Height();
    const CRect<int> clipped = ClipRect(s);
    // Added in 64 bits because ClipRect can answer values at the limits of int, where a plain sum
    // would overflow.
    const int right = int(std::min<int64_t>(int64_t(clipped.x) + clipped.w, tw));
    const int bottom = int(std::min<int64_t>(int64_t(clipped.y) + clipped.h, th));
    // Both edges move by the same half texel, so the span keeps its width: x 0 and w 32 in a
    // texture 64 wide give 0.0078 to 0.5078.
    const float leftU = (float(clipped.x) + 0.5f) / float(tw), topV = (float(clipped.y) + 0.5f) / float(th);
    const float rightU = (float(right) + 0.5f) / float(tw), bottomV = (float(bottom) + 0.5f) / float(th);

    // Corners in strip order: bottom-left, top-left, bottom-right, top-right.
    float cx[4] = {placed.x, placed.x, placed.x + placed.w, placed.x + placed.w};
    float cy[4] = {placed.y + placed.h, placed.y, placed.y + placed.h, placed.y};
    if (placed.angle != 0) {
        // The turn is about the middle of the placed quad, after scaling and camera, so the centre
        // stays where it was.
        const float mx = placed.x + 0.5f * placed.w, my = placed.y + 0.5f * placed.h;
        const float cosA = std::cos(placed.angle), sinA = std::sin(placed.angle);
        for (int i = 0; i < 4; ++i) {
            const float dx = cx[i] - mx, dy = cy[i] - my;
            cx[i] = mx + cosA * dx - sinA * dy;
            cy[i] = my + sinA * dx + cosA * dy;
        }
    }
    const impl::CScreenCoordinates* coords = global->GetScreenCoordinates();
    const float W = float(coords->internalWidth), H = float(coords->internalHeight);
    // Packed as alpha, red, green, blue from the top byte down. Untouched multipliers give
    // 0xffffffff, which changes nothing when modulated.
    const uint32_t diffuse = (Channel(color[3]) << 24) | (Channel(color[0]) << 16) | (Channel(color[1]) << 8) |
                             Channel(color[2]);
    // Listed in the same corner order as cx and cy; changing one order without the other would
    // twist or mirror the image.
    const float us[4] = {leftU, leftU, rightU, rightU}, vs[4] = {bottomV, topV, bottomV, topV};
    SVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        // Maps screen coordinates to -1 to 1, with y flipped because it grows upwards there. For W
        // 800, x 0 becomes -1, 400 becomes 0 and 800 becomes 1.
        vertices[i].x = cx[i] / W * 2.0f - 1.0f;
        vertices[i].y = 1.0f - cy[i] / H * 2.0f;
        vertices[i].z = 1.0f;
        vertices[i].diffuse = diffuse;
        vertices[i].u = us[i];
        vertices[i].v = vs[i];
    }

    CDevice* device = screen->GetDevice();
    device->SetTexture(0, texture->texture);
    device->SetRenderFlag(ERenderFlag::AlphaBlend, false);
    device->SetSamplerFilter(0, EFilter::Linear, EFilter::Linear, EFilter::Off);
    // Multiplies the texture's alpha by the vertex alpha; this is how SetAlpha fades the image.
    device->SetAlphaOp(0, EStageOp::Modulate);
    device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    device->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
    device->DrawPrimitive(EPrimitive::TriangleStrip, 2, vertices);
    // Blending, filter and alpha operation are put back after the draw, so an early return added
    // above would leak them into later drawing. The texture and the blend function stay set.
    device->SetRenderFlag(ERenderFlag::AlphaBlend, false);
    device->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
    device->SetAlphaOp(0, EStageOp::SelectArg1);
    return true;
}

// Flushes the source, copies between the top levels of both textures, then brings the target's CPU
// copy up to date. Scale, rotation, tint and camera have no part in it; only a difference between
// the two rectangle sizes stretches the image.
bool CPixelD3D::CopyToTexture(CPixelD3D* target, const CRect<int>& s, const CRect<int>& d)
{
    using namespace platform::gfx;
    if (!target || !target->texture || !target->texture->texture) {
        Error("CPixelD3D::BlitTo() failed because destination didn't have a texture set.");
        return false;
    }
    if (!texture || !texture->texture) {
        Error("CPixelD3D::BlitTo() failed because source didn't have a texture set.");
        return false;
    }
    // The copy reads the texture: pixels painted since the last flush go there first.
    if (texture->helper && texture->helper->IsDirty())
        texture->helper->Update(texture);

    CSurface* dstLevel = nullptr;
    if (target->texture->texture->GetSurfaceLevel(0, &dstLevel) != EResult::Ok) {
        Error("CPixelD3D::BlitTo() - dstText->GetSurfaceLevel() failed.");
        return false;
    }
    CSurface* srcLevel = nullptr;
    if (texture->texture->GetSurfaceLevel(0, &srcLevel) != EResult::Ok) {
        Error("CPixelD3D::BlitTo() - srcText->GetSurfaceLevel() failed.");
        // The target's level was already obtained, so this exit has to release it as well.
        dstLevel->Release();
        return false;
    }
    const CRect<int> from = ClipRect(s), to = target->ClipRect(d);
    // The platform rectangle holds edges, not sizes: x 10 with w 5 becomes left 10, right 15.
    const SRect srcRect{from.x, from.y, ClampedSum(from.x, from.w), ClampedSum(from.y, from.h)};
    const SRect dstRect{to.x, to.y, ClampedSum(to.x, to.w), ClampedSum(to.y, to.h)};
    const EResult copied = CopySurface(dstLevel, &dstRect, srcLevel, &srcRect, EFilter::Point);
    // Both levels are released before the result is tested, so the failure path below has nothing
    // left to free.
    srcLevel->Release();
    dstLevel->Release();
    if (copied != EResult::Ok) {
        CLog::GetSingleton()->Error() << "CPixelD3D::BlitTo() - D3DXLoadSurfaceFromSurface failed: "
                                      << LastErrorText() << std::endl;
        return false;
    }

    // The target's CPU copy follows its texture: a new copy is taken from the texture, an
    // existing one takes the copied rectangle, so its next flush cannot undo the copy.
    CD3DTexture* record = target->texture;
    if (!record->helper) {
        // The target gets a CPU copy only if the source has one. It is made after the copy, so it
        // starts with the new texels.
        if (texture->helper)
            record->helper = D3D_CreateDrawingHelper(record);
        return true;
    }
    CPixelBuffer* buffer = record->helper->GetBuffer();
    // The copied area is cut to both the buffer and the texture, since the loop below reads one
    // and writes the other.
    const CRect<int> area = CutTo(to, std::min(buffer->width, record->texture->Width()),
                                  std::min(buffer->height, record->texture->Height()));
    if (IsEmptyRect(area))
        return true;
    impl::CTexelLock lock(record->texture, area, true);
    if (!lock.IsLocked()) {
        Error("CPixelD3D::BlitTo() - LockRect failed");
        return true;
    }
    // No dirty rectangle is added: the texture already holds these texels, and the buffer is only
    // catching up.
    for (int row = 0; row < area.h; ++row)
        std::copy(lock.Row(row), lock.Row(row) + area.w, &buffer->Pixel(area.x, area.y + row));
    return true;
}

void CPixelD3D::SetProperty(int key, const CAnyContainer& value)
{
    switch (key) {
    case kPropertyUseCamera: useCamera = CAnyContainerCast<bool>(value); break;
    case kPropertyColor: {
        const CPixelColor* c = CAnyContainerPtrCast<CPixelColor>(value);
        // A null answer from the cast gives a black tint. The alpha of the colour is not taken
        // over; SetAlpha and SetColor govern that multiplier.
        const CPixelColor tint = c ? *c : CPixelColor(0, 0, 0, 0);
        color[0] = float(tint.r) / 255.0f;
        color[1] = float(tint.g) / 255.0f;
        color[2] = float(tint.b) / 255.0f;
        break;
    }
    case 130:
    case 131:
        // Made on the first use of either key, so most surfaces need not carry the pair. Key 130
        // goes to index 0 and 131 to index 1.
        if (!spare)
            spare.reset(new std::array<int, 2>{{0, 0}});
        (*spare)[size_t(key - 130)] = CAnyContainerCast<int>(value);
        break;
    default: break;
    }
}

bool CPixelD3D::SaveTo(const std::string& fileName)
{
    // The length is tested first because the subtraction is unsigned and would wrap for a shorter
    // name. The match is case-sensitive, so a name ending in "PNG" is refused, without an error
    // line.
    if (fileName.size() < 3 || fileName.compare(fileName.size() - 3, 3, "png") != 0)
        return false;
    // Reading also flushes pending helper pixels, so saving can update the texture.
    const CPixelArray pixels = GetPixelData();
    platform::png::SImage image;
    image.width = pixels.GetWidth();
    image.height = pixels.GetHeight();
    image.rgba.reserve(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // A colour read from a texel holds the texel's blue in r and its red in b.
            const CPixelColor& c = pixels.Get(x, y);
            image.rgba.insert(image.rgba.end(), {c.b, c.g, c.r, c.a});
        }
    image.texts.push_back({"Comment", kPngCommentText});
    platform::png::SEncodeOptions options;
    options.windowSize = 2048;
    std::vector<uint8_t> bytes;
    const unsigned encoded = platform::png::Encode(image, options, bytes);
    if (encoded != platform::png::kOk) {
        CLog::GetSingleton()->Error() << "CPixelD3D::SaveTo() - couldn't encode " << fileName << ": "
                                      << platform::png::FailureText(encoded) << std::endl;
        return false;
    }
    std::string error;
    if (!platform::ReplaceFileContents(fileName, std::string(bytes.begin(), bytes.end()), error)) {
        CLog::GetSingleton()->Error() << "CPixelD3D::SaveTo() - couldn't write " << fileName << ": " << error
                                      << std::endl;
        return false;
    }
    return true;
}

// The record's file name wins; the name given to SetName shows only on a surface without a
// texture.
std::string CPixelD3D::GetFilename() const { return texture ? texture->fileName : name; }

std::vector<float> CPixelD3D::GetColor() const { return {color[0], color[1], color[2], color[3]}; }

void CPixelD3D::SetColor(const std::vector<float>& c)
{
    // A list of any other length is ignored whole. The values are not limited here; Channel does
    // that when the surface is drawn.
    if (c.size() != 4)
        return;
    for (int i = 0; i < 4; ++i)
        color[i] = c[size_t(i)];
}

CRect<int> CPixelD3D::ClipRect(const CRect<int>& r) const
{
    // In 64 bits: a selected rectangle read from a sprite file can lie anywhere.
    CRect<int> out(ClampedSum(rect.x, r.x), ClampedSum(rect.y, r.y), r.w, r.h);
    // The width is cut at the selected part's right edge: in a part 64 wide, x 48 with w 32 leaves
    // 16. A start beyond the edge gives a negative width, and a negative x is not cut on the left.
    if (int64_t(r.x) + r.w > rect.w)
        out.w = ClampedSum(rect.w, -int64_t(r.x));
    if (int64_t(r.y) + r.h > rect.h)
        out.h = ClampedSum(rect.h, -int64_t(r.y));
    return out;
}

}  // namespace vosk
