#pragma once
// Line object for open polylines in back-buffer pixels, one pixel wide, blended with the
// colour's alpha. A strip of n points draws n - 1 segments; each segment leaves out its
// last pixel, so joints are drawn once and a strip that repeats its first point closes
// exactly. Where two segments meet at a turn of their major axes the pixels between the
// one's last and the other's first pixel are filled, so a strip never shows a gap.
// Segments are clipped to the back buffer: the visible part of a segment whose ends lie
// far outside is drawn with the pixels the whole segment would have there. Non-finite
// points end a segment without drawing it. Must be drawn inside a scene. Holds a
// reference on its device.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/ref_counted.h"

namespace platform {
namespace gfx {

class CDevice;
namespace raster {
struct SLinePixel;
}

class CLine : public CRefCounted
{
public:
    static EResult Create(CDevice* device, CLine** out);

    EResult Begin();
    // Colour in A8R8G8B8. Fewer than two points draw nothing.
    EResult Draw(const SPointF* points, int count, uint32_t color);
    EResult End();

    // The pixels a segment covers inside bounds, in drawing order (for tests).
    static void SegmentPixels(SPointF a, SPointF b, const SRect& bounds, std::vector<raster::SLinePixel>& out);
    // The pixels of a whole strip inside bounds, joints closed, in drawing order.
    static void StripPixels(const SPointF* points, int count, const SRect& bounds,
                            std::vector<raster::SLinePixel>& out);

private:
    explicit CLine(CDevice* device);
    ~CLine() override;

    CDevice* m_device;
    bool m_begun = false;
};

}  // namespace gfx
}  // namespace platform
