#pragma once
// Brushes: the stamps that paint strokes and drawings into sprite images.
//
// A brush (vosk::CBrush, read from a brush file) holds brush images (vosk::CBrushImage),
// each an alpha grid (vosk::CAlphaGrid) taken from an image file's alpha channel. Painting
// a segment steps along it every Repeat pixels, scatters each stamp by a random offset,
// may turn the image to follow the stroke, picks a random image for the next stamp and
// mixes the brush colour into the target's pixels through the colour mixer of the brush
// type (vosk::IColorMixer). Stepping state (carried distance, dash position, angle) lives
// in the brush, so consecutive segments of one stroke continue one pattern.
//
// Random numbers come from the engine generators, drawn in a fixed order (y before x, then
// the next image), so a seeded stroke is reproduced stamp for stamp.
//
// Refused input paints less or nothing: images that do not load are left out of a brush;
// a brush whose Repeat is 0 or less (also the default, for files without "Repeat"), or too
// small to advance, makes one stamp per segment and says so once when it is read; a segment longer than
// kMaxBrushSegment is skipped with one line; a number of a brush file beyond
// ±kMaxBrushSegment counts as 0, with one line each.
// Main thread only; the mixers are shared stateless instances.

#include <memory>
#include <string>
#include <vector>

#include "vosk/gfx/pixel.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class CSprite;
class CXmlFileSys;

enum EBrushType
{
    kBrushPindle = 0,
    kBrushNormalAlpha = 1,
    kBrushEraser = 2,
};

// "brush_pindle", "brush_normal_alpha", "brush_eraser"; "" for other numbers.
std::string GetBrushTypeName(int type);
// The number of an exact name; 0 for any other.
int GetBrushTypeNumber(const std::string& name);

// Mixes a source colour (the brush colour with the grid's alpha) into a destination.
class IColorMixer
{
public:
    virtual ~IColorMixer() = default;
    virtual CPixelColor Mix(const CPixelColor& source, const CPixelColor& destination, unsigned char alphaLimit) const = 0;
};

// A textured drawing material: colour blended by the source alpha (copied onto black),
// alpha raised towards the limit.
class CPindleMixer : public IColorMixer
{
public:
    static CPindleMixer* GetInstance();
    CPixelColor Mix(const CPixelColor& source, const CPixelColor& destination, unsigned char alphaLimit) const override;
};

// Colour as the pindle mixer; alphas added, capped by the limit.
class CNormalAlphaMixer : public IColorMixer
{
public:
    static CNormalAlphaMixer* GetInstance();
    CPixelColor Mix(const CPixelColor& source, const CPixelColor& destination, unsigned char alphaLimit) const override;
};

// Lowers the destination alpha by the source alpha; the limit is not used.
class CEraserMixer : public IColorMixer
{
public:
    static CEraserMixer* GetInstance();
    CPixelColor Mix(const CPixelColor& source, const CPixelColor& destination, unsigned char alphaLimit) const override;
};

// The mixer of a brush type; the pindle mixer for unknown numbers.
IColorMixer* GetBrushMixer(int type);

// Alpha values of a brush image, row-major, each 0..255.
class CAlphaGrid
{
public:
    // width x height values, all 0; a side below 1 gives an empty 0 x 0 grid.
    CAlphaGrid(int width, int height, const std::string& name = std::string());

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetPitch() const { return pitch; }
    const std::string& GetName() const { return name; }
    // 0 outside the grid.
    int GetValue(int x, int y) const;
    void SetValue(int x, int y, int value);
    // Value k of the row-major array (k below width x height).
    int At(int k) const { return values[static_cast<size_t>(k)]; }

    // Bilinear sample at a point relative to the grid's centre, rounded to an int.
    int Sample(float px, float py) const;

private:
    std::vector<int> values;
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::string name;
};

// The alpha channel of an image file (loaded through Gfx::LoadImage), named by the file;
// none when the image does not load.
std::unique_ptr<CAlphaGrid> LoadAlphaGrid(const std::string& fileName);

// A new square grid holding the grid turned by the angle (radians) about its centre, large
// enough for the turned corners of both diagonals. A non-finite angle turns by 0.
std::unique_ptr<CAlphaGrid> RotateAlphaGrid(const CAlphaGrid& grid, float angle);

// Stamps the grid centred on (centerX, centerY) into the buffer, clipped to clipWidth x
// clipHeight (and the buffer): each non-zero grid value v mixes the colour with alpha v into
// its pixel. Returns the changed rectangle, empty (w or h 0) when nothing was in reach.
CRect<int> StampAlphaGrid(CPixelBuffer& buffer, int clipWidth, int clipHeight, const CAlphaGrid& grid, int centerX,
                          int centerY, const CPixelColor& color, const IColorMixer& mixer, unsigned char alphaLimit);

class CBrushImage
{
public:
    CBrushImage();
    ~CBrushImage();
    CBrushImage(const CBrushImage&) = delete;
    CBrushImage& operator=(const CBrushImage&) = delete;

    // The centre of the next stamp, in the target sprite's position space.
    void SetPosition(int x, int y);
    void SetColor(const CPixelColor& color);
    // Replaces both grids (none after a failed load).
    void SetGrid(std::unique_ptr<CAlphaGrid> grid);
    // The current grid becomes the base grid turned by the angle (radians).
    void SetAngle(float radians);
    // Stamps the current grid into the sprite's current image (nothing when it has none,
    // or it has no brush blitter), at the position less the sprite's.
    void DrawOn(CSprite* target);
    // The same into a surface whose top-left corner stands at (originX, originY), through
    // the surface's brush blitter, with the colour's alpha as limit.
    void DrawOnSurface(IPixel* surface, int originX, int originY);

