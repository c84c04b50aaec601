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
// textures, recorded at the device's DrawPrimitive by the benchmarks' draw recorder, which the
// linker puts in front of it; any draw but a two-triangle strip is counted, not replayed),
// sent again straight to the device: SetTexture per quad, the other states once, the same
// clear, scene and present. Engine and reference frames alternate, one drawing thread for
// both. The engine's side includes the recording (a copy of four vertices a quad).
//
// Prints the median time per frame of each, their ratio (goal: at most 1.3; "GOAL NOT MET" when
// missed, the exit status stays 0) and how many pixels of the two back buffers differ on the
// last frame. Exit status 1 when a frame draws no
// quad, when the two sides drew different numbers of quads, or when the island cannot be set up.
// --benchmark_min_time=0 (the smoke run) measures a few frames only.

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "goals.h"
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
#include "support/bench_support.h"
#include "support/draw_recorder.h"
#include "support/started_tasks.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/xml/xml_file.h"

using platform::gfx::CDevice;

namespace {

const char* const kTutorial = "data/levels/tutorial_draw_a_box.xml";
const double kGoalRatio = 1.3;

// Only two-triangle strips are replayed: the other draws are dropped (their textures
// released) and counted.
std::size_t DropOtherDraws(std::vector<bench::SDraw>& draws)
{
    std::size_t dropped = 0;
    std::vector<bench::SDraw> quads;
    for (bench::SDraw& draw : draws) {
        if (draw.IsQuad()) {
            quads.push_back(std::move(draw));
            continue;
        }
        ++dropped;
        if (draw.texture)
            draw.texture->Release();
    }
    draws.swap(quads);
    return dropped;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::IsQuickRun(argc, argv) ? 5 : 201;

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::CWorkFolder folder("map_island_bench");
    folder.Write("start.txt", testsupport::kWindowStartLines);
    if (!folder.Enter())
        return 1;

    int status = 0;
    {
        bench::CGameLoop loop("start.txt", false);
        bench::CPassClock* clock = loop.clock;
        auto pass = [&] { return loop.Step(); };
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
        bench::SDrawRecorder& recorder = bench::recorder;
        recorder.holdTextures = true;
        for (int round = 0; round < rounds; ++round) {
            recorder.Clear();
            recorder.recording = true;
            const long before = recorder.primitives;
            engineTimes.push_back(bench::Milliseconds(engineFrame));
            recorder.recording = false;
            const std::size_t engineCalls = std::size_t(recorder.primitives - before);
            otherCalls += DropOtherDraws(recorder.draws);
            if (round == rounds - 1)
                device->ReadBackBuffer(enginePixels, w, h);

            referenceTimes.push_back(bench::Milliseconds([&] { bench::ReplayFrame(device, recorder.draws); }));
            const std::size_t referenceCalls = recorder.draws.size();
            if (round == rounds - 1)
                device->ReadBackBuffer(referencePixels, w, h);

            equalCounts = equalCounts && engineCalls == referenceCalls;
            emptyFrame = emptyFrame || engineCalls == 0;
            engineQuads += engineCalls;
            referenceQuads += referenceCalls;
            const float x = camera->GetOffset().x;
            lowestX = std::min(lowestX, x);
            highestX = std::max(highestX, x);
        }
        recorder.Clear();

        const std::size_t differing = bench::DifferingPixels(enginePixels, referencePixels);
        const double engineMs = bench::Median(engineTimes), referenceMs = bench::Median(referenceTimes);
        std::printf("Island 1 of the shipped map, tutorial completed (%zu level boxes), the camera scrolling;\n"
                    "one drawing thread; medians of %d frames each, alternating\n",
                    boxes, rounds);
        std::printf("  quads a frame: engine %.1f, reference %.1f (other draw calls: %zu)\n",
                    double(engineQuads) / rounds, double(referenceQuads) / rounds, otherCalls);
        std::printf("  camera x went from %.1f over [%.1f, %.1f]\n", startX, lowestX, highestX);
        std::printf("  engine (view, ball, root Update, EndFrame, present)  %8.3f ms per frame\n", engineMs);
        std::printf("  the same quads straight to the device                %8.3f ms per frame\n", referenceMs);
        bench::PrintRatioGoal("ratio engine / device", engineMs, referenceMs, bench::EGoal::kAtMost, kGoalRatio);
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
        loop.Quit();
    }
    for (const char* name : {"Gfx", "Event", "Window"})
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
    vosk::CKernel::Delete();
    vosk::CApplicationFactory::Delete();
    pindle::CCamera::Delete();
    SDL_Quit();
    return status;
}
