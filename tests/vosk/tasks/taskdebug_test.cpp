// The debug task: its commands, the frame-rate box and the console window it owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/font_fakes.h"
#include "vosk/gfx/guielement.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/assert/assert.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskdebug.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/input/inputrecording.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/consolewindow.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/event.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/windowwidget.h"

namespace {

using vosk::CRect;
using vosk::CTaskDebug;

const char* const kHelp =
    "BanAsserts - command, need atleast on parameter. 1 = ban assert dialog box, 0 = allow assert dialog box.";

// Notes every surface it frees.
class CFreeingFactory : public fonttest::CFakeFactory
{
public:
    void FreeImage(vosk::IPixel* surface) override
    {
        freed.push_back(surface);
        CFakeFactory::FreeImage(surface);
    }
    std::vector<const vosk::IPixel*> freed;
};

class TaskDebugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gfx::SetGfxFactory(&factory);
        vosk::SetAssertBan(false);
        desktop = vosk::ui::CDesktopWidget::GetSingleton();
        desktop->ResizeWH(1024, 768);
    }
    void TearDown() override
    {
        if (vosk::CTask* started = vosk::CTaskFactory::GetSingleton()->FindStartedTask("debug"))
            delete started;
        vosk::CKernel::Delete();
        vosk::ui::CDesktopWidget::Delete();
        vosk::ui::SetHoveredWidget(nullptr);
        vosk::ui::SetFocusedWidget(nullptr);
        vosk::CScreenLayer::Delete();
        vosk::SetAssertBan(false);
        Gfx::SetGfxFactory(nullptr);
        // "stoptask" leaves its log line open for whatever the program writes next; the log
        // is the process's own, so the line ends here rather than in a later test's first line.
        vosk::CLog::GetSingleton()->Write("\n");
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const auto& line : log.listener.lines)
            if (line.second == vosk::LOG_ERROR)
                out.push_back(line.first.substr(0, line.first.size() - 1));
        return out;
    }

    void Click(int x, int y)
    {
        using vosk::ui::CMouseEvent;
        using vosk::ui::IEvent;
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_move, x, y, 0, nullptr));
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_button_down, x, y, 1, nullptr));
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_button_up, x, y, 1, nullptr));
    }

    CFreeingFactory factory;
    testsupport::CFakeClock clock{5000};
    logtest::CRecordedLog log;
    vosk::ui::CDesktopWidget* desktop = nullptr;
};

TEST_F(TaskDebugTest, InitMakesTheConsoleAndTheFrameRateBox)
{
    vosk::CScreenLayer::GetSingleton();  // the root is a sprite too, and stays
    const int spritesBefore = vosk::CSprite::GetLiveCount();
    CTaskDebug task;
    EXPECT_TRUE(task.ExecuteCommand("ToggleConsole()"));  // no console yet: still taken
    EXPECT_EQ(task.GetConsoleWindow(), nullptr);
    ASSERT_TRUE(task.Init());
    ASSERT_NE(task.GetConsole(), nullptr);
    for (const char* name : {"ToggleConsole", "BanAsserts", "RecordInput", "PlaybackInput", "toggleconsole"})
        EXPECT_NE(task.GetConsole()->FindCommand(name), nullptr) << name;
    EXPECT_EQ(task.GetConsoleWindow(), nullptr);

    // A 75 x 20 text on the screen layer over a half-transparent magenta backdrop one step
    // behind it, inside a draggable element.
    vosk::CTextSprite* text = task.GetFrameRateText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetRect(), CRect<int>(0, 0, 75, 20));
    EXPECT_EQ(text->GetZ(), -6);
    EXPECT_EQ(text->GetParent(), vosk::CScreenLayer::GetSingleton());
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_TRUE(text->GetFont()->HasGlyph('F'));
    vosk::CSprite* backdrop = text->GetBackdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->GetZ(), -5);
    EXPECT_EQ(backdrop->GetAlpha(), 128);
    // On the same layer as the text: a backdrop no layer lists is never drawn.
    EXPECT_EQ(backdrop->GetParent(), vosk::CScreenLayer::GetSingleton());
    // In the screen's corner, not moved by the game's camera.
    EXPECT_FALSE(text->GetUseCamera());
    EXPECT_FALSE(backdrop->GetUseCamera());
    bool magenta = false;
    for (const fonttest::CFakeSurface* made : factory.made)
        magenta = magenta || (made->width == 125 && made->height == 25);
    EXPECT_TRUE(magenta);
    ASSERT_NE(task.GetFrameRateElement(), nullptr);
    EXPECT_EQ(task.GetFrameRateElement()->GetInnerSprite(), text);
    EXPECT_TRUE(task.GetFrameRateElement()->IsDraggable());

    // Stop takes everything it made, the font with the text; lines still reach the task.
    task.ExecuteCommand("ToggleConsole()");
    EXPECT_FALSE(desktop->GetChildren().empty());
    const vosk::IPixel* glyphs = text->GetFont()->GetImage();
    const vosk::IPixel* behind = backdrop->GetCurrentImage();
    factory.freed.clear();
    task.Stop();
    const auto& freed = factory.freed;
    EXPECT_NE(std::find(freed.begin(), freed.end(), glyphs), freed.end());  // the font went too
    EXPECT_NE(std::find(freed.begin(), freed.end(), behind), freed.end());
    EXPECT_EQ(task.GetConsole(), nullptr);
    EXPECT_EQ(task.GetConsoleWindow(), nullptr);
    EXPECT_EQ(task.GetFrameRateText(), nullptr);
    EXPECT_TRUE(desktop->GetChildren().empty());
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), spritesBefore);
    EXPECT_TRUE(task.ExecuteCommand("ToggleConsole()"));
    EXPECT_EQ(task.GetConsoleWindow(), nullptr);
    task.Update();  // nothing left to show the rate in
}

