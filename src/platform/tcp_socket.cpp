/*
 * Opens TCP connections and moves bytes over them with non-blocking sockets, using poll to bound
 * each wait for the network. Connect tries the resolved addresses in turn and keeps the first
 * descriptor that connects; SendAll and Receive then work on that descriptor until Close gives it
 * up. A descriptor of -1 means closed, and sending or receiving then fails at once. The free
 * functions at the end work on plain descriptors and share no state with the class.
 */
#include "platform/tcp_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Waits for the events on the socket; false on time-out or error.
bool WaitFor(int socket, short events, int timeoutMs)
{
    pollfd entry{};
    entry.fd = socket;
    entry.events = events;
    for (;;) {
        // A negative time-out becomes 0, since poll would take it as a wait without end.
        int ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

// A non-blocking connect to one address, finished within the time-out.
int ConnectOne(const addrinfo& address, int timeoutMs)
{
    int s = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (s < 0)
        return -1;
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(s);
        return -1;
    }
    int result = ::connect(s, address.ai_addr, address.ai_addrlen);
    // Writable only means the attempt has ended, well or badly; SO_ERROR tells which.
    if (result != 0 && errno == EINPROGRESS && WaitFor(s, POLLOUT, timeoutMs)) {
        int failure = 0;
        socklen_t size = sizeof failure;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0)
            result = 0;
    }
    if (result != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

}  // namespace

CTcpConnection::~CTcpConnection() { Close(); }

bool CTcpConnection::Connect(const std::string& host, unsigned short port, int timeoutMs, std::string& error)
{
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (status != 0 || !found) {
        error = "cannot resolve host " + host + ": " + ::gai_strerror(status);
        if (found)
            ::freeaddrinfo(found);
        return false;
    }
    // Each address gets the whole time-out: with 3 silent addresses and 2000 ms, this loop can
    // take about 6000 ms.
    for (const addrinfo* address = found; address && socket < 0; address = address->ai_next)
        socket = ConnectOne(*address, timeoutMs);
    ::freeaddrinfo(found);
    if (socket < 0) {
        error = "cannot connect to host " + host + " port " + service;
        return false;
    }
    return true;
}

bool CTcpConnection::SendAll(const std::string& bytes, int timeoutMs)
{
    std::size_t sent = 0;
    while (socket >= 0 && sent < bytes.size()) {
        // One call may take only part: if 600 of 1000 bytes go, the next round offers the 400 from
        // offset 600. A full send buffer leads to a wait, with the time-out starting afresh each
        // time.
        ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(socket, POLLOUT, timeoutMs))
            continue;
        return false;
    }
    return socket >= 0;
}

int CTcpConnection::Receive(char* buffer, int capacity, int timeoutMs)
{
    // A capacity of 0 is refused because recv would return 0, which callers read as the peer
    // having closed.
    if (socket < 0 || capacity <= 0)
        return -1;
    if (!WaitFor(socket, POLLIN, timeoutMs))
        return -1;
    for (;;) {
        ssize_t n = ::recv(socket, buffer, static_cast<std::size_t>(capacity), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : static_cast<int>(n);
    }
}

void CTcpConnection::Close()
{
    if (socket >= 0)
        ::close(socket);
    // Forgetting the descriptor makes a second Close, such as the destructor's, do nothing instead
    // of closing a number the system may have reused.
    socket = -1;
}

int OpenSocket(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }

void ShutDownSocket(int socket) { ::shutdown(socket, SHUT_RDWR); }

int CloseSocket(int socket) { return ::close(socket); }

}  // namespace platform
