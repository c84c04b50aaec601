// The physics task: its fixed step whatever dt, pictures following bodies, the play area,
// bodies leaving by removal, level clear and the world's bounds (with nothing left pointing
// at them), the collision filter in a stepping world, and the pair-overflow state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "physics_test_support.h"
#include "pindle_full/cnocollisiontable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/temp_home.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using physicstest::Attach;
using physicstest::InBodyList;
using physicstest::MakeBox;
using physicstest::MakeCircle;
using pindle::CNoCollisionTable;
using pindle::CPhysicsTask;
using pindle::CPindleGraphicsBridge;

// Compares the bytes and not the values, so even a difference in the last bit fails. A step with a
// slightly different length or order of operations would show.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Counts the listeners alive, so a test sees a bridge (which deletes its listener) go.
class CLifeListener : public pindle::ICollisionListener
{
public:
    // A bridge owns its listener, so each listener that goes tells of one bridge that went,
    // without reading a bridge that may already be freed.
    CLifeListener() { ++Alive(); }
    ~CLifeListener() override { --Alive(); }
    std::string GetType() const override { return "life"; }
    void OnBodyRemoved() override {}
    void OnCollision(b2Body*, float, const b2Vec2&, std::uint32_t) override {}
    void Serialize(vosk::CXmlFileSys&) override {}
    // Handed out by reference so that SetUp can clear what an earlier test left in it.
    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
};

// Holds one task and a recorded log for each test. The log is put in place before the task and
// removed after it, so that messages from the task's making and destruction are caught too.
class PhysicsTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLifeListener::Alive() = 0;
        log.reset(new logtest::CRecordedLog);
        task.reset(new CPhysicsTask);
    }
    void TearDown() override
    {
        // The task goes first because its destruction is what must bring the two counts below to
        // zero.
        task.reset();
        EXPECT_EQ(CLifeListener::Alive(), 0) << "every bridge went with its body";
        EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);
        log.reset();
    }

    b2World* World() { return task->GetWorld(); }

    // A dynamic box with a bridge that counts its life, resettable when a record is given.
    b2Body* Drawn(const b2Vec2& at, const std::string& id = "removeable", const pindle::CResetRecord* reset = nullptr)
    {
        // A box of one unit edge length, dynamic by its default density, so it falls in every
        // update that steps.
        b2Body* body = MakeBox(World(), at, b2Vec2(0.5f, 0.5f));
        CPindleGraphicsBridge* bridge = Attach(body, id);
        bridge->SetCollisionListener(new CLifeListener);
        // The record is copied to the heap for the bridge to keep, so callers may pass a local one
        // and use it for several bodies. Without a record the body is not put back by the play
        // area.
        if (reset)
            bridge->SetResetRecord(new pindle::CResetRecord(*reset));
        return body;
    }

    int ErrorLines(const std::string& text) const
    {
        // Counts whole lines that hold the text with or without the error mark in front. A line
        // that merely contains the text does not count.
        int n = 0;
        for (const auto& line : log->listener.lines)
            n += line.first == "[ERROR] " + text + "\n" || line.first == text + "\n";
        return n;
    }

    std::unique_ptr<logtest::CRecordedLog> log;
    // Declared after the log, so it is also destroyed before it if a test ends without TearDown.
    std::unique_ptr<CPhysicsTask> task;
};

TEST_F(PhysicsTaskTest, TheWorldIsTheOptionsBoxWithGravityDownAndTheTaskAsListenerAndFilter)
{
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(World()->GetGravity().x, 0.0f);
    // A positive y is down on the screen in this world, so falling bodies gain y.
    EXPECT_EQ(World()->GetGravity().y, 10.0f);
    EXPECT_EQ(World()->GetBodyCount(), 1) << "the ground body only";
    // The task's inner object is listener and filter at once through two base classes. Their
    // addresses can differ inside the object, hence the cast to the fitting base before each
    // comparison.
    EXPECT_EQ(World()->m_listener, static_cast<b2WorldListener*>(task->GetImpl()));
    EXPECT_EQ(World()->m_filter, static_cast<b2CollisionFilter*>(task->GetImpl()));
    EXPECT_TRUE(task->pinNewBodies);
    EXPECT_EQ(task->undoQueue, nullptr);

    // A body inside 50 x 50 is not frozen; one beyond it is.
    b2Body* inside = MakeBox(World(), b2Vec2(48, 0), b2Vec2(0.5f, 0.5f));
    // The box reaches from x = 51.5 to 52.5 and lies wholly beyond the limit of 50, while the
    // other ends at 48.5.
    b2Body* outside = MakeBox(World(), b2Vec2(52, 0), b2Vec2(0.5f, 0.5f));
    EXPECT_FALSE(inside->IsFrozen());
    EXPECT_TRUE(outside->IsFrozen());
}

