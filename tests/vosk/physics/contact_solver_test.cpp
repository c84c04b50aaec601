#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "physics_test_support.h"
#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2solverscratch.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

using namespace physics_test;

namespace {

// Every body of the world as one island (in body-list order) and its touching contacts,
// with the state a velocity pass starts from; Run solves it as the world's velocity pass
// does and answers the velocities and impulses it leaves, bit for bit.
class Island
{
public:
    explicit Island(b2World* world)
    {
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        {
            b->m_islandIndex = static_cast<int32_t>(bodies.size());
            bodies.push_back(b);
            velocities.push_back(b->m_linearVelocity);
            spins.push_back(b->m_angularVelocity);
        }
        for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        {
            if (c->GetManifoldCount() == 0)
                continue;
            contacts.push_back(c);
            for (int32_t i = 0; i < c->GetManifoldCount(); ++i)
                manifolds.push_back(c->GetManifolds()[i]);
        }
        for (b2Joint* j = world->GetJointList(); j; j = j->GetNext())
        {
            joints.push_back(j);
            if (const b2RevoluteJoint* r = Pin(j))
                jointStates.push_back({r->m_ptpImpulse, r->m_motorImpulse, r->m_limitImpulse, r->m_limitState});
            else
                jointStates.push_back({b2Vec2(static_cast<b2DistanceJoint*>(j)->m_impulse, 0.0f), 0.0f, 0.0f,
                                       e_inactiveLimit});
        }
    }

    // The island's velocity pass with its joints: in the solver's own running order, or (with
    // plain set) as the island runs it one by one: every iteration each constraint, then each
    // joint on the bodies themselves.
    std::vector<uint32_t> RunWithJoints(b2SolverMemory* memory, bool plain, bool* lanes = nullptr)
    {
        Restore();
        b2TimeStep step;
        step.dt = 0.017f;
        step.inv_dt = 1.0f / step.dt;
        step.iterations = 15;
        std::unique_ptr<b2StackAllocator> allocator(new b2StackAllocator);
        b2ContactSolver solver(contacts.data(), static_cast<int32_t>(contacts.size()), plain ? nullptr : joints.data(),
                               plain ? 0 : static_cast<int32_t>(joints.size()), bodies.data(),
                               static_cast<int32_t>(bodies.size()), allocator.get(), nullptr, memory);
        solver.PreSolve();
        for (b2Joint* j : joints)
            j->PrepareVelocitySolver();
        if (plain)
        {
            for (int32_t i = 0; i < step.iterations; ++i)
            {
                solver.SolveVelocityConstraints(1);
                for (b2Joint* j : joints)
                    j->SolveVelocityConstraints(&step);
            }
        }
        else
        {
            solver.SolveVelocityConstraints(step.iterations, &step);
        }
        solver.StoreImpulses();
        if (lanes)
            *lanes = solver.UsesLanes();
        std::vector<uint32_t> bits = Bits();
        for (b2Joint* j : joints)
        {
            const b2RevoluteJoint* r = Pin(j);
            const float distance = r ? 0.0f : static_cast<b2DistanceJoint*>(j)->m_impulse;
            for (float f : r ? std::vector<float>{r->m_ptpImpulse.x, r->m_ptpImpulse.y, r->m_motorImpulse,
                                                  r->m_limitImpulse}
                             : std::vector<float>{distance})
            {
                uint32_t b;
                std::memcpy(&b, &f, sizeof(b));
                bits.push_back(b);
            }
        }
        return bits;
    }

    // sweepsPerCall x calls sweeps, as an island without joints (one call) or with joints
    // (one sweep per call) runs them.
    std::vector<uint32_t> Run(b2SolverMemory* memory, int32_t calls, int32_t sweepsPerCall, bool* lanes)
    {
        Restore();
        std::unique_ptr<b2StackAllocator> allocator(new b2StackAllocator);
        b2ContactSolver solver(contacts.data(), static_cast<int32_t>(contacts.size()), nullptr, 0, bodies.data(),
                               static_cast<int32_t>(bodies.size()), allocator.get(), nullptr, memory);
        solver.PreSolve();
        *lanes = solver.UsesLanes();
        for (int32_t i = 0; i < calls; ++i)
            solver.SolveVelocityConstraints(sweepsPerCall);
        solver.StoreImpulses();
        return Bits();
    }

