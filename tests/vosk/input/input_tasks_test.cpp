// The keyboard and mouse tasks driven through the real global console, as a start-up script
// drives them: keys reach the bindings through the event bridge and the kernel's pass.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vosk/gfx/eventbridge.h"
#include "vosk/input/keyboard.h"
#include "vosk/input/taskkeyboard.h"
#include "vosk/input/taskmouse.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {
namespace {

// Both kinds of note append here in the order they run, each entry followed by a blank, so
// expected texts end in a blank as well. SetUp() empties it.
std::string journal;

// "note" and "note(text)" on the global console: what bound lines ran.
class CNoteCommand : public CConsoleCommand
{
public:
    std::string Execute(CConsoleParams* params) override
    {
        journal += params->GetString(0) + " ";
        return "";
    }
    // Reached by a line without parentheses, such as the bound text `note` in the row where a
    // bound line binds again. It journals the word note itself, as there is no parameter to copy.
    std::string Execute() override
    {
        journal += "note ";
        return "";
    }
};

// A binding made on the device itself, not through the task: notes its text.
class CKeyEventNote : public IKeyEvent
{
public:
    explicit CKeyEventNote(const std::string& text) : text(text) {}
    void OnKey(int) override { journal += text + " "; }

private:
    std::string text;
};

// Kernel, keyboard and application are singletons that outlive a single test, so the fixture drops
// them around each one. A leftover binding would otherwise add entries to the next journal.
class InputTasks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKernel::Delete();
        CKeyboard::Delete();
        journal.clear();
        bridge = CEventBridge::GetSingleton();
        console = CApplicationFactory::GetSingleton()->GetConsole();
        // The console gets the address of a fixture member. The member outlives TearDown(), which
        // calls CApplicationFactory::Delete() while the fixture still stands.
        console->AddCommand("note", &note);
        log.reset(new test::CLogCapture);
    }

    void TearDown() override
    {
        // The recording hardware is a local of a test body and already gone here, so the bridge
        // has to lose its pointer before anything below could reach the cursor.
        bridge->SetMouseHardware(nullptr);
        // Deleting null does nothing, so a test need not have started both tasks. The tasks go
        // before the kernel and the keyboard they work with.
        for (const char* name : {"keyboard", "mouse"})
            delete CTaskFactory::GetSingleton()->FindStartedTask(name);
        CKernel::Delete();
        CKeyboard::Delete();
        log.reset();
        CApplicationFactory::Delete();
    }

    std::string Run(const std::string& line) { return console->Execute(line, false); }

    // "+27" presses, "-27" releases, "|" is one kernel pass.
    void Play(const std::string& events)
    {
        // Tokens are split at blanks, so "+27 -27 |" is three steps. Whatever is neither "|" nor
        // starts with "+" counts as a release, and std::stoi throws if no number follows the sign.
        std::istringstream in(events);
        std::string event;
        while (in >> event) {
            if (event == "|")
                CKernel::GetSingleton()->Step();
            else if (event[0] == '+')
                bridge->KeyDown(std::stoi(event.substr(1)), 0);
            else
                bridge->KeyUp(std::stoi(event.substr(1)), 0);
        }
    }

    CEventBridge* bridge = nullptr;
    CConsole* console = nullptr;
    CNoteCommand note;
    std::unique_ptr<test::CLogCapture> log;
};

const char* const kBindError = "[ERROR] You cannot bind unless you give us something to bind to something\n";

