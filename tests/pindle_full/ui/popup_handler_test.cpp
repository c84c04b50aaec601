// The pop-up base's slide and the pop-up layer on a fake clock: step rhythm, replacing and
// closing pop-ups, Escape and Enter, the table of pop-ups by number, and pop-ups whose
// destructors reach the handler again.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/popupbox.h"
#include "popup_test_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/desktopwidget.h"

namespace {

using pindle::CPopUpHandler;
using popuptest::CPopUpRow;
using popuptest::CProbe;
using popuptest::Journal;
using popuptest::Pos;

// The pop-up covers 35 percent of the remaining way per step, so 550 pixels from -300 to 250 start
// with 192.5, reaching -107.5, and 550 * 0.65^n remain after n steps.
TEST(PopUpWindow, SlidesThirtyFivePercentPerStepAndSnapsWithoutMovingTheWidget)
{
    CProbe probe("p");
    EXPECT_EQ(probe.GetPosition().y, -300.0f);
    EXPECT_FALSE(probe.IsMoving()) << "a new pop-up rests at its hidden position";
    probe.Update();
    EXPECT_TRUE(probe.widgetMoves.empty());

    probe.MoveToShownPosition();
    probe.Update();
    ASSERT_EQ(probe.widgetMoves.size(), 1u);
    EXPECT_EQ(probe.widgetMoves[0].y, -107.5f);
    EXPECT_EQ(probe.GetPosition().y, -107.5f);
    EXPECT_EQ(probe.GetPosition().x, 100.0f);

    int steps = 1;
    while (probe.IsMoving() && steps < 100) {
        probe.Update();
        ++steps;
    }
    // About 0.36 pixels remain after 17 steps, which still counts as moving. About 0.24 remain
    // after 18, which does not, though the position is still short of 250 until the next update.
    EXPECT_EQ(steps, 18);
    EXPECT_EQ(probe.widgetMoves.size(), 18u);
    EXPECT_NE(probe.GetPosition().y, 250.0f);
    probe.Update();  // the snap
    EXPECT_EQ(probe.GetPosition().y, 250.0f);
    EXPECT_EQ(probe.widgetMoves.size(), 18u) << "the snap leaves the widget where it was";
}

TEST(PopUpWindow, CloseFlagAndApplyPosition)
{
    CProbe probe("p", Pos(1, 2), Pos(3, 4));
    EXPECT_FALSE(probe.IsCloseRequested());
    probe.RequestClose();
    EXPECT_TRUE(probe.IsCloseRequested());
    // No target was set, so the pop-up still rests at its hidden position, the second argument,
    // and that is what reaches the widget.
    probe.ApplyPosition();
    ASSERT_EQ(probe.widgetMoves.size(), 1u);
    EXPECT_EQ(probe.widgetMoves[0].x, 3.0f);
    EXPECT_EQ(probe.widgetMoves[0].y, 4.0f);
}

class PopUpHandlerTest : public ::testing::Test
{
protected:
    void TearDown() override { handler.reset(); }

    // The handler owns the probe from SetPopUp on and deletes it. The returned pointer is good
    // only until then, so tests read a deleted probe's fate from Journal().
    CProbe* Open(const std::string& name, const Pos& shown = Pos(100, 250), const Pos& hidden = Pos(100, -300))
    {
        CProbe* probe = new CProbe(name, shown, hidden);
        handler->SetPopUp(probe);
        return probe;
    }
    void Step(unsigned int ms = 17) { clock.Step(*handler, ms); }
    // The limit of 40 keeps a pop-up that never settles from hanging the test; the default 550
    // pixel slide needs 18 steps.
    void StepUntilStill(pindle::IPopUpWindow* probe)
    {
        for (int i = 0; i < 40 && probe->IsMoving(); ++i)
            Step();
    }

