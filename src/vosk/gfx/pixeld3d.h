#pragma once
// vosk::CPixelD3D: a surface showing a rectangle of a texture held by the texture
// manager; images loaded from files and buffers made at run time are all of this kind.
// Texels are A8R8G8B8 words converted to colours with CColor's Get32/Set32, so a colour
// read from a texel holds the texel's blue in r and its red in b; SaveTo swaps them back.
//
// Pixels live in the texture and, once a surface is drawn into by brushes or copied into,
// in the texture's drawing helper (a CPU copy). Writes go to the helper when there is one
// (it reaches the texture at the next flush), to the texture otherwise.
//
// Blits onto the screen surface draw a quad through the current camera (unless the
// surface's use-camera flag is off) with its scale, rotation and colour multiplier; blits
// onto another texture surface copy texels, stretched with point sampling.
// Failures log one error line and answer false. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "vosk/gfx/pixel.h"
#include "vosk/utils/containers/staticarray.h"

namespace vosk {

class CD3DTexture;
class CPixelScreenD3D;

class CPixelD3D : public IPixel
{
public:
    // Stamps brushes into the texture's drawing helper (made on first use), whose dirty
    // rectangle grows by the stamped area; the stamp reaches the texture with the next
    // flush. Positions are texel positions, clipped to the surface's selected size.
    // Targets that are not texture surfaces with a texture are skipped.
    class CBrushBlittingInterfaceD3D : public IBrushBlittingInterface
    {
    public:
        void BlitBrush(IPixel* target, const CAlphaGrid* grid, int centerX, int centerY, const CPixelColor& color,
                       IColorMixer* mixer, unsigned char alphaLimit) override;
    };

    // No texture; both rectangles empty.
    CPixelD3D();
    // Over a record of the texture manager, whose use this surface holds and releases when
    // it goes. The colour key is not used.
    explicit CPixelD3D(CD3DTexture* texture, const CPixelColor& colorKey = kColorKeyMagenta);
    ~CPixelD3D() override;
    CPixelD3D(const CPixelD3D&) = delete;
    CPixelD3D& operator=(const CPixelD3D&) = delete;

    bool IsNull() const override { return false; }
    int GetType() const override { return 2; }
    bool IsEmpty() const override;
    // The last column and row of the selected size are never written.
    void PutPixel(int x, int y, const CPixelColor& color) override;
    CPixelColor GetPixel(int x, int y) const override;
    void Clean(const CRect<int>& rect) override;
    int GetWidth() const override { return rect.w; }
    int GetHeight() const override { return rect.h; }
    IPixel* Resize(int w, int h) override;
    void SetScale(float sx, float sy) override;
    math::CVector2<float> GetScale() const override { return math::CVector2<float>(scaleX, scaleY); }
    IPixel* Rotate(float degrees) override;
    IPixel* SetAlpha(unsigned char alpha) override;
    // Answers this surface.
    IPixel* Clone() override;
    // The texels of the whole texture (after pending helper pixels reach it). A lock that
    // fails three times gives one error line and (0, 0, 0, 255) everywhere.
    CPixelArray GetPixelData() override;
    CPixelBuffer* GetPixelBuffer(bool allChanged) override;
    void SetPixelBuffer(CPixelBuffer* buffer) override;
    // The rotation centre is not used.
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination,
                const math::CVector2<float>& center) override;
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) override;
    bool BlitTo(IPixel* target) override;
    // The shared CBrushBlittingInterfaceD3D (the screen's too).
    IBrushBlittingInterface* GetBrushBlitter() override;
    void SetRect(const CRect<int>& r) override { rect = r; }
    CRect<int> GetRect() const override { return rect; }
    bool IsRectChanged() const override { return rect != wholeRect; }
    int GetWholeWidth() const override { return wholeRect.w; }
    int GetWholeHeight() const override { return wholeRect.h; }
    int GetX() const override { return rect.x; }
    int GetY() const override { return rect.y; }
    void SetProperty(int key, const CAnyContainer& value) override;
    // A PNG of the whole texture with the comment chunk; only names ending in "png".
    // Written through a temporary file, so a failed save leaves nothing behind.
    bool SaveTo(const std::string& fileName) override;
    std::string GetFilename() const override;
    std::vector<float> GetColor() const override;
    void SetColor(const std::vector<float>& color) override;
    void EndFrame() override {}
    void AddDirtyRect(const CRect<int>&) override {}

    virtual bool IsScreen() const { return false; }
    // The rectangle moved by the selected rectangle's origin, cut at its right and bottom edges.
    virtual CRect<int> ClipRect(const CRect<int>& r) const;

    CD3DTexture* GetTexture() const { return texture; }
    void SetName(const std::string& text) { name = text; }
    float GetRotation() const { return rotation; }
    bool GetUseCamera() const { return useCamera; }

protected:
    // Operations shared with the screen surface.
    bool BlitToTarget(IPixel* target, const CRect<int>& source, const CRect<int>& destination);
    bool DrawOnScreen(CPixelScreenD3D* screen, const CRect<int>& source, const CRect<int>& destination);
    bool CopyToTexture(CPixelD3D* target, const CRect<int>& source, const CRect<int>& destination);

    CD3DTexture* texture = nullptr;
    CRect<int> rect;
    CRect<int> wholeRect;
    std::string name;
    float rotation = 0;  // radians
    float scaleX = 1, scaleY = 1;
    bool useCamera = true;
    CStaticArray<float, 4> color;  // r, g, b, a multipliers
    std::unique_ptr<std::array<int, 2>> spare;  // properties 130 and 131, kept only
};

// The surfaces' PNG comment text.
extern const char* const kPngCommentText;

}  // namespace vosk
