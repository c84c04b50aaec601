#pragma once
// Drawing surfaces and the graphics facade.
//
// vosk::IPixel is the abstract surface: a pixel store with a selected rectangle, and
// display settings (scale, rotation, colour multiplier, use of the camera) that change how
// it is drawn, not its pixels. Users never construct surfaces: the Gfx:: functions make,
// load and free them through the one installed factory (vosk::CGfxFactory). Without a
// factory, or when a surface cannot be made, they answer the shared null surface
// (vosk::CPixelNull), on which every operation is harmless; it is never freed.
//
// vosk::CPixelBuffer is the CPU copy of a texture's pixels that surfaces and textures share.
// Property keys of SetProperty: kPropertyUseCamera (value read as bool), kPropertyColor
// (a vosk::CColor<unsigned char>; anything else counts as black).
// Depends on: colour, rect, vector, 2-D array, any-container, the log. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "vosk/utils/anycontainer/anycontainer.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/containers/array2d.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {

class CAlphaGrid;
class IColorMixer;
class IPixel;

typedef CColor<unsigned char> CPixelColor;
typedef CArray2D<CPixelColor> CPixelArray;

enum EPixelProperty
{
    kPropertyUseCamera = 128,
    kPropertyColor = 129,
};

// Image files are loaded with this colour key.
inline const CPixelColor kColorKeyMagenta(255, 0, 255, 255);

// A CPU pixel array of 32-bit pixels. Pixel (x, y) is data[(y + yOffset) * pitch + xOffset + x].
class CPixelBuffer
{
public:
    // All pixels 0. Sizes below 1, or of 2^30 pixels or more, give no data and a 0 x 0 buffer.
    CPixelBuffer(int width, int height);
    ~CPixelBuffer();
    CPixelBuffer(const CPixelBuffer&) = delete;
    CPixelBuffer& operator=(const CPixelBuffer&) = delete;

    uint32_t& Pixel(int x, int y) { return data[(y + yOffset) * pitch + xOffset + x]; }
    uint32_t Pixel(int x, int y) const { return data[(y + yOffset) * pitch + xOffset + x]; }

    uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels per row
    int xOffset = 0;
    int yOffset = 0;
    std::string name;
};

// Stamps a brush image into a surface (the brushes supply grid and mixer).
class IBrushBlittingInterface
{
public:
    virtual ~IBrushBlittingInterface() = default;
    virtual void BlitBrush(IPixel* target, const CAlphaGrid* grid, int centerX, int centerY, const CPixelColor& color,
                           IColorMixer* mixer, unsigned char alphaLimit) = 0;
};

class IPixel
{
public:
    virtual ~IPixel() = default;

    virtual bool IsNull() const { return false; }
    // 0 for the null surface, 2 for the Direct3D surfaces.
    virtual int GetType() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void PutPixel(int x, int y, const CPixelColor& color) = 0;
    virtual CPixelColor GetPixel(int x, int y) const = 0;
    // Clears to transparent black.
    virtual void Clean(const CRect<int>& rect) = 0;
    virtual int GetWidth() const = 0;   // of the selected rectangle
    virtual int GetHeight() const = 0;  // of the selected rectangle
    // Surfaces showing this image resized, rotated (degrees) or faded; may be this surface.
    virtual IPixel* Resize(int w, int h) = 0;
    virtual void SetScale(float, float) {}
    virtual math::CVector2<float> GetScale() const { return math::CVector2<float>(1, 1); }
    virtual IPixel* Rotate(float degrees) = 0;
    virtual IPixel* SetAlpha(unsigned char alpha) = 0;
    virtual IPixel* Clone() = 0;
    // Every pixel of the whole surface.
    virtual CPixelArray GetPixelData() = 0;
    virtual CPixelBuffer* GetPixelBuffer(bool) { return nullptr; }
    virtual void SetPixelBuffer(CPixelBuffer*) {}
    // Draws the source rectangle of this surface into the destination rectangle of the target.
    virtual bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination,
                        const math::CVector2<float>&)
    {
        return BlitTo(target, source, destination);
    }
    virtual bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) = 0;
    // The selected rectangle at (0, 0) with its own size.
    virtual bool BlitTo(IPixel* target) = 0;
    virtual IBrushBlittingInterface* GetBrushBlitter() = 0;
    virtual void SetRect(const CRect<int>& rect) = 0;
    virtual CRect<int> GetRect() const = 0;
    virtual bool IsRectChanged() const = 0;
    virtual int GetWholeWidth() const = 0;
    virtual int GetWholeHeight() const = 0;
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual void SetProperty(int key, const CAnyContainer& value) = 0;
    virtual bool SaveTo(const std::string& fileName) = 0;
    virtual std::string GetFilename() const { return std::string(); }
    virtual std::vector<float> GetColor() const { return std::vector<float>(); }
    virtual void SetColor(const std::vector<float>&) {}
    virtual void EndFrame() {}
    // Reports a changed area; no surface of the system acts on it.
    virtual void AddDirtyRect(const CRect<int>& rect) = 0;

    // Names other parts of the game use.
    void SetParameter(int key, const CAnyContainer& value) { SetProperty(key, value); }
    CPixelBuffer* GetColorArray(bool allChanged) { return GetPixelBuffer(allChanged); }
};

