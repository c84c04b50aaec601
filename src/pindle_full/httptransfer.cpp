#include "pindle_full/httptransfer.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>

#include "pindle_full/cwebapierror.h"
#include "pindle_full/levelpng.h"
#include "platform/atomic_file.h"
#include "platform/tcp_socket.h"
#include "platform/thread_priority.h"
#include "vosk/tasks/log.h"

namespace pindle {

const char* const kHttpHostNotFoundMessage =
    "Couldn't find host. Check that your firewall allows pindle.exe to connect to the internet";

namespace {

// The HTTP library is opened on the first transfer, not with the program: it and the
// libraries it needs (some thirty) would otherwise be loaded and relocated before the game's
// first frame. Opened once, by whichever thread asks first (the others wait), and initialised
// right after; its functions are looked up all or none.
const char* const kCurlLibrary = "libcurl.so.4";

struct SCurl
{
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_mime* (*mimeInit)(CURL*) = nullptr;
    void (*mimeFree)(curl_mime*) = nullptr;
    curl_mimepart* (*mimeAddpart)(curl_mime*) = nullptr;
    CURLcode (*mimeName)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mimeData)(curl_mimepart*, const char*, size_t) = nullptr;
    CURLcode (*mimeFiledata)(curl_mimepart*, const char*) = nullptr;
};

template <class F>
bool Resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

// The library's functions; null, with one log line, when it cannot be had.
const SCurl* Curl()
{
    static SCurl curl;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = ::dlopen(kCurlLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            vosk::CLog::GetSingleton()->Error()
                << "Cannot open the HTTP library: " << (why ? why : kCurlLibrary) << std::endl;
            return;
        }
        SCurl f;
        const bool all = Resolve(library, "curl_global_init", f.globalInit) &&
                         Resolve(library, "curl_easy_init", f.easyInit) &&
                         Resolve(library, "curl_easy_cleanup", f.easyCleanup) &&
                         Resolve(library, "curl_easy_setopt", f.easySetopt) &&
                         Resolve(library, "curl_easy_getinfo", f.easyGetinfo) &&
                         Resolve(library, "curl_easy_perform", f.easyPerform) &&
                         Resolve(library, "curl_easy_strerror", f.easyStrerror) &&
                         Resolve(library, "curl_mime_init", f.mimeInit) &&
                         Resolve(library, "curl_mime_free", f.mimeFree) &&
                         Resolve(library, "curl_mime_addpart", f.mimeAddpart) &&
                         Resolve(library, "curl_mime_name", f.mimeName) &&
                         Resolve(library, "curl_mime_data", f.mimeData) &&
                         Resolve(library, "curl_mime_filedata", f.mimeFiledata);
        if (!all) {
            vosk::CLog::GetSingleton()->Error()
                << "Cannot open the HTTP library: " << kCurlLibrary << " lacks a function the game uses" << std::endl;
            return;
        }
        // Initialised once for the process; a process that did so already is not harmed.
        if (f.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            vosk::CLog::GetSingleton()->Error() << "Cannot initialise the HTTP library" << std::endl;
            return;
        }
        curl = f;
        loaded = true;
    });
    return loaded ? &curl : nullptr;
}

const long kMaxRedirects = 5;
// Bytes the library reads at a time: a large body reaches its file in fewer, larger writes.
const long kReceiveBufferBytes = 512L * 1024L;
// The library hands a body over in pieces of at most 16 KiB; a download gathers this many
// bytes of them before it writes, one system call where there would be sixteen.
const std::size_t kGatheredFileBytes = 256u * 1024u;
const char* const kWebProtocols = "http,https";

// The scheme of a URL in lower case ("http"), empty when it has none.
std::string SchemeOf(const std::string& url)
{
    const std::string::size_type colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return std::string();
    }
    return scheme;
}

