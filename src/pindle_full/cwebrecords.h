#pragma once
// The small records of the online services and their files.
//
// pindle::CUserInfo, the remembered account of "updates/userinfo.xml" in the user's
// application-data folder: the e-mail address and the "Remember me" tick. No password and no
// password digest is ever kept: a digest logs in just like the password, and the file's cipher
// key is built into the program, so storing one would store the password in the clear. File:
// root "UserInfo" (its name is not checked on reading), the attribute "remember_me" ("1" or
// "0"), the child "EmailAddress" holding the address enciphered (vosk::EncryptString under the
// UserInfo cipher key). An older file's "Password" element is ignored on reading and is gone
// after the next save. An element that is missing leaves the field as it was.
// SaveUserInfo writes through the one safe-save path, with the file's mode 0600 (the file is
// made private before the new contents replace it); a failure logs one line and returns false.
//
// pindle::CWebServerConfig, the server settings of "updates/server.xml" in the program folder
// (read only): root "Server" (not checked), the bool attribute "crypted" (true when absent or
// not readable), children "ServerAddress" (the service's site root, ending in "/") and
// "UpdateServer"; when crypted, both texts are deciphered under the ServerConfig cipher key.
//
// pindle::CWebApiLoginInfo, the game-side login record: fresh, it is logged out with error set
// and the text "Unknown error happened".
//
// Reading a file (LoadSmallXmlRecord): a missing file leaves the record as it is and logs
// nothing; a file that is not a regular file of at most kMaxRecordFileBytes without NUL bytes,
// or that yields no document, leaves the record as it is and logs one line (the file's own
// name, never its contents). Main thread only.

#include <cstdint>
#include <string>

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

constexpr std::uintmax_t kMaxRecordFileBytes = 64u * 1024u;

class CUserInfo
{
public:
    std::string EmailAddress;
    bool remember_me = false;

    void Serialize(vosk::CXmlFileSys& fs);
};

class CWebServerConfig
{
public:
    std::string UpdateServer;
    std::string ServerAddress;

    void Serialize(vosk::CXmlFileSys& fs);
};

struct CWebApiLoginInfo
{
    std::string game_session;
    std::string id;
    std::string username;
    std::string email;
    std::string userlevel;
    bool loggedIn = false;
    bool error = true;
    std::string errorText = "Unknown error happened";
};

// The relative paths of the two files.
extern const char* const kUserInfoFile;
extern const char* const kServerConfigFile;

// True when the file gave a document (the record was read from it).
bool LoadUserInfo(CUserInfo& info, const std::string& path);
bool LoadWebServerConfig(CWebServerConfig& config, const std::string& path);

// Writes the record to the path (folders are not made here), mode 0600.
bool SaveUserInfo(const CUserInfo& info, const std::string& path);

}  // namespace pindle
