/*
 * Checks that text passed through the quoting helper reaches a command as one string argument with
 * its bytes unchanged, and that text it cannot quote comes back as an empty string. Accepted
 * values go through a journal console, whose journal shows how each argument was typed, and then
 * through a console that records what was sent to a namespace. Refused values must leave one log
 * line without their text.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_test_support.h"
#include "log_test_support.h"
#include "vosk/tasks/console.h"

namespace console_quote_test {

using consoletest::CJournalConsole;

namespace {

class CRoutingConsole : public vosk::CConsole
{
public:
    std::string routed;
    std::string ExecuteInNamespace(const std::string& space, const std::string& line) override
    {
        // Records the call and still lets the base class run it, so a "::" that escaped its quotes
        // would show up as a further entry.
        routed += space + "::" + line + ";";
        return vosk::CConsole::ExecuteInNamespace(space, line);
    }
};

}  // namespace

// Outside text placed into lines through the quoting helper arrives as exactly one string
// argument, runs nothing, and opens no namespace.
TEST(ConsoleQuote, HostileTextsStayInert)
{
    const std::string hostile[] = {
        "a;quit()",
        "x), quit(",
        "Game::Foo()",
        "quit",
        "f",
        "x",
        "// quit()",
        "(quit())",
        "a(quit())b",
        ")(",
        "x = 5",
        "=quit()",
        "a,b",
        "007",
        "1000000",
        "",
        "   padded  ",
        "\t",
        ";",
        "::",
        "level (2).xml",
        "C:\\levels\\my level.xml",
        "'single'",
        "http://example.org/a?b=c&d",
    };
    for (const std::string& value : hostile) {
        const std::string q = vosk::QuoteConsoleArgument(value);
        // Even the empty value yields its pair of quotes, so an empty result stands for a refusal.
        ASSERT_FALSE(q.empty()) << value;

        CJournalConsole j;
        EXPECT_EQ(j.Run("f(" + q + ")"), "F") << value;
        EXPECT_EQ(j.Run("f(1, " + q + ", 2); f(" + q + ")"), "F\nF\n") << value;
        EXPECT_EQ(j.Run("y = " + q), q) << value;
        const std::string one = "f(S:" + value + ");";
        // The assignment to y runs no command, so three calls remain: for a,b they are
        // f(S:a,b);f(N:1|S:a,b|N:2);f(S:a,b);
        EXPECT_EQ(j.journal, one + "f(N:1|S:" + value + "|N:2);" + one) << value;
        EXPECT_EQ(j.console.GetVariableValue("x"), "7") << value;

        CRoutingConsole routing;
        routing.Execute("Game::Load(" + q + ")");
        EXPECT_EQ(routing.routed, "Game::Load(" + q + ");") << value;
    }
}

TEST(ConsoleQuote, RefusesWhatALineCannotCarry)
{
    // The explicit length 8 keeps the text behind the zero byte; without it that string would end
    // after "a".
    const std::string refused[] = {
        "\"",
        "say \"hi\"",
        "a\nquit()",
        "a\rquit()",
        "a\r\n",
        std::string("a\0quit()", 8),
    };
    for (const std::string& value : refused) {
        logtest::CRecordedLog log;
        EXPECT_FALSE(vosk::CanQuoteConsoleArgument(value));
        EXPECT_EQ(vosk::CConsole::Quote(value), "");
        ASSERT_EQ(log.listener.lines.size(), 1u);
        EXPECT_EQ(log.listener.lines[0].first.find("quit"), std::string::npos);  // the value is not logged

        CJournalConsole j;
        EXPECT_EQ(j.Run("f(" + vosk::QuoteConsoleArgument(value) + ")"), "F");
        EXPECT_EQ(j.journal, "f();");  // left out: an empty argument list
    }
}

}  // namespace console_quote_test
