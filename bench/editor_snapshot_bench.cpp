// The level editor's snapshots on a busy level beside the raw layers below them, on one core.
//
// The busy level: the shipped level with the most bodies (every game/data/levels/*.xml is
// loaded and its bodies counted), plus 120 drawn bodies (boxes and circles of the physics
// task's stroke builders, alternately, in a grid over the sky), saved once and opened in a
// level editor (cleveleditor.h) as the player opens a level. The software device and the
// surface factory are installed as the graphics task installs them: the editor makes its
// pictures as in the game (textures of the picture files, drawings painted with their
// brushes) rather than logging a warning for each.
//
// Timed, interleaved with their raw layers so a loaded machine slows both alike:
//   - an edit's snapshot: the physics task's UpdateUndoState after an edit (the newest drawn
//     body moved a little, untimed, as a drag moves it): the level written to a tree, compared
//     with the current state (every other body before that one: a snapshot that changes
//     nothing is no step) and pushed on the undo queue, against pugixml writing the level's
//     text from its document;
//   - Undo: the editor's Undo of that edit (the previous tree read back into the world) against
//     pugixml parsing the level's text and a bare b2World built with the same bodies (shapes,
//     poses, velocities, damping, joints);
//   - Play then Stop: the editor's ToggleSimulation twice (snapshot, reload, rebuilt
//     pictures, the gameplay made and deleted, reload) against pugixml writing and twice
//     parsing the text and two bare worlds built.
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
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/options/cglobaloptions.h"
#include "goals.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/bench_support.h"
#include "support/device_rig.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

namespace fs = std::filesystem;
typedef vosk::math::CVector2<float> Vec2f;

constexpr int kDrawnBodies = 120;
constexpr double kRatioGoal = 3.0;

double ThreadMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

int CountBodies(b2World* world)
{
    int count = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        count += body != world->GetGroundBody();
    return count;
}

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
    std::vector<std::string> levels;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.game / "data/levels", error))
        if (entry.path().extension() == ".xml")
            levels.push_back("data/levels/" + entry.path().filename().string());
    std::sort(levels.begin(), levels.end());
    std::string best;
    int most = -1;
    for (const std::string& level : levels) {
        pindle::CPhysicsTask task;
        if (task.LoadLevel(level) && CountBodies(task.GetWorld()) > most) {
            most = CountBodies(task.GetWorld());
            best = level;
        }
    }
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
                CountBodies(task.GetWorld()));
    return CountBodies(task.GetWorld());
}

// The same bodies in a bare world.
class CRawWorld
{
public:
    explicit CRawWorld(b2World* source)
    {
        const pindle::COptionsGameplay& options = pindle::CurrentGameplayOptions();
        b2AABB bounds;
        bounds.minVertex.Set(-options.physicsWorldWidth, -options.physicsWorldHeight);
        bounds.maxVertex.Set(options.physicsWorldWidth, options.physicsWorldHeight);
        world.reset(new b2World(bounds, b2Vec2(0.0f, 10.0f), true));
        copies[source->GetGroundBody()] = world->GetGroundBody();
        std::vector<b2Body*> bodies;
        for (b2Body* body = source->GetBodyList(); body; body = body->GetNext())
            if (body != source->GetGroundBody())
                bodies.push_back(body);
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
            copies[*it] = Copy(*it);
        std::vector<b2Joint*> joints;
        for (b2Joint* joint = source->GetJointList(); joint; joint = joint->GetNext())
            joints.push_back(joint);
        for (auto it = joints.rbegin(); it != joints.rend(); ++it)
            CopyJoint(*it);
    }

