#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "physics_test_support.h"
#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace world_step_test {

using namespace physics_test;

namespace {

const float k_dt = 0.017f;
const int k_iterations = 15;

// Ground: a static box whose top face is y = 0 (y points down).
b2Body* AddGround(b2World* world, float halfWidth = 20.0f)
{
    return AddBox(world, b2Vec2(0.0f, 1.0f), b2Vec2(halfWidth, 1.0f), 0.0f);
}

class RecordingListener : public b2WorldListener
{
public:
    void NotifyJointDestroyed(b2Joint* joint) override { destroyedJoints.push_back(joint); }
    b2BoundaryResponse NotifyBoundaryViolated(b2Body* body) override
    {
        violated.push_back(body);
        if (wake)
            wake->WakeUp();
        return response;
    }

    std::vector<b2Joint*> destroyedJoints;
    std::vector<b2Body*> violated;
    b2BoundaryResponse response = b2_freezeBody;
    b2Body* wake = nullptr;  // woken at every report
};

}  // namespace

TEST(WorldStep, BoxComesToRestWithinTheSlopAndSleeps)
{
    auto world = MakeWorld();
    AddGround(world.get());
    b2Body* box = AddBox(world.get(), b2Vec2(0.0f, -2.0f), b2Vec2(0.5f, 0.5f), 1.0f);

    int steps = 0;
    while (!box->IsSleeping() && steps < 500)
    {
        world->Step(k_dt, k_iterations);
        ++steps;
    }
    ASSERT_TRUE(box->IsSleeping()) << "never slept";
    // Bottom face at y = position + 0.5; the ground's top is 0: penetration within the slop.
    float penetration = box->m_position.y + 0.5f;
    EXPECT_GT(penetration, 0.0f);
    EXPECT_LE(penetration, b2_linearSlop + 1e-4f);
    EXPECT_NEAR(box->m_rotation, 0.0f, 1e-4f);
    EXPECT_EQ(box->m_toi, 1.0f);  // touching at the start of a motion: no pull-back

    // Resting from the start, it sleeps after about 0.5 s of steps.
    auto world2 = MakeWorld();
    AddGround(world2.get());
    b2Body* resting = AddBox(world2.get(), b2Vec2(0.0f, -0.5f + b2_linearSlop), b2Vec2(0.5f, 0.5f), 1.0f);
    int restSteps = 0;
    while (!resting->IsSleeping() && restSteps < 200)
    {
        world2->Step(k_dt, k_iterations);
        ++restSteps;
    }
    EXPECT_GE(restSteps, 29);
    EXPECT_LE(restSteps, 40);
    // The ground it rests on sleeps with it; nothing moves any more.
    float y = resting->m_position.y;
    for (int i = 0; i < 20; ++i)
        world2->Step(k_dt, k_iterations);
    EXPECT_EQ(resting->m_position.y, y);
}

TEST(WorldStep, OffsetTowerStandsTenSeconds)
{
    // Twenty boxes 1.5 m wide, each set up to 2 cm aside of the one below: a sweep must pass
    // support along the whole stack, box after box, or the tower sways until it falls. Over
    // 10 s the top box moves less than half a metre sideways and turns less than 0.1 rad,
    // sleeping allowed or not.
    struct Case
    {
        uint32_t seed;
        bool sleep;
    } cases[] = {{3, false}, {4, false}, {7, false}, {3, true}, {7, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << (c.sleep ? ", sleeping" : ""));
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), c.sleep);
        AddGround(world.get());
        uint32_t random = c.seed;
        b2Body* top = nullptr;
        for (int i = 0; i < 20; ++i)
        {
            random = random * 1664525u + 1013904223u;
            const float offset = -0.02f + 0.04f * static_cast<float>(random >> 8) / 16777216.0f;
            top = AddBox(world.get(), b2Vec2(offset, -0.5f - 1.0f * i), b2Vec2(0.75f, 0.5f), 1.0f);
        }
        const float x0 = top->m_position.x;
        float aside = 0.0f, turn = 0.0f;
        for (int step = 0; step * k_dt < 10.0f; ++step)
        {
            world->Step(k_dt, k_iterations);
            aside = std::max(aside, std::fabs(top->m_position.x - x0));
            turn = std::max(turn, std::fabs(top->m_rotation));
        }
        EXPECT_LT(aside, 0.5f);
        EXPECT_LT(turn, 0.1f);
        EXPECT_NEAR(top->m_position.y, -19.5f, 0.2f);
    }
}