TEST_F(PhysicsTaskTest, UpdateStepsOneFixedStepForEveryNonZeroDtAndOnlyMovesPicturesForZero)
{
    // Each dt on a fresh level with the same falling body: all non-zero values step alike.
    struct Result
    {
        b2Vec2 position;
        b2Vec2 picture;
    };
    // Clears the level first, so each run starts from the same state and results can be compared
    // bit by bit. The positions are returned as copies because the body is gone after the next
    // clear.
    auto run = [&](float dt) {
        task->ClearLevel();
        b2Body* body = Drawn(b2Vec2(1, -3));
        task->Update(dt);
        const CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
        return Result{body->GetCenterPosition(), bridge->GetLastPosition()};
    };

    const Result still = run(0.0f);
    EXPECT_EQ(still.position.x, 1.0f);
    EXPECT_EQ(still.position.y, -3.0f) << "no step";
    EXPECT_EQ(still.picture.y, -3.0f) << "the picture moved to its body all the same";

    const Result a = run(0.016f);
    EXPECT_GT(a.position.y, -3.0f);
    // A long, a negative and a slightly different dt. If the step were scaled by dt, these would
    // give other positions, and the negative one would run backwards.
    for (float dt : {1.0f, -1.0f, 0.017f}) {
        const Result b = run(dt);
        EXPECT_TRUE(SameBits(a.position.y, b.position.y)) << dt;
        // The picture of the first run is held against the body of this one, which also shows that
        // the picture takes the position after the step and not the one before.
        EXPECT_TRUE(SameBits(a.picture.y, b.position.y)) << dt;
    }

    // Two updates of 0.016 reach where the world's own two steps of 0.017 do.
    task->ClearLevel();
    b2Body* body = Drawn(b2Vec2(1, -3));
    task->Update(0.016f);
    task->Update(0.016f);
    // A bare world with the same bounds and gravity serves as the measure. Two steps of 0.017 with
    // 15 iterations must match to the bit, which they would not if the task passed on its 0.016.
    b2World reference(b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true);
    b2Body* same = MakeBox(&reference, b2Vec2(1, -3), b2Vec2(0.5f, 0.5f));
    reference.Step(0.017f, 15);
    reference.Step(0.017f, 15);
    EXPECT_TRUE(SameBits(body->GetCenterPosition().y, same->GetCenterPosition().y));
}

TEST_F(PhysicsTaskTest, PlayAreaPutsResettableBodiesBackOrRemovesThemAfterTheLevelsEnd)
{
    // The values all differ from a fresh body's, so a field that is not restored shows up.
    pindle::CResetRecord home;
    home.position.Set(2, -4);
    home.angle = 0.5f;
    home.linearVelocity.Set(1, 0);
    home.angularVelocity = 0.25f;

    struct Case
    {
        b2Vec2 at;
        bool reset;
    };
    // The limits are 35 to both sides, 15 down and 40 up, and a body exactly on a side limit still
    // counts as inside. The y cases keep a distance of 0.1 because the step before the check lets
    // the body fall by about 0.003.
    const Case cases[] = {
        {b2Vec2(35.0f, 0), false}, {b2Vec2(35.01f, 0), true},  {b2Vec2(-35.0f, 0), false},
        {b2Vec2(-35.01f, 0), true}, {b2Vec2(0, 14.9f), false}, {b2Vec2(0, 15.1f), true},
        {b2Vec2(0, -39.9f), false}, {b2Vec2(0, -40.1f), true},
    };
    for (const Case& c : cases) {
        task->ClearLevel();
        b2Body* body = Drawn(c.at, "piece", &home);
        task->Update(0.016f);
        if (c.reset) {
            // The record's values are met exactly although it holds a velocity of 1 in x. The
            // reset therefore comes after the step of the same update, as a step after it would
            // have moved the body on by 0.017.
            EXPECT_EQ(body->GetCenterPosition().x, 2.0f) << c.at.x << "," << c.at.y;
            EXPECT_EQ(body->GetCenterPosition().y, -4.0f);
            EXPECT_EQ(body->GetRotation(), 0.5f);
            EXPECT_EQ(body->GetLinearVelocity().x, 1.0f);
            EXPECT_EQ(body->GetAngularVelocity(), 0.25f);
        } else
            EXPECT_EQ(body->GetCenterPosition().x, c.at.x) << c.at.x << "," << c.at.y;
    }

    // Bodies without a reset record may wander.
    task->ClearLevel();
    // Well beyond the limit of 35, but made without a record, so there is no place to put it back
    // to.
    b2Body* drawn = Drawn(b2Vec2(40, 0));
    task->Update(0.016f);
    EXPECT_EQ(drawn->GetCenterPosition().x, 40.0f);

    // After the level's end a stray body is removed, unless the option says to reset it.
    b2Body* stray = Drawn(b2Vec2(36, 0), "piece", &home);
    // The body still has its record, so it is the finished level alone that turns the reset into a
    // removal.
    task->SetLevelFinished(true);
    task->Update(0.016f);
    EXPECT_TRUE(task->IsLevelFinished());
    EXPECT_FALSE(InBodyList(World(), stray));
    EXPECT_EQ(CLifeListener::Alive(), 1) << "only the wandering body's bridge is left";
}

