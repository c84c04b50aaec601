// The level editor's snapshots on a busy level beside the raw layers below them, on one core.
//
// The busy level: the shipped level with the most bodies (every game/data/levels/*.xml is
// loaded and its bodies counted), plus 120 drawn bodies (boxes and circles of the physics
// task's stroke builders, alternately, in a grid over the sky; they have no pictures), saved
// once and opened in a level editor (cleveleditor.h) as the player opens a level. The software
// device and the surface factory are installed as the graphics task installs them: the editor
// makes its pictures as in the game (textures of the picture files, drawings painted with
// their brushes) rather than logging a warning for each.
//
// The drawings: every read of the level paints each drawing it holds (each body's "Gfx" of
// type "drawing" or "drawing_collection", the background's strokes, a background element's
// shown from the start) into a new picture; the editor paints nothing more after a read. At
// set-up (untimed), once the editor has opened the level, the stamps of each of those drawings
// are recorded (support/raw_stamping.h: the stamps the stroke's brush makes along its points
// after a fixed seed, placed in a texture of the picture's size); their number must be the
// number of drawings the level text holds to paint (exit status 1 otherwise). The raw painting
// of one read: for every drawing, a new texture from the software device, cleared, every
// stroke's stamps mixed in under one lock (vosk::StampAlphaGrid), the texture released.
//
// Timed, interleaved with their raw layers so a loaded machine slows both alike:
//   - an edit's snapshot: the physics task's UpdateUndoState after an edit (the newest drawn
//     body moved a little, untimed, as a drag moves it): the level written to a tree, compared
//     with the current state (every other body before that one: a snapshot that changes
//     nothing is no step) and pushed on the undo queue, against pugixml writing the level's
//     text from its document (a snapshot paints nothing);
//   - Undo: the editor's Undo of that edit (the previous tree read back into the world, its
//     drawings painted) against pugixml parsing the level's text, a bare b2World built with
//     the same bodies (shapes, poses, velocities, damping, joints) and the raw painting of one
//     read;
//   - Play then Stop: the editor's ToggleSimulation twice (snapshot, reload, rebuilt
//     pictures, the gameplay made and deleted, reload) against pugixml writing and twice
//     parsing the text, two bare worlds built and the raw painting of two reads.
// The raw painting's own median (one read, as timed within Undo's raw layer) is printed too.
// Times are the thread's processor time; medians over all repetitions. Goal: each at most 3x
// its raw layers; an unmet goal is printed as "GOAL NOT MET" (the exit status stays 0).
// --benchmark_min_time=0 (the smoke run) runs a few repetitions.
//
// Usage: editor_snapshot_bench [--repetitions N] [--benchmark_min_time=0]


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/options/cglobaloptions.h"
#include "goals.h"
#include "support/bench_support.h"
#include "support/device_rig.h"
#include "support/raw_stamping.h"
#include "support/raw_world.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"

