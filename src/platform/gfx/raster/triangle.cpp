#include "platform/gfx/raster/triangle.h"

#include <cmath>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {
namespace gfx {
namespace raster {

namespace {

constexpr double kGuard = 8192.0;  // pixels beyond the target that need no clipping
// The fast kernels step 32-bit texel positions, eight pixels a group: every position of a
// span (and of its last group's idle lanes) stays below 2^30 in size, and a step below 2^26
// (1024 texels a pixel), so eight of them cannot overflow either.
constexpr int64_t kFixedLimit = int64_t(1) << 30;
constexpr int64_t kFastStepLimit = int64_t(1) << 26;

int64_t FloorDiv(int64_t a, int64_t b)  // b > 0
{
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// floor(v + 0.5) for |v| < 2^62, without a library call.
int64_t Round(double v)
{
    int64_t i = int64_t(v);
    if (double(i) > v)
        --i;
    return i + (v - double(i) >= 0.5 ? 1 : 0);
}

struct SClipVertex
{
    double x, y, u, v, c[4];
};

SClipVertex ToClip(const SScreenVertex& s)
{
    SClipVertex c{s.x, s.y, s.u, s.v, {}};
    for (int k = 0; k < 4; ++k)
        c.c[k] = double(Ch(s.diffuse, 24 - 8 * k));  // a, r, g, b
    return c;
}

SScreenVertex FromClip(const SClipVertex& c)
{
    SScreenVertex s;
    s.x = c.x;
    s.y = c.y;
    s.u = c.u;
    s.v = c.v;
    uint32_t ch[4];
    for (int k = 0; k < 4; ++k)
        ch[k] = uint32_t(std::lround(std::min(255.0, std::max(0.0, c.c[k]))));
    s.diffuse = Pack(ch[0], ch[1], ch[2], ch[3]);
    return s;
}

SClipVertex Lerp(const SClipVertex& a, const SClipVertex& b, double t)
{
    SClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    for (int k = 0; k < 4; ++k)
        r.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
    return r;
}

// Keeps the part of the polygon where dist(p) >= 0.
template <class Dist>
std::vector<SClipVertex> ClipPolygon(const std::vector<SClipVertex>& in, Dist dist)
{
    std::vector<SClipVertex> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const SClipVertex& a = in[i];
        const SClipVertex& b = in[(i + 1) % in.size()];
        const double da = dist(a), db = dist(b);
        if (da >= 0)
            out.push_back(a);
        if ((da >= 0) != (db >= 0))
            out.push_back(Lerp(a, b, da / (da - db)));
    }
    return out;
}

SPlane MakePlane(const double x[3], const double y[3], const double f[3], double det)
{
    SPlane p;
    p.x0 = x[0];
    p.y0 = y[0];
    p.f0 = f[0];
    p.dx = ((f[1] - f[0]) * (y[2] - y[0]) - (f[2] - f[0]) * (y[1] - y[0])) / det;
    p.dy = ((f[2] - f[0]) * (x[1] - x[0]) - (f[1] - f[0]) * (x[2] - x[0])) / det;
    return p;
}

bool FastState(const SDrawState& s)
{
    const auto usualOp = [](EStageOp op) { return op == EStageOp::Modulate || op == EStageOp::SelectArg1; };
    const bool usualBlend = !s.blend || (s.srcBlend == EBlend::SrcAlpha && s.dstBlend == EBlend::InvSrcAlpha);
    return s.texture.texels && s.addressU == EAddress::Clamp && s.addressV == EAddress::Clamp && usualOp(s.colorOp) &&
           usualOp(s.alphaOp) && usualBlend;
}

void SetupOne(const SScreenVertex in[3], const SDrawState& state, int stateIndex, ECull cull, int width, int height,
              std::vector<STriangle>& out)
{
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = Round(in[i].x * 256.0);
        Y[i] = Round(in[i].y * 256.0);
    }
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    // With y pointing down, a positive area is a clockwise turn on screen.
    if ((cull == ECull::Clockwise && area > 0) || (cull == ECull::CounterClockwise && area < 0))
        return;
    int order[3] = {0, 1, 2};
    if (area < 0)
        std::swap(order[1], order[2]);

    STriangle t;
    t.state = stateIndex;
    int64_t yLo = Y[0], yHi = Y[0];
    for (int e = 0; e < 3; ++e) {
        const int i0 = order[e], i1 = order[(e + 1) % 3];
        const int64_t dx = X[i1] - X[i0], dy = Y[i1] - Y[i0];
        t.a[e] = -dy;
        t.b[e] = dx;
        t.c[e] = -dx * Y[i0] + dy * X[i0];
        t.bias[e] = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
        yLo = std::min(yLo, Y[e]);
        yHi = std::max(yHi, Y[e]);
    }
    t.yMin = int(std::max<int64_t>(CeilDiv(yLo, 256), 0));
    t.yMax = int(std::min<int64_t>(FloorDiv(yHi, 256), height - 1));
    if (t.yMin > t.yMax || width <= 0)
        return;
    const int64_t xLo = std::min(X[0], std::min(X[1], X[2])), xHi = std::max(X[0], std::max(X[1], X[2]));
    t.xMin = int(std::max<int64_t>(FloorDiv(xLo, 256), 0));
    t.xMax = int(std::min<int64_t>(CeilDiv(xHi, 256), width - 1));

    double x[3], y[3], fu[3], fv[3];
    const double tw = state.texture.texels ? state.texture.width : 1;
    const double th = state.texture.texels ? state.texture.height : 1;
    for (int i = 0; i < 3; ++i) {
        const SScreenVertex& s = in[order[i]];
        x[i] = double(X[order[i]]) / 256.0;
        y[i] = double(Y[order[i]]) / 256.0;
        fu[i] = s.u * tw * 65536.0;
        fv[i] = s.v * th * 65536.0;
    }
    const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    SPlane pu = MakePlane(x, y, fu, det), pv = MakePlane(x, y, fv, det);

    // Texels per pixel decide between the minification and magnification filters.
    const double texelArea = std::fabs(pu.dx * pv.dy - pu.dy * pv.dx) / (65536.0 * 65536.0);
    EFilter filter = texelArea > 1.0 ? state.minFilter : state.magFilter;
    if (filter != EFilter::Linear)
        filter = EFilter::Point;
    if (filter == EFilter::Linear) {
        pu.f0 -= 32768.0;
        pv.f0 -= 32768.0;
    }
    t.filter = filter;
    t.tx = pu;
    t.ty = pv;
    t.dtx = Round(pu.dx);
    t.dty = Round(pv.dx);

