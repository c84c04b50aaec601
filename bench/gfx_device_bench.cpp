// One 1024 x 768 frame: a full-screen background and 300 quads of 64 x 64 with real alpha
// (quad i turned by 7 i degrees and scaled by 0.5 + 1.5 i / 299, every second one tinted),
// linear filtering, source-alpha blending, then the present to a dummy SDL surface.
// The software device draws it with 1, 2 and 4 threads; pixman composes the same scene
// directly (bilinear and nearest). Every case runs 9 repetitions, all of them interleaved at
// random among the others' (the device's and pixman's alike), so that the machine's other load
// weighs on both sides alike. Prints the median time per frame of each, the ratios to pixman
// bilinear (goal: the device at most 0.50 with every thread count, aim 0.25; "GOAL NOT MET"
// when missed, the exit status stays 0), and whether both give the same pixels where quads are
// axis-aligned and unscaled (exit status 1 when they do not).
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "goals.h"
#include "interleaved_runs.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/texture.h"
#include "platform/png/png_codec.h"

namespace {

using namespace platform::gfx;

constexpr int kW = 1024, kH = 768, kQuads = 300, kT = 64;
constexpr int kRepetitions = 9;
constexpr double kRatioGoal = 0.5;

uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

struct SQuadSpec
{
    float x0, y0, size, angle;  // top-left corner before turning, side, radians
    uint32_t tint;
};

std::vector<SQuadSpec> Scene()
{
    std::vector<SQuadSpec> q;
    for (int i = 0; i < kQuads; ++i) {
        const float s = 0.5f + 1.5f * float(i) / 299.0f;
        const float cx = float(32 + (i * 97) % 960), cy = float(32 + (i * 61) % 704);
        q.push_back({cx - 32 * s, cy - 32 * s, 64 * s, float(7 * i % 360) * 0.017453292f,
                     i % 2 ? Argb(200, 255, 170, 80) : 0xffffffffu});
    }
    return q;
}

// Axis-aligned, unscaled quads at whole pixels: here both compositions must agree exactly.
std::vector<SQuadSpec> AlignedScene()
{
    std::vector<SQuadSpec> q;
    for (int i = 0; i < 60; ++i)
        q.push_back({float((i * 131) % 950), float((i * 71) % 700), 64, 0,
                     i % 2 ? Argb(200, 255, 170, 80) : 0xffffffffu});
    return q;
}

std::vector<uint32_t> Background()
{
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[size_t(y) * kW + x] = Argb(255, (x * 255) / kW, (y * 255) / kH, ((x ^ y) & 0x3f) + 100);
    return p;
}

std::vector<uint32_t> Sprite()
{
    std::vector<uint32_t> p(size_t(kT) * kT);
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            const double r = std::hypot(x - 31.5, y - 31.5);
            const uint32_t a = uint32_t(std::max(0.0, std::min(255.0, (34.0 - r) * 40.0)));
            const bool check = ((x / 8) + (y / 8)) % 2;
            p[size_t(y) * kT + x] = Argb(a, check ? 250 : 40, uint32_t(x * 4), uint32_t(y * 4));
        }
    return p;
}

SDL_Surface* VideoSurface()
{
    static SDL_Surface* s = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        return SDL_SetVideoMode(kW, kH, 32, SDL_SWSURFACE);
    }();
    return s;
}

class CDeviceScene
{
public:
    CDeviceScene()
    {
        VideoSurface();
        m_system = CGfxSystem::Create();
        SPresentParams p;
        p.backBufferWidth = kW;
        p.backBufferHeight = kH;
        m_system->CreateDevice(p, &m_device);
        m_background = Upload(Background(), kW, kH);
        m_sprite = Upload(Sprite(), kT, kT);
        m_device->SetRenderFlag(ERenderFlag::Lighting, false);
        m_device->SetCullMode(ECull::Off);
        m_device->SetSamplerAddress(0, EAddress::Clamp, EAddress::Clamp);
    }
    ~CDeviceScene()
    {
        m_background->Release();
        m_sprite->Release();
        m_device->Release();
        m_system->Release();
    }

