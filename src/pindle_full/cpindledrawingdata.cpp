/*
 * Moves, scales, turns, erases, jitters and copies strokes, alone or through a collection that
 * passes each operation on to the strokes it owns. A stroke is a polyline until EraseAt first
 * needs its brush stamps; from then on it carries both lists, and the geometric operations change
 * the two together so that they keep matching. EraseAt rejects distant points by the stored
 * bounds, which Scale and Rotate leave alone, so UpdateBounds has to run between those and an
 * erase. Strokes are raw pointers: a collection deletes what it holds, and AddDrawing's result
 * tells the caller who owns the stroke afterwards.
 */
#include "pindle_full/cpindledrawingdata.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/cstrokecanvas.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

typedef CPindleDrawingData::Vec2f Vec2f;
typedef CPindleDrawingData::Vec2i Vec2i;

using vosk::math::TruncateToInt;

// An empty list counts as finite, so a stroke that has no stamps yet passes this test on its stamp
// list.
bool AllFinite(const std::vector<Vec2f>& points)
{
    for (const Vec2f& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

}  // namespace

// Stroke -----------------------------------------------------------------------------------

CPindleDrawingData::CPindleDrawingData()
    : erasable(true), color(0, 0, 0, 255), brushFile("data/gfx/pindle_brush.xml")
{
}

CPindleDrawingData::CPindleDrawingData(const std::vector<Vec2f>& points, unsigned char r, unsigned char g,
                                       unsigned char b, unsigned char a, const Vec2i& centre)
    : Points(points), erasable(true), color(r, g, b, a), centerPoint(centre), brushFile("data/gfx/pindle_brush.xml")
{
    UpdateBounds();
}

// The placement is left out on purpose: a copy is not tied to a body's picture, so EraseAt takes
// points for it as they come.
CPindleDrawingData::CPindleDrawingData(const CPindleDrawingData& other)
    : Points(other.Points), UncompressedPoints(other.UncompressedPoints), erasable(other.erasable),
      color(other.color), centerPoint(other.centerPoint), brush(other.brush), brushFile(other.brushFile),
      boundsMin(other.boundsMin),
      boundsMax(other.boundsMax)
{
}

// This runs before the members are destroyed, so a drawer that paints the rest of the stroke still
// finds its points and brush.
CPindleDrawingData::~CPindleDrawingData() { StopSlowDrawersFor(this); }

void CPindleDrawingData::Translate(const Vec2f& delta)
{
    for (Vec2f& p : Points)
        p += delta;
    for (Vec2f& p : UncompressedPoints)
        p += delta;
    boundsMin += delta;
    boundsMax += delta;
    // The centre is in whole pixels: a delta of 2.7 moves the points by 2.7 and the centre by 2.
    centerPoint += Vec2i(TruncateToInt(delta.x), TruncateToInt(delta.y));
}

void CPindleDrawingData::UpdateBounds()
{
    // The limits start inverted so that the first point replaces all four. With no points the
    // minimum stays above the maximum, and EraseAt's range test then fails for any ordinary
    // radius.
    boundsMin = Vec2f(1000000.0f, 1000000.0f);
    boundsMax = Vec2f(-1000000.0f, -1000000.0f);
    for (const Vec2f& p : Points) {
        if (p.x < boundsMin.x)
            boundsMin.x = p.x;
        if (p.y < boundsMin.y)
            boundsMin.y = p.y;
        if (p.x > boundsMax.x)
            boundsMax.x = p.x;
        if (p.y > boundsMax.y)
            boundsMax.y = p.y;
    }
}

// Goes through the points instead of returning boundsMin, so the result is also right after Scale
// or Rotate, which leave the bounds behind.
CPindleDrawingData::Vec2f CPindleDrawingData::GetTopLeft() const
{
    Vec2f topLeft(100000000.0f, 10000000.0f);
    for (const Vec2f& p : Points) {
        topLeft.x = std::min(topLeft.x, p.x);
        topLeft.y = std::min(topLeft.y, p.y);
    }
    return topLeft;
}

void CPindleDrawingData::Scale(const Vec2f& factors, const Vec2f& centre)
{
    auto scale = [&](Vec2f& p) {
        p = Vec2f((p.x - centre.x) * factors.x + centre.x, (p.y - centre.y) * factors.y + centre.y);
    };
    std::for_each(Points.begin(), Points.end(), scale);
    std::for_each(UncompressedPoints.begin(), UncompressedPoints.end(), scale);
    // The centre point scales about the whole-pixel centre and rounds half up.
    const Vec2i c(TruncateToInt(centre.x), TruncateToInt(centre.y));
    // With centre 100.6, factor 1.5 and a centre point at 105, c is 100 and 5 * 1.5 + 0.5 = 8,
    // which gives 108.
    centerPoint = Vec2i(TruncateToInt(static_cast<float>(centerPoint.x - c.x) * factors.x + 0.5f) + c.x,
                        TruncateToInt(static_cast<float>(centerPoint.y - c.y) * factors.y + 0.5f) + c.y);
}

void CPindleDrawingData::Rotate(float angle, const Vec2f& pivot)
{
    for (Vec2f& p : Points)
        p.RotateAround(pivot, angle);
    for (Vec2f& p : UncompressedPoints)
        p.RotateAround(pivot, angle);
    // The centre is turned as floats and rounded just once at the end; 41.7 becomes 42.2 and then
    // 42.
    Vec2f centre(static_cast<float>(centerPoint.x), static_cast<float>(centerPoint.y));
    centre.RotateAround(pivot, angle);
    centerPoint = Vec2i(TruncateToInt(centre.x + 0.5f), TruncateToInt(centre.y + 0.5f));
}

// Works in four stages: bring the point into the stroke's frame, reject it by the bounds, make the
// stamps if there are none, then collapse the stamps that were hit. Points keeps its shape unless
// the whole stroke goes, in which case both lists are emptied.
void CPindleDrawingData::EraseAt(const Vec2f& point, float radius)
{
    if (!erasable)
        return;

    // The point in the stroke's own frame.
    Vec2f q = point;
    // The point is transformed, not the stroke, so the bounds and stamps below can be compared
    // with it in their own coordinates.
    if (placement) {
        q += placement->offset;
        if (placement->rotation != 0.0f)
            q.RotateAround(placement->referenceCentre, placement->rotation);
    }

    // Only near the stroke.
    if (!(boundsMin.x - radius <= q.x && q.x < boundsMax.x + radius && boundsMin.y - radius <= q.y &&
          q.y < boundsMax.y + radius))
        return;

    // The first erase: the stamp positions along the stroke, as its brush steps it.
    if (UncompressedPoints.empty() && Points.size() >= 2) {
        // The brush is loaded late, so a stroke that is never erased or painted needs no read
        // here. The stepper must be copied after this, or it would step with an empty brush.
        if (brush.IsEmpty() && !brushFile.empty())
            ReadBrushFile(brush, brushFile);
        // Stepped by a copy, so the brush paints later as if this had not happened.
        vosk::CBrush stepper(brush);
        // One reset before the first segment, and the same stepper for all of them, so the stroke
        // is stepped as one line and not as separate pieces.
        stepper.ResetStroke();
        for (std::size_t i = 1; i < Points.size(); ++i)
            vosk::GetBrushLinePoints(Vec2i(TruncateToInt(Points[i - 1].x), TruncateToInt(Points[i - 1].y)),
                                     Vec2i(TruncateToInt(Points[i].x), TruncateToInt(Points[i].y)), &stepper,
                                     UncompressedPoints);
    }
    // A stroke of a single point gets no stamps above, so it leaves here unchanged.
    if (UncompressedPoints.empty())
        return;

    // Erased stamps take the position of their predecessor (the first one that of its
    // successor), so they paint nothing; a stroke whose stamps all sit on its first is gone.
    const float radiusSquared = radius * radius;
    // Held by value because the loop may overwrite stamp 0, while later stamps must be compared
    // with its original position.
    const Vec2f first = UncompressedPoints.front();
    int changed = 0;
    // The pass runs forwards in place, so a run of hits collapses onto the last survivor before
    // it. Stamps at x = 0, 10, 20, 30 erased at 15 with radius 8 become 0, 0, 0, 30; the stamp at
    // 30 is counted, so the stroke stays.
    for (std::size_t i = 0; i < UncompressedPoints.size(); ++i) {
        Vec2f& stamp = UncompressedPoints[i];
        const Vec2f d = stamp - q;
        if (vosk::math::Dot(d, d) < radiusSquared) {
            // A lone stamp has no neighbour to move onto, so hitting it empties the stroke. The
            // return is needed as well: clearing the list ends the life of the element that stamp
            // refers to.
            if (UncompressedPoints.size() <= 1) {
                Points.clear();
                UncompressedPoints.clear();
                return;
            }
            stamp = UncompressedPoints[i == 0 ? 1 : i - 1];
        } else if (stamp.x != first.x || stamp.y != first.y) {
            // Counts the stamps that were not hit and lie away from the original first position;
            // one is enough to keep the stroke.
            ++changed;
        }
    }
    // Emptying Points makes IsEmpty true, so a collection leaves the stroke out when it is
    // written.
    if (changed == 0) {
        Points.clear();
        UncompressedPoints.clear();
    }
}

// Collection -------------------------------------------------------------------------------

CPindleDrawingDataCollection::CPindleDrawingDataCollection() = default;

CPindleDrawingDataCollection::CPindleDrawingDataCollection(const CPindleDrawingDataCollection& other)
    : CPindleDrawingData(other), MoveBy(other.MoveBy)
{
    drawings.reserve(other.drawings.size());
    for (const CPindleDrawingData* drawing : other.drawings) {
        // A drawing of unknown type clones to null and is left out, so the copied list holds no
        // null from it.
        if (CPindleDrawingData* copy = CloneDrawingData(drawing))
            drawings.push_back(copy);
    }
}

CPindleDrawingDataCollection::~CPindleDrawingDataCollection()
{
    for (CPindleDrawingData* drawing : drawings)
        delete drawing;
}

// The collection's own bounds do not move along; UpdateBounds derives them anew from the strokes.
void CPindleDrawingDataCollection::Translate(const Vec2f& delta)
{
    for (CPindleDrawingData* drawing : drawings)
        drawing->Translate(delta);
}

void CPindleDrawingDataCollection::UpdateBounds()
{
    boundsMin = Vec2f(1000000.0f, 1000000.0f);
    boundsMax = Vec2f(-1000000.0f, -1000000.0f);
    for (CPindleDrawingData* drawing : drawings) {
        // Each stroke is refreshed first, since its bounds may be stale. A stroke without points
        // yields the inverted start values, which change nothing in the minimum and maximum.
        drawing->UpdateBounds();
        boundsMin.x = std::min(boundsMin.x, drawing->boundsMin.x);
        boundsMin.y = std::min(boundsMin.y, drawing->boundsMin.y);
        boundsMax.x = std::max(boundsMax.x, drawing->boundsMax.x);
        boundsMax.y = std::max(boundsMax.y, drawing->boundsMax.y);
    }
}

CPindleDrawingData::Vec2f CPindleDrawingDataCollection::GetTopLeft() const
{
    Vec2f topLeft(1000000.0f, 100000.0f);
    for (const CPindleDrawingData* drawing : drawings) {
        // A stroke without points returns (100000000, 10000000), which loses to the smaller start
        // values here and so has no effect.
        const Vec2f corner = drawing->GetTopLeft();
        topLeft.x = std::min(topLeft.x, corner.x);
        topLeft.y = std::min(topLeft.y, corner.y);
    }
    return topLeft;
}

void CPindleDrawingDataCollection::Scale(const Vec2f& factors, const Vec2f& centre)
{
    for (CPindleDrawingData* drawing : drawings)
        drawing->Scale(factors, centre);
}

void CPindleDrawingDataCollection::Rotate(float angle, const Vec2f& pivot)
{
    for (CPindleDrawingData* drawing : drawings)
        drawing->Rotate(angle, pivot);
}

// Each stroke applies its own placement, bounds and erasable flag. One that is erased away stays
// in the list with no points, so the collection itself does not become empty.
void CPindleDrawingDataCollection::EraseAt(const Vec2f& point, float radius)
{
    for (CPindleDrawingData* drawing : drawings)
        drawing->EraseAt(point, radius);
}

bool CPindleDrawingDataCollection::AddDrawing(CPindleDrawingData* drawing)
{
    if (!drawing || drawing == this)
        return false;

    if (drawing->GetType() == 2) {
        // Copies of its strokes, each through the checks below; then the collection goes.
        CPindleDrawingDataCollection* other = static_cast<CPindleDrawingDataCollection*>(drawing);
        // A nested collection is flattened by the recursion, which deletes the copy itself and
        // returns true. A refused stroke is still ours and is deleted here. The given collection
        // goes even if none of its strokes was taken, so the caller must drop its pointer.
        for (const CPindleDrawingData* part : other->drawings) {
            CPindleDrawingData* copy = CloneDrawingData(part);
            if (copy && !AddDrawing(copy))
                delete copy;
        }
        delete other;
        return true;
    }

    if (drawing->Points.empty())
        return false;

    // Coordinates far outside the screen come from corrupted levels (or broken arithmetic);
    // a coordinate that is not a number fails every comparison, so it is tested apart.
    const float x = drawing->Points.front().x;
    // Every coordinate is tested for being finite, but the range tests look at the first x alone:
    // 3000 is logged and taken, 20000 is logged and refused.
    const bool finite = AllFinite(drawing->Points) && AllFinite(drawing->UncompressedPoints);
    vosk::CLog* log = vosk::CLog::GetSingleton();
    if (!finite || x < -1024.0f || x > 2048.0f)
        log->Error() << "Level structure corrupted contains #ind elements" << std::endl;
    if (!finite || x < -10000.0f || x > 11024.0f) {
        log->Error() << "Skipping this drawing for safty" << std::endl;
        return false;
    }
    drawings.push_back(drawing);
    return true;
}

void CPindleDrawingDataCollection::ApplyMoveBy()
{
    if (MoveBy.x == 0 && MoveBy.y == 0)
        return;
    const Vec2f delta(static_cast<float>(MoveBy.x), static_cast<float>(MoveBy.y));
    for (CPindleDrawingData* drawing : drawings) {
        // A stroke without points keeps its centre and its inverted bounds.
        if (!drawing->Points.empty())
            drawing->Translate(delta);
    }
    MoveBy = Vec2i(0, 0);
}

// Helpers ----------------------------------------------------------------------------------

CPindleDrawingData* CloneDrawingData(const CPindleDrawingData* drawing)
{
    if (!drawing)
        return nullptr;
    // The type number decides the cast and must match the real class. A collection copied as a
    // plain stroke would lose its list.
    switch (drawing->GetType()) {
    case 2:
        return new CPindleDrawingDataCollection(*static_cast<const CPindleDrawingDataCollection*>(drawing));
    case 1:
        return new CPindleDrawingData(*drawing);
    default:
        return nullptr;
    }
}

void RemoveErasableDrawings(CPindleDrawingDataCollection* collection)
{
    if (!collection)
        return;
    // Survivors go into a new list that is swapped in at the end, so no deleted pointer remains in
    // the collection.
    std::vector<CPindleDrawingData*> kept;
    for (CPindleDrawingData* drawing : collection->drawings) {
        if (drawing->erasable)
            delete drawing;
        else
            kept.push_back(drawing);
    }
    collection->drawings.swap(kept);
}

void ReverseDrawingPoints(CPindleDrawingData* drawing)
{
    if (!drawing)
        return;
    std::reverse(drawing->Points.begin(), drawing->Points.end());
    // The stamps are turned round too, so that both lists still run the same way.
    std::reverse(drawing->UncompressedPoints.begin(), drawing->UncompressedPoints.end());
}

void JitterDrawingData(CPindleDrawingData* drawing, float amount)
{
    if (!drawing)
        return;
    if (drawing->GetType() == 2) {
        for (CPindleDrawingData* part : static_cast<CPindleDrawingDataCollection*>(drawing)->drawings)
            JitterDrawingData(part, amount);
        return;
    }
    for (Vec2f& p : drawing->Points) {
        // Separate statements fix the order of the random calls, which the order of constructor
        // arguments would leave open.
        const float dx = vosk::RandomFloatInRange(-amount, amount);
        const float dy = vosk::RandomFloatInRange(-amount, amount);
        p += Vec2f(dx, dy);
    }
    // Stamps drift together so that the stroke stays continuous.
    Vec2f drift;
    // With amount 2 the drift changes by at most 0.2 per axis from one stamp to the next and stays
    // within -2 to 2.
    for (Vec2f& p : drawing->UncompressedPoints) {
        drift.x = vosk::math::Clamp(drift.x + vosk::RandomFloatInRange(-0.1f * amount, 0.1f * amount), -amount, amount);
        drift.y = vosk::math::Clamp(drift.y + vosk::RandomFloatInRange(-0.1f * amount, 0.1f * amount), -amount, amount);
        p += drift;
    }
}

void EraseAlongPath(CPindleDrawingData* drawing, std::vector<Vec2f> path, float radius, float step)
{
    if (!drawing)
        return;
    // A path far longer than its step would erase at more points than any screen holds.
    const float kMostErasesPerSegment = 100000.0f;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Vec2f a = path[i - 1];
        const Vec2f d = path[i] - a;
        const float length = d.Length();
        // Written with negations so that a length that is not a number also lands here. Past this
        // test length >= step > 0 holds, so the division below cannot be by zero.
        if (!(length >= step) || !(step > 0.0f)) {
            drawing->EraseAt(a, radius);
            continue;
        }
        // Every step along the segment, as long as some of it remains.
        const float steps = std::min(std::ceil(length / step), kMostErasesPerSegment);
        // For length 10 and step 4 this is 4 pixels along the segment, with ceil(2.5) = 3 erases
        // at 4, 8 and 12.
        const Vec2f advance = d * (step / length);
        // The limit was applied while the value was still a float, so it fits an int here.
        const int count = static_cast<int>(steps);
        for (int k = 1; k <= count; ++k)
            drawing->EraseAt(a + advance * static_cast<float>(k), radius);
    }
}

// The caller owns the returned stroke.
CPindleDrawingData* CreateEraserDot(const vosk::math::CVector2<int>& point)
{
    CPindleDrawingData* dot = new CPindleDrawingData;
    dot->Points.push_back(Vec2f(static_cast<float>(point.x), static_cast<float>(point.y)));
    dot->brushFile = "data/gfx/eraser_brush.xml";
    ReadBrushFile(dot->brush, dot->brushFile);
    dot->color = vosk::CColor<unsigned char>(0, 0, 0, 0);
    dot->UpdateBounds();
    return dot;
}

}  // namespace pindle
