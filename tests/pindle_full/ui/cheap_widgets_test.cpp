// Cheap widgets, their manager and the menu mouse controller, on recording sprites (fake
// surfaces, no camera: world points are screen points).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/csimpleanimations.h"
#include "pindle_full/screenpoints.h"
#include "pindle_full/recording_sprite.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "pindle_full/ui/cguistopevents.h"
#include "support/fake_clock.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/ui/desktopwidget.h"

namespace {

using pindle::CCheapMouseController;
using pindle::CCheapWidget;
using pindle::CCheapWidgetManager;
using spritetest::CRecordingSprite;
typedef CCheapWidget::SpriteHandle SpriteHandle;
typedef CCheapWidget::Vec2f Vec2f;

// Writes every signal of one widget into a journal: "over A", "press A 50,25" ...
class CRecorder : public vosk::CSignalReceiver
{
public:
    // Borrows the journal: the pointer is kept for the recorder's whole life, so the vector must
    // outlive it and stay where it is.
    CRecorder(const std::string& label, std::vector<std::string>* journal) : label(label), journal(journal) {}
    // The slots point at this recorder and write its one label, so a recorder serves a single
    // widget. The int that clicked, mouseOver and mouseOut pass is dropped.
    void Connect(CCheapWidget* w)
    {
        w->clicked.Connect(new vosk::CSlot(this, &CRecorder::Clicked));
        w->mouseOver.Connect(new vosk::CSlot(this, &CRecorder::Over));
        w->mouseOut.Connect(new vosk::CSlot(this, &CRecorder::Out));
        w->dragged.Connect(new vosk::CSlot(this, &CRecorder::Dragged));
        w->pressed.Connect(new vosk::CSlot(this, &CRecorder::Pressed));
    }
    void Clicked(int) { journal->push_back("click " + label); }
    void Over(int) { journal->push_back("over " + label); }
    void Out(int) { journal->push_back("out " + label); }
    void Dragged(int x, int y) { journal->push_back("drag " + label + " " + Point(x, y)); }
    void Pressed(int x, int y) { journal->push_back("press " + label + " " + Point(x, y)); }

private:
    // Whole numbers keep the lines short and exact: a press at (50, 25) is written as "50,25", the
    // form the expected strings use.
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::string label;
    std::vector<std::string>* journal;
};

// Kept a plain aggregate so that the tables can brace-initialise it: {10, 10, 100, 50, true} is a
// draggable widget at (10, 10), 100 wide and 50 high.
struct CRectSpec
{
    int x, y, w, h;
    bool draggable;
};

// A manager with widgets "A", "B"... on recording sprites, all writing into one journal.
class CBench
{
public:
    // The widget at index i gets the letter 'A' + i and the id i + 1, so the second is "B" with id
    // 2. Sprite and recorder write into the same journal, which makes the order between a sprite
    // animation ("A:mouse_over") and a signal ("over A") part of what a test checks.
    explicit CBench(const std::vector<CRectSpec>& rects)
    {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const std::string label(1, char('A' + i));
            auto* sprite = new CRecordingSprite(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
            // The sprites and recorders keep the address of this member, so a bench must stay
            // where it was built; a copy's widgets would go on writing into the first bench's
            // journal.
            sprite->journal = &journal;
            sprite->label = label;
            CCheapWidget* w = manager.AddWidget(SpriteHandle(sprite));
            w->SetId(int(i) + 1);
            w->SetDraggable(rects[i].draggable);
            // Held by pointer because the slots keep the recorder's address: the vector may move
            // its elements while it grows, but the recorders stay put.
            recorders.emplace_back(new CRecorder(label, &journal));
            recorders.back()->Connect(w);
            widgets.push_back(w);
        }
    }

    // "move x y", "press", "release", "hold": one manager call; answers the journal lines it
    // made, joined by commas.
    std::string Do(const std::string& step)
    {
        // Cleared first, so the answer covers this step alone.
        journal.clear();
        // Whatever is not one of the three words is read as a move.
        if (step == "press")
            manager.OnPress();
        else if (step == "release")
            manager.OnRelease();
        else if (step == "hold")
            manager.SetButtonHeld(true);
        else {
            // Numbers that sscanf can't read stay 0.
            float x = 0, y = 0;
            std::sscanf(step.c_str(), "move %f %f", &x, &y);
            manager.OnMouseMove(Vec2f(x, y));
        }
        // A step that wrote nothing gives the empty string, so "" in a table means that neither a
        // signal nor a sprite line came.
        std::string joined;
        for (const std::string& line : journal)
            joined += (joined.empty() ? "" : ",") + line;
        return joined;
    }

