#pragma once
// The level editor's toolbars: pindle::CEditorToolbars owns the five toolbars below the level
// (basic: pins, ball, star; advanced: game pins, rocket, force; drawing: draw, move, rope
// tools; play; menu) and the stop window that takes their place during a test run.
//
// The buttons are cheap widgets of one manager, fed by a cheap mouse controller; the stop
// window is an engine widget on the desktop. Buttons act on the editor only through its
// command set (ILevelEditorCommandSet; while it is null they are inert), except the menu
// button, which runs "Game::EscPressed()".
//
// Three states, each (previous, current, time of change): hover (1 over the toolbars, 2 away),
// the advanced toolbar's slide (1 open, 2 closed) and the stop window's slide (1 shown, 2
// hidden or peeking). A state whose previous equals its current is settled; the slides run
// only while theirs is not and settle it on arrival. Update steps the slides at most once per
// more than 17 ms: an opening slide at once, a closing one once more than 100 ms have passed
// since the change; each step halves the distance left and snaps below a squared distance of
// 0.5. The advanced toolbar rests at y 772 (open) or 872 (closed); the stop window at y 662
// (shown), 718 (peeking) or 768 (below the screen).
//
// Points are level pixels (the stop window: screen pixels). A sprite file that cannot be read
// leaves its element without a picture: its rectangle is empty, and a missing button is
// simply absent. The set switches off the desktop's keeping of its children inside (so the
// stop window may stand below the screen) and gives the desktop back the value it found when
// the set goes. Main thread only.

#include <memory>
#include <string>

#include "vosk/ui/widget.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
namespace ui {
class CButtonWidget;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CCheapMouseController;
class CCheapWidget;
class CCheapWidgetManager;
class ILevelEditorCommandSet;

typedef vosk::CSmartPtr<vosk::CSprite> EditorSpriteHandle;

// A sprite made from a file by the sprite factory; null (one log line) when the file gives none.
EditorSpriteHandle LoadEditorToolbarSprite(const std::string& file);

// The number (1 to 3) of the nearest of three points; ties go to the lower number.
int NearestPicture(const float points[3][2], int x, int y);

class CEditorBasicToolbar : public vosk::CSignalReceiver
{
public:
    explicit CEditorBasicToolbar(CCheapWidgetManager* manager);
    ~CEditorBasicToolbar() override;

    void SetCommandSet(ILevelEditorCommandSet* set) { commands = set; }
    void OnPinsPressed(int x, int y);
    void OnBallDragged(int x, int y);
    void OnStarDragged(int x, int y);

    const EditorSpriteHandle& GetBackground() const { return background; }
    CCheapWidget* GetPinsButton() const { return pins; }
    CCheapWidget* GetBallButton() const { return ball; }
    CCheapWidget* GetStarButton() const { return star; }

private:
    EditorSpriteHandle background;
    CCheapWidget* pins = nullptr;
    CCheapWidget* ball = nullptr;
    CCheapWidget* star = nullptr;
    ILevelEditorCommandSet* commands = nullptr;
};

class CEditorAdvancedToolbar : public vosk::CSignalReceiver
{
public:
    typedef vosk::math::CVector2<int> Vec2i;
    typedef vosk::math::CVector2<float> Vec2f;

    static const int kOpenY = 772;
    static const int kClosedOffset = 100;

    explicit CEditorAdvancedToolbar(CCheapWidgetManager* manager);
    ~CEditorAdvancedToolbar() override;

    void SetCommandSet(ILevelEditorCommandSet* set) { commands = set; }
    void OnGamePinsPressed(int x, int y);
    void OnRocketDragged(int x, int y);
    void OnForceDragged(int x, int y);
    // The background and the three buttons move by the difference to the integer position.
    void MoveTo(const Vec2i& point);
    // A hovered button's tooltip flies again to its place by the button where the button now
    // stands (it was placed by where the button stood when the pointer reached it).
    void PlaceHoveredTooltips();

    const vosk::CRect<int>& GetRect() const { return rect; }
    const Vec2i& GetPosition() const { return position; }
    Vec2f& FloatPosition() { return floatPosition; }
    Vec2f& Target() { return target; }
    const EditorSpriteHandle& GetBackground() const { return background; }
    CCheapWidget* GetGamePinsButton() const { return gamePins; }
    CCheapWidget* GetRocketButton() const { return rocket; }
    CCheapWidget* GetForceButton() const { return force; }

private:
    EditorSpriteHandle background;
    CCheapWidget* gamePins = nullptr;
    CCheapWidget* rocket = nullptr;
    CCheapWidget* force = nullptr;
    vosk::CRect<int> rect;
    Vec2i position;
    Vec2f floatPosition;
    Vec2f target;
    ILevelEditorCommandSet* commands = nullptr;
};

class CEditorDrawingToolbar : public vosk::CSignalReceiver
{
public:
    explicit CEditorDrawingToolbar(CCheapWidgetManager* manager);
    ~CEditorDrawingToolbar() override;

    void SetCommandSet(ILevelEditorCommandSet* set) { commands = set; }
    // 0 draw, 1 move, 2 rope.
    void SelectTool(int tool);
    void ApplyTool();
    void UpdateButtons();
    void OnDrawClicked(int) { SelectTool(0); }
    void OnMoveClicked(int) { SelectTool(1); }
    void OnRopeClicked(int) { SelectTool(2); }

