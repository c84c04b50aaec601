#pragma once
// The game script commands of pindle::CGameplayCommands, in three groups, each appended to
// the block's list in its order and bound to one pindle::IPindleGameplayInterface:
//   scene    "TutorialStart", "CameraLoadAnimation", "MenuOpen", "OptionsReload",
//            "BackgroundAddElement", "BackgroundHideElement", "BackgroundShowElement",
//            "MousePushCursor", "MousePopCursor", "GameSetLevelEnd", "MovieBarsOpen",
//            "MovieBarsClose" (gamescriptcommands_scene.cpp);
//   physics  "PhysicsSetProperty", "PhysicsSetCollisionBetween", "PhysicsRemoveAllJoints",
//            "PhysicsRemoveAJoint", "PhysicsRenameObject", "PhysicsAddExplosion",
//            "PhysicsExplodeObject", "PhysicsRemoveAllBodies", "PhysicsAddConstantForce",
//            "PhysicsSetUseConstantForces", "PhysicsGfxPlayAnimation"
//            (gamescriptcommands_physics.cpp);
//   events   "ClearEvent", "PlayParticleEffect", "PlayParticleEffectOnElement",
//            "AddParticlesToBody", "DebugLoadShape" (gamescriptcommands_events.cpp).
//
// Every command answers "" when it did its work, and otherwise one error text (its usage
// text for missing or ill-typed parameters, or the id it could not find) with nothing
// changed. A command that needs parameters answers its usage text when called without
// parentheses. Parameters: "string" ones must be texts, "number" ones numbers that are finite
// as 32-bit floats (1e39 or a nan counts as not a number), "text" ones are read as text
// whatever their type; the values reach the physics and particle code as 32-bit floats.
// Bodies are found by their graphics bridge's id. A bound interface without the part a
// command needs (no physics task, no events, no controller) makes the command do nothing.
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vosk/tasks/consolecommand.h"

namespace vosk {
class CConsoleParams;
}

class b2Body;

namespace pindle {

class CBackgroundHandler;
class CMouseController;
class CPhysicsTask;
class CScriptedEvents;
class IPindleGameplayInterface;

typedef std::vector<std::pair<std::string, std::unique_ptr<vosk::CConsoleCommand>>> CScriptCommandList;

void AddSceneScriptCommands(IPindleGameplayInterface* bound, CScriptCommandList& list);
void AddPhysicsScriptCommands(IPindleGameplayInterface* bound, CScriptCommandList& list);
void AddEventScriptCommands(IPindleGameplayInterface* bound, CScriptCommandList& list);

namespace scriptargs {

// True when the value is finite as a 32-bit float.
bool IsFiniteFloat(double value);
// A number parameter that is finite as a 32-bit float.
bool IsNumber(const vosk::CConsoleParams* params, std::size_t i);
// A number parameter that is not finite as a 32-bit float (such a call is refused).
bool IsBadNumber(const vosk::CConsoleParams* params, std::size_t i);
bool IsString(const vosk::CConsoleParams* params, std::size_t i);
std::size_t Count(const vosk::CConsoleParams* params);
// The parameter as a float when it is a number, else 0.
float NumberOr0(const vosk::CConsoleParams* params, std::size_t i);
// The parameter as a text when it is a string, else "".
std::string StringOrEmpty(const vosk::CConsoleParams* params, std::size_t i);
// The parameter as text, whatever its type.
std::string Text(const vosk::CConsoleParams* params, std::size_t i);

// The parameter read as a number (a text is parsed), truncated toward zero and compared
// with 0; false, the flag untouched, when the value is not finite as a float.
bool TruncatedFlag(const vosk::CConsoleParams* params, std::size_t i, bool& flag);

// The body whose bridge carries the id, or none (also without a task).
b2Body* FindBody(CPhysicsTask* task, const std::string& id);

}  // namespace scriptargs

// The base of the commands: the bound interface and its parts (null when it has none).
class CBoundScriptCommand : public vosk::CConsoleCommand
{
public:
    explicit CBoundScriptCommand(IPindleGameplayInterface* bound) : bound(bound) {}

protected:
    CBackgroundHandler* Background() const;
    CMouseController* Controller() const;
    CPhysicsTask* Physics() const;
    CScriptedEvents* Events() const;

    IPindleGameplayInterface* bound;  // not owned
};

}  // namespace pindle
