// Collision listeners in a physics task, deciding on the level time they are handed (the
// application clock stands still unless a test moves it): made by their exact type names;
// the cannon schedules one explosion per period at the point fixed to its body, in a line
// whose numbers reach the game's command unchanged; the scripted rules with their limits,
// time-outs, the other body's kind and age, UIDs and XML, and the lines their scripts queue,
// which belong to their body; in a stepped world, rules and cannons act on the same steps
// whatever the application clock does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/ccannoncollision.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cscriptedcollisions.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/timedscriptcommands.h"
#include "scene_test_support.h"
#include "support/temp_home.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CCannonCollision;
using pindle::CScriptedCollisions;
using pindle::ICollisionListener;
typedef std::array<float, 4> Explosion;
typedef std::vector<std::string> Lines;
typedef std::optional<std::uint32_t> LevelMs;

struct CGameRecord
{
    Lines lines;                        // every line the task was given
    std::vector<Explosion> explosions;  // the numbers of "PhysicsAddExplosion" as floats
    std::function<void()> removeAll;    // what "PhysicsRemoveAllBodies()" does
};

CGameRecord& Record()
{
    static CGameRecord record;
    return record;
}

// "PhysicsAddExplosion(x, y, radius, force)" as the game's command reads its numbers.
class CExplosionCommand : public vosk::CConsoleCommand
{
public:
    std::string Execute(vosk::CConsoleParams* params) override
    {
        Explosion numbers{};
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(vosk::CVariable::TYPE_NUMBER, params->GetType(i)) << params->GetString(i);
            numbers[i] = static_cast<float>(params->GetNumber(i));
        }
        Record().explosions.push_back(numbers);
        return "";
    }
    std::string Execute() override { return "no numbers"; }
};

class CRemoveAllCommand : public vosk::CConsoleCommand
{
public:
    std::string Execute(vosk::CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        if (Record().removeAll)
            Record().removeAll();
        return "";
    }
};

// A task started as "Game": records its lines and runs them in a console of its own.
class CGameDouble : public vosk::CTask
{
public:
    CGameDouble() : vosk::CTask(10, "Game"), console(vosk::CApplicationFactory::GetSingleton()->CreateConsole())
    {
        console->AddCommand("PhysicsAddExplosion", &explosion);
        console->AddCommand("PhysicsRemoveAllBodies", &removeAll);
    }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Record().lines.push_back(line);
        console->Execute(line, false);
        return true;
    }

private:
    std::unique_ptr<vosk::CConsole> console;
    CExplosionCommand explosion;
    CRemoveAllCommand removeAll;
};

class ListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vosk::CKernel::Delete();
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CGameDouble>("listener_test_game");
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("listener_test_game", "Game", 10, nullptr));
        Record() = CGameRecord();
        vosk::CGlobalAppTimer::GetSingleton()->Pause();
        SetNow(0);
    }

    void TearDown() override
    {
        timing.reset();
        task.reset();
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::CGlobalAppTimer::Delete();
        pindle::CGlobalOptions::Destroy();
        vosk::CApplicationFactory::Delete();
    }

    static void SetNow(std::uint32_t ms) { vosk::CGlobalAppTimer::GetSingleton()->SetTime(ms); }

    pindle::CScriptedEvents& Events() { return *task->GetScriptedEvents(); }

    // A body with a bridge of the id; static unless given a density.
    b2Body* Body(const std::string& id, const b2Vec2& at, float rotation = 0.0f, float density = 0.0f)
    {
        b2Body* body = physicstest::MakeBox(task->GetWorld(), at, b2Vec2(0.5f, 0.5f), density, rotation);
        physicstest::Attach(body, id);
        return body;
    }

    // The listener read from the XML and given to the body, as the level loader does.
    template <class T>
    T* Listen(b2Body* body, const std::string& xml)
    {
        vosk::CXmlNode* node = scenetest::ParseXml(xml);
        EXPECT_NE(nullptr, node) << xml;
        std::unique_ptr<ICollisionListener> made(ICollisionListener::CreateNew(node ? node->GetAttributeText(node->FindAttribute("type")) : ""));
        T* listener = dynamic_cast<T*>(made.get());
        EXPECT_NE(nullptr, listener) << xml;
        if (!listener) {
            vosk::CXmlNode::FreeNode(node);
            return nullptr;
        }
        vosk::XmlConvertTo(node, *listener);
        vosk::CXmlNode::FreeNode(node);
        made.release();
        pindle::GetPindleBridge(body)->SetCollisionListener(listener);
        listener->SetBody(body);
        return listener;
    }

    template <class T>
    static std::string Write(T& listener)
    {
        vosk::CXmlNode* node = vosk::XmlConvertFrom(listener, "CollisionListener");
        const std::string text = scenetest::XmlText(node);
        vosk::CXmlNode::FreeNode(node);
        return text;
    }

    testsupport::CTempHome home;
    std::unique_ptr<pindle::CPhysicsTask> task{new pindle::CPhysicsTask};
    std::unique_ptr<pindle::CTimedScriptCommands> timing{
        new pindle::CTimedScriptCommands([this] { return task ? task->GetScriptedEvents() : nullptr; })};
};

