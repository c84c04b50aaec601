/*
 * Checks how the desktop widget clamps and scales its children, routes mouse and keyboard events,
 * moves the focus and repeats held keys, and how the widget factory and the built-in widget test
 * deal with it. Events enter through HandleEvent; recorder widgets write what reaches them to one
 * shared journal, which is compared as pairs of widget name and event type in order of arrival.
 * The desktop, the focus, the mouse capture and the screen-space switch are global, so a test sets
 * the size it counts on and clears the journal between steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/fake_clock.h"
#include "vosk/gfx/texturemanager.h"
#include "ui_test_support.h"
#include "vosk/tester/tester.h"
#include "vosk/ui/cwidget_test.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/widgetfactory.h"

using namespace uitest;
using vosk::ui::CDesktopWidget;
using vosk::ui::CKeyboardEvent;
using vosk::ui::IEvent;

namespace {

typedef UiTest DesktopTest;

// A type of its own, so that a dynamic_cast can tell whether a later registration replaced the
// first maker.
class COtherWidget : public CWidget
{
};
typedef std::vector<CDelivery> Deliveries;

// The desktop is a singleton that GetSingleton makes when there is none. Setting the size here
// keeps the expected rectangles independent of any size it had before.
CDesktopWidget* ScreenDesktop(int w = 1024, int h = 768)
{
    CDesktopWidget* desktop = CDesktopWidget::GetSingleton();
    desktop->ResizeWH(w, h);
    return desktop;
}

}  // namespace

TEST_F(DesktopTest, KeepsChildrenInsideWhileSwitchedOn)
{
    CDesktopWidget* desktop = ScreenDesktop();
    EXPECT_TRUE(desktop->GetKeepChildrenInside());
    // The offending edge is moved back and the size is kept: x 1000 with width 100 becomes 1024 -
    // 100 = 924, and y -20 becomes 0. A child 2000 wide cannot fit, so its x becomes 1024 - 2000 =
    // -976.
    const struct
    {
        CRect<int> asked;
        CRect<int> inside;
    } cases[] = {
        {Rect(1000, -20, 100, 50), Rect(924, 0, 100, 50)},
        {Rect(-5, 700, 10, 100), Rect(0, 668, 10, 100)},
        {Rect(10, 10, 2000, 50), Rect(-976, 10, 2000, 50)},  // wider: flush with the right edge
        {Rect(10, 10, 100, 100), Rect(10, 10, 100, 100)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop->ClampChildRect(c.asked), c.inside);

    // The same rule through a real move: the child's request is clamped by its parent while the
    // switch is on and taken as asked once it is off.
    CWidget* child = new CWidget(desktop, Rect(0, 0, 100, 50), false, "", "");
    child->MoveToXY(1000, -20);
    EXPECT_EQ(child->GetRect(), Rect(924, 0, 100, 50));
    desktop->SetKeepChildrenInside(false);
    child->MoveToXY(1000, -20);
    EXPECT_EQ(child->GetRect(), Rect(1000, -20, 100, 50));
}

TEST_F(DesktopTest, WorldSpaceGivesTheDesktopAFixedWorldRectangle)
{
    // 1000 x 500 gives exact factors: 20480 / 1000 = 20.48 and 15360 / 500 = 30.72, so the 100 x
    // 100 child becomes 2048 x 3072 without rounding.
    CDesktopWidget* desktop = ScreenDesktop(1000, 500);
    CWidget* child = new CWidget(desktop, Rect(100, 100, 100, 100), false, "", "");
    vosk::ui::SetScreenSpace(false);
    EXPECT_EQ(desktop->GetRect(), Rect(-10240, -7680, 20480, 15360));
    // The child was scaled with the desktop and moved with it.
    EXPECT_EQ(child->GetRect(), Rect(2048 - 10240, 3072 - 7680, 2048, 3072));
    // In world space a new screen size must not touch the world rectangle.
    desktop->ResizeWH(800, 600);
    EXPECT_EQ(desktop->GetRect(), Rect(-10240, -7680, 20480, 15360));
    vosk::ui::SetScreenSpace(true);  // nothing else changes
    EXPECT_EQ(desktop->GetRect(), Rect(-10240, -7680, 20480, 15360));

    // A desktop made in world space starts with the world rectangle.
    CDesktopWidget::Delete();
    // The switch goes to world space with no desktop of ours alive, and the second Delete drops
    // one that may have come up meanwhile, so GetSingleton has to build it with world space
    // already on.
    vosk::ui::SetScreenSpace(false);
    CDesktopWidget::Delete();
    EXPECT_EQ(CDesktopWidget::GetSingleton()->GetRect(), Rect(-10240, -7680, 20480, 15360));
}

TEST_F(DesktopTest, FirstButtonPressesMoveTheFocus)
{
    CDesktopWidget* desktop = ScreenDesktop();
    CRecorder* input = new CRecorder(desktop, Rect(10, 10, 100, 20), "input", true);
    new CRecorder(desktop, Rect(200, 10, 100, 20), "label");

    // The widget first hears that the pointer came onto it (3), then the press (4), and only then
    // that it got the focus (8).
    desktop->HandleEvent(Mouse(4, 20, 15, 1));
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), input);
    EXPECT_EQ(Journal(), (Deliveries{{"input", 3}, {"input", 4}, {"input", 8}}));

    Journal().clear();
    desktop->HandleEvent(Mouse(4, 20, 15, 1));  // on the focused widget: nothing changes
    EXPECT_EQ(Journal(), (Deliveries{{"input", 4}}));

    Journal().clear();
    // The last argument is a set of button bits, and only bit 1 moves the focus. These presses
    // also take the pointer off the input and onto the label, so those events are cleared away
    // before the next step.
    desktop->HandleEvent(Mouse(4, 500, 500, 4));  // another button: the focus stays
    desktop->HandleEvent(Mouse(4, 250, 15, 2 | 4));
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), input);

    Journal().clear();
    // Bit 1 counts even together with others. The label gets the press first; then the input loses
    // the focus (9), and nobody gains it.
    desktop->HandleEvent(Mouse(4, 250, 15, 1 | 4));  // on a widget that takes no focus
    EXPECT_EQ(Journal(), (Deliveries{{"label", 4}, {"input", 9}}));
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
    EXPECT_TRUE(vosk::ui::IsKeyboardReceiver(nullptr));

    // Gives the focus back to the input, so that the press on empty space has something to take
    // away.
    desktop->HandleEvent(Mouse(4, 20, 15, 1));
    Journal().clear();
    desktop->HandleEvent(Mouse(4, 600, 600, 1));  // empty desktop space
    EXPECT_EQ(Journal(), (Deliveries{{"input", 2}, {"input", 9}}));
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
}

TEST_F(DesktopTest, KeyboardEventsGoOnlyToTheKeyboardReceiver)
{
    CDesktopWidget* desktop = ScreenDesktop();
    CRecorder* input = new CRecorder(desktop, Rect(10, 10, 100, 20), "input", true);
    // Covers the whole desktop but takes no focus; keys must not find it by position.
    new CRecorder(desktop, Rect(0, 0, 1024, 768), "cover");
    CDesktopWidget::CKeyRepeat* repeat = desktop->GetKeyRepeat();

    // Key presses are entered in the repeat table even when no widget can receive them, hence one
    // held key here.
    desktop->HandleEvent(CKeyboardEvent(6, 97, 'a'));  // no receiver: recorded only
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(repeat->GetHeldKeys(), 1);
    desktop->SetFocus(input);
    Journal().clear();
    desktop->HandleEvent(CKeyboardEvent(6, 98, 0x162));
    desktop->HandleEvent(CKeyboardEvent(7, 97, 'a'));
    EXPECT_EQ(Journal(), (Deliveries{{"input", 6}, {"input", 7}}));
    EXPECT_EQ(input->keys, (std::vector<int>{98, 97}));
    ASSERT_NE(repeat->GetEntry(98), nullptr);
    EXPECT_EQ(repeat->GetEntry(98)->character, 0x62);  // low byte
    EXPECT_EQ(repeat->GetEntry(97), nullptr);

    // Codes outside 0 to 323 are not recorded, and releasing a key that is not held must not lower
    // the count. Keys 98 and 323 remain, which makes two.
    for (int key : {-1, 324, 100000})
        desktop->HandleEvent(CKeyboardEvent(6, key, 0));
    desktop->HandleEvent(CKeyboardEvent(7, 55, 0));  // never pressed
    desktop->HandleEvent(CKeyboardEvent(6, 323, 0));  // "no key" is a code too
    EXPECT_EQ(repeat->GetHeldKeys(), 2);
}

TEST_F(DesktopTest, MouseEventsReachCapturedObjectsBeforeTheTree)
{
    CDesktopWidget* desktop = ScreenDesktop();
    CRecorder* dragged = new CRecorder(desktop, Rect(0, 0, 10, 10), "dragged");
    new CRecorder(desktop, Rect(100, 100, 10, 10), "under");
    // The point (105, 105) lies outside the dragged widget, so only the capture can bring it the
    // move. The widget under the pointer still gets its own events afterwards.
    vosk::ui::CaptureMouse(dragged);
    desktop->HandleEvent(Mouse(1, 105, 105));
    EXPECT_EQ(Journal(), (Deliveries{{"dragged", 1}, {"under", 3}, {"under", 1}}));
    // The capture is global and would otherwise outlast this test's widgets.
    vosk::ui::ReleaseMouse(dragged);
}

// A key held 700 ms: the first repeat comes at the first pass more than 650 ms after the
// press, passes lie more than 25 ms apart, so at most two repeats.
TEST_F(DesktopTest, HeldKeysRepeatAfterTheDelayOncePerPass)
{
    // The clock has to stand at 1000 before the repeater is made, because lastRepeat is compared
    // below with the time since then. This repeater is separate from the desktop's own, but sends
    // to the same focused widget.
    testsupport::CFakeClock clock(1000);
    CDesktopWidget::CKeyRepeat repeat;
    CDesktopWidget* desktop = ScreenDesktop();
    CRecorder* input = new CRecorder(desktop, Rect(0, 0, 10, 10), "input", true);
    desktop->SetFocus(input);
    Journal().clear();

    EXPECT_EQ(repeat.RunRepeatPass(), 0);  // nothing held
    repeat.KeyDown(80, 'p');
    std::vector<unsigned> repeatsAt;
    unsigned lastPass = 0;
    // Stepping by one millisecond finds the exact time of each pass. Repeats can only fall in 651
    // to 700, and passes are at least 26 ms apart: after 651 and 677 a third would come at 703,
    // too late.
    for (unsigned t = 1; t <= 700; ++t) {
        clock.Set(1000 + t);
        const int sent = repeat.RunRepeatPass();
        if (static_cast<unsigned>(repeat.lastRepeat) == t && t != lastPass) {
            EXPECT_TRUE(lastPass == 0 || t - lastPass > 25) << t;
            lastPass = t;
        }
        for (int i = 0; i < sent; ++i)
            repeatsAt.push_back(t);
    }
    ASSERT_FALSE(repeatsAt.empty());
    EXPECT_LE(repeatsAt.size(), 2u);
    EXPECT_GT(repeatsAt.front(), 650u);
    // KeyDown on the repeater only records the key, so the widget has seen the repeats and no
    // initial press.
    EXPECT_EQ(input->keys, std::vector<int>(repeatsAt.size(), 80));

    // Once past the delay a key repeats every pass; its release stops it.
    clock.Set(2000);
    EXPECT_EQ(repeat.RunRepeatPass(), 1);
    clock.Set(2010);
    EXPECT_EQ(repeat.RunRepeatPass(), 0);  // within the interval
    repeat.KeyUp(80);
    // 90 ms after the last call the interval is over, so only the release can explain that nothing
    // is sent.
    clock.Set(2100);
    EXPECT_EQ(repeat.RunRepeatPass(), 0);
    EXPECT_EQ(repeat.GetHeldKeys(), 0);
}

TEST_F(DesktopTest, TheFactoryKeepsTheFirstMakerAndMakesTheDesktopOnce)
{
    vosk::ui::CWidgetFactory* factory = vosk::ui::CWidgetFactory::GetSingleton();
    ASSERT_TRUE(factory->IsRegistered("CWidget"));
    ASSERT_TRUE(factory->IsRegistered("CDesktopWidget"));
    // Makers are compared by pointer: neither the typed nor the ready-made registration may
    // displace the first one under a name.
    const vosk::ui::impl::IGenericMaker* first = factory->GetMaker("CWidget");
    factory->RegisterMaker<COtherWidget>("CWidget");
    factory->RegisterMaker("CWidget", new vosk::ui::impl::CDesktopFactoryMaker);
    EXPECT_EQ(factory->GetMaker("CWidget"), first);

    CWidget* made = factory->Create("CWidget");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<COtherWidget*>(made), nullptr);
    EXPECT_EQ(made->GetParent(), nullptr);
    EXPECT_EQ(made->GetRect(), Rect(0, 0, 0, 0));
    // A widget from the factory starts without a parent, with an empty rectangle, and ignores the
    // focus events 8 and 9.
    EXPECT_TRUE(made->IsEventIgnored(8) && made->IsEventIgnored(9));
    // Without a parent nothing else would delete it. The desktop below is the shared singleton and
    // is not deleted here.
    delete made;

    CWidget* desktop = factory->Create("CDesktopWidget");
    EXPECT_EQ(desktop, CDesktopWidget::GetSingleton());
    EXPECT_EQ(factory->Create("CDesktopWidget"), desktop);
    EXPECT_EQ(factory->Create("CNoSuchWidget"), nullptr);
}

// The built-in test: registered after the texture manager's, passes, and leaves the desktop,
// the image-error switch and the live testers as they were.
TEST_F(DesktopTest, TheBuiltInWidgetTestPassesAndCleansUp)
{
    vosk::tester::CTester* tests = vosk::tester::CTester::GetSingleton();
    // The test count serves as "not found", since valid indices are below it. If the texture
    // manager's test were missing, the comparison with textureIndex + 1 would fail as well.
    unsigned widgetIndex = tests->GetTestCount(), textureIndex = tests->GetTestCount();
    for (unsigned i = 0; i < tests->GetTestCount(); ++i) {
        if (tests->GetTestName(i) == "CWidgetTest")
            widgetIndex = i;
        if (tests->GetTestName(i) == "CTextureManagerTest")
            textureIndex = i;
    }
    ASSERT_LT(widgetIndex, tests->GetTestCount());
    EXPECT_EQ(widgetIndex, textureIndex + 1);
    EXPECT_EQ(tests->GetTestFile(widgetIndex), "..\\src\\vosk\\ui\\tests\\cwidget_test");

    // An unusual size, so that a desktop left at some default size by the built-in test would
    // show.
    CDesktopWidget* desktop = ScreenDesktop(640, 480);
    vosk::ui::CWidgetGraphics* graphics = vosk::ui::CWidgetGraphics::GetDefault();
    const int live = vosk::ui::test::CWidgetTester::GetLiveCount();
    EXPECT_EQ(tests->RunTest(widgetIndex), 0) << tests->GetFailedAssert() << " " << tests->GetFailedAssertMessage();
    EXPECT_EQ(desktop->GetRect(), Rect(0, 0, 640, 480));
    EXPECT_TRUE(desktop->HasNoChildren());
    EXPECT_EQ(vosk::ui::test::CWidgetTester::GetLiveCount(), live);
    EXPECT_EQ(vosk::ui::CWidgetGraphics::GetDefault(), graphics);
    EXPECT_TRUE(vosk::g_ReportImageErrors);
}
