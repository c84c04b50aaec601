// The editor's mouse: picking and dragging single objects (a drop below the screen removes),
// selections built with the move tool, undo snapshots after drags, removal with the right
// button, strokes drawn into the background or onto a body, and the right-button eraser.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "paint_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cdraggables.h"
#include "pindle_full/ceditormousecontroller.h"
#include "pindle_full/ceditorselection.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "scene_test_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace editor_mouse_controller_test {

namespace {

using physicstest::Attach;
using physicstest::InBodyList;
using physicstest::MakeBox;
using pindle::CEditorMouseController;
using pindle::CMouseCursor;
typedef vosk::math::CVector2<float> Vec2f;

// The button numbers the controller is given. In these tests 1 picks, drags and draws, while 4
// removes objects or erases.
const int kLeft = 1, kRight = 4;

// Mouse events arrive in pixels, so a test aims at a body by converting its physics position.
Vec2f Screen(const b2Vec2& w) { return pindle::PhysicsToScreen(w); }

// Drives the controller the way the game does, through mouse moves and button events, and reads
// the results from the task, the undo queue and the cursor singleton.
class EditorMouseControllerTest : public ::testing::Test
{
protected:
    EditorMouseControllerTest()
        : files({"data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png",
                 "data/gfx/eraser_brush.xml", "data/gfx/eraser_brush.png", "data/gfx/cursor_draw.xml",
                 "data/gfx/cursor_draw.png", "data/gfx/editor/center_point.xml", "data/gfx/editor/center_point.png",
                 "data/gfx/editor/rotation_point.xml", "data/gfx/editor/rotation_point.png"})
    {
    }

