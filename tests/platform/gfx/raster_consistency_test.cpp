// The fast paths must not change a single bit: SIMD kernels against the scalar reference,
// span by span and over whole scenes, and any number of drawing threads against one.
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
