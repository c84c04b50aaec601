// The HTTP transfer helpers against the loopback test service: the multipart form as sent,
// redirects, error statuses, refused connections, unresolved hosts, broken servers under small
// limits, the stop flag, and the safe replacement of a downloaded file.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pindle_full/cwebapierror.h"
#include "pindle_full/httptransfer.h"
#include "support/http_test_service.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using testsupport::CHttpReply;
using testsupport::CHttpRequest;
using testsupport::CTempHome;
using testsupport::EHttpFault;

// Error lines of the log, from any thread.
struct CErrorLines : vosk::ILogListener
{
    // Held while a line is appended and while the list is swapped out, so a line logged on another
    // thread lands whole in this batch or the next.
    std::mutex mutex;
    std::vector<std::string> lines;
    void OnLogMessage(const std::string& text, int level) override
    {
        // Drops warnings and notes, so the tests that expect no lines, or exactly one, count
        // nothing but errors.
        if (level != vosk::LOG_ERROR)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    }
    // Empties the list as it returns it, so each call gives what was logged since the call before.
    // A test must therefore take its line after every failing transfer, or the line is counted
    // against the next one.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
};

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Limits small enough that every broken server is given up within about a second.
pindle::CHttpLimits SmallLimits()
{
    // The values are tied to the broken servers: /large generates 5000 bytes against a body limit
    // of 1000. The one-second low-speed rule has to act well before the five-second total, because
    // the slow case expects the message of the speed rule.
    pindle::CHttpLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.lowSpeedBytes = 1000;
    limits.lowSpeedSeconds = 1;
    limits.totalTimeoutMs = 5000;
    limits.maxBodyBytes = 1000;
    return limits;
}

// Gives each test its own home folder, a running service that answers through Route, and a
// listener that gathers error lines. A test makes a transfer, then compares the file, the requests
// the service saw and the logged error.
class HttpTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A manager stopped by an earlier test of this process has raised the stop flag.
        pindle::GetHttpStopFlag().store(false);
        // GoogleTest skips the test body after a failed assertion here but still runs TearDown,
        // which can then meet a service that was not started and a listener that was not added.
        ASSERT_FALSE(home.Root().empty());
        ASSERT_TRUE(service.Start());
        // The log is a singleton that outlives the test and is given a pointer to a member, so
        // TearDown has to remove it before the fixture is destroyed.
        vosk::CLog::GetSingleton()->AddListener(&errors);
    }
    void TearDown() override
    {
        // Stopped first, while the listener and the fixture that Route belongs to still exist.
        service.Stop();
        vosk::CLog::GetSingleton()->RemoveListener(&errors);
    }

    // Chooses the reply by path: fixed names first, then the prefixes that carry a number or a
    // fault name. Any other path gets an echo of method and path, which lets a test see what
    // arrived.
    CHttpReply Route(const CHttpRequest& request)
    {
        const std::string& path = request.path;
        if (path == "/file")
            return CHttpReply::Text("the new body");
        if (path == "/redirect")
            return CHttpReply::Redirect(service.Url("file"));
        if (path == "/loop")
            return CHttpReply::Redirect(service.Url("loop"));
        if (path == "/tofile")
            return CHttpReply::Redirect("file:///etc/passwd");
        // A redirect status built as a plain text reply, so no target address is supplied. The
        // client has to report this instead of storing the body as a file.
        if (path == "/nowhere") {
            CHttpReply reply = CHttpReply::Text("no address", 302);
            return reply;
        }
        // The number is what is left after the 7 characters of "/chain/". A start at N gives N + 1
        // redirects: chain/4 leads through 3, 2, 1 and 0 to /file, which is five redirects and six
        // requests.
        if (path.rfind("/chain/", 0) == 0) {
            const int left = std::stoi(path.substr(7));
            return CHttpReply::Redirect(left > 0 ? service.Url("chain/" + std::to_string(left - 1)) : service.Url("file"));
        }
        if (path == "/ftp")
            return CHttpReply::Redirect("ftp://127.0.0.1:" + std::to_string(service.Port()) + "/file");
        if (path == "/missing")
            return CHttpReply::Text("not here", 404);
        if (path == "/large") {
            CHttpReply reply;
            reply.generatedBytes = 5000;
            return reply;
        }
        // Takes the size from the path, after the 11 characters of "/generated/", so one route
        // serves every size the byte-for-byte test asks for.
        if (path.rfind("/generated/", 0) == 0) {
            CHttpReply reply;
            reply.generatedBytes = std::stoull(path.substr(11));
            return reply;
        }
        // Has no value until ParseHttpFault succeeds. The && keeps it from being used before that,
        // and an unknown fault name falls through to the echo.
        EHttpFault fault;
        if (path.rfind("/fault/", 0) == 0 && testsupport::ParseHttpFault(path.substr(7), fault))
            return CHttpReply::Fault(fault);
        return CHttpReply::Text("echo " + request.method + " " + path);
    }

    // The single error line of the last transfer.
    std::string OnlyErrorLine()
    {
        // Takes the lines, so a second call sees only newer ones. The count is checked with EXPECT
        // because ASSERT cannot be used in a function that returns a value; an empty list gives an
        // empty string, which then fails the caller's comparison.
        const std::vector<std::string> lines = errors.Take();
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? std::string() : lines[0];
    }

    // Declared first and so destroyed last, after the service and the listener. The tests use
    // relative file names, and one lists the current folder expecting nothing foreign in it.
    CTempHome home;
    // The handler captures the fixture's address, so the service must not answer any request once
    // the fixture is gone.
    testsupport::CHttpTestService service{[this](const CHttpRequest& request) { return Route(request); }};
    CErrorLines errors;
};

