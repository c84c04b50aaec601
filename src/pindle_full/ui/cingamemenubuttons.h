#pragma once
// The two small sliding buttons that level play puts at the screen edge:
//   pindle::COpenMenuButton  top right, a mouse-only way into the in-game menu; it exists only
//                            while the gameplay option mouseOnlyMenu is not 0 (its widget is
//                            made only then: without a widget every operation does nothing);
//   pindle::CStopMenuButton  bottom right, stops a solution that plays back.
// Each is an owner with a sliding widget. The owner knows three heights (hidden, shown,
// hover) and a hover area: OnMouseMove sets the target height to the hover height while the
// pointer is inside the area and to the shown height otherwise, Hide and Show switch between
// the hidden and the shown height (and the hover response off and on). Update, once per
// frame, steps the slide when more than 20 ms have passed on the step timer (application
// timer) since the last step: half the distance to the target, snapping onto it once the
// squared distance is below 0.5; the widget goes to the position truncated toward zero.
//
// The widget draws the background and holds a push button named "budget_button"; its click
// sets a flag that WasClicked hands out once. Making an owner lets the desktop hold children
// outside its rectangle, so the buttons can stand partly or wholly off screen.
//
//                   widget         rectangle            hidden  shown       hover  hover area
//   open menu       "MenuButton"   (889, -28, 116, 84)  -100    -28 when    0      (889, -28, 116, 72)
//                                                               option 1,
//                                                               else -100
//   stop            "StopButton"   (824, 718, 159, 107) 718     718         662    (824, 662, 159, 107)
//
// The menu widget starts at (889, -100) heading for (886, -28); the stop widget starts at
// (824, 718) heading for (824, 662) and draws in screen coordinates whatever the engine's
// screen-space setting (a graphics record of its own: offset 0, screen space).
// Show of the open-menu button logs the debug line "Show called: <shown height>".
// Main thread only.

#include <memory>
#include <string>

#include "vosk/ui/widget.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CWidgetWatch;
}  // namespace ui
}  // namespace vosk

namespace pindle {

// The widget part shared by both buttons: a background, a child push button, the slide.
class CSlidingButtonWidget : public vosk::ui::CWidget
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    ~CSlidingButtonWidget() override;

    // The click flag, cleared by the call.
    bool TakeClicked();
    // A new target height sets moving; the same height changes nothing.
    void SetTargetHeight(float height);
    // One slide step (the owner paces it).
    void Step();

    bool clicked = false;
    Vec2f position;
    Vec2f target;
    bool moving = true;
    vosk::ui::CButtonWidget* button = nullptr;

protected:
    struct CLayout
    {
        vosk::CRect<int> rect;
        const char* background;
        vosk::CRect<int> buttonRect;  // relative to the widget
        const char* buttonSprite;
        Vec2f position;
        Vec2f target;
    };

    // graphics null: the parent's record.
    CSlidingButtonWidget(vosk::ui::CWidget* parent, const std::string& name, const CLayout& layout,
                         vosk::ui::CWidgetGraphics* graphics);

private:
    void OnButtonClicked();
};

// The owner part shared by both buttons.
class CSlidingButtonOwner
{
public:
    virtual ~CSlidingButtonOwner();
    CSlidingButtonOwner(const CSlidingButtonOwner&) = delete;
    CSlidingButtonOwner& operator=(const CSlidingButtonOwner&) = delete;

    // The widget's click flag, cleared; false without a widget.
    bool WasClicked();
    void Update();
    void Hide();
    void Show();
    void OnMouseMove(int x, int y);

    // Null without a widget, and once the widget tree took it down (the UI task's stop).
    CSlidingButtonWidget* GetSlidingWidget() const;
    bool IsHovered() const { return hovered; }
    bool IsHidden() const { return hidden; }
    float GetHiddenHeight() const { return hiddenHeight; }
    float GetShownHeight() const { return shownHeight; }
    float GetHoverHeight() const { return hoverHeight; }
    const vosk::CRect<int>& GetHoverArea() const { return hoverArea; }

    // The longest time, in whole milliseconds, that does not yet make a step.
    static const unsigned int kStepWait = 20;

protected:
    CSlidingButtonOwner(float hiddenHeight, float shownHeight, float hoverHeight, const vosk::CRect<int>& hoverArea);
    virtual void OnShow() {}
    // Takes the new widget, owned from now on, and sets its target height to the shown height.
    void Adopt(CSlidingButtonWidget* newWidget);

    CSlidingButtonWidget* widget = nullptr;  // owned while the watch sees it alive
    std::unique_ptr<vosk::ui::CWidgetWatch> watch;
    bool hovered = false;
    bool hidden = false;
    vosk::CTimer stepTimer;
    float hiddenHeight;
    float shownHeight;
    float hoverHeight;
    vosk::CRect<int> hoverArea;
};

class COpenMenuButton : public CSlidingButtonOwner
{
public:
    class CMenuButtonWidget : public CSlidingButtonWidget
    {
    public:
        CMenuButtonWidget(vosk::ui::CWidget* parent, const std::string& name);
        ~CMenuButtonWidget() override;
    };

    // Reads mouseOnlyMenu from the gameplay options in use.
    COpenMenuButton();
    ~COpenMenuButton() override;

    // Null while mouseOnlyMenu was 0 at construction.
    CMenuButtonWidget* GetWidget() const { return static_cast<CMenuButtonWidget*>(GetSlidingWidget()); }

protected:
    void OnShow() override;
};

class CStopMenuButton : public CSlidingButtonOwner
{
public:
    // Its graphics record comes first, so that the child button is made with it and goes
    // before it.
    struct CGraphicsHolder
    {
        vosk::ui::CWidgetGraphics ownGraphics{0, true};
    };

    class CStopButtonWidget : private CGraphicsHolder, public CSlidingButtonWidget
    {
    public:
        CStopButtonWidget(vosk::ui::CWidget* parent, const std::string& name);
        ~CStopButtonWidget() override;
    };

    CStopMenuButton();
    ~CStopMenuButton() override;

    CStopButtonWidget* GetWidget() const { return static_cast<CStopButtonWidget*>(GetSlidingWidget()); }
};

}  // namespace pindle
