#pragma once
// Triangle setup and drawing by rows. Vertices are snapped to 1/256 pixel; pixel (x, y)
// is covered when its centre, the integer point (x, y), lies inside the triangle, with
// the top-left rule on edges, so triangles that share an edge never both draw a pixel.
// Texture coordinates and colours are interpolated linearly in screen space. Triangles
// reaching far outside the target are clipped to a guard band first.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/spans.h"

namespace platform {
namespace gfx {
namespace raster {

struct SScreenVertex
{
    double x = 0, y = 0;  // target pixels
    uint32_t diffuse = 0xffffffffu;
    double u = 0, v = 0;
};

// f(x, y) = f0 + dx * (x - x0) + dy * (y - y0)
struct SPlane
{
    double x0 = 0, y0 = 0, f0 = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return f0 + dx * (x - x0) + dy * (y - y0); }
};

struct STriangle
{
    int state = 0;              // index of its draw state in the command list
    int yMin = 0, yMax = -1;    // rows that may hold pixels, inclusive
    int xMin = 0, xMax = -1;    // columns that may hold pixels, inclusive
    int64_t a[3] = {}, b[3] = {}, c[3] = {};  // edge functions over 1/256 pixel units
    int bias[3] = {};                          // 0 on top-left edges, 1 elsewhere
    // From one row to the next an edge function's value at a pixel grows by 256 b: that step
    // as floor(256 b / (256 |a|)) and its remainder, for stepping the row ends exactly.
    int64_t rowStep[3] = {}, rowStepRemainder[3] = {};
    SPlane tx, ty;              // 16.16 texel positions (linear: shifted by half a texel)
    int64_t dtx = 0, dty = 0;   // their steps per pixel along a row
    EFilter filter = EFilter::Point;
    bool flatColor = true;
    uint32_t color = 0xffffffffu;
    SPlane channel[4];          // a, r, g, b in 16.16 when the colour is not flat
    int64_t dChannel[4] = {};
    bool fast = false;          // fits the fast kernels (clamp, flat colour, usual ops and blend)
    uint32_t tint = 0xffffffffu;
    // The next triangle (the other half of a quad) is drawn together with this one, row by row.
    bool pairedWithNext = false;
};

// Sets up the triangle (v0, v1, v2) for a target of the given size; appends 0, 1 or more
// triangles (more when it had to be clipped). Culling looks at the winding on screen.
void SetupTriangle(const SScreenVertex v[3], const SDrawState& state, int stateIndex, ECull cull,
                   int targetWidth, int targetHeight, std::vector<STriangle>& out);

struct STarget
{
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // pixels per row
    SpanKernel kernels[3] = {};  // by ESpanFetch
    bool opaque = false;         // every pixel's alpha is 255, and drawing keeps it so
    // Only the pixels of columns [clipLeft, clipRight) are drawn (rows are the caller's
    // choice); each gets what drawing the whole target gives it.
    int clipLeft = 0, clipRight = 1 << 30;
};

// Draws the triangle's rows in [rowBegin, rowEnd] (inclusive).
void DrawTriangleRows(const STriangle& t, const SDrawState& state, const STarget& target, int rowBegin,
                      int rowEnd);

// Draws the rows in [rowBegin, rowEnd] of two triangles of the same state row by row, the
// first's part of a row before the second's, so every pixel gets what drawing the first and
// then the second gives it. A row where the two lie side by side is one span for the fast
// kernels, the second triangle's texel positions taking over at its first pixel.
void DrawTrianglePairRows(const STriangle& a, const STriangle& b, const SDrawState& state, const STarget& target,
                          int rowBegin, int rowEnd);

// True when the two draw the same pixels wherever they are drawn (same set-up, same state).
bool SameTriangle(const STriangle& a, const SDrawState& stateA, const STriangle& b, const SDrawState& stateB);
bool SameDrawState(const SDrawState& a, const SDrawState& b);

// The covered columns of successive rows, from row y on, inclusive, before clipping to the
// target: each edge's bound stepped from the row before with integers only (a quotient and
// its remainder), the same columns as solving each row's edge tests on its own.
class CRowWalker
{
public:
    CRowWalker(const STriangle& t, int y);

    // The current row's covered columns, inclusive; false when none (or outside the triangle's rows).
    bool Span(int64_t& xl, int64_t& xr) const
    {
        if (m_y < m_yMin || m_y > m_yMax)
            return false;
        int64_t lo = INT64_MIN / 4, hi = INT64_MAX / 4;
        for (int e = 0; e < 3; ++e) {
            // Left edges: inside from ceil(-k / 256a) = -floor(k / 256a); right edges: up to
            // floor(k / 256|a|); a level edge: the whole row or none of it.
            if (m_side[e] > 0)
                lo = std::max(lo, -m_q[e]);
            else if (m_side[e] < 0)
                hi = std::min(hi, m_q[e]);
            else if (m_q[e] < 0)
                return false;
        }
        xl = lo;
        xr = hi;
        return lo <= hi;
    }

    void Next()
    {
        ++m_y;
        for (int e = 0; e < 3; ++e) {
            m_q[e] += m_step[e];
            m_r[e] += m_stepRemainder[e];
            const bool carry = m_r[e] >= m_d[e];
            m_r[e] -= carry ? m_d[e] : 0;
            m_q[e] += carry ? 1 : 0;
        }
    }

private:
    int m_y, m_yMin, m_yMax;
    // Per edge, where pixel x of the row is inside when 256 a x + k >= 0: the side it bounds
    // (1 left, a > 0; -1 right, a < 0; 0 level), floor(k / d) and its remainder with
    // d = 256 |a| (a level edge: k itself, d never reached), and their steps per row.
    int m_side[3];
    int64_t m_q[3], m_r[3], m_d[3], m_step[3], m_stepRemainder[3];
};

}  // namespace raster
}  // namespace gfx
}  // namespace platform
