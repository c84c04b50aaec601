#pragma once
// pindle::ICollisionListener: a body's collision listener, owned by the body's graphics
// bridge and deleted with it. The bridge hands it its body; the physics task's contact pass
// tells it of every impact (the other body, the impact speed in physics units per second, the
// contact point in world coordinates and the level time); the scripted events tell it when
// its body leaves the world. A listener decides on the level time it is given (ms on the
// level's step clock, the scripted events' clock), never on the application clock: its lines
// change the world, and a replay must run them on the same step whatever the frame rate of
// play and of the replay. Listener kinds are made by their type name ("scripted", "cannon")
// and read and write their own XML element. Main thread only.

#include <cstdint>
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
    // levelTime: the level's step clock when the contact pass runs (CScriptedEvents::GetClock).
    virtual void OnCollision(b2Body* other, float speed, const b2Vec2& point, std::uint32_t levelTime) = 0;
    // A process-wide unique number given after loading; nothing by default.
    virtual void SetUid(int) {}
    // Reads or writes the listener's element, its "type" attribute included.
    virtual void Serialize(vosk::CXmlFileSys& fs) = 0;

    b2Body* GetBody() const { return body; }

protected:
    b2Body* body = nullptr;
};

}  // namespace pindle