    int GetSelectedTool() const { return selectedTool; }
    const EditorSpriteHandle& GetBackground() const { return background; }
    CCheapWidget* GetDrawButton() const { return draw; }
    CCheapWidget* GetMoveButton() const { return move; }
    CCheapWidget* GetRopeButton() const { return rope; }

private:
    EditorSpriteHandle background;
    CCheapWidget* draw = nullptr;
    CCheapWidget* move = nullptr;
    CCheapWidget* rope = nullptr;
    int selectedTool = 0;
    ILevelEditorCommandSet* commands = nullptr;
};

class CEditorPlayToolbar : public vosk::CSignalReceiver
{
public:
    explicit CEditorPlayToolbar(CCheapWidgetManager* manager);
    ~CEditorPlayToolbar() override;

    void SetCommandSet(ILevelEditorCommandSet* set) { commands = set; }
    void OnPlayClicked(int);

    const EditorSpriteHandle& GetBackground() const { return background; }
    CCheapWidget* GetPlayButton() const { return play; }

private:
    EditorSpriteHandle background;
    CCheapWidget* play = nullptr;
    ILevelEditorCommandSet* commands = nullptr;
};

class CEditorMenuToolbar : public vosk::CSignalReceiver
{
public:
    explicit CEditorMenuToolbar(CCheapWidgetManager* manager);
    ~CEditorMenuToolbar() override;

    void SetCommandSet(ILevelEditorCommandSet* set) { commands = set; }
    // Runs "Game::EscPressed()".
    void OnMenuClicked(int);

    CCheapWidget* GetMenuButton() const { return menu; }

private:
    CCheapWidget* menu = nullptr;
    ILevelEditorCommandSet* commands = nullptr;
};

class CLevelEditorStopMenuWindow : public vosk::ui::CWidget
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    explicit CLevelEditorStopMenuWindow(vosk::ui::CWidget* parent);
    ~CLevelEditorStopMenuWindow() override;

    void SetCommandSet(ILevelEditorCommandSet* set) { commands = set; }
    void OnStopClicked();

    Vec2f& Position() { return position; }
    Vec2f& Target() { return target; }
    vosk::ui::CButtonWidget* GetStopButton() const { return stopButton; }

private:
    Vec2f position;
    Vec2f target;
    vosk::ui::CButtonWidget* stopButton = nullptr;
    ILevelEditorCommandSet* commands = nullptr;
};

class CEditorToolbars
{
public:
    typedef vosk::math::CVector2<int> Vec2i;

    struct CState
    {
        int previous;
        int current;
        int time;
        // previous = the old current, current = value, time = now; nothing when unchanged.
        void Set(int value, int now);
        bool IsSettled() const { return previous == current; }
    };

    static const unsigned int kStepWait = 17;    // ms; a step needs more than this
    static const unsigned int kCloseDelay = 100;  // ms after the change before a closing slide moves
    static constexpr float kStopShownY = 662.0f;
    static constexpr float kStopPeekY = 718.0f;
    static constexpr float kStopHiddenY = 768.0f;

    CEditorToolbars();
    ~CEditorToolbars();
    CEditorToolbars(const CEditorToolbars&) = delete;
    CEditorToolbars& operator=(const CEditorToolbars&) = delete;

    void SetLevelEditor(ILevelEditorCommandSet* commands);
    void OnMouseMove(const Vec2i& point);
    bool BlocksMouseDown(const Vec2i& point) const;
    void Update();
    void SetEditing(bool editing);
    void SetHoverAway() { hover.Set(2, Now()); }
    // Static drawing (F2) on or off: a sign above the drawing tools says it is on, shown
    // while the level is edited.
    void SetDrawingStatic(bool on);

    bool IsOverToolbars(const Vec2i& point) const;
    void ShowStopWindow();
    void PeekStopWindow();
    void HideStopWindow();

    const CState& GetHoverState() const { return hover; }
    const CState& GetAdvancedState() const { return advancedSlide; }
    const CState& GetStopState() const { return stopSlide; }
    bool AreToolbarsShown() const { return toolbarsShown; }
    CCheapWidgetManager* GetWidgetManager() const { return manager.get(); }
    CCheapMouseController* GetMouseController() const { return mouseController.get(); }
    CEditorBasicToolbar* GetBasicToolbar() const { return basic.get(); }
    CEditorAdvancedToolbar* GetAdvancedToolbar() const { return advanced.get(); }
    CEditorPlayToolbar* GetPlayToolbar() const { return play.get(); }
    CEditorMenuToolbar* GetMenuToolbar() const { return menu.get(); }
    CEditorDrawingToolbar* GetDrawingToolbar() const { return drawing.get(); }
    CLevelEditorStopMenuWindow* GetStopWindow() const { return stopWindow; }
    const EditorSpriteHandle& GetStaticSign() const { return staticSign; }

private:
    void ShowStaticSign();

    int Now() const { return int(timer.GetTime()); }
    // One halving step of a slide; true when it arrived (position = target).
    static bool StepTowards(float& px, float& py, float tx, float ty);

    CState hover{2, 2, 0};
    CState advancedSlide{1, 2, 0};
    CState stopSlide{2, 2, 0};
    int lastAnimationTime = 0;
    vosk::CTimer timer;
    bool toolbarsShown = true;
    bool drawingStatic = false;
    bool desktopKeptChildrenInside = true;
    std::unique_ptr<CCheapWidgetManager> manager;
    std::unique_ptr<CCheapMouseController> mouseController;
    std::unique_ptr<CEditorBasicToolbar> basic;
    std::unique_ptr<CEditorAdvancedToolbar> advanced;
    std::unique_ptr<CEditorPlayToolbar> play;
    std::unique_ptr<CEditorMenuToolbar> menu;
    std::unique_ptr<CEditorDrawingToolbar> drawing;
    EditorSpriteHandle staticSign;
    CLevelEditorStopMenuWindow* stopWindow = nullptr;  // owned; a child of the desktop
    std::unique_ptr<vosk::ui::CWidgetWatch> stopWindowWatch;  // the desktop may go first
};

}  // namespace pindle
