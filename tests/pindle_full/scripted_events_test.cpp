// The scripted events: the timed queue and its commands, the "Events" rules and their XML,
// game events with statistics and the tutorial link, emitters on bodies, and bodies leaving
// the world by every way (nothing keeps a freed body).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cscriptedcollisions.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/timedscriptcommands.h"
#include "scripted_test_support.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/kernel.h"

namespace {

using pindle::CPhysicsTask;
using pindle::CScriptedEvents;
using scriptedtest::CRecorder;
typedef std::vector<std::string> Lines;

class ScriptedEventsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        timing.reset();
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    std::string Run(const std::string& line)
    {
        return vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line, false);
    }

    CScriptedEvents events;
    std::unique_ptr<pindle::CTimedScriptCommands> timing{
        new pindle::CTimedScriptCommands([this] { return &events; })};
    CRecorder rec{"rec"};
};

TEST_F(ScriptedEventsTest, TimedLinesRunInDueOrderEqualTimesInTheOrderQueued)
{
    events.AddTimedScript("rec(a)", 100);
    events.AddTimedScript("rec(d)", 50);
    EXPECT_EQ("", Run("SetTimeout(\"rec(b)\", 100)"));
    EXPECT_EQ("", Run("SetTimeAt(\"rec(c)\", 100.9)"));  // fractions dropped

    events.Update(99);
    EXPECT_EQ(Lines{"rec(d)"}, rec.calls);
    events.Update(1);
    EXPECT_EQ((Lines{"rec(d)", "rec(a)", "rec(b)", "rec(c)"}), rec.calls);
    EXPECT_TRUE(events.GetTimedQueue().empty());
    EXPECT_EQ(100u, events.GetClock());
}

TEST_F(ScriptedEventsTest, SetTimeAtInThePastRunsNothingAtTheClockRunsInTheSamePass)
{
    events.Update(1000);
    EXPECT_EQ("", Run("SetTimeAt(\"rec(late)\", 999)"));
    EXPECT_TRUE(events.GetTimedQueue().empty());

    // A timed line that queues one for the very clock it runs at (it runs after that line,
    // in the same pass) and one with delay 0 (it runs at once).
    events.AddTimedScript("SetTimeAt(\"rec(now)\", 1017); SetTimeout(\"rec(zero)\", 0); SetTimeout(\"rec(next)\", 1)",
                          17);
    events.Update(17);
    EXPECT_EQ((Lines{"rec(zero)", "rec(now)"}), rec.calls);
    events.Update(1);
    EXPECT_EQ((Lines{"rec(zero)", "rec(now)", "rec(next)"}), rec.calls);

    // 0 or less runs at once; ClearTimed drops what waits.
    Run("SetTimeAt(\"rec(at0)\", 0)");
    Run("SetTimeout(\"rec(neg)\", -5)");
    EXPECT_EQ((Lines{"rec(zero)", "rec(now)", "rec(next)", "rec(at0)", "rec(neg)"}), rec.calls);
    Run("SetTimeout(\"rec(never)\", 1500)");
    EXPECT_EQ(1u, events.GetTimedQueue().size());
    EXPECT_EQ("", Run("ClearTimed()"));
    events.Update(5000);
    EXPECT_EQ(5u, rec.calls.size());
}

