#pragma once
// vosk::ui::CWidget: the base of every widget of engine and game. A widget is a rectangle
// (absolute UI coordinates: screen pixels, or world units when screen space is off) in a
// tree of widgets; it owns its children, shows one sprite placed on its rectangle through
// its graphics (CWidgetGraphics), and has a depth that orders its sprite against the others.
//
// Children: the first entry of the list is the front-most child: it is hit first and has
// the lowest depth. A child's depth lies below its parent's, so children are drawn over
// their parent. Depths may become negative in large trees.
//
// Geometry: SetRect stores a rectangle as it is; MoveBy moves the widget (the parent may
// clamp) and hands the delta actually applied to every child; Resize changes the size (the
// parent may clamp) and lays every child out again. A rectangle can be given as four layout
// expressions (SetLayout, layoutexpression.h) that are evaluated again whenever the parent
// changes size; otherwise the resize mode says how a child follows: 0 keep and clamp,
// 1 scale (a plain widget), 2 move the centre. A parent of size 0 counts as ratio 1.
//
// Events: HandleEvent routes mouse events (types 1, 4, 5) down the tree to the deepest,
// front-most widget under the pointer that does not ignore the type, with the mouse-out
// and mouse-over notices when the hovered widget changes, and focus requests (type 8) to
// the deepest, front-most widget under the point that takes focus. A new widget ignores
// the focus types 8 and 9. Handlers may delete widgets, the one handling included.
//
// Destruction: a widget stops being the hovered and the focused widget, deletes its
// children, leaves its parent and releases its sprite; it leaves the mouse capture list,
// gives up the keyboard, and the slots of signals pointing at it are detached.
// Main thread only.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vosk/gfx/sprite.h"
#include "vosk/ui/eventbase.h"
#include "vosk/ui/layoutexpression.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
namespace ui {

class CWidgetWatch;

class CWidget : public IEventBase
{
public:
    typedef math::CVector2<int> Point;

    // The four layout texts and their compiled programs.
    class CLayout
    {
    public:
        CLayout(const std::string& x, const std::string& y, const std::string& w, const std::string& h);

        // x, y, w and h in that order; all four see the widget's rectangle as it is now.
        CRect<int> Evaluate(const CWidget* widget, const CWidget* parent) const;

        std::string x, y, w, h;

    private:
        impl::CLayoutEvaluator evaluator;
    };

    // Depth bookkeeping: the widget's depth and the number of depth values its subtree uses.
    class CChildOrder
    {
    public:
        explicit CChildOrder(CWidget* owner) : depth(25), span(1), owner(owner) {}

        // Moves the owner and its whole subtree by delta.
        void AddDepth(int delta);
        // Gives the owner's children consecutive depths below the owner's, the back-most
        // highest; with recursive, each child's own children first. With notifyParent, the
        // owner's ancestors make room for a changed span.
        void Renumber(bool recursive, bool notifyParent);
        // A child's span changed: the siblings in front of it move, and so on upwards.
        void ChildSpanChanged(CWidget* child);
        void MoveToFront(CWidget* child);

        int depth;
        int span;
        CWidget* owner;
    };

    // parent may be null; rect is relative to the parent's position when relative is set;
    // the parent clamps it. An empty sprite file gives no sprite.
    CWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
            const std::string& spriteFile);
    // No parent, zero rectangle, no name, no sprite (for the widget factory).
    CWidget();
    ~CWidget() override;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    void HandleEvent(const IEvent& event) override;
    virtual bool HasNoChildren() const;
    virtual void MoveTo(const Point& point);
    virtual void MoveBy(const Point& delta);
    virtual void Resize(const Point& size);
    virtual void ResizeWH(int w, int h);
    virtual int GetResizeMode() const;
    virtual bool IsEventIgnored(int type) const;
    virtual void SetEventIgnored(int type, bool ignore);
    // Gives widget the focus (this widget plays no part): the focused widget gets a
    // focus-lost event unless it ignores type 9, widget a focus-gained event in any case.
    virtual void SetFocus(CWidget* widget);
    // The base returns the rectangle unchanged.
    virtual CRect<int> ClampChildRect(const CRect<int>& rect) const;
    virtual void SetRect(const CRect<int>& rect);
    virtual void UpdateSpriteRect();
    virtual void UpdateSpriteDepth();
    // Called for every child after its parent changed size.
    virtual void Relayout(const CRect<int>& oldParentRect);

