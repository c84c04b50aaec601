// The game script commands through a gameplay console bound to a recording interface over a
// real physics task: the exact texts of short, ill-typed and unknown calls (with nothing
// changed), and what each command does to the world, the cursor, the background, the
// particles and the level's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "level_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cgameplayconsole.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cnocollisiontable.h"
#include "pindle_full/cphysicsrelativeforce.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/particleeffects.h"
#include "recording_sprite.h"
#include "scene_test_support.h"
#include "scripted_test_support.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

namespace fs = std::filesystem;
using physicstest::Attach;
using physicstest::MakeBox;
typedef std::vector<std::string> Lines;

// The running game as the commands see it: a real physics task and mouse controller, and
// a list of the screen-level calls.
class CBoundGame : public pindle::IPindleGameplayInterface
{
public:
    // The controller is handed this object's own task. The task is declared before the controller,
    // so it is made first and destroyed last.
    CBoundGame() { controller.SetPhysicsTask(&task); }

    void StartDefaultTutorial() override { calls.push_back("StartDefaultTutorial"); }
    void StartTutorial(const std::string& file) override { calls.push_back("StartTutorial(" + file + ")"); }
    // Background, bodies and events come from the real task, so a command changes real objects
    // that the tests can read back; the screen-level calls are merely written down.
    pindle::CBackgroundHandler* GetBackground() override { return task.GetBackground(); }
    pindle::CPhysicsTask* GetPhysicsTask() override { return &task; }
    pindle::CScriptedEvents* GetScriptedEvents() override { return task.GetScriptedEvents(); }
    pindle::CMouseController* GetMouseController() override { return &controller; }
    void OpenMenu() override { calls.push_back("OpenMenu"); }
    void OpenMovieBars() override { calls.push_back("OpenMovieBars"); }
    void CloseMovieBars() override { calls.push_back("CloseMovieBars"); }
    void SetPlayback(pindle::IPlayback*) override { calls.push_back("SetPlayback"); }
    int GetPushedCursors() const override { return pushedCursors; }
    // The count is signed and has no floor: a pop without a push before it leaves -1, which the
    // cursor test relies on.
    void CountPushedCursors(int change) override { pushedCursors += change; }

    pindle::CPhysicsTask task;
    int pushedCursors = 0;
    pindle::CMouseController controller;
    Lines calls;
};

// Deletes the engine's singletons after every other member.
// The cursor goes while the graphics live (the controller's end may still change it).
struct CCursorScope
{
    // Members are destroyed in reverse order of declaration. In the fixture this scope stands
    // after the graphics rig and before the game, so the console and the game with its controller
    // go first, then the cursor, then the graphics.
    ~CCursorScope() { pindle::CMouseCursor::Delete(); }
};

