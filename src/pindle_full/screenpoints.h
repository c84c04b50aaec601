#pragma once
// Screen placement for sprites that fly in and out (tooltips), and the deterministic draws
// it is built on.
//
// Points are world points of the game camera (pindle::CCamera): the 1024 x 768 screen seen
// through the camera's pan, zoom and turn; without a game camera the screen is the world.
// GetOffScreenPoint and GetOnScreenPoint answer where a tooltip for a sprite at a point flies
// in from and comes to rest, each a function of the point alone: the hashed draws give the
// same answer for the same point every time. Their spread is tiny (a few millionths of the
// range), so the off-screen point always lies D beyond the nearer side edge, 3D above the
// point's height, and the top/bottom branch is never taken.
// Pure functions apart from reading the camera. Main thread only.

#include <cstdint>
#include <vector>

#include "vosk/utils/math/vector2.h"

namespace pindle {

// The screen point of a world point: the point as a 1 x 1 rectangle through the camera's
// transformer, the corner of the result.
vosk::math::CVector2<float> WorldToScreen(const vosk::math::CVector2<float>& point);

// A world point d pixels beyond the left or right screen edge (the side where the point is)
// and 3d pixels higher than the point.
vosk::math::CVector2<float> GetOffScreenPoint(const vosk::math::CVector2<float>& point, float distance);

// A world point d pixels above the point, pushed back inside near the screen edges: x moved
// by d when within d of the left or right edge, y moved by 2.3 d when within d of the top or
// bottom.
vosk::math::CVector2<float> GetOnScreenPoint(const vosk::math::CVector2<float>& point, float margin);

// A rectangle of world points: its top-left corner and its size.
struct SWorldRect
{
    float x, y, w, h;
};

// The part of the world the screen shows.
SWorldRect VisibleWorldRect();

// Where a card (a box's preview) of cardSize comes to rest beside a box of boxSize centred on
// box, gap pixels clear of it: its centre. The places tried, in order: above, right, left,
// below, then the four corners. The first one that lies whole inside view and covers none of
// keepClear wins; when every one covers something, the one that covers the least area (the
// area outside view counted twice).
vosk::math::CVector2<float> ChooseCardPlace(const vosk::math::CVector2<float>& box,
                                            const vosk::math::CVector2<float>& boxSize,
                                            const vosk::math::CVector2<float>& cardSize, float gap,
                                            const std::vector<SWorldRect>& keepClear, const SWorldRect& view);

// x <= p.x < x + w and y <= p.y < y + h (never true for a point that is not a number).
bool IsPointInRect(const vosk::math::CVector2<float>& point, int x, int y, int w, int h);

// a + (((base ^ s) - q) rem 3s) rem (b - a + 1), with s the variant (65 for 0), q = s / -7
// truncated toward zero, and remainders that take the dividend's sign; in 64-bit arithmetic,
// the result held inside int. An empty range (b = a - 1) gives a.
int HashedRandomInt(int a, int b, int base, int variant);
// a + (n / 2147483647) * (b - a) with n = HashedRandomInt(0, 2147483647, base, variant),
// single precision.
float HashedRandomFloat(float a, float b, int base, int variant);
// The bit patterns of the two coordinates, y XOR x.
int HashPoint(const vosk::math::CVector2<float>& point);

}  // namespace pindle
