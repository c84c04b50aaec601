/*
 * Hangs bodies on pins and keeps the joints, the no-collision pairs and the pictures in step with
 * them. A pin first gets its first body from AttachTo; each later body gets a joint to that one
 * and is then passed to AddBody, which pairs it with the bodies already held. The stored position
 * only follows the first body when UpdatePinPositions runs, and hit tests and new joints read the
 * stored one, so that call belongs before them once bodies have moved. ReleaseBody has to run
 * while the body still exists, because it reads the bodies at the ends of the pins' joints.
 */
#include "pindle_full/cuserpin.h"

#include <algorithm>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/physicsqueries.h"
#include "pindle_full/xmlfinite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/geometry.h"

namespace pindle {

namespace {

const char* const kDefaultPicture = "data/gfx/game_pin_01.xml";

typedef CUserPin::Vec2f Vec2f;

b2Vec2 ToB2(const Vec2f& v) { return b2Vec2(v.x, v.y); }

CUserPin::SpriteHandle LoadPicture(const std::string& file)
{
    // An empty name skips the path check and goes to the sprite factory. A refused name gives a
    // null handle, so callers test IsNull before they use the picture.
    if (!file.empty() && !IsSafeDataPath(file)) {
        vosk::CLog::GetSingleton()->Warning() << "CUserPin - refused the picture file name \"" << file << "\""
                                              << std::endl;
        return CUserPin::SpriteHandle();
    }
    return CUserPin::SpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

bool Touches(b2Joint* joint, b2Body* body) { return joint->GetBody1() == body || joint->GetBody2() == body; }

// Removes every element for which the test holds, the last element moving into each freed
// place (which is tested again); the removed ones go to the handler.
template <class T, class Test, class Handler>
void SwapRemoveIf(std::vector<T>& list, Test test, Handler handle)
{
    // The index moves on only when nothing was removed. With [A, B, C] and A matching, C lands in
    // place 0 and the list is [C, B]; place 0 is tested again, so C is not skipped.
    for (size_t i = 0; i < list.size();) {
        if (test(list[i])) {
            // Copied out before its place is overwritten. The handler runs after the list has
            // shrunk, so it may destroy the element without leaving a dead pointer in the list.
            T removed = list[i];
            list[i] = list.back();
            list.pop_back();
            handle(removed);
        } else {
            ++i;
        }
    }
}

}  // namespace

// Body pairs --------------------------------------------------------------------------------

CNoCollisionPair* CreateNoCollisionPair(b2World* world, b2Body* a, b2Body* b)
{
    // The counter goes up before the shapes are refiltered; the other way round the filter would
    // still be answering with the old state. Without a world the counter rises all the same and
    // only the refiltering is skipped.
    CNoCollisionTable::AddPair(a, b);
    RefilterBody(world, a);
    RefilterBody(world, b);
    auto* pair = new CNoCollisionPair;
    pair->bodyA = a;
    pair->bodyB = b;
    return pair;
}

void DestroyNoCollisionPair(CNoCollisionPair* pair)
{
    if (!pair)
        return;
    CNoCollisionTable::ReleasePair(pair->bodyA, pair->bodyB);
    delete pair;
}

void RefilterBody(b2World* world, b2Body* body)
{
    if (!world || !body)
        return;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext())
        shape->ResetProxy(world->m_broadPhase);
}

// This clears the counter whatever raised it. If two pins each hold a pair for the same bodies the
// counter goes from 2 to 0, while both records live on and their later release leaves it at 0.
void EnableCollisionBetween(b2World*, b2Body* a, b2Body* b) { CNoCollisionTable::SetCollision(a, b, true); }

void DisableCollisionBetween(b2World* world, b2Body* a, b2Body* b)
{
    CNoCollisionTable::SetCollision(a, b, false);
    RefilterBody(world, a);
    RefilterBody(world, b);
}

// One pin ---------------------------------------------------------------------------------------

CUserPin::CUserPin(b2World* world)
    : localAnchor(0.0f, 0.0f), firstBody(nullptr), position(0.0f, 0.0f),
      radius(CurrentGameplayOptions().userPinInGameRadius), world(world), attached(false), removeable(true)
{
}

// Calls into the world to destroy the joints, so a pin that has joints must be deleted before its
// world is.
CUserPin::~CUserPin()
{
    DestroyJoints();
    for (CNoCollisionPair* pair : pairs)
        DestroyNoCollisionPair(pair);
    pairs.clear();
    sprite.Release();
}

// Held bodies and pairs stay as they are, so AttachBodyToPins still counts those bodies as held
// and makes no new joint for them. Emptying the list keeps the destructor from destroying the same
// joints twice.
void CUserPin::DestroyJoints()
{
    if (world)
        for (b2Joint* joint : joints)
            world->DestroyJoint(joint);
    joints.clear();
}

// Reads the stored position, so callers set that first. The picture may still be null afterwards,
// when the default one did not load either.
void CUserPin::SetPicture(const SpriteHandle& picture)
{
    sprite = picture.IsNull() ? LoadPicture(kDefaultPicture) : picture;
    if (!sprite.IsNull()) {
        const vosk::math::CVector2<int> pixel = CCamera::GetSingleton()->PhysicsToPixels(position);
        sprite->SetCenterPosition(pixel.x, pixel.y);
    }
}

void CUserPin::Place(const Vec2f& at, const SpriteHandle& picture)
{
    // Left unattached so that AttachLoosePins later finds a body for it. Not being removable, it
    // goes only when RemovePinAt is forced.
    attached = false;
    removeable = false;
    position = at;
    SetPicture(picture);
}

void CUserPin::AttachTo(b2Body* body, const Vec2f& at, const SpriteHandle& picture)
{
    // Set even when no body is given: such a pin keeps its stored position and AttachLoosePins
    // passes it over.
    attached = true;
    if (body) {
        firstBody = body;
        // The point is kept in the body's own coordinates so it can be found again after the body
        // moves or turns. For an unrotated body with its origin at (3, 0), a pin at (5, 1) gets
        // the anchor (2, 1); once the body is at (4, 0), GetWorldPosition gives (6, 1).
        const b2Vec2 local = body->GetLocalPoint(ToB2(at));
        localAnchor = Vec2f(local.x, local.y);
    }
    position = at;
    SetPicture(picture);
}

void CUserPin::Serialize(vosk::CXmlFileSys& fs)
{
    std::string file = kDefaultPicture;
    float pinRadius = CurrentGameplayOptions().userPinInGameRadius;
    if (fs.IsWriting()) {
        VOSK_XML_ATTRIBUTE(fs, "gfx_file", file);
        VOSK_XML_ATTRIBUTE(fs, "removeable", removeable);
        VOSK_XML_ELEMENT(fs, "Position", position);
        VOSK_XML_ELEMENT(fs, "Radius", pinRadius);
        return;
    }

    VOSK_XML_ATTRIBUTE(fs, "gfx_file", file);
    VOSK_XML_ATTRIBUTE(fs, "removeable", removeable);
    SerializeFinite(fs, "Position", position);
    VOSK_XML_ELEMENT(fs, "Radius", pinRadius);  // read and not kept

    sprite = LoadPicture(file);
    // Reading forgets the bodies but leaves the joint and pair lists alone, so it expects a pin
    // that holds nothing yet, like the new ones the list makes.
    firstBody = nullptr;
    bodies.clear();
    if (!sprite.IsNull()) {
        const vosk::math::CVector2<int> pixel = CCamera::GetSingleton()->PhysicsToPixels(position);
        sprite->SetCenterPosition(pixel.x, pixel.y);
    }
    attached = false;
}

// Worked out afresh from the body on each call; the stored position is not changed by it.
Vec2f CUserPin::GetWorldPosition() const
{
    if (!firstBody)
        return position;
    const b2Vec2 p = firstBody->GetWorldPoint(ToB2(localAnchor));
    return Vec2f(p.x, p.y);
}

// The local anchor stays as it was, so for a pin on a body the next UpdatePinPositions moves it
// back to the anchor's place.
void CUserPin::SetPosition(const Vec2f& at)
{
    position = at;
    if (!sprite.IsNull()) {
        const vosk::math::CVector2<int> pixel = CCamera::GetSingleton()->PhysicsToPixels(at);
        sprite->SetCenterPosition(pixel.x, pixel.y);
    }
}

// Measures from the stored position, not from the body. With radius 0.5 and extra 0.25 the reach
// is 0.75, and a point exactly 0.75 away misses.
bool CUserPin::IsHit(const Vec2f& point, float extraRadius) const
{
    const Vec2f d = point - position;
    const float reach = radius + extraRadius;
    return reach * reach > d.x * d.x + d.y * d.y;
}

b2Joint* CUserPin::CreateJoint(b2Body* body1, b2Body* body2, const Vec2f& anchor)
{
    if (!world)
        return nullptr;
    b2RevoluteJointDef def;
    def.userData = nullptr;
    def.body1 = body1;
    def.body2 = body2;
    // The joint itself stops its two bodies from colliding, which is why AddBody makes no pair
    // between the new body and the first one.
    def.collideConnected = false;
    def.anchorPoint = ToB2(anchor);
    b2Joint* joint = world->CreateJoint(&def);
    if (joint)
        joints.push_back(joint);
    return joint;
}

// Makes no joint; callers create it beforehand. On a pin that holds A and B, adding C makes the
// pairs C-A and C-B.
void CUserPin::AddBody(b2Body* body)
{
    for (b2Body* held : bodies) {
        pairs.push_back(CreateNoCollisionPair(world, body, held));
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        const CPindleGraphicsBridge* heldBridge = GetPindleBridge(held);
        if (bridge && bridge->IsInRopeChain())
            SeparateFromRopeChain(body, held);
        else if (heldBridge && heldBridge->IsInRopeChain())
            SeparateFromRopeChain(held, body);
        // Once the physics library reports a pair overflow, the remaining held bodies get no pair,
        // but the new body is still recorded as held.
        if (b2GetPairOverflow())
            break;
    }
    // The first body is not in the held list, so the loop above has not checked it for ropes.
    if (firstBody) {
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        const CPindleGraphicsBridge* firstBridge = GetPindleBridge(firstBody);
        if (bridge && bridge->IsInRopeChain())
            SeparateFromRopeChain(body, firstBody);
        else if (firstBridge && firstBridge->IsInRopeChain())
            SeparateFromRopeChain(firstBody, body);
    }
    // Appended last, so the loop above can't pair the body with itself.
    bodies.push_back(body);
}

// Does not look for a body that is already held: a second call with the same one would add a
// second joint and a second entry.
void CUserPin::AttachBody(b2Body* body)
{
    // A body never pins to itself.
    if (!body || !firstBody || body == firstBody)
        return;
    CreateJoint(firstBody, body, position);
    AddBody(body);
}

void CUserPin::SeparateFromRopeChain(b2Body* chainBody, b2Body* other)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(chainBody);
    if (!bridge || !world || other == world->GetGroundBody())
        return;
    b2Body* ground = world->GetGroundBody();
    // A chain never holds more bodies than the world; the bound stops a malformed loop.
    for (int direction = 0; direction < 2; ++direction) {
        // Both walks start at a neighbour, so the chain body itself gets no pair here; its joint
        // or its pair from AddBody covers it.
        b2Body* link = direction == 0 ? bridge->GetPreviousBody() : bridge->GetNextBody();
        for (int steps = world->GetBodyCount(); link && steps >= 0; --steps) {
            if (link == ground)
                return;
            if (b2TestBodyOverlap(link, other))
                pairs.push_back(CreateNoCollisionPair(world, link, other));
            const CPindleGraphicsBridge* linkBridge = GetPindleBridge(link);
            if (!linkBridge)
                break;
            link = direction == 0 ? linkBridge->GetPreviousBody() : linkBridge->GetNextBody();
        }
    }
}

