// The physics task's pins and forces: wall pins turned into joints, static bodies and rocket
// forces after a load (forces in the order of the force objects), wall pins following their
// joints and letting go of joints that leave with a body, the joint removals of scripts, the
// placement of user and game pins, and the constant forces the task owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pins_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/cphysicsrelativeforce.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cwallpin.h"
#include "scene_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

using physicstest::MakeBox;
using physicstest::MakeCircle;
using pindle::CForceObject;
using pindle::CNoCollisionTable;
using pindle::CPhysicsRelativeForce;
using pindle::CPhysicsTask;
using pindle::CUserPin;
using pindle::CWallPin;
using pinstest::NoCollisionCounter;
// The tests state expected points in this float vector, while the physics bodies answer in b2Vec2,
// so each comparison needs one side converted first.
typedef vosk::math::CVector2<float> Vec2f;

// Turns a physics vector into a Vec2f, so that a body's answer and an expected point can stand in
// one EXPECT_EQ.
Vec2f V(const b2Vec2& v) { return Vec2f(v.x, v.y); }

// A force that records its applications and counts the forces alive.
class CTracedForce : public pindle::IPhysicsConstantForce
{
public:
    // A force made without a body keeps a null pointer, so IsOnBody answers false for every real
    // body and removal by body passes it over. The count goes up here and down in the destructor,
    // which makes a missed or missing delete visible to the tests.
    CTracedForce(int id, b2Body* body = nullptr) : id(id), body(body) { ++Alive(); }
    ~CTracedForce() override { --Alive(); }
    // Writes the id into the shared list instead of pushing anything, so the order of calls across
    // several forces can be read back. The time step plays no part.
    void Apply(float) override { Applied().push_back(id); }
    bool IsOnBody(b2Body* other) const override { return body == other; }

    // Returned by reference so that SetUp can set it back to zero. The static lives as long as the
    // test program, not as long as one test.
    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
    // One list shared by all traced forces. It grows until a test or SetUp clears it, so a check
    // that counts entries must know what was recorded before.
    static std::vector<int>& Applied()
    {
        static std::vector<int> applied;
        return applied;
    }

    int id;
    b2Body* body;
};

// Gives each test its own task and, at the end, destroys that task before checking that no traced
// force and no entry of the collision table outlived it. The helpers hand their objects to the
// task as raw pointers and the tests do not delete them.
class PhysicsTaskPinsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter and the list are statics and would otherwise carry the values of the test
        // before into this one.
        CTracedForce::Alive() = 0;
        CTracedForce::Applied().clear();
        task.reset(new CPhysicsTask);
    }
    void TearDown() override
    {
        // The task must go first: the two checks below are about what its destruction leaves
        // behind.
        task.reset();
        EXPECT_EQ(CTracedForce::Alive(), 0) << "the task deletes every force it holds";
        EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);
        // The camera is a singleton reached through GetSingleton, so it is dropped here rather
        // than handed on to the next test.
        pindle::CCamera::Delete();
    }

    b2World* World() { return task->GetWorld(); }
    CPhysicsTask::CPhysicsTaskImpl* Impl() { return task->GetImpl(); }
    // With the default density the box is dynamic and falls. The tests pass 0 for a body that has
    // to stay in place, such as a wall.
    b2Body* Box(const b2Vec2& at, const b2Vec2& half, float density = 1.0f) { return MakeBox(World(), at, half, density); }

    // Makes a wall pin and puts it at its place before the task gets it. Nothing is attached yet:
    // joints come with AttachPinsAndForces, so the bodies may be made before or after the pin as
    // long as both exist by then.
    CWallPin* WallPin(const Vec2f& at)
    {
        auto* pin = new CWallPin;
        pin->SetPosition(at);
        task->AddWallPin(pin);
        return pin;
    }
    // Appends straight to the task's own list, so the order of calls to this helper is the order
    // in which the rocket forces are later made. The position is the start point and the direction
    // carries the strength in its length.
    CForceObject* Force(const Vec2f& at, const Vec2f& direction)
    {
        auto* force = new CForceObject;
        force->SetPosition(at);
        force->SetDirectionVector(direction);
        task->GetForceObjects().push_back(force);
        return force;
    }
    // Gives the constant force at an index as a relative force, or null when the entry has another
    // type. An index past the end throws from at(), which fails the test instead of reading beyond
    // the list.
    CPhysicsRelativeForce* Relative(size_t i)
    {
        return dynamic_cast<CPhysicsRelativeForce*>(task->GetConstantForces().at(i));
    }
    // Accepts the two bodies in either order, for the checks where it does not matter which of
    // them the task made body 1.
    static bool Joins(b2Joint* joint, b2Body* a, b2Body* b)
    {
        return (joint->GetBody1() == a && joint->GetBody2() == b) || (joint->GetBody1() == b && joint->GetBody2() == a);
    }

    std::unique_ptr<CPhysicsTask> task;
};

