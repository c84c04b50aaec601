#pragma once
// The device's pending drawing: clears, set-up triangles and line pixels, in call order.
// Execute draws them into a target, splitting the rows into interleaved bands of 16 rows,
// one set of bands per worker; each band replays every command in order, so the result
// does not depend on the number of workers.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/raster/held_quads.h"
#include "platform/gfx/raster/triangle.h"

namespace platform {
namespace gfx {
namespace raster {

class CWorkerPool;

struct SLinePixel
{
    int x, y;
};

class CCommandList
{
public:
    // Index of the state for the next triangles; equal consecutive states share one entry.
    int AddState(const SDrawState& state);
    // Triangles appended to Triangles() since the last call become one command.
    std::vector<STriangle>& Triangles() { return m_triangles; }
    void CommitTriangles();
    void AddClear(const SRect& rect, uint32_t color);
    // Pixels of a line, blended with the colour's alpha.
    void AddLinePixels(const std::vector<SLinePixel>& pixels, uint32_t color);

    bool Empty() const { return m_commands.empty(); }
    // Draws the commands and drops them.
    void Execute(const STarget& target, CWorkerPool& workers);
    // Draws the commands (only the pixels inside the clip rectangle, when given; each gets
    // what drawing the whole target gives it) and keeps them. With `held`, turned sprites that
    // held still since the frame before are blended from the source pixels it keeps of them.
    void Draw(const STarget& target, CWorkerPool& workers, const SRect* clip, CHeldQuads* held = nullptr);
    // The same, inside each of the rectangles (which do not overlap), all in one pass of the
    // workers; a small area is drawn on the calling thread alone, sparing the workers' wake-up.
    void Draw(const STarget& target, CWorkerPool& workers, const std::vector<SRect>& clips,
              CHeldQuads* held = nullptr);
    // Where drawing these commands can give other pixels than drawing those of `before` (the
    // same commands in the same order, apart from some triangles, clears or line pixels that
    // changed): rectangles of the target that do not overlap, none when the two draw alike.
    // False when the lists differ in their commands' kinds or number (anything may differ).
    bool Differences(const CCommandList& before, int width, int height, std::vector<SRect>& boxes) const;
    void Swap(CCommandList& other);
    // True when the first command clears the whole target of that size: what was there
    // before cannot show through.
    bool StartsWithClear(int width, int height) const;
    void Reset();

private:
    enum class EKind { Clear, Triangles, Pixels };
    struct SCommand
    {
        EKind kind;
        size_t first, count;
        uint32_t color;
        SRect rect;
    };

    void ExecuteBand(const STarget& target, const SRect& area, int band, int bands) const;
    // Notes, for each pair of triangles drawn in the areas, what `held` keeps of it (none
    // without `held`), before the workers draw.
    void TakeHeld(CHeldQuads* held, const STarget& target, const std::vector<SRect>& areas);

    std::vector<SCommand> m_commands;
    std::vector<SDrawState> m_states;
    std::vector<STriangle> m_triangles;
    size_t m_committed = 0;
    std::vector<SLinePixel> m_pixels;
    std::vector<const CHeldQuads::SEntry*> m_held;  // by the index of a pair's first triangle
};

}  // namespace raster
}  // namespace gfx
}  // namespace platform
