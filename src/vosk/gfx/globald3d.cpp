/*
 * Relates the window's size to the internal drawing size and keeps the outlines drawn over a
 * frame. Window sizes reach the screen coordinates, which the mouse mapping then divides by.
 * Outlines wait in the queue until a draw sends their points through the camera to a line drawer.
 * The stale flag shared by adding and drawing decides when an old set gives way to a new one.
 */
#include "vosk/gfx/globald3d.h"

#include <cmath>

#include "platform/gfx/line.h"
#include "vosk/gfx/camera.h"
#include "vosk/tasks/log.h"

namespace vosk {
namespace impl {

void CScreenCoordinates::SetExternalCoordinates(int width, int height)
{
    // A zero height would break the ratio below, and zero sides would break the divisions in
    // MapToInternal, so the old size is kept.
    if (width <= 0 || height <= 0) {
        CLog::GetSingleton()->Error() << "SetExternalCoordinates() - refused the window size " << width << " x "
                                      << height << ", keeping " << externalWidth << " x " << externalHeight
                                      << std::endl;
        return;
    }
    externalWidth = width;
    externalHeight = height;
    const float external = float(width) / float(height);
    const float internal = float(internalWidth) / float(internalHeight);
    if (std::fabs(internal - external) < 0.0001f)
        return;
    CLog::GetSingleton()->Error() << "Weird aspect ration, the probably doesn't run properly" << std::endl;
    // The height stays fixed and the width follows the window: 1280 x 720 gives 768 * 1.778, cut
    // to 1365.
    adjustedInternalWidth = int(float(internalHeight) * external);
    CLog::GetSingleton()->Debug() << "SetExternalCoordinates() - new_internal_width: " << adjustedInternalWidth
                                  << std::endl;
}

void CD3DLineDrawer::Draw(const math::CVector2<float>* points, int count, uint32_t color)
{
    std::vector<platform::gfx::SPointF> strip(count > 0 ? size_t(count) : 0);
    for (int i = 0; i < count; ++i)
        strip[size_t(i)] = platform::gfx::SPointF{points[i].x, points[i].y};
    line->Draw(strip.data(), count, color);
}

void CPolygonQueue::Add(const CPolygon& polygon)
{
    // The first addition after a draw starts a new set; further additions before the next draw
    // join it.
    if (stale) {
        polygons.clear();
        stale = false;
    }
    polygons.push_back(polygon);
}

void CPolygonQueue::Draw(ILineDrawer& drawer)
{
    if (polygons.empty())
        return;
    ICamera* camera = GetCamera();
    std::vector<math::CVector2<float>> mapped;
    for (const CPolygon& polygon : polygons) {
        mapped.clear();
        for (const math::CVector2<int>& p : polygon.points) {
            // A rectangle without size stands for the point; only its transformed position is
            // used.
            const CTransformedRect r = camera->TransformRect(CRect<float>(float(p.x), float(p.y), 0, 0), 0);
            mapped.emplace_back(r.x, r.y);
        }
        const int count = int(mapped.size());
        const uint32_t color = polygon.color.Get32();
        if (count <= kMaxStripPoints) {
            drawer.Draw(mapped.data(), count, color);
            continue;
        }
        // Longer outlines go in strips that share their end points, so no segment is lost.
        for (int first = 0; first + 1 < count; first += kMaxStripPoints - 1) {
            // With 600 points the strips start at 0, 255 and 510 and hold 256, 256 and 90 points;
            // points 255 and 510 are each sent twice.
            const int n = count - first < kMaxStripPoints ? count - first : kMaxStripPoints;
            drawer.Draw(mapped.data() + first, n, color);
        }
    }
    // The first draw after an addition sets the count to 0 and later ones add 1, so the 32nd draw
    // reaches 31 and drops the set.
    if (!stale) {
        stale = true;
        drawCount = 0;
    } else {
        ++drawCount;
    }
    if (drawCount > 30) {
        polygons.clear();
        drawCount = 0;
        stale = false;
    }
}

CGlobalD3D::CGlobalD3D()
    : deviceInfo(new CD3DDeviceInfo), screen(new CScreenCoordinates), polygons(new CPolygonQueue)
{
}

math::CVector2<int> CGlobalD3D::MapToInternal(const math::CVector2<int>& point) const
{
    if (screen->internalWidth == screen->externalWidth && screen->internalHeight == screen->externalHeight)
        return point;
    // In a 640 x 480 window both factors are 1.6, so (320, 240) becomes (512, 384); fractions are
    // cut toward zero.
    const float rx = float(double(screen->internalWidth) / double(screen->externalWidth));
    const float ry = float(double(screen->internalHeight) / double(screen->externalHeight));
    return math::CVector2<int>(int(rx * float(point.x)), int(ry * float(point.y)));
}

void CGlobalD3D::AddPolygon(const std::vector<math::CVector2<int>>& points, const CColor<unsigned char>& color)
{
    CPolygon polygon;
    polygon.points = points;
    polygon.color = color;
    AddPolygon(polygon);
}

void CGlobalD3D::DrawPolygons(ILineDrawer* drawer)
{
    if (drawer)
        polygons->Draw(*drawer);
}

}  // namespace impl
}  // namespace vosk
