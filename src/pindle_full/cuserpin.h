#pragma once
// User pins: pins the player (or the level) puts on bodies.
//
// pindle::CUserPin fixes bodies at a point. It sits on its first body (the local anchor keeps
// it at the same place on that body) and holds every body later drawn over it: each is joined
// to the first body by a revolute joint at the pin's point (no collision between the two), and
// a no-collision pair keeps it from colliding with the other bodies the pin holds, so several
// drawings hang on one pin like sheets on a nail. A body in a rope chain also stops colliding
// with the segments of that rope it touches at that moment. A pin without a first body holds
// nothing. Deleting a pin destroys its joints, gives back its pairs and drops its picture.
//
// pindle::CUserPinList (also named CUserPins) keeps the level's pins in insertion order with
// the world they work in. Distances from a pin to a body are the physics queries' (squared for
// polygons). Removal from the list moves the last pin into the freed place.
//
// XML: the list writes one "UserPin" element per pin and reads every "UserPin" child into a
// new, not yet attached pin (AttachLoosePins attaches it once the bodies exist). A pin has the
// attributes "gfx_file" (always written as "data/gfx/game_pin_01.xml") and "removeable", and
// the children "Position" and "Radius" (read and not kept: a pin's radius is the gameplay
// option userPinInGameRadius). Coordinates that are not finite keep the pin's; a picture name
// that is not a safe data path loads nothing (one log line).
//
// The body-pair records (pindle::CNoCollisionPair, the no-collision table's token) raise their
// pair's counter while they exist and refilter both bodies, so the change acts at once.
// Main thread only.

#include <string>
#include <vector>

#include "pindle_full/cnocollisiontable.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

class b2Body;
class b2Joint;
class b2World;

namespace vosk {
class CSprite;
class CXmlFileSys;
}  // namespace vosk

namespace pindle {

typedef CNoCollisionToken CNoCollisionPair;

// Raises the pair's counter, refilters both bodies, and returns the record (the caller owns it).
CNoCollisionPair* CreateNoCollisionPair(b2World* world, b2Body* a, b2Body* b);
// Lowers the pair's counter (not below 0) and frees the record; none does nothing.
void DestroyNoCollisionPair(CNoCollisionPair* pair);
// Every shape of the body asks the collision filter again; a null world or body does nothing.
void RefilterBody(b2World* world, b2Body* body);
// The pair's counter becomes 0; nothing is refiltered.
void EnableCollisionBetween(b2World* world, b2Body* a, b2Body* b);
// The pair's counter goes up by one; both bodies are refiltered.
void DisableCollisionBetween(b2World* world, b2Body* a, b2Body* b);

class CUserPin
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;

    // Unattached, removable, radius userPinInGameRadius, for joints in the world.
    explicit CUserPin(b2World* world);
    ~CUserPin();
    CUserPin(const CUserPin&) = delete;
    CUserPin& operator=(const CUserPin&) = delete;

    // Not attached and not removable, at the position, with the picture (or
    // "data/gfx/game_pin_01.xml" when none is given) centred on its pixel.
    void Place(const Vec2f& position, const SpriteHandle& picture);
    // Attached; on the body (when one is given) at the position; the picture as in Place.
    void AttachTo(b2Body* body, const Vec2f& position, const SpriteHandle& picture);
    void Serialize(vosk::CXmlFileSys& fs);

    // On the first body when there is one, else the stored position.
    Vec2f GetWorldPosition() const;
    // Stores the position and moves the picture to its pixel.
    void SetPosition(const Vec2f& position);
    // (radius + extra) squared above the squared distance.
    bool IsHit(const Vec2f& point, float extraRadius) const;

