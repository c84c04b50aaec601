// The biggest scenes a player makes, each frame beside the same scene drawn in full, on one
// core (one drawing thread, the thread's processor time):
//
//   pile    500 drawn bodies (made the way a player's strokes become bodies: the mouse
//           controller's replay of a stroke, in waves of a row at a time at the top of the
//           screen) falling into a drawn static tray on the editor's empty level; a frame is
//           one physics task Update(0.017) and one graphics task update.
//   rope    a rope of 200 segments drawn as a player draws one (a stroke replayed from one
//           user pin down across the screen and up to another), falling from the drawn path
//           and swinging under its two pins on the empty level; a frame as in the pile. The
//           segments are shorter than the shipped ones (0.18 of a metre, 6 px, so that 200 of
//           them hang on the screen): the work of a frame goes by the segments, joints and
//           pictures, not by their length.
//   editor  the level editor on a level of 300 drawn bodies (built the same way, left to
//           settle and saved by the physics task), nothing moving; a frame is the editor
//           task's update and the graphics task's update.
//
// Each engine frame's device calls are recorded (the link wraps CDevice::DrawPrimitive and
// CDevice::DrawLinePixels) and replayed at once straight to the device, whole: the same clear,
// scene, quads and present. The two back buffers must be identical for every frame. The sides
// alternate frame by frame, so a loaded machine slows both alike.
//
// The full drawing is the frame without the savings of the graphics task's update: the device
// draws an engine frame only where it differs from the last one presented, and reuses what
// the sprites that held still gave when drawn; the replay is drawn whole
// (CDevice::RedrawWholeNextFrame) and resamples every quad. So the graphics task's update (the
// sprite tree walked, every sprite's quad made, drawn with the savings) stands against the
// drawing alone of the same quads without them.
//
// Prints, for each scene, the medians of the engine's frame (and its split, and its wall time
// beside its processor time) and of the full drawing, and their ratios. Goals (each printed met
// or "GOAL NOT MET"; the exit status stays 0): in the pile, the graphics task's update at most
// 1.05 of the same frame drawn in full (the median of the frames' own ratios), and the whole
// engine frame within the game's frame of 60 frames a second (16.7 ms); an engine frame under
// 12 ms with the rope and under 12 ms in the editor. Exit status 1 when a scene is not what it
// claims (bodies made or loaded, the rope whole) or a back buffer differs from the full
// drawing's.
// --benchmark_min_time=0 (the smoke run) times a few frames only. --scenes pile,rope (names
// apart by commas, or given one per --scenes) runs the named scenes only, so that one of them
// can be timed quickly; an unknown name is refused (exit status 2). Without it all three run.

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/stroke_test_support.h"
#include "platform/gfx/device.h"
#include "support/bench_support.h"
#include "support/draw_recorder.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/input/mouse.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/ui/desktopwidget.h"

