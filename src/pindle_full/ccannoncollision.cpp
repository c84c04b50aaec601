#include "pindle_full/ccannoncollision.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pindle_full/levelscript.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

std::string FormatConsoleFloat(float value)
{
    if (!std::isfinite(value))
        return std::string();
    // The console reads a number text as a double and commands take it as a float: the
    // first number of decimals that survives that trip is enough (a float needs at most 60).
    char text[128];
    for (int decimals = 0; decimals <= 60; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (static_cast<float>(std::strtod(text, nullptr)) == value)
            break;
    }
    return text;
}

std::string CCannonCollision::MakeLine(const b2Vec2& point) const
{
    const std::string numbers[] = {FormatConsoleFloat(point.x), FormatConsoleFloat(point.y),
                                   FormatConsoleFloat(explosionRadius), FormatConsoleFloat(explosionForce)};
    for (const std::string& number : numbers)
        if (number.empty())
            return std::string();
    return "SetTimeOut( \"Game::PhysicsAddExplosion(" + numbers[0] + ", " + numbers[1] + ", " + numbers[2] + ", " +
           numbers[3] + ")\", " + std::to_string(explosionTime) + ");";
}

void CCannonCollision::OnCollision(b2Body*, float, const b2Vec2&, std::uint32_t now)
{
    if (!body)
        return;
    // Once in every explosionTime + 1000 ms (reckoned in 64 bits: a long time cannot wrap).
    if (lastFire && static_cast<std::uint64_t>(now - *lastFire) <= static_cast<std::uint64_t>(explosionTime) + 1000u)
        return;
    lastFire = now;

    // The point fixed to the body, turned with it.
    vosk::math::CVector2<float> offset = relativePosition;
    offset.Rotate(body->GetRotation());
    const b2Vec2 point = body->GetCenterPosition() + b2Vec2(offset.x, offset.y);

    const std::string line = MakeLine(point);
    if (!line.empty())
        ExecuteLevelScript(line);
}

void CCannonCollision::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        std::string type = GetType();
        VOSK_XML_ATTRIBUTE(fs, "type", type);
    }
    VOSK_XML_ELEMENT(fs, "RelativePosition", relativePosition);
    VOSK_XML_ELEMENT(fs, "ExplosionRadius", explosionRadius);
    VOSK_XML_ELEMENT(fs, "ExplosionForce", explosionForce);
    VOSK_XML_ELEMENT(fs, "ExplosionTime", explosionTime);
    if (fs.IsReading())
        lastFire.reset();
}

}  // namespace pindle
