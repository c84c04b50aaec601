/*
 * Turns pointer positions, presses and releases into hover, press, drag and click behaviour for
 * sprites, and flies their tooltips in and out. The manager holds the hovered and pressed widgets
 * as plain pointers into its own list; each widget keeps only what it currently shows. OnMouseMove
 * must come before OnPress, because a press takes whatever the last move made hovered and uses the
 * pointer it stored. Tooltip flights go onto the manager's animation list, which moves on only
 * through UpdateAnimations. Slots may delete the emitter, so code after a signal first checks a
 * life watch or touches no members at all.
 */
#include "pindle_full/ui/ccheapwidget.h"

#include <algorithm>
#include <new>

#include "pindle_full/ccamera.h"
#include "pindle_full/cnumericfilter.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/screenpoints.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/random/random.h"

namespace pindle {

using vosk::math::TruncateToInt;

namespace {

// Sprites drawn without the camera are hit in screen coordinates.
CCheapWidget::Vec2f WorldToScreenNoRotation(const CCheapWidget::Vec2f& point)
{
    // Without a camera the point passes through unchanged, so world and screen coordinates then
    // count as the same.
    if (const CCamera* camera = CCamera::GetExisting())
        return camera->TransformPointNoRotation(point);
    return point;
}

INumericFilter* Smooth() { return GetNumericFilter(1); }

}  // namespace

// Widget ---------------------------------------------------------------------------------

CCheapWidget::CCheapWidget(const SpriteHandle& sprite, CSimpleUpdatableList* updatables)
    : sprite(sprite), id(0), draggable(false), tooltipMode(2), tooltipFollowsPointer(false), selected(false),
      updatables(updatables), hovered(false), shownPressed(false)
{
}

CCheapWidget::~CCheapWidget()
{
    // The list belongs to the manager and outlives a single widget, so flights still running for
    // the tooltip are ended here.
    if (updatables && !tooltip.IsNull())
        updatables->FinishSpriteAnimations(tooltip);
}

bool CCheapWidget::HitTest(const Vec2f& point)
{
    bool inside = false;
    if (vosk::CSprite* s = sprite.Get()) {
        const Vec2f q = s->GetUseCamera() ? point : WorldToScreenNoRotation(point);
        const vosk::CRect<int> rect = s->GetRect();
        // Only the size is scaled, the corner stays where it is: a sprite 33 wide at scale 0.5 is
        // hit over 16 units from rect.x, as the fraction is cut off.
        const int w = TruncateToInt(float(rect.w) * s->GetScaleX());
        const int h = TruncateToInt(float(rect.h) * s->GetScaleY());
        inside = IsPointInRect(q, rect.x, rect.y, w, h);
    }
    // Testing also moves a following tooltip. Since hovered is still set when the pointer leaves,
    // the tooltip follows to that last point too.
    if (!tooltip.IsNull() && tooltipFollowsPointer && (hovered || inside))
        tooltip->MoveCenterTo(point);
    return inside;
}

// The state changes before the signal goes out, so a slot that asks IsHovered gets the new answer.
// The tooltip and info text are read only afterwards, so whatever a slot has just set on them is
// used.
void CCheapWidget::SetMouseOver(bool over)
{
    if (over == hovered)
        return;
    hovered = over;
    UpdateHoverAnimation();

    const std::shared_ptr<const bool> alive = life.Watch();
    (over ? mouseOver : mouseOut).Emit(id);
    // A slot may have deleted this widget; the flag is held by the local pointer and can still be
    // read then.
    if (!*alive)
        return;

    if (!tooltip.IsNull()) {
        const SpriteHandle shown = tooltip;
        if (over)
            ShowTooltip(shown, tooltipMode);
        else
            HideTooltip(shown, tooltipMode);
    }
    if (!infoTextSprite.IsNull()) {
        if (over)
            infoTextSprite->SetText(infoText);
        else
            ClearTextIfShown(infoTextSprite, infoText);
    }
}

void CCheapWidget::SetTooltipSprite(const SpriteHandle& sprite)
{
    tooltip = sprite;
    if (tooltip.IsNull())
        return;
    const SpriteHandle shown = tooltip;
    if (hovered)
        ShowTooltip(shown, tooltipMode);
    else if (tooltipMode == 1 || tooltipMode == 2)
        // Never shown yet: it waits out of sight at once. A flight away from where it was made
        // (the map's origin, at the top left) would still be under way when the pointer comes
        // soon after, and the card would turn back from there.
        shown->SetVisible(false);
}

void CCheapWidget::SetTooltipText(const SpriteHandle& textSprite, const std::string& text)
{
    infoTextSprite = textSprite;
    infoText = text;
    if (textSprite.IsNull())
        return;
    if (hovered)
        textSprite->SetText(text);
    else
        ClearTextIfShown(textSprite, text);
}

void CCheapWidget::SetPressed(bool value)
{
    if (value == shownPressed)
        return;
    shownPressed = value;
    if (!sprite.IsNull())
        sprite->PlayAnimation(value ? "mouse_down" : "mouse_up");
}

void CCheapWidget::UpdateHoverAnimation()
{
    if (sprite.IsNull())
        return;
    if (selected)
        sprite->PlayAnimation(hovered ? "selected_mouse_over" : "selected_mouse_out");
    else
        sprite->PlayAnimation(hovered ? "mouse_over" : "mouse_out");
}

// The comparison protects a text sprite shared by several widgets: if another one has written its
// own text meanwhile, that text stays.
bool CCheapWidget::ClearTextIfShown(const SpriteHandle& textSprite, const std::string& text)
{
    if (textSprite.IsNull() || textSprite->GetText() != text)
        return false;
    textSprite->SetText(std::string());
    return true;
}

// The flight has two parts, a mover and a rotator, both running for kShowTime. Without a widget
// sprite there is no centre to measure from, so start and rest both stay at (0, 0) unless an
// interrupted flight supplies the start.
void CCheapWidget::ShowTooltip(const SpriteHandle& shown, int mode)
{
    if (shown.IsNull())
        return;
    if (mode == 1) {
        shown->SetVisible(true);
        return;
    }
    if (mode != 2 || !updatables)
        return;

    shown->SetVisible(true);
    const bool interrupted = updatables->FinishSpriteAnimations(shown);
    Vec2f from(0.0f, 0.0f), to(0.0f, 0.0f);
    if (!sprite.IsNull()) {
        const Vec2f c = sprite->GetAbsoluteCenterPoint();
        from = GetOffScreenPoint(c, float(kTooltipDistance));
        to = tooltipRest ? tooltipRest(c) : GetOnScreenPoint(c, float(kTooltipDistance));
    }
    // Caught while still flying: turn back from where it is.
    if (interrupted)
        from = shown->GetAbsoluteCenterPoint();
    shown->MoveCenterTo(TruncateToInt(from.x), TruncateToInt(from.y));
    const float tilt = vosk::RandomFloatInRange(-0.75f, 0.75f);
    shown->SetRotation(tilt);

    AddAnimation(shown, new (std::nothrow) animations::CMover(from, to, Smooth(), false), kShowTime);
    const float restTilt = vosk::RandomFloatInRange(-0.2f, 0.2f);
    AddAnimation(shown, new (std::nothrow) animations::CRotator(tilt, restTilt, Smooth()), kShowTime);
}

void CCheapWidget::HideTooltip(const SpriteHandle& shown, int mode)
{
    if (shown.IsNull())
        return;
    if (mode == 1) {
        shown->SetVisible(false);
        return;
    }
    if (mode != 2 || !updatables)
        return;

    Vec2f target(-10000.0f, -10000.0f);
    if (!sprite.IsNull())
        target = GetOffScreenPoint(sprite->GetAbsoluteCenterPoint(), float(kTooltipHideDistance));
    // Place and tilt are read before the running animations are finished, so the flight out starts
    // from where the tooltip stands now.
    const Vec2f from = shown->GetAbsoluteCenterPoint();
    const float tilt = shown->GetAngleInRadians();
    updatables->FinishSpriteAnimations(shown);

    AddAnimation(shown, new (std::nothrow) animations::CMover(from, target, Smooth(), false), kHideTime);
    const float endTilt = tilt + vosk::RandomFloatInRange(-0.2f, 0.2f);
    AddAnimation(shown, new (std::nothrow) animations::CRotator(tilt, endTilt, Smooth()), kHideTime);
    AddAnimation(shown, new (std::nothrow) animations::CVisibilitySetter(false, nullptr), kHideVisibilityTime);
}

// Takes over the animation, which may be null after a failed allocation. Without a list or a
// runner it is deleted here, so callers can pass the result of new directly and never clean up.
void CCheapWidget::AddAnimation(const SpriteHandle& target, ISimpleAnimation* animation, unsigned int durationMs)
{
    CSimpleUpdatable* runner = animation && updatables ? AddSimpleUpdatable(*updatables, target) : nullptr;
    if (!runner) {
        delete animation;
        return;
    }
    runner->Start(animation, durationMs);
}

// Manager --------------------------------------------------------------------------------

CCheapWidgetManager::CCheapWidgetManager()
    : hovered(nullptr), pressed(nullptr), pointer(0.0f, 0.0f), dragOffset(0.0f, 0.0f), buttonHeld(false)
{
}

CCheapWidgetManager::~CCheapWidgetManager()
{
    // Controllers outliving the manager ignore input from now on.
    const std::vector<CCheapMouseController*> attached = controllers;
    // The loop runs over a copy and the member is emptied first, so a Detach during ForgetManager
    // cannot disturb the iteration.
    controllers.clear();
    for (CCheapMouseController* controller : attached)
        controller->ForgetManager(this);
    // Widgets go before the animation list, because their destructors still use it.
    DeleteWidgets();
    animations.Clear();
}

CCheapWidget* CCheapWidgetManager::AddWidget(const SpriteHandle& sprite)
{
    CCheapWidget* widget = new (std::nothrow) CCheapWidget(sprite, &animations);
    if (!widget) {
        vosk::CLog::GetSingleton()->Error() << "CCheapWidgetManager::AddWidget - out of memory" << std::endl;
        return nullptr;
    }
    widgets.push_back(widget);
    return widget;
}

// Filling the gap with the last widget changes which one wins an overlap: removing A from A, B, C
// leaves C, B, so C is now tested before B. No leave signal is sent for a hovered widget.
void CCheapWidgetManager::RemoveWidget(CCheapWidget* widget)
{
    auto found = std::find(widgets.begin(), widgets.end(), widget);
    if (!widget || found == widgets.end())
        return;
    *found = widgets.back();
    widgets.pop_back();
    if (hovered == widget)
        hovered = nullptr;
    if (pressed == widget)
        pressed = nullptr;
    delete widget;
}

void CCheapWidgetManager::DeleteWidgets()
{
    std::vector<CCheapWidget*> gone;
    // The member is already empty while the destructors run, so nothing can reach a half-deleted
    // widget through it.
    gone.swap(widgets);
    hovered = pressed = nullptr;
    for (CCheapWidget* widget : gone)
        delete widget;
}

// Works in a fixed order: leave the old widget, drag or redraw the pressed one, then look for a
// new hover. Moving straight from one widget to another thus sends mouseOut before mouseOver
// within a single call.
void CCheapWidgetManager::OnMouseMove(const Vec2f& point)
{
    const std::shared_ptr<const bool> alive = life.Watch();
    pointer = point;

    if (CCheapWidget* left = hovered) {
        if (!left->HitTest(point)) {
            // Cleared before the signal, so slots find no hovered widget and may remove this one.
            hovered = nullptr;
            const std::shared_ptr<const bool> widgetAlive = left->WatchLife();
            left->SetMouseOver(false);
            if (!*alive || !*widgetAlive)
                return;
        }
    }

    if (CCheapWidget* held = pressed) {
        const std::shared_ptr<const bool> widgetAlive = held->WatchLife();
        if (held->IsDraggable()) {
            const Vec2f target = dragOffset + point;
            // A quick drag may leave the widget with the first move after the press: that move
            // still drags it (the widget shows itself pressed until a move away is seen).
            if ((held->HitTest(point) || held->IsPressed()) && buttonHeld) {
                held->dragged.Emit(TruncateToInt(target.x), TruncateToInt(target.y));
                if (!*alive || !*widgetAlive)
                    return;
            }
        }
        // The hit is tested afresh because a dragged slot may have moved the sprite back under the
        // pointer.
        held->SetPressed(held->HitTest(point));
    }

    if (hovered)
        return;
    // A dragged widget that lost the hover above can win it back here once its sprite has
    // followed.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        CCheapWidget* widget = widgets[i];
        if (!widget->HitTest(point))
            continue;
        hovered = widget;
        widget->SetMouseOver(true);
        // Nothing may be touched after SetMouseOver: its slots may have changed the list or
        // deleted the manager.
        return;
    }
}

