// The window widget on a 1024 x 768 desktop: its decoration's layout, edge drags with their
// cursors, maximizing, closing and coming to the front. Pointer events go through the
// desktop (capture and routing) with a mouse that notes the cursors it is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_widgets_support.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/widgetfactory.h"
#include "vosk/ui/windowwidget.h"

using namespace uitest;
using vosk::ui::CButtonWidget;
using vosk::ui::CWindowWidget;
using vosk::ui::IEvent;
using Point = vosk::math::CVector2<int>;

namespace {

class CCursorMouse : public vosk::ui::IMouse
{
public:
    Point GetPosition() override { return Point(); }
    Point GetMovement() override { return Point(); }
    int GetButtons() override { return 0; }
    void HideCursor() override {}
    void ShowCursor() override {}
    void SetCursor(int type) override { cursors.push_back(type); }
    std::vector<int> cursors;
};

class WindowTest : public InputWidgetTest
{
protected:
    CWindowWidget* Window(const CRect<int>& rect = Rect(10, 10, 400, 200), const std::string& name = "window")
    {
        return new CWindowWidget(desktop, rect, false, name, "data/gui/background.png");
    }
    void Event(int type, int x, int y, int buttons)
    {
        desktop->HandleEvent(vosk::ui::CMouseEvent(type, x, y, buttons, &mouse));
    }
    // Press at the start, move to the end, release there.
    void Drag(int x0, int y0, int x1, int y1)
    {
        Event(IEvent::event_mouse_move, x0, y0, 0);
        Event(IEvent::event_mouse_button_down, x0, y0, 1);
        Event(IEvent::event_mouse_move, (x0 + x1) / 2, (y0 + y1) / 2, 1);
        Event(IEvent::event_mouse_move, x1, y1, 1);
        Event(IEvent::event_mouse_button_up, x1, y1, 1);
    }
    void ClickAt(int x, int y)
    {
        Event(IEvent::event_mouse_move, x, y, 0);
        Event(IEvent::event_mouse_button_down, x, y, 1);
        Event(IEvent::event_mouse_button_up, x, y, 1);
    }

    CCursorMouse mouse;
};

}  // namespace

TEST_F(WindowTest, TheDecorationIsLaidOutOverTheWindow)
{
    CWindowWidget* window = Window();
    EXPECT_EQ(window->GetTitleBar()->GetRect(), Rect(12, 12, 396, 20));
    EXPECT_EQ(window->GetMaximizeButton()->GetRect(), Rect(360, 12, 20, 20));
    EXPECT_EQ(window->GetCloseButton()->GetRect(), Rect(385, 12, 20, 20));
    EXPECT_EQ(window->GetClientArea()->GetRect(), Rect(12, 32, 396, 176));
    EXPECT_TRUE(window->GetTitleBar()->IsDraggable());
    EXPECT_FALSE(window->GetMaximizeButton()->IsDraggable());
    EXPECT_FALSE(window->GetMaximizeButton()->IsDoubleClickEnabled());
    EXPECT_FALSE(window->GetCloseButton()->IsDoubleClickEnabled());
    EXPECT_EQ(window->GetResizeMode(), 0);
    EXPECT_FALSE(window->GetSprite().IsNull());

    // The title bar drags the window; the decoration follows.
    Drag(100, 20, 150, 60);
    EXPECT_EQ(window->GetRect(), Rect(60, 50, 400, 200));
    EXPECT_EQ(window->GetCloseButton()->GetRect(), Rect(435, 52, 20, 20));
    EXPECT_EQ(window->GetClientArea()->GetRect(), Rect(62, 72, 396, 176));
    EXPECT_FALSE(window->IsMaximized());
}

TEST_F(WindowTest, EdgesAndCornersGiveTheirCursors)
{
    CWindowWidget* window = Window();
    const struct
    {
        Point p;
        int edges;
        int cursor;
    } cases[] = {
        {Point(11, 11), 5, 8},     // top-left corner
        {Point(409, 100), 2, 6},   // right edge
        {Point(10, 100), 1, 6},    // left edge
        {Point(200, 11), 4, 7},    // top edge
        {Point(200, 209), 8, 7},   // bottom edge
        {Point(408, 208), 10, 8},  // bottom-right corner
        {Point(11, 208), 9, 9},    // bottom-left corner
        {Point(409, 11), 6, 9},    // top-right corner
        {Point(409, 29), 6, 9},    // right edge inside the corner band
        {Point(409, 30), 2, 6},    // right edge below it
        {Point(200, 100), 0, 0},   // inside
        {Point(9, 100), 0, 0},     // outside
        {Point(410, 100), 0, 0},   // outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + ", " + std::to_string(c.p.y));
        EXPECT_EQ(window->GetResizeEdges(c.p), c.edges);
        EXPECT_EQ(window->GetResizeCursor(c.p), c.cursor);
    }

    // Over the frame the cursor is set through the event's mouse; leaving puts the arrow back.
    Event(IEvent::event_mouse_move, 11, 11, 0);
    Event(IEvent::event_mouse_move, 409, 100, 0);
    Event(IEvent::event_mouse_move, 100, 100, 0);  // the client area
    Event(IEvent::event_mouse_move, 150, 100, 0);
    EXPECT_EQ(mouse.cursors, (std::vector<int>{8, 6, 1}));
}

