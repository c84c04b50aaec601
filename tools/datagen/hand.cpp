// The seeded hand: a way drawn as the mouse path records it.
#include "hand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace datagen {

namespace {

// The mouse path's default limits, in squared pixels.
constexpr float kHighPlot = 3.0f, kHighChange = 0.15f, kLowPlot = 9.0f, kLowChange = 4.5f;
// The hand's mouse events: about this many pixels apart, wobbling by this much.
constexpr double kPace = 3.5, kWobble = 0.8;

struct SVec
{
    float x, y;
};

float Dot(SVec a, SVec b) { return a.x * b.x + a.y * b.y; }
SVec Minus(SVec a, SVec b) { return {a.x - b.x, a.y - b.y}; }

// Squared distance from p to the segment a-b.
float SegmentDistanceSquared(SVec a, SVec b, SVec p)
{
    const SVec edge = Minus(b, a);
    const float length = std::sqrt(Dot(edge, edge));
    // Coinciding ends have no direction; without this return the division below would give NaN and
    // no later comparison would hold.
    if (length == 0)
        return Dot(Minus(p, a), Minus(p, a));
    const SVec along{edge.x / length, edge.y / length};
    // The direction has unit length, so t is in pixels and is compared with the length, not with
    // 1.
    const float t = Dot(Minus(p, a), along);
    if (t < 0)
        return Dot(Minus(p, a), Minus(p, a));
    if (t > length)
        return Dot(Minus(p, b), Minus(p, b));
    const SVec foot{a.x + along.x * t, a.y + along.y * t};
    return Dot(Minus(p, foot), Minus(p, foot));
}

// The mouse path's point recording.
class CMousePath
{
public:
    void Add(double x, double y)
    {
        // Truncation goes toward zero and can leave a negative zero, as for -0.4; adding 0.0f
        // makes it plain zero, so Num never writes "-0".
        const SVec p{std::trunc(float(x)) + 0.0f, std::trunc(float(y)) + 0.0f};
        // On a tie the newest point becomes the right or bottom extreme, while left and top keep
        // the oldest, because their tests are strict.
        if (right.x <= p.x)
            right = p;
        if (p.x < left.x)
            left = p;
        if (bottom.y <= p.y)
            bottom = p;
        if (p.y < top.y)
            top = p;
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y)};
        AddTo(path, p, kHighPlot, kHighChange, false);
        AddTo(simple, p, kLowPlot, kLowChange, true);
    }

    std::string Xml() const
    {
        return "<MousePath>\n" + Vec("RectMin", low) + Vec("RectMax", high) + Vec("PLeft", left) + Vec("PRight", right) +
               Vec("PTop", top) + Vec("PBottom", bottom) + "\t<PathPoints>\n\t\t<PData>" + Points(path) +
               "</PData>\n\t</PathPoints>\n\t<SimplifiedPathPoints>\n\t\t<PData>" + Points(simple) +
               "</PData>\n\t</SimplifiedPathPoints>\n</MousePath>\n";
    }

private:
    // The last entry is provisional: it moves along with the stroke until it proves to be a
    // corner. The first two points go in untested, since the corner test needs a predecessor.
    static void AddTo(std::vector<SVec>& list, SVec p, float plot, float change, bool scaleLong)
    {
        if (list.size() < 2) {
            list.push_back(p);
            return;
        }
        SVec& last = list.back();
        const float d2 = Dot(Minus(p, last), Minus(p, last));
        if (d2 <= plot)
            return;
        float limit = change;
        // For the simplified list this starts above a squared step of 810 and tightens the limit
        // toward 0.9 of its value: at 1620 the factor is (0.5 + 9) * 0.1 = 0.95, giving 4.275.
        if (scaleLong && plot * 90.0f / d2 < 1.0f)
            limit *= (plot * 90.0f / d2 + 9.0f) * 0.1f;
        // With (0,0), (3,0) stored and (6,1) arriving, the middle point lies about 0.24 squared
        // pixels off the new segment: over 0.15, so the detailed list appends, but under 4.5, so
        // the simplified list overwrites it.
        if (SegmentDistanceSquared(list[list.size() - 2], p, last) > limit)
            list.push_back(p);
        else
            last = p;
    }

    static std::string Num(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
    static std::string Vec(const char* name, SVec p) { return "\t<" + std::string(name) + " x=\"" + Num(p.x) + "\" y=\"" + Num(p.y) + "\" />\n"; }
    static std::string Points(const std::vector<SVec>& points)
    {
        std::string text;
        for (const SVec& p : points)
            text += Num(p.x) + "," + Num(p.y) + ";";
        return text;
    }

    // Extremes start at the far end of the range, so the first point added replaces them all.
    static constexpr float kBig = std::numeric_limits<float>::max();
    std::vector<SVec> path, simple;
    SVec left{kBig, 0}, right{-kBig, 0}, top{0, kBig}, bottom{0, -kBig};
    SVec low{kBig, kBig}, high{-kBig, -kBig};
};

}  // namespace

CHand::CHand(const std::string& seed)
{
    // FNV-1a of the seed text.
    state = 14695981039346656037ull;
    // Unsigned bytes keep characters above 127 from being sign-extended into the upper bits of the
    // hash.
    for (const unsigned char c : seed)
        state = (state ^ c) * 1099511628211ull;
}

double CHand::Uniform(double low, double high)
{
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double's mantissa exactly, giving a fraction from 0 to just below 1.
    return low + (high - low) * double(z >> 11) * 0x1.0p-53;
}

// Each random number advances the state, so a second stroke from the same hand differs from the
// first, and adding or reordering calls to Uniform changes every later stroke.
std::string CHand::Draw(const std::vector<levelkit::SPoint>& way)
{
    CMousePath path;
    if (way.empty())
        return path.Xml();
    auto pixelX = [](float x) { return 512.0 + 32.0 * double(x); };
    auto pixelY = [](float y) { return 584.0 + 32.0 * double(y); };
    const double phase = Uniform(0, 6.28);
    double travelled = 0;
    for (size_t i = 1; i < way.size(); ++i) {
        const double ax = pixelX(way[i - 1].x), ay = pixelY(way[i - 1].y);
        const double bx = pixelX(way[i].x), by = pixelY(way[i].y);
        const double length = std::hypot(bx - ax, by - ay);
        // A 32-pixel segment gives int(9.14) = 9 steps of about 3.56 pixels; the minimum of one
        // keeps short segments from being skipped and the division by steps valid.
        const int steps = std::max(1, int(length / kPace));
        // The segment's end is left to the next segment's first step, so corners are not added
        // twice.
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / steps;
            travelled += length / steps;
            // The distance runs on across segments, so the slow wave does not jump at corners. The
            // offset stays within 1.2 pixels.
            const double w = kWobble * std::sin(travelled / 23.0 + phase) + Uniform(-0.4, 0.4);
            path.Add(ax + (bx - ax) * t + w, ay + (by - ay) * t - w);
        }
    }
    // The final point is added without wobble, so the stroke ends exactly where the way does; a
    // way of one point records just this.
    path.Add(pixelX(way.back().x), pixelY(way.back().y));
    return path.Xml();
}

}  // namespace datagen
