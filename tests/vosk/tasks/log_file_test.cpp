/*
 * Feeds lines to file listeners, some through the process-wide log and some by direct OnLogMessage
 * calls, then reads the files back and compares them line by line. ExpectHeader checks the five
 * lines a new file starts with, and Body cuts those off so that a test can compare its own lines
 * alone. Most tests close the listener's scope before reading, so that anything written on
 * closing, such as the summary, is in the file too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "log_test_support.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener_file.h"

using logtest::CScratchFolder;
using logtest::ReadLines;
using Strings = std::vector<std::string>;

namespace {

const std::string RULE = "( ) --------------------------------------------------------------";

// A failed ASSERT leaves only this helper, not the calling test, which then goes on with the short
// list of lines.
void ExpectHeader(const Strings& lines, const std::string& banner)
{
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], RULE);
    // The day has two digits and the hour runs from 01 to 12, as in "Mon,Jan 05,09:07 AM".
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(R"(\( \) New log created on (Sun|Mon|Tue|Wed|Thu|Fri|Sat),)"
                             R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9],)"
                             R"((0[1-9]|1[0-2]):[0-5][0-9] (AM|PM))")))
        << lines[1];
    EXPECT_EQ(lines[2], "( ) Using " + banner);
    // The day may start with a blank instead of a zero, which is how the standard __DATE__ macro
    // pads days below 10.
    EXPECT_TRUE(std::regex_match(
        lines[3], std::regex(R"(\( \) Build in .+ at [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9])")))
        << lines[3];
    EXPECT_EQ(lines[4], RULE);
}

// With fewer than five lines the result is empty, so a broken file fails the comparison instead of
// moving an iterator past the end.
Strings Body(const Strings& lines)
{
    return lines.size() < 5 ? Strings{} : Strings(lines.begin() + 5, lines.end());
}

// Sends the log's lines to a file listener for the scope of a test.
struct CFileLog
{
    vosk::CLogListenerForFile listener;
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    // The false switches off the summary at closing, so the file holds only the header and the
    // logged lines.
    CFileLog(const std::string& fileName, int minimumLevel) : listener(fileName, vosk::ENGINE_VERSION_TEXT, false)
    {
        listener.SetMinimumLevel(minimumLevel);
        log.AddListener(&listener);
    }
    // This body runs before the member listener is destroyed, so the log never keeps a pointer to
    // a dead listener.
    ~CFileLog() { log.RemoveListener(&listener); }
};

}  // namespace

TEST(LogFile, WritesHeaderPrefixesAndIndentation)
{
    CScratchFolder folder;
    const std::string file = folder.File("log.txt");
    {
        CFileLog f(file, vosk::LOG_DEBUG);
        f.log << "normal" << std::endl;
        f.log.Debug() << "debug" << std::endl;
        f.log.Warning() << "warning" << std::endl;
        // The error level covers only the text up to the first line end; "second" falls back to
        // normal and gets "( )".
        f.log.Error() << "first\nsecond" << std::endl;
        f.log << "[ERROR] own tag at normal level" << std::endl;
        // The carriage return and the line feed each end a line, so this gives "( ) crlf" and an
        // empty "( ) ".
        f.log << "crlf\r\n";
        {
            // Each open scope adds two blanks after the level mark. Both end at the same brace, so
            // "back" starts at depth zero again.
            vosk::CLogIndent indent;
            f.log << "one step" << std::endl;
            vosk::CLogIndent deeper;
            f.log.Error() << "two steps" << std::endl;
        }
        f.log << "back" << std::endl;
        // The depth is already zero here. If it sank to -2, the single IncreaseIndent below would
        // only reach -1 and "one step again" would lose its two blanks.
        f.log.DecreaseIndent().DecreaseIndent();
        f.log << "not below zero" << std::endl;
        f.log.IncreaseIndent();
        f.log << "one step again" << std::endl;
        f.log.DecreaseIndent();
    }
    Strings lines = ReadLines(file);
    ExpectHeader(lines, "Vosk version 0.3.0");
    EXPECT_EQ(Body(lines), (Strings{"( ) normal", "(d) debug", "(!) warning", "<!> first", "( ) second",
                                    "( ) [ERROR] own tag at normal level", "( ) crlf", "( ) ", "( )   one step",
                                    "<!>     two steps", "( ) back", "( ) not below zero", "( )   one step again"}));
}

TEST(LogFile, MinimumLevelFiltersLinesButNotIndentControl)
{
    CScratchFolder folder;
    const std::string file = folder.File("filtered.txt");
    {
        CFileLog f(file, vosk::LOG_NORMAL);
        f.log.Debug() << "hidden" << std::endl;
        // Indent steps reach a listener as negative levels, below the minimum set here. They must
        // still take effect, or "shown" would lack its two blanks.
        f.log.IncreaseIndent();
        f.log << "shown" << std::endl;
        f.log.DecreaseIndent();
    }
    EXPECT_EQ(Body(ReadLines(file)), (Strings{"( )   shown"}));
}

TEST(LogFile, SameNameAppendsWithoutHeaderAnotherNameTruncates)
{
    CScratchFolder folder;
    const std::string first = folder.File("log.txt");
    const std::string second = folder.File("other.txt");
    {
        // The temporary stream closes at the end of this statement, so the stale text is on disk
        // before listener c opens the file.
        std::ofstream(second) << "stale content\n";
        vosk::CLogListenerForFile a(first, "banner A", false);
        a.OnLogMessage("from a\n", 1);
        // The name is the one a still has open, so b adds to that file and writes no header:
        // "banner B" must not turn up in it.
        vosk::CLogListenerForFile b(first, "banner B", false);
        b.OnLogMessage("from b\n", 1);
        vosk::CLogListenerForFile c(second, "banner C", false);
        c.OnLogMessage("from c\n", 1);
    }
    Strings lines = ReadLines(first);
    ExpectHeader(lines, "banner A");
    EXPECT_EQ(Body(lines), (Strings{"( ) from a", "( ) from b"}));
    lines = ReadLines(second);
    ExpectHeader(lines, "banner C");
    EXPECT_EQ(Body(lines), (Strings{"( ) from c"}));
}

// A second program started in the folder of a running one (its hold on the folder stands
// for it here) leaves that program's log in place: its own header and lines follow it.
TEST(LogFile, AFolderHeldByAnotherProgramKeepsItsLog)
{
    CScratchFolder folder;
    const std::string name = folder.File("held_log.txt");
    std::ofstream(name) << "( ) the running program's line\n";
    const int other = ::open(folder.File("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // An flock lock belongs to the open file description, so this one conflicts with a listener in
    // the same process just as one from another program would. LOCK_NB makes the test fail rather
    // than hang if the lock is taken.
    ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
    {
        vosk::CLogListenerForFile second(name, "banner B", false);
        second.OnLogMessage("from the second program\n", 1);
    }
    ::close(other);
    Strings lines = ReadLines(name);
    // One kept line, five header lines and one message make seven, so the header starts at index 1
    // and the message is at index 6.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "( ) the running program's line");
    ExpectHeader(Strings(lines.begin() + 1, lines.end()), "banner B");
    EXPECT_EQ(lines[6], "( ) from the second program");

    // Once the folder is free, a new log replaces the old one again.
    const std::string next = folder.File("next_log.txt");
    // A new name is needed, because this process has already logged to held_log.txt and the same
    // name would be appended to.
    std::ofstream(next) << "stale\n";
    {
        vosk::CLogListenerForFile third(next, "banner C", false);
        third.OnLogMessage("from c\n", 1);
    }
    lines = ReadLines(next);
    ExpectHeader(lines, "banner C");
    EXPECT_EQ(Body(lines), (Strings{"( ) from c"}));
}

TEST(LogFile, UnopenedListenerWritesNothingAndUnwritableFileIsSilent)
{
    vosk::CLogListenerForFile idle;
    idle.OnLogMessage("nowhere\n", 3);
    EXPECT_EQ(idle.GetFileName(), "");

    CScratchFolder folder;
    // The listener must neither throw nor create the missing folders, which is why the topmost
    // one, "no", is checked afterwards.
    vosk::CLogListenerForFile missing(folder.File("no/such/folder/log.txt"), "b", false);
    missing.OnLogMessage("lost\n", 1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("no")));
}

TEST(LogFile, SummaryListsWarningsAndErrorsWhenClosed)
{
    CScratchFolder folder;
    const std::string file = folder.File("summary.txt");
    {
        vosk::CLogListenerForFile listener(file, "banner", true);
        listener.SetMinimumLevel(vosk::LOG_DEBUG);
        listener.OnLogMessage("fine\n", 1);
        listener.OnLogMessage("careful\n", 2);
        listener.OnLogMessage("broken\n", 3);
        listener.OnLogMessage("mentions [WARNING] too\n", 3);
        listener.OnLogMessage("debug\n", 0);
    }
    Strings lines = ReadLines(file);
    ExpectHeader(lines, "banner");
    Strings body = Body(lines);
    // Five messages, then a blank, the title and a blank, three entries with a blank after each,
    // one more blank and the count line: 5 + 3 + 6 + 2 = 16.
    ASSERT_EQ(body.size(), 16u);
    EXPECT_EQ(Strings(body.begin(), body.begin() + 7),
              (Strings{"( ) fine", "(!) careful", "<!> broken", "<!> mentions [WARNING] too", "(d) debug", "",
                       "------------------------Vosk version 0.3.0------------------------"}));
    EXPECT_EQ(body[7], "");
    const std::string clock = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] ";
    EXPECT_TRUE(std::regex_match(body[8], std::regex(clock + R"(\[WARNING\] careful)"))) << body[8];
    EXPECT_EQ(body[9], "");
    EXPECT_TRUE(std::regex_match(body[10], std::regex(clock + R"(\[ERROR\] broken)"))) << body[10];
    EXPECT_EQ(body[11], "");
    EXPECT_TRUE(std::regex_match(body[12], std::regex(clock + R"(\[ERROR\] mentions \[WARNING\] too)")));
    EXPECT_EQ(body[13], "");
    EXPECT_EQ(body[14], "");
    // Only one line was sent at level 2, yet two warnings are counted: the error that mentions
    // [WARNING] adds to both counts, although it is listed once, as an error.
    EXPECT_EQ(body[15], "Vosk version 0.3.0 - 2 error(s), 2 warning(s)");
}

TEST(LogFile, ReopeningWritesTheOldFilesSummary)
{
    CScratchFolder folder;
    vosk::CLogListenerForFile listener(folder.File("a.txt"), "banner", true);
    listener.OnLogMessage("bad\n", 3);
    // Open on a listener in use first finishes the old file, including its summary; the false
    // applies to the new file only.
    listener.Open(folder.File("b.txt"), "banner", false);
    EXPECT_EQ(listener.GetFileName(), folder.File("b.txt"));
    EXPECT_EQ(ReadLines(folder.File("a.txt")).back(), "Vosk version 0.3.0 - 1 error(s), 0 warning(s)");
    // The listener is still open here, so the header must reach the disk at once and not only on
    // closing.
    EXPECT_EQ(ReadLines(folder.File("b.txt")).size(), 5u);
}