TEST_F(PhysicsTaskPinsTest, ABodyAloneAtTwoWallPinsStandsStillWithoutJoints)
{
    // The plank reaches from x = -3 to 3, so the pins at -2 and 2 both lie on it and no other body
    // is there.
    b2Body* plank = Box(b2Vec2(0, 0), b2Vec2(3, 0.25f));
    CWallPin* left = WallPin(Vec2f(-2, 0));
    CWallPin* right = WallPin(Vec2f(2, 0));
    // Two fixed points leave a single body no way to move or turn, so the pass makes it static and
    // needs no joint for either pin.
    task->AttachPinsAndForces();
    EXPECT_TRUE(plank->IsStatic());
    EXPECT_EQ(World()->GetJointCount(), 0);
    EXPECT_TRUE(left->attachments.empty());
    EXPECT_TRUE(right->attachments.empty());
    // Neither shows a single-axis picture, so with the default options neither shows one.
    EXPECT_TRUE(left->sprite.IsNull());
    EXPECT_TRUE(right->sprite.IsNull());
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());
    // Thirty updates are about half a second. A body still free would have fallen by more than one
    // unit under the gravity of 10, so an unchanged centre shows that it really is static.
    for (int i = 0; i < 30; ++i)
        task->Update(0.016f);
    EXPECT_EQ(V(plank->GetCenterPosition()), Vec2f(0, 0));
}

TEST_F(PhysicsTaskPinsTest, ABodyAloneAtOneWallPinTurnsOnAJointToTheGroundOrToTheStaticBodyThere)
{
    // The plank covers x = -1 to 3 and its centre lies one unit right of the pin at the origin.
    // That offset gives its weight a lever to turn it.
    b2Body* plank = Box(b2Vec2(1, 0), b2Vec2(2, 0.25f));
    CWallPin* pin = WallPin(Vec2f(0, 0));
    // Density 0 makes the wall static. The hinge at (10, 0.5) lies inside the wall, which covers y
    // = -1 to 1, and inside the door, which covers y = 0 to 4, so the door can hang on the wall
    // instead of on the ground.
    b2Body* wall = Box(b2Vec2(10, 0), b2Vec2(1, 1), 0.0f);
    b2Body* door = Box(b2Vec2(10, 2), b2Vec2(0.25f, 2));
    CWallPin* hinge = WallPin(Vec2f(10, 0.5f));
    task->AttachPinsAndForces();

    ASSERT_EQ(pin->attachments.size(), 1u);
    b2Joint* joint = pin->attachments[0];
    EXPECT_EQ(joint->GetType(), e_revoluteJoint);
    // The joint carries its wall pin as user data, which ties a joint of the world back to the pin
    // it belongs to.
    EXPECT_EQ(joint->GetUserData(), pin);
    EXPECT_EQ(joint->GetBody1(), plank);
    // No static body lies under this pin, so the ground body of the world takes the other end of
    // the joint.
    EXPECT_EQ(joint->GetBody2(), World()->GetGroundBody());
    EXPECT_FALSE(joint->GetCollideConnected());
    // The cast is valid because the type was checked above. A joint made from a wall pin must not
    // break under load.
    EXPECT_FALSE(static_cast<b2RevoluteJoint*>(joint)->m_breakable);
    ASSERT_EQ(hinge->attachments.size(), 1u);
    EXPECT_TRUE(Joins(hinge->attachments[0], door, wall));

    // With the default options the pins show the single-axis picture under a cross, and a
    // user pin that the player may not remove sits on each.
    EXPECT_TRUE(pin->singleAxis);
    EXPECT_EQ(pin->sprite->GetFileName(), "data/gfx/cross_pin_01.xml");
    // One user pin for each of the two wall pins, in the order in which the wall pins were added,
    // so index 0 belongs to the plank.
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 2u);
    const CUserPin* user = task->GetUserPins()->GetPins()[0];
    EXPECT_EQ(user->GetFirstBody(), plank);
    EXPECT_EQ(user->GetPosition(), Vec2f(0, 0));
    EXPECT_FALSE(user->IsRemoveable());
    EXPECT_EQ(user->GetSprite()->GetFileName(), "data/gfx/game_pin_04.xml");

    for (int i = 0; i < 60; ++i)
        task->Update(0.016f);
    // Gravity points towards positive y, so the long right end moves down and the angle grows in
    // the positive direction.
    EXPECT_GT(plank->GetRotation(), 0.2f) << "the free end falls";
    EXPECT_LT(plank->GetWorldPoint(plank->GetLocalPoint(b2Vec2(0, 0))).Length(), 0.05f);
}

