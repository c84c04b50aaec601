#pragma once
// The HTTP transfers of the online services: a GET whose body becomes a local file, and POSTs
// of multipart forms of text fields, optionally followed by file parts. Each call blocks its
// thread until the transfer ends and owns its own handle, form, error buffer and body, so any
// number of threads may call at once. libcurl must have been initialised once (in main)
// before the first transfer.
//
// A transfer fails when the library fails it, and also when:
// - the server answers with an HTTP error status (400 and above: "The requested URL returned
//   error: 404"),
// - connecting takes longer than the connect limit, the data runs slower than the low-speed
//   limit for the low-speed time, or the whole transfer outlasts the total limit,
// - the body grows past the body cap ("Maximum file size exceeded"),
// - the stop flag is raised (at exit), which the progress callback reads,
// - its request is cancelled (CHttpCancel): the connection is shut at once, and the failure
//   (CURLE_ABORTED_BY_CALLBACK) is the caller's own wish, so nothing is logged for it,
// - for a GET, the local file cannot be written.
// Every failure writes one error line "Error: [<code>] - <text>" (the library's code and text)
// to the log; no URL, form value or session is ever logged.
//
// GET: redirects are followed at most 5 times, each judged before it is taken
// (IsAllowedRedirect): to https always, to http only from http, nowhere else. The body streams into a
// temporary file beside the target, which replaces the target (safe save) only when the whole
// body came; after a failure an existing target is unchanged and no file is left behind.
// POST: redirects are not followed (a 3xx reply's body is the result). Text fields come first,
// in list order, then the file parts; a field or file whose name or value is empty is left
// out. File parts carry the library's default file name and type. Only http and https URLs
// are used; the library's TLS checks stay on. The first transfer to a plain http address that
// is not the loopback logs one warning, the login digest and the session travelling unencrypted
// there: the first of the owner whose flag the limits name (the web client's workers, an
// update check), so a new owner warns again; without a flag, each transfer warns once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pindle {

struct CWebApiError;

// Ordered name and value pairs: form fields, or part names and local file paths.
typedef std::vector<std::pair<std::string, std::string>> CHttpFields;

// The process-wide stop flag that every transfer reads unless its limits name another one.
std::atomic<bool>& GetHttpStopFlag();
// Raises the process-wide flag: running transfers end within about a second, new ones fail.
void StopHttpTransfers();

// Called first on a thread that runs transfers in the background (the web client's workers,
// the update check): the thread steps behind the frame (platform::MoveCallingThreadToBackground),
// so that streaming a file or waiting on a slow reply never delays a frame on a shared
// processor. When the system refuses, one line is logged and the thread works on as it was.
void RunTransfersInBackground();

// A request's cancel switch, shared by the thread whose transfers serve the request and the
// thread that cancels it. Cancel raises it and shuts down the connection of the transfer that
// runs (the server sees it close, the transfer wakes and ends at once); a transfer that starts
// afterwards fails before it connects.
class CHttpCancel
{
public:
    void Cancel();
    bool IsCancelled() const { return cancelled.load(); }

    // The transfer's own: a socket it opened (it may try two addresses at once), and its
    // close. False from Attach when the request is cancelled already (the socket is then not
    // kept).
    bool Attach(int socket);
    void Detach(int socket);

private:
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    std::vector<int> sockets;
};

struct CHttpLimits
{
    long connectTimeoutMs = 10000;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds is aborted.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 15;
    // 0: no limit on the whole transfer.
    long totalTimeoutMs = 30000;
    std::uint64_t maxBodyBytes = 1024u * 1024u;
    const std::atomic<bool>* stop = &GetHttpStopFlag();
    // The request's cancel switch; none: the transfer cannot be cancelled alone.
    CHttpCancel* cancel = nullptr;
    // The owner's record that it warned of plain http already; none: the transfer's own.
    std::atomic<bool>* plainHttpWarned = nullptr;

    // Form replies, which a player waits for behind the connecting box: 15 s in all, 1 MiB.
    static CHttpLimits FormReply();
    // Forms that carry files (a level and its thumbnail): 30 s in all, a reply of 1 MiB.
    static CHttpLimits FileUpload();
    // Level files: 19 s in all (inside the web interface's 20 s), kMaxLevelFileSize.
    static CHttpLimits LevelFile();
    // Update files: the caller's cap, 10 minutes in all.
    static CHttpLimits UpdateFile(std::uint64_t maxBytes);
};

// The message of a transfer that could not resolve its host name.
extern const char* const kHttpHostNotFoundMessage;

// True when the whole body was received and the local file replaced by it. After a failure
// `failure`, when given, holds the library's code of it (CURLE_OPERATION_TIMEDOUT: a time
// limit, CURLE_FILESIZE_EXCEEDED: the body cap).
bool HttpGetToFile(const std::string& url, const std::string& localFile,
                   const CHttpLimits& limits = CHttpLimits::LevelFile(), int* failure = nullptr);

// The host of the URL is this machine: "localhost", a dotted address of 127/8 or [::1].
bool IsLoopbackUrl(const std::string& url);
// A redirect may go to https from anywhere, to http only from http; any other scheme, or
// leaving https, is refused.
bool IsAllowedRedirect(const std::string& from, const std::string& to);

// The reply body; empty after a failure, which is also recorded in `error` when one is given.
std::string HttpPostForm(const std::string& url, const CHttpFields& fields, CWebApiError* error,
                         const CHttpLimits& limits = CHttpLimits::FormReply());
std::string HttpPostFormWithFiles(const std::string& url, const CHttpFields& files, const CHttpFields& fields,
                                  CWebApiError* error, const CHttpLimits& limits = CHttpLimits::FormReply());

// The write callback of a body kept in memory: appends size x count bytes to the string
// (`target`, a std::string*) and returns that count; without a target it returns 0, which
// makes the library abort the transfer.
std::size_t HttpAppendToString(void* data, std::size_t size, std::size_t count, void* target);

// Records a failed transfer: failed set; the message is kHttpHostNotFoundMessage for code 6
// (host not resolved), else the library's text. Nothing happens without a record.
void SetHttpError(int code, CWebApiError* error, const std::string& libraryText);

}  // namespace pindle
