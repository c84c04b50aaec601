/*
 * Slides a pop-up between its two places by easing. MoveToShownPosition and MoveToHiddenPosition
 * only change the target; repeated Update calls then bring the current position to it. The close
 * flag is separate from the movement: setting it starts no slide.
 */
#include "pindle_full/ui/ipopupwindow.h"

namespace pindle {

namespace {

const float kSnapDistanceSquared = 0.1f;
const float kSlideFactor = 0.35f;

float DistanceSquared(const IPopUpWindow::Position& a, const IPopUpWindow::Position& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

IPopUpWindow::IPopUpWindow(const Position& shown, const Position& hidden)
    : targetPosition(hidden), currentPosition(hidden), hiddenPosition(hidden), shownPosition(shown),
      closeRequested(false)
{
}

void IPopUpWindow::ApplyPosition() { SetWidgetPosition(currentPosition); }

void IPopUpWindow::Update()
{
    const Position target = GetTargetPosition();
    const Position position = GetPosition();
    if (DistanceSquared(position, target) <= kSnapDistanceSquared) {
        SetPosition(target);
        return;
    }
    const float dx = target.x - position.x;
    const float dy = target.y - position.y;
    // For the upload box, whose y goes from -550 to 170, the first step covers 0.35 * 720 = 252
    // and lands at -298; the next covers 0.35 of the 468 left, so the steps shrink.
    const Position next(position.x + kSlideFactor * dx, position.y + kSlideFactor * dy);
    // During this call GetPosition still returns the old position, so overrides must use the
    // argument.
    SetWidgetPosition(next);
    SetPosition(next);
}

void IPopUpWindow::SetWidgetPosition(const Position&) {}

IPopUpWindow::Position IPopUpWindow::GetTargetPosition() const { return targetPosition; }

IPopUpWindow::Position IPopUpWindow::GetPosition() const { return currentPosition; }

void IPopUpWindow::SetPosition(const Position& position) { currentPosition = position; }

void IPopUpWindow::MoveToHiddenPosition() { targetPosition = hiddenPosition; }

void IPopUpWindow::MoveToShownPosition() { targetPosition = shownPosition; }

// Compares the fields themselves, so overriding GetPosition or GetTargetPosition affects Update
// but not this test.
bool IPopUpWindow::IsMoving() const { return DistanceSquared(currentPosition, targetPosition) > kSnapDistanceSquared; }

bool IPopUpWindow::IsCloseRequested() const { return closeRequested; }

void IPopUpWindow::RequestClose() { closeRequested = true; }

void IPopUpWindow::OnClose() {}

void IPopUpWindow::OnEnter() {}

}  // namespace pindle