class ScriptCommandsTest : public ::testing::Test
{
protected:
    ScriptCommandsTest()
    {
        // The recursive copy makes its target folder but not that folder's parents, so "data" has
        // to exist beforehand.
        fs::create_directories("data");
        fs::copy(scenetest::GameFolder() / "data/gfx", "data/gfx",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        testsupport::CTempHome::MakeFolder("data/bg");
        // The file's own id differs on purpose from the id the command gives, and its type starts
        // the element hidden. The screen-level test checks that the command's id wins and that
        // showing the element changes something.
        testsupport::CTempHome::WriteFile("data/bg/sign.xml", "<BackgroundData id=\"inner\" type=\"hidden\"/>");
        pindle::CGlobalOptions::Create();

        // A level with a start-up rule, then the bodies the rows name.
        WriteLevel("level.xml");
        // Loading comes before the first box, since the boxes must go into the world that the
        // loaded level leaves in the task.
        game.task.LoadLevel("level.xml");
        crate = MakeBox(World(), b2Vec2(1.5f, -2.0f), b2Vec2(0.5f, 0.5f));
        Attach(crate, "crate", spriteA);
        // A second sprite on the same body shows whether an animation command reaches the whole
        // body or just its first picture.
        pindle::GetPindleBridge(crate)->AddSprite(spriteB, 0.0f);
        // The record repeats the crate's starting place with no turn and no speed. The explosion
        // test moves the crate away and expects it back here.
        pindle::GetPindleBridge(crate)->SetResetRecord(new pindle::CResetRecord{b2Vec2(1.5f, -2.0f), 0.0f, b2Vec2(0.0f, 0.0f), 0.0f});
        // The plank lies to the right of the crate at the same height, so a blast at x = 2.25,
        // halfway between 1.5 and 3.0, pushes the two in opposite directions.
        plank = MakeBox(World(), b2Vec2(3.0f, -2.0f), b2Vec2(1.0f, 0.1f));
        Attach(plank, "plank");
        drawn = MakeBox(World(), b2Vec2(-3.0f, -2.0f), b2Vec2(0.5f, 0.5f));
        Attach(drawn, "removeable");
        // The wall shares its id with the drawn body, but its last argument of 0 makes it static.
        // The pair shows that removing bodies looks at more than the id.
        wall = MakeBox(World(), b2Vec2(-6.0f, -2.0f), b2Vec2(0.5f, 2.0f), 0.0f);
        Attach(wall, "removeable");
        // No bridge is attached, so this body has no id: State() prints it as "-" and a lookup by
        // an empty id must not return it.
        bare = MakeBox(World(), b2Vec2(8.0f, -2.0f), b2Vec2(0.5f, 0.5f));
    }

    static void WriteLevel(const std::string& file)
    {
        leveltest::WriteBallLevel(file, b2Vec2(0, -5), std::nullopt, "Not(1)");
    }

    b2World* World() { return game.task.GetWorld(); }
    pindle::CScriptedEvents& Events() { return *game.task.GetScriptedEvents(); }
    // The result is the console's answer. It is empty for a command that worked and also for one
    // that accepted its parameters but found nothing to do, so tests of the second kind check the
    // world as well.
    std::string Run(const std::string& line) { return console.GetConsole()->Execute(line, false); }

    // Everything a command may change, as one text.
    std::string State()
    {
        std::ostringstream out;
        // Bodies are written in the order of the world's list, so a body added, removed or moved
        // within the list changes the text too. Joints enter just as present or not, and numbers
        // with the stream's default six digits, so a smaller change would not show.
        for (b2Body* b = World()->GetBodyList(); b; b = b->GetNext()) {
            const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(b);
            out << (bridge ? bridge->GetId() : "-") << " " << b->GetCenterPosition().x << " "
                << b->GetCenterPosition().y << " " << b->GetRotation() << " " << b->GetLinearVelocity().x << " "
                << b->GetLinearVelocity().y << " " << b->GetAngularVelocity() << " " << b->m_linearDamping << " "
                << b->m_angularDamping << " " << b->m_force.x << " " << b->m_force.y << " "
                << (b->GetJointList() != nullptr) << "\n";
        }
        // The collision table is asked about crate and plank alone; the refused calls in the tests
        // name this pair, or one of it with an unknown id.
        out << "forces " << game.task.GetConstantForces().size() << " use " << game.task.GetUseConstantForces()
            << " finished " << game.task.IsLevelFinished() << " collide "
            << pindle::CNoCollisionTable::CanCollide(crate, plank) << "\n";
        // The rule is read with at(), which throws when there is no such entry, whereas an emptied
        // rule still reads as an empty text.
        out << "emitters " << Events().GetEmitters().size() << " particles "
            << Events().GetParticleSystem()->GetLive().size() << " rules " << Events().GetEventRules().at(1) << "\n";
        // Two counts stand side by side: what the scripts pushed, kept by the game, and the real
        // depth of the cursor's stack. A refused push must move neither, nor the controller's
        // feedback.
        out << "cursors " << game.pushedCursors << " " << pindle::CMouseCursor::GetSingleton()->GetStack().size()
            << " feedback " << game.controller.GetCursorFeedback() << "\n";
        out << "elements " << game.task.GetBackground()->GetElements().size() << " animation "
            << (pindle::CCameraAnimator::GetSingleton()->GetAnimation() != nullptr) << "\n";
        for (const std::string& call : game.calls)
            out << call << "\n";
        // The cast holds because both sprites are created as recording sprites by the fixture's
        // own initialisers. The number of animations played is enough to show that a refused call
        // started none.
        for (const auto* sprite : {spriteA.Get(), spriteB.Get()})
            out << static_cast<const spritetest::CRecordingSprite*>(sprite)->played.size() << " ";
        return out.str();
    }

    // The order of the members from here on is the order of the set-up and, reversed, of the
    // clean-up. The console takes the address of the game and therefore has to follow it.
    testsupport::CTempHome home;
    playtest::CEngineScope engine;
    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    CCursorScope cursorScope;
    vosk::CSmartPtr<vosk::CSprite> spriteA{new spritetest::CRecordingSprite(0, 0, 8, 8)};
    vosk::CSmartPtr<vosk::CSprite> spriteB{new spritetest::CRecordingSprite(0, 0, 8, 8)};
    CBoundGame game;
    pindle::CGameplayConsole console{&game};
    // The world owns the bodies; these pointers are handles for the tests. They are filled in the
    // constructor's body, once the level's world exists.
    b2Body* crate = nullptr;
    b2Body* plank = nullptr;
    b2Body* drawn = nullptr;
    b2Body* wall = nullptr;
    b2Body* bare = nullptr;
};

TEST_F(ScriptCommandsTest, TheBlockHoldsTheCommandsInOrderWithNotLast)
{
    const Lines expected = {"TutorialStart", "CameraLoadAnimation", "MenuOpen", "OptionsReload",
                            "BackgroundAddElement", "BackgroundHideElement", "BackgroundShowElement",
                            "MousePushCursor", "MousePopCursor", "GameSetLevelEnd", "MovieBarsOpen", "MovieBarsClose",
                            "PhysicsSetProperty", "PhysicsSetCollisionBetween", "PhysicsRemoveAllJoints",
                            "PhysicsRemoveAJoint", "PhysicsRenameObject", "PhysicsAddExplosion",
                            "PhysicsExplodeObject", "PhysicsRemoveAllBodies", "PhysicsAddConstantForce",
                            "PhysicsSetUseConstantForces", "PhysicsGfxPlayAnimation", "ClearEvent",
                            "PlayParticleEffect", "PlayParticleEffectOnElement", "AddParticlesToBody",
                            "DebugLoadShape", "Not"};
    // Commands that other parts of the game add to the block keep their own places.
    Lines names;
    // Just the names listed above are collected, in the block's order, so a command added
    // elsewhere does not fail the comparison. The check for "Not" below looks at the whole block:
    // nothing may be added after it.
    for (const auto& command : console.GetCommands()->GetCommands())
        if (std::find(expected.begin(), expected.end(), command.first) != expected.end())
            names.push_back(command.first);
    EXPECT_EQ(expected, names);
    EXPECT_EQ("Not", console.GetCommands()->GetCommands().back().first);
    // The console must find the very same object under the name. Another command registered under
    // that name would make the pointers differ even though the list above matches.
    for (const auto& command : console.GetCommands()->GetCommands())
        EXPECT_EQ(command.second.get(), console.GetConsole()->FindCommand(command.first)) << command.first;
}

TEST_F(ScriptCommandsTest, ShortIllTypedAndUnknownCallsAnswerTheirTextAndChangeNothing)
{
    struct SRow
    {
        const char* line;
        const char* answer;
    };
    const std::string setProperty =
        "Error - PhysicsSetProperty( object_id, property, value ) requires at least couple of parameters.";
    const std::string collision =
        "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) requires at least couple of parameters.";
    const std::string explosion =
        "Error - PhysicsAddExplosion( position.x, position.y, radius, force ) requires at least couple of parameters.";
    const std::string explode =
        "Error - PhysicsExplodeObject( object_id, radius, force ) requires at least couple of parameters.";
    // This text and the ones for renaming and animation end in a blank because the reason is
    // appended in the row: too few parameters, a wrong type or an unknown id.
    const std::string force =
        "Error - PhysicsAddConstantForce( object_id, linear_force.x, linear_force.y, angular_force, apply_pos.x, "
        "apply_pos.y, is_relative ) ";
    const std::string effect =
        "Error - PlayParticleEffect( position.x, position.y, effect_name ) requires at least couple of parameters.";
    const std::string onElement =
        "Error - PlayParticleEffectOnElement( element_id, effect_name ) requires at least couple of parameters.";
    const std::string particles =
        "Error - AddParticlesToBody( body_id, effect_name, time_out ) requires at least couple of parameters.";
    const std::string add = "Error - BackgroundAddElement requires at least two parameter.";
    const std::string show = "Error - BackgroundShowElement requires at least one parameter.";
    const std::string hide = "Error - BackgroundHideElement requires at least one parameter.";
    const std::string clear = "Error: ClearEvent( script, time ) requires at least one parameter.";
    const std::string rename = "Error - PhysicsRenameObject( object_id, object_new_id ) ";
    const std::string animation = "Error - PhysicsGfxPlayAnimation( object_id, animation ) ";
    const std::string noBody = "Error - Couldn't find body with id: ";

    // 1e39 as the console reads numbers (digits, points and signs only): beyond a float.
    const std::string big = "1" + std::string(39, '0');
    // A number in the place of a name is handled in two ways. PhysicsExplodeObject(7, 1, 2) is
    // refused like a short list, whereas PhysicsAddConstantForce(5, 1, 2) takes it as an empty id
    // and answers that no body has it, with nothing after the colon. PhysicsSetProperty does the
    // latter with its property name.
    const std::vector<std::pair<std::string, std::string>> rows = {
        // Without parentheses, and with an empty list.
        {"CameraLoadAnimation", "Error - CameraLoadAnimation requires at least one parameter."},
        {"CameraLoadAnimation()", "Error - CameraLoadAnimation requires at least one parameter."},
        {"BackgroundAddElement", add},
        {"BackgroundHideElement()", hide},
        {"BackgroundShowElement", show},
        {"MousePushCursor", "Error - MousePushCursor( cursor_id ) requires at least one parameter."},
        {"MousePushCursor()", "Error - MousePushCursor( cursor_id ) requires at least one parameter."},
        {"GameSetLevelEnd", "Error - GameSetLevelEnd( value ) requires at least one parameter."},
        {"PhysicsSetProperty", setProperty},
        {"PhysicsSetCollisionBetween()", collision},
        {"PhysicsRemoveAllJoints", "Error - PhysicsRemoveAllJoints( object_id ) requires at least one parameter."},
        {"PhysicsRemoveAJoint()", "Error - PhysicsRemoveAJoint( object_id ) requires at least one parameter."},
        {"PhysicsRenameObject", rename + "requires at least two parameters."},
        {"PhysicsAddExplosion", explosion},
        {"PhysicsExplodeObject()", explode},
        {"PhysicsAddConstantForce", force + "requires at least couple of parameters."},
        {"PhysicsSetUseConstantForces", "Error - PhysicsSetUseConstantForces( value ) requires at least one parameter."},
        {"PhysicsGfxPlayAnimation()", animation + "requires at least two parameters."},
        {"ClearEvent", clear},
        {"PlayParticleEffect()", effect},
        {"PlayParticleEffectOnElement", onElement},
        {"AddParticlesToBody", particles},
        {"DebugLoadShape", "Error - DebugLoadShape( filename ) requires at least one parameter."},
        // Short lists.
        {"BackgroundAddElement(\"data/bg/sign.xml\")", add},
        {"PhysicsSetProperty(crate, linearDamping)", setProperty},
        {"PhysicsSetCollisionBetween(crate, plank)", collision},
        {"PhysicsRenameObject(crate)", rename + "requires at least two parameters."},
        {"PhysicsAddExplosion(1, 2, 3)", explosion},
        {"PhysicsExplodeObject(crate, 1)", explode},
        {"PhysicsAddConstantForce(crate, 1)", force + "requires at least couple of parameters."},
        {"PhysicsGfxPlayAnimation(crate)", animation + "requires at least two parameters."},
        {"PlayParticleEffect(560, 520)", effect},
        {"PlayParticleEffectOnElement(crate)", onElement},
        {"AddParticlesToBody(crate, smoke)", particles},
        // Wrong types.
        {"BackgroundAddElement(1, sign)", add},
        {"BackgroundShowElement(5)", show},
        {"BackgroundHideElement(5)", hide},
        {"PhysicsSetCollisionBetween(crate, plank, yes)",
         "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) collide wasn't a boolean value"},
        {"PhysicsAddExplosion(1, 2, 3, big)", explosion},
        {"PhysicsExplodeObject(7, 1, 2)", explode},
        {"PhysicsExplodeObject(crate, wide, 2)", explode},
        {"PhysicsAddConstantForce(crate, 1, 2, 0, 0, 0, yes)", force + "is_relative wasn't a boolean value"},
        {"ClearEvent(5)", clear},
        {"PlayParticleEffect(560, 520, 3)", effect},
        {"PlayParticleEffect(x, 520, smoke)", effect},
        {"PlayParticleEffectOnElement(crate, 5)", onElement},
        {"AddParticlesToBody(crate, smoke, soon)", particles},
        // Numbers that are not finite as 32-bit floats count as not numbers.
        {std::string("PhysicsSetProperty(crate, linearDamping, ") + big + ")", setProperty},
        {std::string("PhysicsSetProperty(crate, linearVelocity, 1, -") + big + ")", setProperty},
        {std::string("GameSetLevelEnd(") + big + ")", "Error - GameSetLevelEnd( value ) requires at least one parameter."},
        {"GameSetLevelEnd(\"1e39\")", "Error - GameSetLevelEnd( value ) requires at least one parameter."},
        {std::string("PhysicsSetCollisionBetween(crate, plank, ") + big + ")", collision},
        {std::string("PhysicsAddExplosion(0, 0, ") + big + ", 1)", explosion},
        {std::string("PhysicsExplodeObject(crate, 1, -") + big + ")", explode},
        {std::string("PhysicsAddConstantForce(crate, ") + big + ", 0)", force + "requires at least couple of parameters."},
        {std::string("PhysicsSetUseConstantForces(-") + big + ")", "Error - PhysicsSetUseConstantForces( value ) requires at least one parameter."},
        {std::string("PlayParticleEffect(") + big + ", 520, smoke)", effect},
        {std::string("AddParticlesToBody(crate, smoke, 100, ") + big + ")", particles},
        // Unknown ids, and the body looked for before the property.
        {"PhysicsSetProperty(nosuch, nosuchproperty, 0.5)", noBody + "nosuch"},
        {"PhysicsSetProperty(crate, LinearDamping, 0.5)", "Error - Unknown property: LinearDamping"},
        {"PhysicsSetProperty(crate, 5, 0.5)", "Error - Unknown property: "},
        {"PhysicsSetCollisionBetween(nosuch, plank, 1)",
         "Error - PhysicsSetCollisionBetween( object1, object_id2, collide ) couldn't find object with id: nosuch"},
        {"PhysicsSetCollisionBetween(crate, nosuch, 0)",
         "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) couldn't find object with id: nosuch"},
        {"PhysicsRemoveAllJoints(nosuch)", "Error - PhysicsRemoveAllJoints( object_id ) couldn't find object with id: nosuch"},
        {"PhysicsRemoveAJoint(nosuch)", "Error - PhysicsRemoveAJoint( object_id ) couldn't find object with id: nosuch"},
        {"PhysicsRenameObject(nosuch, crate2)", rename + "couldn't find an object with id: nosuch"},
        {"PhysicsExplodeObject(nosuch, 1, 2)", "Error - PhysicsExplodeObject(), couldn't find object with id: nosuch"},
        {"PhysicsAddConstantForce(nosuch, 1, 2)", noBody + "nosuch"},
        {"PhysicsAddConstantForce(5, 1, 2)", noBody},
        {"PhysicsGfxPlayAnimation(nosuch, spin)", animation + "couldn't find an object with id: nosuch"},
        {"PlayParticleEffectOnElement(nosuch, smoke)", noBody + "nosuch"},
        {"AddParticlesToBody(nosuch, smoke, 100)", noBody + "nosuch"},
        // A body without a graphics bridge is never found.
        {"PhysicsRenameObject(\"\", x)", rename + "couldn't find an object with id: "},
    };
    // The state is taken once, before the first row. A row that changes something therefore fails
    // along with the rows after it, and the first trace in the output names the culprit.
    const std::string before = State();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(row.second, Run(row.first));
        EXPECT_EQ(before, State());
    }
}

