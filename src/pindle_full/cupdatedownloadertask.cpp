/*
 * Asks an update server for a newer version in the background, downloads what it offers and
 * records the result on disk. Start leads to StartUpdateWorker, which fills a CUpdateWorkerData on
 * the main thread and hands it to the thread that runs RunUpdateWorker. There ParseUpdateReply
 * turns the reply into a CUpdateOffer, DownloadUpdateFile adds the path of the fetched file, and
 * StoreDownloadedUpdate writes the record files from it. A later run reads that record back
 * through ReadUpdateInfo before it decides whether to ask again.
 */
#include "pindle_full/cupdatedownloadertask.h"

#include <SDL/SDL.h>
#include <SDL/SDL_thread.h>
#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <utility>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/integrityconstants.h"
#include "platform/atomic_file.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_entities.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

const char* const kVersionFile = "version.xml";
const char* const kUpdateInfoFile = "updates/update_info.xml";
const char* const kChecksumFile = "updates/checksum.txt";
const char* const kFailedUpdateFile = "updates/update_failed.txt";

namespace {

vosk::CTaskMakerRegistration<CUpdateDownloaderTask> registerUpdateDownloader("updatedownloader");

// The worker thread not yet waited for (main thread only).
SDL_Thread* workerThread = nullptr;

// Put before each version in the temporary file's name: an update from 1.0 to 1.1 gives the suffix
// "u1.0u1.1.tmp". Versions may hold this letter too, so the name can't be split back reliably.
const char kNameSeparator = 'u';

// The root of a small XML file (the caller frees it), or null: missing, not a regular file, or
// larger than kMaxRecordFileBytes.
vosk::CXmlNode* ReadSmallXml(const std::string& path)
{
    struct stat info;
    // A missing file gives null without a log line, while a folder or an oversized file gets the
    // warning below. The size is checked before the parser loads anything.
    if (::stat(path.c_str(), &info) != 0)
        return nullptr;
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > kMaxRecordFileBytes) {
        vosk::CLog::GetSingleton()->Warning() << "Couldn't read " << LoggableName(path) << ": not a file of at most "
                                              << kMaxRecordFileBytes << " bytes" << std::endl;
        return nullptr;
    }
    return vosk::XmlReadFile(path);
}

std::string AttributeOf(const vosk::CXmlNode* node, const char* name)
{
    // A null node is allowed, so ReadCurrentVersion can pass on the root without testing it. A
    // missing attribute and an empty one look the same to the caller.
    const int index = node ? node->FindAttribute(name) : -1;
    return index < 0 ? std::string() : node->GetAttributeText(index);
}

