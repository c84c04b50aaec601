// One frame of a busy level beside the raw layers below it, on one core.
//
// The busy level: the shipped level with the most bodies (every game/data/levels/*.xml is
// loaded and its bodies counted; without shipped levels the test fixture
// tests/data/levels/every_element.xml), plus 120 drawn bodies made the way a player's strokes
// become bodies (the mouse controller's replay of a recorded stroke: the stroke analysis, the
// physics task's box, circle, polygon and line builders, the stroke's drawing data on the
// body's bridge; a drawn static tray of three lines holds them), every picture then painted
// again from its drawing data by the bridges, 20 user pins (6 holding the ends of 3 ropes of
// 12 segments, 14 holding drawn bodies to the background) and 200 live particles (smoke and
// spark pictures drifting and turning, half of them physics particles over a floor).
//
// The program runs as the game does, started from a start-up script: the kernel with the
// window, event, graphics and audio tasks (SDL's dummy video driver, its disk audio driver
// writing to /dev/null) and the global console (impact sounds and level scripts go through
// it); the clock moves 17 ms a frame.
//
// One frame: one physics task Update(0.016) and one graphics task update (every sprite
// drawn through the game camera and the device with one drawing thread, presented to a
// 1024 x 768 dummy video surface). The catch-up frame: four Update(0.016) and one drawing,
// the most the fixed step runs after a long frame.
//
// The raw layers, side by side in the same run: the same bodies (same shapes, poses,
// velocities, damping and joints, copied after the level is built) stepped in a bare b2World
// with the same time step and iterations, and the same quads (textures, sizes, colours,
// drawing order) sent straight to the device, each placed from its body's pose (or its
// particle's drift) by a rigid transform, the render states set once, the same clear, scene
// and present. Before timing, the first frame of each is drawn from the same poses and the
// two back buffers must be identical.
//
// Frames alternate between the engine and the raw layers so a loaded machine slows both
// alike; each repetition builds the level afresh and runs it from its first frame. Times are
// the thread's processor time (the drawing thread is the main thread); medians over all
// frames of all repetitions, with the range of the repetitions' medians and the wall-clock
// medians beside them; the physics alone (the task's update against the bare world's step) has
// a ratio of its own. Goals: a frame under 16.7 ms, at most 1.3x the raw layers; an unmet
// goal is printed as "GOAL NOT MET" (the exit status stays 0). Exit status 1 when the level
// is not what it claims (counts, kinds, copies) or the first frames differ.
// --benchmark_min_time=0 (the smoke run) runs one short repetition.
//
// Usage: busy_level_bench [--repetitions N] [--frames N] [--catch-up-frames N]
//                         [--benchmark_min_time=0]

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cparticlesystem.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/stroke_test_support.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "support/bench_support.h"
#include "support/raw_world.h"
#include "vosk/gfx/camera.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener.h"

