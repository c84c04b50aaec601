/*
 * Turns mouse presses, moves and releases into edits of the level: picking objects up through drag
 * handles, selecting, rotating, drawing and erasing. A left press picks one mode and records it in
 * a flag, mouse moves feed that mode, and the release tests the same flags to end it, so a press
 * and its release must stay in step. Whatever a mode does not claim falls through to
 * CMouseController. Handles come from the physics task and go back through it, and edits that
 * change the level finish with an undo snapshot.
 */
#include "pindle_full/ceditormousecontroller.h"

#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ceditorselection.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/idraggableinterface.h"
#include "pindle_full/options/cglobaloptions.h"
#include "vosk/physics/dynamics/b2body.h"

namespace pindle {

namespace {

// The button numbers are also bits of buttonsDown: with both held it is 1 | 4 = 5, and releasing
// the left one leaves 4.
const int kButtonLeft = 1;
const int kButtonRight = 4;
// A single dragged object dropped below this screen row is removed.
const float kDropRemoveY = 770.0f;

typedef CMouseController::Vec2f Vec2f;
typedef CMouseController::Vec2i Vec2i;

b2Vec2 ToB2(const Vec2f& v) { return b2Vec2(v.x, v.y); }

// The casts cut towards zero, so (12.7, -3.4) becomes (12, -3).
Vec2f WholePixelsFloat(const Vec2f& p)
{
    return Vec2f(static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y)));
}

bool RunningDebugAtStart()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->RunningDebugAtStart();
}

}  // namespace

// What a designer draws is part of the level: the player cannot erase it.
CEditorMouseController::CEditorMouseController() { removableObjects = false; }

// The handles are released through the physics task, so a task that was set must still exist here.
// Each cursor is popped only if its mode is still on, which pairs it with the push made when the
// mode was turned on.
CEditorMouseController::~CEditorMouseController()
{
    ClearSelection();
    if (dragged) {
        DeleteHandle(dragged);
        dragged = nullptr;
    }
    eraser.ClearTargets();
    eraserTargets.reset();
    if (moveTool)
        CMouseCursor::GetSingleton()->PopCursor(CMouseCursor::kMoveArrow);
    if (ropeMode)
        CMouseCursor::GetSingleton()->PopCursor(CMouseCursor::kDrawRope);
}

// A handle goes back through the task whenever there is one; a plain delete is only for a
// controller without a task. Null is accepted, so callers can pass the result of a pick that found
// nothing.
void CEditorMouseController::DeleteHandle(IDraggableInterface* handle)
{
    if (!handle)
        return;
    if (physicsTask)
        physicsTask->DeleteDraggable(handle);
    else
        delete handle;
}

void CEditorMouseController::TakeUndoSnapshot()
{
    if (physicsTask)
        physicsTask->UpdateUndoState();
}

bool CEditorMouseController::IsEditorMode() const { return physicsTask && physicsTask->IsEditorMode(); }

