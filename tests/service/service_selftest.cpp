// The pindle_test_service program as the game's online parts meet it: started on a fresh data
// folder, every endpoint reached through the game's transfer helpers, then ended by SIGTERM
// (exit status 0) with one line per request in "requests.log" and no value in it; and started
// once with each fault, which every reply then carries.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cwebapierror.h"
#include "pindle_full/digests.h"
#include "pindle_full/httptransfer.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/utils/crypt/checksum.h"

namespace {

using testsupport::CTempHome;

// A newline at the end adds no empty last line, so "a\nb\n" gives two entries and the size can be
// compared with a number of requests.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The value after "key:" in a reply; empty when absent.
std::string ReplyValue(const std::string& reply, const std::string& key)
{
    // The key has to start the line, so "id" does not match "upload_id:L1". The first match wins,
    // and a key with an empty value looks the same as a missing one.
    for (const std::string& line : Lines(reply))
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(key.size() + 1);
    return std::string();
}

// Tight limits keep the stalling faults short: two transfers of at most 5 seconds each fit into
// the 12 seconds that HostileFaultsInTurn allows per case. The body limit is 1 MiB.
pindle::CHttpLimits SmallLimits()
{
    pindle::CHttpLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.lowSpeedBytes = 100;
    limits.lowSpeedSeconds = 1;
    limits.totalTimeoutMs = 5000;
    limits.maxBodyBytes = 1u << 20;
    return limits;
}

// The program, started with its arguments; the port it prints is read from its output.
class CServiceProcess
{
public:
    // Returns once the program has printed its first line, so the port is known before a test
    // sends anything. When the pipe, the fork or the start fails, port stays 0, which is why the
    // tests look at it first.
    explicit CServiceProcess(const std::vector<std::string>& arguments)
    {
        int output[2];
        if (::pipe(output) != 0)
            return;
        pid = ::fork();
        // The child's standard output becomes the pipe. If execv returns, the child leaves through
        // _exit, so it runs none of the exit handlers it copied from the test program.
        if (pid == 0) {
            ::dup2(output[1], 1);
            ::close(output[0]);
            ::close(output[1]);
            // execv wants pointers to non-const char, hence the casts. The strings belong to the
            // caller's vector and outlive the call, and the list has to end with a null pointer.
            std::vector<char*> argv{const_cast<char*>(PINDLE_TEST_SERVICE)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(PINDLE_TEST_SERVICE, argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        // The parent has just closed its copy of the write end; with that copy open, a program
        // that died early would never show as end of file here.
        std::string text;
        pollfd ready = {output[0], POLLIN, 0};
        // A read may bring just part of the line, so chunks are gathered until the newline
        // arrives. The 10 seconds apply to each wait, not to the whole start.
        while (text.find('\n') == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
            char chunk[64];
            const ssize_t got = ::read(output[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(output[0]);
        // "port 40123\n" gives 40123: the prefix is five characters long and atoi stops at the
        // newline. Any other first line leaves port at 0.
        if (text.rfind("port ", 0) == 0)
            port = std::atoi(text.c_str() + 5);
    }

    // An ASSERT that fails returns from the test with the program still running; this ends and
    // reaps it. After a normal Terminate status is 0 or more, so no second signal is sent.
    ~CServiceProcess()
    {
        if (pid > 0 && status < 0)
            Terminate();
    }

    // SIGTERM, then the exit status (-1 when it did not exit normally).
    int Terminate()
    {
        ::kill(pid, SIGTERM);
        // waitpid blocks until the program is gone and also reaps it. A program that ended by
        // itself earlier still yields its own exit status here, since its process id stays
        // reserved until this call.
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status;
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + path; }

    int port = 0;

private:
    // Stays -1 when nothing was started. The destructor insists on a value above 0, because kill
    // reads -1 as all processes the caller may signal.
    pid_t pid = -1;
    int status = -1;
};

TEST(TestService, EveryEndpointThroughTheHelpers)
{
    CTempHome home;
    CServiceProcess service({"--data", home.Root() + "/service", "--update", "1.0:1.1"});
    ASSERT_GT(service.port, 0);
    const std::string api = service.Url("api_quillbarrow.php");
    // The service is sent this hash in place of the password, both when joining and when logging
    // in.
    const std::string pass = pindle::GetMD5String("hunter2");
    pindle::CWebApiError error;

    // Accounts: created once, then refused for the same email.
    const pindle::CHttpFields join = {{"email", "ada@example.org"}, {"user", "Ada"}, {"pass", pass}, {"subjoin", "1"}};
    const std::string joined = pindle::HttpPostForm(api, join, &error);
    EXPECT_EQ(ReplyValue(joined, "success"), "1");
    const std::string accountId = ReplyValue(joined, "data");
    EXPECT_FALSE(accountId.empty());
    const std::string again = pindle::HttpPostForm(api, join, &error);
    EXPECT_EQ(ReplyValue(again, "error"), "1");
    EXPECT_FALSE(ReplyValue(again, "email").empty());

    // Login: a wrong hash fails, the right one gives the session.
    EXPECT_EQ(ReplyValue(pindle::HttpPostForm(api, {{"email", "ada@example.org"}, {"pass", "x"}, {"sublogin", "1"}}, &error),
                         "logged_in"),
              "0");
    const std::string login =
        pindle::HttpPostForm(api, {{"email", "ada@example.org"}, {"pass", pass}, {"sublogin", "1"}}, &error);
    EXPECT_EQ(ReplyValue(login, "logged_in"), "1");
    EXPECT_EQ(ReplyValue(login, "id"), accountId);
    EXPECT_EQ(ReplyValue(login, "username"), "Ada");
    const std::string session = ReplyValue(login, "game_session");
    // The rest of the test needs the session. An empty one would also upset the log check at the
    // end, since searching for an empty string always finds it.
    ASSERT_FALSE(session.empty());

    // Upload in two parts, then the level is there to download and to view.
    const std::string part1 = pindle::HttpPostForm(
        api, {{"id", accountId}, {"session", session}, {"levelname", "Wobble"}, {"subupload_part1", "1"}}, &error);
    EXPECT_EQ(ReplyValue(part1, "upload_id"), "L1");
    // The eight bytes are the PNG signature; the length is given so that the string does not
    // depend on a terminator. With 5000 zero bytes and 11 letters the file has 5019 bytes, and
    // code that treats it as text would cut it short.
    std::string level("\x89PNG\r\n\x1a\n", 8);
    level += std::string(5000, '\0') + "level bytes";
    CTempHome::WriteFile("level.png", level);
    CTempHome::WriteFile("thumb.png", "thumb");
    // The second part has to follow the first, whose reply supplies the upload_session sent here.
    const std::string part2 = pindle::HttpPostFormWithFiles(
        api, {{"file", "level.png"}, {"thumbnail", "thumb.png"}},
        {{"id", accountId}, {"session", session}, {"upload_id", "L1"},
         {"upload_session", ReplyValue(part1, "upload_session")}, {"subupload_part2", "1"}},
        &error);
    EXPECT_EQ(ReplyValue(part2, "upload_ok"), "1");
    EXPECT_FALSE(error.failed) << error.message;

    const std::string download = service.Url("api_download.php?id=" + accountId + "&session=" + session);
    EXPECT_TRUE(pindle::HttpGetToFile(download + "&level_id=L1", "got.png"));
    EXPECT_EQ(testsupport::ReadFile("got.png"), level);
    EXPECT_FALSE(pindle::HttpGetToFile(download + "&level_id=L2", "missing.png"));  // 404
    EXPECT_FALSE(pindle::HttpGetToFile(
        service.Url("api_download.php?id=" + accountId + "&session=wrong&level_id=L1"), "forbidden.png"));  // 403
    EXPECT_TRUE(pindle::HttpGetToFile(service.Url("view.php?id=L1"), "view.html"));
    EXPECT_NE(testsupport::ReadFile("view.html").find("Level L1"), std::string::npos);

    // The update query offers 1.0 -> 1.1 only to 1.0; its file matches its checksum.
    const pindle::CHttpFields query = {{"id", accountId}, {"session", session}, {"v", "1.0"}, {"app_v", "01000000"}};
    const std::string offer = pindle::HttpPostForm(service.Url("update.php?v=1.0"), query, nullptr);
    EXPECT_EQ(ReplyValue(offer, "update_from"), "1.0");
    EXPECT_EQ(ReplyValue(offer, "update_to"), "1.1");
    ASSERT_TRUE(pindle::HttpGetToFile(ReplyValue(offer, "file"), "update.tmp",
                                      pindle::CHttpLimits::UpdateFile(1u << 20)));
    // IsUpdateReady is given file names, so the checksum from the reply has to be put on disk
    // beside the downloaded file first.
    CTempHome::WriteFile("checksum.txt", ReplyValue(offer, "checksum") + "\n");
    EXPECT_TRUE(pindle::IsUpdateReady("1.0", {"1.1", "1.0", "checksum.txt", "update.tmp"}));
    EXPECT_EQ(pindle::HttpPostForm(service.Url("update.php?v=0.9"), {{"v", "0.9"}}, nullptr), "");

    // The program is ended before its log is read, so no request can still be waiting to be
    // written.
    EXPECT_EQ(service.Terminate(), 0);
    const std::string log = testsupport::ReadFile(home.Root() + "/service/requests.log");
    // Six form posts for accounts and upload, three downloads, one view, two update queries and
    // one update file make 13. Refused requests count too.
    EXPECT_EQ(Lines(log).size(), 13u) << log;
    EXPECT_NE(log.find("POST /api_quillbarrow.php subupload_part2 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api_download.php 403"), std::string::npos) << log;
    for (const std::string& value : {session, pass, std::string("ada@example.org"), std::string("Wobble")})
        EXPECT_EQ(log.find(value), std::string::npos) << value;
}

TEST(TestService, EveryFaultOnEveryReply)
{
    const struct
    {
        const char* fault;
        bool transfersSucceed;
    } cases[] = {
        {"drop", false}, {"slow", false}, {"garbage", false}, {"junk", true}, {"huge", false}, {"status500", false},
    };
    for (const auto& c : cases) {
        // A new home and a new service for each fault keep the rounds apart: the log compared at
        // the end holds just this round's two requests.
        CTempHome home;
        CServiceProcess service({"--data", home.Root() + "/service", "--fault", c.fault});
        ASSERT_GT(service.port, 0) << c.fault;
        pindle::CWebApiError error;
        const std::string reply = pindle::HttpPostForm(service.Url("api_quillbarrow.php"),
                                                       {{"email", "a"}, {"pass", "b"}, {"sublogin", "1"}}, &error,
                                                       SmallLimits());
        EXPECT_EQ(error.failed, !c.transfersSucceed) << c.fault;
        // A failed transfer must hand back nothing, not the part that had arrived; the junk fault
        // delivers a body of 4096 bytes.
        EXPECT_EQ(reply.size(), c.transfersSucceed ? 4096u : 0u) << c.fault;
        EXPECT_EQ(pindle::HttpGetToFile(service.Url("view.php?id=L1"), "view.html", SmallLimits()), c.transfersSucceed)
            << c.fault;
        // A failed fetch must not leave a partial file behind either.
        EXPECT_EQ(std::ifstream("view.html").good(), c.transfersSucceed) << c.fault;
        EXPECT_EQ(service.Terminate(), 0) << c.fault;
        EXPECT_EQ(testsupport::ReadFile(home.Root() + "/service/requests.log"),
                  "POST /api_quillbarrow.php sublogin fault\nGET /view.php fault\n")
            << c.fault;
    }
}

// The hostile server's faults, in turn on one service: what a login form and a page fetch get.
TEST(TestService, HostileFaultsInTurn)
{
    struct SCase
    {
        const char* fault;
        bool postFails;
        const char* bodyHas;  // in the form's reply, when it does not fail
        bool getArrives;
        // The service takes one entry from its fault list per request, so this number has to be
        // exact: one too few or too many would shift the faults of all later cases. The loop fault
        // costs six requests in the page fetch but one in the form.
        std::size_t gets;     // requests the page fetch makes
    };
    const SCase cases[] = {
        {"hang", true, "", false, 1},
        {"trickle", true, "", false, 1},
        {"biglength", true, "", false, 1},
        {"tofile", false, "moved", false, 1},
        {"loop", false, "moved", false, 6},
        {"lines", false, "id:1\nx:y\n", true, 1},
        {"badutf8", false, "username:Ta\x80rn", true, 1},
    };
    std::string sequence;
    // The list starts "hang,hang,trickle,trickle". Six cases take two entries and loop takes
    // seven, so with "none" there are 20.
    for (const SCase& c : cases) {
        // Each case's form and page fetch, then "none" closes the list.
        sequence += std::string(sequence.empty() ? "" : ",") + c.fault;
        for (std::size_t i = 0; i < c.gets; ++i)
            sequence += std::string(",") + c.fault;
    }
    sequence += ",none";
    CTempHome home;
    CServiceProcess service({"--data", home.Root() + "/service", "--fault", sequence});
    ASSERT_GT(service.port, 0);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto started = std::chrono::steady_clock::now();
        pindle::CWebApiError error;
        const std::string reply = pindle::HttpPostForm(service.Url("api_quillbarrow.php"),
                                                       {{"email", "a"}, {"pass", "b"}, {"sublogin", "1"}}, &error,
                                                       SmallLimits());
        EXPECT_EQ(error.failed, c.postFails);
        if (!c.postFails) {
            // The search compares raw bytes, so the lone 0x80 of badutf8, which is not valid
            // UTF-8, has to come through unchanged.
            EXPECT_NE(reply.find(c.bodyHas), std::string::npos);
        }
        EXPECT_EQ(pindle::HttpGetToFile(service.Url("view.php?id=L1"), "view.html", SmallLimits()), c.getArrives);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(12)) << "given up in time";
    }
    // The last two cases deliver the page, so the file must exist once the loop is done.
    std::ifstream lines("view.html");
    EXPECT_TRUE(lines.good());
    EXPECT_EQ(service.Terminate(), 0);
}

TEST(TestService, RefusesUnknownArguments)
{
    // The program refuses the fault name and quits without printing a port. The 2 below is
    // therefore its own exit status, collected by Terminate, and not a result of the signal.
    CServiceProcess service({"--fault", "fire"});
    EXPECT_EQ(service.port, 0);
    EXPECT_EQ(service.Terminate(), 2);
}

}  // namespace