// The host of an http(s) URL in lower case, without brackets, port or user part.
std::string HostOf(const std::string& url)
{
    const std::string::size_type start = url.find("://");
    if (start == std::string::npos)
        return std::string();
    std::string authority = url.substr(start + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const std::string::size_type at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        const std::string::size_type close = authority.find(']');
        host = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return host;
}

// The warning, unless the flag says it was given already.
void WarnOnceIfPlainHttp(const std::string& url, std::atomic<bool>& warned)
{
    if (SchemeOf(url) != "http" || IsLoopbackUrl(url) || warned.exchange(true))
        return;
    vosk::CLog::GetSingleton()->Warning()
        << "The online server is reached over plain http: the login digest and the session travel unencrypted "
           "(use an https address in updates/server.xml)"
        << std::endl;
}

// Where a body goes: a string in memory or a temporary file beside a download's target.
struct CBodySink
{
    // Set while a GET follows redirects itself: the bodies of 3xx replies are dropped.
    CURL* redirectsOf = nullptr;
    std::string* text = nullptr;
    platform::CAtomicFileWriter* file = nullptr;
    std::uint64_t received = 0;
    std::uint64_t cap = 0;
    bool tooLarge = false;
    std::string writeError;
    // A download's bytes not yet written to its file.
    std::string gathered;

    // Keeps a piece of a download's body; false when a write failed.
    bool KeepForFile(const char* data, std::size_t bytes)
    {
        if (gathered.size() + bytes > kGatheredFileBytes && !FlushToFile())
            return false;
        if (bytes >= kGatheredFileBytes)
            return file->Write(data, bytes, writeError);
        if (gathered.capacity() < kGatheredFileBytes)
            gathered.reserve(kGatheredFileBytes);
        gathered.append(data, bytes);
        return true;
    }

    // Writes what was gathered; false when that failed.
    bool FlushToFile()
    {
        if (gathered.empty())
            return true;
        const bool written = file->Write(gathered.data(), gathered.size(), writeError);
        gathered.clear();
        return written;
    }
};

std::size_t WriteBody(void* data, std::size_t size, std::size_t count, void* user)
{
    CBodySink* sink = static_cast<CBodySink*>(user);
    if (!sink || (count != 0 && size > std::numeric_limits<std::size_t>::max() / count))
        return 0;
    const std::size_t bytes = size * count;
    if (sink->redirectsOf) {
        long status = 0;
        Curl()->easyGetinfo(sink->redirectsOf, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400)
            return bytes;
    }
    if (bytes > sink->cap - sink->received) {
        sink->tooLarge = true;
        return 0;
    }
    sink->received += bytes;
    if (sink->file)
        return sink->KeepForFile(static_cast<const char*>(data), bytes) ? bytes : 0;
    return HttpAppendToString(data, size, count, sink->text);
}

// What a transfer's callbacks read: the stop flag and the request's cancel switch.
struct SStopSwitches
{
    const std::atomic<bool>* stop = nullptr;
    CHttpCancel* cancel = nullptr;

    bool Raised() const { return (stop && stop->load()) || (cancel && cancel->IsCancelled()); }
};

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const SStopSwitches*>(user)->Raised() ? 1 : 0;
}

// The transfer's sockets, opened and closed here so that the cancel switch can shut the one
// that is connected.
curl_socket_t OpenTransferSocket(void* user, curlsocktype, struct curl_sockaddr* address)
{
    CHttpCancel* cancel = static_cast<SStopSwitches*>(user)->cancel;
    const int socket = platform::OpenSocket(address->family, address->socktype, address->protocol);
    if (socket < 0)
        return CURL_SOCKET_BAD;
    if (cancel && !cancel->Attach(socket)) {
        platform::CloseSocket(socket);
        return CURL_SOCKET_BAD;
    }
    return socket;
}

int CloseTransferSocket(void* user, curl_socket_t socket)
{
    if (CHttpCancel* cancel = static_cast<SStopSwitches*>(user)->cancel)
        cancel->Detach(socket);
    return platform::CloseSocket(socket);
}

// One easy handle with its error buffer, released on every way out.
class CTransfer
{
public:
    // No handle when the library cannot be had (Curl has said why).
    CTransfer() : handle(Curl() ? Curl()->easyInit() : nullptr) { errorBuffer[0] = '\0'; }
    ~CTransfer()
    {
        if (mime)
            Curl()->mimeFree(mime);
        if (handle)
            Curl()->easyCleanup(handle);
    }
    CTransfer(const CTransfer&) = delete;
    CTransfer& operator=(const CTransfer&) = delete;

    CURL* Get() const { return handle; }

