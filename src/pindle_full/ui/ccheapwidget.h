#pragma once
// Light scene buttons: pindle::CCheapWidget and its container pindle::CCheapWidgetManager.
//
// A cheap widget is one sprite with hover, press, click and drag behaviour: hovering plays
// the sprite's animation "mouse_over" / "mouse_out" (the "selected_" ones while selected),
// pressing "mouse_down" / "mouse_up"; an optional tooltip picture is shown while hovered,
// at once (tooltip mode 1) or flying in from beyond the nearer side edge of the screen and
// back out (mode 2, on the manager's animation list; other modes leave it alone); an
// optional info text is written into a shared text sprite while hovered and cleared when the
// pointer leaves, unless another widget has written its own text since.
//
// The manager owns its widgets (in order of addition) and decides which one is hovered and
// which is pressed: the first widget under the pointer becomes hovered and keeps the hover as
// long as the pointer stays on it, even where a widget added earlier overlaps it; a press
// takes the hovered widget; the release clicks it only when the pointer is back on it. A
// pressed draggable widget is dragged (while the button is held) by every move that ends on
// it and by the first move that leaves it, however far that move goes. Points
// are world points of the game camera; a widget whose sprite is drawn without the camera
// tests the point turned back into screen coordinates. A widget without a sprite is never
// under the pointer. The manager also owns the list of sprite animations its widgets start,
// advanced at most every 11 ms by at most 20 ms (UpdateAnimations).
//
// Signals carry the widget's id (clicked, mouseOver, mouseOut) or a point (pressed: the
// pointer; dragged: where the sprite's top left would now be). Their slots may delete
// widgets (RemoveWidget, DeleteWidgets), the emitting one included, or the manager itself:
// after every signal the manager and the widget check that they are still alive and end the
// step when not. Widgets are deleted only by their manager.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/csimpleupdatable.h"
#include "pindle_full/ui/clifetoken.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CCheapMouseController;

class CCheapWidget
{
public:
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;
    typedef vosk::math::CVector2<float> Vec2f;

    // Where the tooltip starts and rests relative to the widget, and the flight times.
    static const int kTooltipDistance = 100;
    static const int kTooltipHideDistance = 400;
    static const unsigned int kShowTime = 175;
    static const unsigned int kHideTime = 345;
    static const unsigned int kHideVisibilityTime = 383;

    // A copy of the sprite handle (may be null); the list (may be null) is not owned.
    CCheapWidget(const SpriteHandle& sprite, CSimpleUpdatableList* updatables);
    // Finishes the tooltip's running animations, then lets the sprites go.
    virtual ~CCheapWidget();
    CCheapWidget(const CCheapWidget&) = delete;
    CCheapWidget& operator=(const CCheapWidget&) = delete;

    // True when the point lies in the sprite's rectangle scaled by the sprite's scale. A
    // tooltip that follows the pointer is centred on the point while the widget is hovered
    // or hit.
    virtual bool HitTest(const Vec2f& point);
    // On a change: the hover animation, mouseOver or mouseOut, the tooltip shown or hidden,
    // the info text written or cleared.
    virtual void SetMouseOver(bool over);
    // On a change: the sprite plays "mouse_down" or "mouse_up".
    virtual void SetPressed(bool down);

    // Plays the animation of the hover state ("selected_mouse_over", "selected_mouse_out",
    // "mouse_over", "mouse_out").
    void UpdateHoverAnimation();
    // Empties the text sprite when it shows exactly the text; true when it did.
    bool ClearTextIfShown(const SpriteHandle& textSprite, const std::string& text);
    // Mode 1: visible. Mode 2 (with a list): flies in over 175 ms from beyond the nearer side
    // edge (or from where it stands when it was still flying) to its resting place (the
    // owner's, else 100 pixels above the widget, kept on the screen), turning from a tilt in
    // [-0.75, 0.75] to one in [-0.2, 0.2].
    void ShowTooltip(const SpriteHandle& tooltip, int mode);
    // Mode 1: hidden. Mode 2 (with a list): flies out over 345 ms towards the nearer side edge
    // (400 pixels beyond it) and is hidden at about 345 ms.
    void HideTooltip(const SpriteHandle& tooltip, int mode);

    vosk::CSignalReceiver* GetSignalReceiver() { return &receiver; }

