#pragma once
// pindle::CEditorMouseController: the level editor's mouse. Besides drawing it picks up level
// objects through their drag handles and drags them (a drop below y 770 removes the object),
// builds and moves selections with the move tool (shift adds to the selection), turns a
// selection by its rotate handle, removes objects with the right button, draws strokes into
// the background or onto the body under their first point, and erases drawings with the
// right button in draw-to-background mode.
//
// A left release that ends a rotation or a drag takes an undo snapshot when the mouse moved
// more than 2 times since the press, and always when the drag places a new object (one
// brought from a toolbar, see BeginPlacing). Removals go through the physics task's editor
// erase, which takes its own snapshot. Main thread only.

#include <memory>

#include "pindle_full/cdrawingeraser.h"
#include "pindle_full/cmousecontroller.h"

namespace pindle {

class CEditorSelection;
class IDraggableInterface;

class CEditorMouseController : public CMouseController
{
public:
    CEditorMouseController();
    // Deletes the selection (releasing its handles), a handle being dragged and the eraser's
    // targets, and pops the cursors it pushed.
    ~CEditorMouseController() override;

    int GetControllerKind() const override { return 1; }
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    void OnMouseMove(const Vec2f& position) override;
    bool IsBusy() const override { return drawing || draggingOne || draggingSelection; }
    // Pushes the rope cursor when turned on, pops it when turned off.
    void SetRopeMode(bool on) override;
    // The physics task's editor flag.
    bool IsEditorMode() const override;
    // A wall pin (graphic 2) at the point when a body lies under it.
    bool PlacePinAt(const Vec2f& worldPoint, const CSpriteHandle& sprite) override;

    // The object just added (without a snapshot of its own) is being placed: the end of the
    // drag that holds it takes the snapshot, however short the drag; without such a drag the
    // snapshot is taken at once.
    void BeginPlacing();

    // Turns what is being dragged about the mouse; the grab keeps it under the mouse.
    void RotateSelection(float angle);
    // The move tool; turning it off ends a selection drag and clears the selection.
    void SetMovingMode(bool on);
    void SetShiftDown(bool held) { shiftDown = held; }
    void ClearSelection();
    void ExportSelection(const std::string& fileName);
    // The background's and the bodies' drawings and sprites become the eraser's targets.
    void CollectEraserTargets();

    // Turning it off also forgets a background stroke under way.
    void SetDrawToBackground(bool on)
    {
        drawToBackground = on;
        if (!on)
            backgroundStroke = false;
    }
    bool IsDrawToBackground() const { return drawToBackground; }
    void SetDragEverything(bool on) { dragEverything = on; }
    bool IsDragEverything() const { return dragEverything; }
    bool IsMovingMode() const { return moveTool; }
    bool IsErasing() const { return erasing; }
    bool IsDraggingOne() const { return draggingOne; }
    bool IsDraggingSelection() const { return draggingSelection; }
    bool IsRotating() const { return rotating; }
    IDraggableInterface* GetDraggedHandle() const { return dragged; }
    CEditorSelection* GetSelection() const { return selection; }
    CDrawingEraser& GetEraser() { return eraser; }

private:
    void ReleaseBackgroundStroke();
    void DeleteHandle(IDraggableInterface* handle);
    void TakeUndoSnapshot();

    bool drawToBackground = false;
    bool backgroundStroke = false;
    bool dragEverything = false;
    bool erasing = false;
    bool moveTool = false;
    bool shiftDown = false;
    bool draggingOne = false;
    bool draggingSelection = false;
    bool rotating = false;
    bool placing = false;
    IDraggableInterface* dragged = nullptr;  // owned while dragging
    Vec2f grabOffset;
    CDrawingEraser eraser;
    std::unique_ptr<CEraserTargets> eraserTargets;
    CEditorSelection* selection = nullptr;  // owned
};

}  // namespace pindle