TEST_F(PhysicsTaskPinsTest, ThreeBodiesAtOneWallPinHangOnTheFirstAndMissEachOther)
{
    // All three boxes cover the origin: the first from x = -0.5 to 1.5, the second from -1.5 to
    // 0.5, and the third is upright and covers y = -0.5 to 1.5.
    std::vector<b2Body*> bodies = {Box(b2Vec2(0.5f, 0), b2Vec2(1, 0.25f)), Box(b2Vec2(-0.5f, 0), b2Vec2(1, 0.25f)),
                                   Box(b2Vec2(0, 0.5f), b2Vec2(0.25f, 1))};
    CWallPin* pin = WallPin(Vec2f(0, 0));
    task->AttachPinsAndForces();

    // Three bodies need two joints: one body serves as the common end, and each of the others gets
    // a joint to it.
    ASSERT_EQ(pin->attachments.size(), 2u);
    b2Joint* toSecond = pin->attachments[0];
    b2Joint* toThird = pin->attachments[1];
    b2Body* first = toSecond->GetBody1();
    b2Body* second = toSecond->GetBody2();
    b2Body* third = toThird->GetBody2();
    EXPECT_EQ(toThird->GetBody1(), first);
    // Which body becomes the common one is left open here. Sorting both lists by address compares
    // them as sets, and a body found twice or left out would still show.
    std::vector<b2Body*> found = {first, second, third};
    std::sort(found.begin(), found.end());
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(found, bodies);
    EXPECT_EQ(toThird->GetUserData(), pin);
    // The second and third body share no joint, so nothing but the entry in the collision table
    // keeps them from pushing each other apart at the pin. The first and second are joined
    // directly and need no entry.
    EXPECT_EQ(NoCollisionCounter(second, third), 1);
    EXPECT_EQ(NoCollisionCounter(first, second), 0);
    EXPECT_TRUE(pin->sprite.IsNull()) << "not a single-axis pin";
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());

    // The group hangs on no static body, so it falls and may swing. The contact check comes after
    // each step because a touch in the middle of the fall could be gone by the end.
    for (int i = 0; i < 60; ++i) {
        task->Update(0.016f);
        ASSERT_FALSE(pinstest::Touching(World(), second, third));
    }

    // The pass again: the old joints go, new ones come.
    task->AttachPinsAndForces();
    // If the second pass kept the old joints, the pin would hold four attachments and the world
    // four joints.
    EXPECT_EQ(pin->attachments.size(), 2u);
    EXPECT_EQ(World()->GetJointCount(), 2);
}

TEST_F(PhysicsTaskPinsTest, TwoPinsOfOneForceObjectOnABodyGiveOneTurningForce)
{
    // The rocket covers x = -2 to 2, so both pins lie on it, and the force object starts at -3 and
    // points 6 to the right, past both of them.
    b2Body* rocket = Box(b2Vec2(0, 0), b2Vec2(2, 0.5f));
    CWallPin* back = WallPin(Vec2f(-1.5f, 0));
    CWallPin* front = WallPin(Vec2f(1.5f, 0));
    Force(Vec2f(-3, 0), Vec2f(6, 0));
    b2Body* other = Box(b2Vec2(0, 6), b2Vec2(1, 0.5f));
    // A single pin on the second body, half a unit right of its centre, gives the contrasting case
    // with the same kind of force object.
    CWallPin* lone = WallPin(Vec2f(0.5f, 6));
    Force(Vec2f(0, 6), Vec2f(1, 0));
    // This pin lies on no body, as the second box ends at y = 6.5, and no force object is near it.
    // It must come out of the pass unattached.
    CWallPin* outside = WallPin(Vec2f(0, 10));
    task->AttachPinsAndForces();

    // Two forces for three pins on bodies: the two pins of the rocket share one force instead of
    // giving one each.
    ASSERT_EQ(task->GetConstantForces().size(), 2u);
    CPhysicsRelativeForce* pushed = Relative(0);
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->GetBody(), rocket);
    EXPECT_TRUE(pushed->IsRelative());
    // The direction of 6 in x comes out as a force of 240, forty times its length.
    EXPECT_EQ(V(pushed->GetForce()), Vec2f(240, 0));
    EXPECT_EQ(pushed->GetTorque(), 0.0f);
    EXPECT_EQ(V(pushed->GetLocalPoint()), Vec2f(-1.5f, 0)) << "the first pin's point in the body";
    EXPECT_EQ(Relative(1)->GetBody(), other);
    // With one pin there is no second point to take a direction from in the body, and the force is
    // not a relative one.
    EXPECT_FALSE(Relative(1)->IsRelative());
    // The pin at (0.5, 6) minus the body's centre at (0, 6) gives (0.5, 0) in the body's own
    // coordinates.
    EXPECT_EQ(V(Relative(1)->GetLocalPoint()), Vec2f(0.5f, 0));

    EXPECT_TRUE(back->attached);
    EXPECT_TRUE(front->attached);
    EXPECT_TRUE(lone->attached);
    EXPECT_FALSE(outside->attached);
    EXPECT_EQ(World()->GetJointCount(), 0) << "force pins hold nothing";

    // One update both applies the forces and steps the world, so the velocities must already point
    // along the forces. A joint or a body made static by the pass would hold them at zero.
    task->Update(0.016f);
    EXPECT_GT(rocket->GetLinearVelocity().x, 0.0f);
    EXPECT_GT(other->GetLinearVelocity().x, 0.0f);
}

