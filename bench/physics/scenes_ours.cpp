// The benchmark scenes in our engine.

#include <cmath>
#include <memory>

#include "physics/scenes.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/common/b2settings.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace bench {
namespace {

// Builds a ScenePlan in our engine and reports on it through the same IScene calls as the
// comparison engine. The constructor creates the world, the bodies of step 0 and then the joints,
// which need their bodies to exist; later bodies are made by Step as they fall due. The world owns
// the bodies and joints, so the vectors hold plain pointers and no destructor is needed. The plan
// is only referenced and must outlive the scene.
class COurScene : public IScene
{
public:
    COurScene(const ScenePlan& plan, bool sleep) : m_plan(plan), m_bodies(plan.bodies.size(), nullptr)
    {
        // The world's bounds have to hold the whole scene. The widest layout, the domino ground,
        // spans x from -100 to 100, and the long chain hangs down to y = 100.
        b2AABB box;
        box.minVertex.Set(-200.0f, -200.0f);
        box.maxVertex.Set(200.0f, 200.0f);
        m_world.reset(new b2World(box, b2Vec2(0.0f, k_gravity), sleep));

        MakeBodies();
        for (const PinPlan& pin : plan.pins)
        {
            if (pin.tie)
            {
                b2DistanceJointDef jd;
                jd.body1 = Body(pin.body1);
                jd.body2 = Body(pin.body2);
                jd.anchorPoint1.Set(pin.anchor.x, pin.anchor.y);
                jd.anchorPoint2.Set(pin.anchor2.x, pin.anchor2.y);
                m_joints.push_back(m_world->CreateJoint(&jd));
                continue;
            }
            b2RevoluteJointDef jd;
            jd.body1 = Body(pin.body1);
            jd.body2 = Body(pin.body2);
            jd.anchorPoint.Set(pin.anchor.x, pin.anchor.y);
            m_joints.push_back(m_world->CreateJoint(&jd));
        }
    }

    void Step() override
    {
        // Raised before MakeBodies, which makes the bodies whose spawnStep equals it; step 0 was
        // served by the constructor.
        ++m_step;
        MakeBodies();
        m_world->Step(k_dt, k_iterations);
    }

    // The list also holds pairs that are near but not touching; those have no manifold and are not
    // counted.
    int ContactCount() override
    {
        int n = 0;
        for (b2Contact* c = m_world->GetContactList(); c; c = c->GetNext())
            if (c->GetManifoldCount() > 0)
                ++n;
        return n;
    }

    void Bodies(std::vector<BodyState>* out) override
    {
        out->clear();
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const b2Body* b = m_bodies[i];
            // Skipping these closes the gaps, so an entry's index can be lower than the body's
            // index in the plan.
            if (!b || m_plan.bodies[i].isStatic)
                continue;
            out->push_back({b->m_position.x, b->m_position.y, b->m_rotation, b->m_linearVelocity.x,
                            b->m_linearVelocity.y, b->m_angularVelocity});
        }
    }

    int AwakeCount() override
    {
        int n = 0;
        for (size_t i = 0; i < m_bodies.size(); ++i)
            if (m_bodies[i] && !m_plan.bodies[i].isStatic && !m_bodies[i]->IsSleeping())
                ++n;
        return n;
    }

    void PinGaps(std::vector<float>* out) override
    {
        out->clear();
        for (b2Joint* j : m_joints)
        {
            // For a revolute joint the two anchors should coincide, so their distance is the error
            // itself. A distance joint is measured against its rest length instead, in either
            // direction.
            const float distance = (j->GetAnchor2() - j->GetAnchor1()).Length();
            if (j->GetType() == e_distanceJoint)
                out->push_back(std::fabs(distance - static_cast<b2DistanceJoint*>(j)->m_length));
            else
                out->push_back(distance);
        }
    }

    std::string Fault() override
    {
        // A full pair table stops every step: the run would measure nothing.
        return b2GetPairOverflow() ? "pair table full" : "";
    }

private:
    b2Body* Body(int index) { return index < 0 ? m_world->GetGroundBody() : m_bodies[static_cast<size_t>(index)]; }

    void MakeBodies()
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const BodyPlan& s = m_plan.bodies[i];
            if (s.spawnStep == m_step)
                m_bodies[i] = MakeBody(s);
        }
    }

    b2Body* MakeBody(const BodyPlan& s)
    {
        b2BoxDef box;
        b2CircleDef circle;
        b2PolyDef poly;
        // Points at whichever definition the switch fills in. All three are declared outside it so
        // that the chosen one still exists when CreateBody reads it.
        b2ShapeDef* shape = &box;
        switch (s.kind)
        {
        case BodyPlan::Box:
            box.extents.Set(s.halfWidth, s.halfHeight);
            break;
        case BodyPlan::Circle:
            circle.radius = s.radius;
            shape = &circle;
            break;
        case BodyPlan::Polygon:
            // The count must fit the definition's fixed vertex array; the Polygons scene makes 3
            // to 8 corners.
            poly.vertexCount = static_cast<int32_t>(s.vertices.size());
            for (size_t k = 0; k < s.vertices.size(); ++k)
                poly.vertices[k].Set(s.vertices[k].x, s.vertices[k].y);
            shape = &poly;
            break;
        }
        // Zero density gives a body no mass, which is how this engine marks it static.
        shape->density = s.isStatic ? 0.0f : s.density;
        shape->friction = s.friction;
        shape->restitution = s.restitution;
        // A shared negative index stops shapes from colliding, while a positive one would force
        // it, hence the sign: group 3 becomes -3. Group 0 stays 0, meaning no group.
        shape->groupIndex = static_cast<int16_t>(-s.group);

        b2BodyDef bd;
        bd.position.Set(s.position.x, s.position.y);
        bd.rotation = s.angle;
        bd.linearVelocity.Set(s.velocity.x, s.velocity.y);
        bd.angularVelocity = s.angularVelocity;
        bd.shapes[0] = shape;
        return m_world->CreateBody(&bd);
    }

    const ScenePlan& m_plan;
    std::unique_ptr<b2World> m_world;
    std::vector<b2Body*> m_bodies;
    std::vector<b2Joint*> m_joints;
    int m_step = 0;
};

}  // namespace

std::unique_ptr<IScene> MakeOurScene(const ScenePlan& plan, bool sleep)
{
    return std::unique_ptr<IScene>(new COurScene(plan, sleep));
}

}  // namespace bench
