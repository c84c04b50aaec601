/*
 * Places tooltips and preview cards by moving between world and screen points through the game
 * camera. The tooltip functions map a world point to the screen, shift it there in pixels and map
 * the result back. Cards are placed wholly in world units by comparing the areas they would cover.
 * The hashed draws keep no state, so equal inputs give equal places.
 */
#include "pindle_full/screenpoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pindle_full/ccamera.h"
#include "pindle_full/logicalscreen.h"
#include "vosk/gfx/camera.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

using vosk::math::TruncateToInt;

namespace {

const float kScreenWidth = float(kLogicalScreenWidth);
const float kScreenHeight = float(kLogicalScreenHeight);
const float kCentreX = 512.0f;
const float kCentreY = 384.0f;

Vec2f CameraScreenToWorld(const Vec2i& screen)
{
    if (const CCamera* camera = CCamera::GetExisting())
        return camera->ScreenToWorld(screen);
    return Vec2f(float(screen.x), float(screen.y));
}

// Fractions are cut toward zero before the camera sees the point, so results step by whole screen
// pixels.
Vec2f ScreenPointToWorld(float x, float y) { return CameraScreenToWorld(Vec2i(TruncateToInt(x), TruncateToInt(y))); }

}  // namespace

Vec2f WorldToScreen(const Vec2f& point)
{
    CCamera* camera = CCamera::GetExisting();
    if (!camera)
        return point;
    const vosk::CTransformedRect r =
        camera->GetTransformer()->TransformRect(vosk::CRect<float>(point.x, point.y, 1.0f, 1.0f), 0.0f);
    return Vec2f(r.x, r.y);
}

Vec2f GetOffScreenPoint(const Vec2f& point, float d)
{
    const int h = HashPoint(point);
    const Vec2f s = WorldToScreen(point);
    const float sx = s.x < kCentreX ? -1.0f : 1.0f;
    const float sy = s.y < kCentreY ? -1.0f : 1.0f;
    float x = 0.0f, y = 0.0f;
    if (HashedRandomFloat(-1.0f, 1.0f, h, 35) < 0.0f) {
        // For d = 50, a point on the left half lands near x = -(0 + 50 + 512) + 512 = -50, and one
        // on the right half near 1074.
        x = (HashedRandomFloat(0.0f, d, h, 75) + d + kCentreX) * sx + kCentreX;
        y = HashedRandomFloat(-3.0f * d, 3.0f * d, h, 342) + s.y;
    } else {
        x = HashedRandomFloat(-3.0f * d, 3.0f * d, h, 641) + s.x;
        y = (HashedRandomFloat(0.0f, d, h, 3145) + d + kCentreY) * sy + kCentreY;
    }
    return ScreenPointToWorld(x, y);
}

Vec2f GetOnScreenPoint(const Vec2f& point, float d)
{
    const Vec2f s = WorldToScreen(point);
    float x = s.x;
    float y = s.y - d;
    if (x < d)
        x += d;
    if (x > kScreenWidth - d)
        x -= d;
    // A point at y = 20 with d = 50 first goes to -30, then up by 115 to 85, so the tooltip ends
    // below the point instead of above it.
    if (y < d)
        y += 2.3f * d;
    if (y > kScreenHeight - d)
        y -= 2.3f * d;
    return ScreenPointToWorld(x, y);
}