    // The island's position pass, in lanes when memory is given (with the joints when asked):
    // the poses it leaves, bit for bit, the pins' break checks, then the number of iterations
    // it ran; pipelined tells whether its iterations ran ahead in lanes.
    std::vector<uint32_t> RunPositions(b2SolverMemory* memory, bool* lanes, bool withJoints = false,
                                       bool* pipelined = nullptr)
    {
        struct Breaking
        {
            int32_t count;
            bool broken;
        };
        std::vector<Breaking> breaking;
        for (b2Joint* j : joints)
            if (const b2RevoluteJoint* r = Pin(j))
                breaking.push_back({r->m_breakCount, r->m_broken});
        std::vector<uint8_t> jointBroken;
        for (b2Body* b : bodies)
            jointBroken.push_back(b->m_jointBroken);
        for (size_t j = 0; j < joints.size(); ++j)
        {
            if (b2RevoluteJoint* r = Pin(joints[j]))
            {
                r->m_limitPositionImpulse = 0.0f;
                r->m_limitState = jointStates[j].limitState;
            }
        }
        std::vector<b2Vec2> positions;
        std::vector<float> rotations;
        for (b2Body* b : bodies)
        {
            positions.push_back(b->m_position);
            rotations.push_back(b->m_rotation);
        }
        std::unique_ptr<b2StackAllocator> allocator(new b2StackAllocator);
        std::vector<float> values;
        int32_t iterations = 0;
        {
            b2ContactSolver solver(contacts.data(), static_cast<int32_t>(contacts.size()),
                                   withJoints ? joints.data() : nullptr,
                                   withJoints ? static_cast<int32_t>(joints.size()) : 0, bodies.data(),
                                   static_cast<int32_t>(bodies.size()), allocator.get(), nullptr, memory, false);
            iterations = solver.SolvePositions(15);
            *lanes = solver.UsesPositionLanes();
            if (pipelined)
                *pipelined = solver.PipelinedJoints();
        }
        for (b2Body* b : bodies)
        {
            for (float f : {b->m_position.x, b->m_position.y, b->m_rotation, b->m_R.col1.x, b->m_R.col1.y,
                            b->m_R.col2.x, b->m_R.col2.y})
                values.push_back(f);
        }
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bodies[i]->m_position = positions[i];
            bodies[i]->m_rotation = rotations[i];
            bodies[i]->m_R.Set(rotations[i]);
        }
        for (b2Joint* j : joints)
            if (const b2RevoluteJoint* r = Pin(j))
                values.push_back(r->m_correctedSeparation);
        std::vector<uint32_t> bits(values.size());
        std::memcpy(bits.data(), values.data(), sizeof(float) * values.size());
        for (size_t j = 0, k = 0; j < joints.size(); ++j)
        {
            if (b2RevoluteJoint* r = Pin(joints[j]))
            {
                bits.push_back(static_cast<uint32_t>(r->m_breakCount));
                bits.push_back(r->m_broken ? 1u : 0u);
                r->m_breakCount = breaking[k].count;
                r->m_broken = breaking[k].broken;
                ++k;
            }
        }
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bits.push_back(bodies[i]->m_jointBroken);
            bodies[i]->m_jointBroken = jointBroken[i];
        }
        bits.push_back(static_cast<uint32_t>(iterations));
        return bits;
    }

