#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics_test_support.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace joint_revolute_test {

using namespace physics_test;

namespace {

const float k_dt = 0.017f;
const int k_iterations = 15;

b2RevoluteJoint* Pin(b2World* world, b2Body* b1, b2Body* b2, b2Vec2 anchor, bool breakable = false)
{
    b2RevoluteJointDef jd;
    jd.body1 = b1;
    jd.body2 = b2;
    jd.anchorPoint = anchor;
    jd.breakable = breakable;
    return static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
}


// A rope as the game makes one: segments of length 1 (boxes 1.4 x 0.4 overlapping their
// neighbours, density 0.5, never colliding with each other) joined by two breakable pins per
// link; pinned to the ground at its start, a round weight pinned at its end. direction is the
// rope's direction at rest.
struct Rope
{
    std::vector<b2Body*> segments;
    std::vector<b2RevoluteJoint*> links;  // breakable, two per link: segment i - 1, segment i
    b2Body* weight = nullptr;
};

Rope MakeRope(b2World* world, b2Vec2 direction, int segmentCount, float weightMass)
{
    Rope rope;
    b2Body* previous = world->GetGroundBody();
    for (int i = 0; i < segmentCount; ++i)
    {
        b2BoxDef box;
        box.extents.Set(0.7f, 0.2f);
        box.density = 0.5f;
        box.friction = 0.9f;
        box.groupIndex = -3;
        b2Body* segment = AddBody(world, &box, (i + 0.5f) * direction, std::atan2(direction.y, direction.x));
        const b2Vec2 anchor = static_cast<float>(i) * direction;
        if (i == 0)
            Pin(world, previous, segment, anchor);
        else
            for (int k = 0; k < 2; ++k)
                rope.links.push_back(Pin(world, previous, segment, anchor, true));
        rope.segments.push_back(segment);
        previous = segment;
    }
    const b2Vec2 end = static_cast<float>(segmentCount) * direction;
    rope.weight = AddCircle(world, end, 0.5f, weightMass / (b2_pi * 0.25f));
    Pin(world, previous, rope.weight, end);
    return rope;
}

}  // namespace

TEST(RevoluteJoint, BreakCheckCountsResetsAndBreaks)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(1.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* c = AddBox(world.get(), b2Vec2(-1.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2RevoluteJoint* joint = Pin(world.get(), a, b, b2Vec2(0.5f, 0.0f), true);
    b2RevoluteJoint* intact = Pin(world.get(), a, c, b2Vec2(-0.5f, 0.0f), false);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), e_revoluteJoint);

    // The check counts what the joint's own correction found: body 2 put gap beyond its pin,
    // then one correction (which closes the gap) and the check.
    auto check = [&](float gap) {
        a->m_position.Set(0.0f, 0.0f);
        b->m_position.Set(1.0f + gap, 0.0f);
        joint->SolvePositionConstraints();
        EXPECT_LT((joint->GetAnchor2() - joint->GetAnchor1()).Length(), 1e-4f);
        joint->UpdateBreaking();
    };

    // Anchors exactly 0.25 apart reset.
    struct Case
    {
        float gap;
        int count;
    } sequence[] = {{0.3f, 1}, {0.3f, 2}, {0.25f, 0}, {0.2501f, 1}, {0.0f, 0}};
    for (const Case& s : sequence)
    {
        check(s.gap);
        EXPECT_EQ(joint->GetBreakCount(), s.count) << "gap " << s.gap;
    }

    // Ten checks over the distance, then one within: reset, not broken.
    for (int i = 0; i < 10; ++i)
        check(0.5f);
    EXPECT_EQ(joint->GetBreakCount(), 10);
    check(0.0f);
    EXPECT_EQ(joint->GetBreakCount(), 0);
    EXPECT_FALSE(joint->IsBroken());

    // Eleven in a row: broken on the eleventh, both bodies marked, even body 1 that another
    // intact joint still holds.
    for (int i = 0; i < 10; ++i)
        check(0.5f);
    EXPECT_FALSE(joint->IsBroken());
    EXPECT_FALSE(a->IsJointBroken());
    check(0.5f);
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_TRUE(a->IsJointBroken());
    EXPECT_TRUE(b->IsJointBroken());
    EXPECT_FALSE(c->IsJointBroken());
    EXPECT_FALSE(intact->IsBroken());

    // Broken: no effect, position check succeeds, stays in the lists.
    b->m_position.Set(1.5f, 0.0f);
    EXPECT_TRUE(joint->SolvePositionConstraints());
    EXPECT_EQ(b->m_position.x, 1.5f);
    EXPECT_EQ(world->GetJointCount(), 2);

    // A joint that is not breakable never breaks.
    for (int i = 0; i < 50; ++i)
    {
        c->m_position.Set(-30.0f, 0.0f);
        intact->SolvePositionConstraints();
        intact->UpdateBreaking();
    }
    EXPECT_FALSE(intact->IsBroken());
    EXPECT_EQ(intact->GetBreakCount(), 0);
}