    // Members are destroyed in reverse order. The journal comes first so that it goes last, after
    // the manager and the recorders that may still write into it.
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<CRecorder>> recorders;  // outlive the manager's widgets
    CCheapWidgetManager manager;
    // Borrowed from the manager, in the order of adding. A pointer here goes stale once its widget
    // is removed.
    std::vector<CCheapWidget*> widgets;
};

// Replays scripted pointer steps and compares the exact journal text of each, so a missing, extra
// or reordered signal fails the step by name.
TEST(CheapWidgetManagerTest, HoverPressClickAndDragTable)
{
    // Declared before the bench so that it is destroyed after it; the sprites need the fake
    // graphics for as long as they live.
    spritetest::CFakeGfxScope gfx;
    struct CStep
    {
        // One word or "move x y", as CBench::Do reads it.
        const char* step;
        // The whole answer of Do, joined by commas without spaces. The order counts.
        const char* expected;
    };
    struct CScenario
    {
        const char* name;
        std::vector<CRectSpec> rects;
        std::vector<CStep> steps;
    };
    // Shared by several scenarios: covers x from 0 up to 100 and y from 0 up to 50, so (50, 25) is
    // its middle and (250, 25) is well off it.
    const CRectSpec a{0, 0, 100, 50, false};
    // "A:..." lines come from the sprite, the others from the signals. The drag numbers follow
    // from the press: a sprite at (10, 10) pressed at (50, 25) has the grab offset (-40, -15), so
    // a move to (70, 40) reports 30,25 and one to (300, 300) reports 260,285. Leaving a pressed
    // widget ends the drag after one last report, which is why the move to (310, 300) is silent.
    // Without "hold" before it, a move reports no drag at all.
    const CScenario scenarios[] = {
        {"A to B without a gap: out(A) and over(B) in one call",
         {a, {100, 0, 100, 50, false}},
         {{"move 50 25", "A:mouse_over,over A"}, {"move 150 25", "A:mouse_out,out A,B:mouse_over,over B"}}},
        {"press A, off, back, release: A is clicked",
         {a},
         {{"move 50 25", "A:mouse_over,over A"},
          {"press", "A:mouse_down,press A 50,25"},
          {"move 250 25", "A:mouse_out,out A,A:mouse_up"},
          {"move 50 25", "A:mouse_down,A:mouse_over,over A"},
          {"release", "A:mouse_up,click A"}}},
        {"press A, off, release: nothing",
         {a},
         {{"move 50 25", "A:mouse_over,over A"},
          {"press", "A:mouse_down,press A 50,25"},
          {"move 250 25", "A:mouse_out,out A,A:mouse_up"},
          {"release", ""},
          {"move 50 25", "A:mouse_over,over A"},
          {"release", ""}}},
        {"overlap: the first added wins until one is hovered",
         {a, {50, 0, 100, 50, false}},
         {{"move 75 25", "A:mouse_over,over A"},
          {"move 125 25", "A:mouse_out,out A,B:mouse_over,over B"},
          {"move 75 25", ""},
          {"move 25 25", "B:mouse_out,out B,A:mouse_over,over A"}}},
        {"press on nothing, release on A: nothing",
         {a},
         {{"move 250 25", ""}, {"press", ""}, {"move 50 25", "A:mouse_over,over A"}, {"release", ""}}},
        {"dragging: the sprite's grab offset plus the pointer, only while held, over it or leaving it",
         {{10, 10, 100, 50, true}},
         {{"move 50 25", "A:mouse_over,over A"},
          {"press", "A:mouse_down,press A 50,25"},
          {"move 60 30", ""},
          {"hold", ""},
          {"move 70 40", "drag A 30,25"},
          {"move 300 300", "A:mouse_out,out A,drag A 260,285,A:mouse_up"},
          {"move 310 300", ""}}},
        {"a quick drag: the first move after the press leaves the widget and drags it",
         {{10, 10, 100, 50, true}},
         {{"move 50 25", "A:mouse_over,over A"},
          {"hold", ""},
          {"press", "A:mouse_down,press A 50,25"},
          {"move 400 300", "A:mouse_out,out A,drag A 360,285,A:mouse_up"},
          {"move 410 300", ""}}},
        {"a move away without the button held drags nothing",
         {{10, 10, 100, 50, true}},
         {{"move 50 25", "A:mouse_over,over A"},
          {"press", "A:mouse_down,press A 50,25"},
          {"move 400 300", "A:mouse_out,out A,A:mouse_up"}}},
    };
    for (const CScenario& s : scenarios) {
        // A new bench for each scenario, so hover, press and the held button don't leak from one
        // into the next. The steps inside a scenario do build on each other.
        CBench bench(s.rects);
        for (const CStep& step : s.steps)
            EXPECT_EQ(step.expected, bench.Do(step.step)) << s.name << ", step " << step.step;
    }
}

TEST(CheapWidgetManagerTest, HitTestScaleSelectionInfoTextAndSpritelessWidgets)
{
    spritetest::CFakeGfxScope gfx;
    // A covers y from 0 to 50 and B from 100 to 150, so y = 25 hovers A and y = 500 hovers
    // neither.
    CBench bench({{0, 0, 100, 50, false}, {0, 100, 100, 50, false}});
    CCheapWidget* a = bench.widgets[0];
    CCheapWidget* b = bench.widgets[1];
    // Every ordered comparison with NaN is false, so a hit test written as "not left of, not right
    // of" would let this point in. It has to count as a miss.
    const Vec2f nan(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    // The right and bottom edges are outside: 99.9 still hits a widget 100 wide, 100.0 doesn't.
    EXPECT_TRUE(a->HitTest(Vec2f(99.9f, 49.9f)));
    EXPECT_FALSE(a->HitTest(Vec2f(100.0f, 10.0f)));
    EXPECT_FALSE(a->HitTest(nan));
    // Close to the largest float and far beyond the range of an int, so the test must hold without
    // a conversion that overflows.
    EXPECT_FALSE(a->HitTest(Vec2f(3e38f, 3e38f)));

    // The shared status line: written on hover, cleared on leave unless another wrote since.
    SpriteHandle status(new CRecordingSprite(0, 700, 10, 10));
    // Borrowed from the handle above, to read back the text that the widgets write.
    auto* line = static_cast<CRecordingSprite*>(status.Get());
    a->SetInfoText(status, "alpha");
    b->SetInfoText(status, "beta");
    bench.Do("move 50 25");
    EXPECT_EQ("alpha", line->text);
    bench.Do("move 50 500");
    EXPECT_EQ("", line->text);
    bench.Do("move 50 25");
    // Plays the part of B writing while A is still hovered. The line no longer holds A's "alpha",
    // so A's leaving must not clear it.
    line->SetText("beta");
    bench.Do("move 50 500");
    EXPECT_EQ("beta", line->text) << "another widget's text stays";

    // The last move left A, so the next one enters it anew and shows that a selected widget plays
    // its own hover animation while the signal stays the same.
    a->SetSelected(true);
    EXPECT_EQ("A:selected_mouse_over,over A", bench.Do("move 50 25"));

    // Widgets without a sprite are never hit, never pressed and play nothing.
    CCheapWidget* empty = bench.manager.AddWidget(SpriteHandle());
    ASSERT_NE(nullptr, empty);
    EXPECT_FALSE(empty->HitTest(Vec2f(0, 0)));
    // No expectations on these three calls: the test passes if they get by without a sprite to
    // play on, place or show.
    empty->SetMouseOver(true);
    empty->SetPressed(true);
    empty->ShowTooltip(SpriteHandle(), 2);
    // The second call hands over a pointer that is no longer in the list, so the manager has to
    // look it up by address before it touches the widget.
    bench.manager.RemoveWidget(empty);
    bench.manager.RemoveWidget(empty);  // unknown by now: ignored
    EXPECT_EQ(2u, bench.manager.GetWidgets().size());
}

// Deletes widgets, or the whole manager, from inside a slot.
class CDeleter : public vosk::CSignalReceiver
{
public:
    // Must be set before a connected signal fires: calling an empty std::function throws. One and
    // Two only adapt it to the two signal signatures, with one int and with two.
    std::function<void()> action;
    void One(int) { action(); }
    void Two(int, int) { action(); }
};

// Runs deletions in the middle of the manager's own calls. A call must notice after each signal
// that its widget, the next widget or the manager itself is gone; the steps after the deletion
// then show that no stale pointer is used.
TEST(CheapWidgetManagerTest, SlotsDeletingWidgetsOrTheManager)
{
    spritetest::CFakeGfxScope gfx;
    struct Case
    {
        const char* name;
        // "over", "out", "clicked" or "pressed"; any other text connects to dragged.
        const char* signal;  // of widget A
        int victim;          // 0 A, 1 B, 2 every widget, 3 the manager
        std::vector<const char*> steps;
    };
    // A covers x from 0 to 100 and B from 100 to 200, so "move 150 25" leaves A and would enter B
    // in the same call. Most cases go on after the deletion, so that the next call meets what it
    // left behind.
    const Case cases[] = {
        {"over deletes its own widget", "over", 0, {"move 50 25", "move 60 25", "press", "release"}},
        {"out deletes B, which the same move would hover", "out", 1, {"move 50 25", "move 150 25", "move 160 25"}},
        {"out deletes its own widget", "out", 0, {"move 50 25", "press", "move 150 25", "release"}},
        {"press deletes its own widget", "pressed", 0, {"move 50 25", "hold", "press", "move 150 25", "release"}},
        {"drag deletes every widget", "dragged", 2, {"move 50 25", "hold", "press", "move 60 25", "move 70 25"}},
        {"click deletes its own widget", "clicked", 0, {"move 50 25", "press", "release", "move 150 25"}},
        {"click deletes the manager", "clicked", 3, {"move 50 25", "press", "release"}},
        {"over deletes the manager", "over", 3, {"move 50 25"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        // Held by a unique_ptr so that the slot can destroy the manager with reset() and the loop
        // below can see that it has gone.
        std::unique_ptr<CCheapWidgetManager> manager(new CCheapWidgetManager);
        CCheapWidget* a = manager->AddWidget(SpriteHandle(new CRecordingSprite(0, 0, 100, 50)));
        CCheapWidget* b = manager->AddWidget(SpriteHandle(new CRecordingSprite(100, 0, 100, 50)));
        a->SetDraggable(true);
        // Hovering A gives the animation list tooltip work to do, so the deletions also happen
        // while animations refer to the widget and its sprites.
        a->SetTooltip(SpriteHandle(new CRecordingSprite(0, 0, 10, 10)));
        CDeleter deleter;
        // Captures by reference because it runs later, from inside a signal: it must act on the
        // manager as it is then.
        deleter.action = [&]() {
            if (c.victim == 0)
                manager->RemoveWidget(a);
            else if (c.victim == 1)
                manager->RemoveWidget(b);
            else if (c.victim == 2)
                manager->DeleteWidgets();
            else
                manager.reset();
        };
        // Made a std::string so that == compares the text and not the addresses of two literals.
        const std::string signal = c.signal;
        if (signal == "over")
            a->mouseOver.Connect(new vosk::CSlot(&deleter, &CDeleter::One));
        else if (signal == "out")
            a->mouseOut.Connect(new vosk::CSlot(&deleter, &CDeleter::One));
        else if (signal == "clicked")
            a->clicked.Connect(new vosk::CSlot(&deleter, &CDeleter::One));
        else if (signal == "pressed")
            a->pressed.Connect(new vosk::CSlot(&deleter, &CDeleter::Two));
        else
            a->dragged.Connect(new vosk::CSlot(&deleter, &CDeleter::Two));

        // A move takes its x from behind "move ": substr(5) of "move 150 25" is "150 25", and stoi
        // stops at the space with 150. The y is fixed at 25, the middle height of both widgets.
        for (const std::string step : c.steps) {
            if (!manager)
                break;
            if (step == "press")
                manager->OnPress();
            else if (step == "release")
                manager->OnRelease();
            else if (step == "hold")
                manager->SetButtonHeld(true);
            else
                manager->OnMouseMove(Vec2f(float(std::stoi(step.substr(5))), 25.0f));
            // The call just made may have destroyed the manager, so this is asked again before
            // anything is read from it.
            if (!manager)
                continue;
            // Whatever the manager still names is one of its widgets.
            const std::vector<CCheapWidget*>& ws = manager->GetWidgets();
            // Compares addresses without following them, so a dangling pointer shows up as a
            // failed expectation and not as a crash. Null is fine: nothing hovered or pressed.
            for (CCheapWidget* named : {manager->GetHovered(), manager->GetPressed()})
                EXPECT_TRUE(!named || std::find(ws.begin(), ws.end(), named) != ws.end()) << c.name << ", " << step;
            // Steps the tooltip animations after each call, so an entry left behind for a deleted
            // widget would be run here.
            manager->GetAnimations().Update(20);
        }
        // Guards against a case that passes because its signal never came: the manager must be
        // gone, or fewer than the two widgets must be left.
        if (c.victim == 3)
            EXPECT_FALSE(manager) << c.name;
        else
            EXPECT_LT(manager->GetWidgets().size(), 2u) << c.name << ": the slot ran";
    }
}

// A probe animation that counts the milliseconds it was advanced through its runner.
class CTimeProbe : public pindle::ISimpleAnimation
{
public:
    explicit CTimeProbe(std::vector<float>* seen) : seen(seen) {}
    // t is the running time since Start in seconds, not the length of the step: a first step of 20
    // ms gives 0.02, a further 11 ms gives 0.031.
    void Update(float t, vosk::CSprite*) override { seen->push_back(t); }

private:
    std::vector<float>* seen;
};

// TearDown drops the desktop singleton, because the number of its children decides whether a
// controller takes input; widgets left by one test would change the next. It runs after the test's
// locals, the controller among them, are gone.
class CheapMouseControllerTest : public ::testing::Test
{
protected:
    void TearDown() override { vosk::ui::CDesktopWidget::Delete(); }
    spritetest::CFakeGfxScope gfx;
    testsupport::CFakeClock clock{5000};
};

TEST_F(CheapMouseControllerTest, InputLevelButtonsAndAnimationSteps)
{
    CBench bench({{0, 0, 100, 50, false}});
    // Declared after the bench, so the controller is destroyed while its manager still exists.
    CCheapMouseController controller(&bench.manager);
    // 1224 and 968 are the screen's 1024 and 768 plus 200 each, so the rectangle reaches beyond
    // the screen.
    EXPECT_EQ(vosk::CRect<int>(-100, -100, 1224, 968), controller.GetMouseRect());
    EXPECT_FALSE(controller.IsMouseBlocking());

    // Plays a whole click on A with one Update, that is one frame, per event. It ends with a move
    // to (500, 500), off the widget, so that the next click starts without a hover, and answers
    // how many clicks A signalled.
    auto click = [&](CCheapMouseController& c, int button) {
        bench.journal.clear();
        c.OnMouseMove(50, 25);
        c.Update();
        c.OnMouseButtonDown(button);
        c.Update();
        c.OnMouseButtonUp(button);
        c.Update();
        c.OnMouseMove(500, 500);
        c.Update();
        return std::count(bench.journal.begin(), bench.journal.end(), std::string("click A"));
    };
    EXPECT_EQ(1, click(controller, vosk::MOUSE_BUTTON_LEFT));
    EXPECT_EQ(0, click(controller, vosk::MOUSE_BUTTON_RIGHT)) << "only the left button";

    // Two top-level widgets on the desktop (the menu window and a pop-up's blocker).
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    new pindle::CGuiStopEvents(desktop, vosk::CRect<int>(0, 0, 1024, 768), false, "menu", "");
    EXPECT_EQ(1, click(controller, vosk::MOUSE_BUTTON_LEFT)) << "one child: level 1 still takes input";
    // The second child is what shuts input off: the controller still has its first input level, 1,
    // which isn't enough with two children on the desktop.
    new pindle::CGuiStopEvents(desktop, vosk::CRect<int>(0, 0, 1024, 768), false, "stop_events", "");
    EXPECT_EQ(0, click(controller, vosk::MOUSE_BUTTON_LEFT)) << "level 1 with two children";
    controller.SetInputLevel(1000);
    EXPECT_EQ(1, click(controller, vosk::MOUSE_BUTTON_LEFT)) << "level 1000";

    // Animations advance only in frames without input: more than 10 ms apart, at most 20.
    std::vector<float> seen;
    SpriteHandle sprite(new CRecordingSprite(0, 0, 10, 10));
    pindle::AddSimpleUpdatable(bench.manager.GetAnimations(), sprite)->Start(new CTimeProbe(&seen), 1000);
    controller.Update();  // no time has passed on the clock: no step
    EXPECT_TRUE(seen.empty());
    // Five times the usual 10 ms gap, to show the cap: a long frame advances the animations by 20
    // ms and the rest is lost.
    clock.Advance(50);
    controller.Update();
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(1u, seen.size());
    EXPECT_FLOAT_EQ(0.02f, seen.back()) << "a 50 ms update advances 20 ms";
    clock.Advance(10);
    controller.Update();
    EXPECT_EQ(1u, seen.size()) << "10 ms is not more than 10";
    // Now 11 ms since the last step, which is enough for one, but the pointer moves in this frame.
    clock.Advance(1);
    controller.OnMouseMove(40, 20);
    controller.Update();
    EXPECT_EQ(1u, seen.size()) << "not in a frame in which the pointer moved";
    controller.Update();
    EXPECT_EQ(2u, seen.size());
    // 20 ms from the first step plus 11 ms from this one. Neither the refused 10 ms nor the frame
    // with the move used up any time; both waited for this step.
    EXPECT_FLOAT_EQ(0.031f, seen.back());
}

TEST_F(CheapMouseControllerTest, SwitchedOffItTakesTheHoverAwayAndIgnoresTheMouse)
{
    CBench bench({{0, 0, 100, 50, false}});
    CCheapMouseController controller(&bench.manager);
    controller.OnMouseMove(50, 25);
    controller.Update();
    controller.OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    controller.Update();
    // The rest of the test means something only if A is both hovered and pressed when the
    // controller is switched off.
    ASSERT_NE(bench.manager.GetHovered(), nullptr);
    ASSERT_NE(bench.manager.GetPressed(), nullptr);
    bench.journal.clear();

    controller.SetEnabled(false);
    EXPECT_FALSE(controller.IsEnabled());
    // The press is let go first and the hover second. There is no "click A", although the button
    // was down on the widget.
    const std::vector<std::string> released = {"A:mouse_up", "A:mouse_out", "out A"};
    EXPECT_EQ(bench.journal, released);
    EXPECT_EQ(bench.manager.GetHovered(), nullptr);
    EXPECT_EQ(bench.manager.GetPressed(), nullptr);
    // The release that belongs to the press from before. It must not be kept for later either.
    controller.OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    controller.OnMouseMove(60, 30);
    controller.Update();
    EXPECT_EQ(bench.journal, released) << "no click, no hover while off";

    controller.SetEnabled(true);
    // The hover was taken away, so a move has to enter A again before a press can land on it.
    controller.OnMouseMove(55, 25);
    controller.Update();
    controller.OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    controller.Update();
    controller.OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    controller.Update();
    // The journal wasn't cleared after switching off, so a count of 1 also rules out a late click
    // from the interrupted press.
    EXPECT_EQ(std::count(bench.journal.begin(), bench.journal.end(), std::string("click A")), 1);
}

// The click that closes a box over the screen is the box's: pressed while the box stood, its
// release finds the box gone and the widget under the pointer, and clicks nothing, even when
// that widget's own press was cut short by the box opening before its release.
TEST_F(CheapMouseControllerTest, TheClickThatClosesABoxReachesNothingUnderIt)
{
    CBench bench({{0, 0, 100, 50, false}});
    CCheapMouseController controller(&bench.manager);
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    // The first child of the desktop. With it alone, input level 1 still reaches the widgets; the
    // box below makes it two and cuts them off.
    new pindle::CGuiStopEvents(desktop, vosk::CRect<int>(0, 0, 1024, 768), false, "menu", "");
    // Takes the event as a pointer to member, so the press and release steps read alike: the left
    // button, then one frame.
    auto step = [&](void (CCheapMouseController::*event)(int)) {
        (controller.*event)(vosk::MOUSE_BUTTON_LEFT);
        controller.Update();
    };
    controller.OnMouseMove(50, 25);
    controller.Update();
    step(&CCheapMouseController::OnMouseButtonDown);  // the widget's press
    auto* box = new pindle::CGuiStopEvents(desktop, vosk::CRect<int>(0, 0, 1024, 768), false, "stop_events", "");
    step(&CCheapMouseController::OnMouseButtonUp);  // released over the box
    step(&CCheapMouseController::OnMouseButtonDown);  // the box's click
    // Takes the box off the desktop between its press and its release, so the controller takes
    // input again with A under the pointer.
    delete box;  // closed by it
    step(&CCheapMouseController::OnMouseButtonUp);
    // Two presses and two releases so far, but no pair in which both reached A.
    EXPECT_EQ(std::count(bench.journal.begin(), bench.journal.end(), std::string("click A")), 0);

    // The next click is the screen's own.
    step(&CCheapMouseController::OnMouseButtonDown);
    step(&CCheapMouseController::OnMouseButtonUp);
    // Counted from the start of the test, so it is this last click and no other.
    EXPECT_EQ(std::count(bench.journal.begin(), bench.journal.end(), std::string("click A")), 1);
}

// The reverse of the usual order of destruction: the manager's end must clear the controller's
// pointer to it.
TEST_F(CheapMouseControllerTest, ManagerDyingFirstDetachesItsController)
{
    auto* manager = new CCheapWidgetManager;
    manager->AddWidget(SpriteHandle(new CRecordingSprite(0, 0, 100, 50)));
    CCheapMouseController controller(manager);
    controller.OnMouseMove(50, 25);
    controller.Update();
    EXPECT_NE(nullptr, manager->GetHovered());
    delete manager;
    EXPECT_EQ(nullptr, controller.GetManager());
    // With no manager left, events and updates must do nothing. Getting through these calls is the
    // check.
    controller.OnMouseMove(60, 25);
    controller.OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    controller.Update();
    controller.OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    controller.Update();
}

class CheapTooltipTest : public ::testing::Test
{
protected:
    CheapTooltipTest() : gfx(new spritetest::CFakeGfxScope)
    {
        widget = manager.AddWidget(SpriteHandle(new CRecordingSprite(100, 300, 40, 20)));  // centre (120, 310)
        // The widget's handle keeps this sprite; tip is a borrowed pointer for looking at it. A
        // test that gives the widget another tooltip has to look at that one instead.
        tip = new CRecordingSprite(0, 0, 30, 10);
        widget->SetTooltip(SpriteHandle(tip));
    }
    // Advances the manager's animations by n frames of 20 ms, without a controller or a clock:
    // Steps(9) is 180 ms.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            manager.GetAnimations().Update(20);
    }
    Vec2f Centre() const { return tip->GetAbsoluteCenterPoint(); }

    // The first member, so it is made before the manager and destroyed after it.
    std::unique_ptr<spritetest::CFakeGfxScope> gfx;  // outlives the sprites
    CCheapWidgetManager manager;
    CCheapWidget* widget;
    CRecordingSprite* tip;
};

// Allows 1.5 pixels on each axis. The do-while makes it one statement, so it is safe under an if
// without braces. Both points are evaluated twice, so they must have no side effects.
#define EXPECT_NEAR_POINT(expected, actual, what)          \
    do {                                                  \
        EXPECT_NEAR((expected).x, (actual).x, 1.5f) << (what); \
        EXPECT_NEAR((expected).y, (actual).y, 1.5f) << (what); \
    } while (0)

TEST_F(CheapTooltipTest, AnimatedFlightEndsOnThePlacementPoints)
{
    const Vec2f c(120.0f, 310.0f);
    // Inside the widget, which covers x from 100 to 140 and y from 300 to 320. The move alone
    // shows the tooltip and puts it at its start, before any animation step.
    manager.OnMouseMove(Vec2f(110, 305));
    EXPECT_TRUE(tip->visible);
    EXPECT_NEAR_POINT(pindle::GetOffScreenPoint(c, 100.0f), Centre(), "starts beyond the nearer side edge");
    EXPECT_LT(Centre().x, 0.0f) << "the widget is on the left half";
    // 9 steps make 180 ms, just past the 175 ms of the flight; 8 would make 160 and stop short.
    Steps(9);
    for (const pindle::CSimpleUpdatable* runner : manager.GetAnimations().GetEntries())
        EXPECT_TRUE(runner->IsFinished()) << "175 ms: done";
    EXPECT_NEAR_POINT(pindle::GetOnScreenPoint(c, 100.0f), Centre(), "rests above the widget");
    // The resting tilt may be up to 0.2 radians to either side; the small extra allows for float
    // rounding.
    EXPECT_LE(std::abs(tip->GetAngleInRadians()), 0.2f + 1e-5f);

    manager.OnMouseMove(Vec2f(600, 600));
    Steps(17);  // 340 ms
    EXPECT_TRUE(tip->visible);
    // 380 ms in all, so the hiding falls between this check and the one at 340 ms.
    Steps(2);
    EXPECT_FALSE(tip->visible) << "hidden at about 345 ms";
    EXPECT_NEAR_POINT(pindle::GetOffScreenPoint(c, 400.0f), Centre(), "flown out 400 beyond the edge");

    // Leave and re-enter quickly: the tooltip turns back from where it is.
    manager.OnMouseMove(Vec2f(110, 305));
    // 80 ms in and then 40 ms out, so neither flight is finished when the pointer comes back.
    Steps(4);
    manager.OnMouseMove(Vec2f(600, 600));
    Steps(2);
    // A copy, taken before the re-entry, to compare with the place right after it.
    const Vec2f midFlight = Centre();
    manager.OnMouseMove(Vec2f(110, 305));
    EXPECT_NEAR_POINT(midFlight, Centre(), "re-entry starts from the current centre");
    EXPECT_GT(std::abs(Centre().x - pindle::GetOffScreenPoint(c, 100.0f).x), 10.0f) << "not from the side point";
    Steps(9);
    EXPECT_TRUE(tip->visible);
    EXPECT_NEAR_POINT(pindle::GetOnScreenPoint(c, 100.0f), Centre(), "and still comes to rest");
}

// A card given to a box that is not hovered (a map being built) waits out of sight; the pointer
// that comes soon after (the map built under it) brings it in from beyond the edge, not from
// where the card was made.
TEST_F(CheapTooltipTest, ACardGivenToABoxNotHoveredComesInFromBeyondTheEdge)
{
    const Vec2f c(120.0f, 310.0f);
    auto* card = new CRecordingSprite(0, 0, 30, 10);
    // Replaces the fixture's tooltip, so from here on the test looks at card and no longer at tip.
    widget->SetTooltipSprite(SpriteHandle(card));
    EXPECT_FALSE(card->visible);
    Steps(2);
    manager.OnMouseMove(Vec2f(110, 305));
    EXPECT_TRUE(card->visible);
    EXPECT_NEAR_POINT(pindle::GetOffScreenPoint(c, 100.0f), card->GetAbsoluteCenterPoint(),
                      "starts beyond the nearer side edge");
    Steps(9);
    EXPECT_TRUE(card->visible);
    EXPECT_NEAR_POINT(pindle::GetOnScreenPoint(c, 100.0f), card->GetAbsoluteCenterPoint(), "rests above the box");
    // 400 ms, longer than the 345 ms or so after which a tooltip flown out is hidden. A hiding
    // still pending from when the card was given would have struck by now.
    Steps(20);
    EXPECT_TRUE(card->visible) << "no hiding left over from before";
}

TEST_F(CheapTooltipTest, OtherModesAndNoList)
{
    // Mode 1 shows and hides the tooltip at once, inside the move itself, so the animation list
    // stays empty.
    widget->SetTooltipMode(1);
    manager.OnMouseMove(Vec2f(110, 305));
    EXPECT_TRUE(tip->visible);
    EXPECT_EQ(0u, manager.GetAnimations().GetCount());
    manager.OnMouseMove(Vec2f(600, 600));
    EXPECT_FALSE(tip->visible);

    widget->SetTooltipMode(5);
    // Counts calls instead of reading visible: a mode that hid an already hidden tooltip would
    // otherwise go unnoticed.
    const int calls = tip->visibilityCalls;
    manager.OnMouseMove(Vec2f(110, 305));
    manager.OnMouseMove(Vec2f(600, 600));
    EXPECT_EQ(calls, tip->visibilityCalls) << "any other mode leaves the tooltip alone";

    // A widget made without a list: mode 2 does nothing.
    CCheapWidget loose(SpriteHandle(new CRecordingSprite(0, 0, 10, 10)), nullptr);
    loose.SetTooltip(SpriteHandle(tip));
    // This widget belongs to no manager, so the hover is set by hand. The count from above must
    // still hold after it.
    loose.SetMouseOver(true);
    loose.SetMouseOver(false);
    EXPECT_EQ(calls, tip->visibilityCalls);

    // The tooltip that follows the pointer sits on it while hovered.
    widget->SetTooltipMode(1);
    widget->SetTooltipFollowsPointer(true);
    manager.OnMouseMove(Vec2f(130, 315));
    EXPECT_NEAR_POINT(Vec2f(130, 315), Centre(), "on the pointer");
}

}  // namespace
