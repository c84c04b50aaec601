#pragma once
// pindle::CWebInterface: the game side of the online services, reached through GetSingleton
// (made on first use, deleted at exit). Pop-ups, manager commands and the editor call it to
// log in, create an account, upload a level and play a shared level; it checks what the player
// typed, shows what follows as pop-ups and message boxes, keeps the remembered account
// (cwebrecords.h) and one console line to run after the next successful login.
//
// Every effect is a console line run with pindle::ExecuteConsoleLine: "Game::" and a command
// with its arguments. Inserted values (addresses, file paths, ids, links, names) are made
// literals by vosk::QuoteConsoleArgument, so that typed and outside texts can never split or
// run a line; a value the quoting refuses (a double quote, a line break, a NUL byte) is never
// sent. Texts from the service or the transfer are cleaned first: double quotes and control
// characters dropped, at most 200 characters a line; of the service's problem list at most 10
// lines, joined by line feeds. Passwords never enter a line, the log or a file.
//
// Checks, in order, each failure a message box whose button reopens the box:
//   Login:    e-mail empty or refused, "Please enter a valid email address"; password empty,
//             "Please enter your password" (button "Game::OpenPopUp(popup_login)"; debug
//             line "Login failed :(").
//   Register: e-mail empty or refused; password empty, "Please enter at least some kind of a
//             password"; passwords differ (exact comparison), "Sorry, but your passwords
//             didn't match. Try retyping them."; user name empty, "Please enter your
//             username"; terms not agreed (button "Game::OpenPopUp(popup_register)", or
//             "Game::OpenPopUpSoft(popup_register, 543, 371)" for the soft box; debug line
//             "Register failed :(").
// A request that passes its checks shows the connecting box and starts the web API client's
// request, whose number the interface tracks (without a server address the client sends
// nothing and its outcome, kNoServerMessage, is there at once): the updater job (every 10 ms, main
// thread, made with the request and ended once nothing is tracked) polls the client and judges
// only the tracked request's outcome;
// an earlier request's outcome is dropped with a debug line.
//
// Outcomes: a login succeeds with no error, an id and a session: "Login successful!", then
// "Game::ClosePopUp();Game::RefreshLogin()", "Game::RefreshLogin()", with the game option
// automaticUpdates the line that starts the update downloader (kStartUpdateDownloaderLine:
// the start-up attempt found nobody logged in), and the pending line;
// else the login box's message (the transfer's message, or "Sorry, email address or password
// was incorrect."), the pending line kept. An account creation that succeeds sets the game
// option registeredUser and logs in silently with the digest kept in memory; that login shows
// the account-created box. An upload shows the level-shared box with the level's page
// ("view.php?id=" and the id) or the upload failed box.
//
// DownloadAndPlayLevel takes ids of 1 to 64 of [A-Za-z0-9_-] only (others: one line and the
// download failed box). Logged out, the request waits as the pending line behind the login
// box. A level in the web file cache opens at once ("Game::DragNDropFile(file)"); otherwise
// it is downloaded into a new cache file name and opens with
// "Game::ClosePopUp();Game::DragNDropFile(file)" when it has arrived and reads as a level; only
// then does the cache record it. A file that is no level is deleted and the download failed
// box shows, as it does for a failed transfer and when no file has arrived 20000 ms (engine
// time) after a worker last took a download from the queue (one waiting behind busy workers
// has not started, and its time does not run). Without a server address a download that the
// cache cannot serve shows kNoServerMessage at once.
//
// Logged out, OpenUploadPopUp keeps the upload box line as the pending line and opens the
// login box; UploadLevel does nothing but log "You have to be logged in to upload levels".
// AutoLogin does nothing when the game option playOffline is set or the player is logged in,
// and without a server address (one debug line); otherwise it opens the login box, which fills in a remembered address and waits for the
// password. Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "pindle_full/cwebrecords.h"
#include "vosk/designpatterns/singleton.h"

namespace pindle {

class CWebInterface : public vosk::CSingleton<CWebInterface>
{
public:
    enum EState
    {
        STATE_IDLE,
        STATE_LOGIN,
        STATE_SILENT_LOGIN,
        STATE_UPLOAD,
        STATE_CREATE_ACCOUNT,
        STATE_DOWNLOAD
    };

    // What the account-creation box last held; kept for this run only, never written.
    struct CTextFields
    {
        std::string email;
        std::string userName;
        std::string password;
        std::string passwordAgain;
        bool agreed = false;
    };

