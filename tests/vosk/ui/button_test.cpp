#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input_widgets_support.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/widgetfactory.h"

using namespace uitest;
using vosk::CSlot;
using vosk::ui::CButtonWidget;
using vosk::ui::CModifiedButtonWidget;
using vosk::ui::CWidgetWatch;

namespace {

typedef InputWidgetTest ButtonTest;

// The button under test stands at (100, 100, 80, 30); a second widget beside it takes the
// pointer when it leaves.
CButtonWidget* MakeButton(CWidget* parent, CSlots& slots)
{
    CButtonWidget* button = new CButtonWidget(parent, Rect(100, 100, 80, 30), false, "ok", "button.xml");
    button->clicked.Connect(new CSlot(&slots, &CSlots::Clicked));
    button->dragged.Connect(new CSlot(&slots, &CSlots::Dragged));
    button->dragEnded.Connect(new CSlot(&slots, &CSlots::DragEnded));
    button->doubleClicked.Connect(new CSlot(&slots, &CSlots::DoubleClicked));
    return button;
}

int Count(const Texts& calls, const std::string& text)
{
    int n = 0;
    for (const std::string& call : calls)
        n += call == text;
    return n;
}

}  // namespace

TEST_F(ButtonTest, AClickPlaysTheLookThenTheSoundThenEmitsClicked)
{
    CButtonWidget* button = MakeButton(desktop, slots);
    EXPECT_EQ(button->GetResizeMode(), 2);
    Move(110, 110);
    Down(110, 110);
    EXPECT_EQ(Calls(), (Texts{"mouse_over", "mouse_button_down"}));
    EXPECT_TRUE(button->IsPressed());
    Calls().clear();
    Up(110, 110);
    EXPECT_EQ(Calls(), (Texts{"mouse_button_up", "sound 3", "clicked"}));
    EXPECT_FALSE(button->IsPressed());

    // A silent button still clicks; the hook gets its number.
    button->soundNumber = 0;
    Calls().clear();
    Down(110, 110);
    Up(110, 110);
    EXPECT_EQ(Count(Calls(), "clicked"), 1);
    EXPECT_EQ(Count(Calls(), "sound 0"), 1);

    // Without a hook nothing is played and the click still comes.
    vosk::ui::SetUiSoundHook(nullptr);
    button->soundNumber = 3;
    Calls().clear();
    Down(110, 110);
    Up(110, 110);
    EXPECT_EQ(Calls(), (Texts{"mouse_button_down", "mouse_button_up", "clicked"}));
}

