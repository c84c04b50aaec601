/*
 * Starts logins, registrations, uploads and level downloads on CWebApiData and answers their
 * outcomes by running console lines that open or close pop-ups. One state and one tracked request
 * number serve everything but downloads, which are matched by local file name in pendingDownloads.
 * While a request is open, a small job calls Update every 10 ms; it polls the client, drops
 * outcomes of other requests and passes the tracked one to the handler for the state. An action
 * that needs a login is kept in pendingLine and runs once a login succeeds.
 */
#include "pindle_full/cwebinterface.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/cpindlemanagerconsole.h"
#include "pindle_full/cwebfilecache.h"
#include "pindle_full/digests.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/timer/globaltime.h"

namespace pindle {

namespace {

const char* const kLoginBoxLine = "Game::OpenPopUp(\"popup_login\")";
const char* const kInvalidEmail = "Please enter a valid email address";
const char* const kAccountCreatedLine =
    "Game::OpenPopUp(\"popup_messagebox\", \"Your account has been created succesfully.\", "
    "\"Game::SkipRegisteration()\", \"New account!\" )";
const char* const kUploadFailedLine =
    "Game::OpenPopUp(\"popup_messagebox\", \"Sorry, upload failed because of an unexpected error.\", "
    "\"Game::ClosePopUp()\")";
const char* const kDownloadFailedLine =
    "Game::OpenPopUp(\"popup_messagebox\", \"Sorry, download failed because of an unexpected error.\", "
    "\"Game::ClosePopUp()\")";
const char* const kLevelSharedText = "\"Your level has been uploaded successfully.\n (Click here to view it)\"";
const std::uint32_t kDownloadTimeOutMs = 20000;
const std::size_t kMaxOutsideLineLength = 200;
const std::size_t kMaxOutsideLines = 10;

// "Game::" + command + "(" + the arguments, each quoted, joined by ", " + ")"; empty when a
// value cannot be quoted (the quoting helper has logged it).
std::string CommandLine(const char* command, std::initializer_list<std::string> args)
{
    // CommandLine("DragNDropFile", {"a.png"}) gives Game::DragNDropFile("a.png").
    std::string line = std::string("Game::") + command + "(";
    bool first = true;
    for (const std::string& arg : args) {
        const std::string quoted = vosk::QuoteConsoleArgument(arg);
        if (quoted.empty())
            return std::string();
        line += (first ? "" : ", ") + quoted;
        first = false;
    }
    return line + ")";
}

std::string OpenPopUpLine(std::initializer_list<std::string> args) { return CommandLine("OpenPopUp", args); }

void RunLine(const std::string& line)
{
    // An empty line comes from CommandLine when a value could not be quoted; nothing is run then.
    if (!line.empty())
        ExecuteConsoleLine(line);
}

// One line of outside text: no double quotes or control characters, at most 200 characters.
std::string CleanOutsideLine(const std::string& text)
{
    std::string clean;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '"')
            continue;
        // Only kept bytes count towards the limit; dropped ones don't use it up.
        if (clean.size() == kMaxOutsideLineLength)
            break;
        clean += c;
    }
    return clean;
}

// The service's or the transfer's message as one quoted argument: its first 10 lines, each
// cleaned, each quoted alone and joined by the line feeds that ended them.
std::string QuoteOutsideMessage(const std::string& message)
{
    std::string quoted = "\"";
    std::size_t from = 0;
    for (std::size_t count = 0; from < message.size() && count < kMaxOutsideLines; ++count) {
        std::size_t end = message.find('\n', from);
        const bool lineFeed = end != std::string::npos;
        if (!lineFeed)
            end = message.size();
        const std::string piece = vosk::QuoteConsoleArgument(CleanOutsideLine(message.substr(from, end - from)));
        // The piece's own quotes are cut off, so that one pair encloses the whole message: two
        // lines a and b become a quote, a, a line feed, b and a quote.
        quoted += piece.substr(1, piece.size() - 2);
        if (lineFeed)
            quoted += '\n';
        // After a last line without a line feed this lies past the end of the message, which ends
        // the loop.
        from = end + 1;
    }
    return quoted + "\"";
}

