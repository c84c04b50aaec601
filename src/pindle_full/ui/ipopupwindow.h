#pragma once
// pindle::IPopUpWindow: the base of every pop-up window of the game. A pop-up has a shown
// position (its place while open) and a hidden position (off screen), a current position and
// a target; each Update slides it 0.35 of the remaining way to the target (single precision),
// and snaps it there, without moving the widget, once the squared distance is at most 0.1.
// A new pop-up starts at rest at its hidden position. A pop-up asks to be closed by setting
// its close flag (RequestClose); its handler (cpopuphandler.h) reads the flag.
//
// Boxes derive from IPopUpWindow first and vosk::ui::CWidget second and move their widget
// in SetWidgetPosition (popupbox.h has the helpers they share). Pop-ups are held through
// vosk::CSmartPtr and deleted through the virtual destructor; as widgets they are children of
// the desktop too, and WatchLife tells a holder whether the desktop deleted one first.
// Main thread only.

#include <memory>

#include "pindle_full/ui/clifetoken.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class IPopUpWindow
{
public:
    typedef vosk::math::CVector2<float> Position;

    IPopUpWindow(const Position& shown, const Position& hidden);
    virtual ~IPopUpWindow() = default;
    IPopUpWindow(const IPopUpWindow&) = delete;
    IPopUpWindow& operator=(const IPopUpWindow&) = delete;

    // SetWidgetPosition with the current position.
    virtual void ApplyPosition();
    // One step of the slide.
    virtual void Update();
    // Boxes move their widget here; the base does nothing.
    virtual void SetWidgetPosition(const Position& position);
    virtual Position GetTargetPosition() const;
    virtual Position GetPosition() const;
    // Sets the current position only; nothing moves on screen.
    virtual void SetPosition(const Position& position);
    virtual void MoveToHiddenPosition();
    virtual void MoveToShownPosition();
    // True while the squared distance to the target exceeds 0.1.
    virtual bool IsMoving() const;
    virtual bool IsCloseRequested() const;
    virtual void RequestClose();
    // Called by the handler when Escape (or "Game::ClosePopUp()") closes the pop-up.
    virtual void OnClose();
    // Called by the handler when Enter is pressed while the pop-up stands.
    virtual void OnEnter();
    // True for a box that dims the screen behind it while it is open or sliding away (the
    // handler shows its shade for exactly that long).
    virtual bool ShadesTheScreen() const { return false; }

    // Reads false once the pop-up is destroyed, by whoever destroys it (the desktop deletes
    // its children, the boxes among them, when the interface goes first).
    std::shared_ptr<const bool> WatchLife() const { return life.Watch(); }

    const Position& GetShownPosition() const { return shownPosition; }
    const Position& GetHiddenPosition() const { return hiddenPosition; }

private:
    Position targetPosition;
    Position currentPosition;
    Position hiddenPosition;
    Position shownPosition;
    bool closeRequested;
    CLifeToken life;
};

}  // namespace pindle
