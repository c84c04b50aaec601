// The level in play: stars picked up, removed and written; the ball tracker's weighing; the
// click on the ball; the level-end check; the ball check and default bounciness; contacts
// handed to listeners, sounds and debug boxes; erasing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level_play_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/cballtracker.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/cnocollisiontable.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/gamesounds.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/physicsqueries.h"
#include "pindle_full/timedscriptcommands.h"
#include "pindle_full/utils/clevelstats.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"

namespace {

using physicstest::Attach;
using physicstest::InBodyList;
using physicstest::MakeBox;
using physicstest::MakeCircle;
using pindle::CBallTracker;
using pindle::CCollectable;
using pindle::CPhysicsTask;

// One call of OnCollected as it arrived. The position is in screen pixels, not in the level's
// units.
struct CHeard
{
    int id;
    float x, y;
};

// Puts itself into the one global listener slot and empties that slot at its end, whoever is in it
// by then. So two of these must not overlap in one test.
class CSpyCollectableListener : public pindle::ICollectableListener
{
public:
    CSpyCollectableListener() { pindle::SetCollectableListener(this); }
    ~CSpyCollectableListener() override { pindle::SetCollectableListener(nullptr); }
    void OnCollected(int id, float x, float y) override { heard.push_back({id, x, y}); }
    std::vector<CHeard> heard;
};

// One contact point as a listener heard it. The body pointer is kept for comparing identities; the
// body may be gone by the time a test reads the record.
struct CCollision
{
    b2Body* other;
    float speed;
    b2Vec2 point;
    std::uint32_t levelTime;
};

// Writes into a vector that belongs to the test, because the listener goes with its body while the
// test still wants to read what was heard. The vector has to outlive the last update.
class CSpyCollisionListener : public pindle::ICollisionListener
{
public:
    explicit CSpyCollisionListener(std::vector<CCollision>* heard) : heard(heard) {}
    std::string GetType() const override { return "spy"; }
    void OnBodyRemoved() override {}
    void OnCollision(b2Body* other, float speed, const b2Vec2& point, std::uint32_t levelTime) override
    {
        heard->push_back({other, speed, point, levelTime});
    }
    void Serialize(vosk::CXmlFileSys&) override {}
    std::vector<CCollision>* heard;
};

class LevelObjectsTest : public ::testing::Test
{
protected:
    // The log comes first, so that whatever the task reports while it is constructed is recorded
    // too.
    void SetUp() override
    {
        log.reset(new logtest::CRecordedLog);
        task.reset(new CPhysicsTask);
    }
    // The reverse of SetUp: the task goes while the camera and the log are still there. The pair
    // overflow flag is global to the physics library, so it is lowered here in case a test stopped
    // before doing so itself.
    void TearDown() override
    {
        task.reset();
        b2SetPairOverflow(false);
        pindle::CCamera::Delete();
        log.reset();
    }

    CPhysicsTask::CPhysicsTaskImpl* Impl() { return task->GetImpl(); }
    pindle::CLevelStats& Stats() { return *task->GetScriptedEvents()->GetLevelStats(); }
    b2World* World() { return task->GetWorld(); }

    // Compares whole lines, including the line break the log adds, so part of a message does not
    // count.
    int Lines(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : log->listener.lines)
            n += line.first == text + "\n";
        return n;
    }

    // The ball, held still: its position stays exactly where it was put.
    b2Body* StillBall(const b2Vec2& at)
    {
        task->AddBall(at);
        b2Body* ball = task->FindBall();
        // The ball may not have been made; callers check the result for null themselves.
        if (ball)
            pindle::MakeBodyStatic(ball);
        return ball;
    }

    std::unique_ptr<logtest::CRecordedLog> log;
    std::unique_ptr<CPhysicsTask> task;
};

// Stars ---------------------------------------------------------------------------------------

TEST_F(LevelObjectsTest, CollectingAStarKeepsTheListAndTellsTheListenerOnce)
{
    for (int i = 0; i < 4; ++i)
        task->AddCollectable(b2Vec2(2.0f * i, -1.5f));
    CSpyCollectableListener listener;

    task->CollectStar(2, false);
    task->CollectStar(2, false);
    const auto& stars = task->GetCollectables();
    ASSERT_EQ(stars.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stars[i].id, i);
        EXPECT_EQ(stars[i].collected, i == 2);
    }
    ASSERT_EQ(listener.heard.size(), 1u) << "twice collected, once heard";
    EXPECT_EQ(listener.heard[0].id, 2);
    // The listener is told the place in pixels, converted by the camera: level point (4, -1.5)
    // becomes (640, 536).
    const auto pixel = pindle::CCamera::GetSingleton()->PhysicsToPixels(b2Vec2(4.0f, -1.5f));
    EXPECT_EQ(listener.heard[0].x, static_cast<float>(pixel.x));
    EXPECT_EQ(listener.heard[0].y, static_cast<float>(pixel.y));
    EXPECT_EQ(pixel.x, 640);
    EXPECT_EQ(pixel.y, 536);

    // Collected stars are not found any more; out-of-range indices do nothing.
    EXPECT_EQ(task->GetCollectableAt(b2Vec2(4.0f, -1.5f)), -1);
    // Star 3 is centred at (6, -1.5), so this point is 0.5 away and within its radius of 1.
    EXPECT_EQ(task->FindCollectableAt(b2Vec2(6.0f, -1.0f)), 3);
    // Index 4 is one past the end and -1 is what a failed search returns; both have to be ignored.
    task->CollectStar(4, false);
    task->CollectStar(-1, true);
    EXPECT_EQ(task->GetCollectables().size(), 4u);

    // Without a listener a star is still collected.
    pindle::SetCollectableListener(nullptr);
    task->CollectStar(0, false);
    EXPECT_TRUE(task->GetCollectables()[0].collected);
    EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(LevelObjectsTest, RemovingAStarMovesTheLastIntoItsPlace)
{
    for (int i = 0; i < 3; ++i)
        task->AddCollectable(b2Vec2(3.0f * i, 0));
    EXPECT_FALSE(task->RemoveCollectableAt(b2Vec2(3.0f, 1.0f))) << "on the circle is outside";
    EXPECT_TRUE(task->RemoveCollectableAt(b2Vec2(3.0f, 0.9f)));
    // A reference to the task's own list, so later removals show through it without asking again.
    const auto& stars = task->GetCollectables();
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[0].position.x, 0.0f);
    EXPECT_EQ(stars[1].position.x, 6.0f) << "the last star took place 1";
    EXPECT_EQ(stars[0].id, 0);
    // The star that moved gets the id of its new place, which keeps id and index equal.
    EXPECT_EQ(stars[1].id, 1);

    // The editor's erase takes stars first; removing the last one leaves the rest.
    EXPECT_TRUE(task->EraseAnythingAt(b2Vec2(6.0f, 0)));
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0].position.x, 0.0f);
}