TEST_F(InputTasks, BindingCommandsTable)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> lines;
        // Written in the notation of Play(). Keys played without a closing "|" would not get a
        // kernel pass, and the journal would miss what they run.
        const char* events;
        const char* expected;
    };
    // In the priority row, 9.9 runs before the two bindings without a usable number and 11 after
    // them, so the default lies between. Those two run newest first, which gives "early second
    // first late". The refused row also plays +306 and +0, so that a half-read combination bound
    // to ctrl alone, or a bad key that ended up as code 0, would show in the journal.
    const Case cases[] = {
        {"Bind: the line runs once per press, nothing on release",
         {"keyboard::Bind(escape, \"note(esc)\")"}, "+27 -27 | +27 | -27 |", "esc esc "},
        {"BindOnDown is Bind", {"keyboard::BindOnDown(f1, \"note(f1)\")"}, "+282 -282 |", "f1 "},
        {"BindOnUp: the line runs on the release",
         {"keyboard::BindOnUp(space, \"note(up)\")"}, "+32 | -32 |", "up "},
        {"a combination: s alone no, s while ctrl is held yes, ctrl while s is held yes",
         {"keyboard::Bind(\"left_ctrl s\", \"note(save)\")"}, "+115 -115 | +306 | +115 | -115 -306 | +115 | +306 |",
         "save save "},
        {"extra blanks in a combination are dropped",
         {"keyboard::Bind(\"  left_ctrl   s \", \"note(save)\")"}, "+306 +115 |", "save "},
        {"a held combination consumes its key for the bindings after it",
         {"keyboard::Bind(s, \"note(s)\")", "keyboard::Bind(\"left_ctrl s\", \"note(save)\")"}, "+115 | -115 | +306 +115 |",
         "s save "},
        {"a key code number: 27 is Escape, fractions truncate",
         {"keyboard::Bind(27, \"note(code)\")", "keyboard::Bind(97.9, \"note(a)\")"}, "+27 +97 |", "code a "},
        {"the newest binding of equal priority runs first; a string priority is ignored; a number orders",
         {"keyboard::Bind(a, \"note(first)\")", "keyboard::Bind(a, \"note(second)\", \"high\")",
          "keyboard::Bind(a, \"note(early)\", 9.9)", "keyboard::Bind(a, \"note(late)\", 11)"},
         "+97 |", "early second first late "},
        {"a bound line that binds: the new binding waits for the next press",
         {"keyboard::Bind(a, \"keyboard::Bind(a, note)\")"}, "+97 | -97 +97 | -97 +97 |", "note note note "},
        {"a BindOnUp combination is kept but never runs",
         {"keyboard::BindOnUp(\"left_ctrl s\", \"note(never)\")"}, "+306 +115 | -115 | -306 |", ""},
        {"refused lines bind nothing",
         {"keyboard::Bind(nosuchkey, \"note(x)\")", "keyboard::Bind(\"left_ctrl nosuchkey\", \"note(x)\")",
          "keyboard::Bind(323, \"note(x)\")", "keyboard::Bind(-1, \"note(x)\")", "keyboard::Bind(a, 5)",
          "keyboard::Bind(a, \"note(x)\", 1000000000000)", "keyboard::Bind(1000000000000, \"note(x)\")"},
         "+97 -97 +306 +0 |", ""},
    };
    for (const Case& c : cases) {
        // Each row gets its own singletons, so bindings don't pile up from row to row. gtest calls
        // SetUp() before the first row and TearDown() after the last one too, so both must stand
        // being run twice in a row.
        SetUp();
        EXPECT_EQ(Run("starttask(keyboard)"), "keyboard started");
        // Refused lines answer "" as well, because the namespace route drops results. Only the
        // journal tells a binding that was made from one that was refused.
        for (const char* line : c.lines)
            EXPECT_EQ(Run(line), "") << c.what << ": " << line;
        Play(c.events);
        EXPECT_EQ(journal, c.expected) << c.what;
        TearDown();
    }
}

// The bindings a keyboard task made go when it stops: a script that stops the task and starts
// it again with its bindings (or a program started again in the same process) finds each key
// bound once, not once per run. What was bound on the device directly stays.
TEST_F(InputTasks, AStoppedKeyboardTaskTakesItsBindingsAlong)
{
    ASSERT_EQ(Run("starttask(keyboard)"), "keyboard started");
    Run("keyboard::Bind(escape, \"note(esc)\")");
    Run("keyboard::Bind(\"left_ctrl s\", \"note(save)\")");
    Run("keyboard::Bind(a, \"note(a)\")");
    // Key 98 is bound past the task, so the task has no part in it and must leave it alone when it
    // stops.
    CKeyboard::GetSingleton()->AddKeyListener(98, CSmartPtr<IKeyEvent>(new CKeyEventNote("b")), 10);
    // One pass handles the whole script in order: 306 is up again before 97 and 98 go down, so
    // those two are plain presses.
    Play("+27 -27 +306 +115 -115 -306 +97 -97 +98 -98 |");
    EXPECT_EQ(journal, "esc save a b ");

    Run("stoptask(keyboard)");
    // The pass comes before the journal is cleared, so anything it might still run is not counted
    // in the check below.
    CKernel::GetSingleton()->Step();
    journal.clear();
    Play("+27 -27 +306 +115 -115 -306 +97 -97 +98 -98 |");
    // The device is updated directly, so its queued keys are handled without relying on the
    // stopped task. The same keys as before now leave only "b ".
    CKeyboard::GetSingleton()->Update();
    EXPECT_EQ(journal, "b ") << "only the device's own binding is left";

    // The second run leaves out the binding of a. A silent +97 then shows that the first run's
    // binding did not come back, and a single "esc " that escape is not bound twice.
    ASSERT_EQ(Run("starttask(keyboard)"), "keyboard started");
    Run("keyboard::Bind(escape, \"note(esc)\")");
    Run("keyboard::Bind(\"left_ctrl s\", \"note(save)\")");
    journal.clear();
    Play("+27 -27 +306 +115 -115 -306 +97 -97 +98 -98 |");
    EXPECT_EQ(journal, "esc save b ");
}

