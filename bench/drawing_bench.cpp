// A stored stroke painted into a new sprite: CreateDrawing of a seeded 300-point stroke (about
// 800 px long) with the game's default brush ("data/gfx/pindle_brush.xml", two soft round
// images, a stamp every 2 px), with the stamps flushed into the sprite's texture, beside the
// raw layer (support/raw_stamping.h): the same stamps (positions and images) mixed straight
// into a new texture of the same size, locked through the software device.
// The two sides' repetitions are interleaved. Prints the median time of each and the ratio
// (goal: CreateDrawing at most 1.5x the raw stamping; "GOAL NOT MET" when missed, the exit
// status stays 0). Exit status 1 when the two textures do not hold the same texels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cstrokecanvas.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/texture.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/gfxfactoryd3d.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/texturemanager.h"
#include "goals.h"
#include "support/device_rig.h"
#include "support/raw_stamping.h"
#include "interleaved_runs.h"

namespace {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

// A private working folder with the game's brush.
class CWorkingFolder
{
public:
    CWorkingFolder()
    {
        const std::filesystem::path game = std::filesystem::path(PINDLE_BENCH_SOURCE_DIR) / "../game";
        previous = std::filesystem::current_path();
        path = std::filesystem::temp_directory_path() / ("pindle_drawing_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "data/gfx");
        for (const char* file : {"pindle_brush.xml", "pindle_brush_round_a.png", "pindle_brush_round_b.png"})
            std::filesystem::copy_file(game / "data/gfx" / file, path / "data/gfx" / file,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(path);
    }
    ~CWorkingFolder()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

private:
    std::filesystem::path path, previous;
};

// A wave across the screen: 300 points about 2.7 px apart.
std::vector<Vec2f> Stroke()
{
    std::vector<Vec2f> points;
    for (int i = 0; i < 300; ++i) {
        const float t = float(i);
        points.push_back(Vec2f(110.0f + 2.6f * t, 360.0f + 90.0f * std::sin(t * 0.035f) + 6.0f * std::sin(t * 0.4f)));
    }
    return points;
}

// The texels of a sprite's texture surface.
std::vector<uint32_t> TexelsOf(const vosk::CSprite& sprite)
{
    const vosk::CPixelArray pixels = sprite.GetCurrentImage()->GetPixelData();
    std::vector<uint32_t> out;
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
            out.push_back(pixels.Get(x, y).Get32());
    return out;
}

struct SScene
{
    CWorkingFolder folder;
    bench::CDeviceRig rig;
    pindle::CPindleDrawingData drawing{Stroke(), 214, 160, 30, 255, Vec2i(400, 360)};
};

SScene* scene = nullptr;
bench::SReference* reference = nullptr;

void BM_CreateDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        pindle::CSpriteHandle sprite = pindle::CreateDrawing(&scene->drawing, 0, 1.0f);
        vosk::D3D_UpdateDrawingHelpers();
        benchmark::DoNotOptimize(sprite.Get());
    }
    state.counters["stamps"] = double(reference->stamps.size());
}

void BM_RawStamping(benchmark::State& state)
{
    for (auto _ : state)
        bench::StampRaw(scene->rig.device, *reference, nullptr);
    state.counters["stamps"] = double(reference->stamps.size());
}

BENCHMARK(BM_CreateDrawing)->Repetitions(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawStamping)->Repetitions(15)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv)
{
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    SScene owned;
    scene = &owned;
    if (!scene->rig.device) {
        std::printf("FAILED: no device\n");
        return 1;
    }

    // The work must be what it claims: both ways give the same texels.
    bench::SeedBrush(bench::kStampSeed);
    pindle::CSpriteHandle sprite = pindle::CreateDrawing(&scene->drawing, 0, 1.0f);
    if (sprite.IsNull() || scene->drawing.brush.GetImages().size() != 2) {
        std::printf("FAILED: the stroke was not painted with the game's brush\n");
        return 1;
    }
    vosk::D3D_UpdateDrawingHelpers();
    bench::SReference recorded = bench::RecordStamps(scene->drawing.Points, scene->drawing.brush, *sprite);
    reference = &recorded;
    std::vector<uint32_t> raw;
    bench::StampRaw(scene->rig.device, recorded, &raw);
    const std::vector<uint32_t> ours = TexelsOf(*sprite);
    const long differing = ours.size() == raw.size()
                               ? long(std::inner_product(ours.begin(), ours.end(), raw.begin(), 0L, std::plus<long>(),
                                                         [](uint32_t a, uint32_t b) { return long(a != b); }))
                               : -1;
    long painted = 0;
    for (uint32_t texel : raw)
        painted += (texel >> 24) != 0;
    std::printf("Stroke: %zu points, %zu stamps, %d x %d texels, %ld painted\n", scene->drawing.Points.size(),
                recorded.stamps.size(), recorded.width, recorded.height, painted);
    if (differing != 0 || painted == 0) {
        std::printf("FAILED: CreateDrawing and the raw stamping differ in %ld texels\n", differing);
        return 1;
    }
    sprite.Release();

    bench::CMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours_us = reporter.Median("BM_CreateDrawing"), raw_us = reporter.Median("BM_RawStamping");
    std::printf("\nA 300-point stroke painted into a new sprite\n");
    std::printf("median CreateDrawing (with the flush into the texture): %8.1f us\n", ours_us);
    std::printf("median raw stamping into a locked texture:              %8.1f us\n", raw_us);
    bench::PrintRatioGoal("CreateDrawing / raw stamping", ours_us, raw_us, bench::EGoal::kAtMost, 1.5);
    benchmark::Shutdown();
    return 0;
}
