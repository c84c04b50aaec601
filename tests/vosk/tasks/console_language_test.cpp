#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "console_test_support.h"
#include "log_test_support.h"
#include "vosk/tasks/console.h"

using consoletest::CJournalConsole;

namespace {

struct LineCase
{
    const char* line;
    const char* result;
    const char* journal;
};

// Each row runs on a fresh console with commands f g a b quit and x = 7.
const LineCase kLines[] = {
    // names match without regard to case; a carriage return stays in the name
    {"QUIT", "bye bye", "quit;"},
    {"quit", "bye bye", "quit;"},
    {"Quit()", "bye bye", "quit();"},
    {"quit\r", "quit", ""},
    // variables
    {"x = 5", "5", ""},
    {"x = 5; X", "5\n5\n", ""},
    {"y", "y", ""},
    {"  some words  ", "some words", ""},
    {"x = \"a b\"; x", "\"a b\"\n\"a b\"\n", ""},  // the quotes are stored
    {"y = x", "7", ""},
    {"y = f(1)", "F", "f(N:1);"},
    {"x =", "", ""},
    {"= 5; f(5)", "\nF\n", "f(N:5);"},  // no variable without a name
    // argument typing
    {"f(1,\"a,b\",x,word)", "F", "f(N:1|S:a,b|N:7|S:word);"},
    {"x = seven; f(1,\"a,b\",x,word)", "seven\nF\n", "f(N:1|S:a,b|S:seven|S:word);"},
    {"f(007)", "F", "f(N:7);"},
    {"f(1000000)", "F", "f(N:1e+06);"},
    {"f(\"007\")", "F", "f(S:007);"},
    {"f( 2.5 )", "F", "f(N:2.5);"},
    {"f(-3)", "F", "f(N:-3);"},
    {"f(1e3)", "F", "f(S:1e3);"},
    {"f()", "F", "f();"},
    {"f", "F", "f;"},
    {"  f  ", "F", "f;"},
    {"f(p,,q)", "F", "f(S:p|S:q);"},
    {"f(a, x)", "F", "a;f(S:A|N:7);"},  // a bare command name as argument runs it
    {"f( , 1)", "F", "f(N:0|N:1);"},
    {"f(\"\")", "F", "f(S:);"},
    {"f(g())", "F", "g();f(S:G);"},
    {"f(x=3); x", "F\n3\n", "f(N:3);"},
    {"nothing(f(1))", "nothing(f(1))", "f(N:1);"},  // arguments run even without a command
    {"f)x(", "f)x(", ""},
    // statements and comments
    {"a(); b()", "A\nB\n", "a();b();"},
    {"a(); // c", "A\n\n", "a();"},
    {"a() // comment", "", ""},
    {"   // comment", "", ""},
    {"// a(); b()", "", ""},
    {";;;", "", ""},
    {"   ", "", ""},
    {"", "", ""},
    {"f(\"a;b\", \"c//d\", \"e::f\")", "F", "f(S:a;b|S:c//d|S:e::f);"},
    // namespaces in a plain console run in the console itself
    {"Space::a()", "A", "a();"},
    {"P::Q::R()", "Q", ""},
    {"::a()", "", ""},
    {"a() // see P::Q", "", ""},
    // a double-quoted literal never runs what it holds
    {"\"(f())\"", "\"(f())\"", ""},
    {"f(\"x(a())\")", "F", "f(S:x(a()));"},
    {"y = \"a(quit())\"", "\"a(quit())\"", ""},
};

}  // namespace

TEST(ConsoleLanguage, LineTable)
{
    for (const LineCase& c : kLines) {
        CJournalConsole j;
        EXPECT_EQ(j.Run(c.line), c.result) << "line: " << c.line;
        EXPECT_EQ(j.journal, c.journal) << "line: " << c.line;
    }
}

namespace {

class CRoutingConsole : public vosk::CConsole
{
public:
    std::vector<std::pair<std::string, std::string>> routed;
    std::string ExecuteInNamespace(const std::string& space, const std::string& line) override
    {
        routed.emplace_back(space, line);
        return "routed";
    }
};

}  // namespace

