/*
 * Runs a small HTTP/1.1 server on the loopback interface for tests, on one background thread that
 * serves one connection after another. Start opens a wake pipe and a listening socket and launches
 * the thread; for each connection it reads the request, records it, asks the handler for a reply,
 * sends that reply or the fault it names, and closes. Stop writes a byte into the pipe, which the
 * waits poll beside their socket, then joins the thread and closes the descriptors. A mutex guards
 * what tests and the thread share: handler, requests, close times and close listener. The form and
 * query helpers work on a request already read.
 */
#include "http_test_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testsupport {

namespace {

// Checked before each read, so a header may pass it by up to one chunk. It also bounds what Serve
// reads and throws away after a reply.
const std::size_t kMaxHeaderBytes = 64 * 1024;
const std::size_t kMaxBodyBytes = 256u * 1024u * 1024u;
// Holds for each single wait, not for a whole request or reply: a client that keeps moving,
// however slowly, is not cut off.
const int kIoTimeoutMs = 10000;

std::string Lower(std::string text)
{
    // The cast matters because tolower is undefined for negative values, which bytes above 0x7f
    // have where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Decodes form encoding: "a%20b" and "a+b" both give "a b". A "%" without two hex digits after it
// is copied as it stands, so "a%2" stays "a%2".
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An unlisted status still gets a phrase, so 418 goes out as "418 Status".
const char* Reason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The value of a header parameter such as boundary="x" or name="y".
std::string HeaderParameter(const std::string& header, const std::string& key)
{
    // The search runs on the lowered copy and the value is cut from the original at the same
    // offsets, so the key matches in any case while the value keeps its own. `key` itself must be
    // lower case.
    const std::string lower = Lower(header);
    std::size_t at = 0;
    while ((at = lower.find(key + "=", at)) != std::string::npos) {
        // A match counts only where a parameter begins. Looking for "name" in `form-data;
        // filename="a"; name="b"` passes over the "name=" inside "filename=" and finds "b".
        if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ' || lower[at - 1] == '\t')
            break;
        at += key.size();
    }
    if (at == std::string::npos)
        return std::string();
    std::size_t start = at + key.size() + 1;
    if (start < header.size() && header[start] == '"') {
        // A quoted value may contain ";". Without a closing quote it runs to the end of the
        // header.
        const std::size_t end = header.find('"', start + 1);
        return header.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }
    const std::size_t end = header.find(';', start);
    return Trim(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace

// ReadRequest stores names in lower case, so the name asked for must be lower case too. Of
// repeated headers the first wins, and an absent header looks the same as an empty one.
std::string CHttpRequest::Header(const std::string& lowerName) const
{
    for (const auto& [name, value] : headers)
        if (name == lowerName)
            return value;
    return std::string();
}

std::string CHttpRequest::QueryValue(const std::string& name) const
{
    std::size_t start = 0;
    // The step to end + 1 is what ends the loop: for "a=1&b=2" (7 characters) start goes 0, 4, 8.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        // The pair is split before decoding, so an encoded "&" or "=" stays part of its name or
        // value. A pair without "=" is compared whole and yields an empty value.
        if (PercentDecode(pair.substr(0, equals)) == name)
            return equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return std::string();
}

// Gives the parts read up to the first malformed one. A request of another content type, or one
// without a boundary, gives an empty list; a part with no delimiter after it is left out.
std::vector<CFormPart> ParseMultipart(const CHttpRequest& request)
{
    std::vector<CFormPart> parts;
    const std::string type = request.Header("content-type");
    if (Lower(type).rfind("multipart/form-data", 0) != 0)
        return parts;
    const std::string boundary = HeaderParameter(type, "boundary");
    if (boundary.empty())
        return parts;
    const std::string delimiter = "--" + boundary;
    const std::string& body = request.body;
    std::size_t at = body.find(delimiter);
    // At the top of each round `at` stands on the first dash of a delimiter.
    while (at != std::string::npos) {
        at += delimiter.size();
        // "--" straight after the delimiter marks the end of the form; a further part needs a line
        // end there.
        if (body.compare(at, 2, "--") == 0)
            break;
        if (body.compare(at, 2, "\r\n") != 0)
            break;
        at += 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos)
            break;
        CFormPart part;
        std::size_t line = at;
        while (line < headersEnd) {
            std::size_t lineEnd = body.find("\r\n", line);
            if (lineEnd == std::string::npos || lineEnd > headersEnd)
                lineEnd = headersEnd;
            const std::string header = body.substr(line, lineEnd - line);
            const std::size_t colon = header.find(':');
            const std::string name = Lower(Trim(header.substr(0, colon)));
            const std::string value = colon == std::string::npos ? std::string() : Trim(header.substr(colon + 1));
            if (name == "content-disposition") {
                part.name = HeaderParameter(value, "name");
                // Kept apart from the file name itself, so that a file field with filename="" can
                // be told from a plain field.
                part.hasFileName = Lower(value).find("filename=") != std::string::npos;
                part.fileName = HeaderParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
            line = lineEnd + 2;
        }
        const std::size_t dataStart = headersEnd + 4;
        // The line end before a delimiter belongs to the delimiter, not to the data. Searching for
        // both together keeps line ends that are part of the data and also finds empty data, where
        // the match lies at dataStart.
        const std::size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos)
            break;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(part);
        // Skips only the line end, which puts `at` on the delimiter that opens the next part or
        // ends the form.
        at = next + 2;
    }
    return parts;
}

// The first part of that name wins. An absent part and an empty one both give an empty string;
// HasFormPart tells them apart.
std::string FormValue(const std::vector<CFormPart>& parts, const std::string& name)
{
    for (const CFormPart& part : parts)
        if (part.name == name)
            return part.data;
    return std::string();
}

bool HasFormPart(const std::vector<CFormPart>& parts, const std::string& name)
{
    return std::any_of(parts.begin(), parts.end(), [&](const CFormPart& part) { return part.name == name; });
}

// The match is exact and case-sensitive. On an unknown word `fault` keeps the value it had.
bool ParseHttpFault(const std::string& text, EHttpFault& fault)
{
    static const std::pair<const char*, EHttpFault> kFaults[] = {
        {"drop", EHttpFault::Drop},       {"slow", EHttpFault::Slow}, {"garbage", EHttpFault::Garbage},
        {"junk", EHttpFault::Junk},       {"huge", EHttpFault::Huge}, {"status500", EHttpFault::Status500},
        {"none", EHttpFault::None},       {"hang", EHttpFault::Hang}, {"trickle", EHttpFault::Trickle},
        {"biglength", EHttpFault::BigLength}, {"tofile", EHttpFault::RedirectToFile},
        {"loop", EHttpFault::RedirectLoop}, {"lines", EHttpFault::ManyLines}, {"badutf8", EHttpFault::BadUtf8},
        {"gzipbomb", EHttpFault::GzipBomb},
    };
    for (const auto& [name, value] : kFaults) {
        if (text == name) {
            fault = value;
            return true;
        }
    }
    return false;
}

// Content-Length and Connection are added when the reply is sent, so a handler should not put them
// among the headers.
CHttpReply CHttpReply::Text(const std::string& body, int status)
{
    CHttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.emplace_back("Content-Type", "text/plain");
    return reply;
}

CHttpReply CHttpReply::Redirect(const std::string& location, int status)
{
    CHttpReply reply = Text("moved", status);
    reply.headers.emplace_back("Location", location);
    return reply;
}

CHttpReply CHttpReply::Fault(EHttpFault fault)
{
    CHttpReply reply;
    reply.fault = fault;
    return reply;
}

// Held through a shared pointer of which the thread has its own copy. The descriptors need no
// lock: they are set before the thread starts and closed after it is joined.
struct CHttpTestService::CState
{
    std::mutex mutex;
    CHandler handler;
    std::vector<CHttpRequest> requests;
    int listenFd = -1;
    // The read end is polled but its byte is never taken out, so a single write by Stop keeps
    // waking every later wait as well.
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};
    // Points into the service object, which is sound because its destructor joins the thread
    // before the members go.
    std::atomic<int>* slowIntervalMs = nullptr;
    std::vector<std::chrono::steady_clock::time_point> closes;
    std::function<void()> closeListener;

    // Waits up to the time for the client to go (its end of a connection whose request was
    // read whole becomes readable: the close, or a reset); true, noted, when it went.
    bool ClientWent(int fd, int timeoutMs)
    {
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | POLLRDHUP), 0}, {wakeRead, POLLIN, 0}};
        int ready = 0;
        do
            ready = ::poll(fds, 2, timeoutMs);
        while (ready < 0 && errno == EINTR);
        // False means a time-out, an error or a stop. A caller that loops has to look at
        // `stopping` itself.
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)))
            return false;
        std::function<void()> listener;
        {
            std::lock_guard<std::mutex> lock(mutex);
            closes.push_back(std::chrono::steady_clock::now());
            // Copied under the lock and called after it is released, so the listener can use the
            // service's locking methods without a deadlock.
            listener = closeListener;
        }
        if (listener)
            listener();
        return true;
    }

    // Waits until the socket is ready for `events`; false on stop, time-out or error.
    bool Wait(int fd, short events, int timeoutMs)
    {
        pollfd fds[2] = {{fd, events, 0}, {wakeRead, POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, 2, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // A stop wins even when the socket is ready too.
            if (ready <= 0 || (fds[1].revents & POLLIN) || stopping)
                return false;
            // A hang-up or error also counts as ready, so that the send or recv that follows meets
            // the failure and reports it.
            return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
        }
    }

    // Pauses for the time given; false when the service stops meanwhile.
    bool Sleep(int ms)
    {
        pollfd wake = {wakeRead, POLLIN, 0};
        // Polling the wake pipe makes a pause that Stop can cut short: poll gives 0 only when the
        // full time has passed.
        return ::poll(&wake, 1, ms) == 0 && !stopping;
    }

    bool SendAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            if (!Wait(fd, POLLOUT, kIoTimeoutMs))
                return false;
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would by default end the whole test process.
            const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent < 0) {
                // The socket is non-blocking, so EAGAIN only means going back to wait for room.
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return false;
            }
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }
    bool SendAll(int fd, const std::string& text) { return SendAll(fd, text.data(), text.size()); }

    // Reads more bytes into `buffer`; false at the end of the connection, on stop or time-out.
    bool ReadMore(int fd, std::string& buffer)
    {
        if (!Wait(fd, POLLIN, kIoTimeoutMs))
            return false;
        char chunk[65536];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    bool ReadRequest(int fd, CHttpRequest& request)
    {
        std::string buffer;
        std::size_t headerEnd;
        // A read may bring the start of the body along with the header. Those bytes stay in
        // `buffer` and are counted from bodyStart below.
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHeaderBytes || !ReadMore(fd, buffer))
                return false;
        }
        const std::string head = buffer.substr(0, headerEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const std::size_t space1 = requestLine.find(' ');
        const std::size_t space2 = requestLine.find(' ', space1 == std::string::npos ? 0 : space1 + 1);
        if (space1 == std::string::npos || space2 == std::string::npos)
            return false;
        // "GET /a?b=1 HTTP/1.1" gives method "GET", target "/a?b=1", path "/a" and query "b=1".
        // None of them is percent-decoded here; QueryValue decodes when asked.
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        const std::size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        request.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
        // lineEnd is the end of the line before the one to read, and npos once the last line is
        // done. A line without a colon is skipped.
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
        }
        // A missing or non-numeric length parses as 0, which means a request without a body.
        const std::size_t length = static_cast<std::size_t>(std::strtoull(request.Header("content-length").c_str(), nullptr, 10));
        if (length > kMaxBodyBytes)
            return false;
        const std::size_t bodyStart = headerEnd + 4;
        // A client that sends this header may hold its body back until it gets the interim answer.
        // None is sent when the body has already arrived.
        if (Lower(request.Header("expect")) == "100-continue" && buffer.size() < bodyStart + length &&
            !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
            return false;
        while (buffer.size() < bodyStart + length) {
            if (!ReadMore(fd, buffer))
                return false;
        }
        // Bytes beyond the announced length are dropped, as a connection carries one request.
        // `raw` keeps header and body exactly as received.
        request.body = buffer.substr(bodyStart, length);
        request.raw = buffer.substr(0, bodyStart + length);
        return true;
    }

    // `lengthHeader` must bring its own line end, since the closing lines are appended straight
    // after it.
    std::string Head(const CHttpReply& reply, int status, const std::string& lengthHeader)
    {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        return head + lengthHeader + "Connection: close\r\n\r\n";
    }

    // Faults with an answer of their own return from the switch; the others leave it and are sent
    // as ordinary replies. Failed sends are not reported, they just end the reply.
    void SendReply(int fd, const CHttpReply& reply)
    {
        switch (reply.fault) {
        case EHttpFault::Drop:
            // Nothing is sent; Serve then shuts the connection down, so the client sees it end
            // without a reply.
            return;
        case EHttpFault::Garbage:
        {
            static const char kGarbage[] = "\x7f\x01\x02 this is not HTTP \xff\xfe\r\n\r\nnot at all\r\n";
            SendAll(fd, kGarbage, sizeof kGarbage - 1);
            return;
        }
        case EHttpFault::Status500:
            SendAll(fd, Head(CHttpReply(), 500, "Content-Length: 21\r\n") + "Internal Server Error");
            return;
        case EHttpFault::Junk: {
            std::string junk(4096, '\0');
            // A fixed formula gives the same bytes in every run: 17, 148, 23 and so on. As 131 is
            // odd, each stretch of 256 bytes holds all 256 values.
            for (std::size_t i = 0; i < junk.size(); ++i)
                junk[i] = static_cast<char>((i * 131 + 17) & 0xff);
            SendAll(fd, Head(CHttpReply(), 200, "Content-Length: 4096\r\n") + junk);
            return;
        }
        case EHttpFault::Slow: {
            if (!SendAll(fd, Head(CHttpReply(), 200, "Content-Length: 600\r\n")))
                return;
            // One byte per interval, so with 100 ms the reply takes about a minute. The interval
            // is read anew for each byte, so a change takes effect in mid-reply.
            for (int i = 0; i < 600; ++i) {
                if (!Sleep(slowIntervalMs->load()) || !SendAll(fd, "s"))
                    return;
            }
            return;
        }
        case EHttpFault::Huge: {
            if (!SendAll(fd, Head(CHttpReply(), 200, "Transfer-Encoding: chunked\r\n")))
                return;
            // The size line is hexadecimal: 10000 is 65536 bytes. The closing zero chunk is never
            // sent, so the reply lasts until a send fails or the service stops.
            const std::string chunk = "10000\r\n" + std::string(0x10000, 'h') + "\r\n";
            while (SendAll(fd, chunk)) {
            }
            return;
        }
        // At most 600 waits of one second, ten minutes in all, without a byte sent.
        case EHttpFault::Hang: {
            // Until the client gives up (its end becomes readable) or the service stops.
            for (int waited = 0; waited < 600 && !ClientWent(fd, 1000); ++waited) {
                // After a stop ClientWent returns at once each time, so without this check the
                // loop would race through its remaining rounds.
                if (stopping)
                    return;
            }
            return;
        }
        case EHttpFault::Trickle: {
            if (!SendAll(fd, Head(CHttpReply(), 200, "Content-Length: 600\r\n")))
                return;
            for (int i = 0; i < 600; ++i) {
                // ClientWent is both the one-second pause between bytes and the watch that notes
                // when the client leaves, which the Slow reply does not do.
                if (ClientWent(fd, 1000) || stopping || !SendAll(fd, "t"))
                    return;
            }
            return;
        }
        case EHttpFault::BigLength: {
            // 2147483648 is 2^31, one more than a signed 32-bit integer holds. The body is really
            // sent, as 32768 blocks of 65536 bytes.
            if (!SendAll(fd, Head(CHttpReply(), 200, "Content-Length: 2147483648\r\n")))
                return;
            const std::string block(0x10000, 'b');
            for (std::uint64_t sent = 0; sent < 2147483648ull && SendAll(fd, block); sent += block.size()) {
            }
            return;
        }
        // These are not produced here: the reply's own status, headers and body go out, so the
        // handler has to supply what makes the fault.
        case EHttpFault::RedirectToFile:
        case EHttpFault::RedirectLoop:
        case EHttpFault::ManyLines:
        case EHttpFault::BadUtf8:
        case EHttpFault::GzipBomb:
        case EHttpFault::None:
            break;
        }
        // With generatedBytes set, `body` is ignored and the content is computed block by block,
        // so a large reply needs little memory.
        if (reply.generatedBytes == 0) {
            SendAll(fd, Head(reply, reply.status, "Content-Length: " + std::to_string(reply.body.size()) + "\r\n") +
                            reply.body);
            return;
        }
        if (!SendAll(fd, Head(reply, reply.status, "Content-Length: " + std::to_string(reply.generatedBytes) + "\r\n")))
            return;
        std::string block(256 * 1024, '\0');
        for (std::uint64_t sent = 0; sent < reply.generatedBytes;) {
            // The last block is cut to what is left: 600000 bytes go as 262144, 262144 and 75712.
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), reply.generatedBytes - sent));
            // The generator gets the offset in the whole reply, not in the block, which lets
            // FileIsGenerated check a saved file with blocks of another size.
            for (std::size_t i = 0; i < size; ++i)
                block[i] = GeneratedByte(sent + i);
            // No pause comes before the first block, so three blocks have two pauses.
            if (sent > 0 && reply.generatedBlockPauseMs > 0 && !Sleep(reply.generatedBlockPauseMs))
                return;
            if (!SendAll(fd, block.data(), size))
                return;
            sent += size;
        }
    }

    void Serve(int fd)
    {
        CHttpRequest request;
        // A request that cannot be read in full is neither recorded nor answered; the connection
        // is simply closed.
        if (!ReadRequest(fd, request))
            return;
        CHandler current;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the handler runs, so a test that has its reply also finds the
            // request in Requests. The handler is copied so that it runs without the lock and can
            // be replaced meanwhile.
            requests.push_back(request);
            current = handler;
        }
        const CHttpReply reply = current ? current(request) : CHttpReply::Text("no handler", 500);
        SendReply(fd, reply);
        // Let the client read the whole reply before the connection goes.
        ::shutdown(fd, SHUT_WR);
        // Closing a socket with unread bytes can send a reset that costs the client the end of its
        // reply. So input is read and dropped until the client closes, is silent for a second, or
        // the cap is reached.
        std::string rest;
        while (rest.size() < kMaxHeaderBytes && Wait(fd, POLLIN, 1000) && ReadMore(fd, rest)) {
        }
    }

    void Run()
    {
        while (!stopping) {
            // There is no time limit here; Stop's byte in the pipe is what ends an idle wait.
            if (!Wait(listenFd, POLLIN, -1))
                break;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            // A client may be gone between poll and accept. The listening socket is non-blocking,
            // so accept then fails instead of hanging the thread.
            if (fd < 0)
                continue;
            Serve(fd);
            ::close(fd);
        }
    }
};

