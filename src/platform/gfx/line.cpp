#include "platform/gfx/line.h"

#include <cmath>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/raster/command_list.h"

namespace platform {
namespace gfx {

EResult CLine::Create(CDevice* device, CLine** out)
{
    if (!device || !out)
        return Fail(EResult::InvalidCall, "line object needs a device and a result pointer");
    *out = new CLine(device);
    return EResult::Ok;
}

CLine::CLine(CDevice* device) : m_device(device) { m_device->AddRef(); }

CLine::~CLine() { m_device->Release(); }

EResult CLine::Begin()
{
    if (m_begun)
        return Fail(EResult::InvalidCall, "line Begin twice");
    m_begun = true;
    return EResult::Ok;
}

EResult CLine::End()
{
    if (!m_begun)
        return Fail(EResult::InvalidCall, "line End without Begin");
    m_begun = false;
    return EResult::Ok;
}

void CLine::SegmentPixels(SPointF a, SPointF b, std::vector<raster::SLinePixel>& out)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    // Step along the major axis from pixel centre to pixel centre; the end is left out.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double a0 = xMajor ? a.x : a.y, a1 = xMajor ? b.x : b.y;
    const double m0 = xMajor ? a.y : a.x, slope = xMajor ? (dx != 0 ? dy / dx : 0) : dx / dy;
    const double lo = -16384, hi = 16384;  // beyond any back buffer
    if (a0 < lo || a0 > hi || a1 < lo || a1 > hi || m0 < lo || m0 > hi)
        return;
    const int start = int(std::floor(a0 + 0.5)), end = int(std::floor(a1 + 0.5));
    const int step = end >= start ? 1 : -1;
    for (int i = start; i != end; i += step) {
        const int m = int(std::floor(m0 + (i - a0) * slope + 0.5));
        out.push_back(xMajor ? raster::SLinePixel{i, m} : raster::SLinePixel{m, i});
    }
}

EResult CLine::Draw(const SPointF* points, int count, uint32_t color)
{
    if (count < 0 || (count > 0 && !points))
        return Fail(EResult::InvalidCall, "line Draw with a bad point list");
    std::vector<raster::SLinePixel> pixels;
    for (int i = 0; i + 1 < count; ++i)
        SegmentPixels(points[i], points[i + 1], pixels);
    return m_device->DrawLinePixels(pixels, color);
}

}  // namespace gfx
}  // namespace platform
