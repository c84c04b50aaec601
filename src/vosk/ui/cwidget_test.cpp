// CWidgetTest: five cases over trees of test widgets (lifetimes, rectangles, child order,
// layout expressions, event routing), each checking what its steps are there to show.
#include "vosk/ui/cwidget_test.h"

#include <memory>

#include "vosk/gfx/texturemanager.h"
#include "vosk/tester/testcheck.h"
#include "vosk/tester/tester.h"
#include "vosk/ui/desktopwidget.h"

namespace vosk {
namespace ui {
namespace test {

namespace {

// Raised by the tester's constructor and lowered by its destructor. The cases compare it with a
// value taken beforehand, not with zero, so testers already alive do not disturb them.
int liveTesters = 0;

// Owns a tree through its top widget. Testers below it are held as raw pointers, because their
// parent deletes them and a second owner would delete them again.
typedef std::unique_ptr<CWidgetTester> TesterPtr;

CRect<int> Rect(int x, int y, int w, int h)
{
    return CRect<int>(x, y, w, h);
}

TesterPtr MakeRoot(const CRect<int>& rect, int value = 0)
{
    return TesterPtr(new CWidgetTester(nullptr, rect, false, value));
}

// Case 1: a widget deletes its children, and a chain below it.
int LifetimeCase()
{
    const int before = CWidgetTester::GetLiveCount();
    delete new CWidgetTester(nullptr, Rect(0, 0, 0, 0), false, 0);
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before);

    TesterPtr root = MakeRoot(Rect(0, 0, 0, 0));
    // The raw results of new are dropped on purpose: the parent takes ownership, and the root with
    // its eight children gives the nine counted below.
    for (int i = 0; i < 8; ++i)
        new CWidgetTester(root.get(), Rect(0, 0, 0, 0), false, 0);
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before + 9);
    VOSK_TEST_CHECK(root->GetChildren().size() == 8);
    root.reset();
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before);

    root = MakeRoot(Rect(0, 0, 0, 0));
    // Each new tester becomes the parent of the next, giving a chain nine deep. The count matches
    // the flat tree, but here the deletion has to pass down through every level.
    CWidget* last = root.get();
    for (int i = 0; i < 8; ++i)
        last = new CWidgetTester(last, Rect(0, 0, 0, 0), false, 0);
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before + 9);
    root.reset();
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before);
    return 0;
}