    const uint32_t c0 = in[order[0]].diffuse;
    t.flatColor = in[order[1]].diffuse == c0 && in[order[2]].diffuse == c0;
    t.color = c0;
    if (!t.flatColor) {
        for (int k = 0; k < 4; ++k) {
            double f[3];
            for (int i = 0; i < 3; ++i)
                f[i] = double(Ch(in[order[i]].diffuse, 24 - 8 * k)) * 65536.0;
            const SPlane plane = MakePlane(x, y, f, det);
            t.channelF0[k] = plane.f0;
            t.channelDx[k] = plane.dx;
            t.channelDy[k] = plane.dy;
        }
    }

    // Minifying steps (more than a texel a pixel) are as fast as any other.
    t.fast = t.flatColor && FastState(state) && std::fabs(double(t.dtx)) < double(kFastStepLimit) &&
             std::fabs(double(t.dty)) < double(kFastStepLimit);
    if (t.fast) {
        const uint32_t rgb = state.colorOp == EStageOp::Modulate ? (c0 & 0x00ffffffu) : 0x00ffffffu;
        const uint32_t a = state.alphaOp == EStageOp::Modulate ? (c0 & 0xff000000u) : 0xff000000u;
        t.tint = rgb | a;
        // The positions are linear, so their largest size over the rows' box (widened by the
        // pixels past a span's end) lies at its corners; rounding and the rounded steps add
        // less than a texel for each pixel of a row, far within the half of the range kept
        // spare.
        double largest = 0;
        for (const double cx : {double(t.xMin), double(t.xMax) + 8.0})
            for (const double cy : {double(t.yMin), double(t.yMax)})
                largest = std::max({largest, std::fabs(pu.At(cx, cy)), std::fabs(pv.At(cx, cy))});
        const double pixels = double(t.xMax) - double(t.xMin) + 16.0;
        t.fitsEverywhere = largest + pixels * 65536.0 < double(kFixedLimit / 2);
    }
    out.push_back(t);
}

bool InsideGuard(const SScreenVertex& v, int width, int height)
{
    return v.x >= -kGuard && v.y >= -kGuard && v.x <= width + kGuard && v.y <= height + kGuard;
}

}  // namespace

void SetupTriangle(const SScreenVertex v[3], const SDrawState& state, int stateIndex, ECull cull, int width,
                   int height, std::vector<STriangle>& out)
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || !std::isfinite(v[i].u) || !std::isfinite(v[i].v))
            return;
    }
    if (InsideGuard(v[0], width, height) && InsideGuard(v[1], width, height) && InsideGuard(v[2], width, height)) {
        SetupOne(v, state, stateIndex, cull, width, height, out);
        return;
    }
    const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
    if ((cull == ECull::Clockwise && area > 0) || (cull == ECull::CounterClockwise && area < 0))
        return;
    std::vector<SClipVertex> poly{ToClip(v[0]), ToClip(v[1]), ToClip(v[2])};
    const double w = width, h = height;
    poly = ClipPolygon(poly, [](const SClipVertex& p) { return p.x + kGuard; });
    poly = ClipPolygon(poly, [w](const SClipVertex& p) { return w + kGuard - p.x; });
    poly = ClipPolygon(poly, [](const SClipVertex& p) { return p.y + kGuard; });
    poly = ClipPolygon(poly, [h](const SClipVertex& p) { return h + kGuard - p.y; });
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        const SScreenVertex tri[3] = {FromClip(poly[0]), FromClip(poly[i]), FromClip(poly[i + 1])};
        SetupOne(tri, state, stateIndex, ECull::Off, width, height, out);
    }
}

bool SameDrawState(const SDrawState& a, const SDrawState& b)
{
    return a.texture.texels == b.texture.texels && a.texture.width == b.texture.width &&
           a.texture.height == b.texture.height && a.texture.pitch == b.texture.pitch &&
           a.textureVersion == b.textureVersion && a.minFilter == b.minFilter && a.magFilter == b.magFilter &&
           a.addressU == b.addressU && a.addressV == b.addressV && a.colorOp == b.colorOp &&
           a.alphaOp == b.alphaOp && a.blend == b.blend && a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend;
}

bool SameTriangle(const STriangle& a, const SDrawState& stateA, const STriangle& b, const SDrawState& stateB)
{
    const auto samePlane = [](const SPlane& p, const SPlane& q) {
        return p.x0 == q.x0 && p.y0 == q.y0 && p.f0 == q.f0 && p.dx == q.dx && p.dy == q.dy;
    };
    for (int e = 0; e < 3; ++e)
        if (a.a[e] != b.a[e] || a.b[e] != b.b[e] || a.c[e] != b.c[e] || a.bias[e] != b.bias[e])
            return false;
    if (a.yMin != b.yMin || a.yMax != b.yMax || a.xMin != b.xMin || a.xMax != b.xMax || !samePlane(a.tx, b.tx) ||
        !samePlane(a.ty, b.ty) || a.dtx != b.dtx || a.dty != b.dty || a.filter != b.filter ||
        a.flatColor != b.flatColor || a.color != b.color || a.fast != b.fast || a.tint != b.tint ||
        a.fitsEverywhere != b.fitsEverywhere || a.pairedWithNext != b.pairedWithNext || a.diagonal != b.diagonal ||
        a.nextDiagonal != b.nextDiagonal ||
        !SameDrawState(stateA, stateB))
        return false;
    if (!a.flatColor)
        for (int k = 0; k < 4; ++k)
            if (a.channelF0[k] != b.channelF0[k] || a.channelDx[k] != b.channelDx[k] || a.channelDy[k] != b.channelDy[k])
                return false;
    return true;
}

void SEdgeBound::Start(const STriangle& t, int e, int y)
{
    const int64_t k = t.b[e] * (int64_t(y) * 256) + t.c[e] - t.bias[e];
    side = t.a[e] > 0 ? 1 : t.a[e] < 0 ? -1 : 0;
    if (t.a[e] == 0) {
        q = k;
        r = 0;
        d = INT64_MAX;
        step = t.b[e] * 256;
        stepRemainder = 0;
        return;
    }
    d = (t.a[e] < 0 ? -t.a[e] : t.a[e]) * 256;
    q = FloorDiv(k, d);
    r = k - q * d;
    // From one row to the next the edge function grows by 256 b: that step as a quotient and its
    // remainder.
    step = FloorDiv(t.b[e] * 256, d);
    stepRemainder = t.b[e] * 256 - step * d;
}

CRowWalker::CRowWalker(const STriangle& t, int y) : m_y(y), m_yMin(t.yMin), m_yMax(t.yMax)
{
    for (int e = 0; e < 3; ++e)
        m_edges[e].Start(t, e, y);
}

