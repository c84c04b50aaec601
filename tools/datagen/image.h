#pragma once
// Pictures of the data set: a float RGBA canvas (premultiplied alpha) with shapes given as
// signed distance functions (negative inside, in pixels), so every edge gets one pixel of
// smoothing, plus a few fills (gradients, value noise) and conversion to 8-bit RGBA.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

// A colour with straight alpha, each channel 0..1.
struct SColor
{
    float r = 0, g = 0, b = 0, a = 0;
};

SColor Rgb(int r, int g, int b, int a = 255);
SColor WithAlpha(SColor c, float a);
SColor Mix(SColor a, SColor b, float t);
SColor Lighter(SColor c, float t);  // toward white by t
SColor Darker(SColor c, float t);   // toward black by t

struct SBox
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A shape: its signed distance in pixels and the box outside which it is surely empty.
// `exact` says the distance changes by at most the length of a step (a true distance or
// made of such by union, intersection, turning, moving, growing and outlining); fills then
// skip the distance of whole blocks that lie surely outside or inside.
struct SShape
{
    std::function<float(float, float)> distance;
    SBox box;
    bool exact = false;
};

SShape Circle(float cx, float cy, float r);
SShape Ellipse(float cx, float cy, float rx, float ry);
SShape RoundRect(float x, float y, float w, float h, float radius);
SShape Polygon(const std::vector<float>& xy);                     // x0, y0, x1, y1, ...
SShape Capsule(float ax, float ay, float bx, float by, float r);  // a thick segment
SShape Polyline(const std::vector<float>& xy, float r);          // thick open polyline
SShape Star(float cx, float cy, float outer, float inner, int points, float turn);
SShape Union(const SShape& a, const SShape& b);
SShape Subtract(const SShape& a, const SShape& b);
SShape Intersect(const SShape& a, const SShape& b);
SShape Grow(const SShape& s, float by);
SShape Turned(const SShape& s, float cx, float cy, float radians);
SShape Moved(const SShape& s, float dx, float dy);

// Deterministic value noise in 0..1 (smooth between lattice points) and its sum of octaves.
float Noise(float x, float y, uint32_t seed);
float Fractal(float x, float y, uint32_t seed, int octaves);
// A hash of three integers to 0..1.
float Hash01(int a, int b, uint32_t seed);

class CImage
{
public:
    CImage() = default;
    CImage(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }

    // Source-over of a straight-alpha colour with the given coverage (0..1).
    void Blend(int x, int y, const SColor& c, float coverage);
    // Multiplies the alpha of every pixel inside the shape by (1 - coverage * amount).
    void Erase(const SShape& s, float amount = 1.0f);

    void Fill(const SShape& s, const SColor& c);
    void Fill(const SShape& s, const std::function<SColor(float, float)>& paint);
    void Outline(const SShape& s, const SColor& c, float width);
    // Fill, then an outline of the given width over the shape's edge.
    void Draw(const SShape& s, const SColor& fill, const SColor& ink, float width);
    void FillAll(const std::function<SColor(float, float)>& paint);
    // Places another picture with its top-left corner at (x, y), scaled by s (bilinear).
    void Place(const CImage& other, float x, float y, float scale = 1.0f, float alpha = 1.0f);
    // A soft drop shadow of a shape: the shape offset and blurred by distance.
    void Shadow(const SShape& s, float dx, float dy, float softness, const SColor& c);

    // 8-bit RGBA rows, straight alpha.
    std::vector<uint8_t> ToRgba() const;
    // Premultiplied pixel (r, g, b, a) at (x, y).
    const float* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }

private:
    int width = 0, height = 0;
    std::vector<float> pixels;  // premultiplied r, g, b, a
};

}  // namespace datagen