// The null surface: empty, draws nothing, reads magenta.
class CPixelNull : public IPixel
{
public:
    // The shared instance, made on the first call; it lives as long as the process.
    static CPixelNull* GetInstance();

    bool IsNull() const override { return true; }
    int GetType() const override { return 0; }
    bool IsEmpty() const override { return true; }
    void PutPixel(int, int, const CPixelColor&) override {}
    CPixelColor GetPixel(int, int) const override { return kColorKeyMagenta; }
    void Clean(const CRect<int>&) override {}
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    IPixel* Resize(int, int) override { return GetInstance(); }
    IPixel* Rotate(float) override { return GetInstance(); }
    IPixel* SetAlpha(unsigned char) override { return GetInstance(); }
    IPixel* Clone() override { return GetInstance(); }
    CPixelArray GetPixelData() override { return CPixelArray(); }
    bool BlitTo(IPixel*, const CRect<int>&, const CRect<int>&, const math::CVector2<float>&) override { return false; }
    bool BlitTo(IPixel*, const CRect<int>&, const CRect<int>&) override { return false; }
    bool BlitTo(IPixel*) override { return false; }
    IBrushBlittingInterface* GetBrushBlitter() override { return nullptr; }
    void SetRect(const CRect<int>&) override {}
    CRect<int> GetRect() const override { return CRect<int>(0, 0, 0, 0); }
    bool IsRectChanged() const override { return false; }
    int GetWholeWidth() const override { return 0; }
    int GetWholeHeight() const override { return 0; }
    int GetX() const override { return 0; }
    int GetY() const override { return 0; }
    void SetProperty(int, const CAnyContainer&) override {}
    bool SaveTo(const std::string&) override { return false; }
    void AddDirtyRect(const CRect<int>&) override {}

private:
    CPixelNull() = default;
};

// The surface factory the graphics back end installs.
class CGfxFactory
{
public:
    virtual ~CGfxFactory() = default;
    virtual IPixel* NewBufferWithColor(int w, int h, const CPixelColor& color) = 0;
    virtual IPixel* NewBuffer(int w, int h) = 0;
    virtual IPixel* LoadImage(const std::string& fileName, const CPixelColor& colorKey) = 0;
    virtual IPixel* NewBufferLike(IPixel* like) = 0;
    virtual void PreloadImage(const std::string&) {}
    virtual void UnloadImage(const std::string&) {}
    virtual void FreeImage(IPixel* surface) = 0;
};

}  // namespace vosk

// The graphics facade. Without an installed factory each function logs one warning line
// (NewBufferWithColor excepted) and answers the shared null surface or does nothing.
namespace Gfx {

vosk::IPixel* NewBuffer(int w, int h);
vosk::IPixel* NewBufferLike(vosk::IPixel* like);
// The colour value holds red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
vosk::IPixel* NewBufferWithColor(int w, int h, uint32_t color);
vosk::IPixel* LoadImage(const std::string& fileName, const vosk::CPixelColor& colorKey = vosk::kColorKeyMagenta);
void PreloadImage(const std::string& fileName);
void UnloadImage(const std::string& fileName);
// Frees through the factory; the factory skips none and the null surface.
void FreeImage(vosk::IPixel* surface);

// Installs the factory (a previous one is not deleted) and answers it.
vosk::CGfxFactory* SetGfxFactory(vosk::CGfxFactory* factory);
vosk::CGfxFactory* GetGfxFactory();
void DeleteGfxFactory();

// Sheets of equally sized cells. RegridImage copies every cell, at its own size, to the
// top-left corner of a cell of the new size; PackImageCells moves each cell's used columns
// (those with any alpha) to the cell's left edge plus the margin. Both answer a buffer from
// NewBuffer; cells without width or height give the null surface and one warning.
vosk::IPixel* RegridImage(vosk::IPixel* source, const vosk::CRect<int>& cell, const vosk::CRect<int>& newCell);
vosk::IPixel* PackImageCells(vosk::IPixel* source, const vosk::CRect<int>& cell, int margin);
// The columns of the rectangle whose alpha sums above the threshold (summing a column stops
// once it does): from the first to the last such column with the rectangle's y and height,
// or (0, 0, 0, 0).
vosk::CRect<int> FindUsedColumns(vosk::IPixel* source, const vosk::CRect<int>& cell, int threshold = 0);

}  // namespace Gfx