    // Declared before the handler, so that the handler is built after the old application timer is
    // deleted and is destroyed before the clock takes the desktop down.
    popuptest::CPopUpClock clock;
    std::unique_ptr<CPopUpHandler> handler{new CPopUpHandler};
};

TEST_F(PopUpHandlerTest, StopEventsWidgetCoversTheScreenAndGoesWithTheHandler)
{
    vosk::ui::CWidget* stop = handler->GetStopEventsWidget();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetName(), "stop_events");
    EXPECT_EQ(stop->GetRect(), vosk::CRect<int>(0, 0, 1024, 768));
    // Its picture, the shade behind the boxes, shows only while a pop-up asks for it: none yet.
    if (!stop->GetSprite().IsNull()) {
        EXPECT_EQ(stop->GetSprite()->GetParent(), nullptr);
    }
    EXPECT_FALSE(handler->IsShading());
    EXPECT_EQ(stop->GetParent(), vosk::ui::CDesktopWidget::GetSingleton());
    // Pop-ups rest off the screen, for example at y -300, so the desktop must not push its
    // children back inside.
    EXPECT_FALSE(vosk::ui::CDesktopWidget::GetSingleton()->GetKeepChildrenInside());
    handler.reset();
    EXPECT_TRUE(vosk::ui::CDesktopWidget::GetSingleton()->GetChildren().empty());
}

// A step needs at least 17 ms since the last one: 16 alone gives none, 16 + 0 + 1 gives one.
// Step() advances 17 ms by default, so each plain call in the other tests is one slide step.
TEST_F(PopUpHandlerTest, StepsComeMoreThanSixteenMillisecondsApart)
{
    CProbe* a = Open("a");
    Step(16);
    EXPECT_TRUE(a->widgetMoves.empty());
    Step(1);
    EXPECT_EQ(a->widgetMoves.size(), 1u);
    Step(16);
    Step(0);
    EXPECT_EQ(a->widgetMoves.size(), 1u) << "16 ms after the last step is not yet a step";
    Step(1);
    EXPECT_EQ(a->widgetMoves.size(), 2u);
    Step(500);
    EXPECT_EQ(a->widgetMoves.size(), 3u) << "a long frame is still one step";
}

TEST_F(PopUpHandlerTest, SecondPopUpSendsTheFirstBackFromWhereItIs)
{
    CProbe* a = Open("a");
    Step();
    Step();
    // Two steps bring the first pop-up to -300 + 550 * (1 - 0.4225), about 17.6. The next step
    // takes it back to about -93.5, while the second goes from -300 to -107.5.
    const float reached = a->GetPosition().y;
    CProbe* b = Open("b");
    EXPECT_EQ(handler->GetPopUp(), b);
    EXPECT_EQ(handler->GetLeavingPopUp(), a);
    EXPECT_EQ(a->GetTargetPosition().y, -300.0f);
    Step();
    EXPECT_LT(a->GetPosition().y, reached) << "the first turns back at once";
    EXPECT_GT(b->GetPosition().y, -300.0f) << "the second slides in meanwhile";
}

// The handler has one place for the open pop-up and one for the leaving pop-up. When c opens, b
// needs the leaving place, so a is deleted although it has not reached its hidden position.
TEST_F(PopUpHandlerTest, ThirdPopUpDeletesTheOneStillLeaving)
{
    Open("a");
    Step();
    Open("b");
    Step();
    Open("c");
    // Comparing the whole journal also shows that being replaced does not call OnClose on a
    // pop-up.
    EXPECT_EQ(Journal(), std::vector<std::string>{"a deleted"});
    EXPECT_EQ(handler->GetLeavingPopUp()->GetTargetPosition().y, -300.0f);
    EXPECT_EQ(static_cast<CProbe*>(handler->GetLeavingPopUp())->name, "b");
}

