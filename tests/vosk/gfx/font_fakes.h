#pragma once
// Fakes of the font tests: a CPU surface with real pixels that records the blits it makes
// (with the turn and alpha it had at that moment), its scale, tint and turns; a factory that
// makes such surfaces, "loading" named images of registered sizes; a font whose glyph for a
// character lies at x = 16 * byte value in its image, so every blit tells which character
// it drew; and a fixture that installs the factory and records the log.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vosk/gfx/font.h"
#include "vosk/gfx/pixel.h"
#include "vosk/tasks/log_test_support.h"

namespace fonttest {

using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;
typedef vosk::math::CVector2<int> Point;

class CFakeSurface;

struct SBlit
{
    const CFakeSurface* from;
    const IPixel* to;
    CRect<int> source;
    CRect<int> destination;
    float rotation;
    unsigned char alpha;
};

class CFakeSurface : public IPixel
{
public:
    CFakeSurface(int w, int h, std::string file = "")
        : width(w), height(h), file(std::move(file)), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), 0)
    {
    }

    int GetType() const override { return 9; }
    bool IsEmpty() const override { return false; }
    void PutPixel(int x, int y, const CPixelColor& c) override
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = c.Get32();
    }
    CPixelColor GetPixel(int x, int y) const override
    {
        return x >= 0 && y >= 0 && x < width && y < height ? CPixelColor(pixels[size_t(y) * size_t(width) + size_t(x)])
                                                           : CPixelColor(0, 0, 0, 0);
    }
    void Clean(const CRect<int>&) override {}
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    IPixel* Resize(int w, int h) override
    {
        scale = vosk::math::CVector2<float>(float(w) / float(width), float(h) / float(height));
        return this;
    }
    void SetScale(float sx, float sy) override { scale = vosk::math::CVector2<float>(sx, sy); }
    vosk::math::CVector2<float> GetScale() const override { return scale; }
    IPixel* Rotate(float degrees) override
    {
        rotation = degrees;
        turns.push_back(degrees);
        return this;
    }
    IPixel* SetAlpha(unsigned char a) override
    {
        alpha = a;
        return this;
    }
    IPixel* Clone() override { return this; }
    vosk::CPixelArray GetPixelData() override { return vosk::CPixelArray(); }
    // Records the blit; a blit into another fake surface copies the pixels unscaled.
    bool BlitTo(IPixel* target, const CRect<int>& s, const CRect<int>& d) override
    {
        blits.push_back({this, target, s, d, rotation, alpha});
        if (auto* fake = dynamic_cast<CFakeSurface*>(target))
            for (int y = 0; y < s.h && y < d.h; ++y)
                for (int x = 0; x < s.w && x < d.w; ++x)
                    fake->PutPixel(d.x + x, d.y + y, GetPixel(s.x + x, s.y + y));
        return true;
    }
    bool BlitTo(IPixel* target) override { return BlitTo(target, GetRect(), GetRect()); }
    vosk::IBrushBlittingInterface* GetBrushBlitter() override { return nullptr; }
    void SetRect(const CRect<int>&) override {}
    CRect<int> GetRect() const override { return CRect<int>(0, 0, width, height); }
    bool IsRectChanged() const override { return false; }
    int GetWholeWidth() const override { return width; }
    int GetWholeHeight() const override { return height; }
    int GetX() const override { return 0; }
    int GetY() const override { return 0; }
    void SetProperty(int key, const vosk::CAnyContainer&) override { properties.push_back(key); }
    bool SaveTo(const std::string&) override { return false; }
    std::string GetFilename() const override { return file; }
    std::vector<float> GetColor() const override { return color; }
    void SetColor(const std::vector<float>& c) override { color = c; }
    void AddDirtyRect(const CRect<int>&) override {}

    uint32_t At(int x, int y) const { return GetPixel(x, y).Get32(); }

    int width, height;
    std::string file;
    std::vector<uint32_t> pixels;
    vosk::math::CVector2<float> scale{1, 1};
    float rotation = 0;
    unsigned char alpha = 255;
    std::vector<float> color{1, 1, 1, 1};
    std::vector<float> turns;
    std::vector<int> properties;
    std::vector<SBlit> blits;
};

