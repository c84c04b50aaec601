#pragma once
// The installation identity: a random text made once per installation and kept in
// "userid.txt" in the user's application-data folder ("Pindle/userid.txt"). The level editor
// stores it in every level it saves; the value handed out is the whole enciphered line.
//
// The file holds one line, the engine's string cipher (integrity::InstallationKey) of five
// pieces joined by "\n": the identity (16 to 32 letters and digits), the file's own time stamp
// (ten digits, vosk::GetFileTimeString), the checksum of the file's full path (32 characters),
// the build constant, and the checksum of the first four pieces with their line ends (24
// characters). A file whose checksums, path or time stamp do not match (an edited, moved,
// copied or touched file; any content at all, binary or huge) is silently replaced by a new
// identity. Only the first line is read, at most 4 KB of it.
//
// The new file is written whole in one step (temporary file and rename) and its last-write
// time is then set to the stamped minute, so the stamp always matches the file. A file that
// cannot be written leaves the new identity in memory for this run. Nothing is logged.
// Main thread only.

#include <string>

namespace pindle {

// The cached identity, read or made on the first call.
std::string GetInstallationId();
// The cache itself (empty until the first GetInstallationId).
std::string& GetInstallationIdStorage();

// The identity line of the file when it is valid, else CreateInstallationId.
std::string ReadInstallationId();
// Makes a new identity, writes its file and returns its line.
std::string CreateInstallationId();

// A ten-digit time text read as two-digit numbers A B C D E: A*937440 + B*44640 + C*1440 +
// D*60 + E. A piece that is missing or not two digits counts as 0.
int TimeStringToMinutes(const std::string& timeText);

// The first `count` characters, removed from the text; "" (text unchanged) when it is shorter.
std::string TakePrefix(std::string& text, int count);

}  // namespace pindle
