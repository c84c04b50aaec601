/*
 * Builds the level editor's toolbars and stop window and turns their button signals into calls on
 * the editor's command set; the menu button runs a console line instead. Mouse moves only change
 * states and slide targets, and Update later moves the advanced toolbar and the stop window
 * towards those targets in timed steps. The toolbar set creates the widget manager before the
 * toolbars that put buttons into it, and tears them down before the manager goes. A button whose
 * sprite failed to load is a null pointer, which the helpers here accept.
 */
#include "pindle_full/ceditortoolbars.h"

#include <cmath>
#include <new>

#include "pindle_full/gameutils.h"
#include "pindle_full/ileveleditorcommandset.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/math/rect.h"

namespace pindle {

namespace {

const char* const kTooltipFile = "data/gfx/editor/editor_alt_text.xml";
const char* const kStaticSignFile = "data/gfx/editor/editor_static_sign.xml";
const char* const kRocketObject = "data/editor/rocket_object.xml";
const char* const kForceObject = "data/editor/force_object.xml";
const char* const kMenuLine = "Game::EscPressed()";

// The row index plus one is the picture number handed to the command set, so the order of the rows
// matters.
const float kPinPoints[3][2] = {{42.0f, 821.0f}, {77.0f, 808.0f}, {75.0f, 839.0f}};
// These points fit the open toolbar, whose top is at y 772; they do not follow its slide.
const float kGamePinPoints[3][2] = {{468.0f, 833.0f}, {449.0f, 803.0f}, {485.0f, 803.0f}};

// The sprite's rectangle; empty without a sprite.
vosk::CRect<int> RectOf(const EditorSpriteHandle& sprite)
{
    return sprite.IsNull() ? vosk::CRect<int>(0, 0, 0, 0) : sprite->GetRect();
}

vosk::CRect<int> RectOf(const CCheapWidget* widget)
{
    return widget ? RectOf(widget->GetSprite()) : vosk::CRect<int>(0, 0, 0, 0);
}

bool Inside(const CEditorToolbars::Vec2i& point, const vosk::CRect<int>& rect)
{
    return vosk::IsPointInsideRect(point, rect);
}

// A button for the sprite file; null when the file gives no sprite.
CCheapWidget* AddButton(CCheapWidgetManager* manager, const char* file)
{
    const EditorSpriteHandle sprite = LoadEditorToolbarSprite(file);
    // A null result is passed on as a missing button, so code that uses the returned pointer has
    // to check it.
    if (sprite.IsNull() || !manager)
        return nullptr;
    return manager->AddWidget(sprite);
}

void SetTooltip(CCheapWidget* button, const char* text)
{
    if (!button)
        return;
    // The text is set on the sprite itself, so every button asks for the file anew instead of
    // sharing one tooltip.
    const EditorSpriteHandle tooltip = LoadEditorToolbarSprite(kTooltipFile);
    if (tooltip.IsNull())
        return;
    tooltip->SetText(text);
    // Hidden until the button shows it; otherwise it would be visible from the start.
    tooltip->SetVisible(false);
    button->SetTooltip(tooltip);
}

void MoveSprite(const EditorSpriteHandle& sprite, int dx, int dy)
{
    if (!sprite.IsNull())
        sprite->SetPosition(sprite->GetX() + dx, sprite->GetY() + dy);
}

// Taking the signal as a pointer to member lets one helper serve pressed, dragged and clicked.
template <class T, class F>
void Connect(CCheapWidget* button, vosk::CSignal CCheapWidget::*signal, T* target, F function)
{
    if (button)
        (button->*signal).Connect(new (std::nothrow) vosk::CSlot(target, function));
}

// Leaves early when the state already matches, so the hover animation is updated only on a real
// change.
void SetSelected(CCheapWidget* button, bool selected)
{
    if (!button || button->IsSelected() == selected)
        return;
    button->SetSelected(selected);
    button->UpdateHoverAnimation();
}

}  // namespace

EditorSpriteHandle LoadEditorToolbarSprite(const std::string& file)
{
    EditorSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
    if (sprite.IsNull())
        vosk::CLog::GetSingleton()->Warning() << "Editor toolbars - no sprite in " << file << std::endl;
    return sprite;
}

// Compares straight-line distances. For kPinPoints, a press at (76, 810) is about 35.7, 2.2 and
// 29.0 away from the three points, so the result is 2. The first point is taken unconditionally,
// which is why the starting value of best does not matter; the strict comparison then keeps the
// earlier point on a tie.
int NearestPicture(const float points[3][2], int x, int y)
{
    int nearest = 1;
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float dx = float(x) - points[i][0], dy = float(y) - points[i][1];
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (i == 0 || distance < best) {
            best = distance;
            nearest = i + 1;
        }
    }
    return nearest;
}