// The box counts the frames the graphics tasks drew in the period, not the debug task's
// own updates (the kernel's passes).
TEST_F(TaskDebugTest, TheRateIsShownOnceASecondHasPassed)
{
    CTaskDebug task;  // its frame timer starts now
    ASSERT_TRUE(task.Init());
    vosk::CTaskGfx gfx;  // each update draws one frame
    vosk::CTextSprite* text = task.GetFrameRateText();
    // step: milliseconds of the clock, frames drawn, then one update of the debug task
    const struct
    {
        unsigned int step;
        int frames;
        const char* shown;
    } steps[] = {
        {500, 4, ""},
        {499, 6, ""},          // 999 ms: not yet
        {1, 0, "Fps: 10"},     // the frames since the last report
        {300, 0, "Fps: 10"},   // updates without frames
        {700, 3, "Fps: 3"},
        {2500, 1, "Fps: 1"},   // a long period: the count is not scaled
        {1000, 0, "Fps: 0"},
    };
    for (const auto& step : steps) {
        clock.Advance(step.step);
        for (int i = 0; i < step.frames; ++i)
            gfx.Update();
        task.Update();
        task.Update();  // more passes than frames change nothing
        EXPECT_EQ(text->GetText(), step.shown) << "after " << step.step << " ms";
    }
}

TEST_F(TaskDebugTest, BanAssertsTakesANumberAndBansOnAnythingElse)
{
    CTaskDebug task;
    ASSERT_TRUE(task.Init());
    const struct
    {
        const char* line;
        bool before;
        bool after;
        bool help;
    } cases[] = {
        {"BanAsserts(1)", false, true, false},     {"BanAsserts(0)", true, false, false},
        {"BanAsserts(0.5)", true, false, false},   {"BanAsserts(-2.7)", false, true, false},
        {"BanAsserts(yes)", false, true, true},    {"BanAsserts(\"1\")", false, true, true},
        {"BanAsserts()", false, false, false},     {"BanAsserts()", true, true, false},
        {"BanAsserts", false, false, true},        {"BanAsserts", true, true, true},
        {"BanAsserts(0, 1)", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.before ? " (banned)" : " (allowed)"));
        vosk::SetAssertBan(c.before);
        log.listener.lines.clear();
        EXPECT_TRUE(task.ExecuteCommand(c.line));
        EXPECT_EQ(vosk::GetAssertBan(), c.after);
        EXPECT_EQ(Errors(), c.help ? std::vector<std::string>{kHelp} : std::vector<std::string>{});
    }
}

// Lines reach the task through the namespace it was started under.
TEST_F(TaskDebugTest, ScriptLinesReachTheTaskByItsName)
{
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    console->Execute("starttask(debug, debug)");
    auto* task = dynamic_cast<CTaskDebug*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("debug"));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(console->Execute("debug::BanAsserts(1)"), "");
    EXPECT_TRUE(vosk::GetAssertBan());
    EXPECT_EQ(console->Execute("debug::ToggleConsole()"), "");
    ASSERT_NE(task->GetConsoleWindow(), nullptr);
    EXPECT_TRUE(task->GetConsoleWindow()->IsOpen());
    EXPECT_EQ(console->Execute("debug::ToggleConsole()"), "");
    EXPECT_FALSE(task->GetConsoleWindow()->IsOpen());
    EXPECT_EQ(console->Execute("debug::NoSuchCommand()"), "");  // taken all the same
}