TEST_F(ScriptCommandsTest, ANanNumberIsRefusedLikeAnyOtherNonNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string before = State();
    // A NaN cannot be typed, as the console's numbers consist of digits, points and signs, so the
    // parameters are built by hand and the commands called directly. The block is walked to reach
    // the command objects, and five that take numbers are picked.
    for (const auto& command : console.GetCommands()->GetCommands()) {
        const std::string& name = command.first;
        if (name != "PhysicsSetProperty" && name != "PhysicsAddExplosion" && name != "PhysicsAddConstantForce" &&
            name != "PhysicsSetCollisionBetween" && name != "PlayParticleEffect")
            continue;
        SCOPED_TRACE(name);
        vosk::CConsoleParams params;
        if (name == "PlayParticleEffect") {
            params.AddNumber(nan);
            params.AddNumber(1);
            params.AddString("smoke");
        } else {
            // One list serves four commands. For PhysicsSetCollisionBetween the second word must
            // be an existing body and for PhysicsSetProperty a known property, or the call would
            // fail on the name. PhysicsAddConstantForce reads a word as 0, so there too it is the
            // NaN that is refused.
            params.AddString("crate");
            params.AddString(name == "PhysicsSetCollisionBetween" ? "plank" : "linearDamping");
            params.AddNumber(nan);
            params.AddNumber(nan);
        }
        // Called with no parameters, the command gives its text for a list that is too short.
        // Comparing with that avoids repeating the texts and pins the rule that a NaN counts as no
        // number.
        EXPECT_EQ(command.second->Execute(), command.second->Execute(&params));
        EXPECT_EQ(before, State());
    }
}