SWorldRect VisibleWorldRect()
{
    const Vec2f a = ScreenPointToWorld(0.0f, 0.0f), b = ScreenPointToWorld(kScreenWidth, kScreenHeight);
    // The camera may swap the order of the two corners, so min and fabs keep the corner top-left
    // and the size from going negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

namespace {

float OverlapArea(const SWorldRect& a, const SWorldRect& b)
{
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    // Both sides must be positive: for rectangles apart on both axes, two negative lengths would
    // multiply to a false area.
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

}  // namespace

Vec2f ChooseCardPlace(const Vec2f& box, const Vec2f& boxSize, const Vec2f& cardSize, float gap,
                      const std::vector<SWorldRect>& keepClear, const SWorldRect& view)
{
    // Distances between centres: a box 100 wide, a card 200 wide and a gap of 10 give dx = 160.
    const float dx = (boxSize.x + cardSize.x) * 0.5f + gap, dy = (boxSize.y + cardSize.y) * 0.5f + gap;
    const Vec2f places[8] = {Vec2f(0.0f, -dy), Vec2f(dx, 0.0f),   Vec2f(-dx, 0.0f), Vec2f(0.0f, dy),
                             Vec2f(dx, -dy),   Vec2f(-dx, -dy),   Vec2f(dx, dy),    Vec2f(-dx, dy)};
    Vec2f best = box + places[0];
    float bestCost = -1.0f;
    for (const Vec2f& offset : places) {
        const Vec2f centre = box + offset;
        const SWorldRect card{centre.x - cardSize.x * 0.5f, centre.y - cardSize.y * 0.5f, cardSize.x, cardSize.y};
        // A 100 x 50 card with a strip 20 wide outside the view costs 2 * (5000 - 4000) = 2000.
        float cost = 2.0f * (card.w * card.h - OverlapArea(card, view));
        for (const SWorldRect& clear : keepClear)
            cost += OverlapArea(card, clear);
        if (cost <= 0.0f)
            return centre;
        // A negative bestCost means no place has been noted yet. The strict comparison lets the
        // earlier place win a tie, so the order of the list is a preference.
        if (bestCost < 0.0f || cost < bestCost) {
            bestCost = cost;
            best = centre;
        }
    }
    return best;
}

bool IsPointInRect(const Vec2f& point, int x, int y, int w, int h)
{
    // In double: x + w may lie beyond int, and the float point is held exactly.
    const double px = point.x, py = point.y;
    return double(x) <= px && px < double(x) + double(w) && double(y) <= py && py < double(y) + double(h);
}

// For a = 1, b = 6, base = 100, variant = 35: q is -5, 100 ^ 35 is 71, hashed is 76, 76 % 105 is
// 76, 76 % 6 is 4, and the answer is 5. A negative hashed value leaves a negative remainder, so
// the answer can then lie below a.
int HashedRandomInt(int a, int b, int base, int variant)
{
    // Replacing 0 by 65 also keeps the divisor 3 * s from being zero.
    const std::int64_t s = variant != 0 ? variant : 65;
    const std::int64_t q = std::int64_t(std::trunc(double(s) / -7.0));
    const std::int64_t hashed = std::int64_t(base ^ int(s)) - q;
    // Needs 64 bits: the range 0 to 2147483647 used by HashedRandomFloat has a width one past the
    // largest int.
    const std::int64_t width = std::int64_t(b) - std::int64_t(a) + 1;
    std::int64_t r = hashed % (3 * s);
    if (width != 0)
        r %= width;
    else
        r = 0;
    return int(std::clamp<std::int64_t>(std::int64_t(a) + r, INT32_MIN, INT32_MAX));
}

float HashedRandomFloat(float a, float b, int base, int variant)
{
    // The draw stays below three times the variant in size, so the result hugs a: variant 75 gives
    // at most 224, about a ten-millionth of the range.
    const int n = HashedRandomInt(0, 2147483647, base, variant != 0 ? variant : 65);
    return a + (float(n) / 2147483647.0f) * (b - a);
}

int HashPoint(const Vec2f& point)
{
    std::uint32_t x = 0, y = 0;
    // Copying the bytes reads the float's bits without breaking the aliasing rules. Equal
    // coordinates cancel out, so (5, 5) hashes to 0.
    std::memcpy(&x, &point.x, sizeof x);
    std::memcpy(&y, &point.y, sizeof y);
    const std::uint32_t mixed = y ^ x;
    int result = 0;
    std::memcpy(&result, &mixed, sizeof result);
    return result;
}

}  // namespace pindle
