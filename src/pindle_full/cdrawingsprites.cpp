// Drawing data painted into sprites.
#include <cmath>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstrokecanvas.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

using vosk::math::TruncateToInt;

const int kDrawingDepth = 110;

// Rejects infinities and NaN. A NaN has to be caught here, because it compares false in std::min
// and std::max and would leave the extents below looking normal.
bool IsFiniteDrawingPoint(const Vec2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// True for an empty list, so a drawing without uncompressed points passes.
bool AllFinite(const std::vector<Vec2f>& points)
{
    for (const Vec2f& p : points)
        if (!IsFiniteDrawingPoint(p))
            return false;
    return true;
}

Vec2i DrawingWholePixel(const Vec2f& p) { return Vec2i(TruncateToInt(p.x), TruncateToInt(p.y)); }

// The drawing's brush, read from its brush file when it has no images yet.
void PrepareBrush(CPindleDrawingData& drawing)
{
    if (drawing.brush.IsEmpty())
        ReadBrushFile(drawing.brush, drawing.brushFile);
}

// The centre comes in drawing coordinates while the sprite wants an offset from its own position,
// so the sprite must be positioned first: a sprite at (90, 40) with centre (120, 60) gets (30,
// 20).
void TurnAbout(vosk::CSprite* sprite, const Vec2i& centre)
{
    sprite->SetRotationCenter(centre.x - sprite->GetX(), centre.y - sprite->GetY());
}

CSpriteHandle CreateStroke(CPindleDrawingData* drawing, float scale)
{
    // Slow drawing takes over the whole job, including the canvas, so none of the steps below run
    // for it.
    if (IsSlowDrawingOn())
        return CreateSlowDrawing(drawing, GetSlowDrawingDuration());
    if (drawing->Points.empty())
        return CSpriteHandle();
    // The brush must be loaded before its radius is read for the canvas margin. CreateStrokeCanvas
    // also gives it the drawing's colour, which is why no colour is set here.
    PrepareBrush(*drawing);
    CSpriteHandle sprite =
        CreateStrokeCanvas(drawing->Points, drawing->brush, drawing->color, drawing->brush.GetRadius(), scale);
    if (sprite.IsNull())
        return sprite;
    PaintDrawingStroke(drawing->Points, drawing->UncompressedPoints, drawing->brush, sprite.Get());
    TurnAbout(sprite.Get(), drawing->centerPoint);
    return sprite;
}

CSpriteHandle CreateCollection(CPindleDrawingDataCollection* collection, float scale)
{
    PrepareBrush(*collection);
    if (collection->drawings.empty())
        return CSpriteHandle();

    // Place the strokes once: a second paint or a save after this one finds them in place.
    collection->ApplyMoveBy();

    // The extent of the strokes that can be painted, and the centre to turn about.
    std::vector<CPindleDrawingData*> painted;
    // The corners start inverted so that the first point sets both; this holds for coordinates
    // within -10000 to 10000.
    Vec2f lo(10000.0f, 10000.0f), hi(-10000.0f, -10000.0f);
    Vec2i centre(0, 0);
    for (CPindleDrawingData* drawing : collection->drawings) {
        if (drawing->Points.empty())
            continue;
        if (!AllFinite(drawing->Points) || !AllFinite(drawing->UncompressedPoints)) {
            vosk::CLog::GetSingleton()->Error()
                << "CreateDrawing - a drawing with coordinates that are not numbers is not painted" << std::endl;
            continue;
        }
        for (const Vec2f& p : drawing->Points) {
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        }
        // A centre of (0, 0) counts as not set. When several painted strokes have one, the last in
        // the list wins.
        if (drawing->centerPoint.x != 0 || drawing->centerPoint.y != 0)
            centre = drawing->centerPoint;
        painted.push_back(drawing);
    }
    if (painted.empty())
        return CSpriteHandle();

    // The two corners are enough, since the canvas uses its points just for their extent. Black
    // goes into the collection's brush alone; the strokes are coloured one by one below. The
    // margin is the radius of the collection's brush, not of the strokes' brushes.
    CSpriteHandle sprite = CreateStrokeCanvas({lo, hi}, collection->brush, vosk::CColor<unsigned char>(0, 0, 0, 255),
                                              collection->brush.GetRadius(), scale);
    if (sprite.IsNull())
        return sprite;

    // Each stroke with its own brush and colour, at once or through drawers.
    const bool slow = IsSlowDrawingOn();
    for (CPindleDrawingData* drawing : painted) {
        PrepareBrush(*drawing);
        // Must come before the painting, which works on a copy of this brush and so takes the
        // colour along.
        SetBrushPaintColor(drawing->brush, drawing->color);
        if (slow)
            StartSlowDrawer(drawing, GetSlowDrawingDuration(), sprite);
        else
            PaintDrawingStroke(drawing->Points, drawing->UncompressedPoints, drawing->brush, sprite.Get());
    }
    // With no centre found, the sprite keeps the rotation centre it was created with.
    if (centre.x != 0 || centre.y != 0)
        TurnAbout(sprite.Get(), centre);
    return sprite;
}

}  // namespace

// Dispatches on the drawing's type: 1 is a single stroke, 2 a collection. A null drawing or
// another type gives an empty handle, so callers have to check the result. The int argument is not
// used.
CSpriteHandle CreateDrawing(CPindleDrawingData* drawing, int, float scale)
{
    if (!drawing)
        return CSpriteHandle();
    switch (drawing->GetType()) {
    case 1:
        return CreateStroke(drawing, scale);
    case 2:
        return CreateCollection(static_cast<CPindleDrawingDataCollection*>(drawing), scale);
    default:
        vosk::CLog::GetSingleton()->Error() << "CreateDrawing - couldn't recognize the type of CPindleDrawingData"
                                            << std::endl;
        return CSpriteHandle();
    }
}