CQuadWalker::CQuadWalker(const STriangle& first, const STriangle& second, int y)
{
    // The outline: each triangle's two edges other than the diagonal.
    int n = 0;
    for (int e = 1; e < 3; ++e) {
        m_outline[n++].Start(first, (first.diagonal + e) % 3, y);
        m_outline[n++].Start(second, (first.nextDiagonal + e) % 3, y);
    }
    m_diagonal.Start(first, first.diagonal, y);
}

namespace {

// Calls take(i, edge) for rows 0 to count - 1 with the edge's bound at each (stepped from the
// row before), two chains side by side (even and odd rows, each stepping two rows at a time) so
// that one row's carry does not wait for the last's; the edge left at row count.
template <class Take>
void WalkEdge(SEdgeBound& edge, int count, Take take)
{
    if (count <= 0)
        return;
    SEdgeBound even = edge.Stride(2), odd = edge;
    odd.Next();
    odd = odd.Stride(2);
    int i = 0;
    for (; i + 1 < count; i += 2) {
        take(i, even);
        take(i + 1, odd);
        even.Next();
        odd.Next();
    }
    edge.q = even.q;
    edge.r = even.r;
    if (i < count) {
        take(i, even);
        edge.Next();
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define PINDLE_ROWS_AVX2 __attribute__((target("avx2")))

// An edge's bounds at four successive rows, one to a 64-bit lane, stepping four rows at a time
// (each step still one quotient and its remainder, as SEdgeBound::Next).
struct SEdgeLanes
{
    __m256i q, r, lastRemainder, d, step, stepRemainder;

    PINDLE_ROWS_AVX2 explicit SEdgeLanes(const SEdgeBound& edge)
    {
        alignas(32) int64_t qs[4], rs[4];
        SEdgeBound e = edge;
        for (int k = 0; k < 4; ++k, e.Next()) {
            qs[k] = e.q;
            rs[k] = e.r;
        }
        const SEdgeBound four = edge.Stride(4);
        q = _mm256_load_si256(reinterpret_cast<const __m256i*>(qs));
        r = _mm256_load_si256(reinterpret_cast<const __m256i*>(rs));
        // r >= d where r > d - 1 (a level edge's d, the largest value, is never reached).
        lastRemainder = _mm256_set1_epi64x(edge.d - 1);
        d = _mm256_set1_epi64x(edge.d);
        step = _mm256_set1_epi64x(four.step);
        stepRemainder = _mm256_set1_epi64x(four.stepRemainder);
    }

    PINDLE_ROWS_AVX2 void Next()
    {
        q = _mm256_add_epi64(q, step);
        r = _mm256_add_epi64(r, stepRemainder);
        const __m256i carry = _mm256_cmpgt_epi64(r, lastRemainder);
        r = _mm256_sub_epi64(r, _mm256_and_si256(d, carry));
        q = _mm256_sub_epi64(q, carry);
    }
};

PINDLE_ROWS_AVX2 inline __m256i Max64(__m256i a, __m256i b) { return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(b, a)); }
PINDLE_ROWS_AVX2 inline __m256i Min64(__m256i a, __m256i b) { return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b)); }

// CQuadWalker::Rows four rows at a time: each edge's bounds in lanes, the outline's bounds and
// the diagonal's split worked out for the four rows together, as SplitQuadRow does for one;
// take(i, rows, firstLeft, firstRight, secondLeft, secondRight, hasFirst, hasSecond) gets rows
// i to i + rows - 1 (the columns one row to a lane, the has masks one bit a row).
template <class Take>
PINDLE_ROWS_AVX2 inline void WalkQuadInLanes(SEdgeBound (&outline)[4], SEdgeBound& diagonal, int count, Take take)
{
    SEdgeLanes edges[4] = {SEdgeLanes(outline[0]), SEdgeLanes(outline[1]), SEdgeLanes(outline[2]),
                           SEdgeLanes(outline[3])};
    SEdgeLanes split(diagonal);
    const int side[4] = {outline[0].side, outline[1].side, outline[2].side, outline[3].side};
    const int splitSide = diagonal.side;
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi64x(1);
    for (int i = 0; i < count; i += 4) {
        __m256i lo = _mm256_set1_epi64x(INT64_MIN / 4), hi = _mm256_set1_epi64x(INT64_MAX / 4), outside = zero;
        for (int e = 0; e < 4; ++e) {
            const __m256i q = edges[e].q;
            if (side[e] > 0)
                lo = Max64(lo, _mm256_sub_epi64(zero, q));
            else if (side[e] < 0)
                hi = Min64(hi, q);
            else
                outside = _mm256_or_si256(outside, _mm256_cmpgt_epi64(zero, q));
            edges[e].Next();
        }
        const __m256i q = split.q;
        __m256i firstLeft = lo, firstRight = hi, secondLeft = lo, secondRight = hi;
        if (splitSide > 0) {
            firstLeft = Max64(lo, _mm256_sub_epi64(zero, q));
            secondRight = Min64(hi, _mm256_sub_epi64(_mm256_sub_epi64(zero, q), one));
        } else if (splitSide < 0) {
            firstRight = Min64(hi, q);
            secondLeft = Max64(lo, _mm256_add_epi64(q, one));
        } else {
            // A level diagonal gives the row to one of the two.
            const __m256i toSecond = _mm256_cmpgt_epi64(zero, q), lessOne = _mm256_sub_epi64(lo, one);
            firstRight = _mm256_blendv_epi8(hi, lessOne, toSecond);
            secondRight = _mm256_blendv_epi8(lessOne, hi, toSecond);
        }
        split.Next();
        // Rows outside the outline, or that it leaves empty, have neither part.
        const __m256i none = _mm256_or_si256(outside, _mm256_cmpgt_epi64(lo, hi));
        const auto lanesWith = [none](__m256i left, __m256i right) PINDLE_ROWS_AVX2 {
            const __m256i empty = _mm256_or_si256(none, _mm256_cmpgt_epi64(left, right));
            return ~_mm256_movemask_pd(_mm256_castsi256_pd(empty)) & 15;
        };
        take(i, std::min(4, count - i), firstLeft, firstRight, secondLeft, secondRight,
             lanesWith(firstLeft, firstRight), lanesWith(secondLeft, secondRight));
    }
    // Each edge left at row count, as the rows' walk leaves it.
    for (SEdgeBound* edge : {&outline[0], &outline[1], &outline[2], &outline[3], &diagonal}) {
        SEdgeBound all = edge->Stride(count);
        all.Next();
        edge->q = all.q;
        edge->r = all.r;
    }
}