TEST_F(ListenerTest, ListenersAreMadeByTheirExactTypeNames)
{
    vosk::test::CLogCapture log;
    for (const char* type : {"scripted", "cannon"}) {
        std::unique_ptr<ICollisionListener> listener(ICollisionListener::CreateNew(type));
        ASSERT_NE(nullptr, listener) << type;
        EXPECT_EQ(type, listener->GetType());
    }
    EXPECT_TRUE(log.lines.empty());

    for (const char* type : {"Cannon", "SCRIPTED", "cannon ", ""}) {
        log.lines.clear();
        EXPECT_EQ(nullptr, ICollisionListener::CreateNew(type)) << type;
        ASSERT_EQ(1u, log.lines.size()) << type;
        EXPECT_NE(std::string::npos,
                  log.lines[0].text.find(
                      std::string("ICollisionListener::CreateNew() - couldn't create a new ICollisionListener of type: ") +
                      type))
            << log.lines[0].text;
    }
}

const char* const kCannon =
    "<CollisionListener type=\"cannon\"><RelativePosition x=\"0.5\" y=\"0.25\"/>"
    "<ExplosionRadius>3</ExplosionRadius><ExplosionForce>1000000</ExplosionForce>"
    "<ExplosionTime>500</ExplosionTime></CollisionListener>";

TEST_F(ListenerTest, ACannonHitEveryMillisecondExplodesOncePerPeriodHalfASecondAfterItsHit)
{
    b2Body* body = Body("cannon", b2Vec2(2, -1));
    b2Body* other = Body("removeable", b2Vec2(0, 0), 0.0f, 1.0f);
    CCannonCollision* cannon = Listen<CCannonCollision>(body, kCannon);
    ASSERT_NE(nullptr, cannon);

    // Each millisecond of level time as the physics task orders it: the events advance, then
    // contacts. The first hit of the level fires at once.
    std::vector<std::uint32_t> fired, exploded;
    for (std::uint32_t now = 1; now <= 6000; ++now) {
        Events().Update(1);
        if (!Record().explosions.empty() && exploded.size() < Record().explosions.size())
            exploded.push_back(now);
        const LevelMs before = cannon->lastFire;
        cannon->OnCollision(other, 12.0f, b2Vec2(1, 1), Events().GetClock());
        if (cannon->lastFire != before)
            fired.push_back(now);
    }
    EXPECT_EQ((std::vector<std::uint32_t>{1, 1502, 3003, 4504}), fired) << "more than 500 + 1000 ms apart";
    EXPECT_EQ((std::vector<std::uint32_t>{501, 2002, 3503, 5004}), exploded);
    ASSERT_EQ(4u, Record().explosions.size());
    EXPECT_EQ((Explosion{2.5f, -0.75f, 3.0f, 1000000.0f}), Record().explosions[0]);
    EXPECT_EQ("PhysicsAddExplosion(2.5, -0.75, 3, 1000000)", Record().lines[0]);

    // Without a body nothing is scheduled.
    cannon->SetBody(nullptr);
    cannon->OnCollision(other, 12.0f, b2Vec2(1, 1), 100000);
    EXPECT_EQ(LevelMs(4504), cannon->lastFire);
    EXPECT_TRUE(Events().GetTimedQueue().empty());
}