TEST_F(PopUpHandlerTest, EscapeWhileSlidingInOnlyCallsOnClose)
{
    CProbe* a = Open("a");
    Step();
    handler->Close();
    EXPECT_EQ(Journal(), std::vector<std::string>{"a OnClose"});
    EXPECT_EQ(handler->GetPopUp(), a);
    EXPECT_FALSE(handler->IsClosing());

    handler->OnEnter();
    EXPECT_EQ(Journal().size(), 1u) << "Enter while sliding does nothing";

    // Once the pop-up stands, the same two calls take effect: OnEnter reaches it, and Close moves
    // it from the open place to the leaving one.
    StepUntilStill(a);
    handler->OnEnter();
    EXPECT_EQ(Journal().back(), "a OnEnter");
    handler->Close();
    EXPECT_TRUE(handler->IsClosing());
    EXPECT_EQ(handler->GetPopUp(), nullptr);
    EXPECT_EQ(handler->GetLeavingPopUp(), a);
    EXPECT_FALSE(handler->IsDone());

    int steps = 0;
    while (!handler->IsDone() && steps < 40) {
        EXPECT_NE(handler->GetLeavingPopUp(), nullptr) << "done only once the pop-up has left";
        Step();
        ++steps;
    }
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(Journal().back(), "a deleted");
}

