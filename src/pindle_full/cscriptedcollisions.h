#pragma once
// pindle::CScriptedCollisions: the collision listener of type "scripted". Its rules, in
// document order, each hold an impact window and a script; on a hit the first rule that
// accepts it runs its script as a level script (levelscript.h), with the listener's body as
// the current collision body (lines the script queues belong to that body).
//
// Every time here is level time, the ms of the level's step clock that the contact pass
// hands over, not application time: a rule's script changes the world (filters bodies, drops
// joints and contacts), so the step on which a rule runs again must not depend on the frame
// rate, or a recorded solution would not replay as it was played.
//
// A rule tests its own copy of the speed: it does not match within its time-out of its last
// run (a rule that never ran, or whose body left the world, has no last run), nor when the
// other body is not removeable; the speed is doubled for the first test within 3 s of the
// other body's level creation time (which is then cleared) and halved for every other one
// (a body without a level creation time counts as old); then limit_type 0 takes any speed,
// 1 [min, max] (both ends included), 2 below min, 3 above max, any other value nothing. The
// limits are texts: a number, or a name looked up once when read ("rocketImpactThreshold";
// other names 0).
// The matching rule's last run is set before its script runs; the script may remove bodies
// (this listener's own included) and nothing of the listener is touched afterwards.
// SetUid puts the number between every "[UID]" and "[/UID]" of the scripts.
// XML (the "CollisionListener" element): attribute "type" = "scripted" when written; one
// "OnCollision" per rule with attributes "limit_type", "min_impact", "max_impact" (texts as
// read), "time_out" (ms) and a child "ExecuteScript". Reading replaces every rule.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pindle_full/icollisionlistener.h"

namespace pindle {

class CScriptedCollisions : public ICollisionListener
{
public:
    struct CRule
    {
        std::int32_t limitType = 0;
        float minImpact = 0.0f;
        float maxImpact = 0.0f;
        std::string minImpactText = "0";
        std::string maxImpactText = "0";
        std::uint32_t timeOut = 0;             // level ms between two runs; 0 no limit
        std::optional<std::uint32_t> lastRun;  // level ms of the last run; none: never ran
        std::string script;

        void Serialize(vosk::CXmlFileSys& fs);
        // The limits from their texts.
        void ResolveLimits();
    };

    std::string GetType() const override { return "scripted"; }
    void OnBodyRemoved() override;
    void OnCollision(b2Body* other, float speed, const b2Vec2& point, std::uint32_t levelTime) override;
    void SetUid(int uid) override;
    void Serialize(vosk::CXmlFileSys& fs) override;

    std::vector<std::unique_ptr<CRule>>& GetRules() { return rules; }

    // A limit text's value: a number text parsed, else the named game value.
    static float ResolveLimit(const std::string& text);

private:
    std::vector<std::unique_ptr<CRule>> rules;
};

}  // namespace pindle
