#pragma once
// Bitmap fonts. A vosk::CFont holds one glyph image, a rectangle of that image per byte
// value (a glyph exists unless its width and height are both 0), a line height, spacing and
// blank width, a scale, and an optional alignment strategy (vosk::IFontAlign). It measures
// and draws single-byte text onto a surface: at a point (DrawText, where tab, newline and
// blank move the pen), or laid out in a rectangle by its alignment (Print). Glyphs share a
// bottom line; the jitter switch shakes and turns each glyph by a pattern that changes
// every 175 ms of the application timer.
//
// Fonts are filled by loaders, temporary objects that load in their constructor:
// vosk::COgfFontLoader reads an OGF file (one text line naming an image of glyph cells),
// vosk::CSystemFontLoader builds the built-in 8 x 15 font from a picture kept in the
// program. A third way is the constructor from a 256-byte width file and a 16 x 16-cell image.
// Loading failures write one log line and leave the font empty (no glyphs, no image);
// a font without an image measures with an image scale of 1 and draws nothing.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vosk/gfx/fontalign.h"
#include "vosk/gfx/pixel.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {

class CFont
{
public:
    CFont();
    // A 16 x 16-cell font: byte k of the width file gives glyph k the rectangle
    // (16 * (k mod 16), 16 * (k div 16), byte + 1, 16); left alignment, line height 16.
    // A width file that cannot be read whole leaves the glyphs empty (one log line).
    CFont(const std::string& widthFile, const std::string& imageFile);
    virtual ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // A font with the same glyphs, metrics, settings and a new alignment of the same type.
    // Its image shows the same pixels: an image loaded from a file is loaded again (the
    // texture is shared) and a file-less image is copied; scale and tint go with it.
    virtual CFont* Clone();
    // With an alignment, its layout in the rectangle (the start point is not used);
    // without one, DrawText at the start point.
    virtual void Print(math::CVector2<int>& out, IPixel* target, const std::string& text, const CRect<int>& rect,
                       const math::CVector2<int>& start);
    // With an alignment, the layout in a rectangle of no size at the point (nothing is
    // drawn); without one, DrawText at the point.
    virtual void Print(math::CVector2<int>& out, IPixel* target, const std::string& text,
                       const math::CVector2<int>& start);
    // Draws from (x, y); out is the pen's end, (0, 0) for an empty text. No target: measures.
    virtual void DrawText(math::CVector2<int>& out, IPixel* target, const std::string& text, int x, int y);
    virtual void DrawText(math::CVector2<int>& out, IPixel* target, const std::string& text);
    // Installs a new strategy of the type (none for a type without one).
    virtual void SetAlignment(int type);
    virtual IFontAlign* GetAlignment();
    // Draws one glyph with its top-left at (x, y) and answers its advance; a byte without a
    // glyph draws nothing and advances 0.
    virtual int DrawGlyph(IPixel* target, unsigned char c, int x, int y);
    virtual int GetTextWidth(const std::string& text);

    // Frees the old image and keeps the new one (owned).
    void SetImage(IPixel* surface);
    // Every live font gives its image back (the graphics task's Stop, while the factory can
    // still free it); such a font measures and draws nothing from then on.
    static void ReleaseImagesOfAllFonts();
    IPixel* GetImage() const { return image; }
    // The glyph scale; the image's display scale becomes half of it.
    void SetScale(float s);
    float GetScale() const { return scale; }
    void SetSingleLine(bool flag);
    bool IsSingleLine() const { return singleLine; }
    void SetCursorIndex(int index);
    int GetCursorIndex() const { return cursorIndex; }
    // The cursor's position in the rectangle's layout; (0, 0) without an alignment.
    math::CVector2<int> GetCursorPosition(int index, const std::string& text, const CRect<int>& rect);
    // The cursor index nearest to the point; 0 without an alignment.
    int GetCharIndexAt(const math::CVector2<int>& point, const std::string& text, const CRect<int>& rect);

    int GetLineStep() const;
    void SetLineHeight(int height) { lineHeight = height; }
    int GetLineHeight() const { return lineHeight; }
    void SetSpacing(int value) { spacing = value; }
    int GetSpacing() const { return spacing; }
    void SetSpaceWidth(int width) { spaceWidth = width; }
    int GetSpaceWidth() const { return spaceWidth; }
    void SetFileName(const std::string& name) { fileName = name; }
    const std::string& GetFileName() const { return fileName; }
    const CRect<int>& GetGlyph(unsigned char c) const { return glyphs[c]; }
    void SetGlyph(unsigned char c, const CRect<int>& rect) { glyphs[c] = rect; }
    bool HasGlyph(unsigned char c) const { return glyphs[c].w != 0 || glyphs[c].h != 0; }

    void SetJitter(bool flag) { jitter = flag; }
    bool GetJitter() const { return jitter; }
    void SetJitterInterval(int ms) { jitterInterval = ms; }
    int GetJitterInterval() const { return jitterInterval; }
    // The shaking pattern: a seed counts as renewed now.
    void SetJitterSeed(int seed);
    int GetJitterSeed() const { return jitterSeed; }

private:
    float ImageScaleX() const;
    float ImageScaleY() const;

    CFont* nextLive = nullptr;  // the list of live fonts
    CFont* previousLive = nullptr;
    IPixel* image = nullptr;
    std::array<CRect<int>, 256> glyphs;
    std::unique_ptr<IFontAlign> alignment;
    int lineHeight = 0;
    int spacing = 0;
    int spaceWidth = 0;
    float scale = 1.0f;
    bool jitter = false;
    int jitterSeed = 0;
    uint32_t jitterTime = 0;
    int jitterInterval = 175;
    int cursorIndex = -1;
    bool singleLine = false;
    std::string fileName;
};

class IFontLoader
{
public:
    virtual ~IFontLoader() = default;
    virtual std::string GetType() const = 0;
    virtual void Load(CFont* font, const std::string& source) = 0;
};

// Reads an OGF font file: its first line is
//   OGF;columns;rows;cell width;cell height;count;colour;characters;widths;image file
// (fields split at ";", empty ones dropped; the character list takes further fields back
// with their ";" until it holds `count` characters; widths are two digits per character in
// 64ths of a cell). The colour tints the image: "0x" and hexadecimal (red in the low byte),
// "r,g,b", or three digits 0-8.
class COgfFontLoader : public IFontLoader
{
public:
    COgfFontLoader(CFont* font, const std::string& fileName);
    std::string GetType() const override { return "ogf"; }
    void Load(CFont* font, const std::string& fileName) override;
};

// The built-in font: glyphs 33-254 of 8 x 15 pixels in one 1789 x 15 image, blank 8 wide,
// line height 15, no alignment. The source name is not used.
class CSystemFontLoader : public IFontLoader
{
public:
    CSystemFontLoader(CFont* font, const std::string& name);
    std::string GetType() const override { return "system"; }
    void Load(CFont* font, const std::string& name) override;
};

// The built-in font's picture: run lengths as printable text (vosk::DecodeIntegersFromText),
// alternating transparent and white pixels row by row from transparent; every run after the
// first is one pixel longer than its number.
extern const char* const kSystemFontPicture;
constexpr int kSystemFontWidth = 1789;
constexpr int kSystemFontHeight = 15;

}  // namespace vosk
