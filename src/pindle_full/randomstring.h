#pragma once
// Random identifier texts: letters and digits drawn with vosk::Random. Used for the
// installation identity, the hash of a level made from XML, and names of solutions, uploads
// and editor files. Main thread only (the engine's random generator).

#include <string>

namespace pindle {

// 0-9, A-Z or a-z, each of the 62 equally likely.
char RandomAlphanumeric();

// `count` characters of RandomAlphanumeric; empty for a count below 1.
std::string GetRandomString(int count);

}  // namespace pindle
