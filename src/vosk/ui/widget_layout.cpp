// CWidget: layout expressions and the relayout after a parent's resize.
#include <vector>

#include "vosk/ui/widget.h"
#include "vosk/ui/widgetmath.h"

namespace vosk {
namespace ui {

namespace {

// A parent that had no size (a fresh desktop, a widget from the factory) keeps the
// child's proportions.
double Ratio(int newSize, int oldSize)
{
    // A width going from 100 to 200 gives 2.0; an old size of 0 gives 1.0 and avoids the division.
    return oldSize > 0 ? static_cast<double>(newSize) / static_cast<double>(oldSize) : 1.0;
}

}  // namespace

namespace {

std::vector<const std::string*> Texts(const CWidget::CLayout& layout)
{
    return {&layout.x, &layout.y, &layout.w, &layout.h};
}

}  // namespace

// x, y, w and h are declared before evaluator and so are initialised first; Texts reads them
// through this. Moving evaluator above them in the class would hand it unbuilt strings.
CWidget::CLayout::CLayout(const std::string& x, const std::string& y, const std::string& w, const std::string& h)
    : x(x), y(y), w(w), h(h), evaluator(Texts(*this).data(), 4)
{
}

CRect<int> CWidget::CLayout::Evaluate(const CWidget* widget, const CWidget* parent) const
{
    const std::string* texts[4] = {&x, &y, &w, &h};
    int values[4];
    evaluator.Evaluate(texts, widget, parent, values);
    return CRect<int>(values[0], values[1], values[2], values[3]);
}

void CWidget::SetLayout(const std::string& x, const std::string& y, const std::string& w, const std::string& h)
{
    // One expression among the four is enough to keep all four as a layout.
    if (!IsLayoutExpression(x) && !IsLayoutExpression(y) && !IsLayoutExpression(w) && !IsLayoutExpression(h)) {
        delete layout;
        layout = nullptr;
        SetRect(CRect<int>(ReadLayoutNumber(x), ReadLayoutNumber(y), ReadLayoutNumber(w), ReadLayoutNumber(h)));
        return;
    }
    // Built before the old layout is deleted, so the old one stays in place if the constructor
    // throws.
    CLayout* made = new CLayout(x, y, w, h);
    delete layout;
    layout = made;
    SetRect(layout->Evaluate(this, parent));
}

void CWidget::Relayout(const CRect<int>& oldParentRect)
{
    if (!parent)
        return;
    // A layout takes precedence over the resize mode. The target is worked out once, before the
    // move changes the rectangle that expressions can see.
    if (layout) {
        const CRect<int> target = layout->Evaluate(this, parent);
        MoveByXY(impl::ClampedSubtract(target.x, rect.x), impl::ClampedSubtract(target.y, rect.y));
        ResizeWH(target.w, target.h);
        return;
    }
    const CRect<int> p = parent->rect;
    const double rx = Ratio(p.w, oldParentRect.w);
    const double ry = Ratio(p.h, oldParentRect.h);
    switch (GetResizeMode()) {
    case 1: {
        // Scales the offset from the parent, not the absolute position. When the parent's width
        // goes from 100 to 200, a child at offset 10 with width 30 gets offset 20 and width 60, so
        // it moves by 10 and is then resized.
        const CRect<int> r = GetRelativeRect();
        const int x = TruncateToInt(rx * r.x);
        const int y = TruncateToInt(ry * r.y);
        const int w = TruncateToInt(rx * rect.w);
        const int h = TruncateToInt(ry * rect.h);
        MoveByXY(impl::ClampedSubtract(x, r.x), impl::ClampedSubtract(y, r.y));
        ResizeWH(w, h);
        break;
    }
    case 2: {
        const double cx = static_cast<double>(rect.x) + rect.w / 2;
        const double cy = static_cast<double>(rect.y) + rect.h / 2;
        MoveByXY(TruncateToInt(cx * rx - cx), TruncateToInt(cy * ry - cy));
        break;
    }
    case 0: {
        // With a parent that keeps the base ClampChildRect the rectangle comes back unchanged, and
        // both calls below return early.
        const CRect<int> kept = parent->ClampChildRect(rect);
        MoveByXY(impl::ClampedSubtract(kept.x, rect.x), impl::ClampedSubtract(kept.y, rect.y));
        ResizeWH(kept.w, kept.h);
        break;
    }
    default:
        break;
    }
}

}  // namespace ui
}  // namespace vosk