TEST_F(ListenerTest, ACannonTurnsItsPointWithTheBodyAndKeepsWhatItRead)
{
    b2Body* body = Body("cannon", b2Vec2(3, -2), 1.5707964f);
    CCannonCollision* cannon = Listen<CCannonCollision>(
        body, "<CollisionListener type=\"cannon\"><RelativePosition x=\"1\" y=\"0\"/></CollisionListener>");
    ASSERT_NE(nullptr, cannon);
    EXPECT_EQ(0.0f, cannon->explosionRadius) << "absent children keep their defaults";
    EXPECT_EQ(0u, cannon->explosionTime);
    const std::string written = Write(*cannon);

    cannon->OnCollision(nullptr, 1.0f, b2Vec2(0, 0), 5000);
    ASSERT_EQ(1u, Record().explosions.size()) << "a delay of 0 runs at once";
    EXPECT_NEAR(3.0f, Record().explosions[0][0], 1e-6f);
    EXPECT_NEAR(-1.0f, Record().explosions[0][1], 1e-6f);

    // Turned back: the point starts again from (1, 0).
    body->SetCenterPosition(b2Vec2(3, -2), 0.0f);
    cannon->OnCollision(nullptr, 1.0f, b2Vec2(0, 0), 10000);
    ASSERT_EQ(2u, Record().explosions.size());
    EXPECT_EQ((Explosion{4.0f, -2.0f, 0.0f, 0.0f}), Record().explosions[1]);
    EXPECT_EQ(written, Write(*cannon));
    EXPECT_NE(std::string::npos, written.find("type=\"cannon\"")) << written;

    // Reading again forgets the last explosion: the next hit fires, however soon.
    vosk::CXmlNode* node = scenetest::ParseXml(written);
    ASSERT_NE(nullptr, node);
    vosk::XmlConvertTo(node, *cannon);
    vosk::CXmlNode::FreeNode(node);
    EXPECT_EQ(std::nullopt, cannon->lastFire);
    EXPECT_EQ(1.0f, cannon->relativePosition.x);
    cannon->OnCollision(nullptr, 1.0f, b2Vec2(0, 0), 10001);
    EXPECT_EQ(3u, Record().explosions.size());
}

TEST_F(ListenerTest, TheCannonsLineCarriesItsNumbersExactly)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct
    {
        b2Vec2 at;
        float radius, force;
        bool scheduled;
    } const cases[] = {
        {{0.1f, -12.3456f}, 1000000.0f, 1e6f + 64.0f, true},
        {{1e-7f, -1e-30f}, 0.3f, 16777216.0f, true},
        {{-0.0f, 33.333332f}, 3.4028235e38f, 1.17549435e-38f, true},
        {{7.0f / 3.0f, 1e-45f}, 2.5e-3f, 123456.79f, true},
        {{1.0f, 2.0f}, 3.0f, inf, false},
        {{1.0f, 2.0f}, std::nanf(""), 4.0f, false},
    };
    b2Body* body = Body("cannon", b2Vec2(0, 0));  // moved inside the world's bounds
    CCannonCollision* cannon = Listen<CCannonCollision>(body, "<CollisionListener type=\"cannon\"/>");
    ASSERT_NE(nullptr, cannon);
    std::uint32_t now = 0;
    for (const auto& c : cases) {
        Record() = CGameRecord();
        body->SetCenterPosition(c.at, 0.0f);
        cannon->explosionRadius = c.radius;
        cannon->explosionForce = c.force;
        cannon->OnCollision(nullptr, 1.0f, b2Vec2(0, 0), now += 2000);
        if (!c.scheduled) {
            EXPECT_TRUE(Record().lines.empty()) << Record().lines.front();
            continue;
        }
        ASSERT_EQ(1u, Record().explosions.size()) << c.at.x << " " << c.force;
        const Explosion& got = Record().explosions[0];
        EXPECT_EQ((Explosion{c.at.x, c.at.y, c.radius, c.force}), got) << Record().lines[0];
        const std::string& line = Record().lines[0];
        EXPECT_EQ(std::string::npos, line.find_first_of("eE", line.find('('))) << line;
    }
}

