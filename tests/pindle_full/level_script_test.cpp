// Level scripts run confined: a fake "Game" task (a console of its own with the manager's,
// gameplay and level-play words) and a fake "Audio" task record what reaches them; what a
// level may not run is refused with its line in the log, once per path and level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cscriptedevents.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/timedscriptcommands.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/tasks/taskfactory.h"

namespace {

using pindle::ExecuteLevelScript;

// One vector serves both fake tasks, so calls are kept in the order they arrive across "Game" and
// "Audio". It is static and outlives a test, which is why SetUp and the refusal loop clear it.
std::vector<std::string>& Arrived()
{
    static std::vector<std::string> arrived;
    return arrived;
}

// Records "Space::Name(a|b|...)" for each call that runs.
class CRecordingCommand : public vosk::CConsoleCommand
{
public:
    // The name carries the task's prefix, as in "Game::Not", so a record tells which console ran
    // the call.
    explicit CRecordingCommand(const std::string& name) : name(name) {}
    std::string Execute(vosk::CConsoleParams* params) override
    {
        std::string text = name + "(";
        // Parameters are recorded as GetString gives them, not as typed: quotes are gone, and
        // 1000000 shows as "1e+06".
        for (std::size_t i = 0; i < params->GetCount(); ++i)
            text += (i ? "|" : "") + params->GetString(i);
        Arrived().push_back(text + ")");
        return "";
    }
    // The call without parentheses. It records the bare name, so "Game::TutorialStart" stays
    // distinct from a call with an empty list, which the other overload records as
    // "Audio::StopMusic()".
    std::string Execute() override
    {
        Arrived().push_back(name);
        return "";
    }

private:
    std::string name;
};

// A task with its own console (a bridge, as the game's are) holding recording commands;
// lines its console does not know are taken as they are, as level play takes its words.
class CFakeTask : public vosk::CTask
{
public:
    CFakeTask() : console(vosk::CApplicationFactory::GetSingleton()->CreateConsole()) {}

    bool Start(vosk::CConsoleParams*) override
    {
        // One class plays both tasks; the name given at start picks the words. Game also gets
        // words a level may not run, such as StartSubTask and OptionsReload: if one slipped
        // through it would be recorded, so an empty Arrived() means something.
        const std::vector<std::string> names =
            GetName() == "Game"
                ? std::vector<std::string>{"PhysicsAddExplosion", "BackgroundAddElement", "TutorialStart", "Not",
                                           "StartSubTask", "OpenPopUp", "OptionsReload", "DebugLoadShape",
                                           "RecordingStart", "DevCreateThumbnails"}
                : std::vector<std::string>{"PlayEffect", "PlayMusicFadeIn", "StopMusic", "SetMusicVolume"};
        for (const std::string& name : names) {
            // The vector owns the command, while the console is handed a plain pointer to it.
            commands.emplace_back(new CRecordingCommand(GetName() + "::" + name));
            console->AddCommand(name, commands.back().get());
        }
        return true;
    }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        // These two are not console commands, so they are caught here by their exact text;
        // otherwise a Reset() that got past the refusal would leave no record.
        if (line == "Reset()" || line == "EscPressed()") {
            Arrived().push_back(GetName() + " line " + line);
            return true;
        }
        console->Execute(line, false);
        // True is answered whether or not the console knew the line.
        return true;
    }

private:
    std::unique_ptr<vosk::CConsole> console;
    std::vector<std::unique_ptr<CRecordingCommand>> commands;
};

// Registers the maker during static initialisation, under the name SetUp passes to starttask.
vosk::CTaskMakerRegistration<CFakeTask> registerFakeTask("levelscripttest_fake");

class LevelScriptTest : public ::testing::Test
{
protected:
    // Each test starts from a new kernel and application, so tasks, variables and remembered
    // refusals of an earlier test cannot change its result.
    void SetUp() override
    {
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
        // The second parameter becomes the task's name, which CFakeTask::Start reads to choose its
        // commands.
        console->Execute("starttask(levelscripttest_fake, Game)", false);
        console->Execute("starttask(levelscripttest_fake, Audio)", false);
        // The timing commands reach the fixture's own events, so a test decides when timed lines
        // run by calling Update.
        timing.reset(new pindle::CTimedScriptCommands([this] { return &events; }));
        // A refusal is logged once per level, so one remembered from an earlier test would keep
        // its line out of this test's log.
        pindle::ForgetLevelScriptRefusals();
        Arrived().clear();
        capture.reset(new vosk::test::CLogCapture);  // on the log the factory's deletion left
    }