// The first body is left untouched even if it is the one leaving; ReleaseBody takes such pins out
// of the list before it calls this.
void CUserPin::DetachBody(b2Body* body)
{
    SwapRemoveIf(bodies, [body](b2Body* held) { return held == body; }, [](b2Body*) {});
    if (world)
        SwapRemoveIf(joints, [body](b2Joint* joint) { return Touches(joint, body); },
                     [this](b2Joint* joint) { world->DestroyJoint(joint); });
    // Both ends are compared because either can be the leaving body. This also finds the pairs of
    // a rope segment that was never in the held list.
    SwapRemoveIf(pairs, [body](CNoCollisionPair* pair) { return pair->bodyA == body || pair->bodyB == body; },
                 DestroyNoCollisionPair);
}

// The list --------------------------------------------------------------------------------------

CUserPinList::CUserPinList(b2World* world) : world(world) {}

CUserPinList::~CUserPinList() { Clear(); }

void CUserPinList::AttachBodyToPins(b2Body* body)
{
    if (!body)
        return;
    // Finds the pins by their live world position, then joins the body to each at the stored one,
    // so the positions should be up to date.
    std::vector<CUserPin*> onBody;
    for (CUserPin* pin : pins)
        if (GetDistanceToBody(ToB2(pin->GetWorldPosition()), body) < pin->radius)
            onBody.push_back(pin);
    for (CUserPin* pin : onBody) {
        if (!pin->firstBody || pin->firstBody == body ||
            std::find(pin->bodies.begin(), pin->bodies.end(), body) != pin->bodies.end())
            continue;
        pin->CreateJoint(pin->firstBody, body, pin->position);
        pin->AddBody(body);
    }
}