    std::unique_ptr<b2World> world;

private:
    b2Body* Copy(b2Body* body)
    {
        b2BodyDef def;
        def.position = body->GetCenterPosition();
        def.rotation = body->GetRotation();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.linearDamping = 1.0f - body->m_linearDamping;
        def.angularDamping = 1.0f - body->m_angularDamping;
        std::vector<std::unique_ptr<b2ShapeDef>> defs;
        for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext()) {
            if (shape->GetType() == e_circleShape) {
                auto* circle = new b2CircleDef;
                circle->radius = static_cast<b2CircleShape*>(shape)->m_radius;
                circle->localPosition = shape->m_localPosition;
                defs.emplace_back(circle);
            } else {
                const auto* poly = static_cast<b2PolyShape*>(shape);
                auto* d = new b2PolyDef;
                d->vertexCount = poly->m_vertexCount;
                for (int32_t i = 0; i < poly->m_vertexCount; ++i)
                    d->vertices[i] = poly->m_vertices[i];
                d->localPosition = poly->m_localCentroid;
                defs.emplace_back(d);
            }
            b2ShapeDef& d = *defs.back();
            d.friction = shape->m_friction;
            d.restitution = shape->m_restitution;
            d.density = body->IsStatic() ? 0.0f : shape->m_density;
            d.categoryBits = shape->m_categoryBits;
            d.maskBits = shape->m_maskBits;
            d.groupIndex = shape->m_groupIndex;
            def.AddShape(&d);
        }
        return world->CreateBody(&def);
    }

    void CopyJoint(b2Joint* joint)
    {
        if (joint->GetType() != e_revoluteJoint || !copies.count(joint->GetBody1()) || !copies.count(joint->GetBody2()))
            return;
        const auto* source = static_cast<b2RevoluteJoint*>(joint);
        b2RevoluteJointDef def;
        def.body1 = copies[joint->GetBody1()];
        def.body2 = copies[joint->GetBody2()];
        def.anchorPoint = source->GetAnchor1();
        def.collideConnected = joint->GetCollideConnected();
        world->CreateJoint(&def);
    }

    std::map<b2Body*, b2Body*> copies;
};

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
    CRawWorld raw(source);
    return CountBodies(raw.world.get()) + (doc.first_child() ? 1 : 0);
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

    std::vector<double> snapshot, snapshotRaw, undo, undoRaw, play, playRaw;
    {
        pindle::CLevelEditor editor("busy.xml");
        pindle::CPhysicsTask* task = editor.GetPhysicsTask();
        if (CountBodies(task->GetWorld()) != bodies) {
            std::fprintf(stderr, "the editor holds %d bodies, not %d\n", CountBodies(task->GetWorld()), bodies);
            return 1;
        }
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
            double t = ThreadMs();
            task->UpdateUndoState();
            snapshot.push_back(ThreadMs() - t);
            if (editor.GetUndoQueue()->GetUndoList().size() != before + 1) {
                std::fprintf(stderr, "the edit's snapshot was not pushed as an undo step\n");
                return 1;
            }
            t = ThreadMs();
            sink = sink + RawWrite(doc);
            snapshotRaw.push_back(ThreadMs() - t);

            t = ThreadMs();
            editor.Undo();
            undo.push_back(ThreadMs() - t);
            const b2Body* back = NewestMovable(task->GetWorld());
            if (!back || std::fabs(back->GetCenterPosition().x - from.x) > 1e-4f ||
                std::fabs(back->GetCenterPosition().y - from.y) > 1e-4f) {
                std::fprintf(stderr, "Undo did not take the edit back\n");
                return 1;
            }
            t = ThreadMs();
            sink = sink + std::size_t(RawLoad(text, task->GetWorld()));
            undoRaw.push_back(ThreadMs() - t);

            t = ThreadMs();
            editor.ToggleSimulation();
            editor.ToggleSimulation();
            play.push_back(ThreadMs() - t);
            t = ThreadMs();
            sink = sink + RawWrite(doc) + std::size_t(RawLoad(text, task->GetWorld())) +
                   std::size_t(RawLoad(text, task->GetWorld()));
            playRaw.push_back(ThreadMs() - t);
        }
        if (CountBodies(task->GetWorld()) != bodies) {
            std::fprintf(stderr, "the editor ended with %d bodies, not %d\n", CountBodies(task->GetWorld()), bodies);
            return 1;
        }
    }
    std::printf("%d repetitions, processor time medians\n", repetitions);
    Report("snapshot", snapshot, snapshotRaw);
    Report("Undo", undo, undoRaw);
    Report("Play then Stop", play, playRaw);
    pindle::CCameraAnimator::DeleteSingleton();
    pindle::CCamera::Delete();
    pindle::CGlobalOptions::Destroy();
    return 0;
}