// Basic toolbar ---------------------------------------------------------------------------------

CEditorBasicToolbar::CEditorBasicToolbar(CCheapWidgetManager* manager)
{
    background = LoadEditorToolbarSprite("data/gfx/editor/editor_basic_background.xml");
    pins = AddButton(manager, "data/gfx/editor/editor_pins_button.xml");
    ball = AddButton(manager, "data/gfx/editor/editor_ball_button.xml");
    star = AddButton(manager, "data/gfx/editor/editor_star_button.xml");
    // The list may hold null pointers for buttons whose sprite did not load.
    for (CCheapWidget* button : {pins, ball, star})
        if (button)
            button->SetDraggable(true);
    SetTooltip(pins, "Pins! Drag these to connect objects to each other and to the background");
    SetTooltip(ball, "The ball! Drag it to indicate it's initial position");
    SetTooltip(star, "Stars! Drag stars to set goals for your level");
    // Pins listen to pressed, since the point chooses one of three pictures; ball and star have no
    // such choice and listen to dragged.
    Connect(pins, &CCheapWidget::pressed, this, &CEditorBasicToolbar::OnPinsPressed);
    Connect(ball, &CCheapWidget::dragged, this, &CEditorBasicToolbar::OnBallDragged);
    Connect(star, &CCheapWidget::dragged, this, &CEditorBasicToolbar::OnStarDragged);
}

// Only the background handle is dropped. The buttons were made by the manager and are not deleted
// here.
CEditorBasicToolbar::~CEditorBasicToolbar() { background = EditorSpriteHandle(); }

void CEditorBasicToolbar::OnPinsPressed(int x, int y)
{
    if (commands)
        commands->AddWallPinOnDrag(x, y, NearestPicture(kPinPoints, x, y));
}

void CEditorBasicToolbar::OnBallDragged(int x, int y)
{
    if (commands)
        commands->AddBallOnDrag(x, y);
}

void CEditorBasicToolbar::OnStarDragged(int x, int y)
{
    if (commands)
        commands->AddCollectableOnDrag(x, y);
}

// Advanced toolbar ------------------------------------------------------------------------------

CEditorAdvancedToolbar::CEditorAdvancedToolbar(CCheapWidgetManager* manager)
{
    background = LoadEditorToolbarSprite("data/gfx/editor/editor_advanced_background.xml");
    gamePins = AddButton(manager, "data/gfx/editor/editor_userpins_button.xml");
    rocket = AddButton(manager, "data/gfx/editor/editor_rocket_button.xml");
    force = AddButton(manager, "data/gfx/editor/editor_force_button.xml");
    for (CCheapWidget* button : {gamePins, rocket, force})
        if (button)
            button->SetDraggable(true);
    // This rectangle keeps the open position for good: MoveTo does not change it. Hit tests
    // therefore use the open area even while the toolbar is closed, which is how the pointer can
    // call it back up.
    rect = RectOf(background);
    rect.y = kOpenY;
    // The integer position says where the sprites stand, and the float position carries the
    // fractions between steps. Both start at the open height, so the sprite files have to place
    // their pictures for the open toolbar.
    position = Vec2i(rect.x, kOpenY);
    floatPosition = Vec2f(float(rect.x), float(kOpenY));
    // The target starts closed, matching the initial slide state (1, 2) in CEditorToolbars, so the
    // toolbar begins open and slides down by itself. The x values are equal, so the slide is
    // purely vertical.
    target = Vec2f(float(rect.x), float(kOpenY + kClosedOffset));
    SetTooltip(gamePins, "Game pins! Pre-set game pins");
    SetTooltip(rocket, "Rocket! Rockets what else do I have to say");
    SetTooltip(force, "Force! Force arrows allow you to apply hidden force to objects (attach with pins)");
    Connect(gamePins, &CCheapWidget::pressed, this, &CEditorAdvancedToolbar::OnGamePinsPressed);
    Connect(rocket, &CCheapWidget::dragged, this, &CEditorAdvancedToolbar::OnRocketDragged);
    Connect(force, &CCheapWidget::dragged, this, &CEditorAdvancedToolbar::OnForceDragged);
}