// One rule of a scripted listener in XML.
std::string Rule(const std::string& attributes, const std::string& script)
{
    return "<OnCollision " + attributes + "><ExecuteScript>" + script + "</ExecuteScript></OnCollision>";
}

std::string Scripted(const std::string& rules) { return "<CollisionListener type=\"scripted\">" + rules + "</CollisionListener>"; }

TEST_F(ListenerTest, ARuleRunsForTheSpeedsItsLimitsTakeAndOnlyForRemoveableBodies)
{
    const std::uint32_t kNow = 100000;
    enum EOther
    {
        kOld,        // removeable, made 5 s ago: speed halved
        kYoung,      // removeable, made 1 s ago: speed doubled
        kUndated,    // removeable, not made by the physics task: counts as old
        kFixed,      // a dynamic body that is not removeable
        kStaticOne,  // "removeable" but static
        kNone
    };
    struct
    {
        const char* attributes;
        EOther other;
        float speed;
        bool runs;
    } const cases[] = {
        {"", kOld, 0.0f, true},  // limit_type 0 by default: any speed
        {"limit_type=\"0\"", kOld, 1000.0f, true},
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kOld, 4.0f, true},  // 2: the lower bound
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kOld, 8.0f, true},  // 4: the upper bound
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kOld, 3.98f, false},
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kOld, 8.02f, false},
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kYoung, 1.0f, true},   // 2
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kYoung, 2.5f, false},  // 5
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kUndated, 1.0f, false},  // 0.5
        {"limit_type=\"1\" min_impact=\"2\" max_impact=\"4\"", kUndated, 4.0f, true},   // 2
        {"limit_type=\"2\" min_impact=\"2\"", kOld, 3.98f, true},
        {"limit_type=\"2\" min_impact=\"2\"", kOld, 4.0f, false},
        {"limit_type=\"3\" max_impact=\"4\"", kOld, 8.0f, false},
        {"limit_type=\"3\" max_impact=\"4\"", kOld, 8.02f, true},
        {"limit_type=\"3\" max_impact=\"4\"", kYoung, 2.01f, true},
        {"limit_type=\"3\" max_impact=\"+4.\"", kOld, 8.02f, true},
        {"limit_type=\"3\" max_impact=\"rocketImpactThreshold\"", kOld, 2.0f * 6.5f, false},
        {"limit_type=\"3\" max_impact=\"rocketImpactThreshold\"", kOld, 2.0f * 6.6f, true},
        {"limit_type=\"2\" min_impact=\"Anything\"", kOld, 0.0f, false},  // other names: 0
        {"limit_type=\"2\" min_impact=\"4e1\"", kOld, -1.0f, true},        // not a number text: 0
        {"limit_type=\"4\"", kOld, 3.0f, false},
        {"limit_type=\"-1\"", kOld, 3.0f, false},
        {"", kFixed, 3.0f, false},
        {"", kStaticOne, 3.0f, false},
        {"", kNone, 3.0f, false},
    };
    pindle::CGlobalOptions::Create()->gameplay->rocketImpactThreshold = 6.5f;
    for (const auto& c : cases) {
        task->ClearLevel();
        Record() = CGameRecord();
        b2Body* body = Body("target", b2Vec2(0, 0));
        CScriptedCollisions* listener =
            Listen<CScriptedCollisions>(body, Scripted(Rule(c.attributes, "Game::PhysicsExplodeObject(hit)")));
        ASSERT_NE(nullptr, listener);
        b2Body* other = nullptr;
        if (c.other != kNone) {
            other = Body(c.other == kFixed ? "plank" : "removeable", b2Vec2(3, 0), 0.0f, c.other == kStaticOne ? 0.0f : 1.0f);
            if (c.other != kUndated)
                pindle::GetPindleBridge(other)->SetLevelCreationTime(c.other == kYoung ? kNow - 1000 : kNow - 5000);
        }
        listener->OnCollision(other, c.speed, b2Vec2(1, 0), kNow);
        EXPECT_EQ(c.runs ? Lines{"PhysicsExplodeObject(hit)"} : Lines{}, Record().lines)
            << c.attributes << " speed " << c.speed << " other " << c.other;
        EXPECT_EQ(c.runs ? LevelMs(kNow) : std::nullopt, listener->GetRules().front()->lastRun) << c.attributes;
    }
}

