#pragma once
// The integrity constants of the game in one place. They seal and recognise files made by
// this program; they obfuscate, they protect no secret. None of them is ever written to the
// log or shown. Changing one makes existing files fail their checks: the installation
// identity is made anew, stored level checksums stop matching. The known level hashes
// (kKnownLevelHashes) are written by the data generator into knownlevelhashes.h.

#include <string>

#include "pindle_full/knownlevelhashes.h"
#include "vosk/utils/crypt/cipherkeys.h"

namespace pindle {
namespace integrity {

// The program's build constant (two digits, a point, two digits, a point, two digits): sealed
// into the installation identity and written as the program version of level pictures and
// solutions.
inline const char* const kBuildVersion = "01.00.00";

// A ten-digit time stamp (YYMMDDhhmm): an installation identity whose own stamp lies within
// four minutes of it is accepted whatever the file's time.
inline const char* const kReferenceStamp = "1003150930";

// The cipher key of "userid.txt" (41 characters): the engine's installation cipher-key
// setting, whose default is the built-in key.
inline const std::string& InstallationKey() { return vosk::GetCipherKey(vosk::ECipherKey::Installation); }

// The cipher key of the sealed checksum of solution files (43 characters): the engine's
// solution cipher-key setting, "cipher_key_solution".
inline const std::string& SolutionKey() { return vosk::GetCipherKey(vosk::ECipherKey::Solution); }


}  // namespace integrity
}  // namespace pindle