// CloseWhenStill differs from Close in that it is remembered: Close during the slide leaves the
// pop-up open, while this one takes effect by itself once the pop-up has stopped.
TEST_F(PopUpHandlerTest, ALinesCloseWhileSlidingInWaitsUntilThePopUpStands)
{
    // A request's outcome may close its connecting box before the box stands.
    CProbe* a = Open("a");
    Step();
    handler->CloseWhenStill();
    EXPECT_EQ(handler->GetPopUp(), a);
    EXPECT_TRUE(a->IsMoving());
    int steps = 0;
    while (handler->GetPopUp() == a && steps < 40) {
        Step();
        ++steps;
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(handler->GetPopUp(), nullptr);
    EXPECT_TRUE(handler->IsClosing());

    // A pop-up that replaces the sliding one meanwhile stays.
    Open("b");
    // The waiting close belongs to b, the pop-up open at the time of the call. If it were kept for
    // whichever pop-up stands next, c would be closed after its slide; the extra step below gives
    // that a chance to show.
    handler->CloseWhenStill();
    CProbe* c = Open("c");
    StepUntilStill(c);
    Step();
    EXPECT_EQ(handler->GetPopUp(), c);
}

// With equal positions the pop-up is never moving, so Close is not taken for one during the slide,
// and a single step is enough to delete it and finish the layer. Other tests use such pop-ups to
// skip the slide.
TEST_F(PopUpHandlerTest, PopUpWithEqualPositionsIsShownAndClosedAtOnce)
{
    CProbe* a = Open("a", Pos(5, 5), Pos(5, 5));
    EXPECT_FALSE(a->IsMoving());
    handler->Close();
    EXPECT_TRUE(handler->IsClosing());
    Step();
    EXPECT_TRUE(handler->IsDone());
}

TEST_F(PopUpHandlerTest, CloseRequestOfTheOpenPopUpClosesItButTheLeavingOnesFlagIsIgnored)
{
    CProbe* a = Open("a", Pos(5, 5), Pos(5, 5));
    CProbe* b = Open("b", Pos(5, 5), Pos(5, 900));
    // This must come before the step: a is already at its hidden position, so the next step
    // deletes it and the pointer dangles.
    a->RequestClose();
    Step();
    EXPECT_EQ(handler->GetPopUp(), b) << "the leaving pop-up's close flag is never read";
    b->RequestClose();
    int steps = 0;
    while (handler->GetPopUp() == b && steps < 40) {
        Step();
        ++steps;
    }
    // One step was taken before the loop, so this is the 19th of b's slide: 895 * 0.65^19 leaves
    // about 0.25 pixels, near enough to count as still.
    EXPECT_EQ(steps, 18) << "closed at the first step after which it no longer moves";
    EXPECT_EQ(handler->GetPopUp(), nullptr);
    EXPECT_TRUE(handler->IsClosing());
}

// Creators return a new object that the handler then owns. The first argument becomes the probe's
// name, so a test can tell which request made it.
pindle::IPopUpWindow* MakeProbe(const std::vector<std::string>& args)
{
    return new CProbe(args.empty() ? "made" : args[0]);
}

pindle::IPopUpWindow* MakeNothing(const std::vector<std::string>&) { return nullptr; }

TEST_F(PopUpHandlerTest, OpenPopUpUsesTheRowOfItsNumber)
{
    CPopUpRow row(90, &MakeProbe);
    handler->OpenPopUp(90, {"x", "y"});
    ASSERT_NE(handler->GetPopUp(), nullptr);
    EXPECT_EQ(static_cast<CProbe*>(handler->GetPopUp())->name, "x");
    EXPECT_EQ(handler->GetPopUp()->GetTargetPosition().y, 250.0f);
}

TEST_F(PopUpHandlerTest, OpeningWhileClosingKeepsTheHandlerOpen)
{
    CPopUpRow row(90, &MakeProbe);
    CProbe* a = Open("a", Pos(5, 5), Pos(5, 5));
    handler->Close();
    EXPECT_TRUE(handler->IsClosing());
    handler->OpenPopUp(90, {"b"});
    EXPECT_FALSE(handler->IsClosing());
    // Forty steps are more than a needs to leave and b to slide in, so a closing state left over
    // from before would have finished the layer by now.
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_FALSE(handler->IsDone());
    (void)a;
}

TEST_F(PopUpHandlerTest, RequestThatOpensNothingNeverLeavesAnEmptyLayer)
{
    struct SCase
    {
        const char* what;
        int id;
        pindle::PopUpCreator creator;
    };
    for (const SCase& c : {SCase{"no row", 91, nullptr}, SCase{"creator gives nothing", 91, &MakeNothing},
                           SCase{"above the table", 500, nullptr}}) {
        SCOPED_TRACE(c.what);
        CPopUpRow row(c.id, c.creator);
        // The new handler is built before reset deletes the old one, so two exist for a moment. A
        // fresh one is needed because each case must start with a layer that never held a pop-up.
        handler.reset(new CPopUpHandler);
        handler->OpenPopUp(c.id, {});
        EXPECT_EQ(handler->GetPopUp(), nullptr);
        Step();
        EXPECT_TRUE(handler->IsDone()) << "an empty layer must not hold the game";
    }
    // With a pop-up open, a request that opens nothing leaves it open.
    CPopUpRow row(92, &MakeNothing);
    handler.reset(new CPopUpHandler);
    CProbe* a = Open("a", Pos(5, 5), Pos(5, 5));
    // The creator runs and returns null, so a must not have been sent away before the result was
    // known.
    handler->OpenPopUp(92, {});
    EXPECT_EQ(handler->GetPopUp(), a);
    Step();
    EXPECT_FALSE(handler->IsDone());
    // While the last pop-up leaves, such a request keeps the layer closing.
    handler->Close();
    handler->OpenPopUp(92, {});
    Step();
    EXPECT_TRUE(handler->IsDone());
}

TEST_F(PopUpHandlerTest, PopUpWhoseDestructorOpensAnotherMeetsASettledHandler)
{
    CPopUpRow row(90, &MakeProbe);
    CProbe* a = Open("a", Pos(5, 5), Pos(5, 5));
    CPopUpHandler* h = handler.get();
    // The destructor calls back into the handler while the handler is in the middle of deleting.
    // This works only if its places for pop-ups are already up to date before the delete.
    a->onDelete = [h] { h->OpenPopUp(90, {"from a"}); };
    // Closing: a leaves and arrives at once; its deletion opens a new pop-up.
    handler->Close();
    Step();
    ASSERT_NE(handler->GetPopUp(), nullptr);
    EXPECT_EQ(static_cast<CProbe*>(handler->GetPopUp())->name, "from a");
    Step();
    EXPECT_FALSE(handler->IsDone()) << "the new pop-up keeps the layer open";

    // Replaced twice: the dropped leaving pop-up opens one more while SetPopUp runs.
    CProbe* b = Open("b");
    b->onDelete = [h] { h->OpenPopUp(90, {"from b"}); };
    Open("c");
    // Opening d puts c in the leaving place and deletes b, whose destructor opens "from b" inside
    // this call. That inner call drops c and sends d away, so the pop-up just passed in ends up
    // leaving.
    Open("d");
    ASSERT_NE(handler->GetPopUp(), nullptr);
    EXPECT_EQ(static_cast<CProbe*>(handler->GetPopUp())->name, "from b");
    EXPECT_EQ(static_cast<CProbe*>(handler->GetLeavingPopUp())->name, "d");

    // And when the handler itself goes.
    CProbe* e = Open("e");
    bool reached = false;
    e->onDelete = [&reached] { reached = true; };
    // Reset here and not in TearDown, because the callback writes to a local variable that is gone
    // once the test body ends.
    handler.reset();
    EXPECT_TRUE(reached);
}

// A pop-up that is a child of the desktop, as every box is.
class CDesktopBox : public pindle::IPopUpWindow, public vosk::ui::CWidget
{
public:
    explicit CDesktopBox(const std::string& name)
        : IPopUpWindow(Pos(100, 250), Pos(100, -300)),
          CWidget(vosk::ui::CDesktopWidget::GetSingleton(), vosk::CRect<int>(100, -300, 200, 100), false, name, "")
    {
    }
    // The box has two possible deleters, its parent desktop and the handler, so the journal entry
    // counts how often it is really destroyed.
    ~CDesktopBox() override { Journal().push_back(GetName() + " deleted"); }
    void SetWidgetPosition(const Position& p) override { MoveToXY(int(p.x), int(p.y)); }
};

// The interface stopped while boxes are shown ("stoptask(ui)" in the developer console): the
// desktop deletes them first; the layer lets go of them without deleting them again and
// closes, whether they were open, leaving, or both, and whether it is stepped or deleted next.
TEST_F(PopUpHandlerTest, BoxesTheDesktopDeletedAreLetGoAndTheLayerCloses)
{
    struct SCase
    {
        const char* what;
        bool leaving;
        bool stepAfter;
    };
    const SCase cases[] = {
        {"open box, stepped", false, true},
        {"open box, handler deleted", false, false},
        {"open and leaving boxes, stepped", true, true},
        {"open and leaving boxes, handler deleted", true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        handler.reset(new CPopUpHandler);
        if (c.leaving)
            handler->SetPopUp(new CDesktopBox("first"));
        handler->SetPopUp(new CDesktopBox("box"));
        // Clears the entries of earlier cases, so the counts below belong to this case alone.
        Journal().clear();
        vosk::ui::CDesktopWidget::Delete();
        const std::size_t deleted = c.leaving ? 2u : 1u;
        EXPECT_EQ(Journal().size(), deleted) << "the desktop deleted them";
        EXPECT_EQ(handler->GetPopUp(), nullptr);
        EXPECT_EQ(handler->GetLeavingPopUp(), nullptr);
        EXPECT_EQ(handler->GetStopEventsWidget(), nullptr);
        if (c.stepAfter) {
            // Enter and Close on a layer whose boxes are gone must not touch the deleted objects.
            handler->OnEnter();
            handler->Close();
            Step();
            Step();
            EXPECT_TRUE(handler->IsDone());
            // The layer still opens what it is given.
            CProbe* next = Open("next");
            EXPECT_EQ(handler->GetPopUp(), next);
        }
        handler.reset();
        // The extra entry is the probe "next", which is no child of the desktop and so is deleted
        // by the handler: two boxes with steps give 3, without steps 2.
        EXPECT_EQ(Journal().size(), deleted + (c.stepAfter ? 1u : 0u)) << "nothing deleted twice";
    }
}

}  // namespace

namespace {

TEST(PopUpBox, CoordinatesTruncateTowardZeroWithinBounds)
{
    struct SCase
    {
        float value;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 249.76 is about where the default slide stops, so the widget stands at 249. Converting 3e9,
    // an infinity or NaN straight to int is undefined in C++, hence the limits of one million
    // either way and 0 for NaN.
    for (const SCase& c : {SCase{249.76f, 249}, SCase{-0.5f, 0}, SCase{-299.9f, -299}, SCase{3e9f, 1000000},
                           SCase{-3e9f, -1000000}, SCase{inf, 1000000}, SCase{-inf, -1000000},
                           SCase{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(pindle::TruncatePopUpCoordinate(c.value), c.expected);
    }
}

}  // namespace