CHttpTestService::CHttpTestService(CHandler handler) : state(std::make_shared<CState>())
{
    state->handler = std::move(handler);
    state->slowIntervalMs = &slowByteIntervalMs;
}

CHttpTestService::~CHttpTestService()
{
    Stop();
}

bool CHttpTestService::Start()
{
    // A second call while the service runs changes nothing. After Stop the service can be started
    // again, with a new pipe and a newly chosen port.
    if (thread.joinable())
        return true;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    state->wakeRead = pipeFds[0];
    state->wakeWrite = pipeFds[1];
    state->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below, so test runs
    // side by side do not collide.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (state->listenFd < 0 || ::bind(state->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(state->listenFd, 16) != 0 ||
        ::getsockname(state->listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Stop also cleans up a half-made start: it closes whatever was opened and skips the
        // thread that does not exist yet.
        Stop();
        return false;
    }
    port = ntohs(address.sin_port);
    // Must come before the thread starts: an earlier Stop left the flag set, and Run would return
    // at once.
    state->stopping = false;
    thread = std::thread([state = state] { state->Run(); });
    return true;
}

// May be called repeatedly, as it leaves no thread to join and each descriptor at -1. It must not
// be called from a handler or close listener, which run on the very thread it joins. Recorded
// requests and close times remain readable afterwards.
void CHttpTestService::Stop()
{
    state->stopping = true;
    if (state->wakeWrite >= 0) {
        const char wake = 1;
        if (::write(state->wakeWrite, &wake, 1) < 0) {
        }
    }
    if (thread.joinable())
        thread.join();
    // Closed only after the join: the thread polls these numbers, and a closed one could be given
    // to another file meanwhile.
    for (int* fd : {&state->listenFd, &state->wakeRead, &state->wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::string CHttpTestService::Url(const std::string& path) const
{
    // `path` comes without a leading slash, as one is added here. The port is known only after
    // Start has succeeded.
    return "http://127.0.0.1:" + std::to_string(port) + "/" + path;
}

void CHttpTestService::SetHandler(CHandler handler)
{
    // Takes effect from the next request that is recorded; a handler already running finishes on
    // its own copy.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->handler = std::move(handler);
}

std::vector<CHttpRequest> CHttpTestService::Requests() const
{
    // The copy is made under the lock, so a test can walk through it while the thread records
    // more.
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->requests;
}

void CHttpTestService::ClearRequests()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->requests.clear();
}

std::vector<std::chrono::steady_clock::time_point> CHttpTestService::ClientCloses() const
{
    // Only the Hang and Trickle replies watch for the client leaving, so closes during other
    // replies are not in this list.
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->closes;
}

// The listener is called on the service's thread, so it holds up serving for as long as it runs.
void CHttpTestService::SetCloseListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->closeListener = std::move(listener);
}

bool FileIsGenerated(const std::string& path, std::uint64_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::uint64_t at = 0;
    // The final read comes up short and ends the loop, but the bytes it did get are still
    // compared. A file that cannot be opened counts as 0 bytes.
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i)
            if (block[i] != GeneratedByte(at + i))
                return false;
        at += got;
    }
    // Matching bytes are not enough: a file cut short or running on too long fails here.
    return at == bytes;
}

}  // namespace testsupport
