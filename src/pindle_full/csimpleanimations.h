#pragma once
// One-sprite animations: pindle::ISimpleAnimation and its six kinds in pindle::animations.
// An animation is told a progress t (0 at the start, 1 at the end) and a sprite, and sets
// one property of the sprite for that progress: the centre (CMover), the size keeping the
// centre (CResizer, CResizerWithScale), the rotation (CRotator), the alpha (CAlphaSetter) or,
// near the end, the visibility (CVisibilitySetter). Each blends from -> to as
// (1 - t) * from + t * to, single precision, after passing t through its easing filter when
// it has one (not owned: a shared filter or one its caller keeps alive). Movers, rotators,
// alpha and visibility setters clamp the filtered t to [0, 1]; resizers do not, so an
// overshooting curve overshoots the size.
//
// A null sprite is left alone; bad numbers (not a number, beyond int) are the sprite's to
// refuse, and every conversion to whole pixels saturates. The runner that drives an
// animation over time is pindle::CSimpleUpdatable. Main thread only.

#include "vosk/utils/math/vector2.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class INumericFilter;

class ISimpleAnimation
{
public:
    virtual ~ISimpleAnimation() = default;
    virtual void Update(float t, vosk::CSprite* sprite) = 0;
};

namespace animations {

typedef vosk::math::CVector2<float> Vec2f;

// Turns the sprite about its rotation centre, radians.
class CRotator : public ISimpleAnimation
{
public:
    CRotator(float from, float to, INumericFilter* filter);
    void Update(float t, vosk::CSprite* sprite) override;

private:
    float from, to;
    INumericFilter* filter;
};

// Once the filtered progress passes 0.9, shows or hides the sprite; before that nothing.
class CVisibilitySetter : public ISimpleAnimation
{
public:
    CVisibilitySetter(bool visible, INumericFilter* filter);
    void Update(float t, vosk::CSprite* sprite) override;

private:
    bool visible;
    INumericFilter* filter;
};

// Moves the sprite's centre (its rotation centre when it has one) onto the blended point;
// with centreBySize, puts the top left at the point less half the image size times the
// sprite's scale instead.
class CMover : public ISimpleAnimation
{
public:
    CMover(const Vec2f& from, const Vec2f& to, INumericFilter* filter, bool centreBySize);
    void Update(float t, vosk::CSprite* sprite) override;

private:
    Vec2f from, to;
    INumericFilter* filter;
    bool centreBySize;
};

// Resizes the sprite to the blended size and keeps its centre where it was; at t = 0 (after
// the filter) it does nothing.
class CResizer : public ISimpleAnimation
{
public:
    CResizer(const Vec2f& from, const Vec2f& to, INumericFilter* filter);
    void Update(float t, vosk::CSprite* sprite) override;

private:
    Vec2f from, to;
    INumericFilter* filter;
};

// Sets the blended alpha, truncated and limited to [0, 255].
class CAlphaSetter : public ISimpleAnimation
{
public:
    CAlphaSetter(int from, int to, INumericFilter* filter);
    void Update(float t, vosk::CSprite* sprite) override;

private:
    int from, to;
    INumericFilter* filter;
};

// As CResizer for a scaled sprite: the centre is found with the half size times the
// sprite's scale, and after the resize the top left goes to that centre less half the new
// size.
class CResizerWithScale : public ISimpleAnimation
{
public:
    CResizerWithScale(const Vec2f& from, const Vec2f& to, INumericFilter* filter);
    void Update(float t, vosk::CSprite* sprite) override;

private:
    Vec2f from, to;
    INumericFilter* filter;
};

}  // namespace animations
}  // namespace pindle
