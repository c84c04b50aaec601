/*
 * Slides two buttons, one at the top and one at the bottom of the screen, between resting, hover
 * and hidden heights. An owner picks the target height from Show, Hide and mouse moves; its widget
 * approaches that height step by step when the owner's Update is called. Clicks travel the other
 * way: the widget remembers one until WasClicked fetches it. The widget is a child of the desktop
 * and can die before its owner, so owners reach it only through GetSlidingWidget.
 */
#include "pindle_full/ui/cingamemenubuttons.h"

#include <new>

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/popupbox.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

typedef CSlidingButtonWidget::Vec2f Vec2f;

// The buttons rest partly or wholly beyond the screen edge, at heights such as -100 or 718, so the
// desktop must not push them back inside.
void LetChildrenOutside()
{
    vosk::ui::CDesktopWidget::GetSingleton()->SetKeepChildrenInside(false);
}

}  // namespace

// Widgets

CSlidingButtonWidget::CSlidingButtonWidget(vosk::ui::CWidget* parent, const std::string& name, const CLayout& layout,
                                           vosk::ui::CWidgetGraphics* ownGraphics)
    : vosk::ui::CWidget(parent, layout.rect, false, name, layout.background),
      position(layout.position),
      target(layout.target)
{
    if (ownGraphics)
        SetPopUpGraphics(this, ownGraphics);
    button = new (std::nothrow)
        vosk::ui::CButtonWidget(this, layout.buttonRect, true, "budget_button", layout.buttonSprite);
    if (button)
        button->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CSlidingButtonWidget::OnButtonClicked));
    MoveToXY(TruncatePopUpCoordinate(position.x), TruncatePopUpCoordinate(position.y));
}

CSlidingButtonWidget::~CSlidingButtonWidget()
{
    // A widget with a graphics record of its own lets its children go while the record lives.
    DeletePopUpChildren(this);
}

void CSlidingButtonWidget::OnButtonClicked() { clicked = true; }

// Reading clears the mark, so a click is reported once, and several clicks between two calls count
// as one.
bool CSlidingButtonWidget::TakeClicked()
{
    const bool was = clicked;
    clicked = false;
    return was;
}

void CSlidingButtonWidget::SetTargetHeight(float height)
{
    if (height == target.y)
        return;
    target.y = height;
    moving = true;
}

// Each step halves the remaining way and snaps to the target once the squared distance is under
// 0.5. From 718 to 662 the gap runs 56, 28, 14, 7, 3.5, 1.75, 0.875, and the seventh step, at
// 0.4375, lands exactly.
void CSlidingButtonWidget::Step()
{
    if (!moving || (target.x == position.x && target.y == position.y))
        return;
    position = Vec2f(position.x + 0.5f * (target.x - position.x), position.y + 0.5f * (target.y - position.y));
    const float dx = target.x - position.x;
    const float dy = target.y - position.y;
    if (dx * dx + dy * dy < 0.5f) {
        position = target;
        moving = false;
    }
    MoveToXY(TruncatePopUpCoordinate(position.x), TruncatePopUpCoordinate(position.y));
}

COpenMenuButton::CMenuButtonWidget::CMenuButtonWidget(vosk::ui::CWidget* parent, const std::string& name)
    : CSlidingButtonWidget(parent, name,
                           CLayout{vosk::CRect<int>(889, -28, 116, 84), "data/gfx/ui/openmenu_background.xml",
                                   vosk::CRect<int>(0, 0, 116, 84), "data/gfx/ui/openmenu_menu_button.xml",
                                   Vec2f(889, -100), Vec2f(886, -28)},
                           nullptr)
{
}

COpenMenuButton::CMenuButtonWidget::~CMenuButtonWidget() = default;

// The graphics holder has to be a base ahead of the sliding widget: ownGraphics must exist when
// that constructor uses it and still live while that destructor deletes the children.
CStopMenuButton::CStopButtonWidget::CStopButtonWidget(vosk::ui::CWidget* parent, const std::string& name)
    : CGraphicsHolder(),
      CSlidingButtonWidget(parent, name,
                           CLayout{vosk::CRect<int>(824, 718, 159, 107), "data/gfx/editor/editor_play_background.xml",
                                   vosk::CRect<int>(23, 5, 110, 102), "data/gfx/editor/editor_stop_button.xml",
                                   Vec2f(824, 718), Vec2f(824, 662)},
                           &ownGraphics)
{
}