// Case 2: absolute and relative rectangles, moves, and children scaled by their parent.
int RectangleCase()
{
    TesterPtr lone = MakeRoot(Rect(0, 1, 2, 3));
    VOSK_TEST_CHECK(lone->GetRect() == Rect(0, 1, 2, 3));
    lone.reset();

    TesterPtr root = MakeRoot(Rect(10, 10, 20, 20));
    // Absolute rectangles are kept as given, although the parent does not start at the origin.
    CWidgetTester* child = new CWidgetTester(root.get(), Rect(11, 12, 13, 14), false, 0);
    CWidgetTester* grandchild = new CWidgetTester(child, Rect(21, 22, 3, 4), false, 0);
    VOSK_TEST_CHECK(child->GetRect() == Rect(11, 12, 13, 14) && grandchild->GetRect() == Rect(21, 22, 3, 4));

    // Assigning the new root deletes the old tree, so child and grandchild dangle until they are
    // set again.
    root = MakeRoot(Rect(10, 10, 20, 20));
    child = new CWidgetTester(root.get(), Rect(1, 2, 13, 14), true, 0);
    grandchild = new CWidgetTester(child, Rect(10, 10, 3, 4), true, 0);
    // Relative positions add up along the chain: 10 + 1 and 10 + 2 put the child at (11, 12), and
    // adding 10 to each puts the grandchild at (21, 22).
    VOSK_TEST_CHECK(child->GetRect() == Rect(11, 12, 13, 14) && grandchild->GetRect() == Rect(21, 22, 3, 4));
    VOSK_TEST_CHECK(grandchild->GetRelativeRect() == Rect(10, 10, 3, 4));

    root = MakeRoot(Rect(10, 10, 20, 20));
    child = new CWidgetTester(root.get(), Rect(1, 2, 13, 14), true, 0);
    grandchild = new CWidgetTester(child, Rect(10, 10, 3, 4), true, 0);
    // A move of the root carries both descendants along while their sizes stay the same.
    root->MoveTo(CWidget::Point(0, 0));
    VOSK_TEST_CHECK(child->GetRect() == Rect(1, 2, 13, 14) && grandchild->GetRect() == Rect(11, 12, 3, 4));
    root->MoveByXY(5, 5);
    VOSK_TEST_CHECK(root->GetRect() == Rect(5, 5, 20, 20));
    VOSK_TEST_CHECK(child->GetRect() == Rect(6, 7, 13, 14) && grandchild->GetRect() == Rect(16, 17, 3, 4));

    root = MakeRoot(Rect(0, 0, 100, 1000));
    root->ResizeWH(1000, 10000);
    CWidgetTester* v = new CWidgetTester(root.get(), Rect(0, 0, 10, 11), true, 0);
    v->Resize(CWidget::Point(100, 1000));
    // The root's height falls from 10000 to 100, so v's height falls from 1000 to 10; the root's
    // width is unchanged, and so is v's.
    root->ResizeWH(1000, 100);
    VOSK_TEST_CHECK(v->GetRect() == Rect(0, 0, 100, 10));
    v->ResizeWH(100, 100);
    // Only the width shrinks here, by ten, so v goes from 100 to 10 wide and keeps its height.
    // Each axis scales on its own.
    root->ResizeWH(100, 100);
    VOSK_TEST_CHECK(v->GetRect() == Rect(0, 0, 10, 100));
    root->ResizeWH(100, 1000);
    root->ResizeWH(1000, 1000);
    VOSK_TEST_CHECK(v->GetRect() == Rect(0, 0, 100, 1000));
    // Unlike v, s does not start at the origin, so this also checks that positions scale: 900
    // becomes 90 and 100 becomes 10.
    CWidgetTester* s = new CWidgetTester(root.get(), Rect(900, 100, 100, 900), true, 0);
    root->ResizeWH(100, 100);
    VOSK_TEST_CHECK(s->GetRect() == Rect(90, 10, 10, 90) && v->GetRect() == Rect(0, 0, 10, 100));
    // Added while v is shrunk to 10 by 100. When the root grows tenfold, v does too, and t must
    // follow through v: (1, 2, 3, 4) becomes (10, 20, 30, 40).
    CWidgetTester* t = new CWidgetTester(v, Rect(1, 2, 3, 4), true, 0);
    root->ResizeWH(1000, 1000);
    VOSK_TEST_CHECK(s->GetRect() == Rect(900, 100, 100, 900) && v->GetRect() == Rect(0, 0, 100, 1000));
    VOSK_TEST_CHECK(t->GetRect() == Rect(10, 20, 30, 40));
    return 0;
}

// Case 3: children lie below their parent, the front-most sibling lowest, and deletions
// leave the order consistent.
int ChildOrderCase()
{
    const int before = CWidgetTester::GetLiveCount();
    TesterPtr a = MakeRoot(Rect(0, 0, 1, 1));
    CWidgetTester* b = new CWidgetTester(a.get(), Rect(0, 0, 1, 1), false, 0);
    CWidgetTester* k = new CWidgetTester(a.get(), Rect(0, 0, 1, 1), false, 0);
    CWidgetTester* d = new CWidgetTester(b, Rect(0, 0, 1, 1), false, 0);
    // Each widget takes one depth step and a subtree's steps are contiguous: b and d use 24 and
    // 23, so the later sibling k starts at 22. The span of 4 counts the widget itself and all its
    // descendants.
    VOSK_TEST_CHECK(a->GetDepth() == 25 && b->GetDepth() == 24 && d->GetDepth() == 23 && k->GetDepth() == 22);
    VOSK_TEST_CHECK(a->GetSpan() == 4);
    a.reset();

    TesterPtr e = MakeRoot(Rect(0, 0, 1, 1));
    delete new CWidgetTester(e.get(), Rect(0, 0, 1, 1), false, 0);
    VOSK_TEST_CHECK(e->HasNoChildren() && e->GetSpan() == 1);
    CWidgetTester* g = new CWidgetTester(e.get(), Rect(0, 0, 1, 1), false, 0);
    CWidgetTester* h = new CWidgetTester(e.get(), Rect(0, 0, 1, 1), false, 0);
    new CWidgetTester(g, Rect(0, 0, 1, 1), false, 0);
    VOSK_TEST_CHECK(g->GetDepth() == 24 && h->GetDepth() == 22);
    // Deleting g also deletes its child, which frees two steps: h moves from 22 to 24 and the span
    // drops from 4 to 2.
    delete g;
    VOSK_TEST_CHECK(e->GetChildren().size() == 1 && h->GetDepth() == 24 && e->GetSpan() == 2);
    e.reset();
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before);

    TesterPtr o = MakeRoot(Rect(0, 0, 1, 1));
    CWidgetTester* u = new CWidgetTester(o.get(), Rect(0, 0, 1, 1), false, 0);
    CWidgetTester* v = new CWidgetTester(o.get(), Rect(0, 0, 1, 1), false, 0);
    u->BringToFront();
    // The repeated call must change nothing, as u is already in front.
    u->BringToFront();
    VOSK_TEST_CHECK(u->GetDepth() == 23 && v->GetDepth() == 24);
    v->BringToFront();
    // The child added to u, now the rear sibling, pushes v down by one step, from 23 to 22.
    CWidgetTester* w = new CWidgetTester(u, Rect(0, 0, 1, 1), false, 0);
    VOSK_TEST_CHECK(u->GetDepth() == 24 && w->GetDepth() == 23 && v->GetDepth() == 22);
    // Of these three only u has a sibling to pass, so the final order rests on its call; w moves
    // with its parent.
    w->BringToFront();
    u->BringToFront();
    o->BringToFront();
    VOSK_TEST_CHECK(o->GetChildren().front() == u);
    VOSK_TEST_CHECK(v->GetDepth() == 24 && u->GetDepth() == 23 && w->GetDepth() == 22 && o->GetSpan() == 4);
    return 0;
}