PINDLE_ROWS_AVX2 void QuadRowsAvx2(SEdgeBound (&outline)[4], SEdgeBound& diagonal, int count, SQuadColumns* out)
{
    WalkQuadInLanes(outline, diagonal, count,
                    [out](int i, int rows, __m256i firstLeft, __m256i firstRight, __m256i secondLeft,
                          __m256i secondRight, int hasFirst, int hasSecond) PINDLE_ROWS_AVX2 {
                        alignas(32) int64_t fl[4], fr[4], sl[4], sr[4];
                        _mm256_store_si256(reinterpret_cast<__m256i*>(fl), firstLeft);
                        _mm256_store_si256(reinterpret_cast<__m256i*>(fr), firstRight);
                        _mm256_store_si256(reinterpret_cast<__m256i*>(sl), secondLeft);
                        _mm256_store_si256(reinterpret_cast<__m256i*>(sr), secondRight);
                        for (int k = 0; k < rows; ++k) {
                            SQuadColumns& c = out[i + k];
                            c.firstLeft = fl[k];
                            c.firstRight = fr[k];
                            c.secondLeft = sl[k];
                            c.secondRight = sr[k];
                            c.hasFirst = (hasFirst >> k) & 1;
                            c.hasSecond = (hasSecond >> k) & 1;
                        }
                    });
}

// Round(v) of four lanes: floor(v) and one more where v - floor(v) >= 1/2, the same operations as
// Round's, exact for the values of a span that fits 32 bits.
PINDLE_ROWS_AVX2 inline __m128i RoundLanes(__m256d v)
{
    const __m256d down = _mm256_floor_pd(v);
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(v, down), _mm256_set1_pd(0.5), _CMP_GE_OQ),
                                     _mm256_set1_pd(1.0));
    return _mm256_cvttpd_epi32(_mm256_add_pd(down, up));
}

// The texel positions of four rows' pixels (x, y), each lane from the plane of the triangle
// its `second` lane picks, as CTexelStart::At gives them: the same operations in the same order.
PINDLE_ROWS_AVX2 inline void StartLanes(const SQuadPlanes& p, __m256d second, __m128i x, __m128i y, __m128i& tx,
                                        __m128i& ty)
{
    const auto pick = [second](const double (&v)[2]) PINDLE_ROWS_AVX2 {
        return _mm256_blendv_pd(_mm256_set1_pd(v[0]), _mm256_set1_pd(v[1]), second);
    };
    const __m256d dx = _mm256_sub_pd(_mm256_cvtepi32_pd(x), pick(p.x0));
    const __m256d dy = _mm256_sub_pd(_mm256_cvtepi32_pd(y), pick(p.y0));
    tx = RoundLanes(_mm256_add_pd(_mm256_add_pd(pick(p.txF0), _mm256_mul_pd(pick(p.txDx), dx)),
                                  _mm256_mul_pd(pick(p.txDy), dy)));
    ty = RoundLanes(_mm256_add_pd(_mm256_add_pd(pick(p.tyF0), _mm256_mul_pd(pick(p.tyDx), dx)),
                                  _mm256_mul_pd(pick(p.tyDy), dy)));
}

// Four 64-bit lanes, each within 32 bits, as 32-bit lanes.
PINDLE_ROWS_AVX2 inline __m128i Narrow(__m256i v)
{
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
}

// Four rows' fields are stored from lanes as two runs of four: (count, split, tx, ty) and (tx2,
// ty2, first and the padding after it).
static_assert(offsetof(SQuadRow, split) == offsetof(SQuadRow, count) + 4 &&
                  offsetof(SQuadRow, tx) == offsetof(SQuadRow, count) + 8 &&
                  offsetof(SQuadRow, ty) == offsetof(SQuadRow, count) + 12 &&
                  offsetof(SQuadRow, tx2) == offsetof(SQuadRow, count) + 16 &&
                  offsetof(SQuadRow, ty2) == offsetof(SQuadRow, tx2) + 4 &&
                  offsetof(SQuadRow, first) == offsetof(SQuadRow, tx2) + 8 &&
                  sizeof(SQuadRow) >= offsetof(SQuadRow, tx2) + 16,
              "the rows' fields in the order the lanes store them");

// One part's columns of four rows cut to the target (as CutToTarget): the first column and the
// count of each lane, both zero where the part has none; the lanes that have columns, a bit each.
PINDLE_ROWS_AVX2 inline int CutLanes(__m256i l, __m256i r, int has, __m256i last, __m128i& first, __m128i& columns)
{
    const __m256i zero = _mm256_setzero_si256(), bits = _mm256_setr_epi64x(1, 2, 4, 8);
    l = Max64(l, zero);
    r = Min64(r, last);
    const __m256i listed = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(has), bits), bits);
    const __m256i in = _mm256_andnot_si256(_mm256_cmpgt_epi64(l, r), listed);
    first = Narrow(_mm256_and_si256(l, in));
    // r + 1 - l where in (all ones, -1), 0 - 0 elsewhere.
    columns = _mm_sub_epi32(Narrow(_mm256_sub_epi64(_mm256_and_si256(r, in), in)), first);
    return _mm256_movemask_pd(_mm256_castsi256_pd(in));
}

// (a, b, c, d) of four lanes as four lanes of (a, b, c, d).
PINDLE_ROWS_AVX2 inline void Transpose(__m128i a, __m128i b, __m128i c, __m128i d, __m128i (&out)[4])
{
    const __m128i ab = _mm_unpacklo_epi32(a, b), cd = _mm_unpacklo_epi32(c, d);
    const __m128i abHigh = _mm_unpackhi_epi32(a, b), cdHigh = _mm_unpackhi_epi32(c, d);
    out[0] = _mm_unpacklo_epi64(ab, cd);
    out[1] = _mm_unpackhi_epi64(ab, cd);
    out[2] = _mm_unpacklo_epi64(abHigh, cdHigh);
    out[3] = _mm_unpackhi_epi64(abHigh, cdHigh);
}

// The rows of a quad kernel batch from the walk in lanes, four rows at a time: each triangle's
// columns cut to the target, the left part's first pixel and texel positions, the right one's
// where there are two, as DrawQuadRowBatches works them out row by row.
class CRowBatchLanes
{
public:
    PINDLE_ROWS_AVX2 CRowBatchLanes(int y, const SQuadPlanes& planes, const STarget& target, SQuadRow* out,
                                    int* left)
        : m_y(y), m_planes(planes), m_pixels(target.pixels), m_pitch(target.pitch), m_out(out), m_left(left),
          m_last(_mm256_set1_epi64x(target.width - 1))
    {
    }

    int Rows() const { return m_n; }