namespace {

namespace fs = std::filesystem;
using platform::gfx::CDevice;
using platform::gfx::CTexture;
using platform::gfx::SVertex;
typedef vosk::math::CVector2<float> Vec2f;
using stroketest::MousePath;
using stroketest::Trace;

constexpr int kW = 1024, kH = 768;
constexpr int kDrawnBodies = 120, kTrayLines = 3;
constexpr int kRopes = 3, kRopeSegments = 12;
constexpr int kRopePins = 2 * kRopes, kBodyPins = 14;
constexpr int kParticles = 200;
constexpr float kTimeStep = 0.017f;  // the physics task's own step
constexpr int kIterations = 15;
constexpr int kCatchUpSteps = 4;
constexpr double kFrameGoalMs = 16.7, kRatioGoal = 1.3;

// Warning and error lines of the log, kept while it listens.
struct CLogWarnings : vosk::ILogListener
{
    std::vector<std::string> lines;
    CLogWarnings() { vosk::CLog::GetSingleton()->AddListener(this); }
    ~CLogWarnings() override { vosk::CLog::GetSingleton()->RemoveListener(this); }
    void OnLogMessage(const std::string& text, int level) override
    {
        if (level >= vosk::LOG_WARNING)
            lines.push_back(text.substr(0, text.find_last_not_of('\n') + 1));
    }
};

double WallMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

// The value below which the fraction of the values lies (0.5: the median).
double Quantile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// The private working folder (and home) whose "data" is the game's, holding the start-up
// script and the fixture level: the program reads its files from there and writes nothing
// into the source tree.
bool MakeWorkFolder(bench::CWorkFolder& folder)
{
    fs::copy_file(folder.game / "../tests/data/levels/every_element.xml", folder.path / "every_element.xml");
    folder.Write("start.txt", bench::kProgramStartLines);
    return folder.Enter();
}

// The shipped level with the most bodies (the first by name of equals), or the fixture.
std::string ChooseLevel(const bench::CWorkFolder& folder, int& bodies, bool& shipped)
{
    const std::string best = bench::BusiestLevel(folder, bodies);
    shipped = !best.empty();
    if (shipped)
        return best;
    pindle::CPhysicsTask task;
    task.LoadLevel("every_element.xml");
    bodies = bench::CountBodies(task.GetWorld());
    return "every_element.xml";
}

// The mouse controller, able to draw static bodies as the editor's does.
class CDrawingController : public pindle::CMouseController
{
public:
    void SetDrawStatic(bool on) { drawStatic = on; }
};

// A stroke of one of the four kinds around the centre (screen pixels), over 32 px across (so
// never taken for a pin), with seeded wobble:
// 0 a rectangle, 1 an ellipse, 2 a three-lobed blob, 3 an open wave.
std::vector<Vec2f> Stroke(int kind, const Vec2f& c, std::mt19937& random)
{
    std::uniform_real_distribution<float> size(0.9f, 1.0f), wobble(-1.0f, 1.0f);
    const float s = size(random);
    std::vector<Vec2f> corners;
    switch (kind) {
    case 0: {
        const float w = 42 * s, h = 30 * s;
        corners = {c + Vec2f(-w / 2, -h / 2), c + Vec2f(w / 2, -h / 2), c + Vec2f(w / 2, h / 2),
                   c + Vec2f(-w / 2, h / 2), c + Vec2f(-w / 2, -h / 2 + 3)};
        return Trace(corners, 3.0f);
    }
    case 1:
        for (int k = 0; k <= 36; ++k) {
            const float a = 6.2831853f * float(k) / 36.0f;
            corners.push_back(c + Vec2f(20 * s * std::cos(a), 17 * s * std::sin(a)));
        }
        return Trace(corners, 3.0f);
    case 2:
        for (int k = 0; k <= 30; ++k) {
            const float a = 6.2831853f * float(k) / 30.0f;
            const float r = s * (18 + 5 * std::sin(3 * a + 0.4f)) + wobble(random);
            corners.push_back(c + Vec2f(r * std::cos(a), r * std::sin(a)));
        }
        return Trace(corners, 3.0f);
    default:
        for (int k = 0; k <= 12; ++k) {
            const float x = -30 * s + 60 * s * float(k) / 12.0f;
            corners.push_back(c + Vec2f(x, 8 * std::sin(float(k) * 0.7f) + wobble(random)));
        }
        return Trace(corners, 3.0f);
    }
}

Vec2f ToWorld(const Vec2f& pixel)
{
    const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
    return Vec2f((pixel.x - camera->GetOrigin().x) / camera->GetScale().x,
                 (pixel.y - camera->GetOrigin().y) / camera->GetScale().y);
}

const vosk::CColor<unsigned char> kColours[] = {{200, 40, 40, 255},  {40, 120, 220, 255}, {30, 160, 60, 255},
                                                {230, 160, 20, 255}, {140, 60, 200, 255}, {20, 20, 20, 255}};

// The busy level in a physics task, built as described at the top.
struct CBusyLevel
{
    std::unique_ptr<pindle::CPhysicsTask> task{new pindle::CPhysicsTask};
    int drawn = 0;
    int kinds[4] = {0, 0, 0, 0};
    int statics = 0;
    std::vector<std::vector<b2Body*>> ropes;
    int pins = 0;
    int levelPins = 0;
    int holding = 0;  // pins of the level's list holding bodies with joints
    std::vector<pindle::CParticle*> particles;
    std::string fault;

    bool Build(const std::string& level)
    {
        if (!task->LoadLevel(level))
            return Fail("the level did not load");
        levelPins = int(task->GetUserPins()->GetPins().size());

        // Body pins at the middle of every eighth cell of the body grid (a stroke refused where
        // the level is in the way leaves its cell empty; the last row fills in), rope pins in the
        // top band.
        std::vector<Vec2f> cells;
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 13; ++column)
                cells.push_back(Vec2f(128.0f + 64.0f * float(column), 216.0f + 50.0f * float(row)));
        std::vector<Vec2f> pinPixels;
        for (int k = 0; k < kBodyPins; ++k)
            pinPixels.push_back(cells[size_t(4 + 8 * k)]);
        const float ropeLeft[kRopes] = {60.0f, 372.0f, 684.0f};
        for (float x : ropeLeft) {
            pinPixels.push_back(Vec2f(x, 30.0f));
            pinPixels.push_back(Vec2f(x + 280.0f, 30.0f));
        }
        for (const Vec2f& p : pinPixels) {
            const Vec2f w = ToWorld(p);
            if (task->PlaceUserPin(b2Vec2(w.x, w.y), pindle::CSpriteHandle(), true))
                ++pins;
        }
        task->GetUserPins()->AttachLoosePins();

