/*
 * Builds the requests to the level-sharing server, hands them to the workers and collects what
 * comes back. Start numbers each request it is given; outcomes go into the shared state, which is
 * guarded by a lock, and PollResults copies them from there into members that the getters read
 * without locking. The caller therefore has to poll regularly, and then empties the file lists
 * with the Take methods. A request that can't be sent is published as a failure and reaches the
 * caller by the same path.
 */
#include "pindle_full/cwebapidata.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mutex.h>

#include <utility>

#include "pindle_full/digests.h"
#include "pindle_full/shellopen.h"
#include "pindle_full/webapiworkers.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

// Shown to the player: it names no file of ours.
const char* const kNoServerMessage =
    "Online play is not set up in this copy of the game. Everything else works offline.";

namespace {

const char* const kServiceScript = "api_quillbarrow.php";

}  // namespace

class CWebApiData::CWebApiDataImpl
{
public:
    CWebApiDataImpl() : workers(shared) {}

    unsigned int Start(std::unique_ptr<CWebApiRequest> request);

    // Declared before the workers, so it is built before they receive it and destroyed after them.
    CWebApiSharedState shared;
    CWebApiWorkers workers;
    CWebServerConfig serverConfig;
    CWebApiLoginInfo loginInfo;
    CWebApiResult result;
    CWebApiError error;
    std::vector<std::string> downloadedFiles;
    std::vector<std::string> failedFiles;
    std::vector<std::string> startedFiles;
    // 0 means that no outcome has been taken yet; request numbers start at 1.
    unsigned int outcomeRequest = 0;
    unsigned int lastRequest = 0;
    bool updateCheckClaimed = false;
};

unsigned int CWebApiData::CWebApiDataImpl::Start(std::unique_ptr<CWebApiRequest> request)
{
    request->number = ++lastRequest;
    // Submit is given the request itself and may empty the pointer, but the number and the details
    // for a failure are needed afterwards.
    const CWebApiRequest copy = *request;
    // Checks the configured server and not the request's own address, so a download from elsewhere
    // also fails when no server is set.
    if (!IsWebServerAddress(serverConfig.ServerAddress)) {
        vosk::CLog::GetSingleton()->Warning() << "Request not sent: " << kNoServerMessage << std::endl;
        PublishRequestFailure(shared, copy, kNoServerMessage);
    } else if (!workers.Submit(request)) {
        vosk::CLog::GetSingleton()->Warning()
            << "Request refused: " << kMaxWaitingRequests << " requests are waiting already, or the program is closing"
            << std::endl;
        PublishRequestFailure(shared, copy, "Too many requests are waiting. Please try again in a moment.");
    }
    return copy.number;
}

