/*
 * Lets an editor move, turn, highlight, save and re-create level objects of different kinds
 * through one interface that speaks in screen pixels. Each handle keeps a pointer, a list place or
 * a set of bodies and turns pixels into world units with the game camera. Pins, collectables and
 * single bodies rotate by computing a new pixel point and passing it to their own DragTo; force
 * objects and ropes rotate in world units. When reading, the factory picks the handle from the
 * "type" attribute and makes it empty, Serialize fills it, and the object is then given to the
 * physics task while the handle goes on pointing at it.
 */
#include "pindle_full/cdraggables.h"

#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/ceditorselection.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicsserializer.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

typedef IDraggableInterface::Vec2f Vec2f;

// The "type" attribute: written as the kind, read and not used.
void SerializeType(vosk::CXmlFileSys& fs, int kind)
{
    // A local copy takes whatever the attribute holds when reading, so a file cannot change the
    // kind of a handle that already exists.
    int type = kind;
    VOSK_XML_ATTRIBUTE(fs, "type", type);
}

// The point comes by value because RotateAround changes it in place. Turning in pixels matches
// turning in world units only while the camera has the same scale on both axes.
Vec2f Rotated(Vec2f point, const Vec2f& centre, float angle)
{
    point.RotateAround(centre, angle);
    return point;
}

// Just beyond the point of the body nearest to a far point up and right in its own frame.
Vec2f RotateHandleOf(b2Body* body)
{
    if (!body)
        return Vec2f(0.0f, 0.0f);
    const b2Mat22& r = body->GetRotationMatrix();
    // The offset is turned by the body's matrix, so the handle stays at the same corner of the
    // body as it rotates. Up is negative y. An unrotated box centred at (10, 5) with half sides of
    // 1 gets the far point (410, -395), whose nearest point on the box is the corner (11, 4).
    const b2Vec2 far = body->GetCenterPosition() + b2Mul(r, b2Vec2(400.0f, -400.0f));
    const b2Vec2 nearest = GetNearestPointOnBody(far, body);
    // The extra quarter unit on each axis keeps the handle off the shape: the corner (11, 4)
    // becomes (11.25, 3.75) before the change to pixels.
    return PhysicsToScreen(nearest + b2Mul(r, b2Vec2(0.25f, -0.25f)));
}

}  // namespace

Vec2f PhysicsToScreen(const b2Vec2& world) { return CCamera::GetSingleton()->PhysicsToPixelsFloat(world); }

b2Vec2 ScreenToPhysics(const Vec2f& screen)
{
    const CCamera* camera = CCamera::GetSingleton();
    // The inverse of pixel = scale * world + origin, so neither scale may be zero. With origin 100
    // and scale 50, pixel 350 gives world 5.
    return b2Vec2((screen.x - camera->GetOrigin().x) / camera->GetScale().x,
                  (screen.y - camera->GetOrigin().y) / camera->GetScale().y);
}

// Wall pin ---------------------------------------------------------------------------------

CDraggableWallPin::CDraggableWallPin(CWallPin* wallPin) : pin(wallPin), screenPosition(0.0f, 0.0f)
{
    if (pin)
        screenPosition = Vec2f(float(pin->screenPosition.x), float(pin->screenPosition.y));
}

// Defined here, where CWallPin is a complete type, because the unique_ptr member has to delete one
// and the header only declares the class. The user pin and force object handles follow the same
// pattern.
CDraggableWallPin::~CDraggableWallPin() = default;

bool CDraggableWallPin::IsSameObject(const IDraggableInterface* other) const
{
    // The kind is compared before the cast, which does no check of its own. Two handles of this
    // kind that both have no pin count as the same object.
    return other && other->GetType() == GetType() && static_cast<const CDraggableWallPin*>(other)->pin == pin;
}

void CDraggableWallPin::DragTo(const Vec2f& screenPoint)
{
    // The handle keeps the fraction that the pin loses: a drag to 120.7 puts the pin at 120, but
    // the next rotation starts from 120.7, so rounding does not build up over many small turns.
    screenPosition = screenPoint;
    if (pin)
        pin->DragTo(CWallPin::Vec2i(int(screenPoint.x), int(screenPoint.y)));
}

