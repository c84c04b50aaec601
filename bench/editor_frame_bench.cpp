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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/ceditormenu.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "support/bench_support.h"
#include "support/draw_recorder.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/input/mouse.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/ui/desktopwidget.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 1024, kH = 768;
constexpr double kRatioGoal = 1.3;

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::IsQuickRun(argc, argv) ? 5 : 201;

    if (!bench::StartVideo(kW, kH))
        return 1;
    // Every frame is 20 ms after the last.
    auto* clock = new bench::CPassClock;
    vosk::globalTimeSource = clock;

    int status = 0;
    {
        bench::CWorkFolder folder("editor_frame_bench", {"temp"});
        if (!folder.Enter())
            return 1;
        pindle::CGlobalOptions::Create();
        int bodies = 0;
        const std::string level = bench::BusiestLevel(folder, bodies);
        if (level.empty()) {
            std::fprintf(stderr, "no shipped level could be loaded\n");
            return 1;
        }

        vosk::CTaskGfxD3D* gfx = bench::StartGraphicsTask();
        if (!gfx)
            return 1;
        platform::gfx::CDevice* device = gfx->GetDevice();

        auto* editor = new pindle::CLevelEditorTask;
        vosk::CConsoleParams params;
        params.AddString(level);
        if (!editor->Start(&params) || !editor->GetEditor()) {
            std::fprintf(stderr, "the editor did not open %s\n", level.c_str());
            return 1;
        }
        auto frame = [&] {
            clock->Advance(20);
            editor->Update();
            gfx->Update();
        };
        // The toolbars slide in, then the menu opens and its overlays fade in.
        for (int i = 0; i < 100; ++i)
            frame();
        bench::SDrawRecorder& recorder = bench::recorder;
        const long quadsWithoutMenu = recorder.primitives;
        for (int i = 0; i < 100; ++i)
            frame();
        const long toolbarQuads = (recorder.primitives - quadsWithoutMenu) / 100;
        editor->ExecuteCommand("EscPressed()");
        for (int i = 0; i < 150; ++i)
            frame();
        if (!editor->GetMenu()) {
            std::fprintf(stderr, "the editor menu did not open\n");
            return 1;
        }

        // One frame recorded, its back buffer kept.
        recorder.primitives = recorder.lines = 0;
        recorder.recording = true;
        frame();
        recorder.recording = false;
        const long frameQuads = recorder.primitives, frameLines = recorder.lines;
        std::vector<uint32_t> engine, reference;
        int w = 0, h = 0;
        device->ReadBackBuffer(engine, w, h);
        bench::ReplayFrame(device, recorder.draws);
        device->ReadBackBuffer(reference, w, h);
        const size_t differing = bench::DifferingPixels(engine, reference);
        const bool same = engine.size() == reference.size() && differing == 0;

        std::vector<double> engineTimes, referenceTimes, editorTimes, gfxTimes;
        bool countsAgree = true;
        for (int round = 0; round < rounds; ++round) {
            auto engineFrame = [&] {
                recorder.primitives = recorder.lines = 0;
                clock->Advance(20);
                const double e = bench::Milliseconds([&] { editor->Update(); });
                const double g = bench::Milliseconds([&] { gfx->Update(); });
                editorTimes.push_back(e);
                gfxTimes.push_back(g);
                engineTimes.push_back(e + g);
                countsAgree = countsAgree && recorder.primitives == frameQuads && recorder.lines == frameLines;
            };
            auto referenceFrame = [&] {
                referenceTimes.push_back(bench::Milliseconds([&] { bench::ReplayFrame(device, recorder.draws); }));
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
        const double engineMs = bench::Median(engineTimes), referenceMs = bench::Median(referenceTimes);

        std::printf("editor frame of %s (%d bodies), toolbars and menu shown\n", level.c_str(), bodies);
        std::printf("  %ld quads a frame (toolbars and level alone: %ld; the menu adds %ld), %ld lines; one drawing "
                    "thread; medians of %d frames each, alternating\n",
                    frameQuads, toolbarQuads, frameQuads - toolbarQuads, frameLines, rounds);
        std::printf("  engine (editor Update, graphics task Update)   %8.3f ms per frame\n", engineMs);
        std::printf("    of which the editor task's Update            %8.3f ms (median)\n", bench::Median(editorTimes));
        std::printf("    of which the graphics task's Update          %8.3f ms (median)\n", bench::Median(gfxTimes));
        std::printf("  the same quads straight to the device          %8.3f ms per frame\n", referenceMs);
        bench::PrintRatioGoal("ratio engine / device", engineMs, referenceMs, bench::EGoal::kAtMost, kRatioGoal);
        std::printf("  fastest frames: engine %.3f ms, device %.3f ms\n",
                    *std::min_element(engineTimes.begin(), engineTimes.end()),
                    *std::min_element(referenceTimes.begin(), referenceTimes.end()));
        std::printf("  back buffers: %s (%zu pixels differ); quads drawn each timed frame: %s\n",
                    same ? "identical" : "DIFFERENT", differing, countsAgree ? "as recorded" : "NOT AS RECORDED");

        if (!same || !countsAgree || frameQuads <= toolbarQuads || toolbarQuads <= 0)
            status = 1;

        bench::EndEditorTask(editor);
        pindle::CCamera::Delete();
        gfx->Stop();
        delete gfx;
        pindle::CGlobalOptions::Destroy();
    }
    SDL_Quit();
    return status;
}