private:
    // The islands here hold pins and distance joints.
    static b2RevoluteJoint* Pin(b2Joint* joint)
    {
        return joint->m_type == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    }

    // Velocities and contact impulses, bit for bit.
    std::vector<uint32_t> Bits() const
    {
        std::vector<float> values;
        for (b2Body* b : bodies)
        {
            values.push_back(b->m_linearVelocity.x);
            values.push_back(b->m_linearVelocity.y);
            values.push_back(b->m_angularVelocity);
        }
        for (b2Contact* c : contacts)
            for (int32_t i = 0; i < c->GetManifoldCount(); ++i)
                for (int32_t j = 0; j < c->GetManifolds()[i].pointCount; ++j)
                {
                    values.push_back(c->GetManifolds()[i].points[j].normalImpulse);
                    values.push_back(c->GetManifolds()[i].points[j].tangentImpulse);
                }
        std::vector<uint32_t> bits(values.size());
        std::memcpy(bits.data(), values.data(), sizeof(float) * values.size());
        return bits;
    }

    void Restore()
    {
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bodies[i]->m_linearVelocity = velocities[i];
            bodies[i]->m_angularVelocity = spins[i];
        }
        size_t k = 0;
        for (b2Contact* c : contacts)
            for (int32_t i = 0; i < c->GetManifoldCount(); ++i)
                c->GetManifolds()[i] = manifolds[k++];
        for (size_t j = 0; j < joints.size(); ++j)
        {
            b2RevoluteJoint* r = Pin(joints[j]);
            if (!r)
            {
                static_cast<b2DistanceJoint*>(joints[j])->m_impulse = jointStates[j].point.x;
                continue;
            }
            r->m_ptpImpulse = jointStates[j].point;
            r->m_motorImpulse = jointStates[j].motor;
            r->m_limitImpulse = jointStates[j].limit;
            r->m_limitState = jointStates[j].limitState;
        }
    }

    std::vector<b2Body*> bodies;
    std::vector<b2Vec2> velocities;
    std::vector<float> spins;
    std::vector<b2Contact*> contacts;
    std::vector<b2Manifold> manifolds;
    std::vector<b2Joint*> joints;
    struct JointState
    {
        b2Vec2 point;
        float motor, limit;
        b2LimitState limitState;
    };
    std::vector<JointState> jointStates;
};

void Step(b2World* world, int steps)
{
    for (int i = 0; i < steps; ++i)
        world->Step(0.017f, 15);
}

// Boxes standing apart on the ground: every constraint can run beside every other.
void Row(b2World* world)
{
    AddBox(world, b2Vec2(0.0f, 1.0f), b2Vec2(40.0f, 1.0f), 0.0f);
    for (int i = 0; i < 30; ++i)
        AddBox(world, b2Vec2(-30.0f + 2.0f * i, -0.5f), b2Vec2(0.5f, 0.5f), 1.0f, 0.01f * i);
}

// Thin boxes standing in a row, the first tipped over onto the next: fallen ones lean on one
// another, a chain whose sweeps can only overlap, so that lanes begin and end their runs in
// different windows.
void Leaning(b2World* world)
{
    AddBox(world, b2Vec2(0.0f, 1.0f), b2Vec2(40.0f, 1.0f), 0.0f);
    for (int i = 0; i < 24; ++i)
    {
        b2Body* box = AddBox(world, b2Vec2(-20.0f + 0.9f * i, -1.0f), b2Vec2(0.1f, 1.0f), 1.0f);
        if (i == 0)
            box->SetAngularVelocity(2.0f);
    }
}

// Circles and boxes heaped in a bin: one- and two-point constraints, a long running order.
void Heap(b2World* world)
{
    AddBox(world, b2Vec2(0.0f, 1.0f), b2Vec2(6.0f, 1.0f), 0.0f);
    AddBox(world, b2Vec2(-6.0f, -6.0f), b2Vec2(1.0f, 6.0f), 0.0f);
    AddBox(world, b2Vec2(6.0f, -6.0f), b2Vec2(1.0f, 6.0f), 0.0f);
    for (int i = 0; i < 60; ++i)
    {
        const b2Vec2 p(-4.0f + 1.1f * (i % 8), -1.0f - 1.1f * (i / 8));
        if (i % 3)
            AddCircle(world, p, 0.5f, 1.0f);
        else
            AddBox(world, p, b2Vec2(0.45f, 0.4f), 1.0f, 0.3f * i);
    }
}

