// The editor's toolbar set: the slides paced by the clock (the advanced toolbar closing after
// 100 ms, the stop window peeking, rising and sinking), the hover state that decides whether
// a press belongs to the toolbars, the buttons reached by a synthetic mouse (a mocked command
// set: the nearest pin picture with its tie, the tools, play, stop), the menu button's line,
// and the desktop's keep-inside flag given back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_test_support.h"
#include "pindle_full/ceditortoolbars.h"
#include "pindle_full/ceditormousecontroller.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/screenpoints.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/gfx/sprite.h"
#include "vosk/input/mouse.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"

namespace {

using pindle::CEditorToolbars;
using ::testing::_;
using ::testing::InSequence;
using ::testing::StrictMock;
typedef CEditorToolbars::Vec2i Point;

class CMockCommands : public pindle::ILevelEditorCommandSet
{
public:
    MOCK_METHOD(void, AddBallOnDrag, (int, int), (override));
    MOCK_METHOD(void, AddCollectableOnDrag, (int, int), (override));
    MOCK_METHOD(void, AddWallPinOnDrag, (int, int, int), (override));
    MOCK_METHOD(void, AddGamePinOnDrag, (int, int, int), (override));
    MOCK_METHOD(void, AddObjectOnDrag, (const std::string&, int, int), (override));
    MOCK_METHOD(void, SetDrawingTool, (bool), (override));
    MOCK_METHOD(void, SetMovingTool, (bool), (override));
    MOCK_METHOD(void, SetRopeTool, (bool), (override));
    MOCK_METHOD(bool, IsDrawingTool, (), (override));
    MOCK_METHOD(bool, IsMovingTool, (), (override));
    MOCK_METHOD(bool, IsRopeTool, (), (override));
    MOCK_METHOD(void, Play, (), (override));
    MOCK_METHOD(void, Stop, (), (override));
};

class EditorToolbarsTest : public ::testing::Test
{
protected:
    ~EditorToolbarsTest() override
    {
        toolbars.reset();
        vosk::ui::CDesktopWidget::Delete();
        vosk::CMouse::Delete();
    }

    void Make() { toolbars.reset(new CEditorToolbars); }

    // Updates every 18 ms for the time given.
    void Run(unsigned int ms)
    {
        for (unsigned int t = 0; t < ms; t += 18) {
            clock.Advance(18);
            toolbars->Update();
        }
    }
    // One update after 18 ms; the advanced toolbar's y.
    int StepAdvanced()
    {
        clock.Advance(18);
        toolbars->Update();
        return toolbars->GetAdvancedToolbar()->GetPosition().y;
    }
    int StopY() const { return toolbars->GetStopWindow()->GetRect().y; }

    // The pointer to a level point (the cheap buttons and the set both hear it).
    void MoveMouse(int x, int y)
    {
        vosk::CMouse::GetSingleton()->OnMouseMove(x, y);
        toolbars->OnMouseMove(Point(x, y));
        clock.Advance(1);
        toolbars->Update();
    }
    void Click(int x, int y)
    {
        MoveMouse(x, y);
        vosk::CMouse::GetSingleton()->OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
        toolbars->Update();
        vosk::CMouse::GetSingleton()->OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
        toolbars->Update();
    }

