// One frame of the level editor on the busiest shipped level (the one with the most bodies:
// every game/data/levels/*.xml is loaded and its bodies counted), opened by the editor task
// as the player opens it, with its toolbars slid in and the editor menu open over it (its
// fader and overlays faded in): the editor task's update, then the graphics task's own
// update (root Update, EndFrame, present to a 1024 x 768 32-bit dummy video surface).
//
// Its reference sends the same quads straight to the device: the device's drawing calls of
// one editor frame are recorded as the engine makes them (the link wraps
// CDevice::DrawPrimitive and CDevice::DrawLinePixels, see CMakeLists.txt), and replayed with
// the same clear, scene and present, the drawing states set once and the texture bound per
// quad. One drawing thread for both.
//
// Prints the median time per frame of each, their ratio (goal: at most 1.3), a split of the
// engine's frame (the editor task's update, the graphics task's update) and whether the two
// back buffers are identical. Exit status 1 when the back buffers differ, when any timed
// engine frame draws another number of quads than the reference, or when the frame draws no
// toolbar or menu; an unmet goal is printed as "GOAL NOT MET" (the exit status stays 0).
// Frames alternate between the two so that a loaded machine slows both alike.
// --benchmark_min_time=0 (the smoke run) measures a few frames only.

#include <SDL/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/ceditormenu.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "platform/gfx/device.h"
#include "platform/gfx/raster/command_list.h"
#include "platform/gfx/texture.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/input/mouse.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/timer/globaltime.h"

using platform::gfx::CDevice;
using platform::gfx::EPrimitive;
using platform::gfx::EResult;
using platform::gfx::SVertex;
using platform::gfx::raster::SLinePixel;

// The device's own drawing calls, and the wrappers the link puts in front of them.
extern "C" {
EResult __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(CDevice* device,
                                                                                         EPrimitive type, int count,
                                                                                         const SVertex* vertices);
EResult __real__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
    CDevice* device, const std::vector<SLinePixel>& pixels, uint32_t color);
EResult __wrap__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(CDevice* device,
                                                                                         EPrimitive type, int count,
                                                                                         const SVertex* vertices);
EResult __wrap__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
    CDevice* device, const std::vector<SLinePixel>& pixels, uint32_t color);
}

namespace {

namespace fs = std::filesystem;

constexpr int kW = 1024, kH = 768;
constexpr double kRatioGoal = 1.3;

// One drawing call of a frame: a primitive with its bound texture, or the pixels of a line.
struct SDraw
{
    bool line = false;
    platform::gfx::CTexture* texture = nullptr;
    EPrimitive type = EPrimitive::TriangleStrip;
    int count = 0;
    std::vector<SVertex> vertices;
    std::vector<SLinePixel> pixels;
    uint32_t color = 0;
};

struct SRecorder
{
    bool recording = false;
    std::vector<SDraw> draws;
    long quads = 0;  // primitives drawn through the wrapper, recorded or not
    long lines = 0;
};
SRecorder recorder;

int VertexCount(EPrimitive type, int count)
{
    return type == EPrimitive::TriangleList ? 3 * count : count + 2;
}

}  // namespace

extern "C" EResult __wrap__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(
    CDevice* device, EPrimitive type, int count, const SVertex* vertices)
{
    ++recorder.quads;
    if (recorder.recording) {
        SDraw draw;
        draw.texture = device->GetTexture(0);
        draw.type = type;
        draw.count = count;
        draw.vertices.assign(vertices, vertices + VertexCount(type, count));
        recorder.draws.push_back(std::move(draw));
    }
    return __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(device, type, count,
                                                                                            vertices);
}

extern "C" EResult __wrap__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
    CDevice* device, const std::vector<SLinePixel>& pixels, uint32_t color)
{
    ++recorder.lines;
    if (recorder.recording) {
        SDraw draw;
        draw.line = true;
        draw.pixels = pixels;
        draw.color = color;
        recorder.draws.push_back(std::move(draw));
    }
    return __real__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
        device, pixels, color);
}