TEST_F(ScriptCommandsTest, ScreenLevelCommandsReachTheBoundInterface)
{
    EXPECT_EQ("", Run("TutorialStart"));
    EXPECT_EQ("", Run("TutorialStart()"));
    EXPECT_EQ("", Run("TutorialStart(\"data/tutorials/one.xml\")"));
    EXPECT_EQ("", Run("TutorialStart(5)")) << "a number starts nothing";
    EXPECT_EQ("", Run("MenuOpen"));
    EXPECT_EQ("", Run("MovieBarsOpen()"));
    EXPECT_EQ("", Run("MovieBarsClose(ignored, 1)"));
    EXPECT_EQ("", Run("OptionsReload"));
    // Eight lines ran but six calls are expected: TutorialStart(5) starts nothing, and
    // OptionsReload does not go through this interface. The extra parameters of MovieBarsClose are
    // ignored rather than refused.
    EXPECT_EQ((Lines{"StartDefaultTutorial", "StartDefaultTutorial", "StartTutorial(data/tutorials/one.xml)",
                     "OpenMenu", "OpenMovieBars", "CloseMovieBars"}),
              game.calls);

    // The background's elements by id.
    EXPECT_EQ("", Run("BackgroundAddElement(\"data/bg/sign.xml\", sign)"));
    const auto& elements = game.task.GetBackground()->GetElements();
    // The test stops here if the list is not of length one, since front() on an empty list is
    // undefined.
    ASSERT_EQ(1u, elements.size());
    auto* sign = dynamic_cast<pindle::CBackgroundDrawingDataImage*>(elements.front());
    ASSERT_NE(nullptr, sign);
    // The id comes from the command's second parameter and replaces the "inner" written in the
    // file.
    EXPECT_EQ("sign", sign->GetId());
    EXPECT_TRUE(sign->IsHidden());
    EXPECT_EQ("", Run("BackgroundShowElement(sign)"));
    EXPECT_FALSE(sign->IsHidden());
    EXPECT_EQ("", Run("BackgroundHideElement(sign)"));
    EXPECT_TRUE(sign->IsHidden());
    EXPECT_EQ("", Run("BackgroundShowElement(other)")) << "no such element: nothing";
    EXPECT_TRUE(sign->IsHidden());
}