    CDevice* Device() { return m_device; }

    void Frame(const std::vector<SQuadSpec>& quads, bool present)
    {
        // Each repetition draws the same frame: drawn whole, as pixman composes it, not only
        // where it differs from the last one (nowhere).
        m_device->RedrawWholeNextFrame();
        m_device->Clear(nullptr, 0, 0xff000000u);
        m_device->BeginScene();
        Blit(m_background, {0, 0, float(kW), 0, 0xffffffffu}, kW, kH);
        for (const SQuadSpec& q : quads)
            Blit(m_sprite, q, kT, kT);
        m_device->EndScene();
        if (present)
            m_device->Present();
    }

private:
    CTexture* Upload(const std::vector<uint32_t>& px, int w, int h)
    {
        CTexture* t = nullptr;
        m_device->CreateTexture(w, h, 1, &t);
        SLockedRect lr;
        t->LockRect(0, lr, nullptr, kLockDiscard);
        for (int y = 0; y < h; ++y)
            std::copy(&px[size_t(y) * w], &px[size_t(y) * w] + w, reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch));
        t->UnlockRect(0);
        return t;
    }

    // The engine's screen blit: corners, turn about the centre, clip space, texel centres.
    void Blit(CTexture* t, const SQuadSpec& q, int tw, int th)
    {
        const float w = q.size, h = q.size * float(th) / float(tw);
        float cx[4] = {q.x0, q.x0, q.x0 + w, q.x0 + w}, cy[4] = {q.y0 + h, q.y0, q.y0 + h, q.y0};
        if (q.angle != 0) {
            const float mx = q.x0 + 0.5f * w, my = q.y0 + 0.5f * h, c = std::cos(q.angle), s = std::sin(q.angle);
            for (int i = 0; i < 4; ++i) {
                const float dx = cx[i] - mx, dy = cy[i] - my;
                cx[i] = mx + c * dx - s * dy;
                cy[i] = my + s * dx + c * dy;
            }
        }
        const float lu = 0.5f / tw, tv = 0.5f / th, ru = (tw + 0.5f) / tw, bv = (th + 0.5f) / th;
        const float us[4] = {lu, lu, ru, ru}, vs[4] = {bv, tv, bv, tv};
        SVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {cx[i] / kW * 2 - 1, 1 - cy[i] / kH * 2, 1, q.tint, us[i], vs[i]};
        m_device->SetTexture(0, t);
        m_device->SetRenderFlag(ERenderFlag::AlphaBlend, false);
        m_device->SetSamplerFilter(0, EFilter::Linear, EFilter::Linear, EFilter::Off);
        m_device->SetAlphaOp(0, EStageOp::Modulate);
        m_device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
        m_device->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
        m_device->DrawPrimitive(EPrimitive::TriangleStrip, 2, v);
        m_device->SetRenderFlag(ERenderFlag::AlphaBlend, false);
        m_device->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
        m_device->SetAlphaOp(0, EStageOp::SelectArg1);
    }

    CGfxSystem* m_system = nullptr;
    CDevice* m_device = nullptr;
    CTexture* m_background = nullptr;
    CTexture* m_sprite = nullptr;
};

// Straight colours to pixman's premultiplied form, with the tint applied first.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px, uint32_t tint)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t ch[4];
        for (int k = 0; k < 4; ++k)
            ch[k] = Div255(((px[i] >> (8 * k)) & 0xff) * ((tint >> (8 * k)) & 0xff));
        const uint32_t a = ch[3];
        out[i] = Argb(a, Div255(ch[2] * a), Div255(ch[1] * a), Div255(ch[0] * a));
    }
    return out;
}