// Makes fake surfaces; LoadImage knows only the registered names (their surfaces start
// with the registered fill) and answers the null surface for others.
class CFakeFactory : public vosk::CGfxFactory
{
public:
    IPixel* NewBufferWithColor(int w, int h, const CPixelColor&) override { return NewBuffer(w, h); }
    IPixel* NewBuffer(int w, int h) override { return Made(new CFakeSurface(w, h)); }
    IPixel* LoadImage(const std::string& name, const CPixelColor&) override
    {
        ++loads[name];
        const auto found = files.find(name);
        if (found == files.end())
            return vosk::CPixelNull::GetInstance();
        auto* s = new CFakeSurface(found->second.w, found->second.h, name);
        for (uint32_t& p : s->pixels)
            p = found->second.fill;
        return Made(s);
    }
    IPixel* NewBufferLike(IPixel*) override { return Made(new CFakeSurface(0, 0)); }
    void FreeImage(IPixel* surface) override
    {
        if (surface && !surface->IsNull()) {
            ++frees;
            delete surface;
        }
    }

    void AddFile(const std::string& name, int w, int h, uint32_t fill = 0xffffffffu) { files[name] = {w, h, fill}; }
    CFakeSurface* Made(CFakeSurface* s)
    {
        made.push_back(s);
        return s;
    }

    struct SFile
    {
        int w, h;
        uint32_t fill;
    };
    std::map<std::string, SFile> files;
    std::map<std::string, int> loads;
    std::vector<CFakeSurface*> made;  // may dangle once freed
    int frees = 0;
};

// A drawn glyph as seen in the image's blits.
struct SDrawn
{
    char c;
    CRect<int> at;
    bool operator==(const SDrawn& o) const { return c == o.c && at == o.at; }
};

inline std::ostream& operator<<(std::ostream& out, const SDrawn& d)
{
    return out << "'" << d.c << "' at (" << d.at.x << ", " << d.at.y << ", " << d.at.w << ", " << d.at.h << ")";
}

// Fills a font: every letter and digit w pixels wide and h high at x = 16 * byte in an image
// of 4096 x h (given when `image` is set), blank `blank` wide, line height `lineHeight`.
inline CFakeSurface* MakeGlyphFont(vosk::CFont& font, int w, int blank, int lineHeight, int h, bool image = true)
{
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')
            font.SetGlyph(static_cast<unsigned char>(c), CRect<int>(16 * c, 0, w, h));
    font.SetSpaceWidth(blank);
    font.SetLineHeight(lineHeight);
    CFakeSurface* surface = nullptr;
    if (image) {
        surface = new CFakeSurface(4096, h);
        font.SetImage(surface);
    }
    return surface;
}

// The glyphs an image drew, in order, read back from their source rectangles.
inline std::vector<SDrawn> Drawn(const CFakeSurface* image)
{
    std::vector<SDrawn> out;
    for (const SBlit& b : image->blits)
        out.push_back({char(b.source.x / 16), b.destination});
    return out;
}

// The text of each drawn line (glyphs grouped by their y, blanks not drawn), with its left x.
struct SLine
{
    int x, y;
    std::string text;
    bool operator==(const SLine& o) const { return x == o.x && y == o.y && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& out, const SLine& l)
{
    return out << "\"" << l.text << "\" at (" << l.x << ", " << l.y << ")";
}

inline std::vector<SLine> DrawnLines(const CFakeSurface* image)
{
    std::vector<SLine> lines;
    for (const SDrawn& d : Drawn(image)) {
        if (lines.empty() || lines.back().y != d.at.y)
            lines.push_back({d.at.x, d.at.y, ""});
        lines.back().text += d.c;
    }
    return lines;
}

// Installs a fake factory and records the log for a test.
class FontTest : public ::testing::Test
{
protected:
    // Fonts of derived fixtures go before the factory does.
    FontTest() { Gfx::SetGfxFactory(&factory); }
    ~FontTest() override { Gfx::SetGfxFactory(nullptr); }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> out;
        for (const auto& line : log.listener.lines)
            out.push_back(line.first.substr(0, line.first.size() - 1));
        return out;
    }

    CFakeFactory factory;
    logtest::CRecordedLog log;
};

}  // namespace fonttest