// A moving plank carrying more small boxes than there are colours: its last constraints go
// to the group that runs one at a time.
void Crowded(b2World* world)
{
    AddBox(world, b2Vec2(0.0f, 1.0f), b2Vec2(40.0f, 1.0f), 0.0f);
    AddBox(world, b2Vec2(0.0f, -0.25f), b2Vec2(36.0f, 0.25f), 1.0f);
    for (int i = 0; i < 80; ++i)
        AddBox(world, b2Vec2(-35.5f + 0.9f * i, -0.8f), b2Vec2(0.3f, 0.3f), 1.0f);
}

// Bouncy circles and boxes resting apart on the ground (kicked down before the pass, their
// points close fast enough for restitution to act).
void Bouncing(b2World* world)
{
    AddBox(world, b2Vec2(0.0f, 1.0f), b2Vec2(40.0f, 1.0f), 0.0f);
    for (int i = 0; i < 21; ++i)
    {
        b2CircleDef circle;
        circle.radius = 0.5f;
        circle.density = 1.0f;
        circle.restitution = 0.6f;
        b2BoxDef box;
        box.extents = b2Vec2(0.5f, 0.5f);
        box.density = 1.0f;
        box.restitution = 0.6f;
        b2ShapeDef* shape = i % 2 ? static_cast<b2ShapeDef*>(&circle) : &box;
        AddBody(world, shape, b2Vec2(-30.0f + 3.0f * i, -0.5f), 0.0f);
    }
}

}  // namespace

