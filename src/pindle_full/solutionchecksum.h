#pragma once
// The sealed checksum of a solution file, and the level text a solution file carries.
//
// Sealing: a random prefix of 16 to 32 letters and digits, the checksum text and the build
// constant, each followed by "\n", then the 24-character content checksum of those three
// lines, all enciphered with the solution key. Opening reverses it: the text is deciphered,
// split at "\n" (empty pieces dropped), and the second piece is given back only when there
// are at least four pieces and the fourth is the content checksum of the first three lines.
// Anything else (altered digits, another key, an empty checksum text) opens to "". The key
// and the opened texts are never logged.
//
// ReadSolutionLevelData: the level document of a level file as one text. An ".xml" file
// (extension compared in lower case) gives its lines without their leading blanks and tabs
// and their trailing blanks, tabs and carriage returns, joined without separators; a ".png"
// level picture gives the level text it carries; anything else, or a file that cannot be
// read, gives ""; so does a text over kMaxLevelTextSize (with one log line). Main thread only
// (the engine's random generator).

#include <string>

namespace pindle {

std::string SealSolutionChecksum(const std::string& checksumText);
std::string OpenSolutionChecksum(const std::string& sealed);

std::string ReadSolutionLevelData(const std::string& levelFileName);

}  // namespace pindle
