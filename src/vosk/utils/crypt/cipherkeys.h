#pragma once
// The keys of the string cipher used by the game's data files, as settings: each starts at
// its built-in default and may be replaced at run time (for example to read files made by
// another build). The defaults must never change between versions, or existing files stop
// deciphering. These keys only obfuscate (see cipher.h); they are not secrets and must not
// be used to protect one. Main thread only.

#include <string>

namespace vosk {

enum class ECipherKey
{
    Installation,  // the installation identity file, 41 characters
    Solution,      // sealed solution checksums, 43 characters
    UserInfo,      // the remembered-account file, 24 characters
    ServerConfig,  // the update server settings file, 22 characters
};

const std::string& GetCipherKey(ECipherKey which);
// An empty key is refused (the cipher cannot use it): the setting keeps its value and false is returned.
bool SetCipherKey(ECipherKey which, const std::string& key);
const std::string& GetDefaultCipherKey(ECipherKey which);
// The setting's name, "cipher_key_" followed by the key's purpose in lower case.
const char* GetCipherKeySettingName(ECipherKey which);

}  // namespace vosk