TEST_F(ListenerTest, ANewBodysSpeedIsDoubledForTheFirstTestOnly)
{
    b2Body* body = Body("target", b2Vec2(0, 0));
    CScriptedCollisions* listener = Listen<CScriptedCollisions>(
        body, Scripted(Rule("limit_type=\"3\" max_impact=\"100\"", "Game::PhysicsExplodeObject(never)") +
                       Rule("limit_type=\"1\" min_impact=\"1.5\" max_impact=\"1.5\"", "Game::PhysicsExplodeObject(half)") +
                       Rule("limit_type=\"1\" min_impact=\"6\" max_impact=\"6\"", "Game::PhysicsExplodeObject(double)")));
    ASSERT_NE(nullptr, listener);
    b2Body* young = Body("removeable young", b2Vec2(3, 0), 0.0f, 1.0f);
    b2Body* old = Body("removeable old", b2Vec2(-3, 0), 0.0f, 1.0f);
    const std::uint32_t kNow = 20000;
    pindle::GetPindleBridge(young)->SetLevelCreationTime(19000);
    pindle::GetPindleBridge(old)->SetLevelCreationTime(15000);

    // The first rule tested sees 6, the later ones 1.5; the next hit is 1.5 throughout.
    listener->OnCollision(young, 3.0f, b2Vec2(0, 0), kNow);
    EXPECT_EQ(std::nullopt, pindle::GetPindleBridge(young)->GetLevelCreationTime());
    listener->OnCollision(young, 3.0f, b2Vec2(0, 0), kNow);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), kNow);
    EXPECT_EQ((Lines{"PhysicsExplodeObject(half)", "PhysicsExplodeObject(half)", "PhysicsExplodeObject(half)"}),
              Record().lines);

    // Made 2999 ms ago (still new), with the first rule gone: the rule for 1.5 takes the
    // doubling and fails, the one for 6 sees 1.5; the next hit is 1.5 again.
    listener->GetRules().erase(listener->GetRules().begin());
    Record() = CGameRecord();
    pindle::GetPindleBridge(old)->SetLevelCreationTime(kNow - 2999);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), kNow);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), kNow);
    EXPECT_EQ(Lines{"PhysicsExplodeObject(half)"}, Record().lines);
    Record() = CGameRecord();
    pindle::GetPindleBridge(old)->SetLevelCreationTime(kNow - 2999);
    std::swap(listener->GetRules()[0], listener->GetRules()[1]);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), kNow);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), kNow);
    EXPECT_EQ((Lines{"PhysicsExplodeObject(double)", "PhysicsExplodeObject(half)"}), Record().lines);

    // A body loaded with the level (level time 0) hit at once: doubled once only, though
    // the level is still younger than 3 s.
    Record() = CGameRecord();
    pindle::GetPindleBridge(old)->SetLevelCreationTime(0);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), 17);
    listener->OnCollision(old, 3.0f, b2Vec2(0, 0), 34);
    EXPECT_EQ((Lines{"PhysicsExplodeObject(double)", "PhysicsExplodeObject(half)"}), Record().lines);
}