    PINDLE_ROWS_AVX2 void Take(int i, int rows, __m256i firstLeft, __m256i firstRight, __m256i secondLeft,
                               __m256i secondRight, int hasFirst, int hasSecond)
    {
        __m128i al, an, bl, bn;
        const int with = CutLanes(firstLeft, firstRight, hasFirst, m_last, al, an) |
                         CutLanes(secondLeft, secondRight, hasSecond, m_last, bl, bn);
        if (with == 0)
            return;
        // The first triangle's part is the left one where it has columns and the second has none
        // or starts right of it.
        const __m128i ones = _mm_set1_epi32(-1);
        const __m128i aIn = _mm_cmpgt_epi32(an, _mm_setzero_si128()), bIn = _mm_cmpgt_epi32(bn, _mm_setzero_si128());
        const __m128i aLeft = _mm_and_si128(aIn, _mm_or_si128(_mm_xor_si128(bIn, ones), _mm_cmpgt_epi32(bl, al)));
        const __m128i both = _mm_and_si128(aIn, bIn);
        const __m128i ll = _mm_blendv_epi8(bl, al, aLeft), ln = _mm_blendv_epi8(bn, an, aLeft);
        const __m128i rl = _mm_blendv_epi8(al, bl, aLeft), rn = _mm_blendv_epi8(an, bn, aLeft);
        const __m128i count = _mm_add_epi32(ln, _mm_and_si128(both, rn));
        const __m128i ys = _mm_add_epi32(_mm_set1_epi32(m_y + i), _mm_setr_epi32(0, 1, 2, 3));
        const __m256d bLeft = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_xor_si128(aLeft, ones)));
        __m128i tx, ty, tx2, ty2;
        StartLanes(m_planes, bLeft, ll, ys, tx, ty);
        StartLanes(m_planes, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(aLeft)), rl, ys, tx2, ty2);
        tx2 = _mm_blendv_epi8(tx, tx2, both);
        ty2 = _mm_blendv_epi8(ty, ty2, both);
        const __m128i first = _mm_andnot_si128(aLeft, _mm_set1_epi32(1));
        // The rows' fields (count, split, tx, ty) and (tx2, ty2, first and its padding), a row to
        // each; rows without columns are left out.
        __m128i front[4], back[4];
        Transpose(count, ln, tx, ty, front);
        Transpose(tx2, ty2, first, _mm_setzero_si128(), back);
        alignas(16) int32_t columns[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(columns), ll);
        uint32_t* const rowStart = m_pixels + int64_t(m_y + i) * m_pitch;
        for (int k = 0; k < rows; ++k) {
            if (!((with >> k) & 1))
                continue;
            SQuadRow& row = m_out[m_n];
            m_left[m_n++] = columns[k];
            row.dst = rowStart + k * m_pitch + columns[k];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&row.count), front[k]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&row.tx2), back[k]);
        }
    }

private:
    int m_y;
    const SQuadPlanes& m_planes;
    uint32_t* m_pixels;
    int64_t m_pitch;
    SQuadRow* m_out;
    int* m_left;
    __m256i m_last;
    int m_n = 0;
};

PINDLE_ROWS_AVX2 int QuadRowBatchAvx2(SEdgeBound (&outline)[4], SEdgeBound& diagonal, int count, int y,
                                      const SQuadPlanes& planes, const STarget& target, SQuadRow* out, int* left)
{
    CRowBatchLanes batch(y, planes, target, out, left);
    WalkQuadInLanes(outline, diagonal, count,
                    [&batch](int i, int rows, __m256i firstLeft, __m256i firstRight, __m256i secondLeft,
                             __m256i secondRight, int hasFirst, int hasSecond) PINDLE_ROWS_AVX2 {
                        batch.Take(i, rows, firstLeft, firstRight, secondLeft, secondRight, hasFirst, hasSecond);
                    });
    return batch.Rows();
}

bool QuadRowsInLanes()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !ScalarKernelsForced();
}
#else
bool QuadRowsInLanes() { return false; }
void QuadRowsAvx2(SEdgeBound (&)[4], SEdgeBound&, int, SQuadColumns*) {}
int QuadRowBatchAvx2(SEdgeBound (&)[4], SEdgeBound&, int, int, const SQuadPlanes&, const STarget&, SQuadRow*, int*)
{
    return -1;
}
#endif

}  // namespace

SQuadPlanes::SQuadPlanes(const STriangle& first, const STriangle& second)
{
    const STriangle* t[2] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        x0[k] = t[k]->tx.x0;
        y0[k] = t[k]->tx.y0;
        txF0[k] = t[k]->tx.f0;
        tyF0[k] = t[k]->ty.f0;
        txDx[k] = t[k]->tx.dx;
        tyDx[k] = t[k]->ty.dx;
        txDy[k] = t[k]->tx.dy;
        tyDy[k] = t[k]->ty.dy;
    }
}

int CQuadWalker::RowBatch(int count, int y, const SQuadPlanes& planes, const STarget& target, SQuadRow* rows,
                          int* left)
{
    if (count <= 0)
        return 0;
    if (!QuadRowsInLanes())
        return -1;
    return QuadRowBatchAvx2(m_outline, m_diagonal, count, y, planes, target, rows, left);
}

void CQuadWalker::Rows(int count, SQuadColumns* out)
{
    if (count <= 0)
        return;
    if (QuadRowsInLanes()) {
        QuadRowsAvx2(m_outline, m_diagonal, count, out);
        return;
    }
    // The outline's bounds gathered in the first triangle's fields: lo, hi, and whether a level
    // edge leaves the row.
    for (int i = 0; i < count; ++i) {
        out[i].firstLeft = INT64_MIN / 4;
        out[i].firstRight = INT64_MAX / 4;
        out[i].hasFirst = true;
    }
    for (SEdgeBound& edge : m_outline) {
        if (edge.side > 0)
            WalkEdge(edge, count, [out](int i, const SEdgeBound& e) {
                out[i].firstLeft = std::max(out[i].firstLeft, -e.q);
            });
        else if (edge.side < 0)
            WalkEdge(edge, count, [out](int i, const SEdgeBound& e) {
                out[i].firstRight = std::min(out[i].firstRight, e.q);
            });
        else
            WalkEdge(edge, count, [out](int i, const SEdgeBound& e) { out[i].hasFirst = out[i].hasFirst && e.q >= 0; });
    }
    WalkEdge(m_diagonal, count, [out](int i, const SEdgeBound& e) {
        SplitQuadRow(out[i].hasFirst, out[i].firstLeft, out[i].firstRight, e, out[i]);
    });
}