    void SetUp() override
    {
        // Sets the global timer to a fixed value, so that each test starts from the same time.
        vosk::CGlobalAppTimer::GetSingleton()->SetTime(100000);
        pindle::CGlobalOptions::Create();
        CMouseCursor::GetSingleton()->Reset();
        task.reset(new pindle::CPhysicsTask);
        task->SetEditorMode(true);
        // The task gets a pointer to the fixture's queue, so the queue must outlive it. Snapshots
        // are counted on this queue.
        task->undoQueue = &undo;
        controller.reset(new CEditorMouseController);
        // The controller works on the task through a plain pointer, which is why TearDown destroys
        // the controller first.
        controller->SetPhysicsTask(task.get());
    }
    // Takes down in the opposite order of SetUp. The cursor, camera and options are global, and
    // deleting them last keeps them available to the controller and the task and leaves no state
    // for the next test.
    void TearDown() override
    {
        controller.reset();
        task.reset();
        CMouseCursor::Delete();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    // A drawn (removable) box with a bridge.
    b2Body* Box(const b2Vec2& at)
    {
        b2Body* body = MakeBox(task->GetWorld(), at, b2Vec2(0.5f, 0.5f));
        Attach(body, "removeable");
        return body;
    }
    // Snapshots pushed so far.
    size_t Snapshots() const { return undo.GetUndoList().size() + (undo.GetCurrentState().IsNull() ? 0 : 1); }
    // OnMouseButtonDown gets no position, so the press happens where the last move left the mouse.
    // Without the move first, it would land on the point of the previous action.
    void Press(const Vec2f& at, int button = kLeft)
    {
        controller->OnMouseMove(at);
        controller->OnMouseButtonDown(button);
    }
    void Click(const Vec2f& at, int button = kLeft)
    {
        Press(at, button);
        controller->OnMouseButtonUp(button);
    }
    // Lists the selected bodies in the order they were added. A handle that is not a body gives a
    // null entry, so it shows up in a comparison instead of being skipped. Without a selection the
    // list is empty.
    std::vector<b2Body*> Selected() const
    {
        std::vector<b2Body*> bodies;
        if (const pindle::CEditorSelection* selection = controller->GetSelection())
            for (const pindle::IDraggableInterface* handle : selection->GetDraggables()) {
                const auto* body = dynamic_cast<const pindle::CDraggableBody*>(handle);
                bodies.push_back(body ? body->GetBody() : nullptr);
            }
        return bodies;
    }

    scenetest::CGameFiles files;  // first: the working folder
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    // Declared before the task and therefore destroyed after it, as the task points to it.
    pindle::CUndoQueue undo;
    std::unique_ptr<pindle::CPhysicsTask> task;
    std::unique_ptr<CEditorMouseController> controller;
};

// Goes through the rules for a click: on an object or on empty space, with shift or without. It
// then drags a selection of two.
TEST_F(EditorMouseControllerTest, MoveToolClicksReplaceAddToAndClearTheSelection)
{
    b2Body* a = Box(b2Vec2(-4.0f, 0.0f));
    b2Body* b = Box(b2Vec2(4.0f, 0.0f));
    // Six units above both boxes, where there is nothing to pick.
    const Vec2f empty = Screen(b2Vec2(0.0f, -6.0f));
    controller->SetMovingMode(true);
    EXPECT_EQ(CMouseCursor::GetSingleton()->GetKind(), CMouseCursor::kMoveArrow);

    Click(Screen(a->GetOriginPosition()));
    EXPECT_EQ(Selected(), std::vector<b2Body*>({a}));
    Click(Screen(b->GetOriginPosition()));
    EXPECT_EQ(Selected(), std::vector<b2Body*>({b})) << "a click without shift replaces";
    controller->SetShiftDown(true);
    Click(Screen(a->GetOriginPosition()));
    // The order shows that a was appended to the existing selection and not put in place of it.
    EXPECT_EQ(Selected(), std::vector<b2Body*>({b, a})) << "with shift it adds";
    Click(empty);
    EXPECT_EQ(Selected().size(), 2u) << "empty space with shift keeps the selection";
    controller->SetShiftDown(false);
    Click(empty);
    EXPECT_EQ(controller->GetSelection(), nullptr) << "empty space without shift deletes it";

    // Pressing on a selected object drags the whole selection.
    controller->SetShiftDown(true);
    // The selection is empty at this point, so with shift held the two clicks build it from
    // nothing.
    Click(Screen(a->GetOriginPosition()));
    Click(Screen(b->GetOriginPosition()));
    controller->SetShiftDown(false);
    // The positions before the drag. Both boxes are compared with them, since only the shifts have
    // to be equal.
    const b2Vec2 a0 = a->GetOriginPosition(), b0 = b->GetOriginPosition();
    const Vec2f start = Screen(a0);
    Press(start);
    EXPECT_TRUE(controller->IsDraggingSelection());
    EXPECT_EQ(Selected().size(), 2u) << "the offered handle of a selected object is not added again";
    controller->OnMouseMove(start + Vec2f(0.0f, 40.0f));
    controller->OnMouseButtonUp(kLeft);
    EXPECT_FALSE(controller->IsDraggingSelection());
    const float dy = a->GetOriginPosition().y - a0.y;
    // Without this check the comparison below would also succeed if neither box had moved.
    EXPECT_NE(dy, 0.0f);
    EXPECT_NEAR(b->GetOriginPosition().y - b0.y, dy, 1e-4f);
    EXPECT_NEAR(a->GetOriginPosition().x, a0.x, 1e-4f);

    controller->SetMovingMode(false);
    EXPECT_EQ(controller->GetSelection(), nullptr) << "leaving the move tool clears the selection";
    EXPECT_NE(CMouseCursor::GetSingleton()->GetKind(), CMouseCursor::kMoveArrow);
}

// Row 770 itself still keeps the object, and one pixel further down removes it.
TEST_F(EditorMouseControllerTest, ADropBelowRow770RemovesTheDraggedObject)
{
    struct Case
    {
        float y;
        bool removed;
    };
    float x = 200.0f;
    for (const Case& c : {Case{770.0f, false}, Case{771.0f, true}}) {
        SCOPED_TRACE(c.y);
        b2Body* body = Box(b2Vec2(0.0f, 0.0f));
        // The drops happen at x 500 and then at x 800, so the box kept by the first case cannot be
        // picked by the second.
        x += 300.0f;  // away from the object left by the case before
        const size_t before = Snapshots();
        // The box has the id of a drawn object, which is not picked unless this mode is on.
        controller->SetDragEverything(true);
        Press(Screen(body->GetOriginPosition()));
        ASSERT_TRUE(controller->IsDraggingOne());
        EXPECT_TRUE(controller->IsBusy());
        controller->OnMouseMove(Vec2f(x, c.y));
        controller->OnMouseButtonUp(kLeft);
        EXPECT_FALSE(controller->IsDraggingOne());
        EXPECT_EQ(controller->GetDraggedHandle(), nullptr);
        EXPECT_EQ(InBodyList(task->GetWorld(), body), !c.removed);
        // One move: no snapshot of the drag; the removal takes its own.
        EXPECT_EQ(Snapshots() - before, c.removed ? 1u : 0u);
        // The body may be read only if it was kept, because the pointer is of no use after the
        // removal.
        if (!c.removed) {
            EXPECT_NEAR(Screen(body->GetOriginPosition()).y, c.y, 1.0f) << "the object followed the mouse";
        }
    }
}

// Two moves leave no snapshot and three leave one, so a click with a slight shake does not fill
// the undo history.
TEST_F(EditorMouseControllerTest, ADragTakesAnUndoSnapshotAfterMoreThanTwoMoves)
{
    struct Case
    {
        int moves;
        size_t snapshots;
    };
    b2Body* body = Box(b2Vec2(0.0f, 0.0f));
    controller->SetDragEverything(true);
    for (const Case& c : {Case{2, 0u}, Case{3, 1u}}) {
        SCOPED_TRACE(c.moves);
        const size_t before = Snapshots();
        // The same box serves both cases, so the start is read again: the first case leaves it 20
        // pixels further right.
        const Vec2f start = Screen(body->GetOriginPosition());
        // Press also sends a move, but before the button goes down. That one does not count, or
        // the case with two moves would already reach three.
        Press(start);
        ASSERT_TRUE(controller->IsDraggingOne());
        for (int i = 1; i <= c.moves; ++i)
            controller->OnMouseMove(start + Vec2f(10.0f * static_cast<float>(i), 0.0f));
        controller->OnMouseButtonUp(kLeft);
        EXPECT_EQ(Snapshots() - before, c.snapshots);
        EXPECT_NEAR(Screen(body->GetOriginPosition()).x, start.x + 10.0f * static_cast<float>(c.moves), 1.0f);
    }

    // The same for a selection drag with the move tool.
    controller->SetMovingMode(true);
    const size_t before = Snapshots();
    const Vec2f start = Screen(body->GetOriginPosition());
    Press(start);
    ASSERT_TRUE(controller->IsDraggingSelection());
    for (int i = 1; i <= 3; ++i)
        controller->OnMouseMove(start + Vec2f(0.0f, 5.0f * static_cast<float>(i)));
    controller->OnMouseButtonUp(kLeft);
    EXPECT_EQ(Snapshots() - before, 1u);
}

// The rotate point takes precedence over picking. Otherwise an object lying under it would make
// the selection impossible to turn.
TEST_F(EditorMouseControllerTest, APressOnTheRotatePointTurnsTheSelectionEvenOverAnotherObject)
{
    b2Body* a = Box(b2Vec2(0.0f, 0.0f));
    controller->SetMovingMode(true);
    Click(Screen(a->GetOriginPosition()));
    ASSERT_NE(controller->GetSelection(), nullptr);
    const Vec2f centre = controller->GetSelection()->GetScreenPosition();
    const Vec2f rotate = controller->GetSelection()->GetRotatePoint();
    // The rotate point must be clearly away from the centre, so that the press is not on the box
    // itself and the angle to the mouse is well defined.
    ASSERT_GT((rotate - centre).Length(), 10.0f);
    // The second box is put exactly under the rotate point, after the selection has been made. The
    // conversion takes whole pixels, so the fraction is cut off, which is less than a pixel and
    // far within the box.
    b2Body* other = Box(pindle::CCamera::GetSingleton()->PixelsToPhysics(
        vosk::math::CVector2<int>(static_cast<int>(rotate.x), static_cast<int>(rotate.y))));

    const float angle0 = a->GetRotation();
    const size_t before = Snapshots();
    Press(rotate);
    EXPECT_TRUE(controller->IsRotating());
    EXPECT_EQ(Selected(), std::vector<b2Body*>({a})) << "the object under the rotate point is not taken";
    // A quarter turn about the centre, in three moves.
    const Vec2f arm = rotate - centre;
    // Each step adds 0.5236 radians, or 30 degrees, to the starting arm, so three steps give a
    // quarter turn. Three moves are also enough for the undo snapshot checked at the end.
    for (int i = 1; i <= 3; ++i) {
        const float t = 0.5236f * static_cast<float>(i);
        controller->OnMouseMove(centre + Vec2f(arm.x * std::cos(t) - arm.y * std::sin(t),
                                               arm.x * std::sin(t) + arm.y * std::cos(t)));
    }
    controller->OnMouseButtonUp(kLeft);
    EXPECT_FALSE(controller->IsRotating());
    // The absolute value leaves the sign of the turn open. The tolerance allows for the small
    // steps in which the selection turns.
    EXPECT_NEAR(std::fabs(a->GetRotation() - angle0), 1.5708f, 0.02f);
    EXPECT_EQ(other->GetRotation(), 0.0f);
    EXPECT_EQ(Snapshots() - before, 1u);
}

// The same press that drags a box in the tests above starts a stroke here, because drag everything
// is off. The box has the id of a drawn object and is passed over.
TEST_F(EditorMouseControllerTest, WithoutDragEverythingADrawnBoxIsNotPickedAndAPressDraws)
{
    b2Body* body = Box(b2Vec2(0.0f, 0.0f));
    Press(Screen(body->GetOriginPosition()));
    EXPECT_FALSE(controller->IsDraggingOne());
    EXPECT_TRUE(controller->IsDrawing()) << "the press began a stroke";
    controller->OnMouseButtonUp(kLeft);
    EXPECT_FALSE(controller->IsBusy());
}

// A designer's stroke becomes part of the level: a body without the player-erasable id,
// which RemoveAllBodies (the player's "remove everything drawn") leaves in place.
TEST_F(EditorMouseControllerTest, WhatADesignerDrawsIsNotPlayerErasable)
{
    // The stroke runs around a square of 100 pixels and stops 5 pixels short of its start. It must
    // become one body, not one for each segment.
    Press(Vec2f(300.0f, 300.0f));
    for (const Vec2f& p : {Vec2f(400.0f, 300.0f), Vec2f(400.0f, 400.0f), Vec2f(300.0f, 400.0f), Vec2f(300.0f, 305.0f)})
        controller->OnMouseMove(p);
    controller->OnMouseButtonUp(kLeft);
    std::vector<b2Body*> drawn;
    // Bodies without a bridge, such as the world's ground body, have no picture and are not
    // counted as drawn.
    for (b2Body* b = task->GetWorld()->GetBodyList(); b; b = b->GetNext())
        if (pindle::GetPindleBridge(b))
            drawn.push_back(b);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(pindle::GetPindleBridge(drawn[0])->GetId().find("removeable"), std::string::npos)
        << pindle::GetPindleBridge(drawn[0])->GetId();
    task->RemoveAllBodies();
    // Box2D puts off the actual destruction of bodies, and CleanBodyList carries it out. The check
    // after it therefore sees the final state of the world.
    task->GetWorld()->CleanBodyList();
    EXPECT_TRUE(InBodyList(task->GetWorld(), drawn[0]));
}

// The click hits b, which is not in the selection. The object under the mouse is removed, and the
// selection of a is dropped while a itself stays in the level.
TEST_F(EditorMouseControllerTest, TheRightButtonRemovesTheObjectAndClearsTheSelection)
{
    b2Body* a = Box(b2Vec2(-4.0f, 0.0f));
    b2Body* b = Box(b2Vec2(4.0f, 0.0f));
    controller->SetMovingMode(true);
    Click(Screen(a->GetOriginPosition()));
    ASSERT_NE(controller->GetSelection(), nullptr);
    const size_t before = Snapshots();
    Click(Screen(b->GetOriginPosition()), kRight);
    EXPECT_EQ(controller->GetSelection(), nullptr);
    EXPECT_FALSE(InBodyList(task->GetWorld(), b));
    EXPECT_TRUE(InBodyList(task->GetWorld(), a));
    EXPECT_EQ(Snapshots() - before, 1u);
}

// The start of a stroke decides where it goes, whether or not the rest of it stays on the body.
TEST_F(EditorMouseControllerTest, BackgroundStrokesGoToTheBodyUnderTheirStartOrToTheBackground)
{
    b2Body* body = Box(b2Vec2(0.0f, 0.0f));
    pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
    controller->SetDrawToBackground(true);
    // Five moves of (8, 3) pixels, so a stroke ends (40, 15) from its start: from (100, 100) it
    // runs to (140, 115).
    const auto stroke = [this](const Vec2f& from) {
        Press(from);
        for (int i = 1; i <= 5; ++i)
            controller->OnMouseMove(from + Vec2f(8.0f * static_cast<float>(i), 3.0f * static_cast<float>(i)));
        controller->OnMouseButtonUp(kLeft);
    };

    size_t before = Snapshots();
    stroke(Vec2f(100.0f, 100.0f));
    pindle::CPindleDrawingDataCollection* background = task->GetBackground()->GetDrawingData();
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->drawings.size(), 1u);
    ASSERT_FALSE(background->drawings[0]->Points.empty());
    EXPECT_EQ(background->drawings[0]->Points.front(), Vec2f(100.0f, 100.0f));
    EXPECT_EQ(background->drawings[0]->Points.back(), Vec2f(140.0f, 115.0f));
    EXPECT_FALSE(background->drawings[0]->brushFile.empty()) << "the canvas brush goes with it";
    EXPECT_EQ(Snapshots() - before, 1u);
    EXPECT_FALSE(controller->IsDrawing());