void CDraggableWallPin::EndDrag()
{
    if (pin)
        pin->EndDrag();
}

void CDraggableWallPin::RotateAround(const Vec2f& centre, float angle)
{
    DragTo(Rotated(GetScreenPosition(), centre, angle));
}

void CDraggableWallPin::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeType(fs, GetType());
    if (fs.IsWriting()) {
        if (pin)
            VOSK_XML_ELEMENT(fs, "WallPin", *pin);
        return;
    }
    // Reading always starts from a new pin, and a pin read earlier but not yet released is deleted
    // here. Without a "WallPin" child the new pin keeps its constructed values.
    ownedPin.reset(new CWallPin);
    pin = ownedPin.get();
    if (fs.HasChild("WallPin"))
        VOSK_XML_ELEMENT(fs, "WallPin", *pin);
    // The constructor ran without a pin, so the handle's own position has to be taken from the pin
    // after reading.
    screenPosition = Vec2f(float(pin->screenPosition.x), float(pin->screenPosition.y));
}

// Ownership leaves the handle but the plain pointer stays, so the handle still works on the pin
// and the new owner must keep it alive as long as the handle is used. A second call returns null.
CWallPin* CDraggableWallPin::ReleaseReadObject() { return ownedPin.release(); }

// Collectable ------------------------------------------------------------------------------

CDraggableCollectable::CDraggableCollectable(std::vector<CCollectable>* stars, unsigned int place)
    : list(stars), index(place), savedDepth(-1)
{
}

CCollectable* CDraggableCollectable::Star() const
{
    // Looked up afresh on every use, because a vector that grows or shrinks can move its stars and
    // a stored pointer would dangle.
    return list && index < list->size() ? &(*list)[index] : nullptr;
}

bool CDraggableCollectable::IsSameObject(const IDraggableInterface* other) const
{
    // Identity is the place, not the star; the lists are not compared, so both handles are taken
    // to refer to the same one.
    return other && other->GetType() == GetType() &&
           static_cast<const CDraggableCollectable*>(other)->index == index;
}

Vec2f CDraggableCollectable::GetScreenPosition() const
{
    const CCollectable* star = Star();
    if (!star) {
        vosk::CLog::GetSingleton()->Error()
            << "CDraggableCollectable::GetScreenPosition() - myDragPos isn't legal anymore." << std::endl;
        return Vec2f(0.0f, 0.0f);
    }
    return PhysicsToScreen(b2Vec2(star->position.x, star->position.y));
}

void CDraggableCollectable::DragTo(const Vec2f& screenPoint)
{
    CCollectable* star = Star();
    if (!star) {
        vosk::CLog::GetSingleton()->Error() << "CDraggableCollectable::DragTo() - myDragPos isn't legal anymore."
                                            << std::endl;
        return;
    }
    // The star moves before its sprite is looked at, so one without a picture still changes
    // position.
    const b2Vec2 w = ScreenToPhysics(screenPoint);
    star->position = CCollectable::Vec2f(w.x, w.y);
    if (star->sprite.IsNull())
        return;
    // Only the first move of a drag saves the depth. A star at depth 5 stores 5 and goes to -10;
    // later moves find -10 and leave the stored 5 for EndDrag to restore.
    if (star->sprite->GetDepth() != -10) {
        savedDepth = star->sprite->GetDepth();
        star->sprite->SetDepth(-10);
    }
    star->sprite->SetCenterPosition(int(screenPoint.x), int(screenPoint.y));
}

void CDraggableCollectable::EndDrag()
{
    CCollectable* star = Star();
    if (star && !star->sprite.IsNull())
        star->sprite->SetDepth(savedDepth);
}

void CDraggableCollectable::RotateAround(const Vec2f& centre, float angle)
{
    // This lifts the picture just as a drag does, so EndDrag is needed after a rotation too. If
    // the star is gone, both calls log an error and nothing moves.
    DragTo(Rotated(GetScreenPosition(), centre, angle));
}

