#pragma once
// The drag handles of the level objects and the physics task's draggable factory. Only the
// physics task and the editor's own units include this; everything else sees the handles
// through IDraggableInterface.
//
// Handles never own their objects, with one exception: a wall-pin or user-pin handle that
// read its pin from XML owns that pin until the factory hands it to the level
// (ReleaseReadObject), so a handle read and thrown away leaks nothing.
//
// Screen and world positions: pixel = scale * world + origin per axis (the game camera),
// as floats. Main thread only.

#include <memory>
#include <vector>

#include "pindle_full/idraggableinterface.h"
#include "vosk/physics/common/b2math.h"

class b2Body;
class b2World;

namespace pindle {

class CCollectable;
class CForceObject;
class CPhysicsTask;
class CPindleGraphicsBridgeFactory;
class CUserPin;
class CWallPin;

// Screen point of a physics point and back, as floats (pindle::WorldToScreen is the
// camera's mapping of world pixels, a different thing).
IDraggableInterface::Vec2f PhysicsToScreen(const b2Vec2& world);
b2Vec2 ScreenToPhysics(const IDraggableInterface::Vec2f& screen);

class CDraggableWallPin : public IDraggableInterface
{
public:
    // Takes the pin's pixel position as its own; a null pin waits for its XML.
    explicit CDraggableWallPin(CWallPin* pin);
    ~CDraggableWallPin() override;

    int GetType() const override { return kDraggableWallPin; }
    bool IsSameObject(const IDraggableInterface* other) const override;
    Vec2f GetScreenPosition() const override { return screenPosition; }
    // Stores the point; the pin follows at the point truncated to whole pixels.
    void DragTo(const Vec2f& screenPoint) override;
    void EndDrag() override;
    void RotateAround(const Vec2f& centre, float angle) override;
    // "type", then "WallPin"; reading makes a new pin (read when the child exists).
    void Serialize(vosk::CXmlFileSys& fs) override;

    CWallPin* GetPin() const { return pin; }
    // The pin read from XML, now the caller's.
    CWallPin* ReleaseReadObject();

private:
    CWallPin* pin;
    std::unique_ptr<CWallPin> ownedPin;  // a pin read from XML, until released
    Vec2f screenPosition;
};

class CDraggableCollectable : public IDraggableInterface
{
public:
    // The star at that place of the list (which is not owned and may change under it).
    CDraggableCollectable(std::vector<CCollectable>* list, unsigned int index);

    int GetType() const override { return kDraggableCollectable; }
    bool IsSameObject(const IDraggableInterface* other) const override;
    // The star's pixel point; (0, 0) and an error line when the place is no longer in the list.
    Vec2f GetScreenPosition() const override;
    // The star to the world point; its picture lifted to depth -10 (once) and centred there.
    void DragTo(const Vec2f& screenPoint) override;
    // The picture back to the depth it had before the drag (-1 when never dragged).
    void EndDrag() override;
    void RotateAround(const Vec2f& centre, float angle) override;
    // The picture plays "highlight" or "default".
    void SetHighlight(bool on) override;
    // "type", then "Collectable" with the star at the handle's place.
    void Serialize(vosk::CXmlFileSys& fs) override;

    unsigned int GetIndex() const { return index; }

private:
    CCollectable* Star() const;

    std::vector<CCollectable>* list;
    unsigned int index;
    int savedDepth;
};

class CDraggableUserPin : public IDraggableInterface
{
public:
    explicit CDraggableUserPin(CUserPin* pin);
    ~CDraggableUserPin() override;

    int GetType() const override { return kDraggableUserPin; }
    bool IsSameObject(const IDraggableInterface* other) const override;
    // The pixel point of the pin's stored position.
    Vec2f GetScreenPosition() const override;
    void DragTo(const Vec2f& screenPoint) override;
    void EndDrag() override {}
    void RotateAround(const Vec2f& centre, float angle) override;
    // "type", then "UserPin"; reading makes a new pin bound to no world.
    void Serialize(vosk::CXmlFileSys& fs) override;

    CUserPin* GetPin() const { return pin; }
    CUserPin* ReleaseReadObject();

private:
    CUserPin* pin;
    std::unique_ptr<CUserPin> ownedPin;
};

class CDraggableForceObject : public IDraggableInterface
{
public:
    explicit CDraggableForceObject(CForceObject* force);
    ~CDraggableForceObject() override;

