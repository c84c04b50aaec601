/*
 * Keeps the cipher keys as process-wide settings, each with a name, a fixed default and a current
 * value. The public functions all go through one lookup that returns a reference to a static
 * object, so a replaced key is what the next read gives.
 */
#include "vosk/utils/crypt/cipherkeys.h"

namespace vosk {

namespace {

struct SKeySetting
{
    SKeySetting(const char* name, const char* defaultValue) : name(name), defaultValue(defaultValue), value(defaultValue)
    {
    }
    const char* name;
    const std::string defaultValue;
    std::string value;
};

// The settings are built on the first call, so they can be used while other files' globals are
// still being constructed.
SKeySetting& Setting(ECipherKey which)
{
    static SKeySetting installation("cipher_key_installation", "K38RHeHOvX3bnpQ6C1xS1u8Mf9M5aWfMHl82PbVKQ");
    static SKeySetting solution("cipher_key_solution", "4Id9BXbseTjuspSeFjWQ1XyNy9go8c2QxSBDNZi04Zm");
    static SKeySetting userInfo("cipher_key_userinfo", "3okv1fKef2FM8h2N1fYENw7P");
    static SKeySetting serverConfig("cipher_key_serverconfig", "SAubyYlSqlgtMIqAaqZ9Zu");
    switch (which) {
    case ECipherKey::Installation: return installation;
    case ECipherKey::Solution: return solution;
    case ECipherKey::UserInfo: return userInfo;
    case ECipherKey::ServerConfig: break;
    }
    return serverConfig;
}

}  // namespace

// The reference is to the live setting, so a later SetCipherKey changes the text seen through it;
// copy the key to keep the old one.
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
