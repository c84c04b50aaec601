// User pins: drawings hung on a pin swing without touching each other, the hit and count
// edges, bodies leaving a pin (held bodies, the body under the pin with re-pinning), removal
// with and without force, rope segments, pictures following their bodies, and the XML.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "physics_test_support.h"
#include "pins_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "scene_test_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using physicstest::MakeBox;
using pindle::CNoCollisionTable;
using pindle::CUserPin;
using pindle::CUserPinList;
using pinstest::NoCollisionCounter;
typedef CUserPin::Vec2f Vec2f;

// Each test gets its own physics task, and the world and the pin list both come from it, so bodies
// and pins of one test don't reach the next. The no-collision table and the camera are reached
// without the task, so TearDown has to look after them separately.
class UserPinTest : public ::testing::Test
{
protected:
    void SetUp() override { task.reset(new pindle::CPhysicsTask); }
    // The task goes first, because its pins hold entries in the no-collision table. Only after
    // that does a count of 0 show that each pair a pin made was given back. The camera is shared
    // between tests and is deleted last, so that the next test does not inherit it.
    void TearDown() override
    {
        task.reset();
        EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);
        pindle::CCamera::Delete();
    }

    b2World* World() { return task->GetWorld(); }
    CUserPinList* Pins() { return task->GetUserPins(); }
    // The sizes are half extents: a half of (3, 0.25) makes a box 6 wide and 0.5 high. A density
    // of 0 gives a box without mass, which Box2D keeps still; the tests use it for beams and walls
    // that must not fall.
    b2Body* Box(const b2Vec2& at, const b2Vec2& half, float density = 1.0f) { return MakeBox(World(), at, half, density); }
    // Accepts the two bodies in either order, so the tests don't depend on which end of the joint
    // a pin gives to its own body.
    static bool Joins(b2Joint* joint, b2Body* a, b2Body* b)
    {
        return (joint->GetBody1() == a && joint->GetBody2() == b) || (joint->GetBody1() == b && joint->GetBody2() == a);
    }

    // Read from the gameplay options instead of written as a number, so the distances below follow
    // the option when it changes.
    const float radius = pindle::CurrentGameplayOptions().userPinInGameRadius;
    std::unique_ptr<pindle::CPhysicsTask> task;
};

// The first drawing spans x -0.5 to 2.5 and y -0.3 to 0.3, the second x -1.5 to 0.5 and y -0.4 to
// 1.6. Both cover the pin at the origin and overlap each other and the beam, so without the joints
// and the no-collision pair they would touch from the first step.
TEST_F(UserPinTest, TwoDrawingsHungOnOnePinSwingOnItsBodyWithoutTouching)
{
    b2Body* beam = Box(b2Vec2(0, 0), b2Vec2(3, 0.25f), 0.0f);
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(0, 0), beam, CUserPin::SpriteHandle());
    b2Body* first = Box(b2Vec2(1, 0), b2Vec2(1.5f, 0.3f));
    b2Body* second = Box(b2Vec2(-0.5f, 0.6f), b2Vec2(1, 1));
    Pins()->AttachBodyToPins(first);
    Pins()->AttachBodyToPins(second);

    ASSERT_EQ(pin->GetJoints().size(), 2u);
    EXPECT_TRUE(Joins(pin->GetJoints()[0], beam, first));
    EXPECT_TRUE(Joins(pin->GetJoints()[1], beam, second));
    EXPECT_EQ(pin->GetBodies(), (std::vector<b2Body*>{first, second}));
    EXPECT_EQ(NoCollisionCounter(first, second), 1);
    EXPECT_EQ(NoCollisionCounter(first, beam), 0) << "the joint keeps a drawing off the pin's body";

    // The points of the two bodies that lie on the pin are remembered in body coordinates before
    // anything moves. The beam stays still at the origin, so after the run the length of the same
    // point in world coordinates is its distance from the pin.
    const b2Vec2 firstLocal = first->GetLocalPoint(b2Vec2(0, 0));
    const b2Vec2 secondLocal = second->GetLocalPoint(b2Vec2(0, 0));
    float turned = 0;
    // 300 steps of 0.016 are 4.8 seconds. The contacts are checked after each step and not just at
    // the end, so a short touch in mid swing fails as well.
    for (int step = 0; step < 300; ++step) {
        task->Update(0.016f);
        ASSERT_FALSE(pinstest::Touching(World(), first, second)) << "step " << step;
        ASSERT_FALSE(pinstest::Touching(World(), first, beam)) << "step " << step;
        ASSERT_FALSE(pinstest::Touching(World(), second, beam)) << "step " << step;
        // The largest angle is kept because a swinging body comes back: its angle at the last step
        // could be small even though it swung far.
        turned = std::max(turned, std::fabs(first->GetRotation()));
    }
    EXPECT_GT(turned, 0.5f) << "the first drawing swings down";
    EXPECT_LT(first->GetWorldPoint(firstLocal).Length(), 0.05f) << "both stay on the pin";
    EXPECT_LT(second->GetWorldPoint(secondLocal).Length(), 0.05f);
}