namespace {

// The time the benchmark sets: every frame is 20 ms after the last.
class CManualClock : public vosk::IGlobalTimerImpl
{
public:
    std::uint32_t GetTicks() override { return now; }
    std::uint32_t now = 1000;
};

// A private working folder whose "data" is the game's: nothing is written into the tree.
class CWorkFolder
{
public:
    CWorkFolder()
    {
        game = fs::absolute(fs::path(PINDLE_BENCH_SOURCE_DIR) / "../game");
        previous = fs::current_path();
        path = fs::temp_directory_path() / ("pindle_editor_frame_bench_" + std::to_string(::getpid()));
        fs::create_directories(path / "home");
        fs::create_directories(path / "temp");
        fs::create_directory_symlink(game / "data", path / "data");
        ::setenv("HOME", (path / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path / "home/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path / "home/config").c_str(), 1);
        fs::current_path(path);
    }
    ~CWorkFolder()
    {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    fs::path game, previous, path;
};

int CountBodies(b2World* world)
{
    int count = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        count += body != world->GetGroundBody();
    return count;
}

// The shipped level with the most bodies (the first by name among equals).
std::string BusiestLevel(const CWorkFolder& folder, int& bodies)
{
    std::vector<std::string> levels;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.game / "data/levels", error))
        if (entry.path().extension() == ".xml")
            levels.push_back("data/levels/" + entry.path().filename().string());
    std::sort(levels.begin(), levels.end());
    std::string best;
    bodies = -1;
    for (const std::string& level : levels) {
        pindle::CPhysicsTask task;
        if (task.LoadLevel(level) && CountBodies(task.GetWorld()) > bodies) {
            bodies = CountBodies(task.GetWorld());
            best = level;
        }
    }
    return best;
}

// The recorded calls straight to the device, the drawing states set once.
void ReferenceFrame(CDevice* device, const std::vector<SDraw>& draws)
{
    using namespace platform::gfx;
    device->Clear(nullptr, 0, 0xff000000u);
    device->BeginScene();
    device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    device->SetSamplerFilter(0, EFilter::Linear, EFilter::Linear, EFilter::Off);
    device->SetAlphaOp(0, EStageOp::Modulate);
    device->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
    for (const SDraw& d : draws) {
        if (d.line) {
            __real__ZN8platform3gfx7CDevice14DrawLinePixelsERKSt6vectorINS0_6raster10SLinePixelESaIS4_EEj(
                device, d.pixels, d.color);
            continue;
        }
        device->SetTexture(0, d.texture);
        __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(device, d.type, d.count,
                                                                                         d.vertices.data());
    }
    device->EndScene();
    device->Present();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double Milliseconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick = quick || std::strstr(argv[i], "min_time=0") != nullptr;
    const int rounds = quick ? 5 : 201;

    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0 || !SDL_SetVideoMode(kW, kH, 32, SDL_SWSURFACE)) {
        std::fprintf(stderr, "no dummy video surface: %s\n", SDL_GetError());
        return 1;
    }
    auto* clock = new CManualClock;
    vosk::globalTimeSource = clock;

