/*
 * Checks that mouse events written to a text file by CRecordMouse come back through CPlaybackMouse
 * at the recorded application times and with the same random numbers. Real time comes from a fake
 * clock that the tests move by hand; Play() advances it in 16 ms frames and updates the player.
 * Events enter through the event bridge while a recorder lives, and the player sends them through
 * the same bridge to a spy that stamps each with the application time. The timer, the time source
 * and the hold on the random seed are global, so a recorder or player has to be destroyed before
 * the tests check that they are back to normal. Other tests cover unreadable files, refused
 * targets, failed writes and a player deleted in the middle of an update.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/input/inputrecording.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/timer/timer.h"

using testsupport::CFakeClock;
using vosk::CEventBridge;
using vosk::CGlobalAppTimer;
using vosk::CPlaybackMouse;
using vosk::CRecordMouse;

namespace {

// For a button, a is its number and b stays 0. The time takes part in the comparison, so an event
// delivered in the right order but at the wrong moment fails too.
struct CSeen
{
    char kind;  // 'm' move, 'd' press, 'u' release
    int a;
    int b;
    std::uint32_t at;  // application time at delivery
    bool operator==(const CSeen& o) const { return kind == o.kind && a == o.a && b == o.b && at == o.at; }
};

// Lets gtest print a mismatch as m(40,50)@100 instead of raw bytes. It has to stay in the
// namespace of CSeen to be found.
std::ostream& operator<<(std::ostream& out, const CSeen& s)
{
    return out << s.kind << "(" << s.a << "," << s.b << ")@" << s.at;
}

// Sees what the event bridge delivers, with the application time of each delivery.
struct CSpy : vosk::IMouseListener
{
    std::vector<CSeen> seen;
    std::vector<std::pair<int, int>> relative;
    // Runs after the press is stored, so a hook may drop the focus or delete the player and the
    // press still counts as seen.
    std::function<void()> onPress;

    // Listening starts with construction, so a spy must be made before the events it should see.
    CSpy() { CEventBridge::GetSingleton()->AddMouseListener(this); }
    static std::uint32_t Now() { return CGlobalAppTimer::GetSingleton()->GetTime(); }
    void OnMouseMove(int x, int y) override { seen.push_back({'m', x, y, Now()}); }
    void OnMouseRelativeMove(int dx, int dy) override { relative.emplace_back(dx, dy); }
    void OnMouseButtonDown(int b) override
    {
        seen.push_back({'d', b, 0, Now()});
        if (onPress)
            onPress();
    }
    void OnMouseButtonUp(int b) override { seen.push_back({'u', b, 0, Now()}); }
};

// Floats are compared exactly on purpose: the same seed and the same order of draws must give
// identical values, not close ones.
struct CDrawn
{
    std::vector<int> integers;
    std::vector<float> floats;
    bool operator==(const CDrawn& o) const { return integers == o.integers && floats == o.floats; }
};

// Integers and floats are drawn in turn, so the result depends on the order of mixed draws as well
// as on the seed.
CDrawn Draw()
{
    CDrawn d;
    for (int i = 0; i < 5; ++i) {
        d.integers.push_back(vosk::Random(0, 1000000));
        d.floats.push_back(vosk::RandomFloat());
    }
    return d;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Binary mode keeps a "\r\n" in the text as it is. The temporary stream closes at the end of the
// statement, so the file is complete before a player opens it.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

int CountLines(const logtest::CRecordedLog& log, int level, const std::string& part)
{
    int n = 0;
    for (const auto& line : log.listener.lines)
        if (line.second == level && line.first.find(part) != std::string::npos)
            ++n;
    return n;
}

const char kDeltaLine[] = "CPlaybackMouse::CPlayback::DoTheMagic() - HelperPlayback doesn't work properly with delta";

struct InputRecording : ::testing::Test
{
    // Starts far from 0 so that real time and application time differ: a new application timer
    // shows 0 while the clock reads 50000.
    CFakeClock clock{50000};
    logtest::CScratchFolder folder;
    CEventBridge* bridge = CEventBridge::GetSingleton();
    std::string file = folder.File("rec.txt");

    void SetUp() override { CGlobalAppTimer::Delete(); }
    void TearDown() override { CGlobalAppTimer::Delete(); }

    // A fresh application timer, as a new run of the program has: it shows 0 now.
    CGlobalAppTimer* NewRun()
    {
        CGlobalAppTimer::Delete();
        return CGlobalAppTimer::GetSingleton();
    }

    // Frames of 16 ms of real time until the player has nothing left (or the frames run out).
    void Play(CPlaybackMouse& player, int frames = 1000)
    {
        // The frame limit turns a stalled replay into a failed check instead of an endless loop.
        // The clock moves before each update, so the first frame already sees 16 ms.
        for (int i = 0; i < frames && player.GetRemainingCount() > 0; ++i) {
            clock.Advance(16);
            player.Update();
        }
    }
};

}  // namespace

TEST_F(InputRecording, AClickReplaysAtTheRecordedTimesWithTheSameRandomNumbers)
{
    CGlobalAppTimer* app = NewRun();
    clock.Advance(100);
    auto recorder = std::make_unique<CRecordMouse>(file);
    ASSERT_TRUE(recorder->IsRecording());
    vosk::SeedRandomFromClock();  // a task starting now must not break the replay
    const CDrawn recorded = Draw();
    // The relative part, 3 and 4, has no place in the recorded line "100 mm 40 50", so the replay
    // below delivers 0 and 0 for it.
    bridge->MouseMove(40, 50, 3, 4);
    clock.Advance(250);
    bridge->MouseButtonDown(1);
    clock.Advance(120);
    bridge->MouseButtonUp(1);
    ASSERT_EQ(app->GetTime(), 470u);
    // The recorder has to go before the replay; still listening on the bridge, it would take the
    // replayed events for new ones.
    recorder.reset();

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    // The first line is calendar time and not application time. Two seconds of slack cover the
    // time between writing it and this check.
    EXPECT_NEAR(std::stod(lines[0]), static_cast<double>(std::time(nullptr)), 2.0) << "calendar seconds";
    EXPECT_EQ(lines[1], "100 mm 40 50");
    EXPECT_EQ(lines[2], "350 md 1");
    EXPECT_EQ(lines[3], "470 mu 1");

    NewRun();
    clock.Advance(7);  // the second run starts a little later
    logtest::CRecordedLog log;
    CSpy spy;
    CPlaybackMouse player(file);
    ASSERT_TRUE(player.IsLoaded());
    vosk::SeedRandomFromClock();
    EXPECT_TRUE(Draw() == recorded);
    Play(player);

    // Frames starting at 7 ms in steps of 16 would reach these events at 103, 359 and 471. Seeing
    // 100, 350 and 470 shows that the application time is set to the recorded one for each
    // delivery.
    const std::vector<CSeen> expected = {{'m', 40, 50, 100}, {'d', 1, 0, 350}, {'u', 1, 0, 470}};
    EXPECT_EQ(spy.seen, expected);
    EXPECT_EQ(spy.relative, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(CountLines(log, vosk::LOG_ERROR, kDeltaLine), 1);
}

TEST_F(InputRecording, FocusLossesInEitherRunDoNotStallTheReplay)
{
    // Recording: events delivered while the focus is lost carry the frozen time.
    CGlobalAppTimer* app = NewRun();
    // Application time stops at 1000 for the 60000 ms without focus, so the recording begins at
    // 1000 although the clock has moved by 61000.
    clock.Advance(1000);
    bridge->FocusChanged(false);
    clock.Advance(60000);
    bridge->FocusChanged(true);
    CRecordMouse* recorder = new CRecordMouse(file);
    clock.Advance(200);
    bridge->MouseMove(1, 2, 0, 0);  // at 1200
    bridge->FocusChanged(false);
    clock.Advance(3000);
    bridge->MouseButtonDown(4);  // still 1200
    bridge->FocusChanged(true);
    clock.Advance(300);
    bridge->MouseButtonUp(4);  // 1500
    delete recorder;

    // Replay: a run whose timer start lies far from 0, which loses the focus once more
    // between two events.
    app = NewRun();
    clock.Advance(500);
    bridge->FocusChanged(false);
    clock.Advance(90000);
    bridge->FocusChanged(true);
    ASSERT_EQ(app->GetTime(), 500u);
    CSpy spy;
    // The press itself takes the focus away, so the loss falls between two replayed events and
    // inside an update of the player.
    spy.onPress = [&] { bridge->FocusChanged(false); };
    CPlaybackMouse player(file);
    // 100 frames are 1600 ms, which from 500 would reach well past the release at 1500. Only the
    // lost focus can be holding it back.
    Play(player, 100);
    ASSERT_EQ(spy.seen.size(), 2u) << "the release waits while the focus is lost";
    for (int i = 0; i < 50; ++i) {
        clock.Advance(16);
        player.Update();
    }
    EXPECT_EQ(app->GetTime(), 1200u);
    spy.onPress = nullptr;
    bridge->FocusChanged(true);
    Play(player);

    const std::vector<CSeen> expected = {{'m', 1, 2, 1200}, {'d', 4, 0, 1200}, {'u', 4, 0, 1500}};
    EXPECT_EQ(spy.seen, expected);
}

TEST_F(InputRecording, TheClockRunsOnAfterThePlayerGoes)
{
    // The release at 400000 can't come due in this test, so the player is destroyed with an event
    // still waiting.
    WriteFile(file, "12345\n200 md 1\n400000 mu 1\n");
    CGlobalAppTimer* app = NewRun();
    // A timer built on the application timer, to show that timers further down the chain don't
    // jump either when the player goes.
    vosk::CTimer gameClock(app);
    {
        CPlaybackMouse player(file);
        Play(player, 50);  // 800 ms: the press is replayed, the release lies far ahead
        EXPECT_EQ(player.GetRemainingCount(), 1u);
        EXPECT_EQ(app->GetTime(), 800u);
        // The source follows the real clock between events; the timers with it.
        const std::uint32_t before = vosk::GetGlobalTime();
        clock.Advance(16);
        player.Update();
        EXPECT_EQ(vosk::GetGlobalTime(), before + 16);
    }
    EXPECT_EQ(vosk::GetGlobalTime(), clock.Now()) << "the previous source is back";
    // Read after the player is gone, so the next check measures only the 1000 ms that follow.
    const std::uint32_t shown = gameClock.GetTime();
    clock.Advance(1000);
    EXPECT_EQ(gameClock.GetTime(), shown + 1000);

    // Played to the end, the player keeps the clock on the real clock, and its going
    // moves no timer back.
    WriteFile(file, "12345\n10 md 1\n");
    {
        CPlaybackMouse player(file);
        Play(player);
        for (int i = 0; i < 3; ++i) {
            clock.Advance(16);
            player.Update();
            EXPECT_EQ(vosk::GetGlobalTime(), clock.Now());
        }
    }
    const std::uint32_t atEnd = app->GetTime();
    clock.Advance(5);
    EXPECT_EQ(app->GetTime(), atEnd + 5);
}

TEST_F(InputRecording, UnreadableLinesAreSkippedAndCountedOnce)
{
    // Six lines are skipped, one for each reason noted beside them. The blank line is not counted,
    // and surrounding blanks, an extra word after a complete event and a carriage return are all
    // accepted.
    WriteFile(file,
              "777\n"
              "10 mm 5 6\n"
              "x mm 1 2\n"             // no time
              "20 zz 1\n"              // no such action
              "30 mm 7\n"              // a move without y
              "40 md\n"                // a press without its button
              "99999999999 mm 1 2\n"   // beyond the int range
              "50 mm 1 -99999999999\n" // beyond the int range
              "\n"
              "  60   md   4  \n"
              "70 mu 4 extra\n"
              "80 mm -3 -4\r\n");
    NewRun();
    logtest::CRecordedLog log;
    CSpy spy;
    CPlaybackMouse player(file);
    EXPECT_EQ(player.GetSkippedLineCount(), 6);
    // One warning carries the total, so a badly damaged file doesn't fill the log with a line for
    // each loss.
    EXPECT_EQ(CountLines(log, vosk::LOG_WARNING, "skipped 6 line(s)"), 1);
    Play(player);
    const std::vector<CSeen> expected = {{'m', 5, 6, 10}, {'d', 4, 0, 60}, {'u', 4, 0, 70}, {'m', -3, -4, 80}};
    EXPECT_EQ(spy.seen, expected);
}

TEST_F(InputRecording, AFileThatIsNoRecordingPlaysNothingAndTouchesNothing)
{
    const std::string folderPath = folder.File("sub");
    std::filesystem::create_directories(folderPath);
    const std::string fifo = folder.File("pipe");
    // Opening a pipe for reading blocks until a writer comes, so the player has to look at the
    // file type first or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(folder.File("empty.txt"), "");
    WriteFile(folder.File("words.txt"), "<Level>\n10 md 1\n");
    WriteFile(folder.File("huge.txt"), "99999999999\n10 md 1\n");

    struct
    {
        std::string path;
        const char* reason;
    } const cases[] = {
        {"", "no recording file named"},
        {folder.File("missing.txt"), "doesn't exist"},
        {folderPath, "not a regular file"},
        {fifo, "not a regular file"},
        {folder.File("empty.txt"), "first line is not"},
        {folder.File("words.txt"), "first line is not"},
        {folder.File("huge.txt"), "first line is not"},
    };
    NewRun();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A known seed is planted so that a player that seeds from a refused file would be
        // noticed.
        vosk::SetRandomSeed(31337);
        logtest::CRecordedLog log;
        CSpy spy;
        {
            CPlaybackMouse player(c.path);
            EXPECT_FALSE(player.IsLoaded());
            // After 100 ms the press at 10 in words.txt and huge.txt would be due, so a silent spy
            // means that a bad first line rejects the whole file.
            clock.Advance(100);
            player.Update();
            EXPECT_EQ(vosk::GetGlobalTime(), clock.Now());
        }
        EXPECT_TRUE(spy.seen.empty());
        EXPECT_EQ(vosk::GetRandomSeed(), 31337.0);
        EXPECT_FALSE(vosk::IsRandomReplayHeld());
        EXPECT_EQ(CountLines(log, vosk::LOG_ERROR, c.reason), 1);
        EXPECT_EQ(log.listener.lines.size(), 1u);
    }
}

TEST_F(InputRecording, RecordingRefusesToEmptyAFileThatIsNoRecording)
{
    const std::string level = folder.File("level.xml");
    WriteFile(level, "<Level version=\"1.3.1\">\n</Level>\n");
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string old = folder.File("old.txt");
    // A number on the first line marks an earlier recording, which may be overwritten; the markup
    // in level.xml does not.
    WriteFile(old, "1600000000\n5 md 1\n");
    const std::string empty = folder.File("empty.txt");
    WriteFile(empty, "");

    for (const std::string& refused : {level, fifo, folder.path.string()}) {
        SCOPED_TRACE(refused);
        logtest::CRecordedLog log;
        CRecordMouse recorder(refused);
        EXPECT_FALSE(recorder.IsRecording());
        // A refused recorder must leave nothing behind: no listener on the bridge and no hold on
        // the random seed.
        EXPECT_FALSE(bridge->HasMouseListener(&recorder));
        EXPECT_FALSE(vosk::IsRandomReplayHeld());
        EXPECT_EQ(CountLines(log, vosk::LOG_ERROR, "CRecordMouse - won't record into"), 1);
    }
    EXPECT_EQ(logtest::ReadFile(level), "<Level version=\"1.3.1\">\n</Level>\n");

    for (const std::string& allowed : {old, empty, folder.File("new.txt")}) {
        SCOPED_TRACE(allowed);
        CRecordMouse recorder(allowed);
        EXPECT_TRUE(recorder.IsRecording());
        EXPECT_TRUE(vosk::IsRandomReplayHeld());
        // The start line is written by the constructor already, and the old event "5 md 1" is
        // gone, so exactly one line remains.
        EXPECT_EQ(ReadLines(allowed).size(), 1u);
    }
    EXPECT_FALSE(vosk::IsRandomReplayHeld());
}

TEST_F(InputRecording, TheFirstFailedAppendLogsOneLine)
{
    const std::string sub = folder.File("sub");
    std::filesystem::create_directories(sub);
    NewRun();
    logtest::CRecordedLog log;
    CRecordMouse recorder(sub + "/rec.txt");
    ASSERT_TRUE(recorder.IsRecording());
    bridge->MouseButtonDown(1);
    // The first press was appended without trouble. Removing the folder can make later writes fail
    // only because the file is opened anew for them; on POSIX a handle kept open would go on
    // working.
    std::filesystem::remove_all(sub);
    bridge->MouseButtonUp(1);
    // A second failure after the release, which must not add a second log line.
    bridge->MouseMove(3, 4, 0, 0);
    EXPECT_EQ(CountLines(log, vosk::LOG_ERROR, "CRecordMouse - can't append to the recording"), 1);
    EXPECT_EQ(log.listener.lines.size(), 1u);
}

TEST_F(InputRecording, AListenerMayEndThePlaybackFromAReplayedEvent)
{
    // Press and release share time 10 and fall due in the same 16 ms frame, so the player is
    // deleted with another event ready to go out in that very update.
    WriteFile(file, "1\n10 md 1\n10 mu 1\n20 mm 1 1\n");
    NewRun();
    CSpy spy;
    CPlaybackMouse* player = new CPlaybackMouse(file);
    // Clearing the captured pointer also ends the loop below. After this hook returns, Update()
    // must not touch its own object again.
    spy.onPress = [&] {
        delete player;
        player = nullptr;
    };
    for (int i = 0; i < 5 && player; ++i) {
        clock.Advance(16);
        player->Update();
    }
    EXPECT_EQ(player, nullptr);
    // The release at the same time is not delivered once the player is gone, and the time source
    // and the random hold are given back even from inside an update.
    ASSERT_EQ(spy.seen.size(), 1u);
    EXPECT_EQ(vosk::GetGlobalTime(), clock.Now());
    EXPECT_FALSE(vosk::IsRandomReplayHeld());
}