TEST_F(PhysicsTaskPinsTest, RocketForcesAreMadeInTheOrderOfTheForceObjectsWhateverTheirAddresses)
{
    // The allocator decides which force object has the lower address. Running both list orders
    // makes sure that a pass sorted by address would fail in one of them, wherever the objects
    // land.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        // The second round needs an empty level: bodies, pins and forces left from the first would
        // add to the counts below.
        task->ClearLevel();
        b2Body* a = Box(b2Vec2(-5, 0), b2Vec2(1, 0.5f));
        b2Body* b = Box(b2Vec2(5, 0), b2Vec2(1, 0.5f));
        WallPin(Vec2f(-5, 0));
        WallPin(Vec2f(5, 0));
        Force(Vec2f(-5, 0), Vec2f(0, -1));
        Force(Vec2f(5, 0), Vec2f(0, -1));
        // A reference to the task's own list, so the swap changes what the pass will read. A copy
        // would leave both rounds alike.
        std::vector<CForceObject*>& list = task->GetForceObjects();
        // One of the two orders runs against the objects' addresses.
        if (swapped)
            std::swap(list[0], list[1]);
        // Runs the step for forces alone, as the joints of the pins are not under test here.
        task->AttachForcesAtPins();
        ASSERT_EQ(task->GetConstantForces().size(), 2u);
        // The force object at x = -5 belongs to the left body. After the swap it stands second in
        // the list, so the left body's force must come second too.
        EXPECT_EQ(Relative(0)->GetBody(), swapped ? b : a);
        EXPECT_EQ(Relative(1)->GetBody(), swapped ? a : b);
    }
}

TEST_F(PhysicsTaskPinsTest, SingleAxisAndUserPinPicturesFollowTheOptions)
{
    pinstest::CGameplayOptionsScope options;
    // Both options are set before the pass because the pass reads them when it settles the
    // pictures. The plank hangs on one pin off its centre, the case that gets special pictures by
    // default.
    options.Gameplay().showOnlySinglePointWallpins = false;
    options.Gameplay().showUserPinsAtSinglePointWallpins = false;
    Box(b2Vec2(1, 0), b2Vec2(2, 0.25f));
    CWallPin* pin = WallPin(Vec2f(0, 0));
    // Remembered before the pass, since the pass is what could replace it.
    const std::string picture = pin->sprite->GetFileName();
    task->AttachPinsAndForces();
    EXPECT_FALSE(pin->singleAxis);
    EXPECT_EQ(pin->sprite->GetFileName(), picture);
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());

    // Single-axis pictures without user pins.
    task->ClearLevel();
    // The old pin went with the level, so the plank and the pin are made anew and the pointer is
    // set again before it is used.
    options.Gameplay().showOnlySinglePointWallpins = true;
    Box(b2Vec2(1, 0), b2Vec2(2, 0.25f));
    pin = WallPin(Vec2f(0, 0));
    task->AttachPinsAndForces();
    EXPECT_TRUE(pin->singleAxis);
    // Without a user pin on top, the wall pin shows this picture. With both options on, the same
    // setup gives cross_pin_01 instead.
    EXPECT_EQ(pin->sprite->GetFileName(), "data/gfx/single_axis_pin_01.xml");
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());
}

