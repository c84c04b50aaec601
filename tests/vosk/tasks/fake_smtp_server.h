#pragma once
// A tiny SMTP server on 127.0.0.1 for tests: serves one connection on its own thread,
// answers by a small script and records what the client sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class CFakeSmtpServer
{
public:
    struct SScript
    {
        bool silent = false;                           // accept, then never answer
        std::string rcptReply = "250 ok\r\n";          // answer to RCPT TO
        std::string dataEndReply = "250 queued\r\n";   // answer after the message
    };

    CFakeSmtpServer() : CFakeSmtpServer(SScript{}) {}

    explicit CFakeSmtpServer(SScript script) : script(script)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        worker = std::thread([this] { Serve(); });
    }

    ~CFakeSmtpServer() { Finish(); }

    unsigned short Port() const { return port; }

    // Waits for the session to end.
    void Finish()
    {
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
        listener = -1;
    }

    // Command lines the client sent (without line ends), message data excluded.
    std::vector<std::string> commands;
    // The message data as it came over the wire, up to the line holding the lone ".".
    std::string data;
    bool connected = false;

private:
    static const int kWaitMs = 5000;

    void Serve()
    {
        pollfd waiting{listener, POLLIN, 0};
        if (listener < 0 || ::poll(&waiting, 1, kWaitMs) <= 0)
            return;
        client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        connected = true;
        if (script.silent) {
            std::string ignored;
            while (ReadLine(ignored)) {
            }
        } else {
            Session();
        }
        ::close(client);
    }

    void Session()
    {
        // The greeting arrives in two pieces; the HELO answer spans two lines.
        Send("22");
        Send("0 fake.test ready\r\n");
        std::string line;
        while (ReadLine(line)) {
            commands.push_back(line);
            if (line.rfind("HELO", 0) == 0) {
                Send("250-fake.test greets you\r\n250 HELP\r\n");
            } else if (line.rfind("MAIL FROM:", 0) == 0) {
                Send("250 ok\r\n");
            } else if (line.rfind("RCPT TO:", 0) == 0) {
                Send(script.rcptReply);
            } else if (line == "DATA") {
                Send("354 end with <CRLF>.<CRLF>\r\n");
                if (!ReadData())
                    return;
                Send(script.dataEndReply);
            } else if (line == "QUIT") {
                Send("221 bye\r\n");
                return;
            } else {
                Send("500 unknown command\r\n");
            }
        }
    }

    bool Receive()
    {
        pollfd ready{client, POLLIN, 0};
        if (::poll(&ready, 1, kWaitMs) <= 0)
            return false;
        char chunk[512];
        ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        pending.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    bool ReadLine(std::string& line)
    {
        std::string::size_type end;
        while ((end = pending.find("\r\n")) == std::string::npos)
            if (!Receive())
                return false;
        line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return true;
    }

    bool ReadData()
    {
        // The data ends at a line holding only ".": CRLF "." CRLF, or "." CRLF at its very start.
        for (;;) {
            if (pending.rfind(".\r\n", 0) == 0) {
                pending.erase(0, 3);
                return true;
            }
            std::string::size_type end = pending.find("\r\n.\r\n");
            if (end != std::string::npos) {
                data = pending.substr(0, end + 2);
                pending.erase(0, end + 5);
                return true;
            }
            if (!Receive())
                return false;
        }
    }

    void Send(const std::string& text) { ::send(client, text.data(), text.size(), MSG_NOSIGNAL); }

    SScript script;
    int listener = -1;
    int client = -1;
    unsigned short port = 0;
    std::string pending;
    std::thread worker;
};

}  // namespace testsupport
