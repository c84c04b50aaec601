/*
 * Sends text lines through the global console and checks three things: the string that comes back,
 * what is written to the log, and the effect on the kernel, the started tasks and the command
 * libraries. Small task types are registered under maker names so that a starttask line can create
 * them, and a test then looks the task up by name to inspect it. The console, task factory and
 * command factory are singletons shared by the tests, so the fixture deletes the started tasks and
 * drops the application factory after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "task_fixtures.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/basiccommands.h"
#include "vosk/tasks/commandfactory.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolebridge.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {
namespace test {
namespace {

// Keeps what its Start received.
class CParamTask : public CTask
{
public:
    bool Start(CConsoleParams* params) override
    {
        // Parameters are kept as text, so a number such as 9 is compared later as "9".
        for (std::size_t i = 0; i < params->GetCount(); ++i)
            received.push_back(params->GetString(i));
        return true;
    }
    void Update() override {}
    std::vector<std::string> received;
};

// A command that remembers its last argument.
class CSayCommand : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override
    {
        // An empty list stores an empty string, so a value from an earlier call does not linger.
        said = params->GetCount() > 0 ? params->GetString(0) : "";
        return "said " + said;
    }
    // This overload leaves said untouched.
    std::string Execute() override { return "said nothing"; }
    std::string said;
};

// A task with a console of its own, as the engine's tasks keep one.
class CConsoleTask : public CTask
{
public:
    CConsoleTask() : console(CApplicationFactory::GetSingleton()->CreateConsole())
    {
        console->AddCommand("Say", &say);
    }
    void Update() override {}
    // The console's result is dropped and true is returned whatever the command did, which is why
    // a caller of Echo::Say(hi) gets an empty string.
    bool ExecuteCommand(const std::string& line) override
    {
        console->Execute(line, false);
        return true;
    }
    // Declared before console on purpose of lifetime: members are destroyed in reverse order, so
    // the console that holds a pointer to this command goes first.
    CSayCommand say;
    std::unique_ptr<CConsole> console;
};

// One type under several maker names lets a test start tasks without giving a name, since the task
// then takes the maker's name and must not clash with another.
CTaskMakerRegistration<CParamTask> registerParamA("basictest_a");
CTaskMakerRegistration<CParamTask> registerParamB("basictest_b");
CTaskMakerRegistration<CParamTask> registerParamC("basictest_c");
CTaskMakerRegistration<CParamTask> registerParamD("basictest_d");
CTaskMakerRegistration<CConsoleTask> registerConsoleTask("basictest_console");
// CParamTask does not override ExecuteCommand, so a task from this maker stands for one that takes
// no console lines.
CTaskMakerRegistration<CParamTask> registerMute("basictest_mute");

class BasicCommandsTest : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        console = CApplicationFactory::GetSingleton()->GetConsole();
    }

    // Passes false for echo, so the log holds what the command itself writes and not the line or
    // its result.
    std::string Run(const std::string& line) { return console->Execute(line, false); }

    // Null means no such task. TearDown relies on this, as deleting null does nothing and its list
    // may name tasks that the test never started.
    CTask* Started(const std::string& name) { return CTaskFactory::GetSingleton()->FindStartedTask(name); }

    void TearDown() override
    {
        // The tasks these tests start stay in the factory's table until deleted (the program
        // ends with them); a later test starting a task under the same name would otherwise
        // find this one, which keeps the name.
        for (const char* name : {"basictest_a", "basictest_b", "Named", "Huge", "Tiny", "Worker", "FromLoad", "Echo", "Mute"})
            delete Started(name);
        // The tasks are deleted before this, so a console owned by a task is gone before the
        // application factory is dropped.
        KernelTest::TearDown();
        CApplicationFactory::Delete();  // a fresh global console for the next test
    }

    // Borrowed from the application factory; it must not be deleted here or used after TearDown.
    CConsole* console = nullptr;
    CLogCapture log;
};

struct CommandCase
{
    const char* line;
    const char* result;
    const char* logged;  // the one log line it writes, or null
};

// Shows where case matters: Quit works like quit, but taskload(D3D) fails where taskload(d3d)
// succeeds, and not(True) is an error where not(true) gives 0. A number where a name is expected,
// as in load(5), gets the same answer as a missing argument.
TEST_F(BasicCommandsTest, ResultAndLogTextsOfEveryCommand)
{
    // For stoptask(ghost) the first message has no line end, so both texts are expected as a
    // single captured entry.
    const CommandCase cases[] = {
        {"quit", "bye bye", nullptr},
        {"Quit()", "bye bye", nullptr},
        {"load", "Error: Load() You need to give a filename as a parameter.", nullptr},
        {"load(5)", "Error: Load() You need to give a filename as a parameter.", nullptr},
        {"load()", "Error: Load() You need to give a filename as a parameter.", nullptr},
        {"load(nosuchfile.txt)", "", nullptr},
        {"load(\"/dev/null\")", "", "[ERROR] Not running script /dev/null: not a regular file\n"},
        {"load(/)", "", "[ERROR] Not running script /: not a regular file\n"},
        {"taskload", "Error: TaskLoad() You need to give a task library name as a parameter.", nullptr},
        {"taskload(3)", "Error: TaskLoad() You need to give a task library name as a parameter.", nullptr},
        {"taskload(SDL_MIXER)", "", "TaskLoad failed - Couldn't load task: SDL_MIXER\n"},
        {"taskload(d3d)", "", nullptr},
        {"taskload(D3D)", "", "TaskLoad failed - Couldn't load task: D3D\n"},
        {"starttask", "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter.", nullptr},
        {"starttask()", "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter.", nullptr},
        {"starttask(12)", "Error: StartTask( tasktype, taskname, priority ) requires atleast one parameter.", nullptr},
        {"starttask(nosuch)", "failed to start nosuch", "[ERROR] Trying to start a task nosuch that doesn't exist.\n"},
        // The program carries no task that only tests would start.
        {"starttask(linkprobe)", "failed to start linkprobe",
         "[ERROR] Trying to start a task linkprobe that doesn't exist.\n"},
        {"pausetask", "Error: PauseTask( taskname ) requires atleast one parameter.", nullptr},
        {"pausetask(ghost)", "", "[ERROR] Trying to pause a task ghost that doesn't exist.\n"},
        {"resumetask()", "Error: ResumeTask( taskname ) requires atleast one parameter.", nullptr},
        {"resumetask(ghost)", "", "[ERROR] Trying to resume a task ghost that doesn't exist.\n"},
        {"stoptask(1)", "Error: StopTask( taskname ) requires atleast one parameter.", nullptr},
        {"stoptask(ghost)", "",
         "CTaskFactory::StopTask() called[ERROR] Trying to stop a task ghost that doesn't exist.\n"},
        {"not", "Error: Not( value ) requires at least one parameter.", nullptr},
        {"not()", "Error: Not( value ) requires at least one parameter.", nullptr},
        {"not(0)", "1", nullptr},
        {"not(2.5)", "0", nullptr},
        {"not(true)", "0", nullptr},
        {"not(false)", "1", nullptr},
        {"not(True)", "Error - Couldn't figure out the whole thing", nullptr},
        {"setfocuslose", "Error: SetFocusLose( boolean ) requires atleast one parameter.", nullptr},
        {"setfocuslose()", "Error: SetFocusLose( boolean ) requires atleast one parameter.", nullptr},
        {"setfocuslose(1)", "", nullptr},
        {"Nobody::Foo()", "No namespace named space\n", "[ERROR] Sorry the namespace or task Nobody doesn't exist.\n"},
    };
    for (const CommandCase& c : cases)
    {
        log.lines.clear();
        EXPECT_EQ(c.result, Run(c.line)) << c.line;
        if (c.logged)
        {
            // ASSERT rather than EXPECT, because the next line indexes the first entry and must
            // not run on an empty list.
            ASSERT_EQ(1u, log.lines.size()) << c.line;
            EXPECT_EQ(c.logged, log.lines[0].text) << c.line;
        }
        else
        {
            // The streamed text is evaluated only when the check fails, so indexing the first
            // entry happens only if there is one.
            EXPECT_TRUE(log.lines.empty()) << c.line << ": " << log.lines[0].text;
        }
    }
}

TEST_F(BasicCommandsTest, StartTaskReadsMakerNamePriorityAndStartParameters)
{
    EXPECT_EQ("basictest_a started", Run("starttask(basictest_a)"));
    ASSERT_NE(nullptr, Started("basictest_a"));
    // With neither name nor priority given, the task is named after its maker and gets priority
    // 100.
    EXPECT_EQ(100, Started("basictest_a")->GetPriority());

    // A number in second place is taken as the priority, and the name still falls back to the
    // maker's.
    EXPECT_EQ("basictest_b started", Run("starttask(basictest_b, 5)"));
    ASSERT_NE(nullptr, Started("basictest_b"));
    EXPECT_EQ(5, Started("basictest_b")->GetPriority());

    // The reply names the maker, not the task. The priority is cut toward zero, so -7.9 becomes -7
    // and not -8, and what follows it is handed to Start.
    EXPECT_EQ("basictest_c started", Run("starttask(basictest_c, Named, -7.9, extra, 9)"));
    auto* named = static_cast<CParamTask*>(Started("Named"));
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(-7, named->GetPriority());
    EXPECT_EQ((Journal{"extra", "9"}), named->received);
    EXPECT_TRUE(Kernel()->IsRunning(named));
}

TEST_F(BasicCommandsTest, OutOfRangePriorityIsClamped)
{
    // Twenty nines exceed even a 64-bit integer. Converting such a floating-point value straight
    // to int is undefined in C++, so the limit has to be applied before the conversion.
    EXPECT_EQ("basictest_d started", Run("starttask(basictest_d, Huge, 99999999999999999999)"));
    ASSERT_NE(nullptr, Started("Huge"));
    EXPECT_EQ(INT_MAX, Started("Huge")->GetPriority());
    // The same maker can be used again because the task name differs.
    Run("starttask(basictest_d, Tiny, -99999999999999999999)");
    ASSERT_NE(nullptr, Started("Tiny"));
    EXPECT_EQ(INT_MIN, Started("Tiny")->GetPriority());
}

TEST_F(BasicCommandsTest, TaskCommandsActOnTheNamedTask)
{
    Run("starttask(basictest_a, Worker)");
    CTask* worker = Started("Worker");
    ASSERT_NE(nullptr, worker);
    EXPECT_EQ("", Run("pausetask(Worker)"));
    EXPECT_TRUE(Kernel()->IsPaused(worker));
    EXPECT_EQ("", Run("resumetask(Worker)"));
    EXPECT_TRUE(Kernel()->IsRunning(worker));
    EXPECT_EQ("", Run("stoptask(Worker)"));
    EXPECT_TRUE(worker->IsStopped());
    // Quit is given before the loop starts; Run must still return, with 0.
    EXPECT_EQ("bye bye", Run("quit"));
    EXPECT_EQ(0, Kernel()->Run());
}

TEST_F(BasicCommandsTest, QuitEndsTheLoopAfterTheCurrentPass)
{
    // Priority 1 updates before priority 2, so the quit comes from the first task while the second
    // is still waiting for its turn in that pass.
    CRecordingTask a(&journal, "a", 1), b(&journal, "b", 2);
    a.onUpdate = [this](CRecordingTask&) { Run("quit()"); };
    Kernel()->AddTask(&a);
    Kernel()->AddTask(&b);
    // Drops what adding the tasks recorded, leaving the entries made by Run.
    journal.clear();
    Kernel()->Run();
    EXPECT_EQ((Journal{"a:Update", "b:Update", "a:Stop", "b:Stop"}), journal);
}

TEST_F(BasicCommandsTest, SetFocusLoseSwitchesPausingOnFocusLoss)
{
    // Both directions are checked, so a command that did nothing would fail one of them whatever
    // the initial setting.
    Run("setfocuslose(0)");
    EXPECT_FALSE(Kernel()->GetPauseOnFocusLose());
    Run("setfocuslose(1)");
    EXPECT_TRUE(Kernel()->GetPauseOnFocusLose());
}

TEST_F(BasicCommandsTest, LoadRunsTheFileInTheGlobalConsole)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load reads it.
    std::ofstream("basictest_script.txt") << "loadedvalue = 42\nstarttask(basictest_a, FromLoad)\n";
    // Load answers with an empty string even though the lines inside have results; their effects
    // are checked through the variable and the task.
    EXPECT_EQ("", Run("load(basictest_script.txt)"));
    EXPECT_EQ("42", console->GetVariableValue("loadedvalue"));
    EXPECT_NE(nullptr, Started("FromLoad"));
    std::remove("basictest_script.txt");
}

// A file that is no script (here a page of prose and code) runs line by line, and what the
// log keeps of it is a short name per line, never the lines themselves.
TEST_F(BasicCommandsTest, LoadOfAnyFileCopiesNoneOfItsLinesIntoTheLog)
{
    std::string page;
    for (int i = 0; i < 50; ++i)
        page += "Quorp " + std::to_string(i) + " of the sorrel frumps went wandering through Oskaly while "
                "std::vector<int> brindle" + std::to_string(i) + " = secret_" + std::to_string(i) + "::value;\n";
    std::ofstream("basictest_page.txt") << page;
    log.lines.clear();
    EXPECT_EQ("", Run("load(basictest_page.txt)"));
    std::size_t logged = 0;
    for (const auto& line : log.lines) {
        logged += line.text.size();
        EXPECT_EQ(std::string::npos, line.text.find("wandering")) << line.text;
        EXPECT_EQ(std::string::npos, line.text.find("secret_")) << line.text;
    }
    // The page is 5620 bytes long (10 lines of 110 and 40 of 113), so a log that copied it whole
    // would break this limit of 5000.
    EXPECT_LE(logged, 50u * 100u) << "a short line per line of the file";
    std::remove("basictest_page.txt");
}

TEST_F(BasicCommandsTest, NamespacedLinesReachTheTaskOfThatName)
{
    Run("starttask(basictest_console, Echo)");
    auto* echo = static_cast<CConsoleTask*>(Started("Echo"));
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ("", Run("Echo::Say(hi)"));  // the task's own result never comes back
    EXPECT_EQ("hi", echo->say.said);
    EXPECT_EQ("No namespace named space\n", Run("echo::Say(hi)"));  // task names are exact

    Run("starttask(basictest_mute, Mute)");
    log.lines.clear();
    // The answer is the same as for an unknown name, but nothing is logged, because the task
    // exists and merely does not take the line.
    EXPECT_EQ("No namespace named space\n", Run("Mute::Foo()"));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(BasicCommandsTest, EchoWritesTheLineAndAnyResultToTheLog)
{
    EXPECT_EQ("1", console->Execute("not(0)", true));
    EXPECT_EQ("", console->Execute("setfocuslose(1)", true));
    // Two calls give three entries: the line comes before its result, and an empty result adds
    // none.
    EXPECT_EQ((Journal{"not(0)\n", "1\n", "setfocuslose(1)\n"}), log.Texts());

    // a line over the length limit is refused, not copied into the log
    log.lines.clear();
    // The wrapping "not(" and ")" put this line five characters over the limit.
    EXPECT_EQ("", console->Execute("not(" + std::string(CConsole::kMaxLineLength, '0') + ")", true));
    EXPECT_EQ((Journal{"[ERROR] Console line longer than 1048576 bytes; not executed.\n"}), log.Texts());
}

TEST_F(BasicCommandsTest, LibraryAttachesOnceAndKeepsNoDestroyedConsole)
{
    CCommandFactory* factory = CCommandFactory::GetSingleton();
    CCmdLib* basic = factory->FindLibrary("basic");
    ASSERT_NE(nullptr, basic);
    EXPECT_EQ(9u, basic->GetCommands().size());

    // The caller owns this console and deletes it at the end of the test.
    CConsole* own = CApplicationFactory::GetSingleton()->CreateConsole();
    factory->LoadLibrary("basic", own);
    // Loading again must not add the commands twice, so the count stays at nine.
    factory->LoadLibrary("basic", own);
    EXPECT_EQ(9u, own->GetCommands().size());
    EXPECT_TRUE(basic->IsAttached(own));
    factory->LoadLibrary("nosuchlibrary", own);  // nothing happens

    // A command registered later does not reach consoles already attached; a name keeps
    // its first command.
    static CSayCommand first, second, late;
    factory->AddCommand("basictest_library", "say", &first);
    factory->LoadLibrary("basictest_library", own);
    factory->AddCommand("basictest_library", "say", &second);
    factory->AddCommand("basictest_library", "late", &late);
    // Command lookup ignores case, and the second "say" did not replace the first.
    EXPECT_EQ(&first, own->FindCommand("SAY"));
    EXPECT_EQ(nullptr, own->FindCommand("late"));
    // Nine from basic plus "say"; "late" was registered after the attachment.
    EXPECT_EQ(10u, own->GetCommands().size());

    // One call detaches the console from both libraries and removes the commands they gave it.
    factory->DetachConsole(own);
    EXPECT_TRUE(own->GetCommands().empty());
    EXPECT_FALSE(basic->IsAttached(own));
    EXPECT_FALSE(factory->FindLibrary("basictest_library")->IsAttached(own));

    // Attached again so that the deletion below has a link to undo, this time without
    // DetachConsole.
    factory->LoadLibrary("basic", own);
    delete own;  // a bridge leaves the libraries it was attached to
    EXPECT_FALSE(basic->IsAttached(own));
}

}  // namespace
}  // namespace test
}  // namespace vosk
