#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console_test_support.h"
#include "log_test_support.h"
#include "vosk/tasks/console.h"

using consoletest::CJournalConsole;

namespace {

std::string Repeat(const std::string& piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

std::size_t CountErrors(const logtest::CRecordedLog& log)
{
    std::size_t errors = 0;
    for (const auto& line : log.listener.lines)
        errors += line.second == vosk::LOG_ERROR;
    return errors;
}

struct HostileCase
{
    std::string name;
    std::string line;
    std::string result;
    std::string journal;
    std::size_t errors;
    std::string x = "7";  // the variable x afterwards
};

const std::size_t kLimit = vosk::CConsole::kMaxLineLength;

// Lines as a hostile level file or server could send them. The full-size ones are over the
// length limit and refused at once; the scaled ones stay under it and must run in time
// linear in their length (a quadratic step makes them take many seconds).
std::vector<HostileCase> HostileCases()
{
    std::vector<HostileCase> cases;
    // full size: 10 MB each, refused with one line, nothing run
    cases.push_back({"5 million arguments", "f(" + Repeat("w,", 5000000) + "w)", "", "", 1});
    cases.push_back({"2.6 million statements", Repeat("x=1;", 2600000), "", "", 1});
    cases.push_back({"10 MB of plain text", std::string(10 << 20, 'w'), "", "", 1});
    // the limit itself
    const std::string atLimit(kLimit - 3, 'w');
    cases.push_back({"a line of exactly the limit", "f(" + atLimit + ")", "F", "f(S:" + atLimit + ");", 0});
    cases.push_back({"one byte over the limit", "f(" + atLimit + "w)", "", "", 1});
    // scaled: under the limit, run in full
    cases.push_back({"150,000 arguments", "f(" + Repeat("w,", 149999) + "w)", "F",
                     "f(" + Repeat("S:w|", 149999) + "S:w);", 0});
    cases.push_back({"100,000 number arguments", "f(" + Repeat("1,", 99999) + "1)", "F",
                     "f(" + Repeat("N:1|", 99999) + "N:1);", 0});
    cases.push_back({"100,000 quoted arguments", "f(" + Repeat("\"w\",", 99999) + "\"w\")", "F",
                     "f(" + Repeat("S:w|", 99999) + "S:w);", 0});
    cases.push_back({"100,000 assignments", Repeat("x=1;", 100000), Repeat("1\n", 100000), "", 0, "1"});
    cases.push_back({"100,000 calls", Repeat("g();", 100000), Repeat("G\n", 100000), Repeat("g();", 100000), 0});
    cases.push_back({"200,000 namespaces", Repeat("P::", 200000) + "a()", "P", "", 0});
    cases.push_back({"quotes holding the commas", "f(" + Repeat("\"w,\"", 100000) + ")", "F",
                     "f(S:w," + Repeat("\"\"w,", 99999) + ");", 0});
    cases.push_back({"an unclosed quote", "f(\"" + Repeat("w,", 200000) + ")", "F", "f;", 0});
    // separators with nothing between them, as many as the limit allows: each split step
    // must start where the last one ended
    cases.push_back({"a million semicolons", std::string(kLimit, ';'), "", "", 0});
    cases.push_back({"a million commas", "f(" + std::string(kLimit - 3, ',') + ")", "F", "f();", 0});
    cases.push_back({"half a million namespace marks", Repeat("::", kLimit / 2), "", "", 0});
    // nesting: every level looks at its text again, so depth times length stays bounded
    const std::string word(200000, 'w');
    cases.push_back({"100 nested calls around a long word", Repeat("f(", 100) + word + Repeat(")", 100), "F",
                     "f(S:" + word + ");" + Repeat("f(S:F);", 99), 0});
    cases.push_back({"100 nested assignments of a long word", Repeat("x=", 100) + word, word, "", 0, word});
    const std::string parentheses = Repeat("(", 100000) + Repeat(")", 100000);
    cases.push_back({"100,000 nested parentheses", parentheses, parentheses, "", 1});
    cases.push_back({"100,000 nested calls", Repeat("f(", 100000) + "1" + Repeat(")", 100000), "F",
                     "f(N:0);" + Repeat("f(S:F);", vosk::CConsole::kMaxLineDepth - 1), 1});
    return cases;
}

}  // namespace

TEST(ConsoleLimits, HostileLinesEndWithTheirResultOrOneRefusal)
{
    for (const HostileCase& c : HostileCases()) {
        logtest::CRecordedLog log;
        CJournalConsole j;
        const std::string result = j.Run(c.line);
        EXPECT_TRUE(result == c.result) << c.name << ": result of " << result.size() << " bytes";
        EXPECT_TRUE(j.journal == c.journal) << c.name << ": journal of " << j.journal.size() << " bytes";
        EXPECT_EQ(CountErrors(log), c.errors) << c.name;
        EXPECT_TRUE(j.console.GetVariableValue("x") == c.x) << c.name;
    }
}

TEST(ConsoleLimits, GarbageBytesEnd)
{
    std::mt19937 random(46);
    std::string bytes(400000, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    const std::string lines[] = {
        bytes,
        std::string(300000, '\0'),
        Repeat("\xff\xfe\xc3(\x80", 60000),  // invalid UTF-8 around parentheses
        Repeat("f(\"", 50000),
        Repeat("=;", 200000),
    };
    for (const std::string& line : lines) {
        logtest::CRecordedLog log;
        CJournalConsole j;
        j.Run(line);
        EXPECT_LE(CountErrors(log), 1u);
    }
}

TEST(ConsoleLimits, ScriptLinesOverTheLimitAreRefusedOneByOne)
{
    logtest::CScratchFolder folder;
    const std::string script = folder.File("long.txt");
    {
        std::ofstream out(script, std::ios::binary);
        out << "a()\n" << std::string(3 * kLimit, 'w') << "\r\nb()\n" << Repeat("g(", 2 * kLimit);
    }
    logtest::CRecordedLog log;
    CJournalConsole j;
    EXPECT_EQ(j.console.ExecuteFile(script), "");
    EXPECT_EQ(j.journal, "a();b();");
    EXPECT_EQ(CountErrors(log), 2u);
}

// Scripts come from file names in lines; a FIFO would make an ordinary open wait for a
// writer for ever. The alarm ends the test if anything blocks.
TEST(ConsoleLimits, ScriptsThatAreNotRegularFilesAreRefusedWithoutWaiting)
{
    logtest::CScratchFolder folder;
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct
    {
        std::string path;
        std::size_t errors;
    } cases[] = {
        {fifo, 1},
        {folder.path.string(), 1},
        {"/dev/null", 1},
        {"/dev/zero", 1},
        {folder.File("missing.txt"), 0},  // a missing script is not reported
    };
    ::alarm(20);
    for (const auto& c : cases) {
        logtest::CRecordedLog log;
        CJournalConsole j;
        EXPECT_EQ(j.console.ExecuteFile(c.path), "") << c.path;
        EXPECT_EQ(j.journal, "") << c.path;
        ASSERT_EQ(log.listener.lines.size(), c.errors) << c.path;
        if (c.errors) {
            EXPECT_EQ(log.listener.lines[0].first, "[ERROR] Not running script " + c.path + ": not a regular file\n");
        }
    }
    ::alarm(0);
}

// A file that is no script (an account list, a picture, prose) runs nothing, not even the
// script lines before its first foreign one, and the log names it without a byte of it.
TEST(ConsoleLimits, AFileThatIsNoScriptIsRefusedWholeWithoutItsContent)
{
    logtest::CScratchFolder folder;
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"accounts.txt", "tarn:9f2c41:5e884898da28047151d0e56f8dc629\nwren:77aa10:0badc0ffee\n"},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"notes.txt", "buy bread\n"},
        {"mixed.txt", "a()\n// fine so far\nx = 1\ntarn:9f2c41:5e8848\nb()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        logtest::CRecordedLog log;
        CJournalConsole j;
        EXPECT_EQ(j.console.ExecuteFile(path), "");
        EXPECT_EQ(j.journal, "");
        EXPECT_EQ(j.console.GetVariableValue("x"), "7");
        ASSERT_EQ(log.listener.lines.size(), 1u);
        EXPECT_EQ(log.listener.lines[0].first, "[ERROR] Not running " + path + ": it is not a script\n");
    }
    // Every kind of line a script holds runs.
    const std::string script = folder.File("script.txt");
    std::ofstream(script, std::ios::binary) << "\n  // a comment\n\"a literal\"\na()\r\nns::b(1)\ny = 2\nf ; g()\nquit\n";
    logtest::CRecordedLog log;
    CJournalConsole j;
    EXPECT_EQ(j.console.ExecuteFile(script), "");
    EXPECT_EQ(j.journal, "a();b(N:1);f;g();quit;");
    EXPECT_EQ(j.console.GetVariableValue("y"), "2");
}