void PairTriangles(STriangle& first, const STriangle& second)
{
    first.pairedWithNext = true;
    first.diagonal = first.nextDiagonal = -1;
    // The shared diagonal: an edge of each, the same line run the other way.
    int da = -1, db = -1;
    for (int e = 0; e < 3 && da < 0; ++e)
        for (int f = 0; f < 3; ++f)
            if (first.a[e] == -second.a[f] && first.b[e] == -second.b[f] && first.c[e] == -second.c[f]) {
                da = e;
                db = f;
                break;
            }
    if (da < 0)
        return;
    // Both triangles wind the same way (set-up orders them so), so the outline runs: the
    // second's two other edges, then the first's. The quad is convex when it turns the same
    // way as the triangles do at both ends of the diagonal (strictly: a straight angle there
    // is left to the triangles' own walks).
    const auto cross = [](const STriangle& t, int e, const STriangle& u, int f) {
        // Edge directions (dx, dy) = (b, -a).
        return t.b[e] * -u.a[f] - -t.a[e] * u.b[f];
    };
    const int a1 = (da + 1) % 3, a2 = (da + 2) % 3, b1 = (db + 1) % 3, b2 = (db + 2) % 3;
    const int64_t turn = cross(first, a1, first, a2);
    const int64_t atEnd = cross(second, b2, first, a1), atStart = cross(first, a2, second, b1);
    if ((turn > 0 && atEnd > 0 && atStart > 0) || (turn < 0 && atEnd < 0 && atStart < 0)) {
        first.diagonal = int8_t(da);
        first.nextDiagonal = int8_t(db);
    }
}

namespace {

const auto Fits = [](int64_t v) { return v > -kFixedLimit && v < kFixedLimit; };

// Columns [l, r] cut to the target: the first and the count; false when none is left.
bool CutToTarget(int64_t l, int64_t r, const STarget& target, int& first, int& count)
{
    l = std::max<int64_t>(l, 0);
    r = std::min<int64_t>(r, target.width - 1);
    if (l > r)
        return false;
    first = int(l);
    count = int(r - l) + 1;
    return true;
}

// The walker's row's covered columns cut to the target: the first and the count; false when none.
bool RowSpan(const CRowWalker& walker, const STarget& target, int& xl, int& count)
{
    int64_t l, r;
    return walker.Span(l, r) && CutToTarget(l, r, target, xl, count);
}

// The quad walker's row's columns of each of its triangles cut to the target, as RowSpan gives
// them (inline: called once a row, its six values would otherwise go through memory).
__attribute__((always_inline)) inline void QuadRowSpans(const CQuadWalker& walk, const STarget& target, bool& hasA,
                                                       int& al, int& an, bool& hasB, int& bl, int& bn)
{
    bool inA, inB;
    int64_t l, r, m, n;
    walk.Spans(inA, l, r, inB, m, n);
    hasA = inA && CutToTarget(l, r, target, al, an);
    hasB = inB && CutToTarget(m, n, target, bl, bn);
}

// Where the fast kernels' span of a row starts (16.16 texel positions of its first pixel) and
// the fetch it takes; false when the row needs the per-pixel path.
bool FastStart(const STriangle& t, const SDrawState& state, int y, int xl, int count, int64_t& tx, int64_t& ty,
               ESpanFetch& fetch)
{
    if (!t.fast)
        return false;
    tx = Round(t.tx.At(xl, y));
    ty = Round(t.ty.At(xl, y));
    // The last group's idle lanes step up to seven pixels past the span's end.
    if (!Fits(tx) || !Fits(ty) || !Fits(tx + t.dtx * (count + 7)) || !Fits(ty + t.dty * (count + 7)))
        return false;
    fetch = t.filter == EFilter::Linear ? ESpanFetch::Bilinear : ESpanFetch::Point;
    if (t.dtx == 65536 && t.dty == 0) {
        const int64_t qx = Quantize(tx), qy = Quantize(ty);
        const bool aligned = fetch == ESpanFetch::Point || ((qx & 127) == 0 && (qy & 127) == 0);
        const int64_t ix = qx >> 7, iy = qy >> 7;
        if (aligned && ix >= 0 && ix + count <= state.texture.width && iy >= 0 && iy < state.texture.height)
            fetch = ESpanFetch::Exact;
    }
    return true;
}

// The fast kernels' span of a row and the fetch it takes; false when the row needs the
// per-pixel path.
bool FastSpan(const STriangle& t, const SDrawState& state, const STarget& target, int y, int xl, int count, SSpan& s,
              ESpanFetch& fetch)
{
    int64_t tx, ty;
    if (!FastStart(t, state, y, xl, count, tx, ty, fetch))
        return false;
    s.dst = target.pixels + int64_t(y) * target.pitch + xl;
    s.count = count;
    s.tex = state.texture;
    s.tx = int32_t(tx);
    s.ty = int32_t(ty);
    s.dtx = int32_t(t.dtx);
    s.dty = int32_t(t.dty);
    s.tint = t.tint;
    s.blend = state.blend;
    s.opaqueTarget = target.opaque;
    return true;
}

// The pixels of [xl, xl + count) left of the clip and the count left inside it; false when
// none is inside.
bool ClipColumns(const STarget& target, int xl, int count, int& skip, int& inside)
{
    skip = std::max(target.clipLeft - xl, 0);
    inside = std::min(xl + count, target.clipRight) - (xl + skip);
    return inside > 0;
}

// Stepped from where they are at the span's first pixel, the texel positions of a later pixel
// are exactly those the whole span gives it (the kernels step them in 32 bits, wrapping alike).
int32_t Advance(int32_t start, int32_t step, int pixels)
{
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(pixels));
}

void DrawRow(const STriangle& t, const SDrawState& state, const STarget& target, int y, int xl, int count)
{
    int skip, inside;
    if (!ClipColumns(target, xl, count, skip, inside))
        return;
    SSpan s;
    ESpanFetch fetch;
    if (FastSpan(t, state, target, y, xl, count, s, fetch)) {
        s.dst += skip;
        s.tx = Advance(s.tx, s.dtx, skip);
        s.ty = Advance(s.ty, s.dty, skip);
        s.count = inside;
        target.kernels[int(fetch)](s);
        return;
    }
    SGeneralSpan g;
    g.dst = target.pixels + int64_t(y) * target.pitch + xl;
    g.count = count;
    g.state = &state;
    g.filter = t.filter;
    g.tx = Round(t.tx.At(xl, y));
    g.ty = Round(t.ty.At(xl, y));
    g.dtx = t.dtx;
    g.dty = t.dty;
    g.flatColor = t.flatColor;
    g.color = t.color;
    if (!t.flatColor) {
        for (int k = 0; k < 4; ++k) {
            g.c[k] = Round(t.Channel(k).At(xl, y));
            g.dc[k] = Round(t.channelDx[k]);
        }
    }
    g.dst += skip;
    g.count = inside;
    g.tx += g.dtx * skip;
    g.ty += g.dty * skip;
    for (int k = 0; k < 4; ++k)
        g.c[k] += g.dc[k] * skip;
    DrawSpanGeneral(g);
}

}  // namespace