TEST_F(PhysicsTaskTest, OptionToResetAfterTheLevelsEnd)
{
    testsupport::CTempHome home;
    // The options are a singleton created just for this test and destroyed at its end, so that the
    // changed setting does not reach the tests that follow.
    pindle::CGlobalOptions::Create();
    pindle::CGlobalOptions::GetSingleton()->gameplay->gameResetThingsIfLevelFinished = true;
    // A record left at its defaults puts the body at the origin, which tells a reset from a body
    // that merely stayed at 36.
    pindle::CResetRecord record;
    b2Body* stray = Drawn(b2Vec2(36, 0), "piece", &record);
    task->SetLevelFinished(true);
    task->Update(0.016f);
    EXPECT_TRUE(InBodyList(World(), stray));
    EXPECT_EQ(stray->GetCenterPosition().x, 0.0f);
    pindle::CGlobalOptions::Destroy();
}

TEST_F(PhysicsTaskTest, RemovingBodiesTakesBridgesAndTableEntriesAlong)
{
    // Two bodies share one id, as the pieces of a rope do, and the removal by id has to take both.
    b2Body* a = Drawn(b2Vec2(0, 0), "removeable_da_rope_1");
    b2Body* b = Drawn(b2Vec2(2, 0), "removeable_da_rope_1");
    b2Body* c = Drawn(b2Vec2(4, 0), "removeable");
    // The body that stays is part of both pairs, so the table is empty afterwards only if an entry
    // goes when either of its two bodies leaves.
    CNoCollisionTable::AddPair(a, c);
    CNoCollisionTable::AddPair(b, c);
    ASSERT_EQ(CLifeListener::Alive(), 3);

    task->RemoveBodiesById("removeable_da_rope_1", false);
    EXPECT_EQ(CLifeListener::Alive(), 1);
    // The removed body may still be read here, since its memory is kept until the next step. After
    // the update further down, neither of the two pointers may be used.
    EXPECT_EQ(a->GetUserData(), nullptr);
    EXPECT_FALSE(InBodyList(World(), a)) << "out of the list, destroyed at the next step";
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);

    // Removal without destruction keeps the body in the world without its bridge.
    task->RemoveBody(c, false);
    EXPECT_TRUE(InBodyList(World(), c));
    EXPECT_EQ(c->GetUserData(), nullptr);
    EXPECT_EQ(CLifeListener::Alive(), 0);

    // Null bodies do nothing.
    task->RemoveBody(nullptr, true);
    task->ForgetBody(nullptr);
    task->ResetBody(nullptr);
    task->Update(0.016f);

    // Flushing destroys at once.
    b2Body* d = Drawn(b2Vec2(6, 0), "gone");
    // Taken after the body was made, so the difference of one is that body alone.
    const int32_t before = World()->GetBodyCount();
    // The flag true frees the bodies within the call, so the count drops and the world's list of
    // bodies waiting for destruction is empty without a step.
    task->RemoveBodiesById("gone", true);
    EXPECT_EQ(World()->GetBodyCount(), before - 1);
    EXPECT_EQ(World()->m_bodyDestroyList, nullptr);
    (void)d;
}