TEST_F(ScriptCommandsTest, CursorCommandsPushByIdCountAndHandTheCursorToAndFromTheController)
{
    pindle::CMouseCursor* cursor = pindle::CMouseCursor::GetSingleton();
    // Ids must match exactly. A different case, an unknown word and a number all give kind 0, the
    // normal arrow, and none of them is an error; the command is refused when it has no parameter
    // at all.
    const struct
    {
        const char* id;
        int kind;
    } rows[] = {{"cursor_normal_arrow", 0},   {"cursor_draw_icon", 1},     {"cursor_kickball_icon", 2},
                {"cursor_cantkickball_icon", 3}, {"cursor_hidden_cursor", 4}, {"cursor_move_arrow", 5},
                {"cursor_draw_rope", 6},      {"cursor_anything", 7},      {"Cursor_Move_Arrow", 0},
                {"nothing", 0},               {"5", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        game.pushedCursors = 0;
        cursor->Reset();
        // The cursor shown beforehand has to differ from the one pushed, or neither the push nor
        // the return would be visible. It is the rope, except in the rope's own row, where it is
        // the draw icon.
        const int shown = row.kind == pindle::CMouseCursor::kDrawRope ? pindle::CMouseCursor::kDrawIcon
                                                                      : pindle::CMouseCursor::kDrawRope;
        cursor->SetCursor(shown);
        ASSERT_EQ(shown, cursor->GetKind());
        // The feedback is switched on first so that the push is seen to turn it off. The pop
        // brings the count back to 0 and turns it on again.
        game.controller.SetCursorFeedback(true);
        EXPECT_EQ("", Run(std::string("MousePushCursor(") + row.id + ")"));
        EXPECT_EQ(row.kind, cursor->GetKind());
        ASSERT_EQ(1u, cursor->GetStack().size());
        EXPECT_EQ(1, game.pushedCursors);
        EXPECT_FALSE(game.controller.GetCursorFeedback());
        EXPECT_EQ("", Run("MousePopCursor"));
        EXPECT_EQ(shown, cursor->GetKind());
        EXPECT_TRUE(cursor->GetStack().empty());
        EXPECT_EQ(0, game.pushedCursors);
        EXPECT_TRUE(game.controller.GetCursorFeedback());
    }

    // Popping with nothing pushed goes below 0, and a reset then pops nothing.
    cursor->PushCursor(pindle::CMouseCursor::kMoveArrow);  // the game's own
    // The count of scripted pushes is 0 here, yet the pop still takes the top cursor, which the
    // game had pushed for itself. The count becomes -1 and the stack is empty until the next push.
    EXPECT_EQ("", Run("MousePopCursor()"));
    EXPECT_EQ(-1, game.pushedCursors);
    cursor->PushCursor(pindle::CMouseCursor::kDrawIcon);
    {
        // A separate game object is given the same count of -1 and then reset. Read as a number of
        // cursors to pop, a negative count must mean none: the count stays as it is and the draw
        // icon pushed just before remains. The block ends before the stack is checked, so the
        // object's destruction is covered too.
        pindle::CPindleGameplay gameplay;
        gameplay.CountPushedCursors(-1);
        gameplay.Reset();
        EXPECT_EQ(-1, gameplay.GetPushedCursors());
    }
    EXPECT_EQ(1u, cursor->GetStack().size());
}

TEST_F(ScriptCommandsTest, LevelEndAndConstantForceSwitchTruncateTheirValue)
{
    // The value is cut to a whole number and compared with 0: 0.5 and the quoted 0.9 become 0 and
    // switch off, -1.5 becomes -1 and switches on. A word counts as 0 instead of being refused,
    // unlike a number too large for a float.
    const struct
    {
        const char* value;
        bool on;
    } rows[] = {{"0.5", false}, {"1", true}, {"-1.5", true}, {"0", false}, {"\"2\"", true}, {"\"0.9\"", false},
                {"word", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ("", Run(std::string("GameSetLevelEnd(") + row.value + ")"));
        EXPECT_EQ(row.on, game.task.IsLevelFinished());
        EXPECT_EQ("", Run(std::string("PhysicsSetUseConstantForces(") + row.value + ")"));
        EXPECT_EQ(row.on, game.task.GetUseConstantForces());
    }
}

TEST_F(ScriptCommandsTest, PhysicsSetPropertyStoresDampingAsOneMinusTheValueAndSetsVelocities)
{
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, linearDamping, 0.25)"));
    // The body stores what remains after the damping: 1 - 0.25 = 0.75. The same sum gives 1 - 1.5
    // = -0.5 and 1 - (-2) = 3 below, so a level can store values outside 0 to 1.
    EXPECT_FLOAT_EQ(0.75f, crate->m_linearDamping);
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, angularDamping, 1.5)"));
    EXPECT_FLOAT_EQ(-0.5f, crate->m_angularDamping) << "not clamped";
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, linearDamping, -2)"));
    EXPECT_FLOAT_EQ(3.0f, crate->m_linearDamping) << "not clamped";
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, angularVelocity, 2.5)"));
    EXPECT_FLOAT_EQ(2.5f, crate->GetAngularVelocity());
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, linearVelocity, 3, -4)"));
    EXPECT_FLOAT_EQ(3.0f, crate->GetLinearVelocity().x);
    EXPECT_FLOAT_EQ(-4.0f, crate->GetLinearVelocity().y);
    // With one number given, y is set to 0 and does not keep the -4 from the call before. A script
    // that wants to change x alone has to repeat y.
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, linearVelocity, 1)"));
    EXPECT_FLOAT_EQ(1.0f, crate->GetLinearVelocity().x);
    EXPECT_FLOAT_EQ(0.0f, crate->GetLinearVelocity().y) << "no second value: 0";
    // A word is accepted as 0, which stores 1 - 0 = 1. A number beyond a float, by contrast, is
    // refused and leaves the old value.
    EXPECT_EQ("", Run("PhysicsSetProperty(crate, linearDamping, fast)"));
    EXPECT_FLOAT_EQ(1.0f, crate->m_linearDamping) << "a value that is not a number is 0";
}

