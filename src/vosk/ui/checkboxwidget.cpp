/*
 * A two-state box that flips when a click button is pressed and released over it. The release
 * emits clicked, to which the box's own Toggle is connected, and Toggle goes through SetChecked,
 * which stores the state, plays the look and emits checkedChanged. Code that calls SetChecked
 * directly gets the same look and signal, but no clicked.
 */
#include "vosk/ui/checkboxwidget.h"

#include "vosk/ui/widgetfactory.h"

namespace vosk {
namespace ui {

namespace {

const bool checkboxWidgetRegistered = (CWidgetFactory::GetSingleton()->RegisterMaker<CCheckboxWidget>("CCheckboxWidget"), true);

}  // namespace

CCheckboxWidget::CCheckboxWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                                 const std::string& spriteFile, bool state)
    : CWidget(parent, rect, relative, name, spriteFile), checked(state)
{
    InitCheckbox();
}

CCheckboxWidget::CCheckboxWidget()
{
    InitCheckbox();
}

CCheckboxWidget::~CCheckboxWidget() = default;

void CCheckboxWidget::InitCheckbox()
{
    SetResizeMode(2);
    // Because toggling hangs on the signal, emitting clicked from code flips the box as well.
    clicked.Connect(new CSlot(this, &CCheckboxWidget::Toggle));
    PlayAnimation(checked ? "check_true" : "check_false");
}

void CCheckboxWidget::PlayAnimation(const char* name)
{
    GetGraphics()->PlaySpriteAnimation(GetSprite(), name);
}

void CCheckboxWidget::SetChecked(bool value)
{
    // Also ends the recursion when a checkedChanged slot sets the same value again.
    if (value == checked)
        return;
    checked = value;
    // Without a sprite the look is skipped, but the state still changes and the signal is still
    // sent.
    if (!GetSprite().IsNull())
        PlayAnimation(checked ? "check_true" : "check_false");
    checkedChanged.Emit(checked);
}

void CCheckboxWidget::Toggle()
{
    SetChecked(!checked);
}

void CCheckboxWidget::OnMouseEvent(const CMouseEvent& event)
{
    const int b = event.GetButtons();
    switch (event.type) {
    case IEvent::event_mouse_out:
        PlayAnimation("mouse_out");
        pressed = false;
        break;
    case IEvent::event_mouse_over:
        PlayAnimation("mouse_over");
        break;
    case IEvent::event_mouse_button_down:
        if (b & clickButtons) {
            PlayAnimation("mouse_button_down");
            pressed = true;
        }
        break;
    case IEvent::event_mouse_button_up:
        if (pressed && (b & clickButtons)) {
            pressed = false;
            // Played before the emit, so the check_true or check_false look started by Toggle
            // comes after it.
            PlayAnimation("mouse_button_up");
            clicked.Emit();  // a slot may delete the checkbox: nothing of it is touched after
            return;
        }
        // A release that makes no click still cancels the press, so a later release cannot toggle
        // the box.
        pressed = false;
        break;
    default:
        break;
    }
}

}  // namespace ui
}  // namespace vosk
