// Relative (rocket) forces: when the push acts, how it turns with the body, the wake-up of a
// sleeping body, the torque, and the every-11th debug line.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics_test_support.h"
#include "pindle_full/cphysicsrelativeforce.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using pindle::CPhysicsRelativeForce;

// Checks how a force object pushes a body by calling Apply directly and reading the body's force
// and torque accumulators. The world is never stepped, so nothing clears those sums between calls
// and a test that applies twice zeroes them itself. The fixture builds one box at (1, 2) in a
// world without gravity. The tests then vary the box's velocity, rotation and sleep state, and
// finally count the lines that repeated calls leave in a recorded log.
class RelativeForceTest : public ::testing::Test
{
protected:
    RelativeForceTest()
    {
        b2AABB bounds;
        bounds.minVertex.Set(-50, -50);
        bounds.maxVertex.Set(50, 50);
        world.reset(new b2World(bounds, b2Vec2(0, 0), true));
        body = physicstest::MakeBox(world.get(), b2Vec2(1, 2), b2Vec2(0.5f, 0.5f));
    }

    std::unique_ptr<b2World> world;
    // Owned by the world and freed with it, so the tests never delete it.
    b2Body* body;
};

TEST_F(RelativeForceTest, PushesUnlessTheBodyAlreadyMovesFastAlongIt)
{
    struct SCase
    {
        const char* name;
        b2Vec2 velocity;
        b2Vec2 force;
        bool acts;
    };
    // Speed alone does not stop the push: at (0, 10.5) the body is faster than the force's length
    // of 10, but moves across it, so the force still acts.
    const SCase cases[] = {
        {"at rest", b2Vec2(0, 0), b2Vec2(10, 0), true},
        {"faster along the force", b2Vec2(20, 0), b2Vec2(10, 0), false},
        {"against the force (braking)", b2Vec2(-20, 0), b2Vec2(10, 0), true},
        {"slower than the force's length", b2Vec2(0, 5), b2Vec2(10, 0), true},
        {"just above the force's length, across it", b2Vec2(0, 10.5f), b2Vec2(10, 0), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        body->SetLinearVelocity(c.velocity);
        // Without this reset the force of the previous case would still be in the sum and be added
        // to this one.
        body->m_force.Set(0, 0);
        body->m_torque = 0;
        CPhysicsRelativeForce force(body, c.force, 3.0f, b2Vec2(0, 0), false);
        force.Apply(0.017f);
        EXPECT_EQ(body->m_force.x, c.acts ? c.force.x : 0.0f);
        EXPECT_EQ(body->m_force.y, c.acts ? c.force.y : 0.0f);
        EXPECT_EQ(body->m_torque, c.acts ? 3.0f : 0.0f) << "the torque only while the force acts";
    }
}

TEST_F(RelativeForceTest, ARelativeForceTurnsWithTheBodyAndActsAtItsPoint)
{
    // A quarter turn maps (x, y) to (-y, x), so the force (0, -10) becomes (10, 0) in the world.
    body->SetCenterPosition(b2Vec2(1, 2), 0.5f * b2_pi);

    CPhysicsRelativeForce relative(body, b2Vec2(0, -10), 0.0f, b2Vec2(1, 0), true);
    relative.Apply(0.017f);
    EXPECT_NEAR(body->m_force.x, 10.0f, 1e-5f);
    EXPECT_NEAR(body->m_force.y, 0.0f, 1e-5f);
    // The point (1, 0) of the body lies at (1, 3) in the world, 1 below the centre: pushing
    // along +x there turns the body the negative way.
    EXPECT_NEAR(body->m_torque, -10.0f, 1e-4f);

    body->m_force.Set(0, 0);
    body->m_torque = 0;
    // The body is still turned, but a force that is not relative keeps its world direction.
    CPhysicsRelativeForce fixed(body, b2Vec2(0, -10), 0.0f, b2Vec2(0, 0), false);
    fixed.Apply(0.017f);
    EXPECT_EQ(body->m_force.x, 0.0f);
    EXPECT_EQ(body->m_force.y, -10.0f);
}

TEST_F(RelativeForceTest, ASleepingBodyIsWokenAndPushedInTheSameCall)
{
    // The sleep state is set by hand; Apply has to clear both the flag and the collected sleep
    // time before its push counts.
    body->m_flags |= b2Body::e_sleepFlag;
    body->m_sleepTime = 3.0f;
    CPhysicsRelativeForce force(body, b2Vec2(4, 0), 2.0f, b2Vec2(0, 0), false);
    EXPECT_TRUE(force.IsOnBody(body));
    EXPECT_FALSE(force.IsOnBody(nullptr));
    force.Apply(0.017f);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_EQ(body->m_sleepTime, 0.0f);
    EXPECT_EQ(body->m_force.x, 4.0f);
    EXPECT_EQ(body->m_torque, 2.0f);

    CPhysicsRelativeForce none(nullptr, b2Vec2(4, 0), 2.0f, b2Vec2(0, 0), false);
    none.Apply(0.017f);  // nothing to push
}

TEST_F(RelativeForceTest, EveryEleventhApplicationLogsTheSpeedWhenRunningDebugWasOnAtStart)
{
    // The options file must be in the private working folder before the options are created, since
    // it turns the debug flag on.
    testsupport::CTempHome home;
    testsupport::CTempHome::MakeFolder("data");
    testsupport::CTempHome::MakeFolder("data/dev");
    testsupport::CTempHome::WriteFile("data/dev/default_debugoptions.xml",
                                      "<DebugOptions><runningDebug>1</runningDebug></DebugOptions>");
    pindle::CGlobalOptions::Create();
    logtest::CRecordedLog log;
    // The speed is 5, from 3 and 4, which is the number searched for in the log.
    body->SetLinearVelocity(b2Vec2(3, 4));
    CPhysicsRelativeForce force(body, b2Vec2(10, 0), 0.0f, b2Vec2(0, 0), false);
    auto rocketLines = [&log] {
        int n = 0;
        for (const auto& line : log.listener.lines)
            n += line.first.find("Rocket_force: 5") != std::string::npos;
        return n;
    };
    // The count is process-wide: within 11 applications one line comes, within 22 exactly two.
    for (int i = 0; i < 11; ++i)
        force.Apply(0.017f);
    EXPECT_EQ(rocketLines(), 1);
    for (int i = 0; i < 11; ++i)
        force.Apply(0.017f);
    EXPECT_EQ(rocketLines(), 2);

    // The force object already exists here, and the next 11 calls still add a third line.
    pindle::CGlobalOptions::GetSingleton()->debug->runningDebug = false;  // later changes do not count
    for (int i = 0; i < 11; ++i)
        force.Apply(0.017f);
    EXPECT_EQ(rocketLines(), 3);
    pindle::CGlobalOptions::Destroy();

    for (int i = 0; i < 22; ++i)
        force.Apply(0.017f);
    EXPECT_EQ(rocketLines(), 3) << "no options: no lines";
}

}  // namespace