bool CUserPinList::IsAnyPinInsidePolygon(const std::vector<Vec2f>& polygon) const
{
    for (const CUserPin* pin : pins)
        if (vosk::math::IsPointInsidePolygon(pin->GetWorldPosition(), polygon))
            return true;
    return false;
}

bool CUserPinList::IsPinAt(const Vec2f& point, float extraRadius) const { return GetPinAt(point, extraRadius) != nullptr; }

CUserPin* CUserPinList::GetPinAt(const Vec2f& point, float extraRadius) const
{
    for (CUserPin* pin : pins)
        if (pin->IsHit(point, extraRadius))
            return pin;
    return nullptr;
}

int CUserPinList::CountPinsNear(const Vec2f& point, b2Body*, float radius) const
{
    int count = 0;
    for (const CUserPin* pin : pins) {
        const Vec2f d = pin->position - point;
        // Adds 1 when the test holds. A pin exactly at the radius counts, unlike in IsHit, and the
        // pin's own radius plays no part.
        count += d.x * d.x + d.y * d.y <= radius * radius;
    }
    return count;
}

void CUserPinList::DestroyPinJoints(CUserPin* pin)
{
    if (pin)
        pin->DestroyJoints();
}

void CUserPinList::UpdatePinPositions()
{
    // For a pin without a first body this gives back its stored position, so just the picture's
    // pixel is worked out again.
    for (CUserPin* pin : pins)
        pin->SetPosition(pin->GetWorldPosition());
}

