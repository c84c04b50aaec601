// CWidget: construction and destruction, the tree, geometry and the sprite.
#include "vosk/ui/widget.h"

#include <algorithm>

#include "vosk/tasks/log.h"
#include "vosk/ui/widgetfactory.h"
#include "vosk/ui/widgetmath.h"

namespace vosk {
namespace ui {

namespace {

// Runs while static objects are set up, so no other code has to register the class. The comma
// expression yields true just to have a value to store.
const bool baseWidgetRegistered = (CWidgetFactory::GetSingleton()->RegisterMaker<CWidget>("CWidget"), true);

}  // namespace

// The steps build on each other: the sprite is loaded before SetRect places it, and childOrder
// exists before AddChild renumbers the parent's list through it.
CWidget::CWidget(CWidget* parentWidget, const CRect<int>& r, bool relative, const std::string& widgetName,
                 const std::string& spriteFile)
    : resizeMode(1),
      graphics(parentWidget ? parentWidget->graphics : CWidgetGraphics::GetDefault()),
      rect(),
      parent(parentWidget),
      name(widgetName),
      sprite(nullptr),
      layout(nullptr),
      childOrder(nullptr)
{
    sprite = graphics->LoadSprite(spriteFile);
    CRect<int> target = r;
    // rect holds absolute coordinates, so an offset of 5 under a parent at x 100 becomes 105.
    // Without a parent the flag has no effect.
    if (relative && parent) {
        target.x = impl::ClampedAdd(target.x, parent->rect.x);
        target.y = impl::ClampedAdd(target.y, parent->rect.y);
    }
    if (parent)
        target = parent->ClampChildRect(target);
    SetRect(target);
    childOrder = new CChildOrder(this);
    if (parent)
        parent->AddChild(this);
    SetEventIgnored(IEvent::event_focus_lost, true);
    SetEventIgnored(IEvent::event_focus_gained, true);
}

CWidget::CWidget()
    : resizeMode(1),
      graphics(CWidgetGraphics::GetDefault()),
      rect(),
      parent(nullptr),
      sprite(nullptr),
      layout(nullptr),
      childOrder(new CChildOrder(this))
{
    SetEventIgnored(IEvent::event_focus_lost, true);
    SetEventIgnored(IEvent::event_focus_gained, true);
}

CWidget::~CWidget()
{
    // Watches are told first, so code holding one sees the widget as gone even while its children
    // are being deleted. A watch whose widget is null no longer touches the list when it ends.
    for (CWidgetWatch* watch = watches; watch; watch = watch->next)
        watch->widget = nullptr;
    watches = nullptr;

    // Both pointers are dropped before the memory goes, since the event routing calls through them
    // later.
    if (GetHoveredWidget() == this)
        SetHoveredWidget(nullptr);
    if (GetFocusedWidget() == this)
        SetFocusedWidget(nullptr);
    // A child's destructor calls RemoveChild on this widget, which renumbers through childOrder,
    // so childOrder must outlive the loop. The check after the delete takes out an entry that is
    // still at the front, so the loop moves on.
    while (!children.empty()) {
        CWidget* child = children.front();
        delete child;  // leaves this list by itself
        if (!children.empty() && children.front() == child)
            children.erase(children.begin());
    }
    if (parent)
        parent->RemoveChild(this);
    delete layout;
    layout = nullptr;
    delete childOrder;
    childOrder = nullptr;
    sprite.Release();
}

// Tree

void CWidget::AddChild(CWidget* child)
{
    if (!child || child == this)
        return;
    // Taking an ancestor as a child would close a ring in the parent links, and a walk up the tree
    // such as this one would not end.
    for (const CWidget* up = parent; up; up = up->parent) {
        if (up == child) {
            CLog::GetSingleton()->Error() << "CWidget::AddChild() - \"" << child->name
                                          << "\" is an ancestor of \"" << name << "\"" << std::endl;
            return;
        }
    }
    if (child->parent && child->parent != this)
        child->parent->RemoveChild(child);
    // A child that is already listed is taken out first, so adding it again moves it to the front
    // and leaves one entry.
    std::vector<CWidget*>::iterator found = std::find(children.begin(), children.end(), child);
    if (found != children.end())
        children.erase(found);
    children.insert(children.begin(), child);
    child->parent = this;
    // Each child's subtree keeps its inner order, so only the direct children are numbered; the
    // ancestors are told because this widget's span may have changed.
    childOrder->Renumber(false, true);
}

void CWidget::RemoveChild(CWidget* child)
{
    // A widget that is not in the list is left as it is, parent link included. A listed one is
    // unlinked, not deleted.
    std::vector<CWidget*>::iterator found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return;
    children.erase(found);
    if (child->parent == this)
        child->parent = nullptr;
    childOrder->Renumber(false, true);
}

void CWidget::SetParent(CWidget* newParent)
{
    // The walk starts at newParent itself, so passing this widget is refused just like passing one
    // of its descendants.
    for (const CWidget* up = newParent; up; up = up->parent) {
        if (up == this) {
            CLog::GetSingleton()->Error() << "CWidget::SetParent() - \"" << name
                                          << "\" cannot go below itself" << std::endl;
            return;
        }
    }
    CRect<int> target = rect;
    if (parent)
        parent->RemoveChild(this);
    if (newParent)
        target = newParent->ClampChildRect(target);
    SetRect(target);
    if (newParent)
        newParent->AddChild(this);
}

void CWidget::BringToFront()
{
    if (parent)
        parent->childOrder->MoveToFront(this);
}

CWidget* CWidget::FindChildByName(const std::string& wanted)
{
    if (name == wanted)
        return this;
    // When names repeat, the first match in this order wins.
    for (CWidget* child : children) {
        if (CWidget* found = child->FindChildByName(wanted))
            return found;
    }
    return nullptr;
}

CWidget* CWidget::FindWidgetAt(const Point& point)
{
    if (!IsPointInsideRect(point, rect))
        return nullptr;
    CWidget* reached = this;
    // Each pass goes one level down into the front-most child under the point and does not turn
    // back to its siblings. Ignored events play no part here, unlike in the event routing.
    for (bool descended = true; descended;) {
        descended = false;
        for (CWidget* child : reached->children) {
            if (IsPointInsideRect(point, child->rect)) {
                reached = child;
                descended = true;
                break;
            }
        }
    }
    return reached;
}

bool CWidget::HasNoChildren() const
{
    return children.empty();
}

// Geometry

CRect<int> CWidget::GetRelativeRect() const
{
    CRect<int> r = rect;
    if (parent) {
        r.x = impl::ClampedSubtract(r.x, parent->rect.x);
        r.y = impl::ClampedSubtract(r.y, parent->rect.y);
    }
    return r;
}

void CWidget::SetRect(const CRect<int>& r)
{
    rect = r;
    UpdateSpriteRect();
}

void CWidget::MoveTo(const Point& point)
{
    // Goes through MoveBy so that the parent's clamp applies and the children come along.
    MoveBy(Point(impl::ClampedSubtract(point.x, rect.x), impl::ClampedSubtract(point.y, rect.y)));
}

void CWidget::MoveToXY(int x, int y)
{
    MoveTo(Point(x, y));
}

void CWidget::MoveBy(const Point& delta)
{
    if (delta.x == 0 && delta.y == 0)
        return;
    CRect<int> target(impl::ClampedAdd(rect.x, delta.x), impl::ClampedAdd(rect.y, delta.y), rect.w, rect.h);
    if (parent)
        target = parent->ClampChildRect(target);
    // A clamp that holds the widget in place ends the move here, so the children stay too.
    if (target.x == rect.x && target.y == rect.y)
        return;
    // The children get the distance really moved. With x at 10, a delta of 50 and a parent that
    // clamps x to 40, they move by 30. SetRect runs before they do, so a ClampChildRect override
    // that reads this rectangle sees the new position.
    const Point applied(impl::ClampedSubtract(target.x, rect.x), impl::ClampedSubtract(target.y, rect.y));
    SetRect(target);
    // By index: a child's handler may take children out of the list.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->MoveBy(applied);
}

void CWidget::MoveByXY(int dx, int dy)
{
    MoveBy(Point(dx, dy));
}

void CWidget::Resize(const Point& size)
{
    if (size.x == rect.w && size.y == rect.h)
        return;
    CRect<int> target(rect.x, rect.y, size.x, size.y);
    if (parent)
        target = parent->ClampChildRect(target);
    if (target.w == rect.w && target.h == rect.h)
        return;
    // Relayout takes the old size from this copy and the new one from the widget itself, so the
    // copy is made before SetRect and the loop runs after it.
    const CRect<int> old = rect;
    SetRect(target);
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->Relayout(old);
}

void CWidget::ResizeWH(int w, int h)
{
    Resize(Point(w, h));
}

int CWidget::GetResizeMode() const
{
    return resizeMode;
}

CRect<int> CWidget::ClampChildRect(const CRect<int>& r) const
{
    return r;
}

bool CWidget::IsEventIgnored(int type) const
{
    return std::find(ignoredEvents.begin(), ignoredEvents.end(), type) != ignoredEvents.end();
}

void CWidget::SetEventIgnored(int type, bool ignore)
{
    // The list holds a type at most once, so a repeated call changes nothing and a single erase is
    // enough.
    std::vector<int>::iterator found = std::find(ignoredEvents.begin(), ignoredEvents.end(), type);
    if (ignore && found == ignoredEvents.end())
        ignoredEvents.push_back(type);
    else if (!ignore && found != ignoredEvents.end())
        ignoredEvents.erase(found);
}

// Sprite

void CWidget::UpdateSpriteRect()
{
    if (sprite.IsNull())
        return;
    graphics->MoveSprite(sprite, rect.x, rect.y);
    graphics->ResizeSprite(sprite, rect.w, rect.h);
}

void CWidget::UpdateSpriteDepth()
{
    if (!sprite.IsNull())
        graphics->SetSpriteZ(sprite, childOrder->depth);
}

void CWidget::SetSprite(const CSmartPtr<CSprite>& newSprite)
{
    sprite = newSprite;
    if (sprite.IsNull())
        return;
    UpdateSpriteRect();
    UpdateSpriteDepth();
}

void CWidget::SetGraphics(CWidgetGraphics* newGraphics)
{
    if (!newGraphics)
        return;
    graphics = newGraphics;
    // Called for its placing: position, size and depth are sent through the new graphics. The
    // children keep the graphics they had.
    SetSprite(sprite);
}

// Watches

CWidgetWatch::CWidgetWatch(CWidget* watched) : widget(watched), next(nullptr)
{
    // A widget's watches form a linked list through their next fields, and a new one goes in at
    // the head.
    if (widget) {
        next = widget->watches;
        widget->watches = this;
    }
}

CWidgetWatch::~CWidgetWatch()
{
    if (!widget)
        return;
    // link points at the pointer leading to the current watch, first the widget's own and then
    // each next field, so the head is unlinked like a later entry and watches may end in any
    // order.
    for (CWidgetWatch** link = &widget->watches; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

}  // namespace ui
}  // namespace vosk