void CDraggableCollectable::SetHighlight(bool on)
{
    CCollectable* star = Star();
    if (star && !star->sprite.IsNull())
        star->sprite->PlayAnimation(on ? "highlight" : "default");
}

void CDraggableCollectable::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeType(fs, GetType());
    // The same line writes the star or reads into it, so when reading, the star must already be in
    // the list; otherwise only the type is handled.
    if (CCollectable* star = Star())
        VOSK_XML_ELEMENT(fs, "Collectable", *star);
}

// User pin ---------------------------------------------------------------------------------

CDraggableUserPin::CDraggableUserPin(CUserPin* userPin) : pin(userPin) {}

CDraggableUserPin::~CDraggableUserPin() = default;

bool CDraggableUserPin::IsSameObject(const IDraggableInterface* other) const
{
    return other && other->GetType() == GetType() && static_cast<const CDraggableUserPin*>(other)->pin == pin;
}

Vec2f CDraggableUserPin::GetScreenPosition() const
{
    if (!pin)
        return Vec2f(0.0f, 0.0f);
    // Worked out from the pin each time, with no copy kept in the handle, so it follows a pin that
    // was moved by other means.
    return PhysicsToScreen(b2Vec2(pin->GetPosition().x, pin->GetPosition().y));
}

void CDraggableUserPin::DragTo(const Vec2f& screenPoint)
{
    if (!pin)
        return;
    const b2Vec2 w = ScreenToPhysics(screenPoint);
    pin->SetPosition(CUserPin::Vec2f(w.x, w.y));
}

void CDraggableUserPin::RotateAround(const Vec2f& centre, float angle)
{
    DragTo(Rotated(GetScreenPosition(), centre, angle));
}

void CDraggableUserPin::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeType(fs, GetType());
    if (fs.IsWriting()) {
        if (pin)
            VOSK_XML_ELEMENT(fs, "UserPin", *pin);
        return;
    }
    ownedPin.reset(new CUserPin(nullptr));
    pin = ownedPin.get();
    VOSK_XML_ELEMENT(fs, "UserPin", *pin);
}

CUserPin* CDraggableUserPin::ReleaseReadObject() { return ownedPin.release(); }

// Force object -----------------------------------------------------------------------------

CDraggableForceObject::CDraggableForceObject(CForceObject* forceObject) : force(forceObject) {}

CDraggableForceObject::~CDraggableForceObject() = default;

bool CDraggableForceObject::IsSameObject(const IDraggableInterface* other) const
{
    return other && other->GetType() == GetType() && static_cast<const CDraggableForceObject*>(other)->force == force;
}

Vec2f CDraggableForceObject::GetScreenPosition() const
{
    if (!force)
        return Vec2f(0.0f, 0.0f);
    const CForceObject::Vec2i p = force->GetPixelPosition();
    return Vec2f(float(p.x), float(p.y));
}

void CDraggableForceObject::DragTo(const Vec2f& screenPoint)
{
    if (!force)
        return;
    const b2Vec2 w = ScreenToPhysics(screenPoint);
    force->SetPosition(CForceObject::Vec2f(w.x, w.y));
}

void CDraggableForceObject::RotateAround(const Vec2f& centre, float angle)
{
    if (!force)
        return;
    const b2Vec2 w = ScreenToPhysics(centre);
    // The object turns itself in world units instead of going through DragTo, because
    // GetScreenPosition gives whole pixels and would round the position at every turn.
    force->RotateAround(angle, CForceObject::Vec2f(w.x, w.y));
}

Vec2f CDraggableForceObject::GetRotateHandlePosition() const
{
    return force ? force->GetPixelTip() : Vec2f(0.0f, 0.0f);
}

void CDraggableForceObject::SetHandleDistance(const Vec2f& centre, const Vec2f& point)
{
    // The length is in pixels: centre (100, 100) and point (130, 140) give an arrow length of 50.
    if (force)
        force->SetArrowLength((point - centre).Length());
}