// The ball's radius is 0.75 and a star's is 1, so the limit is 1.75 and strict: the star at
// exactly 1.75 stays, the one at 1.74 goes.
TEST_F(LevelObjectsTest, TheBallPicksUpStarsCloserThanTheTwoRadii)
{
    b2Body* ball = StillBall(b2Vec2(0, 0));
    ASSERT_NE(ball, nullptr);
    task->AddCollectable(b2Vec2(0, 1.75f));   // exactly 1.0 + 0.75 away
    task->AddCollectable(b2Vec2(-1.74f, 0));  // just inside
    CSpyCollectableListener listener;

    // An update with a step of zero redraws without moving time on, and the pickup belongs to the
    // step.
    task->Update(0.0f);
    EXPECT_FALSE(task->GetCollectables()[1].collected) << "a picture refresh picks nothing up";
    task->Update(0.016f);
    EXPECT_FALSE(task->GetCollectables()[0].collected);
    EXPECT_TRUE(task->GetCollectables()[1].collected);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].id, 1);
    EXPECT_EQ(task->GetBallPosition().x, 0.0f);

    // A ball whose first shape is no circle tests the stars at the origin with radius 0.
    task->ClearLevel();
    // The star under the box is not picked up. The other lies about 0.71 from the origin, which is
    // less than its own radius of 1 plus 0, so it is.
    b2Body* box = MakeBox(World(), b2Vec2(5, 5), b2Vec2(0.5f, 0.5f), 0.0f);
    Attach(box, "da_ball");
    task->AddCollectable(b2Vec2(5, 5));
    task->AddCollectable(b2Vec2(0.5f, 0.5f));
    task->Update(0.016f);
    EXPECT_FALSE(task->GetCollectables()[0].collected);
    EXPECT_TRUE(task->GetCollectables()[1].collected);
}

TEST_F(LevelObjectsTest, StarsAreWrittenAndReadAsCollectables)
{
    testsupport::CTempHome home;  // no picture files: the stars have none
    task->AddCollectable(b2Vec2(1, 2));
    task->AddCollectable(b2Vec2(-3.5f, 0.25f));
    task->AddCollectable(b2Vec2(7, -8));
    // A radius other than the default shows that the value is really written and read, not just
    // set again.
    Impl()->collectables[1].radius = 2.5f;
    // Collected before writing, to show that the flag does not survive the round trip.
    task->CollectStar(2, false);

    vosk::CXmlNode* root = vosk::CXmlNode::CreateNewNode();
    root->SetName("Collectables");
    {
        vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_WRITE);
        task->SerializeCollectables(fs);
    }
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(0)->GetName(), "Collectable");
    std::string file = "?";
    EXPECT_TRUE(root->GetChild(0)->ReadAttribute("gfx_file", file));
    EXPECT_EQ(file, "data/gfx/collectable.xml") << "the picture's own file name";
    // Something else among them is skipped, and a radius that is no number keeps 1.0.
    root->AddChild(vosk::XmlConvertFrom(std::string("x"), "NotAStar"));
    vosk::CXmlNode* odd = vosk::CXmlNode::CreateNewNode();
    odd->SetName("Collectable");
    // A record with nothing usable in it: no position, so it ends up at (0, 0), and a radius the
    // reader has to refuse.
    odd->AddChild(vosk::XmlConvertFrom(std::string("nan"), "Radius"));
    root->AddChild(odd);

    task->ClearLevel();
    EXPECT_TRUE(task->GetCollectables().empty());
    {
        vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_READ);
        task->SerializeCollectables(fs);
    }
    // Reading leaves the tree with the test, which frees it once the stars have been filled in.
    vosk::CXmlNode::FreeNode(root);

    const auto& stars = task->GetCollectables();
    ASSERT_EQ(stars.size(), 4u);
    const b2Vec2 expected[] = {b2Vec2(1, 2), b2Vec2(-3.5f, 0.25f), b2Vec2(7, -8), b2Vec2(0, 0)};
    for (int i = 0; i < 4; ++i) {
        // Ids count the stars that were read, not the children: the odd one follows the skipped
        // element and still gets 3.
        EXPECT_EQ(stars[i].id, i);
        EXPECT_FALSE(stars[i].collected) << "a file's stars are all to be collected";
        EXPECT_EQ(stars[i].position.x, expected[i].x);
        EXPECT_EQ(stars[i].position.y, expected[i].y);
    }
    EXPECT_EQ(stars[1].radius, 2.5f);
    EXPECT_EQ(stars[3].radius, 1.0f);
}

// Starts from a record that was already in use, with id 5 and collected, so that the reset on
// reading is visible.
TEST(CollectableRecord, ReadingResetsIdAndFlagAndRefusesOddPictureNames)
{
    logtest::CRecordedLog log;
    CCollectable star;
    star.id = 5;
    star.collected = true;
    vosk::CXmlNode* node = vosk::CXmlNode::CreateNewNode();
    node->SetName("Collectable");
    // A name that climbs out of its folder. Reading has to log the refusal and leave the star
    // without a picture, while the rest of the record is still taken.
    node->AddAttribute("gfx_file", vosk::CAnyContainer(std::string("../secret.xml")));
    vosk::XmlConvertTo(node, star);
    vosk::CXmlNode::FreeNode(node);
    EXPECT_EQ(star.id, -1);
    EXPECT_FALSE(star.collected);
    EXPECT_TRUE(star.sprite.IsNull());
    int refused = 0;
    for (const auto& line : log.listener.lines)
        refused += line.first.find("refused the picture file name \"../secret.xml\"") != std::string::npos;
    EXPECT_EQ(refused, 1);
}

// Ball tracker ----------------------------------------------------------------------------------

TEST(BallTracker, RecordsPositionsAndDrawnObjects)
{
    CBallTracker tracker;
    // The extremes start far beyond the other end, so the first point recorded replaces both.
    EXPECT_EQ(tracker.greatestY.y, -1000.0f);
    EXPECT_EQ(tracker.leastY.y, 1000.0f);
    tracker.RecordPosition(b2Vec2(1, 2));
    tracker.AddPoint(b2Vec2(1, -1));
    tracker.RecordPosition(b2Vec2(1, -1));
    // From (0, 0) to (1, 2) and on to (1, -1) is (1, 2) plus (0, -3), which gives (1, -1): the
    // moves are summed, not their lengths.
    EXPECT_EQ(tracker.netDisplacement.y, -1.0f) << "the first record counts from (0, 0)";
    EXPECT_EQ(tracker.netDisplacement.x, 1.0f);
    EXPECT_EQ(tracker.greatestY.y, 2.0f);
    EXPECT_EQ(tracker.leastY.y, -1.0f);

    tracker.frameCounter = 42;
    tracker.RecordDrawnObject(2, b2Vec2(4, 3));
    ASSERT_EQ(tracker.drawnObjects.size(), 1u);
    EXPECT_EQ(tracker.drawnObjects[0].kind, 2);
    EXPECT_EQ(tracker.drawnObjects[0].frame, 42);
    // From (1, -1) to (4, 3) is (3, 4), whose length is 5.
    EXPECT_EQ(tracker.drawnObjects[0].distance, 5.0f) << "from the last recorded position (1, -1)";

    tracker.liftCounter = 3;
    tracker.Reset();
    EXPECT_EQ(tracker.frameCounter, 0);
    EXPECT_EQ(tracker.liftCounter, 0);
    EXPECT_TRUE(tracker.drawnObjects.empty());
    EXPECT_EQ(tracker.netDisplacement.y, 0.0f);
}

