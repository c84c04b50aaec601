// Fuzzes the sprite factory: the input is a sprite file, loaded by name over a CPU stand-in
// for the graphics factory, so collections, sliders and inline sprites of any nesting are
// built, played by the animation manager for a few passes, drawn by the root's
// immediate-mode strategy onto a small screen, moved, turned, faded, hidden and shown. The
// file may name itself ("fuzz_sprite.xml") or other files.
// Properties: the root layer is never handed out; at most one log line per file; the
// record the sprite writes reads back into a sprite that writes the same record after it
// has settled once; every sprite made is gone after the result is deleted.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "xml_fixture.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/slidersprite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"

namespace {

using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;

// A CPU surface: real pixels, a selected rectangle, transforms applied to itself (as the
// Direct3D surfaces do). Blits copy the overlap of both surfaces one to one.
class CCpuPixel : public IPixel
{
public:
    CCpuPixel(int w, int h, uint32_t fill, std::string name = "")
        : width(w), height(h), selected(0, 0, w, h), name(std::move(name)), pixels(size_t(w) * size_t(h), fill)
    {
    }

    int GetType() const override { return 7; }
    bool IsEmpty() const override { return pixels.empty(); }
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
    int GetWidth() const override { return selected.w; }
    int GetHeight() const override { return selected.h; }
    IPixel* Resize(int, int) override { return this; }
    IPixel* Rotate(float) override { return this; }
    IPixel* SetAlpha(unsigned char) override { return this; }
    IPixel* Clone() override { return this; }
    vosk::CPixelArray GetPixelData() override { return vosk::CPixelArray(); }
    bool BlitTo(IPixel* target, const CRect<int>& s, const CRect<int>& d) override
    {
        auto* to = dynamic_cast<CCpuPixel*>(target);
        if (!to)
            return false;
        // Only what lies on both surfaces, in 64 bits.
        const int64_t w = std::min<int64_t>(s.w, d.w), h = std::min<int64_t>(s.h, d.h);
        for (int64_t y = std::max<int64_t>(0, -int64_t(d.y)); y < h && int64_t(d.y) + y < to->height; ++y)
            for (int64_t x = std::max<int64_t>(0, -int64_t(d.x)); x < w && int64_t(d.x) + x < to->width; ++x) {
                const int64_t sx = int64_t(selected.x) + s.x + x, sy = int64_t(selected.y) + s.y + y;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;
                to->pixels[size_t(int64_t(d.y) + y) * size_t(to->width) + size_t(int64_t(d.x) + x)] =
                    pixels[size_t(sy) * size_t(width) + size_t(sx)];
            }
        return true;
    }
    bool BlitTo(IPixel* target) override
    {
        return BlitTo(target, CRect<int>(0, 0, selected.w, selected.h), CRect<int>(0, 0, selected.w, selected.h));
    }
    vosk::IBrushBlittingInterface* GetBrushBlitter() override { return nullptr; }
    void SetRect(const CRect<int>& r) override { selected = r; }
    CRect<int> GetRect() const override { return selected; }
    bool IsRectChanged() const override { return selected != CRect<int>(0, 0, width, height); }
    int GetWholeWidth() const override { return width; }
    int GetWholeHeight() const override { return height; }
    int GetX() const override { return selected.x; }
    int GetY() const override { return selected.y; }
    void SetProperty(int, const vosk::CAnyContainer&) override {}
    bool SaveTo(const std::string&) override { return false; }
    std::string GetFilename() const override { return name; }
    void AddDirtyRect(const CRect<int>&) override {}

private:
    int width, height;
    CRect<int> selected;
    std::string name;
    std::vector<uint32_t> pixels;
};

// Images named "<w>x<h>..." are that size (each side 1 to 64), any other name ending in
// "png" is 8 x 8, the rest the null surface. Buffers up to 256 x 256.
class CCpuFactory : public vosk::CGfxFactory
{
public:
    IPixel* NewBufferWithColor(int w, int h, const CPixelColor& c) override
    {
        if (w <= 0 || h <= 0 || w > 256 || h > 256)
            return vosk::CPixelNull::GetInstance();
        return new CCpuPixel(w, h, c.Get32());
    }
    IPixel* NewBuffer(int w, int h) override { return NewBufferWithColor(w, h, CPixelColor(0, 0, 0, 0)); }
    IPixel* LoadImage(const std::string& file, const CPixelColor&) override
    {
        int w = 0, h = 0;
        if (std::sscanf(file.c_str(), "%dx%d", &w, &h) == 2 && w >= 1 && h >= 1 && w <= 64 && h <= 64)
            return new CCpuPixel(w, h, 0xff00ff00u, file);
        if (file.size() >= 3 && file.compare(file.size() - 3, 3, "png") == 0)
            return new CCpuPixel(8, 8, 0xffff0000u, file);
        return vosk::CPixelNull::GetInstance();
    }
    IPixel* NewBufferLike(IPixel*) override { return vosk::CPixelNull::GetInstance(); }
    void FreeImage(IPixel* surface) override
    {
        if (surface && !surface->IsNull() && surface != screen)
            delete surface;
    }

