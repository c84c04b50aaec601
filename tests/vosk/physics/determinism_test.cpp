#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "physics_test_support.h"

using namespace physics_test;

namespace {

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
    EXPECT_EQ(Checksum(state), 18430269436680435239ull);
}