// Tests the weighing on its own, with made-up windows. A drawing weighs 2 at distance 0, 0.75 at
// 10 and nothing at 20. The sum is held against a limit that depends on the counter, and the
// counter then rises by 1 or 2 or falls by 1, but not below 0.
TEST(BallTracker, EvaluationWeighsRecentDrawingsNearTheBall)
{
    struct SCase
    {
        const char* what;
        int objects;       // drawn at the frame counter
        float distance;    // each
        bool rose;
        float span;        // between the window's extremes
        // The two counters as they stand before the evaluation; the pair below holds them after
        // it. The second counts evaluations that were very heavy without the ball rising.
        int lift, near;    // before
        int liftAfter, nearAfter;
    };
    // In the rows that rise, the sum alone decides: four drawings give 8, above 7.5, and seven
    // give 14, above 12. In those that do not, the sum of 22 has to come up for at least the third
    // time and is then scaled by the span, at most 0.99.
    const SCase cases[] = {
        {"nothing drawn lowers the counter", 0, 0, true, 0, 2, 1, 1, 0},
        {"and it floors at 0", 0, 0, true, 0, 0, 0, 0, 0},
        {"three at distance 0 weigh 6: below 7.5", 3, 0, true, 0, 1, 0, 0, 0},
        {"a fourth makes 8: above 7.5", 4, 0, true, 0, 0, 0, 1, 0},
        {"6 is above 5.0 once the counter is 2", 3, 0, true, 0, 2, 0, 3, 0},
        {"above 12 raises by 2", 7, 0, true, 0, 0, 0, 2, 0},
        {"distance 20 weighs nothing", 10, 20, true, 0, 1, 0, 0, 0},
        {"distance 10 weighs 0.75 each", 11, 10, true, 0, 0, 0, 1, 0},
        {"very heavy, not rising, third time: span 0.5 x 22 = 11", 11, 0, false, 0.5f, 0, 2, 1, 3},
        {"span clamped to 0.99: 0.99 x 22 = 21.8 raises by 2", 11, 0, false, 5.0f, 0, 2, 2, 3},
        {"very heavy, not rising, only the second time", 11, 0, false, 5.0f, 2, 1, 1, 2},
        {"not rising, span too small: 0.4 x 22 = 8.8", 11, 0, false, 0.4f, 2, 3, 1, 4},
    };
    for (const SCase& c : cases) {
        // A new tracker for each row, so no counter or extreme carries over.
        CBallTracker tracker;
        tracker.frameCounter = 600;
        // Drawn at the current frame, so none of them is too old to count and the distance alone
        // sets the weight.
        for (int i = 0; i < c.objects; ++i)
            tracker.drawnObjects.push_back({0, 600, c.distance});
        // Up is negative y here, so -0.5 is a ball that rose and 0 is one that did not.
        tracker.netDisplacement.Set(0.0f, c.rose ? -0.5f : 0.0f);
        tracker.greatestY.Set(0.0f, c.span);
        tracker.leastY.Set(0.0f, 0.0f);
        tracker.liftCounter = c.lift;
        tracker.nearCounter = c.near;
        tracker.Evaluate();
        EXPECT_EQ(tracker.liftCounter, c.liftAfter) << c.what;
        EXPECT_EQ(tracker.nearCounter, c.nearAfter) << c.what;
        // Evaluating closes the window: extremes and displacement return to their starting values
        // for the next one.
        EXPECT_EQ(tracker.greatestY.y, -1000.0f) << c.what;
        EXPECT_EQ(tracker.leastY.y, 1000.0f) << c.what;
        EXPECT_EQ(tracker.netDisplacement.y, 0.0f) << c.what;
    }

    // Only the last 300 frames count: the walk stops at the first older record.
    CBallTracker tracker;
    tracker.frameCounter = 600;
    // The walk goes from the back: three at 600, then 300, whose age of exactly 300 still counts,
    // then 299, which ends it. The four weigh 8 and pass 7.5; without the one at 300 it would be
    // 6, and the counter would stay 0.
    for (int frame : {250, 350, 299, 300, 600, 600, 600})
        tracker.drawnObjects.push_back({0, frame, 0.0f});
    tracker.netDisplacement.Set(0.0f, -1.0f);
    tracker.Evaluate();
    EXPECT_EQ(tracker.liftCounter, 1) << "four records of weight 2 (frames 300 and 600), not the 350 behind 299";
}

TEST_F(LevelObjectsTest, DrawingsThatLiftTheBallPutItBack)
{
    testsupport::CTempHome home;
    pindle::CGlobalOptions* options = pindle::CGlobalOptions::Create();
    task->AddBall(b2Vec2(0, 0));
    b2Body* ball = task->FindBall();
    ASSERT_NE(ball, nullptr);
    // The place to return to is moved away from the ball's own, so that being put back can be seen
    // in x.
    pindle::GetPindleBridge(ball)->GetResetRecord()->position.Set(3, -2);

    for (bool reset : {false, true}) {
        options->gameplay->resetBallIfShapeLifting = reset;
        ball->SetCenterPosition(b2Vec2(0, 0), 0.0f);
        // Sets the counter directly to the value at which the next update acts, which saves
        // drawing enough to reach it.
        Impl()->ballTracker.liftCounter = 3;
        task->Update(0.016f);
        EXPECT_EQ(Impl()->ballTracker.liftCounter, 0);
        // The option decides whether the ball is moved. The counter is cleared and the event
        // counted either way.
        EXPECT_EQ(ball->GetCenterPosition().x, reset ? 3.0f : 0.0f) << reset;
    }
    EXPECT_EQ(Stats().drawing_under_the_ball, 2) << "counted whether or not the ball is put back";
    EXPECT_EQ(Impl()->ballTracker.frameCounter, 2);
    EXPECT_EQ(Impl()->ballTracker.lastPosition.x, 0.0f) << "the ball's place after the step, before the reset";

    // Every 60th step evaluates: a counter of 2 with nothing drawn falls to 1.
    Impl()->ballTracker.liftCounter = 2;
    // Two updates have run, and this loop makes 57 more, which brings the frame counter to 59. The
    // update after it is the 60th and evaluates.
    for (int i = 2; i < 59; ++i)
        task->Update(0.016f);
    EXPECT_EQ(Impl()->ballTracker.liftCounter, 2);
    task->Update(0.016f);
    EXPECT_EQ(Impl()->ballTracker.liftCounter, 1);
    // The options are a singleton; destroying them keeps the changed setting out of later tests.
    pindle::CGlobalOptions::Destroy();
}