// Case 4: layouts evaluated at once, and again against every new parent rectangle.
int LayoutCase()
{
    TesterPtr p = MakeRoot(Rect(0, 0, 100, 100));
    CWidgetTester* k = new CWidgetTester(p.get(), Rect(1, 2, 3, 4), false, 0);
    k->SetLayout("parent.x + 10", "parent.y + 11", "parent.w / 10", "parent.h / 10");
    VOSK_TEST_CHECK(k->GetRect() == Rect(10, 11, 10, 10));
    // Centres a 10 by 10 box: 100 / 2 - 5 = 45 on both axes.
    k->SetLayout("parent.x + (parent.w / 2 - 5)", "parent.y + (parent.h / 2 - 5)", "10", "10");
    VOSK_TEST_CHECK(k->GetRect() == Rect(45, 45, 10, 10));
    // The fractional factor gives 90 for the size and 50 - 45 = 5 for the offset, with spaces
    // inside the parentheses as a further check of the parser.
    k->SetLayout("parent.x + ( parent.w / 2 - ( parent.w * 0.9 / 2 ) )",
                 "parent.y + ( parent.h / 2 - ( parent.h * 0.9 / 2 ) )", "parent.w * 0.9", "parent.h * 0.9");
    VOSK_TEST_CHECK(k->GetRect() == Rect(5, 5, 90, 90));
    k->SetLayout("parent.x + 1", "parent.y + 2", "parent.w - 3", "parent.h - 4");
    VOSK_TEST_CHECK(k->GetRect() == Rect(1, 2, 97, 96));

    p->MoveTo(CWidget::Point(10, 10));
    VOSK_TEST_CHECK(k->GetRect() == Rect(11, 12, 97, 96));
    p->MoveByXY(1, 2);
    VOSK_TEST_CHECK(k->GetRect() == Rect(12, 14, 97, 96));
    // Going away and back must give the earlier rectangle exactly, since the layout is evaluated
    // from the parent and does not accumulate offsets.
    p->MoveTo(CWidget::Point(0, 1));
    p->MoveTo(CWidget::Point(10, 10));
    VOSK_TEST_CHECK(k->GetRect() == Rect(11, 12, 97, 96));
    // The expressions replace proportional scaling: 10 - 3 and 10 - 4 give 7 by 6, and growing
    // back to 100 gives 97 by 96 again, with no rounding loss.
    p->ResizeWH(10, 10);
    VOSK_TEST_CHECK(k->GetRect() == Rect(11, 12, 7, 6));
    p->ResizeWH(100, 10);
    VOSK_TEST_CHECK(k->GetRect() == Rect(11, 12, 97, 6));
    p->ResizeWH(10, 100);
    VOSK_TEST_CHECK(k->GetRect() == Rect(11, 12, 7, 96));
    p->ResizeWH(100, 100);
    VOSK_TEST_CHECK(k->GetRect() == Rect(11, 12, 97, 96));
    return 0;
}

// Puts the desktop back to the size it had.
class CDesktopSizeKeeper
{
public:
    CDesktopSizeKeeper() : desktop(CDesktopWidget::GetSingleton()), saved(desktop->GetRect()) {}
    ~CDesktopSizeKeeper() { desktop->ResizeWH(saved.w, saved.h); }
    CDesktopSizeKeeper(const CDesktopSizeKeeper&) = delete;
    CDesktopSizeKeeper& operator=(const CDesktopSizeKeeper&) = delete;