    // A revolute joint at the anchor, kept in the joint list; none without a world.
    b2Joint* CreateJoint(b2Body* body1, b2Body* body2, const Vec2f& anchor);
    // The body becomes a held body: pairs with the bodies already held, rope separation.
    void AddBody(b2Body* body);
    // A joint from the first body to the body at the pin, then AddBody.
    void AttachBody(b2Body* body);
    // The other body stops colliding with the segments of the chain body's rope it touches.
    void SeparateFromRopeChain(b2Body* chainBody, b2Body* other);
    // The body leaves: out of the held bodies, its joints destroyed, its pairs given back.
    void DetachBody(b2Body* body);

    b2Body* GetFirstBody() const { return firstBody; }
    const Vec2f& GetPosition() const { return position; }
    const Vec2f& GetLocalAnchor() const { return localAnchor; }
    float GetRadius() const { return radius; }
    const std::vector<b2Body*>& GetBodies() const { return bodies; }
    const std::vector<b2Joint*>& GetJoints() const { return joints; }
    const std::vector<CNoCollisionPair*>& GetNoCollisionPairs() const { return pairs; }
    const SpriteHandle& GetSprite() const { return sprite; }
    b2World* GetWorld() const { return world; }
    bool IsAttached() const { return attached; }
    bool IsRemoveable() const { return removeable; }
    void SetRemoveable(bool flag) { removeable = flag; }

private:
    friend class CUserPinList;

    void SetPicture(const SpriteHandle& picture);
    void DestroyJoints();

    Vec2f localAnchor;
    b2Body* firstBody;
    Vec2f position;
    float radius;
    std::vector<b2Body*> bodies;          // held bodies, in the order they came
    std::vector<b2Joint*> joints;         // joints this pin made
    std::vector<CNoCollisionPair*> pairs;  // owned
    SpriteHandle sprite;
    b2World* world;
    bool attached;
    bool removeable;
};

class CUserPinList
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef CUserPin::SpriteHandle SpriteHandle;

    explicit CUserPinList(b2World* world);
    ~CUserPinList();
    CUserPinList(const CUserPinList&) = delete;
    CUserPinList& operator=(const CUserPinList&) = delete;

    // A new body joins every pin lying on it (distance to the body below the pin's radius)
    // that has a first body other than it and does not hold it yet.
    void AttachBodyToPins(b2Body* body);
    // Some pin's world position lies inside the outline.
    bool IsAnyPinInsidePolygon(const std::vector<Vec2f>& polygon) const;
    bool IsPinAt(const Vec2f& point, float extraRadius) const;
    // The first pin in list order that the point hits, or none.
    CUserPin* GetPinAt(const Vec2f& point, float extraRadius) const;
    CUserPin* FindPinAt(const Vec2f& point, float extraRadius) const { return GetPinAt(point, extraRadius); }
    // Pins at most the radius from the point (the body is not used).
    int CountPinsNear(const Vec2f& point, b2Body* body, float radius) const;
    void DestroyPinJoints(CUserPin* pin);
    // Every pin to its body's place, with its picture.
    void UpdatePinPositions();

    CUserPin* AddAttachedPin(const Vec2f& position, b2Body* body, const SpriteHandle& picture);
    CUserPin* AddPlacedPin(const Vec2f& position, const SpriteHandle& picture);
    // Takes over a pin made elsewhere (read by the editor): it gets the list's world and is
    // appended. Null does nothing.
    void AdoptPin(CUserPin* pin);
    // Every unattached pin onto the first body at (or within normalPinBuffer of) its
    // position, or onto the ground body.
    void AttachLoosePins();

    void Clear();
    // The first pin the point hits that is removable (or any, when forced) goes.
    bool RemovePinAt(const Vec2f& point, bool force);
    // The body leaves every pin; a pin that sat on it passes to the first body it held, which
    // holds the pin's other bodies again.
    void ReleaseBody(b2Body* body);

    void Serialize(vosk::CXmlFileSys& fs);

    const std::vector<CUserPin*>& GetPins() const { return pins; }
    b2World* GetWorld() const { return world; }

private:
    b2World* world;
    std::vector<CUserPin*> pins;  // owned
};

typedef CUserPinList CUserPins;

}  // namespace pindle