// A small text file whole; empty when missing, unreadable or larger than kMaxRecordFileBytes.
std::string ReadSmallText(const std::string& path)
{
    struct stat info;
    // The empty result counts as "no record": RunUpdateWorker compares it with an offer identity,
    // which is never empty because it holds the key names.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxRecordFileBytes)
        return std::string();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SaveText(const std::string& path, const std::string& text, const char* what)
{
    std::string error;
    if (platform::ReplaceFileContents(path, text, error))
        return true;
    vosk::CLog::GetSingleton()->Error() << "Couldn't write the " << what << " " << LoggableName(path) << ": "
                                        << error << std::endl;
    return false;
}

// The key's value when the line begins with it; `seen` counts the lines that named it.
void TakeUpdateValue(const std::string& line, const char* key, std::string& value, int& seen)
{
    // Both helpers take the prefix first. "update_to:1.2" gives "1.2", but "update_to: 1.2" keeps
    // the blank after the colon, and IsSafeUpdateVersion then refuses it.
    if (!vosk::StartsWith(key, line))
        return;
    value = vosk::RemoveBeginning(key, line);
    ++seen;
}

bool IsPrintableAscii(const std::string& text)
{
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so
    // below 0x20, or above 0x7e. An empty text passes.
    for (const char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

int RunUpdateWorkerThread(void* data)
{
    // Takes over the record that StartUpdateWorker released, so it is freed when the thread
    // function returns.
    std::unique_ptr<CUpdateWorkerData> record(static_cast<CUpdateWorkerData*>(data));
    RunTransfersInBackground();
    RunUpdateWorker(*record);
    return 0;
}

}  // namespace

CUpdateDownloaderTask::CUpdateDownloaderTask() = default;

CUpdateDownloaderTask::~CUpdateDownloaderTask() = default;

bool CUpdateDownloaderTask::Init() { return Start(nullptr); }

bool CUpdateDownloaderTask::ExecuteCommand(const std::string&) { return false; }

bool CUpdateDownloaderTask::Start(vosk::CConsoleParams*)
{
    // Nobody has logged in while no web client exists: it is not made just to say so.
    CWebApiData* api = CWebApiData::GetExisting();
    // The login test comes before the claim, so a Start while logged out doesn't use up the run's
    // one check.
    if (!api || !api->GetLoginInfo().loggedIn)
        return false;
    // Once for the run's web client, whoever logs in.
    if (!api->ClaimUpdateCheck())
        return false;
    vosk::CLog* log = vosk::CLog::GetSingleton();
    *log << "Starting the automatic patch downloading\t";
    // Returns as soon as the thread is launched, so "[done]" says nothing about the download
    // itself.
    StartUpdateWorker();
    *log << "[done]" << std::endl;
    return false;
}

bool IsSafeUpdateVersion(const std::string& version)
{
    // The version becomes part of a file name in DownloadUpdateFile, so path separators and ".."
    // must not get through: "1.0.2" passes, "1..2" and "1/2" don't.
    if (version.empty() || version.size() > kMaxUpdateVersionLength || version.find("..") != std::string::npos)
        return false;
    for (const char c : version) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

void ParseUpdateReply(const std::string& reply, CUpdateOffer& offer)
{
    int fromSeen = 0, toSeen = 0, fileSeen = 0, checksumSeen = 0;
    for (const std::string& piece : vosk::Split("\n", reply)) {
        const std::string line = vosk::TrimString(piece);
        // No key is the beginning of another, so a line sets at most one of the four values. When
        // a key comes twice the later value wins here, and the count makes the reply refused
        // below.
        TakeUpdateValue(line, "update_from:", offer.update_from, fromSeen);
        TakeUpdateValue(line, "update_to:", offer.update_to, toSeen);
        TakeUpdateValue(line, "file:", offer.file, fileSeen);
        TakeUpdateValue(line, "checksum:", offer.checksum, checksumSeen);
    }
    // The values read so far stay in the offer even when it is refused, so callers must test valid
    // before they use them.
    offer.valid = false;
    // Counts are tested, not values: a bare "file:" line counts as seen and goes on to the checks,
    // while a reply with none of the keys ends here without a warning.
    if (fromSeen + toSeen + fileSeen + checksumSeen == 0)
        return;
    const char* refusal = nullptr;
    // The first reason that applies is the one logged. Empty versions and an empty file skip their
    // format checks; they make the offer invalid further down, without a warning. A checksum of
    // the wrong length, say 31 characters, ends the same way.
    if (fromSeen > 1 || toSeen > 1 || fileSeen > 1 || checksumSeen > 1)
        refusal = "a key is named twice";
    else if (!offer.update_from.empty() && !IsSafeUpdateVersion(offer.update_from))
        refusal = "update_from is not 1 to 32 letters, digits, '.', '_' or '-'";
    else if (!offer.update_to.empty() && !IsSafeUpdateVersion(offer.update_to))
        refusal = "update_to is not 1 to 32 letters, digits, '.', '_' or '-'";
    else if (!offer.file.empty() && (!IsWebServerAddress(offer.file) || offer.file.size() > kMaxUpdateUrlLength))
        refusal = "the file is not an http or https address of at most 2048 characters";
    else if (!IsPrintableAscii(offer.checksum))
        refusal = "the checksum holds characters other than printable ASCII";
    if (refusal) {
        vosk::CLog::GetSingleton()->Warning() << "Update offer refused: " << refusal << std::endl;
        return;
    }
    offer.valid = offer.checksum.size() == 32 && !offer.file.empty() && !offer.update_to.empty() &&
                  !offer.update_from.empty();
}

std::string FormatUpdateInfo(const CUpdateInfo& info)
{
    const std::pair<const char*, const std::string*> attributes[] = {{"checksum_file", &info.checksum_file},
                                                                      {"filename", &info.filename},
                                                                      {"update_from_version", &info.update_from_version},
                                                                      {"update_version", &info.update_version}};
    std::string text = "<UpdateInfo ";
    for (const auto& [name, value] : attributes) {
        text += name;
        text += "=\"";
        // Escaping keeps a quote or "<" in a value, such as a path, from ending the attribute
        // early and making the file unreadable to ReadUpdateInfo.
        vosk::AppendXmlEscapedAttribute(text, *value);
        text += "\" ";
    }
    return text + ">\n</UpdateInfo>\n";
}

bool WriteUpdateInfo(const std::string& path, const CUpdateInfo& info)
{
    return SaveText(path, FormatUpdateInfo(info), "update info file");
}

CUpdateInfo ReadUpdateInfo(const std::string& path)
{
    CUpdateInfo info;
    vosk::CXmlNode* root = ReadSmallXml(path);
    if (!root)
        return info;
    info.update_version = AttributeOf(root, "update_version");
    info.update_from_version = AttributeOf(root, "update_from_version");
    info.checksum_file = AttributeOf(root, "checksum_file");
    info.filename = AttributeOf(root, "filename");
    // The attributes were copied into strings above, so the tree can go now. ReadSmallXml leaves
    // the freeing to its caller.
    vosk::CXmlNode::FreeNode(root);
    return info;
}

std::string ReadCurrentVersion(const std::string& path)
{
    vosk::CXmlNode* root = ReadSmallXml(path);
    const std::string version = AttributeOf(root, "current_version");
    if (root)
        vosk::CXmlNode::FreeNode(root);
    return version;
}

bool StartUpdateWorker()
{
    // Must come before workerThread is set again, or the earlier thread's handle would be lost and
    // never waited for. This blocks while an earlier worker is still running.
    JoinUpdateWorker();
    std::unique_ptr<CUpdateWorkerData> data(new (std::nothrow) CUpdateWorkerData);
    if (!data)
        return false;
    data->currentVersion = ReadCurrentVersion(kVersionFile);
    data->recorded = ReadUpdateInfo(vosk::GetUserDataReadPath(kUpdateInfoFile));
    LoadWebServerConfig(data->server, kServerConfigFile);
    data->checksumFile = vosk::GetUserDataWritePath(kChecksumFile);
    data->updateInfoFile = vosk::GetUserDataWritePath(kUpdateInfoFile);
    if (const CWebApiData* api = CWebApiData::GetSingleton()) {
        data->id = api->GetLoginInfo().id;
        data->session = api->GetLoginInfo().game_session;
    }
    data->failedOfferFile = vosk::GetUserDataWritePath(kFailedUpdateFile);
    data->tempFolder = vosk::GetTempFilePath("");
    // Ownership passes only when the thread exists. If creation fails, the unique_ptr still frees
    // the record. If it succeeds, the worker may finish and delete the record before the next line
    // here runs, so nothing after this may read through data; release() merely gives up the
    // pointer.
    SDL_Thread* thread = SDL_CreateThread(&RunUpdateWorkerThread, data.get());
    if (!thread) {
        vosk::CLog::GetSingleton()->Error() << "Couldn't start the update downloader's thread" << std::endl;
        return false;
    }
    data.release();
    workerThread = thread;
    return true;
}

void JoinUpdateWorker()
{
    // The handle is cleared before the wait because SDL_WaitThread makes it invalid. A second call
    // then finds null and returns at once.
    SDL_Thread* thread = workerThread;
    workerThread = nullptr;
    if (thread)
        SDL_WaitThread(thread, nullptr);
}

void RunUpdateWorker(const CUpdateWorkerData& data)
{
    if (IsUpdateReady(data.currentVersion, data.recorded))
        return;
    CUpdateOffer offer;
    ParseUpdateReply(QueryUpdate(data), offer);
    if (!offer.valid)
        return;
    const std::string identity = UpdateOfferIdentity(offer);
    // The comparison is exact, so the same file address offered with another checksum counts as a
    // new offer and is downloaded.
    if (ReadSmallText(data.failedOfferFile) == identity) {
        *vosk::CLog::GetSingleton()
            << "The offered update could not be downloaded in time before: it is tried again when the server "
               "offers another"
            << std::endl;
        return;
    }
    // ParseUpdateReply fills in only what the server sent; StoreDownloadedUpdate also needs to
    // know where the two record files go.
    offer.checksumFile = data.checksumFile;
    offer.updateInfoFile = data.updateInfoFile;
    int failure = 0;
    // Success clears the failure record, and a timeout or an oversized file writes it. Other
    // failures, such as a lost connection, leave it alone, so the same offer is tried again on a
    // later run.
    if (DownloadUpdateFile(offer, data.tempFolder, &failure, &data.plainHttpWarned)) {
        std::remove(data.failedOfferFile.c_str());
    } else if (failure == CURLE_OPERATION_TIMEDOUT || failure == CURLE_FILESIZE_EXCEEDED) {
        // It would fail the same way on every run: not again until the offer changes.
        SaveText(data.failedOfferFile, identity, "failed update record");
    }
    StoreDownloadedUpdate(offer);
}

std::string QueryUpdate(const CUpdateWorkerData& data)
{
    // The empty text returned here is read by ParseUpdateReply as "no update", so the worker ends
    // without a warning.
    if (!IsWebServerAddress(data.server.UpdateServer)) {
        vosk::CLog::GetSingleton()->Debug() << "No update server is set in " << kServerConfigFile << std::endl;
        return std::string();
    }
    // The version is text from a file, and an unescaped "&" or "#" in it would cut the v value
    // short.
    const std::string url = data.server.UpdateServer + "?v=" + EscapeUrlValue(data.currentVersion);
    const CHttpFields fields = {{"id", data.id},
                                {"session", data.session},
                                {"v", data.currentVersion},
                                {"app_v", integrity::kBuildVersion}};
    CHttpLimits limits = CHttpLimits::FormReply();
    // The flag is mutable, so this const record can lend it to the query here and to the download
    // later. The limits hold just a pointer, so the record must outlive the transfer.
    limits.plainHttpWarned = &data.plainHttpWarned;
    return HttpPostForm(url, fields, nullptr, limits);
}

bool DownloadUpdateFile(CUpdateOffer& offer, const std::string& tempFolder, int* failure,
                        std::atomic<bool>* plainHttpWarned)
{
    if (failure)
        *failure = 0;
    // Made new under a name from the system's random source: the temporary folder is shared,
    // and the download then replaces only the file made here.
    const std::string suffix =
        std::string(1, kNameSeparator) + offer.update_from + kNameSeparator + offer.update_to + ".tmp";
    std::string error;
    const int fd = platform::CreateNewFileIn(tempFolder, suffix, offer.downloadedFile, error);
    if (fd < 0 || !platform::WriteNewFile(fd, "", 0, error)) {
        vosk::CLog::GetSingleton()->Error() << "Couldn't make the update's file in the temporary folder: " << error
                                            << std::endl;
        // A local failure is reported as a write error, which is not one of the two codes
        // RunUpdateWorker remembers, so the offer isn't blocked for later runs.
        if (failure)
            *failure = CURLE_WRITE_ERROR;
        // A negative descriptor means no file was made, so there is nothing to remove.
        if (fd >= 0)
            std::remove(offer.downloadedFile.c_str());
        return false;
    }
    CHttpLimits limits = CHttpLimits::UpdateFile(kMaxUpdateFileBytes);
    limits.plainHttpWarned = plainHttpWarned;
    if (HttpGetToFile(offer.file, offer.downloadedFile, limits, failure))
        return true;
    std::remove(offer.downloadedFile.c_str());
    return false;
}

std::string UpdateOfferIdentity(const CUpdateOffer& offer)
{
    // Parsed values come from single lines and can't hold a line feed, so two different offers
    // can't give the same text.
    return "update_from:" + offer.update_from + "\nupdate_to:" + offer.update_to + "\nfile:" + offer.file +
           "\nchecksum:" + offer.checksum + "\n";
}

bool StoreDownloadedUpdate(const CUpdateOffer& offer)
{
    // The result is kept and combined at the end, so the info file is written even when the
    // checksum file fails.
    const bool checksum = SaveText(offer.checksumFile, offer.checksum + "\n", "update checksum file");
    CUpdateInfo info;
    info.update_version = offer.update_to;
    info.update_from_version = offer.update_from;
    info.checksum_file = offer.checksumFile;
    info.filename = offer.downloadedFile;
    const bool record = WriteUpdateInfo(offer.updateInfoFile, info);
    return checksum && record;
}

}  // namespace pindle