    // Must stay declared before saved, whose initialiser reads the rectangle through this pointer.
    // The desktop has to outlive the keeper.
    CDesktopWidget* desktop;
    CRect<int> saved;
};

int RoutingOnOneTree()
{
    TesterPtr t = MakeRoot(Rect(0, 0, 100, 100));
    t->HandleEvent(CMouseEvent(4, 10, 10, 1, nullptr));
    // The first event over a widget is preceded by one of type 3. The later events find the
    // pointer already there, so no second 3 comes between 5 and 1.
    VOSK_TEST_CHECK(t->lastEvent == 4 && t->previousEvent == 3);
    t->HandleEvent(CMouseEvent(5, 10, 10, 1, nullptr));
    t->HandleEvent(CMouseEvent(1, 10, 10, 1, nullptr));
    VOSK_TEST_CHECK(t->lastEvent == 1 && t->previousEvent == 5);
    t.reset();

    TesterPtr p = MakeRoot(Rect(0, 0, 100, 100));
    CWidgetTester* c1 = new CWidgetTester(p.get(), Rect(10, 10, 80, 80), false, 1);
    CWidgetTester* c2 = new CWidgetTester(c1, Rect(20, 20, 10, 10), false, 2);
    p->HandleEvent(CMouseEvent(1, 5, 5, 0, nullptr));
    p->HandleEvent(CMouseEvent(1, 10, 10, 0, nullptr));
    p->HandleEvent(CMouseEvent(1, 20, 20, 0, nullptr));
    // Moving on to c2 sends type 2 to c1, which the pointer left, and then type 3 and the event
    // itself to c2.
    VOSK_TEST_CHECK(c1->lastEvent == 2 && c2->lastEvent == 1 && c2->previousEvent == 3);
    p->HandleEvent(CMouseEvent(1, 5, 5, 0, nullptr));
    VOSK_TEST_CHECK(c2->lastEvent == 2 && p->lastEvent == 1);

    // With these types ignored, c2 lets the event fall through to c1, and c1 becomes the hovered
    // widget although c2 lies under the pointer.
    for (int type = 1; type <= 3; ++type)
        c2->SetEventIgnored(type, true);
    p->HandleEvent(CMouseEvent(1, 20, 20, 0, nullptr));
    VOSK_TEST_CHECK(c2->lastEvent == 2 && c1->lastEvent == 1 && GetHoveredWidget() == c1);
    p->HandleEvent(CMouseEvent(4, 20, 20, 0, nullptr));
    // Type 4 is still taken by c2, but the 3 that would come first is suppressed, so its previous
    // event is still the old 2.
    VOSK_TEST_CHECK(c2->lastEvent == 4 && c2->previousEvent == 2 && c1->lastEvent == 2);
    for (int type = 1; type <= 3; ++type)
        c2->SetEventIgnored(type, false);
    p->HandleEvent(CMouseEvent(1, 20, 20, 0, nullptr));
    // No 3 comes before this event, because the press had already made c2 the hovered widget.
    VOSK_TEST_CHECK(c2->lastEvent == 1 && c2->previousEvent == 4);
    p.reset();
    // Deleting the hovered widget must clear the global pointer to it.
    VOSK_TEST_CHECK(GetHoveredWidget() == nullptr);
    return 0;
}