class CPixmanScene
{
public:
    explicit CPixmanScene(pixman_filter_t filter)
        : m_frame(size_t(kW) * kH), m_bgPixels(Premultiplied(Background(), 0xffffffffu)),
          m_spritePixels(Premultiplied(Sprite(), 0xffffffffu)),
          m_tintedPixels(Premultiplied(Sprite(), Argb(200, 255, 170, 80)))
    {
        m_dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, m_frame.data(), kW * 4);
        m_bg = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, m_bgPixels.data(), kW * 4);
        m_sprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, kT, kT, m_spritePixels.data(), kT * 4);
        m_tinted = pixman_image_create_bits(PIXMAN_a8r8g8b8, kT, kT, m_tintedPixels.data(), kT * 4);
        for (pixman_image_t* i : {m_bg, m_sprite, m_tinted}) {
            pixman_image_set_filter(i, filter, nullptr, 0);
            pixman_image_set_repeat(i, PIXMAN_REPEAT_NONE);
        }
    }
    ~CPixmanScene()
    {
        for (pixman_image_t* i : {m_dst, m_bg, m_sprite, m_tinted})
            pixman_image_unref(i);
    }

    const std::vector<uint32_t>& Pixels() const { return m_frame; }

    void Frame(const std::vector<SQuadSpec>& quads, bool present)
    {
        pixman_color_t black = {0, 0, 0, 0xffff};
        pixman_rectangle16_t all = {0, 0, kW, kH};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, m_dst, &black, 1, &all);
        pixman_image_composite32(PIXMAN_OP_OVER, m_bg, nullptr, m_dst, 0, 0, 0, 0, 0, 0, kW, kH);
        for (const SQuadSpec& q : quads)
            Quad(q);
        if (present) {
            SDL_Surface* s = VideoSurface();
            pixman_image_t* video = pixman_image_create_bits(PIXMAN_x8r8g8b8, s->w, s->h,
                                                              static_cast<uint32_t*>(s->pixels), s->pitch);
            pixman_image_composite32(PIXMAN_OP_SRC, m_dst, nullptr, video, 0, 0, 0, 0, 0, 0, kW, kH);
            pixman_image_unref(video);
            SDL_UpdateRect(s, 0, 0, 0, 0);
        }
    }

private:
    // Destination point P (pixel centres at +0.5) to texel space (centres at +0.5):
    // T = R^-1 (P - 0.5 - C) / s + 32.5, C the quad's centre in device pixels.
    void Quad(const SQuadSpec& q)
    {
        const double s = q.size / kT, c = std::cos(q.angle), sn = std::sin(q.angle);
        const double mx = q.x0 + 0.5 * q.size, my = q.y0 + 0.5 * q.size;
        pixman_f_transform ft;
        ft.m[0][0] = c / s, ft.m[0][1] = sn / s, ft.m[0][2] = -(c * (mx + 0.5) + sn * (my + 0.5)) / s + 32.5;
        ft.m[1][0] = -sn / s, ft.m[1][1] = c / s, ft.m[1][2] = -(-sn * (mx + 0.5) + c * (my + 0.5)) / s + 32.5;
        ft.m[2][0] = 0, ft.m[2][1] = 0, ft.m[2][2] = 1;
        pixman_transform_t t;
        pixman_transform_from_pixman_f_transform(&t, &ft);
        pixman_image_t* src = q.tint == 0xffffffffu ? m_sprite : m_tinted;
        pixman_image_set_transform(src, &t);
        const double half = 0.5 * q.size * (std::fabs(c) + std::fabs(sn)) + 1;
        const int x0 = std::max(0, int(std::floor(mx - half))), y0 = std::max(0, int(std::floor(my - half)));
        const int x1 = std::min(kW, int(std::ceil(mx + half)) + 1), y1 = std::min(kH, int(std::ceil(my + half)) + 1);
        if (x0 < x1 && y0 < y1)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, m_dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    }

    std::vector<uint32_t> m_frame, m_bgPixels, m_spritePixels, m_tintedPixels;
    pixman_image_t *m_dst, *m_bg, *m_sprite, *m_tinted;
};

void BM_Device(benchmark::State& state)
{
    CDeviceScene scene;
    scene.Device()->SetRasterThreads(int(state.range(0)));
    const auto quads = Scene();
    for (auto _ : state)
        scene.Frame(quads, true);
}
BENCHMARK(BM_Device)->Arg(1)->Arg(2)->Arg(4)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PixmanBilinear(benchmark::State& state)
{
    CPixmanScene scene(PIXMAN_FILTER_BILINEAR);
    const auto quads = Scene();
    for (auto _ : state)
        scene.Frame(quads, true);
}
BENCHMARK(BM_PixmanBilinear)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PixmanNearest(benchmark::State& state)
{
    CPixmanScene scene(PIXMAN_FILTER_NEAREST);
    const auto quads = Scene();
    for (auto _ : state)
        scene.Frame(quads, true);
}
BENCHMARK(BM_PixmanNearest)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

