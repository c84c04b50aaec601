#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_support.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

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

    // Body 2 shifted so the anchors lie exactly 0.25 apart: that resets.
    struct Case
    {
        float gap;
        int count;
    } sequence[] = {{0.3f, 1}, {0.3f, 2}, {0.25f, 0}, {0.2501f, 1}, {0.0f, 0}};
    for (const Case& s : sequence)
    {
        b->m_position.Set(1.0f + s.gap, 0.0f);
        joint->UpdateBreaking();
        EXPECT_EQ(joint->GetBreakCount(), s.count) << "gap " << s.gap;
    }

    // Ten checks over the distance, then one within: reset, not broken.
    b->m_position.Set(1.5f, 0.0f);
    for (int i = 0; i < 10; ++i)
        joint->UpdateBreaking();
    EXPECT_EQ(joint->GetBreakCount(), 10);
    b->m_position.Set(1.0f, 0.0f);
    joint->UpdateBreaking();
    EXPECT_EQ(joint->GetBreakCount(), 0);
    EXPECT_FALSE(joint->IsBroken());

    // Eleven in a row: broken on the eleventh, both bodies marked, even body 1 that another
    // intact joint still holds.
    b->m_position.Set(1.5f, 0.0f);
    for (int i = 0; i < 10; ++i)
        joint->UpdateBreaking();
    EXPECT_FALSE(joint->IsBroken());
    EXPECT_FALSE(a->IsJointBroken());
    joint->UpdateBreaking();
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_TRUE(a->IsJointBroken());
    EXPECT_TRUE(b->IsJointBroken());
    EXPECT_FALSE(c->IsJointBroken());
    EXPECT_FALSE(intact->IsBroken());

    // Broken: no effect, position check succeeds, stays in the lists.
    EXPECT_TRUE(joint->SolvePositionConstraints());
    EXPECT_EQ(b->m_position.x, 1.5f);
    EXPECT_EQ(world->GetJointCount(), 2);

    // A joint that is not breakable never breaks.
    c->m_position.Set(-30.0f, 0.0f);
    for (int i = 0; i < 50; ++i)
        intact->UpdateBreaking();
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
