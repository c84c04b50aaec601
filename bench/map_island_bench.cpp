// One frame of the world map's island 1, as the game shows it with the tutorial completed: the
// island's background, its level boxes with their arrows and flags, the connection lines, the
// rolling ball and its shadow, while the camera scrolls (the pointer rests in the mouse-move
// camera's band at an edge of the window, right for 60 frames, then left, so the view moves a
// little every frame and never comes to rest at a bound). The frame is the view's and the
// ball's updates and the graphics task's own update (root Update, EndFrame, present to a
// 1024 x 768 32-bit dummy video surface), in the program's own loop on the shipped data, with a
// clock that moves 17 ms a frame.
//
// Its reference: the quads that very frame sent to the graphics device (its vertices and
// textures, recorded at the device's DrawPrimitive, which the linker routes through this file),
// sent again straight to the device: SetTexture per quad, the other states once, the same
// clear, scene and present. Engine and reference frames alternate, one drawing thread for
// both. The engine's side includes the recording (a copy of four vertices a quad).
//
// Prints the median time per frame of each, their ratio (goal: at most 1.3) and how many
// pixels of the two back buffers differ on the last frame. Exit status 1 when a frame draws no
// quad, when the two sides drew different numbers of quads, or when the island cannot be set up.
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
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousemovecamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globaltime.h"
#include "vosk/utils/xml/xml_file.h"

namespace fs = std::filesystem;
using platform::gfx::CDevice;
using platform::gfx::CTexture;
using platform::gfx::EPrimitive;
using platform::gfx::EResult;
using platform::gfx::SVertex;

namespace {

const char* const kTutorial = "data/levels/tutorial_draw_a_box.xml";
const char* const kStartLines =
    "taskload(d3d)\n"
    "starttask(window, Window, 1000, 1024, 768)\n"
    "starttask(event, Event)\n"
    "starttask(gfx, Gfx, 900)\n"
    "d3d_use_sprite_device = 0\n";
const double kGoalRatio = 1.3;

class CPassClock : public vosk::IGlobalTimerImpl
{
public:
    std::uint32_t GetTicks() override { return now; }
    void Advance(std::uint32_t ms) { now += ms; }

private:
    std::uint32_t now = 1000;
};

// A quad as it reached the device; the texture is held until the quad is dropped.
struct SQuad
{
    CTexture* texture;
    SVertex v[4];
};

// What the device was asked to draw: every call counted; the quads kept while recording.
struct SDrawLog
{
    bool recording = false;
    std::size_t calls = 0;
    std::size_t otherCalls = 0;  // anything but a two-triangle strip (not replayed)
    std::vector<SQuad> quads;

    void Drop()
    {
        for (SQuad& q : quads)
            if (q.texture)
                q.texture->Release();
        quads.clear();
    }
};
SDrawLog drawLog;

}  // namespace

// The linker sends the program's calls of CDevice::DrawPrimitive here (--wrap, this benchmark
// only); the original follows at once.
extern "C" EResult __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(
    CDevice* self, EPrimitive type, int count, const SVertex* vertices);
extern "C" EResult __wrap__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(
    CDevice* self, EPrimitive type, int count, const SVertex* vertices)
{
    ++drawLog.calls;
    if (drawLog.recording) {
        if (type == EPrimitive::TriangleStrip && count == 2 && vertices) {
            SQuad q;
            q.texture = self->GetTexture(0);
            if (q.texture)
                q.texture->AddRef();
            std::copy(vertices, vertices + 4, q.v);
            drawLog.quads.push_back(q);
        } else {
            ++drawLog.otherCalls;
        }
    }
    return __real__ZN8platform3gfx7CDevice13DrawPrimitiveENS0_10EPrimitiveEiPKNS0_7SVertexE(self, type, count,
                                                                                            vertices);
}

