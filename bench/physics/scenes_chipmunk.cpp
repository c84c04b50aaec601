// The benchmark scenes in the comparison engine (Chipmunk2D), through its public C API only.

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/scenes.h"
#include "vosk/physics/common/b2settings.h"

#ifndef PINDLE_REFERENCE_BUILD
// Stands in when the build passes no string of its own; ReferenceBuild hands it back unchanged.
#define PINDLE_REFERENCE_BUILD "installed library (fallback)"
#endif

namespace bench {
namespace {

// Builds a ScenePlan in Chipmunk2D, then steps and measures it behind the IScene interface. The
// constructor sets up the space, makes the bodies due at step 0 and then joins them; each Step
// makes the bodies due next before the space moves on. m_bodies runs parallel to the plan's bodies
// and holds null for one not made yet, so pins may only name bodies with spawnStep 0. The plan is
// held by reference and read again on each step, so it has to outlive the scene.
class CReferenceScene : public IScene
{
public:
    CReferenceScene(const ScenePlan& plan, bool sleep) : m_plan(plan), m_bodies(plan.bodies.size(), nullptr)
    {
        m_space = cpSpaceNew();
        cpSpaceSetGravity(m_space, cpv(0.0, k_gravity));
        cpSpaceSetIterations(m_space, k_iterations);
        // Its default slop is meant for pixel units; use our linear slop.
        cpSpaceSetCollisionSlop(m_space, b2_linearSlop);
        // Chipmunk's sleep time starts at infinity, so skipping this block keeps the bodies awake
        // for the whole run.
        if (sleep)
        {
            cpSpaceSetSleepTimeThreshold(m_space, b2_timeToSleep);
            cpSpaceSetIdleSpeedThreshold(m_space, b2_linearSleepTolerance);
        }

        // Has to come before the joints: Body reads m_bodies, and a pin joint takes its length
        // from where the bodies are when it is created.
        MakeBodies();
        for (const PinPlan& pin : plan.pins)
        {
            cpBody* a = Body(pin.body1);
            cpBody* b = Body(pin.body2);
            // A tie becomes a pin joint, which wants each anchor in its body's own coordinates,
            // hence the conversion. A plain pin becomes a pivot joint, which takes one world
            // point.
            cpConstraint* c =
                pin.tie ? cpSpaceAddConstraint(m_space,
                                               cpPinJointNew(a, b, cpBodyWorldToLocal(a, cpv(pin.anchor.x, pin.anchor.y)),
                                                             cpBodyWorldToLocal(b, cpv(pin.anchor2.x, pin.anchor2.y))))
                        : cpSpaceAddConstraint(m_space, cpPivotJointNew(a, b, cpv(pin.anchor.x, pin.anchor.y)));
            if (plan.referencePinErrorBias > 0.0)
                cpConstraintSetErrorBias(c, plan.referencePinErrorBias);
            // Kept in the order of plan.pins, so entry i of PinGaps belongs to pin i.
            m_pins.push_back(c);
        }
    }

    // cpSpaceFree does not free what was added to the space, so that is done here first, with
    // constraints and shapes going before the bodies they point to. The ground from
    // cpSpaceGetStaticBody belongs to the space and is not in m_bodies.
    ~CReferenceScene() override
    {
        for (cpConstraint* c : m_pins)
        {
            cpSpaceRemoveConstraint(m_space, c);
            cpConstraintFree(c);
        }
        for (cpShape* shape : m_shapes)
        {
            cpSpaceRemoveShape(m_space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : m_bodies)
        {
            // Still null if the run ended before the body's spawn step.
            if (!body)
                continue;
            cpSpaceRemoveBody(m_space, body);
            cpBodyFree(body);
        }
        cpSpaceFree(m_space);
    }

    void Step() override
    {
        // Counted up first, so bodies of step 0 are not made a second time and those of step 1
        // appear just before the first step.
        ++m_step;
        MakeBodies();
        cpSpaceStep(m_space, k_dt);
    }

    // Walks the arbiters of each body, passing the count through the void pointer because C
    // callbacks cannot capture. A box on a static floor adds 1 from its own side and 0 from the
    // floor's. Two touching dynamic boxes add 1 in total, from the one at the lower address.
    int ContactCount() override
    {
        int count = 0;
        cpSpaceEachBody(
            m_space,
            [](cpBody* body, void* data) {
                cpBodyEachArbiter(
                    body,
                    [](cpBody* self, cpArbiter* arb, void* d) {
                        cpBody *a, *b;
                        cpArbiterGetBodies(arb, &a, &b);
                        cpBody* other = a == self ? b : a;
                        // Arbiters between two dynamic bodies are seen from both.
                        if (cpBodyGetType(other) == CP_BODY_TYPE_DYNAMIC)
                            *static_cast<int*>(d) += cpBodyGetType(self) == CP_BODY_TYPE_DYNAMIC && self < other ? 1 : 0;
                        else
                            *static_cast<int*>(d) += 1;
                    },
                    data);
            },
            &count);
        return count;
    }

    // Static and unmade bodies are left out, so entries shift against the plan: the pyramid's
    // probe is body 210, but entry 209 here, because body 0 is the ground.
    void Bodies(std::vector<BodyState>* out) override
    {
        out->clear();
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            cpBody* b = m_bodies[i];
            if (!b || m_plan.bodies[i].isStatic)
                continue;
            cpVect p = cpBodyGetPosition(b), v = cpBodyGetVelocity(b);
            out->push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(cpBodyGetAngle(b)),
                            static_cast<float>(v.x), static_cast<float>(v.y),
                            static_cast<float>(cpBodyGetAngularVelocity(b))});
        }
    }