    // The plain-http warning, once for the owner of the limits (or for this transfer when
    // they have no owner), for the URL and every address it is redirected to.
    void WarnIfPlainHttp(const std::string& url) { WarnOnceIfPlainHttp(url, *warned); }

    // The options every transfer shares.
    void Configure(const std::string& url, const CHttpLimits& limits, CBodySink& sink)
    {
        if (limits.plainHttpWarned)
            warned = limits.plainHttpWarned;
        WarnIfPlainHttp(url);
        Curl()->easySetopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        Curl()->easySetopt(handle, CURLOPT_URL, url.c_str());
        Curl()->easySetopt(handle, CURLOPT_PROTOCOLS_STR, kWebProtocols);
        Curl()->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
        Curl()->easySetopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        Curl()->easySetopt(handle, CURLOPT_FAILONERROR, 1L);
        Curl()->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        Curl()->easySetopt(handle, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        Curl()->easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
        Curl()->easySetopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        sink.cap = limits.maxBodyBytes;
        const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max());
        Curl()->easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(sink.cap < largest ? sink.cap : largest));
        Curl()->easySetopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
        Curl()->easySetopt(handle, CURLOPT_WRITEDATA, &sink);
        Curl()->easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
        switches.stop = limits.stop;
        switches.cancel = limits.cancel;
        Curl()->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, CheckStop);
        Curl()->easySetopt(handle, CURLOPT_XFERINFODATA, &switches);
        Curl()->easySetopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenTransferSocket);
        Curl()->easySetopt(handle, CURLOPT_OPENSOCKETDATA, &switches);
        Curl()->easySetopt(handle, CURLOPT_CLOSESOCKETFUNCTION, CloseTransferSocket);
        Curl()->easySetopt(handle, CURLOPT_CLOSESOCKETDATA, &switches);
    }

    // True when the transfer stopped because its request was cancelled: the caller's wish,
    // not a failure to report.
    bool Cancelled() const { return switches.cancel && switches.cancel->IsCancelled(); }

    // Before a transfer starts: true when it must not (the stop flag or the cancel switch).
    bool StopRaised() const { return switches.Raised(); }

    // Adds the fields whose name and value are both non-empty, in order; files as file parts.
    // False (with the library's code) when a file part cannot be read.
    CURLcode AddForm(const CHttpFields& fields, const CHttpFields* files)
    {
        mime = Curl()->mimeInit(handle);
        if (!mime)
            return CURLE_OUT_OF_MEMORY;
        for (const auto& [name, value] : fields) {
            if (name.empty() || value.empty())
                continue;
            curl_mimepart* part = Curl()->mimeAddpart(mime);
            if (!part || Curl()->mimeName(part, name.c_str()) != CURLE_OK ||
                Curl()->mimeData(part, value.data(), value.size()) != CURLE_OK)
                return CURLE_OUT_OF_MEMORY;
        }
        if (files) {
            for (const auto& [name, path] : *files) {
                if (name.empty() || path.empty())
                    continue;
                curl_mimepart* part = Curl()->mimeAddpart(mime);
                if (!part || Curl()->mimeName(part, name.c_str()) != CURLE_OK)
                    return CURLE_OUT_OF_MEMORY;
                const CURLcode code = Curl()->mimeFiledata(part, path.c_str());
                if (code != CURLE_OK)
                    return code;
            }
        }
        Curl()->easySetopt(handle, CURLOPT_MIMEPOST, mime);
        return CURLE_OK;
    }

    // The code and text that describe a failed transfer; our own reasons take precedence over
    // the library's code for them.
    void Describe(CURLcode code, const CBodySink& sink, int& finalCode, std::string& text) const
    {
        finalCode = code;
        text = errorBuffer;
        if (sink.tooLarge) {
            finalCode = CURLE_FILESIZE_EXCEEDED;
            text = Curl()->easyStrerror(CURLE_FILESIZE_EXCEEDED);
        } else if (!sink.writeError.empty()) {
            finalCode = CURLE_WRITE_ERROR;
            text = std::string(Curl()->easyStrerror(CURLE_WRITE_ERROR)) + ": " + sink.writeError;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.empty())
            text = Curl()->easyStrerror(static_cast<CURLcode>(finalCode));
    }

    // Our own reason for a failed transfer, which the library's buffer then carries.
    void SetReason(const std::string& text)
    {
        std::snprintf(errorBuffer, sizeof(errorBuffer), "%s", text.c_str());
    }