bool IsWebServerAddress(const std::string& address)
{
    const std::string lower = vosk::StringToLower(address.substr(0, 8));
    if (!vosk::StartsWith("http://", lower) && !vosk::StartsWith("https://", lower))
        return false;
    for (const char c : address) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Refuses control characters; a space (0x20) and bytes from 0x80 up pass. Without the
        // unsigned conversion, those high bytes could be negative and be refused as well.
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::string EscapeUrlValue(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            // One hex digit for each half of the byte: "&" is 0x26 and becomes "%26", so it can't
            // begin another parameter. A character of several UTF-8 bytes gives one such group per
            // byte.
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

CWebApiData::CWebApiData() : impl(new CWebApiDataImpl)
{
    LoadWebServerConfig(impl->serverConfig, kServerConfigFile);
    if (!IsWebServerAddress(impl->serverConfig.ServerAddress))
        vosk::CLog::GetSingleton()->Warning()
            << "No level-sharing server is set in " << kServerConfigFile
            << ": online features are off, offline play goes on" << std::endl;
    // The shared state gets its own copy of the address, written under the lock before any request
    // is started.
    if (impl->shared.Lock()) {
        impl->shared.serverAddress = impl->serverConfig.ServerAddress;
        impl->shared.Unlock();
    }
}

CWebApiData::~CWebApiData() { StopRequests(); }

void CWebApiData::CancelRequest(unsigned int number) { impl->workers.Cancel(number); }

void CWebApiData::StopRequests() { impl->workers.Stop(); }

unsigned int CWebApiData::Login(const std::string& email, const std::string& password)
{
    // Only the hash goes into the request. CreateAccount takes a ready hash, so its caller should
    // make it the same way for a later login to match.
    return LoginWithHash(email, GetMD5String(password));
}

unsigned int CWebApiData::LoginWithHash(const std::string& email, const std::string& passwordHash)
{
    std::unique_ptr<CWebApiRequest> request(new CWebApiRequest);
    request->kind = CWebApiRequest::LOGIN;
    // Joined without a separator, so the server address has to end in a slash by now.
    request->url = impl->serverConfig.ServerAddress + kServiceScript;
    request->fields = {{"email", email}, {"pass", passwordHash}, {"sublogin", "1"}};
    return impl->Start(std::move(request));
}

unsigned int CWebApiData::CreateAccount(const std::string& email, const std::string& userName,
                                        const std::string& passwordHash)
{
    std::unique_ptr<CWebApiRequest> request(new CWebApiRequest);
    request->kind = CWebApiRequest::CREATE_ACCOUNT;
    request->url = impl->serverConfig.ServerAddress + kServiceScript;
    request->fields = {{"email", email}, {"user", userName}, {"pass", passwordHash}, {"subjoin", "1"}};
    return impl->Start(std::move(request));
}

unsigned int CWebApiData::UploadLevel(const std::string& levelFile, const std::string& levelName,
                                      const std::string& description, const std::string& tags)
{
    std::unique_ptr<CWebApiRequest> request(new CWebApiRequest);
    request->kind = CWebApiRequest::UPLOAD;
    request->url = impl->serverConfig.ServerAddress + kServiceScript;
    // The id and session are those of the last outcome polled: a login that has finished but was
    // not polled yet still counts as logged out here.
    request->id = impl->loginInfo.id;
    request->session = impl->loginInfo.game_session;
    request->levelFile = levelFile;
    request->levelName = levelName;
    request->description = description;
    request->fields = {{"id", request->id},
                       {"session", request->session},
                       {"levelname", levelName},
                       {"description", description},
                       {"tags", tags},
                       {"subupload_part1", "1"}};
    if (!impl->loginInfo.loggedIn) {
        // This path does not go through Start, so it takes the next number itself; the caller can
        // match the failure to it as usual.
        request->number = ++impl->lastRequest;
        vosk::CLog::GetSingleton()->Warning() << "You have to be logged in to upload levels" << std::endl;
        PublishRequestFailure(impl->shared, *request, "You have to be logged in to upload levels");
        return request->number;
    }
    return impl->Start(std::move(request));
}

unsigned int CWebApiData::DownloadFile(const std::string& url, const std::string& localFile)
{
    std::unique_ptr<CWebApiRequest> request(new CWebApiRequest);
    request->kind = CWebApiRequest::DOWNLOAD;
    request->url = url;
    request->localFile = localFile;
    return impl->Start(std::move(request));
}

// Carries the id and session held at the time of the call, each escaped so it stays a single
// parameter value. DownloadFile uses an address exactly as it is given.
std::string CWebApiData::GetDownloadUrl(const std::string& levelId) const
{
    return impl->serverConfig.ServerAddress + "api_download.php?id=" + EscapeUrlValue(impl->loginInfo.id) +
           "&session=" + EscapeUrlValue(impl->loginInfo.game_session) + "&level_id=" + EscapeUrlValue(levelId);
}

bool CWebApiData::PollResults()
{
    CWebApiSharedState& shared = impl->shared;
    // Read without the lock, so a poll with nothing new costs little.
    if (!shared.changed.load())
        return false;
    // The changed flag is still set when the lock fails, so the next poll tries again.
    if (!shared.Lock())
        return false;
    shared.changed.store(false);
    const bool fresh = shared.newResult;
    // Started downloads are collected even when there is no new result. The return value is then
    // false, so callers should not wait for true before taking them.
    impl->startedFiles.insert(impl->startedFiles.end(), shared.startedFiles.begin(), shared.startedFiles.end());
    shared.startedFiles.clear();
    if (fresh) {
        // An outcome is copied once. If request 3 was already taken and new files arrive while the
        // shared number is still 3, only the file lists grow.
        if (shared.outcomeRequest != impl->outcomeRequest) {
            impl->loginInfo = shared.loginInfo;
            impl->result = shared.result;
            impl->error = shared.error;
            impl->outcomeRequest = shared.outcomeRequest;
        }
        // Appended and not replaced, so names not taken yet survive further polls.
        impl->downloadedFiles.insert(impl->downloadedFiles.end(), shared.downloadedFiles.begin(),
                                     shared.downloadedFiles.end());
        shared.downloadedFiles.clear();
        impl->failedFiles.insert(impl->failedFiles.end(), shared.failedFiles.begin(), shared.failedFiles.end());
        shared.failedFiles.clear();
        shared.newResult = false;
    }
    shared.Unlock();
    return fresh;
}

// Hands over the names and leaves the list empty, so each name is delivered once; the two methods
// below work alike.
std::vector<std::string> CWebApiData::TakeDownloadedFiles() { return std::exchange(impl->downloadedFiles, {}); }

std::vector<std::string> CWebApiData::TakeFailedDownloads() { return std::exchange(impl->failedFiles, {}); }

std::vector<std::string> CWebApiData::TakeStartedDownloads() { return std::exchange(impl->startedFiles, {}); }

// A reference to the member itself: its contents can change with the next PollResults.
const CWebApiLoginInfo& CWebApiData::GetLoginInfo() const { return impl->loginInfo; }

const CWebApiResult& CWebApiData::GetResult() const { return impl->result; }

const CWebApiError& CWebApiData::GetError() const { return impl->error; }

unsigned int CWebApiData::GetOutcomeRequest() const { return impl->outcomeRequest; }

const CWebServerConfig& CWebApiData::GetServerConfig() const { return impl->serverConfig; }

// True for the first caller only; nothing sets the claim back while this object lives.
bool CWebApiData::ClaimUpdateCheck()
{
    const bool first = !impl->updateCheckClaimed;
    impl->updateCheckClaimed = true;
    return first;
}

bool CWebApiData::HasServer() const { return IsWebServerAddress(impl->serverConfig.ServerAddress); }

std::string CWebApiData::GetPageAddress(const std::string& page) const
{
    const std::string& address = impl->serverConfig.ServerAddress;
    return IsWebServerAddress(address) ? address + page : std::string();
}

bool OpenServicePage(const std::string& page)
{
    const CWebApiData* api = CWebApiData::GetSingleton();
    // A missing singleton is treated like a missing server. As GetPageAddress gives an empty
    // string unless the address passes the check, the shell receives only http or https addresses.
    const std::string address = api ? api->GetPageAddress(page) : std::string();
    if (address.empty()) {
        vosk::CLog::GetSingleton()->Warning() << "No web address of the level-sharing service is set; " << page
                                              << " can't be opened" << std::endl;
        return false;
    }
    return OpenWithShell(address);
}

}  // namespace pindle
