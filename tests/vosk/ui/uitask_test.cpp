// The UI task between the event bridge, the keyboard device and the desktop: bridge calls
// stand for the platform's input, on a fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "support/fake_clock.h"
#include "ui_test_support.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/input/keyboard.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/uitask.h"

using namespace uitest;
using vosk::CEventBridge;
using vosk::CKeyboard;
using vosk::CUiTask;
using vosk::ui::CDesktopWidget;

namespace {

// Writes every pointer event as "type x,y buttons movement".
class CPointerLog : public CWidget
{
public:
    CPointerLog(CWidget* parent, const CRect<int>& rect) : CWidget(parent, rect, false, "pointer", "") {}
    void OnMouseEvent(const vosk::ui::CMouseEvent& e) override
    {
        std::string text = std::to_string(e.type) + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " b" +
                           std::to_string(e.buttons);
        if (e.mouse) {
            const auto m = e.mouse->GetMovement();
            text += " m" + std::to_string(m.x) + "," + std::to_string(m.y);
        }
        events.push_back(text);
    }
    std::vector<std::string> events;
};

// Writes every keyboard event as "type key 'c'".
class CKeyLog : public CWidget
{
public:
    explicit CKeyLog(CWidget* parent) : CWidget(parent, Rect(0, 0, 10, 10), false, "keys", "")
    {
        SetEventIgnored(vosk::ui::IEvent::event_focus_gained, false);
    }
    void OnKeyboardEvent(const vosk::ui::CKeyboardEvent& e) override
    {
        events.push_back(std::to_string(e.type) + " " + std::to_string(e.key) + " " +
                         std::string(1, char(e.character ? e.character : '-')));
    }
    std::vector<std::string> events;
};

// A key binding that counts its calls.
class CBinding : public vosk::IKeyEvent
{
public:
    void OnKey(int) override { ++hits; }
    int hits = 0;
};

class CHardware : public vosk::IMouseHardware
{
public:
    void ShowCursor() override { calls.push_back("show"); }
    void HideCursor() override { calls.push_back("hide"); }
    void SetCursor(int type) override { calls.push_back("cursor " + std::to_string(type)); }
    void GrabInput(bool) override {}
    std::vector<std::string> calls;
};

class UiTaskTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        CKeyboard::Delete();
        CDesktopWidget::Delete();
        bridge = CEventBridge::GetSingleton();
        task = new CUiTask;
        ASSERT_TRUE(task->Init());
        desktop = CDesktopWidget::GetSingleton();
    }
    void TearDown() override
    {
        if (task) {
            task->Stop();
            delete task;
        }
        CKeyboard::Delete();
        UiTest::TearDown();
    }

    // A widget holding the keyboard.
    CKeyLog* FocusedKeyLog()
    {
        CKeyLog* keys = new CKeyLog(desktop);
        desktop->SetFocus(keys);
        return keys;
    }

    testsupport::CFakeClock clock{1000};
    CEventBridge* bridge = nullptr;
    CUiTask* task = nullptr;
    CDesktopWidget* desktop = nullptr;
};

}  // namespace

TEST_F(UiTaskTest, InitSizesTheDesktopToTheScreenAndResizesLeaveIt)
{
    EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->GetMakers().IsRegistered("ui"));
    EXPECT_TRUE(bridge->HasKeyboardListener(task));
    EXPECT_TRUE(bridge->HasMouseListener(task));
    EXPECT_TRUE(bridge->HasWindowListener(task));
    EXPECT_EQ(desktop->GetRect(), Rect(0, 0, 1024, 768));
    bridge->Resize(800, 600);
    bridge->Resize(1920, 1080);
    EXPECT_EQ(desktop->GetRect(), Rect(0, 0, 1024, 768));
}

