#pragma once
// The player's own files, read against caps that no real player reaches: the stored solutions'
// index ("data/solution_manager.xml"), the level lists and the map's records and drawings
// kept in the user data folder. A file is read whole only when it holds at most
// kMaxPlayerFileBytes bytes and kMaxPlayerFileElements elements (and kMaxPlayerFileAttributes
// attributes): the reading stops at the first element or attribute too many, so a file past a
// cap costs little, whatever its size.
//
// A file past a cap is refused whole: one warning line that begins with the reader's name and
// names the file, the player told once in the game's message box (queued as the save notices
// are, savenotices.h), and the file kept as it is: every save of this run to that path is
// refused with one line (IsPlayerFileRefused), so the player's work in it is never written
// over with what was read without it. The rest of the progress (the other files) reads as
// usual. Main thread only.

#include <cstddef>
#include <string>

namespace vosk {
class CXmlNode;
}

namespace pindle {

// Many times what the shipped campaign's files hold (a list of 32 levels, a few KB each) and
// what a long player's progress makes (a solution is four elements and 180 to 300 bytes; a
// map drawing of a long session some 100,000 points, 1.6 MB): 16,000 solutions, or drawings
// of 500,000 points. Read whole, such a file costs a few tens of milliseconds.
constexpr std::size_t kMaxPlayerFileBytes = 8u * 1024u * 1024u;
constexpr std::size_t kMaxPlayerFileElements = 65536;
constexpr std::size_t kMaxPlayerFileAttributes = 4 * kMaxPlayerFileElements;

// The file's tree (the caller's to free); null when the file is missing, gives no element or
// was refused. `who` begins the refusal's line; `what` is the player's name for the file's
// contents in the message ("your stored solutions"). `refused`, when given, says whether it
// was refused.
vosk::CXmlNode* ReadPlayerFile(const std::string& path, const char* who, const char* what,
                               bool* refused = nullptr);

// Whether ReadPlayerFile refused the file at that path in this run.
bool IsPlayerFileRefused(const std::string& path);
// For a save to `path`: false, with one warning line that begins with `who`, when the file
// there was refused in this run (it is kept as it is); else true.
bool MaySaveOverPlayerFile(const std::string& path, const char* who);
// Forgets the refused files (a new run of the game).
void ForgetRefusedPlayerFiles();

}  // namespace pindle
