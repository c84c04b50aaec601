// The fast paths must not change a single bit: SIMD kernels against the scalar reference,
// span by span and over whole scenes, and any number of drawing threads against one.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gfx_test_support.h"
#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/spans.h"
#include "platform/gfx/raster/triangle.h"

namespace {

using namespace gfxtest;
using namespace platform::gfx::raster;

TEST(PixelMath, ProductsDivideBy255WithRounding)
{
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
            ASSERT_EQ(Div255(a * b), uint32_t(std::lround(a * b / 255.0))) << a << " " << b;
}

TEST(PixelMath, BilinearAtTexelCentresAndHalfway)
{
    const uint32_t t[4] = {0x10203040u, 0x50607080u, 0x90a0b0c0u, 0xffffffffu};
    const STextureView view{t, 2, 2, 2};
    const EAddress c = EAddress::Clamp;
    // Linear positions are u * width * 65536 - 32768: texel centres land on whole texels.
    EXPECT_EQ(SampleLinear(view, c, c, 0, 0), t[0]);
    EXPECT_EQ(SampleLinear(view, c, c, 65536, 65536), t[3]);
    EXPECT_EQ(SampleLinear(view, c, c, 65536 - 3, 3), t[1]);  // float noise is rounded away
    EXPECT_EQ(SampleLinear(view, c, c, 32768, 0), 0x30405060u);
    EXPECT_EQ(SampleLinear(view, c, c, -500000, 900000), t[2]);  // clamped to the corner
    EXPECT_EQ(SampleLinear(view, EAddress::Wrap, c, 2 * 65536, 0), t[0]);
}

// Sprites are mostly wholly opaque or wholly clear, where the blending kernels take short
// ways: runs of random texels are made opaque, clear or left translucent, so that many groups
// of eight pixels are all one or the other and many mix them.
void MakeSpritelike(std::vector<uint32_t>& texels)
{
    for (size_t i = 0; i < texels.size(); ++i) {
        const size_t run = (i / 13) % 3;
        if (run == 1)
            texels[i] |= 0xff000000u;
        else if (run == 2)
            texels[i] &= 0x00ffffffu;
    }
}

// So many random texels, made sprite-like.
std::vector<uint32_t> SpritelikeTexels(std::mt19937& rng, size_t count)
{
    std::vector<uint32_t> texels(count);
    for (uint32_t& t : texels)
        t = rng();
    MakeSpritelike(texels);
    return texels;
}

// Two ways of drawing the same thing, each over its own copy of the same random pixels (made
// opaque when asked): each way is handed the start of its copy; the two copies after drawing.
template <class First, class Second>
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> DrawBothWays(std::mt19937& rng, size_t pixels, bool opaque,
                                                                     First first, Second second)
{
    std::vector<uint32_t> a(pixels);
    for (uint32_t& p : a)
        p = opaque ? rng() | 0xff000000u : rng();
    std::vector<uint32_t> b = a;
    first(a.data());
    second(b.data());
    return {std::move(a), std::move(b)};
}

// The span drawn by both kernels from pixel 'at' of the same 64 random pixels (of alpha 255
// when the span says its target is opaque).
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> DrawWithBothKernels(std::mt19937& rng, SSpan s, int at,
                                                                            SpanKernel fast, SpanKernel slow)
{
    const auto with = [&](SpanKernel kernel) {
        return [&s, at, kernel](uint32_t* pixels) {
            s.dst = pixels + at;
            kernel(s);
        };
    };
    return DrawBothWays(rng, 64, s.opaqueTarget, with(fast), with(slow));
}

class SpanKernels : public ::testing::TestWithParam<ESpanFetch>
{
};

TEST_P(SpanKernels, SimdMatchesScalarOnRandomSpans)
{
    if (!HasSimdKernels())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(7);
    ForceScalarKernels(false);
    const SpanKernel fast = GetSpanKernel(GetParam()), slow = GetScalarSpanKernel(GetParam());
    // A sprite's texture, and ones down to a texel wide or tall, where the kernels' pairs of
    // texel columns or rows reach past the edge. Positions run from ten texels before the
    // texture to well past it, so every edge is sampled beyond.
    const struct
    {
        int width, height, rounds;
    } textures[] = {{37, 23, 3000}, {2, 2, 400}, {1, 3, 300}, {3, 1, 300}, {2, 9, 400}, {9, 2, 400}};
    for (const auto& size : textures) {
        const std::vector<uint32_t> tex = SpritelikeTexels(rng, size_t(size.width) * size.height);
        const STextureView view{tex.data(), size.width, size.height, size.width};
        const int w = size.width, h = size.height;
        for (int round = 0; round < size.rounds; ++round) {
            SSpan s;
            s.count = int(rng() % 40) + 1;
            s.tex = view;
            const bool exact = GetParam() == ESpanFetch::Exact;
            s.tx = exact ? int32_t(rng() % uint32_t(w + 1 - s.count > 0 ? w + 1 - s.count : 1)) * 65536
                         : int32_t(rng() % uint32_t((w + 23) << 16)) - (10 << 16);
            s.ty = exact ? int32_t(rng() % uint32_t(h)) * 65536 : int32_t(rng() % uint32_t((h + 17) << 16)) - (10 << 16);
            s.dtx = exact ? 65536 : int32_t(rng() % 200000) - 100000;
            s.dty = exact ? 0 : int32_t(rng() % 200000) - 100000;
            if (exact && s.count > w)
                s.count = w;
            s.tint = round % 3 == 0 ? 0xffffffffu : rng();
            s.blend = round % 2 == 0;
            s.opaqueTarget = round % 4 < 2;
            const auto drawn = DrawWithBothKernels(rng, s, 3, fast, slow);
            ASSERT_EQ(drawn.first, drawn.second)
                << size.width << " x " << size.height << " round " << round << " count " << s.count;
        }
    }
}

// Unturned sprites: level spans stepping one texel a pixel (drawn at their size) or any other
// step, in one part or two, over textures down to one and two texels wide, from left of the texture to
// right of it (the bilinear kernel loads such groups whole where they lie inside, and pairs
// of texels at the edges).
TEST(SpanKernels, SimdBilinearMatchesScalarOnLevelSpans)
{
    if (!HasSimdKernels())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(13);
    ForceScalarKernels(false);
    const SpanKernel fast = GetSpanKernel(ESpanFetch::Bilinear), slow = GetScalarSpanKernel(ESpanFetch::Bilinear);
    // One texel a pixel, and the steps of enlarged and shrunk sprites (up to two texels a
    // pixel the kernel fetches each row's texels with two loads), backwards too.
    for (const int32_t step : {65536, 0, 20000, 65535, 76200, 131071, 131072, 131073, 200000, -40000})
    for (const int width : {1, 2, 3, 9, 10, 17, 18, 40, 64}) {
        const int height = 1 + int(rng() % 12);
        const std::vector<uint32_t> tex = SpritelikeTexels(rng, size_t(width) * size_t(height));
        const STextureView view{tex.data(), width, height, width};
        for (int round = 0; round < 1500; ++round) {
            SSpan s;
            s.tex = view;
            s.count = int(rng() % 48) + 1;
            // Any sub-texel offset, or on the texel centres (the half texel of linear sampling).
            const int32_t fraction = round % 4 == 0 ? 32768 : int32_t(rng() % 65536);
            s.tx = (int32_t(rng() % uint32_t(width + 20)) - 12) * 65536 + fraction - 65536;
            s.ty = int32_t(rng() % uint32_t((height + 4) << 16)) - (2 << 16);
            s.dtx = step;
            s.dty = 0;
            if (round % 3 == 1 && s.count > 1) {
                s.split = 1 + int(rng() % uint32_t(s.count - 1));
                s.tx2 = s.tx + s.split * step + (round % 2 ? 0 : int32_t(rng() % 8000) - 4000);
                s.ty2 = round % 6 == 1 ? s.ty : s.ty + int32_t(rng() % 30000);
                s.dtx2 = round % 5 == 1 ? step + int32_t(rng() % 500) : step;
            }
            s.tint = round % 3 == 0 ? rng() : 0xffffffffu;
            s.blend = round % 2 == 0;
            s.opaqueTarget = round % 4 < 2;
            const auto drawn = DrawWithBothKernels(rng, s, 5, fast, slow);
            ASSERT_EQ(drawn.first, drawn.second) << "step " << step << " width " << width << " round " << round << " tx "
                                                 << s.tx << " count " << s.count << " split " << s.split;
        }
    }
}

// Turned quads hand their rows to the quad kernel in batches: each row in one part or two
// (the second's positions and steps its own, taking over in any lane of a group), textures
// down to a texel across (drawn through the span kernel), level quads too. Every row must get
// what its own span through the scalar kernel gives it.
TEST(SpanKernels, SimdQuadRowsMatchTheirRowsAsScalarSpans)
{
    if (!HasSimdKernels())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(17);
    ForceScalarKernels(false);
    constexpr int kRowPixels = 64, kMaxRows = 24;
    const struct
    {
        int width, height, rounds;
    } textures[] = {{37, 23, 1500}, {2, 2, 200}, {1, 3, 150}, {3, 1, 150}, {2, 9, 200}, {9, 2, 200}};
    for (const auto& size : textures) {
        const std::vector<uint32_t> tex = SpritelikeTexels(rng, size_t(size.width) * size.height);
        const int w = size.width, h = size.height;
        for (int round = 0; round < size.rounds; ++round) {
            SQuadRows q;
            q.tex = STextureView{tex.data(), w, h, w};
            // Steps of any size and sign; every tenth quad level (every other one of those
            // mirrored, stepping backwards about a texel a pixel), and every fifth one turned so
            // little from level or from half round that its groups mostly read their taps side
            // by side from one texel row.
            const bool level = round % 10 == 9, mirrored = level && round % 20 == 19;
            const bool nearlyLevel = round % 5 == 2;
            const int32_t way = round % 10 == 2 ? 1 : -1;
            const auto small = [&rng](int32_t most) { return int32_t(rng() % uint32_t(2 * most + 1)) - most; };
            for (int t = 0; t < 2; ++t) {
                q.dtx[t] = mirrored      ? -65536 + small(1024)
                           : nearlyLevel ? way * 65536 + small(1024)
                                         : int32_t(rng() % 200000) - 100000;
                q.dty[t] = level ? 0 : nearlyLevel ? small(2048) : int32_t(rng() % 200000) - 100000;
            }
            q.tint = round % 3 == 0 ? 0xffffffffu : rng();
            q.blend = round % 2 == 0 || nearlyLevel || mirrored;
            q.opaqueTarget = round % 4 < 2;
            std::vector<SQuadRow> rows(size_t(1 + rng() % kMaxRows));
            const auto position = [&rng](int extent) {
                return int32_t(rng() % uint32_t((extent + 20) << 16)) - (10 << 16);
            };
            for (size_t r = 0; r < rows.size(); ++r) {
                SQuadRow& row = rows[r];
                row.count = int(rng() % 45) + 1;
                row.split = rng() % 3 == 0 ? row.count : 1 + int(rng() % uint32_t(row.count));
                row.first = int(rng() % 2);
                row.tx = position(w);
                row.ty = position(h);
                row.tx2 = position(w);
                row.ty2 = position(h);
            }
            const auto draw = [&](QuadRowsKernel kernel, SpanKernel spans) {
                return [&, kernel, spans](uint32_t* pixels) {
                    for (size_t r = 0; r < rows.size(); ++r)
                        rows[r].dst = pixels + r * kRowPixels + r % 7;
                    SQuadRows drawn = q;
                    drawn.spanKernel = spans;
                    drawn.rows = rows.data();
                    drawn.rowCount = int(rows.size());
                    kernel(drawn);
                };
            };
            const auto drawn = DrawBothWays(rng, rows.size() * kRowPixels, q.opaqueTarget,
                                            draw(GetQuadRowsKernel(), GetSpanKernel(ESpanFetch::Bilinear)),
                                            draw(DrawQuadRowsAsSpans, GetScalarSpanKernel(ESpanFetch::Bilinear)));
            ASSERT_EQ(drawn.first, drawn.second) << w << " x " << h << " round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFetches, SpanKernels,
                         ::testing::Values(ESpanFetch::Exact, ESpanFetch::Point, ESpanFetch::Bilinear));

// The fast kernels take every step the device hands them, minifying ones of many texels a
// pixel included, and must give what the general per-pixel path gives for the same state.
TEST(SpanKernels, FastKernelsMatchTheGeneralPathAtAnyStep)
{
    std::mt19937 rng(5);
    const std::vector<uint32_t> tex = SpritelikeTexels(rng, 64 * 48);
    SDrawState state;
    state.texture = STextureView{tex.data(), 64, 48, 64};
    state.addressU = state.addressV = EAddress::Clamp;
    state.colorOp = state.alphaOp = EStageOp::Modulate;
    state.srcBlend = EBlend::SrcAlpha;
    state.dstBlend = EBlend::InvSrcAlpha;
    const int32_t steps[] = {65536, 65536 * 2 + 17, 65536 * 4 - 3, 65536 * 37, 65536 * 1000, -65536 * 5};
    for (bool simd : {true, false}) {
        if (simd && !HasSimdKernels())
            continue;
        ForceScalarKernels(!simd);
        for (int round = 0; round < 4000; ++round) {
            const bool linear = round % 2 == 0;
            state.blend = round % 3 != 0;
            const uint32_t tint = round % 4 == 0 ? 0xffffffffu : rng();
            SSpan s;
            s.count = int(rng() % 70) + 1;
            s.tex = state.texture;
            s.dtx = steps[rng() % 6] + int32_t(rng() % 1000);
            s.dty = round % 5 == 0 ? 0 : steps[rng() % 6] / 3;
            s.tx = int32_t(rng() % (80 << 16)) - (10 << 16);
            s.ty = int32_t(rng() % (60 << 16)) - (10 << 16);
            s.tint = tint;
            s.blend = state.blend;
            // As the device hands them out: every position, up to seven steps past the end,
            // stays below 2^30.
            const int64_t room = ((int64_t(1) << 30) - (10 << 16) - (80 << 16)) /
                                 std::max<int64_t>(std::abs(int64_t(s.dtx)), std::abs(int64_t(s.dty)));
            s.count = int(std::min<int64_t>(s.count, room - 7));
            ASSERT_GT(s.count, 0);
            // Every third span has a second part from a pixel on (two triangles side by side).
            SSpan second = s;
            if (round % 3 == 1 && s.count > 1) {
                second.count = s.count - int(rng() % uint32_t(s.count - 1)) - 1;
                s.split = s.count - second.count;
                second.tx = s.tx2 = s.tx + int32_t(rng() % 40000) - 20000;
                second.ty = s.ty2 = s.ty + int32_t(rng() % 40000) - 20000;
                second.dtx = s.dtx2 = s.dtx + int32_t(rng() % 2000) - 1000;
                second.dty = s.dty2 = round % 5 == 1 ? 0 : s.dty;
            }
            const auto drawFast = [&](uint32_t* pixels) {
                s.dst = pixels + 2;
                GetSpanKernel(linear ? ESpanFetch::Bilinear : ESpanFetch::Point)(s);
            };
            const auto drawGeneral = [&](uint32_t* pixels, const SSpan& part, int at, int count) {
                SGeneralSpan g;
                g.dst = pixels + 2 + at;
                g.count = count;
                g.state = &state;
                g.filter = linear ? EFilter::Linear : EFilter::Point;
                g.tx = part.tx;
                g.ty = part.ty;
                g.dtx = part.dtx;
                g.dty = part.dty;
                g.color = tint;
                DrawSpanGeneral(g);
            };
            const auto drawAllGeneral = [&](uint32_t* pixels) {
                if (s.split > 0) {
                    drawGeneral(pixels, s, 0, s.split);
                    drawGeneral(pixels, second, s.split, second.count);
                } else {
                    drawGeneral(pixels, s, 0, s.count);
                }
            };
            const auto drawn = DrawBothWays(rng, 80, true, drawFast, drawAllGeneral);
            ASSERT_EQ(drawn.first, drawn.second) << (simd ? "SIMD" : "scalar") << " round " << round << " step " << s.dtx
                                     << " split " << s.split;
        }
    }
    ForceScalarKernels(false);
}

// The covered columns of row y, solved on its own: pixel x is inside an edge when
// a * 256 * x + b * 256 * y + c - bias >= 0; the quotient in double, truncated, is at most one
// off, and the exact integer test settles it. False when no column is inside all three.
bool RowSpanSolved(const STriangle& t, int y, int64_t& xl, int64_t& xr)
{
    const int64_t Y = int64_t(y) * 256;
    int64_t lo = INT64_MIN / 4, hi = INT64_MAX / 4;
    for (int e = 0; e < 3; ++e) {
        const int64_t k = t.b[e] * Y + t.c[e] - t.bias[e];
        const int64_t a = t.a[e] * 256;
        if (a == 0) {
            if (k < 0)
                return false;
            continue;
        }
        int64_t x = int64_t(double(-k) / double(a));
        if (a > 0) {
            while (a * x + k < 0)
                ++x;
            while (a * (x - 1) + k >= 0)
                --x;
            lo = std::max(lo, x);
        } else {
            while (a * x + k < 0)
                --x;
            while (a * (x + 1) + k >= 0)
                ++x;
            hi = std::min(hi, x);
        }
    }
    xl = lo;
    xr = hi;
    return lo <= hi;
}

// Rows walked from one to the next must cover exactly the columns each row's own edge tests
// give: triangles of any shape and slope, on pixel corners and between them, thin slivers,
// and ones so large that they are cut to the guard band, walked from above their first row.
TEST(TriangleRows, WalkedRowsMatchEachRowsOwnSpan)
{
    std::mt19937 rng(17);
    const auto coordinate = [&](int range) {
        const double whole = double(int(rng() % uint32_t(2 * range)) - range / 2);
        return rng() % 3 == 0 ? whole : whole + double(rng() % 256) / 256.0;
    };
    SDrawState state;
    for (int round = 0; round < 3000; ++round) {
        const int range = round % 10 == 0 ? 60000 : round % 2 ? 1200 : 60;
        SScreenVertex v[3];
        for (SScreenVertex& vertex : v) {
            vertex.x = coordinate(range);
            vertex.y = coordinate(range);
        }
        if (round % 7 == 0)  // a sliver: the third vertex close to the line of the other two
            v[2].x = v[0].x + (v[1].x - v[0].x) * 0.5 + 0.01, v[2].y = v[0].y + (v[1].y - v[0].y) * 0.5;
        std::vector<STriangle> triangles;
        SetupTriangle(v, state, 0, ECull::Off, 1024, 768, triangles);
        for (const STriangle& t : triangles) {
            CRowWalker walker(t, t.yMin - 3);
            for (int y = t.yMin - 3; y <= t.yMax + 3; ++y, walker.Next()) {
                int64_t l = 0, r = 0, wl = 0, wr = 0;
                const bool walked = walker.Span(wl, wr);
                if (y < t.yMin || y > t.yMax) {
                    ASSERT_FALSE(walked) << "round " << round << " row " << y;
                    continue;
                }
                const bool own = RowSpanSolved(t, y, l, r);
                ASSERT_EQ(walked, own) << "round " << round << " row " << y;
                if (own) {
                    ASSERT_EQ(wl, l) << "round " << round << " row " << y;
                    ASSERT_EQ(wr, r) << "round " << round << " row " << y;
                }
            }
        }
    }
}

// A strip's quad walked along its outline (row by row, or in batches of rows) must give each
// row's columns to its two triangles exactly as their own walks do: quads turned at any angle, stretched thin, on pixel centres
// and between them, reaching off the target, and far larger than it; and quads that are not
// convex (or fold over) must not be walked so.
TEST(TriangleRows, QuadOutlineSplitsRowsAsItsTwoTrianglesDo)
{
    std::mt19937 rng(23);
    const auto unit = [&] { return double(rng() % 100000) / 100000.0; };
    const struct
    {
        const char* kind;
        double size, thinness;  // the quad's width in pixels, its height as a part of that
        double reach;           // how far past the target's edges its centre may lie
        bool onCentres;         // vertices on whole pixels
        int rounds;
    } cases[] = {
        {"sprite", 50, 0.9, 0, false, 400},   {"pixel-aligned", 40, 0.75, 0, true, 300},
        {"thin", 60, 0.01, 0, false, 300},    {"sliver", 300, 0.002, 0, false, 200},
        {"off screen", 90, 0.8, 200, false, 300}, {"huge", 5000, 0.7, 500, false, 100},
        {"tiny", 1.5, 0.8, 0, false, 300},
    };
    SDrawState state;
    for (const auto& c : cases) {
        int convex = 0;
        for (int round = 0; round < c.rounds; ++round) {
            const double cx = -c.reach + unit() * (1024 + 2 * c.reach), cy = -c.reach + unit() * (768 + 2 * c.reach);
            const double angle = round % 5 == 0 ? 0.0 : unit() * 6.2831853, w = c.size * (0.5 + unit());
            const double h = w * c.thinness;
            // Strip order: bottom-left, top-left, bottom-right, top-right, turned about the centre.
            const double corners[4][2] = {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}};
            SScreenVertex v[4];
            for (int i = 0; i < 4; ++i) {
                double x = cx + std::cos(angle) * corners[i][0] - std::sin(angle) * corners[i][1];
                double y = cy + std::sin(angle) * corners[i][0] + std::cos(angle) * corners[i][1];
                if (c.onCentres)
                    x = std::floor(x), y = std::floor(y);
                v[i].x = x;
                v[i].y = y;
            }
            // One corner moved: over the diagonal (a folded strip), or out past the line of an
            // edge meeting the diagonal (a dart, its outline turning back there).
            const bool bent = round % 6 == 5;
            const auto moveLast = [&](double fromFirst, double fromSecond, double fromThird) {
                for (double SScreenVertex::*axis : {&SScreenVertex::x, &SScreenVertex::y})
                    v[3].*axis = v[1].*axis + fromFirst * (v[1].*axis - v[0].*axis) +
                                 fromSecond * (v[2].*axis - v[1].*axis) + fromThird * (v[3].*axis - v[1].*axis);
            };
            if (bent && round % 12 == 5)
                moveLast(-0.8, 0.0, 0.2);  // v0 + 0.2 (v3 - v0) with v1 as origin: on v0's side
            else if (bent)
                moveLast(0.5, -0.3, 0.0);
            std::vector<STriangle> triangles;
            const SScreenVertex first[3] = {v[0], v[1], v[2]}, second[3] = {v[2], v[1], v[3]};
            SetupTriangle(first, state, 0, ECull::Off, 1024, 768, triangles);
            SetupTriangle(second, state, 0, ECull::Off, 1024, 768, triangles);
            if (triangles.size() != 2)
                continue;  // culled by size, or cut to the guard band: never paired
            PairTriangles(triangles[0], triangles[1]);
            const STriangle& a = triangles[0];
            const STriangle& b = triangles[1];
            if (a.diagonal < 0)
                continue;
            ASSERT_FALSE(bent) << c.kind << " round " << round << ": a folded strip or a dart taken as convex";
            ++convex;
            const int y0 = std::min(a.yMin, b.yMin), y1 = std::max(a.yMax, b.yMax);
            CQuadWalker quad(a, b, y0);
            CRowWalker walkA(a, y0), walkB(b, y0);
            // The same rows walked in batches of any size, four rows at a time in lanes where the
            // processor has them and one at a time (scalar kernels forced).
            const auto walkInBatches = [&](bool scalar) {
                ForceScalarKernels(scalar);
                std::vector<SQuadColumns> batched(size_t(y1 - y0 + 1));
                CQuadWalker batches(a, b, y0);
                for (size_t at = 0; at < batched.size();) {
                    const int count = int(std::min<size_t>(1 + rng() % 70, batched.size() - at));
                    batches.Rows(count, batched.data() + at);
                    at += size_t(count);
                }
                ForceScalarKernels(false);
                return batched;
            };
            const std::vector<SQuadColumns> inLanes = walkInBatches(false), oneByOne = walkInBatches(true);
            for (int y = y0; y <= y1; ++y, quad.Next(), walkA.Next(), walkB.Next()) {
                bool inA = false, inB = false;
                int64_t al = 0, ar = 0, bl = 0, br = 0, l = 0, r = 0;
                quad.Spans(inA, al, ar, inB, bl, br);
                const std::string where = std::string(c.kind) + " round " + std::to_string(round) + " row " +
                                          std::to_string(y);
                for (const std::vector<SQuadColumns>* batched : {&inLanes, &oneByOne}) {
                    const SQuadColumns& row = (*batched)[size_t(y - y0)];
                    const std::string how = where + (batched == &inLanes ? " in lanes" : " one by one");
                    ASSERT_EQ(row.hasFirst, inA) << how;
                    ASSERT_EQ(row.hasSecond, inB) << how;
                    if (inA) {
                        ASSERT_EQ(row.firstLeft, al) << how;
                        ASSERT_EQ(row.firstRight, ar) << how;
                    }
                    if (inB) {
                        ASSERT_EQ(row.secondLeft, bl) << how;
                        ASSERT_EQ(row.secondRight, br) << how;
                    }
                }
                ASSERT_EQ(inA, walkA.Span(l, r)) << where;
                if (inA) {
                    ASSERT_EQ(al, l) << where;
                    ASSERT_EQ(ar, r) << where;
                }
                ASSERT_EQ(inB, walkB.Span(l, r)) << where;
                if (inB) {
                    ASSERT_EQ(bl, l) << where;
                    ASSERT_EQ(br, r) << where;
                }
            }
        }
        // Most of each kind are convex (only the bent ones are not, and a few culled).
        EXPECT_GT(convex, c.rounds / 2) << c.kind;
    }
}

// The rows of turned quads handed to the quad kernel must start at the texel positions of the
// plane rounded at each part's first pixel, floor(value + 1/2), as a row drawn on its own takes
// them: quads at any angle and place, their rows' starts on both sides of zero (the filtered
// positions lie half a texel below the texture's corner at its edges), whole and halfway values
// among them (vertices on pixel centres), cut to a clip of columns or not.
std::vector<SQuadRow> recordedRows;

void RecordRows(const SQuadRows& q) { recordedRows.insert(recordedRows.end(), q.rows, q.rows + q.rowCount); }

int64_t RoundedAt(const SPlane& plane, int x, int y)
{
    const double v = plane.At(x, y), below = std::floor(v);
    return int64_t(below) + (v - below >= 0.5 ? 1 : 0);
}

TEST(TriangleRows, TurnedQuadRowsStartAtTheirRoundedTexelPositions)
{
    std::mt19937 rng(29);
    const auto unit = [&] { return double(rng() % 100000) / 100000.0; };
    const std::vector<uint32_t> texels(size_t(40) * 30, 0xff808080u);
    SDrawState state;
    state.texture = STextureView{texels.data(), 40, 30, 40};
    state.minFilter = state.magFilter = EFilter::Linear;
    state.addressU = state.addressV = EAddress::Clamp;
    state.blend = true;
    state.srcBlend = EBlend::SrcAlpha;
    state.dstBlend = EBlend::InvSrcAlpha;
    std::vector<uint32_t> pixels(size_t(1024) * 768);
    STarget target;
    target.pixels = pixels.data();
    target.width = 1024;
    target.height = 768;
    target.pitch = 1024;
    for (int k = 0; k < 3; ++k)
        target.kernels[k] = GetScalarSpanKernel(ESpanFetch(k));
    target.quadRows = RecordRows;
    int checked = 0, negative = 0;
    for (int round = 0; round < 600; ++round) {
        const double scale = 0.5 + 2.0 * unit(), angle = 0.05 + unit() * 6.2;
        const double cx = 40 + unit() * 944, cy = 40 + unit() * 688;
        const double w = 40 * scale, h = 30 * scale;
        const double corners[4][2] = {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}};
        const double uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        SScreenVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = cx + std::cos(angle) * corners[i][0] - std::sin(angle) * corners[i][1];
            v[i].y = cy + std::sin(angle) * corners[i][0] + std::cos(angle) * corners[i][1];
            if (round % 4 == 0)
                v[i].x = std::floor(v[i].x), v[i].y = std::floor(v[i].y);
            v[i].u = uv[i][0];
            v[i].v = uv[i][1];
        }
        std::vector<STriangle> triangles;
        const SScreenVertex first[3] = {v[0], v[1], v[2]}, second[3] = {v[2], v[1], v[3]};
        SetupTriangle(first, state, 0, ECull::Off, 1024, 768, triangles);
        SetupTriangle(second, state, 0, ECull::Off, 1024, 768, triangles);
        if (triangles.size() != 2)
            continue;
        PairTriangles(triangles[0], triangles[1]);
        const STriangle* parts[2] = {&triangles[0], &triangles[1]};
        target.clipLeft = round % 3 == 0 ? int(cx) - 5 : 0;
        target.clipRight = round % 3 == 0 ? int(cx) + 7 : 1 << 30;
        recordedRows.clear();
        DrawTrianglePairRows(triangles[0], triangles[1], state, target, 0, 767);
        for (const SQuadRow& row : recordedRows) {
            const int64_t at = row.dst - pixels.data();
            const int x = int(at % 1024), y = int(at / 1024);
            const STriangle& a = *parts[row.first];
            const STriangle& b = *parts[1 - row.first];
            const std::string where = "round " + std::to_string(round) + " row " + std::to_string(y);
            if (x == target.clipLeft && target.clipLeft > 0)
                continue;  // cut by the clip: stepped from the row's start, checked by the drawing tests
            ASSERT_EQ(row.tx, RoundedAt(a.tx, x, y)) << where;
            ASSERT_EQ(row.ty, RoundedAt(a.ty, x, y)) << where;
            negative += row.tx < 0 || row.ty < 0;
            if (row.split < row.count) {
                ASSERT_EQ(row.tx2, RoundedAt(b.tx, x + row.split, y)) << where;
                ASSERT_EQ(row.ty2, RoundedAt(b.ty, x + row.split, y)) << where;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 10000);
    EXPECT_GT(negative, 500);
}

// A busy scene: turned, scaled, tinted, translucent quads of both filters, partly off screen.
class SceneTest : public DeviceTest
{
protected:
    std::vector<uint32_t> DrawScene()
    {
        ApplyFixedStates(device.get());
        std::mt19937 rng(11);
        Ref<CTexture> sprite(NewTexture(40, 30, [&](int, int) { return rng(); }));
        Ref<CTexture> back(NewTexture(1024, 768, [](int x, int y) { return Argb(255, x & 255, y & 255, (x ^ y) & 255); }));
        device->Clear(nullptr, 0, 0xff102030u);
        device->BeginScene();
        DrawBlit(device.get(), back.get(), ScreenQuad(0, 0, 1024, 768, 0, 0, 0, 1024, 768, 1024, 768));
        for (int i = 0; i < 120; ++i) {
            const float s = 0.3f + float(rng() % 300) / 100.0f;
            const float x = float(int(rng() % 1200)) - 100, y = float(int(rng() % 900)) - 100;
            const float angle = i % 4 == 0 ? 0.0f : float(rng() % 628) / 100.0f;
            DrawBlit(device.get(), sprite.get(),
                     ScreenQuad(x, y, 40 * s, 30 * s, angle, int(rng() % 10), 0, 30, 30, 40, 30,
                                i % 2 ? rng() : 0xffffffffu),
                     i % 3 ? EFilter::Linear : EFilter::Point);
        }
        device->EndScene();
        return ReadBack();
    }
};

// The two triangles of a strip's quad are drawn row by row together; each pixel must get
// what drawing them in two calls gives it: quads turned, scaled, tinted, of either filter,
// partly off screen, and strips folded over themselves.
TEST_F(DeviceTest, QuadsOfAStripDrawAsTheirTwoTrianglesApart)
{
    ApplyFixedStates(device.get());
    std::mt19937 rng(13);
    Ref<CTexture> sprite(NewTexture(40, 30, [&](int, int) { return rng(); }));
    std::vector<SQuad> quads;
    for (int i = 0; i < 60; ++i) {
        const float scale = 0.2f + float(rng() % 400) / 100.0f;
        SQuad q = ScreenQuad(float(int(rng() % 1100)) - 60, float(int(rng() % 800)) - 40, 40 * scale, 30 * scale,
                             i % 3 == 0 ? 0.0f : float(rng() % 628) / 100.0f, 0, 0, 40, 30, 40, 30,
                             i % 2 ? (rng() | 0x20000000u) : 0xffffffffu);
        if (i % 10 == 9)
            std::swap(q.v[0], q.v[3]);  // a folded strip: its triangles overlap
        quads.push_back(q);
    }
    const auto draw = [&](bool apart) {
        device->Clear(nullptr, 0, 0xff203040u);
        device->BeginScene();
        device->SetTexture(0, sprite.get());
        device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
        device->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
        device->SetAlphaOp(0, EStageOp::Modulate);
        for (size_t i = 0; i < quads.size(); ++i) {
            const EFilter filter = i % 4 == 0 ? EFilter::Point : EFilter::Linear;
            device->SetSamplerFilter(0, filter, filter, EFilter::Off);
            const SVertex* v = quads[i].v;
            if (apart) {
                // The strip's triangles in its own order and winding, one call each.
                const SVertex first[3] = {v[0], v[1], v[2]}, second[3] = {v[2], v[1], v[3]};
                device->DrawPrimitive(EPrimitive::TriangleList, 1, first);
                device->DrawPrimitive(EPrimitive::TriangleList, 1, second);
            } else {
                device->DrawPrimitive(EPrimitive::TriangleStrip, 2, v);
            }
        }
        device->EndScene();
        return ReadBack();
    };
    for (int threads : {1, 3}) {
        device->SetRasterThreads(threads);
        EXPECT_TRUE(draw(false) == draw(true)) << threads << " threads";
    }
}

TEST_F(SceneTest, ThreadCountAndKernelChoiceLeaveEveryPixelAlike)
{
    device->SetRasterThreads(1);
    ForceScalarKernels(true);
    const auto reference = DrawScene();
    ForceScalarKernels(false);
    for (int threads : {1, 3, 4}) {
        device->SetRasterThreads(threads);
        ASSERT_EQ(device->GetRasterThreads(), threads);
        EXPECT_TRUE(DrawScene() == reference) << threads << " threads";
    }
}

}  // namespace
