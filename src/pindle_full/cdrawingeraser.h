#pragma once
// pindle::CDrawingEraser: the eraser of the editor and the world map. While the eraser moves
// (AddPoint, screen pixels) it stamps the eraser brush ("data/gfx/eraser_brush.xml") out of
// every touched sprite the path crosses; when the stroke ends (Apply) it erases the stamps of
// the target drawing within its radius along the whole path.
//
// Points closer than 2 pixels to the last one are ignored. Apply erases every 2 pixels of
// each path segment (a segment shorter than that at its start), at the eraser's scale (the
// target is scaled about its top-left corner for the erase and back after it), then forgets
// the path and the target. Main thread only.

#include <memory>
#include <vector>

#include "vosk/gfx/cbrush.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CPhysicsTask;
class CPindleDrawingData;
class CPindleDrawingDataCollection;

class CDrawingEraser
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;

    // Radius 5, scale 1, the eraser brush loaded.
    CDrawingEraser();
    ~CDrawingEraser();
    CDrawingEraser(const CDrawingEraser&) = delete;
    CDrawingEraser& operator=(const CDrawingEraser&) = delete;

    void AddPoint(const Vec2f& point);
    // Erases along the path over the target; the path is forgotten in any case.
    void Apply();
    // Forgets the path without erasing.
    void DropPath() { path.clear(); }
    // Forgets the touched sprites and the target.
    void ClearTargets();
    void LoadBrush();

    // Not owned; the caller keeps it alive until Apply or ClearTargets.
    void SetTarget(CPindleDrawingData* drawing) { target = drawing; }
    CPindleDrawingData* GetTarget() const { return target; }
    void SetTouchedSprites(const std::vector<SpriteHandle>& sprites) { touched = sprites; }
    const std::vector<SpriteHandle>& GetTouchedSprites() const { return touched; }
    const std::vector<Vec2f>& GetPath() const { return path; }
    void SetRadius(float r) { radius = r; }
    float GetRadius() const { return radius; }
    void SetScale(float s) { scale = s; }
    float GetScale() const { return scale; }
    vosk::CBrush& GetBrush() { return brush; }

private:
    std::vector<SpriteHandle> touched;
    std::vector<Vec2f> path;
    CPindleDrawingData* target;
    float radius;
    vosk::CBrush brush;
    float scale;
};

// What the eraser may erase in a level: a collection that lists the level's drawings without
// owning them (they stay with the background and the bodies). Keep it until the eraser's
// Apply or ClearTargets; it empties itself when it goes.
class CEraserTargets
{
public:
    CEraserTargets();
    ~CEraserTargets();
    CEraserTargets(const CEraserTargets&) = delete;
    CEraserTargets& operator=(const CEraserTargets&) = delete;

    CPindleDrawingDataCollection* Get() const { return collection.get(); }

private:
    std::unique_ptr<CPindleDrawingDataCollection> collection;
};

// Gathers the targets anew and hands them to the eraser: when the background has drawing
// data, its strokes and its sprites (the elements', its own and its stroke sprites); then,
// for every body in the world's list whose bridge has a placed drawing collection, the
// collection's strokes (each given the collection's placement) and the bridge's sprites.
void CollectEraserTargets(CPhysicsTask& task, CDrawingEraser& eraser, CEraserTargets& targets);

// The bounding box of the rectangle turned by the angle about its centre, truncated to ints.
vosk::CRect<int> GetRotatedBoundingRect(int x, int y, int w, int h, float angle);

// Whether the segment touches the sprite's rectangle (turned by its angle, scaled by its
// scale) grown by the radius on every side. False for no sprite.
bool LineIntersectsSpriteRect(float radius, const vosk::math::CVector2<float>& start,
                              const vosk::math::CVector2<float>& end, const vosk::CSprite* sprite);

}  // namespace pindle