        // The drawn bodies: the static tray first, then the grid; each new body joins the pins
        // lying over it.
        task->pinNewBodies = true;
        CDrawingController controller;
        controller.SetPhysicsTask(task.get());
        controller.SetDrawStatic(true);
        const std::vector<std::vector<Vec2f>> tray = {
            {Vec2f(40, 740), Vec2f(984, 740)}, {Vec2f(40, 330), Vec2f(40, 738)}, {Vec2f(984, 330), Vec2f(984, 738)}};
        std::mt19937 random(20261213);
        int made = 0;
        for (const std::vector<Vec2f>& line : tray) {
            controller.SetDrawingColor(kColours[5]);
            made += Draw(controller, Trace(line, 3.0f));
        }
        controller.SetDrawStatic(false);
        for (size_t i = 0; i < cells.size() && made < kDrawnBodies; ++i) {
            controller.SetDrawingColor(kColours[i % 5]);
            made += Draw(controller, Stroke(int(i % 4), cells[i], random));
        }

        // Ropes hanging between their pins, sagging 140 px: 12.4 segment lengths each.
        for (int r = 0; r < kRopes; ++r) {
            const std::vector<Vec2f> path = {ToWorld(Vec2f(ropeLeft[r], 30.0f)),
                                             ToWorld(Vec2f(ropeLeft[r] + 140.0f, 170.0f)),
                                             ToWorld(Vec2f(ropeLeft[r] + 280.0f, 30.0f))};
            const vosk::CColor<unsigned char>& c = kColours[size_t(r)];
            // A drawing only for its colour, the rope's tint.
            pindle::CPindleDrawingData colour(Trace({Vec2f(0, 0), Vec2f(10, 0)}, 3.0f), c.r, c.g, c.b, 255,
                                              vosk::math::CVector2<int>(0, 0));
            std::vector<b2Body*> bodies;
            task->AddRope(Vec2f(0, 0), 0.0f, path, &bodies, false, true, &colour);
            ropes.push_back(bodies);
        }

        // What a level load does after reading: every picture painted again from its drawing.
        task->RebuildGraphics();

        // The particles, spread over the screen above the tray.
        std::mt19937 drift(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        pindle::CParticleSystem* system = task->GetScriptedEvents()->GetParticleSystem();
        for (int i = 0; i < kParticles; ++i) {
            const bool spark = i % 2 == 1;
            const std::string file =
                std::string(spark ? "data/gfx/spark_0" : "data/gfx/smoke_0") + std::to_string(1 + i % 5) + ".png";
            pindle::CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
            if (sprite.IsNull())
                return Fail("no particle picture " + file);
            sprite->SetDepth(75);
            sprite->SetCenterPosition(Vec2f(512.0f + 470.0f * unit(drift), 360.0f + 300.0f * unit(drift)));
            pindle::CParticle* particle = nullptr;
            if (spark) {
                auto* physical = new pindle::CPhysicsParticle(sprite);
                physical->floorPoint = Vec2f(512.0f, 760.0f);
                physical->bounce = true;
                particle = physical;
            } else {
                particle = new pindle::CParticle(sprite);
                sprite->SetColorMultipliers({0.3f, 0.3f, 0.3f, 0.6f});
            }
            particle->lifetime = 1e9f;
            particle->velocity = Vec2f(12.0f * unit(drift), 8.0f * unit(drift));
            particle->angularVelocity = 1.5f * unit(drift);
            system->GetLive().push_back(particle);
            particles.push_back(particle);
        }

        // The pictures where their bodies are.
        task->Update(0.0f);
        return Check();
    }

    bool Draw(CDrawingController& controller, const std::vector<Vec2f>& points)
    {
        const int before = bench::CountBodies(task->GetWorld());
        controller.ReplayMousePath(MousePath(points), pindle::CSpriteHandle());
        b2Body* body = task->GetWorld()->GetBodyList();  // the newest
        if (bench::CountBodies(task->GetWorld()) != before + 1 || !body)
            return false;
        const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
        const int kind = bridge ? bridge->GetDrawingKind() : -1;
        if (kind >= 0 && kind < 4)
            ++kinds[kind];
        statics += body->IsStatic() ? 1 : 0;
        ++drawn;
        return true;
    }