    int AwakeCount() override
    {
        int n = 0;
        for (size_t i = 0; i < m_bodies.size(); ++i)
            if (m_bodies[i] && !m_plan.bodies[i].isStatic && !cpBodyIsSleeping(m_bodies[i]))
                ++n;
        return n;
    }

    void PinGaps(std::vector<float>* out) override
    {
        out->clear();
        for (cpConstraint* c : m_pins)
        {
            // A tie reports how far it is off its length, whether stretched or squeezed: anchors
            // 0.12 apart on a tie of 0.1 give 0.02.
            if (cpConstraintIsPinJoint(c))
            {
                cpVect a = cpBodyLocalToWorld(cpConstraintGetBodyA(c), cpPinJointGetAnchorA(c));
                cpVect b = cpBodyLocalToWorld(cpConstraintGetBodyB(c), cpPinJointGetAnchorB(c));
                out->push_back(static_cast<float>(std::fabs(cpvdist(a, b) - cpPinJointGetDist(c))));
                continue;
            }
            cpVect a = cpBodyLocalToWorld(cpConstraintGetBodyA(c), cpPivotJointGetAnchorA(c));
            cpVect b = cpBodyLocalToWorld(cpConstraintGetBodyB(c), cpPivotJointGetAnchorB(c));
            out->push_back(static_cast<float>(cpvdist(a, b)));
        }
    }

private:
    cpBody* Body(int index)
    {
        return index < 0 ? cpSpaceGetStaticBody(m_space) : m_bodies[static_cast<size_t>(index)];
    }

    // Compares for equality, and m_step takes each value once, so a body is made once. In Pour,
    // bodies 24 to 31 form batch 3 and appear at step 30.
    void MakeBodies()
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const BodyPlan& s = m_plan.bodies[i];
            if (s.spawnStep == m_step)
                m_bodies[i] = MakeBody(s);
        }
    }

    cpBody* MakeBody(const BodyPlan& s)
    {
        std::vector<cpVect> vertices;
        for (const Point& p : s.vertices)
            vertices.push_back(cpv(p.x, p.y));

        cpBody* body;
        if (s.isStatic)
        {
            body = cpBodyNewStatic();
        }
        else
        {
            cpFloat mass = 0.0, moment = 0.0;
            // The body is given its mass and moment outright, so they are worked out from density
            // and area. Half sizes of 0.125 and 0.5 at density 1 give 4 * 0.125 * 0.5 = 0.25.
            switch (s.kind)
            {
            case BodyPlan::Box:
                mass = s.density * 4.0 * s.halfWidth * s.halfHeight;
                moment = cpMomentForBox(mass, 2.0 * s.halfWidth, 2.0 * s.halfHeight);
                break;
            case BodyPlan::Circle:
                mass = s.density * b2_pi * s.radius * s.radius;
                moment = cpMomentForCircle(mass, 0.0, s.radius, cpvzero);
                break;
            case BodyPlan::Polygon:
                // The signed area depends on the winding, hence fabs. The moment needs no offset
                // because the vertices have their centroid at 0.
                mass = s.density * std::fabs(cpAreaForPoly(static_cast<int>(vertices.size()), vertices.data(), 0.0));
                moment = cpMomentForPoly(mass, static_cast<int>(vertices.size()), vertices.data(), cpvzero, 0.0);
                break;
            }
            body = cpBodyNew(mass, moment);
        }
        // Placed before the shape is added: the space does not refresh a static shape's bounds on
        // each step.
        cpBodySetPosition(body, cpv(s.position.x, s.position.y));
        cpBodySetAngle(body, s.angle);
        cpSpaceAddBody(m_space, body);
        if (!s.isStatic)
        {
            cpBodySetVelocity(body, cpv(s.velocity.x, s.velocity.y));
            cpBodySetAngularVelocity(body, s.angularVelocity);
        }

        cpShape* shape = nullptr;
        switch (s.kind)
        {
        case BodyPlan::Box:
            shape = cpBoxShapeNew(body, 2.0 * s.halfWidth, 2.0 * s.halfHeight, 0.0);
            break;
        case BodyPlan::Circle:
            shape = cpCircleShapeNew(body, s.radius, cpvzero);
            break;
        case BodyPlan::Polygon:
            shape = cpPolyShapeNew(body, static_cast<int>(vertices.size()), vertices.data(), cpTransformIdentity, 0.0);
            break;
        }
        // It multiplies the two shapes' values: the roots give every contact ours.
        cpShapeSetFriction(shape, std::sqrt(s.friction));
        cpShapeSetElasticity(shape, std::sqrt(s.restitution));
        // Shapes sharing a non-zero group skip each other; with all categories set, the filter
        // excludes nothing else. Group 0 keeps the default filter.
        if (s.group != 0)
            cpShapeSetFilter(shape, cpShapeFilterNew(static_cast<cpGroup>(s.group), CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
        cpSpaceAddShape(m_space, shape);
        m_shapes.push_back(shape);
        return body;
    }

    const ScenePlan& m_plan;
    cpSpace* m_space;
    std::vector<cpBody*> m_bodies;
    std::vector<cpShape*> m_shapes;
    std::vector<cpConstraint*> m_pins;
    int m_step = 0;
};

}  // namespace

std::unique_ptr<IScene> MakeReferenceScene(const ScenePlan& plan, bool sleep)
{
    return std::unique_ptr<IScene>(new CReferenceScene(plan, sleep));
}

const char* ReferenceBuild()
{
    return PINDLE_REFERENCE_BUILD;
}

}  // namespace bench
