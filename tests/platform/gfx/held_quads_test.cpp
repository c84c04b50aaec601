// Turned sprites drawn from the source pixels kept while they hold still must give every pixel
// the kernels give it: against frames drawn without them, whole and cut by changed areas, as
// sprites move, change tint or texels and come and go, with either kernel set, and within the
// memory bound.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/raster/command_list.h"
#include "platform/gfx/raster/held_quads.h"
#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/spans.h"
#include "platform/gfx/raster/worker_pool.h"

namespace held_quads_test {

using namespace platform::gfx;
using namespace platform::gfx::raster;

// Held words over random targets, every tail length: what blending the source itself gives.
TEST(HeldRows, BlendAsTheSourceItselfBlends)
{
    std::mt19937 rng(5);
    for (const bool scalar : {false, true}) {
        ForceScalarKernels(scalar);
        const HeldRowKernel blend = GetHeldRowKernel();
        for (int count = 0; count <= 19; ++count) {
            std::vector<uint32_t> source(size_t(count) + 1), held(source.size()), dst(source.size()), want;
            for (size_t i = 0; i < source.size(); ++i) {
                const uint32_t alphas[] = {0, 255, 1, 128, 254, uint32_t(rng() & 255u)};
                const uint32_t a = alphas[rng() % 6];
                source[i] = a << 24 | uint32_t(rng() & 0xffffffu);
                held[i] = a << 24;
                for (int sh = 0; sh < 24; sh += 8)
                    held[i] |= Div255(Ch(source[i], sh) * a) << sh;
                dst[i] = 0xff000000u | uint32_t(rng());
            }
            // A row of one alpha throughout takes the kernels' whole-group shortcuts.
            if (count % 3 == 0)
                for (size_t i = 0; i < source.size(); ++i)
                    held[i] = count % 2 ? 0u : (source[i] | 0xff000000u), source[i] = held[i];
            want = dst;
            for (int i = 0; i < count; ++i)
                want[size_t(i)] = BlendOver(source[size_t(i)], dst[size_t(i)]);
            blend(dst.data(), held.data(), count);
            EXPECT_EQ(dst, want) << (scalar ? "scalar, " : "simd, ") << count << " pixels";
        }
    }
    ForceScalarKernels(false);
}

struct SSprite
{
    double x, y, w, h, angle;
    uint32_t tint;
};

// A small target under a textured backdrop and turned, scaled, tinted sprites (some over its
// edges), drawn frame after frame with and without the kept source pixels.
class HeldQuadsTest : public ::testing::Test
{
protected:
    static constexpr int kW = 256, kH = 192;

    void SetUp() override
    {
        std::mt19937 rng(11);
        texels.resize(size_t(40) * 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t a = (x / 6 + y / 5) % 3 == 0 ? 0u : (x + y) % 5 == 0 ? 100u : 255u;
                texels[size_t(y) * 40 + size_t(x)] = a << 24 | uint32_t(rng() & 0xffffffu);
            }
        backdrop.resize(size_t(kW) * kH);
        for (size_t i = 0; i < backdrop.size(); ++i)
            backdrop[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
        for (int i = 0; i < 30; ++i)
            sprites.push_back({double(rng() % 290) - 20, double(rng() % 220) - 20, 30.0 + rng() % 50,
                               20.0 + rng() % 40, 0.1 + double(rng() % 600) / 100.0,
                               i % 4 == 0 ? 0xc0ff8040u : 0xffffffffu});
        // Sprites at their texture's size turned a little from level and from half round, whose
        // rows read their texels side by side.
        sprites.push_back({60, 40, 40, 30, 0.004, 0xffffffffu});
        sprites.push_back({170, 120, 40, 30, 3.1416 + 0.01, 0xc0ff8040u});
    }

    SDrawState SpriteState() const
    {
        SDrawState s;
        s.texture = STextureView{texels.data(), 40, 30, 40};
        s.textureVersion = version;
        s.minFilter = s.magFilter = EFilter::Linear;
        s.addressU = s.addressV = EAddress::Clamp;
        s.blend = true;
        s.srcBlend = EBlend::SrcAlpha;
        s.dstBlend = EBlend::InvSrcAlpha;
        return s;
    }

    void Quad(CCommandList& list, double x, double y, double w, double h, double angle, uint32_t tint)
    {
        const double corners[4][2] = {{0, h}, {0, 0}, {w, h}, {w, 0}};
        const double uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        SScreenVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = x + std::cos(angle) * corners[i][0] - std::sin(angle) * corners[i][1];
            v[i].y = y + std::sin(angle) * corners[i][0] + std::cos(angle) * corners[i][1];
            v[i].u = uv[i][0];
            v[i].v = uv[i][1];
            v[i].diffuse = tint;
        }
        std::vector<STriangle>& triangles = list.Triangles();
        const size_t before = triangles.size();
        const SScreenVertex first[3] = {v[0], v[1], v[2]}, second[3] = {v[2], v[1], v[3]};
        const SDrawState state = SpriteState();
        const int index = list.AddState(state);
        SetupTriangle(first, state, index, ECull::Off, kW, kH, triangles);
        SetupTriangle(second, state, index, ECull::Off, kW, kH, triangles);
        if (triangles.size() == before + 2)
            PairTriangles(triangles[before], triangles[before + 1]);
    }