    bool Check()
    {
        if (drawn != kDrawnBodies)
            return Fail("made " + std::to_string(drawn) + " drawn bodies");
        for (int kind = 0; kind < 4; ++kind)
            if (kinds[kind] < 10)
                return Fail("only " + std::to_string(kinds[kind]) + " drawn bodies of kind " + std::to_string(kind));
        if (statics != kTrayLines)
            return Fail(std::to_string(statics) + " static drawn bodies");
        for (const std::vector<b2Body*>& rope : ropes)
            if (int(rope.size()) != kRopeSegments)
                return Fail("a rope of " + std::to_string(rope.size()) + " segments");
        if (pins != kRopePins + kBodyPins || int(task->GetUserPins()->GetPins().size()) != levelPins + pins)
            return Fail(std::to_string(pins) + " pins placed, " +
                        std::to_string(task->GetUserPins()->GetPins().size()) + " in the list, " +
                        std::to_string(levelPins) + " of the level");
        for (const pindle::CUserPin* pin : task->GetUserPins()->GetPins())
            holding += pin->IsAttached() && !pin->GetJoints().empty();
        if (int(task->GetScriptedEvents()->GetParticleSystem()->GetLive().size()) != kParticles)
            return Fail("not 200 live particles");
        return true;
    }

    bool Fail(const std::string& what)
    {
        fault = what;
        return false;
    }
};

// The same quads straight to the device ------------------------------------------------------------

// Where a quad's owner is: a body of the raw world, a drifting particle, or nothing (fixed).
struct SPose
{
    Vec2f centre;  // pixels
    float angle;
};

struct SDrift
{
    SPose pose;
    Vec2f velocity;  // pixels per second
    float spin;      // radians per second
};

struct SQuad
{
    CTexture* texture;
    uint32_t diffuse;
    float us[4], vs[4];
    float halfW, halfH;
    int body = -1;      // index into the raw bodies
    int particle = -1;  // index into the drifts
    Vec2f local;        // centre in the owner's frame, pixels
    float angle;        // turn beyond the owner's
};

uint32_t Channel(float v)
{
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

Vec2f Rotate(const Vec2f& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vec2f(c * v.x - s * v.y, s * v.x + c * v.y);
}

class CRawLayers
{
public:
    CRawLayers(CBusyLevel& level, CDevice* device) : raw(level.task->GetWorld()), device(device)
    {
        const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
        scale = camera->GetScale();
        origin = camera->GetOrigin();

        // Owners of the pictures: bodies (through their bridges and the pins sitting on
        // them) and particles.
        std::map<const vosk::CSprite*, b2Body*> bodyOf;
        for (b2Body* body = level.task->GetWorld()->GetBodyList(); body; body = body->GetNext())
            if (const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body)) {
                for (const pindle::CSpriteHandle& sprite : bridge->GetSprites())
                    if (!sprite.IsNull())
                        bodyOf[sprite.Get()] = body;
                if (!bridge->GetHighlightSprite().IsNull())
                    bodyOf[bridge->GetHighlightSprite().Get()] = body;
            }
        for (const pindle::CUserPin* pin : level.task->GetUserPins()->GetPins())
            if (!pin->GetSprite().IsNull() && pin->GetFirstBody() &&
                pin->GetFirstBody() != level.task->GetWorld()->GetGroundBody())
                bodyOf[pin->GetSprite().Get()] = pin->GetFirstBody();
        std::map<const vosk::CSprite*, int> particleOf;
        for (const pindle::CParticle* particle : level.particles) {
            particleOf[particle->sprite.Get()] = int(drifts.size());
            drifts.push_back(SDrift{{particle->GetCentre(), particle->GetAngle()}, particle->velocity,
                                    particle->angularVelocity});
        }
        for (b2Body* body = level.task->GetWorld()->GetBodyList(); body; body = body->GetNext())
            if (body != level.task->GetWorld()->GetGroundBody()) {
                bodyIndex[body] = int(bodies.size());
                bodies.push_back(raw.copies[body]);
            }

        // Every sprite the screen layer draws, in drawing order (the back first).
        auto* strategy =
            dynamic_cast<vosk::CScreenLayerImmediateMode*>(vosk::CScreenLayer::GetSingleton()->GetScreenLayer());
        const std::vector<vosk::CSprite*>& children = strategy->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const vosk::CSprite* sprite = *it;
            auto* image = dynamic_cast<vosk::CPixelD3D*>(sprite->GetCurrentImage());
            const vosk::IPixel* current = sprite->GetCurrentImage();
            if (sprite->IsEmpty() || !current || current->IsNull() || (image && image->IsEmpty()))
                continue;  // draws nothing
            if (!image || !image->GetTexture() || !image->GetTexture()->texture) {
                ++notQuads;
                continue;
            }
            SQuad q;
            SPose placed = Capture(*sprite, *image, q);
            const auto body = bodyOf.find(sprite);
            const auto particle = particleOf.find(sprite);
            SPose owner{Vec2f(0, 0), 0.0f};
            if (body != bodyOf.end()) {
                q.body = bodyIndex[body->second];
                owner = BodyPose(body->second);
            } else if (particle != particleOf.end()) {
                q.particle = particle->second;
                owner = drifts[size_t(q.particle)].pose;
            }
            q.local = Rotate(placed.centre - owner.centre, -owner.angle);
            q.angle = placed.angle - owner.angle;
            firstPoses.push_back(placed);
            quads.push_back(q);
        }
    }

