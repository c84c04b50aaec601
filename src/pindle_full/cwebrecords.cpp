#include "pindle_full/cwebrecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "pindle_full/gameutils.h"
#include "platform/atomic_file.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

const char* const kUserInfoFile = "updates/userinfo.xml";
const char* const kServerConfigFile = "updates/server.xml";

namespace {

// "1" and "true" (any case) read as true, "0" and "false" as false; anything else leaves it.
void ReadBoolAttribute(const vosk::CXmlNode* node, const char* name, bool& value)
{
    if (!node)
        return;
    const int index = node->FindAttribute(name);
    if (index < 0)
        return;
    const std::string text = vosk::StringToLower(vosk::TrimString(node->GetAttributeText(index)));
    if (text == "1" || text == "true")
        value = true;
    else if (text == "0" || text == "false")
        value = false;
}

// Reads the child's text into value when the child is there; true when it was.
bool ReadText(vosk::CXmlFileSys& fs, std::string& value, const char* name)
{
    if (!fs.FindChild(name))
        return false;
    fs.ReadValue(value, name);
    return true;
}

template <class T>
bool LoadSmallXmlRecord(T& record, const std::string& path, const char* rootName)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    vosk::CLog* log = vosk::CLog::GetSingleton();
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > kMaxRecordFileBytes) {
        log->Warning() << "Couldn't read " << LoggableName(path) << ": not a file of at most " << kMaxRecordFileBytes
                       << " bytes" << std::endl;
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.find('\0') != std::string::npos) {
        log->Warning() << "Couldn't read " << LoggableName(path) << ": it is not text" << std::endl;
        return false;
    }
    if (!vosk::LoadXmlFile(record, path, rootName)) {
        log->Warning() << "Couldn't read " << LoggableName(path) << ": no XML document in it" << std::endl;
        return false;
    }
    return true;
}

// Leaves the file at the path (made empty when it was not there: `created`) readable by its
// owner only, so that the safe save, which keeps the mode of the file it replaces, writes it so.
bool MakePrivateFile(const std::string& path, bool& created, std::string& error)
{
    struct stat before;
    created = ::lstat(path.c_str(), &before) != 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool done = fd >= 0 && ::fchmod(fd, 0600) == 0;
    if (!done) {
        // The first step of the save: its failure is the save's, a folder on the way that
        // could not be made (a read-only disk) told as the safe-save path tells it.
        const int failed = errno;
        error = std::strerror(failed);
        const int number = platform::WhyCannotCreate(path, failed, error);
        platform::NoteSaveFailure(number, error);
    }
    if (fd >= 0)
        ::close(fd);
    return done;
}

}  // namespace

void CUserInfo::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    const std::string& key = vosk::GetCipherKey(vosk::ECipherKey::UserInfo);
    if (fs.IsReading()) {
        ReadBoolAttribute(fs.current, "remember_me", remember_me);
        std::string stored;
        if (ReadText(fs, stored, "EmailAddress"))
            EmailAddress = vosk::DecryptString(stored, key);
    } else if (fs.IsWriting()) {
        fs.current->AddAttributeText("remember_me", remember_me ? "1" : "0");
        fs.WriteValue(vosk::EncryptString(EmailAddress, key), "EmailAddress");
    }
}

void CWebServerConfig::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current || !fs.IsReading())
        return;
    bool crypted = true;
    ReadBoolAttribute(fs.current, "crypted", crypted);
    const std::string& key = vosk::GetCipherKey(vosk::ECipherKey::ServerConfig);
    std::string address, update;
    if (ReadText(fs, address, "ServerAddress"))
        ServerAddress = crypted ? vosk::DecryptString(address, key) : address;
    if (ReadText(fs, update, "UpdateServer"))
        UpdateServer = crypted ? vosk::DecryptString(update, key) : update;
}

bool LoadUserInfo(CUserInfo& info, const std::string& path)
{
    CUserInfo read = info;
    if (!LoadSmallXmlRecord(read, path, "UserInfo"))
        return false;
    info = read;
    return true;
}

bool LoadWebServerConfig(CWebServerConfig& config, const std::string& path)
{
    CWebServerConfig read = config;
    if (!LoadSmallXmlRecord(read, path, "Server"))
        return false;
    config = read;
    return true;
}

bool SaveUserInfo(const CUserInfo& info, const std::string& path)
{
    std::string error;
    bool created = false;
    if (!MakePrivateFile(path, created, error)) {
        vosk::CLog::GetSingleton()->Error() << "Couldn't save " << LoggableName(path) << ": " << error << std::endl;
        return false;
    }
    if (vosk::SaveXmlFile(info, path, "UserInfo"))
        return true;
    if (created)
        ::unlink(path.c_str());  // no empty file is left in its place
    return false;
}

}  // namespace pindle