TEST_F(InputTasks, BindingResultTexts)
{
    ASSERT_EQ(Run("starttask(keyboard)"), "keyboard started");
    // The lines go to the task's own console because that one hands back the result text, which a
    // line through `keyboard::` loses.
    CTaskKeyboard* task = dynamic_cast<CTaskKeyboard*>(CTaskFactory::GetSingleton()->FindStartedTask("keyboard"));
    ASSERT_NE(task, nullptr);
    struct Case
    {
        const char* line;
        const char* result;
    };
    // Command names ignore case (bindondown works), key names do not (Escape is refused). Key
    // codes run from 0 to 322, with -1 and 323 just outside. A priority has to fit an int:
    // -2147483648 is taken, while -2147483649 and 2147483648 are refused.
    const Case cases[] = {
        {"Bind(escape, \"note(x)\")", ""},
        {"bindondown(escape, \"note(x)\", 3)", ""},
        {"BindOnUp(\"left_ctrl s\", \"note(x)\")", ""},
        {"Bind(27, \"note(x)\")", ""},
        {"Bind(0, \"note(x)\")", ""},
        {"Bind(322, \"note(x)\")", ""},
        {"Bind", kBindError},
        {"BindOnDown", kBindError},
        {"BindOnUp", kBindError},
        {"Bind()", kBindError},
        {"Bind(escape)", kBindError},
        {"Bind(escape, 5)", kBindError},
        {"Bind(, \"note(x)\")", kBindError},
        {"Bind(\"\", \"note(x)\")", kBindError},
        {"Bind(\" \", \"note(x)\")", kBindError},
        {"Bind(nosuchkey, \"note(x)\")", kBindError},
        {"Bind(Escape, \"note(x)\")", kBindError},
        {"Bind(\"left_ctrl nosuchkey\", \"note(x)\")", kBindError},
        {"Bind(323, \"note(x)\")", kBindError},
        {"Bind(-1, \"note(x)\")", kBindError},
        {"Bind(2147483648, \"note(x)\")", kBindError},
        {"Bind(escape, \"note(x)\", 2147483648)", kBindError},
        {"Bind(escape, \"note(x)\", -2147483649)", kBindError},
        {"Bind(escape, \"note(x)\", -2147483648)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(task->GetConsole()->Execute(c.line, false), c.result) << c.line;

    // The namespace route drops every result.
    EXPECT_EQ(Run("keyboard::Bind"), "");
    // The same line answers kBindError in the table above.
    EXPECT_EQ(Run("keyboard::Bind(nosuchkey, \"note(x)\")"), "");
}

TEST_F(InputTasks, BindOnUpCombinationIsWarnedAbout)
{
    ASSERT_EQ(Run("starttask(keyboard)"), "keyboard started");
    // Starting the task may log lines of its own, so the count begins after it.
    log->lines.clear();
    Run("keyboard::BindOnUp(\"left_ctrl s\", \"note(x)\")");
    ASSERT_EQ(log->lines.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test that
    // leaves the rest of the wording free.
    EXPECT_EQ(log->lines[0].text.rfind("[WARNING] BindOnUp:", 0), 0u) << log->lines[0].text;
    log->lines.clear();
    Run("keyboard::Bind(\"left_ctrl s\", \"note(x)\")");
    // Neither a combination bound to the press nor a single key bound to the release is warned
    // about; it takes both a combination and BindOnUp.
    Run("keyboard::BindOnUp(s, \"note(x)\")");
    EXPECT_TRUE(log->lines.empty());
}

// Records what reaches the platform cursor.
struct CRecordingHardware : IMouseHardware
{
    // One word and a blank per call, so the text shows the order and number of calls, and stays
    // empty if a line never reached the hardware.
    std::string calls;
    void ShowCursor() override { calls += "show "; }
    void HideCursor() override { calls += "hide "; }
    void SetCursor(int type) override { calls += "set" + std::to_string(type) + " "; }
    void GrabInput(bool grab) override { calls += grab ? "grab " : "release "; }
};

TEST_F(InputTasks, CursorCommandsTable)
{
    ASSERT_EQ(Run("starttask(mouse)"), "mouse started");
    CTaskMouse* task = dynamic_cast<CTaskMouse*>(CTaskFactory::GetSingleton()->FindStartedTask("mouse"));
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(CKernel::GetSingleton()->IsPaused(task));  // Init answers false

    CRecordingHardware hardware;
    bridge->SetMouseHardware(&hardware);
    struct Case
    {
        const char* line;
        const char* result;
        const char* calls;
    };
    // A string that names no cursor becomes type 0 without an error, while a number or an empty
    // parameter is refused. CaptureInput cuts the fraction off and grabs on any nonzero result:
    // 0.7 becomes 0 and releases, -1 grabs. The range check follows the cut, so -2147483648.5
    // still fits an int and 2147483648 does not.
    const Case cases[] = {
        {"CursorHide", "", "hide "},
        {"CursorHide(7, \"x\")", "", "hide "},
        {"CursorShow()", "", "show "},
        {"CursorChangeTo(cursor_hand)", "", "set4 "},
        {"cursorchangeto(\"cursor_resize_diagonal2\")", "", "set9 "},
        {"CursorChangeTo(hand)", "", "set0 "},
        {"CursorChangeTo(Cursor_Hand)", "", "set0 "},
        {"CursorChangeTo", "[ERROR] Needs a parameter to define to what we change our cursor( like arrow, cross, text... )",
         ""},
        {"CursorChangeTo()", "[ERROR] Could not recognize your cursor type", ""},
        {"CursorChangeTo(4)", "[ERROR] Could not recognize your cursor type", ""},
        {"CaptureInput(1)", "", "grab "},
        {"CaptureInput(-1)", "", "grab "},
        {"CaptureInput(0.7)", "", "release "},
        {"CaptureInput(0)", "", "release "},
        {"CaptureInput(-2147483648.5)", "", "grab "},
        {"CaptureInput", "[ERROR] Input need to be of number", ""},
        {"CaptureInput()", "[ERROR] Input need to be of number", ""},
        {"CaptureInput(yes)", "[ERROR] Input need to be of number", ""},
        {"CaptureInput(\"1\")", "[ERROR] Input need to be of number", ""},
        {"CaptureInput(2147483648)", "[ERROR] Input need to be of number", ""},
        {"CaptureInput(-99999999999999999999)", "[ERROR] Input need to be of number", ""},
    };
    for (const Case& c : cases) {
        hardware.calls.clear();
        EXPECT_EQ(task->GetConsole()->Execute(c.line, false), c.result) << c.line;
        EXPECT_EQ(hardware.calls, c.calls) << c.line;
    }

    // Through the namespace every result is dropped; the paused task still takes the lines.
    log->lines.clear();
    hardware.calls.clear();
    for (const char* line : {"mouse::CursorHide", "mouse::CursorHide()", "mouse::CursorShow", "mouse::CursorChangeTo",
                             "mouse::CursorChangeTo(cursor_text)", "mouse::CaptureInput(yes)", "mouse::CaptureInput(1)"})
        EXPECT_EQ(Run(line), "") << line;
    // Seven lines make five calls: CursorChangeTo without a parameter and CaptureInput(yes) are
    // refused before the hardware. cursor_text is type 3.
    EXPECT_EQ(hardware.calls, "hide hide show set3 grab ");
    EXPECT_TRUE(log->lines.empty());

    // Without hardware the commands do nothing.
    bridge->SetMouseHardware(nullptr);
    EXPECT_EQ(Run("mouse::CursorChangeTo(cursor_arrow)"), "");

    // A stopped task has no console any more: the line finds no taker.
    bridge->SetMouseHardware(&hardware);
    hardware.calls.clear();
    Run("stoptask(mouse)");
    // The console is gone as soon as stoptask returns, with no kernel pass in between, while the
    // task object can still be asked.
    EXPECT_EQ(task->GetConsole(), nullptr);
    EXPECT_EQ(Run("mouse::CursorHide"), "No namespace named space\n");
    EXPECT_EQ(hardware.calls, "");
}

TEST_F(InputTasks, CursorNames)
{
    const char* const names[] = {"cursor_none", "cursor_arrow", "cursor_cross", "cursor_text",
                                 "cursor_hand", "cursor_busy", "cursor_resize_horizontal", "cursor_resize_vertical",
                                 "cursor_resize_diagonal1", "cursor_resize_diagonal2"};
    // The position in the array is the expected type number, so the order of the names matters.
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ(GetCursorTypeFromName(names[type]), type) << names[type];
    // Names must match exactly, in case and without a trailing blank. Unknown names give 0, the
    // same number as cursor_none, so a caller cannot tell the two apart.
    for (const char* other : {"", "arrow", "cursor_hand ", "CURSOR_HAND", "cursor_resize_diagonal3"})
        EXPECT_EQ(GetCursorTypeFromName(other), 0) << other;
}

}  // namespace
}  // namespace vosk
