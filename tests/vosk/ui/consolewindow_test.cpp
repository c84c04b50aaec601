// The developer console window: opening and closing, entering lines and the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_support.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/consolewidget.h"
#include "vosk/ui/consolewindow.h"
#include "vosk/ui/lotsatextsprite.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/windowwidget.h"

namespace {

using consoletest::ConsoleTest;
using consoletest::WithoutBlanks;
using vosk::CConsoleWindow;
using vosk::CRect;
using vosk::ui::CTextInputWidget;

typedef std::vector<std::string> Texts;

class ConsoleWindowTest : public ConsoleTest
{
public:
    // Steps of the history tables: "type <text>" sets the line, "return", "up" and "down"
    // press those keys in it.
    void Run(CConsoleWindow& console, const std::string& step)
    {
        CTextInputWidget* input = console.GetInput();
        ASSERT_NE(input, nullptr);
        if (step.rfind("type ", 0) == 0) {
            input->SetText(step.substr(5));
            return;
        }
        const int key = step == "return" ? CTextInputWidget::kKeyReturn
                        : step == "up"   ? CTextInputWidget::kKeyUp
                                         : CTextInputWidget::kKeyDown;
        input->OnKeyboardEvent(vosk::ui::CKeyboardEvent(vosk::ui::IEvent::event_key_down, key, 0));
    }

    // The log view's text after its job ran.
    Texts ShownLines(CConsoleWindow& console)
    {
        auto* view = dynamic_cast<vosk::ui::CConsoleWidget*>(console.GetWindow()->FindChildByName("Dev-tool: console"));
        if (!view || !view->GetTextSprite())
            return {};
        vosk::CLotsATextSprite* sprite = view->GetTextSprite();
        auto* image = dynamic_cast<consoletest::CFakeSurface*>(sprite->GetCurrentImage());
        if (auto* glyphs = dynamic_cast<consoletest::CFakeSurface*>(view->GetFont()->GetImage()))
            glyphs->blits.clear();
        sprite->Update();
        return consoletest::SystemFontText(view->GetFont(), image);
    }
};

TEST_F(ConsoleWindowTest, ToggleBuildsTheDevToolWindowAndTakesItAway)
{
    CConsoleWindow console;
    EXPECT_FALSE(console.IsOpen());
    EXPECT_EQ(console.GetWindow(), nullptr);
    console.Toggle();
    vosk::ui::CWindowWidget* window = console.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "Dev-tool");
    EXPECT_EQ(window->GetParent(), desktop);
    EXPECT_EQ(window->GetRect(), CRect<int>(10, 10, 400, 200));
    // The client area is the window less 2 at the sides, 22 at the top and 2 at the bottom.
    vosk::ui::CWidget* view = window->FindChildByName("Dev-tool: console");
    ASSERT_NE(dynamic_cast<vosk::ui::CConsoleWidget*>(view), nullptr);
    EXPECT_EQ(view->GetParent(), window->GetClientArea());
    EXPECT_EQ(view->GetRect(), CRect<int>(12, 32, 396, 156));
    CTextInputWidget* input = console.GetInput();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetName(), "Dev-tool: input");
    EXPECT_EQ(input->GetParent(), window->GetClientArea());
    EXPECT_EQ(input->GetRect(), CRect<int>(12, 188, 396, 20));
    EXPECT_EQ(input->GetCursorSpriteFile(), "data/gui/text_cursor.png");

    console.Toggle();
    EXPECT_FALSE(console.IsOpen());
    EXPECT_EQ(console.GetInput(), nullptr);
    EXPECT_TRUE(desktop->GetChildren().empty());
    console.Toggle();
    EXPECT_TRUE(console.IsOpen());
    EXPECT_EQ(desktop->GetChildren().size(), 1u);
}