TEST_F(ScriptedEventsTest, TimingCommandsAnswerTheirErrorsAndLongDelaysWaitForTheClocksEnd)
{
    const std::string usage = "Error: SetTimeout( script, time ) requires atleast two parameter.";
    EXPECT_EQ(usage, Run("SetTimeout"));
    EXPECT_EQ(usage, Run("SetTimeout(\"rec(x)\")"));
    EXPECT_EQ(usage, Run("SetTimeout(5, 5)"));
    EXPECT_EQ(usage, Run("SetTimeout(\"rec(x)\", soon)"));
    EXPECT_EQ("Error: SetTimeAt( script, time ) requires atleast two parameter.", Run("SetTimeAt()"));
    EXPECT_TRUE(events.GetTimedQueue().empty());

    // Delays past the clock's range wait until its end instead of wrapping round to now.
    events.Update(1000);
    Run("SetTimeout(\"rec(far)\", 99999999999)");
    events.AddTimedScript("rec(far2)", std::numeric_limits<std::uint32_t>::max());
    ASSERT_EQ(2u, events.GetTimedQueue().size());
    EXPECT_EQ(std::numeric_limits<std::uint32_t>::max(), events.GetTimedQueue().front().due);
    events.Update(60000);
    EXPECT_TRUE(rec.calls.empty());

    // Without scripted events to queue on, the commands say so.
    pindle::CTimedScriptCommands orphan([] { return static_cast<CScriptedEvents*>(nullptr); });
    EXPECT_EQ("Error: SetTimeout() has no level.", Run("SetTimeout(\"rec(x)\", 10)"));
    EXPECT_EQ("Error: ClearTimed() has no level.", Run("ClearTimed()"));
}

TEST_F(ScriptedEventsTest, AScriptMayClearTheEventsOrDeleteThemWhileTheyRun)
{
    events.AddTimedScript("rec(1)", 10);
    events.AddTimedScript("rec(2)", 10);
    rec.onCall = [this] { events.Clear(); };
    events.Update(10);
    EXPECT_EQ(Lines{"rec(1)"}, rec.calls);
    EXPECT_EQ(0u, events.GetClock());

    auto* doomed = new CScriptedEvents;
    doomed->AddTimedScript("rec(3)", 10);
    doomed->AddTimedScript("rec(4)", 10);
    rec.onCall = [&doomed] {
        delete doomed;
        doomed = nullptr;
    };
    doomed->Update(10);
    EXPECT_EQ((Lines{"rec(1)", "rec(3)"}), rec.calls);
    EXPECT_EQ(nullptr, doomed);
}

// Hears the player's actions as event numbers.
class CTutorialSpy : public pindle::ITutorialRunner
{
public:
    int GetType() override { return 1; }
    bool IsFinished() override { return false; }
    void Update() override {}
    void NextPage() override {}
    void OnEvent(int number) override { heard.push_back(number); }
    std::vector<int> heard;
};

TEST_F(ScriptedEventsTest, GameEventsCountInTheStatisticsAndReachALinkedTutorial)
{
    auto* spy = new CTutorialSpy;
    const pindle::CTutorialRunnerPtr link(spy);
    events.SetTutorial(link);
    events.OnDrawObject(2);
    events.OnDrawRope();
    events.OnEraseObject();
    events.OnDrawPin();
    events.OnBallClickLeft();
    events.OnBallClickRight();
    EXPECT_EQ((std::vector<int>{1, 5, 2, 6, 7, 8}), spy->heard);

    events.Clear();  // the link stays; the counts start again
    events.OnDrawObject(0);
    events.OnDrawObject(1);
    events.SetTutorial(pindle::CTutorialRunnerPtr());
    events.OnBallClickLeft();  // without a tutorial: counted only
    EXPECT_EQ((std::vector<int>{1, 5, 2, 6, 7, 8, 1, 1}), spy->heard);

    events.Update(1234);
    pindle::CLevelStats* stats = events.GetLevelStats();
    EXPECT_EQ(1234u, stats->time);
    EXPECT_EQ(2, stats->drawn_objects);
    EXPECT_EQ(1, stats->clicked_ball);
    EXPECT_EQ(0, stats->drawn_ropes);

    // The level start resets every counter and the texts, but not the level's file name.
    stats->drawn_pins = 4;
    stats->has_awesome_solution = true;
    stats->Version = "9";
    stats->PlaybackFile = "x.xml";
    stats->LevelFilename = "data/levels/a.xml";
    stats->with_files = true;
    events.OnLevelStart();
    EXPECT_EQ(0, stats->drawn_objects);
    EXPECT_EQ(0, stats->drawn_pins);
    EXPECT_FALSE(stats->has_awesome_solution);
    EXPECT_EQ("1.0.0", stats->Version);
    EXPECT_EQ("", stats->PlaybackFile);
    EXPECT_EQ("data/levels/a.xml", stats->LevelFilename);
    EXPECT_FALSE(stats->with_files);
    EXPECT_TRUE(events.GetTimedQueue().empty()) << "automated tests are off";
}