void CCheapWidgetManager::DropHover()
{
    CCheapWidget* left = hovered;
    CCheapWidget* held = pressed;
    hovered = nullptr;
    pressed = nullptr;
    // SetPressed sends no signal, so the other pointer is still valid afterwards; SetMouseOver
    // does send one and therefore comes last.
    if (held)
        held->SetPressed(false);
    if (left)
        left->SetMouseOver(false);
}

void CCheapWidgetManager::OnPress()
{
    pressed = hovered;
    CCheapWidget* widget = pressed;
    if (!widget)
        return;
    widget->SetPressed(true);
    if (widget->GetSprite().IsNull())
        return;
    const vosk::CRect<int> rect = widget->GetSprite()->GetRect();
    // Keeps the grip point while dragging: a sprite at (100, 50) pressed at (110, 60) gives (-10,
    // -10), and a move to (150, 80) then reports (140, 70).
    dragOffset = Vec2f(float(rect.x) - pointer.x, float(rect.y) - pointer.y);
    widget->pressed.Emit(TruncateToInt(pointer.x), TruncateToInt(pointer.y));
}

// The pressed pointer is forgotten in every case, so one press gives at most one click. The signal
// comes last, since a slot may delete the widget or the manager.
void CCheapWidgetManager::OnRelease()
{
    CCheapWidget* widget = pressed;
    pressed = nullptr;
    if (!widget || widget != hovered)
        return;
    widget->SetPressed(false);
    widget->clicked.Emit(widget->GetId());
}

void CCheapWidgetManager::UpdateAnimations()
{
    const std::uint32_t elapsed = clock.GetDeltaTime();
    // The clock is left running on an early return, so short frames add up: 4 and 8 ms wait, 12 ms
    // makes a step.
    if (elapsed <= kAnimationWait)
        return;
    clock.UpdateDelta();
    // The limit is the largest 32-bit int, so a huge gap cannot turn negative in the conversion.
    animations.Update(int(std::min<std::uint32_t>(elapsed, 2147483647u)));
}

// Null and repeated controllers are ignored, so each is told only once when the manager goes.
void CCheapWidgetManager::Attach(CCheapMouseController* controller)
{
    if (controller && std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
        controllers.push_back(controller);
}

void CCheapWidgetManager::Detach(CCheapMouseController* controller)
{
    controllers.erase(std::remove(controllers.begin(), controllers.end(), controller), controllers.end());
}

}  // namespace pindle