CEditorAdvancedToolbar::~CEditorAdvancedToolbar() { background = EditorSpriteHandle(); }

void CEditorAdvancedToolbar::OnGamePinsPressed(int x, int y)
{
    if (commands)
        commands->AddGamePinOnDrag(x, y, NearestPicture(kGamePinPoints, x, y));
}

void CEditorAdvancedToolbar::OnRocketDragged(int x, int y)
{
    if (commands)
        commands->AddObjectOnDrag(kRocketObject, x, y);
}

void CEditorAdvancedToolbar::OnForceDragged(int x, int y)
{
    if (commands)
        commands->AddObjectOnDrag(kForceObject, x, y);
}

// Shifts the sprites by a difference, so they keep their places relative to each other. Going from
// y 772 to 822 adds 50 to the background and to each button present.
void CEditorAdvancedToolbar::MoveTo(const Vec2i& point)
{
    // Late steps can be smaller than a pixel and give the same integer point again.
    if (point.x == position.x && point.y == position.y)
        return;
    const int dx = point.x - position.x, dy = point.y - position.y;
    MoveSprite(background, dx, dy);
    for (CCheapWidget* button : {gamePins, rocket, force})
        if (button)
            MoveSprite(button->GetSprite(), dx, dy);
    // Must follow the moves: the next difference is measured from here.
    position = point;
}

void CEditorAdvancedToolbar::PlaceHoveredTooltips()
{
    for (CCheapWidget* button : {gamePins, rocket, force})
        if (button && button->IsHovered() && !button->GetTooltip().IsNull())
            button->ShowTooltip(button->GetTooltip(), button->GetTooltipMode());
}

// Drawing toolbar -------------------------------------------------------------------------------

CEditorDrawingToolbar::CEditorDrawingToolbar(CCheapWidgetManager* manager)
{
    background = LoadEditorToolbarSprite("data/gfx/editor/editor_drawing_background.xml");
    draw = AddButton(manager, "data/gfx/editor/editor_draw_icon.xml");
    move = AddButton(manager, "data/gfx/editor/editor_move_icon.xml");
    rope = AddButton(manager, "data/gfx/editor/editor_rope_icon.xml");
    SetTooltip(draw, "Drawing tool. Draw objects");
    SetTooltip(move, "Move tool. Allows you to rotate / move objects");
    SetTooltip(rope, "Rope drawing tool. Draw ropes");
    Connect(draw, &CCheapWidget::clicked, this, &CEditorDrawingToolbar::OnDrawClicked);
    Connect(move, &CCheapWidget::clicked, this, &CEditorDrawingToolbar::OnMoveClicked);
    Connect(rope, &CCheapWidget::clicked, this, &CEditorDrawingToolbar::OnRopeClicked);
    // No command set is attached yet, so this only marks the draw button as selected.
    ApplyTool();
}

CEditorDrawingToolbar::~CEditorDrawingToolbar() { background = EditorSpriteHandle(); }

// The number is not range checked. A value outside 0 to 2 would switch all three tools off and
// leave no button selected.
void CEditorDrawingToolbar::SelectTool(int tool)
{
    selectedTool = tool;
    ApplyTool();
}

void CEditorDrawingToolbar::ApplyTool()
{
    // The command set hears about all three tools each time, so the tool that was on before is
    // switched off by the same pass. For tool 1 the calls carry false, true, false.
    if (commands) {
        commands->SetDrawingTool(selectedTool == 0);
        commands->SetMovingTool(selectedTool == 1);
        commands->SetRopeTool(selectedTool == 2);
    }
    UpdateButtons();
}

