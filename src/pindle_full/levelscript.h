#pragma once
// Level scripts: every console line that comes from a level (event and collision-rule
// scripts, cannon lines, and the timed lines they queue) runs through ExecuteLevelScript,
// in the global console under a console guard (vosk/tasks/consoleguard.h). Levels come
// from other players, so such a line may use only the gameplay commands and the timing,
// negation and sound commands of the table in levelscript.cpp:
//   allowed  "Game::" gameplay commands, except the debug and recording commands and
//            "OptionsReload"; "SetTimeout", "SetTimeAt", "ClearTimed", "Not"; "Audio::"
//            "PlayEffect", "PlayMusic", "PlayMusicFadeIn", "StopMusic", "StopMusicFadeOut";
//            a file name such a command takes must pass IsSafeDataPath;
//   refused  everything else: the basic commands ("quit", "load", "starttask" ...), other
//            tasks, the manager's own "Game::" commands and the level-play line commands,
//            and every assignment (no level changes the player's options).
// Command names match without regard to case, namespaces exactly. A refused command answers
// "Error - Level script refused: " and its path, and logs the warning line
// "Level script refused: <path>" once per path until ForgetLevelScriptRefusals (the level
// is cleared). Main thread only.

#include <string>

namespace vosk {
class CConsoleParams;
}

namespace pindle {

// Runs the line as a level's script; the console's answer.
std::string ExecuteLevelScript(const std::string& line);

// True while a level's line runs (lines queued now belong to the level).
bool IsRunningLevelScript();

// Runs the line as a level's script when `fromLevel` is set, else as the game's own line
// (ExecuteConsoleLine).
void RunScriptLine(const std::string& line, bool fromLevel);

// A new level: each refused path is logged once again.
void ForgetLevelScriptRefusals();

// The table's answer for a command path with its parameters (may be none).
bool IsLevelScriptCommandAllowed(const std::string& path, const vosk::CConsoleParams* params);

}  // namespace pindle
