// Fuzzes the font loaders and everything that measures and lays out with what they load.
// Input: one byte choosing the form (even: an OGF file, odd: a width file), the width and
// height of the image the loaders get (any name loads it), then the file's contents.
// Each loaded font measures, draws and lays out a text cut from the contents in every
// alignment, and answers cursor queries, on CPU surfaces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/pixel.h"

namespace {

using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;

// A CPU surface that keeps its pixels and counts the glyphs blitted from it.
class CMemorySurface : public IPixel
{
public:
    CMemorySurface(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0xffffffffu) {}

    int GetType() const override { return 9; }
    bool IsEmpty() const override { return pixels.empty(); }
    void PutPixel(int x, int y, const CPixelColor& c) override
    {
        FUZZ_CHECK(x >= 0 && y >= 0 && x < width && y < height);
        pixels[size_t(y) * size_t(width) + size_t(x)] = c.Get32();
    }
    CPixelColor GetPixel(int x, int y) const override
    {
        FUZZ_CHECK(x >= 0 && y >= 0 && x < width && y < height);
        return CPixelColor(pixels[size_t(y) * size_t(width) + size_t(x)]);
    }
    void Clean(const CRect<int>&) override {}
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    IPixel* Resize(int w, int h) override
    {
        scale = vosk::math::CVector2<float>(width ? float(w) / float(width) : 1.0f, height ? float(h) / float(height) : 1.0f);
        return this;
    }
    void SetScale(float sx, float sy) override { scale = vosk::math::CVector2<float>(sx, sy); }
    vosk::math::CVector2<float> GetScale() const override { return scale; }
    IPixel* Rotate(float) override { return this; }
    IPixel* SetAlpha(unsigned char) override { return this; }
    IPixel* Clone() override { return this; }
    vosk::CPixelArray GetPixelData() override { return vosk::CPixelArray(); }
    bool BlitTo(IPixel*, const CRect<int>&, const CRect<int>&) override
    {
        ++blits;
        return true;
    }
    bool BlitTo(IPixel*) override { return true; }
    vosk::IBrushBlittingInterface* GetBrushBlitter() override { return nullptr; }
    void SetRect(const CRect<int>&) override {}
    CRect<int> GetRect() const override { return CRect<int>(0, 0, width, height); }
    bool IsRectChanged() const override { return false; }
    int GetWholeWidth() const override { return width; }
    int GetWholeHeight() const override { return height; }
    int GetX() const override { return 0; }
    int GetY() const override { return 0; }
    void SetProperty(int, const vosk::CAnyContainer&) override {}
    bool SaveTo(const std::string&) override { return false; }
    void AddDirtyRect(const CRect<int>&) override {}

    int width, height;
    std::vector<uint32_t> pixels;
    vosk::math::CVector2<float> scale{1, 1};
    int blits = 0;
};

class CMemoryFactory : public vosk::CGfxFactory
{
public:
    IPixel* NewBufferWithColor(int w, int h, const CPixelColor&) override { return NewBuffer(w, h); }
    IPixel* NewBuffer(int w, int h) override { return new CMemorySurface(w, h); }
    IPixel* LoadImage(const std::string&, const CPixelColor&) override
    {
        if (imageWidth > 0 && imageHeight > 0)
            return new CMemorySurface(imageWidth, imageHeight);
        return vosk::CPixelNull::GetInstance();
    }
    IPixel* NewBufferLike(IPixel*) override { return new CMemorySurface(1, 1); }
    void FreeImage(IPixel* surface) override
    {
        if (surface && !surface->IsNull())
            delete surface;
    }

    int imageWidth = 0, imageHeight = 0;
};

bool HasAnyGlyph(const vosk::CFont& font)
{
    for (int c = 0; c < 256; ++c)
        if (font.HasGlyph(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// Measures and lays the text out in every alignment; every layout must end.
void Exercise(vosk::CFont& font, const std::string& text, const CRect<int>& rect)
{
    CMemorySurface target(64, 64);
    vosk::math::CVector2<int> end;
    (void)font.GetTextWidth(text);
    font.DrawText(end, &target, text, rect.x, rect.y);
    for (int type = 0; type < 4; ++type) {
        font.SetAlignment(type);
        font.SetSingleLine(type == 0 && !text.empty() && text[0] == 'S');
        font.SetCursorIndex(int(text.size() / 2));
        font.Print(end, &target, text, rect, vosk::math::CVector2<int>(0, 0));
        (void)font.GetCursorPosition(int(text.size()), text, rect);
        const int index = font.GetCharIndexAt(vosk::math::CVector2<int>(rect.x + rect.w / 2, rect.y + rect.h / 2), text, rect);
        FUZZ_CHECK(index >= 0 && index <= int(text.size()));
    }
    vosk::CFont* clone = font.Clone();
    clone->DrawText(end, &target, text, 0, 0);
    delete clone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    static CMemoryFactory factory;
    static fuzzsupport::CMemoryFile file("pindle_fuzz_font");
    Gfx::SetGfxFactory(&factory);
    if (size < 3)
        return 0;
    factory.imageWidth = data[1];
    factory.imageHeight = data[2];
    const std::string contents = fuzzsupport::Text(data + 3, size - 3);
    file.Write(contents);

    // A text and a layout rectangle from the contents' last bytes.
    const std::string text = contents.substr(contents.size() > 48 ? contents.size() - 48 : 0);
    const CRect<int> rect(int(data[1] % 16) - 4, int(data[2] % 8), int(data[1]), int(data[2]));

    if (data[0] % 2 == 0) {
        vosk::CFont font;
        vosk::COgfFontLoader(&font, file.Path());
        FUZZ_CHECK(font.GetFileName() == file.Path());
        // Either the font is whole (glyphs on an image) or nothing was filled.
        FUZZ_CHECK(HasAnyGlyph(font) == (font.GetImage() != nullptr));
        if (font.GetImage()) {
            FUZZ_CHECK(font.GetLineHeight() >= 1);
            for (int c = 0; c < 256; ++c) {
                const CRect<int>& g = font.GetGlyph(static_cast<unsigned char>(c));
                FUZZ_CHECK(g.x >= 0 && g.y >= 0 && g.w >= 0 && g.h >= 0);
            }
        }
        Exercise(font, text, rect);
    } else {
        vosk::CFont font(file.Path(), "cells.png");
        FUZZ_CHECK(HasAnyGlyph(font) == (contents.size() >= 256));
        Exercise(font, text, rect);
    }
    return 0;
}
