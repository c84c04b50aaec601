#pragma once
// vosk::CPixelScreenD3D: the device's back buffer as a surface. Texture surfaces blit
// onto it (the first blit of a frame clears the back buffer to opaque black and begins the
// scene); EndFrame draws the queued debug polylines, ends the scene and presents.
// Its selected and whole rectangles are the device's viewport, handed over with the device
// after each creation or reset. Pixel operations are not offered: each of them logs
// "CPixelScreenD3D::<operation>() : not implemented!" once per screen surface (there is one
// per run) and does nothing. Main thread only.

#include <set>
#include <string>

#include "vosk/gfx/pixeld3d.h"

namespace platform {
namespace gfx {
class CDevice;
class CSpriteBatch;
}  // namespace gfx
}  // namespace platform

namespace vosk {

class CPixelScreenD3D : public CPixelD3D
{
public:
    CPixelScreenD3D() = default;

    // Not owned. The rectangles become the device's viewport.
    void SetDevice(platform::gfx::CDevice* device, platform::gfx::CSpriteBatch* spriteDevice);
    platform::gfx::CDevice* GetDevice() const { return device; }
    platform::gfx::CSpriteBatch* GetSpriteDevice() const { return spriteDevice; }

    // False without a device or while the device is lost ("TestCooperativeLevel() failed -"
    // and the Direct3D result number).
    bool BeginFrame();
    void EndFrame() override;
    bool IsInScene() const { return inScene; }

    bool IsEmpty() const override { return false; }
    bool IsScreen() const override { return true; }
    void PutPixel(int x, int y, const CPixelColor& color) override;
    CPixelColor GetPixel(int x, int y) const override;
    void Clean(const CRect<int>& rect) override;
    IPixel* Resize(int w, int h) override;
    IPixel* Rotate(float degrees) override;
    IPixel* SetAlpha(unsigned char alpha) override;
    IPixel* Clone() override;
    using CPixelD3D::BlitTo;
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) override;
    bool BlitTo(IPixel* target) override;
    bool SaveTo(const std::string& fileName) override;
    void SetProperty(int, const CAnyContainer&) override {}
    std::string GetFilename() const override { return name; }

private:
    void NotImplemented(const char* operation) const;

    platform::gfx::CDevice* device = nullptr;
    platform::gfx::CSpriteBatch* spriteDevice = nullptr;
    bool inScene = false;
    mutable std::set<std::string> reported;
};

}  // namespace vosk
