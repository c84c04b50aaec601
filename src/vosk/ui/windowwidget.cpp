/*
 * Builds a window out of child widgets and turns mouse events into raising, edge resizing and
 * maximizing. Both constructors end in Build, which creates the decoration and the client area
 * with layout expressions over the window's rectangle and connects the buttons' signals to the
 * window. HandleEvent raises the window and passes the event to the base class. OnMouseEvent runs
 * an edge drag: button down stores the grabbed edges and offset, moves feed ResizeTo, button up
 * ends it. ToggleMaximize clears the resizable flag, which keeps a new drag from starting while
 * maximized.
 */
#include "vosk/ui/windowwidget.h"

#include <algorithm>

#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/widgetfactory.h"
#include "vosk/ui/widgetmath.h"

namespace vosk {
namespace ui {

namespace {

// The comma expression runs the registration while statics are initialised and then yields true;
// the constant only gives it a place to run.
const bool windowWidgetRegistered = (CWidgetFactory::GetSingleton()->RegisterMaker<CWindowWidget>("CWindowWidget"), true);

const int kEdge = 3;
const int kCornerBand = 20;

// Cursor numbers of the mouse task's table.
const int kCursorNone = 0;
const int kCursorArrow = 1;
const int kCursorResizeHorizontal = 6;
const int kCursorResizeVertical = 7;
const int kCursorResizeDiagonal1 = 8;
const int kCursorResizeDiagonal2 = 9;

CButtonWidget* DecorationButton(CWidget* window, const std::string& sprite, const char* x, const char* y,
                                const char* w, const char* h)
{
    // The 1 by 1 rectangle is a placeholder; the layout expressions set on the next line describe
    // the real one.
    CButtonWidget* button = new CButtonWidget(window, CRect<int>(0, 0, 1, 1), false, "", sprite);
    button->SetLayout(x, y, w, h);
    return button;
}

}  // namespace

CWindowWidget::CWindowWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                             const std::string& spriteFile)
    : CWidget(parent, rect, relative, name, spriteFile)
{
    Build();
}

CWindowWidget::CWindowWidget()
{
    Build();
}

// The children go with the widget base.
CWindowWidget::~CWindowWidget() = default;

void CWindowWidget::Build()
{
    // In a window at x 100 that is 300 wide, the title bar spans 102 to 398, the maximize button
    // 350 to 370 and the close button 375 to 395, so both buttons lie over the bar.
    titleBar = DecorationButton(this, "data/gui/titlebar.png", "parent.x + 2", "parent.y + 2", "parent.w - 4", "20");
    titleBar->SetDraggable(true);
    titleBar->SetDragButtons(1);

    maximizeButton =
        DecorationButton(this, "data/gui/maximize.png", "parent.x + parent.w - 50", "parent.y + 2", "20", "20");
    maximizeButton->SetDraggable(false);
    maximizeButton->SetDoubleClickEnabled(false);

    closeButton = DecorationButton(this, "data/gui/close.png", "parent.x + parent.w - 25", "parent.y + 2", "20", "20");
    closeButton->SetDoubleClickEnabled(false);
    closeButton->SetDraggable(false);

    // Typed as CWidget so that the object pointer and the CWidget member pointers below name the
    // same class for CSlot.
    CWidget* self = this;
    titleBar->clicked.Connect(new CSlot(self, &CWidget::BringToFront));
    titleBar->dragged.Connect(new CSlot(self, &CWidget::MoveByXY));
    titleBar->doubleClicked.Connect(new CSlot(this, &CWindowWidget::ToggleMaximize));
    maximizeButton->clicked.Connect(new CSlot(this, &CWindowWidget::ToggleMaximize));
    closeButton->clicked.Connect(new CSlot(this, &CWindowWidget::OnClose));

    clientArea = new CWidget(this, CRect<int>(0, 0, 1, 1), false, "", "");
    // Starts right under the 20-pixel title bar and leaves 2 pixels free at the bottom: in a
    // window 200 high it is 176 high, from 22 to 198.
    clientArea->SetLayout("parent.x + 2", "parent.y + 22", "parent.w - 4", "parent.h - 24");

    SetResizeMode(0);
}

CWidget* CWindowWidget::GetClientArea()
{
    return clientArea;
}

void CWindowWidget::OnClose()
{
    closed = true;
}

void CWindowWidget::HandleEvent(const IEvent& event)
{
    // Comes before the routing, so the window is raised whichever widget goes on to handle the
    // press.
    if (event.type == IEvent::event_mouse_button_down)
        BringToFront();
    CWidget::HandleEvent(event);
}

// Maximizing

void CWindowWidget::ToggleMaximize()
{
    CWidget* parent = GetParent();
    if (maximized) {
        maximized = false;
        resizable = true;
        SetResizeMode(0);
        // Size first, then position, the reverse of the order used for maximizing. Either way the
        // window stays inside its parent at each step if the restored rectangle lay inside:
        // growing to a parent's 800 pixels while still at x 50 would reach 850.
        ResizeWH(restoreRect.w, restoreRect.h);
        MoveToXY(restoreRect.x, restoreRect.y);
    } else {
        // Must be saved before the move and resize below overwrite the rectangle. Without a parent
        // the state still switches, but the rectangle stays the same.
        restoreRect = GetRect();
        maximized = true;
        resizable = false;
        SetResizeMode(1);
        if (parent) {
            const CRect<int> p = parent->GetRect();
            MoveToXY(p.x, p.y);
            ResizeWH(p.w, p.h);
        }
    }
    if (parent)
        Relayout(parent->GetRect());
}

// Edges

int CWindowWidget::GetResizeEdges(const Point& p) const
{
    const CRect<int> r = GetRect();
    if (!IsPointInsideRect(p, r))
        return 0;
    // 64-bit sums, so the right and bottom of a window near the int limit do not overflow.
    const std::int64_t x = r.x, y = r.y, right = x + r.w, bottom = y + r.h;
    int edges = 0;
    if (p.x < x + kEdge)
        edges |= kEdgeLeft;
    if (p.x >= right - kEdge)
        edges |= kEdgeRight;
    if (p.y < y + kEdge)
        edges |= kEdgeTop;
    if (p.y >= bottom - kEdge)
        edges |= kEdgeBottom;
    // Only the 3-pixel edges start a resize; the wider corner bands below merely add the
    // neighbouring edge. In a 200 by 100 window at (0, 0), point (10, 1) gives top plus left (5),
    // (100, 1) gives top alone (4), and (10, 10) gives 0.
    if (edges == 0)
        return 0;
    if (p.x < x + kCornerBand)
        edges |= kEdgeLeft;
    if (p.x >= right - kCornerBand)
        edges |= kEdgeRight;
    if (p.y < y + kCornerBand)
        edges |= kEdgeTop;
    if (p.y >= bottom - kCornerBand)
        edges |= kEdgeBottom;
    return edges;
}

int CWindowWidget::GetResizeCursor(const Point& p) const
{
    switch (GetResizeEdges(p)) {
    case kEdgeLeft:
    case kEdgeRight:
        return kCursorResizeHorizontal;
    case kEdgeTop:
    case kEdgeBottom:
        return kCursorResizeVertical;
    case kEdgeLeft | kEdgeTop:
    case kEdgeRight | kEdgeBottom:
        return kCursorResizeDiagonal1;
    case kEdgeRight | kEdgeTop:
    case kEdgeLeft | kEdgeBottom:
        return kCursorResizeDiagonal2;
    // Besides 0, this takes sets with opposite edges, which occur when a side is shorter than two
    // corner bands: at 30 wide, x 15 lies in both the left and the right band.
    default:
        return kCursorNone;
    }
}

void CWindowWidget::ResizeTo(int edges, int ax, int ay)
{
    const CRect<int> old = GetRect();
    CRect<int> r = old;
    if (edges & kEdgeLeft)
        r.x = ax;
    if (edges & kEdgeTop)
        r.y = ay;
    // Taking the grab offset off again gives the pointer itself. For a window at x 100 grabbed at
    // 299 the offset is -199; with the pointer at 349, ax is 150 and the width becomes 349 - 100 =
    // 249.
    if (edges & kEdgeRight)
        r.w = impl::ClampedSubtract(impl::ClampedSubtract(ax, grabOffset.x), r.x);
    if (edges & kEdgeBottom)
        r.h = impl::ClampedSubtract(impl::ClampedSubtract(ay, grabOffset.y), r.y);
    r.w = std::max(r.w, minWidth);
    r.h = std::max(r.h, minHeight);
    // Moving the left or top edge keeps the opposite edge in place.
    r.w = impl::ClampedAdd(r.w, impl::ClampedSubtract(old.x, r.x));
    // Example for the left edge, which works the same way: x going from 100 to 50 widens 200 to
    // 250, and the right edge stays at 300.
    r.h = impl::ClampedAdd(r.h, impl::ClampedSubtract(old.y, r.y));
    if (CWidget* parent = GetParent())
        r = parent->ClampChildRect(r);
    // The minimum is checked again because the left and top adjustment and the parent's clamp come
    // after the first check. Dragging the left edge of a 200 wide window from x 100 to 250 leaves
    // a width of 50; x then goes back to 200 and the width to 100, with the right edge still at
    // 300.
    if (r.w < minWidth) {
        r.x = impl::ClampedAdd(r.x, r.w - minWidth);
        r.w = minWidth;
    }
    if (r.h < minHeight) {
        r.y = impl::ClampedAdd(r.y, r.h - minHeight);
        r.h = minHeight;
    }
    MoveToXY(r.x, r.y);
    ResizeWH(r.w, r.h);
}

// Mouse

void CWindowWidget::ResetCursor(const CMouseEvent& event)
{
    // Resets the cursor only if this window changed it, so a cursor set by another widget is not
    // overwritten.
    if (!cursorChanged)
        return;
    if (IMouse* mouse = event.GetMouse())
        mouse->SetCursor(kCursorArrow);
    cursorChanged = false;
}

void CWindowWidget::OnMouseEvent(const CMouseEvent& event)
{
    const Point p = event.GetPosition();
    const int buttons = event.GetButtons();
    switch (event.type) {
    case IEvent::event_mouse_move:
        // A running drag comes before the edge test, since the pointer may be off the edge band
        // while the size is held at a limit.
        if (resizing) {
            ResizeTo(resizeEdges, impl::ClampedAdd(p.x, grabOffset.x), impl::ClampedAdd(p.y, grabOffset.y));
            return;
        }
        if (GetResizeEdges(p) != 0) {
            if (IMouse* mouse = event.GetMouse())
                mouse->SetCursor(GetResizeCursor(p));
            cursorChanged = true;
            return;
        }
        ResetCursor(event);
        return;
    case IEvent::event_mouse_out:
        // During a drag the pointer can leave the window, so the resize cursor stays until the
        // button goes up.
        if (!resizing)
            ResetCursor(event);
        return;
    case IEvent::event_mouse_button_down:
        if (resizable && (buttons & resizeButtons) != 0 && GetResizeEdges(p) != 0) {
            resizing = true;
            const CRect<int> r = GetRect();
            // Corner minus pointer, kept for the whole drag: grabbing a window at (100, 100) by
            // point (299, 150) stores (-199, -50), which each move adds to the pointer.
            grabOffset = Point(impl::ClampedSubtract(r.x, p.x), impl::ClampedSubtract(r.y, p.y));
            CaptureMouse(this);
            resizeEdges = GetResizeEdges(p);
        }
        return;
    case IEvent::event_mouse_button_up:
        if (resizable && (buttons & resizeButtons) != 0) {
            resizing = false;
            ReleaseMouse(this);
        }
        ResetCursor(event);
        return;
    default:
        return;
    }
}

}  // namespace ui
}  // namespace vosk
