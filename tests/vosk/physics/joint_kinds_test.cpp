/*
 * Builds small worlds with prismatic, pulley, distance, mouse and gear joints and checks the
 * constraint each kind must keep. Most tests fill a definition, create the joint through Make,
 * assert the constraint after each of many steps and then read the final state. The distance and
 * mouse tests also move or change a body by hand and call the joint's solver methods directly,
 * preparing before solving. Positive y points down, so a sinking body gains y. The last test ties
 * five joints to one body and destroys that body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_support.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2gearjoint.h"
#include "vosk/physics/dynamics/joints/b2mousejoint.h"
#include "vosk/physics/dynamics/joints/b2prismaticjoint.h"
#include "vosk/physics/dynamics/joints/b2pulleyjoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace joint_kinds_test {

using namespace physics_test;

namespace {

const float k_dt = 0.017f;
const int k_iterations = 15;

// J is named by the caller and Def is deduced. The cast is unchecked, so J must be the class that
// matches the definition. A null from CreateJoint stays null, which the ASSERT_NE checks in the
// tests rely on.
template <class J, class Def>
J* Make(b2World* world, const Def& def)
{
    return static_cast<J*>(world->CreateJoint(&def));
}

}  // namespace

TEST(PrismaticJoint, SlidesAlongItsAxisWithinItsLimits)
{
    // Gravity pulls the box down a slanted axis; it may slide 2 to either side.
    auto world = MakeWorld();
    b2Body* box = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f, 0.3f);
    b2PrismaticJointDef jd;
    jd.body1 = world->GetGroundBody();
    jd.body2 = box;
    jd.anchorPoint.Set(0.0f, 0.0f);
    jd.axis.Set(1.0f, 1.0f);
    // With an axis of length 1, b2Cross(jd.axis, d) below is directly the anchors' distance from
    // the axis line.
    jd.axis.Normalize();
    jd.enableLimit = true;
    jd.lowerTranslation = -2.0f;
    jd.upperTranslation = 2.0f;
    b2PrismaticJoint* joint = Make<b2PrismaticJoint>(world.get(), jd);
    ASSERT_NE(joint, nullptr);

    for (int i = 0; i < 300; ++i)
    {
        world->Step(k_dt, k_iterations);
        b2Vec2 d = joint->GetAnchor2() - joint->GetAnchor1();
        ASSERT_LT(std::fabs(b2Cross(jd.axis, d)), b2_linearSlop) << "left the axis at step " << i;
        ASSERT_NEAR(box->m_rotation, 0.3f, b2_angularSlop) << "turned at step " << i;
        // Reaching the limit at speed overshoots for a step before the limit takes hold.
        ASSERT_LE(joint->GetJointTranslation(), 2.05f) << "step " << i;
    }
    EXPECT_EQ(joint->m_limitState, e_atUpperLimit);
    EXPECT_NEAR(joint->GetJointTranslation(), 2.0f, 2.0f * b2_linearSlop);

    // The motor drives it back at its speed.
    joint->m_enableMotor = true;
    joint->SetMotorSpeed(-1.0f);
    joint->SetMotorForce(1000.0f);
    box->WakeUp();  // it fell asleep against the limit
    // Ten steps at speed 1 cover 0.17, from about 2.0 back to 1.83, which clears the 1.9 asked for
    // below.
    for (int i = 0; i < 10; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_NEAR(joint->GetJointSpeed(), -1.0f, 1e-2f);
    EXPECT_LT(joint->GetJointTranslation(), 2.0f - 0.1f);
}

TEST(PrismaticJoint, CloseLimitsFixTheTranslation)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* box = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    box->m_linearVelocity.Set(3.0f, 0.0f);
    b2PrismaticJointDef jd;
    jd.body1 = world->GetGroundBody();
    jd.body2 = box;
    jd.enableLimit = true;
    // The range is only 0.005 wide, so the joint reports e_equalLimits and holds the translation
    // instead of letting the box slide between two stops. Left free, a speed of 3 would carry the
    // box about 1.02 in 20 steps, or 0.34 seconds.
    jd.lowerTranslation = 0.0f;
    jd.upperTranslation = 0.005f;
    b2PrismaticJoint* joint = Make<b2PrismaticJoint>(world.get(), jd);
    for (int i = 0; i < 20; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_EQ(joint->m_limitState, e_equalLimits);
    EXPECT_NEAR(joint->GetJointTranslation(), 0.0f, b2_linearSlop);
}

TEST(PulleyJoint, HoldsItsRopeLengthAndMaximum)
{
    auto world = MakeWorld();
    b2Body* left = AddBox(world.get(), b2Vec2(-3.0f, 0.0f), b2Vec2(0.5f, 0.5f), 2.0f);
    b2Body* right = AddBox(world.get(), b2Vec2(3.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2PulleyJointDef jd;
    jd.body1 = left;
    jd.body2 = right;
    jd.groundPoint1.Set(-3.0f, -5.0f);
    jd.groundPoint2.Set(3.0f, -5.0f);
    jd.anchorPoint1.Set(-3.0f, -0.5f);
    jd.anchorPoint2.Set(3.0f, -0.5f);
    // The kept sum is length1 + ratio * length2, here 4.5 + 2 * 4.5 = 13.5. When length1 reaches
    // 6, the other side is (13.5 - 6) / 2 = 3.75 long, so the right box rises by 0.75 while the
    // left one sinks by 1.5.
    jd.ratio = 2.0f;
    jd.maxLength1 = 6.0f;
    b2PulleyJoint* joint = Make<b2PulleyJoint>(world.get(), jd);
    ASSERT_NE(joint, nullptr);
    const float constant = joint->GetLength1() + 2.0f * joint->GetLength2();
    EXPECT_NEAR(constant, 4.5f + 2.0f * 4.5f, 1e-5f);

    // The heavier left box sinks and lifts the right one until its side reaches 6.
    for (int i = 0; i < 400; ++i)
    {
        world->Step(k_dt, k_iterations);
        ASSERT_LE(joint->GetLength1(), 6.0f + 2.0f * b2_linearSlop) << "step " << i;
        ASSERT_NEAR(joint->GetLength1() + 2.0f * joint->GetLength2(), constant, 3.0f * b2_linearSlop)
            << "step " << i;
    }
    EXPECT_NEAR(joint->GetLength1(), 6.0f, 2.0f * b2_linearSlop);
    EXPECT_EQ(joint->m_limitState1, e_atUpperLimit);
    EXPECT_GE(joint->m_limitImpulse1, 0.0f);
    EXPECT_LT(right->m_position.y, -0.5f);  // lifted

    // A side shorter than half the minimum length counts as that long.
    jd.anchorPoint1.Set(-3.0f, -4.8f);
    left->SetCenterPosition(b2Vec2(-3.0f, -4.3f), 0.0f);
    b2PulleyJoint* shortSide = Make<b2PulleyJoint>(world.get(), jd);
    // Taking side 2 out of the constant leaves the length counted for side 1: 0.5, although the
    // anchor is only 0.2 from its ground point. The right box has moved by now, so its length is
    // read from the joint.
    EXPECT_NEAR(shortSide->m_constant - 2.0f * shortSide->GetLength2(), 0.5f, 1e-4f);
}

TEST(DistanceJoint, KeepsItsLengthAndCorrectsAtMostTheLimit)
{
    auto world = MakeWorld();
    b2Body* bob = AddCircle(world.get(), b2Vec2(4.0f, 0.0f), 0.25f, 1.0f);
    b2DistanceJointDef jd;
    jd.body1 = world->GetGroundBody();
    jd.body2 = bob;
    jd.anchorPoint1.Set(0.0f, 0.0f);
    jd.anchorPoint2.Set(4.0f, 0.0f);
    b2DistanceJoint* joint = Make<b2DistanceJoint>(world.get(), jd);
    for (int i = 0; i < 500; ++i)
    {
        world->Step(k_dt, k_iterations);
        ASSERT_NEAR((joint->GetAnchor2() - joint->GetAnchor1()).Length(), 4.0f, b2_linearSlop) << "step " << i;
    }

    // One position iteration pulls a stretched joint back by at most 0.2.
    bob->SetCenterPosition(b2Vec2(5.0f, 0.0f), 0.0f);
    joint->PrepareVelocitySolver();
    EXPECT_FALSE(joint->SolvePositionConstraints());
    EXPECT_NEAR(bob->m_position.x, 4.8f, 1e-5f);

    // Coinciding anchors: no direction, no effect on velocities.
    b2Body* other = AddCircle(world.get(), b2Vec2(20.0f, 0.0f), 0.25f, 1.0f);
    jd.anchorPoint1.Set(20.0f, 0.0f);
    jd.anchorPoint2.Set(20.0f, 0.0f);
    jd.body2 = other;
    b2DistanceJoint* point = Make<b2DistanceJoint>(world.get(), jd);
    other->m_linearVelocity.Set(1.0f, 2.0f);
    point->PrepareVelocitySolver();
    // No world step runs here, so the step is filled by hand: its length, the inverse of that and
    // the iteration count.
    b2TimeStep step = {k_dt, 1.0f / k_dt, k_iterations};
    point->SolveVelocityConstraints(&step);
    EXPECT_EQ(point->m_u.x, 0.0f);
    EXPECT_EQ(other->m_linearVelocity.x, 1.0f);
    EXPECT_EQ(other->m_linearVelocity.y, 2.0f);
}

TEST(MouseJoint, PullsTowardsTheTargetWithinItsForce)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* box = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2MouseJointDef jd;
    jd.body1 = world->GetGroundBody();
    jd.body2 = box;
    // The target at creation picks the point of the box that is held, here the middle of its right
    // side. Later targets only change where that point is pulled.
    jd.target.Set(0.5f, 0.0f);
    jd.maxForce = 30.0f;
    jd.timeStep = k_dt;
    b2MouseJoint* joint = Make<b2MouseJoint>(world.get(), jd);
    ASSERT_NE(joint, nullptr);

    // The flag is set by hand so that the check below can show SetTarget waking the body.
    box->m_flags |= b2Body::e_sleepFlag;
    joint->SetTarget(b2Vec2(10.5f, 0.0f));
    EXPECT_FALSE(box->IsSleeping());
    for (int i = 0; i < 300; ++i)
    {
        world->Step(k_dt, k_iterations);
        // A force of 30 over a step of 0.017 allows an impulse of 0.51. The last factor leaves
        // room for float rounding.
        ASSERT_LE(joint->m_impulse.Length(), k_dt * 30.0f * 1.0001f) << "step " << i;
    }
    // The capped force keeps it swinging about the target.
    EXPECT_NEAR(joint->GetAnchor2().x, 10.5f, 3.0f);

    // With force to spare the spring settles on the target.
    joint->m_maxForce = 1000.0f;
    for (int i = 0; i < 120; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_NEAR(joint->GetAnchor2().x, 10.5f, 0.01f);
    EXPECT_NEAR(joint->GetAnchor2().y, 0.0f, 0.01f);

    // Every preparation removes 2 percent of the body's spin.
    box->m_angularVelocity = 1.0f;
    joint->PrepareVelocitySolver();
    EXPECT_NEAR(box->m_angularVelocity, 0.98f, 0.02f);  // warm start may add a little
    EXPECT_TRUE(joint->SolvePositionConstraints());
}

TEST(GearJoint, KeepsItsRelationAndNeverBlocksConvergence)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* ground = world->GetGroundBody();
    // The rims of the circles are 1.5 apart and the slider is well away from both, so motion can
    // pass only through the gears, not by contact.
    b2Body* wheel1 = AddCircle(world.get(), b2Vec2(0.0f, 0.0f), 1.0f, 1.0f);
    b2Body* wheel2 = AddCircle(world.get(), b2Vec2(3.0f, 0.0f), 0.5f, 1.0f);
    b2Body* slider = AddBox(world.get(), b2Vec2(0.0f, 5.0f), b2Vec2(0.5f, 0.5f), 1.0f);

    b2RevoluteJointDef rd;
    rd.body1 = ground;
    rd.body2 = wheel1;
    rd.anchorPoint = wheel1->m_position;
    rd.enableMotor = true;
    rd.motorSpeed = 1.5f;
    rd.motorTorque = 500.0f;
    b2RevoluteJoint* r1 = Make<b2RevoluteJoint>(world.get(), rd);
    rd.body2 = wheel2;
    rd.anchorPoint = wheel2->m_position;
    rd.enableMotor = false;
    b2RevoluteJoint* r2 = Make<b2RevoluteJoint>(world.get(), rd);
    b2PrismaticJointDef pd;
    pd.body1 = ground;
    pd.body2 = slider;
    pd.anchorPoint = slider->m_position;
    pd.axis.Set(1.0f, 0.0f);
    b2PrismaticJoint* p = Make<b2PrismaticJoint>(world.get(), pd);

    b2GearJointDef gd;
    gd.joint1 = r1;
    gd.joint2 = r2;
    // Joint 1's coordinate plus ratio times joint 2's stays constant, so wheel1 turning at 1.5
    // drives wheel2 at -0.75.
    gd.ratio = 2.0f;
    b2GearJoint* gear12 = Make<b2GearJoint>(world.get(), gd);
    ASSERT_NE(gear12, nullptr);
    // The ground is body 1 of both joints. The gear takes the moving body 2 of each instead.
    EXPECT_EQ(gear12->GetBody1(), wheel1);
    EXPECT_EQ(gear12->GetBody2(), wheel2);
    gd.joint1 = r1;
    gd.joint2 = p;
    // With -1 the slide equals the angle: a turn of 1 radian moves the slider by 1.
    gd.ratio = -1.0f;
    b2GearJoint* rack = Make<b2GearJoint>(world.get(), gd);
    ASSERT_NE(rack, nullptr);

    for (int i = 0; i < 120; ++i)
    {
        world->Step(k_dt, k_iterations);
        ASSERT_NEAR(r1->GetJointAngle() + 2.0f * r2->GetJointAngle(), 0.0f, 2e-3f) << "step " << i;
        ASSERT_NEAR(r1->GetJointAngle() - p->GetJointTranslation(), 0.0f, 2e-3f) << "step " << i;
    }
    EXPECT_GT(r1->GetJointAngle(), 1.0f);
    EXPECT_TRUE(gear12->SolvePositionConstraints());

    // Only revolute and prismatic joints can be geared.
    b2DistanceJointDef dd;
    dd.body1 = ground;
    dd.body2 = slider;
    b2Joint* distance = world->CreateJoint(&dd);
    // Joint 1 is still the valid r1, so the second joint alone causes the refusal, first by its
    // kind and then by being null.
    gd.joint2 = distance;
    EXPECT_EQ(world->CreateJoint(&gd), nullptr);
    gd.joint2 = nullptr;
    EXPECT_EQ(world->CreateJoint(&gd), nullptr);
}

TEST(Joints, EveryKindIsDestroyedCleanly)
{
    auto world = MakeWorld();
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(2.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2RevoluteJointDef rd;
    rd.body1 = a;
    rd.body2 = b;
    b2PrismaticJointDef pd;
    pd.body1 = a;
    pd.body2 = b;
    b2DistanceJointDef dd;
    dd.body1 = a;
    dd.body2 = b;
    b2PulleyJointDef ud;
    ud.body1 = a;
    ud.body2 = b;
    b2MouseJointDef md;
    md.body1 = world->GetGroundBody();
    md.body2 = b;
    md.maxForce = 10.0f;
    const b2JointDef* defs[] = {&rd, &pd, &dd, &ud, &md};
    for (const b2JointDef* def : defs)
        ASSERT_NE(world->CreateJoint(def), nullptr);
    EXPECT_EQ(world->GetJointCount(), 5);
    for (int i = 0; i < 5; ++i)
        world->Step(k_dt, k_iterations);
    // b takes part in all five joints, four with a and the mouse joint with the ground, so
    // destroying it must take them all along. The counts are read after one more step, which has
    // to run with the joints gone.
    world->DestroyBody(b);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(a->GetJointList(), nullptr);
}

}  // namespace joint_kinds_test