    IPixel* screen = nullptr;
};

struct CLineCounter : vosk::ILogListener
{
    int lines = 0;
    void OnLogMessage(const std::string&, int level) override { lines += level >= vosk::LOG_DEBUG ? 1 : 0; }
};

struct CWorld
{
    CWorld()
    {
        fuzzsupport::QuietLog();
        vosk::CLog::GetSingleton()->AddListener(&counter);
        Gfx::SetGfxFactory(&factory);
        screen.reset(new CCpuPixel(64, 48, 0xff000000u));
        factory.screen = screen.get();
        vosk::SetScreenSurface(screen.get());
        vosk::CScreenLayer::GetSingleton()->SetScreenLayer(new vosk::CScreenLayerImmediateMode);
        // The input as a sprite file with a name ending in "xml".
        ::unlink("fuzz_sprite.xml");
        if (::symlink(file.Path().c_str(), "fuzz_sprite.xml") != 0) {
            std::perror("symlink");
            std::abort();
        }
    }

    CCpuFactory factory;
    std::unique_ptr<CCpuPixel> screen;
    fuzzsupport::CMemoryFile file{"pindle_fuzz_sprite"};
    CLineCounter counter;
};

fuzzsupport::CTree Written(vosk::CSprite& sprite)
{
    return fuzzsupport::CTree(vosk::XmlConvertFrom(sprite, "Sprite"));
}

// Reads the record into a sprite made by the factory, as a sprite file would.
std::unique_ptr<vosk::CSprite> Read(vosk::CXmlNode* tree)
{
    return std::unique_ptr<vosk::CSprite>(vosk::CSpriteFactory::GetSingleton()->CreateSprite(tree));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CWorld world;
    world.file.Write(data, size);
    vosk::CScreenLayer* root = vosk::CScreenLayer::GetSingleton();
    const int live = vosk::CSprite::GetLiveCount();
    vosk::CSpriteFactory* factory = vosk::CSpriteFactory::GetSingleton();

    world.counter.lines = 0;
    std::unique_ptr<vosk::CSprite> sprite(factory->LoadSprite("fuzz_sprite.xml"));
    FUZZ_CHECK(world.counter.lines <= 1);
    FUZZ_CHECK(sprite.get() != root);
    if (!sprite) {
        // Only types whose class this build lacks make nothing.
        FUZZ_CHECK(vosk::CSprite::GetLiveCount() == live);
        return 0;
    }
    FUZZ_CHECK(sprite->GetFileName() == "fuzz_sprite.xml");

    // Animated sprites play a few passes on, from where the last input left the clock.
    static uint32_t now = 0;
    for (int i = 0; i < 4; ++i)
        vosk::CAnimationUpdator::GetSingleton()->Update(now += 97);
    root->Update();
    sprite->SetPosition(3, -4);
    sprite->SetCenterRotation(1.25f);
    sprite->SetAlpha(77);
    sprite->SetZ(-1);
    sprite->SetVisible(false);
    sprite->SetVisible(true);
    sprite->Scale(1.5f, 0.5f);
    if (auto* slider = dynamic_cast<vosk::CSliderSprite*>(sprite.get()))
        slider->SetValue(0.3f);
    root->Update();

    // What it writes reads back; after one settling pass writing and reading agree.
    fuzzsupport::CTree first = Written(*sprite);
    FUZZ_CHECK(first);
    std::unique_ptr<vosk::CSprite> again = Read(first.get());
    FUZZ_CHECK(again && again->GetType() == sprite->GetType());
    fuzzsupport::CTree second = Written(*again);
    std::unique_ptr<vosk::CSprite> settled = Read(second.get());
    FUZZ_CHECK(settled);
    fuzzsupport::CTree third = Written(*settled);
    FUZZ_CHECK(fuzzsupport::SameTree(second.get(), third.get()));

    settled.reset();
    again.reset();
    sprite.reset();
    root->Update();
    FUZZ_CHECK(vosk::CSprite::GetLiveCount() == live);
    return 0;
}