TEST_F(PhysicsTaskTest, ClearLevelEmptiesTheWorldTheTableAndTheFlags)
{
    b2Body* a = Drawn(b2Vec2(0, 0));
    b2Body* b = Drawn(b2Vec2(0, 3));
    CNoCollisionTable::SetCollision(a, b, false);
    task->SetLevelFinished(true);
    b2World* old = World();
    task->ClearLevel();
    EXPECT_NE(World(), nullptr);
    // The one body left is the ground body that a new world brings with it.
    EXPECT_EQ(World()->GetBodyCount(), 1);
    EXPECT_EQ(CLifeListener::Alive(), 0);
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);
    EXPECT_FALSE(task->IsLevelFinished());
    (void)old;
}

TEST_F(PhysicsTaskTest, TheTaskFiltersContactsThroughTheTable)
{
    // Two overlapping bodies of one positive group: they touch unless the table forbids it.
    auto contacts = [&](bool forbid) {
        task->ClearLevel();
        b2Body* a = Drawn(b2Vec2(0, 0));
        b2Body* b = Drawn(b2Vec2(0.5f, 0.2f));
        // In Box2D a shared positive group makes two shapes collide whatever their other filter
        // bits say. The table must win even over that, or the second run would still find a
        // contact.
        a->GetShapeList()->m_groupIndex = 2;
        b->GetShapeList()->m_groupIndex = 2;
        if (forbid)
            CNoCollisionTable::SetCollision(a, b, false);
        // The filter is asked when the pair is made: renew the proxies as the game does.
        for (b2Body* body : {a, b})
            for (b2Shape* s = body->GetShapeList(); s; s = s->GetNext())
                s->ResetProxy(World()->m_broadPhase);
        task->Update(0.016f);
        return World()->GetContactCount();
    };
    // The run without the entry shows that the setup does produce a contact. Otherwise the zero
    // below would prove nothing.
    EXPECT_GT(contacts(false), 0);
    EXPECT_EQ(contacts(true), 0);
}

TEST_F(PhysicsTaskTest, BallFindResetAndBodiesLeavingAtTheWorldsBounds)
{
    task->AddBall(b2Vec2(0, -5));
    b2Body* ball = task->FindBall();
    ASSERT_NE(ball, nullptr);
    const CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(ball);
    EXPECT_EQ(bridge->GetId(), "da_ball");
    EXPECT_EQ(bridge->GetDrawingKind(), 1);
    ASSERT_NE(bridge->GetResetRecord(), nullptr);
    EXPECT_EQ(bridge->GetBody(), ball);
    EXPECT_EQ(bridge->GetLastPosition().y, -5.0f) << "placed when made";
    ASSERT_EQ(ball->m_shapeCount, 1);
    const b2CircleShape* circle = static_cast<const b2CircleShape*>(ball->GetShapeList());
    EXPECT_EQ(circle->m_radius, 0.75f);
    EXPECT_EQ(circle->m_friction, 0.3f);
    EXPECT_EQ(circle->m_restitution, 0.0f);

    for (int i = 0; i < 10; ++i)
        task->Update(0.016f);
    EXPECT_GT(ball->GetCenterPosition().y, -5.0f);
    // The ball was added at y = -5 but goes to the origin, because its record holds zeros and not
    // the place where it was added.
    task->ResetBall();
    EXPECT_EQ(ball->GetCenterPosition().x, 0.0f);
    EXPECT_EQ(ball->GetCenterPosition().y, 0.0f) << "a zeroed record";

    // A world smaller than the play area (the options allow it): the ball and a drawn body
    // fall through its bottom, which destroys them.
    testsupport::CTempHome home;
    pindle::CGlobalOptions::Create();
    // With 12 the world ends before the play area's limit of 15, so the ball reaches the bounds
    // before it could be put back.
    pindle::CGlobalOptions::GetSingleton()->gameplay->physicsWorldHeight = 12.0f;
    // The option takes effect here, where the new world is built.
    task->ClearLevel();
    task->AddBall(b2Vec2(0, 0));
    b2Body* drawn = Drawn(b2Vec2(5, 0));
    // AddBall gives the ball no counting listener, so one is set by hand to make the end of its
    // bridge visible.
    pindle::GetPindleBridge(task->FindBall())->SetCollisionListener(new CLifeListener);
    CNoCollisionTable::AddPair(drawn, task->FindBall());
    // The ground body does not leave, so this entry disappears only if the ball's own departure
    // clears it.
    CNoCollisionTable::AddPair(task->FindBall(), World()->GetGroundBody());
    int updates = 0;
    // The ball is looked up anew each time, as a kept pointer would be left behind when the world
    // destroys it. The limit of 600 turns a body that never leaves into a failed check instead of
    // an endless loop.
    while ((task->FindBall() || InBodyList(World(), drawn)) && updates < 600) {
        task->Update(0.016f);
        ++updates;
    }
    EXPECT_LT(updates, 600);
    EXPECT_EQ(CLifeListener::Alive(), 0) << "both bridges went, the ball's too";
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);
    // The ball has a reset record and the box has none, which is why one message is expected for
    // two lost bodies.
    EXPECT_EQ(ErrorLines("Physics broken, kinda. A resetable body passed the boarders and leaked and died."), 1)
        << "for the ball only";

    // The world frees them at the next step; nothing of the level reads them afterwards.
    for (int i = 0; i < 5; ++i)
        task->Update(0.016f);
    // An update with 0 refreshes the pictures without a step, so it would run into a bridge still
    // pointing at a freed body.
    task->Update(0.0f);
    EXPECT_EQ(World()->GetBodyCount(), 1);
    task->ClearLevel();
    pindle::CGlobalOptions::Destroy();
}