TEST_F(TaskDebugTest, TheCloseButtonClosesTheWindowAtTheNextUpdate)
{
    CTaskDebug task;
    ASSERT_TRUE(task.Init());
    task.ToggleConsoleWindow();
    vosk::CConsoleWindow* console = task.GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    vosk::ui::CWindowWidget* window = console->GetWindow();
    ASSERT_NE(window, nullptr);
    const CRect<int> close = window->GetCloseButton()->GetRect();
    Click(close.x + close.w / 2, close.y + close.h / 2);
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(console->IsOpen());  // until the task's next update
    task.Update();
    EXPECT_FALSE(console->IsOpen());
    EXPECT_TRUE(desktop->GetChildren().empty());
    task.ToggleConsoleWindow();
    ASSERT_TRUE(console->IsOpen());
    EXPECT_FALSE(console->GetWindow()->IsClosed());
}

// Each task's commands serve that task only: one that goes leaves the other's working.
TEST_F(TaskDebugTest, TwoDebugTasksEachKeepTheirOwnCommands)
{
    auto* first = new CTaskDebug;
    CTaskDebug second;
    ASSERT_TRUE(first->Init());
    ASSERT_TRUE(second.Init());
    first->ExecuteCommand("ToggleConsole()");
    ASSERT_NE(first->GetConsoleWindow(), nullptr);
    EXPECT_TRUE(first->GetConsoleWindow()->IsOpen());
    EXPECT_EQ(second.GetConsoleWindow(), nullptr);
    first->Stop();
    delete first;
    EXPECT_TRUE(desktop->GetChildren().empty());
    second.ExecuteCommand("ToggleConsole()");
    ASSERT_NE(second.GetConsoleWindow(), nullptr);
    EXPECT_TRUE(second.GetConsoleWindow()->IsOpen());
    second.ExecuteCommand("ToggleConsole()");
    EXPECT_FALSE(second.GetConsoleWindow()->IsOpen());
}

// A line typed into the console window may close it or stop the task that owns it, from
// inside the window's own Return.
TEST_F(TaskDebugTest, ATypedLineMayCloseTheWindowOrStopItsTask)
{
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    console->Execute("starttask(debug, debug)");
    auto* task = dynamic_cast<CTaskDebug*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("debug"));
    ASSERT_NE(task, nullptr);
    const auto enter = [&](const std::string& line) {
        vosk::ui::CTextInputWidget* input = task->GetConsoleWindow()->GetInput();
        ASSERT_NE(input, nullptr);
        input->SetText(line);
        input->OnKeyboardEvent(vosk::ui::CKeyboardEvent(vosk::ui::IEvent::event_key_down,
                                                        vosk::ui::CTextInputWidget::kKeyReturn, 13));
    };
    task->ToggleConsoleWindow();
    enter("debug::ToggleConsole()");
    EXPECT_FALSE(task->GetConsoleWindow()->IsOpen());
    EXPECT_EQ(task->GetConsoleWindow()->GetHistory(), std::vector<std::string>{"debug::ToggleConsole()"});
    task->ToggleConsoleWindow();
    enter("stoptask(debug)");
    EXPECT_EQ(task->GetConsoleWindow(), nullptr);
    EXPECT_EQ(task->GetConsole(), nullptr);
    EXPECT_TRUE(desktop->GetChildren().empty());
}

// Records what the event bridge delivers, with the application time.
struct CMouseSpy : vosk::IMouseListener
{
    std::vector<std::string> seen;
    CMouseSpy() { vosk::CEventBridge::GetSingleton()->AddMouseListener(this); }
    static std::string At() { return "@" + std::to_string(vosk::CGlobalAppTimer::GetSingleton()->GetTime()); }
    void OnMouseMove(int x, int y) override { seen.push_back("mm " + std::to_string(x) + " " + std::to_string(y) + At()); }
    void OnMouseButtonDown(int b) override { seen.push_back("md " + std::to_string(b) + At()); }
    void OnMouseButtonUp(int b) override { seen.push_back("mu " + std::to_string(b) + At()); }
};