    editortest::CEditorFolder folder;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{5000};
    std::unique_ptr<CEditorToolbars> toolbars;
};

TEST_F(EditorToolbarsTest, TheAdvancedToolbarClosesAfter100MsInEightStepsAndTheStopWindowStaysBelow)
{
    vosk::ui::CDesktopWidget::GetSingleton()->SetKeepChildrenInside(true);
    Make();
    EXPECT_FALSE(vosk::ui::CDesktopWidget::GetSingleton()->GetKeepChildrenInside());
    pindle::CEditorAdvancedToolbar* advanced = toolbars->GetAdvancedToolbar();
    ASSERT_FALSE(advanced->GetBackground().IsNull());
    EXPECT_EQ(advanced->GetPosition().y, 772);
    EXPECT_EQ(advanced->GetRect().y, 772);
    EXPECT_EQ(advanced->GetBackground()->GetY(), 778) << "the sprite stands where its file puts it";
    EXPECT_EQ(StopY(), 768);
    EXPECT_EQ(toolbars->GetHoverState().current, 2);
    EXPECT_EQ(toolbars->GetDrawingToolbar()->GetSelectedTool(), 0);

    // Steps come only after more than 100 ms since the change (the set's clock started at 0).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(StepAdvanced(), 772) << "step " << i;
    const int expected[] = {822, 847, 859, 865, 868, 870, 871, 872};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(StepAdvanced(), expected[i]) << "step " << i;
    EXPECT_TRUE(toolbars->GetAdvancedState().IsSettled());
    EXPECT_EQ(advanced->GetBackground()->GetY(), 778 + 100);
    EXPECT_EQ(advanced->GetRocketButton()->GetSprite()->GetY(), 786 + 100) << "the buttons move with it";
    EXPECT_EQ(StopY(), 768);

    // Two calls within 17 ms: one step at most.
    MoveMouse(500, 800);
    EXPECT_EQ(toolbars->GetAdvancedState().current, 1);
    clock.Advance(20);
    toolbars->Update();
    const int once = advanced->GetPosition().y;
    clock.Advance(10);
    toolbars->Update();
    EXPECT_EQ(advanced->GetPosition().y, once);
    EXPECT_LT(once, 872) << "opening moves at once";

    toolbars.reset();
    EXPECT_TRUE(vosk::ui::CDesktopWidget::GetSingleton()->GetKeepChildrenInside()) << "the value found is given back";
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("StopMenu Window"), nullptr);
}

// The pointer comes up from the screen's bottom edge over the closed advanced toolbar, which
// starts to rise, and reaches the rocket button while it still slides: the tooltip first flies
// to a place by the button where it stands then, and once the toolbar has risen it comes to
// rest by the risen button (not 100 pixels lower, by where the pointer first met it).
TEST_F(EditorToolbarsTest, AHoveredButtonsTooltipRestsByTheRisenButton)
{
    Make();
    pindle::CEditorAdvancedToolbar* advanced = toolbars->GetAdvancedToolbar();
    pindle::CCheapWidget* rocket = advanced->GetRocketButton();
    ASSERT_NE(rocket, nullptr);
    ASSERT_FALSE(rocket->GetTooltip().IsNull());
    Run(400);
    ASSERT_EQ(advanced->GetPosition().y, 872);

    const vosk::CRect<int> open = advanced->GetRect();
    const int x = int(rocket->GetSprite()->GetAbsoluteCenterPoint().x);
    MoveMouse(x, open.y + open.h - 2);  // on the toolbar's strip, below the closed button's top
    ASSERT_EQ(toolbars->GetAdvancedState().current, 1) << "the toolbar opens";
    Run(18);
    const int sliding = advanced->GetPosition().y;
    ASSERT_LT(sliding, 872);
    ASSERT_GT(sliding, 772) << "still on its way up";
    // The pointer meets the button's upper part (the window ends before its middle).
    const vosk::CRect<int> met = rocket->GetSprite()->GetRect();
    MoveMouse(x, met.y + met.h / 4);
    ASSERT_TRUE(rocket->IsHovered());

    Run(600);  // the pointer rests: the toolbar rises, the tooltip settles
    ASSERT_EQ(advanced->GetPosition().y, 772);
    const vosk::math::CVector2<float> risen = rocket->GetSprite()->GetAbsoluteCenterPoint();
    ASSERT_LT(risen.y, float(met.y));
    const vosk::math::CVector2<float> rest =
        pindle::GetOnScreenPoint(risen, float(pindle::CCheapWidget::kTooltipDistance));
    const vosk::math::CVector2<float> shown = rocket->GetTooltip()->GetAbsoluteCenterPoint();
    EXPECT_NE(rocket->GetTooltip()->GetParent(), nullptr) << "shown";
    EXPECT_NEAR(shown.x, rest.x, 1.5f);
    EXPECT_NEAR(shown.y, rest.y, 1.5f);
}

// The sign says static drawing is on, while the level is edited.
TEST_F(EditorToolbarsTest, TheStaticSignShowsWhileStaticDrawingIsOnAndTheLevelIsEdited)
{
    Make();
    const pindle::EditorSpriteHandle& sign = toolbars->GetStaticSign();
    ASSERT_FALSE(sign.IsNull());
    EXPECT_EQ(sign->GetParent(), nullptr) << "off at the start";
    toolbars->SetDrawingStatic(true);
    EXPECT_NE(sign->GetParent(), nullptr);
    toolbars->SetEditing(false);
    EXPECT_EQ(sign->GetParent(), nullptr) << "the test run draws no static objects";
    toolbars->SetEditing(true);
    EXPECT_NE(sign->GetParent(), nullptr);
    toolbars->SetDrawingStatic(false);
    EXPECT_EQ(sign->GetParent(), nullptr);
}

