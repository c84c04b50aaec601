#pragma once
// A blocking-style TCP client connection over POSIX sockets with a time-out on every step:
// name resolution (IPv4 and IPv6), connect, send and receive. Writing to a connection the
// peer closed never raises SIGPIPE. Errors come back as text; nothing is logged or thrown.
// One connection is used by one thread.

#include <string>

namespace platform {

// A new socket of the family, type and protocol, closed on exec; -1 when the system refuses.
int OpenSocket(int family, int type, int protocol);
// Ends both directions of a connected socket at once (the peer sees it close; a thread blocked
// on it wakes); the socket stays open until CloseSocket.
void ShutDownSocket(int socket);
// 0, or -1 when the system failed to close it.
int CloseSocket(int socket);

class CTcpConnection
{
public:
    CTcpConnection() = default;
    CTcpConnection(const CTcpConnection&) = delete;
    CTcpConnection& operator=(const CTcpConnection&) = delete;
    ~CTcpConnection();

    // Resolves the host and connects to the first of its addresses that accepts within the
    // time-out. On failure returns false with the reason in error.
    bool Connect(const std::string& host, unsigned short port, int timeoutMs, std::string& error);

    // Sends every byte; false on error, time-out or a closed connection.
    bool SendAll(const std::string& bytes, int timeoutMs);

    // Waits up to the time-out for data and receives at most capacity bytes.
    // Returns the count, 0 when the peer closed the connection, -1 on error or time-out.
    int Receive(char* buffer, int capacity, int timeoutMs);

    void Close();
    bool IsOpen() const { return socket >= 0; }

private:
    int socket = -1;
};

}  // namespace platform