TEST_F(UserPinTest, HitsCountsAndOutlines)
{
    CUserPin* a = Pins()->AddPlacedPin(Vec2f(1, 1), CUserPin::SpriteHandle());
    CUserPin* b = Pins()->AddPlacedPin(Vec2f(1.5f, 1), CUserPin::SpriteHandle());
    const float e = 0.25f;

    // The edge of a hit is exclusive: at radius + 0.25 the pin is missed, 0.01 closer it is hit.
    // CountPinsNear below treats its edge the other way.
    EXPECT_FALSE(a->IsHit(Vec2f(1 + radius + e, 1), e)) << "exactly radius + extra away";
    EXPECT_TRUE(a->IsHit(Vec2f(1 + radius + e - 0.01f, 1), e));
    // The point is 0.25 from either pin, so distance cannot decide between them.
    EXPECT_EQ(Pins()->GetPinAt(Vec2f(1.25f, 1), 0), a) << "the first in list order";
    // The point is radius + 0.05 from b, inside the allowance of 0.1, but radius + 0.55 from a, so
    // only b can be found although a comes first in the list.
    EXPECT_EQ(Pins()->FindPinAt(Vec2f(1.5f + radius + 0.05f, 1), 0.1f), b);
    EXPECT_TRUE(Pins()->IsPinAt(Vec2f(1, 1), 0));
    EXPECT_FALSE(Pins()->IsPinAt(Vec2f(5, 5), 0));
    EXPECT_EQ(Pins()->GetPinAt(Vec2f(5, 5), 0), nullptr);

    // Seen from (3, 1) the pins are 2 and 1.5 away. A limit of 2 takes both, 1.5 takes just the
    // nearer one, lying exactly on the edge, and 1.49 takes none.
    EXPECT_EQ(Pins()->CountPinsNear(Vec2f(3, 1), nullptr, 2.0f), 2) << "a pin at exactly the radius counts";
    EXPECT_EQ(Pins()->CountPinsNear(Vec2f(3, 1), nullptr, 1.5f), 1);
    EXPECT_EQ(Pins()->CountPinsNear(Vec2f(3, 1), nullptr, 1.49f), 0);

    // The outlines are closed, with the first point repeated at the end. The first square runs
    // from 0 to 2 and holds both pins; the second starts at x = 3, past the pin at 1.5.
    const std::vector<Vec2f> around = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    const std::vector<Vec2f> elsewhere = {{3, 0}, {5, 0}, {5, 2}, {3, 2}, {3, 0}};
    EXPECT_TRUE(Pins()->IsAnyPinInsidePolygon(around));
    EXPECT_FALSE(Pins()->IsAnyPinInsidePolygon(elsewhere));

    // The world position counts: a pin on a body that moved is found where the body is.
    b2Body* body = Box(b2Vec2(4, 4), b2Vec2(0.5f, 0.5f));
    Pins()->AddAttachedPin(Vec2f(4, 4), body, CUserPin::SpriteHandle());
    // The pin was put at (4, 4), above the range y 0 to 2 of the second square. Moving its body to
    // (4, 1) carries it inside, without any call on the pin itself.
    body->SetCenterPosition(b2Vec2(4, 1), 0);
    EXPECT_TRUE(Pins()->IsAnyPinInsidePolygon(elsewhere));
}

