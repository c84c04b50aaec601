#pragma once
// vosk::ui::CCheckboxWidget: a two-state widget. A press of a click button (clickButtons,
// a mask tested against the event's buttons value) released over it plays
// "mouse_button_up" and emits clicked, whose first slot is the checkbox's own Toggle: the
// state changes, "check_true" or "check_false" plays and checkedChanged(state) is emitted
// before the owner's slots run. Leaving the box between press and release cancels the
// click. It also plays "mouse_over", "mouse_out" and "mouse_button_down".
//
// A slot may delete the checkbox: its state is updated before each signal, and nothing
// more happens once it is gone. Main thread only.

#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {

class CCheckboxWidget : public CWidget
{
public:
    // The CWidget constructor with the first five arguments; plays the look of the state.
    CCheckboxWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                    const std::string& spriteFile, bool checked);
    // Unchecked.
    CCheckboxWidget();
    ~CCheckboxWidget() override;

    void OnMouseEvent(const CMouseEvent& event) override;

    bool IsChecked() const { return checked; }
    // A change plays the state's look and emits checkedChanged(state); the same value does
    // nothing.
    void SetChecked(bool value);
    void Toggle();
    void SetMouseButtons(int mask) { clickButtons = mask; }
    int GetMouseButtons() const { return clickButtons; }
    bool IsPressed() const { return pressed; }

    CSignal clicked;
    CSignal checkedChanged;

    int clickButtons = 1;
    bool pressed = false;
    bool checked = false;

private:
    void InitCheckbox();
    void PlayAnimation(const char* name);
};

}  // namespace ui
}  // namespace vosk