TEST_F(ListenerTest, BodiesTheTaskMakesAreDatedOnTheLevelsStepClock)
{
    SetNow(90000);  // the application clock plays no part
    Events().Update(340);
    b2Body* drawn = task->AddBoxObject(vosk::math::CVector2<float>(3, 4), 0.0f, vosk::math::CVector2<float>(1, 1), 0,
                                       pindle::CSpriteHandle(), false, true, {});
    ASSERT_NE(nullptr, drawn);
    EXPECT_EQ(LevelMs(340), pindle::GetPindleBridge(drawn)->GetLevelCreationTime());

    // A level read anew starts its clock again: its bodies are made at level time 0.
    vosk::CXmlNode* level = task->SaveLevelToXml();
    ASSERT_NE(nullptr, level);
    task->LoadLevelFromXml(level);
    vosk::CXmlNode::FreeNode(level);
    EXPECT_EQ(0u, Events().GetClock());
    int dated = 0;
    for (b2Body* body = task->GetWorld()->GetBodyList(); body; body = body->GetNext())
        if (pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body)) {
            EXPECT_EQ(LevelMs(0), bridge->GetLevelCreationTime()) << bridge->GetId();
            ++dated;
        }
    EXPECT_EQ(1, dated);

    // Bridges made outside the task carry no level time.
    EXPECT_EQ(std::nullopt, pindle::GetPindleBridge(Body("removeable", b2Vec2(0, 0)))->GetLevelCreationTime());
}

TEST_F(ListenerTest, TheFirstMatchingRuleRunsAndATimeOutHoldsItsRuleBack)
{
    b2Body* body = Body("target", b2Vec2(0, 0));
    b2Body* other = Body("removeable", b2Vec2(3, 0), 0.0f, 1.0f);
    CScriptedCollisions* listener = Listen<CScriptedCollisions>(
        body, Scripted(Rule("", "Game::PhysicsExplodeObject(first)") + Rule("", "Game::PhysicsExplodeObject(second)")));
    ASSERT_NE(nullptr, listener);
    for (std::uint32_t now = 10000; now < 13000; now += 17)
        listener->OnCollision(other, 1.0f, b2Vec2(0, 0), now);
    EXPECT_EQ(Lines(177, "PhysicsExplodeObject(first)"), Record().lines);

    // One rule of time_out 1000 hit on every step from the level's first: at once, then
    // once per 1000 ms at most; a body leaving the world lets it run again at once.
    listener = Listen<CScriptedCollisions>(body, Scripted(Rule("time_out=\"1000\"", "Game::PhysicsExplodeObject(paced)")));
    ASSERT_NE(nullptr, listener);
    std::vector<std::uint32_t> runs;
    for (std::uint32_t now = 17; now < 3100; now += 17) {
        const std::size_t before = Record().lines.size();
        listener->OnCollision(other, 1.0f, b2Vec2(0, 0), now);
        if (Record().lines.size() > before)
            runs.push_back(now);
    }
    EXPECT_EQ((std::vector<std::uint32_t>{17, 1020, 2023, 3026}), runs);
    listener->OnCollision(other, 1.0f, b2Vec2(0, 0), 3500);
    EXPECT_EQ(LevelMs(3026), listener->GetRules().front()->lastRun);
    listener->OnBodyRemoved();
    EXPECT_EQ(std::nullopt, listener->GetRules().front()->lastRun);
    listener->OnCollision(other, 1.0f, b2Vec2(0, 0), 3500);
    EXPECT_EQ(LevelMs(3500), listener->GetRules().front()->lastRun);

    // A failing script still counts as a run.
    listener = Listen<CScriptedCollisions>(body, Scripted(Rule("time_out=\"1000\"", "Game::NoSuchThing(")));
    ASSERT_NE(nullptr, listener);
    listener->OnCollision(other, 1.0f, b2Vec2(0, 0), 3500);
    EXPECT_EQ(LevelMs(3500), listener->GetRules().front()->lastRun);

    // No rules: nothing.
    listener = Listen<CScriptedCollisions>(body, Scripted(""));
    ASSERT_NE(nullptr, listener);
    listener->OnCollision(other, 1.0f, b2Vec2(0, 0), 3500);
}

