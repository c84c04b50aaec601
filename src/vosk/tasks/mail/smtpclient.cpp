/*
 * Carries out the sending and reading of an SMTP conversation. Command sends its bytes and, when
 * codes are expected, lets ReadReply collect lines until the final one and compare its code.
 * Received bytes pass through `pending`, which outlives a call, so what arrives beyond one reply
 * serves the next. Connect has to succeed first, and the caller reads the greeting with ReadReply
 * before the first Command.
 */
#include "vosk/tasks/mail/smtpclient.h"

#include <cctype>
#include <vector>

namespace vosk {
namespace mail {

namespace {

// A server that keeps talking without ending its reply is cut off here.
const std::size_t kMaxReplyBytes = 64 * 1024;

bool HasCode(const std::string& line)
{
    // The length test comes first and guards the indexing; the casts are needed because isdigit is
    // undefined for negative values.
    return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
}

// A reply ends with a line whose code is followed by a blank (or nothing): "250 ok".
// "250-more" continues it.
bool IsLastLine(const std::string& line) { return HasCode(line) && (line.size() == 3 || line[3] != '-'); }

std::string WithoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

int GetReplyCode(const std::string& reply)
{
    // The final line end must go first, or rfind would stop at it and leave an empty last line.
    // "250-a\r\n250 ok\r\n" gives 250.
    std::string text = WithoutLineEnd(reply);
    std::string::size_type start = text.rfind('\n');
    std::string last = start == std::string::npos ? text : text.substr(start + 1);
    if (!HasCode(last))
        return -1;
    return (last[0] - '0') * 100 + (last[1] - '0') * 10 + (last[2] - '0');
}

CSmtpClient::CSmtpClient(int timeoutMs, int receiveChunk) : timeoutMs(timeoutMs), receiveChunk(receiveChunk) {}

bool CSmtpClient::Connect(const std::string& host, unsigned short port, std::string& error)
{
    // Bytes left from an earlier connection would otherwise be read as the new server's greeting.
    pending.clear();
    lastReply.clear();
    return connection.Connect(host, port, timeoutMs, error);
}

bool CSmtpClient::ReadReply(const std::vector<int>& accepted, std::string& error)
{
    lastReply.clear();
    std::vector<char> chunk(static_cast<std::size_t>(receiveChunk > 0 ? receiveChunk : 1024));
    std::string reply;
    for (;;) {
        // Lines already received are used up before waiting for more; a reply that is already here
        // would otherwise cost a time-out.
        std::string::size_type end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            reply += line;
            // A line without a code does not end the reply; reading goes on.
            if (IsLastLine(WithoutLineEnd(line)))
                break;
            continue;
        }
        // Reached only when `pending` holds no complete line, so the limit also covers a line that
        // never ends.
        if (reply.size() + pending.size() > kMaxReplyBytes) {
            error = "reply too long";
            return false;
        }
        int n = connection.Receive(chunk.data(), static_cast<int>(chunk.size()), timeoutMs);
        if (n <= 0) {
            // Keeps the partial reply so the caller can still show it.
            lastReply = reply + pending;
            error = n == 0 ? "connection closed by server" : "no reply from server";
            return false;
        }
        pending.append(chunk.data(), static_cast<std::size_t>(n));
    }
    lastReply = reply;
    int code = GetReplyCode(reply);
    // An empty list matches nothing, which is why Command returns before calling here when no code
    // is expected.
    for (int ok : accepted)
        if (code == ok)
            return true;
    error = "server answered " + WithoutLineEnd(reply);
    return false;
}

bool CSmtpClient::Command(const std::string& bytes, const std::string& what, const std::vector<int>& accepted,
                          std::string& error)
{
    if (!connection.SendAll(bytes, timeoutMs)) {
        error = "could not send " + what;
        return false;
    }
    // The reply stays unread and would be taken for that of a following command, so this suits
    // only the last one.
    if (accepted.size() == 0)
        return true;
    std::string why;
    if (!ReadReply(accepted, why)) {
        error = what + ": " + why;
        return false;
    }
    return true;
}

}  // namespace mail
}  // namespace vosk
