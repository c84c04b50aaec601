#pragma once
// pindle::CUpdateDownloaderTask (task maker "updatedownloader"; the manager starts it as
// "UpdateDownloader" when the game option automaticUpdates is set, and again after each
// successful login): once per run, and only while the player is logged in, asks the update
// server whether the installed data version ("version.xml" in the program folder, root
// "VersionInfo", attribute "current_version") has an update, downloads the offered file into
// the system temporary folder and records it in "updates/update_info.xml" and
// "updates/checksum.txt" in the user's application-data folder. Nothing here runs or applies
// the downloaded file: the two files are the hand-over to whatever applies it. The checksum
// shows that the file arrived whole, not where it came from.
//
// Start returns false (the task waits in the kernel's paused list). Logged out it does
// nothing, and a later Start may try again; once the worker was started, every later Start
// of the run does nothing, whoever logs in: the run's web client (CWebApiData, which lives as
// long as the run) holds that its update check was taken (ClaimUpdateCheck), so the next run
// in the same process, with its own client, checks again.
//
// The worker is one SDL thread. Everything it needs (versions, the recorded update, the
// update server, the account id and session, the paths) is read or made on the main thread
// before it starts; it touches nothing of the game but the log. Its transfers read the
// process-wide HTTP stop flag: at exit the flag is raised (StopHttpTransfers) and
// JoinUpdateWorker waits for the thread, which then ends within about a second.
//
// Worker: when the recorded update is ready for the current version (IsUpdateReady) nothing
// is sent. Otherwise the query: POST UpdateServer + "?v=" + current version with the fields
// id, session, v and app_v (the program's 8-character version text); the reply is read by
// ParseUpdateReply. A valid offer is downloaded to the temporary folder as
// <8 random><"u"><update_from><"u"><update_to>".tmp", a file made new there under a name from
// the system's random source, and recorded: the checksum file holds the offered checksum and
// a line end, the update info file is written by WriteUpdateInfo. A download that failed is
// recorded all the same; the next run finds the file missing or its checksum wrong, and asks
// again. A download that ran out of its time limit or past the size cap would do so on every
// run: its offer is kept in kFailedUpdateFile, and the same offer is not downloaded again
// (one line says so) until the server offers another; a download that succeeds removes it.
// Each file is written through the safe-save path; a file that cannot be written gives one
// error line.
//
// ParseUpdateReply: the body split at line feeds (empty pieces dropped), each line trimmed;
// "update_from:", "update_to:", "file:" and "checksum:" at the start of a line set their
// value to the rest of the line. Valid when the checksum is exactly 32 printable ASCII
// characters (the engine checksum's own: a blank may be among them) and file,
// update_from and update_to are set. A reply that names a key twice, a version that is not 1
// to 32 of [A-Za-z0-9._-] or holds "..", a file that is not an http or https address or is
// longer than kMaxUpdateUrlLength, or a checksum of other characters is refused with one
// warning line (an empty reply, the answer when there is no update, logs
// nothing).

#include <atomic>
#include <cstddef>
#include <string>

#include "pindle_full/cwebrecords.h"
#include "pindle_full/digests.h"
#include "vosk/tasks/task.h"

namespace pindle {

// The files of the update service, relative to their folders.
extern const char* const kVersionFile;      // "version.xml", program folder
extern const char* const kUpdateInfoFile;   // "updates/update_info.xml", user data folder
extern const char* const kChecksumFile;     // "updates/checksum.txt", user data folder
// The offer whose download ran out of time or was too large: "updates/update_failed.txt",
// user data folder.
extern const char* const kFailedUpdateFile;

// The largest update file taken.
constexpr unsigned long long kMaxUpdateFileBytes = 256ull * 1024ull * 1024ull;
// The longest version text taken from a reply.
constexpr std::size_t kMaxUpdateVersionLength = 32;
// The longest update file address taken from a reply.
constexpr std::size_t kMaxUpdateUrlLength = 2048;

// An update offered by the update server, and where it goes.
struct CUpdateOffer
{
    bool valid = false;
    std::string file;
    std::string checksum;
    std::string update_from;
    std::string update_to;
    std::string downloadedFile;
    std::string checksumFile;
    std::string updateInfoFile;
};

// What the worker thread gets; it owns nothing else.
struct CUpdateWorkerData
{
    std::string currentVersion;
    CUpdateInfo recorded;
    CWebServerConfig server;
    std::string checksumFile;
    std::string updateInfoFile;
    std::string id;
    std::string session;
    // Where the record of an offer that failed for good goes (kFailedUpdateFile).
    std::string failedOfferFile;
    // The system's temporary folder, ending in "/".
    std::string tempFolder;
    // The query and the download warn of plain http once.
    mutable std::atomic<bool> plainHttpWarned{false};
};

class CUpdateDownloaderTask : public vosk::CTask
{
public:
    CUpdateDownloaderTask();
    ~CUpdateDownloaderTask() override;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override { return false; }
};

// 1 to 32 characters of A-Z, a-z, 0-9, ".", "_" and "-", without "..".
bool IsSafeUpdateVersion(const std::string& version);

void ParseUpdateReply(const std::string& reply, CUpdateOffer& offer);

// The two lines of the update info file: "<UpdateInfo " and the attributes checksum_file,
// filename, update_from_version and update_version, each as name="value" and a blank (the
// values escaped as XML attribute values), then ">"; then "</UpdateInfo>". Each line ends
// with a line feed.
std::string FormatUpdateInfo(const CUpdateInfo& info);
// Writes FormatUpdateInfo to the path through the safe-save path; false (one error line)
// when it cannot be written.
bool WriteUpdateInfo(const std::string& path, const CUpdateInfo& info);

// The recorded update of the update info file at the path: its four attributes, all empty
// when the file is missing, unreadable or larger than kMaxRecordFileBytes.
CUpdateInfo ReadUpdateInfo(const std::string& path);
// The attribute "current_version" of the root of the file; empty when missing.
std::string ReadCurrentVersion(const std::string& path);

// Main thread: fills the worker's record from the files, the login record and the folders
// (creating the "updates" folder) and starts the thread; false (one line) when no thread
// could be made. At most one worker runs: a finished one is joined first.
bool StartUpdateWorker();
// Waits for the worker thread, when one was started and not yet waited for. At exit the HTTP
// stop flag is raised first, so the wait is short. Main thread only.
void JoinUpdateWorker();

// The worker's steps, each usable on its own (any thread).
void RunUpdateWorker(const CUpdateWorkerData& data);
// The reply body of the query; empty after a failure (logged by the transfer).
std::string QueryUpdate(const CUpdateWorkerData& data);
// Makes the offer's downloaded file new in the temporary folder and fetches it into it; true
// when the whole file arrived. A failed download leaves no file; `failure`, when given, holds
// the transfer's code (see HttpGetToFile). plainHttpWarned: the owner's flag (CHttpLimits).
bool DownloadUpdateFile(CUpdateOffer& offer, const std::string& tempFolder, int* failure = nullptr,
                        std::atomic<bool>* plainHttpWarned = nullptr);
// The text that tells two offers apart: their four values.
std::string UpdateOfferIdentity(const CUpdateOffer& offer);
// Writes the checksum file and the update info file; true when both were written.
bool StoreDownloadedUpdate(const CUpdateOffer& offer);

}  // namespace pindle
