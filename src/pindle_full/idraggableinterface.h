#pragma once
// pindle::IDraggableInterface: the level editor's drag handle of one level object (or of a
// selection of them). A handle wraps its object and never owns it: deleting a handle leaves
// the object alone. Positions are screen pixels as floats.
//
// Kinds (GetType, and the "type" attribute of a handle's XML): 1 wall pin, 2 collectable,
// 3 body, 4 force object, 5 user pin, 6 editor selection, 7 rope. Every Serialize writes and
// reads its "type" first.
//
// pindle::IDraggableInterfaceFactory makes a handle, with the object it describes added to
// the level, from a handle's XML. Main thread only.

#include "vosk/utils/math/vector2.h"

namespace vosk {
class CXmlFileSys;
class CXmlNode;
}  // namespace vosk

namespace pindle {

enum EDraggableType
{
    kDraggableWallPin = 1,
    kDraggableCollectable = 2,
    kDraggableBody = 3,
    kDraggableForceObject = 4,
    kDraggableUserPin = 5,
    kDraggableSelection = 6,
    kDraggableRope = 7,
};

class IDraggableInterface
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    virtual ~IDraggableInterface() = default;
    virtual int GetType() const = 0;
    // Same kind and the same object.
    virtual bool IsSameObject(const IDraggableInterface* other) const = 0;
    virtual Vec2f GetScreenPosition() const = 0;
    virtual void DragTo(const Vec2f& screenPoint) = 0;
    virtual void MoveBy(const Vec2f& delta) { DragTo(GetScreenPosition() + delta); }
    virtual void EndDrag() = 0;
    virtual void RotateAround(const Vec2f& centre, float angle) = 0;
    virtual void SetHighlight(bool on) { (void)on; }
    virtual bool HasRotateHandle() const { return false; }
    virtual Vec2f GetRotateHandlePosition() const { return Vec2f(0.0f, 0.0f); }
    virtual bool UsesHandleDistance() const { return false; }
    virtual void SetHandleDistance(const Vec2f& centre, const Vec2f& point)
    {
        (void)centre;
        (void)point;
    }
    virtual void Serialize(vosk::CXmlFileSys& fs) = 0;
};

class IDraggableInterfaceFactory
{
public:
    virtual ~IDraggableInterfaceFactory() = default;
    // A new handle, or null (no node, no "type", type 0 or unknown).
    virtual IDraggableInterface* CreateFromXml(vosk::CXmlNode* node) = 0;
};

}  // namespace pindle