CWebApiData& Api() { return *CWebApiData::GetSingleton(); }

}  // namespace

// Lives while a request is tracked: an idle interface has nothing to poll, and a job due
// every 10 ms would wake the resting kernel a hundred times a second for nothing.
class CWebInterface::CUpdateWebInterface : public vosk::CFakeThread
{
public:
    explicit CUpdateWebInterface(CWebInterface* owner) : owner(owner)
    {
        SetInterval(10);
        Start();
    }
    ~CUpdateWebInterface() override
    {
        // Tells an Update still on the stack that its object is gone; the flag it points to is a
        // local of that call.
        if (deleted)
            *deleted = true;
    }
    void Update() override
    {
        if (!owner)
            return;
        // A line the step runs may end the interface, which deletes this job.
        bool gone = false;
        // The flag lives on the stack, because members can't be read once the job has been
        // deleted.
        deleted = &gone;
        owner->Update();
        if (gone)
            return;
        // The local flag is about to go out of scope, so the destructor must not write through
        // this pointer later.
        deleted = nullptr;
        if (owner && owner->state == STATE_IDLE) {
            // The interface lets go of the job before Stop hands it to the scheduler for deletion.
            // Otherwise its destructor would delete the job a second time, and WatchRequests would
            // take the old job for a running one.
            owner->updater = nullptr;
            owner = nullptr;
            Stop();  // the scheduler deletes the job
        }
    }

    CWebInterface* owner;
    bool* deleted = nullptr;
};

CWebInterface::CWebInterface() { LoadUserInfo(userInfo, vosk::GetUserDataReadPath(kUserInfoFile)); }

CWebInterface::~CWebInterface()
{
    // The job goes with the interface: it never calls into a deleted one.
    if (updater) {
        updater->owner = nullptr;
        delete updater;
    }
    DropUploadCopy(uploadCopy);
}

void CWebInterface::WatchRequests()
{
    // At most one job exists at a time; it is made again for the next request after an idle spell.
    if (!updater)
        updater = new CUpdateWebInterface(this);
}

void CWebInterface::SetUploadCopy(const std::string& file)
{
    // A new copy replaces the old one, whose file is deleted; setting the same name again must
    // leave the file alone.
    if (file != uploadCopy)
        DropUploadCopy(uploadCopy);
    uploadCopy = file;
}

void CWebInterface::DropUploadCopy(const std::string& file)
{
    // Only the copy held at present is deleted, so a late call with the name of an earlier one
    // does nothing. Callers may pass uploadCopy itself: the parameter is not read after the
    // clearing.
    if (file.empty() || file != uploadCopy)
        return;
    std::remove(uploadCopy.c_str());
    uploadCopy.clear();
}

void CWebInterface::CancelRequest()
{
    if (state == STATE_IDLE)
        return;
    vosk::CLog::GetSingleton()->Debug() << "Request cancelled" << std::endl;
    // Its transfer ends now, not at its time limit: no worker is left waiting on the server.
    if (state == STATE_DOWNLOAD) {
        // Each download has a request number of its own, and trackedRequest covers none of them.
        for (const auto& pending : pendingDownloads)
            Api().CancelRequest(pending.second.request);
    } else {
        Api().CancelRequest(trackedRequest);
    }
    // A cancelled upload sends nothing more: its copy of the level goes.
    if (state == STATE_UPLOAD)
        DropUploadCopy(uploadCopy);
    // A file may have arrived just before the cancel and be collected only when a later request
    // polls again. Its name is remembered so that OnFileDownloaded deletes it instead of opening
    // it.
    for (const auto& pending : pendingDownloads)
        cancelledDownloads.insert(pending.first);
    pendingDownloads.clear();
    // What waited on a login that will not come waits no more.
    pendingLine.clear();
    state = STATE_IDLE;
}

bool CWebInterface::IsLoggedIn() const
{
    const CWebApiData* api = CWebApiData::GetSingleton();
    return api && api->GetLoginInfo().loggedIn;
}

