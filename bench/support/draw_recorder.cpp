/*
 * Stands between the program and the device's two drawing functions through the linker's symbol
 * wrapping. A wrapped call is counted, copied into the recorder while recording is on, and then
 * passed to the real function, whose result is returned. Replays go through deviceCalls straight
 * to the real functions, so they are neither counted nor recorded. Clear keeps the buffers of old
 * draws and NewDraw hands them out again, which spares allocations from frame to frame.
 */
#include "support/draw_recorder.h"

#include "platform/gfx/texture.h"

using platform::gfx::CDevice;
using platform::gfx::EPrimitive;
using platform::gfx::EResult;
using platform::gfx::SVertex;
using platform::gfx::raster::SLinePixel;

extern "C" {
// The names after the prefixes are the mangled member functions, so they must follow any change of
// those signatures. The object is passed as the first ordinary argument.
EResult __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(CDevice* device,
                                                                                         EPrimitive type, int count,
                                                                                         const SVertex* vertices);
EResult __real__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
    CDevice* device, const std::vector<SLinePixel>& pixels, uint32_t color);
EResult __wrap__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(CDevice* device,
                                                                                         EPrimitive type, int count,
                                                                                         const SVertex* vertices);
EResult __wrap__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
    CDevice* device, const std::vector<SLinePixel>& pixels, uint32_t color);
}

namespace bench {

SDrawRecorder recorder;

void SDrawRecorder::Clear()
{
    for (SDraw& draw : draws) {
        // Gives back the reference taken at recording, so holdTextures must not change between
        // recording a draw and clearing it.
        if (holdTextures && draw.texture)
            draw.texture->Release();
        // Only vectors that own storage are worth keeping.
        if (draw.vertices.capacity() > 0)
            spareVertices.push_back(std::move(draw.vertices));
        if (draw.pixels.capacity() > 0)
            sparePixels.push_back(std::move(draw.pixels));
    }
    draws.clear();
}

SDraw& SDrawRecorder::NewDraw()
{
    draws.emplace_back();
    SDraw& draw = draws.back();
    if (!spareVertices.empty()) {
        draw.vertices.swap(spareVertices.back());
        // Clearing drops the old elements but keeps the capacity.
        draw.vertices.clear();
        spareVertices.pop_back();
    }
    if (!sparePixels.empty()) {
        draw.pixels.swap(sparePixels.back());
        draw.pixels.clear();
        sparePixels.pop_back();
    }
    // Fill the draw before the next call, which may move the list's elements.
    return draw;
}

namespace {

// From now on the replay calls the device's own functions.
struct SRealCalls
{
    // Runs before main, as the constructor of a static object, so a replay needs no set-up call.
    SRealCalls()
    {
        deviceCalls.drawPrimitive = &__real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE;
        deviceCalls.drawLinePixels =
            &__real__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj;
    }
} realCalls;

}  // namespace

}  // namespace bench

extern "C" EResult __wrap__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(
    CDevice* device, EPrimitive type, int count, const SVertex* vertices)
{
    bench::SDrawRecorder& r = bench::recorder;
    ++r.primitives;
    // A call without vertices is still counted and forwarded, but there is nothing to copy.
    if (r.recording && vertices) {
        bench::SDraw& draw = r.NewDraw();
        // Read now, since the next draw may bind another texture.
        draw.texture = device->GetTexture(0);
        if (r.holdTextures && draw.texture)
            draw.texture->AddRef();
        draw.type = type;
        draw.count = count;
        // Copied because the caller may reuse its buffer: a strip of 2 triangles copies 4
        // vertices.
        draw.vertices.assign(vertices, vertices + bench::VertexCount(type, count));
    }
    return __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(device, type, count,
                                                                                            vertices);
}

extern "C" EResult __wrap__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
    CDevice* device, const std::vector<SLinePixel>& pixels, uint32_t color)
{
    bench::SDrawRecorder& r = bench::recorder;
    ++r.lines;
    if (r.recording) {
        bench::SDraw& draw = r.NewDraw();
        // This flag tells readers to use pixels and color. The texture stays null, so Clear has
        // nothing to release.
        draw.line = true;
        draw.pixels.assign(pixels.begin(), pixels.end());
        draw.color = color;
    }
    return __real__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
        device, pixels, color);
}
