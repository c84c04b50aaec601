/*
 * Drives a checkbox and a slider with simulated mouse moves, presses and releases, then compares
 * their state and an ordered record of what happened. Cues from the widget (such as "check_true"
 * or "knob 0.5") and notes from the connected slots (such as "clicked") go into the one list
 * behind Calls(), so a comparison proves order as well as content. The list only grows until it is
 * cleared, so tests clear it before the steps they want to see alone. The pointer's position also
 * carries over from step to step, and loops over cases park it away from the widget.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input_widgets_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/sliderwidget.h"

using namespace uitest;
using vosk::CSlot;
using vosk::ui::CCheckboxWidget;
using vosk::ui::CSliderWidget;
using vosk::ui::CWidgetWatch;

namespace {

// Two names for one fixture type give gtest two suites without a second class.
typedef InputWidgetTest CheckboxTest;
typedef InputWidgetTest SliderTest;

// The slots are connected after construction, so nothing the constructor sends could reach them;
// the look it plays is still recorded.
CCheckboxWidget* MakeCheckbox(CWidget* parent, CSlots& owner, bool checked = false)
{
    auto* box = new CCheckboxWidget(parent, Rect(100, 100, 26, 26), false, "remember", "box.xml", checked);
    box->checkedChanged.Connect(new CSlot(&owner, &CSlots::Checked));
    box->clicked.Connect(new CSlot(&owner, &CSlots::Clicked));
    return box;
}

// The widget itself is always at x 100 to 300; only the travel area varies. An all-zero area makes
// the slider use its own rectangle.
CSliderWidget* MakeSlider(CWidget* parent, CSlots& owner, const CRect<int>& area)
{
    auto* slider = new CSliderWidget(parent, Rect(100, 0, 200, 20), false, "volume", "slider.xml", area);
    slider->valueChanged.Connect(new CSlot(&owner, &CSlots::Value));
    slider->clicked.Connect(new CSlot(&owner, &CSlots::Clicked));
    return slider;
}

}  // namespace

// Checkbox

TEST_F(CheckboxTest, AClickTogglesBeforeTheOwnersSlotsRun)
{
    CCheckboxWidget* box = MakeCheckbox(desktop, slots);
    EXPECT_EQ(Calls(), Texts{"check_false"});  // the look of the starting state
    EXPECT_EQ(box->GetResizeMode(), 2);
    Move(110, 110);
    Down(110, 110);
    // Drops what hovering and pressing recorded, so the next comparison holds the release alone.
    Calls().clear();
    Up(110, 110);
    // The new look comes before checkedChanged and clicked comes last, so an owner's slot already
    // finds the new state.
    EXPECT_EQ(Calls(), (Texts{"mouse_button_up", "check_true", "checkedChanged true", "clicked"}));
    EXPECT_TRUE(box->IsChecked());
    EXPECT_FALSE(box->IsPressed());

    Calls().clear();
    Down(110, 110);
    Up(110, 110);
    EXPECT_EQ(Calls(), (Texts{"mouse_button_down", "mouse_button_up", "check_false", "checkedChanged false", "clicked"}));

    // Setting the state it has does nothing; a change plays and tells.
    Calls().clear();
    box->SetChecked(false);
    EXPECT_EQ(Calls(), Texts{});
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(Calls(), (Texts{"check_true", "checkedChanged true"}));

    // Made checked: the checked look, no signal.
    Calls().clear();
    std::unique_ptr<CCheckboxWidget> checked(new CCheckboxWidget(desktop, Rect(0, 0, 9, 9), false, "", "b.xml", true));
    EXPECT_TRUE(checked->IsChecked());
    EXPECT_EQ(Calls(), Texts{"check_true"});
}

TEST_F(CheckboxTest, OnlyAPressOfAClickButtonReleasedOverTheBoxToggles)
{
    struct SCase
    {
        const char* what;
        // Passed to SetMouseButtons. The left button is 1 and the right is 4, the same numbers
        // that Down and Up take as their third argument.
        int mask;
        std::function<void(CheckboxTest&)> steps;
        bool toggles;
    };
    const std::vector<SCase> cases = {
        {"left click", 1, [](CheckboxTest& t) { t.Move(110, 110), t.Down(110, 110), t.Up(110, 110); }, true},
        {"left, leave, release outside", 1,
         [](CheckboxTest& t) { t.Move(110, 110), t.Down(110, 110), t.Move(400, 400, 1), t.Up(400, 400); }, false},
        {"left, leave, come back, release", 1,
         [](CheckboxTest& t) {
             // Leaving the box clears the press and coming back does not restore it, so this
             // release counts for nothing even though it is over the box.
             t.Move(110, 110), t.Down(110, 110), t.Move(400, 400, 1), t.Move(110, 110, 1), t.Up(110, 110);
         },
         false},
        {"pressed outside, released over", 1,
         [](CheckboxTest& t) { t.Move(400, 400), t.Down(400, 400), t.Move(110, 110, 1), t.Up(110, 110); }, false},
        {"right click, mask 1", 1, [](CheckboxTest& t) { t.Move(110, 110), t.Down(110, 110, 4), t.Up(110, 110, 4); }, false},
        {"right click, mask 4", 4, [](CheckboxTest& t) { t.Move(110, 110), t.Down(110, 110, 4), t.Up(110, 110, 4); }, true},
        {"moves alone", 1, [](CheckboxTest& t) { t.Move(110, 110), t.Move(111, 111, 1), t.Move(112, 112, 1); }, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CCheckboxWidget* box = MakeCheckbox(desktop, slots);
        box->SetMouseButtons(c.mask);
        c.steps(*this);
        EXPECT_EQ(box->IsChecked(), c.toggles);
        EXPECT_FALSE(box->IsPressed());
        delete box;
        // The next box appears at the same place, so the pointer has to start away from it.
        Move(600, 600);
    }
}

TEST_F(CheckboxTest, ASlotMayDeleteTheCheckbox)
{
    // Deleting in checkedChanged is the harder case: clicked is due next, on a box that no longer
    // exists.
    for (const char* signal : {"checkedChanged", "clicked"}) {
        SCOPED_TRACE(signal);
        CCheckboxWidget* box = MakeCheckbox(desktop, slots);
        CWidgetWatch watch(box);
        // Looks at the newest record by its beginning, because checkedChanged is recorded with its
        // value, as in "checkedChanged true".
        slots.then = [&] {
            if (Calls().back().rfind(signal, 0) == 0)
                delete box;
        };
        Move(110, 110);
        Down(110, 110);
        Up(110, 110);
        // The lambda holds references to this pass's locals, so it must be gone before they are.
        slots.then = nullptr;
        EXPECT_FALSE(watch.IsAlive());
        EXPECT_TRUE(desktop->GetChildren().empty());
        Move(600, 600);
    }
}

// Slider

TEST_F(SliderTest, PressingAndDraggingSetTheValueFromThePointer)
{
    logtest::CRecordedLog log;
    CSliderWidget* slider = MakeSlider(desktop, slots, Rect(100, 0, 200, 20));
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);  // a new slider stands at 1
    EXPECT_EQ(Calls(), Texts{"knob 1"});
    EXPECT_EQ(slider->GetResizeMode(), 2);
    Calls().clear();

    Move(150, 10);
    Down(150, 10);
    // (150 - 100) / 200 = 0.25: the distance from the area's left edge over its width.
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(vosk::ui::IsMouseCaptured(slider));
    EXPECT_EQ(Calls(), (Texts{"mouse_over", "mouse_button_down", "knob 0.25", "valueChanged 0.25"}));
    EXPECT_EQ(std::count(log.listener.lines.begin(), log.listener.lines.end(),
                         std::make_pair(std::string("slider value: 0.25\n"), int(vosk::LOG_NORMAL))),
              1);

    // Moves within it follow; a release over it clicks after setting the value, and ends
    // the drag.
    Calls().clear();
    Move(250, 15, 1);
    // No move leads to x = 200, so the release itself must read the pointer: (200 - 100) / 200 =
    // 0.5.
    Up(200, 10);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_EQ(Calls(), (Texts{"knob 0.75", "valueChanged 0.75", "mouse_button_up", "knob 0.5", "valueChanged 0.5",
                              "clicked"}));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FALSE(vosk::ui::IsMouseCaptured(slider));

    // The capture keeps it following the pointer anywhere (y plays no part); a release
    // outside ends the drag without clicked, since leaving cleared the press.
    Calls().clear();
    Down(150, 10);
    // (400 - 100) / 200 = 1.5 is clamped to 1. The next move gives -0.5, clamped to 0, and the
    // release at the same x then has no change to send.
    Move(400, 700, 1);
    Move(0, 5, 1);
    Up(0, 5);
    EXPECT_EQ(Calls(), (Texts{"mouse_button_down", "knob 0.25", "valueChanged 0.25", "knob 1", "valueChanged 1",
                              "mouse_out", "knob 0", "valueChanged 0"}));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FALSE(vosk::ui::IsMouseCaptured(slider));
    // Were the drag still on, x = 200 would set 0.5.
    Move(200, 10);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);  // no longer dragged
}

TEST_F(SliderTest, ValuesAreClampedAndOnlyChangesAreSent)
{
    CSliderWidget* slider = MakeSlider(desktop, slots, Rect(100, 0, 200, 20));
    // 0.5 is the value at x = 200, where the press below lands.
    slider->SetValue(0.5f);
    Calls().clear();
    // A press where the value already is sends nothing.
    Move(200, 10);
    Down(200, 10);
    Up(200, 10);
    EXPECT_EQ(Calls(), (Texts{"mouse_over", "mouse_button_down", "mouse_button_up", "clicked"}));

    struct SCase
    {
        float set;
        float value;
    };
    // The rows build on each other: NaN is ignored, so the last row expects the 0.3 set by the row
    // before it.
    const SCase cases[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.3f}};
    for (const SCase& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.set;
    }
    // The match is on the whole text, so "valueChanged 0.3" does not count; -2 is sent once, as
    // the clamped 0.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), std::string("valueChanged 0")), 1);
    Calls().clear();
    // The silent setter clamps and moves the knob too, but sends no valueChanged.
    slider->SetValueSilently(0.9f);
    slider->SetValueSilently(7.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(Calls(), (Texts{"knob 0.9", "knob 1"}));

    // The widget's own rectangle when no area is given; an area of width 0 never moves it.
    EXPECT_EQ(MakeSlider(desktop, slots, Rect(0, 0, 0, 0))->GetTravelArea(), Rect(100, 0, 200, 20));
    CSliderWidget* stuck = MakeSlider(desktop, slots, Rect(150, 0, 0, 20));
    Calls().clear();
    // Other sliders cover the same rectangle, so this one is raised to receive the pointer. It
    // keeps its starting 1 through press and drag, yet still clicks.
    stuck->BringToFront();
    Move(200, 10);
    Down(200, 10);
    Move(250, 10, 1);
    Up(250, 10);
    EXPECT_FLOAT_EQ(stuck->GetValue(), 1.0f);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), std::string("clicked")), 1);

    // The default constructor: 1 and no area.
    CSliderWidget made;
    EXPECT_FLOAT_EQ(made.GetValue(), 1.0f);
    EXPECT_EQ(made.GetTravelArea(), Rect(0, 0, 0, 0));
}

// The desktop keeps its children inside: a slider pushed against its edge moves less than
// asked, and its travel area moves as far as the slider did.
TEST_F(SliderTest, TheTravelAreaMovesAsFarAsTheSliderDid)
{
    CSliderWidget* slider = MakeSlider(desktop, slots, Rect(0, 0, 0, 0));
    slider->MoveByXY(5000, 300);
    // The right edge stops at 1024, so x ends at 1024 - 200 = 824: a move of 724, not 5000. The y
    // move fits and is made in full.
    EXPECT_EQ(slider->GetRect(), Rect(824, 300, 200, 20));
    EXPECT_EQ(slider->GetTravelArea(), slider->GetRect());
    slider->MoveTo(CWidget::Point(-90, 10));
    EXPECT_EQ(slider->GetTravelArea(), Rect(0, 10, 200, 20));

    // Pressing at the slider's ends still gives 0 and 1.
    Move(0, 15);
    Down(0, 15);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    Move(200, 15, 1);
    Up(200, 15);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);

    // A parent moving moves it along with the same distance.
    CTestWidget* panel = new CTestWidget(desktop, Rect(300, 300, 400, 100));
    CSliderWidget* inner = MakeSlider(panel, slots, Rect(0, 0, 0, 0));
    inner->MoveTo(CWidget::Point(320, 320));
    panel->MoveByXY(2000, 0);
    EXPECT_EQ(panel->GetRect(), Rect(624, 300, 400, 100));
    // The panel gets only from 300 to 624, so the inner slider's area shifts by the same 324: 320
    // + 324 = 644.
    EXPECT_EQ(inner->GetTravelArea(), Rect(644, 320, 200, 20));
}

TEST_F(SliderTest, ASlotMayDeleteTheSlider)
{
    // The slider stands at 0.5 (x = 200) when the steps begin.
    struct SCase
    {
        const char* what;
        const char* signal;
        std::function<void(SliderTest&)> steps;
    };
    // The cases delete the slider inside different handlers. Pressing at x = 200 changes nothing,
    // so in "drag" the first valueChanged comes from the move and in "release" from the button
    // going up at 150. In "click" the value stays at 0.5 and only clicked is sent.
    const std::vector<SCase> cases = {
        {"press", "valueChanged", [](SliderTest& t) { t.Move(150, 10), t.Down(150, 10); }},
        {"drag", "valueChanged", [](SliderTest& t) { t.Move(200, 10), t.Down(200, 10), t.Move(150, 10, 1); }},
        {"release", "valueChanged", [](SliderTest& t) { t.Move(200, 10), t.Down(200, 10), t.Up(150, 10); }},
        {"click", "clicked", [](SliderTest& t) { t.Move(200, 10), t.Down(200, 10), t.Up(200, 10); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSliderWidget* slider = MakeSlider(desktop, slots, Rect(100, 0, 200, 20));
        // Set before the deleting hook is installed, since this change sends valueChanged as well.
        slider->SetValue(0.5f);
        CWidgetWatch watch(slider);
        slots.then = [&] {
            // The aliveness check comes first so that a record made after the deletion cannot
            // delete the slider twice.
            if (watch.IsAlive() && Calls().back().rfind(c.signal, 0) == 0)
                delete slider;
        };
        c.steps(*this);
        slots.then = nullptr;
        EXPECT_FALSE(watch.IsAlive());
        // The press captured the mouse, and that capture must end with the slider.
        EXPECT_FALSE(vosk::ui::IsMouseCaptured(slider));
        // The pointer goes on; a slider left in the capture list would be called here.
        Move(120, 10, 1);
        Up(120, 10);
        Move(700, 700);
    }
}