TEST_F(ConsoleWindowTest, HistoryFollowsUpAndDown)
{
    const struct
    {
        const char* name;
        Texts steps;
        std::string line;  // in the input afterwards
        Texts history;
        int position;
    } cases[] = {
        {"up with nothing at all", {"up"}, "", {}, 0},
        {"down with nothing at all", {"down"}, "", {}, 0},
        {"down while not browsing", {"type a", "return", "type qq", "down"}, "qq", {"a"}, 0},
        {"an empty line is entered too", {"return"}, "", {""}, 0},
        {"the first up on an empty line shows the second-newest",
         {"type a", "return", "type b", "return", "type c", "return", "up"},
         "b",
         {"a", "b", "c"},
         1},
        {"up stops at the oldest, down comes back to the newest",
         {"type a", "return", "type b", "return", "type c", "return", "up", "up", "up", "down", "down", "down"},
         "c",
         {"a", "b", "c"},
         0},
        {"a typed line is kept first and comes back with down",
         {"type a", "return", "type b", "return", "type zz", "up", "up", "down", "down"},
         "zz",
         {"a", "b", "zz"},
         0},
        {"a typed line on an empty history",
         {"type zz", "up"},
         "zz",
         {"zz"},
         0},
        {"return ends browsing", {"type a", "return", "type b", "return", "up", "return"}, "", {"a", "b", "a"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConsoleWindow console;
        console.Toggle();
        for (const std::string& step : c.steps)
            Run(console, step);
        EXPECT_EQ(console.GetInput()->GetText(), c.line);
        EXPECT_EQ(console.GetHistory(), c.history);
        EXPECT_EQ(console.GetHistoryPosition(), c.position);
    }
}

TEST_F(ConsoleWindowTest, TheHistoryOutlivesClosingTheWindow)
{
    CConsoleWindow console;
    console.Toggle();
    for (const char* step : {"type first", "return", "type second", "return"})
        Run(console, step);
    console.Toggle();
    console.Toggle();
    EXPECT_EQ(console.GetHistory(), (Texts{"first", "second"}));
    EXPECT_EQ(console.GetInput()->GetText(), "");
    Run(console, "up");
    EXPECT_EQ(console.GetInput()->GetText(), "first");
    EXPECT_EQ(console.GetInput()->GetCursorIndex(), 5);  // at the end, to type on
}

// Return runs the line in the global console with echo: the line and a non-empty result
// reach the log, and the view shows them; a failing line's error text too.
TEST_F(ConsoleWindowTest, ReturnRunsTheLineAndTheViewShowsWhatItLogged)
{
    logtest::CRecordedLog log;
    CConsoleWindow console;
    console.Toggle();
    Run(console, "type nowhere::Thing()");
    Run(console, "return");
    EXPECT_EQ(console.GetInput()->GetText(), "");
    Run(console, "type stoptask(nothing_here)");
    Run(console, "return");
    // In this order among the lines logged (the console writes more of its own).
    const Texts expected = {"nowhere::Thing()\n", "No namespace named space\n", "stoptask(nothing_here)\n",
                            "Trying to stop a task nothing_here that doesn't exist.\n"};
    std::size_t next = 0;
    for (const auto& line : log.listener.lines)
        if (next < expected.size() && line.first.size() >= expected[next].size() &&
            line.first.compare(line.first.size() - expected[next].size(), std::string::npos, expected[next]) == 0)
            ++next;
    EXPECT_EQ(next, expected.size());

    // The newest lines at the bottom of the view, cut at its right edge (8 pixels a glyph).
    std::string error;
    for (const auto& line : log.listener.lines)
        if (line.first.find("nothing_here that doesn't exist.") != std::string::npos)
            error = line.first;
    const Texts shown = ShownLines(console);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[shown.size() - 2], WithoutBlanks("stoptask(nothing_here)"));
    EXPECT_EQ(shown.back(), WithoutBlanks(error.substr(0, 396 / 8)));
}

TEST_F(ConsoleWindowTest, LinesLoggedBeforeTheFirstOpeningAppear)
{
    vosk::CLog::GetSingleton()->Write("zorbly quenf before the window\n");
    CConsoleWindow console;
    console.Toggle();
    auto* view = dynamic_cast<vosk::ui::CConsoleWidget*>(console.GetWindow()->FindChildByName("Dev-tool: console"));
    ASSERT_NE(view, nullptr);
    int top = -1;
    for (std::size_t i = 0; i < listener->GetLineCount(); ++i)
        if (listener->GetLine(i).text == "zorbly quenf before the window\n")
            top = listener->GetLine(i).top;
    ASSERT_GE(top, 0);
    EXPECT_EQ(top % 15, 0);  // lines of the built-in font
    // Scrolled so that the line stands at the top of the view, as far as the text goes.
    vosk::CLotsATextSprite* sprite = view->GetTextSprite();
    const int over = listener->GetTotalHeight() - sprite->GetRect().h;
    if (over > 0)
        sprite->SetScrollPosition((float(top) - 0.5f) / float(over));
    const Texts shown = ShownLines(console);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(std::find(shown.begin(), shown.end(), WithoutBlanks("zorbly quenf before the window")), shown.end());
}

// The UI task's stop takes the desktop with every widget: the console counts as closed and
// opens anew.
TEST_F(ConsoleWindowTest, AWindowTakenWithTheDesktopCountsAsClosed)
{
    CConsoleWindow console;
    console.Toggle();
    Run(console, "type kept");
    Run(console, "return");
    vosk::ui::CDesktopWidget::Delete();
    EXPECT_FALSE(console.IsOpen());
    EXPECT_EQ(console.GetWindow(), nullptr);
    console.Toggle();
    ASSERT_TRUE(console.IsOpen());
    EXPECT_EQ(console.GetWindow()->GetParent(), vosk::ui::CDesktopWidget::GetExisting());
    EXPECT_EQ(console.GetHistory(), Texts{"kept"});
}

}  // namespace
