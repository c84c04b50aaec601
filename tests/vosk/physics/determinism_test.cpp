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

namespace {

// Destroys every other body it is told of; the others stay frozen.
class AlternatingListener : public b2WorldListener
{
public:
    void NotifyJointDestroyed(b2Joint*) override {}
    b2BoundaryResponse NotifyBoundaryViolated(b2Body*) override
    {
        return (++calls % 2) ? b2_destroyBody : b2_freezeBody;
    }
    int calls = 0;
};

// Islands that change within steps: boxes and circles poured onto a tilted shelf and into a
// bin (contacts start and end, piles fall asleep), a ball rolling into sleeping boxes, bodies
// thrown out of a small world box
// (frozen, or destroyed by the listener when there is one), one of them pinned to a link that
// stays pinned to the ground, a joint made midway, and now and then the first body poured
// woken (the others of its pile, made after it, come before it in the body list: a resting
// pile's island then starts elsewhere in the position pass), pushed into its neighbours. The state after every step, in
// order.
std::vector<float> RunChangingIslands(bool keepIslands, bool sleep, bool listen, uint32_t* keptPasses)
{
    auto world = MakeWorld(20.0f, b2Vec2(0.0f, 10.0f), sleep);
    world->m_keepIslands = keepIslands;
    AlternatingListener listener;
    if (listen)
        world->SetListener(&listener);

    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(12.0f, 1.0f), 0.0f);
    AddBox(world.get(), b2Vec2(-6.0f, -6.0f), b2Vec2(4.0f, 0.2f), 0.0f, 0.3f);
    AddBox(world.get(), b2Vec2(8.0f, -2.0f), b2Vec2(0.3f, 2.0f), 0.0f);
    b2Body* firstPoured = nullptr;
    for (int i = 0; i < 24; ++i)
    {
        const b2Vec2 p(-8.0f + 0.9f * (i % 6), -9.0f - 1.1f * (i / 6));
        b2Body* body = (i % 2) ? AddBox(world.get(), p, b2Vec2(0.35f, 0.3f), 1.0f, 0.2f * i)
                               : AddCircle(world.get(), p, 0.35f, 1.0f);
        if (!firstPoured)
            firstPoured = body;
    }

