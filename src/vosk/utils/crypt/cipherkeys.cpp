#include "vosk/utils/crypt/cipherkeys.h"

namespace vosk {

namespace {

struct SKeySetting
{
    const char* name;
    const std::string defaultValue;
    std::string value;
};

SKeySetting& Setting(ECipherKey which)
{
    static SKeySetting settings[] = {
        {"cipher_key_installation", "K38RHeHOvX3bnpQ6C1xS1u8Mf9M5aWfMHl82PbVKQ", {}},
        {"cipher_key_solution", "4Id9BXbseTjuspSeFjWQ1XyNy9go8c2QxSBDNZi04Zm", {}},
        {"cipher_key_userinfo", "3okv1fKef2FM8h2N1fYENw7P", {}},
        {"cipher_key_serverconfig", "SAubyYlSqlgtMIqAaqZ9Zu", {}},
    };
    static bool initialised = false;
    if (!initialised) {
        for (SKeySetting& s : settings)
            s.value = s.defaultValue;
        initialised = true;
    }
    switch (which) {
    case ECipherKey::Installation: return settings[0];
    case ECipherKey::Solution: return settings[1];
    case ECipherKey::UserInfo: return settings[2];
    case ECipherKey::ServerConfig: break;
    }
    return settings[3];
}

}  // namespace

const std::string& GetCipherKey(ECipherKey which) { return Setting(which).value; }

bool SetCipherKey(ECipherKey which, const std::string& key)
{
    if (key.empty())
        return false;
    Setting(which).value = key;
    return true;
}

const std::string& GetDefaultCipherKey(ECipherKey which) { return Setting(which).defaultValue; }

const char* GetCipherKeySettingName(ECipherKey which) { return Setting(which).name; }

}  // namespace vosk
