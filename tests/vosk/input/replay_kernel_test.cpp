// Recording and replaying the mouse on the program's own path, in one process: run A starts
// the window, event and debug tasks on SDL's dummy driver, records with
// "debug::RecordInput" while SDL events are pushed; run B, a fresh run, plays the file back
// with "debug::PlaybackInput" and no pushed events. A listener on the event bridge sees the
// same events at the same application times in both runs, and draws the same random numbers
// after each.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/sdl_events.h"
#include "support/started_tasks.h"
#include "support/temp_home.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace replay_kernel_test {

namespace {

using testsupport::PushButton;
using testsupport::PushMotion;

struct CEntry
{
    char kind;  // 'm' move, 'd' press, 'u' release
    int a;
    int b;
    std::uint32_t at;
    int integer;
    float real;
    bool operator==(const CEntry& o) const
    {
        return kind == o.kind && a == o.a && b == o.b && at == o.at && integer == o.integer && real == o.real;
    }
};

std::ostream& operator<<(std::ostream& out, const CEntry& e)
{
    return out << e.kind << "(" << e.a << "," << e.b << ")@" << e.at << " " << e.integer << " " << e.real;
}

class CSpy : public vosk::IMouseListener
{
public:
    CSpy() { vosk::CEventBridge::GetSingleton()->AddMouseListener(this); }
    void OnMouseMove(int x, int y) override { Note('m', x, y); }
    void OnMouseButtonDown(int b) override { Note('d', b, 0); }
    void OnMouseButtonUp(int b) override { Note('u', b, 0); }

    std::vector<CEntry> entries;

private:
    void Note(char kind, int a, int b)
    {
        const std::uint32_t at = vosk::CGlobalAppTimer::GetSingleton()->GetTime();
        const int integer = vosk::Random(0, 1000000);
        entries.push_back({kind, a, b, at, integer, vosk::RandomFloat()});
    }
};

class ReplayKernel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        testsupport::CTempHome::WriteFile("start.txt",
                                          "taskload(d3d)\n"
                                          "starttask(window, Window, 1000, 1024, 768)\n"
                                          "starttask(event, Event)\n"
                                          "starttask(debug, debug)\n");
    }
    void TearDown() override { EndRun(); }

    // A fresh run of the program: its application timer starts at 0.
    void StartRun()
    {
        vosk::CGlobalAppTimer::Delete();
        application.reset(new vosk::CApplication);
        application->Init({"start.txt"});
        for (int i = 0; i < 3; ++i)
            Pass();
    }
    void EndRun()
    {
        if (!application)
            return;
        testsupport::EndStartedTasks({"debug", "Event", "Window"});
        application.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void Run(const std::string& command)
    {
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(
            "debug::" + command + "(" + vosk::QuoteConsoleArgument("rec.txt") + ")", false);
    }
    void Pass()
    {
        clock.Advance(16);
        application->Step();
    }

    testsupport::CTempHome home;
    testsupport::CFakeClock clock{1000};
    std::unique_ptr<vosk::CApplication> application;
};

}  // namespace

TEST_F(ReplayKernel, APlayedBackRunSeesWhatTheRecordedRunSaw)
{
    std::vector<CEntry> recorded;
    StartRun();
    Run("RecordInput");
    {
        CSpy spy;
        // 94 passes of 16 ms: 20 moves, and 3 clicks whose release comes two passes later.
        for (int pass = 1; pass <= 94; ++pass) {
            if (pass % 4 == 0 && pass <= 80)
                PushMotion(100 + 7 * pass, 200 + 3 * pass, 7, 3);
            if (pass == 30 || pass == 55 || pass == 86)
                PushButton(SDL_MOUSEBUTTONDOWN, pass == 55 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
            if (pass == 32 || pass == 57 || pass == 88)
                PushButton(SDL_MOUSEBUTTONUP, pass == 57 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
            Pass();
        }
        recorded = spy.entries;
    }
    EndRun();
    ASSERT_EQ(recorded.size(), 26u);
    EXPECT_GE(recorded.back().at - recorded.front().at, 1300u);

    StartRun();
    Run("PlaybackInput");
    CSpy spy;
    for (int pass = 0; pass < 400 && spy.entries.size() < recorded.size(); ++pass)
        Pass();
    EXPECT_EQ(spy.entries, recorded);
}

}  // namespace replay_kernel_test