    int GetType() const override { return kDraggableForceObject; }
    bool IsSameObject(const IDraggableInterface* other) const override;
    // The force object's pixel position.
    Vec2f GetScreenPosition() const override;
    void DragTo(const Vec2f& screenPoint) override;
    void EndDrag() override {}
    void RotateAround(const Vec2f& centre, float angle) override;
    bool HasRotateHandle() const override { return true; }
    // The arrow's tip; (0, 0) without a force object.
    Vec2f GetRotateHandlePosition() const override;
    bool UsesHandleDistance() const override { return true; }
    // The arrow becomes as long as the two points lie apart.
    void SetHandleDistance(const Vec2f& centre, const Vec2f& point) override;
    // "type", then "ForceObject"; reading makes a new force object (read when the child exists).
    void Serialize(vosk::CXmlFileSys& fs) override;

    CForceObject* GetForceObject() const { return force; }
    CForceObject* ReleaseReadObject();

private:
    CForceObject* force;
    std::unique_ptr<CForceObject> ownedForce;
};

class CDraggableBody : public IDraggableInterface
{
public:
    CDraggableBody(b2Body* body, b2World* world, CPindleGraphicsBridgeFactory* factory);

    int GetType() const override { return kDraggableBody; }
    bool IsSameObject(const IDraggableInterface* other) const override;
    // The pixel point of the body's position.
    Vec2f GetScreenPosition() const override;
    // The body's centre to the world point at its angle; its picture follows.
    void DragTo(const Vec2f& screenPoint) override;
    void EndDrag() override {}
    // The body turns by the angle and its position goes round the centre.
    void RotateAround(const Vec2f& centre, float angle) override;
    void SetHighlight(bool on) override;
    bool HasRotateHandle() const override { return true; }
    // Near the body's upper right corner in its own frame; (0, 0) without a body.
    Vec2f GetRotateHandlePosition() const override;
    // "type", then "Body" (the world XML's body record). Reading makes a new body in the
    // world from it (a body without shapes when there is no "Body"), with the bridge read.
    void Serialize(vosk::CXmlFileSys& fs) override;

    b2Body* GetBody() const { return body; }

private:
    b2Body* body;
    b2World* world;
    CPindleGraphicsBridgeFactory* factory;
};

// A rope: all its bodies move and turn together.
class CDraggableBodies : public IDraggableInterface
{
public:
    CDraggableBodies(const std::vector<b2Body*>& bodies, b2World* world, CPhysicsTask* task);

    int GetType() const override { return kDraggableRope; }
    // Same kind and the same bodies in the same order.
    bool IsSameObject(const IDraggableInterface* other) const override;
    // The pixel point of the middle body (index count / 2); (0, 0) for none.
    Vec2f GetScreenPosition() const override;
    // Every body moves by the same world distance; the pictures follow.
    void DragTo(const Vec2f& screenPoint) override;
    void EndDrag() override {}
    // Every body goes round the centre and turns by the angle.
    void RotateAround(const Vec2f& centre, float angle) override;
    // Each piece shows "data/gfx/rope_highlight.png" over it, or nothing.
    void SetHighlight(bool on) override;
    bool HasRotateHandle() const override { return true; }
    // The body handle's rotate point of the last body; (0, 0) for none.
    Vec2f GetRotateHandlePosition() const override;
    // "type", then "RopeBodies" (the rope record of the first body). Reading makes the ropes of
    // every "RopeBodies" child (the last one stays the handle's) with fresh names from the rope
    // counter ("removeable" kept), joined and with their pictures.
    void Serialize(vosk::CXmlFileSys& fs) override;

    const std::vector<b2Body*>& GetBodies() const { return bodies; }

private:
    std::vector<b2Body*> bodies;
    b2World* world;
    CPhysicsTask* task;
};

// The physics task's factory: handles of kinds 1 (wall pin), 2 (collectable), 3 (body),
// 4 (force object), 5 (user pin), 6 (a selection, whose members it makes too) and 7 (rope),
// their objects added to the task's level.
class CDraggableInterfaceFactory : public IDraggableInterfaceFactory
{
public:
    explicit CDraggableInterfaceFactory(CPhysicsTask* task);
    IDraggableInterface* CreateFromXml(vosk::CXmlNode* node) override;

private:
    CPhysicsTask* task;
};

}  // namespace pindle
