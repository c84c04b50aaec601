#pragma once
// Small shared helpers of the game layer.
//
// ExecuteConsoleLine: game code asks other parts to act by console lines; this runs one in
// the global console without echo and drops the answer (errors are the console's and the
// commands' own log lines). Outside text enters such a line only through
// vosk::QuoteConsoleArgument.
// ReplaceUidTags: puts a value between every "[UID]" and the "[/UID]" after it.
// GetNamedGameValue: the value behind a name used in place of a number in collision rules.
// FormatPlayTime: "mm:ss:hh" play-time text.
// The current level hash: which level is loaded (file checksum, or a random text for a
// level made from XML), and the test against the known level hashes.
// IsSafeDataPath: the one check for file names taken from levels and scripts.
// Main thread only.

#include <string>

#include "vosk/utils/anycontainer/anycontainer.h"

namespace pindle {

void ExecuteConsoleLine(const std::string& line);

// Each "[UID]" followed later by a "[/UID]" gets the value between them in place of what
// stood there; both tags stay. Text without such a pair comes back unchanged.
std::string ReplaceUidTags(const std::string& text, const std::string& value);

// "rocketImpactThreshold": a float, the gameplay option of that name (its built-in default
// while no options exist); any other name: the int 0.
vosk::CAnyContainer GetNamedGameValue(const std::string& name);

// Minutes, seconds and hundredths, each at least two digits: 83456 gives "01:23:45".
std::string FormatPlayTime(unsigned int milliseconds);

void SetCurrentLevelHash(const std::string& hash);
std::string GetCurrentLevelHash();
// True when the hash is one of the known level hashes (exact, with case).
bool IsKnownLevelHash(const std::string& hash);

// True for a relative, "/"-separated name under "data/" (something after it) with no ".."
// piece, no backslash and no control byte. Callers load nothing for a refused name and log
// one line saying so.
bool IsSafeDataPath(const std::string& path);
// The name as it may appear in a log line: control bytes become '?'.
std::string LoggableName(const std::string& name);

// A file's name as a message shows it: its own name without its folder, at most 40
// characters, characters a console line cannot carry left out.
std::string MessageFileName(const std::string& fileName);
// Tells the player, in the game's message box, that a level file gave no level and why (the
// file named as MessageFileName gives it).
void ShowLevelRefusedMessage(const std::string& fileName, const std::string& why);

}  // namespace pindle
