/*
 * Runs console lines that come from a level behind a guard that passes only the commands of a
 * fixed table. RunScriptLine sends a level's line to ExecuteLevelScript, which puts the guard in
 * force and hands the line to the global console. For a command the guard asks
 * IsLevelScriptCommandAllowed, and on refusal it supplies the console's answer itself. One static
 * guard object carries the shared state: the nesting depth and the paths already logged.
 */
#include "pindle_full/levelscript.h"

#include <set>

#include "pindle_full/gameutils.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleguard.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

const int kNoFile = -1;

// What a level may run: namespace (exact; "" for the global console), command name (any
// case) and the index of the parameter that names a file, if any.
struct CAllowedCommand
{
    const char* space;
    const char* name;
    int fileParameter;
};

const CAllowedCommand kAllowedCommands[] = {
    // The gameplay commands, without "DebugLoadShape", "DebugOpenRecording", "RecordingStart",
    // "RecordingStop", "RecordingPlay" and "OptionsReload".
    {"Game", "TutorialStart", 0},
    {"Game", "CameraLoadAnimation", 0},
    {"Game", "MenuOpen", kNoFile},
    {"Game", "BackgroundAddElement", 0},
    {"Game", "BackgroundHideElement", kNoFile},
    {"Game", "BackgroundShowElement", kNoFile},
    {"Game", "MousePushCursor", kNoFile},
    {"Game", "MousePopCursor", kNoFile},
    {"Game", "GameSetLevelEnd", kNoFile},
    {"Game", "MovieBarsOpen", kNoFile},
    {"Game", "MovieBarsClose", kNoFile},
    {"Game", "PhysicsSetProperty", kNoFile},
    {"Game", "PhysicsSetCollisionBetween", kNoFile},
    {"Game", "PhysicsRemoveAllJoints", kNoFile},
    {"Game", "PhysicsRemoveAJoint", kNoFile},
    {"Game", "PhysicsRenameObject", kNoFile},
    {"Game", "PhysicsAddExplosion", kNoFile},
    {"Game", "PhysicsExplodeObject", kNoFile},
    {"Game", "PhysicsRemoveAllBodies", kNoFile},
    {"Game", "PhysicsAddConstantForce", kNoFile},
    {"Game", "PhysicsSetUseConstantForces", kNoFile},
    {"Game", "PhysicsGfxPlayAnimation", kNoFile},
    {"Game", "ClearEvent", kNoFile},
    {"Game", "PlayParticleEffect", kNoFile},
    {"Game", "PlayParticleEffectOnElement", kNoFile},
    {"Game", "AddParticlesToBody", kNoFile},
    {"Game", "Not", kNoFile},
    // The global timing commands and the negation.
    {"", "SetTimeout", kNoFile},
    {"", "SetTimeAt", kNoFile},
    {"", "ClearTimed", kNoFile},
    {"", "Not", kNoFile},
    // Sounds and music.
    {"Audio", "PlayEffect", 0},
    {"Audio", "PlayMusic", 0},
    {"Audio", "PlayMusicFadeIn", 0},
    {"Audio", "StopMusic", kNoFile},
    {"Audio", "StopMusicFadeOut", kNoFile},
};

// The path as one printable log line: control characters and backslashes escaped.
std::string ForTheLog(const std::string& path)
{
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (const char c : path) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed; they fall
        // through to the last branch and are copied as they are.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f)
            out += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
        else
            out += c;
    }
    return out;
}

class CLevelScriptGuard : public vosk::IConsoleGuard
{
public:
    bool Allow(EAction action, const std::string& path, const vosk::CConsoleParams* params,
               std::string& answer) override
    {
        // An assignment is refused before the table is looked at, even when its path matches an
        // allowed command.
        if (action != kAssignment && IsLevelScriptCommandAllowed(path, params))
            return true;
        answer = "Error - Level script refused: " + ForTheLog(path);
        // insert reports true only for a path not yet in the set, so a script that repeats a
        // refused line gets the answer each time but one warning.
        if (logged.insert(path).second)
            vosk::CLog::GetSingleton()->Warning() << "[WARNING] Level script refused: " << ForTheLog(path)
                                                    << std::endl;
        return false;
    }

    std::set<std::string> logged;  // paths refused since the level began
    int depth = 0;                 // level lines running, nested
};

CLevelScriptGuard& Guard()
{
    // Created on first use and kept for the rest of the run, so its address can be compared in
    // IsRunningLevelScript.
    static CLevelScriptGuard guard;
    return guard;
}

}  // namespace

bool IsLevelScriptCommandAllowed(const std::string& path, const vosk::CConsoleParams* params)
{
    // Splits at the first "::": "Game::menuopen" gives space "Game" and name "MENUOPEN", while
    // "Not" gives an empty space and matches the global rows.
    const std::string::size_type hop = path.find("::");
    const std::string space = hop == std::string::npos ? std::string() : path.substr(0, hop);
    const std::string name = vosk::StringToUpper(hop == std::string::npos ? path : path.substr(hop + 2));
    for (const CAllowedCommand& allowed : kAllowedCommands) {
        if (space != allowed.space || name != vosk::StringToUpper(allowed.name))
            continue;
        const std::size_t file = static_cast<std::size_t>(allowed.fileParameter);
        // kNoFile is tested first because its cast to size_t is a huge index. With no parameters,
        // or too few, there is no file name to check and the matching row alone decides.
        if (allowed.fileParameter != kNoFile && params && params->GetCount() > file)
            return IsSafeDataPath(params->GetString(file));
        return true;
    }
    return false;
}

std::string ExecuteLevelScript(const std::string& line)
{
    CLevelScriptGuard& guard = Guard();
    // The scope lasts until the function returns, so the guard also covers whatever the console
    // runs while executing this line.
    vosk::CConsoleGuardScope scope(&guard);
    ++guard.depth;
    const std::string answer = vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line, false);
    --guard.depth;
    return answer;
}

// Depth alone is not enough: if another guard is in force while a level line is still running, the
// answer is false.
bool IsRunningLevelScript() { return Guard().depth > 0 && vosk::GetConsoleGuard() == &Guard(); }

void RunScriptLine(const std::string& line, bool fromLevel)
{
    if (fromLevel)
        ExecuteLevelScript(line);
    else
        ExecuteConsoleLine(line);
}

void ForgetLevelScriptRefusals() { Guard().logged.clear(); }

}  // namespace pindle
