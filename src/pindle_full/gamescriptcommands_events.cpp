// The event, particle and debug commands of the game's scripts.
#include <cmath>
#include <cstdint>

#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/gamescriptcommands.h"
#include "pindle_full/particleeffects.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

using namespace scriptargs;

const char* const kNoBody = "Error - Couldn't find body with id: ";

// Milliseconds from a number: the fraction dropped, within 0 .. 2^32 - 1.
std::uint32_t Milliseconds(float value)
{
    // 1500.9 gives 1500.
    const float whole = std::trunc(value);
    // Written as a negation so that a nan, for which every comparison is false, also ends as 0
    // along with negative values.
    if (!(whole > 0.0f))
        return 0;
    // As a float this literal is 2^32. Whatever passes below it is at most 4294967040 and fits the
    // cast, which would be undefined for larger values.
    if (whole >= 4294967295.0f)
        return 4294967295u;
    return static_cast<std::uint32_t>(whole);
}

class CClearEventCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // Bad parameters go to the overload without parameters, so both ways of calling give the
        // same usage text. The other commands here do likewise.
        if (Count(params) < 1 || !IsString(params, 0))
            return Execute();
        if (CScriptedEvents* events = Events())
            events->ClearEvent(params->GetString(0));
        return "";
    }
    std::string Execute() override { return "Error: ClearEvent( script, time ) requires at least one parameter."; }
};

class CPlayParticleEffectCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 3 || !IsNumber(params, 0) || !IsNumber(params, 1) || !IsString(params, 2))
            return Execute();
        // The position is handed on as given, so scripts state it in pixels, the unit to which
        // PlayParticleEffectOnElement converts its body's centre.
        if (CScriptedEvents* events = Events())
            PlayEffect(events->GetParticleSystem(),
                       vosk::math::CVector2<float>(NumberOr0(params, 0), NumberOr0(params, 1)), params->GetString(2));
        return "";
    }
    std::string Execute() override
    {
        return "Error - PlayParticleEffect( position.x, position.y, effect_name ) requires at least couple of "
               "parameters.";
    }
};

class CPlayParticleEffectOnElementCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 2 || !IsString(params, 0) || !IsString(params, 1))
            return Execute();
        const std::string id = params->GetString(0);
        // Looked up before the events are asked for, so an unknown id is reported even when there
        // are no events. Without a physics task no body is found, and the answer is the same
        // error.
        b2Body* body = FindBody(Physics(), id);
        if (!body)
            return kNoBody + id;
        // PlayEffect receives only a position, the body's centre at the moment of the call
        // converted from physics units to pixels, and not the body itself.
        if (CScriptedEvents* events = Events())
            PlayEffect(events->GetParticleSystem(), CCamera::GetSingleton()->PhysicsToPixels(body->GetCenterPosition()),
                       params->GetString(1));
        return "";
    }
    std::string Execute() override
    {
        return "Error - PlayParticleEffectOnElement( element_id, effect_name ) requires at least couple of parameters.";
    }
};

class CAddParticlesToBodyCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // Parameters 3 and 4 are optional: when missing or not numbers they read as 0, so a call
        // with three parameters passes the vector (0, 0). A number there that is not finite as a
        // float refuses the whole call instead.
        if (Count(params) < 3 || !IsString(params, 0) || !IsString(params, 1) || !IsNumber(params, 2) ||
            IsBadNumber(params, 3) || IsBadNumber(params, 4))
            return Execute();
        const std::string id = params->GetString(0);
        b2Body* body = FindBody(Physics(), id);
        if (!body)
            return kNoBody + id;
        // The time passes through a 32-bit float on its way to whole milliseconds, so values above
        // 2^24 may be rounded: 16777217 arrives as 16777216.
        if (CScriptedEvents* events = Events())
            events->AddParticleEmitter(body, params->GetString(1), Milliseconds(NumberOr0(params, 2)),
                                       vosk::math::CVector2<float>(NumberOr0(params, 3), NumberOr0(params, 4)));
        return "";
    }
    std::string Execute() override
    {
        return "Error - AddParticlesToBody( body_id, effect_name, time_out ) requires at least couple of parameters.";
    }
};

class CDebugLoadShapeCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 1)
            return Execute();
        const std::string file = Text(params, 0);
        // Tested before the file is touched, so without a controller nothing is loaded and no
        // warning is logged.
        CMouseController* controller = Controller();
        if (!controller)
            return "";
        CMousePath path;
        // A file that fails to load and one that yields an empty path are treated alike: the log
        // gets a warning, while the script receives the same empty answer as after a replay. The
        // path is replayed only when it has content.
        if (!vosk::LoadXmlFile(path, file, "MousePath") || path.IsEmpty()) {
            vosk::CLog::GetSingleton()->Warning() << "DebugLoadShape - no mouse path in the file " << file << std::endl;
            return "";
        }
        controller->ReplayMousePath(path, CSpriteHandle());
        return "";
    }
    std::string Execute() override { return "Error - DebugLoadShape( filename ) requires at least one parameter."; }
};

}  // namespace

void AddEventScriptCommands(IPindleGameplayInterface* bound, CScriptCommandList& list)
{
    // Takes ownership of the new command: the pointer is wrapped before the list grows, so it is
    // released even if that growth throws. Entries keep the order of the calls below, and a name
    // already in the list is not detected. The commands store bound without owning it, so the
    // interface must outlive their use.
    auto add = [&list](const char* name, vosk::CConsoleCommand* command) {
        list.emplace_back(name, std::unique_ptr<vosk::CConsoleCommand>(command));
    };
    add("ClearEvent", new CClearEventCommand(bound));
    add("PlayParticleEffect", new CPlayParticleEffectCommand(bound));
    add("PlayParticleEffectOnElement", new CPlayParticleEffectOnElementCommand(bound));
    add("AddParticlesToBody", new CAddParticlesToBodyCommand(bound));
    add("DebugLoadShape", new CDebugLoadShapeCommand(bound));
}

}  // namespace pindle
