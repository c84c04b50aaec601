#pragma once
// pindle::CCheapMouseController: feeds the mouse to one cheap widget manager
// (pindle::CCheapWidgetManager).
//
// It sits in the mouse hub's hit-tested list for its whole life with a rectangle 100 pixels
// larger than the 1024 x 768 screen on every side, never blocking, so it hears every pointer
// event on the screen; it only stores them. Its owner calls Update once a frame, which hands
// the manager the button state, a moved pointer (turned into a world point through the game
// camera unless switched off), then either the pending press or the pending release, and in
// a frame without any of these lets the manager's animations advance. A pending press or
// release comes with the pointer where the button went down or up, so a click followed at
// once by a move still lands on its widget; the later position follows in the next frame.
//
// Events are taken only while the controller is enabled and the desktop widget holds no more
// top-level widgets than the controller's input level: at level 1 (the default) any pop-up,
// page or input blocker over the menu window silences it; at level 1000 it keeps working.
// Only the left button counts. A release is taken only after its press was: the click that
// closed a box over the screen (pressed while the box stood) reaches nothing under it, even
// when the box is gone by the time the button comes up.
//
// A controller should be deleted before its manager; a manager that goes first detaches it,
// and from then on Update does nothing. Main thread only.

#include "pindle_full/ui/clifetoken.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CCheapWidgetManager;

class CCheapMouseController : public vosk::CMouseableImpl
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    // Registers with the mouse hub; the manager (may be null) is not owned.
    explicit CCheapMouseController(CCheapWidgetManager* manager);
    // Leaves the mouse hub and the manager.
    ~CCheapMouseController() override;
    CCheapMouseController(const CCheapMouseController&) = delete;
    CCheapMouseController& operator=(const CCheapMouseController&) = delete;

    // Once a frame: see the header's description.
    void Update();

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int buttons) override;
    void OnMouseButtonUp(int buttons) override;
    bool IsMouseBlocking() const override { return false; }
    vosk::CRect<int> GetMouseRect() const override { return vosk::CRect<int>(-100, -100, 1224, 968); }
    int GetZ() const override { return 0; }

    // The most desktop children with which events are still taken.
    void SetInputLevel(unsigned int level) { inputLevel = level; }
    unsigned int GetInputLevel() const { return inputLevel; }
    // Off: pointer positions reach the manager as screen points.
    void SetUseCamera(bool value) { useCamera = value; }
    // Off: mouse moves and presses are ignored until it is on again, and the widget the
    // manager shows as hovered loses the hover (its leave event; hovered and pressed are
    // forgotten). Events stored before are dropped.
    void SetEnabled(bool value);
    bool IsEnabled() const { return enabled; }
    CCheapWidgetManager* GetManager() const { return manager; }
    // The last pointer position taken, as the manager gets it (a world point through the
    // game camera unless switched off).
    Vec2f GetPointer() const;

private:
    friend class CCheapWidgetManager;
    // The manager is going away.
    void ForgetManager(const CCheapWidgetManager* dying);
    bool TakesInput() const;

    bool enabled;
    CCheapWidgetManager* manager;
    bool useCamera;
    bool pressPending;
    bool releasePending;
    bool buttonHeld;
    Vec2f latest;
    Vec2f lastForwarded;
    unsigned int inputLevel;
    // Where the pointer was when the pending press and the pending release came.
    Vec2f pressAt;
    Vec2f releaseAt;
    CLifeToken life;
};

}  // namespace pindle