    // Reads the remembered account (vosk::GetUserDataReadPath of "updates/userinfo.xml").
    CWebInterface();
    ~CWebInterface() override;
    CWebInterface(const CWebInterface&) = delete;
    CWebInterface& operator=(const CWebInterface&) = delete;

    void Login(const std::string& email, const std::string& password, bool silent);
    void Register(const std::string& email, const std::string& userName, const std::string& password,
                  const std::string& passwordAgain, bool agreed, bool soft);
    void OpenUploadPopUp(const std::string& levelFile);
    // The level's copy that the editor made for an upload in the temporary folder: the
    // interface deletes it when the upload's outcome comes, when the upload box is cancelled
    // (DropUploadCopy), when a newer copy takes its place, and at exit.
    void SetUploadCopy(const std::string& file);
    void DropUploadCopy(const std::string& file);
    // Escape on the connecting box: the request it stands for ends (its transfer at once, an
    // upload's copy of the level with it) and is forgotten, so that no box follows it (a
    // download that arrives after all is deleted without a word).
    void CancelRequest();
    // Logged in, the upload starts and the interface owns the level's copy until its outcome.
    void UploadLevel(const std::string& levelFile, const std::string& levelName, const std::string& description,
                     const std::string& tags);
    void AutoLogin();
    // The run's one automatic login (the main menu's first scene that followed no welcome
    // screen): true the first time it is asked, false after, also when the login then did
    // nothing (offline). The web interface lives as long as the game's run, so the next run in
    // the same process, with its own, logs in by itself again.
    bool ClaimAutoLogin();
    bool IsAutoLoginClaimed() const { return autoLoginClaimed; }
    void DownloadAndPlayLevel(const std::string& levelId);

    // The remembered account and its file ("updates/userinfo.xml" under the user-data write
    // path, mode 0600): the address is written only with the tick, and stays in memory for
    // this run either way; true when the file was written.
    CUserInfo& GetUserInfo() { return userInfo; }
    bool SaveUserInfo() const;
    CTextFields& GetTextFields() { return textFields; }

    // One step of the request tracking; the updater job calls it every 10 ms.
    void Update();
    // Makes the updater job unless it runs: it ends itself once nothing is tracked.
    void WatchRequests();
    // Downloads the URL into the file and runs the line when it has arrived as a level,
    // which the web file cache then records under the key.
    void StartDownload(const std::string& url, const std::string& line, const std::string& file,
                       const std::string& cacheKey);
    void OnFileDownloaded(const std::string& file);

    bool IsLoggedIn() const;
    EState GetState() const { return state; }
    const std::string& GetPendingLine() const { return pendingLine; }
    bool IsSoftRegister() const { return softRegister; }
    const std::string& GetRegistrationEmail() const { return registrationEmail; }
    std::size_t GetPendingDownloadCount() const { return pendingDownloads.size(); }
    // The pending downloads that a worker has taken (as far as Update has heard).
    std::size_t GetStartedDownloadCount() const
    {
        std::size_t count = 0;
        for (const auto& pending : pendingDownloads)
            count += pending.second.started ? 1 : 0;
        return count;
    }

    class CUpdateWebInterface;

private:
    struct CPendingDownload
    {
        std::string line;
        std::string cacheKey;
        // A worker has taken it: its time runs.
        bool started = false;
        // Its request's number, by which it is cancelled.
        unsigned int request = 0;
    };

    void Track(EState newState, unsigned int request);
    void LoginSucceeded();
    void LoginFailed(const std::string& message);
    void RegisterSucceeded();
    void RegisterFailed(const std::string& message);
    void UploadSucceeded(const std::string& uploadId);
    void UploadFailed();
    void DownloadFailed(bool debugLine);
    void UpdateDownloads();
    // A message box about a request that was never sent.
    void NoServer();

    EState state = STATE_IDLE;
    std::string pendingLine;
    CUserInfo userInfo;
    CTextFields textFields;
    bool softRegister = false;
    std::string registrationEmail;
    std::string registrationPasswordHash;
    bool autoLoginClaimed = false;
    CUpdateWebInterface* updater = nullptr;
    std::map<std::string, CPendingDownload> pendingDownloads;
    std::set<std::string> cancelledDownloads;
    std::string uploadCopy;
    std::uint32_t downloadStart = 0;
    unsigned int trackedRequest = 0;
    unsigned int seenOutcome = 0;
};

}  // namespace pindle