bool CWebInterface::SaveUserInfo() const
{
    // Without the tick the address is kept for this run only.
    CUserInfo stored = userInfo;
    if (!stored.remember_me)
        stored.EmailAddress.clear();
    // The namespace must be written out: inside this method the plain name finds the member, which
    // takes no arguments.
    return pindle::SaveUserInfo(stored, vosk::GetUserDataWritePath(kUserInfoFile));
}

void CWebInterface::Track(EState newState, unsigned int request)
{
    // A request refused at once needs no special path: its failure outcome is picked up by the
    // next Update like one from the network.
    state = newState;
    trackedRequest = request;
    WatchRequests();
}

void CWebInterface::LoginSucceeded()
{
    vosk::CLog::GetSingleton()->Debug() << "Login successful!" << std::endl;
    RunLine("Game::ClosePopUp();Game::RefreshLogin()");
    RunLine("Game::RefreshLogin()");
    // The start-up check ran while nobody was logged in: the update check starts now.
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (options && options->game && options->game->automaticUpdates)
        RunLine(kStartUpdateDownloaderLine);
    // The line is copied and cleared before it runs, because it can come back into this class and
    // set a new pendingLine, which a later clear would wipe out.
    if (!pendingLine.empty()) {
        const std::string line = pendingLine;
        pendingLine.clear();
        RunLine(line);
    }
}

void CWebInterface::LoginFailed(const std::string& message)
{
    vosk::CLog::GetSingleton()->Debug() << "Login failed :(" << std::endl;
    // The third argument is the command of the box's button. Its inner argument goes without
    // quotes because the command already stands inside a quoted argument.
    RunLine("Game::OpenPopUp(\"popup_messagebox\", " + QuoteOutsideMessage(message) +
            ", \"Game::OpenPopUp(popup_login)\")");
}

void CWebInterface::RegisterSucceeded()
{
    vosk::CLog::GetSingleton()->Debug() << "Register successful!" << std::endl;
    CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (options && options->game)
        options->game->registeredUser = true;
    // The silent login takes the stored digest in place of a password, since Register keeps no
    // plain password.
    Login(registrationEmail, registrationPasswordHash, true);
    // The login's outcome arrives only in a later Update, so the line is in place before
    // LoginSucceeded looks for it. The player sees the account message once logged in.
    pendingLine = kAccountCreatedLine;
}

void CWebInterface::RegisterFailed(const std::string& message)
{
    vosk::CLog::GetSingleton()->Debug() << "Register failed :(" << std::endl;
    // The form is opened again the way it was opened before, as recorded by Register, so that the
    // player can correct the entries.
    const char* reopen =
        softRegister ? "\"Game::OpenPopUpSoft(popup_register, 543, 371)\"" : "\"Game::OpenPopUp(popup_register)\"";
    RunLine("Game::OpenPopUp(\"popup_messagebox\", " + QuoteOutsideMessage(message) + ", " + reopen + ")");
}

void CWebInterface::UploadSucceeded(const std::string& uploadId)
{
    vosk::CLog::GetSingleton()->Debug() << "Upload successful!" << std::endl;
    const std::string link = Api().GetServerConfig().ServerAddress + "view.php?id=" + uploadId;
    const std::string quotedLink = vosk::QuoteConsoleArgument(link);
    // The id in the link comes from the server's reply. If the link cannot be quoted, no valid
    // console line can be built, and the failure box is shown instead.
    if (quotedLink.empty()) {
        UploadFailed();
        return;
    }
    RunLine(std::string("Game::OpenPopUp(\"popup_messagebox\", ") + kLevelSharedText +
            ", \"Game::ClosePopUp()\", \"Level shared!\", " + quotedLink + ")");
}

void CWebInterface::UploadFailed() { RunLine(kUploadFailedLine); }

void CWebInterface::DownloadFailed(bool debugLine)
{
    // Callers that have logged a line of their own pass false.
    if (debugLine)
        vosk::CLog::GetSingleton()->Debug() << "Download failed :(" << std::endl;
    RunLine(kDownloadFailedLine);
}

void CWebInterface::NoServer()
{
    vosk::CLog::GetSingleton()->Warning() << "Request not sent: " << kNoServerMessage << std::endl;
    RunLine(OpenPopUpLine({"popup_messagebox", kNoServerMessage, "Game::ClosePopUp()"}));
}

