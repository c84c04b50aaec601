// The benchmark scenes in our engine.

#include <memory>

#include "physics/scenes.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace bench {
namespace {

class COurScene : public IScene
{
public:
    explicit COurScene(bool sleep)
    {
        b2AABB box;
        box.minVertex.Set(-200.0f, -200.0f);
        box.maxVertex.Set(200.0f, 200.0f);
        world.reset(new b2World(box, b2Vec2(0.0f, k_gravity), sleep));
    }

    void Step() override { world->Step(k_dt, k_iterations); }

    int ContactCount() override
    {
        int n = 0;
        for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
            if (c->GetManifoldCount() > 0)
                ++n;
        return n;
    }

    void Probe(float* x, float* y) override
    {
        b2Vec2 p = probe->GetWorldPoint(probeLocal);
        *x = p.x;
        *y = p.y;
    }

    b2Body* AddBox(float x, float y, float hx, float hy, float density)
    {
        b2BoxDef sd;
        sd.extents.Set(hx, hy);
        sd.density = density;
        sd.friction = k_friction;
        b2BodyDef bd;
        bd.position.Set(x, y);
        bd.shapes[0] = &sd;
        return world->CreateBody(&bd);
    }

    b2Body* AddCircle(float x, float y, float r)
    {
        b2CircleDef sd;
        sd.radius = r;
        sd.density = 1.0f;
        sd.friction = k_friction;
        b2BodyDef bd;
        bd.position.Set(x, y);
        bd.shapes[0] = &sd;
        return world->CreateBody(&bd);
    }

    std::unique_ptr<b2World> world;
    b2Body* probe = nullptr;
    b2Vec2 probeLocal = b2Vec2(0.0f, 0.0f);
};

std::unique_ptr<IScene> MakePyramid(bool sleep)
{
    std::unique_ptr<COurScene> s(new COurScene(sleep));
    s->AddBox(0.0f, 1.0f, 40.0f, 1.0f, 0.0f);  // ground, top face at y = 0
    for (int row = 0; row < k_pyramidRows; ++row)
    {
        int count = k_pyramidRows - row;
        for (int i = 0; i < count; ++i)
        {
            float x = (i - 0.5f * (count - 1)) * 1.0f;
            float y = -0.5f - 1.0f * row;
            s->probe = s->AddBox(x, y, 0.5f, 0.5f, 1.0f);
        }
    }
    return std::unique_ptr<IScene>(s.release());
}

std::unique_ptr<IScene> MakeCircles(bool sleep)
{
    std::unique_ptr<COurScene> s(new COurScene(sleep));
    s->AddBox(0.0f, 1.0f, 16.0f, 1.0f, 0.0f);      // floor, inner width 30
    s->AddBox(-16.0f, -20.0f, 1.0f, 20.0f, 0.0f);  // left wall, inner face x = -15
    s->AddBox(16.0f, -20.0f, 1.0f, 20.0f, 0.0f);   // right wall, inner face x = 15
    for (int i = 0; i < k_circleCount; ++i)
    {
        int col = i % 20, row = i / 20;
        float x = -13.3f + 1.4f * col + 0.1f * (row % 2);
        float y = -3.0f - 1.4f * row;
        s->probe = s->AddCircle(x, y, 0.5f);
    }
    return std::unique_ptr<IScene>(s.release());
}

std::unique_ptr<IScene> MakeChain(bool sleep)
{
    // Links of 0.25 x 1 hang straight down from the ground body at the origin; link i spans
    // y = i to i + 1. No link collides with another.
    std::unique_ptr<COurScene> s(new COurScene(sleep));
    b2Body* previous = s->world->GetGroundBody();
    for (int i = 0; i < k_chainLinks; ++i)
    {
        b2BoxDef sd;
        sd.extents.Set(0.125f, 0.5f);
        sd.density = 1.0f;
        sd.friction = k_friction;
        sd.groupIndex = -1;
        b2BodyDef bd;
        bd.position.Set(0.0f, 0.5f + i);
        bd.shapes[0] = &sd;
        b2Body* link = s->world->CreateBody(&bd);

        b2RevoluteJointDef jd;
        jd.body1 = previous;
        jd.body2 = link;
        jd.anchorPoint.Set(0.0f, static_cast<float>(i));
        s->world->CreateJoint(&jd);
        previous = link;
    }
    s->probe = previous;
    s->probeLocal.Set(0.0f, 0.5f);
    return std::unique_ptr<IScene>(s.release());
}

}  // namespace

std::unique_ptr<IScene> MakeOurScene(Scene scene, bool sleep)
{
    switch (scene)
    {
    case Scene::Pyramid:
        return MakePyramid(sleep);
    case Scene::Circles:
        return MakeCircles(sleep);
    case Scene::Chain:
        return MakeChain(sleep);
    }
    return nullptr;
}

}  // namespace bench
