// The console guard: what each console asks before it acts, by which path, at every depth
// and after every namespace hop; what a refusal stops; and that nothing is asked without one.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console_test_support.h"
#include "task_fixtures.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/consoleguard.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {
namespace test {
namespace {

// Writes every question as "C:path(params)", "A:path" or "N:path"; refuses the listed paths.
class CJournalGuard : public IConsoleGuard
{
public:
    bool Allow(EAction action, const std::string& path, const CConsoleParams* params, std::string& answer) override
    {
        static const char kActions[] = "CAN";
        std::string entry = std::string(1, kActions[action]) + ":" + path;
        if (params)
            entry += "(" + consoletest::Describe(const_cast<CConsoleParams*>(params)) + ")";
        asked.push_back(entry);
        if (!refused.count(path))
            return true;
        answer = "refused " + path;
        return false;
    }

    std::set<std::string> refused;
    std::vector<std::string> asked;
};

std::string& TaskJournal()
{
    static std::string journal;
    return journal;
}

// A task whose own console (a bridge, as the game's consoles are) records its commands
// "Say" and "quit" into the shared journal, prefixed with the task's name.
class CGuardedTask : public CTask
{
public:
    CGuardedTask() : console(CApplicationFactory::GetSingleton()->CreateConsole()) {}

    bool Start(CConsoleParams*) override
    {
        for (const char* name : {"Say", "quit"}) {
            commands.emplace_back(new consoletest::CJournalCommand(GetName() + "." + name, "", TaskJournal()));
            console->AddCommand(name, commands.back().get());
        }
        return true;
    }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        console->Execute(line, false);
        return true;
    }

    std::unique_ptr<CConsole> console;
    std::vector<std::unique_ptr<consoletest::CJournalCommand>> commands;
};

CTaskMakerRegistration<CGuardedTask> registerGuardedTask("guardtest_task");

// A task without a console: it takes every line as it is, like a task comparing texts.
class CLineTask : public CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        TaskJournal() += "Lines<" + line + ">;";
        return true;
    }
};

CTaskMakerRegistration<CLineTask> registerLineTask("guardtest_lines");

class ConsoleGuardTest : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        console = CApplicationFactory::GetSingleton()->GetConsole();
        global.reset(new consoletest::CJournalCommand("f", "F", TaskJournal()));
        console->AddCommand("f", global.get());
        console->Execute("starttask(guardtest_task, Echo)", false);
        console->Execute("starttask(guardtest_lines, Lines)", false);
        TaskJournal().clear();
    }

    void TearDown() override
    {
        for (const char* name : {"Echo", "Lines"})
            delete CTaskFactory::GetSingleton()->FindStartedTask(name);
        KernelTest::TearDown();
        CApplicationFactory::Delete();
    }

    std::string Guarded(const std::string& line)
    {
        CConsoleGuardScope scope(&guard);
        return console->Execute(line, false);
    }

    CConsole* console = nullptr;
    std::unique_ptr<consoletest::CJournalCommand> global;
    CJournalGuard guard;
};

struct CGuardCase
{
    const char* line;
    const char* answer;
    std::vector<std::string> asked;
    const char* ran;  // the commands that ran, as the journal has them
};