CUserPin* CUserPinList::AddAttachedPin(const Vec2f& position, b2Body* body, const SpriteHandle& picture)
{
    auto* pin = new CUserPin(world);
    pin->AttachTo(body, position, picture);
    pins.push_back(pin);
    return pin;
}

// The list deletes the pin from now on, so it must not be in a list already. Its joints would be
// destroyed through the new world, so it should not bring any from another one.
void CUserPinList::AdoptPin(CUserPin* pin)
{
    if (!pin)
        return;
    pin->world = world;
    pins.push_back(pin);
}

CUserPin* CUserPinList::AddPlacedPin(const Vec2f& position, const SpriteHandle& picture)
{
    auto* pin = new CUserPin(world);
    pin->Place(position, picture);
    pins.push_back(pin);
    return pin;
}

void CUserPinList::AttachLoosePins()
{
    if (!world)
        return;
    const float buffer = CurrentGameplayOptions().normalPinBuffer;
    for (CUserPin* pin : pins) {
        if (pin->attached)
            continue;
        const std::vector<b2Body*> found = GetBodiesAtPointOrNearest(ToB2(pin->position), world, true, buffer);
        // A pin whose picture did not load gets the default one here, since AttachTo replaces a
        // null handle.
        pin->AttachTo(found.empty() ? world->GetGroundBody() : found.front(), pin->position, pin->sprite);
        pin->attached = true;
    }
}