namespace {

// The same quads straight to the device, with the states the screen surface draws them with.
void ReferenceFrame(CDevice* device, const std::vector<SQuad>& quads)
{
    using namespace platform::gfx;
    device->Clear(nullptr, 0, 0xff000000u);
    device->BeginScene();
    device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    device->SetSamplerFilter(0, EFilter::Linear, EFilter::Linear, EFilter::Off);
    device->SetAlphaOp(0, EStageOp::Modulate);
    device->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
    for (const SQuad& q : quads) {
        device->SetTexture(0, q.texture);
        device->DrawPrimitive(EPrimitive::TriangleStrip, 2, q.v);
    }
    device->EndScene();
    device->Present();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A private working folder whose "data" is the game's, with the start-up script and a home.
class CWorkFolder
{
public:
    CWorkFolder()
    {
        const fs::path game = fs::absolute(fs::path(PINDLE_BENCH_SOURCE_DIR) / "../game");
        path = fs::temp_directory_path() / ("pindle_map_island_bench_" + std::to_string(::getpid()));
        fs::create_directories(path / "home");
        fs::create_directory_symlink(game / "data", path / "data");
        std::ofstream(path / "start.txt") << kStartLines;
    }
    ~CWorkFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    fs::path path;
};

}  // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick = quick || std::strstr(argv[i], "min_time=0") != nullptr;
    const int rounds = quick ? 5 : 201;

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    CWorkFolder folder;
    const fs::path home = folder.path / "home";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
    if (::chdir(folder.path.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", folder.path.c_str());
        return 1;
    }

    SDL_Init(SDL_INIT_NOPARACHUTE);
    auto* clock = new CPassClock;
    vosk::globalTimeSource = clock;
    int status = 0;
    {
        vosk::CApplication application;
        application.Init({"start.txt"});
        auto pass = [&] {
            clock->Advance(17);
            return application.Step();
        };
        auto* gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        pindle::CLevelMapData map;
        if (!pass() || !gfx || !gfx->GetDevice() || !vosk::LoadXmlFile(map, "data/map/map_data.xml", "MapData")) {
            std::fprintf(stderr, "no graphics task or no map data (log: %s)\n", (folder.path / "log.txt").c_str());
            return 1;
        }
        CDevice* device = gfx->GetDevice();
        device->SetRasterThreads(1);
        pindle::CPindleLevelList::Delete();
        pindle::CSolutionManager::Delete();
        pindle::CPindleLevelList::GetSingleton()->SetLevelCompleted(kTutorial, true);

        pindle::CLevelMapWidget* view = pindle::MakeLevelMapWidget();
        vosk::CSmartPtr<pindle::CBallRoller> ball(new pindle::CBallRoller);
        ball->SetMapData(map.entries, map.connections, 1);
        ball->SetLevel(1);
        view->SetIsland(1);
        view->BuildLevelBoxes(map.entries, map.connections);
        view->SetConnections(map.connections, kTutorial);
        view->SetBall(ball);
        view->SetupCamera();
        // The camera glides to the tutorial, the lines draw themselves in; then the ball rolls
        // to level 2 while the camera scrolls.
        for (int t = 0; t < 3000; t += 17) {
            pass();
            view->Update();
            ball->Update();
        }
        const std::size_t boxes = view->GetBoxManager().GetWidgets().size();
        ball->RollTo(2);

        int frame = 0;
        pindle::CCamera* camera = pindle::CCamera::GetSingleton();
        const float startX = camera->GetOffset().x;
        float lowestX = startX, highestX = startX;
        auto engineFrame = [&] {
            clock->Advance(17);
            if (!view->GetCameraManager().IsNull())
                view->GetCameraManager()->GetCamera().OnMouseMove((frame / 60) % 2 ? 4 : 1019, 384);
            view->Update();
            ball->Update();
            gfx->Update();
            ++frame;
        };

        std::vector<double> engineTimes, referenceTimes;
        std::size_t engineQuads = 0, referenceQuads = 0, otherCalls = 0;
        bool equalCounts = true, emptyFrame = false;
        std::vector<std::uint32_t> enginePixels, referencePixels;
        int w = 0, h = 0;
        for (int round = 0; round < rounds; ++round) {
            drawLog.Drop();
            drawLog.recording = true;
            std::size_t before = drawLog.calls;
            auto start = std::chrono::steady_clock::now();
            engineFrame();
            engineTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            drawLog.recording = false;
            const std::size_t engineCalls = drawLog.calls - before;
            otherCalls += drawLog.otherCalls;
            drawLog.otherCalls = 0;
            if (round == rounds - 1)
                device->ReadBackBuffer(enginePixels, w, h);

            before = drawLog.calls;
            start = std::chrono::steady_clock::now();
            ReferenceFrame(device, drawLog.quads);
            referenceTimes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const std::size_t referenceCalls = drawLog.calls - before;
            if (round == rounds - 1)
                device->ReadBackBuffer(referencePixels, w, h);

            equalCounts = equalCounts && engineCalls == referenceCalls && engineCalls == drawLog.quads.size();
            emptyFrame = emptyFrame || engineCalls == 0;
            engineQuads += engineCalls;
            referenceQuads += referenceCalls;
            const float x = camera->GetOffset().x;
            lowestX = std::min(lowestX, x);
            highestX = std::max(highestX, x);
        }
        drawLog.Drop();

        std::size_t differing = 0;
        for (std::size_t i = 0; i < enginePixels.size() && i < referencePixels.size(); ++i)
            differing += enginePixels[i] != referencePixels[i] ? 1 : 0;
        const double engineMs = Median(engineTimes), referenceMs = Median(referenceTimes);
        std::printf("Island 1 of the shipped map, tutorial completed (%zu level boxes), the camera scrolling;\n"
                    "one drawing thread; medians of %d frames each, alternating\n",
                    boxes, rounds);
        std::printf("  quads a frame: engine %.1f, reference %.1f (other draw calls: %zu)\n",
                    double(engineQuads) / rounds, double(referenceQuads) / rounds, otherCalls);
        std::printf("  camera x went from %.1f over [%.1f, %.1f]\n", startX, lowestX, highestX);
        std::printf("  engine (view, ball, root Update, EndFrame, present)  %8.3f ms per frame\n", engineMs);
        std::printf("  the same quads straight to the device                %8.3f ms per frame\n", referenceMs);
        std::printf("  ratio engine / device                                %8.3f (goal: at most %.2f): %s\n",
                    engineMs / referenceMs, kGoalRatio, engineMs / referenceMs <= kGoalRatio ? "met" : "GOAL NOT MET");
        std::printf("  fastest frames: engine %.3f ms, device %.3f ms\n",
                    *std::min_element(engineTimes.begin(), engineTimes.end()),
                    *std::min_element(referenceTimes.begin(), referenceTimes.end()));
        std::printf("  last frame's back buffers: %zu pixels differ\n", differing);
        if (!equalCounts || emptyFrame || boxes == 0) {
            std::fprintf(stderr, "the two sides drew different quads, or a frame drew none\n");
            status = 1;
        }

        delete view;
        pindle::CCameraAnimator::DeleteSingleton();
        pindle::CPindleLevelList::Delete();
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
        while (application.Step())
            clock->Advance(17);
        application.Shutdown();
    }
    for (const char* name : {"Gfx", "Event", "Window"})
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
    vosk::CKernel::Delete();
    vosk::CApplicationFactory::Delete();
    pindle::CCamera::Delete();
    SDL_Quit();
    return status;
}