TEST_F(ScriptedEventsTest, AutomatedTestRunsAreQueuedAsTheGamesOwnLines)
{
    testsupport::CTempHome home;
    pindle::CGlobalOptions::Create()->debug->runAutomatedTests = true;
    events.OnLevelStart();
    pindle::CGlobalOptions::Destroy();

    const auto& queue = events.GetTimedQueue();
    ASSERT_GE(queue.size(), 3u);
    EXPECT_EQ("Game::RecordingStart(debug)", queue.front().script);
    EXPECT_EQ(0u, queue.front().due);
    bool leaves = false;
    for (const auto& entry : queue) {
        EXPECT_FALSE(entry.fromLevel) << entry.script;
        EXPECT_EQ(0u, entry.script.rfind("Game::", 0)) << entry.script;
        leaves = leaves || entry.script == "Game::LoadNextLevel()";
    }
    EXPECT_TRUE(leaves);
}

std::string WriteEvents(CScriptedEvents& events)
{
    vosk::CXmlNode* root = vosk::XmlConvertFrom(events, "Events");
    const std::string text = scenetest::XmlText(root);
    vosk::CXmlNode::FreeNode(root);
    return text;
}

TEST_F(ScriptedEventsTest, TheFirstRuleOfAnEventWinsAndUnknownNamesWriteBackEmpty)
{
    vosk::CXmlNode* root = scenetest::ParseXml(
        "<Events>"
        "<OnEvent event=\"event_startup\"><ExecuteScript>SetTimeout(\"rec(first)\", 10)</ExecuteScript></OnEvent>"
        "<OnEvent event=\"event_startup\"><ExecuteScript>SetTimeout(\"rec(second)\", 10)</ExecuteScript></OnEvent>"
        "<OnEvent event=\"event_bogus\"><ExecuteScript>ClearTimed()</ExecuteScript></OnEvent>"
        "<OnEvent><ExecuteScript>dropped</ExecuteScript></OnEvent>"
        "<OnEvent event=\"event_drawanobject\"/>"
        "</Events>");
    ASSERT_NE(nullptr, root);
    vosk::XmlConvertTo(root, events);
    vosk::CXmlNode::FreeNode(root);

    const std::map<int, std::string> expected = {
        {0, "ClearTimed()"}, {1, "SetTimeout(\"rec(first)\", 10)"}, {3, ""}};
    EXPECT_EQ(expected, events.GetEventRules());

    // The level start runs the first rule only, as a level's script.
    events.OnLevelStart();
    ASSERT_EQ(1u, events.GetTimedQueue().size());
    EXPECT_EQ("rec(first)", events.GetTimedQueue().front().script);
    EXPECT_TRUE(events.GetTimedQueue().front().fromLevel);

    // Id 0 is never raised; ClearEvent makes an empty rule; unknown names change nothing.
    events.OnLevelEnd();
    events.OnDrawObject(0);
    EXPECT_EQ(1u, events.GetTimedQueue().size());
    events.ClearEvent("event_levelend");
    events.ClearEvent("event_nothing");
    events.ClearEvent("");
    EXPECT_EQ(4u, events.GetEventRules().size());
    EXPECT_EQ("", events.GetEventRules().at(2));

    EXPECT_EQ("<Events>"
              "<OnEvent event=\"\" ><ExecuteScript>ClearTimed()</ExecuteScript></OnEvent>"
              "<OnEvent event=\"event_startup\" ><ExecuteScript>SetTimeout(&quot;rec(first)&quot;, 10)</ExecuteScript>"
              "</OnEvent>"
              "<OnEvent event=\"event_levelend\" ><ExecuteScript></ExecuteScript></OnEvent>"
              "<OnEvent event=\"event_drawanobject\" ><ExecuteScript></ExecuteScript></OnEvent>"
              "</Events>",
              WriteEvents(events));

    EXPECT_EQ(0, CScriptedEvents::GetEventId("Event_startup"));
    EXPECT_EQ("", CScriptedEvents::GetEventName(4));
}