// Makes the empty sprite a stroke is painted into and gives the brush its paint colour. The handle
// is empty when there are no points, the scale or a coordinate is unusable, the size is over the
// limit or no surface could be had; the brush is then left as it was.
CSpriteHandle CreateStrokeCanvas(const std::vector<Vec2f>& points, vosk::CBrush& brush,
                                 const vosk::CColor<unsigned char>& color, int radius, float scale)
{
    vosk::CLog* log = vosk::CLog::GetSingleton();
    if (points.empty())
        return CSpriteHandle();
    // Written as a negated comparison so that a NaN scale is refused too.
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        log->Error() << "CreateStrokeCanvas - the scale " << scale << " is not above 0, nothing is painted"
                     << std::endl;
        return CSpriteHandle();
    }
    if (!AllFinite(points)) {
        log->Error() << "CreateStrokeCanvas - coordinates that are not numbers, nothing is painted" << std::endl;
        return CSpriteHandle();
    }

    // The extent of the points.
    Vec2f lo(10000.0f, 10000.0f), hi(-10000.0f, -10000.0f);
    for (const Vec2f& p : points) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }

    // The surface: finer by 1 / scale, with the brush's radius to spare on every side.
    const float spanX = (hi.x - lo.x) / scale, spanY = (hi.y - lo.y) / scale;
    const double margin = 2.0 * std::max(radius, 0);
    // Tested on the floating-point sizes, before they are truncated to int and before a surface is
    // requested, so a huge span cannot overflow the int sizes below.
    if (!(spanX + margin <= kMaxDrawingSide) || !(spanY + margin <= kMaxDrawingSide)) {
        log->Error() << "CreateStrokeCanvas - a drawing of " << spanX + margin << " x " << spanY + margin
                     << " pixels is over " << kMaxDrawingSide << " on a side and is not painted" << std::endl;
        return CSpriteHandle();
    }
    const int r = std::max(radius, 0);
    // Points spanning 100 across at scale 0.5 with radius 8 give 200 + 16 = 216 surface pixels,
    // and SetSize below brings the sprite back to 108. The minimum of 1 keeps a single point with
    // radius 0 from asking for an empty surface.
    const int w = std::max(1, TruncateToInt(spanX) + 2 * r), h = std::max(1, TruncateToInt(spanY) + 2 * r);
    vosk::IPixel* surface = Gfx::NewBuffer(w, h);
    if (surface->IsNull())
        return CSpriteHandle();
    surface->Clean(vosk::CRect<int>(0, 0, w, h));

    SetBrushPaintColor(brush, color);

    vosk::CSprite* sprite = new vosk::CSprite(surface);
    sprite->SetPosition(TruncateToInt(lo.x) - r, TruncateToInt(lo.y) - r);
    sprite->SetSize(TruncateToInt(float(w) * scale), TruncateToInt(float(h) * scale));
    sprite->SetZ(kDrawingDepth);
    sprite->SetParent(vosk::CScreenLayer::GetSingleton());
    return CSpriteHandle(sprite);
}

// Paints in one of two ways: lines joining the points when there are no uncompressed positions,
// otherwise one stamp per uncompressed position, with the points ignored. The caller's brush must
// already have its colour and is not changed, as the work is done on a copy.
void PaintDrawingStroke(const std::vector<Vec2f>& points, const std::vector<Vec2f>& uncompressed, vosk::CBrush& brush,
                        vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    // A stroke of its own: a repaint starts where the first paint started.
    vosk::CBrush stroke(brush);
    stroke.ResetStroke();

    // Brush lines between the points.
    if (uncompressed.empty()) {
        // Starts at the second point, so a lone point paints nothing here. A point that is not
        // finite drops both lines that meet in it.
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (IsFiniteDrawingPoint(points[i - 1]) && IsFiniteDrawingPoint(points[i]))
                vosk::DrawBrushLine(DrawingWholePixel(points[i - 1]), DrawingWholePixel(points[i]), &stroke, sprite);
        }
        return;
    }

    // Stamps, skipping those on (or next to) the position before them.
    const float limit = GetStampLimit(stroke, sprite);
    Vec2f last(0.0f, 0.0f);
    for (const Vec2f& stamp : uncompressed) {
        if (!IsFiniteDrawingPoint(stamp))
            continue;
        const Vec2f d = stamp - last;
        if (vosk::math::Dot(d, d) > limit)
            vosk::DrawBrushStamp(DrawingWholePixel(stamp), &stroke, sprite);
        // Moves on even when the stamp was skipped, so the distance is measured from the preceding
        // finite position and not from the last painted stamp.
        last = stamp;
    }
}

// A limit for squared distances. With a repeat of 10 and scale 1 the step is 3.3 and the limit
// 10.89: a stamp 3 pixels on (9) is skipped, one 4 pixels on (16) is painted. Without a sprite the
// scale counts as 1.
float GetStampLimit(const vosk::CBrush& brush, const vosk::CSprite* sprite)
{
    const float step = brush.GetRepeat() * 0.33f;
    return step * step * (sprite ? sprite->GetScaleX() : 1.0f);
}

}  // namespace pindle
