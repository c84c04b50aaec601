/*
 * Paints smooth-edged shapes onto a float canvas and turns the result into bytes. The shape makers
 * return closures with a bounding box, and the combinators wrap those closures in new ones, so no
 * distance is computed until a picture is painted. Outline and Shadow rework the distance and go
 * through Fill, which turns it into coverage and hands pixels to Blend. Blend, Erase and Place
 * keep the shared pixel array premultiplied, and ToRgba divides the alpha out at the end. Later
 * paint covers earlier paint, so pictures are built from back to front.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Turns a distance into a one-pixel ramp centred on the edge: 0.5 or more outside gives 0, on the
// edge 0.5, 0.2 inside 0.7, and 0.5 or more inside 1.
float Coverage(float d) { return Clamp01(0.5f - d); }

SBox Join(const SBox& a, const SBox& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Boxes that lie apart give an inverted box, with x1 below x0 or y1 below y0; the painting loops
// then find few or no pixels to visit.
SBox Meet(const SBox& a, const SBox& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

SBox Widen(const SBox& b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // A segment of zero length counts as its first point, which avoids dividing by zero.
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    t = Clamp01(t);
    const float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Each step can be undone (the multipliers are odd), so different inputs always give different
// outputs.
uint32_t Mix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease.
float Smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

SColor Rgb(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

SColor WithAlpha(SColor c, float a)
{
    c.a = a;
    return c;
}

// Blends straight colours, alpha included. t is not clamped, so values outside 0..1 run past the
// two ends.
SColor Mix(SColor a, SColor b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// White and black take the colour's own alpha, so the mix leaves the transparency unchanged.
SColor Lighter(SColor c, float t) { return Mix(c, SColor{1, 1, 1, c.a}, t); }
SColor Darker(SColor c, float t) { return Mix(c, SColor{0, 0, 0, c.a}, t); }

SShape Circle(float cx, float cy, float r)
{
    return {[=](float x, float y) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r; },
            {cx - r, cy - r, cx + r, cy + r},
            true};
}

// The result is left not exact, so Fill measures it at every pixel instead of trusting a whole
// block to one value.
SShape Ellipse(float cx, float cy, float rx, float ry)
{
    // The distance along the gradient of the implicit function: close enough near the edge.
    return {[=](float x, float y) {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                const float f = std::sqrt(u * u + v * v);
                // At the centre the gradient has no direction and the division below would fail;
                // the depth there is the shorter radius.
                if (f < 1e-6f)
                    return -std::min(rx, ry);
                const float gx = u / (rx * f), gy = v / (ry * f);
                // With radii 10 and 5, a point 11 to the right of the centre has f = 1.1 and a
                // gradient of 0.1, so the distance is 0.1 / 0.1 = 1 pixel.
                return (f - 1.0f) / std::sqrt(gx * gx + gy * gy);
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

SShape RoundRect(float x, float y, float w, float h, float radius)
{
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    // Half sizes of the inner box that the radius is rolled around. A radius up to half the
    // shorter side keeps both from going negative.
    const float hx = w * 0.5f - radius, hy = h * 0.5f - radius;
    return {[=](float px, float py) {
                const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
                const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                // The first term measures outside the inner box, the second inside it. For a 196 x
                // 8 bar of radius 4 the half sizes are 94 and 0, so the centre gives 0 + 0 - 4 =
                // -4, its depth below the long edges.
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
            },
            {x, y, x + w, y + h},
            true};
}

SShape Polygon(const std::vector<float>& xy)
{
    // An inverted box is the neutral start for Join: the first corner replaces it. With no corners
    // it stays inverted and Fill returns at once.
    SBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        box = Join(box, {xy[i], xy[i + 1], xy[i], xy[i + 1]});
    // The corners are copied into the closure, so the shape may outlive the caller's list.
    return {[xy](float px, float py) {
                const size_t n = xy.size() / 2;
                float best = 1e9f;
                bool inside = false;
                // Starting j at the last corner closes the outline. With no corners n - 1 wraps
                // round, but the loop never runs.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
                    best = std::min(best, SegmentDistance(px, py, ax, ay, bx, by));
                    // Even-odd test: each edge crossed to the right of the point flips the state,
                    // so doubly enclosed areas count as outside. Comparing with > on both ends
                    // counts a corner at the point's height once, and also ensures ay and by
                    // differ before the division.
                    if ((by > py) != (ay > py) && px < (ax - bx) * (py - by) / (ay - by) + bx)
                        inside = !inside;
                }
                return inside ? -best : best;
            },
            box,
            true};
}

SShape Capsule(float ax, float ay, float bx, float by, float r)
{
    return {[=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - r; },
            {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r},
            true};
}

SShape Polyline(const std::vector<float>& xy, float r)
{
    SBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        box = Join(box, {xy[i], xy[i + 1], xy[i], xy[i + 1]});
    return {[xy, r](float x, float y) {
                float best = 1e9f;
                // Taking the nearest segment gives round joints and ends. Fewer than two points
                // leave the distance huge, so nothing is painted.
                for (size_t i = 2; i + 1 < xy.size(); i += 2)
                    best = std::min(best, SegmentDistance(x, y, xy[i - 2], xy[i - 1], xy[i], xy[i + 1]));
                return best - r;
            },
            Widen(box, r),
            true};
}

SShape Star(float cx, float cy, float outer, float inner, int points, float turn)
{
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back puts the first outer tip straight up when turn is 0, as y grows
        // downward. Five points give ten corners 36 degrees apart, outer and inner in turn.
        const float a = turn + float(i) * 3.14159265f / float(points) - 1.5707963f;
        const float r = (i % 2 == 0) ? outer : inner;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return Polygon(xy);
}

SShape Union(const SShape& a, const SShape& b)
{
    auto da = a.distance, db = b.distance;
    // The distance functions are copied, so the result does not depend on the operands staying
    // alive. In an overlap the minimum may understate the depth, which only makes Fill measure
    // more pixels.
    return {[da, db](float x, float y) { return std::min(da(x, y), db(x, y)); }, Join(a.box, b.box), a.exact && b.exact};
}

SShape Subtract(const SShape& a, const SShape& b)
{
    auto da = a.distance, db = b.distance;
    // Negating b swaps its inside and outside, so this is a meeting with everything but b. Cutting
    // away cannot enlarge a, hence a's box.
    return {[da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.box, a.exact && b.exact};
}

SShape Intersect(const SShape& a, const SShape& b)
{
    auto da = a.distance, db = b.distance;
    return {[da, db](float x, float y) { return std::max(da(x, y), db(x, y)); }, Meet(a.box, b.box), a.exact && b.exact};
}

SShape Grow(const SShape& s, float by)
{
    auto d = s.distance;
    // A negative amount shrinks the shape, but the box stays as it was: too large a box costs
    // time, too small a one would cut the shape.
    return {[d, by](float x, float y) { return d(x, y) - by; }, Widen(s.box, std::max(by, 0.0f)), s.exact};
}

SShape Turned(const SShape& s, float cx, float cy, float radians)
{
    auto d = s.distance;
    const float c = std::cos(radians), sn = std::sin(radians);
    // The box of the turned box's corners.
    SBox box{1e9f, 1e9f, -1e9f, -1e9f};
    const float xs[2] = {s.box.x0, s.box.x1}, ys[2] = {s.box.y0, s.box.y1};
    for (float x : xs)
        for (float y : ys) {
            const float tx = cx + (x - cx) * c - (y - cy) * sn, ty = cy + (x - cx) * sn + (y - cy) * c;
            box = Join(box, {tx, ty, tx, ty});
        }
    return {[d, cx, cy, c, sn](float x, float y) {
                // The query point is turned the opposite way to the corners above: asking the
                // unturned shape at the point turned back is the same as turning the shape.
                const float ux = cx + (x - cx) * c + (y - cy) * sn, uy = cy - (x - cx) * sn + (y - cy) * c;
                return d(ux, uy);
            },
            box,
            s.exact};
}

SShape Moved(const SShape& s, float dx, float dy)
{
    auto d = s.distance;
    return {[d, dx, dy](float x, float y) { return d(x - dx, y - dy); },
            {s.box.x0 + dx, s.box.y0 + dy, s.box.x1 + dx, s.box.y1 + dy},
            s.exact};
}

float Hash01(int a, int b, uint32_t seed)
{
    // Hashing b with the seed before mixing in a, with a different multiplier, keeps (a, b) and
    // (b, a) from sharing a value.
    const uint32_t h = Mix32(uint32_t(a) * 0x9e3779b1U ^ Mix32(uint32_t(b) * 0x85ebca77U ^ seed));
    // The 24 bits left fit a float exactly, so the result never rounds up to 1.
    return float(h >> 8) / 16777216.0f;
}

float Noise(float x, float y, uint32_t seed)
{
    // Floor rather than a plain cast keeps cells even below zero: -0.25 belongs to cell -1 at
    // 0.75, not to cell 0.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    const float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

float Fractal(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0, weight = 0, amp = 1, freq = 1;
    for (int i = 0; i < octaves; ++i) {
        // Every octave has its own seed; otherwise all of them would share lattice values, for
        // instance at the origin.
        sum += amp * Noise(x * freq, y * freq, seed + uint32_t(i) * 101U);
        weight += amp;
        amp *= 0.5f;
        freq *= 2.0f;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the range of a single noise.
    // At least one octave is needed, since zero would divide 0 by 0.
    return sum / weight;
}

CImage::CImage(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 0.0f) {}

void CImage::Blend(int x, int y, const SColor& c, float coverage)
{
    // Pixels off the canvas are dropped here, so callers may pass any position.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const float a = Clamp01(c.a * coverage);
    if (a <= 0)
        return;
    float* p = &pixels[(size_t(y) * width + x) * 4];
    const float keep = 1.0f - a;
    // The colour is scaled by its alpha because the canvas is premultiplied: opaque red at half
    // coverage on an empty pixel gives (0.5, 0, 0, 0.5).
    p[0] = c.r * a + p[0] * keep;
    p[1] = c.g * a + p[1] * keep;
    p[2] = c.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

void CImage::Fill(const SShape& s, const std::function<SColor(float, float)>& paint)
{
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel past
    // the shape.
    const int x0 = std::max(0, int(std::floor(s.box.x0)) - 1), y0 = std::max(0, int(std::floor(s.box.y0)) - 1);
    const int x1 = std::min(width - 1, int(std::ceil(s.box.x1)) + 1);
    const int y1 = std::min(height - 1, int(std::ceil(s.box.y1)) + 1);
    if (x1 < x0 || y1 < y0)
        return;
    // Blocks of kBlock x kBlock pixels. With an exact distance, one value at a block's middle
    // tells when every pixel centre of the block lies at least half a pixel outside (nothing
    // to paint) or inside (full coverage); only blocks across the edge are done pixel by
    // pixel. The margin covers the rounding of the distances; each pixel gets exactly what
    // the pixel-by-pixel fill gives it, in the same order.
    constexpr int kBlock = 8;
    constexpr float kMargin = 0.05f;
    enum EBlock : uint8_t { kEdge, kOutside, kInside };
    const int columns = (x1 - x0) / kBlock + 1;
    // Blocks start as edge blocks and stay so for shapes that are not exact, which sends all their
    // pixels through the distance.
    std::vector<uint8_t> band(size_t(columns), kEdge);
    for (int by = y0; by <= y1; by += kBlock) {
        const int bottom = std::min(by + kBlock - 1, y1);
        if (s.exact)
            for (int i = 0; i < columns; ++i) {
                const int bx = x0 + i * kBlock, right = std::min(bx + kBlock - 1, x1);
                const float hw = float(right - bx) * 0.5f, hh = float(bottom - by) * 0.5f;
                // The farthest pixel centre from the middle. A full block has half sizes of 3.5,
                // so the reach is about 4.95 + 0.05 = 5, and the block is settled when the
                // distance is at least 5.5 either way.
                const float reach = std::sqrt(hw * hw + hh * hh) + kMargin;
                const float d = s.distance(float(bx) + 0.5f + hw, float(by) + 0.5f + hh);
                band[size_t(i)] = d - reach >= 0.5f ? kOutside : (d + reach <= -0.5f ? kInside : kEdge);
            }
        for (int y = by; y <= bottom; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint8_t block = band[size_t((x - x0) / kBlock)];
                if (block == kOutside)
                    continue;
                const float px = x + 0.5f, py = y + 0.5f;
                const float cov = block == kInside ? 1.0f : Coverage(s.distance(px, py));
                if (cov > 0)
                    Blend(x, y, paint(px, py), cov);
            }
    }
}

void CImage::Fill(const SShape& s, const SColor& c)
{
    Fill(s, [c](float, float) { return c; });
}

void CImage::Outline(const SShape& s, const SColor& c, float w)
{
    auto d = s.distance;
    const float half = w * 0.5f;
    // The absolute distance turns the edge into a band, half of the width on each side; the
    // interior beyond the band stays untouched.
    Fill(SShape{[d, half](float x, float y) { return std::fabs(d(x, y)) - half; }, Widen(s.box, half + 1), s.exact}, c);
}

void CImage::Draw(const SShape& s, const SColor& fill, const SColor& ink, float w)
{
    // The fill goes first, since the inner half of the outline has to cover its rim.
    Fill(s, fill);
    if (w > 0)
        Outline(s, ink, w);
}

// Blends over what is there rather than replacing it, so translucent paint lets earlier pixels
// show through.
void CImage::FillAll(const std::function<SColor(float, float)>& paint)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

void CImage::Erase(const SShape& s, float amount)
{
    const int x0 = std::max(0, int(std::floor(s.box.x0)) - 1), y0 = std::max(0, int(std::floor(s.box.y0)) - 1);
    const int x1 = std::min(width - 1, int(std::ceil(s.box.x1)) + 1);
    const int y1 = std::min(height - 1, int(std::ceil(s.box.y1)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // All four channels shrink by the same factor, so the remaining paint keeps its hue
            // and only its opacity falls. An amount above 1 would turn them negative.
            const float keep = 1.0f - Coverage(s.distance(x + 0.5f, y + 0.5f)) * amount;
            float* p = &pixels[(size_t(y) * width + x) * 4];
            for (int k = 0; k < 4; ++k)
                p[k] *= keep;
        }
}

void CImage::Place(const CImage& o, float ox, float oy, float scale, float alpha)
{
    const int x0 = std::max(0, int(std::floor(ox))), y0 = std::max(0, int(std::floor(oy)));
    const int x1 = std::min(width - 1, int(std::ceil(ox + o.width * scale)));
    const int y1 = std::min(height - 1, int(std::ceil(oy + o.height * scale)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Bilinear sample of the premultiplied source at the pixel centre.
            const float sx = (x + 0.5f - ox) / scale - 0.5f, sy = (y + 0.5f - oy) / scale - 0.5f;
            // The sample position counts from source pixel centres. At scale 2 and offset 0,
            // canvas pixel 1 falls at 1.5 / 2 - 0.5 = 0.25: three quarters of source pixel 0 and
            // one quarter of pixel 1.
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            const float fx = sx - ix, fy = sy - iy;
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const int qx = ix + i, qy = iy + j;
                    // Neighbours beyond the source count as transparent, so its border fades out
                    // instead of smearing.
                    if (qx < 0 || qy < 0 || qx >= o.width || qy >= o.height)
                        continue;
                    const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                    const float* q = o.At(qx, qy);
                    for (int k = 0; k < 4; ++k)
                        acc[k] += q[k] * w;
                }
            const float a = acc[3] * alpha;
            if (a <= 0)
                continue;
            float* p = &pixels[(size_t(y) * width + x) * 4];
            const float keep = 1.0f - a;
            // The sample already carries its alpha, so the colour is scaled only by the extra
            // alpha, not by a.
            for (int k = 0; k < 3; ++k)
                p[k] = acc[k] * alpha + p[k] * keep;
            p[3] = a + p[3] * keep;
        }
}

void CImage::Shadow(const SShape& s, float dx, float dy, float softness, const SColor& c)
{
    auto d = s.distance;
    // Dividing the distance stretches the one-pixel ramp over softness pixels: with 8 it runs from
    // 4 inside to 4 outside. Below 1 the distance would change faster than the step, so the block
    // shortcut is turned off. Softness must be above zero.
    const SShape soft{[d, dx, dy, softness](float x, float y) { return d(x - dx, y - dy) / softness; },
                      Widen({s.box.x0 + dx, s.box.y0 + dy, s.box.x1 + dx, s.box.y1 + dy}, softness),
                      s.exact && softness >= 1.0f};
    Fill(soft, c);
}

std::vector<uint8_t> CImage::ToRgba() const
{
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const float* p = &pixels[i * 4];
        const float a = Clamp01(p[3]);
        // The rounded alpha decides below whether colour is kept: a pixel that rounds to 0 is
        // written as all zeros, which also avoids dividing by zero. (0.5, 0, 0, 0.5) becomes red
        // 255 with alpha 128.
        const int ia = int(std::lround(a * 255.0f));
        out[i * 4 + 3] = uint8_t(ia);
        for (int k = 0; k < 3; ++k) {
            const float v = ia > 0 ? Clamp01(p[k] / a) : 0.0f;
            out[i * 4 + k] = ia > 0 ? uint8_t(std::lround(v * 255.0f)) : 0;
        }
    }
    return out;
}

}  // namespace datagen