TEST_F(EditorToolbarsTest, TheStopWindowPeeksRisesAlongTheEdgeAndSinksBack)
{
    Make();
    ::testing::NiceMock<CMockCommands> commands;
    toolbars->SetLevelEditor(&commands);
    EXPECT_CALL(commands, SetDrawingTool(true));
    EXPECT_CALL(commands, SetMovingTool(false));
    EXPECT_CALL(commands, SetRopeTool(false));
    toolbars->SetEditing(false);  // the window was hidden: the draw tool is chosen again
    ::testing::Mock::VerifyAndClearExpectations(&commands);
    EXPECT_FALSE(toolbars->AreToolbarsShown());

    Run(90);
    EXPECT_EQ(StopY(), 768) << "peeking waits 100 ms";
    Run(400);
    EXPECT_EQ(StopY(), 718);

    MoveMouse(800, 750);
    EXPECT_EQ(toolbars->GetStopState().current, 1);
    clock.Advance(18);
    toolbars->Update();
    EXPECT_LT(StopY(), 718) << "rising starts at once";
    Run(400);
    EXPECT_EQ(StopY(), 662);

    // Within its area the window stays; outside it, it sinks back after 100 ms.
    MoveMouse(800, 640);
    EXPECT_EQ(toolbars->GetStopState().current, 1);
    MoveMouse(500, 500);
    EXPECT_EQ(toolbars->GetStopState().current, 2);
    Run(90);
    EXPECT_EQ(StopY(), 662);
    Run(400);
    EXPECT_EQ(StopY(), 718);

    // The stop button while the window is shown ends the test; the tool stays.
    MoveMouse(800, 750);
    Run(400);
    ASSERT_EQ(StopY(), 662);
    toolbars->GetDrawingToolbar()->SelectTool(1);
    EXPECT_CALL(commands, SetMovingTool(_)).Times(0);
    EXPECT_CALL(commands, Stop()).WillOnce([&] { toolbars->SetEditing(true); });
    toolbars->GetStopWindow()->OnStopClicked();
    EXPECT_EQ(toolbars->GetDrawingToolbar()->GetSelectedTool(), 1);
    Run(90);
    EXPECT_EQ(StopY(), 662);
    Run(400);
    EXPECT_EQ(StopY(), 768);
}

TEST_F(EditorToolbarsTest, EndingTheTestWhileTheWindowPeeksSelectsTheDrawTool)
{
    Make();
    toolbars->SetEditing(false);
    Run(400);
    toolbars->GetDrawingToolbar()->SelectTool(2);
    toolbars->SetEditing(true);
    EXPECT_EQ(toolbars->GetDrawingToolbar()->GetSelectedTool(), 0);
    EXPECT_TRUE(toolbars->GetDrawingToolbar()->GetDrawButton()->IsSelected());
    EXPECT_FALSE(toolbars->GetDrawingToolbar()->GetRopeButton()->IsSelected());

    // The same value again changes nothing, not even the tool.
    toolbars->GetDrawingToolbar()->SelectTool(1);
    const CEditorToolbars::CState before = toolbars->GetHoverState();
    toolbars->SetEditing(true);
    EXPECT_EQ(toolbars->GetDrawingToolbar()->GetSelectedTool(), 1);
    EXPECT_EQ(toolbars->GetHoverState().time, before.time);
    EXPECT_EQ(toolbars->GetStopState().current, 2);
}