// What a replay needs: in a stepped world a rule with a time-out and a cannon, each pressed
// on every step, act on the same steps however the application clock ran meanwhile (frames
// of 17 ms, frames of 100 ms that each run four steps, a clock that stands still).
TEST_F(ListenerTest, RulesAndCannonsActOnTheSameStepsWhateverTheFrameRate)
{
    struct
    {
        const char* name;
        std::uint32_t frameMs;  // the application time of a frame
        int stepsPerFrame;
    } const paces[] = {{"17 ms frames", 17, 1}, {"100 ms frames of four steps", 100, 4}, {"a stopped clock", 0, 1}};
    for (const auto& pace : paces) {
        SCOPED_TRACE(pace.name);
        task->ClearLevel();
        Record() = CGameRecord();
        // A crate rests on a button and another on a cannon.
        b2Body* button = Body("button", b2Vec2(0, 2));
        Body("removeable crate", b2Vec2(0, 1), 0.0f, 1.0f);
        CScriptedCollisions* rule =
            Listen<CScriptedCollisions>(button, Scripted(Rule("time_out=\"1000\"", "Game::PhysicsExplodeObject(pressed)")));
        b2Body* cannonBody = Body("cannon", b2Vec2(5, 2));
        Body("removeable load", b2Vec2(5, 1), 0.0f, 1.0f);
        CCannonCollision* cannon = Listen<CCannonCollision>(cannonBody, kCannon);
        ASSERT_NE(nullptr, rule);
        ASSERT_NE(nullptr, cannon);

        std::uint32_t appMs = 50000;
        std::vector<int> runs, fires;
        for (int step = 1; step <= 200; ++step) {
            if ((step - 1) % pace.stepsPerFrame == 0)
                SetNow(appMs += pace.frameMs);
            const LevelMs ran = rule->GetRules().front()->lastRun;
            const LevelMs fired = cannon->lastFire;
            task->Update(0.017f);
            if (rule->GetRules().front()->lastRun != ran)
                runs.push_back(step);
            if (cannon->lastFire != fired)
                fires.push_back(step);
        }
        // Both crates touch from the first step; 59 steps are the first 1003 ms past a run,
        // 89 the first 1513 ms past a shot.
        EXPECT_EQ((std::vector<int>{1, 60, 119, 178}), runs);
        EXPECT_EQ((std::vector<int>{1, 90, 179}), fires);
        EXPECT_EQ(runs.size(), static_cast<std::size_t>(std::count(Record().lines.begin(), Record().lines.end(),
                                                                   "PhysicsExplodeObject(pressed)")));
    }
}

TEST_F(ListenerTest, UidsGoBetweenTheTagsAndTheFileKeepsWhatWasWritten)
{
    pindle::CGlobalOptions::Create()->gameplay->rocketImpactThreshold = 2.5f;
    b2Body* body = Body("target", b2Vec2(0, 0));
    const std::string xml = Scripted(
        Rule("limit_type=\"1\" min_impact=\"rocketImpactThreshold\" max_impact=\"7.25\" time_out=\"250\"",
             "Game::PhysicsExplodeObject([UID]old[/UID]);Game::PhysicsRenameObject([UID][/UID], x[UID]9)") +
        Rule("limit_type=\"3\" min_impact=\"what\"", ""));
    CScriptedCollisions* listener = Listen<CScriptedCollisions>(body, xml);
    ASSERT_NE(nullptr, listener);
    ASSERT_EQ(2u, listener->GetRules().size());
    const CScriptedCollisions::CRule& first = *listener->GetRules()[0];
    EXPECT_EQ(1, first.limitType);
    EXPECT_EQ(2.5f, first.minImpact);
    EXPECT_EQ(7.25f, first.maxImpact);
    EXPECT_EQ(250u, first.timeOut);
    EXPECT_EQ(0.0f, listener->GetRules()[1]->minImpact);
    EXPECT_EQ("0", listener->GetRules()[1]->maxImpactText);

    listener->SetUid(7);
    EXPECT_EQ("Game::PhysicsExplodeObject([UID]7[/UID]);Game::PhysicsRenameObject([UID]7[/UID], x[UID]9)",
              first.script);
    listener->SetUid(12);
    EXPECT_EQ("Game::PhysicsExplodeObject([UID]12[/UID]);Game::PhysicsRenameObject([UID]12[/UID], x[UID]9)",
              first.script);

    // Written with the texts as read (a named limit stays named); reading that back again
    // replaces every rule.
    const std::string written = Write(*listener);
    EXPECT_NE(std::string::npos, written.find("type=\"scripted\"")) << written;
    EXPECT_NE(std::string::npos, written.find("min_impact=\"rocketImpactThreshold\"")) << written;
    EXPECT_NE(std::string::npos, written.find("max_impact=\"7.25\"")) << written;
    EXPECT_NE(std::string::npos, written.find("min_impact=\"what\"")) << written;
    vosk::CXmlNode* node = scenetest::ParseXml(written);
    ASSERT_NE(nullptr, node);
    vosk::XmlConvertTo(node, *listener);
    vosk::XmlConvertTo(node, *listener);
    vosk::CXmlNode::FreeNode(node);
    ASSERT_EQ(2u, listener->GetRules().size());
    EXPECT_EQ(written, Write(*listener));
}

