#include "platform/gfx/line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/raster/command_list.h"

namespace platform {
namespace gfx {

namespace {

// Pixel positions are kept within this distance of the origin, so that the stepping
// stays exact in 64-bit integers whatever the points are.
constexpr double kFar = 1e15;

struct SPixel
{
    int64_t x, y;
};

double Clamped(double v) { return std::min(std::max(v, -kFar), kFar); }

// One segment stepped along its major axis from pixel centre to pixel centre: pixel i of
// the major axis has the minor coordinate floor(m0 + (i - a0) * slope + 0.5). The pixels run
// from start towards end, which is left out.
struct SSegment
{
    bool xMajor = true;
    double a0 = 0, m0 = 0, slope = 0;
    int64_t start = 0, end = 0;

    int Step() const { return end >= start ? 1 : -1; }
    bool Empty() const { return start == end; }

    SPixel At(int64_t i) const
    {
        const int64_t m = int64_t(Clamped(std::floor(m0 + (double(i) - a0) * slope + 0.5)));
        return xMajor ? SPixel{i, m} : SPixel{m, i};
    }
    SPixel First() const { return At(start); }
    SPixel Last() const { return At(end - Step()); }

    // False for points that are not finite.
    bool Plan(SPointF a, SPointF b)
    {
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return false;
        xMajor = std::fabs(dx) >= std::fabs(dy);
        a0 = xMajor ? a.x : a.y;
        m0 = xMajor ? a.y : a.x;
        const double a1 = xMajor ? b.x : b.y;
        slope = xMajor ? (dx != 0 ? dy / dx : 0) : dx / dy;
        start = int64_t(Clamped(std::floor(a0 + 0.5)));
        end = int64_t(Clamped(std::floor(a1 + 0.5)));
        return true;
    }

    // Appends the pixels inside bounds, in drawing order. Only the major positions whose
    // pixels can lie inside are visited, however long the segment is.
    void Emit(const SRect& bounds, std::vector<raster::SLinePixel>& out) const
    {
        if (Empty() || bounds.left >= bounds.right || bounds.top >= bounds.bottom)
            return;
        int64_t lo = std::min(start, end - Step()), hi = std::max(start, end - Step());
        const int majorLo = xMajor ? bounds.left : bounds.top, majorHi = (xMajor ? bounds.right : bounds.bottom) - 1;
        const int minorLo = xMajor ? bounds.top : bounds.left, minorHi = (xMajor ? bounds.bottom : bounds.right) - 1;
        lo = std::max<int64_t>(lo, majorLo);
        hi = std::min<int64_t>(hi, majorHi);
        if (slope != 0) {
            // Major positions where the minor coordinate rounds into [minorLo, minorHi], with
            // a pixel of margin; the exact test is made per pixel below.
            double u = a0 + (minorLo - 0.5 - m0) / slope, v = a0 + (minorHi + 0.5 - m0) / slope;
            if (u > v)
                std::swap(u, v);
            lo = std::max<int64_t>(lo, int64_t(Clamped(std::floor(u) - 1)));
            hi = std::min<int64_t>(hi, int64_t(Clamped(std::ceil(v) + 1)));
        }
        if (lo > hi)
            return;
        const int step = Step();
        for (int64_t i = step > 0 ? lo : hi; step > 0 ? i <= hi : i >= lo; i += step)
            Put(At(i), bounds, out);
    }

    static void Put(SPixel p, const SRect& bounds, std::vector<raster::SLinePixel>& out)
    {
        if (p.x >= bounds.left && p.x < bounds.right && p.y >= bounds.top && p.y < bounds.bottom)
            out.push_back(raster::SLinePixel{int(p.x), int(p.y)});
    }
};

// The pixels strictly between two pixels of a joint that are not neighbours. Rounding
// leaves at most a few pixels there; anything further apart is not a joint gap.
void Bridge(SPixel from, SPixel to, const SRect& bounds, std::vector<raster::SLinePixel>& out)
{
    const int64_t dx = to.x - from.x, dy = to.y - from.y;
    const int64_t d = std::max(std::llabs(dx), std::llabs(dy));
    if (d < 2 || d > 8)
        return;
    for (int64_t k = 1; k < d; ++k) {
        const SPixel p{from.x + int64_t(std::floor(double(dx * k) / double(d) + 0.5)),
                       from.y + int64_t(std::floor(double(dy * k) / double(d) + 0.5))};
        SSegment::Put(p, bounds, out);
    }
}

}  // namespace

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

void CLine::SegmentPixels(SPointF a, SPointF b, const SRect& bounds, std::vector<raster::SLinePixel>& out)
{
    SSegment s;
    if (s.Plan(a, b))
        s.Emit(bounds, out);
}

void CLine::StripPixels(const SPointF* points, int count, const SRect& bounds, std::vector<raster::SLinePixel>& out)
{
    bool havePrevious = false;  // the last pixel of the latest segment that had pixels
    SPixel previous{0, 0};
    for (int i = 0; i + 1 < count; ++i) {
        SSegment s;
        if (!s.Plan(points[i], points[i + 1])) {
            havePrevious = false;
            continue;
        }
        if (s.Empty())
            continue;
        if (havePrevious)
            Bridge(previous, s.First(), bounds, out);
        s.Emit(bounds, out);
        previous = s.Last();
        havePrevious = true;
    }
}

EResult CLine::Draw(const SPointF* points, int count, uint32_t color)
{
    if (count < 0 || (count > 0 && !points))
        return Fail(EResult::InvalidCall, "line Draw with a bad point list");
    SViewport vp;
    m_device->GetViewport(vp);
    const SRect bounds{vp.x, vp.y, vp.x + vp.width, vp.y + vp.height};
    std::vector<raster::SLinePixel> pixels;
    StripPixels(points, count, bounds, pixels);
    return m_device->DrawLinePixels(pixels, color);
}

}  // namespace gfx
}  // namespace platform