TEST_F(UiTaskTest, PointerEventsCarryTheHeldButtonsAndTheStepBack)
{
    CPointerLog* log = new CPointerLog(desktop, Rect(0, 0, 500, 500));
    bridge->MouseMove(100, 100, 100, 100);
    bridge->MouseButtonDown(1);
    bridge->MouseButtonUp(1);
    bridge->MouseMove(110, 105, 10, 5);
    bridge->MouseButtonDown(1);
    bridge->MouseButtonDown(4);
    bridge->MouseMove(120, 105, 10, 0);
    bridge->MouseButtonUp(1);
    bridge->MouseMove(121, 106, 1, 1);
    // The mouse-over that the first move brings, then each event with the adapter.
    EXPECT_EQ(log->events, (std::vector<std::string>{"3 100,100 b0 m-100,-100", "1 100,100 b0 m-100,-100",
                                                      "4 100,100 b1 m-100,-100", "5 100,100 b1 m-100,-100",
                                                      "1 110,105 b0 m-10,-5", "4 110,105 b1 m-10,-5",
                                                      "4 110,105 b4 m-10,-5", "1 120,105 b5 m-10,0",
                                                      "5 120,105 b1 m-10,0", "1 121,106 b4 m-1,-1"}));
    EXPECT_EQ(task->GetMouse()->GetButtons(), 4);
    EXPECT_EQ(task->GetMouse()->GetPosition(), CWidget::Point(121, 106));
}

TEST_F(UiTaskTest, CursorRequestsOfTheAdapterReachTheMouseHardware)
{
    CHardware hardware;
    bridge->SetMouseHardware(&hardware);
    task->GetMouse()->HideCursor();
    task->GetMouse()->ShowCursor();
    task->GetMouse()->SetCursor(3);
    bridge->SetMouseHardware(nullptr);
    EXPECT_EQ(hardware.calls, (std::vector<std::string>{"hide", "show", "cursor 3"}));
}

TEST_F(UiTaskTest, KeysReachTheWidgetHoldingTheKeyboardWithTheirCharacters)
{
    CKeyLog* keys = FocusedKeyLog();
    bridge->KeyDown(97, 'a');
    bridge->KeyUp(97, 'a');
    bridge->KeyDown(304, 0);  // a shift key has no character
    EXPECT_EQ(keys->events, (std::vector<std::string>{"6 97 a", "7 97 a", "6 304 -"}));
    desktop->SetFocus(nullptr);
    vosk::ui::SetFocusedWidget(nullptr);
    bridge->KeyDown(98, 'b');
    EXPECT_EQ(keys->events.size(), 3u);
}

// The first repeat comes at the first update more than 650 ms after the press; repeats come
// once per update after that, with more than 25 ms between them; a release ends them.
TEST_F(UiTaskTest, HeldKeysRepeatFromTheTasksUpdates)
{
    CKeyLog* keys = FocusedKeyLog();
    bridge->KeyDown(120, 'x');
    std::vector<unsigned> repeats;
    for (unsigned t = 10; t <= 1000; t += 10) {
        clock.Set(1000 + t);
        const size_t before = keys->events.size();
        task->Update();
        if (keys->events.size() > before)
            repeats.push_back(t);
    }
    ASSERT_EQ(repeats.size(), 12u);  // 660, 690, ... 990
    EXPECT_EQ(repeats.front(), 660u);
    for (size_t i = 1; i < repeats.size(); ++i)
        EXPECT_EQ(repeats[i] - repeats[i - 1], 30u);
    EXPECT_EQ(keys->events.back(), "6 120 x");
    bridge->KeyUp(120, 'x');
    const size_t held = keys->events.size();
    clock.Advance(1000);
    task->Update();
    EXPECT_EQ(keys->events.size(), held);
}

// Key codes outside the repeat table (0 to 323) reach the widget once and never index it.
TEST_F(UiTaskTest, KeyCodesOutsideTheTableAreDeliveredButNeverRepeated)
{
    CKeyLog* keys = FocusedKeyLog();
    const int odd[] = {-1, -100000, 324, 400, 100000};
    for (int key : odd)
        bridge->KeyDown(key, 'q');
    EXPECT_EQ(desktop->GetKeyRepeat()->GetHeldKeys(), 0);
    for (int i = 0; i < 10; ++i) {
        clock.Advance(200);
        task->Update();
    }
    EXPECT_EQ(keys->events.size(), 5u);
    for (int key : odd)
        bridge->KeyUp(key, 'q');
    EXPECT_EQ(keys->events.size(), 10u);
}