void CDraggableForceObject::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeType(fs, GetType());
    if (fs.IsWriting()) {
        if (force)
            VOSK_XML_ELEMENT(fs, "ForceObject", *force);
        return;
    }
    ownedForce.reset(new CForceObject);
    force = ownedForce.get();
    if (fs.HasChild("ForceObject"))
        VOSK_XML_ELEMENT(fs, "ForceObject", *force);
}

CForceObject* CDraggableForceObject::ReleaseReadObject() { return ownedForce.release(); }

// Body -------------------------------------------------------------------------------------

CDraggableBody::CDraggableBody(b2Body* b, b2World* w, CPindleGraphicsBridgeFactory* f) : body(b), world(w), factory(f)
{
}

bool CDraggableBody::IsSameObject(const IDraggableInterface* other) const
{
    return other && other->GetType() == GetType() && static_cast<const CDraggableBody*>(other)->body == body;
}

Vec2f CDraggableBody::GetScreenPosition() const
{
    return body ? PhysicsToScreen(body->GetCenterPosition()) : Vec2f(0.0f, 0.0f);
}

void CDraggableBody::DragTo(const Vec2f& screenPoint)
{
    if (!body)
        return;
    body->SetCenterPosition(ScreenToPhysics(screenPoint), body->GetRotation());
    // The picture is placed at once from the body's new position; a body without such a bridge
    // just moves.
    if (CPindleGraphicsBridge* bridge = GetPindleBridge(body))
        bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
}

void CDraggableBody::RotateAround(const Vec2f& centre, float angle)
{
    if (!body)
        return;
    const Vec2f target = Rotated(GetScreenPosition(), centre, angle);
    // The body turns on the spot first, since DragTo keeps the angle it finds and redraws with it:
    // a body at 0.5 turned by 0.25 is dragged at 0.75.
    body->SetCenterPosition(body->GetCenterPosition(), body->GetRotation() + angle);
    DragTo(target);
}

void CDraggableBody::SetHighlight(bool on)
{
    if (CPindleGraphicsBridge* bridge = body ? GetPindleBridge(body) : nullptr)
        bridge->SetSelectionHighlight(on ? 1 : 0);
}

Vec2f CDraggableBody::GetRotateHandlePosition() const { return RotateHandleOf(body); }

void CDraggableBody::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeType(fs, GetType());
    if (fs.IsWriting()) {
        if (body) {
            CBodyXmlRecord record(body, factory, 0);
            record.SerializeAs(fs, "Body");
        }
        return;
    }
    // Cleared first, so every early return below leaves a handle without a body, on which the
    // other methods do nothing or return (0, 0). The body it pointed at before is not destroyed.
    body = nullptr;
    if (!world)
        return;
    // Without "Body" the record stays empty and the body has no shape.
    CBodyXmlRecord record(nullptr, factory, 0);
    if (fs.HasChild("Body"))
        record.SerializeAs(fs, "Body");
    b2Body* made = world->CreateBody(&record.GetBodyDef());
    if (!made) {
        vosk::CLog::GetSingleton()->Error() << "CDraggableBody - the world refused the body" << std::endl;
        return;
    }
    // Checked before the bridge is released or attached, so a rejected body leaves the world with
    // no picture bound to it.
    if (!HasFiniteMassFrame(made)) {
        vosk::CLog::GetSingleton()->Error() << "CDraggableBody - a body whose mass is not finite was left out"
                                            << std::endl;
        world->DestroyBody(made);
        return;
    }
    // From here the bridge belongs with the body, not the record. The cast below gives null for a
    // missing bridge or one of another class, and then SetBody is skipped.
    vosk::physics::IGraphicsBridge* bridge = record.ReleaseBridge();
    made->SetUserData(bridge);
    if (auto* pindleBridge = dynamic_cast<CPindleGraphicsBridge*>(bridge))
        pindleBridge->SetBody(made);
    if (bridge)
        bridge->Update(made->GetCenterPosition(), made->GetRotation(), b2Vec2(0.0f, 0.0f));
    body = made;
}

