#pragma once
// pindle::CScriptedEvents: the scripting hub of one level, a member of the physics task.
// It holds:
//   - the level's event rules: one script for each of "event_startup" (1, raised by
//     OnLevelStart), "event_levelend" (2, OnLevelEnd) and "event_drawanobject" (3,
//     OnDrawObject); other names are id 0, which is never raised and is written back with
//     an empty name. XML: the "Events" element's children "OnEvent" (attribute "event",
//     child "ExecuteScript"), in ascending id; when reading, the first rule of an id wins;
//   - the timed scripts behind "SetTimeout", "SetTimeAt" and "ClearTimed", on a clock of
//     level time: entries run in due order, equal due times in the order queued, each
//     taken out of the queue before it runs; a line queued with delay 0 while the queue
//     runs still runs in the same pass. An entry queued while a collision rule's script
//     runs belongs to that rule's body and goes when the body leaves the world;
//   - particle emitters fixed to bodies (an effect every interval at an offset turned with
//     the body), and the level's particle system;
//   - the level statistics and the link to the running tutorial, which hears the player's
//     actions (each call made only while a tutorial is linked).
// Scripts from the level (rules, and timed lines queued by level scripts) run confined as
// level scripts (levelscript.h); lines the game queues itself run as the game's own.
// Every departure of a body (RemoveBodyReferences) drops its entries and emitters and tells
// its collision listener; a script may remove bodies, clear the level or delete this
// object while it runs, and Update stops touching anything then. Main thread only.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cparticlesystem.h"
#include "pindle_full/itutorialrunner.h"
#include "pindle_full/utils/clevelstats.h"
#include "vosk/utils/math/vector2.h"

class b2Body;

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CScriptedEvents
{
public:
    enum EEvent
    {
        kEventNone = 0,
        kEventStartup = 1,
        kEventLevelEnd = 2,
        kEventDrawAnObject = 3
    };

    struct CTimedEntry
    {
        std::uint32_t due;
        std::string script;
        b2Body* body;    // the body the entry belongs to, or none
        bool fromLevel;  // queued by a level's script: runs confined
    };

    struct CParticleEmitter
    {
        std::string effect;
        b2Body* body;
        std::uint32_t last;
        std::uint32_t interval;
        CParticleSystem* system;
        vosk::math::CVector2<float> offset;  // in the body's frame, physics units
    };

    CScriptedEvents();
    ~CScriptedEvents();
    CScriptedEvents(const CScriptedEvents&) = delete;
    CScriptedEvents& operator=(const CScriptedEvents&) = delete;

    // A new level: rules, clock, queue, statistics, particles and emitters all start again.
    void Clear();
    void Update(std::uint32_t elapsedMs);
    void RemoveBodyReferences(b2Body* body);

    // Game events.
    void OnLevelStart();
    void OnLevelEnd();
    void OnDrawObject(int kind);
    void OnDrawRope();
    void OnEraseObject();
    void OnDrawPin();
    void OnBallClickLeft();
    void OnBallClickRight();

    // Script commands.
    void AddTimedScript(const std::string& line, std::uint32_t delayMs);
    void AddTimedScriptAt(const std::string& line, std::uint32_t timeMs);
    void ClearTimedScripts();
    void ClearEvent(const std::string& eventName);
    void AddParticleEmitter(b2Body* body, const std::string& effect, std::uint32_t intervalMs,
                            const vosk::math::CVector2<float>& offset);

    // Copies the clock into the record's time.
    CLevelStats* GetLevelStats();

    void Serialize(vosk::CXmlFileSys& fs);

    void SetTutorial(const CTutorialRunnerPtr& runner) { tutorial = runner; }
    CTutorialRunnerPtr GetTutorial() const { return tutorial; }

    CParticleSystem* GetParticleSystem() { return &particles; }
    std::uint32_t GetClock() const { return clock; }
    const std::map<int, std::string>& GetEventRules() const { return eventRules; }
    const std::list<CTimedEntry>& GetTimedQueue() const { return timedQueue; }
    const std::vector<std::unique_ptr<CParticleEmitter>>& GetEmitters() const { return emitters; }

    static int GetEventId(const std::string& name);
    static std::string GetEventName(int id);

private:
    void RaiseEvent(int id);
    void ResetStats();
    void QueueAutomatedTestRun();

    std::map<int, std::string> eventRules;
    std::list<CTimedEntry> timedQueue;
    // The queue's entries by due time, equal times in the order queued: a new entry goes in
    // before the first later one without a walk through the queue.
    std::multimap<std::uint32_t, std::list<CTimedEntry>::iterator> timedIndex;
    std::uint32_t clock;
    CLevelStats stats;
    std::vector<std::unique_ptr<CParticleEmitter>> emitters;
    CParticleSystem particles;
    CTutorialRunnerPtr tutorial;
    std::shared_ptr<bool> alive;  // false once destroyed: a running Update stops
};

// The body whose collision rule is running its script (none otherwise); lines queued now
// belong to it. Process-wide.
b2Body* GetCurrentCollisionBody();
void SetCurrentCollisionBody(b2Body* body);

}  // namespace pindle
