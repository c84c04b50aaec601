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

// Kept small (the fields ordered to leave little padding, the colour planes without their own
// origins, the edges' steps from row to row worked out as their walks start): the device keeps
// two frames' lists of these (the last frame's to tell what changed), read again each frame.
struct STriangle
{
    int state = 0;              // index of its draw state in the command list
    int yMin = 0, yMax = -1;    // rows that may hold pixels, inclusive
    int xMin = 0, xMax = -1;    // columns that may hold pixels, inclusive
    int bias[3] = {};                          // 0 on top-left edges, 1 elsewhere
    int64_t a[3] = {}, b[3] = {}, c[3] = {};  // edge functions over 1/256 pixel units
    SPlane tx, ty;              // 16.16 texel positions (linear: shifted by half a texel)
    int64_t dtx = 0, dty = 0;   // their steps per pixel along a row
    EFilter filter = EFilter::Point;
    uint32_t color = 0xffffffffu;
    uint32_t tint = 0xffffffffu;
    bool flatColor = true;
    bool fast = false;          // fits the fast kernels (clamp, flat colour, usual ops and blend)
    // Fast, and every span of its rows (with the eight pixels past its end the kernels may
    // step) keeps its texel positions within the kernels' 32-bit range.
    bool fitsEverywhere = false;
    // The next triangle (the other half of a quad) is drawn together with this one, row by row.
    bool pairedWithNext = false;
    // When the two make a convex quad: the edge of each that is their shared diagonal (-1: they
    // do not, or are not paired). Its rows are then walked along the quad's outline.
    int8_t diagonal = -1, nextDiagonal = -1;
    // When the colour is not flat: the planes of a, r, g, b in 16.16, from the same origin as
    // tx's (every plane starts at the same vertex).
    double channelF0[4] = {}, channelDx[4] = {}, channelDy[4] = {};

    SPlane Channel(int k) const { return {tx.x0, tx.y0, channelF0[k], channelDx[k], channelDy[k]}; }
};

// Marks `first` as drawn together with the triangle set up right after it (`second`, the other
// half of a strip's quad), noting the quad's shape.
void PairTriangles(STriangle& first, const STriangle& second);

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
    // The rows of turned quads (null: each row through kernels[Bilinear]).
    QuadRowsKernel quadRows = nullptr;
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

// True when the pair (a convex quad, `first` paired with `second`) is drawn as a turned quad:
// filtered, its rows through the target's quadRows kernel.
bool IsTurnedQuad(const STriangle& first, const STriangle& second);

// Asks for a texture of a sprite's size whole (larger ones are left to the processor), ahead
// of drawing with it.
void PrefetchTexture(const STextureView& tex);

// True when the two draw the same pixels wherever they are drawn (same set-up, same state).
bool SameTriangle(const STriangle& a, const SDrawState& stateA, const STriangle& b, const SDrawState& stateB);
bool SameDrawState(const SDrawState& a, const SDrawState& b);

// One edge's bound on the covered columns of successive rows: pixel x of the row is inside
// when 256 a x + k >= 0. Stepped from the row before with integers only (a quotient and its
// remainder), the same bound as solving each row's edge test on its own.
struct SEdgeBound
{
    // The side it bounds (1 left, a > 0; -1 right, a < 0; 0 level), floor(k / d) and its
    // remainder with d = 256 |a| (a level edge: k itself, d never reached), and their steps per
    // row.
    int side;
    int64_t q, r, d, step, stepRemainder;

    void Start(const STriangle& t, int e, int y);
    void Next()
    {
        // The carry without a branch: it comes in no order the predictor learns.
        q += step;
        r += stepRemainder;
        const int64_t carry = -int64_t(r >= d);
        r -= d & carry;
        q -= carry;
    }
    // The same bound `rows` rows on, stepping by that many rows at a time (each step still one
    // quotient and its remainder).
    SEdgeBound Stride(int rows) const
    {
        SEdgeBound s = *this;
        s.step *= rows;
        s.stepRemainder *= rows;
        if (side != 0) {
            s.step += s.stepRemainder / d;
            s.stepRemainder %= d;
        }
        return s;
    }
    // Narrows [lo, hi] to the edge's columns; false when it leaves none of the row (a level
    // edge outside).
    bool Cut(int64_t& lo, int64_t& hi) const
    {
        // Left edges: inside from ceil(-k / 256a) = -floor(k / 256a); right edges: up to
        // floor(k / 256|a|); a level edge: the whole row or none of it.
        if (side > 0)
            lo = std::max(lo, -q);
        else if (side < 0)
            hi = std::min(hi, q);
        else
            return q >= 0;
        return true;
    }
};

