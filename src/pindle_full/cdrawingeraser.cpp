/*
 * Rubs out drawings in two stages: while the eraser moves, its brush is drawn into the sprites,
 * which leaves the stroke data alone, and the strokes themselves are cut when Apply runs over the
 * recorded path. CollectEraserTargets prepares both stages by giving the eraser the sprites to
 * stamp and one borrowed list of the strokes to cut. It has to run before the first AddPoint,
 * because a point stamps just the sprites known at that moment. The two rectangle helpers decide
 * which sprites a path segment reaches.
 */
#include "pindle_full/cdrawingeraser.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cstrokecanvas.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/utils/math/geometry.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {

namespace {

const char* const kEraserBrushFile = "data/gfx/eraser_brush.xml";
// Compared with a squared length, so no root is needed; a point exactly 2 pixels away gives 4 and
// is still ignored.
constexpr float kMinPointDistanceSquared = 4.0f;
constexpr float kEraseStep = 2.0f;
constexpr float kScaleTolerance = 0.00001f;

typedef CDrawingEraser::Vec2f Vec2f;

vosk::math::CVector2<int> WholePixel(const Vec2f& p) { return vosk::math::CVector2<int>(int(p.x), int(p.y)); }

}  // namespace

CDrawingEraser::CDrawingEraser() : target(nullptr), radius(5.0f), scale(1.0f) { LoadBrush(); }

CDrawingEraser::~CDrawingEraser() = default;

void CDrawingEraser::LoadBrush() { ReadBrushFile(brush, kEraserBrushFile); }

void CDrawingEraser::AddPoint(const Vec2f& point)
{
    if (!path.empty()) {
        const Vec2f d = point - path.back();
        if (d.x * d.x + d.y * d.y <= kMinPointDistanceSquared)
            return;
    }
    // The first point has no predecessor, so its line starts one pixel to the right and below: a
    // press at (10, 10) draws from (11, 11) to (10, 10).
    const Vec2f start = path.empty() ? point + Vec2f(1.0f, 1.0f) : path.back();
    for (const SpriteHandle& handle : touched) {
        vosk::CSprite* sprite = handle.Get();
        if (!sprite || !LineIntersectsSpriteRect(radius, start, point, sprite))
            continue;
        // The brush is drawn in the sprite's own unturned frame, so the line is turned back by the
        // sprite's angle about the centre of its rectangle. Copies are turned, because the next
        // sprite needs the untouched start and point.
        Vec2f from = start, to = point;
        const float angle = sprite->GetAngleInRadians();
        if (angle != 0.0f) {
            const vosk::CRect<int> rect = sprite->GetRect();
            const Vec2f centre(float(rect.x) + float(rect.w) / 2.0f, float(rect.y) + float(rect.h) / 2.0f);
            from.RotateAround(centre, -angle);
            to.RotateAround(centre, -angle);
        }
        vosk::DrawBrushLine(WholePixel(from), WholePixel(to), &brush, sprite);
    }
    path.push_back(point);
}

void CDrawingEraser::Apply()
{
    // A path is used once: one that found nothing to erase does not join the next.
    std::vector<Vec2f> points;
    // The swap empties the member before the checks below can return.
    points.swap(path);
    if (!target || target->IsEmpty() || points.empty())
        return;
    const Vec2f corner = target->GetTopLeft();
    const bool scaled = !vosk::math::AlmostEqual(scale, 1.0f, kScaleTolerance);
    // A scale of 0 is left out because the way back divides by it. Path and target are scaled
    // about the same corner: with corner (100, 100) and scale 2, point (110, 105) becomes (120,
    // 110). The radius is not scaled, so 5 then covers 2.5 units of the unscaled drawing.
    if (scaled && scale != 0.0f) {
        target->Scale(Vec2f(scale, scale), corner);
        for (Vec2f& p : points)
            p = (p - corner) * scale + corner;
    }
    EraseAlongPath(target, points, radius, kEraseStep);
    // Uses the corner read before the erase, since erasing may move the target's top left and the
    // remaining strokes must return to their old place.
    if (scaled && scale != 0.0f)
        target->Scale(Vec2f(1.0f / scale, 1.0f / scale), corner);
    target = nullptr;
}