TEST_F(WindowTest, EdgeDragsResizeWithinTheLimits)
{
    // The right and bottom edges end where the pointer is: 409 dragged to 300 gives 290.
    const struct
    {
        const char* name;
        Point from, to;
        CRect<int> result;
    } cases[] = {
        {"right edge in", Point(409, 100), Point(300, 100), Rect(10, 10, 290, 200)},
        {"right edge past the minimum", Point(409, 100), Point(50, 100), Rect(10, 10, 100, 200)},
        {"right edge out", Point(409, 100), Point(600, 130), Rect(10, 10, 590, 200)},
        {"left edge in", Point(10, 100), Point(110, 100), Rect(110, 10, 300, 200)},
        {"left edge past the minimum", Point(10, 100), Point(400, 100), Rect(310, 10, 100, 200)},
        {"bottom edge in", Point(200, 209), Point(200, 100), Rect(10, 10, 400, 90)},
        {"bottom edge past the minimum", Point(200, 209), Point(200, 0), Rect(10, 10, 400, 50)},
        {"top edge past the minimum", Point(200, 10), Point(200, 300), Rect(10, 160, 400, 50)},
        {"top-left corner", Point(11, 11), Point(61, 41), Rect(60, 40, 350, 170)},
        {"bottom-right corner", Point(408, 208), Point(308, 158), Rect(10, 10, 298, 148)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWindowWidget* window = Window();
        Event(IEvent::event_mouse_move, c.from.x, c.from.y, 0);
        Event(IEvent::event_mouse_button_down, c.from.x, c.from.y, 1);
        EXPECT_TRUE(window->IsResizing());
        EXPECT_TRUE(vosk::ui::IsMouseCaptured(window));
        Event(IEvent::event_mouse_move, (c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2, 1);
        Event(IEvent::event_mouse_move, c.to.x, c.to.y, 1);
        Event(IEvent::event_mouse_button_up, c.to.x, c.to.y, 1);
        EXPECT_EQ(window->GetRect(), c.result);
        EXPECT_FALSE(window->IsResizing());
        EXPECT_FALSE(vosk::ui::IsMouseCaptured(window));
        // The decoration follows the new rectangle.
        const CRect<int> r = window->GetRect();
        EXPECT_EQ(window->GetCloseButton()->GetRect(), Rect(r.x + r.w - 25, r.y + 2, 20, 20));
        EXPECT_EQ(window->GetClientArea()->GetRect(), Rect(r.x + 2, r.y + 22, r.w - 4, r.h - 24));
        delete window;
    }
}

TEST_F(WindowTest, MaximizingFillsTheDesktopAndGivesTheRectangleBack)
{
    CWindowWidget* window = Window();
    window->GetMaximizeButton()->clicked.Emit();
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->GetRect(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(window->GetTitleBar()->GetRect(), Rect(2, 2, 1020, 20));
    EXPECT_EQ(window->GetResizeMode(), 1);
    EXPECT_FALSE(window->IsResizable());

    // Not resizable while maximized: a press on the edge starts nothing.
    Event(IEvent::event_mouse_button_down, 1023, 400, 1);
    EXPECT_FALSE(window->IsResizing());
    Event(IEvent::event_mouse_button_up, 1023, 400, 1);

    // The maximize button, clicked, gives the rectangle back.
    ClickAt(1024 - 50 + 10, 10);
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetRect(), Rect(10, 10, 400, 200));
    EXPECT_EQ(window->GetResizeMode(), 0);
    EXPECT_TRUE(window->IsResizable());

    // A double click on the title bar toggles it too.
    ClickAt(100, 20);
    ClickAt(100, 20);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->GetRect(), Rect(0, 0, 1024, 768));
    clock.Advance(400);
    ClickAt(100, 10);
    ClickAt(100, 10);
    EXPECT_EQ(window->GetRect(), Rect(10, 10, 400, 200));
}

TEST_F(WindowTest, TheCloseButtonOnlySetsTheFlag)
{
    CWindowWidget* window = Window();
    ClickAt(395, 20);
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(window->GetRect(), Rect(10, 10, 400, 200));
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(desktop->GetChildren().front(), window);
    EXPECT_EQ(Calls(), (Texts{"mouse_over", "mouse_button_down", "mouse_button_up", "sound 3"}));
}

// A press anywhere in a window brings it in front of its siblings, and a text field in it
// keeps its text in front of the window's own picture.
TEST_F(WindowTest, APressBringsTheWindowToTheFront)
{
    CWindowWidget* back = Window(Rect(10, 10, 400, 200), "back");
    auto* field = new vosk::ui::CTextInputWidget(back->GetClientArea(), Rect(10, 190, 400, 20), false, "input",
                                                "data/gui/text_input.xml", "data/gui/text_cursor.png", true);
    CWindowWidget* front = Window(Rect(200, 100, 400, 200), "front");
    const auto textInFront = [&] { return field->GetSprite()->GetZ() < back->GetSprite()->GetZ(); };
    ASSERT_EQ(desktop->GetChildren().front(), front);
    EXPECT_TRUE(textInFront());

    ClickAt(50, 100);  // the back window's client area
    EXPECT_EQ(desktop->GetChildren().front(), back);
    EXPECT_LT(back->GetSprite()->GetZ(), front->GetSprite()->GetZ());
    EXPECT_TRUE(textInFront());

    front->BringToFront();
    EXPECT_LT(front->GetSprite()->GetZ(), back->GetSprite()->GetZ());
    EXPECT_TRUE(textInFront());
    EXPECT_EQ(field->GetSprite()->GetZ(), field->GetDepth());

    ClickAt(11, 100);  // the back window's frame
    EXPECT_EQ(desktop->GetChildren().front(), back);
    EXPECT_TRUE(textInFront());
}

TEST_F(WindowTest, TheFactoryMakesAWindow)
{
    vosk::ui::CWidget* made = vosk::ui::CWidgetFactory::GetSingleton()->Create("CWindowWidget");
    auto* window = dynamic_cast<CWindowWidget*>(made);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->GetClientArea(), nullptr);
    EXPECT_EQ(window->GetChildren().size(), 4u);
    EXPECT_EQ(window->GetResizeMode(), 0);
    delete made;
}
