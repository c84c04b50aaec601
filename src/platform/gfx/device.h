#pragma once
// The software graphics device: renders into a back buffer (1024 x 768 in the engine)
// and presents it, scaled, onto whatever SDL 1.2 video surface exists (none: presenting
// shows nothing). It holds the render, sampler and texture-stage states; draws textured
// triangles given in clip space; clears; brackets drawing in scenes; and has the
// cooperative-level states of a device that can be lost: operational, lost (nothing is
// drawn, Present reports the loss) and not-reset (waiting for Reset). Reset refuses while
// textures of the device still exist. Drawing is recorded and carried out in bands of
// rows on worker threads when the frame is presented or its pixels are needed. A frame that
// begins by clearing the whole back buffer, like the last presented one, is drawn only where
// its drawing differs from that frame's (and presented only there): the same pixels as
// drawing it whole.
//
// Created by CGfxSystem::CreateDevice. Textures, lines and sprite batches hold a reference
// on their device. Failures return their code and set the last error text (gfx_error.h),
// which the caller logs; the device writes no log line. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/ref_counted.h"

namespace platform {
namespace gfx {

class CGfxSystem;
class CTexture;
class CSurface;
namespace raster {
struct SLinePixel;
}

class CDevice : public CRefCounted
{
public:
    // Ok, DeviceLost or DeviceNotReset.
    EResult TestCooperativeLevel() const;
    // New back buffer and default states. Refused (DeviceLost) while lost, and
    // (InvalidCall) while any texture of the device exists.
    EResult Reset(const SPresentParams& params);
    EResult GetViewport(SViewport& out) const;
    EResult GetPresentParams(SPresentParams& out) const;

    // An empty (transparent black) A8R8G8B8 texture; levels 0 or 1 give one level.
    EResult CreateTexture(int width, int height, int levels, CTexture** out);
    // The same texture with its texels undefined, for a caller that writes every texel before
    // anything draws from it (a decoder filling it from a file): no time spent clearing
    // memory the decoder overwrites at once.
    EResult CreateTextureToFill(int width, int height, CTexture** out);

    // Fills the rectangles (none: the whole viewport) with the colour. Allowed outside scenes.
    EResult Clear(const SRect* rects, int count, uint32_t color);
    EResult BeginScene();  // InvalidCall when a scene is open
    EResult EndScene();    // InvalidCall when none is open
    // Draws everything pending and shows the back buffer on the video surface; NotAvailable
    // when the surface could not be locked (nothing is shown).
    EResult Present();

    EResult SetTransform(ETransform which, const SMatrix& m);
    EResult SetRenderFlag(ERenderFlag flag, bool on);
    EResult SetBlendFunc(EBlend src, EBlend dst);
    EResult SetCullMode(ECull mode);
    EResult SetSamplerFilter(int sampler, EFilter min, EFilter mag, EFilter mip);
    EResult SetSamplerAddress(int sampler, EAddress u, EAddress v);
    EResult SetColorOp(int stage, EStageOp op);
    EResult SetAlphaOp(int stage, EStageOp op);
    // Binds a texture (null unbinds). Binding takes no reference: a texture that is
    // destroyed while bound is unbound.
    EResult SetTexture(int stage, CTexture* texture);
    CTexture* GetTexture(int stage) const;

    // Draws triangles from vertices passed directly (only stage 0 textures them).
    // InvalidCall outside a scene. Vertex count: 3 n (list) or n + 2 (strip, fan);
    // at most 2^24 primitives a call.
    EResult DrawPrimitive(EPrimitive type, int primitiveCount, const SVertex* vertices);

    // Test hooks.
    EResult ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height);
    // The next present draws its frame whole, not only where it differs from the last one.
    void RedrawWholeNextFrame();
    void SimulateLoss();     // operational -> lost
    void SimulateRestore();  // lost -> not-reset
    void SetRasterThreads(int count);
    int GetRasterThreads() const;

private:
    friend class CGfxSystem;
    friend class CTexture;
    friend class CLine;
    friend EResult CopySurface(CSurface*, const SRect*, CSurface*, const SRect*, EFilter);
    struct Impl;

    static EResult Create(CGfxSystem* system, const SPresentParams& params, CDevice** out);
    EResult MakeTexture(int width, int height, int levels, bool zeroed, CTexture** out);
    CDevice(CGfxSystem* system, const SPresentParams& params, int width, int height);
    ~CDevice() override;

    // For textures and lines.
    void FlushIfUsing(const CTexture* texture);
    void OnTextureCreated();
    void OnTextureDestroyed(CTexture* texture);
    EResult DrawLinePixels(const std::vector<raster::SLinePixel>& pixels, uint32_t color);

    std::unique_ptr<Impl> m_impl;
};

}  // namespace gfx
}  // namespace platform