void CEditorMouseController::OnMouseButtonDown(int button)
{
    if (button == kButtonLeft) {
        buttonsDown |= kButtonLeft;
        moveCount = 0;
        const b2Vec2 w = CCamera::GetSingleton()->PixelsToPhysics(GetMousePosition());
        const bool anyBody = dragEverything || selection || moveTool;
        // This press owns h. Each path below deletes it, keeps it in dragged or hands it to the
        // selection, and a new path must do one of the three.
        IDraggableInterface* h = physicsTask ? physicsTask->GetDraggableAt(w, anyBody) : nullptr;

        // The rotate point is tested before the objects, so it wins over a body lying under it.
        // The test also stores the mouse point from which RotateByMouse measures its first angle.
        if (selection && !rotating && selection->IsOverRotatePoint(mousePosition)) {
            rotating = true;
            DeleteHandle(h);
            return;
        }
        // The selection already holds its own handle for this object, so the fresh one is dropped
        // and the whole selection is dragged.
        if (selection && h && selection->Contains(h)) {
            DeleteHandle(h);
            draggingSelection = true;
            grabOffset = selection->GetScreenPosition() - mousePosition;
            return;
        }
        if (!moveTool) {
            if (!ropeMode && h) {
                draggingOne = true;
                dragged = h;
                // The offset keeps the object from jumping to the mouse: an object at (110, 95)
                // grabbed at (100, 100) gives (10, -5), and a move to (150, 100) drags it to (160,
                // 95).
                grabOffset = h->GetScreenPosition() - mousePosition;
                if (RunningDebugAtStart())
                    physicsTask->ExportDraggable(h, "data/editor/drag_rocket.xml");
                return;
            }
            // Set only when no object was grabbed; the release then goes to
            // ReleaseBackgroundStroke and not to the base class.
            if (drawToBackground)
                backgroundStroke = true;
            CMouseController::OnMouseButtonDown(button);
            DeleteHandle(h);
            return;
        }
        // Without shift a click starts the selection over. The object is emptied but kept, and the
        // next handle added sets a new centre point.
        if (selection && !shiftDown)
            selection->ReleaseDraggable(true);
        if (h) {
            if (!selection)
                selection = new CEditorSelection(physicsTask);
            selection->AddDraggable(h);
            draggingSelection = true;
            grabOffset = selection->GetScreenPosition() - mousePosition;
            return;
        }
        draggingSelection = false;
        if (!shiftDown)
            ClearSelection();
        return;
    }

    if (button == kButtonRight) {
        buttonsDown |= kButtonRight;
        // The right button either starts erasing drawings, with the targets gathered once per
        // press, or removes what lies under the mouse. During a drag it does neither, so the held
        // object cannot be removed from under its handle.
        if (drawToBackground) {
            erasing = true;
            CollectEraserTargets();
        } else if (!draggingOne && !draggingSelection) {
            ClearSelection();
            if (physicsTask)
                physicsTask->EraseAnythingAt(CCamera::GetSingleton()->PixelsToPhysics(GetMousePosition()));
        }
        return;
    }
    CMouseController::OnMouseButtonDown(button);
}

// The first matching mode ends, in the same priority as on the press. A release that belongs to no
// mode goes to the base class and returns early, so the bookkeeping at the end runs only for
// releases handled here.
void CEditorMouseController::OnMouseButtonUp(int button)
{
    bool dragEnded = false;
    if (button == kButtonLeft && rotating && selection) {
        rotating = false;
        dragEnded = true;
    } else if (button == kButtonLeft && draggingSelection) {
        if (selection)
            selection->EndDrag();
        draggingSelection = false;
        dragEnded = true;
    } else if (button == kButtonLeft && draggingOne) {
        if (dragged)
            dragged->EndDrag();
        draggingOne = false;
        // The handle is dropped before the object it stands for may be erased below.
        DeleteHandle(dragged);
        dragged = nullptr;
        if (mousePosition.y > kDropRemoveY && physicsTask)
            physicsTask->EraseAnythingAt(CCamera::GetSingleton()->PixelsToPhysics(GetMousePosition()));
        dragEnded = true;
    } else if (button == kButtonLeft && backgroundStroke) {
        ReleaseBackgroundStroke();
    } else if (button == kButtonRight && erasing) {
        erasing = false;
        eraser.Apply();
        eraser.ClearTargets();
        eraserTargets.reset();
    } else {
        CMouseController::OnMouseButtonUp(button);
        return;
    }
    buttonsDown &= ~button;
    // Two moves or fewer count as a click and leave no undo step, three or more do; a newly placed
    // object gets one even with no move.
    if (dragEnded && (moveCount > 2 || placing))
        TakeUndoSnapshot();
    if (dragEnded)
        placing = false;
}

void CEditorMouseController::BeginPlacing()
{
    if (draggingOne || draggingSelection)
        placing = true;
    else
        TakeUndoSnapshot();
}

void CEditorMouseController::ReleaseBackgroundStroke()
{
    drawing = false;
    // Copied because the next line empties the path.
    const std::vector<Vec2f> points = path->PathPoints;
    path->Clear();
    if (!points.empty()) {
        CSpriteHandle sprite = canvas->CreateSprite();
        const Color c = canvas->GetColor();
        CPindleDrawingData* drawing = new CPindleDrawingData(points, c.r, c.g, c.b, c.a, Vec2i(0, 0));
        // The first point alone decides the owner: a stroke that starts on a body with a bridge
        // belongs to that body wherever it ends, and any other goes to the background.
        b2Body* body = physicsTask ? physicsTask->GetBodyAt(ToB2(WorldPoint(points.front()))) : nullptr;
        CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        CBackgroundHandler* background = physicsTask ? physicsTask->GetBackground() : nullptr;
        bool added = true;
        if (bridge) {
            bridge->AddDrawingData(drawing);
            bridge->AddSprite(sprite, 0.0f);
        } else if (background) {
            drawing->brush = canvas->GetBrush();
            drawing->brushFile = canvas->GetBrushFile();
            background->AddDrawing(drawing, sprite);
        } else {
            // Nothing took the drawing over, so it is freed here, and the unchanged level gets no
            // snapshot.
            delete drawing;
            added = false;
        }
        if (added)
            TakeUndoSnapshot();
    }
    backgroundStroke = false;
}

