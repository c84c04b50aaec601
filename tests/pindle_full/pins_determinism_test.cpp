// Replays re-simulate a level bit for bit, so a scene with force objects, wall pins and rockets
// must come out the same in another process, where every object lies at another heap address.
// The child process shifts its heap and hands out the force objects in the opposite address
// order, so anything ordered by address (rather than by the level's lists) shows as a
// different checksum.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/cphysicsrelativeforce.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cwallpin.h"

namespace {

using physicstest::MakeBox;
using pindle::CForceObject;
using pindle::CPhysicsTask;
using pindle::CWallPin;
typedef vosk::math::CVector2<float> Vec2f;

struct SOutcome
{
    uint64_t checksum = 0;
    uint64_t firstForceObject = 0;  // its address, to show the processes differ
    float rocketTurn = 0;           // how far the two-force rocket turned
    float loneRocketTravel = 0;     // how far the one-pin rocket moved along its push
    size_t forces = 0;
    size_t joints = 0;
};

class CHash
{
public:
    void Add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(uint32_t bits)
    {
        for (int i = 0; i < 4; ++i) {
            value ^= (bits >> (8 * i)) & 0xFFu;
            value *= 1099511628211ull;  // FNV-1a
        }
    }
    uint64_t value = 1469598103934665603ull;
};

int BodyIndex(b2World* world, const b2Body* body)
{
    int i = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext(), ++i)
        if (b == body)
            return i;
    return -1;
}

// An arena with three rockets, a pendulum, a body held still by two pins, three bodies on one
// pin and the ball; 600 updates as the game makes them. With `reversed` the force objects of
// the level's list lie at falling addresses, otherwise at rising ones.
SOutcome RunScene(bool reversed)
{
    SOutcome outcome;
    CPhysicsTask task;
    b2World* world = task.GetWorld();
    // Thick walls: the rockets come fast.
    MakeBox(world, b2Vec2(0, 12), b2Vec2(30, 3), 0.0f);
    MakeBox(world, b2Vec2(0, -22), b2Vec2(30, 3), 0.0f);
    MakeBox(world, b2Vec2(-28, -5), b2Vec2(3, 16), 0.0f);
    MakeBox(world, b2Vec2(28, -5), b2Vec2(3, 16), 0.0f);

    auto wallPin = [&](float x, float y) {
        auto* pin = new CWallPin;
        pin->SetPosition(Vec2f(x, y));
        task.AddWallPin(pin);
    };
    // The two-force rocket: both its pins in a forward push (a turning force), its back pin also
    // in an upward one. The lone rocket: one pin in a push to the left.
    b2Body* rocket = MakeBox(world, b2Vec2(-10, 0), b2Vec2(1.5f, 0.5f), 4.0f);
    wallPin(-11, 0);
    wallPin(-9.8f, 0);
    b2Body* lone = MakeBox(world, b2Vec2(10, 5), b2Vec2(1, 0.5f));
    wallPin(10.5f, 5);
    // A pendulum, a plank held still by two single pins, three bodies on one pin.
    MakeBox(world, b2Vec2(2, -10), b2Vec2(3, 0.25f));
    wallPin(0, -10);
    MakeBox(world, b2Vec2(-15, 6), b2Vec2(3, 0.25f));
    wallPin(-17, 6);
    wallPin(-13, 6);
    MakeBox(world, b2Vec2(15.5f, -5), b2Vec2(1, 0.25f));
    MakeBox(world, b2Vec2(14.5f, -5), b2Vec2(1, 0.25f));
    MakeBox(world, b2Vec2(15, -4.5f), b2Vec2(0.25f, 1));
    wallPin(15, -5);
    task.AddBall(b2Vec2(1, -14));

    std::vector<std::unique_ptr<CForceObject>> made;
    for (int i = 0; i < 3; ++i)
        made.emplace_back(new CForceObject);
    std::sort(made.begin(), made.end(), [reversed](const std::unique_ptr<CForceObject>& a,
                                                   const std::unique_ptr<CForceObject>& b) {
        return reversed ? a.get() > b.get() : a.get() < b.get();
    });
    const Vec2f places[3][2] = {{Vec2f(-11.2f, 0), Vec2f(1.6f, 0)},
                                {Vec2f(-11, 0.4f), Vec2f(0, -3.5f)},
                                {Vec2f(11, 5), Vec2f(-0.6f, 0)}};
    for (int i = 0; i < 3; ++i) {
        made[size_t(i)]->SetPosition(places[i][0]);
        made[size_t(i)]->SetDirectionVector(places[i][1]);
        task.GetForceObjects().push_back(made[size_t(i)].release());
    }
    outcome.firstForceObject = reinterpret_cast<uintptr_t>(task.GetForceObjects()[0]);

    task.AttachPinsAndForces();
    outcome.forces = task.GetConstantForces().size();
    outcome.joints = size_t(world->GetJointCount());
    const b2Vec2 loneStart = lone->GetCenterPosition();

    CHash hash;
    for (pindle::IPhysicsConstantForce* force : task.GetConstantForces()) {
        auto* relative = dynamic_cast<pindle::CPhysicsRelativeForce*>(force);
        if (!relative)
            continue;
        hash.Add(uint32_t(BodyIndex(world, relative->GetBody())));
        hash.Add(relative->GetForce().x);
        hash.Add(relative->GetForce().y);
        hash.Add(relative->GetLocalPoint().x);
        hash.Add(relative->GetLocalPoint().y);
        hash.Add(uint32_t(relative->IsRelative()));
    }
    for (int step = 0; step < 600; ++step) {
        task.Update(0.016f);
        if (step == 59) {
            outcome.rocketTurn = rocket->GetRotation();
            outcome.loneRocketTravel = loneStart.x - lone->GetCenterPosition().x;
        }
    }
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        for (float v : {b->GetCenterPosition().x, b->GetCenterPosition().y, b->GetRotation(), b->GetLinearVelocity().x,
                        b->GetLinearVelocity().y, b->GetAngularVelocity()})
            hash.Add(v);
    }
    for (const CWallPin* pin : task.GetWallPins()) {
        hash.Add(pin->position.x);
        hash.Add(pin->position.y);
    }
    outcome.checksum = hash.value;
    return outcome;
}

