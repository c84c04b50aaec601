/*
 * Converts stroke geometry between pixels and physics units and fills the value record that
 * describes a stroke. The record keeps its outline and size unturned and relative to the position;
 * the angle is applied only when world points or corners are asked for. The position has to be set
 * before the pixel offsets, because the bounds are taken from position plus offset at that moment
 * and a later move does not refresh them.
 */
#include "pindle_full/cstrokeshape.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/strokemath.h"

namespace pindle {

using Vec2f = vosk::math::CVector2<float>;

namespace {

const Vec2f kScale(32.0f, 32.0f);
const Vec2f kOrigin(512.0f, 584.0f);

// p turned by the turn: x' = c x - s y, y' = c y + s x.
Vec2f Turned(const Vec2f& p, const vosk::math::CTurn<float>& turn)
{
    Vec2f q = p;
    q.Rotate(turn);
    return q;
}

}  // namespace

Vec2f StrokeToPhysics(const Vec2f& pixels)
{
    return Vec2f((pixels.x - kOrigin.x) / kScale.x, (pixels.y - kOrigin.y) / kScale.y);
}

Vec2f StrokeToPixels(const Vec2f& physics)
{
    // The terms are truncated toward zero separately and added in long long, so a scaled value
    // clamped to the int limit cannot overflow. Physics x = -0.05 gives -1.6, cut to -1, so pixel
    // 511; truncating the sum 510.4 would give 510.
    const long long x = static_cast<long long>(TruncToInt(kScale.x * physics.x)) + TruncToInt(kOrigin.x);
    const long long y = static_cast<long long>(TruncToInt(kScale.y * physics.y)) + TruncToInt(kOrigin.y);
    return Vec2f(static_cast<float>(x), static_cast<float>(y));
}

// The bounds start inside out, maximum below minimum, so the first point within +/-10000 replaces
// both.
CStrokeShape::CStrokeShape()
    : kind(STROKE_BOX), position(0, 0), angle(0), size(0, 0), score(0), weight(0.91f), boundsMax(-10000, -10000),
      boundsMin(10000, 10000)
{
}

CStrokeShape CStrokeShape::MakeBox(float cx, float cy, float angle, float w, float h)
{
    CStrokeShape box;
    box.position = StrokeToPhysics(Vec2f(std::trunc(cx), std::trunc(cy)));
    box.angle = angle;
    box.size = Vec2f(std::trunc(w) / kScale.x, std::trunc(h) / kScale.y);
    // Taken from the unturned size, whatever the angle: cx 528.9 and w 64.7 become position 0.5
    // and width 2, so x runs from -0.5 to 1.5.
    box.boundsMax = box.position + box.size * 0.5f;
    box.boundsMin = box.position - box.size * 0.5f;
    box.kind = STROKE_BOX;
    box.score = 0;
    box.weight = 1.0f;
    return box;
}

void CStrokeShape::SetPositionFromPixels(const Vec2f& p)
{
    position = StrokeToPhysics(p);
}

void CStrokeShape::SetPixelOffsets(const std::vector<Vec2f>& offsets)
{
    points.clear();
    points.reserve(offsets.size());
    for (const Vec2f& offset : offsets) {
        const Vec2f point(offset.x / kScale.x, offset.y / kScale.y);
        points.push_back(point);
        const Vec2f world = position + point;
        // The bounds only ever widen: a second call replaces the points but keeps the reach of the
        // earlier ones.
        boundsMax.x = std::max(boundsMax.x, world.x);
        boundsMax.y = std::max(boundsMax.y, world.y);
        boundsMin.x = std::min(boundsMin.x, world.x);
        boundsMin.y = std::min(boundsMin.y, world.y);
    }
}

std::vector<Vec2f> CStrokeShape::GetWorldPoints() const
{
    std::vector<Vec2f> world;
    world.reserve(points.size());
    const vosk::math::CTurn<float> turn(angle);
    for (const Vec2f& p : points)
        world.push_back(Turned(p, turn) + position);
    return world;
}

std::vector<Vec2f> CStrokeShape::GetBoxCorners() const
{
    const float hw = size.x / 2;
    const float hh = size.y / 2;
    const vosk::math::CTurn<float> turn(angle);
    return {Turned(Vec2f(-hw, -hh), turn) + position, Turned(Vec2f(hw, -hh), turn) + position,
            Turned(Vec2f(hw, hh), turn) + position, Turned(Vec2f(-hw, hh), turn) + position};
}

}  // namespace pindle