private:
    CURL* handle;
    std::atomic<bool> ownWarned{false};
    std::atomic<bool>* warned = &ownWarned;
    curl_mime* mime = nullptr;
    char errorBuffer[CURL_ERROR_SIZE];
    SStopSwitches switches;
};

void LogHttpError(int code, const std::string& text)
{
    vosk::CLog::GetSingleton()->Error() << "Error: [" << code << "] - " << text << std::endl;
}

std::string PostForm(const std::string& url, const CHttpFields* files, const CHttpFields& fields,
                     CWebApiError* error, const CHttpLimits& limits)
{
    CTransfer transfer;
    if (!transfer.Get())
        return std::string();
    std::string body;
    CBodySink sink;
    sink.text = &body;
    transfer.Configure(url, limits, sink);
    CURLcode code = transfer.AddForm(fields, files);
    if (code == CURLE_OK && transfer.StopRaised())
        code = CURLE_ABORTED_BY_CALLBACK;
    if (code == CURLE_OK)
        code = Curl()->easyPerform(transfer.Get());
    if (code != CURLE_OK || sink.tooLarge) {
        int finalCode = 0;
        std::string text;
        transfer.Describe(code, sink, finalCode, text);
        SetHttpError(finalCode, error, text);
        if (!transfer.Cancelled())
            LogHttpError(finalCode, text);
        return std::string();
    }
    return body;
}

}  // namespace

void CHttpCancel::Cancel()
{
    std::lock_guard<std::mutex> lock(mutex);
    cancelled.store(true);
    for (const int socket : sockets)
        platform::ShutDownSocket(socket);
}

bool CHttpCancel::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (cancelled.load())
        return false;
    sockets.push_back(socket);
    return true;
}

void CHttpCancel::Detach(int socket)
{
    std::lock_guard<std::mutex> lock(mutex);
    sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
}

std::atomic<bool>& GetHttpStopFlag()
{
    static std::atomic<bool> stop(false);
    return stop;
}

void StopHttpTransfers()
{
    GetHttpStopFlag().store(true);
}

void RunTransfersInBackground()
{
    std::string error;
    if (!platform::MoveCallingThreadToBackground(error))
        vosk::CLog::GetSingleton()->Warning()
            << "A background transfer thread keeps its priority beside the frame: " << error << std::endl;
}

CHttpLimits CHttpLimits::FormReply()
{
    CHttpLimits limits;
    limits.totalTimeoutMs = 15000;
    return limits;
}

CHttpLimits CHttpLimits::FileUpload()
{
    return CHttpLimits();
}

CHttpLimits CHttpLimits::LevelFile()
{
    CHttpLimits limits;
    // Below the web interface's 20 s, which counts from the same start: the transfer's own
    // failure is what the player hears of, and no file arrives after the interface gave up.
    limits.totalTimeoutMs = 19000;
    limits.maxBodyBytes = kMaxLevelFileSize;
    return limits;
}

CHttpLimits CHttpLimits::UpdateFile(std::uint64_t maxBytes)
{
    CHttpLimits limits;
    limits.totalTimeoutMs = 10L * 60L * 1000L;
    limits.maxBodyBytes = maxBytes;
    return limits;
}

