#pragma once
// vosk::ui::CSliderWidget: a horizontal slider with a value from 0 to 1 (a new slider stands
// at 1). A press of a slider button (mouseButtons, a mask tested against the event's
// buttons value) sets the value from the pointer's x within the travel area, takes the
// mouse capture and keeps setting it on every move, wherever the pointer goes, until the
// release; a release after a press over the slider emits clicked. Each change of the value
// is emitted as valueChanged(value) and logged as "slider value: " with the value the
// pointer gave. A slider sprite (sprite type 5) as the widget's sprite shows the value.
//
// The travel area is an absolute rectangle; only its x and width are used. It moves with
// the widget by the distance the widget really moved (a parent's clamp may allow less than
// asked). A travel area of width 0 never sets the value from the pointer.
//
// A slot may delete the slider: its state is updated before each signal, and nothing more
// happens once it is gone. Main thread only.

#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {

class CSliderWidget : public CWidget
{
public:
    // The CWidget constructor with the first five arguments; the travel area is the given
    // rectangle, or the widget's own when the given one has width and height 0.
    CSliderWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                  const std::string& spriteFile, const CRect<int>& travelArea);
    // Value 1, an all-zero travel area.
    CSliderWidget();
    ~CSliderWidget() override;

    void OnMouseEvent(const CMouseEvent& event) override;
    void MoveBy(const Point& delta) override;

    float GetValue() const { return value; }
    // Clamped into 0 to 1; a change reaches a slider sprite, no signal.
    void SetValueSilently(float v);
    // Clamped into 0 to 1; a change is stored, shown and emitted as valueChanged(value).
    void SetValue(float v);
    // The value of the point's x within the travel area (limited to it), logged and set.
    void SetValueFromPoint(const Point& p);

    CRect<int> GetTravelArea() const { return travelArea; }
    void SetTravelArea(const CRect<int>& area) { travelArea = area; }
    void SetMouseButtons(int mask) { mouseButtons = mask; }
    int GetMouseButtons() const { return mouseButtons; }
    bool IsPressed() const { return pressed; }
    bool IsDragging() const { return dragging; }

    CSignal clicked;
    CSignal valueChanged;

    int mouseButtons = 1;
    bool pressed = false;
    bool dragging = false;
    float value = 0.0f;
    CRect<int> travelArea;

private:
    void PlayAnimation(const char* name);
};

}  // namespace ui
}  // namespace vosk