TEST_F(TaskDebugTest, RecordAndPlaybackInputWantAFileName)
{
    CTaskDebug task;
    ASSERT_TRUE(task.Init());
    const std::string recordHelp = vosk::CConsoleCmdRecordInput::kHelp;
    const std::string playbackHelp = vosk::CConsoleCmdPlaybackInput::kHelp;
    EXPECT_EQ(recordHelp, "RecordInput -command, requires atleast one parameter, the file recording is saved to.");
    EXPECT_EQ(playbackHelp, "PlaybackInput -command, requires atleast one parameter, the file recording is saved to.");
    const struct
    {
        const char* line;
        const std::string& help;
    } cases[] = {
        {"RecordInput(5)", recordHelp},  {"RecordInput()", recordHelp},  {"RecordInput", recordHelp},
        {"PlaybackInput(5)", playbackHelp}, {"PlaybackInput()", playbackHelp}, {"PlaybackInput", playbackHelp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log.listener.lines.clear();
        EXPECT_TRUE(task.ExecuteCommand(c.line));
        // (the first line may carry the unended "StopTask() called" of an earlier test)
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(errors[0].size() - std::min(errors[0].size(), c.help.size())), c.help);
        EXPECT_EQ(task.GetInputDevice(), nullptr);
    }
}

// The task's device: a recording that playback replaces ends with a complete file, the
// player is driven by the task's updates, and a recording that replaces a player leaves the
// clock running.
TEST_F(TaskDebugTest, RecordingAndPlaybackThroughTheTask)
{
    vosk::CGlobalAppTimer::Delete();
    vosk::CGlobalAppTimer* app = vosk::CGlobalAppTimer::GetSingleton();
    logtest::CScratchFolder folder;
    const std::string file = folder.File("rec.txt");
    vosk::CEventBridge* bridge = vosk::CEventBridge::GetSingleton();
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    console->Execute("starttask(debug, debug)");
    auto* task = dynamic_cast<CTaskDebug*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("debug"));
    ASSERT_NE(task, nullptr);

    clock.Advance(40);
    console->Execute("debug::RecordInput(" + vosk::QuoteConsoleArgument(file) + ")");
    auto* recorder = dynamic_cast<vosk::CRecordMouse*>(task->GetInputDevice());
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->IsRecording());
    const float recordedRandom = vosk::RandomFloat();
    clock.Advance(20);
    bridge->MouseMove(7, 8, 1, 1);
    clock.Advance(30);
    bridge->MouseButtonDown(2);
    bridge->MouseButtonUp(2);
    task->Update();  // a recorder's update does nothing

    console->Execute("debug::PlaybackInput(" + vosk::QuoteConsoleArgument(file) + ")");
    EXPECT_FALSE(bridge->HasMouseListener(recorder));  // gone before the player was made
    auto* player = dynamic_cast<vosk::CPlaybackMouse*>(task->GetInputDevice());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetRemainingCount(), 3u);
    EXPECT_EQ(vosk::RandomFloat(), recordedRandom);
    const std::string recording = logtest::ReadFile(file);

    // Played back in a new run.
    vosk::CGlobalAppTimer::Delete();
    app = vosk::CGlobalAppTimer::GetSingleton();
    CMouseSpy spy;
    for (int i = 0; i < 20; ++i) {
        clock.Advance(16);
        task->Update();
    }
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"mm 7 8@60", "md 2@90", "mu 2@90"}));
    EXPECT_EQ(logtest::ReadFile(file), recording) << "nothing records the replayed events";

    // A new recording ends the playback; the clock runs on.
    console->Execute("debug::PlaybackInput(" + vosk::QuoteConsoleArgument(file) + ")");
    clock.Advance(16);
    task->Update();
    console->Execute("debug::RecordInput(" + vosk::QuoteConsoleArgument(folder.File("second.txt")) + ")");
    ASSERT_NE(dynamic_cast<vosk::CRecordMouse*>(task->GetInputDevice()), nullptr);
    const std::uint32_t shown = app->GetTime();
    clock.Advance(250);
    EXPECT_EQ(app->GetTime(), shown + 250);
    EXPECT_EQ(vosk::GetGlobalTime(), clock.Now());

    // Stopping the task ends the recording.
    console->Execute("stoptask(debug)");
    EXPECT_EQ(task->GetInputDevice(), nullptr);
    EXPECT_FALSE(vosk::IsRandomReplayHeld());
    bridge->MouseButtonDown(1);
    EXPECT_EQ(logtest::ReadFile(folder.File("second.txt")).find(" md "), std::string::npos);
    vosk::CGlobalAppTimer::Delete();
}

}  // namespace
