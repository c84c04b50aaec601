/*
 * Gathers the parts of one mail and delivers it over SMTP. The setters and stream operators only
 * store values in the Impl; Send passes the first recipient to SendTo, which checks the addresses,
 * has ComposeMessage build the whole text, connects and then walks a fixed table of commands.
 * Values are read at the moment of sending, so they have to be set before. Failures go through
 * AddError, whose flag and text are not reset here, so errors of an earlier attempt stay visible
 * after a later one.
 */
#include "vosk/tasks/mail/mail.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "vosk/tasks/mail/mimetext.h"
#include "vosk/tasks/mail/smtpclient.h"

namespace vosk {

namespace {

// The same text must stand in the multipart header and in each separator line, where "--" goes
// before it and, on the closing one, also after it.
const char* const kBoundary = "stringiboundi";
const unsigned short kDefaultPort = 25;
const int kDefaultTimeoutMs = 30000;

// Keeps only what follows the last slash, so local folder names do not travel with the mail:
// "logs/run.txt" gives "run.txt". A path without a slash comes back whole.
std::string AttachmentName(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// False when the file cannot be opened; an empty file succeeds with empty bytes.
bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

class CMail::Impl
{
public:
    std::string server;
    unsigned short port = kDefaultPort;
    int timeoutMs = kDefaultTimeoutMs;
    int receiveBufferSize = 1024;
    // Replaced after the greeting and after each command of the table; a failed connection leaves
    // the earlier value.
    std::string lastReply;
    std::string senderAddress;
    std::string senderName;
    std::vector<Address> recipients;
    std::string subject;
    std::string body;
    // The text composed by the latest SendTo, before dot-stuffing; empty when composing failed.
    std::string message;
    std::vector<std::string> attachments;
    bool error = false;
    std::string errorText;
};

CMail::CMail() : impl(new Impl) {}

CMail::~CMail() = default;

void CMail::SetServer(const std::string& host) { impl->server = host; }
void CMail::SetServerPort(unsigned short port) { impl->port = port; }
void CMail::SetTimeout(int milliseconds) { impl->timeoutMs = milliseconds; }
void CMail::SetSenderAddress(const std::string& address) { impl->senderAddress = address; }
void CMail::SetSubject(const std::string& text) { impl->subject = text; }
void CMail::SetBody(const std::string& text) { impl->body = text; }
// The empty name leaves only the address in angle brackets on the "To:" line when Send uses this
// entry.
void CMail::AddRecipient(const std::string& address) { impl->recipients.emplace_back(address, std::string()); }
void CMail::AddAttachment(const std::string& path) { impl->attachments.push_back(path); }

CMail& CMail::operator<<(const Address& sender)
{
    impl->senderAddress = sender.first;
    impl->senderName = sender.second;
    return *this;
}

// Adds to the recipients already present, unlike the sender and subject operators, which replace.
CMail& CMail::operator<<(const std::vector<Address>& recipients)
{
    impl->recipients.insert(impl->recipients.end(), recipients.begin(), recipients.end());
    return *this;
}

CMail& CMail::operator<<(const CSubject& subject)
{
    impl->subject = subject.text;
    return *this;
}

CMail& CMail::operator<<(const std::string& text)
{
    impl->body += text;
    return *this;
}

CMail& CMail::operator<<(const char* text)
{
    // Appending a null pointer to a std::string is undefined, so null adds nothing.
    if (text)
        impl->body += text;
    return *this;
}

// Runs the manipulator on a scratch stream and keeps what it wrote: std::endl adds "\n" to the
// body, std::flush adds nothing.
CMail& CMail::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    std::ostringstream written;
    manipulator(written);
    impl->body += written.str();
    return *this;
}

// One line per call, cut at 1023 characters by the buffer. Outside text belongs in an argument for
// "%s", not in the format, where a percent sign would be interpreted. The constant false lets
// callers fail with a single return statement.
bool CMail::AddError(const char* format, ...)
{
    char text[1024];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    impl->errorText += text;
    impl->errorText += "\n";
    impl->error = true;
    return false;
}

bool CMail::HasError() const { return impl->error; }
const std::string& CMail::GetErrorText() const { return impl->errorText; }
const std::string& CMail::GetLastReply() const { return impl->lastReply; }
const std::string& CMail::GetBody() const { return impl->body; }
const std::string& CMail::GetSubject() const { return impl->subject; }

bool CMail::Send()
{
    if (impl->recipients.empty())
        return AddError("No recipient to send the mail to");
    return SendTo(impl->recipients.front().first, impl->recipients.front().second);
}

// An empty result is the failure signal. It cannot be mistaken for a message, since a composed one
// holds at least its header lines.
std::string CMail::ComposeMessage(const std::string& address, const std::string& name)
{
    const Impl& m = *impl;
    // These values are pasted into header lines, where a line break would begin a new header. The
    // addresses are not checked here; SendTo does that before calling.
    if (!mail::IsSafeHeaderText(m.senderName) || !mail::IsSafeHeaderText(name) ||
        !mail::IsSafeHeaderText(m.subject)) {
        AddError("A sender name, recipient name or subject holds a line break or control character");
        return std::string();
    }
    // Has to come before the quoted-printable step, which knows only "\r\n" as a line end and
    // would write a lone "\n" as "=0A".
    const std::string body = mail::ToCrlfLines(m.body);
    std::string text = "MIME-Version: 1.0\r\n";
    text += "From: " + m.senderName + " <" + m.senderAddress + ">\r\n";
    text += "To: " + name + " <" + address + ">\r\n";
    text += "Subject: " + m.subject + "\r\n";
    if (m.attachments.empty()) {
        // The second line end makes the blank line that separates headers from body.
        text += "Content-type: text/plain; charset=US-ASCII\r\n\r\n";
        text += body;
        text += "\r\n\r\n";
        return text;
    }

    const std::string boundary = kBoundary;
    text += "Content-type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    text += "--" + boundary + "\r\n";
    text += "Content-type: text/plain; charset=\"us-ascii\"\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    text += mail::EncodeQuotedPrintable(body);
    text += "\r\n\r\n";
    for (const std::string& path : m.attachments) {
        const std::string fileName = AttachmentName(path);
        // A quote would close the quoted file name early in the two header lines below.
        if (!mail::IsSafeHeaderText(fileName) || fileName.find('"') != std::string::npos) {
            AddError("The attachment name %s cannot be used in a header", mail::OneLine(fileName).c_str());
            return std::string();
        }
        std::string bytes;
        if (!ReadFileBytes(path, bytes)) {
            AddError("Error could not read the attachment %s", mail::OneLine(path).c_str());
            return std::string();
        }
        text += "--" + boundary + "\r\n";
        text += "Content-Type: application/octet-stream; name=\"" + fileName + "\"\r\n";
        text += "Content-Transfer-Encoding: base64\r\n";
        text += "Content-Disposition: attachment; filename=\"" + fileName + "\"\r\n\r\n";
        text += mail::EncodeBase64(bytes);
        // The encoder ends with a line break only after a full 76-character line, so this one
        // makes sure that the next separator starts on a line of its own.
        text += "\r\n";
    }
    text += "--" + boundary + "--\r\n";
    return text;
}

bool CMail::SendTo(const std::string& address, const std::string& name)
{
    Impl& m = *impl;
    if (address.find('@') == std::string::npos || !mail::IsUsableAddress(address))
        return AddError("The email address %s is not a valid email address",
                        mail::OneLine(address).c_str());
    // An empty sender is allowed and goes out as "MAIL FROM:<>".
    if (!m.senderAddress.empty() && !mail::IsUsableAddress(m.senderAddress))
        return AddError("The email address %s is not a valid email address",
                        mail::OneLine(m.senderAddress).c_str());

    // Composed before connecting, so an unreadable attachment fails without contacting the server.
    m.message = ComposeMessage(address, name);
    if (m.message.empty())
        return false;

    const std::string host = m.server.empty() ? address.substr(address.find('@') + 1) : m.server;
    std::cout << mail::OneLine(host) << std::endl;

    mail::CSmtpClient smtp(m.timeoutMs, m.receiveBufferSize);
    std::string why;
    if (!smtp.Connect(host, m.port, why)) {
        AddError("Error couldn't connect to host %s ", mail::OneLine(host).c_str());
        return AddError("%s", mail::OneLine(why).c_str());
    }

    struct SStep
    {
        std::string bytes;
        std::string what;
        std::vector<int> accepted;
    };
    // SMTP fixes this order. 251 also accepts a recipient the server will forward to, and 354 is
    // the go-ahead for the data. The message ends with a line holding a single dot; dot-stuffing
    // keeps a line of the text from looking like it.
    const SStep steps[] = {
        {"HELO local.domain.name\r\n", "HELO", {250}},
        {"MAIL FROM:<" + m.senderAddress + ">\r\n", "MAIL FROM", {250}},
        {"RCPT TO:<" + address + ">\r\n", "RCPT TO", {250, 251}},
        {"DATA\r\n", "DATA", {354}},
        {mail::DotStuff(m.message) + "\r\n.\r\n", "the message", {250}},
    };

    // The server speaks first. Without reading its greeting here, the HELO step would take the
    // greeting for its own reply and each later step would be one reply behind.
    bool accepted = smtp.ReadReply({220}, why);
    m.lastReply = smtp.GetLastReply();
    std::cout << mail::PrintableServerText(m.lastReply) << std::endl;
    if (!accepted)
        AddError("Greeting: %s", mail::OneLine(why).c_str());
    // The first refusal ends the loop, so `accepted` is true afterwards only if the greeting and
    // all steps went through.
    for (std::size_t i = 0; accepted && i < std::size(steps); ++i) {
        accepted = smtp.Command(steps[i].bytes, steps[i].what, steps[i].accepted, why);
        m.lastReply = smtp.GetLastReply();
        std::cout << mail::PrintableServerText(m.lastReply) << std::endl;
        if (!accepted)
            AddError("%s", mail::OneLine(why).c_str());
    }

    std::string ignored;
    // Sent after a refusal too. The empty list means no reply is awaited, and a failure here does
    // not change the result.
    smtp.Command("QUIT\r\n", "QUIT", {}, ignored);
    smtp.Close();
    std::cout << mail::PrintableServerText(m.lastReply) << std::endl;
    return accepted;
}

}  // namespace vosk