void CEditorDrawingToolbar::UpdateButtons()
{
    SetSelected(draw, selectedTool == 0);
    SetSelected(move, selectedTool == 1);
    SetSelected(rope, selectedTool == 2);
}

// Play and menu toolbars ------------------------------------------------------------------------

CEditorPlayToolbar::CEditorPlayToolbar(CCheapWidgetManager* manager)
{
    background = LoadEditorToolbarSprite("data/gfx/editor/editor_play_background.xml");
    play = AddButton(manager, "data/gfx/editor/editor_play_button.xml");
    Connect(play, &CCheapWidget::clicked, this, &CEditorPlayToolbar::OnPlayClicked);
}

CEditorPlayToolbar::~CEditorPlayToolbar() { background = EditorSpriteHandle(); }

void CEditorPlayToolbar::OnPlayClicked(int)
{
    if (commands)
        commands->Play();
}

CEditorMenuToolbar::CEditorMenuToolbar(CCheapWidgetManager* manager)
{
    // This toolbar has no background, so IsOverToolbars uses the button's own rectangle.
    menu = AddButton(manager, "data/gfx/editor/editor_menu_button.xml");
    Connect(menu, &CCheapWidget::clicked, this, &CEditorMenuToolbar::OnMenuClicked);
}

CEditorMenuToolbar::~CEditorMenuToolbar() = default;

// Does not use the command set, so it works without one.
void CEditorMenuToolbar::OnMenuClicked(int) { ExecuteConsoleLine(kMenuLine); }

// Stop window -----------------------------------------------------------------------------------

CLevelEditorStopMenuWindow::CLevelEditorStopMenuWindow(vosk::ui::CWidget* parent)
    : vosk::ui::CWidget(parent, vosk::CRect<int>(750, 662, 159, 107), false, "StopMenu Window",
                        "data/gfx/editor/editor_stop_background.xml"),
      position(750.0f, 768.0f),
      target(750.0f, 768.0f)
{
    // The button is made as a child of this window and may be null if the allocation fails.
    stopButton = new (std::nothrow) vosk::ui::CButtonWidget(this, vosk::CRect<int>(23, 5, 110, 102), true, "stop_button",
                                                            "data/gfx/editor/editor_stop_button.xml");
    if (stopButton)
        stopButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelEditorStopMenuWindow::OnStopClicked));
    // The window is created at its shown height and moved down at once. This place has to agree
    // with position and target, because the slide continues from position and not from where the
    // widget really stands.
    MoveToXY(750, 768);
}

CLevelEditorStopMenuWindow::~CLevelEditorStopMenuWindow() = default;

void CLevelEditorStopMenuWindow::OnStopClicked()
{
    if (commands)
        commands->Stop();
}

// The toolbar set -------------------------------------------------------------------------------

void CEditorToolbars::CState::Set(int value, int now)
{
    // Repeating the current value must not touch the time, or steady mouse moves would keep
    // postponing a closing slide. From (2, 2), Set(1, 500) gives (2, 1, 500); a further Set(1,
    // 600) changes nothing.
    if (current == value)
        return;
    previous = current;
    current = value;
    time = now;
}

CEditorToolbars::CEditorToolbars()
{
    // Now() reads this timer, so it starts before the first state change below.
    timer.Restart();
    manager.reset(new CCheapWidgetManager);
    mouseController.reset(new CCheapMouseController(manager.get()));

    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    // Remembered for the destructor. The switch has to come before the stop window is built, as
    // that window moves itself to y 768 in its constructor.
    desktopKeptChildrenInside = desktop->GetKeepChildrenInside();
    desktop->SetKeepChildrenInside(false);

    basic.reset(new CEditorBasicToolbar(manager.get()));
    advanced.reset(new CEditorAdvancedToolbar(manager.get()));
    play.reset(new CEditorPlayToolbar(manager.get()));
    menu.reset(new CEditorMenuToolbar(manager.get()));
    drawing.reset(new CEditorDrawingToolbar(manager.get()));
    staticSign = LoadEditorToolbarSprite(kStaticSignFile);
    ShowStaticSign();
    stopWindow = new CLevelEditorStopMenuWindow(desktop);
    stopWindowWatch.reset(new vosk::ui::CWidgetWatch(stopWindow));

    // Two calls are needed: hover starts as (2, 2), where Set(2) alone would do nothing. The pair
    // leaves (1, 2), away from the toolbars, with the current time.
    hover.Set(1, Now());
    hover.Set(2, Now());
}