// The stats and the tracker's list have to agree: what is refused or drawn in the editor appears
// in neither.
TEST_F(LevelObjectsTest, DrawnObjectsAreLoggedOutsideTheEditor)
{
    typedef vosk::math::CVector2<float> Vec2f;
    task->AddBall(b2Vec2(0, 0));
    task->Update(0.016f);  // the tracker learns where the ball is
    const b2Vec2 ball = Impl()->ballTracker.lastPosition;
    task->AddBoxObject(Vec2f(3, 4), 0.0f, Vec2f(1, 1), 0, pindle::CSpriteHandle(), false, true, {});
    std::vector<Vec2f> line = {Vec2f(0, 0), Vec2f(1, 0)};
    task->AddLineObject(Vec2f(-6, 0), 0.0f, line, 3, pindle::CSpriteHandle(), false, true);
    // A box only 0.01 wide is refused, so no body comes of it and nothing is recorded.
    task->AddBoxObject(Vec2f(3, 4), 0.0f, Vec2f(0.01f, 1), 0, pindle::CSpriteHandle(), false, true, {});
    const auto& drawn = Impl()->ballTracker.drawnObjects;
    ASSERT_EQ(drawn.size(), 2u) << "a refused stroke is not logged";
    EXPECT_EQ(Stats().drawn_objects, 2);
    EXPECT_EQ(drawn[0].kind, 0);
    EXPECT_EQ(drawn[0].frame, 1);
    // Measured from the place the tracker last recorded, which after one step need not be where
    // the ball was added.
    EXPECT_FLOAT_EQ(drawn[0].distance, (b2Vec2(3, 4) - ball).Length());
    EXPECT_EQ(drawn[1].kind, 3);

    Impl()->editorMode = true;
    // This box is large enough to be accepted, so nothing but the editor mode keeps it out of the
    // log.
    task->AddBoxObject(Vec2f(3, -4), 0.0f, Vec2f(1, 1), 0, pindle::CSpriteHandle(), false, true, {});
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(Stats().drawn_objects, 2);
}

// The ball -----------------------------------------------------------------------------------------

TEST_F(LevelObjectsTest, KickBallPushesOnlyBeyondTheBallsOwnMotion)
{
    struct SCase
    {
        const char* what;
        bool asleep;
        float vx, w;         // the ball's motion
        float force, torque; // the push
        float fx, t;         // applied
    };
    // The area of a circle of radius 0.75, about 1.767.
    const float m = 3.14159265f * 0.75f * 0.75f;  // density 1
    // The force that would give the ball this speed in a step of 0.017 s. A speed of 1 is worth
    // about 104, so 500 against it leaves 396, halved to 198. A speed of 10 is worth about 1040,
    // more than the push, so nothing is applied.
    auto f0 = [&](float vx) { return m * vx / 0.017f; };
    const SCase cases[] = {
        {"awake, at rest: halved", false, 0, 0, 500, 4.95f, 250, 2.475f},
        {"asleep: woken, not halved", true, 0, 0, 500, 4.95f, 500, 4.95f},
        {"moving right faster than the push, spinning faster: nothing", false, 10, 10, 500, 4.95f, 0, 0},
        {"faster, but spinning slower: the spin difference, push unreduced", false, 10, 1, 500, 4.95f, 250,
         (4.95f - 1.0f) * 0.5f},
        {"slower: the push less the motion", false, 1, 0, 500, 0, (500 - f0(1)) * 0.5f, 0},
        {"left against a rightward motion", false, 1, 0, -500, -4.95f, (-500 - f0(1)) * 0.5f, -2.475f},
        {"left, slower than the leftward motion: nothing", false, -10, -10, -500, -4.95f, 0, 0},
        {"no push at all: nothing", false, 0, 0, 0, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        task->ClearLevel();
        task->AddBall(b2Vec2(0, 0));
        b2Body* ball = task->FindBall();
        ASSERT_NE(ball, nullptr);
        // The expected forces rest on this mass, so a change of the ball's size or density fails
        // here first and not in every row.
        ASSERT_NEAR(ball->GetMass(), m, 1e-4f);
        ball->SetLinearVelocity(b2Vec2(c.vx, 0));
        ball->SetAngularVelocity(c.w);
        // Set directly, because a ball falls asleep by itself only after lying still for some
        // time.
        if (c.asleep)
            ball->m_flags |= b2Body::e_sleepFlag;
        // The y part is there to be ignored; the check on m_force.y shows that it is.
        task->KickBall(b2Vec2(c.force, 123.0f), c.torque);
        EXPECT_FALSE(ball->IsSleeping()) << c.what;
        EXPECT_NEAR(ball->m_force.x, c.fx, 1e-2f) << c.what;
        EXPECT_EQ(ball->m_force.y, 0.0f) << c.what << ": only x is used";
        EXPECT_NEAR(ball->m_torque, c.t, 1e-4f) << c.what;
    }

    // Outside the editor every click with a sideways push is told, with or without a ball.
    task->ClearLevel();
    // There is no ball at this point: the event is raised for the click, not for the push.
    task->KickBall(b2Vec2(500, 0), 1.0f);
    task->KickBall(b2Vec2(-500, 0), 1.0f);
    task->KickBall(b2Vec2(0, 500), 1.0f);
    EXPECT_EQ(Stats().clicked_ball, 2) << "x = 0 raises nothing";
    Impl()->editorMode = true;
    task->AddBall(b2Vec2(0, 0));
    task->KickBall(b2Vec2(500, 0), 1.0f);
    EXPECT_EQ(Stats().clicked_ball, 2) << "nothing in the editor";
    EXPECT_NEAR(task->FindBall()->m_force.x, 250.0f, 1e-3f) << "the push itself still happens";
}

// The check walks the body list and keeps what it read last, so with several balls the result
// depends on the order of the list.
TEST_F(LevelObjectsTest, TheBallCheckCountsBallsAndKeepsTheLastOnesState)
{
    const std::string none =
        "CPhysicsTask::RecheckBallPosition() - couldn't find any reference to the ball in this level.";
    const std::string several =
        "CPhysicsTask::RecheckBallPosition() - found multiple balls in this level, couldn't figure out which to use.";
    task->RecheckBallPosition();
    // The counts are totals over the whole log, so the later checks expect this one to stay at 1.
    EXPECT_EQ(Lines(none), 1);

    task->AddBall(b2Vec2(1, 1));
    task->RecheckBallPosition();
    EXPECT_EQ(Lines(none), 1);
    EXPECT_EQ(Lines(several), 0);
    EXPECT_EQ(Impl()->ballStartPosition.x, 1.0f);

    // Bodies are listed newest first: the last in the list is the first ball made.
    task->AddBall(b2Vec2(4, 2));
    task->FindBall()->SetLinearVelocity(b2Vec2(0, 3));
    task->RecheckBallPosition();
    EXPECT_EQ(Lines(several), 1);
    EXPECT_EQ(Lines(none), 1);
    b2Body* last = nullptr;
    // Repeats the walk of the check itself, so the expected ball follows the list order and not an
    // assumption about which one FindBall returns.
    for (b2Body* b = World()->GetBodyList(); b; b = b->GetNext())
        if (CPhysicsTask::CPhysicsTaskImpl::IsBall(b))
            last = b;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Impl()->ballStartPosition.x, last->GetCenterPosition().x);
    EXPECT_EQ(Impl()->ballStartLinearVelocity.y, last->GetLinearVelocity().y);
}

