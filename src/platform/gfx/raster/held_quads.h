#pragma once
// Turned sprites that hold still. Resampling a turned sprite's texture is most of the work of
// drawing a screen full of them, and a sprite that has not moved (the same two triangles, the
// same state and texels) resamples to the same source pixels every time a change around it
// has it drawn again. Those source pixels (the blend's source half: alpha, and the colours
// multiplied by it as the blend rounds them) are kept over the sprite's whole box once it has
// held still for two frames, and blended over the target from there: each pixel gets what the
// kernels give it, since a kernel's source value depends only on the texels and the pixel's
// place, never on the target or the clip.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/raster/triangle.h"

namespace platform {
namespace gfx {
namespace raster {

class CHeldQuads
{
public:
    struct SEntry
    {
        STriangle quad[2];  // the pair's triangles
        SDrawState state;
        SRect box;                      // the quad's box in the target
        std::vector<uint32_t> pixels;   // the box's held source pixels (empty: not kept)
        // Each row's columns holding any, [first, last) from the box's left: the rest are 0.
        std::vector<int> first, last;
        int still = 0;                  // frames it has been seen the same
    };

    // Starts a frame of `triangles` triangles: entries of triangles past them are dropped.
    void BeginFrame(size_t triangles);
    // The kept source pixels of the pair of triangles at index i (first, second) to draw from,
    // or null (drawn through the kernels). A keepable pair seen the same at i the two frames
    // before is kept now when it is to be drawn (`drawn`) and the memory bound allows; what was
    // kept of a changed one is forgotten.
    const SEntry* Take(size_t i, const STriangle& first, const STriangle& second, const SDrawState& state,
                       const STarget& target, bool drawn);
    // Forgets what was kept for index i (no pair of triangles starts there now).
    void Drop(size_t i);
    // Blends the entry's rows in [rowBegin, rowEnd] within the target's clip.
    static void DrawRows(const SEntry& entry, const STarget& target, int rowBegin, int rowEnd);
    // Whether the pair can be kept: a turned quad blended with source alpha over the target.
    static bool Keepable(const STriangle& first, const STriangle& second, const SDrawState& state);
    // Source pixels kept, over all entries.
    size_t KeptPixels() const { return m_kept; }
    // Most source pixels kept at once, for a target of that size: twice its pixels. A turned
    // rectangle's box is at most twice its area, so that keeps a target covered by turned
    // sprites (8 bytes for each target pixel, and at most 2 more in spare buffers).
    static size_t Bound(int width, int height) { return size_t(width) * size_t(height) * 2; }
    void Clear();

private:
    // Frames a pair must be seen the same before it is kept. Keeping costs two drawings of it,
    // wasted when it moves again at once: a sprite that moved last frame mostly moves on (a
    // falling body slowing down, a swinging one at the end of its swing), one still for two
    // frames mostly stays still.
    static constexpr int kStillFrames = 2;

    void Forget(SEntry& entry);
    bool Keep(SEntry& entry, const STarget& target);

    std::vector<std::unique_ptr<SEntry>> m_entries;  // by the index of a pair's first triangle
    std::vector<uint32_t> m_scratch;                 // a box the pairs are drawn on over white
    size_t m_kept = 0;
    // Pixel buffers of forgotten entries, for the next ones kept: at most kSpares of them,
    // holding at most m_spareBound pixels (a quarter of the bound for the last target).
    static constexpr size_t kSpares = 64;
    std::vector<std::vector<uint32_t>> m_spare;
    size_t m_spareCapacity = 0, m_spareBound = 0;
};

}  // namespace raster
}  // namespace gfx
}  // namespace platform