TEST(RevoluteJoint, BreaksOnTheEleventhFullStep)
{
    // A bar hangs on a breakable pin at its left end whose angle limit allows +-0.1; a second
    // pin at its right end holds it turned by 0.5. The two never agree, so every step runs all
    // position iterations, and the limit's correction turns the bar about its centre, moving
    // the breakable pin's anchors apart by about 3 x 8 degrees after each of its corrections.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* ground = world->GetGroundBody();
    b2Body* bar = AddBox(world.get(), b2Vec2(3.0f, 0.0f), b2Vec2(3.0f, 0.1f), 1.0f);
    b2RevoluteJointDef jd;
    jd.body1 = ground;
    jd.body2 = bar;
    jd.anchorPoint.Set(0.0f, 0.0f);
    jd.enableLimit = true;
    jd.lowerAngle = -0.1f;
    jd.upperAngle = 0.1f;
    jd.breakable = true;
    b2RevoluteJoint* rope = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
    const float turn = 0.5f;
    bar->SetCenterPosition(b2Vec2(3.0f * std::cos(turn), 3.0f * std::sin(turn)), turn);
    b2RevoluteJoint* pin =
        Pin(world.get(), ground, bar, b2Vec2(6.0f * std::cos(turn), 6.0f * std::sin(turn)), false);

    for (int step = 1; step <= 10; ++step)
    {
        world->Step(k_dt, k_iterations);
        ASSERT_EQ(world->GetPositionIterationCount(), k_iterations);
        ASSERT_EQ(rope->GetBreakCount(), step);
        ASSERT_FALSE(rope->IsBroken());
        ASSERT_FALSE(bar->IsJointBroken());
    }
    world->Step(k_dt, k_iterations);
    EXPECT_TRUE(rope->IsBroken());
    EXPECT_TRUE(bar->IsJointBroken());
    EXPECT_TRUE(ground->IsJointBroken());

    // The remaining pin alone holds the bar now; the broken one stays in the world.
    for (int i = 0; i < 30; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_LT((pin->GetAnchor2() - pin->GetAnchor1()).Length(), b2_linearSlop);
    EXPECT_EQ(world->GetJointCount(), 2);
}

TEST(RevoluteJoint, ConvergedStepLeavesTheBreakCountAlone)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2RevoluteJoint* joint = Pin(world.get(), world->GetGroundBody(), body, b2Vec2(0.0f, 0.0f), true);
    joint->m_breakCount = 5;
    world->Step(k_dt, k_iterations);
    EXPECT_LT(world->GetPositionIterationCount(), k_iterations);
    EXPECT_EQ(joint->GetBreakCount(), 5);
}

TEST(RevoluteJoint, PendulumKeepsItsAnchorWithinTheSlop)
{
    auto world = MakeWorld();
    b2Body* bob = AddBox(world.get(), b2Vec2(3.0f, 0.0f), b2Vec2(0.5f, 0.1f), 1.0f);
    b2RevoluteJoint* joint = Pin(world.get(), world->GetGroundBody(), bob, b2Vec2(0.0f, 0.0f));
    float worst = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        world->Step(k_dt, k_iterations);
        worst = std::max(worst, (joint->GetAnchor2() - joint->GetAnchor1()).Length());
    }
    EXPECT_LT(worst, b2_linearSlop);
    // It really swung: energy keeps it moving below the pivot.
    EXPECT_GT(bob->m_position.y, 0.0f);
}

TEST(RevoluteJoint, LimitsAndMotor)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* wheel = AddCircle(world.get(), b2Vec2(0.0f, 0.0f), 1.0f, 1.0f);
    b2RevoluteJointDef jd;
    jd.body1 = world->GetGroundBody();
    jd.body2 = wheel;
    jd.anchorPoint.Set(0.0f, 0.0f);
    jd.enableMotor = true;
    jd.motorSpeed = 2.0f;
    jd.motorTorque = 1000.0f;
    jd.enableLimit = true;
    jd.lowerAngle = -0.5f;
    jd.upperAngle = 0.5f;
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));

    world->Step(k_dt, k_iterations);
    EXPECT_NEAR(joint->GetJointSpeed(), 2.0f, 1e-3f);
    for (int i = 0; i < 60; ++i)
        world->Step(k_dt, k_iterations);
    // Driven into the upper limit and held there.
    EXPECT_EQ(joint->m_limitState, e_atUpperLimit);
    EXPECT_NEAR(joint->GetJointAngle(), 0.5f, b2_angularSlop + 1e-3f);
    EXPECT_GT(joint->GetMotorTorque(1.0f / k_dt), 0.0f);

    // Limits closer than 4 degrees hold the initial angle.
    auto world2 = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* w2 = AddCircle(world2.get(), b2Vec2(0.0f, 0.0f), 1.0f, 1.0f);
    w2->m_angularVelocity = 5.0f;
    jd.body1 = world2->GetGroundBody();
    jd.body2 = w2;
    jd.enableMotor = false;
    jd.lowerAngle = 0.0f;
    jd.upperAngle = 0.06f;
    b2RevoluteJoint* fixed = static_cast<b2RevoluteJoint*>(world2->CreateJoint(&jd));
    for (int i = 0; i < 10; ++i)
        world2->Step(k_dt, k_iterations);
    EXPECT_EQ(fixed->m_limitState, e_equalLimits);
    EXPECT_NEAR(fixed->GetJointAngle(), 0.0f, b2_angularSlop);
}