// Rope -------------------------------------------------------------------------------------

CDraggableBodies::CDraggableBodies(const std::vector<b2Body*>& ropeBodies, b2World* w, CPhysicsTask* t)
    : bodies(ropeBodies), world(w), task(t)
{
}

bool CDraggableBodies::IsSameObject(const IDraggableInterface* other) const
{
    return other && other->GetType() == GetType() && static_cast<const CDraggableBodies*>(other)->bodies == bodies;
}

Vec2f CDraggableBodies::GetScreenPosition() const
{
    if (bodies.empty())
        return Vec2f(0.0f, 0.0f);
    // Half the count, cut to a whole index: 5 bodies give 2, 4 give 2 and 1 gives 0.
    size_t i = size_t(float(bodies.size()) * 0.5f);
    if (i >= bodies.size())
        i = bodies.size() - 1;
    return bodies[i] ? PhysicsToScreen(bodies[i]->GetCenterPosition()) : Vec2f(0.0f, 0.0f);
}

void CDraggableBodies::DragTo(const Vec2f& screenPoint)
{
    const Vec2f delta = screenPoint - GetScreenPosition();
    const CCamera* camera = CCamera::GetSingleton();
    // A distance is only divided by the scale; ScreenToPhysics would also subtract the origin. At
    // scale 50, a move of 100 pixels is 2 world units for each body.
    const b2Vec2 d(delta.x / camera->GetScale().x, delta.y / camera->GetScale().y);
    for (b2Body* body : bodies)
        if (body)
            body->SetCenterPosition(body->GetCenterPosition() + d, body->GetRotation());
    for (b2Body* body : bodies)
        if (CPindleGraphicsBridge* bridge = body ? GetPindleBridge(body) : nullptr)
            bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
}

void CDraggableBodies::RotateAround(const Vec2f& centre, float angle)
{
    // The centre is converted once and shared by all bodies. Each goes round it and adds the same
    // angle to its own, which keeps the rope's shape; DragTo could only shift it.
    const b2Vec2 w = ScreenToPhysics(centre);
    const Vec2f pivot(w.x, w.y);
    for (b2Body* body : bodies) {
        if (!body)
            continue;
        Vec2f p(body->GetCenterPosition().x, body->GetCenterPosition().y);
        p.RotateAround(pivot, angle);
        body->SetCenterPosition(b2Vec2(p.x, p.y), body->GetRotation() + angle);
        if (CPindleGraphicsBridge* bridge = GetPindleBridge(body))
            bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
    }
}

void CDraggableBodies::SetHighlight(bool on)
{
    for (b2Body* body : bodies) {
        CPindleGraphicsBridge* bridge = body ? GetPindleBridge(body) : nullptr;
        if (!bridge)
            continue;
        if (!on) {
            // An empty handle takes the highlight away.
            bridge->SetHighlightSprite(CSpriteHandle());
            continue;
        }
        // Loaded once per body, because each bridge gets a sprite of its own, lined up with that
        // piece's first sprite before it is handed over.
        CSpriteHandle highlight(vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/gfx/rope_highlight.png"));
        bridge->PlaceLikeFirstSprite(highlight);
        bridge->SetHighlightSprite(highlight);
    }
}

Vec2f CDraggableBodies::GetRotateHandlePosition() const
{
    // The handle sits at the rope's last body while GetScreenPosition reports the middle one,
    // which leaves a distance between the two on a longer rope.
    return bodies.empty() ? Vec2f(0.0f, 0.0f) : RotateHandleOf(bodies.back());
}

void CDraggableBodies::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeType(fs, GetType());
    if (fs.IsWriting()) {
        if (!bodies.empty() && bodies.front()) {
            CRopeRecord record(bodies.front());
            VOSK_XML_ELEMENT(fs, "RopeBodies", record);
        }
        return;
    }
    bodies.clear();
    if (!task || !fs.current)
        return;
    vosk::CXmlNode* node = fs.current;
    // The children are walked by hand so that each "RopeBodies" element makes a rope. Without a
    // world the loop does not run and the handle stays empty.
    for (int i = 0; i < node->GetChildCount() && world; ++i) {
        vosk::CXmlNode* child = node->GetChild(static_cast<unsigned int>(i));
        if (!child || child->GetName() != "RopeBodies")
            continue;
        CRopeRecord record;
        // The task must be in the record before the conversion, which is the step that fills in
        // the bodies.
        record.physicsTask = task;
        vosk::XmlConvertTo(child, record);
        // A rope read back is a new rope: never the number stored in the file.
        record.name = task->GetRopeIds().MakeName(record.name.find("removeable") != std::string::npos);
        // The fresh name is already set by now, so the pictures are built under it and not under
        // the name from the file. A record without bodies has used up a name but gets no joints or
        // pictures.
        if (!record.bodies.empty()) {
            task->JoinRopeBodies(record.bodies);
            task->BuildRopeGraphics(record.bodies, record.colour, record.name);
        }
        // Replaced on each pass: ropes from earlier children stay in the world without a handle
        // here, and an empty last record leaves this handle empty.
        bodies = record.bodies;
    }
}