// With PINDLE_BENCH_DUMP set to a folder, both frames of the scene are written there as PNG.
void Dump(const char* name, const std::vector<uint32_t>& px)
{
    const char* folder = std::getenv("PINDLE_BENCH_DUMP");
    if (!folder)
        return;
    platform::png::SImage img;
    img.width = kW;
    img.height = kH;
    for (uint32_t c : px) {
        const uint8_t rgba[4] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
        img.rgba.insert(img.rgba.end(), rgba, rgba + 4);
    }
    platform::png::EncodeToFile(std::string(folder) + "/" + name + ".png", img, {});
}

// Compares the colour parts of the two frames: pixels that differ at all, and by more than 8.
int CompareFrames(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int& maxDiff, int* over8 = nullptr)
{
    int differing = 0, large = 0;
    maxDiff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = 0;
        for (int s = 0; s < 24; s += 8)
            d = std::max(d, std::abs(int((a[i] >> s) & 0xff) - int((b[i] >> s) & 0xff)));
        differing += d != 0;
        large += d > 8;
        maxDiff = std::max(maxDiff, d);
    }
    if (over8)
        *over8 = large;
    return differing;
}

// True when the axis-aligned unscaled quads are drawn exactly as pixman draws them.
bool CheckOutputs()
{
    CDeviceScene device;
    CPixmanScene pixman(PIXMAN_FILTER_BILINEAR);
    std::vector<uint32_t> ours;
    int w = 0, h = 0, maxDiff = 0;

    device.Frame(AlignedScene(), false);
    device.Device()->ReadBackBuffer(ours, w, h);
    pixman.Frame(AlignedScene(), false);
    const int alignedDiffs = CompareFrames(ours, pixman.Pixels(), maxDiff);
    std::printf("axis-aligned unscaled quads: %s (%d pixels differ, largest channel difference %d)\n",
                alignedDiffs == 0 ? "identical to pixman" : "DIFFERENT from pixman", alignedDiffs, maxDiff);

    device.Frame(Scene(), false);
    device.Device()->ReadBackBuffer(ours, w, h);
    pixman.Frame(Scene(), false);
    int over8 = 0;
    const int sceneDiffs = CompareFrames(ours, pixman.Pixels(), maxDiff, &over8);
    Dump("scene_device", ours);
    Dump("scene_pixman", pixman.Pixels());
    // Turned and scaled quads differ a little: the device interpolates straight colours
    // (as the engine's textures are), pixman premultiplied ones, and their soft edges differ.
    std::printf("benchmark scene against pixman bilinear: %.1f%% of pixels differ, %.2f%% by more than 8, "
                "largest channel difference %d\n",
                100.0 * sceneDiffs / (kW * kH), 100.0 * over8 / (kW * kH), maxDiff);
    return alignedDiffs == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every repetition of every case, ours and pixman's, in a shuffled order.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    bench::CMedianReporter reporter(bench::CMedianReporter::kRealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base = reporter.Median("BM_PixmanBilinear");
    if (base > 0) {
        std::printf("\nmedian time per frame and ratio to pixman bilinear (aim 0.25), repetitions interleaved:\n");
        for (const std::string& name : reporter.Names())
            std::printf("  %-28s %8.3f ms  %.3f  (%zu repetitions)\n", name.c_str(), reporter.Median(name),
                        reporter.Median(name) / base, reporter.Count(name));
    }
    for (const std::string& name : reporter.Names())
        if (name.rfind("BM_Device", 0) == 0)
            bench::PrintRatioGoal((name + " / pixman bilinear").c_str(), reporter.Median(name), base,
                                  bench::EGoal::kAtMost, kRatioGoal);
    const bool ok = CheckOutputs();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
