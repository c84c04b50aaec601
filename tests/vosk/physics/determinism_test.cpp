#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "physics_test_support.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

using namespace physics_test;

namespace {

// Pose and velocities of every body, in body-list order.
std::vector<float> State(b2World* world)
{
    std::vector<float> state;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    {
        state.push_back(b->m_position.x);
        state.push_back(b->m_position.y);
        state.push_back(b->m_rotation);
        state.push_back(b->m_linearVelocity.x);
        state.push_back(b->m_linearVelocity.y);
        state.push_back(b->m_angularVelocity);
    }
    return state;
}

// A box stack on the ground and a ball rolling down a ramp, stepped as the game steps.
std::vector<float> RunScene(int steps)
{
    auto world = MakeWorld();
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(30.0f, 1.0f), 0.0f);
    for (int i = 0; i < 6; ++i)
        AddBox(world.get(), b2Vec2(5.0f + 0.05f * i, -0.5f - 1.02f * i), b2Vec2(0.5f, 0.5f), 1.0f);

    b2PolyDef ramp;
    ramp.vertexCount = 3;
    ramp.vertices[0].Set(-20.0f, 0.0f);
    ramp.vertices[1].Set(-20.0f, -6.0f);
    ramp.vertices[2].Set(-8.0f, 0.0f);
    ramp.friction = 0.6f;
    AddBody(world.get(), &ramp, b2Vec2(0.0f, 0.0f));

    b2CircleDef ball;
    ball.radius = 0.5f;
    ball.density = 1.0f;
    ball.friction = 0.6f;
    AddBody(world.get(), &ball, b2Vec2(-18.5f, -6.5f));

    for (int i = 0; i < steps; ++i)
        world->Step(0.017f, 15);
    return State(world.get());
}

// A bin of circles and boxes with a static ramp in it, and apart from it a small pyramid of
// boxes struck by a chain of boxes swinging on pins: a large island with many one- and
// two-point contacts, and an island of joints and contacts.
std::vector<float> RunPile(int steps)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(12.0f, 1.0f), 0.0f);
    AddBox(world.get(), b2Vec2(-12.0f, -8.0f), b2Vec2(1.0f, 8.0f), 0.0f);
    AddBox(world.get(), b2Vec2(12.0f, -8.0f), b2Vec2(1.0f, 8.0f), 0.0f);

    b2PolyDef ramp;
    ramp.vertexCount = 3;
    ramp.vertices[0].Set(-11.0f, 0.0f);
    ramp.vertices[1].Set(-11.0f, -3.0f);
    ramp.vertices[2].Set(-6.0f, 0.0f);
    ramp.friction = 0.6f;
    AddBody(world.get(), &ramp, b2Vec2(0.0f, 0.0f));

    for (int i = 0; i < 90; ++i)
    {
        const int col = i % 15, row = i / 15;
        const b2Vec2 p(-9.8f + 1.4f * col + 0.2f * (row % 2), -2.0f - 1.3f * row);
        if ((col + row) % 3 == 0)
            AddBox(world.get(), p, b2Vec2(0.45f, 0.45f), 1.0f, 0.1f * col);
        else
            AddCircle(world.get(), p, 0.5f, 1.0f);
    }

    AddBox(world.get(), b2Vec2(30.0f, 1.0f), b2Vec2(6.0f, 1.0f), 0.0f);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4 - row; ++i)
            AddBox(world.get(), b2Vec2(30.5f + i - 0.5f * (4 - row), -0.5f - row), b2Vec2(0.5f, 0.5f), 1.0f);

    // The chain hangs from a pin beside the pyramid and starts out level.
    b2Body* previous = world->GetGroundBody();
    for (int i = 0; i < 8; ++i)
    {
        b2Body* link = AddBox(world.get(), b2Vec2(24.5f + i, -8.0f), b2Vec2(0.5f, 0.2f), 2.0f);
        b2RevoluteJointDef jd;
        jd.body1 = previous;
        jd.body2 = link;
        jd.anchorPoint.Set(24.0f + i, -8.0f);
        world->CreateJoint(&jd);
        previous = link;
    }

    for (int i = 0; i < steps; ++i)
        world->Step(0.017f, 15);
    return State(world.get());
}