// The path stays; DropPath is the call that forgets it.
void CDrawingEraser::ClearTargets()
{
    touched.clear();
    target = nullptr;
}

CEraserTargets::CEraserTargets() : collection(new CPindleDrawingDataCollection) {}

// The listed drawings belong to others, so the list is emptied before the collection is destroyed.
CEraserTargets::~CEraserTargets() { collection->drawings.clear(); }

void CollectEraserTargets(CPhysicsTask& task, CDrawingEraser& eraser, CEraserTargets& targets)
{
    CPindleDrawingDataCollection* target = targets.Get();
    target->drawings.clear();
    std::vector<CDrawingEraser::SpriteHandle> touched;
    const auto touch = [&touched](vosk::CSprite* sprite) {
        if (sprite)
            touched.push_back(CDrawingEraser::SpriteHandle(sprite));
    };

    CBackgroundHandler& background = *task.GetBackground();
    if (CPindleDrawingDataCollection* drawings = background.GetDrawingData()) {
        for (IBackgroundImage* element : background.GetElements())
            if (auto* image = dynamic_cast<CBackgroundDrawingDataImage*>(element))
                touch(image->GetSprite());
        touch(background.GetDrawingSprite());
        for (const CDrawingEraser::SpriteHandle& sprite : background.GetStrokeSprites())
            touch(sprite.Get());
        for (CPindleDrawingData* drawing : drawings->drawings)
            target->drawings.push_back(drawing);
    }

    b2World* world = task.GetWorld();
    for (b2Body* body = world ? world->GetBodyList() : nullptr; body; body = body->GetNext()) {
        CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        CPindleDrawingData* placed = bridge ? bridge->GetPlacedDrawingData() : nullptr;
        // Type 2 marks a collection, which the static_cast below relies on.
        if (!placed || placed->GetType() != 2)
            continue;
        for (const CSpriteHandle& sprite : bridge->GetSprites())
            touch(sprite.Get());
        for (CPindleDrawingData* drawing : static_cast<CPindleDrawingDataCollection*>(placed)->drawings) {
            // Each stroke gets its own copy of the placement, or loses its old one when the
            // collection has none. This changes the body's own drawings, as the list holds the
            // same pointers.
            drawing->placement.reset(placed->placement ? new CDrawingPlacement(*placed->placement) : nullptr);
            target->drawings.push_back(drawing);
        }
    }
    eraser.SetTouchedSprites(touched);
    eraser.SetTarget(target);
}

vosk::CRect<int> GetRotatedBoundingRect(int x, int y, int w, int h, float angle)
{
    const Vec2f centre(float(x) + float(w) / 2.0f, float(y) + float(h) / 2.0f);
    Vec2f corners[4] = {Vec2f(float(x), float(y)), Vec2f(float(x + w), float(y)), Vec2f(float(x + w), float(y + h)),
                        Vec2f(float(x), float(y + h))};
    // A 10 x 20 rectangle at (0, 0) turned by a quarter has its centre at (5, 10) and gives about
    // (-5, 5) with size 20 x 10.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vec2f& c : corners) {
        c.RotateAround(centre, angle);
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    return vosk::CRect<int>(int(minX), int(minY), int(maxX - minX), int(maxY - minY));
}

bool LineIntersectsSpriteRect(float radius, const Vec2f& start, const Vec2f& end, const vosk::CSprite* sprite)
{
    if (!sprite)
        return false;
    vosk::CRect<int> rect = sprite->GetRect();
    const float angle = sprite->GetAngleInRadians();
    if (angle != 0.0f)
        rect = GetRotatedBoundingRect(rect.x, rect.y, rect.w, rect.h, angle);
    // The box is turned first, then scaled from its top-left corner: x 20, width 100, scale 0.5
    // and radius 5 give a range of 15 to 75.
    const int w = int(float(rect.w) * sprite->GetScaleX());
    const int h = int(float(rect.h) * sprite->GetScaleY());
    const Vec2f min(float(rect.x) - radius, float(rect.y) - radius);
    const Vec2f max(float(rect.x + w) + radius, float(rect.y + h) + radius);
    return vosk::math::SegmentIntersectsRect(start, end, min, max);
}

}  // namespace pindle