TEST(ContactSolver, LanesGiveTheResultsOfOneConstraintAtATime)
{
    struct Case
    {
        const char* name;
        void (*make)(b2World*);
        int steps;
        bool lanes;  // whether the running order leaves enough side by side for lanes
        bool kicked;  // the moving bodies thrown down (and spun) before the pass
    } cases[] = {
        {"row", Row, 20, true, false},
        {"leaning", Leaning, 300, true, false},
        // In island order its constraints form long chains; by colour they run side by side.
        {"heap", Heap, 120, true, false},
        // Every constraint but the plank's own on the ground shares the plank.
        {"crowded", Crowded, 30, false, false},
        // 21 constraints: the last batch has empty lanes; one- and two-point ones side by side.
        {"bouncing", Bouncing, 30, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
        c.make(world.get());
        Step(world.get(), c.steps);
        for (b2Body* b = world->GetBodyList(); c.kicked && b; b = b->GetNext())
        {
            if (b->IsStatic())
                continue;
            b->SetLinearVelocity(b2Vec2(0.5f, 12.0f));
            b->SetAngularVelocity(1.5f);
        }
        Island island(world.get());

        b2SolverMemory memory;
        bool lanes = false, plain = true;
        // A whole pass in one call, and one sweep per call as an island with joints runs them.
        for (int calls : {1, 15})
        {
            const int sweeps = 15 / calls;
            const std::vector<uint32_t> withLanes = island.Run(&memory, calls, sweeps, &lanes);
            const std::vector<uint32_t> alone = island.Run(nullptr, calls, sweeps, &plain);
            EXPECT_FALSE(plain);
            EXPECT_EQ(lanes, c.lanes);
            EXPECT_EQ(withLanes, alone) << calls << " calls";
        }
    }
}

TEST(ContactSolver, PositionLanesGiveTheResultsOfOneConstraintAtATime)
{
    // Position sweeps take the constraints by colour; in lanes four of a colour run side by
    // side, with the results of taking them one at a time. The heap has one- and two-point
    // constraints and sides on bodies that do not move; poured fast, its points are deep.
    // A body whose position is not a number makes the least separation depend on the order
    // of the points: the pass takes it in island order either way.
    struct Case
    {
        const char* name;
        void (*make)(b2World*);
        int steps;
        bool broken;
    } cases[] = {
        {"row", Row, 20, false},
        {"heap", Heap, 20, false},
        {"heap at rest", Heap, 200, false},
        {"heap with a body gone wrong", Heap, 200, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
        c.make(world.get());
        Step(world.get(), c.steps);
        if (c.broken)
        {
            for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            {
                if (!b->IsStatic() && b->GetContactList())
                {
                    b->m_position.x = NAN;
                    break;
                }
            }
        }
        Island island(world.get());

        b2SolverMemory memory;
        bool lanes = false, plain = true;
        const std::vector<uint32_t> withLanes = island.RunPositions(&memory, &lanes);
        const std::vector<uint32_t> alone = island.RunPositions(nullptr, &plain);
        EXPECT_TRUE(lanes);
        EXPECT_FALSE(plain);
        EXPECT_EQ(withLanes, alone);
    }
}

TEST(ContactSolver, JointsRunInTheSolversOrderWithTheResultsOfTheIslandsOrder)
{
    // Chains hanging from pins, swung into a pyramid of boxes and into each other: joints and
    // contacts on shared bodies, one chain pinned to a box, one to the ground (a body that does
    // not move), and a joint whose limit and motor are on.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(20.0f, 1.0f), 0.0f);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3 - row; ++i)
            AddBox(world.get(), b2Vec2(2.0f + i - 0.5f * (2 - row), -0.5f - row), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* block = AddBox(world.get(), b2Vec2(-6.0f, -0.5f), b2Vec2(0.5f, 0.5f), 3.0f);
    for (int c = 0; c < 3; ++c)
    {
        b2Body* previous = c == 2 ? block : world->GetGroundBody();
        const float x = c == 2 ? -6.0f : -3.0f + 1.5f * c;
        const float top = c == 2 ? -1.0f : -8.0f;
        for (int i = 0; i < 6; ++i)
        {
            b2Body* link = AddBox(world.get(), b2Vec2(x + 0.5f + i, top), b2Vec2(0.5f, 0.1f), 1.0f);
            b2RevoluteJointDef jd;
            jd.body1 = previous;
            jd.body2 = link;
            jd.anchorPoint.Set(x + i, top);
            if (c == 1 && i == 3)
            {
                jd.enableLimit = true;
                jd.lowerAngle = -0.5f;
                jd.upperAngle = 0.5f;
                jd.enableMotor = true;
                jd.motorSpeed = 1.0f;
                jd.motorTorque = 5.0f;
            }
            world->CreateJoint(&jd);
            previous = link;
        }
    }
    for (int steps : {30, 30, 30})
    {
        Step(world.get(), steps);
        Island island(world.get());
        b2SolverMemory memory;
        EXPECT_EQ(island.RunWithJoints(&memory, false), island.RunWithJoints(&memory, true));
    }
}

TEST(ContactSolver, IslandsOfJointsAloneRunInLanesWithTheResultsOfTheIslandsOrder)
{
    // A chain swinging down from the ground with no contact in its island: its pins (or its
    // ties) run side by side in overlapping sweeps once there are enough of them, a short
    // chain's one at a time; either way with the island's results.
    struct Case
    {
        int links;
        bool ties;
        bool lanes;
    };
    for (const Case& c : {Case{12, false, true}, Case{12, true, true}, Case{5, false, false}})
    {
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
        b2Body* previous = world->GetGroundBody();
        for (int i = 0; i < c.links; ++i)
        {
            // Links 0.4 long with gaps of 0.1 between them, laid out level.
            b2Body* link = AddBox(world.get(), b2Vec2(0.25f + 0.5f * i, 0.0f), b2Vec2(0.2f, 0.05f), 1.0f);
            if (c.ties)
            {
                b2DistanceJointDef jd;
                jd.body1 = previous;
                jd.body2 = link;
                jd.anchorPoint1.Set(0.5f * i - 0.05f, 0.0f);
                jd.anchorPoint2.Set(0.5f * i + 0.05f, 0.0f);
                world->CreateJoint(&jd);
            }
            else
            {
                b2RevoluteJointDef jd;
                jd.body1 = previous;
                jd.body2 = link;
                jd.anchorPoint.Set(0.5f * i, 0.0f);
                world->CreateJoint(&jd);
            }
            previous = link;
        }
        Step(world.get(), 20);
        for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext())
            ASSERT_EQ(contact->GetManifoldCount(), 0);
        Island island(world.get());
        b2SolverMemory memory;
        bool lanes = !c.lanes;
        EXPECT_EQ(island.RunWithJoints(&memory, false, &lanes), island.RunWithJoints(nullptr, true))
            << c.links << (c.ties ? " ties" : " pins");
        EXPECT_EQ(lanes, c.lanes) << c.links << (c.ties ? " ties" : " pins");
    }
}

TEST(ContactSolver, IslandsWithJointsRunInLanesWithTheResultsOfTheIslandsOrder)
{
    // Chains hanging into a heap in a bin: the heap's contacts run in lanes, the pins and the
    // distance joints side by side where they share no body that moves (those on the ground, a
    // body that does not move, among them), a joint with its limit and motor on one at a time.
    // Velocity and position passes against the island's own order, one at a time on the
    // bodies.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
    Heap(world.get());
    for (int c = 0; c < 5; ++c)
    {
        b2Body* previous = world->GetGroundBody();
        const float x = -4.5f + 2.0f * c;
        for (int i = 0; i < 5; ++i)
        {
            const float top = -14.0f + 0.6f * i;
            b2Body* link = AddBox(world.get(), b2Vec2(x + 0.2f * c, top + 0.3f), b2Vec2(0.08f, 0.3f), 1.0f);
            b2RevoluteJointDef jd;
            jd.body1 = previous;
            jd.body2 = link;
            jd.anchorPoint.Set(x + 0.2f * c, top);
            if (c == 2 && i == 2)
            {
                jd.enableLimit = true;
                jd.lowerAngle = -0.3f;
                jd.upperAngle = 0.3f;
                jd.enableMotor = true;
                jd.motorSpeed = 2.0f;
                jd.motorTorque = 5.0f;
            }
            world->CreateJoint(&jd);
            previous = link;
        }
    }
    // A chain of distance joints beside them, links tied end to end, one tie off centre.
    b2Body* previous = world->GetGroundBody();
    for (int i = 0; i < 5; ++i)
    {
        const float top = -14.0f + 0.6f * i;
        b2Body* link = AddBox(world.get(), b2Vec2(3.2f, top + 0.3f), b2Vec2(0.08f, 0.3f), 1.0f);
        b2DistanceJointDef jd;
        jd.body1 = previous;
        jd.body2 = link;
        jd.anchorPoint1.Set(i == 3 ? 3.25f : 3.2f, top - 0.05f);
        jd.anchorPoint2.Set(3.2f, top + 0.05f);
        world->CreateJoint(&jd);
        previous = link;
    }
    b2Body* block = AddBox(world.get(), b2Vec2(0.0f, -18.0f), b2Vec2(0.4f, 0.4f), 2.0f);
    block->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    for (int steps : {40, 40, 60})
    {
        Step(world.get(), steps);
        Island island(world.get());
        b2SolverMemory memory;
        bool lanes = false;
        const std::vector<uint32_t> solverOrder = island.RunWithJoints(&memory, false, &lanes);
        EXPECT_TRUE(lanes);
        EXPECT_EQ(solverOrder, island.RunWithJoints(nullptr, true));

        bool positionLanes = false, plain = true;
        const std::vector<uint32_t> withLanes = island.RunPositions(&memory, &positionLanes, true);
        const std::vector<uint32_t> alone = island.RunPositions(nullptr, &plain, true);
        EXPECT_TRUE(positionLanes);
        EXPECT_FALSE(plain);
        EXPECT_EQ(withLanes, alone);
    }
}

TEST(ContactSolver, IslandsOfJointsAloneRunPositionIterationsAheadWithTheResultsOfTheIslandsOrder)
{
    // A chain hanging from the ground with no contact in its island, its links pushed apart so
    // that its position pass takes many iterations: once an island's latest pass took many, the
    // next runs later iterations beside earlier ones in lanes, with the results of the island's
    // order: the poses, the distances the pins corrected, the break checks of the last
    // iteration and the iterations counted. An island of pins or of ties; one with a broken pin
    // and a breakable one, its last link pinned to the ground too and that pin's ground anchor
    // pulled down for the pass, so that the pins stay far apart; one at rest, whose pass ends
    // in its first iterations (the iterations run ahead are dropped). The memory keeps each island's plan
    // from one step to the next (the ties' masses change every step).
    struct Case
    {
        const char* name;
        bool ties;
        float push;  // how far every other link is pushed aside
        int steps;
        bool breaks;  // a pin broken, another to break
        bool lastIteration;  // whether the pass reaches its last allowed iteration
    } cases[] = {
        {"pins", false, 0.3f, 20, false, true},
        {"ties", true, 0.3f, 20, false, true},
        {"breaking", false, 0.0f, 20, true, true},
        {"at rest", false, 0.0f, 400, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
        b2Body* previous = world->GetGroundBody();
        std::vector<b2Body*> links;
        std::vector<b2Joint*> made;
        for (int i = 0; i < 12; ++i)
        {
            // Links 0.4 long with gaps of 0.1 between them, hanging down.
            b2Body* link = AddBox(world.get(), b2Vec2(0.0f, 0.25f + 0.5f * i), b2Vec2(0.05f, 0.2f), 1.0f);
            if (c.ties)
            {
                b2DistanceJointDef jd;
                jd.body1 = previous;
                jd.body2 = link;
                jd.anchorPoint1.Set(0.0f, 0.5f * i - 0.05f);
                jd.anchorPoint2.Set(0.0f, 0.5f * i + 0.05f);
                made.push_back(world->CreateJoint(&jd));
            }
            else
            {
                b2RevoluteJointDef jd;
                jd.body1 = previous;
                jd.body2 = link;
                jd.anchorPoint.Set(0.0f, 0.5f * i);
                jd.breakable = c.breaks && i == 8;
                made.push_back(world->CreateJoint(&jd));
            }
            links.push_back(link);
            previous = link;
        }
        b2RevoluteJoint* tail = nullptr;
        if (c.breaks)
        {
            static_cast<b2RevoluteJoint*>(made[4])->m_broken = true;
            b2RevoluteJointDef jd;
            jd.body1 = world->GetGroundBody();
            jd.body2 = links.back();
            jd.anchorPoint.Set(0.0f, 6.0f);
            tail = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
            made.push_back(tail);
        }
        b2SolverMemory memory;
        for (int round = 0; round < 3; ++round)
        {
            Step(world.get(), c.steps);
            for (size_t i = 1; i < links.size(); i += 2)
                links[i]->m_position.x += c.push;
            if (c.breaks)
            {
                static_cast<b2RevoluteJoint*>(made[8])->m_breakCount = 10;
                tail->m_localAnchor1.y += 6.0f;
            }
            Island island(world.get());
            bool lanes = true, plain = true, ahead = false;
            const std::vector<uint32_t> alone = island.RunPositions(nullptr, &plain, true);
            // The island's latest pass took every iteration.
            for (b2Joint* j : made)
                j->m_positionIterations = 15;
            const std::vector<uint32_t> pipelined = island.RunPositions(&memory, &lanes, true, &ahead);
            EXPECT_TRUE(ahead) << "round " << round;
            EXPECT_FALSE(lanes);
            EXPECT_EQ(pipelined, alone) << "round " << round;
            ASSERT_FALSE(alone.empty());
            // The last allowed iteration is 14: the pass answers 14 when it finds everything
            // within tolerance there, else 15.
            EXPECT_EQ(alone.back() >= 14u, c.lastIteration) << "iterations " << alone.back();
            if (c.breaks)
            {
                // The stretched pin broke in the last iteration: its body is marked (the marks
                // come last but for the iterations, a body at a time in island order).
                size_t bodyCount = 0;
                for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
                    ++bodyCount;
                EXPECT_EQ(alone[alone.size() - 1 - bodyCount + static_cast<size_t>(links[8]->m_islandIndex)], 1u);
            }
            for (size_t i = 1; i < links.size(); i += 2)
                links[i]->m_position.x -= c.push;
            if (c.breaks)
                tail->m_localAnchor1.y -= 6.0f;
        }
    }
}