// Many small islands beside a large one, sleeping allowed: a row of thin boxes knocked over by
// a ball, convex polygons and boxes dropped into a bin, and short chains on pins swung into
// each other above a static bar they strike. Islands share the static bodies they touch.
std::vector<float> RunMix(int steps)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), true);
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(40.0f, 1.0f), 0.0f);

    // The row.
    for (int i = 0; i < 12; ++i)
        AddBox(world.get(), b2Vec2(-30.0f + 0.9f * i, -1.0f), b2Vec2(0.1f, 1.0f), 1.0f);
    b2Body* ball = AddCircle(world.get(), b2Vec2(-32.0f, -1.7f), 0.4f, 4.0f);
    ball->SetLinearVelocity(b2Vec2(8.0f, 0.0f));

    // The bin.
    AddBox(world.get(), b2Vec2(-7.0f, -5.0f), b2Vec2(1.0f, 5.0f), 0.0f);
    AddBox(world.get(), b2Vec2(7.0f, -5.0f), b2Vec2(1.0f, 5.0f), 0.0f);
    for (int i = 0; i < 30; ++i)
    {
        const b2Vec2 p(-4.5f + 1.5f * (i % 7), -3.0f - 1.6f * (i / 7));
        if (i % 3 == 0)
        {
            b2PolyDef poly;
            poly.vertexCount = 3 + i % 5;
            for (int k = 0; k < poly.vertexCount; ++k)
            {
                const float a = 6.2831853f * k / poly.vertexCount + 0.1f * i;
                poly.vertices[k].Set(0.6f * std::cos(a), 0.45f * std::sin(a));
            }
            poly.density = 1.0f;
            poly.friction = 0.5f;
            AddBody(world.get(), &poly, p, 0.3f * i);
        }
        else if (i % 3 == 1)
            AddBox(world.get(), p, b2Vec2(0.4f, 0.3f), 1.0f, 0.2f * i);
        else
            AddCircle(world.get(), p, 0.45f, 1.0f);
    }

    // The chains and the bar below them.
    AddBox(world.get(), b2Vec2(22.0f, -3.0f), b2Vec2(4.0f, 0.25f), 0.0f);
    for (int c = 0; c < 4; ++c)
    {
        const float x = 19.0f + 2.0f * c;
        b2Body* previous = world->GetGroundBody();
        for (int i = 0; i < 5; ++i)
        {
            b2BoxDef link;
            link.extents.Set(0.1f, 0.5f);
            link.density = 1.0f;
            link.groupIndex = static_cast<int16_t>(-(c + 1));
            b2BodyDef bd;
            bd.position.Set(x, -9.5f + i);
            bd.linearVelocity.Set((c % 2 ? -1.0f : 1.5f) * (0.5f + i), 0.0f);
            bd.angularVelocity = c % 2 ? 1.0f : -1.5f;
            bd.shapes[0] = &link;
            b2Body* body = world->CreateBody(&bd);
            b2RevoluteJointDef jd;
            jd.body1 = previous;
            jd.body2 = body;
            jd.anchorPoint.Set(x, -10.0f + i);
            world->CreateJoint(&jd);
            previous = body;
        }
    }

    for (int i = 0; i < steps; ++i)
        world->Step(0.017f, 15);
    return State(world.get());
}

uint64_t Checksum(const std::vector<float>& values)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (float v : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        for (int i = 0; i < 4; ++i)
        {
            h ^= (bits >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

}  // namespace

TEST(Determinism, SameSceneTwiceIsBitIdentical)
{
    std::vector<float> a = RunScene(300);
    std::vector<float> b = RunScene(300);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(Determinism, RegressionChecksum)
{
    // Pinned: a change here alters every replay. Update it only on purpose.
    std::vector<float> state = RunScene(300);
    EXPECT_EQ(Checksum(state), 11821520622615013001ull);
}

TEST(Determinism, PileRegressionChecksum)
{
    // Pinned like the checksum above, on a scene whose large island the contact solver runs by
    // colour (overlapping sweeps, lanes, orders kept between steps): how it runs them must not
    // change a bit of the result.
    EXPECT_EQ(Checksum(RunPile(250)), 12855039632952574719ull);
}

TEST(Determinism, MixRegressionChecksum)
{
    // Pinned like the checksums above, on many small islands that share static bodies beside a
    // large one, with joints and contacts in one island and sleeping allowed: the order in which
    // the solver takes islands and constraints must not change a bit of the result.
    EXPECT_EQ(Checksum(RunMix(300)), 15807414831027044918ull);
}