    // The fake tasks are found by name and deleted while the kernel and application still exist;
    // the singletons go last. Deleting a null result is harmless if a task never started.
    void TearDown() override
    {
        capture.reset();
        timing.reset();
        for (const char* name : {"Game", "Audio"})
            delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    // The warnings the log got since the capture began.
    std::vector<std::string> Refusals() const
    {
        // Other log lines are skipped, and the last character of each match, its line end, is cut
        // so that tests can compare whole strings.
        std::vector<std::string> lines;
        for (const auto& line : Log().lines)
            if (line.text.find("Level script refused") != std::string::npos)
                lines.push_back(line.text.substr(0, line.text.size() - 1));
        return lines;
    }

    // Borrowed from the application singleton and not owned; it is invalid once the application is
    // deleted.
    vosk::CConsole* console = nullptr;
    pindle::CScriptedEvents events;
    std::unique_ptr<pindle::CTimedScriptCommands> timing;
    std::unique_ptr<vosk::test::CLogCapture> capture;
    // Usable only between SetUp and TearDown, while capture holds an object.
    vosk::test::CLogCapture& Log() const { return *capture; }
};

struct CRefusedCase
{
    const char* line;
    const char* path;  // what the log names
};

TEST_F(LevelScriptTest, WhatALevelMayNotRunIsRefusedWithItsLine)
{
    // The path is the resolved name, not always the text typed: quit() as a parameter of a Game
    // call is looked up in that namespace and logged as "Game::quit", and the outer call does not
    // run either. Some commands here are allowed but their file is not: data/../../x.ogg starts
    // with data/ yet climbs out of it, and tutorials/x.xml does not start there.
    const CRefusedCase cases[] = {
        {"quit()", "quit"},
        {"QUIT", "QUIT"},
        {"load(autoexec.txt)", "load"},
        {"starttask(debug)", "starttask"},
        {"stoptask(Game)", "stoptask"},
        {"taskload(d3d)", "taskload"},
        {"setfocuslose(0)", "setfocuslose"},
        {"Game::StartSubTask(Menu)", "Game::StartSubTask"},
        {"Game::OpenPopUp(popup_login)", "Game::OpenPopUp"},
        {"Game::DevCreateThumbnails()", "Game::DevCreateThumbnails"},
        {"Game::OptionsReload()", "Game::OptionsReload"},
        {"Game::DebugLoadShape(data/x.xml)", "Game::DebugLoadShape"},
        {"Game::RecordingStart(debug)", "Game::RecordingStart"},
        {"Game::Reset()", "Game::Reset"},
        {"Game::EscPressed()", "Game::EscPressed"},
        {"gameplay_ropeFriction = 5", "gameplay_ropeFriction"},
        {"Game::gameplay_ropeFriction = 5", "Game::gameplay_ropeFriction"},
        {"Game::PhysicsAddExplosion(quit(), 1, 2, 3)", "Game::quit"},
        {"Game::PhysicsAddExplosion(1, 2, 3, StartSubTask(Menu))", "Game::StartSubTask"},
        {"SetTimeout(\"quit()\", 0)", "quit"},
        {"SetTimeAt(\"load(autoexec.txt)\", 0)", "load"},
        {"Audio::PlayEffect(../../x.wav)", "Audio::PlayEffect"},
        {"Audio::PlayEffect(\"/etc/passwd\")", "Audio::PlayEffect"},
        {"Audio::PlayMusicFadeIn(data/../../x.ogg, 100)", "Audio::PlayMusicFadeIn"},
        {"Audio::SetMusicVolume(0)", "Audio::SetMusicVolume"},
        {"Game::BackgroundAddElement(\"data\\\\x.xml\", id)", "Game::BackgroundAddElement"},
        {"Game::TutorialStart(tutorials/x.xml)", "Game::TutorialStart"},
        {"Window::SetVideoMode(2)", "Window::SetVideoMode"},
        {"Keyboard::Bind(F1, quit)", "Keyboard::Bind"},
        {"debug::Record(x)", "debug::Record"},
    };
    for (const CRefusedCase& c : cases) {
        // Several paths occur in more than one case, "quit" and "Audio::PlayEffect" among them;
        // without forgetting, the later case would log nothing.
        pindle::ForgetLevelScriptRefusals();
        Log().lines.clear();
        Arrived().clear();
        const std::string answer = ExecuteLevelScript(c.line);
        EXPECT_EQ(std::vector<std::string>{}, Arrived()) << c.line;
        EXPECT_EQ(std::vector<std::string>{std::string("[WARNING] Level script refused: ") + c.path}, Refusals())
            << c.line;
        // Matches only at position 0, so SetTimeout and SetTimeAt are exempt but
        // Audio::SetMusicVolume is not. With time 0 their inner line is refused within the call
        // itself, so the log check above needs no Update.
        if (std::string(c.line).rfind("Set", 0) != 0) {  // the timing commands themselves succeed
            EXPECT_EQ(std::string("Error - Level script refused: ") + c.path, answer) << c.line;
        }
    }
    // Neither assignment among the cases, with or without the Game prefix, created the variable.
    EXPECT_EQ("", console->GetVariableValue("gameplay_ropeFriction"));
    EXPECT_TRUE(vosk::CKernel::GetSingleton()->Step()) << "the kernel still runs its tasks";
}

// A refused name with control characters in it is logged escaped, on one line of its own: a
// level cannot write a line of its choosing into the log.
TEST_F(LevelScriptTest, ARefusedNameIsLoggedWithItsControlCharactersEscaped)
{
    // The backslash is doubled too, so a name that literally contains \x01 cannot look like an
    // escaped control character. When adding cases, mind that a C++ \x escape swallows every hex
    // digit after it: "\x01Name" works because N is not one.
    const struct
    {
        const char* line;
        const char* logged;
    } cases[] = {
        {"Game::Evil\x01Name()", "Game::Evil\\x01Name"},
        {"Evil\tName\x1b[2J()", "Evil\\tName\\x1b[2J"},
        {"Evil\rName()", "Evil\\rName"},
        {"Evil\\Name()", "Evil\\\\Name"},
    };
    for (const auto& c : cases) {
        pindle::ForgetLevelScriptRefusals();
        Log().lines.clear();
        const std::string answer = ExecuteLevelScript(c.line);
        EXPECT_EQ(std::vector<std::string>{std::string("[WARNING] Level script refused: ") + c.logged}, Refusals())
            << c.line;
        // The final character is the line end and is left out. The cast keeps bytes from 0x80 up
        // from counting as negative and so as control characters.
        for (const auto& line : Log().lines)
            for (const char ch : line.text.substr(0, line.text.size() - 1))
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << c.line;
    }
}

TEST_F(LevelScriptTest, AllowedLinesArriveWithTheirParameters)
{
    // The lower-case line is recorded under the registered spelling, and the last line holds two
    // calls, so eight lines give nine records.
    const char* const lines[] = {
        "Game::PhysicsAddExplosion(1.5, -2, 3, 1000000)",
        "Game::physicsaddexplosion(0, 0, 1, 2)",
        "Game::BackgroundAddElement(data/gfx/x.xml, sign)",
        "Game::TutorialStart(data/tutorials/t.xml)",
        "Game::TutorialStart",
        "Game::Not(0)",
        "Audio::PlayEffect(\"data/sfx/hit_001.wav\")",
        "Audio::PlayMusicFadeIn(data/music/a.ogg, 500);Audio::StopMusic()",
    };
    for (const char* line : lines)
        ExecuteLevelScript(line);
    EXPECT_EQ((std::vector<std::string>{"Game::PhysicsAddExplosion(1.5|-2|3|1e+06)",
                                        "Game::PhysicsAddExplosion(0|0|1|2)",
                                        "Game::BackgroundAddElement(data/gfx/x.xml|sign)",
                                        "Game::TutorialStart(data/tutorials/t.xml)", "Game::TutorialStart",
                                        "Game::Not(0)", "Audio::PlayEffect(data/sfx/hit_001.wav)",
                                        "Audio::PlayMusicFadeIn(data/music/a.ogg|500)", "Audio::StopMusic()"}),
              Arrived());
    // Without a namespace the line is answered by value, 1 for not(0), whereas Game::Not above
    // went to the fake's recorder.
    EXPECT_EQ("1", ExecuteLevelScript("not(0)"));
    EXPECT_TRUE(Refusals().empty());
}

TEST_F(LevelScriptTest, TimedLinesKeepTheirOriginWhenTheyRun)
{
    // Scheduling is accepted even for a forbidden line; the refusal comes when the line falls due.
    ExecuteLevelScript("SetTimeout(\"quit()\", 500)");
    ExecuteLevelScript("SetTimeAt(\"Game::PhysicsAddExplosion(5, 6, 7, 8)\", 600)");
    events.AddTimedScript("Game::StartSubTask(Menu)", 700);  // the game's own line
    EXPECT_TRUE(Refusals().empty());

    // Time moves from 0 to 500, so only the quit line is due; the next step of 200 reaches 700 and
    // runs the other two in order of time.
    events.Update(500);
    EXPECT_EQ(std::vector<std::string>{"[WARNING] Level script refused: quit"}, Refusals());
    events.Update(200);
    // StartSubTask runs here though a level may not call it, because it was added directly to the
    // events and not through a level script.
    EXPECT_EQ((std::vector<std::string>{"Game::PhysicsAddExplosion(5|6|7|8)", "Game::StartSubTask(Menu)"}),
              Arrived());
    EXPECT_EQ(1u, Refusals().size());
    EXPECT_TRUE(vosk::CKernel::GetSingleton()->Step());
}

TEST_F(LevelScriptTest, EachPathIsLoggedOncePerLevelAndHostileLinesEnd)
{
    // Three rounds of three refused pieces give three log lines, not nine, and a refused piece
    // does not stop those after it.
    for (int i = 0; i < 3; ++i)
        ExecuteLevelScript("quit();Game::StartSubTask(Menu);x = 1");
    EXPECT_EQ((std::vector<std::string>{"[WARNING] Level script refused: quit",
                                        "[WARNING] Level script refused: Game::StartSubTask",
                                        "[WARNING] Level script refused: x"}),
              Refusals());

    // A new level logs again.
    events.Clear();
    // Clearing the events starts the new level; emptying the captured lines as well leaves only
    // what is logged from here on.
    Log().lines.clear();
    ExecuteLevelScript("quit()");
    EXPECT_EQ(std::vector<std::string>{"[WARNING] Level script refused: quit"}, Refusals());

    // Ten thousand pieces, deep nesting and long arguments end, refused or harmless.
    Log().lines.clear();
    std::string pieces;
    for (int i = 0; i < 10000; ++i)
        pieces += "quit();";
    ExecuteLevelScript(pieces);
    ExecuteLevelScript(std::string(10000, ';'));
    // Each round wraps the text once more, 500 levels deep. What these calls record is not
    // checked, only that they return, log no refusal and leave the kernel running.
    std::string nested = "1";
    for (int i = 0; i < 500; ++i)
        nested = "Game::PhysicsAddExplosion(" + nested + ", 1, 2, 3)";
    ExecuteLevelScript(nested);
    std::string calls = "0";
    for (int i = 0; i < 500; ++i)
        calls = "not(" + calls + ")";
    ExecuteLevelScript(calls);
    EXPECT_TRUE(Refusals().empty()) << "quit was logged for this level already";
    EXPECT_TRUE(vosk::CKernel::GetSingleton()->Step());
}

// Needs no fixture, as it asks the permission table directly and runs nothing.
TEST(LevelScriptTable, CommandNamesMatchInAnyCaseNamespacesExactly)
{
    // A command belongs to particular namespaces: "not" is allowed bare and under Game but not
    // under Audio, and SetTimeout only bare. A doubled prefix or an empty path is refused.
    struct
    {
        const char* path;
        bool allowed;
    } const cases[] = {
        {"Game::PhysicsAddExplosion", true}, {"Game::PHYSICSADDEXPLOSION", true}, {"game::PhysicsAddExplosion", false},
        {"PhysicsAddExplosion", false},      {"Audio::PlayEffect", true},         {"audio::PlayEffect", false},
        {"SetTimeout", true},                {"settimeout", true},                {"SetTimeOut", true},
        {"Game::SetTimeout", false},         {"not", true},                       {"Game::Not", true},
        {"Audio::Not", false},               {"ClearTimed", true},                {"Game::ClearEvent", true},
        {"Game::RecordingStop", false},      {"Game::RecordingPlay", false},      {"Game::DebugOpenRecording", false},
        {"Game::MenuOpen", true},            {"Game::Game::MenuOpen", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, pindle::IsLevelScriptCommandAllowed(c.path, nullptr)) << c.path;
}

}  // namespace
