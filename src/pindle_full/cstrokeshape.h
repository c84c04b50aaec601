#pragma once
// pindle::CStrokeShape: what the stroke analysis makes of a finished stroke, a plain value
// record: the kind of body, its position, angle and size in physics units, the fit score and
// weight of a candidate, the outline relative to the position, and the bounds of every
// position + outline point seen.
//
// Pixels and physics units are related by the game camera's fixed mapping,
// pixel = 32 x physics + (512, 584) per axis (StrokeToPhysics, StrokeToPixels).

#include <vector>

#include "vosk/utils/math/vector2.h"

namespace pindle {

// Stroke kinds. The analysis gives 0 to 3; the mouse controller adds "nothing" and "rope".
enum EStrokeKind
{
    STROKE_NOTHING = -1,
    STROKE_BOX = 0,
    STROKE_CIRCLE = 1,
    STROKE_POLYGON = 2,
    STROKE_LINE = 3,
    STROKE_ROPE = 4
};

// A pixel position to physics: (p - origin) / scale, in float, not rounded.
vosk::math::CVector2<float> StrokeToPhysics(const vosk::math::CVector2<float>& pixels);
// A physics point to pixels: (int)(scale x) + (int)origin per axis, each term truncated.
// Values beyond the int range are clamped, NaN gives the origin.
vosk::math::CVector2<float> StrokeToPixels(const vosk::math::CVector2<float>& physics);

class CStrokeShape
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    // The empty shape: kind 0, everything 0, weight 0.91, no points, bounds at their start.
    CStrokeShape();

    // A box candidate from pixel values, each of cx, cy, w and h truncated to a whole number
    // first: position (cx, cy) to physics, size (w, h) / scale, bounds position -/+ size / 2,
    // kind 0, weight 1.0, no points.
    static CStrokeShape MakeBox(float cx, float cy, float angle, float w, float h);

    // position = p to physics.
    void SetPositionFromPixels(const Vec2f& p);
    // The points become offsets / scale; the bounds widen to take position + each point.
    void SetPixelOffsets(const std::vector<Vec2f>& offsets);
    // The points turned by the angle about (0, 0), then moved by the position.
    std::vector<Vec2f> GetWorldPoints() const;
    // Corners (-w/2, -h/2), (w/2, -h/2), (w/2, h/2), (-w/2, h/2) of the size, turned and moved.
    std::vector<Vec2f> GetBoxCorners() const;

    int kind;
    Vec2f position;
    float angle;
    Vec2f size;  // box width and height; a circle's diameter in both
    float score;
    float weight;
    std::vector<Vec2f> points;  // outline relative to the position
    Vec2f boundsMax;
    Vec2f boundsMin;
};

}  // namespace pindle
