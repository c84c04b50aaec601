#include "pindle_full/cwebapidata.h"

#include "pindle_full/shellopen.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

class CWebApiData::CWebApiDataImpl
{
public:
    CWebServerConfig serverConfig;
    CWebApiLoginInfo loginInfo;
};

bool IsWebServerAddress(const std::string& address)
{
    const std::string lower = vosk::StringToLower(address.substr(0, 8));
    if (!vosk::StartsWith("http://", lower) && !vosk::StartsWith("https://", lower))
        return false;
    for (const char c : address) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

CWebApiData::CWebApiData() : impl(new CWebApiDataImpl)
{
    LoadWebServerConfig(impl->serverConfig, kServerConfigFile);
    if (!IsWebServerAddress(impl->serverConfig.ServerAddress))
        vosk::CLog::GetSingleton()->Warning()
            << "No level-sharing server is set in " << kServerConfigFile
            << ": online features are off, offline play goes on" << std::endl;
}

CWebApiData::~CWebApiData() = default;

const CWebApiLoginInfo& CWebApiData::GetLoginInfo() const { return impl->loginInfo; }

void CWebApiData::SetLoginInfo(const CWebApiLoginInfo& info) { impl->loginInfo = info; }

const CWebServerConfig& CWebApiData::GetServerConfig() const { return impl->serverConfig; }

std::string CWebApiData::GetPageAddress(const std::string& page) const
{
    const std::string& address = impl->serverConfig.ServerAddress;
    return IsWebServerAddress(address) ? address + page : std::string();
}

bool OpenServicePage(const std::string& page)
{
    const CWebApiData* api = CWebApiData::GetSingleton();
    const std::string address = api ? api->GetPageAddress(page) : std::string();
    if (address.empty()) {
        vosk::CLog::GetSingleton()->Warning() << "No web address of the level-sharing service is set; " << page
                                              << " can't be opened" << std::endl;
        return false;
    }
    return OpenWithShell(address);
}

}  // namespace pindle