void DrawTriangleRows(const STriangle& t, const SDrawState& state, const STarget& target, int rowBegin, int rowEnd)
{
    const int y0 = std::max(rowBegin, t.yMin), y1 = std::min(rowEnd, t.yMax);
    if (y0 > y1)
        return;
    CRowWalker walker(t, y0);
    for (int y = y0; y <= y1; ++y, walker.Next()) {
        int xl, count;
        if (RowSpan(walker, target, xl, count))
            DrawRow(t, state, target, y, xl, count);
    }
}

namespace {

// Row y of a pair of triangles: the first's columns [al, al + an) when hasA, the second's
// [bl, bl + bn) when hasB (both cut to the target).
void DrawPairRow(const STriangle& a, const STriangle& b, const SDrawState& state, const STarget& target, int y,
                 bool hasA, int al, int an, bool hasB, int bl, int bn)
{
    const int joinedLeft = std::min(al, bl), joinedRight = std::max(al + an, bl + bn);
    if (hasA && hasB && (al + an == bl || bl + bn == al) && joinedLeft >= target.clipLeft &&
        joinedRight <= target.clipRight) {
        // Side by side: one span from the left triangle's first pixel, the right one's
        // part taking over at its first pixel.
        const bool aLeft = al < bl;
        const STriangle& left = aLeft ? a : b;
        const STriangle& right = aLeft ? b : a;
        const int ll = aLeft ? al : bl, ln = aLeft ? an : bn, rl = aLeft ? bl : al, rn = aLeft ? bn : an;
        SSpan s;
        ESpanFetch fetch, rightFetch;
        int64_t rightX, rightY;
        if (!FastSpan(left, state, target, y, ll, ln, s, fetch)) {
            // The per-pixel path for both, below.
        } else if (fetch == ESpanFetch::Exact) {
            // Texels copied one to a pixel take no second part: the left part's span is the one
            // DrawRow would make (the row lies inside the clip), the right part drawn on its own.
            target.kernels[int(fetch)](s);
            DrawRow(right, state, target, y, rl, rn);
            return;
        } else if (FastStart(right, state, y, rl, rn, rightX, rightY, rightFetch) && fetch == rightFetch) {
            s.count = ln + rn;
            s.split = ln;
            s.tx2 = int32_t(rightX);
            s.ty2 = int32_t(rightY);
            s.dtx2 = int32_t(right.dtx);
            s.dty2 = int32_t(right.dty);
            target.kernels[int(fetch)](s);
            return;
        }
    }
    if (hasA)
        DrawRow(a, state, target, y, al, an);
    if (hasB)
        DrawRow(b, state, target, y, bl, bn);
}

// The texel positions of pixels of a triangle whose positions fit everywhere (each within
// 32 bits), as Round(t.tx.At(x, y)) and Round(t.ty.At(x, y)) give them: the same operations
// in the same order (both planes start at the same vertex), the two planes side by side.
class CTexelStart
{
public:
    explicit CTexelStart(const STriangle& t)
#ifdef __SSE2__
        : m_origin(_mm_set_pd(t.tx.y0, t.tx.x0)), m_f0(_mm_set_pd(t.ty.f0, t.tx.f0)),
          m_dx(_mm_set_pd(t.ty.dx, t.tx.dx)), m_dy(_mm_set_pd(t.ty.dy, t.tx.dy))
#else
        : m_t(t)
#endif
    {
    }

    void At(int x, int y, int32_t& tx, int32_t& ty) const
    {
#ifdef __SSE2__
        // (x - x0, y - y0), then f0 + dx * (x - x0) + dy * (y - y0) for both planes.
        const __m128d d = _mm_sub_pd(_mm_set_pd(double(y), double(x)), m_origin);
        const __m128d v = _mm_add_pd(_mm_add_pd(m_f0, _mm_mul_pd(m_dx, _mm_unpacklo_pd(d, d))),
                                     _mm_mul_pd(m_dy, _mm_unpackhi_pd(d, d)));
        // Round, floor(v + 1/2): v is its truncation t (within 32 bits throughout) plus the rest
        // f, exact and in (-1, 1); the result is t, one more where f >= 1/2 and one less where
        // f < -1/2 (the comparisons' all-ones lanes taken as -1).
        const __m128i t = _mm_cvttpd_epi32(v);
        const __m128d f = _mm_sub_pd(v, _mm_cvtepi32_pd(t));
        const __m128 up = _mm_castpd_ps(_mm_cmpge_pd(f, _mm_set1_pd(0.5)));
        const __m128 down = _mm_castpd_ps(_mm_cmplt_pd(f, _mm_set1_pd(-0.5)));
        // Lanes: up for x and y, then down for x and y.
        const __m128i upDown = _mm_castps_si128(_mm_shuffle_ps(up, down, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(t, upDown), _mm_srli_si128(upDown, 8));
        tx = _mm_cvtsi128_si32(rounded);
        ty = _mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 1));
#else
        const double dx = double(x) - m_t.tx.x0, dy = double(y) - m_t.tx.y0;
        tx = int32_t(Round(m_t.tx.f0 + m_t.tx.dx * dx + m_t.tx.dy * dy));
        ty = int32_t(Round(m_t.ty.f0 + m_t.ty.dx * dx + m_t.ty.dy * dy));
#endif
    }

private:
#ifdef __SSE2__
    __m128d m_origin, m_f0, m_dx, m_dy;
#else
    const STriangle& m_t;
#endif
};

}  // namespace

// A turned quad's rows read its texture along slanting lines, a few texels from each of
// several texel rows a group of pixels, which the processor's own prefetching does not foresee:
// a texture of a sprite's size (a few kilobytes, likely not in the nearer caches since it was
// last drawn a frame ago) is asked for whole before its rows are walked and drawn.
void PrefetchTexture(const STextureView& tex)
{
    constexpr int64_t kLargest = 64 * 1024, kLine = 64;
    const int64_t bytes = int64_t(tex.pitch) * tex.height * int64_t(sizeof(uint32_t));
    if (!tex.texels || bytes > kLargest)
        return;
    const char* texels = reinterpret_cast<const char*>(tex.texels);
    for (int64_t at = 0; at < bytes; at += kLine)
        __builtin_prefetch(texels + at);
}

