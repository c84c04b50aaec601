#pragma once
// One SMTP conversation over a TCP connection: commands are sent whole and every reply is
// read to its end (multi-line replies included) and checked against the codes the command
// expects. Each step has a time-out. Errors come back as text; nothing is logged.
// Depends on the platform's TCP layer.

#include <string>
#include <vector>

#include "platform/tcp_socket.h"

namespace vosk {
namespace mail {

class CSmtpClient
{
public:
    CSmtpClient(int timeoutMs, int receiveChunk);

    bool Connect(const std::string& host, unsigned short port, std::string& error);

    // Reads one reply; true when its code is one of the accepted ones (e.g. {250, 251}).
    bool ReadReply(const std::vector<int>& accepted, std::string& error);

    // Sends the bytes; when accepted is not empty, reads and checks the reply. `what` names the
    // step in error texts (never the data itself).
    bool Command(const std::string& bytes, const std::string& what, const std::vector<int>& accepted,
                 std::string& error);

    void Close() { connection.Close(); }

    // The whole text of the last reply read (empty when none arrived).
    const std::string& GetLastReply() const { return lastReply; }

private:
    platform::CTcpConnection connection;
    int timeoutMs;
    int receiveChunk;
    std::string pending;  // bytes received beyond the last reply
    std::string lastReply;
};

// The three-digit code of the reply's last line; -1 when it has none.
int GetReplyCode(const std::string& reply);

}  // namespace mail
}  // namespace vosk
