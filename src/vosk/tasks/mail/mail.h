#pragma once
// CMail sends one plain-text mail, optionally with files attached, straight to an SMTP
// server (port 25 unless set otherwise): the transport of the assertion facility's error
// report. No authentication, no extensions, no TLS: use it with a trusted local or
// internal server only.
// Every server reply is checked; any refusal, time-out or lost connection ends the exchange
// and SendTo answers false. Errors are collected as text (GetErrorText), never thrown or
// logged. Server replies are echoed to standard output; the message itself never is.
// Outside text cannot add headers or commands: addresses, names, subject and attachment
// names with line breaks or control bytes are refused, and the body is dot-stuffed.
// One mail object belongs to one thread; Send blocks it until the exchange ends.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vosk {

class CMail
{
public:
    // Header values streamed into the mail; the kind picks the field.
    class CStringWarp
    {
    public:
        explicit CStringWarp(const std::string& text) : text(text) {}
        virtual ~CStringWarp() = default;
        std::string text;
    };

    class CSubject : public CStringWarp
    {
    public:
        using CStringWarp::CStringWarp;
    };

    // (address, name)
    using Address = std::pair<std::string, std::string>;

    CMail();
    CMail(const CMail&) = delete;
    CMail& operator=(const CMail&) = delete;
    ~CMail();

    // Without a server the domain of the recipient's address is used.
    void SetServer(const std::string& host);
    void SetServerPort(unsigned short port);
    // The longest wait for any one step (resolving and connecting, each send, each reply).
    void SetTimeout(int milliseconds);
    void SetSenderAddress(const std::string& address);
    void SetSubject(const std::string& text);
    void SetBody(const std::string& text);
    void AddRecipient(const std::string& address);
    void AddAttachment(const std::string& path);

    CMail& operator<<(const Address& sender);
    CMail& operator<<(const std::vector<Address>& recipients);
    CMail& operator<<(const CSubject& subject);
    CMail& operator<<(const std::string& text);
    CMail& operator<<(const char* text);
    CMail& operator<<(std::ostream& (*manipulator)(std::ostream&));

    // Sends to the first recipient; false (with an error recorded) when there is none.
    bool Send();
    // Runs the SMTP exchange; true only when the server accepted the message.
    bool SendTo(const std::string& address, const std::string& name);

    // Appends the formatted text and a line end to the error text; always returns false.
    bool AddError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool HasError() const;
    const std::string& GetErrorText() const;
    const std::string& GetLastReply() const;
    const std::string& GetBody() const;
    const std::string& GetSubject() const;

    // The message as it is handed to the server (before dot-stuffing), for the given recipient.
    // Empty when an attachment cannot be read or a header value is unsafe (errors recorded).
    std::string ComposeMessage(const std::string& address, const std::string& name);

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace vosk
