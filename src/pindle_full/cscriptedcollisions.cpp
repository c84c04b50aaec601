/*
 * Picks and runs the script that answers a hit on the listener's body. OnCollision offers the hit
 * to the rules in order through Matches; the first that accepts is stamped with the time, the body
 * is published as the current collision body, and the script runs. Reading a rule also turns its
 * limit texts into the numbers Matches compares with.
 */
#include "pindle_full/cscriptedcollisions.h"

#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

bool IsNumberText(const std::string& text)
{
    // Looks at the characters only: "-2.5" passes, while an empty text or "1e3" does not and is
    // looked up as a named game value.
    return !text.empty() && text.find_first_not_of("0123456789.+-") == std::string::npos;
}

// Whether the rule accepts the hit at the level time; the speed is its own copy.
bool Matches(const CScriptedCollisions::CRule& rule, b2Body* other, float speed, std::uint32_t now)
{
    if (CurrentDebugOptions().physicsPrintOutImpactInfo)
        *vosk::CLog::GetSingleton() << "collision-info: " << speed << std::endl;
    // With a time-out of 500 and a last run at 1000, a hit at 1499 is refused and one at 1500 goes
    // on. Refusing before the weighting leaves the other body's creation time untouched.
    if (rule.timeOut != 0 && rule.lastRun && now - *rule.lastRun < rule.timeOut)
        return false;
    if (!IsRemoveableBody(other))
        return false;

    // Weighted by the other body's age: doubled once, soon after it was made.
    CPindleGraphicsBridge* bridge = GetPindleBridge(other);
    const std::optional<std::uint32_t> made = bridge->GetLevelCreationTime();
    if (!made || now - *made > 2999u) {
        speed *= 0.5f;
    } else {
        // The doubling is used up even when the limits below refuse: a hit of 4 on a new body
        // counts as 8 for this rule and as 2 for the next rule that gets this far.
        bridge->SetLevelCreationTime(std::nullopt);
        speed *= 2.0f;
    }

    switch (rule.limitType) {
    case 0:
        return true;
    case 1:
        return rule.minImpact <= speed && speed <= rule.maxImpact;
    case 2:
        return speed < rule.minImpact;
    case 3:
        return speed > rule.maxImpact;
    default:
        return false;
    }
}

}  // namespace

float CScriptedCollisions::ResolveLimit(const std::string& text)
{
    if (IsNumberText(text))
        return vosk::CastFromString<float>(text);
    return vosk::CAnyContainerCast<float>(GetNamedGameValue(text));
}

void CScriptedCollisions::CRule::ResolveLimits()
{
    minImpact = ResolveLimit(minImpactText);
    maxImpact = ResolveLimit(maxImpactText);
}

void CScriptedCollisions::CRule::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "limit_type", limitType);
    // The texts are stored, not the resolved numbers, so a named limit is written back by its
    // name.
    VOSK_XML_ATTRIBUTE(fs, "min_impact", minImpactText);
    VOSK_XML_ATTRIBUTE(fs, "max_impact", maxImpactText);
    VOSK_XML_ATTRIBUTE(fs, "time_out", timeOut);
    VOSK_XML_ELEMENT(fs, "ExecuteScript", script);
    if (fs.IsReading())
        ResolveLimits();
}

void CScriptedCollisions::OnBodyRemoved()
{
    for (auto& rule : rules)
        rule->lastRun.reset();
}

void CScriptedCollisions::OnCollision(b2Body* other, float speed, const b2Vec2&, std::uint32_t now)
{
    for (auto& rule : rules) {
        if (!Matches(*rule, other, speed, now))
            continue;
        rule->lastRun = now;
        // The script may delete this listener: only copies are used from here on.
        const std::string script = rule->script;
        b2Body* const own = body;
        SetCurrentCollisionBody(own);
        ExecuteLevelScript(script);
        // Cleared so that lines queued later, outside a hit, are not tied to this body.
        SetCurrentCollisionBody(nullptr);
        // The walk must end here, since the script may have destroyed the rules it goes through.
        return;
    }
}

void CScriptedCollisions::SetUid(int uid)
{
    const std::string value = std::to_string(uid);
    for (auto& rule : rules)
        rule->script = ReplaceUidTags(rule->script, value);
}

void CScriptedCollisions::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        std::string type = GetType();
        VOSK_XML_ATTRIBUTE(fs, "type", type);
        for (auto& rule : rules)
            fs.WriteValue(*rule, "OnCollision");
        return;
    }
    rules.clear();
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "OnCollision")
            continue;
        std::unique_ptr<CRule> rule(new CRule);
        vosk::XmlConvertTo(child, *rule);
        rules.push_back(std::move(rule));
    }
}

}  // namespace pindle