    // The quads as the engine placed them when the layers were made.
    void DrawFirstFrame()
    {
        Begin();
        for (size_t i = 0; i < quads.size(); ++i)
            DrawQuad(quads[i], firstPoses[i]);
        End();
    }

    // One world step; the particles drift as far.
    void Step()
    {
        raw.world->Step(kTimeStep, kIterations);
        for (SDrift& d : drifts) {
            d.pose.centre += Vec2f(d.velocity.x * kTimeStep, d.velocity.y * kTimeStep);
            d.pose.angle += d.spin * kTimeStep;
        }
    }

    // Every quad where its owner is now.
    void Draw()
    {
        bodyPoses.resize(bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i)
            bodyPoses[i] = BodyPose(bodies[i]);
        Begin();
        for (const SQuad& q : quads) {
            const SPose owner = q.body >= 0       ? bodyPoses[size_t(q.body)]
                                : q.particle >= 0 ? drifts[size_t(q.particle)].pose
                                                  : SPose{Vec2f(0, 0), 0.0f};
            DrawQuad(q, SPose{owner.centre + Rotate(q.local, owner.angle), owner.angle + q.angle});
        }
        End();
    }

    bench::CRawWorld raw;
    std::vector<SQuad> quads;
    int notQuads = 0;

private:
    SPose BodyPose(b2Body* body) const
    {
        const b2Vec2& p = body->GetCenterPosition();
        return SPose{Vec2f(scale.x * p.x + origin.x, scale.y * p.y + origin.y), body->GetRotation()};
    }

    // The quad the engine draws for the sprite now (its size, texture rectangle and colour
    // in q), and where: the centre and turn of the placed rectangle.
    static SPose Capture(const vosk::CSprite& sprite, vosk::CPixelD3D& image, SQuad& q)
    {
        const vosk::CRect<int> r = sprite.GetRect();
        const int w = std::max(r.w, 0), h = std::max(r.h, 0);
        const vosk::math::CVector2<float> s = image.GetScale();
        const vosk::CRect<float> rect(float(r.x), float(r.y), float(w) * s.x, float(h) * s.y);
        vosk::CTransformedRect placed;
        if (image.GetUseCamera()) {
            placed = vosk::GetCamera()->TransformRect(rect, image.GetRotation());
        } else {
            placed.x = rect.x;
            placed.y = rect.y;
            placed.w = rect.w;
            placed.h = rect.h;
            placed.angle = image.GetRotation();
        }
        CTexture* t = image.GetTexture()->texture;
        const int tw = t->Width(), th = t->Height();
        const vosk::CRect<int> clipped = image.ClipRect(vosk::CRect<int>(0, 0, w, h));
        const int right = std::min(clipped.x + clipped.w, tw), bottom = std::min(clipped.y + clipped.h, th);
        const float leftU = (float(clipped.x) + 0.5f) / float(tw), topV = (float(clipped.y) + 0.5f) / float(th);
        const float rightU = (float(right) + 0.5f) / float(tw), bottomV = (float(bottom) + 0.5f) / float(th);
        const float us[4] = {leftU, leftU, rightU, rightU}, vs[4] = {bottomV, topV, bottomV, topV};
        std::copy(us, us + 4, q.us);
        std::copy(vs, vs + 4, q.vs);
        const std::vector<float> c = image.GetColor();
        q.diffuse = (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
        q.texture = t;
        q.halfW = 0.5f * placed.w;
        q.halfH = 0.5f * placed.h;
        return SPose{Vec2f(placed.x + q.halfW, placed.y + q.halfH), placed.angle};
    }

    void Begin() { bench::BeginFrame(device); }

    void End()
    {
        using namespace platform::gfx;
        device->EndScene();
        device->Present();
        // The engine's states after its frame.
        device->SetRenderFlag(ERenderFlag::AlphaBlend, false);
        device->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
        device->SetAlphaOp(0, EStageOp::SelectArg1);
    }

    // Corners in strip order (bottom-left, top-left, bottom-right, top-right) turned about
    // the centre, as the engine's surfaces compute them.
    void DrawQuad(const SQuad& q, const SPose& pose)
    {
        const float x = pose.centre.x - q.halfW, y = pose.centre.y - q.halfH, w = 2 * q.halfW, h = 2 * q.halfH;
        float cx[4] = {x, x, x + w, x + w};
        float cy[4] = {y + h, y, y + h, y};
        if (pose.angle != 0) {
            const float mx = x + 0.5f * w, my = y + 0.5f * h;
            const float cosA = std::cos(pose.angle), sinA = std::sin(pose.angle);
            for (int i = 0; i < 4; ++i) {
                const float dx = cx[i] - mx, dy = cy[i] - my;
                cx[i] = mx + cosA * dx - sinA * dy;
                cy[i] = my + sinA * dx + cosA * dy;
            }
        }
        SVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = cx[i] / float(kW) * 2.0f - 1.0f;
            v[i].y = 1.0f - cy[i] / float(kH) * 2.0f;
            v[i].z = 1.0f;
            v[i].diffuse = q.diffuse;
            v[i].u = q.us[i];
            v[i].v = q.vs[i];
        }
        device->SetTexture(0, q.texture);
        device->DrawPrimitive(platform::gfx::EPrimitive::TriangleStrip, 2, v);
    }