TEST_F(ListenerTest, LinesARuleQueuesGoWithItsBodyAndRunConfined)
{
    b2Body* body = Body("target", b2Vec2(0, 0));
    b2Body* other = Body("removeable", b2Vec2(3, 0), 0.0f, 1.0f);
    CScriptedCollisions* listener = Listen<CScriptedCollisions>(
        body, Scripted(Rule("", "SetTimeout(\"Game::PhysicsExplodeObject(late)\", 100);SetTimeout(\"quit()\", 50)")));
    ASSERT_NE(nullptr, listener);
    listener->OnCollision(other, 1.0f, b2Vec2(0, 0), 5000);
    EXPECT_EQ(nullptr, pindle::GetCurrentCollisionBody()) << "cleared after the script";
    Events().AddTimedScript("Game::PhysicsExplodeObject(kept)", 100);  // queued elsewhere
    ASSERT_EQ(3u, Events().GetTimedQueue().size());
    for (const auto& entry : Events().GetTimedQueue())
        EXPECT_EQ(entry.script.find("kept") == std::string::npos ? body : nullptr, entry.body) << entry.script;

    // The quit line runs as the level's: refused, the program goes on.
    vosk::test::CLogCapture log;
    Events().Update(60);
    EXPECT_EQ(2u, Events().GetTimedQueue().size());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(std::string::npos, log.lines[0].text.find("Level script refused: quit"));
    EXPECT_TRUE(vosk::CKernel::GetSingleton()->Step());

    // The rule's body leaves before its line is due; the other line stays and runs.
    task->RemoveBody(body, true);
    ASSERT_EQ(1u, Events().GetTimedQueue().size());
    Events().Update(60);
    EXPECT_EQ(Lines{"PhysicsExplodeObject(kept)"}, Record().lines);
}

TEST_F(ListenerTest, ARuleMayRemoveItsOwnBodyWhileItRuns)
{
    b2Body* body = Body("target", b2Vec2(0, 0));
    b2Body* other = Body("removeable", b2Vec2(3, 0), 0.0f, 1.0f);
    CScriptedCollisions* listener = Listen<CScriptedCollisions>(
        body, Scripted(Rule("", "SetTimeout(\"Game::PhysicsExplodeObject(late)\", 100);Game::PhysicsRemoveAllBodies();"
                                "Game::PhysicsExplodeObject(after)") +
                       Rule("", "Game::PhysicsExplodeObject(second)")));
    ASSERT_NE(nullptr, listener);
    Record().removeAll = [&] { task->RemoveBody(body, true); };  // the listener goes with its bridge
    listener->OnCollision(other, 1.0f, b2Vec2(0, 0), 5000);
    EXPECT_FALSE(physicstest::InBodyList(task->GetWorld(), body));
    EXPECT_EQ((Lines{"PhysicsRemoveAllBodies()", "PhysicsExplodeObject(after)"}), Record().lines);
    EXPECT_EQ(nullptr, pindle::GetCurrentCollisionBody());
    EXPECT_TRUE(Events().GetTimedQueue().empty()) << "its line went with it";
}

}  // namespace
