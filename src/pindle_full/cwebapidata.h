#pragma once
// pindle::CWebApiData: the game's client of the level-sharing service, reached through
// GetSingleton (made on first use, deleted at exit). It holds the server settings, read once
// at construction from "updates/server.xml" in the program folder (cwebrecords.h), and the
// game-side copies of the last outcomes, which the main menu, the editor and the web interface
// read.
//
// Requests (login, login with a stored digest, account creation, two-part upload, download)
// are started on the main thread and run on at most two worker threads (webapiworkers.h), so
// the frame never waits for the network. A request that finds 16 others waiting is refused:
// one log line and at once a failure outcome. Without a usable server address (missing,
// unreadable, or not http or https) no request starts: the construction logs one line, and a
// request gets the failure outcome kNoServerMessage at once. Offline play is not affected.
//
// Each request gets a number, counting from 1, which its outcome carries. The workers write
// outcomes into the shared record (CWebApiSharedState) under its SDL mutex; an outcome of an
// older request never replaces a newer one's. PollResults, on the main thread, copies a new
// outcome into the game-side records and collects the files that arrived or failed; the
// game-side records change only there (and the file lists in the Take calls).
//
// Upload: logged out (game-side login record), nothing is sent and the outcome is a failure.
// Part 1 sends id, session, levelname, description, tags (empty fields are left out) and
// "subupload_part1"; without a ticket, or with an upload id other than 1 to 64 of
// [A-Za-z0-9_-], the upload fails there and the player's level file is never touched. The
// level goes as a copy in the temporary folder carrying the upload id, name and description,
// with its 128 x 96 thumbnail (PrepareLevelPngForUpload); both are deleted once the reply is
// read. Their names are made on the main thread. Part 2 sends id, session, upload_id,
// upload_session, "subupload_part2", then the parts "file" and "thumbnail".
//
// CancelRequest ends one request at once: waiting, it is dropped; running, its connection is
// shut (the server sees it close), what was made for it is removed, and no outcome and no
// error line follow.
//
// StopRequests (the manager's Stop, and the destructor) raises the workers' stop flag, which
// their transfers read, drops the waiting requests and waits for the workers (a transfer ends
// within about a second); later requests are refused.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cwebapierror.h"
#include "pindle_full/cwebapisharedstate.h"
#include "pindle_full/cwebrecords.h"
#include "pindle_full/webapireplies.h"
#include "vosk/designpatterns/singleton.h"

namespace pindle {

// The message of a request made while no server address is set.
extern const char* const kNoServerMessage;

class CWebApiData : public vosk::CSingleton<CWebApiData>
{
public:
    CWebApiData();
    ~CWebApiData() override;
    CWebApiData(const CWebApiData&) = delete;
    CWebApiData& operator=(const CWebApiData&) = delete;

    // Each returns the request's number (never 0), also when the request was refused.
    // Login sends the MD5 hex digest of the password; LoginWithHash sends the digest given.
    unsigned int Login(const std::string& email, const std::string& password);
    unsigned int LoginWithHash(const std::string& email, const std::string& passwordHash);
    unsigned int CreateAccount(const std::string& email, const std::string& userName,
                               const std::string& passwordHash);
    unsigned int UploadLevel(const std::string& levelFile, const std::string& levelName,
                             const std::string& description, const std::string& tags);
    unsigned int DownloadFile(const std::string& url, const std::string& localFile);

    // ServerAddress + "api_download.php?id=" + id + "&session=" + game_session + "&level_id="
    // + levelId, the three values percent-escaped.
    std::string GetDownloadUrl(const std::string& levelId) const;

    // True when the shared record held something new (an outcome or files).
    bool PollResults();
    std::vector<std::string> TakeDownloadedFiles();
    std::vector<std::string> TakeFailedDownloads();
    // The downloads that workers have begun since the last call (collected by PollResults,
    // whether or not anything else is new).
    std::vector<std::string> TakeStartedDownloads();

    const CWebApiLoginInfo& GetLoginInfo() const;
    const CWebApiResult& GetResult() const;
    const CWebApiError& GetError() const;
    // The request number of the last outcome polled; 0 before the first.
    unsigned int GetOutcomeRequest() const;
    const CWebServerConfig& GetServerConfig() const;
    // The server address is an http or https address.
    bool HasServer() const;

    // The address of one of the service's pages (ServerAddress followed by the page), when
    // the server address is an http or https address; empty otherwise.
    std::string GetPageAddress(const std::string& page) const;

    // The player gave up on the request: it ends at once, without an outcome or an error line
    // (a download ends as failed); nothing when it ended already.
    void CancelRequest(unsigned int number);
    void StopRequests();

    // True the first time it is asked, false after: the update check that a login starts
    // (CUpdateDownloaderTask) runs once for this client, whoever logs in. The client lives as
    // long as the game's run, so a new client (the next run in the same process) checks again.
    bool ClaimUpdateCheck();

    class CWebApiDataImpl;

private:
    std::unique_ptr<CWebApiDataImpl> impl;
};

// Opens the service's page in the player's browser (pindle::OpenWithShell) when the server
// address is an http or https address; otherwise logs one line. True when the opener started.
bool OpenServicePage(const std::string& page);

// True for an address beginning with "http://" or "https://" (any case) without control bytes.
bool IsWebServerAddress(const std::string& address);

// The text with every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" written as "%XX".
std::string EscapeUrlValue(const std::string& text);

}  // namespace pindle
