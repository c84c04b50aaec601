/*
 * Turns mouse events into button looks, clicks, drags and double clicks. OnMouseEvent passes an
 * event to small shared steps that update the state and answer whether a signal is due; the
 * handler then emits it. The modified button reuses these steps with its own looks, signals and
 * order. Since a slot or the sound hook may delete the button, the handlers check a CWidgetWatch
 * before they touch a member after such a call. Both classes register with the widget factory
 * during static initialisation.
 */
#include "vosk/ui/buttonwidget.h"

#include <utility>

#include "vosk/ui/widgetfactory.h"

namespace vosk {
namespace ui {

namespace {

std::function<void(int)>& SoundHook()
{
    // Allocated and not deleted, so the hook outlives the destruction of static objects.
    static std::function<void(int)>* hook = new std::function<void(int)>;  // buttons may click at exit
    return *hook;
}

// Calls the hook with the sound number, when one is set.
void PlayClickSound(int number)
{
    // A copy: the hook may replace itself.
    const std::function<void(int)> hook = SoundHook();
    if (hook)
        hook(number);
}

// The comma expression runs both registrations for their effect; the constant merely gives them a
// place to run before main.
const bool buttonWidgetRegistered = (CWidgetFactory::GetSingleton()->RegisterMaker<CButtonWidget>("CButtonWidget"),
                         CWidgetFactory::GetSingleton()->RegisterMaker<CModifiedButtonWidget>("CModifiedButtonWidget"),
                         true);

}  // namespace

void SetUiSoundHook(std::function<void(int)> hook)
{
    SoundHook() = std::move(hook);
}

// Button

CButtonWidget::CButtonWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                             const std::string& spriteFile)
    : CWidget(parent, rect, relative, name, spriteFile)
{
    InitButton();
}

CButtonWidget::CButtonWidget()
{
    InitButton();
}

CButtonWidget::~CButtonWidget() = default;

void CButtonWidget::InitButton()
{
    SetResizeMode(2);
}

void CButtonWidget::PlayAnimation(const char* name)
{
    GetGraphics()->PlaySpriteAnimation(GetSprite(), name);
}

bool CButtonWidget::DragMovement(const Point& p, Point& movement) const
{
    if (!dragging)
        return false;
    const CRect<int> r = GetRect();
    movement = Point(dragOffset.x + p.x - r.x, dragOffset.y + p.y - r.y);
    return true;
}

// The dragging flag is left alone, so a drag goes on while the pointer is outside the button.
void CButtonWidget::Leave()
{
    pressed = false;
    firstClickPending = false;
}

bool CButtonWidget::AcceptPress(int buttons)
{
    if ((buttons & clickButtons) == 0)
        return false;
    PlayAnimation("mouse_button_down");
    pressed = true;
    return true;
}

void CButtonWidget::StartDrag(int buttons, const Point& p)
{
    if (!draggable || (buttons & dragButtons) == 0)
        return;
    dragging = true;
    const CRect<int> r = GetRect();
    dragOffset = Point(r.x - p.x, r.y - p.y);
    CaptureMouse(this);
}

// The second press uses up the pending first one even when it comes too late. Presses at 0, 400
// and 500 ms give no double click, as the one at 500 counts as a new first; presses at 0, 100 and
// 200 ms give one, at 100.
bool CButtonWidget::CountDoubleClickPress(int buttons)
{
    if (!doubleClickEnabled || (buttons & doubleClickButtons) == 0)
        return false;
    if (firstClickPending) {
        firstClickPending = false;
        return doubleClickTimer.GetTime() < kDoubleClickTime;
    }
    doubleClickTimer.Restart();
    firstClickPending = true;
    return false;
}

bool CButtonWidget::AcceptRelease(int buttons)
{
    if (!pressed || (buttons & clickButtons) == 0)
        return false;
    // Cleared before the caller emits, so a second delivery of the same release is refused here
    // and clicks once.
    pressed = false;
    PlayAnimation("mouse_button_up");
    return true;
}

bool CButtonWidget::EndDrag(int buttons)
{
    // Tests draggable and the button mask, not dragging, so a true answer does not prove that a
    // drag was running.
    if (!draggable || (buttons & dragButtons) == 0)
        return false;
    dragging = false;
    ReleaseMouse(this);
    return true;
}

void CButtonWidget::OnMouseEvent(const CMouseEvent& event)
{
    const Point p = event.GetPosition();
    const int b = event.GetButtons();
    CWidgetWatch self(this);
    switch (event.type) {
    case IEvent::event_mouse_move: {
        Point movement;
        if (DragMovement(p, movement))
            dragged.Emit(movement.x, movement.y);
        break;
    }
    case IEvent::event_mouse_out:
        PlayAnimation("mouse_out");
        Leave();
        break;
    case IEvent::event_mouse_over:
        PlayAnimation("mouse_over");
        break;
    case IEvent::event_mouse_button_down:
        AcceptPress(b);
        // The drag starts before doubleClicked is emitted, because that slot may delete the button
        // and nothing may be touched afterwards.
        StartDrag(b, p);
        if (CountDoubleClickPress(b))
            doubleClicked.Emit();
        break;
    case IEvent::event_mouse_button_up:
        if (AcceptRelease(b)) {
            PlayClickSound(soundNumber);
            // The sound hook runs outside code too, so the button is checked before its clicked
            // member is used.
            if (!self.IsAlive())
                return;
            clicked.Emit();
            if (!self.IsAlive())
                return;
        }
        if (EndDrag(b))
            dragEnded.Emit();
        // A release of some other button also cancels the press: after a press with mask 1, a
        // release with mask 2 clears it, and the later release with 1 does not click.
        if (self.IsAlive())
            pressed = false;
        break;
    default:
        break;
    }
}

// Modified button

CModifiedButtonWidget::CModifiedButtonWidget(CWidget* parent, const CRect<int>& rect, bool relative,
                                             const std::string& name, const std::string& spriteFile,
                                             const int* selection)
    : CButtonWidget(parent, rect, relative, name, spriteFile), selectionValue(selection ? *selection : 0)
{
}

CModifiedButtonWidget::CModifiedButtonWidget() = default;

CModifiedButtonWidget::~CModifiedButtonWidget() = default;

void CModifiedButtonWidget::SetSelected(bool value)
{
    // Returning early keeps a repeated call from starting the animation again.
    if (value == selected)
        return;
    selected = value;
    PlayAnimation(selected ? "select_mouse_out" : "mouse_out");
}

void CModifiedButtonWidget::OnMouseEvent(const CMouseEvent& event)
{
    const Point p = event.GetPosition();
    const int b = event.GetButtons();
    // Copied up front, so clicked and buttonUp send the same value even if a slot changes
    // selectionValue in between.
    const int value = selectionValue;
    CWidgetWatch self(this);
    switch (event.type) {
    case IEvent::event_mouse_move: {
        Point movement;
        if (DragMovement(p, movement))
            dragged.Emit(movement.x, movement.y, value);
        break;
    }
    case IEvent::event_mouse_out:
        PlayAnimation(selected ? "select_mouse_out" : "mouse_out");
        Leave();
        mouseOut.Emit(value);
        break;
    case IEvent::event_mouse_over:
        PlayAnimation(selected ? "select_mouse_over" : "mouse_over");
        mouseOver.Emit(value);
        break;
    case IEvent::event_mouse_button_down:
        // buttonDown goes out before the drag starts, so a button deleted by its slot never takes
        // the mouse capture.
        if (AcceptPress(b)) {
            buttonDown.Emit(value);
            if (!self.IsAlive())
                return;
        }
        StartDrag(b, p);
        if (CountDoubleClickPress(b))
            doubleClicked.Emit(value);
        break;
    case IEvent::event_mouse_button_up:
        if (AcceptRelease(b)) {
            clicked.Emit(value);
            // Checked after each signal, since buttonUp and the drag state belong to the button
            // that the slot may have deleted.
            if (!self.IsAlive())
                return;
            buttonUp.Emit(value);
            if (!self.IsAlive())
                return;
        }
        if (EndDrag(b))
            dragEnded.Emit();
        if (self.IsAlive())
            pressed = false;
        break;
    default:
        break;
    }
}

}  // namespace ui
}  // namespace vosk