TEST_F(PhysicsTaskPinsTest, WallPinsFollowTheirJointsAndLetGoOfJointsThatLeaveWithABody)
{
    // Two bodies pinned together fall as one; the pin goes with them.
    b2Body* a = Box(b2Vec2(0.5f, 0), b2Vec2(1, 0.25f));
    b2Body* b = Box(b2Vec2(-0.5f, 0), b2Vec2(1, 0.25f));
    CWallPin* pin = WallPin(Vec2f(0, 0));
    task->AttachPinsAndForces();
    // Two bodies at the pin give one joint between them and none to the ground, so nothing holds
    // the pair up.
    ASSERT_EQ(pin->attachments.size(), 1u);
    for (int i = 0; i < 20; ++i)
        task->Update(0.016f);
    // Twenty steps of 0.017 are 0.34 seconds, and 10 * 0.34 * 0.34 / 2 is about 0.58, well over
    // the limit of 0.3.
    EXPECT_GT(pin->position.y, 0.3f);
    // The pin's place is taken from the first anchor of its joint after the step, so the two must
    // match and not merely lie close together.
    EXPECT_EQ(pin->position, Vec2f(pin->attachments[0]->GetAnchor1().x, pin->attachments[0]->GetAnchor1().y));
    // The screen position is derived from the physics position through the camera and has to be
    // renewed along with it.
    EXPECT_EQ(pin->screenPosition, pindle::CCamera::GetSingleton()->PhysicsToPixels(pin->position));
    const Vec2f stopped = pin->position;
    task->Update(0.0f);  // pictures only: nothing steps, nothing moves
    EXPECT_EQ(pin->position, stopped);

    // The world destroys the joint with the body; the pin keeps no freed joint.
    task->RemoveBody(a, true);
    task->Update(0.016f);
    EXPECT_TRUE(pin->attachments.empty());
    EXPECT_EQ(World()->GetJointCount(), 0);
    task->AttachPinsAndForces();  // would destroy a freed joint otherwise
    (void)b;
}

TEST_F(PhysicsTaskPinsTest, ScriptsRemoveAllJointsOfABodyOrTheFirstWallPinsOnes)
{
    b2Body* body = Box(b2Vec2(0, 0), b2Vec2(3, 0.25f));
    b2Body* other = Box(b2Vec2(0, 3), b2Vec2(1, 1));
    CWallPin* first = WallPin(Vec2f(-2, 0));
    CWallPin* second = WallPin(Vec2f(2, 0));
    // Joints of each pin: the pass would make the body static, so they are made by hand.
    auto pinJoint = [&](CWallPin* pin) {
        b2RevoluteJointDef def;
        def.body1 = body;
        def.body2 = World()->GetGroundBody();
        def.anchorPoint.Set(pin->position.x, pin->position.y);
        def.userData = pin;
        pin->attachments.push_back(World()->CreateJoint(&def));
    };
    pinJoint(first);
    pinJoint(second);
    // A joint without a wall pin as user data. RemoveAJoint must leave it alone and
    // RemoveAllJoints must take it.
    b2RevoluteJointDef plain;
    plain.body1 = body;
    plain.body2 = other;
    plain.anchorPoint.Set(0, 1);
    World()->CreateJoint(&plain);
    // This joint does not hold the bodies together but keeps them from colliding. Both removals
    // have to spare it, or the two bodies would start to push each other.
    b2JointDef apart;
    apart.type = e_removeCollisionJoint;
    apart.body1 = body;
    apart.body2 = other;
    World()->CreateJoint(&apart);
    b2Body* hung = Box(b2Vec2(0.5f, 0), b2Vec2(0.5f, 0.5f));
    // The user pin sits first on the long body, and the second body is attached to it, which makes
    // the fifth joint.
    CUserPin* user = task->GetUserPins()->AddAttachedPin(Vec2f(0.5f, 0), body, CUserPin::SpriteHandle());
    user->AttachBody(hung);
    // Two wall pin joints, the plain one, the one against collisions and the one of the user pin.
    ASSERT_EQ(World()->GetJointCount(), 5);

    task->RemoveAJoint(body);
    EXPECT_TRUE(first->attachments.empty());
    EXPECT_EQ(second->attachments.size(), 1u) << "only the first wall pin holding the body lets go";
    // Gone are the joint of the first wall pin and the one between the user pin's two bodies. Left
    // are the second wall pin's, the plain one and the one against collisions.
    EXPECT_EQ(World()->GetJointCount(), 3);
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 1u);
    EXPECT_EQ(task->GetUserPins()->GetPins()[0]->GetFirstBody(), hung) << "the user pin passed on";

    task->RemoveAllJoints(body);
    EXPECT_TRUE(second->attachments.empty());
    ASSERT_EQ(World()->GetJointCount(), 1);
    EXPECT_EQ(World()->GetJointList()->GetType(), e_removeCollisionJoint);

    // A script may name a body that does not exist. Both calls must return without touching the
    // null pointer, and reaching the end of the test is the check.
    task->RemoveAllJoints(nullptr);
    task->RemoveAJoint(nullptr);
}