// The drawing covers the pin, so position is no reason to refuse it. With no body under the pin
// there is nothing to join the drawing to, and it must not be listed as held either.
TEST_F(UserPinTest, APinWithoutAFirstBodyHoldsNothing)
{
    CUserPin* placed = Pins()->AddPlacedPin(Vec2f(0, 0), CUserPin::SpriteHandle());
    EXPECT_FALSE(placed->IsAttached());
    EXPECT_FALSE(placed->IsRemoveable());
    b2Body* drawing = Box(b2Vec2(0, 0), b2Vec2(1, 1));
    Pins()->AttachBodyToPins(drawing);
    // The direct call skips the list's search, which shows that the pin itself refuses the body.
    placed->AttachBody(drawing);
    EXPECT_TRUE(placed->GetJoints().empty());
    EXPECT_TRUE(placed->GetBodies().empty());
    EXPECT_EQ(World()->GetJointCount(), 0);

    // A pin built without a world can't make a joint; it must return null instead of using the
    // missing world.
    CUserPin loose(nullptr);
    EXPECT_EQ(loose.CreateJoint(drawing, World()->GetGroundBody(), Vec2f(0, 0)), nullptr) << "no world";
}

// Of the four attach calls only the first may have an effect. A second joint for the same drawing
// would hold it twice, and the base can't be joined to itself, whether it comes through the list
// or straight to the pin.
TEST_F(UserPinTest, ABodyAlreadyHeldOrUnderThePinIsNotJoinedAgain)
{
    b2Body* base = Box(b2Vec2(0, 0), b2Vec2(1, 1));
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(0, 0), base, CUserPin::SpriteHandle());
    b2Body* drawing = Box(b2Vec2(0.5f, 0), b2Vec2(1, 1));
    Pins()->AttachBodyToPins(drawing);
    Pins()->AttachBodyToPins(drawing);
    Pins()->AttachBodyToPins(base);
    pin->AttachBody(base);
    EXPECT_EQ(pin->GetJoints().size(), 1u);
    EXPECT_EQ(pin->GetBodies(), std::vector<b2Body*>{drawing});
    EXPECT_EQ(World()->GetJointCount(), 1);
}

