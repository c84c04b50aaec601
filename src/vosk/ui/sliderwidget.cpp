/*
 * Turns pointer positions into a value from 0 to 1 and passes it to the sprite and to connected
 * slots. Mouse events lead through the point conversion to the setter, which drops unchanged
 * values, updates the sprite and then emits. Two flags steer this: one marks a press that can
 * still become a click, the other a drag that holds the mouse capture.
 */
#include "vosk/ui/sliderwidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vosk/tasks/log.h"
#include "vosk/ui/widgetfactory.h"
#include "vosk/ui/widgetmath.h"

namespace vosk {
namespace ui {

namespace {

// The comma expression yields true for the constant, so the registration runs during static
// initialization.
const bool sliderWidgetRegistered = (CWidgetFactory::GetSingleton()->RegisterMaker<CSliderWidget>("CSliderWidget"), true);

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

CSliderWidget::CSliderWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                             const std::string& spriteFile, const CRect<int>& area)
    : CWidget(parent, rect, relative, name, spriteFile), travelArea(area)
{
    SetResizeMode(2);
    // Both sizes must be 0 for the widget's own rectangle to be used; a width of 0 with some
    // height is kept and turns pointer input off.
    if (area.w == 0 && area.h == 0)
        travelArea = GetRect();
    // The member starts at 0, so 1 counts as a change here and reaches the sprite. With a starting
    // value of 1 the call would return early and leave the sprite unset.
    SetValueSilently(1.0f);
}

CSliderWidget::CSliderWidget() : value(1.0f)
{
    SetResizeMode(2);
}

CSliderWidget::~CSliderWidget() = default;

void CSliderWidget::PlayAnimation(const char* name)
{
    GetGraphics()->PlaySpriteAnimation(GetSprite(), name);
}

void CSliderWidget::SetValueSilently(float v)
{
    // Clamping lets NaN through, and NaN equals nothing, so without this test it would be stored.
    if (std::isnan(v))
        return;
    v = Clamp01(v);
    if (v == value)
        return;
    value = v;
    if (!GetSprite().IsNull())
        GetGraphics()->SetSliderSpriteValue(GetSprite(), value);
}

void CSliderWidget::SetValue(float v)
{
    if (std::isnan(v))
        return;
    v = Clamp01(v);
    if (v == value)
        return;
    // Stored and shown before the signal, so a slot that reads the slider sees the new value.
    // Nothing touches the object after the emit, since a slot may have deleted it.
    SetValueSilently(v);
    valueChanged.Emit(value);
}

void CSliderWidget::SetValueFromPoint(const Point& p)
{
    if (travelArea.w == 0)
        return;
    // Summed in 64 bits so that x + width can't overflow. The bounds are ordered with min and max
    // because std::clamp needs low <= high, which a negative width would break. With x 100 and
    // width 200, a pointer at 150 gives 0.25 and one at 400 is limited to 300, giving 1.
    const std::int64_t right = std::int64_t(travelArea.x) + travelArea.w;
    const std::int64_t x = std::clamp<std::int64_t>(p.x, std::min<std::int64_t>(travelArea.x, right),
                                                    std::max<std::int64_t>(travelArea.x, right));
    const float v = float(x - travelArea.x) / float(travelArea.w);
    *CLog::GetSingleton() << "slider value: " << v << std::endl;
    SetValue(v);
}

// The travel area follows the distance the widget really moved.
void CSliderWidget::MoveBy(const Point& delta)
{
    const CRect<int> before = GetRect();
    CWidget::MoveBy(delta);
    const CRect<int> after = GetRect();
    travelArea.x = impl::ClampedAdd(travelArea.x, impl::ClampedSubtract(after.x, before.x));
    travelArea.y = impl::ClampedAdd(travelArea.y, impl::ClampedSubtract(after.y, before.y));
}

void CSliderWidget::OnMouseEvent(const CMouseEvent& event)
{
    const Point p = event.GetPosition();
    const int b = event.GetButtons();
    // Watches for the deletion of this slider by a slot; members may be touched after a signal
    // only while it reports alive.
    CWidgetWatch self(this);
    switch (event.type) {
    case IEvent::event_mouse_move:
        if (dragging)
            SetValueFromPoint(p);
        break;
    case IEvent::event_mouse_out:
        PlayAnimation("mouse_out");
        // Leaving cancels the click but not the drag, so moves outside still set the value.
        pressed = false;
        break;
    case IEvent::event_mouse_over:
        PlayAnimation("mouse_over");
        break;
    case IEvent::event_mouse_button_down:
        if (b & mouseButtons) {
            PlayAnimation("mouse_button_down");
            pressed = true;
            if (!dragging) {
                dragging = true;
                CaptureMouse(this);
            }
            SetValueFromPoint(p);
        }
        break;
    case IEvent::event_mouse_button_up:
        // The value is set before clicked is emitted, so a slot of clicked reads the final value.
        if (pressed && (b & mouseButtons)) {
            pressed = false;
            PlayAnimation("mouse_button_up");
            SetValueFromPoint(p);
            if (!self.IsAlive())
                return;
            clicked.Emit();
            if (!self.IsAlive())
                return;
        }
        // The release of a button outside the mask also cancels the click, while the drag goes on.
        pressed = false;
        if (dragging && (b & mouseButtons)) {
            dragging = false;
            ReleaseMouse(this);
            SetValueFromPoint(p);
        }
        break;
    default:
        break;
    }
}

}  // namespace ui
}  // namespace vosk
