#pragma once
// vosk::impl::CGlobalD3D: where the engine finds the graphics device and its flags
// (CD3DDeviceInfo), the mapping between the window's size and the fixed drawing size of
// 1024 x 768 (CScreenCoordinates), and a queue of coloured polylines drawn over each frame
// (CPolygonQueue). The graphics task stores the device; textures and surfaces are made and
// drawn on it; the window task reports the window size; the event task maps mouse points;
// the game's debug drawing adds outlines.
//
// Polygons added during one frame replace those of the frame before; a set that receives
// no addition is drawn in 32 frames and then dropped. A polyline is handed to the line
// drawer in strips of at most 256 points that share their end points.
// Main thread only. The record is made on first use and lives until the process ends.

#include <cstdint>
#include <memory>
#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"

namespace platform {
namespace gfx {
class CDevice;
class CLine;
}  // namespace gfx
}  // namespace platform

namespace vosk {
namespace impl {

class CD3DDeviceInfo
{
public:
    platform::gfx::CDevice* device = nullptr;  // not owned; every texture is made on it
    bool exclusiveFullscreen = false;
    int fullscreenMode = 0;  // 0 windowed, 1 fullscreen, 2 desktop-size window without frame
    // While on, blits onto the screen surface draw nothing ("d3d_use_sprite_device").
    bool useSpriteDevice = true;
};

class CScreenCoordinates
{
public:
    // The window's client size. A side of 0 or less is refused with one error line; the
    // old size stays. An aspect ratio other than the drawing size's is logged, and only
    // changes the adjusted internal width.
    void SetExternalCoordinates(int width, int height);

    int internalWidth = 1024;
    int internalHeight = 768;
    int adjustedInternalWidth = 1024;
    int externalWidth = 640;
    int externalHeight = 480;
};

struct CPolygon
{
    std::vector<math::CVector2<int>> points;  // world coordinates; closed by repeating the first
    CColor<unsigned char> color;
};

// Draws open line strips in screen pixels.
class ILineDrawer
{
public:
    virtual ~ILineDrawer() = default;
    virtual void Draw(const math::CVector2<float>* points, int count, uint32_t color) = 0;
};

// A line drawer over the device's line object (begun by the caller).
class CD3DLineDrawer : public ILineDrawer
{
public:
    explicit CD3DLineDrawer(platform::gfx::CLine* line) : line(line) {}
    void Draw(const math::CVector2<float>* points, int count, uint32_t color) override;

private:
    platform::gfx::CLine* line;
};

class CPolygonQueue
{
public:
    static constexpr int kMaxStripPoints = 256;

    void Add(const CPolygon& polygon);
    // Every point through the current camera, each polygon as strips in its colour packed
    // with Get32; then the frame count of the set advances.
    void Draw(ILineDrawer& drawer);
    bool IsEmpty() const { return polygons.empty(); }

    std::vector<CPolygon> polygons;
    bool stale = false;  // drawn at least once since the last addition
    int drawCount = 0;   // draws since it became stale
};

class CGlobalD3D : public CSingleton<CGlobalD3D>
{
public:
    CD3DDeviceInfo* GetDeviceInfo() { return deviceInfo.get(); }
    CScreenCoordinates* GetScreenCoordinates() { return screen.get(); }
    CPolygonQueue* GetPolygonQueue() { return polygons.get(); }

    // Window pixels to internal pixels (also for relative motions).
    math::CVector2<int> MapToInternal(const math::CVector2<int>& point) const;
    math::CVector2<int> MapToInternal(int x, int y) const { return MapToInternal(math::CVector2<int>(x, y)); }

    void AddPolygon(const CPolygon& polygon) { polygons->Add(polygon); }
    void AddPolygon(const std::vector<math::CVector2<int>>& points, const CColor<unsigned char>& color);
    // Nothing when the queue is empty (its counts stay).
    void DrawPolygons(ILineDrawer* drawer);
    bool HasNoPolygons() const { return polygons->IsEmpty(); }

private:
    friend class CSingleton<CGlobalD3D>;
    CGlobalD3D();

    std::unique_ptr<CD3DDeviceInfo> deviceInfo;
    std::unique_ptr<CScreenCoordinates> screen;
    std::unique_ptr<CPolygonQueue> polygons;
};

}  // namespace impl
}  // namespace vosk