    // The frame's commands: the backdrop cleared to, then the sprites.
    void Build(CCommandList& list)
    {
        list.Reset();
        list.AddClear({0, 0, kW, kH}, 0xff203040u);
        SDrawState back;
        back.texture = STextureView{backdrop.data(), kW, kH, kW};
        back.addressU = back.addressV = EAddress::Clamp;
        const int index = list.AddState(back);
        SScreenVertex v[4];
        const double corners[4][2] = {{0, kH}, {0, 0}, {kW, kH}, {kW, 0}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].u = corners[i][0] / kW;
            v[i].v = corners[i][1] / kH;
        }
        const SScreenVertex first[3] = {v[0], v[1], v[2]}, second[3] = {v[2], v[1], v[3]};
        SetupTriangle(first, back, index, ECull::Off, kW, kH, list.Triangles());
        SetupTriangle(second, back, index, ECull::Off, kW, kH, list.Triangles());
        list.CommitTriangles();
        for (const SSprite& s : sprites)
            Quad(list, s.x, s.y, s.w, s.h, s.angle, s.tint);
        list.CommitTriangles();
    }

    STarget Target(std::vector<uint32_t>& pixels) const
    {
        STarget t;
        t.pixels = pixels.data();
        t.width = kW;
        t.height = kH;
        t.pitch = kW;
        t.opaque = true;
        for (int k = 0; k < 3; ++k)
            t.kernels[k] = GetSpanKernel(ESpanFetch(k));
        t.quadRows = GetQuadRowsKernel();
        return t;
    }

    // The frame drawn with the kept pixels, whole and (over the frame drawn without them, its
    // areas spoilt first) cut to the areas, against the frame drawn without them.
    void ExpectFrame(const std::string& what, const std::vector<SRect>& areas)
    {
        CCommandList list;
        Build(list);
        std::vector<uint32_t> want(size_t(kW) * kH), whole(want.size());
        list.Draw(Target(want), workers, nullptr);
        list.Draw(Target(whole), workers, nullptr, &held);
        EXPECT_EQ(whole, want) << what << ", whole";
        std::vector<uint32_t> cut = want;
        for (const SRect& r : areas)
            for (int y = r.top; y < r.bottom; ++y)
                std::fill_n(cut.begin() + y * kW + r.left, r.right - r.left, 0xff00ff00u);
        list.Draw(Target(cut), workers, areas, &held);
        EXPECT_EQ(cut, want) << what << ", in the areas";
        EXPECT_LE(held.KeptPixels(), CHeldQuads::Bound(kW, kH)) << what;
        mostKept = std::max(mostKept, held.KeptPixels());
    }

    std::vector<uint32_t> texels, backdrop;
    uint64_t version = 1;
    std::vector<SSprite> sprites;
    CWorkerPool workers{1};
    CHeldQuads held;
    size_t mostKept = 0;
};

TEST_F(HeldQuadsTest, HeldSpritesDrawAsTheKernelsDrawThem)
{
    const std::vector<SRect> areas = {{10, 20, 90, 70}, {120, 0, 256, 40}, {30, 150, 200, 192}};
    for (const bool scalar : {false, true}) {
        ForceScalarKernels(scalar);
        held.Clear();
        const std::string kernels = scalar ? "scalar: " : "simd: ";
        for (int still = 0; still < 3; ++still)
            ExpectFrame(kernels + "still", areas);
        EXPECT_GT(mostKept, 0u) << kernels << "nothing was kept";
        sprites[3].x += 0.4;
        sprites[7].angle += 0.3;
        ExpectFrame(kernels + "moved and turned", areas);
        sprites[9].tint = 0x80ffffffu;
        ExpectFrame(kernels + "tinted", areas);
        // The texels rewritten where they are: a new version.
        for (uint32_t& t : texels)
            t ^= 0x00ff0000u;
        ++version;
        ExpectFrame(kernels + "texels rewritten", areas);
        ExpectFrame(kernels + "texels rewritten, still", areas);
        sprites.erase(sprites.begin() + 4);
        ExpectFrame(kernels + "one sprite fewer", areas);
        sprites.push_back({100, 90, 120, 90, 0.7, 0xffffffffu});
        ExpectFrame(kernels + "one more", areas);
        ExpectFrame(kernels + "one more, still", areas);
    }
    ForceScalarKernels(false);
}

// A sprite is kept once it has held still for two frames, not after one: one that moved last
// frame often moves on, and keeping it would cost two drawings of it for nothing. Moving it
// forgets what was kept, and it waits two still frames again.
TEST_F(HeldQuadsTest, KeepsSpritesStillForTwoFrames)
{
    sprites.resize(1);
    CCommandList list;
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    const auto frame = [&] {
        Build(list);
        list.Draw(Target(pixels), workers, nullptr, &held);
        return held.KeptPixels();
    };
    EXPECT_EQ(frame(), 0u) << "first seen";
    EXPECT_EQ(frame(), 0u) << "still for one frame";
    const size_t kept = frame();
    EXPECT_GT(kept, 0u) << "still for two frames";
    EXPECT_EQ(frame(), kept) << "still for three frames";
    sprites[0].x += 1;
    EXPECT_EQ(frame(), 0u) << "moved";
    EXPECT_EQ(frame(), 0u) << "still for one frame after moving";
    EXPECT_GT(frame(), 0u) << "still for two frames after moving";
}

// Sprites whose boxes add up to more than the bound: what cannot be kept is drawn through the
// kernels, and the frames stay alike.
TEST_F(HeldQuadsTest, KeepsNoMoreThanItsBound)
{
    for (SSprite& s : sprites) {
        s.w *= 3;
        s.h *= 3;
    }
    for (int frame = 0; frame < 3; ++frame)
        ExpectFrame("frame " + std::to_string(frame), {{0, 0, kW, kH}});
    EXPECT_GT(mostKept, CHeldQuads::Bound(kW, kH) / 2);
}

}  // namespace held_quads_test