// The task is the keyboard device's listener for all keys at priority 5: while a widget
// holds the keyboard, bindings of priority 5 and more stay quiet and those below run.
TEST_F(UiTaskTest, BindingsFromPriorityFiveWaitWhileAWidgetHoldsTheKeyboard)
{
    CKeyboard* keyboard = CKeyboard::GetSingleton();
    CBinding* early = new CBinding;
    CBinding* late = new CBinding;
    keyboard->AddKeyListener(27, vosk::CSmartPtr<vosk::IKeyEvent>(early), 3);
    keyboard->AddKeyListener(27, vosk::CSmartPtr<vosk::IKeyEvent>(late), 10);
    keyboard->AddKeyListener(27, vosk::CSmartPtr<vosk::IKeyEvent>(new CBinding), 5);
    auto press = [&] {
        bridge->KeyDown(27, 27);
        bridge->KeyUp(27, 27);
        keyboard->Update();
    };

    press();
    EXPECT_EQ(early->hits, 1);
    EXPECT_EQ(late->hits, 1);

    CKeyLog* keys = FocusedKeyLog();
    press();
    EXPECT_EQ(early->hits, 2);
    EXPECT_EQ(late->hits, 1);
    // The widget got the key from the bridge only, not again from the dispatch.
    EXPECT_EQ(keys->events, (std::vector<std::string>{"6 27 \x1b", "7 27 \x1b"}));

    delete keys;  // gives the keyboard back
    press();
    EXPECT_EQ(late->hits, 2);
}

// A deleted task leaves the keyboard device's list of listeners: the device's next dispatch
// of a bound key must not call it (the address sanitizer would catch the call).
TEST_F(UiTaskTest, ADeletedTaskIsNoLongerCalledByTheKeyboardOrTheBridge)
{
    CKeyboard* keyboard = CKeyboard::GetSingleton();
    CBinding* binding = new CBinding;
    keyboard->AddKeyListener(27, vosk::CSmartPtr<vosk::IKeyEvent>(binding), 10);
    FocusedKeyLog();
    delete task;
    task = nullptr;
    bridge->KeyDown(27, 27);
    bridge->MouseMove(5, 5, 1, 1);
    keyboard->Update();
    EXPECT_EQ(binding->hits, 1);  // nothing blocks it any more
}

TEST_F(UiTaskTest, StopDeletesTheWidgetTreeAndFeedsNothingAfterwards)
{
    CPointerLog* log = new CPointerLog(desktop, Rect(0, 0, 50, 50));
    vosk::ui::CWidgetWatch watch(log);
    task->Stop();
    EXPECT_FALSE(watch.IsAlive());
    EXPECT_EQ(CDesktopWidget::GetExisting(), nullptr);
    EXPECT_FALSE(bridge->HasKeyboardListener(task));
    bridge->MouseMove(10, 10, 1, 1);
    bridge->KeyDown(97, 'a');
    task->Update();
    EXPECT_EQ(CDesktopWidget::GetExisting(), nullptr);
    delete task;
    task = nullptr;
}

// "PasteText()" types the clipboard's printable characters into the widget holding the
// keyboard, each as a press and a release; every other line is not the task's.
TEST_F(UiTaskTest, PasteTextTypesTheClipboardIntoTheFocusedWidget)
{
    CKeyLog* keys = FocusedKeyLog();
    std::string error;
    ASSERT_TRUE(platform::GetLocalClipboard()->SetText("Ab,\t\xC3\xA9\n", error));
    for (const char* other : {"PasteText( )", "pastetext()", "PasteText", "Paste()", ""})
        EXPECT_FALSE(task->ExecuteCommand(other)) << other;
    EXPECT_TRUE(keys->events.empty());
    EXPECT_TRUE(task->ExecuteCommand("PasteText()"));
    EXPECT_EQ(keys->events,
              (std::vector<std::string>{"6 97 A", "7 97 A", "6 98 b", "7 98 b", "6 44 ,", "7 44 ,"}));
    platform::GetLocalClipboard()->SetText("", error);
}