    void SetMixer(IColorMixer* colorMixer) { mixer = colorMixer; }
    IColorMixer* GetMixer() const { return mixer; }
    const CAlphaGrid* GetGrid() const { return turned ? turned.get() : base.get(); }
    const CAlphaGrid* GetBaseGrid() const { return base.get(); }
    int GetX() const { return x; }
    int GetY() const { return y; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    const CPixelColor& GetColor() const { return color; }

private:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<CAlphaGrid> turned;  // none while unturned
    std::unique_ptr<CAlphaGrid> base;
    IColorMixer* mixer;
    CPixelColor color;
};

// A shared handle of a brush image, stored in brush files as a "BrushImage" element.
class CBrushImageRef : public CSmartPtr<CBrushImage>
{
public:
    CBrushImageRef(CBrushImage* image = nullptr) : CSmartPtr<CBrushImage>(image) {}

    // Writing: attribute "image_file" = the base grid's name (nothing without one). Reading:
    // a new brush image with the alpha grid of "image_file".
    void Serialize(CXmlFileSys& fs);
};

// Segments longer than this (in pixels) are not painted.
constexpr float kMaxBrushSegment = 65536.0f;
// A Repeat below this (in pixels; 0 and less included) does not advance along a segment:
// such a brush stamps once per segment, at its start.
constexpr float kMinBrushRepeat = 1.0f / 64.0f;

class CBrush
{
public:
    CBrush();

    // The brush file's keys: attribute "type", elements "BrushImage", "ScatterVector",
    // "AngleJitter", "Repeat", "Spacing", "RotateBasedOnVelocity". Reading resets the
    // stepping state and sizes the brush by its largest image's diagonal plus the scatter.
    void Serialize(CXmlFileSys& fs);

    // Alpha 0 is taken as 255.
    void SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void SetColor(const CPixelColor& c) { SetColor(c.r, c.g, c.b, c.a); }
    const CPixelColor& GetColor() const { return color; }

    // Each side plus 0.5, truncated; the half size likewise; the radius is the larger half.
    math::CVector2<int> GetSize() const;
    math::CVector2<int> GetHalfSize() const;
    int GetRadius() const;
    bool IsEmpty() const { return images.empty(); }

    // Adds an image that has a grid; the first becomes the current image. The image gets
    // the mixer of the brush type.
    void AddImage(const CBrushImageRef& image);
    const std::vector<CBrushImageRef>& GetImages() const { return images; }
    CBrushImage* GetCurrentImage() const { return currentImage.Get(); }

    int GetType() const { return type; }
    // Also gives every image the mixer of the type.
    void SetType(int brushType);
    float GetRepeat() const { return repeat; }
    void SetRepeat(float value) { repeat = value; }
    float GetSpacing() const { return spacing; }
    void SetSpacing(float value) { spacing = value; }
    const math::CVector2<float>& GetScatterVector() const { return scatter; }
    void SetScatterVector(const math::CVector2<float>& value) { scatter = value; }
    float GetAngleJitter() const { return angleJitter; }
    void SetAngleJitter(float value) { angleJitter = value; }
    bool GetRotateBasedOnVelocity() const { return rotateBasedOnVelocity; }
    void SetRotateBasedOnVelocity(bool value) { rotateBasedOnVelocity = value; }
    float GetMaxTurn() const { return maxTurn; }
    void SetMaxTurn(float radians) { maxTurn = radians; }

    // Stepping state.
    float GetDashPosition() const { return dashPosition; }
    float GetCarriedDistance() const { return carried; }
    float GetAngle() const { return angle; }
    void ResetStroke();

private:
    friend class CBrushStepper;

    // Picks the next image at random (one draw when there are images).
    void ChooseNextImage();
    void ReadFile(CXmlFileSys& fs);
    void WriteFile(CXmlFileSys& fs);

    CBrushImageRef currentImage;
    std::vector<CBrushImageRef> images;
    math::CVector2<float> scatter;
    float angleJitter = 0;
    float repeat = 0;
    float spacing = 0;
    float dashPosition = 0;
    bool rotateBasedOnVelocity = false;
    float angle = 0;
    float maxTurn = 0.2f;
    float carried = 0;
    int type = kBrushPindle;
    math::CVector2<float> size;
    CPixelColor color;
};

// A new brush read from the file's root element "Brush" (defaults when the file does not
// read). The caller owns it.
CBrush* LoadBrush(const std::string& fileName);

// One stamp of the brush's current image at the point (in the sprite's position space), in
// the brush colour; then the image turns by a random AngleJitter share of 360 (used as
// radians) when AngleJitter is not 0, and the next image is chosen at random.
void DrawBrushStamp(const math::CVector2<int>& center, CBrush* brush, CSprite* target);

// Stamps along the segment every Repeat pixels, continuing the brush's stroke (carried
// distance, dash pattern, angle); with RotateBasedOnVelocity the image turns towards the
// segment's direction, at most the brush's maximum turn per stamp. Nothing without a brush
// or a current image.
void DrawBrushLine(const math::CVector2<int>& from, const math::CVector2<int>& to, CBrush* brush, CSprite* target);

// Appends the stamp positions of the segment from -> to as DrawBrushLine steps it, without
// painting or turning images (the next image is still chosen at random). The positions
// need no images: a brush without any gives them too.
void GetBrushLinePoints(const math::CVector2<int>& from, const math::CVector2<int>& to, CBrush* brush,
                        std::vector<math::CVector2<float>>& points);

}  // namespace vosk