// Adds a started task named Game that records the script lines sent to it, so the request for the
// message box can be read without a real game.
class PhysicsOverflowTest : public PhysicsTaskTest
{
protected:
    void SetUp() override
    {
        PhysicsTaskTest::SetUp();
        vosk::CKernel::Delete();
        // The maker must be registered before StartTask can build the spy by its type name. The
        // second name, Game, is the one under which the request looks for its receiver.
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<physicstest::CGameSpy>("physics_test_game_spy");
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("physics_test_game_spy", "Game", 10, nullptr));
        physicstest::CGameSpy::Lines().clear();
    }
    void TearDown() override
    {
        // The flag is global to the physics library and would freeze the worlds of all tests that
        // follow.
        b2SetPairOverflow(false);
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        PhysicsTaskTest::TearDown();  // the recorded log goes before the log itself
        vosk::CApplicationFactory::Delete();
    }
};

TEST_F(PhysicsOverflowTest, AFullPairTableFreezesTheWorldAndAsksForTheMessageOnEveryUpdate)
{
    b2Body* body = Drawn(b2Vec2(0, 0));
    // An ordinary update first: it shows that the message does not come without cause and gives
    // the picture a known position.
    task->Update(0.016f);
    EXPECT_TRUE(physicstest::CGameSpy::Lines().empty()) << "nothing while the table has room";
    const b2Vec2 before = body->GetCenterPosition();
    CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);

    b2SetPairOverflow(true);
    body->SetCenterPosition(b2Vec2(3, 3), 0.0f);  // a picture refresh would follow this
    // The message is due for each kind of update, including the one with 0 that would normally
    // just refresh the pictures.
    for (float dt : {0.016f, 0.0f, 1.0f})
        task->Update(dt);
    EXPECT_EQ(body->GetCenterPosition().x, 3.0f) << "no step";
    EXPECT_EQ(bridge->GetLastPosition().x, before.x) << "no picture refresh";

    const std::string expected =
        "OpenPopUp(\"popup_messagebox\", \"You broke my game!\nToo many objects on the screen for the physics to "
        "keep up. Please restart the level.\", "
        "\"Game::ClosePopUp();Game::Reset();Game::Undo()\", \"Error\", \"\")";
    // One line for each of the three updates. The request is repeated for as long as the state
    // lasts and is not held back after the first.
    ASSERT_EQ(physicstest::CGameSpy::Lines().size(), 3u);
    for (const std::string& line : physicstest::CGameSpy::Lines())
        EXPECT_EQ(line, expected);

    // Called directly, the function sends its line without an update and without looking at how
    // many went before.
    pindle::ShowPhysicsOverflowPopUp();
    EXPECT_EQ(physicstest::CGameSpy::Lines().size(), 4u);

    // A new world ends the state.
    task->ClearLevel();
    EXPECT_FALSE(b2GetPairOverflow());
    // The same call that asked for the message before now steps the world again, and the count
    // stays at four.
    task->Update(0.016f);
    EXPECT_EQ(physicstest::CGameSpy::Lines().size(), 4u);
}

}  // namespace
