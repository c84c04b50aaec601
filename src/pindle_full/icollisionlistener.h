#pragma once
// pindle::ICollisionListener: a body's collision listener, owned by the body's graphics
// bridge and deleted with it. The bridge hands it its body; the physics task's contact pass
// tells it of every impact (the other body, the impact speed in physics units per second and
// the contact point in world coordinates); the scripted events tell it when its body leaves
// the world. Listener kinds are made by their type name ("scripted", "cannon") and read and
// write their own XML element. Main thread only.

#include <string>

#include "vosk/physics/common/b2math.h"

class b2Body;

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class ICollisionListener
{
public:
    virtual ~ICollisionListener() = default;

    // "scripted" a CScriptedCollisions, "cannon" a CCannonCollision (exact names); any other
    // name logs one error line and gives none. The caller owns the listener.
    static ICollisionListener* CreateNew(const std::string& type);

    virtual std::string GetType() const = 0;
    // The body is leaving the world.
    virtual void OnBodyRemoved() = 0;
    virtual void SetBody(b2Body* listened) { body = listened; }
    virtual void OnCollision(b2Body* other, float speed, const b2Vec2& point) = 0;
    // A process-wide unique number given after loading; nothing by default.
    virtual void SetUid(int) {}
    // Reads or writes the listener's element, its "type" attribute included.
    virtual void Serialize(vosk::CXmlFileSys& fs) = 0;

    b2Body* GetBody() const { return body; }

protected:
    b2Body* body = nullptr;
};

}  // namespace pindle