// Runs the reversed scene in a child process whose heap was shifted first.
bool RunInChild(SOutcome* outcome)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // Blocks of many sizes kept alive move every later allocation elsewhere.
        std::vector<std::unique_ptr<char[]>> padding;
        for (size_t size = 16; size <= 2048; size += 16)
            for (int i = 0; i < 7; ++i)
                padding.emplace_back(new char[size]);
        const SOutcome result = RunScene(true);
        pindle::CCamera::Delete();
        const bool written = ::write(fds[1], &result, sizeof result) == ssize_t(sizeof result);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    const bool read = child > 0 && ::read(fds[0], outcome, sizeof *outcome) == ssize_t(sizeof *outcome);
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PinsDeterminismTest, AForceAndPinSceneGivesOneChecksumInTwoProcesses)
{
    const SOutcome here = RunScene(false);
    pindle::CCamera::Delete();

    // The scene does what it is meant to: three rockets' forces, joints at the other pins.
    EXPECT_EQ(here.forces, 3u);
    EXPECT_EQ(here.joints, 3u) << "the pendulum's joint and the two of the pin with three bodies";
    EXPECT_GT(std::fabs(here.rocketTurn), 0.1f) << "pushed at its back pin";
    EXPECT_GT(here.loneRocketTravel, 0.5f);

    SOutcome there;
    ASSERT_TRUE(RunInChild(&there));
    EXPECT_NE(there.firstForceObject, here.firstForceObject) << "other heap addresses";
    EXPECT_EQ(there.forces, here.forces);
    EXPECT_EQ(there.checksum, here.checksum);
}

}  // namespace