namespace {

namespace fs = std::filesystem;
typedef vosk::math::CVector2<float> Vec2f;

constexpr int kDrawnBodies = 120;
constexpr double kRatioGoal = 3.0;

b2Body* NewestMovable(b2World* world)
{
    b2Body* body = world->GetBodyList();
    while (body && (body == world->GetGroundBody() || body->IsStatic()))
        body = body->GetNext();
    return body;
}

// The shipped level with the most bodies, with the drawn bodies added, saved as "busy.xml".
int MakeBusyLevel(const bench::CWorkFolder& folder)
{
    int most = -1;
    const std::string best = bench::BusiestLevel(folder, most);
    pindle::CPhysicsTask task;
    task.SetEditorMode(true);
    if (!best.empty())
        task.LoadLevel(best);
    for (int i = 0; i < kDrawnBodies; ++i) {
        const Vec2f at(-14.0f + 1.4f * float(i % 20), -14.0f + 1.4f * float(i / 20));
        task.AddBoxObject(at, 0.1f * float(i % 7), Vec2f(0.8f, 0.6f), i % 2, vosk::CSmartPtr<vosk::CSprite>(), false,
                          true, {});
    }
    task.SaveLevel("busy.xml");
    std::printf("busy level: %s with %d bodies, %d drawn added: %d bodies\n", best.c_str(), most, kDrawnBodies,
                bench::CountBodies(task.GetWorld()));
    return bench::CountBodies(task.GetWorld());
}

std::string ReadText(const std::string& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::string text;
    if (!in)
        return text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        text.append(buffer, got);
    std::fclose(in);
    return text;
}

// pugixml writing the document as text.
std::size_t RawWrite(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str().size();
}

// pugixml parsing the text and a bare world built with the bodies.
int RawLoad(const std::string& text, b2World* source)
{
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    bench::CRawWorld raw(source);
    return bench::CountBodies(raw.world.get()) + (doc.first_child() ? 1 : 0);
}

// The drawings the editor paints when it reads the level (the editor repaints nothing after the
// read): every body's "Gfx" record of type "drawing" or "drawing_collection", the background's
// own strokes when it has any, and those of each background element shown from the start.
int CountDrawingRecords(const pugi::xml_document& doc)
{
    int count = 0;
    for (const pugi::xpath_node& node : doc.select_nodes("//Gfx[@type]")) {
        const std::string type = node.node().attribute("type").value();
        count += type == "drawing" || type == "drawing_collection";
    }
    count += int(doc.select_nodes("/Level/Background/BackgroundDrawingData[DrawData]").size());
    for (const pugi::xpath_node& node :
         doc.select_nodes("/Level/Background/BackgroundHandler/BackgroundElement[BackgroundDrawingData/DrawData]")) {
        const std::string type = node.node().attribute("type").value();
        count += type != "show_after_userpin" && type != "hidden";
    }
    return count;
}

// One painted picture: the stamps of each of its strokes with the stroke's brush (after the
// fixed seed), into a texture of the picture's size. Answers false, with a line, for a
// drawing it cannot record.
bool RecordDrawing(pindle::CPindleDrawingData* data, const vosk::CSprite* picture,
                   std::vector<std::vector<bench::SReference>>* drawings)
{
    if (!picture) {
        std::printf("FAILED: drawing data without a painted picture\n");
        return false;
    }
    std::vector<pindle::CPindleDrawingData*> strokes;
    if (data->GetType() == 2)
        strokes = static_cast<pindle::CPindleDrawingDataCollection*>(data)->drawings;
    else
        strokes.push_back(data);
    std::vector<bench::SReference> drawing;
    for (pindle::CPindleDrawingData* stroke : strokes) {
        if (stroke->Points.empty())
            continue;
        if (!stroke->UncompressedPoints.empty()) {
            std::printf("FAILED: a stroke painted from its stamp positions (not recorded here)\n");
            return false;
        }
        drawing.push_back(bench::RecordStamps(stroke->Points, stroke->brush, *picture));
    }
    if (drawing.empty()) {
        std::printf("FAILED: a painted drawing without strokes\n");
        return false;
    }
    drawings->push_back(std::move(drawing));
    return true;
}

// Every drawing the editor painted on its read, as the task holds them now.
bool RecordDrawings(pindle::CPhysicsTask* task, std::vector<std::vector<bench::SReference>>* drawings)
{
    for (b2Body* body = task->GetWorld()->GetBodyList(); body; body = body->GetNext()) {
        const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
        if (!bridge || !bridge->GetDrawingData())
            continue;
        const bool painted = !bridge->GetSprites().empty() && !bridge->GetSprites().front().IsNull();
        if (!RecordDrawing(bridge->GetDrawingData(), painted ? bridge->GetSprites().front().Get() : nullptr, drawings))
            return false;
    }
    const pindle::CBackgroundHandler* background = task->GetBackground();
    if (background->GetDrawingData() && !background->GetDrawingData()->drawings.empty() &&
        !RecordDrawing(background->GetDrawingData(), background->GetDrawingSprite(), drawings))
        return false;
    for (pindle::IBackgroundImage* element : background->GetElements()) {
        const auto* image = dynamic_cast<const pindle::CBackgroundDrawingDataImage*>(element);
        if (!image || !image->GetDrawingData() || image->GetDrawingData()->drawings.empty() ||
            image->GetVisibility() == pindle::CBackgroundDrawingDataImage::kShowAfterUserPin ||
            image->GetVisibility() == pindle::CBackgroundDrawingDataImage::kHidden)
            continue;
        if (!RecordDrawing(image->GetDrawingData(), image->GetSprite(), drawings))
            return false;
    }
    return true;
}

// The raw painting of one level read.
std::size_t PaintRaw(platform::gfx::CDevice* device, const std::vector<std::vector<bench::SReference>>& drawings)
{
    for (const std::vector<bench::SReference>& drawing : drawings)
        bench::StampRaw(device, drawing, nullptr);
    return drawings.size();
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& raw)
{
    const double a = bench::UpperMedian(ours), b = bench::UpperMedian(raw);
    std::printf("%-16s editor %8.3f ms   raw %8.3f ms\n", what, a, b);
    bench::PrintRatioGoal((std::string(what) + ": editor / raw").c_str(), a, b, bench::EGoal::kAtMost, kRatioGoal);
}

}  // namespace