// Each held body has one joint to the base and one pair with each other held body. Three bodies
// make 3 joints and the pairs a-b, a-c and b-c. When b leaves, its joint and the two pairs with b
// must go, and a-c must stay.
TEST_F(UserPinTest, ABodyLeavingAPinOfThreeLeavesTheOtherTwoAndTheirPair)
{
    b2Body* base = Box(b2Vec2(0, 0), b2Vec2(2, 0.2f), 0.0f);
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(0, 0), base, CUserPin::SpriteHandle());
    b2Body* a = Box(b2Vec2(0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* b = Box(b2Vec2(-0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* c = Box(b2Vec2(0, 0.5f), b2Vec2(0.5f, 1));
    for (b2Body* body : {a, b, c})
        Pins()->AttachBodyToPins(body);
    EXPECT_EQ(pin->GetNoCollisionPairs().size(), 3u);
    EXPECT_EQ(World()->GetJointCount(), 3);

    pin->DetachBody(b);
    // The remaining bodies keep the order in which they were hung. That order matters, since the
    // first held body is the one that inherits the pin when the body under it goes.
    EXPECT_EQ(pin->GetBodies(), (std::vector<b2Body*>{a, c}));
    ASSERT_EQ(pin->GetJoints().size(), 2u);
    // Joins is asked about both survivors because the order of the joints is not part of the rule
    // here.
    for (b2Joint* joint : pin->GetJoints())
        EXPECT_TRUE(Joins(joint, base, a) || Joins(joint, base, c));
    EXPECT_EQ(World()->GetJointCount(), 2);
    ASSERT_EQ(pin->GetNoCollisionPairs().size(), 1u);
    EXPECT_EQ(NoCollisionCounter(a, c), 1);
    EXPECT_EQ(NoCollisionCounter(a, b), 0);
    EXPECT_EQ(NoCollisionCounter(b, c), 0);
}

TEST_F(UserPinTest, RemovingAPinTakesItsJointsAndPairsUnlessItMayNotBeRemoved)
{
    b2Body* base = Box(b2Vec2(0, 0), b2Vec2(2, 0.2f), 0.0f);
    b2Body* a = Box(b2Vec2(0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* b = Box(b2Vec2(-0.5f, 0), b2Vec2(1, 0.5f));
    CUserPin* fixed = Pins()->AddAttachedPin(Vec2f(0, 0), base, CUserPin::SpriteHandle());
    // A pin attached to a body starts out removable, so the ban has to be set afterwards.
    fixed->SetRemoveable(false);
    // The two pins on the ground body stand at x = 5 and -5, well away from the drawings, which
    // reach from -1.5 to 1.5. So a and b are held by the first pin alone, and the joint count of 0
    // further down speaks for that pin.
    CUserPin* free = Pins()->AddAttachedPin(Vec2f(5, 0), World()->GetGroundBody(), CUserPin::SpriteHandle());
    CUserPin* last = Pins()->AddAttachedPin(Vec2f(-5, 0), World()->GetGroundBody(), CUserPin::SpriteHandle());
    Pins()->AttachBodyToPins(a);
    Pins()->AttachBodyToPins(b);
    ASSERT_EQ(NoCollisionCounter(a, b), 1);

    // Without force a pin that is not removable stays. Force lifts that ban but doesn't help when
    // there is no pin at the point, as the next call shows.
    EXPECT_FALSE(Pins()->RemovePinAt(Vec2f(0, 0), false));
    EXPECT_FALSE(Pins()->RemovePinAt(Vec2f(9, 9), true));
    EXPECT_EQ(Pins()->GetPins().size(), 3u);

    // The list was fixed, free, last. The order of the remaining pins changes on removal, so an
    // index into the list doesn't stay good across this call.
    EXPECT_TRUE(Pins()->RemovePinAt(Vec2f(0, 0), true));
    EXPECT_EQ(Pins()->GetPins(), (std::vector<CUserPin*>{last, free})) << "the last pin takes the freed place";
    EXPECT_EQ(World()->GetJointCount(), 0);
    EXPECT_EQ(NoCollisionCounter(a, b), 0);

    // This pin was left removable, so it goes without force.
    EXPECT_TRUE(Pins()->RemovePinAt(Vec2f(5, 0), false));
    EXPECT_EQ(Pins()->GetPins(), std::vector<CUserPin*>{last});
}

// Removing the body under a pin replaces the pin: the old one leaves the list and a new one on the
// first held body is added at the end. The test therefore looks the heir up in the list and
// doesn't use its old pointer again after the removal.
TEST_F(UserPinTest, WhenTheBodyUnderAPinGoesTheFirstHeldBodyTakesThePinAndHoldsTheOthers)
{
    b2Body* under = Box(b2Vec2(0, 0), b2Vec2(2, 0.2f));
    b2Body* a = Box(b2Vec2(0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* b = Box(b2Vec2(-0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* wall = Box(b2Vec2(3, 0), b2Vec2(1, 1), 0.0f);
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(0, 0), under, CUserPin::SpriteHandle());
    pin->SetRemoveable(false);
    // Kept in a handle of its own before the removal, to compare with the picture of the pin that
    // takes over.
    const CUserPin::SpriteHandle picture = pin->GetSprite();
    Pins()->AttachBodyToPins(a);
    Pins()->AttachBodyToPins(b);
    // A second pin, on the wall, holds the body under the first pin too.
    CUserPin* onWall = Pins()->AddAttachedPin(Vec2f(2.1f, 0), wall, CUserPin::SpriteHandle());
    // The wall spans x 2 to 4 and the body under the first pin ends at 2, so the pin at 2.1 lies
    // just beyond it. The body is given to this pin directly, because a search by position is not
    // what puts it there.
    onWall->AttachBody(under);
    // The joints are under-a, under-b and wall-under. Each of them has an end on the body about to
    // go, so none can outlive it.
    ASSERT_EQ(World()->GetJointCount(), 3);

    task->RemoveBody(under, true);

    ASSERT_EQ(Pins()->GetPins().size(), 2u);
    // The wall's pin was second. It moved into the place of the removed pin, and the heir was
    // added after it.
    EXPECT_EQ(Pins()->GetPins()[0], onWall);
    EXPECT_TRUE(onWall->GetBodies().empty());
    EXPECT_TRUE(onWall->GetJoints().empty());
    const CUserPin* heir = Pins()->GetPins()[1];
    EXPECT_EQ(heir->GetFirstBody(), a);
    EXPECT_EQ(heir->GetPosition(), Vec2f(0, 0));
    EXPECT_TRUE(heir->IsAttached());
    EXPECT_FALSE(heir->IsRemoveable()) << "the pin stays as removable as it was";
    EXPECT_EQ(heir->GetSprite().Get(), picture.Get());
    // The heir stands on a, so a is no longer among the held bodies; b alone is, with the one new
    // joint a-b.
    EXPECT_EQ(heir->GetBodies(), std::vector<b2Body*>{b});
    ASSERT_EQ(heir->GetJoints().size(), 1u);
    EXPECT_TRUE(Joins(heir->GetJoints()[0], a, b));
    EXPECT_EQ(World()->GetJointCount(), 1);
    EXPECT_EQ(NoCollisionCounter(a, b), 0) << "the old pin's pair went; the new joint keeps them apart";
    EXPECT_TRUE(a->IsConnected(b));

    // Again: b takes the pin, holding nothing more.
    task->RemoveBody(a, true);
    // Still two pins: the pin on a went and one on b came in its place. No other held body was
    // left to join, so the joint count drops to 0.
    ASSERT_EQ(Pins()->GetPins().size(), 2u);
    EXPECT_EQ(Pins()->GetPins()[1]->GetFirstBody(), b);
    EXPECT_TRUE(Pins()->GetPins()[1]->GetBodies().empty());
    EXPECT_EQ(World()->GetJointCount(), 0);
    // A pin without joints has no heir.
    task->RemoveBody(b, true);
    // The wall's pin has no joints either, but it stays because the body it stands on is still
    // there.
    EXPECT_EQ(Pins()->GetPins(), std::vector<CUserPin*>{onWall});
}

// The rope's middle segment hangs on the pin, and its neighbours must not collide with what the
// pin already holds together. A neighbour gets a no-collision pair just with those bodies it
// overlaps; one that lies clear keeps its collisions.
TEST_F(UserPinTest, ARopeSegmentOnAPinStopsTouchingWhatItOverlaps)
{
    b2Body* base = Box(b2Vec2(0, 0), b2Vec2(1, 1), 0.0f);
    b2Body* held = Box(b2Vec2(0, 1.5f), b2Vec2(0.5f, 1));
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(0, 0.8f), base, CUserPin::SpriteHandle());
    Pins()->AttachBodyToPins(held);
    // A rope: before overlaps the held body and the base, after overlaps nothing.
    b2Body* before = Box(b2Vec2(0.2f, 0.95f), b2Vec2(0.4f, 0.15f));
    b2Body* middle = Box(b2Vec2(0.3f, 0.8f), b2Vec2(0.4f, 0.1f));
    b2Body* after = Box(b2Vec2(3, 0.8f), b2Vec2(0.4f, 0.1f));
    // The segments are linked through their graphics bridges and not by joints. The links are set
    // in both directions so that a walk from the middle can reach the segment on either side.
    physicstest::Attach(before, "da_rope_1")->SetNextBody(middle);
    pindle::CPindleGraphicsBridge* link = physicstest::Attach(middle, "da_rope_1");
    link->SetPreviousBody(before);
    link->SetNextBody(after);
    physicstest::Attach(after, "da_rope_1")->SetPreviousBody(middle);

    pin->AttachBody(middle);
    // The middle segment needs a pair with the held body only, since its joint keeps it off the
    // base. The segment before spans y 0.8 to 1.1 and overlaps both the base, which ends at 1, and
    // the held body, which starts at 0.5: that makes 3 pairs.
    EXPECT_EQ(NoCollisionCounter(middle, held), 1);
    EXPECT_EQ(NoCollisionCounter(before, held), 1);
    EXPECT_EQ(NoCollisionCounter(before, base), 1);
    EXPECT_EQ(NoCollisionCounter(after, held), 0);
    EXPECT_EQ(NoCollisionCounter(after, base), 0);
    EXPECT_EQ(pin->GetNoCollisionPairs().size(), 3u);

    // A chain that reaches the ground body stops there.
    pindle::GetPindleBridge(before)->SetPreviousBody(World()->GetGroundBody());
    // This box starts at y = 0.9 and the segment before ends at 1.1, so the two overlap and the
    // backward walk has a pair to make before it meets the ground.
    b2Body* late = Box(b2Vec2(0.2f, 1.2f), b2Vec2(0.3f, 0.3f));
    pin->SeparateFromRopeChain(middle, late);
    EXPECT_EQ(NoCollisionCounter(before, late), 1);
    EXPECT_EQ(NoCollisionCounter(after, late), 0) << "the walk ended at the ground before going forwards";
    // The ground body as the other partner gets no pairs. The total is the 3 from the attachment
    // plus the one between the segment before and the late box.
    pin->SeparateFromRopeChain(middle, World()->GetGroundBody());
    EXPECT_EQ(pin->GetNoCollisionPairs().size(), 4u);
}

// Without the overflow c would pair with a and with b, making 3 pairs in all. With it c stops
// after one, so the pin ends with a-b and one more. Being held must not depend on getting each
// pair.
TEST_F(UserPinTest, DuringAPairOverflowABodyMakesOnePairAndIsStillHeld)
{
    b2Body* base = Box(b2Vec2(0, 0), b2Vec2(2, 0.2f), 0.0f);
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(0, 0), base, CUserPin::SpriteHandle());
    b2Body* a = Box(b2Vec2(0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* b = Box(b2Vec2(-0.5f, 0), b2Vec2(1, 0.5f));
    b2Body* c = Box(b2Vec2(0, 0.5f), b2Vec2(0.5f, 1));
    pin->AttachBody(a);
    pin->AttachBody(b);
    b2SetPairOverflow(true);
    pin->AddBody(c);
    // The flag is global, so it is cleared before any check and doesn't carry over into later
    // work.
    b2SetPairOverflow(false);
    EXPECT_EQ(pin->GetNoCollisionPairs().size(), 2u);
    EXPECT_EQ(pin->GetBodies(), (std::vector<b2Body*>{a, b, c}));
}

// The anchor is stored relative to the body: 2.5 - 2 = 0.5. The stored position is refreshed by
// the task's update, so it must equal the world position computed from the body after the last
// step.
TEST_F(UserPinTest, PinsAndTheirPicturesFollowTheirBodiesAfterEveryStep)
{
    b2Body* falling = Box(b2Vec2(2, -3), b2Vec2(1, 0.5f));
    CUserPin* pin = Pins()->AddAttachedPin(Vec2f(2.5f, -3), falling, CUserPin::SpriteHandle());
    // An empty sprite handle doesn't mean a pin without a picture; the pin takes a default one.
    ASSERT_FALSE(pin->GetSprite().IsNull());
    EXPECT_EQ(pin->GetLocalAnchor(), Vec2f(0.5f, 0));
    for (int i = 0; i < 20; ++i)
        task->Update(0.016f);
    const Vec2f there = pin->GetWorldPosition();
    // y grows downwards, so a falling body goes from -3 towards larger values.
    EXPECT_GT(there.y, -2.5f) << "the body fell";
    EXPECT_EQ(pin->GetPosition(), there);
    const vosk::math::CVector2<int> pixel = pindle::CCamera::GetSingleton()->PhysicsToPixels(there);
    const Vec2f centre = pin->GetSprite()->GetAbsoluteCenterPoint();
    // The camera gives whole pixels while the sprite's centre is a float, hence the allowance of
    // one pixel.
    EXPECT_NEAR(centre.x, pixel.x, 1.0f);
    EXPECT_NEAR(centre.y, pixel.y, 1.0f);
}

TEST_F(UserPinTest, XmlKeepsPositionAndRemovabilityAndAlwaysNamesTheDefaultPicture)
{
    b2Body* body = Box(b2Vec2(1, 1), b2Vec2(1, 1));
    Pins()->AddAttachedPin(Vec2f(1.5f, 1), body, CUserPin::SpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(
                                                     "data/gfx/game_pin_03.xml")));
    Pins()->AddPlacedPin(Vec2f(-4, 2.5f), CUserPin::SpriteHandle());

    vosk::CXmlNode* written = vosk::XmlConvertFrom(*Pins(), "UserPins");
    // Made with the library's own conversion, so the expected text matches the written one digit
    // for digit, whatever radius the options hold.
    const std::string r = vosk::CastToString(radius);
    EXPECT_EQ(scenetest::XmlText(written),
              "<UserPins><UserPin gfx_file=\"data/gfx/game_pin_01.xml\" removeable=\"1\" ><Position x=\"1.5\" y=\"1\" "
              "></Position><Radius>" + r + "</Radius></UserPin><UserPin gfx_file=\"data/gfx/game_pin_01.xml\" "
              "removeable=\"0\" ><Position x=\"-4\" y=\"2.5\" ></Position><Radius>" + r + "</Radius></UserPin></UserPins>");

    task->ClearLevel();
    // The body is made before reading, to show that reading alone leaves the pins loose even when
    // a body lies under them.
    b2Body* again = Box(b2Vec2(1, 1), b2Vec2(1, 1));
    vosk::XmlConvertTo(written, *Pins());
    // The caller owns the node tree from XmlConvertFrom. It is needed until the pins are read back
    // and is freed right after.
    vosk::CXmlNode::FreeNode(written);
    ASSERT_EQ(Pins()->GetPins().size(), 2u);
    const CUserPin* first = Pins()->GetPins()[0];
    const CUserPin* second = Pins()->GetPins()[1];
    EXPECT_EQ(first->GetPosition(), Vec2f(1.5f, 1));
    EXPECT_TRUE(first->IsRemoveable());
    EXPECT_FALSE(second->IsRemoveable());
    EXPECT_EQ(first->GetSprite()->GetFileName(), "data/gfx/game_pin_01.xml");
    EXPECT_FALSE(first->IsAttached());
    EXPECT_EQ(first->GetFirstBody(), nullptr);

    // Attached once the bodies exist: onto the body under the pin, or onto the ground.
    Pins()->AttachLoosePins();
    // AttachLoosePins changes the pins in place: the pointers taken before the call now show the
    // attached state. The body spans 0 to 2, so it takes the pin at (1.5, 1); the pin at (-4, 2.5)
    // has no body under it and goes to the ground.
    EXPECT_TRUE(first->IsAttached());
    EXPECT_EQ(first->GetFirstBody(), again);
    EXPECT_EQ(first->GetLocalAnchor(), Vec2f(0.5f, 0));
    EXPECT_EQ(second->GetFirstBody(), World()->GetGroundBody());
    EXPECT_EQ(second->GetSprite()->GetFileName(), "data/gfx/game_pin_01.xml");

    struct SCase
    {
        const char* xml;
        Vec2f position;
        bool picture;
    };
    // In the first case x is not a number and becomes 0 while y is kept, the Radius of 9 is
    // ignored, and without a gfx_file the pin still gets a picture. In the second the path leads
    // out of the folder and is refused, which leaves the pin without a picture, and the unknown
    // element makes no pin.
    const SCase cases[] = {
        {"<UserPins><UserPin><Position x=\"nan\" y=\"2\"/><Radius>9</Radius></UserPin></UserPins>", {0, 2}, true},
        {"<UserPins><UserPin gfx_file=\"../x.xml\"/><Other/></UserPins>", {0, 0}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.xml);
        logtest::CRecordedLog log;
        // A list of its own on the same world, so each case starts empty and the task's pins are
        // left alone.
        CUserPinList list(World());
        vosk::CXmlNode* root = scenetest::ParseXml(c.xml);
        vosk::XmlConvertTo(root, list);
        vosk::CXmlNode::FreeNode(root);
        ASSERT_EQ(list.GetPins().size(), 1u);
        EXPECT_EQ(list.GetPins()[0]->GetPosition(), c.position);
        EXPECT_EQ(list.GetPins()[0]->GetRadius(), radius) << "the radius is not read";
        EXPECT_EQ(list.GetPins()[0]->GetSprite().IsNull(), !c.picture);
        // Only lines with the refusal text are counted, so other messages logged while reading
        // don't disturb the result.
        int refusals = 0;
        for (const auto& line : log.listener.lines)
            refusals += line.first.find("refused the picture file name") != std::string::npos;
        EXPECT_EQ(refusals, c.picture ? 0 : 1);
    }
}

}  // namespace