// Factory ----------------------------------------------------------------------------------

CDraggableInterfaceFactory::CDraggableInterfaceFactory(CPhysicsTask* physicsTask) : task(physicsTask) {}

IDraggableInterface* CDraggableInterfaceFactory::CreateFromXml(vosk::CXmlNode* node)
{
    if (!node || !task)
        return nullptr;
    int type = 0;
    // Zero counts as no type, the same as a missing attribute, and returns null without a log
    // line.
    if (!node->ReadAttribute("type", type) || type == 0)
        return nullptr;

    // Rooted at the handle's own node, so each Serialize below finds its children there and reads
    // the "type" attribute a second time.
    vosk::CXmlFileSys fs(node, vosk::CXmlFileSys::MODE_READ);
    switch (type) {
    case kDraggableWallPin: {
        CDraggableWallPin* handle = new CDraggableWallPin(nullptr);
        handle->Serialize(fs);
        // Serialize has to come first, as it makes the pin that is released here. The returned
        // handle points at a pin the level now holds.
        task->AddWallPin(handle->ReleaseReadObject());
        return handle;
    }
    case kDraggableCollectable:
        // The task makes both star and handle, because a collectable handle needs a place in the
        // task's list and cannot create a star itself.
        return task->AddCollectableFromXml(fs);
    case kDraggableBody: {
        CDraggableBody* handle = new CDraggableBody(nullptr, task->GetWorld(), task->GetBridgeFactory());
        // The body is created straight in the world, so there is nothing to release. If that
        // fails, the caller still gets a handle, but its GetBody returns null.
        handle->Serialize(fs);
        return handle;
    }
    case kDraggableForceObject: {
        CDraggableForceObject* handle = new CDraggableForceObject(nullptr);
        handle->Serialize(fs);
        task->GetForceObjects().push_back(handle->ReleaseReadObject());
        return handle;
    }
    case kDraggableUserPin: {
        CDraggableUserPin* handle = new CDraggableUserPin(nullptr);
        handle->Serialize(fs);
        task->GetUserPins()->AdoptPin(handle->ReleaseReadObject());
        return handle;
    }
    case kDraggableSelection: {
        CEditorSelection* selection = new CEditorSelection(task);
        // The factory is lent only while the selection reads its members, which are made through
        // it, and is taken back so that the selection holds no pointer to a factory it might
        // outlive.
        selection->SetFactory(this);
        selection->Serialize(fs);
        selection->SetFactory(nullptr);
        return selection;
    }
    case kDraggableRope: {
        CDraggableBodies* handle =
            new CDraggableBodies(std::vector<b2Body*>(), task->GetWorld(), task);
        handle->Serialize(fs);
        return handle;
    }
    default:
        vosk::CLog::GetSingleton()->Debug() << "No draggable of type " << type << std::endl;
        return nullptr;
    }
}

}  // namespace pindle
