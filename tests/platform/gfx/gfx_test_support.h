#pragma once
// Helpers of the graphics device tests: owning handles, a device fixture, textures from a
// function, and the screen quad built the way the engine's screen surface builds it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/texture.h"

namespace gfxtest {

using namespace platform::gfx;

// Releases its object at the end of the scope.
template <class T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { Reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    T** out() { Reset(); return &m_p; }
    uint32_t Reset()
    {
        uint32_t left = 0;
        if (m_p)
            left = m_p->Release();
        m_p = nullptr;
        return left;
    }
    T* Detach() { T* p = m_p; m_p = nullptr; return p; }

private:
    T* m_p = nullptr;
};

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline int ChA(uint32_t c) { return int(c >> 24); }
inline int ChR(uint32_t c) { return int((c >> 16) & 0xff); }
inline int ChG(uint32_t c) { return int((c >> 8) & 0xff); }
inline int ChB(uint32_t c) { return int(c & 0xff); }

// The largest channel difference of the colour parts (alpha ignored).
inline int RgbDistance(uint32_t a, uint32_t b)
{
    return std::max({std::abs(ChR(a) - ChR(b)), std::abs(ChG(a) - ChG(b)), std::abs(ChB(a) - ChB(b))});
}

// A new graphics system and a device on a w x h back buffer; false when the device fails.
inline bool CreateTestDevice(Ref<CGfxSystem>& system, Ref<CDevice>& device, int w, int h)
{
    device.Reset();
    system.Reset();
    *system.out() = CGfxSystem::Create();
    SPresentParams p;
    p.backBufferWidth = w;
    p.backBufferHeight = h;
    return system->CreateDevice(p, device.out()) == EResult::Ok;
}

class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { MakeDevice(1024, 768); }

    void MakeDevice(int w, int h) { ASSERT_TRUE(CreateTestDevice(system, device, w, h)); }

    CTexture* NewTexture(int w, int h, const std::function<uint32_t(int, int)>& texel)
    {
        CTexture* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, &t), EResult::Ok);
        SLockedRect lr;
        EXPECT_EQ(t->LockRect(0, lr, nullptr, kLockNone), EResult::Ok);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] = texel(x, y);
        EXPECT_EQ(t->UnlockRect(0), EResult::Ok);
        return t;
    }

    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_EQ(device->ReadBackBuffer(px, w, h), EResult::Ok);
        width = w;
        return px;
    }

    uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }

    Ref<CGfxSystem> system;
    Ref<CDevice> device;
    int width = 0;
};

// The four vertices of a screen blit: rectangle (x, y, w, h) in internal pixels, turned by
// angle (radians) about its centre, texture rectangle (sx, sy, sw, sh) of a tw x th
// texture sampled at texel centres, mapped to clip space of a W x H screen; strip order
// bottom-left, top-left, bottom-right, top-right.
struct SQuad
{
    SVertex v[4];
};

inline SQuad ScreenQuad(float x0, float y0, float w, float h, float angle, int sx, int sy, int sw, int sh, int tw,
                        int th, uint32_t color = 0xffffffffu, float W = 1024, float H = 768)
{
    const int right = std::min(sx + sw, tw), bottom = std::min(sy + sh, th);
    const float lu = (sx + 0.5f) / tw, tv = (sy + 0.5f) / th, ru = (right + 0.5f) / tw, bv = (bottom + 0.5f) / th;
    float cx[4] = {x0, x0, x0 + w, x0 + w}, cy[4] = {y0 + h, y0, y0 + h, y0};
    if (angle != 0) {
        const float mx = x0 + 0.5f * w, my = y0 + 0.5f * h, c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 4; ++i) {
            const float dx = cx[i] - mx, dy = cy[i] - my;
            cx[i] = mx + c * dx - s * dy;
            cy[i] = my + s * dx + c * dy;
        }
    }
    const float us[4] = {lu, lu, ru, ru}, vs[4] = {bv, tv, bv, tv};
    SQuad q;
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = cx[i] / W * 2 - 1;
        q.v[i].y = 1 - cy[i] / H * 2;
        q.v[i].z = 1;
        q.v[i].diffuse = color;
        q.v[i].u = us[i];
        q.v[i].v = vs[i];
    }
    return q;
}

// Draws a quad with the state sequence of the engine's screen blit.
inline void DrawBlit(CDevice* d, CTexture* t, const SQuad& q, EFilter filter = EFilter::Linear)
{
    ASSERT_EQ(d->SetTexture(0, t), EResult::Ok);
    d->SetRenderFlag(ERenderFlag::AlphaBlend, false);
    d->SetSamplerFilter(0, filter, filter, EFilter::Off);
    d->SetAlphaOp(0, EStageOp::Modulate);
    d->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    d->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
    ASSERT_EQ(d->DrawPrimitive(EPrimitive::TriangleStrip, 2, q.v), EResult::Ok);
    d->SetRenderFlag(ERenderFlag::AlphaBlend, false);
    d->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
    d->SetAlphaOp(0, EStageOp::SelectArg1);
}

// The fixed states the graphics task applies after creating or resetting the device.
inline void ApplyFixedStates(CDevice* d)
{
    for (ETransform t : {ETransform::World, ETransform::View, ETransform::Projection})
        d->SetTransform(t, SMatrix::Identity());
    d->SetRenderFlag(ERenderFlag::Dither, true);
    d->SetRenderFlag(ERenderFlag::DepthTest, false);
    d->SetRenderFlag(ERenderFlag::Lighting, false);
    d->SetCullMode(ECull::Off);
    d->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
    d->SetSamplerAddress(0, EAddress::Clamp, EAddress::Clamp);
    d->SetSamplerFilter(1, EFilter::Point, EFilter::Point, EFilter::Off);
    d->SetSamplerAddress(1, EAddress::Wrap, EAddress::Wrap);
    d->SetSamplerFilter(2, EFilter::Point, EFilter::Point, EFilter::Off);
    d->SetSamplerAddress(2, EAddress::Wrap, EAddress::Wrap);
}

}  // namespace gfxtest
