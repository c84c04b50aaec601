// One 1024 x 768 frame of 2,000 sprites of 16 to 64 pixels (a quarter turned, a third faded,
// a fifth tinted; eight shared soft-alpha PNGs) on the root screen layer with the
// immediate-mode strategy, drawn by the graphics task's own update (root Update, EndFrame,
// present to a 1024 x 768 32-bit dummy video surface). Every sprite moves between any two
// timed frames (each drifts on a small circle of its own phase, the turned ones also turn),
// so every frame differs from the one before all over the screen and the device draws it
// whole: a frame of sprites standing still would be drawn only where it differs, which is
// nowhere. Its reference sends the same quads straight to the device: vertices precomputed
// (outside the timing), SetTexture per quad, the other states once, the same clear, scene
// and present. One drawing thread for both.
//
// Prints the median time per frame of each, their ratio (goal: at most 1.15, and the engine's
// frame at most 16.7 ms; "GOAL NOT MET" when missed, the exit status stays 0) and whether the
// back buffers are identical: the engine's first frame against the reference's, and its next
// frame (the sprites moved, drawn where the frame differs) against the same sprites drawn
// whole; exit status 1 when they are not. Frames alternate between the two so that a loaded
// machine slows both alike; each side draws its own poses, never the poses just presented.
// --benchmark_min_time=0 (the smoke run) measures a few frames only.

#include <SDL/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "goals.h"
#include "platform/gfx/device.h"
#include "platform/gfx/raster/worker_pool.h"
#include "platform/gfx/texture.h"
#include "platform/png/png_codec.h"
#include "support/bench_support.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/utils/timer/globaltime.h"

namespace {

using namespace platform::gfx;

constexpr int kW = 1024, kH = 768, kSprites = 2000, kImages = 8, kImageSize = 64;

// Every reading of the clock is 20 ms later, so the graphics task draws at each update.
class CTickingClock : public vosk::IGlobalTimerImpl
{
public:
    std::uint32_t GetTicks() override { return now += 20; }

private:
    std::uint32_t now = 0;
};

// Eight soft shapes: discs, rings and squares with alpha falling off over their last pixels.
std::vector<std::string> WriteImages(const std::string& folder)
{
    std::vector<std::string> files;
    for (int k = 0; k < kImages; ++k) {
        platform::png::SImage image;
        image.width = image.height = kImageSize;
        for (int y = 0; y < kImageSize; ++y)
            for (int x = 0; x < kImageSize; ++x) {
                const double dx = x - 31.5, dy = y - 31.5;
                const double round = std::hypot(dx, dy), square = std::max(std::fabs(dx), std::fabs(dy));
                double edge = 32 - (k % 2 ? square : round);
                if (k >= 4)
                    edge = std::min(edge, (k % 2 ? square : round) - 10.0);  // rings and frames
                const int a = int(std::clamp(edge * 50.0, 0.0, 255.0));
                image.rgba.insert(image.rgba.end(), {uint8_t(40 + 27 * k), uint8_t(x * 4), uint8_t(y * 4), uint8_t(a)});
            }
        files.push_back(folder + "/soft_" + std::to_string(k) + ".png");
        if (platform::png::EncodeToFile(files.back(), image, {}) != platform::png::kOk) {
            std::fprintf(stderr, "cannot write %s\n", files.back().c_str());
            std::exit(1);
        }
    }
    return files;
}

// The sprite's size, place and angle in a pose of the scene.
int SpriteSize(int i) { return 16 + (i * 37) % 49; }

// Pose k of sprite i: its home place moved up to 6 pixels round a circle of its own phase
// (staying on the screen), and for the turned ones an angle that turns 3 degrees a pose.
void Pose(vosk::CSprite* s, int i, int k)
{
    const int size = SpriteSize(i);
    const double phase = 0.35 * k + 0.61 * i;
    const int x = (i * 97) % (kW - size - 12) + 6 + int(std::lround(6 * std::cos(phase)));
    const int y = (i * 61 + i / 7) % (kH - size - 12) + 6 + int(std::lround(6 * std::sin(phase)));
    s->SetPosition(x, y);
    if (i % 4 == 0)
        s->SetAngle(float((i * 7 + 3 * k) % 360) + 0.5f);
}

void PoseAll(const std::vector<vosk::CSprite*>& sprites, int k)
{
    for (size_t i = 0; i < sprites.size(); ++i)
        Pose(sprites[i], int(i), k);
}

// The fixed mix of sprites, attached to the root by the sprite factory, in pose 0.
std::vector<vosk::CSprite*> MakeSprites(const std::vector<std::string>& images)
{
    std::vector<vosk::CSprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        vosk::CSprite* s = vosk::CSpriteFactory::GetSingleton()->LoadSprite(images[size_t(i % kImages)]);
        const int size = SpriteSize(i);
        s->Resize(size, size);
        s->SetZ(i % 50);
        Pose(s, i, 0);
        if (i % 3 == 0)
            s->SetAlpha(static_cast<unsigned char>(60 + i % 150));
        if (i % 5 == 0) {
            std::vector<float> tint = s->GetColorMultipliers();
            tint[0] = 1.0f;
            tint[1] = 0.4f + float(i % 7) * 0.05f;
            tint[2] = 0.3f;
            s->SetColorMultipliers(tint);
        }
        sprites.push_back(s);
    }
    return sprites;
}