int main(int argc, char** argv)
{
    int repetitions = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc)
            repetitions = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--benchmark_min_time=0") == 0)
            repetitions = 3;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    bench::CWorkFolder folder("editor_snapshot_bench");
    if (!folder.Enter())
        return 1;
    pindle::CGlobalOptions::Create();
    bench::CDeviceRig rig;
    if (!rig.device) {
        std::fprintf(stderr, "no software device\n");
        return 1;
    }
    const int bodies = MakeBusyLevel(folder);
    if (bodies <= kDrawnBodies) {
        std::fprintf(stderr, "the busy level is not what it claims (%d bodies)\n", bodies);
        return 1;
    }
    const std::string text = ReadText("busy.xml");
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());

    std::vector<double> snapshot, snapshotRaw, undo, undoRaw, play, playRaw, paintRaw;
    std::vector<std::vector<bench::SReference>> drawings;
    {
        pindle::CLevelEditor editor("busy.xml");
        pindle::CPhysicsTask* task = editor.GetPhysicsTask();
        if (bench::CountBodies(task->GetWorld()) != bodies) {
            std::fprintf(stderr, "the editor holds %d bodies, not %d\n", bench::CountBodies(task->GetWorld()), bodies);
            return 1;
        }
        // The raw layers paint what the editor painted on its read, drawing for drawing.
        if (!RecordDrawings(task, &drawings))
            return 1;
        const int records = CountDrawingRecords(doc);
        if (int(drawings.size()) != records || records == 0) {
            std::printf("FAILED: %zu drawings recorded, the level holds %d to paint on a read\n", drawings.size(),
                        records);
            return 1;
        }
        std::size_t stamps = 0;
        for (const std::vector<bench::SReference>& drawing : drawings)
            for (const bench::SReference& stroke : drawing)
                stamps += stroke.stamps.size();
        std::printf("drawings painted on a read: %zu, %zu stamps\n", drawings.size(), stamps);
        volatile std::size_t sink = 0;
        for (int r = 0; r < repetitions; ++r) {
            // The edit: the newest drawn body (the world's first; Undo reads the level back, so
            // the bodies are new ones each time) moved. The world lists bodies newest first and
            // the level writes them in that order; the comparison with the current state walks
            // the bodies from the last, so it meets the change after every other body.
            b2Body* moved = NewestMovable(task->GetWorld());
            if (!moved) {
                std::fprintf(stderr, "the busy level has no body to move\n");
                return 1;
            }
            const std::size_t before = editor.GetUndoQueue()->GetUndoList().size();
            const b2Vec2 from = moved->GetCenterPosition();
            moved->SetCenterPosition(moved->GetCenterPosition() + b2Vec2(0.25f, 0.0f), moved->GetRotation());
            double t = bench::ThreadMs();
            task->UpdateUndoState();
            snapshot.push_back(bench::ThreadMs() - t);
            if (editor.GetUndoQueue()->GetUndoList().size() != before + 1) {
                std::fprintf(stderr, "the edit's snapshot was not pushed as an undo step\n");
                return 1;
            }
            t = bench::ThreadMs();
            sink = sink + RawWrite(doc);
            snapshotRaw.push_back(bench::ThreadMs() - t);

            t = bench::ThreadMs();
            editor.Undo();
            undo.push_back(bench::ThreadMs() - t);
            const b2Body* back = NewestMovable(task->GetWorld());
            if (!back || std::fabs(back->GetCenterPosition().x - from.x) > 1e-4f ||
                std::fabs(back->GetCenterPosition().y - from.y) > 1e-4f) {
                std::fprintf(stderr, "Undo did not take the edit back\n");
                return 1;
            }
            t = bench::ThreadMs();
            sink = sink + std::size_t(RawLoad(text, task->GetWorld()));
            const double painting = bench::ThreadMs();
            sink = sink + PaintRaw(rig.device, drawings);
            const double done = bench::ThreadMs();
            undoRaw.push_back(done - t);
            paintRaw.push_back(done - painting);

            t = bench::ThreadMs();
            editor.ToggleSimulation();
            editor.ToggleSimulation();
            play.push_back(bench::ThreadMs() - t);
            t = bench::ThreadMs();
            sink = sink + RawWrite(doc) + std::size_t(RawLoad(text, task->GetWorld())) +
                   PaintRaw(rig.device, drawings) + std::size_t(RawLoad(text, task->GetWorld())) +
                   PaintRaw(rig.device, drawings);
            playRaw.push_back(bench::ThreadMs() - t);
        }
        if (bench::CountBodies(task->GetWorld()) != bodies) {
            std::fprintf(stderr, "the editor ended with %d bodies, not %d\n", bench::CountBodies(task->GetWorld()),
                         bodies);
            return 1;
        }
    }
    std::printf("%d repetitions, processor time medians\n", repetitions);
    Report("snapshot", snapshot, snapshotRaw);
    Report("Undo", undo, undoRaw);
    Report("Play then Stop", play, playRaw);
    std::printf("%-16s raw    %8.3f ms   (%zu drawings: in Undo's raw layer once, Play then Stop's twice)\n",
                "raw painting", bench::UpperMedian(paintRaw), drawings.size());
    pindle::CCameraAnimator::DeleteSingleton();
    pindle::CCamera::Delete();
    pindle::CGlobalOptions::Destroy();
    return 0;
}