    // Plain fields the owner sets.
    void SetId(int value) { id = value; }
    int GetId() const { return id; }
    void SetDraggable(bool value) { draggable = value; }
    bool IsDraggable() const { return draggable; }
    // Chooses the "selected_" animations; call UpdateHoverAnimation to show the change.
    void SetSelected(bool value) { selected = value; }
    bool IsSelected() const { return selected; }
    void SetTooltip(const SpriteHandle& sprite) { tooltip = sprite; }
    // Replaces the tooltip; a new one is shown at once (in the tooltip mode) when the widget is
    // hovered, else hidden at once (modes 1 and 2: it was never shown, nothing flies away).
    void SetTooltipSprite(const SpriteHandle& sprite);
    // Stores the text sprite and the text: written at once when hovered; otherwise the text
    // is taken off the sprite when the sprite shows exactly it.
    void SetTooltipText(const SpriteHandle& textSprite, const std::string& text);
    // Loads the text sprite file (LoadSprite), writes the text, hides it and makes it the
    // widget's tooltip in mode 1. Null widget: nothing.
    static void SetTooltip(CCheapWidget* widget, const std::string& text, const std::string& spriteFile);
    const SpriteHandle& GetTooltip() const { return tooltip; }
    void SetTooltipMode(int mode) { tooltipMode = mode; }
    int GetTooltipMode() const { return tooltipMode; }
    void SetTooltipFollowsPointer(bool value) { tooltipFollowsPointer = value; }
    // Where a flying tooltip comes to rest, from the widget's centre (world points); none: 100
    // pixels above the widget, kept on the screen.
    typedef std::function<Vec2f(const Vec2f& centre)> RestPlace;
    void SetTooltipRestPlace(RestPlace place) { tooltipRest = std::move(place); }
    void SetInfoText(const SpriteHandle& textSprite, const std::string& text)
    {
        infoTextSprite = textSprite;
        infoText = text;
    }

    const SpriteHandle& GetSprite() const { return sprite; }
    // Another picture (a widget without one is never hit).
    void SetSprite(const SpriteHandle& value) { sprite = value; }
    CSimpleUpdatableList* GetUpdatableList() const { return updatables; }
    bool IsHovered() const { return hovered; }
    bool IsPressed() const { return shownPressed; }
    std::shared_ptr<const bool> WatchLife() const { return life.Watch(); }

    vosk::CSignal clicked;    // (int id)
    vosk::CSignal mouseOver;  // (int id)
    vosk::CSignal mouseOut;   // (int id)
    vosk::CSignal dragged;    // (int x, int y)
    vosk::CSignal pressed;    // (int x, int y)

private:
    // Starts an animation for the sprite on the list; the animation is deleted when no
    // runner can be made.
    void AddAnimation(const SpriteHandle& target, ISimpleAnimation* animation, unsigned int durationMs);

    vosk::CSignalReceiver receiver;
    SpriteHandle sprite;
    int id;
    bool draggable;
    SpriteHandle tooltip;
    int tooltipMode;
    bool tooltipFollowsPointer;
    RestPlace tooltipRest;
    SpriteHandle infoTextSprite;
    std::string infoText;
    bool selected;
    CSimpleUpdatableList* updatables;
    bool hovered;
    bool shownPressed;
    CLifeToken life;
};

class CCheapWidgetManager
{
public:
    typedef CCheapWidget::SpriteHandle SpriteHandle;
    typedef CCheapWidget::Vec2f Vec2f;

    // Animations advance only when more than this many ms have passed since the last step.
    static const unsigned int kAnimationWait = 10;

    CCheapWidgetManager();
    // Deletes the widgets, then the animations; controllers still attached are detached.
    ~CCheapWidgetManager();
    CCheapWidgetManager(const CCheapWidgetManager&) = delete;
    CCheapWidgetManager& operator=(const CCheapWidgetManager&) = delete;

    // A new widget for a copy of the handle, owned by the manager; null when none could be
    // made (one log line).
    CCheapWidget* AddWidget(const SpriteHandle& sprite);
    // Deletes the widget (the last widget takes its place in the order); unknown widgets
    // are ignored.
    void RemoveWidget(CCheapWidget* widget);
    void DeleteWidgets();

    // The pointer moved to the world point: hover, press display and dragging follow.
    void OnMouseMove(const Vec2f& point);
    // The hovered widget loses its hover (its leave event runs, so a tooltip of mode 1 hides
    // at once); hovered and pressed are forgotten.
    void DropHover();
    // The hovered widget becomes the pressed one.
    void OnPress();
    // Clicks the pressed widget when it is still the hovered one.
    void OnRelease();
    // One step of the animation list when more than 10 ms have passed since the last.
    void UpdateAnimations();

    void SetButtonHeld(bool held) { buttonHeld = held; }
    bool IsButtonHeld() const { return buttonHeld; }
    CSimpleUpdatableList& GetAnimations() { return animations; }
    const std::vector<CCheapWidget*>& GetWidgets() const { return widgets; }
    CCheapWidget* GetHovered() const { return hovered; }
    CCheapWidget* GetPressed() const { return pressed; }
    const Vec2f& GetPointer() const { return pointer; }

private:
    friend class CCheapMouseController;
    void Attach(CCheapMouseController* controller);
    void Detach(CCheapMouseController* controller);

    std::vector<CCheapWidget*> widgets;
    CCheapWidget* hovered;
    CCheapWidget* pressed;
    CSimpleUpdatableList animations;
    Vec2f pointer;
    Vec2f dragOffset;
    bool buttonHeld;
    vosk::CTimer clock;
    std::vector<CCheapMouseController*> controllers;
    CLifeToken life;
};

}  // namespace pindle