    int status = 0;
    {
        CWorkFolder folder;
        pindle::CGlobalOptions::Create();
        int bodies = 0;
        const std::string level = BusiestLevel(folder, bodies);
        if (level.empty()) {
            std::fprintf(stderr, "no shipped level could be loaded\n");
            return 1;
        }

        auto* gfx = new vosk::CTaskGfxD3D;
        if (!gfx->Init() || !gfx->GetDevice()) {
            std::fprintf(stderr, "the graphics task made no device\n");
            return 1;
        }
        // As the game's autoexec sets it: the sprites are drawn as quads by the device.
        vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->useSpriteDevice = false;
        CDevice* device = gfx->GetDevice();
        device->SetRasterThreads(1);

        auto* editor = new pindle::CLevelEditorTask;
        vosk::CConsoleParams params;
        params.AddString(level);
        if (!editor->Start(&params) || !editor->GetEditor()) {
            std::fprintf(stderr, "the editor did not open %s\n", level.c_str());
            return 1;
        }
        auto frame = [&] {
            clock->now += 20;
            editor->Update();
            gfx->Update();
        };
        // The toolbars slide in, then the menu opens and its overlays fade in.
        for (int i = 0; i < 100; ++i)
            frame();
        const long quadsWithoutMenu = recorder.quads;
        for (int i = 0; i < 100; ++i)
            frame();
        const long toolbarQuads = (recorder.quads - quadsWithoutMenu) / 100;
        editor->ExecuteCommand("EscPressed()");
        for (int i = 0; i < 150; ++i)
            frame();
        if (!editor->GetMenu()) {
            std::fprintf(stderr, "the editor menu did not open\n");
            return 1;
        }

        // One frame recorded, its back buffer kept.
        recorder.quads = recorder.lines = 0;
        recorder.recording = true;
        frame();
        recorder.recording = false;
        const long frameQuads = recorder.quads, frameLines = recorder.lines;
        std::vector<uint32_t> engine, reference;
        int w = 0, h = 0;
        device->ReadBackBuffer(engine, w, h);
        ReferenceFrame(device, recorder.draws);
        device->ReadBackBuffer(reference, w, h);
        size_t differing = 0;
        for (size_t i = 0; i < engine.size() && i < reference.size(); ++i)
            differing += engine[i] != reference[i] ? 1 : 0;
        const bool same = engine.size() == reference.size() && differing == 0;

        std::vector<double> engineTimes, referenceTimes, editorTimes, gfxTimes;
        bool countsAgree = true;
        for (int round = 0; round < rounds; ++round) {
            auto engineFrame = [&] {
                recorder.quads = recorder.lines = 0;
                clock->now += 20;
                const double e = Milliseconds([&] { editor->Update(); });
                const double g = Milliseconds([&] { gfx->Update(); });
                editorTimes.push_back(e);
                gfxTimes.push_back(g);
                engineTimes.push_back(e + g);
                countsAgree = countsAgree && recorder.quads == frameQuads && recorder.lines == frameLines;
            };
            auto referenceFrame = [&] {
                referenceTimes.push_back(Milliseconds([&] { ReferenceFrame(device, recorder.draws); }));
            };
            // Which side goes first alternates too.
            if (round % 2) {
                engineFrame();
                referenceFrame();
            } else {
                referenceFrame();
                engineFrame();
            }
        }
        const double engineMs = Median(engineTimes), referenceMs = Median(referenceTimes);
        const double ratio = engineMs / referenceMs;

        std::printf("editor frame of %s (%d bodies), toolbars and menu shown\n", level.c_str(), bodies);
        std::printf("  %ld quads a frame (toolbars and level alone: %ld; the menu adds %ld), %ld lines; one drawing "
                    "thread; medians of %d frames each, alternating\n",
                    frameQuads, toolbarQuads, frameQuads - toolbarQuads, frameLines, rounds);
        std::printf("  engine (editor Update, graphics task Update)   %8.3f ms per frame\n", engineMs);
        std::printf("    of which the editor task's Update            %8.3f ms (median)\n", Median(editorTimes));
        std::printf("    of which the graphics task's Update          %8.3f ms (median)\n", Median(gfxTimes));
        std::printf("  the same quads straight to the device          %8.3f ms per frame\n", referenceMs);
        std::printf("  ratio engine / device                          %8.3f (goal: at most %.2f)%s\n", ratio,
                    kRatioGoal, ratio > kRatioGoal ? "   GOAL NOT MET" : "");
        std::printf("  fastest frames: engine %.3f ms, device %.3f ms\n",
                    *std::min_element(engineTimes.begin(), engineTimes.end()),
                    *std::min_element(referenceTimes.begin(), referenceTimes.end()));
        std::printf("  back buffers: %s (%zu pixels differ); quads drawn each timed frame: %s\n",
                    same ? "identical" : "DIFFERENT", differing, countsAgree ? "as recorded" : "NOT AS RECORDED");

        if (!same || !countsAgree || frameQuads <= toolbarQuads || toolbarQuads <= 0)
            status = 1;

        editor->Stop();
        delete editor;
        delete pindle::CBlackFaderUpdator::GetExisting();
        vosk::ui::CDesktopWidget::Delete();
        vosk::CMouse::Delete();
        pindle::CCameraAnimator::DeleteSingleton();
        pindle::CCamera::Delete();
        gfx->Stop();
        delete gfx;
        pindle::CGlobalOptions::Destroy();
    }
    SDL_Quit();
    return status;
}