CEditorToolbars::~CEditorToolbars()
{
    // The desktop may have destroyed its child already; the watch tells, and prevents a second
    // delete.
    if (stopWindowWatch && stopWindowWatch->IsAlive())
        delete stopWindow;
    stopWindow = nullptr;
    stopWindowWatch.reset();
    staticSign = EditorSpriteHandle();
    // The toolbars hold raw pointers to the manager's buttons and the mouse controller was given
    // the manager, so all of them go before it.
    drawing.reset();
    menu.reset();
    play.reset();
    advanced.reset();
    basic.reset();
    mouseController.reset();
    manager.reset();
    // The desktop can be gone by now, in which case there is no setting to give back.
    if (vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetExisting())
        desktop->SetKeepChildrenInside(desktopKeptChildrenInside);
}

// Each toolbar keeps the raw pointer, so a command set must be replaced or cleared with null here
// before it is destroyed. The selected tool is not sent on by this call; that happens at the next
// SelectTool or ApplyTool.
void CEditorToolbars::SetLevelEditor(ILevelEditorCommandSet* commands)
{
    basic->SetCommandSet(commands);
    advanced->SetCommandSet(commands);
    play->SetCommandSet(commands);
    menu->SetCommandSet(commands);
    drawing->SetCommandSet(commands);
    if (stopWindowWatch && stopWindowWatch->IsAlive())
        stopWindow->SetCommandSet(commands);
}

bool CEditorToolbars::IsOverToolbars(const Vec2i& point) const
{
    return Inside(point, RectOf(basic->GetBackground())) || Inside(point, advanced->GetRect()) ||
           Inside(point, RectOf(drawing->GetBackground())) || Inside(point, RectOf(play->GetBackground())) ||
           Inside(point, RectOf(menu->GetMenuButton()));
}

// Relies on the hover state as well as on the point. During a test run SetEditing has left hover
// at 2 and OnMouseMove does not change it, so presses go through where the toolbars would be.
bool CEditorToolbars::BlocksMouseDown(const Vec2i& point) const
{
    if (!basic || hover.current == 2)
        return false;
    return IsOverToolbars(point);
}

// Has two separate modes: with the toolbars shown it tracks hover and the advanced toolbar,
// otherwise only the stop window. It sets states and targets and moves nothing itself.
void CEditorToolbars::OnMouseMove(const Vec2i& point)
{
    if (toolbarsShown) {
        const bool over = IsOverToolbars(point);
        if (hover.current == 1 && !over)
            hover.Set(2, Now());
        else if (hover.current == 2 && over)
            hover.Set(1, Now());

        // The rectangle is the fixed open one, so its y is 772 and the two targets below come out
        // as 872 and 772.
        const vosk::CRect<int>& rect = advanced->GetRect();
        const bool inside = Inside(point, rect);
        if (advancedSlide.current == 1 && !inside) {
            advancedSlide.Set(2, Now());
            advanced->Target().y = float(rect.y + CEditorAdvancedToolbar::kClosedOffset);
        } else if (advancedSlide.current == 2 && inside) {
            advancedSlide.Set(1, Now());
            advanced->Target().y = float(rect.y);
        }
        return;
    }
    // Different areas open and close the window: leaving the block at x 775 to 925, y 608 to 768
    // lowers it, while the strip starting at y 743 raises it.
    if (stopSlide.current == 1 && !Inside(point, vosk::CRect<int>(775, 608, 150, 160)))
        PeekStopWindow();
    else if (stopSlide.current == 2 && Inside(point, vosk::CRect<int>(700, 743, 324, 35)))
        ShowStopWindow();
}

void CEditorToolbars::ShowStopWindow()
{
    // The draw tool is chosen only when the state changes; calls while the window is already shown
    // leave the tool alone.
    if (stopSlide.current != 1) {
        stopSlide.Set(1, Now());
        drawing->SelectTool(0);
    }
    if (stopWindowWatch && stopWindowWatch->IsAlive())
        stopWindow->Target().y = kStopShownY;
}