TEST_F(ConsoleGuardTest, EveryCommandCallAssignmentAndHopIsAskedAboutByItsPath)
{
    guard.refused = {"quit", "Echo::quit", "x", "Echo::v", "nosuch", "Lines::Blocked"};
    const CGuardCase cases[] = {
        // plain commands, with and without parameters, any case
        {"f(1, word)", "F", {"C:f(N:1|S:word)"}, "f(N:1|S:word);"},
        {"F", "F", {"C:F"}, "f;"},
        {"quit()", "refused quit", {"C:quit()"}, ""},
        // arguments are lines: asked first; a refused one refuses its command unasked
        {"f(f(2))", "F", {"C:f(N:2)", "C:f(S:F)"}, "f(N:2);f(S:F);"},
        {"f(quit())", "refused quit", {"C:quit()"}, ""},
        {"f(1, f(quit()))", "refused quit", {"C:quit()"}, ""},
        // a call that names no command is asked about too; words, numbers and quotes are not
        {"nosuch(1)", "refused nosuch", {"C:nosuch(N:1)"}, ""},
        {"someword", "someword", {}, ""},
        {"\"quit()\"", "\"quit()\"", {}, ""},
        {"f(\"quit()\")", "F", {"C:f(S:quit())"}, "f(S:quit());"},
        // assignments: asked before the right-hand side runs
        {"x = f(3)", "refused x", {"A:x"}, ""},
        {"y = 4", "4", {"A:y"}, ""},
        // statements stand alone
        {"f(1); quit(); f(2)", "F\nrefused quit\nF\n", {"C:f(N:1)", "C:quit()", "C:f(N:2)"}, "f(N:1);f(N:2);"},
        // a hop is asked about before the task sees the line, then each command inside it
        {"Echo::Say(hi)", "", {"N:Echo::Say", "C:Echo::Say(S:hi)"}, "Echo.Say(S:hi);"},
        {"Echo::quit()", "refused Echo::quit", {"N:Echo::quit"}, ""},
        {"Echo::Say(quit())", "refused Echo::quit", {"N:Echo::Say", "C:Echo::quit()"}, ""},
        {"Echo::v = 3", "refused Echo::v", {"A:Echo::v"}, ""},
        {"Echo::Other::Say(1)", "", {"N:Echo::Other"}, ""},  // only the part after the first hop goes
        {"Lines::Blocked()", "refused Lines::Blocked", {"N:Lines::Blocked"}, ""},
        {"Lines::Open()", "", {"N:Lines::Open"}, "Lines<Open()>;"},
    };
    for (const CGuardCase& c : cases) {
        guard.asked.clear();
        TaskJournal().clear();
        EXPECT_EQ(c.answer, Guarded(c.line)) << c.line;
        EXPECT_EQ(c.asked, guard.asked) << c.line;
        EXPECT_EQ(c.ran, TaskJournal()) << c.line;
    }
    EXPECT_EQ("", console->GetVariableValue("x"));
    EXPECT_EQ("4", console->GetVariableValue("y"));
}

TEST_F(ConsoleGuardTest, NothingIsAskedOutsideAScopeAndAScopeStartsOutsideEveryHop)
{
    guard.refused = {"quit"};
    EXPECT_EQ("F", console->Execute("f(1)", false));
    EXPECT_TRUE(guard.asked.empty());
    EXPECT_EQ(nullptr, GetConsoleGuard());

    // A command running inside a hop opens a guarded run of the global console: its lines
    // are named from the global console, and the hop is back afterwards.
    class CNestedRun : public CConsoleCommand
    {
    public:
        CNestedRun(CJournalGuard* guard, CConsole* global) : guard(guard), global(global) {}
        std::string Execute() override
        {
            {
                CConsoleGuardScope scope(guard);
                global->Execute("f(nested)", false);
            }
            after = console_guard::PathOf("here");
            return "";
        }
        CJournalGuard* guard;
        CConsole* global;
        std::string after;
    } nested(&guard, console);
    auto* echo = static_cast<CGuardedTask*>(CTaskFactory::GetSingleton()->FindStartedTask("Echo"));
    ASSERT_NE(nullptr, echo);
    echo->console->AddCommand("Nested", &nested);

    console->Execute("Echo::Nested", false);
    EXPECT_EQ((std::vector<std::string>{"C:f(S:nested)"}), guard.asked);
    EXPECT_EQ("Echo::here", nested.after);
    EXPECT_EQ(nullptr, GetConsoleGuard());
}

}  // namespace
}  // namespace test
}  // namespace vosk