void CWebInterface::Login(const std::string& email, const std::string& password, bool silent)
{
    // The address becomes a console argument in the connecting box, so one that cannot be quoted
    // is treated as invalid before anything is sent.
    if (email.empty() || !vosk::CanQuoteConsoleArgument(email)) {
        LoginFailed(kInvalidEmail);
        return;
    }
    if (password.empty()) {
        LoginFailed("Please enter your password");
        return;
    }
    // For a silent login the password parameter holds the MD5 digest already, and no connecting
    // box opens; hashing it again would make the login fail.
    if (silent) {
        Track(STATE_SILENT_LOGIN, Api().LoginWithHash(email, password));
        return;
    }
    RunLine(OpenPopUpLine({"popup_connecting", "Connecting to...", email}));
    Track(STATE_LOGIN, Api().Login(email, password));
}

void CWebInterface::Register(const std::string& email, const std::string& userName, const std::string& password,
                             const std::string& passwordAgain, bool agreed, bool soft)
{
    // Stored before the checks, because RegisterFailed reads it even when no request is made.
    softRegister = soft;
    // The checks run in order and the first one that fails supplies the only message: an empty
    // password is reported before a mismatch, and a mismatch before a missing user name.
    const char* failure = nullptr;
    if (email.empty() || !vosk::CanQuoteConsoleArgument(email))
        failure = kInvalidEmail;
    else if (password.empty())
        failure = "Please enter at least some kind of a password";
    else if (password != passwordAgain)
        failure = "Sorry, but your passwords didn't match. Try retyping them.";
    else if (userName.empty())
        failure = "Please enter your username";
    else if (!agreed)
        failure = "Sorry but you need to agree to the Terms of Use and Privacy Policy inorder to create an account";
    if (failure) {
        RegisterFailed(failure);
        return;
    }
    // Kept for the login that RegisterSucceeded starts once the account exists.
    registrationEmail = email;
    registrationPasswordHash = GetMD5String(password);
    RunLine(OpenPopUpLine({"popup_connecting", "Creating an account...", ""}));
    Track(STATE_CREATE_ACCOUNT, Api().CreateAccount(email, userName, registrationPasswordHash));
}

void CWebInterface::OpenUploadPopUp(const std::string& levelFile)
{
    const std::string uploadLine = OpenPopUpLine({"popup_upload", levelFile});
    // With a file name that cannot be quoted, neither the upload box nor the login box opens.
    if (uploadLine.empty())
        return;
    if (IsLoggedIn()) {
        RunLine(uploadLine);
        return;
    }
    // The upload box waits for the login: LoginSucceeded runs this line, and CancelRequest drops
    // it.
    pendingLine = uploadLine;
    RunLine(kLoginBoxLine);
}

void CWebInterface::UploadLevel(const std::string& levelFile, const std::string& levelName,
                                const std::string& description, const std::string& tags)
{
    if (!IsLoggedIn()) {
        vosk::CLog::GetSingleton()->Warning() << "You have to be logged in to upload levels" << std::endl;
        return;
    }
    // The cleaning is for the box only; the request below gets the level name as typed.
    const std::string line = OpenPopUpLine({"popup_connecting", "Uploading level...", CleanOutsideLine(levelName)});
    RunLine(line);
    Track(STATE_UPLOAD, Api().UploadLevel(levelFile, levelName, description, tags));
}

void CWebInterface::AutoLogin()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    // The tests go from the player's choice to the state of the login to the server, and the login
    // box opens only when none of them objects.
    if (options && options->game && options->game->playOffline)
        return;
    if (IsLoggedIn())
        return;
    if (!Api().HasServer()) {
        vosk::CLog::GetSingleton()->Debug() << "No level-sharing server is set up: no automatic login" << std::endl;
        return;
    }
    // No password is ever remembered: a remembered address waits in the login box for it.
    RunLine(kLoginBoxLine);
}

bool CWebInterface::ClaimAutoLogin()
{
    // True for the first call on this object and false for later ones.
    const bool first = !autoLoginClaimed;
    autoLoginClaimed = true;
    return first;
}

