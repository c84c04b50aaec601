/*
 * Turns a progress value into one change on a sprite: each Update passes t through the filter,
 * works out a value from its stored ends and writes it with the sprite's setters. The visibility
 * setter has no ends to blend and compares t with a threshold instead. Update changes no member,
 * so steps may repeat or run backwards; the resizers, though, take the centre from the sprite as
 * it stands at that call. Filters are borrowed and not deleted here.
 */
#include "pindle_full/csimpleanimations.h"

#include "pindle_full/cnumericfilter.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {
namespace animations {

using vosk::math::TruncateToInt;

namespace {

// Without a filter t passes through as it is and clamp has no effect, so the caller must keep t in
// range; CSimpleUpdatable::Advance does.
float Filtered(INumericFilter* filter, float t, bool clamp) { return filter ? filter->GetValue(t, clamp) : t; }

// Blend(10, 30, 0.25) is 7.5 + 7.5 = 15; at t = 1 the first term drops out, so the end value is
// met exactly.
float Blend(float from, float to, float t) { return (1.0f - t) * from + t * to; }

Vec2f Blend(const Vec2f& from, const Vec2f& to, float t) { return Vec2f(Blend(from.x, to.x, t), Blend(from.y, to.y, t)); }

// The offset of the sprite's centre from its top left: the rotation centre when it has one,
// else half its size.
Vec2f CentreOffset(const vosk::CSprite& sprite)
{
    if (const vosk::CSprite::CRotationInfo* r = sprite.GetRotationInfo())
        return Vec2f(r->centerX, r->centerY);
    const vosk::CRect<int> rect = sprite.GetRect();
    return Vec2f(float(rect.w) * 0.5f, float(rect.h) * 0.5f);
}

Vec2f TopLeft(const vosk::CSprite& sprite) { return Vec2f(float(sprite.GetX()), float(sprite.GetY())); }

}  // namespace

CRotator::CRotator(float from, float to, INumericFilter* filter) : from(from), to(to), filter(filter) {}

void CRotator::Update(float t, vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    t = Filtered(filter, t, true);
    sprite->SetRotation(Blend(from, to, t));
}

CVisibilitySetter::CVisibilitySetter(bool visible, INumericFilter* filter) : visible(visible), filter(filter) {}

void CVisibilitySetter::Update(float t, vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    t = Filtered(filter, t, true);
    // Exactly 0.9 does nothing yet. Each later step sets the same state again, and a curve falling
    // back below the threshold does not undo it.
    if (t > 0.9f)
        sprite->SetVisible(visible);
}

CMover::CMover(const Vec2f& from, const Vec2f& to, INumericFilter* filter, bool centreBySize)
    : from(from), to(to), filter(filter), centreBySize(centreBySize)
{
}

void CMover::Update(float t, vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    t = Filtered(filter, t, true);
    const Vec2f p = Blend(from, to, t);
    if (!centreBySize) {
        sprite->MoveCenterTo(TruncateToInt(p.x), TruncateToInt(p.y));
        return;
    }
    // For an image 100 wide at scale 0.5 and p.x = 200, the left edge goes to 200 - 25 = 175.
    const vosk::CRect<int> image = sprite->GetImageRect();
    const float halfW = float(image.w) * sprite->GetScaleX() * 0.5f;
    const float halfH = float(image.h) * sprite->GetScaleY() * 0.5f;
    sprite->MoveTo(TruncateToInt(p.x - halfW), TruncateToInt(p.y - halfH));
}

CResizer::CResizer(const Vec2f& from, const Vec2f& to, INumericFilter* filter) : from(from), to(to), filter(filter) {}

void CResizer::Update(float t, vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    t = Filtered(filter, t, false);
    // The sprite keeps its present size at t = 0; from is not applied.
    if (t == 0.0f)
        return;
    const Vec2f size = from + (to - from) * t;
    // Read before Resize, because the offset may come from the size about to change.
    const Vec2f centre = TopLeft(*sprite) + CentreOffset(*sprite);
    sprite->Resize(TruncateToInt(size.x), TruncateToInt(size.y));
    sprite->MoveCenterTo(TruncateToInt(centre.x), TruncateToInt(centre.y));
}

CAlphaSetter::CAlphaSetter(int from, int to, INumericFilter* filter) : from(from), to(to), filter(filter) {}

void CAlphaSetter::Update(float t, vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    t = Filtered(filter, t, true);
    const int alpha = TruncateToInt(Blend(float(from), float(to), t));
    // Limited before the cast, as 256 would otherwise wrap round to 0.
    sprite->SetAlpha(static_cast<unsigned char>(vosk::math::Clamp(alpha, 0, 255)));
}

CResizerWithScale::CResizerWithScale(const Vec2f& from, const Vec2f& to, INumericFilter* filter)
    : from(from), to(to), filter(filter)
{
}

void CResizerWithScale::Update(float t, vosk::CSprite* sprite)
{
    if (!sprite)
        return;
    t = Filtered(filter, t, false);
    if (t == 0.0f)
        return;
    const Vec2f size = from + (to - from) * t;
    const Vec2f offset = CentreOffset(*sprite);
    // Left 100, offset 40 and scale 0.5 give a centre of 120; a new width of 60 then puts the left
    // edge at 90.
    const Vec2f centre =
        TopLeft(*sprite) + Vec2f(offset.x * sprite->GetScaleX(), offset.y * sprite->GetScaleY());
    sprite->Resize(TruncateToInt(size.x), TruncateToInt(size.y));
    sprite->MoveTo(TruncateToInt(centre.x - size.x * 0.5f), TruncateToInt(centre.y - size.y * 0.5f));
}

}  // namespace animations
}  // namespace pindle