// Many lines queued out of order, some for the same time: each goes in before the first
// line due later, whatever was queued or taken out before it.
TEST_F(ScriptedEventsTest, ManyTimedLinesKeepDueOrderAndArrivalOrderAcrossRunsAndClears)
{
    const int delays[] = {300, 100, 300, 200, 100, 400, 200, 300};
    for (int i = 0; i < 8; ++i)
        events.AddTimedScript("rec(" + std::to_string(i) + ")", std::uint32_t(delays[i]));
    events.Update(150);
    EXPECT_EQ((Lines{"rec(1)", "rec(4)"}), rec.calls);
    events.AddTimedScript("rec(8)", 50);   // at 200, after the two queued for 200
    events.AddTimedScript("rec(9)", 0);    // at 150: first
    events.AddTimedScript("rec(10)", 250); // at 400, after 5
    Lines queued;
    for (const auto& entry : events.GetTimedQueue())
        queued.push_back(entry.script + "@" + std::to_string(entry.due));
    EXPECT_EQ((Lines{"rec(9)@150", "rec(3)@200", "rec(6)@200", "rec(8)@200", "rec(0)@300", "rec(2)@300", "rec(7)@300",
                     "rec(5)@400", "rec(10)@400"}),
              queued);
    events.Update(1000);
    EXPECT_EQ((Lines{"rec(1)", "rec(4)", "rec(9)", "rec(3)", "rec(6)", "rec(8)", "rec(0)", "rec(2)", "rec(7)", "rec(5)",
                     "rec(10)"}),
              rec.calls);
    rec.calls.clear();
    Run("ClearTimed()");
    events.AddTimedScript("rec(late)", 20);
    events.AddTimedScript("rec(soon)", 10);
    events.Update(20);
    EXPECT_EQ((Lines{"rec(soon)", "rec(late)"}), rec.calls);
}

// Bodies in a physics task: every way of leaving drops what the events hold of a body.
class ScriptedDeparturesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        task.reset();
        pindle::CGlobalOptions::Destroy();
        vosk::CApplicationFactory::Delete();
    }

    CScriptedEvents& Events() { return *task->GetScriptedEvents(); }

    // A removable box with an emitter and a timed line of its own.
    b2Body* Held(const b2Vec2& at, const std::string& line)
    {
        b2Body* body = physicstest::MakeBox(task->GetWorld(), at, b2Vec2(0.5f, 0.5f));
        physicstest::Attach(body, "removeable");
        Events().AddParticleEmitter(body, "no effect", 10, vosk::math::CVector2<float>(0, 0));
        pindle::SetCurrentCollisionBody(body);
        Events().AddTimedScript(line, 100000);
        pindle::SetCurrentCollisionBody(nullptr);
        return body;
    }

    Lines QueuedLines()
    {
        Lines lines;
        for (const auto& entry : Events().GetTimedQueue())
            lines.push_back(entry.script);
        return lines;
    }

    testsupport::CTempHome home;
    std::unique_ptr<CPhysicsTask> task{new CPhysicsTask};
};