void CWebInterface::DownloadAndPlayLevel(const std::string& levelId)
{
    // The id goes into a console line, a web address and a cache key, so its form is checked
    // before any of these is built.
    if (!IsValidWebLevelId(levelId)) {
        vosk::CLog::GetSingleton()->Warning()
            << "Level id refused: not 1 to 64 letters, digits, _ or -" << std::endl;
        DownloadFailed(false);
        return;
    }
    if (!IsLoggedIn()) {
        // The same command is stored and comes back here after the login, then passing this test.
        pendingLine = CommandLine("DownloadAndPlayLevel", {levelId});
        RunLine(kLoginBoxLine);
        return;
    }
    const std::string key = "qz://" + levelId;
    CWebFileCache* cache = CWebFileCache::GetSingleton();
    // The cache is asked before the server, so a level already on disk opens even when no server
    // address is set.
    if (cache->HasFile(key)) {
        RunLine(CommandLine("DragNDropFile", {cache->GetFile(key)}));
        return;
    }
    if (!Api().HasServer()) {
        NoServer();
        return;
    }
    const std::string file = cache->MakeFileName(key, "png");
    const std::string open = CommandLine("DragNDropFile", {file});
    // Without a line to open the file, the download would serve no purpose, so none is started.
    if (open.empty())
        return;
    // The stored line first closes the connecting box, then opens the level.
    StartDownload(Api().GetDownloadUrl(levelId), "Game::ClosePopUp();" + open, file, key);
    RunLine(OpenPopUpLine({"popup_connecting", "Downloading level...", levelId}));
}

void CWebInterface::StartDownload(const std::string& url, const std::string& line, const std::string& file,
                                  const std::string& cacheKey)
{
    // A file already on its way is not asked for twice: its one arrival serves the request.
    if (pendingDownloads.count(file) == 0) {
        const unsigned int request = Api().DownloadFile(url, file);
        // The entry starts with started as false; UpdateDownloads sets it when a worker reports
        // that it took the file.
        pendingDownloads.insert({file, {line, cacheKey, false, request}});
    }
    // trackedRequest stays as it was, because UpdateDownloads goes by file names and not by
    // outcome numbers.
    state = STATE_DOWNLOAD;
    downloadStart = vosk::GetGlobalTime();
    WatchRequests();
}

void CWebInterface::OnFileDownloaded(const std::string& file)
{
    // erase returns 1 for a cancelled file and also forgets the name, so a later download to the
    // same path is handled normally.
    if (cancelledDownloads.erase(file) != 0) {
        std::remove(file.c_str());
        return;
    }
    const auto found = pendingDownloads.find(file);
    if (found == pendingDownloads.end()) {
        vosk::CLog::GetSingleton()->Debug() << "Download failed, download a file (" << LoggableName(file)
                                            << " and now we don't know what to do with it" << std::endl;
        DownloadFailed(false);
        return;
    }
    // Copied before the erase, which ends the life of the map entry; the line is still needed
    // below.
    const CPendingDownload pending = found->second;
    pendingDownloads.erase(found);
    // The content decides, not the transfer's success: an error page saved under a png name yields
    // no level XML and is deleted, so it never enters the cache.
    if (ReadLevelPngXml(file).empty()) {
        vosk::CLog::GetSingleton()->Warning()
            << "Downloaded file " << LoggableName(file) << " is not a level: deleted" << std::endl;
        std::remove(file.c_str());
        DownloadFailed(true);
        return;
    }
    // Recorded before the line runs, so that a command in it which asks for the same level finds
    // the file in the cache.
    if (!pending.cacheKey.empty())
        CWebFileCache::GetSingleton()->AddFile(pending.cacheKey, file);
    RunLine(pending.line);
}

