// The fast paths must not change a single bit: SIMD kernels against the scalar reference,
// span by span and over whole scenes, and any number of drawing threads against one.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "gfx_test_support.h"
#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/spans.h"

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

class SpanKernels : public ::testing::TestWithParam<ESpanFetch>
{
};

TEST_P(SpanKernels, SimdMatchesScalarOnRandomSpans)
{
    if (!HasSimdKernels())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(7);
    std::vector<uint32_t> tex(37 * 23);
    for (uint32_t& t : tex)
        t = rng();
    const STextureView view{tex.data(), 37, 23, 37};
    ForceScalarKernels(false);
    const SpanKernel fast = GetSpanKernel(GetParam()), slow = GetScalarSpanKernel(GetParam());
    for (int round = 0; round < 3000; ++round) {
        SSpan s;
        s.count = int(rng() % 40) + 1;
        s.tex = view;
        const bool exact = GetParam() == ESpanFetch::Exact;
        s.tx = exact ? int32_t(rng() % uint32_t(38 - s.count > 0 ? 38 - s.count : 1)) * 65536
                     : int32_t(rng() % (60 << 16)) - (10 << 16);
        s.ty = exact ? int32_t(rng() % 23) * 65536 : int32_t(rng() % (40 << 16)) - (10 << 16);
        s.dtx = exact ? 65536 : int32_t(rng() % 200000) - 100000;
        s.dty = exact ? 0 : int32_t(rng() % 200000) - 100000;
        if (exact && s.count > 37)
            s.count = 37;
        s.tint = round % 3 == 0 ? 0xffffffffu : rng();
        s.blend = round % 2 == 0;
        std::vector<uint32_t> a(64), b;
        for (uint32_t& p : a)
            p = rng();
        b = a;
        s.dst = a.data() + 3;
        fast(s);
        s.dst = b.data() + 3;
        slow(s);
        ASSERT_EQ(a, b) << "round " << round << " count " << s.count;
    }
}

INSTANTIATE_TEST_SUITE_P(AllFetches, SpanKernels,
                         ::testing::Values(ESpanFetch::Exact, ESpanFetch::Point, ESpanFetch::Bilinear));

// The fast kernels take every step the device hands them, minifying ones of many texels a
// pixel included, and must give what the general per-pixel path gives for the same state.
TEST(SpanKernels, FastKernelsMatchTheGeneralPathAtAnyStep)
{
    std::mt19937 rng(5);
    std::vector<uint32_t> tex(64 * 48);
    for (uint32_t& t : tex)
        t = rng();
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
            std::vector<uint32_t> fast(80), general;
            for (uint32_t& p : fast)
                p = rng() | 0xff000000u;
            general = fast;
            s.dst = fast.data() + 2;
            GetSpanKernel(linear ? ESpanFetch::Bilinear : ESpanFetch::Point)(s);
            SGeneralSpan g;
            g.dst = general.data() + 2;
            g.count = s.count;
            g.state = &state;
            g.filter = linear ? EFilter::Linear : EFilter::Point;
            g.tx = s.tx;
            g.ty = s.ty;
            g.dtx = s.dtx;
            g.dty = s.dty;
            g.color = tint;
            DrawSpanGeneral(g);
            ASSERT_EQ(fast, general) << (simd ? "SIMD" : "scalar") << " round " << round << " step " << s.dtx;
        }
    }
    ForceScalarKernels(false);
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
