#pragma once
// Push buttons of the widget library.
//
// vosk::ui::CButtonWidget shows its state by playing "mouse_over", "mouse_out",
// "mouse_button_down" and "mouse_button_up" on its sprite. A press of a click button
// (clickButtons, tested as a mask against the event's buttons value) released over the
// button plays the UI sound soundNumber through the UI sound hook and emits clicked.
// Leaving the button between press and release cancels the click. A draggable button
// takes the mouse capture on a press of a drag button and emits dragged(dx, dy) on every
// move: the movement that keeps the grabbed point under the pointer (the button does not
// move itself); the release of a drag button ends the drag and emits dragEnded. Two
// presses of a double-click button less than 300 ms apart emit doubleClicked on the
// second.
//
// Kept as players know them: a draggable button released over itself gets the release
// twice (from the capture and from the routing), so it emits dragEnded twice (clicked
// once); the release of a drag button emits dragEnded even when no drag was started.
//
// vosk::ui::CModifiedButtonWidget carries a selection value that it sends with every
// signal (clicked(value), doubleClicked(value), dragged(dx, dy, value); dragEnded has no
// arguments), has a selected state with the looks "select_mouse_over" and
// "select_mouse_out", emits mouseOver, mouseOut, buttonDown and buttonUp (after clicked),
// and plays no sound.
//
// A slot may delete the button (a pop-up closing itself): the button's state is updated
// before each signal, and nothing more happens once it is gone. Main thread only.

#include <functional>

#include "vosk/ui/widget.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {

// The interface sound played when a button is clicked: the game installs its player (an
// empty function, the default, plays nothing). The engine never calls game code directly.
void SetUiSoundHook(std::function<void(int)> hook);

class CButtonWidget : public CWidget
{
public:
    static constexpr unsigned kDoubleClickTime = 300;  // ms

    // The CWidget constructor with the same arguments.
    CButtonWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                  const std::string& spriteFile);
    CButtonWidget();
    ~CButtonWidget() override;

    void OnMouseEvent(const CMouseEvent& event) override;

    void SetClickButtons(int mask) { clickButtons = mask; }
    int GetClickButtons() const { return clickButtons; }
    void SetDoubleClickEnabled(bool enabled) { doubleClickEnabled = enabled; }
    bool IsDoubleClickEnabled() const { return doubleClickEnabled; }
    void SetDoubleClickButtons(int mask) { doubleClickButtons = mask; }
    int GetDoubleClickButtons() const { return doubleClickButtons; }
    void SetDraggable(bool value) { draggable = value; }
    bool IsDraggable() const { return draggable; }
    void SetDragButtons(int mask) { dragButtons = mask; }
    int GetDragButtons() const { return dragButtons; }
    bool IsPressed() const { return pressed; }
    bool IsDragging() const { return dragging; }

    CSignal clicked;
    CSignal dragged;
    CSignal dragEnded;
    CSignal doubleClicked;

    int clickButtons = 1;
    bool pressed = false;
    bool doubleClickEnabled = true;
    int doubleClickButtons = 1;
    CTimer doubleClickTimer;
    bool firstClickPending = false;
    bool draggable = false;
    int dragButtons = 1;
    bool dragging = false;
    Point dragOffset;
    // The UI sound of a click; the game sets it directly (0 for a silent button).
    int soundNumber = 3;

protected:
    // The steps of OnMouseEvent that both buttons share; each says whether its signal is
    // due, with the button's state already updated.
    // A move while dragging: the movement to emit.
    bool DragMovement(const Point& p, Point& movement) const;
    // Leaving: pressed and a pending first click are cleared.
    void Leave();
    // A press of a click button: "mouse_button_down", pressed.
    bool AcceptPress(int buttons);
    // A press of a drag button on a draggable button starts the drag and takes the capture.
    void StartDrag(int buttons, const Point& p);
    // A press of a double-click button: true when it completes a double click.
    bool CountDoubleClickPress(int buttons);
    // A release of a click button after a press: pressed cleared, "mouse_button_up".
    bool AcceptRelease(int buttons);
    // A release of a drag button on a draggable button: the drag ends, the capture goes.
    bool EndDrag(int buttons);
    void PlayAnimation(const char* name);

private:
    void InitButton();
};

class CModifiedButtonWidget : public CButtonWidget
{
public:
    // selection: the value to carry (copied; null gives 0).
    CModifiedButtonWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                          const std::string& spriteFile, const int* selection);
    CModifiedButtonWidget();
    ~CModifiedButtonWidget() override;

    void OnMouseEvent(const CMouseEvent& event) override;

    // A change plays "select_mouse_out" when now selected, else "mouse_out".
    void SetSelected(bool value);
    bool IsSelected() const { return selected; }
    int GetSelectionValue() const { return selectionValue; }

    CSignal mouseOver;
    CSignal mouseOut;
    CSignal buttonDown;
    CSignal buttonUp;

    int selectionValue = 0;
    bool selected = false;
};

}  // namespace ui
}  // namespace vosk
