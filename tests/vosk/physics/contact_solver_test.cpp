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
    }

    // sweepsPerCall x calls sweeps, as an island without joints (one call) or with joints
    // (one sweep per call) runs them.
    std::vector<uint32_t> Run(b2SolverMemory* memory, int32_t calls, int32_t sweepsPerCall, bool* lanes)
    {
        Restore();
        std::unique_ptr<b2StackAllocator> allocator(new b2StackAllocator);
        b2ContactSolver solver(contacts.data(), static_cast<int32_t>(contacts.size()), bodies.data(),
                               static_cast<int32_t>(bodies.size()), allocator.get(), nullptr, memory);
        solver.PreSolve();
        *lanes = solver.UsesLanes();
        for (int32_t i = 0; i < calls; ++i)
            solver.SolveVelocityConstraints(sweepsPerCall);
        solver.StoreImpulses();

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

private:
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
    }

    std::vector<b2Body*> bodies;
    std::vector<b2Vec2> velocities;
    std::vector<float> spins;
    std::vector<b2Contact*> contacts;
    std::vector<b2Manifold> manifolds;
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

}  // namespace

TEST(ContactSolver, LanesGiveTheResultsOfOneConstraintAtATime)
{
    struct Case
    {
        const char* name;
        void (*make)(b2World*);
        int steps;
        bool lanes;  // whether the running order leaves enough side by side for lanes
    } cases[] = {
        {"row", Row, 20, true},
        {"leaning", Leaning, 300, true},
        {"heap", Heap, 120, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
        c.make(world.get());
        Step(world.get(), c.steps);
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
            if (c.lanes)
            {
                EXPECT_TRUE(lanes);
            }
            EXPECT_EQ(withLanes, alone) << calls << " calls";
        }
    }
}