    CDevice* device;
    Vec2f scale, origin;
    std::vector<b2Body*> bodies;
    std::map<b2Body*, int> bodyIndex;
    std::vector<SDrift> drifts;
    std::vector<SPose> firstPoses, bodyPoses;
};

// Times of one kind of frame: processor and wall-clock milliseconds, and the two halves.
struct CTimes
{
    std::vector<double> cpu, wall, physics, drawing;
    std::vector<double> repetitionMedians;

    void EndRepetition(size_t from)
    {
        repetitionMedians.push_back(Median(std::vector<double>(cpu.begin() + long(from), cpu.end())));
    }
    double Low() const { return *std::min_element(repetitionMedians.begin(), repetitionMedians.end()); }
    double High() const { return *std::max_element(repetitionMedians.begin(), repetitionMedians.end()); }
};

template <class Physics, class Drawing>
void TimeFrame(CTimes& times, Physics&& physics, Drawing&& drawing)
{
    const double wall0 = WallMs(), cpu0 = bench::ThreadMs();
    physics();
    const double cpu1 = bench::ThreadMs();
    drawing();
    const double cpu2 = bench::ThreadMs(), wall2 = WallMs();
    times.cpu.push_back(cpu2 - cpu0);
    times.wall.push_back(wall2 - wall0);
    times.physics.push_back(cpu1 - cpu0);
    times.drawing.push_back(cpu2 - cpu1);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = bench::IsQuickRun(argc, argv);
    int repetitions = quick ? 1 : 5, frames = quick ? 6 : 240, catchUps = quick ? 2 : 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0)
            repetitions = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--catch-up-frames") == 0)
            catchUps = std::max(1, std::atoi(argv[++i]));
    }

    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Sounds end and give their channels back only when the mixer's output is consumed: SDL's
    // disk driver consumes it in real time, into nothing.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    int status = 0;
    {
        bench::CWorkFolder folder("busy_level_bench");
        if (!MakeWorkFolder(folder))
            return 1;
        auto* clock = new bench::CPassClock;
        bench::CProgram program(clock);
        if (!program.gfx || !program.gfx->GetDevice()) {
            std::fprintf(stderr, "the graphics task made no device\n");
            return 1;
        }
        vosk::CTaskGfxD3D* gfx = program.gfx;
        CDevice* device = gfx->GetDevice();
        device->SetRasterThreads(1);
        pindle::CGlobalOptions::Create();
        // The scene's strokes are sized for the built-in pin size: with the shipped options'
        // larger one the smallest of them would become pins instead of bodies.
        pindle::CGlobalOptions::GetSingleton()->gameplay->userPinMaxWidths = vosk::math::CVector2<float>(1.0f, 1.0f);
        pindle::CCamera::GetSingleton();

        int levelBodies = 0;
        bool shipped = false;
        const std::string level = ChooseLevel(folder, levelBodies, shipped);
        std::printf("Busy level: %s (%s, %d bodies) + %d drawn bodies + %d ropes of %d segments + %d pins + "
                    "%d particles\n",
                    level.c_str(),
                    shipped ? "the shipped level with the most bodies" : "no shipped levels: the fixture",
                    levelBodies, kDrawnBodies, kRopes, kRopeSegments, kRopePins + kBodyPins, kParticles);
        std::printf("  the program's kernel runs the window, event, graphics and audio tasks (dummy video, disk audio "
                    "to /dev/null)%s\n",
                    program.audio ? "" : " (NO AUDIO TASK: impact sounds only log errors)");

        CTimes engine, rawTimes, engineCatchUp, rawCatchUp;
        for (int repetition = 0; repetition < repetitions && status == 0; ++repetition) {
            CBusyLevel busy;
            CLogWarnings warnings;
            const bool built = busy.Build(level);
            const size_t builtLines = warnings.lines.size();
            if (repetition == 0) {
                std::printf("  log while building: %zu warning or error lines\n", warnings.lines.size());
                for (size_t i = 0; i < warnings.lines.size() && i < 5; ++i)
                    std::printf("    %s\n", warnings.lines[i].c_str());
            }
            if (!built) {
                std::printf("FAILED: the busy level is not what it claims: %s\n", busy.fault.c_str());
                status = 1;
                break;
            }
            CRawLayers raw(busy, device);

            // The same picture both ways from the same poses.
            std::vector<uint32_t> enginePixels, rawPixels;
            int w = 0, h = 0;
            clock->Advance(17);
            gfx->Update();
            device->ReadBackBuffer(enginePixels, w, h);
            raw.DrawFirstFrame();
            device->ReadBackBuffer(rawPixels, w, h);
            size_t differing = 0;
            for (size_t i = 0; i < enginePixels.size() && i < rawPixels.size(); ++i)
                differing += enginePixels[i] != rawPixels[i] ? 1 : 0;

            int worldBodies = 0, worldShapes = 0, rawBodies = 0;
            for (b2Body* body = busy.task->GetWorld()->GetBodyList(); body; body = body->GetNext())
                if (body != busy.task->GetWorld()->GetGroundBody()) {
                    ++worldBodies;
                    worldShapes += body->m_shapeCount;
                }
            for (b2Body* body = raw.raw.world->GetBodyList(); body; body = body->GetNext())
                rawBodies += body != raw.raw.world->GetGroundBody();
            if (repetition == 0) {
                int joints = 0;
                for (b2Joint* joint = busy.task->GetWorld()->GetJointList(); joint; joint = joint->GetNext())
                    ++joints;
                std::printf("  drawn: %d boxes, %d circles, %d polygons, %d lines (%d of them static); "
                            "%d bodies, %d shapes, %d joints in the world; %d of %zu pins hold bodies\n",
                            busy.kinds[0], busy.kinds[1], busy.kinds[2], busy.kinds[3], busy.statics, worldBodies,
                            worldShapes, joints, busy.holding, busy.task->GetUserPins()->GetPins().size());
                std::printf("  raw layers: %d bodies, %d shapes, %d joints copied (%d left out); %zu quads "
                            "(%d sprites drawn otherwise); first frames: %s (%zu pixels differ)\n",
                            rawBodies, raw.raw.shapes, raw.raw.joints, raw.raw.jointsLeftOut, raw.quads.size(),
                            raw.notQuads, differing == 0 ? "identical" : "DIFFERENT", differing);
            }
            if (rawBodies != worldBodies || raw.raw.shapes != worldShapes || raw.raw.jointsLeftOut != 0 ||
                raw.notQuads != 0) {
                std::printf("FAILED: the raw layers do not hold the same bodies, joints and quads\n");
                status = 1;
            }
            if (differing != 0 || enginePixels.size() != rawPixels.size()) {
                std::printf("FAILED: the first frames differ in %zu pixels\n", differing);
                status = 1;
            }

            const size_t from = engine.cpu.size(), catchFrom = engineCatchUp.cpu.size();
            pindle::CPhysicsTask& task = *busy.task;
            for (int frame = 0; frame < frames; ++frame) {
                clock->Advance(17);
                TimeFrame(engine, [&] { task.Update(0.016f); }, [&] { gfx->Update(); });
                TimeFrame(rawTimes, [&] { raw.Step(); }, [&] { raw.Draw(); });
            }
            for (int frame = 0; frame < catchUps; ++frame) {
                clock->Advance(kCatchUpSteps * 17);
                TimeFrame(engineCatchUp, [&] {
                    for (int i = 0; i < kCatchUpSteps; ++i)
                        task.Update(0.016f);
                }, [&] { gfx->Update(); });
                TimeFrame(rawCatchUp, [&] {
                    for (int i = 0; i < kCatchUpSteps; ++i)
                        raw.Step();
                }, [&] { raw.Draw(); });
            }
            engine.EndRepetition(from);
            rawTimes.EndRepetition(from);
            engineCatchUp.EndRepetition(catchFrom);
            rawCatchUp.EndRepetition(catchFrom);
            if (repetition == 0) {
                std::printf("  log during the frames: %zu warning or error lines\n",
                            warnings.lines.size() - builtLines);
                for (size_t i = builtLines; i < warnings.lines.size() && i < builtLines + 5; ++i)
                    std::printf("    %s\n", warnings.lines[i].c_str());
            }
            if (int(task.GetScriptedEvents()->GetParticleSystem()->GetLive().size()) != kParticles) {
                std::printf("FAILED: particles died during the run\n");
                status = 1;
            }
            if (repetition + 1 == repetitions) {
                int awake[2] = {0, 0}, left[2] = {0, 0};
                b2World* worlds[2] = {task.GetWorld(), raw.raw.world.get()};
                for (int k = 0; k < 2; ++k)
                    for (b2Body* b = worlds[k]->GetBodyList(); b; b = b->GetNext())
                        if (b != worlds[k]->GetGroundBody()) {
                            ++left[k];
                            awake[k] += !b->IsStatic() && !b->IsSleeping() && !b->IsFrozen();
                        }
                std::printf("  after %d steps: %d bodies (%d awake) in the world, %d (%d awake) in the raw world\n",
                            frames + kCatchUpSteps * catchUps, left[0], awake[0], left[1], awake[1]);
            }
        }

        if (status == 0) {
            const double frameMs = Median(engine.cpu), rawMs = Median(rawTimes.cpu);
            const double catchMs = Median(engineCatchUp.cpu), rawCatchMs = Median(rawCatchUp.cpu);
            std::printf("One core; processor time per frame, medians of %d frames x %d repetitions "
                        "(catch-up: %d x %d), "
                        "engine and raw frames alternating\n",
                        frames, repetitions, catchUps, repetitions);
            std::printf("  %-54s %8.3f ms  (repetitions %.3f .. %.3f; wall %.3f)\n",
                        "engine frame: Update(0.016), draw, present", frameMs, engine.Low(), engine.High(),
                        Median(engine.wall));
            std::printf("    %-52s %8.3f ms physics task, %.3f ms graphics task\n", "of which", Median(engine.physics),
                        Median(engine.drawing));
            std::printf("    %-52s %8.3f ms (slowest %.3f)\n", "95th percentile", Quantile(engine.cpu, 0.95),
                        *std::max_element(engine.cpu.begin(), engine.cpu.end()));
            std::printf("  %-54s %8.3f ms  (repetitions %.3f .. %.3f; wall %.3f)\n",
                        "raw layers: b2World::Step, quads to the device", rawMs, rawTimes.Low(), rawTimes.High(),
                        Median(rawTimes.wall));
            std::printf("    %-52s %8.3f ms step, %.3f ms quads\n", "of which", Median(rawTimes.physics),
                        Median(rawTimes.drawing));
            // The physics alone: the task's update (world step, pins, ropes, scripted events)
            // against the bare world's step of the same bodies and joints.
            std::printf("  %-54s %8.3f ms / %.3f ms = %.3f\n", "physics only: task update / bare b2World::Step",
                        Median(engine.physics), Median(rawTimes.physics),
                        Median(engine.physics) / Median(rawTimes.physics));
            bench::PrintGoal("engine frame", frameMs, bench::EGoal::kUnder, kFrameGoalMs, " ms");
            bench::PrintRatioGoal("ratio engine / raw layers", frameMs, rawMs, bench::EGoal::kAtMost, kRatioGoal);
            std::printf("  %-54s %8.3f ms  (repetitions %.3f .. %.3f; wall %.3f)\n",
                        "catch-up frame: 4 x Update(0.016), draw, present", catchMs, engineCatchUp.Low(),
                        engineCatchUp.High(), Median(engineCatchUp.wall));
            std::printf("    %-52s %8.3f ms physics task, %.3f ms graphics task\n", "of which",
                        Median(engineCatchUp.physics), Median(engineCatchUp.drawing));
            std::printf("  %-54s %8.3f ms  ratio %.3f\n", "raw catch-up: 4 x b2World::Step, quads", rawCatchMs,
                        catchMs / rawCatchMs);
            std::printf("  %-54s %8.3f ms / %.3f ms = %.3f\n", "catch-up physics only: task / bare world",
                        Median(engineCatchUp.physics), Median(rawCatchUp.physics),
                        Median(engineCatchUp.physics) / Median(rawCatchUp.physics));
            std::printf("  (the catch-up frame against the 16.7 ms budget: %s)\n",
                        catchMs <= kFrameGoalMs ? "within" : "over");
        }

        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
    }
    return status;
}