// A default applies where a body has no bounciness yet. The argument decides whether bodies other
// than balls get one as well.
TEST_F(LevelObjectsTest, DefaultRestitutionAndResetPositions)
{
    task->AddBall(b2Vec2(0, 0));
    b2Body* ball = task->FindBall();
    b2Body* other = MakeBox(World(), b2Vec2(3, 0), b2Vec2(0.5f, 0.5f));
    Attach(other, "crate");
    b2Body* bouncy = MakeBox(World(), b2Vec2(6, 0), b2Vec2(0.5f, 0.5f));
    Attach(bouncy, "da_ball");  // a second ball, already bouncing
    // A value that is neither zero nor one of the defaults, so any overwriting would show.
    bouncy->GetShapeList()->m_restitution = 0.2f;

    task->ApplyDefaultRestitution(false);
    EXPECT_EQ(ball->GetShapeList()->m_restitution, 0.3f) << "pindleBallRestitution";
    EXPECT_EQ(bouncy->GetShapeList()->m_restitution, 0.2f);
    EXPECT_EQ(other->GetShapeList()->m_restitution, 0.0f);
    task->ApplyDefaultRestitution(true);
    EXPECT_EQ(other->GetShapeList()->m_restitution, 0.15f) << "physicsDefaultRestitution";
    // The second pass covers the balls again, but this one is no longer at zero and keeps its 0.3.
    EXPECT_EQ(ball->GetShapeList()->m_restitution, 0.3f);

    // Reset records take the bodies' poses; the ball gets one when it has none.
    pindle::GetPindleBridge(bouncy)->SetResetRecord(nullptr);
    ball->SetCenterPosition(b2Vec2(2, -3), 0.5f);
    ball->SetLinearVelocity(b2Vec2(1, 1));
    // Both the body and its record have a velocity here, and neither may remain: a stored pose
    // starts at rest.
    pindle::GetPindleBridge(ball)->GetResetRecord()->linearVelocity.Set(9, 9);
    task->StoreResetPositions();
    const pindle::CResetRecord* record = pindle::GetPindleBridge(ball)->GetResetRecord();
    EXPECT_EQ(record->position.x, 2.0f);
    EXPECT_EQ(record->angle, 0.5f);
    EXPECT_EQ(record->linearVelocity.x, 0.0f);
    // Balls need a record to be put back at all, so a missing one is made; the crate has none and
    // gets none.
    ASSERT_NE(pindle::GetPindleBridge(bouncy)->GetResetRecord(), nullptr);
    EXPECT_EQ(pindle::GetPindleBridge(bouncy)->GetResetRecord()->position.x, 6.0f);
    EXPECT_EQ(pindle::GetPindleBridge(other)->GetResetRecord(), nullptr) << "no record, left alone";
    EXPECT_EQ(Lines("Somehow there's no reset shit for this one"), 1);
    EXPECT_EQ(Lines("Resetting reset positions"), 2);
}

// Both bodies carry the same name, and new bodies go to the front of the list, so the one made
// last is found first.
TEST_F(LevelObjectsTest, LookUps)
{
    b2Body* a = MakeBox(World(), b2Vec2(0, 0), b2Vec2(1, 1), 0.0f);
    Attach(a, "wall");
    b2Body* b = MakeBox(World(), b2Vec2(5, 0), b2Vec2(1, 1));
    Attach(b, "wall");
    EXPECT_EQ(task->FindBodyById("wall"), b) << "the first in the body list";
    EXPECT_EQ(task->FindBodyById("Wall"), nullptr);
    EXPECT_EQ(task->GetBodyAt(b2Vec2(0.5f, 0.5f)), a) << "static bodies too";
    // The boxes reach from -1 to 1 and from 4 to 6, and 2.5 falls into the gap.
    EXPECT_EQ(task->GetBodyAt(b2Vec2(2.5f, 0)), nullptr);
    const std::vector<b2Body*> all = task->GetAllBodies();
    EXPECT_EQ(static_cast<int>(all.size()), World()->GetBodyCount());
    EXPECT_EQ(all.front(), World()->GetBodyList());

    // An explosion pushes every body in reach, not only the player's.
    task->AddExplosion(b2Vec2(3, 0), 5.0f, 100.0f);
    EXPECT_GT(b->m_force.x, 0.0f);
}

// The level's end -----------------------------------------------------------------------------

TEST_F(LevelObjectsTest, LevelEndCheck)
{
    task->Update(0.016f);
    // An empty list must not count as all collected, or a level without stars would end on its
    // first step.
    EXPECT_FALSE(task->IsLevelFinished()) << "no stars: never finished by the check";
    task->SetLevelFinished(true);
    task->Update(0.016f);
    EXPECT_TRUE(task->IsLevelFinished()) << "a script's end stays";

    task->ClearLevel();
    task->AddCollectable(b2Vec2(0, 0));
    task->AddCollectable(b2Vec2(9, 0));
    task->CollectStar(0, false);
    task->Update(0.016f);
    EXPECT_FALSE(task->IsLevelFinished());
    task->CollectStar(1, false);
    for (int i = 0; i < 3; ++i) {
        // The second round uses a step of zero. Picking up stars needs a real step; this check
        // does not.
        task->Update(i == 1 ? 0.0f : 0.016f);
        EXPECT_TRUE(task->IsLevelFinished()) << "on every update, a refresh too";
    }
    task->SetLevelFinished(false);
    task->Update(0.016f);
    EXPECT_FALSE(task->IsLevelFinished()) << "a script's 'not finished' stays as well";
    task->ClearLevel();
    EXPECT_FALSE(task->IsLevelFinished());
}

TEST_F(LevelObjectsTest, TheLevelEndEventRunsOnEveryUpdateWhileAllStarsAreCollected)
{
    {
        // Lets the script's SetTimeout reach this task's queue. It lives in a block of its own, so
        // it is gone before the kernel is deleted below.
        pindle::CTimedScriptCommands timing([this] { return task->GetScriptedEvents(); });
        // The delay is far longer than the test runs, so the entries stay in the queue and its
        // size counts how often the event ran.
        vosk::CXmlNode* root = scenetest::ParseXml(
            "<Events><OnEvent event=\"event_levelend\"><ExecuteScript>SetTimeout(\"rec(end)\", 100000)"
            "</ExecuteScript></OnEvent></Events>");
        ASSERT_NE(root, nullptr);
        vosk::XmlConvertTo(root, *task->GetScriptedEvents());
        vosk::CXmlNode::FreeNode(root);
        const auto& queue = task->GetScriptedEvents()->GetTimedQueue();

        task->AddCollectable(b2Vec2(0, 0));
        task->Update(0.016f);
        EXPECT_TRUE(queue.empty());
        task->CollectStar(0, false);
        for (size_t i = 1; i <= 3; ++i) {
            task->Update(0.016f);
            // One more entry for each update: the event is not limited to the moment the last star
            // is taken.
            EXPECT_EQ(queue.size(), i);
        }
        task->SetLevelFinished(true);
        task->Update(0.016f);
        EXPECT_EQ(queue.size(), 3u) << "a script's end stops the check and its event";
    }
    log.reset();  // it listens to the log the application owns
    // The script brought up the kernel and the application; both are taken down so that the next
    // test starts without them.
    vosk::CKernel::Delete();
    vosk::CApplicationFactory::Delete();
}

// Contacts ---------------------------------------------------------------------------------------