// Rotation and hover are handled first and the drag after them. An erasing move returns before the
// base class is called, which is why it stores mousePosition itself.
void CEditorMouseController::OnMouseMove(const Vec2f& position)
{
    if (selection) {
        if (rotating)
            selection->RotateByMouse(position);
        else
            selection->UpdateHover(position);
    }
    if (draggingSelection && selection) {
        selection->DragTo(position + grabOffset);
    } else if (draggingOne && dragged) {
        dragged->DragTo(position + grabOffset);
    } else if (erasing && !backgroundStroke) {
        eraser.AddPoint(position);
        mousePosition = position;
        return;
    }
    CMouseController::OnMouseMove(position);
}

void CEditorMouseController::SetRopeMode(bool on)
{
    if (on == ropeMode)
        return;
    ropeMode = on;
    if (on)
        CMouseCursor::GetSingleton()->PushCursor(CMouseCursor::kDrawRope);
    else
        CMouseCursor::GetSingleton()->PopCursor(CMouseCursor::kDrawRope);
}

bool CEditorMouseController::PlacePinAt(const Vec2f& worldPoint, const CSpriteHandle&)
{
    if (!physicsTask || !physicsTask->GetBodyAt(ToB2(worldPoint)))
        return false;
    physicsTask->AddWallPin(CWallPin::CWallPinAt(CCamera::GetSingleton()->PhysicsToPixels(worldPoint), 2));
    TakeUndoSnapshot();
    return true;
}

void CEditorMouseController::RotateSelection(float angle)
{
    // Only something held by the mouse can be turned; a selection at rest is left alone.
    IDraggableInterface* target = draggingOne ? dragged : (draggingSelection ? selection : nullptr);
    if (!target)
        return;
    const Vec2f mouse = WholePixelsFloat(mousePosition);
    target->RotateAround(mouse, angle);
    // Turning about the mouse shifts the object's own position, so the offset is measured again;
    // with the old one the next move would make it jump.
    grabOffset = target->GetScreenPosition() - mouse;
    TakeUndoSnapshot();
}

void CEditorMouseController::SetMovingMode(bool on)
{
    if (on == moveTool)
        return;
    moveTool = on;
    if (on) {
        CMouseCursor::GetSingleton()->PushCursor(CMouseCursor::kMoveArrow);
        return;
    }
    // The tool can be switched off in mid-drag, so the drag is finished here as a release would do
    // it, though two moves are already enough for a snapshot.
    if (draggingSelection && selection) {
        selection->EndDrag();
        draggingSelection = false;
        if (moveCount > 1)
            TakeUndoSnapshot();
    }
    ClearSelection();
    CMouseCursor::GetSingleton()->PopCursor(CMouseCursor::kMoveArrow);
}

void CEditorMouseController::ClearSelection()
{
    if (!selection)
        return;
    // The highlight must be cleared here, because the selection's destructor releases its handles
    // without touching it.
    selection->ReleaseDraggable(true);
    delete selection;
    selection = nullptr;
    draggingSelection = false;
    rotating = false;
}

void CEditorMouseController::ExportSelection(const std::string& fileName)
{
    if (selection && physicsTask)
        physicsTask->ExportDraggable(selection, fileName);
}

void CEditorMouseController::CollectEraserTargets()
{
    // The eraser is emptied before its target store is replaced, the same order as on release and
    // in the destructor. The call below needs its pindle:: prefix, since this method hides the
    // free function of the same name.
    eraser.ClearTargets();
    eraserTargets.reset(new CEraserTargets);
    if (physicsTask)
        pindle::CollectEraserTargets(*physicsTask, eraser, *eraserTargets);
}

}  // namespace pindle