TEST_F(ScriptCommandsTest, CollisionJointsRenameAndAnimationActOnTheBodiesFound)
{
    EXPECT_EQ("", Run("PhysicsSetCollisionBetween(crate, plank, 0)"));
    EXPECT_FALSE(pindle::CNoCollisionTable::CanCollide(crate, plank));
    // The value is compared with 0 without being cut to a whole number first, so 0.5 counts as yes
    // here, whereas GameSetLevelEnd treats the same 0.5 as no.
    EXPECT_EQ("", Run("PhysicsSetCollisionBetween(crate, plank, 0.5)"));
    EXPECT_TRUE(pindle::CNoCollisionTable::CanCollide(crate, plank)) << "any number but 0 lets them collide";

    game.task.CreateRevoluteJoint(crate, plank, b2Vec2(2.0f, -2.0f));
    // Makes sure the joint exists, as the empty lists expected below would otherwise prove
    // nothing.
    ASSERT_NE(nullptr, crate->GetJointList());
    EXPECT_EQ("", Run("PhysicsRemoveAJoint(crate)")) << "no wall pin holds it";
    EXPECT_EQ("", Run("PhysicsRemoveAllJoints(crate)"));
    EXPECT_EQ(nullptr, crate->GetJointList());
    // A joint hangs in the lists of both its bodies, so removing the crate's joints has to clear
    // the plank's list as well.
    EXPECT_EQ(nullptr, plank->GetJointList());

    EXPECT_EQ("", Run("PhysicsRenameObject(crate, box7)"));
    EXPECT_EQ(crate, game.task.FindBodyById("box7"));
    EXPECT_EQ(nullptr, game.task.FindBodyById("crate"));

    // The body is addressed by its new id, so the lookup by name must already follow the renaming.
    // Each of the two sprites is expected to play the animation exactly once.
    EXPECT_EQ("", Run("PhysicsGfxPlayAnimation(box7, spin)"));
    for (const auto* sprite : {spriteA.Get(), spriteB.Get()})
        EXPECT_EQ((Lines{"spin"}), static_cast<const spritetest::CRecordingSprite*>(sprite)->played);
}