TEST_F(PhysicsTaskPinsTest, ThePlayersPinGoesOnTheNearestBodyWithinItsRadius)
{
    pinstest::CGameplayOptionsScope options;
    // The radius is measured from the body's surface. The wheel has radius 1, so a point at x =
    // 1.25 is exactly 0.25 away and is refused, while 1.2 is 0.2 away and is accepted.
    options.Gameplay().userPinInGameRadius = 0.25f;
    options.Gameplay().userPinsAttachToMultipleBodies = true;
    const CPhysicsTask::Colour tint(10, 20, 30, 255);
    b2Body* wheel = MakeCircle(World(), b2Vec2(0, 0), 1.0f);
    EXPECT_FALSE(task->PlaceUserPinAt(b2Vec2(1.25f, 0), "data/gfx/game_pin_02.xml", tint)) << "exactly the radius";
    EXPECT_FALSE(task->PlaceUserPinAt(b2Vec2(9, 9), "data/gfx/game_pin_02.xml", tint)) << "nothing near";
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());

    EXPECT_TRUE(task->PlaceUserPinAt(b2Vec2(1.2f, 0), "data/gfx/game_pin_02.xml", tint));
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 1u);
    const CUserPin* pin = task->GetUserPins()->GetPins()[0];
    EXPECT_EQ(pin->GetFirstBody(), wheel);
    EXPECT_TRUE(pin->IsAttached());
    EXPECT_TRUE(pin->IsRemoveable());
    EXPECT_EQ(pin->GetSprite()->GetFileName(), "data/gfx/game_pin_02.xml");

    // Another pin that near: accepted, nothing added.
    EXPECT_TRUE(task->PlaceUserPinAt(b2Vec2(1.1f, 0.1f), "data/gfx/game_pin_02.xml", tint));
    EXPECT_EQ(task->GetUserPins()->GetPins().size(), 1u);

    // Every other body under the point joins the new pin.
    b2Body* lower = Box(b2Vec2(5, 0), b2Vec2(1, 1));
    b2Body* upper = Box(b2Vec2(5.5f, 0), b2Vec2(1, 1));
    EXPECT_TRUE(task->PlaceUserPinAt(b2Vec2(5.2f, 0), "data/gfx/game_pin_02.xml", tint));
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 2u);
    const CUserPin* both = task->GetUserPins()->GetPins()[1];
    ASSERT_EQ(both->GetJoints().size(), 1u);
    EXPECT_TRUE(Joins(both->GetJoints()[0], lower, upper));
    // The list of bodies leaves out the pin's first body, so two joined bodies give one entry here
    // and one joint.
    EXPECT_EQ(both->GetBodies().size(), 1u);

    // The ball only when allowed.
    task->AddBall(b2Vec2(-5, 0));
    // The ball lies right under the point and is refused until the option below allows it. The
    // same call then succeeds, which shows that nothing but the option stood in the way.
    EXPECT_FALSE(task->PlaceUserPinAt(b2Vec2(-5, 0), "data/gfx/game_pin_02.xml", tint));
    options.Gameplay().userPinsCanBeAttachedToTheBall = true;
    EXPECT_TRUE(task->PlaceUserPinAt(b2Vec2(-5, 0), "data/gfx/game_pin_02.xml", tint));
    EXPECT_EQ(task->GetUserPins()->GetPins().back()->GetFirstBody(), task->FindBall());
}