TEST(WorldStep, FastBodyDoesNotTunnelThroughAStaticFloor)
{
    struct Case
    {
        const char* name;
        bool circle;
        float speed;
    } cases[] = {{"box", false, 400.0f}, {"circle", true, 400.0f}, {"slow box", false, 40.0f}};
    for (const Case& c : cases)
    {
        auto world = MakeWorld();
        AddBox(world.get(), b2Vec2(0.0f, 0.1f), b2Vec2(20.0f, 0.1f), 0.0f);  // thin floor, top at 0
        b2Body* b = c.circle ? AddCircle(world.get(), b2Vec2(0.0f, -2.0f), 0.25f, 1.0f)
                             : AddBox(world.get(), b2Vec2(0.0f, -2.0f), b2Vec2(0.25f, 0.25f), 1.0f);
        b->m_linearVelocity.Set(0.0f, c.speed);
        for (int i = 0; i < 60; ++i)
        {
            world->Step(k_dt, k_iterations);
            ASSERT_LT(b->m_position.y, 0.0f) << c.name << " passed the floor at step " << i;
        }
        EXPECT_GT(b->m_position.y, -0.25f - 0.05f) << c.name << " should rest on the floor";
    }
}

TEST(WorldStep, TwoMovingBodiesAreNotSwept)
{
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* plate = AddBox(world.get(), b2Vec2(0.0f, 0.1f), b2Vec2(5.0f, 0.1f), 1.0f);
    b2Body* bullet = AddBox(world.get(), b2Vec2(0.0f, -1.0f), b2Vec2(0.25f, 0.25f), 1.0f);
    bullet->m_linearVelocity.Set(0.0f, 150.0f);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(bullet->m_toi, 1.0f);
    EXPECT_EQ(plate->m_toi, 1.0f);
    EXPECT_GT(bullet->m_position.y, 1.0f);  // straight through
}

TEST(WorldStep, ZeroTimeStepOnlyDampsAndClearsForces)
{
    auto world = MakeWorld();
    AddGround(world.get());
    b2BoxDef box;
    box.density = 1.0f;
    b2BodyDef bd;
    bd.shapes[0] = &box;
    bd.position.Set(0.0f, -5.0f);
    bd.linearDamping = 0.5f;
    bd.linearVelocity.Set(2.0f, 0.0f);
    b2Body* b = world->CreateBody(&bd);
    b->ApplyForce(b2Vec2(100.0f, 0.0f), b->m_position);

    world->Step(0.0f, k_iterations);
    EXPECT_EQ(b->m_position.y, -5.0f);
    EXPECT_EQ(b->m_position.x, 0.0f);
    EXPECT_EQ(b->m_linearVelocity.x, 1.0f);
    EXPECT_EQ(b->m_force.x, 0.0f);
    EXPECT_EQ(world->GetPositionIterationCount(), 0);
}

TEST(WorldStep, PairOverflowStopsSteppingUntilANewWorld)
{
    auto world = MakeWorld();
    b2Body* b = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f), 1.0f);
    b2SetPairOverflow(true);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(b->m_position.y, 0.0f);
    EXPECT_EQ(b->m_linearVelocity.y, 0.0f);

    auto other = MakeWorld();
    EXPECT_FALSE(b2GetPairOverflow());
    world->Step(k_dt, k_iterations);
    EXPECT_GT(b->m_position.y, 0.0f);
}

TEST(WorldStep, FullPairTableRaisesTheFlagThroughTheWorld)
{
    // 100 overlapping boxes make 4950 pairs: more than the table holds.
    auto world = MakeWorld();
    for (int i = 0; i < 100; ++i)
        AddBox(world.get(), b2Vec2(0.01f * i, 0.0f), b2Vec2(1.0f, 1.0f), 1.0f);
    EXPECT_TRUE(b2GetPairOverflow());
    float y = world->GetBodyList()->m_position.y;
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetBodyList()->m_position.y, y);
    EXPECT_EQ(world->m_broadPhase->m_pairManager.GetPairCount(), b2_maxPairs);
    auto fresh = MakeWorld();
    EXPECT_FALSE(b2GetPairOverflow());
}

TEST(WorldStep, The513thShapeFreezesItsBodyAndRaisesOverload)
{
    auto world = MakeWorld(1000.0f);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < b2_maxProxies - 1; ++i)  // the ground body has no shape
        bodies.push_back(AddCircle(world.get(), b2Vec2(-900.0f + 3.0f * (i % 500), 3.0f * (i / 500)), 0.5f, 1.0f));
    b2Body* extra = AddCircle(world.get(), b2Vec2(0.0f, 50.0f), 0.5f, 1.0f);
    EXPECT_FALSE(bodies.back()->IsFrozen());
    EXPECT_FALSE(b2GetPairOverflow());
    b2Body* last = AddCircle(world.get(), b2Vec2(0.0f, 60.0f), 0.5f, 1.0f);
    EXPECT_FALSE(extra->IsFrozen());
    EXPECT_TRUE(last->IsFrozen());
    EXPECT_EQ(last->GetShapeList()->m_proxyId, b2_nullProxy);
    EXPECT_TRUE(b2GetPairOverflow());
    world->Step(k_dt, k_iterations);  // nothing happens, nothing breaks
    b2SetPairOverflow(false);
}

