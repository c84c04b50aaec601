/*
 * Gives the script commands null-tolerant access to their parameters and to the parts of the bound
 * interface. Commands first test types with the predicates, then read values with the converters,
 * which fall back to 0 or an empty text instead of failing.
 */
#include "pindle_full/gamescriptcommands.h"

#include <cmath>

#include "pindle_full/cphysicstask.h"
#include "pindle_full/ipindlegameplayinterface.h"
#include "vosk/tasks/consoleparams.h"

namespace pindle {

namespace scriptargs {

bool IsFiniteFloat(double value) { return std::isfinite(static_cast<float>(value)); }

bool IsNumber(const vosk::CConsoleParams* params, std::size_t i)
{
    return params && params->IsType(i, vosk::CVariable::TYPE_NUMBER) && IsFiniteFloat(params->GetNumber(i));
}

// Not the opposite of IsNumber: a missing or text parameter is false in both. Commands use it to
// refuse a nan in an optional parameter while still accepting its absence.
bool IsBadNumber(const vosk::CConsoleParams* params, std::size_t i)
{
    return params && params->IsType(i, vosk::CVariable::TYPE_NUMBER) && !IsFiniteFloat(params->GetNumber(i));
}

bool IsString(const vosk::CConsoleParams* params, std::size_t i)
{
    return params && params->IsType(i, vosk::CVariable::TYPE_STRING);
}

std::size_t Count(const vosk::CConsoleParams* params) { return params ? params->GetCount() : 0; }

float NumberOr0(const vosk::CConsoleParams* params, std::size_t i)
{
    return IsNumber(params, i) ? static_cast<float>(params->GetNumber(i)) : 0.0f;
}

std::string StringOrEmpty(const vosk::CConsoleParams* params, std::size_t i)
{
    return IsString(params, i) ? params->GetString(i) : std::string();
}

std::string Text(const vosk::CConsoleParams* params, std::size_t i)
{
    return params ? params->GetString(i) : std::string();
}

bool TruncatedFlag(const vosk::CConsoleParams* params, std::size_t i, bool& flag)
{
    // Without parameters the value is 0, so the call succeeds and clears the flag. Otherwise 0.7
    // truncates to 0 and clears it, while -1.5 truncates to -1 and sets it.
    const double value = params ? params->GetNumber(i) : 0.0;
    if (!IsFiniteFloat(value))
        return false;
    flag = std::trunc(value) != 0.0;
    return true;
}

b2Body* FindBody(CPhysicsTask* task, const std::string& id) { return task ? task->FindBodyById(id) : nullptr; }

}  // namespace scriptargs

// The part is asked for anew at each call and not kept, so callers must test the result for null
// each time.
CBackgroundHandler* CBoundScriptCommand::Background() const { return bound ? bound->GetBackground() : nullptr; }
CMouseController* CBoundScriptCommand::Controller() const { return bound ? bound->GetMouseController() : nullptr; }
CPhysicsTask* CBoundScriptCommand::Physics() const { return bound ? bound->GetPhysicsTask() : nullptr; }
CScriptedEvents* CBoundScriptCommand::Events() const { return bound ? bound->GetScriptedEvents() : nullptr; }

}  // namespace pindle