TEST_F(EditorToolbarsTest, APressBelongsToTheToolbarsOnlyAfterAMoveOverThem)
{
    Make();
    const Point onBall(140, 820), sky(500, 300);
    EXPECT_FALSE(toolbars->BlocksMouseDown(onBall)) << "no move yet: the press reaches the editor";
    toolbars->OnMouseMove(onBall);
    EXPECT_EQ(toolbars->GetHoverState().current, 1);
    EXPECT_TRUE(toolbars->BlocksMouseDown(onBall));
    EXPECT_FALSE(toolbars->BlocksMouseDown(sky));
    toolbars->SetHoverAway();
    EXPECT_FALSE(toolbars->BlocksMouseDown(onBall));
    toolbars->OnMouseMove(sky);
    toolbars->OnMouseMove(onBall);
    EXPECT_TRUE(toolbars->BlocksMouseDown(onBall));

    // The advanced toolbar is tested at its open rectangle even while it is closed.
    toolbars->OnMouseMove(sky);
    Run(400);
    ASSERT_EQ(toolbars->GetAdvancedToolbar()->GetPosition().y, 872);
    const Point onClosed(500, 900);
    EXPECT_FALSE(toolbars->IsOverToolbars(onClosed));
    toolbars->OnMouseMove(onClosed);
    EXPECT_EQ(toolbars->GetAdvancedState().current, 2);
    EXPECT_EQ(toolbars->GetHoverState().current, 2);
    toolbars->OnMouseMove(Point(500, 780));
    EXPECT_EQ(toolbars->GetAdvancedState().current, 1);
    EXPECT_EQ(toolbars->GetHoverState().current, 1);

    // Each toolbar, and the menu button left of the screen, counts.
    for (const Point& p : {Point(10, 800), Point(430, 773), Point(720, 860), Point(1000, 780), Point(-40, 800)})
        EXPECT_TRUE(toolbars->IsOverToolbars(p)) << p.x << ", " << p.y;
    for (const Point& p : {Point(300, 800), Point(700, 800), Point(512, 700), Point(-80, 800)})
        EXPECT_FALSE(toolbars->IsOverToolbars(p)) << p.x << ", " << p.y;
}

TEST_F(EditorToolbarsTest, TheButtonsCallTheCommandSet)
{
    Make();
    StrictMock<CMockCommands> commands;
    toolbars->SetLevelEditor(&commands);

    // A press on the pins picture: the nearest of its three pins, a tie to the lower number.
    EXPECT_CALL(commands, AddWallPinOnDrag(53, 797, 1));
    MoveMouse(53, 797);
    vosk::CMouse::GetSingleton()->OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    toolbars->Update();
    vosk::CMouse::GetSingleton()->OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    toolbars->Update();
    ::testing::Mock::VerifyAndClearExpectations(&commands);
    const float pins[3][2] = {{42, 821}, {77, 808}, {75, 839}};
    EXPECT_EQ(pindle::NearestPicture(pins, 76, 838), 3);
    EXPECT_EQ(pindle::NearestPicture(pins, 53, 797), 1);

    // The game pins: the pin on the right.
    EXPECT_CALL(commands, AddGamePinOnDrag(484, 805, 3));
    MoveMouse(500, 790);  // opens the advanced toolbar
    Run(200);
    Click(484, 805);
    ::testing::Mock::VerifyAndClearExpectations(&commands);

    // Dragging the ball: the press gives nothing, a move with the button held drags.
    EXPECT_CALL(commands, AddBallOnDrag(_, _)).Times(::testing::AtLeast(1));
    MoveMouse(140, 820);
    vosk::CMouse::GetSingleton()->OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    toolbars->Update();
    MoveMouse(150, 815);
    vosk::CMouse::GetSingleton()->OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    toolbars->Update();
    ::testing::Mock::VerifyAndClearExpectations(&commands);

    EXPECT_CALL(commands, AddObjectOnDrag(std::string("data/editor/rocket_object.xml"), _, _)).Times(::testing::AtLeast(1));
    MoveMouse(540, 820);
    vosk::CMouse::GetSingleton()->OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    toolbars->Update();
    MoveMouse(545, 815);
    vosk::CMouse::GetSingleton()->OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    toolbars->Update();
    ::testing::Mock::VerifyAndClearExpectations(&commands);

    // The tools, in their order, and play.
    {
        InSequence order;
        EXPECT_CALL(commands, SetDrawingTool(false));
        EXPECT_CALL(commands, SetMovingTool(false));
        EXPECT_CALL(commands, SetRopeTool(true));
        EXPECT_CALL(commands, Play());
    }
    Click(900, 820);
    EXPECT_EQ(toolbars->GetDrawingToolbar()->GetSelectedTool(), 2);
    EXPECT_TRUE(toolbars->GetDrawingToolbar()->GetRopeButton()->IsSelected());
    Click(1010, 820);
}