TEST(RevoluteJoint, RopesHoldLightWeightsAndBreakUnderHeavyOnesHangingOrSwinging)
{
    // Hanging straight down the rope is pulled straight: each pin's correction takes the whole
    // pull away, and only what it had to correct shows the strain. Released level the rope
    // swings down with the weight.
    const b2Vec2 down(0.0f, 1.0f), level(1.0f, 0.0f);
    struct Case
    {
        const char* name;
        b2Vec2 direction;
        float mass;
        bool breaks;
    } cases[] = {
        {"hanging, 1 kg", down, 1.0f, false},
        {"hanging, 10 kg", down, 10.0f, false},
        {"hanging, 1000 kg", down, 1000.0f, true},
        {"released level, 1 kg", level, 1.0f, false},
        {"released level, 100 kg", level, 100.0f, true},
        {"released level, 1000 kg", level, 1000.0f, true},
    };
    const int segments = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld(200.0f, b2Vec2(0.0f, 10.0f), false);
        Rope rope = MakeRope(world.get(), c.direction, segments, c.mass);

        // Until a link has lost both its pins.
        int cut = -1;
        int step = 0;
        for (; step < 300 && cut < 0; ++step)
        {
            world->Step(k_dt, k_iterations);
            for (size_t k = 0; k + 1 < rope.links.size(); k += 2)
                if (rope.links[k]->IsBroken() && rope.links[k + 1]->IsBroken())
                    cut = static_cast<int>(k / 2) + 1;  // the first segment below the cut
        }

        if (!c.breaks)
        {
            EXPECT_EQ(cut, -1);
            for (b2RevoluteJoint* j : rope.links)
            {
                EXPECT_FALSE(j->IsBroken());
                EXPECT_LT((j->GetAnchor2() - j->GetAnchor1()).Length(), 0.1f);
            }
            for (b2Body* b : rope.segments)
                EXPECT_FALSE(b->IsJointBroken());
            // Still hanging from the rope's full length, or less while it swings.
            EXPECT_LT(rope.weight->m_position.Length(), segments + 0.1f);
            continue;
        }

        ASSERT_GE(cut, 1) << "never broke";
        for (b2RevoluteJoint* j : rope.links)
        {
            if (!j->IsBroken())
                continue;
            EXPECT_TRUE(j->GetBody1()->IsJointBroken());
            EXPECT_TRUE(j->GetBody2()->IsJointBroken());
        }

        // What hung below the cut falls freely: its momentum grows by its weight times the time
        // step, whatever the pins inside it do.
        std::vector<b2Body*> below(rope.segments.begin() + cut, rope.segments.end());
        below.push_back(rope.weight);
        auto momentum = [&]() {
            b2Vec2 p(0.0f, 0.0f);
            float mass = 0.0f;
            for (b2Body* b : below)
            {
                p += b->GetMass() * b->m_linearVelocity;
                mass += b->GetMass();
            }
            return std::make_pair(p, mass);
        };
        for (int i = 0; i < 10; ++i)
        {
            auto before = momentum();
            world->Step(k_dt, k_iterations);
            auto after = momentum();
            const float expected = before.second * 10.0f * k_dt;
            EXPECT_NEAR(after.first.y - before.first.y, expected, 1e-3f * expected + 1e-3f);
            EXPECT_NEAR(after.first.x, before.first.x, 1e-3f * expected + 1e-3f);
        }
    }
}

TEST(RevoluteJoint, StraightPullBreaksWhenTheJointIsCorrectedFirst)
{
    // The breakable pin holds a light bar from the ground; a weight hangs from the bar's lower
    // end by a plain pin that is corrected after it. The breakable pin closes its gap each
    // pass and the pin below opens it again: a heavy weight must still break it.
    for (float mass : {1.0f, 1000.0f})
    {
        SCOPED_TRACE(mass);
        auto world = MakeWorld(200.0f, b2Vec2(0.0f, 10.0f), false);
        b2Body* weight = AddCircle(world.get(), b2Vec2(0.0f, 1.0f), 0.5f, mass / (b2_pi * 0.25f));
        b2Body* bar = AddBox(world.get(), b2Vec2(0.0f, 0.5f), b2Vec2(0.2f, 0.7f), 0.5f);
        b2RevoluteJoint* top = Pin(world.get(), world->GetGroundBody(), bar, b2Vec2(0.0f, 0.0f), true);
        Pin(world.get(), bar, weight, b2Vec2(0.0f, 1.0f));
        for (int i = 0; i < 100 && !top->IsBroken(); ++i)
            world->Step(k_dt, k_iterations);
        EXPECT_EQ(top->IsBroken(), mass > 1.0f);
        EXPECT_EQ(bar->IsJointBroken(), mass > 1.0f);
    }
}

}  // namespace joint_revolute_test