void CUserPinList::Clear()
{
    std::vector<CUserPin*> old;
    // The list is already empty while its pins are being deleted.
    old.swap(pins);
    for (CUserPin* pin : old)
        delete pin;
}

bool CUserPinList::RemovePinAt(const Vec2f& point, bool force)
{
    for (size_t i = 0; i < pins.size(); ++i) {
        CUserPin* pin = pins[i];
        // A hit pin that may not be removed does not end the search; a removable one further along
        // the list that covers the same point still goes.
        if (!pin->IsHit(point, 0.0f) || !(pin->removeable || force))
            continue;
        pins[i] = pins.back();
        pins.pop_back();
        delete pin;  // destroys its joints
        return true;
    }
    return false;
}

void CUserPinList::ReleaseBody(b2Body* body)
{
    if (!body)
        return;
    // These pins are not deleted yet: their joints are the record of which bodies have to be hung
    // up again. Taking them out of the list also keeps the DetachBody loop below from destroying
    // those joints.
    std::vector<CUserPin*> aside;
    SwapRemoveIf(pins, [body](CUserPin* pin) { return pin->firstBody == body; },
                 [&aside](CUserPin* pin) { aside.push_back(pin); });
    for (CUserPin* pin : pins)
        pin->DetachBody(body);

    for (CUserPin* old : aside) {
        b2Body* heir = nullptr;
        // The pin's joints run from its first body to a held one, so the heir is normally the
        // second body of the oldest joint. A pin with no joints has no heir and is simply dropped.
        for (b2Joint* joint : old->joints) {
            if (joint->GetBody1() != body) {
                heir = joint->GetBody1();
                break;
            }
            if (joint->GetBody2() != body) {
                heir = joint->GetBody2();
                break;
            }
        }
        if (!heir)
            continue;
        CUserPin* pin = AddAttachedPin(old->position, heir, old->sprite);
        pin->removeable = old->removeable;
        // If the pin sat on F and held A, B and C, then A is the heir, and the new pin gets the
        // joints A-B and A-C and the pair C-B.
        for (b2Joint* joint : old->joints)
            for (b2Body* held : {joint->GetBody1(), joint->GetBody2()})
                if (held != body && held != heir)
                    pin->AttachBody(held);
    }
    // Deleted only after the new pins have made their pairs, so a pair needed by both goes from 1
    // to 2 and back to 1 and never allows collision in between.
    for (CUserPin* old : aside)
        delete old;
}

void CUserPinList::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        for (CUserPin* pin : pins) {
            fs.BeginNode("UserPin");
            pin->Serialize(fs);
            fs.EndNode("UserPin");
        }
        return;
    }
    // Children with other names are skipped, and pins already in the list stay, since reading only
    // appends.
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "UserPin")
            continue;
        auto* pin = new CUserPin(world);
        // Each pin reads through its own reader set on its element, so its attributes are looked
        // up there and not on the parent.
        vosk::CXmlFileSys pinFs(child, vosk::CXmlFileSys::MODE_READ);
        pin->Serialize(pinFs);
        pins.push_back(pin);
    }
}

}  // namespace pindle
