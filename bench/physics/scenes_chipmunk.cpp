// The benchmark scenes in the comparison engine (Chipmunk2D), through its public C API only.

#include <chipmunk/chipmunk.h>

#include <memory>
#include <vector>

#include "physics/scenes.h"
#include "vosk/physics/common/b2settings.h"

namespace bench {
namespace {

class CChipmunkScene : public IScene
{
public:
    explicit CChipmunkScene(bool sleep)
    {
        space = cpSpaceNew();
        cpSpaceSetGravity(space, cpv(0.0, k_gravity));
        cpSpaceSetIterations(space, k_iterations);
        // Its default slop is meant for pixel units; use our linear slop.
        cpSpaceSetCollisionSlop(space, b2_linearSlop);
        if (sleep)
        {
            cpSpaceSetSleepTimeThreshold(space, b2_timeToSleep);
            cpSpaceSetIdleSpeedThreshold(space, b2_linearSleepTolerance);
        }
    }

    ~CChipmunkScene() override
    {
        for (cpConstraint* c : constraints)
        {
            cpSpaceRemoveConstraint(space, c);
            cpConstraintFree(c);
        }
        for (cpShape* shape : shapes)
        {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : bodies)
        {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        cpSpaceFree(space);
    }

    void Step() override { cpSpaceStep(space, k_dt); }

    int ContactCount() override
    {
        int count = 0;
        cpSpaceEachBody(space, [](cpBody* body, void* data) {
            cpBodyEachArbiter(body, [](cpBody* self, cpArbiter* arb, void* d) {
                cpBody *a, *b;
                cpArbiterGetBodies(arb, &a, &b);
                cpBody* other = a == self ? b : a;
                // Arbiters between two dynamic bodies are seen from both.
                if (cpBodyGetType(other) == CP_BODY_TYPE_DYNAMIC)
                    *static_cast<int*>(d) += cpBodyGetType(self) == CP_BODY_TYPE_DYNAMIC && self < other ? 1 : 0;
                else
                    *static_cast<int*>(d) += 1;
            }, data);
        }, &count);
        return count;
    }

    void Probe(float* x, float* y) override
    {
        cpVect p = cpBodyLocalToWorld(probe, probeLocal);
        *x = static_cast<float>(p.x);
        *y = static_cast<float>(p.y);
    }

    cpShape* AddStaticBox(float x, float y, float hx, float hy)
    {
        cpBody* ground = cpSpaceGetStaticBody(space);
        cpShape* shape = cpSpaceAddShape(space, cpBoxShapeNew2(ground, cpBBNew(x - hx, y - hy, x + hx, y + hy), 0.0));
        cpShapeSetFriction(shape, k_friction);
        shapes.push_back(shape);
        return shape;
    }

    cpBody* AddBox(float x, float y, float hx, float hy)
    {
        cpFloat mass = 4.0 * hx * hy;
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForBox(mass, 2.0 * hx, 2.0 * hy)));
        cpBodySetPosition(body, cpv(x, y));
        cpShape* shape = cpSpaceAddShape(space, cpBoxShapeNew(body, 2.0 * hx, 2.0 * hy, 0.0));
        cpShapeSetFriction(shape, k_friction);
        bodies.push_back(body);
        shapes.push_back(shape);
        return body;
    }

    cpBody* AddCircle(float x, float y, float r)
    {
        cpFloat mass = b2_pi * r * r;
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForCircle(mass, 0.0, r, cpvzero)));
        cpBodySetPosition(body, cpv(x, y));
        cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, r, cpvzero));
        cpShapeSetFriction(shape, k_friction);
        bodies.push_back(body);
        shapes.push_back(shape);
        return body;
    }

    cpSpace* space;
    cpBody* probe = nullptr;
    cpVect probeLocal = cpvzero;
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<cpConstraint*> constraints;
};

std::unique_ptr<IScene> MakePyramid(bool sleep)
{
    std::unique_ptr<CChipmunkScene> s(new CChipmunkScene(sleep));
    s->AddStaticBox(0.0f, 1.0f, 40.0f, 1.0f);
    for (int row = 0; row < k_pyramidRows; ++row)
    {
        int count = k_pyramidRows - row;
        for (int i = 0; i < count; ++i)
        {
            float x = (i - 0.5f * (count - 1)) * 1.0f;
            float y = -0.5f - 1.0f * row;
            s->probe = s->AddBox(x, y, 0.5f, 0.5f);
        }
    }
    return std::unique_ptr<IScene>(s.release());
}

std::unique_ptr<IScene> MakeCircles(bool sleep)
{
    std::unique_ptr<CChipmunkScene> s(new CChipmunkScene(sleep));
    s->AddStaticBox(0.0f, 1.0f, 16.0f, 1.0f);
    s->AddStaticBox(-16.0f, -20.0f, 1.0f, 20.0f);
    s->AddStaticBox(16.0f, -20.0f, 1.0f, 20.0f);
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
    std::unique_ptr<CChipmunkScene> s(new CChipmunkScene(sleep));
    cpBody* previous = cpSpaceGetStaticBody(s->space);
    for (int i = 0; i < k_chainLinks; ++i)
    {
        cpBody* link = s->AddBox(0.0f, 0.5f + i, 0.125f, 0.5f);
        cpShapeSetFilter(s->shapes.back(), cpShapeFilterNew(1, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
        cpConstraint* pin = cpSpaceAddConstraint(s->space, cpPivotJointNew(previous, link, cpv(0.0, i)));
        s->constraints.push_back(pin);
        previous = link;
    }
    s->probe = previous;
    s->probeLocal = cpv(0.0, 0.5);
    return std::unique_ptr<IScene>(s.release());
}

}  // namespace

std::unique_ptr<IScene> MakeChipmunkScene(Scene scene, bool sleep)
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