    before = Snapshots();
    // Starts in the middle of the box but ends 40 pixels, or 1.25 units, to its right and so
    // outside it. The whole stroke still belongs to the body, and the background's count stays at
    // 1.
    stroke(Screen(body->GetOriginPosition()));
    EXPECT_EQ(background->drawings.size(), 1u);
    EXPECT_NE(bridge->GetPlacedDrawingData(), nullptr) << "the body took the stroke";
    // The level document does not hold a body's placed drawing: the snapshot, the same level
    // as before, is no step of the history.
    EXPECT_EQ(Snapshots() - before, 0u);
    EXPECT_TRUE(InBodyList(task->GetWorld(), body)) << "a background stroke makes no body";
}

// Draws a horizontal line, then erases across it and compares the number of painted pixels.
TEST_F(EditorMouseControllerTest, TheRightButtonErasesBackgroundStrokesInDrawToBackgroundMode)
{
    controller->SetDrawToBackground(true);
    Press(Vec2f(100.0f, 200.0f));
    for (int x = 110; x <= 200; x += 10)
        controller->OnMouseMove(Vec2f(static_cast<float>(x), 200.0f));
    controller->OnMouseButtonUp(kLeft);
    pindle::CPindleDrawingDataCollection* background = task->GetBackground()->GetDrawingData();
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->drawings.size(), 1u);
    // The stroke may be in a sprite of its own or in the common drawing sprite. The pixels have to
    // be counted in the one that holds it.
    vosk::CSprite* sprite = task->GetBackground()->GetStrokeSprites().empty()
                                ? task->GetBackground()->GetDrawingSprite()
                                : task->GetBackground()->GetStrokeSprites().front().Get();
    ASSERT_NE(sprite, nullptr);
    const int painted = painttest::CountPainted(painttest::PixelsOf(sprite));
    // With nothing painted the later comparison could not show that anything was erased.
    ASSERT_GT(painted, 0);