// The covered columns of successive rows, from row y on, inclusive, before clipping to the
// target: each edge's bound stepped from the row before.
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
        for (const SEdgeBound& edge : m_edges)
            if (!edge.Cut(lo, hi))
                return false;
        xl = lo;
        xr = hi;
        return lo <= hi;
    }

    void Next()
    {
        ++m_y;
        for (SEdgeBound& edge : m_edges)
            edge.Next();
    }

private:
    int m_y, m_yMin, m_yMax;
    SEdgeBound m_edges[3];
};

// One row's columns of each triangle of a quad, inclusive, where it has any (hasFirst,
// hasSecond).
struct SQuadColumns
{
    int64_t firstLeft, firstRight, secondLeft, secondRight;
    bool hasFirst, hasSecond;
};

// The texel planes of a quad's two triangles (0 the first, 1 the second), as the rows of a
// batch start them: both planes of a triangle measured from its tx plane's origin (they start
// at the same vertex).
struct SQuadPlanes
{
    double x0[2], y0[2], txF0[2], tyF0[2], txDx[2], tyDx[2], txDy[2], tyDy[2];

    SQuadPlanes(const STriangle& first, const STriangle& second);
};

// The covered columns of successive rows of a convex quad made of two triangles (first and
// second, paired): its outline's four edges bound the row, the shared diagonal splits it
// between the two. Each row gives exactly the columns the two triangles' own walkers give.
class CQuadWalker
{
public:
    CQuadWalker(const STriangle& first, const STriangle& second, int y);

    // The current row's columns of each triangle, inclusive; each false when it has none.
    void Spans(bool& hasFirst, int64_t& firstLeft, int64_t& firstRight, bool& hasSecond, int64_t& secondLeft,
               int64_t& secondRight) const;

    // The columns of this row and the next count - 1, the walker left at the row after them:
    // what Spans and Next give row by row, each edge stepped through all the rows in turn
    // (its state in registers rather than five edges' in memory).
    void Rows(int count, SQuadColumns* out);

    // The same count rows (from row y) made straight into the rows of a quad kernel batch (see
    // triangle.cpp) where the walk runs in lanes on this processor: the rows with columns, cut
    // to the target, in order, each one's first column in `left`; their number, or -1 (nothing
    // done, the walker as it was) elsewhere.
    int RowBatch(int count, int y, const SQuadPlanes& planes, const STarget& target, SQuadRow* rows,
                 int* left);

    void Next()
    {
        for (SEdgeBound& edge : m_outline)
            edge.Next();
        m_diagonal.Next();
    }

private:
    SEdgeBound m_outline[4];
    SEdgeBound m_diagonal;  // the first triangle's
};

// Splits a row's columns [lo, hi] of the quad (none unless inside) at the first triangle's
// diagonal. The second triangle's diagonal is the first's turned round, with the other bias:
// where the first's bound column is q (or -q), the second's is the next one over, so every
// column goes to exactly one of the two.
inline void SplitQuadRow(bool inside, int64_t lo, int64_t hi, const SEdgeBound& diagonal, SQuadColumns& c)
{
    c.hasFirst = c.hasSecond = false;
    if (!inside || lo > hi)
        return;
    c.firstLeft = c.secondLeft = lo;
    c.firstRight = c.secondRight = hi;
    const int64_t q = diagonal.q;
    if (diagonal.side > 0) {
        c.firstLeft = std::max(lo, -q);
        c.secondRight = std::min(hi, -q - 1);
    } else if (diagonal.side < 0) {
        c.firstRight = std::min(hi, q);
        c.secondLeft = std::max(lo, q + 1);
    } else if (q >= 0) {
        c.secondRight = c.secondLeft - 1;
    } else {
        c.firstRight = c.firstLeft - 1;
    }
    c.hasFirst = c.firstLeft <= c.firstRight;
    c.hasSecond = c.secondLeft <= c.secondRight;
}

inline void CQuadWalker::Spans(bool& hasFirst, int64_t& firstLeft, int64_t& firstRight, bool& hasSecond,
                               int64_t& secondLeft, int64_t& secondRight) const
{
    int64_t lo = INT64_MIN / 4, hi = INT64_MAX / 4;
    bool inside = true;
    for (const SEdgeBound& edge : m_outline)
        inside = inside && edge.Cut(lo, hi);
    SQuadColumns c{};
    SplitQuadRow(inside, lo, hi, m_diagonal, c);
    hasFirst = c.hasFirst;
    hasSecond = c.hasSecond;
    firstLeft = c.firstLeft;
    firstRight = c.firstRight;
    secondLeft = c.secondLeft;
    secondRight = c.secondRight;
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
