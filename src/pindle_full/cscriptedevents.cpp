/*
 * Runs a level's scripted life: a saturating millisecond clock, scripts queued against it,
 * particle emitters, event scripts and the statistics of play. Update advances the clock, then
 * runs due scripts, then emitters and particles. Game code reports draws, clicks and erasures
 * through the On... methods, which inform the tutorial and count. Scripts may change or delete
 * this object while it is calling them, so callers work on copies and check the shared alive flag
 * before touching members again. Timed scripts live in a queue sorted by due time and in an index
 * of iterators into it, and the two must change together.
 */
#include "pindle_full/cscriptedevents.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <limits>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/levelscript.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/particleeffects.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

// The position in the array is the event id, so kEventCount must equal its length. Entry 0 is no
// event, and GetEventId starts at 1 so that an empty name never matches it.
const char* const kEventNames[] = {"", "event_startup", "event_levelend", "event_drawanobject"};
const int kEventCount = 4;

// One body for the whole process, shared by the collision listeners that set it and
// AddTimedScript, which reads it.
b2Body*& CurrentCollisionBody()
{
    static b2Body* body = nullptr;
    return body;
}

std::uint32_t SaturatedSum(std::uint32_t a, std::uint32_t b)
{
    // Compares against the room left, because the sum itself would wrap: 4294967290 and 10 leave
    // room for 4294967285 only, so the result is 4294967295.
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

}  // namespace

b2Body* GetCurrentCollisionBody() { return CurrentCollisionBody(); }
void SetCurrentCollisionBody(b2Body* body) { CurrentCollisionBody() = body; }

int CScriptedEvents::GetEventId(const std::string& name)
{
    for (int id = 1; id < kEventCount; ++id)
        if (name == kEventNames[id])
            return id;
    return kEventNone;
}

std::string CScriptedEvents::GetEventName(int id)
{
    return id > 0 && id < kEventCount ? kEventNames[id] : "";
}

// Level life ------------------------------------------------------------------------------------

CScriptedEvents::CScriptedEvents() : clock(0), alive(new bool(true)) {}

CScriptedEvents::~CScriptedEvents()
{
    *alive = false;
    // The flag is lowered before this, so an Update or event call still on the stack, which holds
    // its own reference to the flag, sees the deletion when its script returns.
    Clear();
    tutorial.Release();
}

void CScriptedEvents::Clear()
{
    eventRules.clear();
    clock = 0;
    // Queue and index go together, as the index would otherwise keep iterators to entries that are
    // gone.
    timedQueue.clear();
    timedIndex.clear();
    ResetStats();
    particles.Clear();
    emitters.clear();
    ForgetLevelScriptRefusals();
}

void CScriptedEvents::Update(std::uint32_t elapsedMs)
{
    const std::shared_ptr<bool> living = alive;  // a script may delete this object

    // The clock.
    clock = SaturatedSum(clock, elapsedMs);

    // Timed scripts that are due, each out of the queue before it runs.
    while (!timedQueue.empty() && timedQueue.front().due <= clock) {
        // A copy, because the entry is destroyed before its script runs. The script may then queue
        // or clear lines freely; a line it queues with delay 0 is due at the current clock and
        // still runs in this loop.
        const CTimedEntry entry = timedQueue.front();
        timedIndex.erase(timedIndex.begin());  // the front: the earliest of the smallest time
        timedQueue.pop_front();
        RunScriptLine(entry.script, entry.fromLevel);
        if (!*living)
            return;
    }

    // Emitters.
    for (size_t i = 0; i < emitters.size(); ++i) {
        CParticleEmitter& emitter = *emitters[i];
        // Strictly more than the interval must pass: at 100 ms an emitter that fired at 1000 fires
        // again from 1101 on. A long step gives one effect, not several, since the last time
        // becomes the clock.
        if (clock - emitter.last <= emitter.interval)
            continue;
        emitter.last = clock;
        if (!emitter.body)
            continue;
        // The offset is given in the body's own frame; a copy is turned so that the stored one
        // does not accumulate rotation.
        vosk::math::CVector2<float> offset = emitter.offset;
        offset.Rotate(emitter.body->GetRotation());
        const b2Vec2 point = emitter.body->GetCenterPosition() + b2Vec2(offset.x, offset.y);
        PlayEffect(emitter.system, CCamera::GetSingleton()->PhysicsToPixels(point), emitter.effect);
    }

    // Particles and the game's play time.
    particles.Update(elapsedMs);
    if (CLevelStats* run = GetGlobalLevelStats())
        run->time += elapsedMs;
}