namespace {

// Cuts a quad row starting at column `left` to the target's clip columns: the positions of
// the pixels left stepped from the row's parts' starts, as DrawRow steps those of each
// triangle's part of the row; false when none is left.
bool ClipQuadRow(SQuadRow& row, int left, const STarget& target, const int32_t dtx[2], const int32_t dty[2])
{
    const int skip = std::max(target.clipLeft - left, 0);
    const int end = int(std::min<int64_t>(row.count, int64_t(target.clipRight) - left));
    if (skip >= end)
        return false;
    const int a = row.first, b = 1 - row.first;
    if (skip >= row.split) {
        // Only the second part is left.
        row.first = b;
        row.tx = row.tx2 = Advance(row.tx2, dtx[b], skip - row.split);
        row.ty = row.ty2 = Advance(row.ty2, dty[b], skip - row.split);
        row.split = end - skip;
    } else {
        row.tx = Advance(row.tx, dtx[a], skip);
        row.ty = Advance(row.ty, dty[a], skip);
        row.split = std::min(row.split, end) - skip;
    }
    row.dst += skip;
    row.count = end - skip;
    return true;
}

// The rows [y0, y1] of a convex quad whose two triangles both take the fast kernels' one
// filtered fetch everywhere (see DrawTurnedQuadRows), each cut to the target's clip when
// Clipped.
template <bool Clipped>
void DrawQuadRowBatches(const STriangle& a, const STriangle& b, const SDrawState& state, const STarget& target,
                        int y0, int y1)
{
    CQuadWalker walk(a, b, y0);
    const CTexelStart starts[2] = {CTexelStart(a), CTexelStart(b)};
    SQuadRows q;
    q.tex = state.texture;
    q.tint = a.tint;
    q.blend = state.blend;
    q.opaqueTarget = target.opaque;
    q.dtx[0] = int32_t(a.dtx);
    q.dty[0] = int32_t(a.dty);
    q.dtx[1] = int32_t(b.dtx);
    q.dty[1] = int32_t(b.dty);
    q.spanKernel = target.kernels[int(ESpanFetch::Bilinear)];
    const QuadRowsKernel kernel = target.quadRows ? target.quadRows : DrawQuadRowsAsSpans;
    constexpr int kBatch = 64;
    SQuadColumns columns[kBatch];
    SQuadRow rows[kBatch];
    int lefts[kBatch];
    const SQuadPlanes planes(a, b);
    q.rows = rows;
    for (int top = y0; top <= y1; top += kBatch) {
        const int count = std::min(kBatch, y1 - top + 1);
        // The rows with columns, each one's first column in lefts: four at a time in lanes where
        // the walk runs so, otherwise one at a time from the walk's columns.
        int n = walk.RowBatch(count, top, planes, target, rows, lefts);
        if (n < 0) {
            walk.Rows(count, columns);
            n = 0;
            for (int i = 0; i < count; ++i) {
                const SQuadColumns& c = columns[i];
                int al = 0, an = 0, bl = 0, bn = 0;
                const bool hasA = c.hasFirst && CutToTarget(c.firstLeft, c.firstRight, target, al, an);
                const bool hasB = c.hasSecond && CutToTarget(c.secondLeft, c.secondRight, target, bl, bn);
                if (!hasA && !hasB)
                    continue;
                // One part, or the left one of two (the right taking over at its first pixel).
                const int y = top + i;
                const int left = hasA && (!hasB || al < bl) ? 0 : 1;
                const int ll = left == 0 ? al : bl, ln = left == 0 ? an : bn;
                lefts[n] = ll;
                SQuadRow& row = rows[n++];
                row.dst = target.pixels + int64_t(y) * target.pitch + ll;
                row.first = left;
                row.count = row.split = ln;
                starts[left].At(ll, y, row.tx, row.ty);
                row.tx2 = row.tx;
                row.ty2 = row.ty;
                if (hasA && hasB) {
                    row.count = ln + (left == 0 ? bn : an);
                    starts[1 - left].At(left == 0 ? bl : al, y, row.tx2, row.ty2);
                }
            }
        }
        if (Clipped) {
            int kept = 0;
            for (int i = 0; i < n; ++i)
                if (ClipQuadRow(rows[i], lefts[i], target, q.dtx, q.dty))
                    rows[kept++] = rows[i];
            n = kept;
        }
        if (n > 0) {
            q.rowCount = n;
            kernel(q);
        }
    }
}

// The rows [y0, y1] of a convex quad whose two triangles both take the fast kernels' one
// filtered fetch (never the exact copy: the quad is turned or scaled) everywhere: each row's
// parts and their texel positions worked out as DrawPairRow's would be (so the same pixels),
// cut to the target's clip, without its checks, and handed to the quad kernel in batches.
// False (nothing drawn) for any other quad.
bool DrawTurnedQuadRows(const STriangle& a, const STriangle& b, const SDrawState& state, const STarget& target,
                        int y0, int y1)
{
    if (!IsTurnedQuad(a, b))
        return false;
    if (std::min(a.xMin, b.xMin) < target.clipLeft || std::max(a.xMax, b.xMax) >= target.clipRight)
        DrawQuadRowBatches<true>(a, b, state, target, y0, y1);
    else
        DrawQuadRowBatches<false>(a, b, state, target, y0, y1);
    return true;
}

}  // namespace

bool IsTurnedQuad(const STriangle& a, const STriangle& b)
{
    const auto turned = [](const STriangle& t) {
        return t.fitsEverywhere && t.filter != EFilter::Point && !(t.dtx == 65536 && t.dty == 0);
    };
    return a.pairedWithNext && a.diagonal >= 0 && turned(a) && turned(b) && a.filter == b.filter && a.tint == b.tint;
}

void DrawTrianglePairRows(const STriangle& a, const STriangle& b, const SDrawState& state, const STarget& target,
                          int rowBegin, int rowEnd)
{
    const int y0 = std::max(rowBegin, std::min(a.yMin, b.yMin)), y1 = std::min(rowEnd, std::max(a.yMax, b.yMax));
    if (y0 > y1)
        return;
    if (a.diagonal >= 0) {
        if (DrawTurnedQuadRows(a, b, state, target, y0, y1))
            return;
        CQuadWalker walk(a, b, y0);
        for (int y = y0; y <= y1; ++y, walk.Next()) {
            bool hasA, hasB;
            int al = 0, an = 0, bl = 0, bn = 0;
            QuadRowSpans(walk, target, hasA, al, an, hasB, bl, bn);
            DrawPairRow(a, b, state, target, y, hasA, al, an, hasB, bl, bn);
        }
        return;
    }
    CRowWalker walkA(a, y0), walkB(b, y0);
    for (int y = y0; y <= y1; ++y, walkA.Next(), walkB.Next()) {
        int al = 0, an = 0, bl = 0, bn = 0;
        const bool hasA = RowSpan(walkA, target, al, an), hasB = RowSpan(walkB, target, bl, bn);
        DrawPairRow(a, b, state, target, y, hasA, al, an, hasB, bl, bn);
    }
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