// Which press-and-release pairs click, with the default click mask 1.
TEST_F(ButtonTest, OnlyAPressOfAClickButtonReleasedOverTheButtonClicks)
{
    struct SCase
    {
        const char* what;
        std::function<void(ButtonTest&)> steps;
        int clicks;
    };
    const std::vector<SCase> cases = {
        {"left press and release", [](ButtonTest& t) { t.Move(110, 110), t.Down(110, 110), t.Up(110, 110); }, 1},
        {"buttons value 3 has bit 0", [](ButtonTest& t) { t.Move(110, 110), t.Down(110, 110, 3), t.Up(110, 110, 3); }, 1},
        {"buttons value 2 lacks it", [](ButtonTest& t) { t.Move(110, 110), t.Down(110, 110, 2), t.Up(110, 110, 2); }, 0},
        {"released with another button", [](ButtonTest& t) { t.Move(110, 110), t.Down(110, 110), t.Up(110, 110, 4); }, 0},
        {"pressed beside, released over", [](ButtonTest& t) { t.Move(50, 50), t.Down(50, 50), t.Move(110, 110), t.Up(110, 110); }, 0},
        {"left between press and release", [](ButtonTest& t) {
             t.Move(110, 110), t.Down(110, 110), t.Move(300, 300, 1), t.Move(110, 110, 1), t.Up(110, 110);
         }, 0},
        {"released beside", [](ButtonTest& t) { t.Move(110, 110), t.Down(110, 110), t.Move(300, 300, 1), t.Up(300, 300); }, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CButtonWidget* button = MakeButton(desktop, slots);
        Calls().clear();
        c.steps(*this);
        EXPECT_EQ(Count(Calls(), "clicked"), c.clicks);
        EXPECT_EQ(Count(Calls(), "sound 3"), c.clicks);
        EXPECT_FALSE(button->IsPressed());
        delete button;
        clock.Advance(1000);  // no double click across cases
        Move(500, 500);
    }
}

TEST_F(ButtonTest, TwoPressesWithinThreeHundredMillisecondsAreADoubleClick)
{
    CButtonWidget* button = MakeButton(desktop, slots);
    Move(110, 110);
    auto press = [&](unsigned after) {
        clock.Advance(after);
        Calls().clear();
        Down(110, 110);
        Up(110, 110);
        return Count(Calls(), "doubleClicked");
    };
    EXPECT_EQ(press(0), 0);
    EXPECT_EQ(press(200), 1);  // on the second press
    EXPECT_EQ(press(100), 0);  // a new pair starts
    EXPECT_EQ(press(400), 0);  // too late: the pair is over, nothing starts
    EXPECT_EQ(press(1000), 0);  // the first of a new pair
    EXPECT_EQ(press(299), 1);

    // Leaving the button forgets a first press.
    EXPECT_EQ(press(1000), 0);
    Move(300, 300);
    Move(110, 110);
    EXPECT_EQ(press(50), 0);
    EXPECT_EQ(press(50), 1);

    // Switched off, or pressed with a button outside the mask, nothing counts.
    button->SetDoubleClickEnabled(false);
    EXPECT_EQ(press(1000), 0);
    EXPECT_EQ(press(50), 0);
    button->SetDoubleClickEnabled(true);
    button->SetDoubleClickButtons(4);
    EXPECT_EQ(press(1000), 0);
    EXPECT_EQ(press(50), 0);
}

TEST_F(ButtonTest, ADraggedButtonFollowsThePointerThroughTheCapture)
{
    CButtonWidget* button = MakeButton(desktop, slots);
    button->SetDraggable(true);
    Move(110, 105);
    Down(110, 105);
    EXPECT_TRUE(button->IsDragging());
    EXPECT_TRUE(vosk::ui::IsMouseCaptured(button));
    Calls().clear();

    // Far outside the button: the movement that keeps the grabbed point (10, 5) under the
    // pointer; the slot moves the button, as a dragged window does.
    slots.then = [&] {
        const std::string last = Calls().back();
        int dx = 0, dy = 0;
        if (std::sscanf(last.c_str(), "dragged %d %d", &dx, &dy) == 2)
            button->MoveByXY(dx, dy);
    };
    Move(400, 300, 1);
    EXPECT_EQ(Calls().front(), "dragged 290 195");
    EXPECT_EQ(button->GetRect(), Rect(390, 295, 80, 30));
    slots.then = nullptr;

    // Released over the desktop: the drag ends once, and no click (leaving cleared it).
    Calls().clear();
    Move(700, 700, 1);
    Up(700, 700);
    EXPECT_EQ(Count(Calls(), "dragEnded"), 1);
    EXPECT_EQ(Count(Calls(), "clicked"), 0);
    EXPECT_FALSE(button->IsDragging());
    EXPECT_FALSE(vosk::ui::IsMouseCaptured(button));
}

// Kept as they are: the release over a dragged button comes from the capture and again from
// the routing; a drag button's release ends a drag that never began.
TEST_F(ButtonTest, DragEndedComesTwiceOverTheButtonAndWithoutADrag)
{
    CButtonWidget* button = MakeButton(desktop, slots);
    button->SetDraggable(true);
    Move(110, 110);
    Down(110, 110);
    Calls().clear();
    Up(110, 110);
    EXPECT_EQ(Calls(), (Texts{"mouse_button_up", "sound 3", "clicked", "dragEnded", "dragEnded"}));

    // Drags with the right button only: a right release without any press still ends one.
    button->SetDragButtons(4);
    clock.Advance(1000);
    Calls().clear();
    Up(110, 110, 4);
    EXPECT_EQ(Calls(), (Texts{"dragEnded"}));
    EXPECT_FALSE(button->IsDragging());

    // A button that is not draggable never does.
    button->SetDraggable(false);
    Calls().clear();
    Down(110, 110, 4);
    Up(110, 110, 4);
    EXPECT_EQ(Calls(), Texts{});
}

// A slot that deletes the button (a pop-up closing itself) ends the button's handling of
// the event; under the address sanitizer any later touch of the button would fail.
TEST_F(ButtonTest, ASlotMayDeleteTheButtonFromAnySignal)
{
    struct SCase
    {
        const char* signal;
        bool draggable;
        std::function<void(ButtonTest&)> steps;
    };
    const std::vector<SCase> cases = {
        {"clicked", false, [](ButtonTest& t) { t.Down(110, 110), t.Up(110, 110); }},
        {"clicked", true, [](ButtonTest& t) { t.Down(110, 110), t.Up(110, 110); }},
        {"dragEnded", true, [](ButtonTest& t) { t.Down(110, 110), t.Up(110, 110); }},
        {"dragged", true, [](ButtonTest& t) { t.Down(110, 110), t.Move(300, 300, 1), t.Up(300, 300); }},
        {"doubleClicked", false, [](ButtonTest& t) { t.Down(110, 110), t.Up(110, 110), t.Down(110, 110), t.Up(110, 110); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + (c.draggable ? ", draggable" : ""));
        CButtonWidget* button = MakeButton(desktop, slots);
        button->SetDraggable(c.draggable);
        CWidgetWatch watch(button);
        Move(110, 110);
        slots.then = [&] {
            if (Calls().back().rfind(c.signal, 0) == 0 && watch.IsAlive())
                delete button;
        };
        c.steps(*this);
        slots.then = nullptr;
        EXPECT_FALSE(watch.IsAlive());
        EXPECT_TRUE(desktop->GetChildren().empty());
        // The pointer goes on over the desktop.
        Move(120, 120);
        Down(120, 120);
        Up(120, 120);
        clock.Advance(1000);
    }
}

TEST_F(ButtonTest, AModifiedButtonSendsItsValueWithEverySignalAndPlaysNoSound)
{
    const int selection = 7;
    CModifiedButtonWidget* button =
        new CModifiedButtonWidget(desktop, Rect(100, 100, 80, 30), false, "island", "island.xml", &selection);
    EXPECT_EQ(button->GetSelectionValue(), 7);
    button->clicked.Connect(new CSlot(&slots, &CSlots::ClickedWith));
    button->doubleClicked.Connect(new CSlot(&slots, &CSlots::DoubleClickedWith));
    button->dragged.Connect(new CSlot(&slots, &CSlots::DraggedWith));
    button->dragEnded.Connect(new CSlot(&slots, &CSlots::DragEnded));
    button->mouseOver.Connect(new CSlot(&slots, &CSlots::Over));
    button->mouseOut.Connect(new CSlot(&slots, &CSlots::Out));
    button->buttonDown.Connect(new CSlot(&slots, &CSlots::Down));
    button->buttonUp.Connect(new CSlot(&slots, &CSlots::Up));

    Move(110, 110);
    Down(110, 110);
    Up(110, 110);
    Down(110, 110);
    EXPECT_EQ(Calls(), (Texts{"mouse_over", "mouseOver 7", "mouse_button_down", "buttonDown 7", "mouse_button_up",
                              "clicked 7", "buttonUp 7", "mouse_button_down", "buttonDown 7", "doubleClicked 7"}));

    // Dragged carries the value after the movement; leaving plays the look of the state.
    button->SetDraggable(true);
    Up(110, 110);
    clock.Advance(1000);
    Down(110, 110);
    Calls().clear();
    button->SetSelected(true);
    Move(300, 300, 1);
    Up(300, 300);
    EXPECT_EQ(Calls(), (Texts{"select_mouse_out", "dragged 190 190 7", "select_mouse_out", "mouseOut 7", "dragEnded"}));
    Calls().clear();
    Move(110, 110);
    button->SetSelected(true);  // unchanged: nothing
    button->SetSelected(false);
    EXPECT_EQ(Calls(), (Texts{"select_mouse_over", "mouseOver 7", "mouse_out"}));
    EXPECT_FALSE(button->IsSelected());

    // Null selection: 0.
    CModifiedButtonWidget plain(nullptr, Rect(0, 0, 1, 1), false, "", "", nullptr);
    EXPECT_EQ(plain.GetSelectionValue(), 0);
}

TEST_F(ButtonTest, AModifiedButtonDeletedByItsClickSendsNothingMore)
{
    const int selection = 2;
    auto* button = new CModifiedButtonWidget(desktop, Rect(100, 100, 80, 30), false, "", "b.xml", &selection);
    button->clicked.Connect(new CSlot(&slots, &CSlots::ClickedWith));
    button->buttonUp.Connect(new CSlot(&slots, &CSlots::Up));
    button->buttonDown.Connect(new CSlot(&slots, &CSlots::Down));
    CWidgetWatch watch(button);
    slots.then = [&] {
        if (Calls().back() == "clicked 2")
            delete button;
    };
    Move(110, 110);
    Down(110, 110);
    Up(110, 110);
    EXPECT_FALSE(watch.IsAlive());
    EXPECT_EQ(Calls().back(), "clicked 2");

    // The same for buttonDown.
    button = new CModifiedButtonWidget(desktop, Rect(100, 100, 80, 30), false, "", "b.xml", &selection);
    button->SetDraggable(true);
    button->buttonDown.Connect(new CSlot(&slots, &CSlots::Down));
    CWidgetWatch second(button);
    slots.then = [&] { delete button; };
    Move(111, 111);
    Down(111, 111);
    slots.then = nullptr;
    EXPECT_FALSE(second.IsAlive());
    Move(300, 300);
    Up(300, 300);
}

TEST_F(ButtonTest, TheFactoryMakesButtonsCheckboxesAndSliders)
{
    vosk::ui::CWidgetFactory* factory = vosk::ui::CWidgetFactory::GetSingleton();
    for (const char* name : {"CButtonWidget", "CModifiedButtonWidget", "CCheckboxWidget", "CSliderWidget"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CWidget> made(factory->Create(name));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetResizeMode(), 2);
    }
    std::unique_ptr<CWidget> modified(factory->Create("CModifiedButtonWidget"));
    EXPECT_NE(dynamic_cast<CModifiedButtonWidget*>(modified.get()), nullptr);
}
