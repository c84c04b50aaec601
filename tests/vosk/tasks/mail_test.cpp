/*
 * Tests mail from the bottom up: first the encoding functions, then the composed message text,
 * then whole deliveries to a fake SMTP server on the local machine, and last the input that must
 * be refused before any connection is made. A delivery test fills a mail, points it at the fake
 * server's port, sends it and calls Finish on the server before it looks at the commands and data
 * recorded there. Failures are judged by the false result together with the error text.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_home.h"
#include "vosk/tasks/mail/mail.h"
#include "vosk/tasks/mail/mimetext.h"
#include "vosk/tasks/mail/smtpclient.h"
#include "vosk/tasks/fake_smtp_server.h"

namespace mail_test {

using testsupport::CFakeSmtpServer;
using Lines = std::vector<std::string>;

namespace {

// The expected start of each message composed for Dev. The To line names only the recipient the
// message is composed for, even when the mail has several.
const char* const kHeaders =
    "MIME-Version: 1.0\r\n"
    "From: Tester <tester@pindle.test>\r\n"
    "To: Dev <dev@127.0.0.1>\r\n"
    "Subject: BUGBUG: Cassert test program\r\n";

void Fill(vosk::CMail& mail)
{
    mail << vosk::CMail::Address("tester@pindle.test", "Tester")
         << std::vector<vosk::CMail::Address>{{"dev@127.0.0.1", "Dev"}, {"other@127.0.0.1", "Other"}}
         << vosk::CMail::CSubject("BUGBUG: Cassert test program");
    mail.SetTimeout(5000);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(MimeText, Base64)
{
    struct Case
    {
        // The bytes are a std::string so that they can hold a null character. For 00 FF FE the
        // four groups of six bits are 0, 15, 63 and 62, giving "AP/+" with both special characters
        // of the alphabet.
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"abcd", "YWJjZA=="},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {std::string(57, 'a'), std::string(76, 'Y').replace(0, 76, "YWFh", 4)},
    };
    // 57 bytes fill exactly one 76-character line, which still ends in a line break.
    cases[6].text.clear();
    // Each group of three 'a' bytes becomes "YWFh", so 57 bytes make 19 groups and 19 * 4 = 76
    // characters.
    for (int i = 0; i < 19; ++i)
        cases[6].text += "YWFh";
    cases[6].text += "\r\n";
    for (const Case& c : cases)
        EXPECT_EQ(vosk::mail::EncodeBase64(c.bytes), c.text) << c.bytes.size();

    // The first 57 bytes fill a line and get a break; the remaining three give four characters
    // with no break after them, because that line is not full.
    const std::string longer = vosk::mail::EncodeBase64(std::string(60, 'a'));
    EXPECT_EQ(longer.substr(76, 2), "\r\n");
    EXPECT_EQ(longer.size(), 76u + 2 + 4);
}

TEST(MimeText, LinesDotsAndQuotedPrintable)
{
    // A lone line feed, a lone carriage return and a pair each become one pair. No break is added
    // at the end.
    EXPECT_EQ(vosk::mail::ToCrlfLines("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    // Only a dot at the start of a line is doubled, so "b." stays as it is. In SMTP a line with a
    // single dot would end the message early.
    EXPECT_EQ(vosk::mail::DotStuff(".a\r\nb.\r\n.\r\n..x"), "..a\r\nb.\r\n..\r\n...x");

    // A blank or tab right before a line end is encoded, since mail transport may strip it there;
    // the blank in front of E9 stays plain.
    EXPECT_EQ(vosk::mail::EncodeQuotedPrintable("a=b \r\ntab\t\r\nok \xe9"), "a=3Db=20\r\ntab=09\r\nok =E9");
    // The 200 characters must be split by soft breaks. The limit of 76 includes the "=" that marks
    // such a break.
    const std::string encoded = vosk::mail::EncodeQuotedPrintable(std::string(200, 'x') + "\r\n" + "y");
    std::string::size_type start = 0;
    while (start < encoded.size()) {
        std::string::size_type end = encoded.find("\r\n", start);
        // The last line has no break after it. Its end is the end of the text, and start then
        // moves past it, which stops the loop.
        if (end == std::string::npos)
            end = encoded.size();
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }

    // The "250-" line announces that more lines follow; the code is still 250. Text without a code
    // gives -1.
    EXPECT_EQ(vosk::mail::GetReplyCode("250-a\r\n250 b\r\n"), 250);
    EXPECT_EQ(vosk::mail::GetReplyCode("garbage"), -1);
}

TEST(Mail, ComposesPlainAndMultipartMessages)
{
    vosk::CMail mail;
    Fill(mail);
    mail << "first line" << std::endl << std::string("second");
    EXPECT_EQ(mail.GetBody(), "first line\nsecond");
    EXPECT_EQ(mail.ComposeMessage("dev@127.0.0.1", "Dev"),
              std::string(kHeaders) + "Content-type: text/plain; charset=US-ASCII\r\n\r\nfirst line\r\nsecond\r\n\r\n");

    testsupport::CTempHome home;
    testsupport::CTempHome::WriteFile("abcd.bin", "abcd");
    testsupport::CTempHome::MakeFolder("logs");
    testsupport::CTempHome::WriteFile("logs/log.txt", "xyz");
    mail.AddAttachment("abcd.bin");
    // Only the last part of the path may appear in the message, as "log.txt" without its folder.
    mail.AddAttachment("logs/log.txt");
    // Composing again must find the body unchanged. Having attachments is what turns the message
    // into multipart, and the last boundary is marked by the extra "--" at its end.
    EXPECT_EQ(mail.ComposeMessage("dev@127.0.0.1", "Dev"),
              std::string(kHeaders) +
                  "Content-type: multipart/mixed; boundary=\"stringiboundi\"\r\n\r\n"
                  "--stringiboundi\r\n"
                  "Content-type: text/plain; charset=\"us-ascii\"\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                  "first line\r\nsecond\r\n\r\n"
                  "--stringiboundi\r\n"
                  "Content-Type: application/octet-stream; name=\"abcd.bin\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n"
                  "Content-Disposition: attachment; filename=\"abcd.bin\"\r\n\r\n"
                  "YWJjZA==\r\n"
                  "--stringiboundi\r\n"
                  "Content-Type: application/octet-stream; name=\"log.txt\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n"
                  "Content-Disposition: attachment; filename=\"log.txt\"\r\n\r\n"
                  "eHl6\r\n"
                  "--stringiboundi--\r\n");
    EXPECT_FALSE(mail.HasError());
}

TEST(Mail, DeliversToTheRecipientsDomainWithDotStuffing)
{
    CFakeSmtpServer server;
    vosk::CMail mail;
    Fill(mail);
    mail.SetServerPort(server.Port());  // no server host: the domain of the address is used
    mail << "line one" << std::endl << ".hidden" << std::endl << ".";
    EXPECT_TRUE(mail.Send()) << mail.GetErrorText();
    server.Finish();

    EXPECT_FALSE(mail.HasError());
    EXPECT_EQ(server.commands,
              (Lines{"HELO local.domain.name", "MAIL FROM:<tester@pindle.test>", "RCPT TO:<dev@127.0.0.1>", "DATA",
                     "QUIT"}));
    // Three line breaks follow the last dot line: two come from composing, as in the plain message
    // above, and sending adds one more.
    EXPECT_EQ(server.data, std::string(kHeaders) +
                               "Content-type: text/plain; charset=US-ASCII\r\n\r\n"
                               "line one\r\n..hidden\r\n..\r\n\r\n\r\n");
    // The reply kept is the one to the message itself, although QUIT was sent after it.
    EXPECT_EQ(mail.GetLastReply(), "250 queued\r\n");
}

TEST(Mail, RefusalsAreFailures)
{
    struct Case
    {
        const char* name;
        CFakeSmtpServer::SScript script;
        const char* errorPart;
        // What the server must have received. A refused recipient means DATA is never sent, but
        // both cases still end with QUIT.
        Lines commands;
    } cases[] = {
        {"refused recipient",
         {false, "550 5.1.1 no such user\r\n", "250 queued\r\n"},
         "RCPT TO: server answered 550 5.1.1 no such user",
         {"HELO local.domain.name", "MAIL FROM:<tester@pindle.test>", "RCPT TO:<dev@127.0.0.1>", "QUIT"}},
        {"refused message",
         {false, "250 ok\r\n", "554 rejected\r\n"},
         "the message: server answered 554 rejected",
         {"HELO local.domain.name", "MAIL FROM:<tester@pindle.test>", "RCPT TO:<dev@127.0.0.1>", "DATA", "QUIT"}},
    };
    for (const Case& c : cases) {
        // A new server and a new mail for each case keep one case's error text and commands out of
        // the next.
        CFakeSmtpServer server(c.script);
        vosk::CMail mail;
        Fill(mail);
        mail.SetServer("127.0.0.1");
        mail.SetServerPort(server.Port());
        mail << "body";
        EXPECT_FALSE(mail.Send()) << c.name;
        server.Finish();
        EXPECT_TRUE(mail.HasError()) << c.name;
        EXPECT_NE(mail.GetErrorText().find(c.errorPart), std::string::npos) << c.name << ": " << mail.GetErrorText();
        EXPECT_EQ(server.commands, c.commands) << c.name;
    }
}

TEST(Mail, SilentServerTimesOut)
{
    CFakeSmtpServer::SScript script;
    script.silent = true;
    CFakeSmtpServer server(script);
    vosk::CMail mail;
    Fill(mail);
    mail.SetServer("127.0.0.1");
    mail.SetServerPort(server.Port());
    // Replaces the 5000 set by Fill. The four-second limit below lies under that earlier value, so
    // the test fails if this call has no effect.
    mail.SetTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mail.Send());
    EXPECT_LT(SecondsSince(start), 4.0);
    server.Finish();
    // Shows that the wait was for a reply and that the connection itself had been made.
    EXPECT_TRUE(server.connected);
    EXPECT_NE(mail.GetErrorText().find("no reply from server"), std::string::npos) << mail.GetErrorText();
}

TEST(Mail, UnknownOrClosedHostFailsCleanly)
{
    vosk::CMail unresolved;
    Fill(unresolved);
    // The .invalid domain is reserved and never resolves.
    unresolved.SetServer("no-such-host.invalid");
    EXPECT_FALSE(unresolved.Send());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest open.
    EXPECT_EQ(unresolved.GetErrorText().rfind("Error couldn't connect to host no-such-host.invalid \n", 0), 0u)
        << unresolved.GetErrorText();

    // A port nobody listens on: bound, then closed again.
    unsigned short port = 0;
    {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets the system pick a free one, which getsockname reads back below. The
        // socket never listens, so a connection to that port is refused.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    vosk::CMail refused;
    Fill(refused);
    refused.SetServer("127.0.0.1");
    refused.SetServerPort(port);
    refused.SetTimeout(1000);
    EXPECT_FALSE(refused.Send());
    EXPECT_EQ(refused.GetErrorText().rfind("Error couldn't connect to host 127.0.0.1 \n", 0), 0u)
        << refused.GetErrorText();
}

TEST(Mail, UnsafeInputIsRefusedBeforeConnecting)
{
    struct Case
    {
        const char* name;
        std::string address;
        std::string recipientName;
        std::string subject;
        // The whole text is compared, so an attempt to connect would show up as a different
        // message. Line breaks in a bad address are dropped from it, as the third case shows.
        std::string error;
    } cases[] = {
        {"no at sign", "no-at-sign", "Dev", "s", "The email address no-at-sign is not a valid email address\n"},
        {"blank in address", "a b@127.0.0.1", "Dev", "s", "The email address a b@127.0.0.1 is not a valid email address\n"},
        {"command in address", "a@127.0.0.1>\r\nRCPT TO:<x@y", "Dev", "s",
         "The email address a@127.0.0.1>RCPT TO:<x@y is not a valid email address\n"},
        {"header in subject", "dev@127.0.0.1", "Dev", "hi\r\nBcc: everyone@example.test",
         "A sender name, recipient name or subject holds a line break or control character\n"},
        {"header in name", "dev@127.0.0.1", "Dev\nBcc: x@y", "s",
         "A sender name, recipient name or subject holds a line break or control character\n"},
    };
    for (const Case& c : cases) {
        vosk::CMail mail;
        mail.SetSenderAddress("tester@pindle.test");
        mail.SetSubject(c.subject);
        mail.SetServer("no-such-host.invalid");  // would fail loudly if it were reached
        EXPECT_FALSE(mail.SendTo(c.address, c.recipientName)) << c.name;
        EXPECT_EQ(mail.GetErrorText(), c.error) << c.name;
    }

    vosk::CMail empty;
    EXPECT_FALSE(empty.Send());
    EXPECT_EQ(empty.GetErrorText(), "No recipient to send the mail to\n");

    vosk::CMail missingFile;
    Fill(missingFile);
    missingFile.SetServer("no-such-host.invalid");
    missingFile.AddAttachment("/nonexistent/file.bin");
    EXPECT_FALSE(missingFile.Send());
    // The error names the attachment and not the host, so files are read before a connection is
    // tried.
    EXPECT_EQ(missingFile.GetErrorText(), "Error could not read the attachment /nonexistent/file.bin\n");
}

}  // namespace mail_test