// Differs from HideStopWindow only in the target. Both use state 2, so the target alone tells a
// peeking window from a hidden one.
void CEditorToolbars::PeekStopWindow()
{
    stopSlide.Set(2, Now());
    if (stopWindowWatch && stopWindowWatch->IsAlive())
        stopWindow->Target().y = kStopPeekY;
}

void CEditorToolbars::HideStopWindow()
{
    stopSlide.Set(2, Now());
    if (stopWindowWatch && stopWindowWatch->IsAlive())
        stopWindow->Target().y = kStopHiddenY;
}

void CEditorToolbars::SetEditing(bool editing)
{
    if (editing == toolbarsShown)
        return;
    toolbarsShown = editing;
    ShowStaticSign();
    hover.Set(1, Now());
    hover.Set(2, Now());
    // Passing through state 1 first is essential. Peeking and hidden share state 2, so from a
    // settled (2, 2) the Set(2) below would do nothing and the window would never start for its
    // new target. This way the state becomes (1, 2) and the slide runs. It also selects the draw
    // tool if the window was not already shown.
    ShowStopWindow();
    if (editing)
        HideStopWindow();
    else
        PeekStopWindow();
}

void CEditorToolbars::SetDrawingStatic(bool on)
{
    // Kept during a test run too, so the sign comes back when editing resumes.
    drawingStatic = on;
    ShowStaticSign();
}

void CEditorToolbars::ShowStaticSign()
{
    if (!staticSign.IsNull())
        staticSign->SetVisible(drawingStatic && toolbarsShown);
}

// Halving alone would creep towards the target, so a small remainder is snapped. A slide of 100
// pixels leaves 50, 25, 12.5 and so on; the eighth step leaves about 0.39, whose square is below
// 0.5, and arrives. When already at the target it reports arrival at once.
bool CEditorToolbars::StepTowards(float& px, float& py, float tx, float ty)
{
    if (px != tx || py != ty) {
        px += 0.5f * (tx - px);
        py += 0.5f * (ty - py);
    }
    const float dx = tx - px, dy = ty - py;
    if (dx * dx + dy * dy < 0.5f) {
        px = tx;
        py = ty;
        return true;
    }
    return false;
}

void CEditorToolbars::Update()
{
    // Runs on every call, ahead of the time check, so mouse handling is not slowed to the pace of
    // the slides.
    if (mouseController)
        mouseController->Update();

    const int now = Now();
    // After a step at 1000 ms, a call at 1017 is turned away and one at 1018 steps. Lost time is
    // not made up: a long pause still gives a single step.
    if (now - lastAnimationTime <= int(kStepWait))
        return;
    lastAnimationTime = now;

    if (!advancedSlide.IsSettled() &&
        (advancedSlide.current == 1 || now - advancedSlide.time > int(kCloseDelay))) {
        // A reference, so StepTowards writes straight into the toolbar's float position.
        CEditorAdvancedToolbar::Vec2f& position = advanced->FloatPosition();
        const CEditorAdvancedToolbar::Vec2f& target = advanced->Target();
        const bool arrived = StepTowards(position.x, position.y, target.x, target.y);
        // Settles the state, which stops further steps until the next change.
        if (arrived)
            advancedSlide.previous = advancedSlide.current;
        advanced->MoveTo(Vec2i(int(position.x), int(position.y)));
        // Comes after MoveTo, because the tooltips are placed by where the buttons now stand.
        if (arrived)
            advanced->PlaceHoveredTooltips();
    }

    // The window is checked last; once the desktop has destroyed it, its position is no longer
    // touched.
    if (!stopSlide.IsSettled() && (stopSlide.current == 1 || now - stopSlide.time > int(kCloseDelay)) &&
        stopWindowWatch && stopWindowWatch->IsAlive()) {
        CLevelEditorStopMenuWindow::Vec2f& position = stopWindow->Position();
        const CLevelEditorStopMenuWindow::Vec2f& target = stopWindow->Target();
        if (StepTowards(position.x, position.y, target.x, target.y))
            stopSlide.previous = stopSlide.current;
        stopWindow->MoveToXY(int(position.x), int(position.y));
    }
}

}  // namespace pindle
