/*
 * Checks how the log gathers stream pieces and printf text into whole lines and hands each line to
 * its listeners with a level: 0 debug, 1 normal, 2 warning, 3 error, and -2 or -1 with an empty
 * text for an indent step in or out. The log is one object for the whole process, so the tests
 * complete the lines they begin and take their listeners off again; a leftover would show up in
 * the next test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "log_test_support.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener_file.h"

namespace log_test {

using logtest::CRecordedLog;
using Line = std::pair<std::string, int>;
using Lines = std::vector<Line>;

TEST(Log, SingletonOwnsDefaultFileListenerThatTakesDebugLines)
{
    vosk::CLog* log = vosk::CLog::GetSingleton();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log, vosk::CLog::GetSingleton());
    ASSERT_NE(log->GetFileListener(), nullptr);
    EXPECT_EQ(log->GetFileListener()->GetFileName(), "log.txt");
    EXPECT_EQ(log->GetFileListener()->GetMinimumLevel(), vosk::LOG_DEBUG);
}

TEST(Log, LevelAppliesToFirstLineOnlyAndEveryLineEndCharacterEndsALine)
{
    CRecordedLog r;
    r.log.Error() << "first\nsecond" << std::endl;
    r.log << "crlf\r\n";
    r.log.Warning() << "warn" << std::endl;
    r.log.Debug() << "dbg" << std::endl;
    // The length is given because the text holds a null character, at which the plain constructor
    // would stop. The log treats that character as a line end, giving "a\n" and "b\n".
    r.log.Write(std::string("a\0b\n", 4));
    // An empty text gives no line at all, not an empty one.
    r.log.Write("");
    EXPECT_EQ(r.listener.lines, (Lines{{"first\n", 3},
                                      {"second\n", 1},
                                      {"crlf\n", 1},
                                      {"\n", 1},
                                      {"warn\n", 2},
                                      {"dbg\n", 0},
                                      {"a\n", 1},
                                      {"b\n", 1}}));
}

TEST(Log, PartialLineWaitsForItsEndAndKeepsItsLevel)
{
    CRecordedLog r;
    r.log.Error() << "part one, ";
    EXPECT_TRUE(r.listener.lines.empty());
    // The second piece names no level, so the finished line must keep the 3 set before the first
    // piece.
    r.log << "part two" << std::endl;
    EXPECT_EQ(r.listener.lines, (Lines{{"part one, part two\n", 3}}));
}

TEST(Log, StreamFormatsValuesLikeAStandardStream)
{
    CRecordedLog r;
    // Only the text up to the null character may be printed, not all 256 characters of the array.
    char driver[256] = "driver";
    const char* cText = "c";
    std::string s = "std";
    unsigned short us = 65535;
    // The address is only printed, never read through.
    int* pointer = reinterpret_cast<int*>(0x1234);
    r.log << s << "|" << cText << "|" << driver << "|" << -12 << "|" << 4000000000u << "|" << us << "|" << true
          << "|" << false << "|" << 2.5f << "|" << 1.0f / 3.0f << "|" << 1e7f << "|" << pointer << std::endl;
    ASSERT_EQ(r.listener.lines.size(), 1u);
    EXPECT_EQ(r.listener.lines[0].first, "std|c|driver|-12|4000000000|65535|1|0|2.5|0.333333|1e+07|0x1234\n");

    // Texts and numbers are formatted without a stream: the same pieces through a fresh
    // standard stream each must give the same line.
    const char* none = nullptr;
    const std::string_view view = "view";
    const long long least = std::numeric_limits<long long>::min();
    const unsigned char letter = 'A';
    std::ostringstream want;
    // Each value gets its own stream, so neither a format flag nor an error state left by one
    // value can affect the next.
    const auto piece = [&want](const auto& value) {
        std::ostringstream one;
        one << value;
        want << one.str() << '|';
    };
    // These are edge values: the smallest long long has no positive counterpart, the unsigned char
    // must print as the letter A and not as 65, and -0.0 must keep its sign.
    piece(none), piece(view), piece(least), piece('x'), piece(letter), piece(-0.0), piece(1e300), piece(1e-5f);
    piece(std::numeric_limits<double>::infinity()), piece(std::numeric_limits<float>::quiet_NaN());
    r.log << none << '|' << view << '|' << least << '|' << 'x' << '|' << letter << '|' << -0.0 << '|' << 1e300 << '|'
          << 1e-5f << '|' << std::numeric_limits<double>::infinity() << '|' << std::numeric_limits<float>::quiet_NaN()
          << '|' << std::hex << 255 << std::endl;
    ASSERT_EQ(r.listener.lines.size(), 2u);
    // std::hex came just before 255, which must still print as 255 and not as ff.
    EXPECT_EQ(r.listener.lines[1].first, want.str() + "255\n") << "a manipulator changes no later piece";
}

TEST(Log, PrintfFormatsAndKeepsLongOutputWhole)
{
    CRecordedLog r;
    r.log.Printf("[ERROR] Sorry the namespace or task %s doesn't exist.\n", "gfx");
    // If long output were cut, the "|7" and the line feed after it would be lost, and the second
    // line would never be finished.
    std::string longText(3000, 'x');
    r.log.Printf("%s|%d\n", longText.c_str(), 7);
    ASSERT_EQ(r.listener.lines.size(), 2u);
    EXPECT_EQ(r.listener.lines[0].first, "[ERROR] Sorry the namespace or task gfx doesn't exist.\n");
    EXPECT_EQ(r.listener.lines[1].first, longText + "|7\n");
}

TEST(Log, IndentSendsControlLinesAndScopeUndoesIt)
{
    CRecordedLog r;
    {
        vosk::CLogIndent indent;
        r.log << "inside" << std::endl;
    }
    r.log.IncreaseIndent().DecreaseIndent();
    // The scope gives the first -2 and -1, the chained calls the second pair. "inside" arrives
    // without blanks, since indenting is left to the listener.
    EXPECT_EQ(r.listener.lines, (Lines{{"", -2}, {"inside\n", 1}, {"", -1}, {"", -2}, {"", -1}}));
}

TEST(Log, ListenersKeepOrderAllowDuplicatesAndRemoveFirstMatchOnly)
{
    logtest::CRecordingListener a;
    logtest::CRecordingListener b;
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    // A null listener must have no effect; the writes below would otherwise call through it.
    log.AddListener(nullptr);
    log.AddListener(&a);
    log.AddListener(&b);
    // The second registration of a counts separately: "one" reaches it twice, and after one
    // removal "two" reaches it once.
    log.AddListener(&a);
    log << "one" << std::endl;
    log.RemoveListener(&a);
    log << "two" << std::endl;
    log.RemoveListener(&a);
    log.RemoveListener(&a);  // no longer registered: nothing happens
    log << "three" << std::endl;
    log.RemoveListener(&b);
    log << "four" << std::endl;
    EXPECT_EQ(a.lines, (Lines{{"one\n", 1}, {"one\n", 1}, {"two\n", 1}}));
    EXPECT_EQ(b.lines, (Lines{{"one\n", 1}, {"two\n", 1}, {"three\n", 1}}));
}

namespace {

// Removes itself and writes to the log from inside its notification.
struct CSelfRemovingListener : vosk::ILogListener
{
    int calls = 0;
    void OnLogMessage(const std::string&, int) override
    {
        ++calls;
        // The removal must come before the write, because the write notifies the listeners again
        // and would otherwise call this method without end.
        vosk::CLog::GetSingleton()->RemoveListener(this);
        *vosk::CLog::GetSingleton() << "from listener" << std::endl;
    }
};

}  // namespace

TEST(Log, ListenerMayWriteAndUnregisterWhileNotified)
{
    CRecordedLog r;
    CSelfRemovingListener self;
    // Registered after the recorder, so the recorder has "trigger" before this listener writes its
    // own line. The list of listeners then changes while the log is still going through it.
    r.log.AddListener(&self);
    r.log << "trigger" << std::endl;
    r.log << "after" << std::endl;
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(r.listener.lines, (Lines{{"trigger\n", 1}, {"from listener\n", 1}, {"after\n", 1}}));
}

}  // namespace log_test