TEST_F(ScriptCommandsTest, ExplosionsPushBodiesAndAnExplodedBodyRestsAtItsResetPosition)
{
    // The blast point is 0.75 from either body's centre, well within the radius of 3. No world
    // step runs in this test, so the forces are read straight from the bodies before anything
    // moves.
    EXPECT_EQ("", Run("PhysicsAddExplosion(2.25, -2, 3, 50)"));
    EXPECT_LT(crate->m_force.x, 0.0f) << "pushed away from the point";
    EXPECT_GT(plank->m_force.x, 0.0f);

    // The crate is moved, turned and given a speed so that the return to its reset record shows.
    // The forces left by the first blast are cleared, or the plank's push to the right could come
    // from that one.
    crate->SetCenterPosition(b2Vec2(2.5f, -3.0f), 0.5f);
    crate->SetLinearVelocity(b2Vec2(1, 1));
    crate->m_force.Set(0.0f, 0.0f);
    plank->m_force.Set(0.0f, 0.0f);
    EXPECT_EQ("", Run("PhysicsExplodeObject(crate, 3, 50)"));
    EXPECT_FLOAT_EQ(1.5f, crate->GetCenterPosition().x);
    EXPECT_FLOAT_EQ(-2.0f, crate->GetCenterPosition().y);
    EXPECT_FLOAT_EQ(0.0f, crate->GetRotation());
    EXPECT_FLOAT_EQ(0.0f, crate->GetLinearVelocity().x);
    EXPECT_FLOAT_EQ(0.0f, crate->GetLinearVelocity().y);
    EXPECT_FLOAT_EQ(0.0f, crate->GetAngularVelocity());
    EXPECT_FLOAT_EQ(0.0f, crate->m_force.x) << "at rest";
    EXPECT_FLOAT_EQ(0.0f, crate->m_force.y);
    // From (2.5, -3) the plank at (3, -2) lies to the right and further along y, so both parts of
    // its force are positive. A blast at the reset position (1.5, -2) would be level with the
    // plank and push it along x alone; the blast therefore has to come before the crate is put
    // back.
    EXPECT_GT(plank->m_force.x, 0.0f) << "the explosion went off where the body was";
    EXPECT_GT(plank->m_force.y, 0.0f);
}

TEST_F(ScriptCommandsTest, RemoveAllBodiesTakesOnlyTheRemovableOnes)
{
    EXPECT_EQ("", Run("PhysicsRemoveAllBodies"));
    EXPECT_EQ(nullptr, pindle::GetPindleBridge(drawn)) << "the drawn body goes";
    // Two bodies had this id. With the drawn one gone the lookup can return nothing but the wall.
    EXPECT_EQ(wall, game.task.FindBodyById("removeable")) << "a static body stays";
    EXPECT_EQ(crate, game.task.FindBodyById("crate"));
    EXPECT_EQ(plank, game.task.FindBodyById("plank"));
    EXPECT_NE(nullptr, game.task.FindBall());
}