TEST(WorldStep, RestitutionOnlyAboveTheVelocityThreshold)
{
    for (float speed : {0.5f, 8.0f})
    {
        auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
        AddGround(world.get());
        b2CircleDef ball;
        ball.radius = 0.5f;
        ball.density = 1.0f;
        ball.restitution = 1.0f;
        b2Body* b = AddBody(world.get(), &ball, b2Vec2(0.0f, -0.5f - 0.05f));
        b->m_linearVelocity.Set(0.0f, speed);
        for (int i = 0; i < 20; ++i)
            world->Step(k_dt, k_iterations);
        if (speed > b2_velocityThreshold)
            EXPECT_LT(b->m_linearVelocity.y, -0.9f * speed) << speed;
        else
            EXPECT_GT(b->m_linearVelocity.y, -0.1f) << speed;
    }
}

TEST(WorldStep, DeferredDestructionNotifiesTheListener)
{
    auto world = MakeWorld();
    RecordingListener listener;
    world->SetListener(&listener);
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(3.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2JointDef jd;
    jd.type = e_removeCollisionJoint;
    jd.body1 = a;
    jd.body2 = b;
    b2Joint* joint = world->CreateJoint(&jd);
    ASSERT_NE(joint, nullptr);
    int bodies = world->GetBodyCount();

    world->DestroyBody(a);
    world->DestroyBody(a);  // twice is once
    world->DestroyBody(nullptr);
    EXPECT_EQ(world->GetBodyCount(), bodies - 1);
    // Still in the joint's edge lists until the next step.
    EXPECT_EQ(b->GetJointList()->other, a);
    EXPECT_TRUE(listener.destroyedJoints.empty());
    for (b2Body* it = world->GetBodyList(); it; it = it->GetNext())
        EXPECT_NE(it, a);

    world->Step(k_dt, k_iterations);
    ASSERT_EQ(listener.destroyedJoints.size(), 1u);
    EXPECT_EQ(listener.destroyedJoints[0], joint);
    EXPECT_EQ(b->GetJointList(), nullptr);
    EXPECT_EQ(world->GetJointCount(), 0);
}

TEST(WorldStep, FrozenBodiesAreReportedEveryStepOrDestroyed)
{
    auto world = MakeWorld(10.0f, b2Vec2(0.0f, 0.0f));
    RecordingListener listener;
    world->SetListener(&listener);
    b2Body* b = AddBox(world.get(), b2Vec2(9.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b->m_linearVelocity.Set(100.0f, 0.0f);
    // The first motion's swept box still reaches into the world; the second leaves it.
    world->Step(k_dt, k_iterations);
    EXPECT_FALSE(b->IsFrozen());
    world->Step(k_dt, k_iterations);
    ASSERT_TRUE(b->IsFrozen());
    size_t reports = listener.violated.size();
    EXPECT_EQ(reports, 1u);
    world->Step(k_dt, k_iterations);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(listener.violated.size(), reports + 2);
    EXPECT_EQ(b->m_linearVelocity.x, 0.0f);

    listener.response = b2_destroyBody;
    int bodies = world->GetBodyCount();
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetBodyCount(), bodies - 1);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(listener.violated.size(), reports + 3);
}

TEST(WorldStep, BodyWokenByTheListenerGetsThatStepsPositionPass)
{
    // The velocity pass finds no island (one body frozen, the other asleep); the listener,
    // told of the frozen body between the two passes, wakes the other: the position pass
    // still takes it, so its resting time counts this step.
    auto world = MakeWorld(10.0f, b2Vec2(0.0f, 0.0f));
    RecordingListener listener;
    world->SetListener(&listener);
    b2Body* f = AddBox(world.get(), b2Vec2(9.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* sleeper = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    f->m_linearVelocity.Set(100.0f, 0.0f);
    world->Step(k_dt, k_iterations);
    world->Step(k_dt, k_iterations);
    ASSERT_TRUE(f->IsFrozen());

    sleeper->m_flags |= b2Body::e_sleepFlag;
    listener.wake = sleeper;
    world->Step(k_dt, k_iterations);
    EXPECT_FALSE(sleeper->IsSleeping());
    EXPECT_EQ(sleeper->m_sleepTime, k_dt);
}

TEST(WorldStep, FrozenBodyOnJointsIsDestroyedSafely)
{
    // A body leaves the world while joined to a body that is joined to the ground: the
    // position pass still reaches it through its joint after the listener destroyed it.
    auto world = MakeWorld(10.0f, b2Vec2(0.0f, 0.0f));
    RecordingListener listener;
    listener.response = b2_destroyBody;
    world->SetListener(&listener);
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* f = AddBox(world.get(), b2Vec2(9.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2JointDef jd;
    jd.type = e_removeCollisionJoint;
    jd.body1 = world->GetGroundBody();
    jd.body2 = a;
    world->CreateJoint(&jd);
    jd.body1 = a;
    jd.body2 = f;
    world->CreateJoint(&jd);
    f->m_linearVelocity.Set(200.0f, 0.0f);

    world->Step(k_dt, k_iterations);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(listener.violated.size(), 1u);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(listener.violated.size(), 1u);
    EXPECT_EQ(listener.destroyedJoints.size(), 1u);
    EXPECT_EQ(world->GetJointCount(), 1);
}

TEST(WorldStep, AJointOnOneBodyAloneRunsOnceAmongItsIslandsJoints)
{
    // A motor pinning a body to itself: its speed never changes, so each run of the joint adds
    // the same impulse. Joined to its island once, a step's sweeps add it once each; never
    // joined, or joined twice, they would add it no times or twice as often.
    auto world = MakeWorld(10.0f);
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2RevoluteJointDef pin;
    pin.body1 = world->GetGroundBody();
    pin.body2 = a;
    pin.anchorPoint.Set(0.0f, -0.5f);
    world->CreateJoint(&pin);
    b2RevoluteJointDef self;
    self.body1 = a;
    self.body2 = a;
    self.anchorPoint.Set(0.25f, 0.25f);
    self.enableMotor = true;
    self.motorSpeed = 1.0f;
    self.motorTorque = 1e6f;
    b2RevoluteJoint* motor = static_cast<b2RevoluteJoint*>(world->CreateJoint(&self));
    pin.body1 = a;
    pin.body2 = b;
    pin.anchorPoint.Set(0.0f, 0.5f);
    world->CreateJoint(&pin);

    world->Step(k_dt, k_iterations);
    const float each = motor->m_motorMass * self.motorSpeed;
    ASSERT_GT(each, 0.0f);
    EXPECT_NEAR(motor->m_motorImpulse, k_iterations * each, 1e-4f * k_iterations * each);
}

TEST(WorldStep, FlaggedContactDoesNotOutliveItsBody)
{
    // Two boxes touch, then part: their contact is flagged and would only go at the next
    // step. Destroying one of them and flushing at once must take the contact with it.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(0.99f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    world->Step(k_dt, k_iterations);
    ASSERT_EQ(world->GetContactCount(), 1);
    b->SetCenterPosition(b2Vec2(5.0f, 0.0f), 0.0f);
    ASSERT_TRUE(world->GetContactList()->m_flags & b2Contact::e_destroyFlag);

    world->DestroyBody(b);
    world->CleanBodyList();
    EXPECT_EQ(world->GetContactCount(), 0);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(a->GetContactList(), nullptr);
}

TEST(WorldStep, DestroyingABodyTakesOnlyItsFlaggedContacts)
{
    // a touches b and c; moving a away flags both contacts. Destroying b takes its contact at
    // once; the other stays flagged, in the list, until the next step destroys it.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 0.0f));
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(0.99f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* c = AddBox(world.get(), b2Vec2(-0.99f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    world->Step(k_dt, k_iterations);
    ASSERT_EQ(world->GetContactCount(), 2);
    a->SetCenterPosition(b2Vec2(0.0f, 10.0f), 0.0f);
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext())
        ASSERT_TRUE(contact->m_flags & b2Contact::e_destroyFlag);

    world->DestroyBody(b);
    world->CleanBodyList();
    ASSERT_EQ(world->GetContactCount(), 1);
    b2Contact* left = world->GetContactList();
    EXPECT_TRUE(left->m_flags & b2Contact::e_destroyFlag);
    EXPECT_TRUE(left->GetBody1() == c || left->GetBody2() == c);
    EXPECT_TRUE(left->GetBody1() == a || left->GetBody2() == a);

    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_EQ(a->GetContactList(), nullptr);
    EXPECT_EQ(c->GetContactList(), nullptr);
}

TEST(WorldStep, QueryFindsShapesByBox)
{
    auto world = MakeWorld();
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    AddBox(world.get(), b2Vec2(10.0f, 0.0f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Shape* shapes[4];
    ASSERT_EQ(world->Query(Box(-1, -1, 1, 1), shapes, 4), 1);
    EXPECT_EQ(shapes[0], a->GetShapeList());
    EXPECT_EQ(world->Query(Box(-20, -1, 20, 1), shapes, 1), 1);
    EXPECT_EQ(world->Query(Box(-20, -1, 20, 1), shapes, 0), 0);
    EXPECT_EQ(world->m_stackAllocator.GetEntryCount(), 0);
}

}  // namespace world_step_test
