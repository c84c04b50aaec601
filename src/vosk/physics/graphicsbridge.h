#pragma once
// vosk::physics::IGraphicsBridge: what a physics body's user data is in the game world, the
// link from a body to its picture. Whoever steps the world hands each bridge the body's
// position and angle after every step; the bridge places its pictures to match.
// vosk::physics::IGraphicsBridgeFactory makes the bridge of a body that the engine's users
// create (loaded or drawn bodies). Neither knows anything about sprites: the game implements
// both. The engine itself never reads a body's user data.
//
// saved: the world's writer stores the body only while it is set (true when made).
// user value: a free number for the owner.

#include <cstdint>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/dynamics/b2body.h"

namespace vosk {

class CXmlFileSys;

namespace physics {

class IGraphicsBridge
{
public:
    virtual ~IGraphicsBridge() = default;

    // The body moved: its position (physics units), angle (radians) and an extra vector the
    // implementation may ignore.
    virtual void Update(const b2Vec2& position, float angle, const b2Vec2& extra) = 0;
    virtual bool IsValid() const { return true; }
    virtual void SetUserValue(int value) { userValue = value; }
    virtual int GetUserValue() const { return userValue; }
    virtual bool IsSaved() const { return saved; }
    virtual void SetSaved(bool flag) { saved = flag; }
    // What the body was drawn as (the implementation's own kinds).
    virtual void SetDrawingKind(int kind) = 0;
    // Reads or writes the bridge's own record (the content of a body's "Gfx" element).
    virtual void Serialize(CXmlFileSys& fs) = 0;

protected:
    bool saved = true;
    int userValue = 0;
};

class IGraphicsBridgeFactory
{
public:
    virtual ~IGraphicsBridgeFactory() = default;
    // A new bridge for the body (may be none); the caller owns it.
    virtual IGraphicsBridge* Create(b2Body* body) = 0;
};

// The bridge a body carries as its user data (the game stores every bridge as this type), or
// none.
inline IGraphicsBridge* GetGraphicsBridge(b2Body* body)
{
    return body ? static_cast<IGraphicsBridge*>(body->GetUserData()) : nullptr;
}

}  // namespace physics
}  // namespace vosk