TEST_F(PhysicsTaskPinsTest, GamePinsTakeTheirPictureFromTheColoursRedValue)
{
    // The pictures have to load for real here, because the colour is later read from the current
    // image of the sprite.
    scenetest::CGameFiles files({"data/gfx/game_pin_00.xml", "data/gfx/game_pin_00.png", "data/gfx/game_pin_01.xml",
                                 "data/gfx/game_pin_01.png", "data/gfx/game_pin_02.xml", "data/gfx/game_pin_02.png",
                                 "data/gfx/game_pin_03.xml", "data/gfx/game_pin_03.png"});
    gfxengine::CGfxRig rig;
    // A background with one element that waits for a user pin, loaded straight into the task's
    // state. It serves as a witness that the placing of a pin is passed on.
    vosk::CXmlNode* background = scenetest::ParseXml(
        "<Background><BackgroundFile/><BackgroundHandler><BackgroundElement id=\"a\" type=\"show_after_userpin\"/>"
        "</BackgroundHandler></Background>");
    vosk::XmlConvertTo(background, Impl()->background);
    vosk::CXmlNode::FreeNode(background);
    ASSERT_EQ(Impl()->background.GetElements().size(), 1u);
    auto* element = dynamic_cast<pindle::CBackgroundDrawingDataImage*>(Impl()->background.GetElements().front());
    ASSERT_NE(element, nullptr);

    // A static beam from x = -20 to 20, long enough to carry every pin of this test at its own
    // place.
    Box(b2Vec2(0, 0), b2Vec2(20, 1), 0.0f);
    EXPECT_FALSE(task->AddGamePin(b2Vec2(0, 5), CPhysicsTask::Colour(55, 1, 2))) << "nothing near";
    EXPECT_FALSE(element->IsTriggered());
    // Fetches the statistics anew at each call, so no pointer to them is kept across the
    // ClearLevel at the end.
    auto drawnPins = [&] { return task->GetScriptedEvents()->GetLevelStats()->drawn_pins; };
    EXPECT_EQ(drawnPins(), 0);

    struct SCase
    {
        unsigned char red;
        const char* file;
    };
    // Three red values have a picture of their own. The 7 matches none of them and falls back to
    // game_pin_00.
    const SCase cases[] = {{55, "data/gfx/game_pin_02.xml"}, {102, "data/gfx/game_pin_03.xml"},
                           {221, "data/gfx/game_pin_01.xml"}, {7, "data/gfx/game_pin_00.xml"}};
    // The loop adds 5 before it places a pin, so the pins stand at -10, -5, 0 and 5, too far apart
    // for one to count as near another.
    float x = -15;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        x += 5;
        EXPECT_TRUE(task->AddGamePin(b2Vec2(x, 0), CPhysicsTask::Colour(c.red, 120, 200, 9)));
        const CUserPin* pin = task->GetUserPins()->GetPins().back();
        EXPECT_EQ(pin->GetPosition(), Vec2f(x, 0));
        EXPECT_EQ(pin->GetSprite()->GetFileName(), c.file);
        // Tinted with the drawing colour, fully opaque.
        const std::vector<float> colour = pin->GetSprite()->GetCurrentImage()->GetColor();
        // Stops the test before the three reads below could run past the end of the colour.
        ASSERT_GE(colour.size(), 3u);
        EXPECT_FLOAT_EQ(colour[0], c.red / 255.0f);
        EXPECT_FLOAT_EQ(colour[1], 120 / 255.0f);
        EXPECT_FLOAT_EQ(colour[2], 200 / 255.0f);
    }
    EXPECT_TRUE(element->IsTriggered()) << "the background heard of the pin";
    EXPECT_EQ(drawnPins(), 4) << "the scripted events counted every pin placed";
    // An empty sprite handle leaves the choice to the colour, and red 102 picks game_pin_03 just
    // as it does in AddGamePin. This is the fifth pin.
    EXPECT_TRUE(task->AddUserPinAt(b2Vec2(x + 5, 0), CPhysicsTask::SpriteHandle(), CPhysicsTask::Colour(102, 0, 0)));
    EXPECT_EQ(task->GetUserPins()->GetPins().back()->GetSprite()->GetFileName(), "data/gfx/game_pin_03.xml");

    // With the pair table full no pin may be added, not even by PlaceUserPin with its force flag
    // set. Both points lie on the beam, so the overflow is the one reason for the refusal.
    b2SetPairOverflow(true);
    EXPECT_FALSE(task->AddGamePin(b2Vec2(x + 10, 0), CPhysicsTask::Colour(102, 0, 0)));
    EXPECT_FALSE(task->PlaceUserPin(b2Vec2(x + 10, 0), CPhysicsTask::SpriteHandle(), true));
    // The flag belongs to the physics library and not to this task's world, so it is switched off
    // again by hand.
    b2SetPairOverflow(false);
    EXPECT_EQ(task->GetUserPins()->GetPins().size(), 5u);
    // The pin from AddUserPinAt was counted, and the two refused ones were not.
    EXPECT_EQ(drawnPins(), 5);

    task->ClearLevel();
    EXPECT_EQ(drawnPins(), 0);
    EXPECT_TRUE(Impl()->background.GetElements().empty());
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());
}

