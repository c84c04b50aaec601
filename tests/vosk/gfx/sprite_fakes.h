#pragma once
// Fakes of the sprite tests: a CPU surface that keeps real pixels and records what is done
// to it (blits into one journal shared by all surfaces, transforms, properties, frees), a
// factory that makes and frees such surfaces, and a layer that counts the reports it gets.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vosk/gfx/pixel.h"
#include "vosk/gfx/spritelayer.h"

namespace vosk {
template <class T>
void PrintTo(const CRect<T>& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
}  // namespace vosk

namespace spritetest {

using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;

class CFakePixel;

struct CBlit
{
    const CFakePixel* from;
    const IPixel* to;
    CRect<int> source;
    CRect<int> destination;
    bool withCenter;
};

// Every blit of every fake surface, in order.
inline std::vector<CBlit>& Journal()
{
    static std::vector<CBlit> journal;
    return journal;
}

inline int& LiveFakes()
{
    static int live = 0;
    return live;
}

// Transforms either change the surface itself and answer it (as the Direct3D surfaces do:
// its size stays, a scale is kept) or answer a new surface of the transformed size.
enum class ETransforms { InPlace, Copies };

class CFakePixel : public IPixel
{
public:
    CFakePixel(int w, int h, uint32_t fill = 0, ETransforms mode = ETransforms::InPlace, std::string label = "")
        : width(w), height(h), selected(0, 0, w, h), mode(mode), label(std::move(label)),
          pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), fill)
    {
        ++LiveFakes();
    }
    ~CFakePixel() override { --LiveFakes(); }

    int GetType() const override { return 9; }
    bool IsEmpty() const override { return false; }
    void PutPixel(int x, int y, const CPixelColor& c) override
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = c.Get32();
    }
    CPixelColor GetPixel(int x, int y) const override { return CPixelColor(At(x, y)); }
    uint32_t At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0;
    }
    void Clean(const CRect<int>&) override {}
    int GetWidth() const override { return selected.w; }
    int GetHeight() const override { return selected.h; }
    IPixel* Resize(int w, int h) override
    {
        ++resizes;
        if (mode == ETransforms::Copies)
            return new CFakePixel(w, h, pixels.empty() ? 0 : pixels[0], mode, label + " resized");
        scaleX = width > 0 ? float(w) / float(width) : 1;
        scaleY = height > 0 ? float(h) / float(height) : 1;
        return this;
    }
    IPixel* Rotate(float degrees) override
    {
        ++rotations;
        if (mode == ETransforms::Copies) {
            auto* copy = new CFakePixel(width, height, pixels.empty() ? 0 : pixels[0], mode, label + " rotated");
            copy->rotation = degrees;
            return copy;
        }
        rotation = degrees;
        return this;
    }
    IPixel* SetAlpha(unsigned char a) override
    {
        if (mode == ETransforms::Copies) {
            auto* copy = new CFakePixel(width, height, pixels.empty() ? 0 : pixels[0], mode, label + " faded");
            copy->alpha = a;
            return copy;
        }
        alpha = a;
        return this;
    }
    IPixel* Clone() override { return this; }
    vosk::CPixelArray GetPixelData() override { return vosk::CPixelArray(); }
    bool BlitTo(IPixel* target, const CRect<int>& s, const CRect<int>& d, const vosk::math::CVector2<float>&) override
    {
        return Blit(target, s, d, true);
    }
    bool BlitTo(IPixel* target, const CRect<int>& s, const CRect<int>& d) override { return Blit(target, s, d, false); }
    bool BlitTo(IPixel* target) override
    {
        return Blit(target, CRect<int>(0, 0, selected.w, selected.h), CRect<int>(0, 0, selected.w, selected.h), false);
    }
    vosk::IBrushBlittingInterface* GetBrushBlitter() override { return nullptr; }
    void SetRect(const CRect<int>& r) override { selected = r; }
    CRect<int> GetRect() const override { return selected; }
    bool IsRectChanged() const override { return selected != CRect<int>(0, 0, width, height); }
    int GetWholeWidth() const override { return width; }
    int GetWholeHeight() const override { return height; }
    int GetX() const override { return selected.x; }
    int GetY() const override { return selected.y; }
    void SetProperty(int key, const vosk::CAnyContainer& value) override
    {
        if (key == vosk::kPropertyUseCamera)
            useCamera = vosk::CAnyContainerCast<bool>(value);
    }
    bool SaveTo(const std::string&) override { return false; }
    std::vector<float> GetColor() const override { return color; }
    void SetColor(const std::vector<float>& c) override { color = c; }
    void AddDirtyRect(const CRect<int>& r) override { dirtyRects.push_back(r); }

    // Copies one to one within both surfaces (pixels of the selected rectangle's origin).
    bool Blit(IPixel* target, const CRect<int>& s, const CRect<int>& d, bool withCenter)
    {
        Journal().push_back({this, target, s, d, withCenter});
        auto* to = dynamic_cast<CFakePixel*>(target);
        if (!to)
            return false;
        for (int y = 0; y < s.h && y < d.h; ++y)
            for (int x = 0; x < s.w && x < d.w; ++x)
                to->PutPixel(d.x + x, d.y + y, CPixelColor(At(selected.x + s.x + x, selected.y + s.y + y)));
        return true;
    }

    int width, height;
    CRect<int> selected;
    ETransforms mode;
    std::string label;
    std::vector<uint32_t> pixels;
    int resizes = 0, rotations = 0;
    float scaleX = 1, scaleY = 1, rotation = 0;
    unsigned char alpha = 255;
    bool useCamera = true;
    std::vector<float> color{1, 1, 1, 1};
    std::vector<CRect<int>> dirtyRects;
};

// Makes fake surfaces (magenta buffers filled with the colour) and deletes what it frees.
class CFakeFactory : public vosk::CGfxFactory
{
public:
    IPixel* NewBufferWithColor(int w, int h, const CPixelColor& c) override
    {
        ++buffers;
        return new CFakePixel(w, h, c.Get32(), ETransforms::InPlace, "buffer");
    }
    IPixel* NewBuffer(int w, int h) override { return NewBufferWithColor(w, h, CPixelColor(0, 0, 0, 0)); }
    IPixel* LoadImage(const std::string&, const CPixelColor&) override { return vosk::CPixelNull::GetInstance(); }
    IPixel* NewBufferLike(IPixel*) override { return vosk::CPixelNull::GetInstance(); }
    void FreeImage(IPixel* surface) override
    {
        if (!surface || surface->IsNull())
            return;
        freed.push_back(surface);
        delete surface;
    }

    int buffers = 0;
    std::vector<const IPixel*> freed;  // addresses only: they are deleted
};

// A test with the fake factory installed and an empty journal; every fake surface is gone
// at its end.
class FakeSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        Gfx::SetGfxFactory(factory);
    }
    void TearDown() override
    {
        Gfx::DeleteGfxFactory();
        Journal().clear();
        EXPECT_EQ(LiveFakes(), 0) << "a fake surface was not freed";
    }

    CFakeFactory* factory = new CFakeFactory;
};

// Counts the reports of its children.
class CSpyLayer : public vosk::CSpriteLayer
{
public:
    void InvalidateChild(vosk::CSprite* child) override
    {
        reports.push_back(child);
        CSpriteLayer::InvalidateChild(child);
    }
    std::vector<vosk::CSprite*> reports;
};

}  // namespace spritetest