class ContactsTest : public LevelObjectsTest
{
protected:
    void SetUp() override
    {
        LevelObjectsTest::SetUp();
        options = pindle::CGlobalOptions::Create();
        // The queue belongs to a global object and may hold polygons from an earlier test, while
        // the tests here compare its exact size.
        Queue()->polygons.clear();
    }
    void TearDown() override
    {
        Queue()->polygons.clear();
        LevelObjectsTest::TearDown();
        // Destroyed after the base class has ended the task, which works with these options.
        pindle::CGlobalOptions::Destroy();
    }
    static vosk::impl::CPolygonQueue* Queue() { return vosk::impl::CGlobalD3D::GetSingleton()->GetPolygonQueue(); }

    testsupport::CTempHome home;
    testsupport::CFakeClock clock{50000};
    playtest::CAudioSpyScope audio;
    pindle::CGlobalOptions* options = nullptr;
};

TEST_F(ContactsTest, ListenersHearTheSpeedAtThePointAndSoundsFollow)
{
    // Asked for before the clock moves, so that the application timer exists when the first second
    // passes.
    vosk::CGlobalAppTimer::GetSingleton();
    clock.Advance(1000);
    // The top of the ground is at 3 - 0.5 = 2.5, and the wheel's lowest point at 1.9 + 0.6 = 2.5,
    // so they touch from the start. Positive y is down.
    b2Body* ground = MakeBox(World(), b2Vec2(0, 3), b2Vec2(10, 0.5f), 0.0f);
    Attach(ground, "ground");
    b2Body* wheel = MakeCircle(World(), b2Vec2(0, 1.9f), 0.6f);
    Attach(wheel, "wheel");
    std::vector<CCollision> groundHeard, wheelHeard;
    // The bridge takes the listener over and deletes it with the body, so the test keeps just the
    // vectors.
    pindle::GetPindleBridge(ground)->SetCollisionListener(new CSpyCollisionListener(&groundHeard));
    pindle::GetPindleBridge(wheel)->SetCollisionListener(new CSpyCollisionListener(&wheelHeard));

    // A falling, spinning wheel lands on the ground.
    wheel->SetLinearVelocity(b2Vec2(0, 40));
    wheel->SetAngularVelocity(20);
    for (int i = 0; i < 10 && groundHeard.empty(); ++i)
        task->Update(0.016f);
    ASSERT_FALSE(groundHeard.empty());
    // Both sides are told of the same points, so the two lists grow together.
    ASSERT_EQ(groundHeard.size(), wheelHeard.size());
    EXPECT_EQ(groundHeard[0].levelTime, task->GetScriptedEvents()->GetClock()) << "the level's step clock";
    EXPECT_EQ(wheelHeard[0].levelTime, groundHeard[0].levelTime);
    EXPECT_EQ(groundHeard[0].other, wheel);
    EXPECT_EQ(wheelHeard[0].other, ground);
    const b2Vec2 p = groundHeard[0].point;
    EXPECT_EQ(wheelHeard[0].point.x, p.x);
    EXPECT_NEAR(p.y, 2.5f, 0.1f) << "on the ground's top";
    // The speed between the two bodies' material at the point: the wheel's own motion plus
    // its spin there (the ground is still).
    const b2Vec2 v = wheel->GetLinearVelocity();
    const float w = wheel->GetAngularVelocity();
    const b2Vec2 x = wheel->GetCenterPosition();
    // The velocity of a spinning body at a point is its own plus the spin times the lever arm. The
    // point is about 0.6 below the centre, so a spin of 20 adds up to about 12 sideways.
    const b2Vec2 at(v.x - w * (p.y - x.y), v.y + w * (p.x - x.x));
    EXPECT_FLOAT_EQ(groundHeard[0].speed, at.Length());
    EXPECT_GT(std::fabs(at.x), 5.0f) << "the spin shows";
    EXPECT_EQ(audio.Lines().size(), 1u) << "one impact sound for a loud landing";
    EXPECT_TRUE(Queue()->polygons.empty()) << "no debug boxes";

    // Resting: the listeners hear on every update; the pair stays silent.
    const size_t heard = groundHeard.size();
    for (int i = 0; i < 5; ++i) {
        clock.Advance(17);
        task->Update(0.016f);
    }
    EXPECT_GE(groundHeard.size(), heard + 5);
    EXPECT_EQ(audio.Lines().size(), 1u);

    // Without sounds, nothing for the audio task; shown collisions queue a white box per point.
    options->gameplay->playSoundEffects = false;
    options->debug->physicsShowCollisions = true;
    // Enough time that an earlier sound of this pair cannot be what keeps the next one silent; the
    // option has to do it.
    clock.Advance(5000);
    wheel->SetLinearVelocity(b2Vec2(0, 30));
    const size_t before = groundHeard.size();
    const std::uint32_t levelBefore = task->GetScriptedEvents()->GetClock();
    task->Update(0.016f);
    EXPECT_EQ(audio.Lines().size(), 1u);
    // Listeners hear once per contact point, so their new entries count the points and therefore
    // the boxes.
    EXPECT_EQ(Queue()->polygons.size(), groundHeard.size() - before);
    // 5 s of application time passed, but one step of level time: listeners hear the latter.
    ASSERT_GT(groundHeard.size(), before);
    // A step of 0.016 s counts as 17 ms on the level's clock, and the 5000 ms of application time
    // do not appear in it.
    EXPECT_EQ(groundHeard.back().levelTime, levelBefore + 17u);
}

// A body without a bridge has no listener and no name for a sound, so its contacts are skipped,
// except for the debug boxes, which need just the point.
TEST_F(ContactsTest, BodiesWithoutBridgesAreSeenOnlyWhenCollisionsAreShown)
{
    MakeBox(World(), b2Vec2(0, 3), b2Vec2(10, 0.5f), 0.0f);
    b2Body* box = MakeBox(World(), b2Vec2(0, 2.0f), b2Vec2(0.5f, 0.5f));
    box->SetLinearVelocity(b2Vec2(0, 20));
    for (int i = 0; i < 5; ++i)
        task->Update(0.016f);
    // The two really touch, so the empty queue is not for want of a contact.
    ASSERT_NE(World()->GetContactList(), nullptr);
    EXPECT_TRUE(Queue()->polygons.empty());
    EXPECT_TRUE(audio.Lines().empty());

    options->debug->physicsShowCollisions = true;
    task->Update(0.016f);
    EXPECT_FALSE(Queue()->polygons.empty());
    EXPECT_TRUE(audio.Lines().empty()) << "no bridges, no sound";
}

// The impact sounds go with the level: a loud landing just after the previous level's is
// heard, in a cleared level as in a new task's.
TEST_F(ContactsTest, ANewLevelIsHeardAtOnce)
{
    vosk::CGlobalAppTimer::GetSingleton();
    clock.Advance(1000);
    // Builds a landing from nothing and returns how many sounds it added. It stops at the first
    // one, or after ten updates when the landing stays silent.
    const auto land = [this] {
        b2Body* ground = MakeBox(World(), b2Vec2(0, 3), b2Vec2(10, 0.5f), 0.0f);
        Attach(ground, "ground");
        b2Body* crate = MakeBox(World(), b2Vec2(0, 2.0f), b2Vec2(0.5f, 0.5f));
        Attach(crate, "crate");
        crate->SetLinearVelocity(b2Vec2(0, 40));
        const size_t before = audio.Lines().size();
        for (int i = 0; i < 10 && audio.Lines().size() == before; ++i)
            task->Update(0.016f);
        return audio.Lines().size() - before;
    };
    ASSERT_EQ(land(), 1u);
    // So short a gap that times kept from the first level would still hold back the next sound.
    clock.Advance(5);
    task->ClearLevel();
    EXPECT_EQ(land(), 1u) << "the cleared level";
    clock.Advance(5);
    task.reset(new CPhysicsTask);
    EXPECT_EQ(land(), 1u) << "a new task's level";
}

