#pragma once
// Line object for open polylines in back-buffer pixels, one pixel wide, blended with the
// colour's alpha. A strip of n points draws n - 1 segments; each segment leaves out its
// last pixel, so joints are drawn once and a strip that repeats its first point closes
// exactly. Must be drawn inside a scene. Holds a reference on its device.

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

    // The pixels a segment covers, in drawing order (for tests).
    static void SegmentPixels(SPointF a, SPointF b, std::vector<raster::SLinePixel>& out);

private:
    explicit CLine(CDevice* device);
    ~CLine() override;

    CDevice* m_device;
    bool m_begun = false;
};

}  // namespace gfx
}  // namespace platform