TEST_F(EditorToolbarsTest, WithoutACommandSetTheButtonsOnlyChangeTheirFlagsAndTheMenuButtonRunsItsLine)
{
    Make();
    Click(830, 820);
    EXPECT_EQ(toolbars->GetDrawingToolbar()->GetSelectedTool(), 1);
    EXPECT_TRUE(toolbars->GetDrawingToolbar()->GetMoveButton()->IsSelected());
    EXPECT_FALSE(toolbars->GetDrawingToolbar()->GetDrawButton()->IsSelected());
    Click(140, 820);
    Click(53, 797);
    toolbars->GetStopWindow()->OnStopClicked();

    // "Game::EscPressed()" reaches the Game task as its command line.
    Click(-40, 820);
    ASSERT_EQ(folder.GameLines().size(), 1u);
    EXPECT_EQ(folder.GameLines().back(), "EscPressed()");
}

TEST_F(EditorToolbarsTest, MissingSpritesLeaveEmptyRectangles)
{
    std::filesystem::remove("data/gfx");
    std::filesystem::create_directories("data/gfx/editor");
    Make();
    const auto empty = [](const pindle::EditorSpriteHandle& sprite) {
        return sprite.IsNull() || (sprite->GetRect().w == 0 && sprite->GetRect().h == 0);
    };
    EXPECT_TRUE(empty(toolbars->GetBasicToolbar()->GetBackground()));
    ASSERT_NE(toolbars->GetBasicToolbar()->GetBallButton(), nullptr);
    EXPECT_TRUE(empty(toolbars->GetBasicToolbar()->GetBallButton()->GetSprite()));
    EXPECT_EQ(toolbars->GetAdvancedToolbar()->GetRect().w, 0);
    EXPECT_FALSE(toolbars->IsOverToolbars(Point(10, 800)));
    toolbars->OnMouseMove(Point(10, 800));
    Run(400);
    toolbars->SetEditing(false);
    Run(400);
    toolbars->SetEditing(true);
    EXPECT_FALSE(toolbars->BlocksMouseDown(Point(10, 800)));
}

// The editor makes the set, and the advanced toolbar's shipped objects can be dragged in.
TEST_F(EditorToolbarsTest, TheEditorOwnsTheSetAndTheShippedObjectsComeInOnTheMouse)
{
    pindle::CGlobalOptions::Create();
    scenetest::CGameFiles::Copy("data/editor/rocket_object.xml");
    scenetest::CGameFiles::Copy("data/editor/force_object.xml");
    std::unique_ptr<pindle::CLevelEditor> editor(new pindle::CLevelEditor("data/editor/empty_level.xml"));
    CEditorToolbars* set = editor->GetToolbars();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("StopMenu Window"), nullptr);

    editor->OnMouseMove(pindle::CLevelEditor::Vec2f(300, 300));
    editor->GetCommandSet()->AddObjectOnDrag("data/editor/rocket_object.xml", 0, 0);
    EXPECT_EQ(editor->GetPhysicsTask()->GetBodiesById("da_rocket").size(), 1u);
    EXPECT_TRUE(editor->GetEditorMouseController()->IsDraggingOne()) << "the rocket hangs on the mouse";
    EXPECT_EQ(set->GetHoverState().current, 2);
    editor->OnMouseButtonUp(1);

    editor->OnMouseMove(pindle::CLevelEditor::Vec2f(600, 300));
    editor->GetCommandSet()->AddObjectOnDrag("data/editor/force_object.xml", 0, 0);
    EXPECT_EQ(editor->GetPhysicsTask()->GetForceObjects().size(), 1u);
    EXPECT_TRUE(editor->GetEditorMouseController()->IsDraggingOne());
    editor->OnMouseButtonUp(1);

    // A test run shows the stop window; the editor's tool comes from the drawing toolbar.
    editor->ToggleSimulation();
    EXPECT_FALSE(set->AreToolbarsShown());
    set->GetDrawingToolbar()->SelectTool(1);
    editor->ToggleSimulation();
    EXPECT_EQ(set->GetDrawingToolbar()->GetSelectedTool(), 0) << "the window only peeked";
    set->GetDrawingToolbar()->SelectTool(1);
    EXPECT_TRUE(editor->IsMovingToolSelected());
    editor->ApplyDrawingToolbarTool();
    EXPECT_TRUE(editor->IsMovingToolSelected());
    editor.reset();
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("StopMenu Window"), nullptr);
}

}  // namespace