TEST_F(ScriptCommandsTest, AConstantForceIsRelativeAtTheOriginUnlessTheListSaysOtherwise)
{
    // The list may stop after the two force parts: torque and point of attack are then 0 and the
    // force is relative. The last parameter counts as yes unless it is 0, so 0.5 means relative.
    // In the last row the words stand for 0 and are not refused.
    const struct
    {
        const char* line;
        float fx, fy, torque, px, py;
        bool relative;
    } rows[] = {
        {"PhysicsAddConstantForce(crate, 1, 2)", 1, 2, 0, 0, 0, true},
        {"PhysicsAddConstantForce(crate, 1, 2, 3, 0.5, 0.25, 0)", 1, 2, 3, 0.5f, 0.25f, false},
        {"PhysicsAddConstantForce(crate, 1, 2, 3, 0.5, 0.25, 0.5)", 1, 2, 3, 0.5f, 0.25f, true},
        {"PhysicsAddConstantForce(crate, up, 2, spin)", 0, 2, 0, 0, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // The forces of the row before are deleted first, so the new force is the sole entry and
        // index 0 is certain to be it.
        game.task.DeleteAllConstantForces();
        EXPECT_EQ("", Run(row.line));
        ASSERT_EQ(1u, game.task.GetConstantForces().size());
        auto* force = dynamic_cast<pindle::CPhysicsRelativeForce*>(game.task.GetConstantForces()[0]);
        ASSERT_NE(nullptr, force);
        EXPECT_EQ(crate, force->GetBody());
        EXPECT_FLOAT_EQ(row.fx, force->GetForce().x);
        EXPECT_FLOAT_EQ(row.fy, force->GetForce().y);
        EXPECT_FLOAT_EQ(row.torque, force->GetTorque());
        EXPECT_FLOAT_EQ(row.px, force->GetLocalPoint().x);
        EXPECT_FLOAT_EQ(row.py, force->GetLocalPoint().y);
        EXPECT_EQ(row.relative, force->IsRelative());
    }
}

TEST_F(ScriptCommandsTest, ParticleEffectsPlayAtPixelsOrOnABodyThroughTheCamera)
{
    // Held as a reference, so the later checks see the particle system's list as it is filled and
    // cleared, not a copy from the start.
    auto& live = Events().GetParticleSystem()->GetLive();
    // An unknown effect name is no error: the answer is empty and no particle appears. A script
    // with a wrong capital letter therefore fails without a word.
    EXPECT_EQ("", Run("PlayParticleEffect(560, 520, Smoke)"));
    EXPECT_TRUE(live.empty()) << "names are exact";
    EXPECT_EQ("", Run("PlayParticleEffectOnElement(crate, Smoke)"));
    EXPECT_TRUE(live.empty());

    // The body's point in whole pixels: (1.5, -2) is (560, 520); (1.49, -2.01) truncates to
    // (47, -64) + (512, 584).
    const struct
    {
        b2Vec2 at;
        int x, y;
    } rows[] = {{b2Vec2(1.5f, -2.0f), 560, 520}, {b2Vec2(1.49f, -2.01f), 559, 520}};
    // The cut to whole pixels comes before the offset is added. For y = -2.01 the product is
    // -64.32, cut to -64, and 584 - 64 = 520; cutting the sum 519.68 instead would give 519.
    for (const auto& row : rows) {
        crate->SetCenterPosition(row.at, 0.0f);
        // The effect draws random numbers, so the same seed is set before both calls. The two
        // particles can then be compared exactly, and a difference can come from the position
        // alone.
        pindle::SeedEffectRandom(7);
        EXPECT_EQ("", Run("PlayParticleEffectOnElement(crate, vudir)"));
        ASSERT_EQ(1u, live.size());
        const auto onBody = live.back()->GetCentre();
        Events().GetParticleSystem()->Clear();
        pindle::SeedEffectRandom(7);
        EXPECT_EQ("", Run("PlayParticleEffect(" + std::to_string(row.x) + ", " + std::to_string(row.y) + ", vudir)"));
        ASSERT_EQ(1u, live.size());
        EXPECT_EQ(onBody.x, live.back()->GetCentre().x);
        EXPECT_EQ(onBody.y, live.back()->GetCentre().y);
        Events().GetParticleSystem()->Clear();
    }

    // The interval is cut to a whole number, 250.9 to 250. The two numbers after it are the offset
    // from the body, which is (0, 0) for the second emitter, where they are left out.
    EXPECT_EQ("", Run("AddParticlesToBody(crate, smoke, 250.9, 1, -0.5)"));
    EXPECT_EQ("", Run("AddParticlesToBody(crate, fire, 100)"));
    const auto& emitters = Events().GetEmitters();
    ASSERT_EQ(2u, emitters.size());
    EXPECT_EQ("smoke", emitters[0]->effect);
    EXPECT_EQ(crate, emitters[0]->body);
    EXPECT_EQ(250u, emitters[0]->interval);
    EXPECT_FLOAT_EQ(1.0f, emitters[0]->offset.x);
    EXPECT_FLOAT_EQ(-0.5f, emitters[0]->offset.y);
    EXPECT_FLOAT_EQ(0.0f, emitters[1]->offset.x);
    EXPECT_FLOAT_EQ(0.0f, emitters[1]->offset.y);
}

TEST_F(ScriptCommandsTest, ClearEventEmptiesTheNamedRule)
{
    ASSERT_EQ("Not(1)", Events().GetEventRules().at(pindle::CScriptedEvents::kEventStartup));
    // An event name that is not known answers nothing and leaves the rules alone, so a misspelt
    // name in a level goes unnoticed.
    EXPECT_EQ("", Run("ClearEvent(no_such_event)"));
    EXPECT_EQ("Not(1)", Events().GetEventRules().at(pindle::CScriptedEvents::kEventStartup));
    EXPECT_EQ("", Run("ClearEvent(event_startup)"));
    // The entry stays in the table with an empty text; reading it with at() still works after the
    // event has been cleared.
    EXPECT_EQ("", Events().GetEventRules().at(pindle::CScriptedEvents::kEventStartup));
}

TEST_F(ScriptCommandsTest, DebugLoadShapeBuildsTheStoredStrokeAsIfJustDrawn)
{
    fs::copy_file(fs::path(PINDLE_TEST_DATA_DIR) / "solutions/tutorial_draw_a_box/mouse_path_1.xml", "stroke1.xml");
    // Counted before the call because the level and the fixture have already put bodies in the
    // task; the stroke must add exactly one.
    const size_t bodies = game.task.GetAllBodies().size();
    EXPECT_EQ("", Run("DebugLoadShape(stroke1.xml)"));
    EXPECT_EQ(bodies + 1, game.task.GetAllBodies().size());

    // Earlier lines are dropped so that the count below covers the failed load alone. The command
    // itself answers with an empty text, so the log is the one place where the failure shows.
    log.listener.lines.clear();
    EXPECT_EQ("", Run("DebugLoadShape(no_such_stroke.xml)"));
    EXPECT_EQ(bodies + 1, game.task.GetAllBodies().size());
    EXPECT_EQ(1u, log.listener.lines.size()) << "one line for a file without a stroke";
}

TEST_F(ScriptCommandsTest, ALevelLineRefusedByTheGuardRunsNothing)
{
    // The stroke is really there and would give a body if the command ran, as the test above
    // shows. An unchanged state therefore means that the guard stopped the line before the
    // command, not that the file could not be found.
    fs::copy_file(fs::path(PINDLE_TEST_DATA_DIR) / "solutions/tutorial_draw_a_box/mouse_path_1.xml", "stroke1.xml");
    const std::string before = State();
    EXPECT_EQ("Error - Level script refused: Game::DebugLoadShape", pindle::ExecuteLevelScript("Game::DebugLoadShape(stroke1.xml)"));
    // Reloading the options leaves no trace in State(), so for this command the refusal text is
    // what the test rests on. It names the command with its Game:: prefix and without its
    // parameters.
    EXPECT_EQ("Error - Level script refused: Game::OptionsReload", pindle::ExecuteLevelScript("Game::OptionsReload()"));
    EXPECT_EQ(before, State());
}

}  // namespace