TEST_F(HttpTransfer, FormPartsGoInOrderWithoutEmptyFieldsAndFilesLast)
{
    // Begins with a zero byte, so the length has to come from sizeof, less the closing zero; built
    // as a C string it would be empty. The line break and dashes imitate a multipart boundary
    // inside the data.
    static const char kStart[] = "\0\r\n--not a boundary\r\n\xff";
    std::string bytes(kStart, sizeof kStart - 1);
    // 37 is odd, so the low byte runs through all 256 values before it repeats; 3000 steps cover
    // that cycle more than eleven times.
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>((i * 37) & 0xff);
    CTempHome::WriteFile("level.png", bytes);
    CTempHome::WriteFile("thumb.png", "thumbnail bytes");

    pindle::CWebApiError error;
    // The files are passed before the fields, yet the fields must be sent first. A file without a
    // part name or without a path is left out, and so is a field without a name or without a
    // value.
    const std::string reply = pindle::HttpPostFormWithFiles(
        service.Url("api"), {{"file", "level.png"}, {"", "thumb.png"}, {"none", ""}, {"thumbnail", "thumb.png"}},
        {{"id", "7"}, {"tags", ""}, {"", "orphan"}, {"session", "s1"}, {"subupload_part2", "1"}}, &error);
    EXPECT_EQ(reply, "echo POST /api");
    EXPECT_FALSE(error.failed);

    const std::vector<CHttpRequest> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<testsupport::CFormPart> parts = testsupport::ParseMultipart(requests[0]);
    std::vector<std::string> names;
    for (const auto& part : parts)
        names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "session", "subupload_part2", "file", "thumbnail"}));
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].data, "7");
    EXPECT_FALSE(parts[0].hasFileName);
    EXPECT_EQ(parts[3].data, bytes);
    EXPECT_TRUE(parts[3].hasFileName);  // the library's default for a file part
    EXPECT_EQ(parts[4].data, "thumbnail bytes");
    // Searches the whole request as sent, so a dropped field may not turn up anywhere in it, not
    // merely be absent from the parsed parts.
    EXPECT_EQ(requests[0].raw.find("orphan"), std::string::npos);
    EXPECT_EQ(requests[0].raw.find("name=\"tags\""), std::string::npos);
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(HttpTransfer, UnreadableFilePartFailsBeforeSending)
{
    pindle::CWebApiError error;
    EXPECT_EQ(pindle::HttpPostFormWithFiles(service.Url("api"), {{"file", "missing.png"}}, {{"id", "7"}}, &error), "");
    EXPECT_TRUE(error.failed);
    // rfind with position 0 can match only at the start, so this is a "begins with" test. It fixes
    // the error code and leaves the wording after it open.
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [26] - ", 0), 0u);
    // The request carried a valid field too, but one unreadable file holds back the whole form:
    // nothing may reach the service.
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(HttpTransfer, GetFollowsRedirectsButPostReturnsTheRedirectBody)
{
    ASSERT_TRUE(pindle::HttpGetToFile(service.Url("redirect"), "level.png"));
    EXPECT_EQ(testsupport::ReadFile("level.png"), "the new body");
    // One request for /redirect and one for /file.
    EXPECT_EQ(service.Requests().size(), 2u);

    // Starts the count afresh, so the single request expected below belongs to the form alone.
    service.ClearRequests();
    pindle::CWebApiError error;
    // A form is not sent on to the redirect's target. The 302 does not count as a failure, and its
    // own body is handed back to the caller.
    EXPECT_EQ(pindle::HttpPostForm(service.Url("redirect"), {{"a", "b"}}, &error), "moved");
    EXPECT_FALSE(error.failed);
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(HttpTransfer, RedirectLoopsAndOtherProtocolsFail)
{
    CTempHome::WriteFile("level.png", "old");
    EXPECT_FALSE(pindle::HttpGetToFile(service.Url("loop"), "level.png"));
    EXPECT_EQ(OnlyErrorLine(), "Error: [47] - Maximum (5) redirects followed\n");
    // The first request plus five followed redirects. The sixth redirect is refused before a
    // request is made for it.
    EXPECT_EQ(service.Requests().size(), 6u);

    EXPECT_FALSE(pindle::HttpGetToFile(service.Url("ftp"), "level.png"));
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [1] - ", 0), 0u);
    // The same code comes when the address itself is not http or https, with no redirect involved.
    // After these three failures the old file must still be whole.
    EXPECT_FALSE(pindle::HttpGetToFile("file:///etc/hostname", "level.png"));
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [1] - ", 0), 0u);
    EXPECT_EQ(testsupport::ReadFile("level.png"), "old");
}

// Runs each path against an existing file and checks the file, the number of requests and the
// exact error line. The request count shows that a refused redirect is refused before its target
// is contacted.
TEST_F(HttpTransfer, RedirectsAreCountedAndJudgedBeforeTheyAreTaken)
{
    CTempHome::WriteFile("level.png", "old");
    struct SCase
    {
        const char* path;
        bool arrives;
        const char* line;  // the error line's start
        std::size_t requests;
    };
    // chain/4 uses up the five allowed redirects and still arrives with its sixth request. chain/5
    // also makes six requests, but the reply to the last one is a sixth redirect. The other two
    // end at the first reply.
    const SCase cases[] = {
        {"chain/4", true, "", 6},
        {"chain/5", false, "Error: [47] - Maximum (5) redirects followed\n", 6},
        {"tofile", false, "Error: [1] - Redirect refused: only http and https addresses are followed\n", 1},
        {"nowhere", false, "Error: [8] - Redirect without an address to follow (HTTP 302)\n", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        service.ClearRequests();
        // Written again in every round, because chain/4 replaces the file and the following cases
        // need the old content back.
        CTempHome::WriteFile("level.png", "old");
        EXPECT_EQ(pindle::HttpGetToFile(service.Url(c.path), "level.png"), c.arrives);
        EXPECT_EQ(testsupport::ReadFile("level.png"), c.arrives ? "the new body" : "old") << "no redirect's body is kept";
        EXPECT_EQ(service.Requests().size(), c.requests);
        if (c.arrives) {
            EXPECT_TRUE(errors.Take().empty());
        } else {
            EXPECT_EQ(OnlyErrorLine(), c.line);
        }
    }
}

// The check takes the address being left and the one being entered. Going from http to https is
// allowed and the way back is not, whatever the case of the scheme. A target without a scheme is
// refused, so a relative address has to be made absolute before it is judged.
TEST(HttpRedirects, HttpsIsNeverLeft)
{
    struct SCase
    {
        const char* from;
        const char* to;
        bool allowed;
    };
    const SCase cases[] = {
        {"http://a/x", "http://b/y", true},
        {"http://a/x", "https://b/y", true},
        {"https://a/x", "https://b/y", true},
        {"HTTPS://a/x", "HTTPS://a/y", true},
        {"https://a/x", "http://a/y", false},
        {"https://a/x", "HTTP://a/y", false},
        {"http://a/x", "file:///etc/passwd", false},
        {"https://a/x", "ftp://a/y", false},
        {"http://a/x", "gopher://a/y", false},
        {"http://a/x", "/relative", false},
        {"http://a/x", "", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(pindle::IsAllowedRedirect(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(HttpLoopback, OnlyThisMachinesAddressesAreLoopback)
{
    struct SCase
    {
        const char* url;
        bool loopback;
    };
    const SCase cases[] = {
        {"http://127.0.0.1:8080/", true},
        {"http://127.1.2.3/", true},
        {"http://LOCALHOST/x", true},
        {"http://localhost:81", true},
        {"http://[::1]:8080/", true},
        {"http://user@127.0.0.1/", true},
        {"http://127.0.0.1.example.org/", false},
        {"http://127.example.org/", false},
        {"http://example.org/", false},
        {"http://localhost.example.org/", false},
        {"http://127.0.0.1@example.org/", false},
        {"http://10.0.0.1/", false},
        {"http://[::2]/", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(pindle::IsLoopbackUrl(c.url), c.loopback) << c.url;
}

// The warning is once per owner of the limits' flag: a new owner (a new web client's pool, the
// next update check) warns again, and a transfer without an owner warns for itself.
TEST(HttpPlainWarning, OncePerOwnerWhenAnotherHostIsPlainHttp)
{
    CTempHome home;
    testsupport::CHttpTestService local{[](const CHttpRequest&) { return CHttpReply::Text("fine"); }};
    ASSERT_TRUE(local.Start());
    logtest::CRecordedLog log;
    // Counts over everything logged since the test began and clears nothing, so the expected
    // numbers below are running totals: 0, 0, 1, 1, 2, 4.
    const auto warnings = [&log] {
        int count = 0;
        for (const auto& line : log.listener.lines)
            count += line.second == vosk::LOG_WARNING && line.first.find("plain http") != std::string::npos;
        return count;
    };
    // The limits hold just a pointer to the owner's flag, so the flags must live as long as the
    // limits that name them are used.
    std::atomic<bool> firstOwner(false), secondOwner(false);
    pindle::CHttpLimits limits = pindle::CHttpLimits::FormReply();
    limits.plainHttpWarned = &firstOwner;
    pindle::CWebApiError error;
    EXPECT_EQ(pindle::HttpPostForm(local.Url("x"), {{"a", "b"}}, &error, limits), "fine");
    EXPECT_EQ(warnings(), 0) << "the loopback is not warned about";
    // A 64-letter label is refused by the resolver itself, so no query leaves the machine.
    const std::string host = std::string(64, 'q') + ".invalid";
    pindle::HttpPostForm("https://" + host + "/api", {{"a", "b"}}, &error, limits);
    EXPECT_EQ(warnings(), 0) << "https is not warned about";
    // The transfer cannot succeed and its result is ignored: the warning has to come even when the
    // host is not found.
    pindle::HttpPostForm("http://" + host + "/api", {{"a", "b"}}, &error, limits);
    EXPECT_EQ(warnings(), 1);
    // Different limits and a different kind of transfer, but the same flag. The memory of having
    // warned lies in the flag, so the total stays at 1.
    pindle::CHttpLimits fileLimits = pindle::CHttpLimits::LevelFile();
    fileLimits.plainHttpWarned = &firstOwner;
    EXPECT_FALSE(pindle::HttpGetToFile("http://" + host + "/level.png", "level.png", fileLimits));
    EXPECT_EQ(warnings(), 1) << "once for the owner";

    limits.plainHttpWarned = &secondOwner;
    pindle::HttpPostForm("http://" + host + "/api", {{"a", "b"}}, &error, limits);
    pindle::HttpPostForm("http://" + host + "/api", {{"a", "b"}}, &error, limits);
    EXPECT_EQ(warnings(), 2) << "a new owner warns again, once";

    // Uses the default limits, which name no owner, so these two transfers add two warnings and
    // the total goes from 2 to 4.
    pindle::HttpPostForm("http://" + host + "/api", {{"a", "b"}}, &error);
    pindle::HttpPostForm("http://" + host + "/api", {{"a", "b"}}, &error);
    EXPECT_EQ(warnings(), 4) << "without an owner, each transfer";
    local.Stop();
}

TEST_F(HttpTransfer, ErrorStatusesFailAndKeepTheOldFile)
{
    CTempHome::WriteFile("level.png", "old");
    EXPECT_FALSE(pindle::HttpGetToFile(service.Url("missing"), "level.png"));
    EXPECT_EQ(OnlyErrorLine(), "Error: [22] - The requested URL returned error: 404\n");
    EXPECT_EQ(testsupport::ReadFile("level.png"), "old");

    // Neither the URL nor a form value nor the session reaches the log.
    pindle::CWebApiError error;
    // The query and the session value are markers. The exact comparison of the log line below
    // would fail if either of them were written there.
    EXPECT_EQ(pindle::HttpPostForm(service.Url("fault/status500?secretquery"), {{"session", "SECRETSESSION"}}, &error),
              "");
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(error.message, "The requested URL returned error: 500");
    const std::string line = OnlyErrorLine();
    EXPECT_EQ(line, "Error: [22] - The requested URL returned error: 500\n");

    // After the failures a good transfer still replaces the old content and logs no error.
    EXPECT_TRUE(pindle::HttpGetToFile(service.Url("file"), "level.png"));
    EXPECT_EQ(testsupport::ReadFile("level.png"), "the new body");
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(HttpTransfer, RefusedConnectionAndUnknownHost)
{
    // Started only to obtain a port and then stopped, so that nothing listens there any more. The
    // address is taken while the service is still running.
    testsupport::CHttpTestService closed{[](const CHttpRequest&) { return CHttpReply::Text(""); }};
    ASSERT_TRUE(closed.Start());
    const std::string refusedUrl = closed.Url("x");
    closed.Stop();

    pindle::CWebApiError error;
    EXPECT_EQ(pindle::HttpPostForm(refusedUrl, {{"a", "b"}}, &error), "");
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [7] - ", 0), 0u);

    // A 64-letter label is refused by the resolver itself, so no query leaves the machine.
    const std::string host = std::string(64, 'q') + ".invalid";
    // Cleared because the refused connection set the flag; otherwise the next check of failed
    // would pass on the old value.
    error = pindle::CWebApiError();
    EXPECT_EQ(pindle::HttpPostForm("http://" + host + "/api", {{"a", "b"}}, &error), "");
    EXPECT_TRUE(error.failed);
    // The record gets a fixed message for an unresolved host, while the log line keeps the code.
    EXPECT_EQ(error.message, pindle::kHttpHostNotFoundMessage);
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [6] - ", 0), 0u);

    // Without a record nothing is recorded, and the line is still written.
    EXPECT_FALSE(pindle::HttpGetToFile("http://" + host + "/level.png", "level.png"));
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [6] - ", 0), 0u);
    EXPECT_FALSE(Exists("level.png"));
}

TEST_F(HttpTransfer, BrokenServersFailWithinSmallLimitsAndLeaveNoFile)
{
    // A pause of 200 ms between bytes is far below the 1000 bytes per second that SmallLimits asks
    // for.
    service.slowByteIntervalMs = 200;
    const struct
    {
        const char* path;
        const char* line;
    } cases[] = {
        {"fault/slow", "Error: [28] - Operation too slow"},
        {"large", "Error: [63] - Maximum file size exceeded"},
        {"fault/huge", "Error: [63] - Maximum file size exceeded"},
        {"fault/drop", "Error: [52] - Empty reply from server"},
        {"fault/garbage", "Error: [1] - Received HTTP/0.9 when not allowed"},
    };
    CTempHome::WriteFile("kept.png", "old");
    // Each fault is met three ways: a download to a new name, a download over an existing file,
    // and a form. The first may leave no file, the second must leave the old one, and the third
    // must return nothing and fill the record.
    for (const auto& c : cases) {
        EXPECT_FALSE(pindle::HttpGetToFile(service.Url(c.path), "level.png", SmallLimits())) << c.path;
        EXPECT_EQ(OnlyErrorLine().rfind(c.line, 0), 0u) << c.path;
        EXPECT_FALSE(Exists("level.png")) << c.path;
        EXPECT_FALSE(pindle::HttpGetToFile(service.Url(c.path), "kept.png", SmallLimits())) << c.path;
        EXPECT_EQ(OnlyErrorLine().rfind(c.line, 0), 0u) << c.path;
        EXPECT_EQ(testsupport::ReadFile("kept.png"), "old") << c.path;

        pindle::CWebApiError error;
        EXPECT_EQ(pindle::HttpPostForm(service.Url(c.path), {{"a", "b"}}, &error, SmallLimits()), "") << c.path;
        EXPECT_TRUE(error.failed) << c.path;
        // Cuts off everything up to and including the four characters "] - ", because the record
        // holds the text without code or prefix: "Error: [28] - Operation too slow" becomes
        // "Operation too slow".
        const std::string text = std::string(c.line).substr(std::string(c.line).find("] - ") + 4);
        EXPECT_EQ(error.message.rfind(text, 0), 0u) << c.path << ": " << error.message;
        EXPECT_EQ(OnlyErrorLine().rfind(c.line, 0), 0u) << c.path;
    }
    // Only the temporary files of the failed downloads could have been left: none are.
    std::vector<std::string> left;
    // The log writes its own file into this folder, so that one is passed over. The order of a
    // directory listing is not fixed, which does not matter with one expected entry.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "log.txt")
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.png"});
}

TEST_F(HttpTransfer, DownloadedFilesHoldEveryByteWhateverTheirSize)
{
    // Sizes about the bytes a download gathers before it writes (256 KiB), and about the
    // mebibyte whose write-back the file starts while more comes.
    const std::uint64_t sizes[] = {0, 1, 16384, 262143, 262144, 262145, 1048576 + 16385, 3 * 262144 + 7};
    for (const std::uint64_t size : sizes) {
        ASSERT_TRUE(pindle::HttpGetToFile(service.Url("generated/" + std::to_string(size)), "level.png"))
            << size;
        const std::string body = testsupport::ReadFile("level.png");
        ASSERT_EQ(body.size(), size);
        // Mismatches are counted and checked once per file, so a damaged download reports one
        // failure and not up to a million.
        std::uint64_t wrong = 0;
        for (std::uint64_t i = 0; i < size; ++i)
            wrong += body[i] != testsupport::GeneratedByte(i);
        EXPECT_EQ(wrong, 0u) << size;
    }
    EXPECT_TRUE(errors.Take().empty());
}

TEST_F(HttpTransfer, UnwritableTargetFailsWithoutARequest)
{
    EXPECT_FALSE(pindle::HttpGetToFile(service.Url("file"), "no/such/folder/level.png"));
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [23] - ", 0), 0u);
    // The target is opened before the connection is made, so a missing folder costs no request;
    // the folder is not created for the caller.
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(HttpTransfer, StopFlagEndsASlowTransfer)
{
    service.slowByteIntervalMs = 100;
    std::atomic<bool> stop(false);
    pindle::CHttpLimits limits = pindle::CHttpLimits::LevelFile();
    // Zero must not act as a limit that has already run out: the test expects code 42 for the
    // stop, not the 28 of a slow transfer.
    limits.totalTimeoutMs = 0;
    limits.stop = &stop;
    // The thread refers to the local flag, so it must be joined before the test returns. The check
    // in between is an EXPECT, since leaving early with an unjoined thread would end the process.
    std::thread raise([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    EXPECT_FALSE(pindle::HttpGetToFile(service.Url("fault/slow"), "level.png", limits));
    raise.join();
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [42] - ", 0), 0u);
    EXPECT_FALSE(Exists("level.png"));

    // A raised flag fails new transfers at once.
    pindle::CWebApiError error;
    // The limits still point to the raised flag. /file would answer at once, so the flag alone
    // accounts for the failure.
    EXPECT_EQ(pindle::HttpPostForm(service.Url("file"), {}, &error, limits), "");
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(OnlyErrorLine().rfind("Error: [42] - ", 0), 0u);
}

TEST(HttpHelpers, AppendCallbackAndErrorRecord)
{
    std::string body = "a";
    char data[] = "bcd";
    // The return value is size times count, here 1 * 3, and the bytes are added after the existing
    // text. Without a target string it returns 0, less than was offered, which is how a write
    // callback of this shape reports failure.
    EXPECT_EQ(pindle::HttpAppendToString(data, 1, 3, &body), 3u);
    EXPECT_EQ(body, "abcd");
    EXPECT_EQ(pindle::HttpAppendToString(data, 1, 3, nullptr), 0u);

    pindle::CWebApiError error;
    pindle::SetHttpError(7, &error, "Failed to connect");
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(error.message, "Failed to connect");
    // Code 6 puts the fixed message in place of the given text, so the host name does not reach
    // the record; other codes, such as 7 above, keep their text.
    pindle::SetHttpError(6, &error, "Could not resolve host: x");
    EXPECT_EQ(error.message, pindle::kHttpHostNotFoundMessage);
    // There is nothing to compare: the call just has to return without touching the missing
    // record.
    pindle::SetHttpError(6, nullptr, "nothing to record");
}

}  // namespace