// A colour multiplier as a channel, as the surfaces convert it.
uint32_t Channel(float v)
{
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

// The quads the sprites draw, in drawing order (the back first), with the vertices the
// texture surfaces compute for an unclipped sprite through the identity camera.
std::vector<bench::SDraw> Quads()
{
    auto* strategy = dynamic_cast<vosk::CScreenLayerImmediateMode*>(vosk::CScreenLayer::GetSingleton()->GetScreenLayer());
    std::vector<bench::SDraw> quads;
    const std::vector<vosk::CSprite*>& children = strategy->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const vosk::CSprite* s = *it;
        auto* image = dynamic_cast<vosk::CPixelD3D*>(s->GetCurrentImage());
        const vosk::CRect<int> r = s->GetRect();
        const vosk::math::CVector2<float> scale = image->GetScale();
        const float px = float(r.x), py = float(r.y), pw = float(r.w) * scale.x, ph = float(r.h) * scale.y;
        CTexture* t = image->GetTexture()->texture;
        const int tw = t->Width(), th = t->Height();
        const vosk::CRect<int> clipped = image->ClipRect(vosk::CRect<int>(0, 0, r.w, r.h));
        const int right = std::min(clipped.x + clipped.w, tw), bottom = std::min(clipped.y + clipped.h, th);
        const float leftU = (float(clipped.x) + 0.5f) / float(tw), topV = (float(clipped.y) + 0.5f) / float(th);
        const float rightU = (float(right) + 0.5f) / float(tw), bottomV = (float(bottom) + 0.5f) / float(th);
        float cx[4] = {px, px, px + pw, px + pw};
        float cy[4] = {py + ph, py, py + ph, py};
        const float angle = image->GetRotation();
        if (angle != 0) {
            const float mx = px + 0.5f * pw, my = py + 0.5f * ph;
            const float cosA = std::cos(angle), sinA = std::sin(angle);
            for (int i = 0; i < 4; ++i) {
                const float dx = cx[i] - mx, dy = cy[i] - my;
                cx[i] = mx + cosA * dx - sinA * dy;
                cy[i] = my + sinA * dx + cosA * dy;
            }
        }
        const std::vector<float> c = image->GetColor();
        const uint32_t diffuse = (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
        const float us[4] = {leftU, leftU, rightU, rightU}, vs[4] = {bottomV, topV, bottomV, topV};
        bench::SDraw q;
        q.texture = t;
        q.count = 2;
        q.vertices.resize(4);
        for (int i = 0; i < 4; ++i) {
            q.vertices[i].x = cx[i] / float(kW) * 2.0f - 1.0f;
            q.vertices[i].y = 1.0f - cy[i] / float(kH) * 2.0f;
            q.vertices[i].z = 1.0f;
            q.vertices[i].diffuse = diffuse;
            q.vertices[i].u = us[i];
            q.vertices[i].v = vs[i];
        }
        quads.push_back(std::move(q));
    }
    return quads;
}

template <class F>
double MillisecondsPerFrame(int frames, F&& frame)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::IsQuickRun(argc, argv) ? 3 : 121, framesPerRound = 1;

    if (!bench::StartVideo(kW, kH))
        return 1;
    vosk::globalTimeSource = new CTickingClock;

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pindle_sprite_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<std::string> images = WriteImages(folder.string());

    vosk::CTaskGfxD3D* task = bench::StartGraphicsTask();
    if (!task)
        return 1;
    CDevice* device = task->GetDevice();
    std::vector<vosk::CSprite*> sprites = MakeSprites(images);
    const size_t quadCount = Quads().size();

    // The same picture both ways: pose 0 drawn by the engine and straight to the device, then
    // pose 1 drawn by the engine (only where it differs from pose 0) and drawn whole.
    std::vector<uint32_t> engine, reference;
    int w = 0, h = 0;
    size_t differing = 0;
    for (int k = 0; k < 2; ++k) {
        PoseAll(sprites, k);
        const std::vector<bench::SDraw> quads = Quads();
        task->Update();
        device->ReadBackBuffer(engine, w, h);
        bench::ReplayFrame(device, quads);
        device->ReadBackBuffer(reference, w, h);
        differing += engine.size() == reference.size() ? bench::DifferingPixels(engine, reference) : engine.size() + 1;
    }
    const bool same = differing == 0;

    // Every timed frame draws a pose of its own: the engine the even ones, the reference the
    // odd ones (its quads made before its timing starts).
    int pose = 2;
    std::vector<double> engineTimes, referenceTimes;
    for (int round = 0; round < rounds; ++round) {
        const auto engineRound = [&] {
            PoseAll(sprites, pose++);
            engineTimes.push_back(MillisecondsPerFrame(framesPerRound, [&] { task->Update(); }));
        };
        const auto referenceRound = [&] {
            PoseAll(sprites, pose++);
            const std::vector<bench::SDraw> quads = Quads();
            referenceTimes.push_back(MillisecondsPerFrame(framesPerRound, [&] { bench::ReplayFrame(device, quads); }));
        };
        // Which side goes first alternates too.
        if (round % 2) {
            referenceRound();
            engineRound();
        } else {
            engineRound();
            referenceRound();
        }
    }
    const double engineMs = bench::Median(engineTimes), referenceMs = bench::Median(referenceTimes);
    const double engineBest = *std::min_element(engineTimes.begin(), engineTimes.end());
    const double referenceBest = *std::min_element(referenceTimes.begin(), referenceTimes.end());

    std::printf("%d moving sprites of 16 to 64 px, %zu quads, one drawing thread; medians of %d frames each, "
                "alternating\n",
                kSprites, quadCount, rounds);
    std::printf("  engine (root Update, EndFrame, present)   %8.3f ms per frame\n", engineMs);
    std::printf("  the same quads straight to the device     %8.3f ms per frame\n", referenceMs);
    bench::PrintGoal("engine frame", engineMs, bench::EGoal::kAtMost, 16.7, " ms");
    bench::PrintRatioGoal("ratio engine / device", engineMs, referenceMs, bench::EGoal::kAtMost, 1.15);
    std::printf("  fastest frames: engine %.3f ms, device %.3f ms (a loaded machine slows the medians)\n", engineBest,
                referenceBest);
    std::printf("  back buffers (a frame, and the next one with the sprites moved): %s (%zu pixels differ)\n",
                same ? "identical" : "DIFFERENT", differing);

    // For comparison only: the engine's frame with the device's usual drawing threads.
    const int threads = platform::gfx::raster::DefaultRasterThreads();
    device->SetRasterThreads(threads);
    std::vector<double> threaded;
    for (int round = 0; round < rounds; ++round) {
        PoseAll(sprites, pose++);
        threaded.push_back(MillisecondsPerFrame(framesPerRound, [&] { task->Update(); }));
    }
    std::printf("  engine with the device's usual %d drawing thread%s %8.3f ms per frame\n", threads, threads == 1 ? "" : "s",
                bench::Median(threaded));

    for (vosk::CSprite* s : sprites)
        delete s;
    task->Stop();
    delete task;
    std::filesystem::remove_all(folder);
    SDL_Quit();
    return same && quadCount == size_t(kSprites) ? 0 : 1;
}