    // A ball rolling into boxes made asleep after it (so before it in the body list): the
    // velocity pass starts their island at the ball and wakes them, the position pass at them.
    b2Body* roller = AddCircle(world.get(), b2Vec2(3.0f, -0.5f), 0.5f, 2.0f);
    roller->SetLinearVelocity(b2Vec2(6.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
    {
        b2BoxDef box;
        box.extents.Set(0.35f, 0.35f);
        box.density = 1.0f;
        b2BodyDef bd;
        bd.position.Set(5.5f + 0.75f * i, -0.35f);
        bd.isSleeping = true;
        bd.shapes[0] = &box;
        world->CreateBody(&bd);
    }

    b2Body* links[2] = {nullptr, nullptr};
    for (int i = 0; i < 4; ++i)
    {
        b2Body* thrown = AddBox(world.get(), b2Vec2(2.0f + 1.5f * i, -3.0f), b2Vec2(0.3f, 0.3f), 1.0f);
        thrown->SetLinearVelocity(b2Vec2(25.0f + 10.0f * i, -30.0f));
        if (i < 2)
        {
            // A link pinned to the ground and to the thrown box: it hangs on to the box once
            // the box has frozen.
            links[i] = AddBox(world.get(), b2Vec2(2.0f + 1.5f * i, -4.0f), b2Vec2(0.1f, 0.5f), 1.0f);
            b2RevoluteJointDef ground;
            ground.body1 = world->GetGroundBody();
            ground.body2 = links[i];
            ground.anchorPoint.Set(2.0f + 1.5f * i, -4.5f);
            world->CreateJoint(&ground);
            b2RevoluteJointDef pin;
            pin.body1 = links[i];
            pin.body2 = thrown;
            pin.anchorPoint.Set(2.0f + 1.5f * i, -3.5f);
            world->CreateJoint(&pin);
        }
    }

    std::vector<float> states;
    for (int step = 0; step < 240; ++step)
    {
        if (step == 120)
        {
            b2RevoluteJointDef jd;
            jd.body1 = links[0];
            jd.body2 = links[1];
            jd.anchorPoint = 0.5f * (links[0]->m_position + links[1]->m_position);
            world->CreateJoint(&jd);
        }
        if (step % 40 == 39)
        {
            firstPoured->WakeUp();
            firstPoured->SetLinearVelocity(b2Vec2(2.0f, -1.0f));
        }
        world->Step(0.017f, 15);
        const std::vector<float> state = State(world.get());
        states.insert(states.end(), state.begin(), state.end());
    }
    *keptPasses = world->m_keptIslandPasses;
    return states;
}

}  // namespace

TEST(Determinism, KeptIslandsGiveTheResultsOfIslandsBuiltAgain)
{
    // The position pass takes the velocity pass's islands only while nothing between the
    // passes changed them: with and without, every step ends in the same state, bit for bit.
    for (const bool sleep : {false, true})
        for (const bool listen : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "sleep " << sleep << ", listener " << listen);
            uint32_t kept = 0;
            uint32_t rebuilt = 0;
            const std::vector<float> withKept = RunChangingIslands(true, sleep, listen, &kept);
            const std::vector<float> without = RunChangingIslands(false, sleep, listen, &rebuilt);
            ASSERT_EQ(withKept.size(), without.size());
            EXPECT_EQ(std::memcmp(withKept.data(), without.data(), withKept.size() * sizeof(float)), 0);
            // Both ways were taken: islands kept in some steps, built again in others.
            EXPECT_GT(kept, 20u);
            EXPECT_LT(kept, 230u);
            EXPECT_EQ(rebuilt, 0u);
        }
}

namespace {

// A stack of boxes made bottom first (so the top comes first in the body list) that falls
// asleep; then the bottom box alone is woken and turned a little, into the ground and the box on
// it. The velocity pass
// starts the stack's island at the bottom box and wakes the others on its way; the position
// pass, finding them awake, starts it at the top. The state after every step since the push.
std::vector<float> RunWokenStack(bool keepIslands, bool* slept)
{
    auto world = MakeWorld(50.0f, b2Vec2(0.0f, 10.0f), true);
    world->m_keepIslands = keepIslands;
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(10.0f, 1.0f), 0.0f);
    b2Body* bottom = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        b2Body* box = AddBox(world.get(), b2Vec2(0.05f * i, -0.5f - 1.0f * i), b2Vec2(0.5f, 0.5f), 1.0f);
        if (!bottom)
            bottom = box;
    }
    *slept = false;
    for (int step = 0; step < 600 && !*slept; ++step)
    {
        world->Step(0.017f, 15);
        *slept = true;
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            *slept = *slept && (b->IsStatic() || b->IsSleeping());
    }

    bottom->WakeUp();
    bottom->SetCenterPosition(bottom->m_position, bottom->m_rotation + 0.1f);
    std::vector<float> states;
    for (int step = 0; step < 30; ++step)
    {
        world->Step(0.017f, 15);
        const std::vector<float> state = State(world.get());
        states.insert(states.end(), state.begin(), state.end());
    }
    return states;
}

}  // namespace

TEST(Determinism, KeptIslandsAreNotTakenWhereTheVelocityPassWokeBodies)
{
    bool slept = false;
    bool sleptAgain = false;
    const std::vector<float> withKept = RunWokenStack(true, &slept);
    const std::vector<float> without = RunWokenStack(false, &sleptAgain);
    ASSERT_TRUE(slept);
    ASSERT_TRUE(sleptAgain);
    ASSERT_EQ(withKept.size(), without.size());
    EXPECT_EQ(std::memcmp(withKept.data(), without.data(), withKept.size() * sizeof(float)), 0);
}