// Forgets a body that leaves the world: its queued lines, its emitters, its role as current
// collision body and its listener's last run times.
void CScriptedEvents::RemoveBodyReferences(b2Body* body)
{
    if (!body)
        return;
    bool dropped = false;
    for (auto it = timedQueue.begin(); it != timedQueue.end();) {
        if (it->body == body) {
            it = timedQueue.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (dropped) {
        // The index still holds iterators to the erased entries, so it is built anew. The queue is
        // already sorted, and adding at the end keeps equal times in queue order.
        timedIndex.clear();
        for (auto it = timedQueue.begin(); it != timedQueue.end(); ++it)
            timedIndex.emplace_hint(timedIndex.end(), it->due, it);
    }
    for (size_t i = 0; i < emitters.size();) {
        if (emitters[i]->body == body) {
            // The last emitter fills the gap, and the index stays where it is so that the moved
            // one is tested too. The emitters' order is not kept.
            emitters[i] = std::move(emitters.back());
            emitters.pop_back();
        } else {
            ++i;
        }
    }
    if (GetCurrentCollisionBody() == body)
        SetCurrentCollisionBody(nullptr);  // its rule's later lines belong to no body
    if (const CPindleGraphicsBridge* bridge = GetPindleBridge(body))
        if (ICollisionListener* listener = bridge->GetCollisionListener())
            listener->OnBodyRemoved();
}

// Game events -------------------------------------------------------------------------------------

void CScriptedEvents::RaiseEvent(int id)
{
    std::map<int, std::string>::const_iterator rule = eventRules.find(id);
    if (rule == eventRules.end())
        return;
    const std::string script = rule->second;  // the script may change the rules
    ExecuteLevelScript(script);
}

void CScriptedEvents::OnLevelStart()
{
    const std::shared_ptr<bool> living = alive;
    RaiseEvent(kEventStartup);
    if (!*living)
        return;
    if (CurrentDebugOptions().runAutomatedTests)
        QueueAutomatedTestRun();
    // Reset after the startup script, so nothing it caused counts as the player's doing.
    ResetStats();
}

// Fills the queue with a random session: a recording, some shapes, and level changes or resets.
void CScriptedEvents::QueueAutomatedTestRun()
{
    // Products of draws, each draw made in the order written.
    auto product = [](std::initializer_list<std::pair<int, int>> ranges) {
        int value = 1;
        for (const auto& range : ranges)
            value *= vosk::Random(range.first, range.second);
        return static_cast<std::uint32_t>(value);
    };
    AddTimedScript("Game::RecordingStart(debug)", 0);
    const std::uint32_t shapes = product({{1, 10}, {1, 10}});
    for (std::uint32_t i = 0; i < shapes; ++i) {
        const std::string line =
            "Game::DebugLoadShape(temp/debug/mouse_path_" + vosk::CastToString(vosk::Random(1, 350)) + ".xml)";
        // The product is at most 200 * 30 * 20 = 120000, so shapes fall within the first two
        // minutes, crowded towards the start because products of draws tend to be small.
        AddTimedScriptAt(line, product({{1, 200}, {1, 30}, {1, 20}}));
    }
    // Draws of 1 to 20 give 16000 to 35000 ms of level time.
    AddTimedScriptAt("Game::LoadNextLevel()", product({{1, 20}}) * 1000 + 15000);
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    if (vosk::Random(1, 100) > 49) {
        log << "Game::Reset()" << std::endl;
        AddTimedScriptAt("Game::Reset()", product({{1, 20}}) * 1000);
        AddTimedScriptAt("Game::Reset()", product({{1, 20}}) * 1000 + 15000);
    } else {
        log << "Game::LoadNextLevel()" << std::endl;
        AddTimedScriptAt("Game::LoadNextLevel()", product({{1, 20}}) * 1000 + 15000);
    }
}

void CScriptedEvents::OnLevelEnd() { RaiseEvent(kEventLevelEnd); }

void CScriptedEvents::OnDrawObject(int kind)
{
    const std::shared_ptr<bool> living = alive;
    // The event's script runs before the tutorial and the count, both of which are skipped if it
    // deleted this object.
    RaiseEvent(kEventDrawAnObject);
    if (!*living)
        return;
    if (!tutorial.IsNull())
        tutorial->OnDrawObject(kind);
    ++stats.drawn_objects;
}

void CScriptedEvents::OnDrawRope()
{
    if (!tutorial.IsNull())
        tutorial->OnDrawRope();
    ++stats.drawn_ropes;
}

void CScriptedEvents::OnEraseObject()
{
    if (!tutorial.IsNull())
        tutorial->OnEraseObject();
    ++stats.erased_objects;
}

void CScriptedEvents::OnDrawPin()
{
    if (!tutorial.IsNull())
        tutorial->OnDrawPin();
    ++stats.drawn_pins;
}

void CScriptedEvents::OnBallClickLeft()
{
    if (!tutorial.IsNull())
        tutorial->OnBallClickLeft();
    ++stats.clicked_ball;
}

void CScriptedEvents::OnBallClickRight()
{
    if (!tutorial.IsNull())
        tutorial->OnBallClickRight();
    // Left and right clicks share one counter.
    ++stats.clicked_ball;
}

// Script commands -------------------------------------------------------------------------------

void CScriptedEvents::AddTimedScript(const std::string& line, std::uint32_t delayMs)
{
    const std::uint32_t due = SaturatedSum(clock, delayMs);
    // Before the first entry due later: equal due times keep the order they were queued in.
    const auto later = timedIndex.upper_bound(due);
    // With entries due at 100, 200, 200 and 300, a new one for 200 goes in front of the 300.
    const auto place = later == timedIndex.end() ? timedQueue.end() : later->second;
    // The entry remembers the current collision body, so that it can be dropped with that body,
    // and whether a level script queued it, which RunScriptLine is told when it runs.
    const auto entry =
        timedQueue.insert(place, CTimedEntry{due, line, GetCurrentCollisionBody(), IsRunningLevelScript()});
    // The same position as in the queue, also among equal times; Update relies on the index's
    // first element being the queue's front.
    timedIndex.emplace_hint(later, due, entry);
}

void CScriptedEvents::AddTimedScriptAt(const std::string& line, std::uint32_t timeMs)
{
    // A time already past is dropped, not run late: at clock 5000, time 3000 does nothing and 8000
    // becomes a delay of 3000.
    if (timeMs >= clock)
        AddTimedScript(line, timeMs - clock);
}

void CScriptedEvents::ClearTimedScripts()
{
    timedQueue.clear();
    timedIndex.clear();
}

void CScriptedEvents::ClearEvent(const std::string& eventName)
{
    const int id = GetEventId(eventName);
    // The rule stays in the map with an empty script instead of being erased.
    if (id != kEventNone)
        eventRules[id].clear();
}

void CScriptedEvents::AddParticleEmitter(b2Body* body, const std::string& effect, std::uint32_t intervalMs,
                                         const vosk::math::CVector2<float>& offset)
{
    // The last firing time starts at 0, not at the clock, so an emitter added later than its
    // interval into the level fires on the next Update.
    emitters.emplace_back(new CParticleEmitter{effect, body, 0, intervalMs, &particles, offset});
}

// Statistics ------------------------------------------------------------------------------------

CLevelStats* CScriptedEvents::GetLevelStats()
{
    // The time is filled in only on request; between calls the field is stale.
    stats.time = clock;
    return &stats;
}

void CScriptedEvents::ResetStats()
{
    stats.time = 0;
    stats.drawn_objects = 0;
    stats.drawn_ropes = 0;
    stats.clicked_ball = 0;
    stats.drawn_pins = 0;
    stats.drawing_under_the_ball = 0;
    stats.erased_objects = 0;
    stats.has_awesome_solution = false;
    stats.Version = "1.0.0";
    stats.PlaybackFile.clear();
    stats.with_files = false;
}

// Level document --------------------------------------------------------------------------------

void CScriptedEvents::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        for (const auto& rule : eventRules) {
            std::string name = GetEventName(rule.first);
            std::string script = rule.second;
            fs.BeginNode("OnEvent");
            VOSK_XML_ATTRIBUTE(fs, "event", name);
            VOSK_XML_ELEMENT(fs, "ExecuteScript", script);
            fs.EndNode("OnEvent");
        }
        return;
    }

    eventRules.clear();
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "OnEvent")
            continue;
        // The rule is read through its own reader on the child node, which reports into the same
        // warnings.
        vosk::CXmlFileSys rule(child, vosk::CXmlFileSys::MODE_READ, fs.warnings);
        std::string name;
        std::string script;
        VOSK_XML_ATTRIBUTE(rule, "event", name);
        VOSK_XML_ELEMENT(rule, "ExecuteScript", script);
        // Unknown event names all map to kEventNone and so share a single place.
        eventRules.insert(std::make_pair(GetEventId(name), script));  // the first rule of an id wins
    }
}

}  // namespace pindle