TEST_F(PhysicsTaskPinsTest, PlacedPinsWaitForTheNextLoadAndNeedABodyUnlessForced)
{
    Box(b2Vec2(0, 0), b2Vec2(1, 1), 0.0f);
    // The point (5, 5) lies off the box, so without the force flag the pin is refused. The same
    // point is accepted below with the flag set.
    EXPECT_FALSE(task->PlaceUserPin(b2Vec2(5, 5), CPhysicsTask::SpriteHandle(), false));
    EXPECT_TRUE(task->GetUserPins()->GetPins().empty());
    EXPECT_TRUE(task->PlaceUserPin(b2Vec2(0.5f, 0.5f), CPhysicsTask::SpriteHandle(), false)) << "on a static body";
    EXPECT_TRUE(task->PlaceUserPin(b2Vec2(5, 5), CPhysicsTask::SpriteHandle(), true));
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 2u);
    for (const CUserPin* pin : task->GetUserPins()->GetPins()) {
        EXPECT_FALSE(pin->IsAttached());
        EXPECT_FALSE(pin->IsRemoveable());
        // The pin on the box knows no body yet either: placing checks that one is there but does
        // not attach to it.
        EXPECT_EQ(pin->GetFirstBody(), nullptr);
        // Both were given an empty sprite handle and show the default picture.
        EXPECT_EQ(pin->GetSprite()->GetFileName(), "data/gfx/game_pin_01.xml");
    }
    // A pin does stand at this point, but it is not removeable, so the call has to refuse.
    EXPECT_FALSE(task->GetUserPins()->RemovePinAt(Vec2f(5, 5), false));

    pinstest::CGameplayOptionsScope options;
    options.Gameplay().userPinsCanBeAttachedToBackground = true;
    // No body is here and the force flag is off. The option alone makes the background good
    // enough.
    EXPECT_TRUE(task->PlaceUserPin(b2Vec2(-5, 5), CPhysicsTask::SpriteHandle(), false));
}

TEST_F(PhysicsTaskPinsTest, ConstantForcesApplyInListOrderAndLeaveTheListDeleted)
{
    b2Body* x = Box(b2Vec2(-3, 0), b2Vec2(0.5f, 0.5f));
    b2Body* y = Box(b2Vec2(3, 0), b2Vec2(0.5f, 0.5f));
    auto* a = new CTracedForce(1);
    auto* onX = new CTracedForce(2, x);
    auto* onY = new CTracedForce(3, y);
    auto* twice = new CTracedForce(4);
    // The last force is entered twice on purpose: it must be applied twice in each update and yet
    // be deleted once.
    for (pindle::IPhysicsConstantForce* force : std::vector<pindle::IPhysicsConstantForce*>{a, onX, onY, twice, twice})
        task->AddConstantForce(force);
    // A null force must not enter the list, where the next update would call it.
    task->AddConstantForce(nullptr);

    task->Update(0.016f);
    task->Update(0.0f);  // forces apply on a picture refresh too
    EXPECT_EQ(CTracedForce::Applied(), (std::vector<int>{1, 2, 3, 4, 4, 1, 2, 3, 4, 4}));

    task->RemoveConstantForce(a);  // the last entry takes its place: twice, onX, onY, twice
    EXPECT_EQ(CTracedForce::Alive(), 3);
    // Taking out one of the two entries leaves twice, onX, onY, and taking out the other moves onY
    // into the first place, so the order becomes onY, onX.
    task->RemoveConstantForce(twice);  // both entries, one delete; onY moves to the front
    EXPECT_EQ(CTracedForce::Alive(), 2);
    CTracedForce::Applied().clear();
    // Applies the forces without a step of the world, so the list can be read after the removals
    // without moving a body.
    task->ApplyConstantForces(0.017f);
    EXPECT_EQ(CTracedForce::Applied(), (std::vector<int>{3, 2}));

    // The switch stops the forces from being applied but leaves them in the list. The two entries
    // counted below are those of the direct call above.
    task->SetUseConstantForces(false);
    task->Update(0.016f);
    EXPECT_EQ(CTracedForce::Applied().size(), 2u) << "switched off";
    task->SetUseConstantForces(true);

    // Finds the forces by asking each for IsOnBody, so the one on the other body stays.
    task->RemoveForcesOnBody(x);
    EXPECT_EQ(CTracedForce::Alive(), 1);
    task->RemoveBody(y, true);  // a leaving body takes its forces
    EXPECT_EQ(CTracedForce::Alive(), 0);
    EXPECT_TRUE(task->GetConstantForces().empty());

    // A force on no body is not reached by any removal of a body, so the clear itself has to
    // delete it.
    task->AddConstantForce(new CTracedForce(5));
    task->ClearLevel();
    EXPECT_EQ(CTracedForce::Alive(), 0);
    EXPECT_TRUE(task->GetConstantForces().empty());
    task->SetUseConstantForces(false);
    task->ClearLevel();
    EXPECT_TRUE(Impl()->useConstantForces) << "a clear switches them on again";
}

}  // namespace
