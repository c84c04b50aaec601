// CWidget::CChildOrder: depths of widgets and their subtrees.
#include <algorithm>

#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {

void CWidget::CChildOrder::AddDepth(int delta)
{
    // A subtree moves as a block, so a delta of zero means nothing below has to change either.
    if (delta == 0)
        return;
    depth += delta;
    owner->UpdateSpriteDepth();
    for (std::size_t i = 0; i < owner->children.size(); ++i)
        owner->children[i]->childOrder->AddDepth(delta);
}

void CWidget::CChildOrder::Renumber(bool recursive, bool notifyParent)
{
    // Works from the back-most child forward, leaving each one room for its span. An owner at
    // depth 25 with two childless children gives them 24 and 23; next ends at 22 and the span is
    // 3. Without children the span is 1.
    int next = depth - 1;
    const std::vector<CWidget*>& children = owner->children;
    for (std::size_t i = children.size(); i-- > 0;) {
        CChildOrder* child = children[i]->childOrder;
        if (recursive)
            child->Renumber(true, false);
        child->AddDepth(next - child->depth);
        next = child->depth - child->span;
    }
    span = depth - next;
    if (notifyParent && owner->parent)
        owner->parent->childOrder->ChildSpanChanged(owner);
}

void CWidget::CChildOrder::ChildSpanChanged(CWidget* child)
{
    CChildOrder* order = this;
    CWidget* changed = child;
    while (order) {
        const std::vector<CWidget*>& siblings = order->owner->children;
        std::vector<CWidget*>::const_iterator found = std::find(siblings.begin(), siblings.end(), changed);
        if (found == siblings.end())
            return;
        // Siblings behind the changed child keep their depths. If the back child at 24 grows to
        // span 3, the one in front of it moves to 21, and the owner's own new span is then carried
        // one level up.
        int next = changed->childOrder->depth - changed->childOrder->span;
        for (std::size_t i = static_cast<std::size_t>(found - siblings.begin()); i-- > 0;) {
            CChildOrder* sibling = siblings[i]->childOrder;
            sibling->AddDepth(next - sibling->depth);
            next = sibling->depth - sibling->span;
        }
        order->span = order->depth - next;
        CWidget* up = order->owner->parent;
        changed = order->owner;
        order = up ? up->childOrder : nullptr;
    }
}

void CWidget::CChildOrder::MoveToFront(CWidget* child)
{
    std::vector<CWidget*>& children = owner->children;
    std::vector<CWidget*>::iterator found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return;
    children.erase(found);
    children.insert(children.begin(), child);
    // Reordering leaves the sum of the children's spans as it was, so the ancestors need no
    // notice.
    Renumber(false, false);
}

}  // namespace ui
}  // namespace vosk