void CWebInterface::UpdateDownloads()
{
    CWebApiData& api = Api();
    // A download's time counts from when a worker takes it, not from when it was asked for:
    // one queued behind busy workers has not begun.
    for (const std::string& file : api.TakeStartedDownloads()) {
        const auto found = pendingDownloads.find(file);
        if (found != pendingDownloads.end()) {
            found->second.started = true;
            // One clock serves all downloads and starts again whenever one begins, so the limit
            // counts from the latest start.
            downloadStart = vosk::GetGlobalTime();
        }
    }
    bool running = false;
    // If nothing has started, the time limit below does not apply, however long the queue takes.
    for (const auto& pending : pendingDownloads)
        running = running || pending.second.started;
    bool failed = false;
    for (const std::string& file : api.TakeFailedDownloads()) {
        // Several failures in one poll lead to a single message, and a file that was no longer
        // pending leads to none.
        if (pendingDownloads.erase(file) != 0)
            failed = true;
        // A cancelled download that ended as failed is not waited for any more.
        cancelledDownloads.erase(file);
    }
    const std::vector<std::string> files = api.TakeDownloadedFiles();
    if (files.empty()) {
        if (failed)
            DownloadFailed(true);
        if (pendingDownloads.empty()) {
            // No file arrived and none is pending, so the last download has failed or was already
            // gone.
            state = STATE_IDLE;
        } else if (running &&
                   static_cast<std::uint32_t>(vosk::GetGlobalTime() - downloadStart) > kDownloadTimeOutMs) {
            // The difference is taken modulo 2^32, so it stays right when a 32-bit clock wraps:
            // from 0xFFFFFF00 to 0x100 is 512 ms, well under the limit of 20000.
            DownloadFailed(true);
            state = STATE_IDLE;
            pendingDownloads.clear();
        }
        return;
    }
    if (failed)
        DownloadFailed(true);
    for (const std::string& file : files)
        OnFileDownloaded(file);
    state = STATE_IDLE;
}

void CWebInterface::Update()
{
    if (state == STATE_IDLE)
        return;
    CWebApiData& api = Api();
    api.PollResults();
    bool outcome = false;
    const unsigned int request = api.GetOutcomeRequest();
    // An outcome counts once, when its number first differs from the last one seen. While request
    // 5 is tracked, an arriving 4 is noted and dropped; when 5 arrives, it sets outcome, and later
    // polls that still show 5 do nothing.
    if (request != seenOutcome) {
        seenOutcome = request;
        if (request == trackedRequest)
            outcome = true;
        else
            vosk::CLog::GetSingleton()->Debug()
                << "Dropped the outcome of request " << request << ", an earlier one" << std::endl;
    }

    switch (state) {
    case STATE_LOGIN:
    case STATE_SILENT_LOGIN:
        if (outcome) {
            // The state becomes idle before the handler runs, here and in the cases below, because
            // a handler may start a new request. Clearing it afterwards would stop the polling for
            // that request.
            state = STATE_IDLE;
            const CWebApiLoginInfo& login = api.GetLoginInfo();
            const CWebApiError& error = api.GetError();
            // A reply without an error still fails when the id or the session is empty, since
            // later requests send both.
            if (!login.error && !login.id.empty() && !login.game_session.empty() && !error.failed)
                LoginSucceeded();
            else
                LoginFailed(error.failed ? error.message : "Sorry, email address or password was incorrect.");
        }
        break;
    case STATE_UPLOAD:
        if (outcome) {
            state = STATE_IDLE;
            // The outcome ends the upload either way, so the copy goes on success and on failure.
            DropUploadCopy(uploadCopy);
            if (api.GetResult().code != 2 && !api.GetError().failed)
                UploadSucceeded(api.GetResult().text);
            else
                UploadFailed();
        }
        break;
    case STATE_CREATE_ACCOUNT:
        if (outcome) {
            state = STATE_IDLE;
            const CWebApiError& error = api.GetError();
            // Success needs both a code other than 2 and no transfer error; an error brings its
            // own message, while code 2 alone gets the general one.
            if (api.GetResult().code != 2) {
                if (!error.failed)
                    RegisterSucceeded();
                else
                    RegisterFailed(error.message);
            } else {
                RegisterFailed(error.failed ? error.message : "Sorry, couldn't register because of an unknown error");
            }
        }
        break;
    case STATE_DOWNLOAD:
        UpdateDownloads();
        break;
    case STATE_IDLE:
        break;
    }
}

}  // namespace pindle