    // The eraser starts 30 pixels above the line at row 200 and moves down to row 230, so it
    // crosses the line at x 150.
    Press(Vec2f(150.0f, 170.0f), kRight);
    EXPECT_TRUE(controller->IsErasing());
    EXPECT_FALSE(controller->IsBusy());
    for (int y = 175; y <= 230; y += 5)
        controller->OnMouseMove(Vec2f(150.0f, static_cast<float>(y)));
    // Checked before the button is released: the pixels disappear during the movement, not at its
    // end.
    EXPECT_LT(painttest::CountPainted(painttest::PixelsOf(sprite)), painted) << "the stroke's pixels were cleared";
    controller->OnMouseButtonUp(kRight);
    EXPECT_FALSE(controller->IsErasing());
    // The release must leave the eraser without target, path or sprites, so the next use does not
    // continue from this one.
    EXPECT_EQ(controller->GetEraser().GetTarget(), nullptr);
    EXPECT_TRUE(controller->GetEraser().GetPath().empty());
    EXPECT_TRUE(controller->GetEraser().GetTouchedSprites().empty());
}

TEST_F(EditorMouseControllerTest, PinsGoOnBodiesAsWallPinsAndRopeModeShowsTheRopeCursor)
{
    b2Body* body = Box(b2Vec2(2.0f, 1.0f));
    size_t before = Snapshots();
    // PlacePinAt takes physics units, not pixels. There is no body at this point, so the pin is
    // refused and neither the level nor the undo history changes.
    EXPECT_FALSE(controller->PlacePinAt(Vec2f(-6.0f, 1.0f), pindle::CSpriteHandle()));
    EXPECT_TRUE(task->GetWallPins().empty());
    EXPECT_EQ(Snapshots(), before);

    // The point is the centre of the box. On a body the pin becomes a wall pin.
    EXPECT_TRUE(controller->PlacePinAt(Vec2f(2.0f, 1.0f), pindle::CSpriteHandle()));
    ASSERT_EQ(task->GetWallPins().size(), 1u);
    EXPECT_FALSE(task->GetUserPins()->IsPinAt(Vec2f(2.0f, 1.0f), 0.1f)) << "no user pin";
    EXPECT_EQ(Snapshots() - before, 1u) << "one step: the controller's snapshot, the same level as the task's, is none";
    EXPECT_TRUE(InBodyList(task->GetWorld(), body));

    controller->SetRopeMode(true);
    EXPECT_EQ(CMouseCursor::GetSingleton()->GetKind(), CMouseCursor::kDrawRope);
    // Switching the mode on twice is no different from once: a single switch off below brings back
    // the drawing cursor.
    controller->SetRopeMode(true);
    controller->SetRopeMode(false);
    EXPECT_EQ(CMouseCursor::GetSingleton()->GetKind(), CMouseCursor::kDrawIcon);
    EXPECT_EQ(controller->GetControllerKind(), 1);
    EXPECT_TRUE(controller->IsEditorMode());
}

}  // namespace

}  // namespace editor_mouse_controller_test