int RoutingThroughTheDesktop(CDesktopWidget* desktop)
{
    // Large enough for the testers to lie inside without being moved, and for the press at (101,
    // 101) to miss d yet hit the desktop.
    desktop->ResizeWH(500, 500);
    TesterPtr d(new CWidgetTester(desktop, Rect(0, 0, 100, 100), false, 0));
    // Testers take focus events only once these types are enabled; g below keeps the default and
    // so never gets the focus.
    d->SetEventIgnored(8, false);
    d->SetEventIgnored(9, false);
    desktop->HandleEvent(CMouseEvent(1, 5, 5, 0, nullptr));
    desktop->HandleEvent(CMouseEvent(4, 10, 10, 1, nullptr));
    // The desktop routes the press first and asks for focus afterwards, hence 4 and then 8.
    VOSK_TEST_CHECK(d->lastEvent == 8 && d->previousEvent == 4 && GetFocusedWidget() == d.get());
    desktop->HandleEvent(CMouseEvent(4, 101, 101, 1, nullptr));
    // The press outside first moves the hover, which sends 2 to d, and then nobody accepts the
    // focus, so d gets 9.
    VOSK_TEST_CHECK(d->lastEvent == 9 && d->previousEvent == 2 && GetFocusedWidget() == nullptr);
    d.reset();

    // The same events again with d gone, to show that neither hover nor focus still leads to the
    // deleted widget.
    desktop->HandleEvent(CMouseEvent(1, 5, 5, 0, nullptr));
    desktop->HandleEvent(CMouseEvent(4, 10, 10, 1, nullptr));
    TesterPtr g(new CWidgetTester(desktop, Rect(0, 0, 100, 100), false, 0));
    CWidgetTester* l = new CWidgetTester(g.get(), Rect(10, 10, 50, 50), false, 0);
    l->SetEventIgnored(8, false);
    l->SetEventIgnored(9, false);
    desktop->HandleEvent(CMouseEvent(4, 5, 5, 1, nullptr));
    VOSK_TEST_CHECK(g->lastEvent == 4 && GetFocusedWidget() == nullptr);
    desktop->HandleEvent(CMouseEvent(4, 11, 11, 1, nullptr));
    VOSK_TEST_CHECK(l->lastEvent == 8 && l->previousEvent == 4 && GetFocusedWidget() == l);
    // This press lands on g, which refuses focus, so l loses it although the press was inside its
    // own parent.
    desktop->HandleEvent(CMouseEvent(4, 5, 5, 1, nullptr));
    VOSK_TEST_CHECK(l->lastEvent == 9 && l->previousEvent == 2 && GetFocusedWidget() == nullptr);
    return 0;
}

// Case 5: events reach the deepest widget that takes them; focus follows first-button presses.
int RoutingCase()
{
    VOSK_TEST_CHECK(RoutingOnOneTree() == 0);
    CDesktopSizeKeeper keeper;
    // The testers in that function are destroyed before it returns, so the keeper resizes a
    // desktop that no longer holds them.
    const int result = RoutingThroughTheDesktop(keeper.desktop);
    VOSK_TEST_CHECK(result == 0);
    return 0;
}

// Silences image-load errors for the testers' empty sprite names while it lives.
class CImageErrorsOff
{
public:
    // The old value is saved and put back, not simply set to true, so nested use or a switch that
    // was already off survives.
    CImageErrorsOff() : saved(g_ReportImageErrors) { g_ReportImageErrors = false; }
    ~CImageErrorsOff() { g_ReportImageErrors = saved; }
    CImageErrorsOff(const CImageErrorsOff&) = delete;
    CImageErrorsOff& operator=(const CImageErrorsOff&) = delete;

private:
    bool saved;
};

int RunCases()
{
    CImageErrorsOff quiet;
    const int before = CWidgetTester::GetLiveCount();
    VOSK_TEST_CHECK(LifetimeCase() == 0);
    VOSK_TEST_CHECK(RectangleCase() == 0);
    VOSK_TEST_CHECK(ChildOrderCase() == 0);
    VOSK_TEST_CHECK(LayoutCase() == 0);
    // Read before the routing case, whose size keeper has already run when the comparison follows.
    const CRect<int> desktopBefore = CDesktopWidget::GetSingleton()->GetRect();
    VOSK_TEST_CHECK(RoutingCase() == 0);
    VOSK_TEST_CHECK(CDesktopWidget::GetSingleton()->GetRect() == desktopBefore);
    VOSK_TEST_CHECK(CWidgetTester::GetLiveCount() == before);
    return 0;
}

}  // namespace

CWidgetTester::CWidgetTester(CWidget* parent, const CRect<int>& rect, bool relative, int value)
    : CWidget(parent, rect, relative, std::string(), std::string()), value(value)
{
    ++liveTesters;
}

CWidgetTester::~CWidgetTester()
{
    --liveTesters;
}

void CWidgetTester::OnMouseEvent(const CMouseEvent& event)
{
    // The shift must come before the new type is stored. Two slots are enough to check a pair such
    // as enter and press.
    previousEvent = lastEvent;
    lastEvent = event.type;
}

void CWidgetTester::OnFocusEvent(const CFocusEvent& event)
{
    previousEvent = lastEvent;
    lastEvent = event.type;
}

int CWidgetTester::GetLiveCount()
{
    return liveTesters;
}

int CWidgetTest()
{
    // The result is held so that the reset runs after a failed case too, and only once the cases'
    // testers are gone.
    const int result = RunCases();
    CWidgetGraphics::ResetDefault();
    return result;
}

namespace {

// Constructed during static initialisation, which is how the test reaches the tester without a
// call from elsewhere in this code.
tester::CTester registerWidget(CWidgetTest, "CWidgetTest", "..\\src\\vosk\\ui\\tests\\cwidget_test");

}  // namespace

}  // namespace test
}  // namespace ui
}  // namespace vosk
