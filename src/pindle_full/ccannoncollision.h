#pragma once
// pindle::CCannonCollision: the collision listener of type "cannon". Each hit on its body
// schedules one explosion (the game command "PhysicsAddExplosion" with the radius and force)
// at a point fixed to the body, explosionTime ms after the hit, at most once in every
// explosionTime + 1000 ms of level time (the level's step clock the contact pass hands over,
// not application time, so that a replay explodes on the same steps as play); the first hit
// after reading always schedules one. The line goes through the level-script runner as
// "SetTimeOut( \"Game::PhysicsAddExplosion(x, y, radius, force)\", ms);", its numbers written
// so that the console reads back exactly the same floats (no exponents, enough digits); a
// point or value that is not finite schedules nothing.
// XML (the "CollisionListener" element): attribute "type" = "cannon" when written; children
// "RelativePosition" (x, y), "ExplosionRadius", "ExplosionForce", "ExplosionTime" (ms), each
// read only when present; reading forgets the last explosion. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "pindle_full/icollisionlistener.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CCannonCollision : public ICollisionListener
{
public:
    std::string GetType() const override { return "cannon"; }
    void OnBodyRemoved() override {}
    void OnCollision(b2Body* other, float speed, const b2Vec2& point, std::uint32_t levelTime) override;
    void Serialize(vosk::CXmlFileSys& fs) override;

    // The console line of an explosion at the point (exposed for the number format).
    std::string MakeLine(const b2Vec2& point) const;

    std::optional<std::uint32_t> lastFire;               // level ms of the last one; none yet
    vosk::math::CVector2<float> relativePosition{0, 0};  // in the body's frame, physics units
    float explosionRadius = 0.0f;
    float explosionForce = 0.0f;
    std::uint32_t explosionTime = 0;  // ms between the hit and the explosion
};

// The shortest fixed-point text (no exponent) that a console reads back as the same float;
// "" for a value that is not finite.
std::string FormatConsoleFloat(float value);

}  // namespace pindle
