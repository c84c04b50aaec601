#pragma once
// pindle::CEditorSelection: the editor's multiple selection, itself a drag handle (kind 6).
// It owns its handles (they are deleted through the physics task), moves and rotates them
// together about its centre point, and shows a centre sprite ("data/gfx/editor/
// center_point.xml") and, when some handle has one, a rotate sprite ("data/gfx/editor/
// rotation_point.xml") at the rotate point. Positions are screen pixels.
//
// XML: "type" (6), "CenterPoint", "RotateSpritePoint", then one "Draggable" per handle.
// Reading replaces the handles with those the factory makes of the "Draggable" children
// (children it cannot make are skipped). Main thread only.

#include <vector>

#include "pindle_full/idraggableinterface.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CPhysicsTask;

class CEditorSelection : public IDraggableInterface
{
public:
    explicit CEditorSelection(CPhysicsTask* task = nullptr);
    // Releases the handles (without touching their highlight).
    ~CEditorSelection() override;
    CEditorSelection(const CEditorSelection&) = delete;
    CEditorSelection& operator=(const CEditorSelection&) = delete;

    int GetType() const override { return kDraggableSelection; }
    bool IsSameObject(const IDraggableInterface*) const override { return false; }
    Vec2f GetScreenPosition() const override { return centrePoint; }
    // Every handle moves by the same delta; the points and sprites follow.
    void DragTo(const Vec2f& screenPoint) override;
    void EndDrag() override;
    void RotateAround(const Vec2f& centre, float angle) override;
    void Serialize(vosk::CXmlFileSys& fs) override;

    // Takes the handle over; one of an object already selected is deleted instead. Null does
    // nothing. The first handle sets the centre point.
    void AddDraggable(IDraggableInterface* handle);
    bool Contains(const IDraggableInterface* handle) const;
    // Deletes every handle (their highlight cleared when asked) and drops the sprites; without
    // a physics task it logs and keeps them.
    void ReleaseDraggable(bool clearHighlight);
    void RefreshPointSprites();
    // Within 10 pixels of the rotate point; remembers the mouse point.
    bool IsOverRotatePoint(const Vec2f& mouse);
    // "mouse_over" / "mouse_out" on the rotate sprite when the mouse moved.
    void UpdateHover(const Vec2f& mouse);
    // Rotates by the angle the mouse swept about the centre once it exceeds 0.05 radians.
    void RotateByMouse(const Vec2f& mouse);

    void SetPhysicsTask(CPhysicsTask* physicsTask) { task = physicsTask; }
    void SetFactory(IDraggableInterfaceFactory* draggableFactory) { factory = draggableFactory; }
    const std::vector<IDraggableInterface*>& GetDraggables() const { return selected; }
    Vec2f GetRotatePoint() const { return rotatePoint; }
    bool IsHandleDistanceMode() const { return handleDistanceMode; }
    vosk::CSprite* GetCentreSprite() const { return centreSprite.Get(); }
    vosk::CSprite* GetRotateSprite() const { return rotateSprite.Get(); }

private:
    void PlaceSprites();

    std::vector<IDraggableInterface*> selected;  // owned
    Vec2f centrePoint;
    Vec2f rotatePoint;
    CPhysicsTask* task;
    vosk::CSmartPtr<vosk::CSprite> centreSprite;
    vosk::CSmartPtr<vosk::CSprite> rotateSprite;
    bool handleDistanceMode;
    Vec2f lastMouse;
    IDraggableInterfaceFactory* factory;
};

}  // namespace pindle
