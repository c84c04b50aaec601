/*
 * Turns mouse events into pointer moves and at most one press or release per Update for a widget
 * manager. The handlers only record positions and pending buttons; Update passes them on, the move
 * first so that the button lands at the right place. TakesInput makes the handlers ignore events
 * while the controller is disabled or too many widgets stand on the desktop. The manager pointer
 * may become null at any time through ForgetManager, so it is checked before use.
 */
#include "pindle_full/ui/ccheapmousecontroller.h"

#include "pindle_full/ccamera.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/input/mouse.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {

using vosk::math::TruncateToInt;

CCheapMouseController::CCheapMouseController(CCheapWidgetManager* manager)
    : enabled(true), manager(manager), useCamera(true), pressPending(false), releasePending(false), buttonHeld(false),
      latest(0.0f, 0.0f), lastForwarded(0.0f, 0.0f), inputLevel(1), pressAt(0.0f, 0.0f), releaseAt(0.0f, 0.0f)
{
    if (manager)
        manager->Attach(this);
    vosk::CMouse::GetSingleton()->AddMouseable(this);
}

CCheapMouseController::~CCheapMouseController()
{
    if (manager)
        manager->Detach(this);
    // The hub may already be gone at this point, so only an existing one is asked.
    if (vosk::CMouse* hub = vosk::CMouse::GetExisting())
        hub->RemoveMouseable(this);
}

void CCheapMouseController::ForgetManager(const CCheapWidgetManager* dying)
{
    if (manager == dying)
        manager = nullptr;
}

bool CCheapMouseController::TakesInput() const
{
    if (!enabled)
        return false;
    const vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetExisting();
    const std::size_t children = desktop ? desktop->GetChildren().size() : 0;
    // With inputLevel at 1, one child on the desktop lets input through and a second blocks it. No
    // desktop counts as no children.
    return children <= inputLevel;
}

void CCheapMouseController::SetEnabled(bool value)
{
    if (enabled == value)
        return;
    enabled = value;
    if (value)
        return;
    // Update does not look at enabled, so a button left pending would still reach the manager
    // after disabling.
    pressPending = false;
    releasePending = false;
    buttonHeld = false;
    if (manager) {
        manager->SetButtonHeld(false);
        manager->DropHover();
    }
}

void CCheapMouseController::OnMouseMove(int x, int y)
{
    if (TakesInput())
        latest = Vec2f(float(x), float(y));
}

void CCheapMouseController::OnMouseButtonDown(int buttons)
{
    if (buttons != vosk::MOUSE_BUTTON_LEFT || !TakesInput())
        return;
    pressPending = true;
    // The position is saved now because latest may move on before the next Update.
    pressAt = latest;
    buttonHeld = true;
}

void CCheapMouseController::OnMouseButtonUp(int buttons)
{
    if (buttons != vosk::MOUSE_BUTTON_LEFT)
        return;
    // A release belongs to its press: one that came while a box stood over this screen (its
    // click closed the box, which may be gone by now) is the box's, and so is the release.
    const bool pressTaken = buttonHeld;
    // Cleared before TakesInput is asked, so a release that comes while input is blocked does not
    // leave the button held.
    buttonHeld = false;
    if (!pressTaken || !TakesInput())
        return;
    releasePending = true;
    releaseAt = latest;
}

CCheapMouseController::Vec2f CCheapMouseController::GetPointer() const
{
    if (useCamera)
        if (const CCamera* camera = CCamera::GetExisting())
            return camera->ScreenToWorld(vosk::math::CVector2<int>(TruncateToInt(latest.x), TruncateToInt(latest.y)));
    return latest;
}

// Press at (10, 10), release at (50, 50) and a move to (60, 60) within one frame take three calls:
// move and press, move and release, then the last move.
void CCheapMouseController::Update()
{
    if (!manager)
        return;
    manager->SetButtonHeld(buttonHeld);

    // A pending button goes where it happened; a later move waits for the next frame.
    const Vec2f target = pressPending ? pressAt : releasePending ? releaseAt : latest;
    // Compared in screen coordinates, so a camera moving under a still mouse does not count as a
    // move.
    const bool moved = target.x != lastForwarded.x || target.y != lastForwarded.y;
    if (moved) {
        Vec2f point = target;
        if (useCamera)
            if (const CCamera* camera = CCamera::GetExisting())
                point = camera->ScreenToWorld(vosk::math::CVector2<int>(TruncateToInt(target.x), TruncateToInt(target.y)));
        lastForwarded = target;
        // A slot may delete this controller or the manager: neither is touched afterwards
        // unless both are still there.
        const std::shared_ptr<const bool> alive = life.Watch();
        manager->OnMouseMove(point);
        // The order matters: once the controller is deleted, manager is a member of a dead object
        // and must not be read.
        if (!*alive || !manager)
            return;
    }

    if (pressPending) {
        // The flag is cleared before the call, since a slot run by it may delete this controller;
        // nothing is touched after it returns.
        pressPending = false;
        manager->OnPress();
        return;
    }
    if (releasePending) {
        releasePending = false;
        manager->OnRelease();
        return;
    }
    if (!moved)
        manager->UpdateAnimations();
}

}  // namespace pindle