TEST(ConsoleLanguage, NamespacedLinesGoToTheDispatchPoint)
{
    CRoutingConsole console;
    EXPECT_EQ(console.Execute("Game::StartSubTask(Game, \"a::b\")"), "routed");
    EXPECT_EQ(console.Execute("P::Q::R()"), "routed");
    EXPECT_EQ(console.Execute(" Sp ::x // note"), "routed");
    EXPECT_EQ(console.Execute("A::b(); C::d()"), "routed\nrouted\n");
    EXPECT_EQ(console.Execute("x = Game::Value()"), "routed");
    EXPECT_EQ(console.FindVariable("x"), nullptr);  // the whole line splits at "::" first
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Game", "StartSubTask(Game, \"a::b\")"},
        {"P", "Q"},
        {" Sp ", "x "},
        {"A", "b()"},
        {" C", "d()"},
        {"x = Game", "Value()"},
    };
    EXPECT_EQ(console.routed, expected);
}

TEST(ConsoleLanguage, DeepNestingIsRefusedNotOverflowed)
{
    logtest::CRecordedLog log;
    CJournalConsole j;
    const int depth = 20000;
    std::string line = std::string(depth, '(') + "f(1)" + std::string(depth, ')');
    j.Run(line);
    EXPECT_FALSE(log.listener.lines.empty());
    EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_ERROR);

    log.listener.lines.clear();
    std::string fine;
    for (int i = 0; i < 50; ++i)
        fine += "g(";
    fine += "1" + std::string(50, ')');
    j.journal.clear();
    EXPECT_EQ(j.Run(fine), "G");
    EXPECT_EQ(j.journal.size(), std::string("g(N:1);").size() + 49 * std::string("g(S:G);").size());
    EXPECT_TRUE(log.listener.lines.empty());
}

// Found by fuzzing: an assignment line that names no command used to run its arguments once
// for the discarded parameter list and again through its right-hand side, so nested
// assignments ran the innermost command 2^depth times.
TEST(ConsoleLanguage, NestedAssignmentsRunEachArgumentOnce)
{
    CJournalConsole j;
    std::string line = "1";
    for (int i = 0; i < 20; ++i)
        line = "x=f(" + line + ")";
    EXPECT_EQ(j.Run(line), "F");
    std::string expected = "f(N:1);";
    for (int i = 1; i < 20; ++i)
        expected += "f(S:F);";
    EXPECT_EQ(j.journal, expected);
    EXPECT_EQ(j.console.GetVariableValue("x"), "F");

    j.journal.clear();
    EXPECT_EQ(j.Run("y = g(a()); nothing(b())"), "G\nnothing(b())\n");
    EXPECT_EQ(j.journal, "a();g(S:A);b();");  // every argument still runs, once
}

namespace {

class CLoadCommand : public vosk::CConsoleCommand
{
public:
    explicit CLoadCommand(vosk::CConsole& console) : console(console) {}
    std::string Execute(vosk::CConsoleParams* params) override { return console.ExecuteFile(params->GetString(0)); }
    std::string Execute() override { return "no file"; }

private:
    vosk::CConsole& console;
};

void WriteFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

}  // namespace

TEST(ConsoleFile, RunsEveryLineAndDropsOneCarriageReturn)
{
    logtest::CScratchFolder folder;
    const std::string script = folder.File("script.txt");
    WriteFile(script, "a()\r\nquit\r\n\r\n// b()\n  g\r\r\nx = 9\r\n f(x)");  // last line without a line feed
    CJournalConsole j;
    EXPECT_EQ(j.console.ExecuteFile(script), "");
    EXPECT_EQ(j.journal, "a();quit;f(N:9);");  // "g\r" keeps one "\r" and names no command
    EXPECT_EQ(j.console.GetVariableValue("x"), "9");

    j.journal.clear();
    logtest::CRecordedLog log;
    EXPECT_EQ(j.console.ExecuteFile(folder.File("missing.txt")), "");
    EXPECT_EQ(j.journal, "");
    EXPECT_TRUE(log.listener.lines.empty());  // a missing script is not reported
}

TEST(ConsoleFile, ScriptLoadingItselfStops)
{
    logtest::CScratchFolder folder;
    const std::string script = folder.File("self.txt");
    WriteFile(script, "a()\nload(" + vosk::QuoteConsoleArgument(script) + ")\n");
    CJournalConsole j;
    CLoadCommand load(j.console);
    j.console.AddCommand("load", &load);
    logtest::CRecordedLog log;
    j.console.ExecuteFile(script);
    EXPECT_EQ(j.journal.size(), std::string("a();").size() * 16);
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_ERROR);
}