// A listener whose script removes its own body (and so the bridge and the listener itself)
// while it hears a contact: the other body's listener still hears it, nothing touches what
// went, and the contact is not heard of again.
class CSelfRemovingListener : public pindle::ICollisionListener
{
public:
    // The body to remove goes into the member inherited from the listener interface.
    CSelfRemovingListener(CPhysicsTask* task, b2Body* own, int* calls) : task(task), calls(calls) { body = own; }
    std::string GetType() const override { return "self"; }
    void OnBodyRemoved() override {}
    void OnCollision(b2Body*, float, const b2Vec2&, std::uint32_t) override
    {
        // The pointer is copied to the stack first, because RemoveBody deletes this object and no
        // member may be read after it.
        int* counter = calls;
        task->RemoveBody(body, true);  // deletes this listener
        ++*counter;
    }
    void Serialize(vosk::CXmlFileSys&) override {}
    CPhysicsTask* task;
    int* calls;
};

// The crate's bottom at 2.5 meets the ground's top, and a box lying flat can touch at more than
// one point. The removed listener must not be called for a second one.
TEST_F(ContactsTest, AListenerMayRemoveItsOwnBody)
{
    b2Body* ground = MakeBox(World(), b2Vec2(0, 3), b2Vec2(10, 0.5f), 0.0f);
    Attach(ground, "ground");
    b2Body* crate = MakeBox(World(), b2Vec2(0, 2.0f), b2Vec2(0.5f, 0.5f));
    Attach(crate, "crate");
    int calls = 0;
    std::vector<CCollision> groundHeard;
    pindle::GetPindleBridge(crate)->SetCollisionListener(new CSelfRemovingListener(task.get(), crate, &calls));
    pindle::GetPindleBridge(ground)->SetCollisionListener(new CSpyCollisionListener(&groundHeard));
    crate->SetLinearVelocity(b2Vec2(0, 20));
    for (int i = 0; i < 10 && calls == 0; ++i)
        task->Update(0.016f);
    ASSERT_EQ(calls, 1) << "the first point's call removed the body";
    EXPECT_FALSE(InBodyList(World(), crate));
    EXPECT_GE(groundHeard.size(), 1u) << "the ground heard the crate";
    const size_t heard = groundHeard.size();
    // Two more updates, to see that no contact with the removed body is left to be reported.
    task->Update(0.016f);
    task->Update(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(groundHeard.size(), heard) << "the removed body's contact is gone";
}

// A body that leaves takes its impact-sound pair times: a new body made at the very same
// address is heard at once.
TEST_F(ContactsTest, ANewBodyAtALeftBodysAddressIsNotSilenced)
{
    vosk::CGlobalAppTimer::GetSingleton();
    clock.Advance(1000);
    b2Body* a = MakeBox(World(), b2Vec2(0, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    Attach(a, "a");
    b2Body* b = MakeBox(World(), b2Vec2(5, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    Attach(b, "b");
    // Plays the sound directly, which records the time for this pair of bodies without needing a
    // collision.
    pindle::PlayImpactSound(Impl()->impactSounds, a, b, 30.0f);
    ASSERT_EQ(audio.Lines().size(), 1u);

    task->RemoveBody(b, true);
    // Frees the removed body for good, so that the allocator can hand its memory to the next one.
    World()->CleanBodyList();
    b2Body* c = MakeBox(World(), b2Vec2(5, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    // The test means something only if the address is used again. Another address would be a new
    // pair and would be heard in any case.
    if (c != b)
        GTEST_SKIP() << "the allocator gave the new body another address";
    Attach(c, "c");
    clock.Advance(50);
    // To a table kept by addresses this is the same pair 50 ms later, so the sound is heard only
    // if the removal took the old time along.
    pindle::PlayImpactSound(Impl()->impactSounds, a, c, 30.0f);
    EXPECT_EQ(audio.Lines().size(), 2u);
}

// Erasing --------------------------------------------------------------------------------------------

TEST_F(LevelObjectsTest, ErasingTakesTheNearestRemovableBodyOrItsWholeRope)
{
    std::vector<b2Body*> rope;
    for (int i = 0; i < 3; ++i) {
        rope.push_back(MakeBox(World(), b2Vec2(static_cast<float>(i), 0), b2Vec2(0.5f, 0.1f)));
        Attach(rope.back(), "removeable_da_rope_7");
    }
    b2Body* otherRope = MakeBox(World(), b2Vec2(0, 5), b2Vec2(0.5f, 0.1f));
    Attach(otherRope, "removeable_da_rope_8");
    b2Body* drawn = MakeBox(World(), b2Vec2(10, 0), b2Vec2(0.5f, 0.5f));
    Attach(drawn, "removeable");
    b2Body* level = MakeBox(World(), b2Vec2(20, 0), b2Vec2(0.5f, 0.5f));
    Attach(level, "crate");

    // During a pair overflow nothing is erased.
    b2SetPairOverflow(true);
    task->EraseAt(b2Vec2(2.0f, 0.3f));
    EXPECT_FALSE(task->RemoveObjectAt(b2Vec2(10, 0)));
    b2SetPairOverflow(false);
    EXPECT_TRUE(InBodyList(World(), rope[2]));
    EXPECT_TRUE(InBodyList(World(), drawn));

    task->EraseAt(b2Vec2(2.0f, 0.3f));  // 0.2 from the third segment
    for (b2Body* segment : rope)
        EXPECT_FALSE(InBodyList(World(), segment));
    EXPECT_EQ(Stats().erased_objects, 1) << "one rope, one erase";
    EXPECT_TRUE(InBodyList(World(), otherRope));

    // A polygon's distance counts squared: 0.55 away is 0.3025, 0.45 away 0.2025.
    EXPECT_FALSE(task->RemoveObjectAt(b2Vec2(11.05f, 0)));
    EXPECT_TRUE(task->RemoveObjectAt(b2Vec2(10.95f, 0)));
    EXPECT_FALSE(InBodyList(World(), drawn));
    EXPECT_FALSE(task->RemoveObjectAt(b2Vec2(20, 0))) << "the level's own bodies stay";
    EXPECT_TRUE(InBodyList(World(), level));

    // The editor takes any body, and destroys it at once.
    EXPECT_TRUE(task->EraseAnythingAt(b2Vec2(20, 0)));
    EXPECT_FALSE(InBodyList(World(), level));
    EXPECT_FALSE(task->EraseAnythingAt(b2Vec2(30, 0)));
}

// Puts several kinds of objects on one spot to show which goes first, for the player's eraser and
// for the editor's, which differ.
TEST_F(LevelObjectsTest, ErasingPinsForcesAndTheEditorsOrder)
{
    typedef pindle::CUserPin::Vec2f Vec2f;
    b2Body* board = MakeBox(World(), b2Vec2(0, 0), b2Vec2(3, 0.5f));
    Attach(board, "removeable");
    pindle::CUserPinList* pins = task->GetUserPins();
    pindle::CUserPin* fixed = pins->AddAttachedPin(Vec2f(-2, 0), board, pindle::CUserPin::SpriteHandle());
    // Marked as fixed, so the player's eraser looks past it to the board beneath.
    fixed->SetRemoveable(false);
    pindle::CUserPin* loose = pins->AddAttachedPin(Vec2f(2, 0), board, pindle::CUserPin::SpriteHandle());
    EXPECT_EQ(task->GetUserPinAt(b2Vec2(2, 0), 0.0f), loose);
    EXPECT_EQ(task->GetUserPinAt(b2Vec2(9, 9), 0.0f), nullptr);

    // The player's eraser takes a removable pin and nothing else; a fixed pin is passed over
    // and the body under it goes.
    task->EraseAt(b2Vec2(2, 0));
    EXPECT_EQ(pins->GetPins().size(), 1u);
    EXPECT_EQ(Stats().erased_objects, 0) << "a pin is not an erased object";
    EXPECT_TRUE(InBodyList(World(), board));
    // Same board, other end. The pin here cannot be taken, so the board itself is removed.
    EXPECT_TRUE(task->RemoveObjectAt(b2Vec2(-2, 0)));
    EXPECT_FALSE(InBodyList(World(), board));

    // Two wall pins at one point: each removal takes one, the first in the list first.
    auto* first = new pindle::CWallPin;
    first->SetPosition(Vec2f(5, 5));
    auto* second = new pindle::CWallPin;
    second->SetPosition(Vec2f(5.1f, 5));
    auto* elsewhere = new pindle::CWallPin;
    elsewhere->SetPosition(Vec2f(-8, 5));
    for (pindle::CWallPin* pin : {first, second, elsewhere})
        task->AddWallPin(pin);
    EXPECT_EQ(task->GetWallPinAt(b2Vec2(5, 5), 0.0f), first);
    EXPECT_EQ(task->GetWallPinAt(b2Vec2(-8, 7), 0.0f), nullptr);
    // The point is 2 above or below the pin's centre, out of reach until the extra radius is
    // added.
    EXPECT_EQ(task->GetWallPinAt(b2Vec2(-8, 7), 2.0f), elsewhere) << "the extra radius widens the hit";
    EXPECT_TRUE(task->RemoveWallPinAt(b2Vec2(5, 5)));
    // The last pin has moved into the freed first place, so the order of the list is not kept on
    // removal.
    EXPECT_EQ(task->GetWallPins(), (std::vector<pindle::CWallPin*>{elsewhere, second}));
    EXPECT_FALSE(task->RemoveWallPinAt(b2Vec2(20, 20)));

    auto* force = new pindle::CForceObject;
    // The force reaches from x = 10 to 12. A point at 11 lies on it, one at 9 lies behind its
    // start and misses.
    force->SetPosition(Vec2f(10, 0));
    force->SetDirectionVector(Vec2f(2, 0));
    task->GetForceObjects().push_back(force);
    EXPECT_EQ(task->GetForceObjectAt(b2Vec2(11, 0)), force);
    EXPECT_EQ(task->GetForceObjectAt(b2Vec2(9, 0)), nullptr);

    // The editor: wall pin, force object, any user pin, star, body, one per erase.
    b2Body* crate = MakeBox(World(), b2Vec2(11, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    Attach(crate, "crate");
    task->AddCollectable(b2Vec2(11, 0));
    pins->AddAttachedPin(Vec2f(11, 0), crate, pindle::CUserPin::SpriteHandle())->SetRemoveable(false);
    auto* wall = new pindle::CWallPin;
    wall->SetPosition(Vec2f(11, 0));
    task->AddWallPin(wall);
    // Counted afresh, because pins from the steps above may still be in the lists.
    const size_t wallPins = task->GetWallPins().size();
    const size_t userPins = pins->GetPins().size();

    ASSERT_TRUE(task->EraseAnythingAt(b2Vec2(11, 0)));
    EXPECT_EQ(task->GetWallPins().size(), wallPins - 1);
    ASSERT_TRUE(task->EraseAnythingAt(b2Vec2(11, 0)));
    EXPECT_TRUE(task->GetForceObjects().empty());
    ASSERT_TRUE(task->EraseAnythingAt(b2Vec2(11, 0)));
    EXPECT_EQ(pins->GetPins().size(), userPins - 1) << "a pin that may not be removed goes too";
    ASSERT_TRUE(task->EraseAnythingAt(b2Vec2(11, 0)));
    EXPECT_TRUE(task->GetCollectables().empty());
    // The crate is still there after four erases, which shows that the body comes last.
    EXPECT_TRUE(InBodyList(World(), crate));
    ASSERT_TRUE(task->EraseAnythingAt(b2Vec2(11, 0)));
    EXPECT_FALSE(InBodyList(World(), crate));
    // The pile is used up, and an erase that finds nothing says so.
    EXPECT_FALSE(task->EraseAnythingAt(b2Vec2(11, 0)));
}

// Switching off is not counted: two calls are undone by a single one. The order of the bodies does
// not matter either, as the undoing call names them the other way round.
TEST_F(LevelObjectsTest, CollisionBetweenTwoBodiesIsSwitched)
{
    b2Body* a = MakeBox(World(), b2Vec2(0, 0), b2Vec2(1, 1));
    b2Body* b = MakeBox(World(), b2Vec2(0.5f, 0), b2Vec2(1, 1));
    task->SetCollisionBetween(a, b, false);
    task->SetCollisionBetween(a, b, false);
    EXPECT_FALSE(pindle::CNoCollisionTable::CanCollide(a, b));
    task->SetCollisionBetween(b, a, true);
    EXPECT_TRUE(pindle::CNoCollisionTable::CanCollide(a, b)) << "one switch on undoes any number off";
    // A call without a second body has to return without doing harm; nothing else is expected of
    // it.
    task->SetCollisionBetween(a, nullptr, false);
}

// Being removable takes both the name and a body that can move. The ball has the second but not
// the first, so it stays.
TEST_F(LevelObjectsTest, RemoveAllBodiesTakesTheRemovableOnes)
{
    b2Body* drawn = MakeBox(World(), b2Vec2(0, 0), b2Vec2(0.5f, 0.5f));
    Attach(drawn, "removeable");
    b2Body* rope = MakeBox(World(), b2Vec2(3, 0), b2Vec2(0.5f, 0.1f));
    Attach(rope, "removeable_da_rope_3");
    // Density 0 makes the body static, although its name is the same as that of the drawn one.
    b2Body* fixed = MakeBox(World(), b2Vec2(6, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    Attach(fixed, "removeable");
    task->AddBall(b2Vec2(9, 0));
    task->RemoveAllBodies();
    EXPECT_FALSE(InBodyList(World(), drawn));
    EXPECT_FALSE(InBodyList(World(), rope));
    EXPECT_TRUE(InBodyList(World(), fixed)) << "a static body is not removable";
    EXPECT_NE(task->FindBall(), nullptr);
}

}  // namespace