CStopMenuButton::CStopButtonWidget::~CStopButtonWidget() = default;

// Owners

CSlidingButtonOwner::CSlidingButtonOwner(float hiddenHeight, float shownHeight, float hoverHeight,
                                         const vosk::CRect<int>& hoverArea)
    : stepTimer(vosk::CGlobalAppTimer::GetSingleton()),
      hiddenHeight(hiddenHeight),
      shownHeight(shownHeight),
      hoverHeight(hoverHeight),
      hoverArea(hoverArea)
{
    LetChildrenOutside();
}

CSlidingButtonOwner::~CSlidingButtonOwner()
{
    // The desktop may have deleted the widget already, so only one the watch still reports alive
    // is deleted.
    if (CSlidingButtonWidget* alive = GetSlidingWidget())
        delete alive;
}

CSlidingButtonWidget* CSlidingButtonOwner::GetSlidingWidget() const
{
    return watch && watch->IsAlive() ? widget : nullptr;
}

// Takes ownership even on failure: without a watch the widget's death could not be noticed, so it
// is deleted and the owner works on without one.
void CSlidingButtonOwner::Adopt(CSlidingButtonWidget* newWidget)
{
    widget = newWidget;
    watch.reset(newWidget ? new (std::nothrow) vosk::ui::CWidgetWatch(newWidget) : nullptr);
    if (!watch) {
        delete newWidget;
        widget = nullptr;
        return;
    }
    widget->SetTargetHeight(shownHeight);
}

bool CSlidingButtonOwner::WasClicked()
{
    CSlidingButtonWidget* w = GetSlidingWidget();
    return w && w->TakeClicked();
}

// Makes at most one step per call however much time has passed, so long frames slow the slide
// instead of making it jump.
void CSlidingButtonOwner::Update()
{
    if (stepTimer.GetTime() <= kStepWait)
        return;
    stepTimer.Restart();
    if (CSlidingButtonWidget* w = GetSlidingWidget())
        w->Step();
}

void CSlidingButtonOwner::Hide()
{
    CSlidingButtonWidget* w = GetSlidingWidget();
    if (!w || hidden)
        return;
    hidden = true;
    w->SetTargetHeight(hiddenHeight);
}

void CSlidingButtonOwner::Show()
{
    CSlidingButtonWidget* w = GetSlidingWidget();
    if (!w || !hidden)
        return;
    hidden = false;
    w->SetTargetHeight(shownHeight);
    OnShow();
}

void CSlidingButtonOwner::OnMouseMove(int x, int y)
{
    CSlidingButtonWidget* w = GetSlidingWidget();
    if (!w || hidden)
        return;
    // The area is fixed and does not travel with the widget; only crossing its border sets a new
    // target.
    const bool inside = vosk::IsPointInsideRect(x, y, hoverArea);
    if (inside == hovered)
        return;
    w->SetTargetHeight(inside ? hoverHeight : shownHeight);
    hovered = inside;
}

COpenMenuButton::COpenMenuButton() : CSlidingButtonOwner(-100.0f, -100.0f, 0.0f, vosk::CRect<int>(889, -28, 116, 72))
{
    // Option 0 makes no widget, and the owner's methods then do nothing. Option 1 rests at -28,
    // partly visible; other values rest at -100, where the 84 pixel high button ends at -16, out
    // of sight until hovering brings it to 0.
    const int option = CurrentGameplayOptions().mouseOnlyMenu;
    if (option == 0)
        return;
    // Must be set before Adopt, which sends the widget to this height.
    shownHeight = option == 1 ? -28.0f : -100.0f;
    Adopt(new (std::nothrow) CMenuButtonWidget(vosk::ui::CDesktopWidget::GetSingleton(), "MenuButton"));
}

COpenMenuButton::~COpenMenuButton() = default;

void COpenMenuButton::OnShow() { vosk::CLog::GetSingleton()->Debug() << "Show called: " << shownHeight << std::endl; }

// Hidden and shown heights are both 718, leaving 50 of the 768 screen rows showing, so Hide only
// lowers a raised button and stops it answering the pointer.
CStopMenuButton::CStopMenuButton() : CSlidingButtonOwner(718.0f, 718.0f, 662.0f, vosk::CRect<int>(824, 662, 159, 107))
{
    Adopt(new (std::nothrow) CStopButtonWidget(vosk::ui::CDesktopWidget::GetSingleton(), "StopButton"));
}

CStopMenuButton::~CStopMenuButton() = default;

}  // namespace pindle