    // Tree
    void AddChild(CWidget* child);
    void RemoveChild(CWidget* child);
    // Keeps the absolute rectangle, clamped by the new parent; null leaves the parent only.
    // A new parent below this widget is refused with a log line.
    void SetParent(CWidget* newParent);
    void BringToFront();
    // Depth first: this widget, then each child's subtree in list order.
    CWidget* FindChildByName(const std::string& name);
    // The last widget reached descending into the first child that contains the point.
    CWidget* FindWidgetAt(const Point& point);
    // Null outside this widget; else the first child after skip (from the first when skip
    // is null; none when skip is not a child) that contains the point, else this widget
    // (null when skip is this widget).
    CWidget* FindChildAt(const Point& point, const CWidget* skip);
    CWidget* GetParent() const { return parent; }
    const std::vector<CWidget*>& GetChildren() const { return children; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }
    int GetDepth() const { return childOrder->depth; }
    int GetSpan() const { return childOrder->span; }
    CChildOrder* GetChildOrder() const { return childOrder; }

    // Geometry
    CRect<int> GetRect() const { return rect; }
    CRect<int> GetRelativeRect() const;
    void MoveToXY(int x, int y);
    void MoveByXY(int dx, int dy);
    // Four plain numbers set the rectangle and drop the layout; otherwise the texts are kept
    // and evaluated. Neither clamps nor touches the children.
    void SetLayout(const std::string& x, const std::string& y, const std::string& w, const std::string& h);
    const CLayout* GetLayout() const { return layout; }

    // Sprite and graphics
    CSmartPtr<CSprite> GetSprite() const { return sprite; }
    // Places the sprite on the rectangle at the widget's depth.
    void SetSprite(const CSmartPtr<CSprite>& newSprite);
    // Not owned; the widget's sprite is placed again through it.
    void SetGraphics(CWidgetGraphics* newGraphics);
    CWidgetGraphics* GetGraphics() const { return graphics; }

    const std::vector<int>& GetIgnoredEvents() const { return ignoredEvents; }
    CSignalReceiver* GetSignalReceiver() { return &signalReceiver; }

protected:
    void SetResizeMode(int mode) { resizeMode = mode; }

private:
    friend class CWidgetWatch;

    void RouteMouseEvent(const CMouseEvent& event);
    void RouteFocusRequest(const CFocusEvent& request);

    CSignalReceiver signalReceiver;
    int resizeMode;
    CWidgetGraphics* graphics;
    CRect<int> rect;
    CWidget* parent;
    std::vector<CWidget*> children;
    std::string name;
    std::vector<int> ignoredEvents;
    CSmartPtr<CSprite> sprite;
    CLayout* layout;
    CChildOrder* childOrder;
    CWidgetWatch* watches = nullptr;
};

// Tells whether a widget was destroyed while the watch lived: for code that calls out
// (handlers, signals) and goes on using the widget afterwards.
class CWidgetWatch
{
public:
    explicit CWidgetWatch(CWidget* widget);
    ~CWidgetWatch();
    CWidgetWatch(const CWidgetWatch&) = delete;
    CWidgetWatch& operator=(const CWidgetWatch&) = delete;

    bool IsAlive() const { return widget != nullptr; }

private:
    friend class CWidget;
    CWidget* widget;
    CWidgetWatch* next;
};

// An owner's hold on a widget that lives in someone else's tree (a child of the desktop):
// the tree may delete it first (the interface task stopped). Get() is null once the widget is
// gone; Reset and the destructor delete it only while it lives; LetGo lets go of it without
// deleting it and leaves it to its parent. A widget that cannot be watched (no memory) is deleted at once.
template <class T>
class COwnedWidget
{
public:
    COwnedWidget() = default;
    ~COwnedWidget() { Reset(); }
    COwnedWidget(const COwnedWidget&) = delete;
    COwnedWidget& operator=(const COwnedWidget&) = delete;

    T* Get() const { return watch && watch->IsAlive() ? widget : nullptr; }

    void Reset(T* newWidget = nullptr)
    {
        T* old = Get();
        LetGo();
        delete old;
        if (!newWidget)
            return;
        watch.reset(new (std::nothrow) CWidgetWatch(newWidget));
        if (!watch) {
            delete newWidget;
            return;
        }
        widget = newWidget;
    }

    void LetGo()
    {
        widget = nullptr;
        watch.reset();
    }

private:
    T* widget = nullptr;
    std::unique_ptr<CWidgetWatch> watch;
};

}  // namespace ui
}  // namespace vosk
