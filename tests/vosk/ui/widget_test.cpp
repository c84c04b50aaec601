/*
 * Exercises the base widget on its own: building and destroying trees, lookup, depths, geometry,
 * layouts and sprites. The tests build small trees with the root on the stack or in a smart
 * pointer and children from new, act on one node, then read the effect on its relatives, since a
 * change to a widget usually reaches its children, siblings or sprite. The test widget adds a
 * switchable clamp and a relayout counter, and a probe sprite shows what the graphics object
 * passes on. Hover, focus and the default graphics are shared by the whole process, so the fixture
 * and some tests put them back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "ui_test_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/widget.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/signalslot/signal.h"

using namespace uitest;
using vosk::CSmartPtr;
using vosk::CSprite;
using vosk::ui::CWidgetGraphics;

namespace {

// An alias is enough because these tests need no members of their own; the fixture clears hover,
// focus and the journal before and after each one.
typedef UiTest WidgetTest;

// Records the sizes it is given; type as asked.
class CProbeSprite : public CSprite
{
public:
    explicit CProbeSprite(int type = 0) : type(type) {}
    int GetType() const override { return type; }
    // Does not call the base class, so the size shows up only in the recorded fields; the tests
    // read those and not the sprite's own size.
    void Resize(int w, int h) override
    {
        lastW = w;
        lastH = h;
        ++resizes;
    }

    int type;
    // -1 tells "never resized" apart from a real size of 0, and the counter also catches a
    // repeated call with an unchanged size.
    int lastW = -1, lastH = -1, resizes = 0;
};

}  // namespace

// Construction

TEST_F(WidgetTest, ConstructionClampsRelativeRectanglesAndJoinsInFront)
{
    CTestWidget parent(nullptr, Rect(100, 50, 200, 100));
    // Has to come before the children are made, because the constructor already asks the parent to
    // clamp.
    parent.clampChildren = true;
    // A relative rectangle is offset by the parent's corner: 10 + 100 = 110 and 20 + 50 = 70.
    CTestWidget* first = new CTestWidget(&parent, Rect(10, 20, 30, 40), true, "first");
    // This one is absolute: x 0 is raised to 100, y 0 to 50, and width 500 is cut to 200, while
    // height 10 fits and stays.
    CTestWidget* clamped = new CTestWidget(&parent, Rect(0, 0, 500, 10), false, "clamped");
    EXPECT_EQ(first->GetRect(), Rect(110, 70, 30, 40));
    EXPECT_EQ(first->GetRelativeRect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(clamped->GetRect(), Rect(100, 50, 200, 10));
    ASSERT_EQ(parent.GetChildren().size(), 2u);
    EXPECT_EQ(parent.GetChildren().front(), clamped);
    EXPECT_EQ(first->GetParent(), &parent);
    // The vector comparison fixes the order too, so a new widget's ignore list must start with 9,
    // then 8.
    EXPECT_EQ(first->GetIgnoredEvents(), (std::vector<int>{9, 8}));
    EXPECT_EQ(first->GetGraphics(), parent.GetGraphics());

    CWidget made;
    EXPECT_EQ(made.GetRect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(made.GetParent(), nullptr);
    // A widget without a parent starts at 25; the depths expected in the other tests count down
    // from here.
    EXPECT_EQ(made.GetDepth(), 25);
    EXPECT_EQ(made.GetSpan(), 1);
    EXPECT_TRUE(made.GetSprite().IsNull());
    EXPECT_EQ(made.GetGraphics(), CWidgetGraphics::GetDefault());
    EXPECT_EQ(made.GetResizeMode(), 1);
}

TEST_F(WidgetTest, DestructionLeavesNoStateBehind)
{
    auto root = std::make_unique<CWidget>(nullptr, Rect(0, 0, 100, 100), false, "root", "");
    CWidget* child = new CWidget(root.get(), Rect(0, 0, 10, 10), false, "child", "");
    CWidget* grandchild = new CWidget(child, Rect(0, 0, 5, 5), false, "grandchild", "");
    // Hover and capture sit on the grandchild and focus on the child, so deleting the child has to
    // clean up for its whole subtree and not just for itself.
    vosk::ui::SetHoveredWidget(grandchild);
    vosk::ui::SetFocusedWidget(child);
    vosk::ui::CaptureMouse(grandchild);
    delete child;
    EXPECT_EQ(vosk::ui::GetHoveredWidget(), nullptr);
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
    EXPECT_TRUE(vosk::ui::IsKeyboardReceiver(nullptr));
    EXPECT_FALSE(vosk::ui::IsMouseCaptured(grandchild));
    EXPECT_TRUE(root->HasNoChildren());
    // The span had been 3 with both descendants; it must shrink again or later siblings would get
    // depths that are too low.
    EXPECT_EQ(root->GetSpan(), 1);
}

// A slot pointing at a widget goes with the widget.
namespace {
class CSlotTarget : public vosk::ui::CWidget
{
public:
    void Hit() { ++hits; }
    // Static so that the count can still be read after the target has been deleted.
    static int hits;
};
int CSlotTarget::hits = 0;
}  // namespace

TEST_F(WidgetTest, SignalsPointingAtADeletedWidgetAreDetached)
{
    vosk::CSignal clicked;
    CSlotTarget* target = new CSlotTarget;
    clicked.Connect(new vosk::CSlot(target, &CSlotTarget::Hit));
    clicked.Emit();
    EXPECT_EQ(CSlotTarget::hits, 1);
    delete target;
    EXPECT_EQ(clicked.GetConnectionCount(), 0u);
    // Had the slot stayed connected, this would call a method on a deleted object; the unchanged
    // count shows that nothing ran.
    clicked.Emit();
    EXPECT_EQ(CSlotTarget::hits, 1);
}

// Tree

TEST_F(WidgetTest, FindsChildrenByNameAndPoint)
{
    CWidget root(nullptr, Rect(0, 0, 100, 100), false, "root", "");
    CWidget* back = new CWidget(&root, Rect(0, 0, 50, 50), false, "twin", "");
    CWidget* inner = new CWidget(back, Rect(10, 10, 10, 10), false, "inner", "");
    CWidget* front = new CWidget(&root, Rect(0, 0, 30, 30), false, "twin", "");
    // Two children share this name; the one created last stands first in the list and wins.
    EXPECT_EQ(root.FindChildByName("twin"), front);  // front of the list first
    // The search goes below direct children, and the next check shows that it includes the
    // starting widget as well.
    EXPECT_EQ(root.FindChildByName("inner"), inner);
    EXPECT_EQ(root.FindChildByName("root"), &root);
    EXPECT_EQ(root.FindChildByName("none"), nullptr);

    const struct
    {
        // Right and bottom edges are exclusive: the root covers x from 0 to 99, so x = 100 finds
        // nothing. At (12, 45) the point is past the inner widget, which ends at y = 19, so the
        // back child itself is found.
        int x, y;
        CWidget* found;
    } points[] = {
        {15, 15, front},  // the front child overlaps the other's inner widget
        {40, 40, back},   {12, 45, back}, {60, 60, &root}, {100, 5, nullptr}, {-1, 5, nullptr},
    };
    for (const auto& p : points)
        EXPECT_EQ(root.FindWidgetAt(CWidget::Point(p.x, p.y)), p.found) << p.x << ", " << p.y;
    // Already in front, so this changes nothing; the next call puts the other child ahead, and
    // (15, 15) then reaches its inner widget.
    front->BringToFront();
    back->BringToFront();
    EXPECT_EQ(root.FindWidgetAt(CWidget::Point(15, 15)), inner);
}

TEST_F(WidgetTest, SetParentKeepsTheAbsoluteRectangleClampedByTheNewParent)
{
    CTestWidget a(nullptr, Rect(0, 0, 100, 100));
    CTestWidget b(nullptr, Rect(200, 200, 50, 50));
    b.clampChildren = true;
    CWidget* child = new CWidget(&a, Rect(10, 10, 80, 20), false, "c", "");
    // The absolute rectangle (10, 10, 80, 20) is kept and then clamped by the new parent: x and y
    // rise to 200, width 80 drops to 50, height 20 stays.
    child->SetParent(&b);
    EXPECT_EQ(child->GetParent(), &b);
    EXPECT_TRUE(a.HasNoChildren());
    EXPECT_EQ(child->GetRect(), Rect(200, 200, 50, 20));
    EXPECT_EQ(child->GetDepth(), 24);

    // Below itself: refused, nothing changes.
    CWidget* below = new CWidget(child, Rect(200, 200, 5, 5), false, "below", "");
    // Accepting this would make a loop cut off from the root, and any walk up or down the tree
    // would never end. AddChild below must refuse the same way, for a widget itself and for an
    // ancestor.
    child->SetParent(below);
    EXPECT_EQ(child->GetParent(), &b);
    b.AddChild(&b);
    below->AddChild(child);
    EXPECT_EQ(child->GetParent(), &b);
    EXPECT_EQ(b.GetChildren().size(), 1u);
}

TEST_F(WidgetTest, EventTypesAreIgnoredOnceAndUnignoredOnce)
{
    CWidget w(nullptr, Rect(0, 0, 1, 1), false, "", "");
    // A second entry for 9 would survive one un-ignore, so the list must not hold duplicates.
    w.SetEventIgnored(9, true);  // already ignored: stays so
    EXPECT_TRUE(w.IsEventIgnored(9));
    EXPECT_EQ(w.GetIgnoredEvents(), (std::vector<int>{9, 8}));
    w.SetEventIgnored(1, false);  // not ignored: nothing
    EXPECT_FALSE(w.IsEventIgnored(1));
    w.SetEventIgnored(8, false);
    EXPECT_FALSE(w.IsEventIgnored(8));
    EXPECT_EQ(w.GetIgnoredEvents(), (std::vector<int>{9}));
}

// Depths

TEST_F(WidgetTest, DepthsOfChildrenLieBelowTheirParentFrontMostLowest)
{
    CWidget parent(nullptr, Rect(0, 0, 10, 10), false, "", "");
    CWidget* first = new CWidget(&parent, Rect(0, 0, 1, 1), false, "", "");
    CWidget* second = new CWidget(&parent, Rect(0, 0, 1, 1), false, "", "");
    CWidget* third = new CWidget(&parent, Rect(0, 0, 1, 1), false, "", "");
    // A child's depth is the parent's depth minus 1, minus the spans of the siblings behind it.
    // Here the third child gets 25 - 1 - 1 - 1 = 22.
    EXPECT_EQ(third->GetDepth(), 22);
    EXPECT_EQ(second->GetDepth(), 23);
    EXPECT_EQ(first->GetDepth(), 24);
    EXPECT_EQ(parent.GetSpan(), 4);
    first->BringToFront();
    EXPECT_EQ(first->GetDepth(), 22);
    EXPECT_EQ(third->GetDepth(), 23);
    EXPECT_EQ(second->GetDepth(), 24);

    // A subtree moves with its root, and the siblings in front make room for it.
    CWidget* a = new CWidget(third, Rect(0, 0, 1, 1), false, "", "");
    // The third child now spans 3 with its two descendants, so the first, in front of it, drops to
    // 25 - 1 - 1 - 3 = 20. The parent's span is 1 + 1 + 3 + 1 = 6.
    CWidget* b = new CWidget(a, Rect(0, 0, 1, 1), false, "", "");
    EXPECT_EQ(third->GetDepth(), 23);
    EXPECT_EQ(a->GetDepth(), 22);
    EXPECT_EQ(b->GetDepth(), 21);
    EXPECT_EQ(first->GetDepth(), 20);
    EXPECT_EQ(parent.GetSpan(), 6);
    third->BringToFront();
    EXPECT_EQ(second->GetDepth(), 24);
    EXPECT_EQ(first->GetDepth(), 23);
    EXPECT_EQ(third->GetDepth(), 22);
    EXPECT_EQ(a->GetDepth(), 21);
    EXPECT_EQ(b->GetDepth(), 20);
    // Takes its own child along, so the span falls by 2. The third child keeps 22 because only
    // siblings behind it count towards its depth.
    delete a;
    EXPECT_EQ(parent.GetSpan(), 4);
    EXPECT_EQ(third->GetDepth(), 22);
}

// Geometry

TEST_F(WidgetTest, MovingAParentMovesEveryDescendantByTheAppliedDelta)
{
    CTestWidget root(nullptr, Rect(0, 0, 100, 100));
    CTestWidget* child = new CTestWidget(&root, Rect(10, 10, 50, 50));
    CWidget* grandchild = new CWidget(child, Rect(20, 20, 5, 5), false, "", "");
    root.MoveByXY(5, 0);
    EXPECT_EQ(child->GetRect(), Rect(15, 10, 50, 50));
    EXPECT_EQ(grandchild->GetRect(), Rect(25, 20, 5, 5));
    root.MoveTo(CWidget::Point(0, 0));
    EXPECT_EQ(grandchild->GetRect(), Rect(20, 20, 5, 5));

    // The child is stopped by its parent's clamp at x = 0: its own children move by what
    // was applied.
    root.clampChildren = true;
    // The request leads to (-20, 17) and the clamp makes it (0, 17), so the applied step is (-10,
    // 7). The grandchild goes from (20, 20) to (10, 27); passing on the requested -30 would tear
    // it away from its parent.
    child->MoveByXY(-30, 7);
    EXPECT_EQ(child->GetRect(), Rect(0, 17, 50, 50));
    EXPECT_EQ(grandchild->GetRect(), Rect(10, 27, 5, 5));
    child->MoveByXY(-5, 0);  // clamped to nothing
    EXPECT_EQ(grandchild->GetRect(), Rect(10, 27, 5, 5));

    // SetRect touches neither the children nor the clamp.
    child->SetRect(Rect(-50, -50, 1, 1));
    EXPECT_EQ(child->GetRect(), Rect(-50, -50, 1, 1));
    EXPECT_EQ(grandchild->GetRect(), Rect(10, 27, 5, 5));
}

TEST_F(WidgetTest, ResizeLaysOutTheChildrenOnlyWhenTheSizeChanges)
{
    CTestWidget root(nullptr, Rect(0, 0, 100, 100));
    CTestWidget* child = new CTestWidget(&root, Rect(0, 0, 10, 10));
    root.ResizeWH(100, 100);
    EXPECT_EQ(child->relayouts, 0);
    // The child has the default scaling mode, so it becomes 20 x 10 here.
    root.ResizeWH(200, 100);
    EXPECT_EQ(child->relayouts, 1);
    CTestWidget* grandchild = new CTestWidget(child, Rect(0, 0, 10, 10));
    grandchild->clampChildren = false;
    child->clampChildren = true;
    root.clampChildren = true;
    // The root's clamp limits this one; the child's own clamp concerns only the grandchild. The
    // size goes from 20 x 10 to 200 x 100, which counts as one change.
    child->ResizeWH(500, 500);  // clamped to the parent's size: 200 x 100
    EXPECT_EQ(child->GetRect(), Rect(0, 0, 200, 100));
    EXPECT_EQ(grandchild->relayouts, 1);
    // The comparison is made on the clamped size, not on the requested one, so a different request
    // with the same result lays out nothing.
    child->ResizeWH(300, 400);  // clamped to the same size again: nothing
    EXPECT_EQ(grandchild->relayouts, 1);
}

TEST_F(WidgetTest, LayoutExpressionsFollowTheParent)
{
    CWidget parent(nullptr, Rect(10, 10, 400, 200), false, "", "");
    CTestWidget* child = new CTestWidget(&parent, Rect(0, 0, 1, 1));
    CWidget* inner = new CWidget(child, Rect(3, 3, 3, 3), false, "", "");
    child->SetLayout("parent.x + 2", "parent.y + 22", "parent.w - 4", "parent.h - 24");
    // With the parent at (10, 10, 400, 200): 10 + 2, 10 + 22, 400 - 4 and 200 - 24.
    EXPECT_EQ(child->GetRect(), Rect(12, 32, 396, 176));
    EXPECT_EQ(inner->GetRect(), Rect(3, 3, 3, 3));  // SetLayout leaves the children
    ASSERT_NE(child->GetLayout(), nullptr);
    parent.ResizeWH(500, 300);
    EXPECT_EQ(child->GetRect(), Rect(12, 32, 496, 276));
    parent.MoveToXY(20, 10);
    EXPECT_EQ(child->GetRect(), Rect(22, 32, 496, 276));

    // "this" is the rectangle before the layout is applied; all four see the same one.
    child->SetLayout("this.x + this.w", "this.y", "this.w / 2", "this.x");
    // The old rectangle is (22, 32, 496, 276), so x = 22 + 496 = 518 and w = 248. The height reads
    // the old x, 22, and not the new 518.
    EXPECT_EQ(child->GetRect(), Rect(518, 32, 248, 22));

    // Plain numbers drop the layout; "12.7" reads 12, signs are kept.
    child->SetLayout("10", "-5", "+20", "12.7");
    EXPECT_EQ(child->GetLayout(), nullptr);
    EXPECT_EQ(child->GetRect(), Rect(10, -5, 20, 12));
    child->SetLayout("-", "1", "2", "3");  // a lone minus is an expression: 0
    // One entry that is not a plain number is enough to keep all four as a layout.
    EXPECT_NE(child->GetLayout(), nullptr);
    EXPECT_EQ(child->GetRect(), Rect(0, 1, 2, 3));
}

TEST_F(WidgetTest, RelayoutFollowsTheResizeMode)
{
    const struct
    {
        // The parent doubles from 400 x 300 to 800 x 600. Scaling doubles all four values.
        // Centring moves only the centre: for the 3 x 3 child it is 0 + 1 = 1, doubled to 2, and
        // minus the half of 1 gives a corner at 1.
        int mode;
        CRect<int> child;  // relative to the parent at (0, 0)
        CRect<int> expected;
    } cases[] = {
        {1, Rect(100, 50, 200, 100), Rect(200, 100, 400, 200)},  // scale
        {1, Rect(-3, 5, 7, 9), Rect(-6, 10, 14, 18)},
        {2, Rect(100, 50, 200, 100), Rect(300, 150, 200, 100)},  // centre (200, 100) to (400, 200)
        {2, Rect(0, 0, 3, 3), Rect(1, 1, 3, 3)},                 // integer half of 3 is 1
        {0, Rect(100, 50, 200, 100), Rect(100, 50, 200, 100)},   // keep
        {7, Rect(100, 50, 200, 100), Rect(100, 50, 200, 100)},   // unknown mode: nothing
    };
    for (const auto& c : cases) {
        CWidget parent(nullptr, Rect(0, 0, 400, 300), false, "", "");
        CTestWidget* child = new CTestWidget(&parent, c.child);
        child->SetResizeMode(c.mode);
        parent.ResizeWH(800, 600);
        EXPECT_EQ(child->GetRect(), c.expected) << "mode " << c.mode;
    }

    // Keep: the parent's clamp decides.
    CTestWidget parent(nullptr, Rect(0, 0, 400, 300));
    CTestWidget* child = new CTestWidget(&parent, Rect(100, 50, 350, 100));
    child->SetResizeMode(0);
    parent.clampChildren = true;
    parent.ResizeWH(300, 300);
    // Width 350 is cut to 300 while x stays 100: the test clamp treats position and size
    // separately, so the child may still reach past the parent's right edge.
    EXPECT_EQ(child->GetRect(), Rect(100, 50, 300, 100));
}

// Old parent sizes of 0 or less count as ratio 1; scaled values stay in the int range.
TEST_F(WidgetTest, RelayoutAfterAParentWithoutSizeIsDefined)
{
    const struct
    {
        // The ratio is taken per axis: with an old size of 0 x 100 and a new one of 50 x 50, x and
        // width stay while y and height halve. In the last centring row the range limit applies to
        // the finished corner; limiting the centre first would give INT_MAX - 1.
        int mode;
        CRect<int> oldParent;
        CRect<int> newSize;
        CRect<int> child;
        CRect<int> expected;
    } cases[] = {
        {1, Rect(0, 0, 0, 0), Rect(0, 0, 1024, 768), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        {2, Rect(0, 0, 0, 0), Rect(0, 0, 1024, 768), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        {1, Rect(0, 0, -5, 0), Rect(0, 0, 1024, 768), Rect(10, 20, 30, 40), Rect(10, 20, 30, 40)},
        {1, Rect(0, 0, 0, 100), Rect(0, 0, 50, 50), Rect(10, 20, 30, 40), Rect(10, 10, 30, 20)},
        {1, Rect(0, 0, 1, 1), Rect(0, 0, INT_MAX, INT_MAX), Rect(0, 0, 1000, 3), Rect(0, 0, INT_MAX, INT_MAX)},
        {2, Rect(0, 0, 1, 1), Rect(0, 0, INT_MAX, 1), Rect(1000, 0, 2, 2), Rect(INT_MAX, 0, 2, 2)},
    };
    for (const auto& c : cases) {
        CWidget parent(nullptr, c.oldParent, false, "", "");
        CTestWidget* child = new CTestWidget(nullptr, c.child);
        child->SetResizeMode(c.mode);
        child->SetParent(&parent);
        parent.ResizeWH(c.newSize.w, c.newSize.h);
        EXPECT_EQ(child->GetRect(), c.expected) << "mode " << c.mode << " old " << c.oldParent.w << " x "
                                                << c.oldParent.h;
    }
}

// Sprites

TEST_F(WidgetTest, TheSpriteFollowsRectangleAndDepthThroughTheGraphics)
{
    CWidget parent(nullptr, Rect(0, 0, 100, 100), false, "", "");
    CWidget* child = new CWidget(&parent, Rect(5, 6, 7, 8), false, "", "");
    CProbeSprite* probe = new CProbeSprite;
    // Setting a sprite places it at once, with position, size and depth, without waiting for the
    // next move. The raw pointer is kept only to read the probe.
    child->SetSprite(CSmartPtr<CSprite>(probe));
    EXPECT_EQ(probe->GetX(), 5);
    EXPECT_EQ(probe->GetY(), 6);
    EXPECT_EQ(probe->lastW, 7);
    EXPECT_EQ(probe->lastH, 8);
    EXPECT_EQ(probe->GetZ(), 24);

    child->MoveByXY(10, 0);
    child->ResizeWH(20, 30);
    EXPECT_EQ(probe->GetX(), 15);
    EXPECT_EQ(probe->lastW, 20);
    // It takes depth 23, in front of the child, which therefore stays at 24.
    new CWidget(&parent, Rect(0, 0, 1, 1), false, "", "");  // a new front child
    EXPECT_EQ(probe->GetZ(), 24);
    new CWidget(child, Rect(0, 0, 1, 1), false, "", "");  // the child's span grows: it stays
    child->BringToFront();
    EXPECT_EQ(probe->GetZ(), child->GetDepth());

    // A pop-up's own graphics puts its sprites 40 in front.
    CWidgetGraphics popUp(-40, true);
    // Changing the graphics must place the current sprite again straight away, as no move or
    // resize follows before the check.
    child->SetGraphics(&popUp);
    EXPECT_EQ(probe->GetZ(), child->GetDepth() - 40);
    EXPECT_EQ(popUp.GetSpriteZ(child->GetSprite()), child->GetDepth() - 40);

    // Animated sprites keep their size.
    CProbeSprite* animated = new CProbeSprite(CWidgetGraphics::kAnimatedSprite);
    child->SetSprite(CSmartPtr<CSprite>(animated));
    child->ResizeWH(50, 50);
    // Zero also covers the moment of setting the sprite, not just the resize; its position is
    // still applied.
    EXPECT_EQ(animated->resizes, 0);
    EXPECT_EQ(animated->GetX(), 15);
    child->SetSprite(CSmartPtr<CSprite>());
    child->ResizeWH(60, 60);  // no sprite: nothing to place
}

TEST_F(WidgetTest, ResettingTheDefaultGraphicsKeepsItValidForItsWidgets)
{
    CWidgetGraphics* shared = CWidgetGraphics::GetDefault();
    CWidget root(nullptr, Rect(0, 0, 1, 1), false, "", "");
    shared->SetZOffset(-7);
    vosk::ui::SetScreenSpace(false);
    CWidgetGraphics::ResetDefault();
    // The reset happens in place. Widgets hold a plain pointer to this object, so replacing it
    // would leave them with a stale one.
    EXPECT_EQ(CWidgetGraphics::GetDefault(), shared);
    EXPECT_EQ(root.GetGraphics(), shared);
    EXPECT_EQ(shared->GetZOffset(), 0);
    EXPECT_FALSE(shared->IsScreenSpace());
    vosk::ui::SetScreenSpace(true);
    // The object outlives this test and takes the flag over on a reset, so this puts it back in
    // screen space for the tests that follow.
    CWidgetGraphics::ResetDefault();
    EXPECT_TRUE(shared->IsScreenSpace());
}

TEST_F(WidgetTest, AnEmptySpriteNameGivesNoSprite)
{
    EXPECT_TRUE(CWidgetGraphics::GetDefault()->LoadSprite("").IsNull());
    // The widget has a real size, so the missing sprite cannot be put down to an empty rectangle.
    CWidget w(nullptr, Rect(0, 0, 10, 10), false, "", "");
    EXPECT_TRUE(w.GetSprite().IsNull());
}