namespace {

using platform::gfx::CDevice;
typedef vosk::math::CVector2<float> Vec2f;
using stroketest::MousePath;
using stroketest::Trace;

constexpr int kW = 1024, kH = 768;
constexpr int kPileBodies = 500, kEditorBodies = 300, kRopeSegments = 200;
// The game draws 60 frames a second: a frame's whole work within 16.7 ms.
constexpr double kFrameGoalMs = 16.7, kGraphicsRatioGoal = 1.05;
constexpr double kRopeGoalMs = 12.0, kEditorGoalMs = 12.0;
// The rope's segment: 0.18 m long (6 px), 0.06 m half thick.
const vosk::math::CVector2<float> kRopeSegment(0.18f, 0.06f);
constexpr float kStep = 0.017f;
const char* const kEmptyLevel = "data/editor/empty_level.xml";
const char* const kEditorLevel = "big_scene_editor.xml";

template <class F>
double CpuMs(F&& work)
{
    const double start = bench::ThreadMs();
    work();
    return bench::ThreadMs() - start;
}

// The mouse controller, able to draw static bodies as the editor's does.
class CDrawingController : public pindle::CMouseController
{
public:
    void SetDrawStatic(bool on) { drawStatic = on; }
};

// A closed stroke about the centre (screen pixels), over 32 px across so never taken for a
// pin: a rectangle or an ellipse, sized with seeded wobble.
std::vector<Vec2f> Stroke(int kind, const Vec2f& c, std::mt19937& random)
{
    std::uniform_real_distribution<float> size(0.85f, 1.0f);
    const float s = size(random);
    std::vector<Vec2f> corners;
    if (kind == 0) {
        const float w = 36 * s, h = 28 * s;
        corners = {c + Vec2f(-w / 2, -h / 2), c + Vec2f(w / 2, -h / 2), c + Vec2f(w / 2, h / 2),
                   c + Vec2f(-w / 2, h / 2), c + Vec2f(-w / 2, -h / 2 + 3)};
    } else {
        for (int k = 0; k <= 36; ++k) {
            const float a = 6.2831853f * float(k) / 36.0f;
            corners.push_back(c + Vec2f(18 * s * std::cos(a), 16 * s * std::sin(a)));
        }
    }
    return Trace(corners, 3.0f);
}

const vosk::CColor<unsigned char> kColours[] = {{200, 40, 40, 255},  {40, 120, 220, 255}, {30, 160, 60, 255},
                                                {230, 160, 20, 255}, {140, 60, 200, 255}, {20, 20, 20, 255}};

// Drawn bodies on the empty level: the static tray (floor and walls), then rows of strokes at
// the top, a row at a time, each row let fall for a while before the next is drawn, until
// `bodies` are made (false when the pile leaves no room for them).
bool BuildPile(pindle::CPhysicsTask& task, int bodies, int& made)
{
    made = 0;
    if (!task.LoadLevel(kEmptyLevel))
        return false;
    CDrawingController controller;
    controller.SetPhysicsTask(&task);
    controller.SetDrawStatic(true);
    controller.SetDrawingColor(kColours[5]);
    const int before = bench::CountBodies(task.GetWorld());
    for (const std::vector<Vec2f>& line : {std::vector<Vec2f>{Vec2f(12, 756), Vec2f(1012, 756)},
                                           std::vector<Vec2f>{Vec2f(12, 120), Vec2f(12, 754)},
                                           std::vector<Vec2f>{Vec2f(1012, 120), Vec2f(1012, 754)}})
        controller.ReplayMousePath(MousePath(Trace(line, 3.0f)), pindle::CSpriteHandle());
    const int tray = bench::CountBodies(task.GetWorld()) - before;
    controller.SetDrawStatic(false);
    std::mt19937 random(20261214);
    int i = 0;
    for (int row = 0; row < 60 && made < bodies; ++row) {
        for (int column = 0; column < 21 && made < bodies; ++column, ++i) {
            const Vec2f centre(40.0f + 46.0f * float(column) + float(row % 2) * 12.0f, 40.0f);
            controller.SetDrawingColor(kColours[i % 5]);
            const int count = bench::CountBodies(task.GetWorld());
            controller.ReplayMousePath(MousePath(Stroke(i % 2, centre, random)), pindle::CSpriteHandle());
            made += bench::CountBodies(task.GetWorld()) - count;
        }
        for (int k = 0; k < 25; ++k)
            task.Update(kStep);
    }
    if (tray != 3)
        std::fprintf(stderr, "the tray made %d bodies, not 3\n", tray);
    return tray == 3 && made == bodies;
}

// The first rope of the world, its bodies from end to end (empty when it has none).
std::vector<b2Body*> FindRope(b2World* world)
{
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (pindle::IsRopeBody(body))
            return pindle::CollectRopeChain(pindle::FindRopeStart(body));
    return {};
}

// The rope on the empty level: two user pins near the top, held by the level, and a stroke
// drawn from the one down across the screen and up to the other, which the mouse controller
// makes a rope of; its bodies from end to end (empty when the level or a pin is refused).
std::vector<b2Body*> BuildRope(pindle::CPhysicsTask& task)
{
    if (!task.LoadLevel(kEmptyLevel))
        return {};
    const Vec2f left(162, 60), right(862, 60);
    for (const Vec2f& pin : {left, right}) {
        const vosk::math::CVector2<int> pixel(int(pin.x), int(pin.y));
        if (!task.PlaceUserPin(pindle::CCamera::GetSingleton()->PixelsToPhysics(pixel), pindle::CSpriteHandle(), true))
            return {};
    }
    task.GetUserPins()->AttachLoosePins();
    CDrawingController controller;
    controller.SetPhysicsTask(&task);
    controller.SetDrawingColor(kColours[3]);
    controller.ReplayMousePath(MousePath(Trace({left, Vec2f(700, 500), right}, 3.0f)), pindle::CSpriteHandle());
    return FindRope(task.GetWorld());
}

struct STimes
{
    std::vector<double> engine, engineWall, first, second, full;
    size_t differing = 0;
    long frames = 0;
};

// Frames of a scene: the engine's (its two parts timed apart, its device calls recorded), then
// the same calls drawn in full; the back buffers compared after each.
template <class First, class Second>
void TimeFrames(CDevice* device, int frames, STimes& times, First&& first, Second&& second)
{
    bench::SDrawRecorder& recorder = bench::recorder;
    std::vector<uint32_t> engine, full;
    int w = 0, h = 0;
    for (int i = 0; i < frames; ++i) {
        recorder.Clear();
        recorder.recording = true;
        const auto wall = std::chrono::steady_clock::now();
        const double a = CpuMs(first);
        const double b = CpuMs(second);
        times.engineWall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
        recorder.recording = false;
        device->ReadBackBuffer(engine, w, h);
        const double c = CpuMs([&] { bench::ReplayFrame(device, recorder.draws); });
        device->ReadBackBuffer(full, w, h);
        times.differing += bench::DifferingPixels(engine, full) + (engine.size() != full.size() ? 1 : 0);
        times.first.push_back(a);
        times.second.push_back(b);
        times.engine.push_back(a + b);
        times.full.push_back(c);
        ++times.frames;
    }
    recorder.Clear();
}

// The scene's figures; its verdict lines name it ("pile of 500 drawn bodies: engine frame").
// With a goal for the engine frame (goalMs), that goal alone; without one, the pile's goals: the
// graphics task's update against the same frame drawn in full, and the game's frame.
void Print(const std::string& scene, const char* firstPart, const STimes& t, double goalMs = 0)
{
    const double engine = bench::Median(t.engine), full = bench::Median(t.full), graphics = bench::Median(t.second);
    std::printf("  %s: engine frame %8.3f ms (median processor time of %ld frames; their wall time %8.3f ms)\n",
                scene.c_str(), engine, t.frames, bench::Median(t.engineWall));
    std::printf("    of which %-38s %8.3f ms\n", firstPart, bench::Median(t.first));
    std::printf("    of which the graphics task's update            %8.3f ms\n", graphics);
    std::printf("  the same frame drawn in full                      %8.3f ms\n", full);
    std::printf("  ratio of the medians: graphics update / drawn in full %8.3f; engine frame / drawn in full %.3f\n",
                graphics / full, engine / full);
    std::printf("  back buffers against the full drawing: %s (%zu pixels differ over its %ld frames)\n",
                t.differing == 0 ? "identical" : "DIFFERENT", t.differing, t.frames);
    if (goalMs > 0) {
        bench::PrintGoal((scene + ": engine frame").c_str(), engine, bench::EGoal::kUnder, goalMs, " ms");
        return;
    }
    // Each frame's graphics update and its drawing in full run one right after the other: the
    // median of the frames' own ratios, which a change of the machine's load in the course of
    // the run does not tilt as it can tilt a ratio of the two medians.
    std::vector<double> ratios;
    for (size_t i = 0; i < t.second.size() && i < t.full.size(); ++i)
        if (t.full[i] > 0)
            ratios.push_back(t.second[i] / t.full[i]);
    bench::PrintGoal((scene + ": graphics update / drawn in full").c_str(),
                     ratios.empty() ? bench::kNotMeasured : bench::Median(ratios), bench::EGoal::kAtMost,
                     kGraphicsRatioGoal, "x");
    bench::PrintGoal((scene + ": engine frame, 60 frames a second").c_str(), engine, bench::EGoal::kAtMost,
                     kFrameGoalMs, " ms");
}

// The scenes to run, by name; all of them when no --scenes is given. False (and a line said)
// when a name is unknown or --scenes names nothing.
struct SScenes
{
    bool pile = true, rope = true, editor = true;
};

bool ParseScenes(int argc, char** argv, SScenes& scenes)
{
    bool given = false;
    SScenes named{false, false, false};
    for (int i = 1; i < argc; ++i) {
        const char* list = nullptr;
        if (std::strcmp(argv[i], "--scenes") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "--scenes needs a list of scenes (pile, rope, editor)\n");
                return false;
            }
            list = argv[++i];
        } else if (std::strncmp(argv[i], "--scenes=", 9) == 0) {
            list = argv[i] + 9;
        } else {
            continue;
        }
        given = true;
        std::string rest(list);
        if (rest.empty()) {
            std::fprintf(stderr, "--scenes needs a list of scenes (pile, rope, editor)\n");
            return false;
        }
        size_t start = 0;
        while (start <= rest.size()) {
            const size_t comma = std::min(rest.find(',', start), rest.size());
            const std::string name = rest.substr(start, comma - start);
            if (name == "pile")
                named.pile = true;
            else if (name == "rope")
                named.rope = true;
            else if (name == "editor")
                named.editor = true;
            else {
                std::fprintf(stderr, "unknown scene \"%s\" (the scenes are pile, rope and editor)\n", name.c_str());
                return false;
            }
            start = comma + 1;
        }
    }
    if (given)
        scenes = named;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = bench::IsQuickRun(argc, argv);
    SScenes scenes;
    if (!ParseScenes(argc, argv, scenes))
        return 2;
    const int pileFrames = quick ? 4 : 240, ropeFrames = quick ? 4 : 240, editorFrames = quick ? 4 : 121;

    if (!bench::StartVideo(kW, kH))
        return 1;
    auto* clock = new bench::CPassClock;
    vosk::globalTimeSource = clock;

    int status = 0;
    {
        bench::CWorkFolder folder("big_scene_bench", {"temp"});
        if (!folder.Enter())
            return 1;
        pindle::CGlobalOptions::Create();
        // The strokes are sized for the built-in pin size: with the shipped options' larger one
        // the smaller of them would become pins instead of bodies.
        pindle::CGlobalOptions::GetSingleton()->gameplay->userPinMaxWidths = vosk::math::CVector2<float>(1.0f, 1.0f);
        vosk::CTaskGfxD3D* gfx = bench::StartGraphicsTask();
        if (!gfx)
            return 1;
        CDevice* device = gfx->GetDevice();
        pindle::CCamera::GetSingleton();
        std::printf("one drawing thread; frame times are the thread's processor time, sides alternating frame by "
                    "frame\n");

        // The pile.
        if (scenes.pile) {
            auto task = std::make_unique<pindle::CPhysicsTask>();
            int made = 0;
            if (!BuildPile(*task, kPileBodies, made)) {
                std::printf("FAILED: the pile has %d drawn bodies, not %d\n", made, kPileBodies);
                status = 1;
            } else {
                STimes times;
                TimeFrames(device, pileFrames, times, [&] { clock->Advance(17), task->Update(kStep); },
                           [&] { gfx->Update(); });
                std::printf("pile: %d drawn bodies falling into a drawn tray on %s\n", made, kEmptyLevel);
                Print("pile of " + std::to_string(made) + " drawn bodies", "the physics task's update", times);
                if (times.differing != 0)
                    status = 1;
            }
        }

        // The rope, hanging and swinging.
        if (scenes.rope) {
            pindle::CGlobalOptions::GetSingleton()->gameplay->ropeExtents = kRopeSegment;
            auto task = std::make_unique<pindle::CPhysicsTask>();
            const std::vector<b2Body*> rope = BuildRope(*task);
            if (int(rope.size()) != kRopeSegments) {
                std::printf("FAILED: the drawn rope has %zu segments, not %d\n", rope.size(), kRopeSegments);
                status = 1;
            } else {
                // Where the middle segment went, and how far it travelled frame by frame: a rope that
                // swings under its pins keeps moving and stays in reach of them.
                const b2Vec2 start = rope[kRopeSegments / 2]->GetCenterPosition();
                b2Vec2 last = start;
                float travelled = 0, farthest = 0;
                STimes times;
                TimeFrames(device, ropeFrames, times, [&] { clock->Advance(17), task->Update(kStep); }, [&] {
                    gfx->Update();
                    const b2Vec2 now = rope[kRopeSegments / 2]->GetCenterPosition();
                    travelled += (now - last).Length();
                    farthest = std::max(farthest, (now - start).Length());
                    last = now;
                });
                const std::vector<b2Body*> after = FindRope(task->GetWorld());
                const bool whole = after == rope && farthest < 20.0f;
                std::printf("rope: %d segments drawn from pin to pin on %s; its middle travelled %.2f m, at most "
                            "%.2f m from where it was drawn; %s\n",
                            kRopeSegments, kEmptyLevel, double(travelled), double(farthest),
                            whole ? "still whole under its pins" : "NOT WHOLE under its pins");
                Print("rope of " + std::to_string(kRopeSegments) + " segments", "the physics task's update", times,
                      kRopeGoalMs);
                if (times.differing != 0 || !whole)
                    status = 1;
            }
            pindle::CGlobalOptions::GetSingleton()->gameplay->ropeExtents = pindle::COptionsGameplay().ropeExtents;
        }

        // The editor on a level of 300 drawn bodies.
        if (scenes.editor) {
            auto task = std::make_unique<pindle::CPhysicsTask>();
            int made = 0;
            const bool built = BuildPile(*task, kEditorBodies, made);
            for (int k = 0; built && k < 300; ++k)
                task->Update(kStep);
            if (!built || !task->SaveLevel(kEditorLevel)) {
                std::printf("FAILED: the editor's level of %d drawn bodies (%d made) was not saved\n", kEditorBodies,
                            made);
                status = 1;
            }
        }
        if (scenes.editor && status == 0) {
            auto* editor = new pindle::CLevelEditorTask;
            vosk::CConsoleParams params;
            params.AddString(kEditorLevel);
            if (!editor->Start(&params) || !editor->GetEditor() || !editor->GetEditor()->GetPhysicsTask()) {
                std::printf("FAILED: the editor did not open %s\n", kEditorLevel);
                return 1;
            }
            auto frame = [&] {
                clock->Advance(20);
                editor->Update();
                gfx->Update();
            };
            // The toolbars slide in.
            for (int i = 0; i < 100; ++i)
                frame();
            const int loaded = bench::CountBodies(editor->GetEditor()->GetPhysicsTask()->GetWorld());
            // Three static tray lines besides the drawn bodies.
            if (loaded != kEditorBodies + 3) {
                std::printf("FAILED: the editor holds %d bodies, not %d\n", loaded, kEditorBodies + 3);
                status = 1;
            } else {
                STimes times;
                TimeFrames(device, editorFrames, times, [&] { clock->Advance(20), editor->Update(); },
                           [&] { gfx->Update(); });
                std::printf("editor: %s, %d drawn bodies and the tray, nothing moving, toolbars in place\n",
                            kEditorLevel, kEditorBodies);
                Print("editor with " + std::to_string(kEditorBodies) + " bodies", "the editor task's update", times,
                      kEditorGoalMs);
                if (times.differing != 0)
                    status = 1;
            }
            bench::EndEditorTask(editor);
        }
        pindle::CCamera::Delete();
        gfx->Stop();
        delete gfx;
        pindle::CGlobalOptions::Destroy();
    }
    SDL_Quit();
    return status;
}