TEST_F(ScriptedDeparturesTest, RemovalResetClearAndTheWorldsBoundsDropEntriesAndEmitters)
{
    b2Body* a = Held(b2Vec2(-3, 0), "a");
    b2Body* b = Held(b2Vec2(3, 0), "b");
    Events().AddTimedScript("free", 100000);  // belongs to no body
    ASSERT_EQ(2u, Events().GetEmitters().size());

    task->RemoveBody(a, true);
    EXPECT_EQ((Lines{"b", "free"}), QueuedLines());
    Events().AddTimedScript("sooner", 99999);  // the queue stays in order after a removal
    Events().AddTimedScript("later", 100001);
    EXPECT_EQ((Lines{"sooner", "b", "free", "later"}), QueuedLines());
    EXPECT_EQ(b, Events().GetEmitters().front()->body);

    // A body put back lets go too, and its rules start afresh.
    auto* rules = new pindle::CScriptedCollisions;
    rules->GetRules().emplace_back(new pindle::CScriptedCollisions::CRule);
    rules->GetRules().front()->lastRun = 777;
    pindle::GetPindleBridge(b)->SetCollisionListener(rules);
    rules->SetBody(b);
    pindle::GetPindleBridge(b)->SetResetRecord(new pindle::CResetRecord);
    pindle::SetCurrentCollisionBody(b);
    task->ResetBody(b);
    EXPECT_EQ(nullptr, pindle::GetCurrentCollisionBody());
    EXPECT_EQ((Lines{"sooner", "free", "later"}), QueuedLines());
    EXPECT_TRUE(Events().GetEmitters().empty());
    EXPECT_FALSE(rules->GetRules().front()->lastRun.has_value());

    Held(b2Vec2(0, 0), "c");
    task->ClearLevel();
    EXPECT_TRUE(Events().GetTimedQueue().empty());
    EXPECT_TRUE(Events().GetEmitters().empty());

    // A world smaller than the play area: a drawn body falls through its bottom edge, and
    // the world frees it there.
    pindle::CGlobalOptions::Create()->gameplay->physicsWorldHeight = 12.0f;
    task->ClearLevel();
    b2Body* falling[] = {Held(b2Vec2(0, 0), "d"), Held(b2Vec2(0, -8), "e")};
    auto anyLeft = [&] {
        return physicstest::InBodyList(task->GetWorld(), falling[0]) ||
               physicstest::InBodyList(task->GetWorld(), falling[1]);
    };
    for (int i = 0; i < 600 && anyLeft(); ++i)
        task->Update(0.016f);
    EXPECT_FALSE(anyLeft());
    EXPECT_TRUE(Events().GetEmitters().empty()) << "both fell";
    EXPECT_EQ(Lines{}, QueuedLines());
    for (int i = 0; i < 20; ++i)
        task->Update(0.016f);  // nothing reads the freed bodies
}

TEST_F(ScriptedDeparturesTest, TheTaskAdvancesTheEventsOnlyForStepsForward)
{
    task->Update(0.016f);
    task->Update(1.0f);
    EXPECT_EQ(34u, Events().GetClock());
    task->Update(0.0f);
    task->Update(-1.0f);
    EXPECT_EQ(34u, Events().GetClock());
    task->ClearLevel();
    EXPECT_EQ(0u, Events().GetClock());
}

TEST_F(ScriptedDeparturesTest, EmittersPlayAtTheirOffsetTurnedWithTheBodyEveryInterval)
{
    scriptedtest::CEffectFiles files;
    gfxengine::CGfxRig rig;
    pindle::CCamera::Delete();
    b2Body* body = physicstest::MakeBox(task->GetWorld(), b2Vec2(1.5f, -2), b2Vec2(0.5f, 0.5f), 0.0f, 1.5707964f);
    physicstest::Attach(body, "sign");
    Events().AddParticleEmitter(body, "fire", 100, vosk::math::CVector2<float>(1, 0));

    std::vector<size_t> live;
    for (int i = 0; i < 12; ++i) {
        task->Update(0.016f);
        live.push_back(Events().GetParticleSystem()->GetLive().size());
    }
    // Fires once the clock is more than 100 ms past the last time: at 102 and at 204.
    EXPECT_EQ((std::vector<size_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}), live);

    // At pixel (560, 552): the body's (1.5, -2) and (1, 0) turned a quarter to (0, 1).
    EXPECT_EQ(vosk::math::CVector2<int>(560, 552), pindle::CCamera::GetSingleton()->PhysicsToPixels(b2Vec2(1.5f, -1)));
    const vosk::math::CVector2<float> centre = Events().GetParticleSystem()->GetLive().back()->GetCentre();
    EXPECT_NEAR(560.0f, centre.x, 4.0f);
    EXPECT_NEAR(552.0f, centre.y, 4.0f);

    task->ClearLevel();
    EXPECT_TRUE(Events().GetParticleSystem()->GetLive().empty());
    pindle::CCamera::Delete();
}

}  // namespace