bool HttpGetToFile(const std::string& url, const std::string& localFile, const CHttpLimits& limits, int* failure)
{
    if (failure)
        *failure = 0;
    CTransfer transfer;
    if (!transfer.Get())
        return false;
    platform::CAtomicFileWriter file;
    CBodySink sink;
    sink.file = &file;
    if (!file.Open(localFile, sink.writeError)) {
        LogHttpError(CURLE_WRITE_ERROR, std::string(Curl()->easyStrerror(CURLE_WRITE_ERROR)) + ": " + sink.writeError);
        if (failure)
            *failure = CURLE_WRITE_ERROR;
        return false;
    }
    transfer.Configure(url, limits, sink);
    Curl()->easySetopt(transfer.Get(), CURLOPT_HEADER, 0L);
    // Redirects are followed here, not by the library, so that each one is judged before it is
    // taken; the time limit covers all of them together.
    Curl()->easySetopt(transfer.Get(), CURLOPT_FOLLOWLOCATION, 0L);
    sink.redirectsOf = transfer.Get();
    const auto started = std::chrono::steady_clock::now();
    std::string current = url;
    CURLcode code = CURLE_OK;
    for (long hop = 0;; ++hop) {
        if (transfer.StopRaised()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (limits.totalTimeoutMs > 0) {
            const long spent = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                    .count());
            if (spent >= limits.totalTimeoutMs) {
                code = CURLE_OPERATION_TIMEDOUT;
                transfer.SetReason("Operation timed out after " + std::to_string(spent) + " milliseconds");
                break;
            }
            Curl()->easySetopt(transfer.Get(), CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs - spent);
        }
        code = Curl()->easyPerform(transfer.Get());
        if (code != CURLE_OK)
            break;
        long status = 0;
        Curl()->easyGetinfo(transfer.Get(), CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        Curl()->easyGetinfo(transfer.Get(), CURLINFO_REDIRECT_URL, &location);
        if (status < 300 || status >= 400)
            break;
        if (!location || !*location) {
            // Its body was dropped as a redirect's: there is nothing to keep.
            code = CURLE_WEIRD_SERVER_REPLY;
            transfer.SetReason("Redirect without an address to follow (HTTP " + std::to_string(status) + ")");
            break;
        }
        const std::string next = location;
        if (hop >= kMaxRedirects) {
            code = CURLE_TOO_MANY_REDIRECTS;
            transfer.SetReason("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
            break;
        }
        if (!IsAllowedRedirect(current, next)) {
            code = CURLE_UNSUPPORTED_PROTOCOL;
            transfer.SetReason(SchemeOf(current) == "https" && SchemeOf(next) != "https"
                                   ? "Redirect refused: it leaves https"
                                   : "Redirect refused: only http and https addresses are followed");
            break;
        }
        current = next;
        Curl()->easySetopt(transfer.Get(), CURLOPT_URL, current.c_str());
        transfer.WarnIfPlainHttp(current);
    }
    if (code == CURLE_OK && !sink.tooLarge && sink.FlushToFile() && file.Commit(sink.writeError))
        return true;
    file.Discard();
    int finalCode = 0;
    std::string text;
    transfer.Describe(code, sink, finalCode, text);
    if (!transfer.Cancelled())
        LogHttpError(finalCode, text);
    if (failure)
        *failure = finalCode;
    return false;
}

std::string HttpPostForm(const std::string& url, const CHttpFields& fields, CWebApiError* error,
                         const CHttpLimits& limits)
{
    return PostForm(url, nullptr, fields, error, limits);
}

std::string HttpPostFormWithFiles(const std::string& url, const CHttpFields& files, const CHttpFields& fields,
                                  CWebApiError* error, const CHttpLimits& limits)
{
    return PostForm(url, &files, fields, error, limits);
}

bool IsLoopbackUrl(const std::string& url)
{
    const std::string host = HostOf(url);
    if (host == "localhost" || host == "localhost." || host == "::1")
        return true;
    if (host.compare(0, 4, "127.") != 0)
        return false;
    // A dotted address of 127/8, not a name that merely begins so.
    int dots = 0;
    for (const char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

bool IsAllowedRedirect(const std::string& from, const std::string& to)
{
    const std::string scheme = SchemeOf(to);
    if (scheme == "https")
        return true;
    return scheme == "http" && SchemeOf(from) == "http";
}

std::size_t HttpAppendToString(void* data, std::size_t size, std::size_t count, void* target)
{
    std::string* text = static_cast<std::string*>(target);
    if (!text || (count != 0 && size > std::numeric_limits<std::size_t>::max() / count))
        return 0;
    text->append(static_cast<const char*>(data), size * count);
    return size * count;
}

void SetHttpError(int code, CWebApiError* error, const std::string& libraryText)
{
    if (!error)
        return;
    error->failed = true;
    error->message = code == CURLE_COULDNT_RESOLVE_HOST ? kHttpHostNotFoundMessage : libraryText;
}

}  // namespace pindle
