// The web API client: its reply readers as tables, and its requests run on the worker threads
// against the loopback level-sharing service (every wait bounded, polled like the game does).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/digests.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/webapireplies.h"
#include "pindle_full/webapiworkers.h"
#include "support/http_test_service.h"
#include "support/level_service.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "vosk/tasks/log_test_support.h"

namespace web_api_client_test {

namespace {

using pindle::CWebApiData;
using pindle::CWebApiError;
using pindle::CWebApiLoginInfo;
using pindle::CWebApiResult;
using pindle::CWebApiUploadTicket;
using testsupport::CHttpReply;
using testsupport::CHttpRequest;
using testsupport::CTempHome;

// ---------------------------------------------------------------- readers

TEST(WebApiReplies, LoginNeedsItsFourValuesAndLoggedInOne)
{
    // The user level is empty here and the login still succeeds; the four values needed are the
    // id, the session, the user name and the email.
    const std::string full = "id:7\ngame_session:s9\nusername:Tarn\nemail:t@example.org\nuserlevel:\nlogged_in:1\n";
    struct SCase
    {
        const char* name;
        std::string reply;
        bool loggedIn;
        const char* username;
    };
    // Blanks before a key are dropped but those after the colon belong to the value, so "username:
    // Tarn" gives " Tarn" and "logged_in: 1" is not 1. When a key comes twice the later line
    // counts. The garbage row gives its length, 12 with the closing zero, because the text would
    // otherwise end at the zero byte inside it.
    const SCase cases[] = {
        {"complete", full, true, "Tarn"},
        {"carriage returns", "id:7\r\ngame_session:s9\r\nusername:Tarn\r\nemail:t@example.org\r\nlogged_in:1\r\n",
         true, "Tarn"},
        {"no user name", "id:7\ngame_session:s9\nemail:t@example.org\nlogged_in:1\n", false, ""},
        {"blank before 1", "id:7\ngame_session:s9\nusername:Tarn\nemail:t@example.org\nlogged_in: 1\n", false,
         "Tarn"},
        {"blank stays in the value", "  id:7\ngame_session:s9\nusername: Tarn\nemail:t@example.org\nlogged_in:1",
         true, " Tarn"},
        {"last line wins", full + "username:Oda\nlogged_in:0\n", false, "Oda"},
        {"no logged_in", "id:7\ngame_session:s9\nusername:Tarn\nemail:t@example.org\n", false, "Tarn"},
        {"garbage", std::string("\x01\xff<html>\0id", 12), false, ""},
        {"empty", "", false, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWebApiLoginInfo info;
        pindle::ParseLoginReply(c.reply, info);
        EXPECT_EQ(info.loggedIn, c.loggedIn);
        EXPECT_EQ(info.error, !c.loggedIn);
        // A reply that logs nobody in still leaves the name it carried, as "Oda" shows. This
        // differs from a value past its bounds, which empties the whole record.
        EXPECT_EQ(info.username, c.username);
        // The text is the same after a successful login, so it says nothing by itself; callers
        // have to look at the error flag.
        EXPECT_EQ(info.errorText, "Unknown error happened");
    }
}

TEST(WebApiReplies, CreateAccountSuccessDataAndProblemLines)
{
    struct SCase
    {
        const char* name;
        const char* reply;
        int code;
        const char* text;
        bool failed;
        const char* message;
    };
    // An error line turns the lines after it into problems: the key is dropped and the value gets
    // "* " in front, so even "success:1" becomes "* 1". The value ends at a second colon
    // ("user:a:b" gives "a"), and a line without a colon gives an empty problem. The code and the
    // failed flag are separate: success followed by error leaves code 1 with failed set.
    const SCase cases[] = {
        {"success", "success:1\ndata:42\n", 1, "42", false, ""},
        {"other success value", "success:yes\ndata:42\n", 2, "", false, ""},
        {"no reply keys", "hello\n", 2, "", false, ""},
        {"error first", "error:1\nemail:Email in use\nuser:Too short\nsuccess:1\n", 2, "", true,
         "* Email in use\n* Too short\n* 1\n"},
        {"detail without colon", "error:1\nbroken\n", 2, "", true, "* \n"},
        {"two colons", "error:1\nuser:a:b\n", 2, "", true, "* a\n"},
        {"carriage return kept", "error:1\r\nemail:taken\r\n", 2, "", true, "* taken\r\n"},
        {"success before error", "success:1\nerror:1\n", 1, "", true, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWebApiResult result;
        CWebApiError error;
        pindle::ParseCreateAccountReply(c.reply, result, error);
        // Code 1 goes with the account id as text, code 2 with an empty text. Code 2 does not
        // imply the failed flag, as the "hello" row shows.
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(error.failed, c.failed);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(WebApiReplies, UploadTicketAndConfirmation)
{
    struct STicketCase
    {
        const char* reply;
        bool failed;
        const char* id;
    };
    // A ticket needs both the id and the session, in either order, with or without carriage
    // returns. The second row fails for lack of a session and yet keeps "L3", so a filled id does
    // not mean that the ticket is usable.
    const STicketCase tickets[] = {
        {"upload_id:L3\nupload_session:u1\n", false, "L3"},
        {"upload_id:L3\n", true, "L3"},
        {"error:1\nsession:Not logged in\n", true, ""},
        {"upload_session:u1\r\nupload_id:L4\r\n", false, "L4"},
    };
    for (const STicketCase& c : tickets) {
        SCOPED_TRACE(c.reply);
        CWebApiUploadTicket ticket;
        pindle::ParseUploadPart1Reply(c.reply, ticket);
        EXPECT_EQ(ticket.failed, c.failed);
        EXPECT_EQ(ticket.upload_id, c.id);
    }
    struct SDoneCase
    {
        const char* reply;
        int code;
        const char* text;
    };
    // Success takes both the id and upload_ok:1. On failure the text stays empty even where the
    // reply named a level.
    const SDoneCase confirmations[] = {
        {"upload_id:L3\nupload_ok:1\n", 1, "L3"},
        {"upload_id:L3\nupload_ok:0\n", 2, ""},
        {"upload_ok:1\n", 2, ""},
        {"", 2, ""},
    };
    for (const SDoneCase& c : confirmations) {
        SCOPED_TRACE(c.reply);
        CWebApiResult result;
        pindle::ParseUploadPart2Reply(c.reply, result);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.text, c.text);
    }
}

int WarningLines(const logtest::CRecordedLog& log)
{
    int count = 0;
    // A recorded line is a pair of its text and its level; the comparison adds 1 for each warning.
    for (const auto& line : log.listener.lines)
        count += line.second == vosk::LOG_WARNING;
    return count;
}

// Every value the game keeps or shows, at and past its bound: a login that breaks one leaves a
// fresh record and one warning naming the field.
TEST(WebApiReplies, LoginValuesBeyondTheirBoundsAreRefused)
{
    struct SCase
    {
        const char* name;
        const char* key;
        std::string value;
        bool within;
    };
    // Where a limit is tested from both sides the rows differ by one: 64 and 65 for the id, and
    // 250 + 4 = 254 against 255 for the email. The user name is limited in bytes and must be valid
    // UTF-8: C0 AF is a slash in an overlong form, ED A0 80 is the surrogate U+D800, and C2 85 is
    // the control character U+0085 although it is well-formed.
    const SCase cases[] = {
        {"id of 64", "id", std::string(64, '7'), true},
        {"id of 65", "id", std::string(65, '7'), false},
        {"id with a slash", "id", "7/../8", false},
        {"session with + / = . ~", "game_session", "aB9+/=.~_-", true},
        {"session of 129", "game_session", std::string(129, 's'), false},
        {"session with a blank inside", "game_session", "s 9", false},
        {"name of 64 bytes", "username", std::string(64, 'n'), true},
        {"name of a million bytes", "username", std::string(1000000, 'n'), false},
        {"name in other scripts", "username", "Tårn \xe6\x9d\xb1 \xf0\x9f\x8c\xb2", true},
        {"name with a lone continuation byte", "username", "Ta\x80rn", false},
        {"name with an overlong slash", "username", "Ta\xc0\xafrn", false},
        {"name with a surrogate", "username", "Ta\xed\xa0\x80rn", false},
        {"name cut inside a character", "username", "Tarn\xe6\x9d", false},
        {"name with a control character", "username", "Ta\x1brn", false},
        {"name with a C1 control", "username", "Ta\xc2\x85rn", false},
        {"name with DEL", "username", "Ta\x7frn", false},
        {"email of 254", "email", std::string(250, 'e') + "@x.y", true},
        {"email of 255", "email", std::string(251, 'e') + "@x.y", false},
        {"user level word", "userlevel", "admin", true},
        {"user level of 33", "userlevel", std::string(33, 'u'), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> values = {{"id", "7"},
                                                     {"game_session", "s9"},
                                                     {"username", "Tarn"},
                                                     {"email", "t@example.org"},
                                                     {"userlevel", ""}};
        // The other values stay valid, so a refusal can come only from the field under test.
        values[c.key] = c.value;
        std::string reply;
        // The map yields its keys in alphabetical order, so the email comes first and the id
        // third; the reader must not depend on the order of the lines.
        for (const auto& [key, value] : values)
            reply += key + ":" + value + "\n";
        reply += "logged_in:1\n";
        logtest::CRecordedLog log;
        CWebApiLoginInfo info;
        // The return value tells whether the values kept their bounds; in this table that agrees
        // with being logged in, since the rest of the reply is complete.
        EXPECT_EQ(pindle::ParseLoginReply(reply, info), c.within);
        EXPECT_EQ(info.loggedIn, c.within);
        EXPECT_EQ(info.errorText, "Unknown error happened");
        if (c.within) {
            EXPECT_TRUE(log.listener.lines.empty());
            continue;
        }
        EXPECT_EQ(info.username, "") << "a fresh record";
        EXPECT_EQ(info.id, "");
        // An ASSERT, because the next checks read the first line and an empty log would make that
        // access invalid.
        ASSERT_EQ(log.listener.lines.size(), 1u);
        EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_WARNING);
        EXPECT_NE(log.listener.lines[0].first.find(std::string("its ") + c.key + " breaks"), std::string::npos)
            << log.listener.lines[0].first;
        // The case with a million bytes gives this its point: a warning that quoted the value
        // would be far longer than 100 characters.
        EXPECT_LT(log.listener.lines[0].first.size(), 100u) << "the value is not logged";
    }
}

TEST(WebApiReplies, AccountAndTicketValuesBeyondTheirBoundsAreRefused)
{
    std::string manyProblems = "error:1\n";
    // 21 problems are one more than the 20 accepted at the end of this test.
    for (int i = 0; i < 21; ++i)
        manyProblems += "email:problem\n";
    struct SCase
    {
        const char* name;
        std::string reply;
    };
    // One bad value refuses the reply as a whole: the result goes back to code 2 with no text, and
    // the error shows the general message instead of any part of what was sent. That holds for the
    // two success rows too.
    const SCase cases[] = {
        {"account id of 65", "success:1\ndata:" + std::string(65, '4') + "\n"},
        {"account id with a quote", "success:1\ndata:4\"2\n"},
        {"21 problems", manyProblems},
        {"problem of 201 bytes", "error:1\nemail:" + std::string(201, 'p') + "\n"},
        {"problem not UTF-8", "error:1\nemail:bad \xff text\n"},
        {"problem with an escape", "error:1\nemail:\x1b[2Jcleared\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        logtest::CRecordedLog log;
        CWebApiResult result;
        CWebApiError error;
        pindle::ParseCreateAccountReply(c.reply, result, error);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.text, "");
        EXPECT_TRUE(error.failed);
        EXPECT_EQ(error.message, "Unknown error happened");
        EXPECT_EQ(WarningLines(log), 1);
        // Together with the check above this means one warning and no line of any other level.
        EXPECT_EQ(log.listener.lines.size(), 1u);
    }
    // At the bounds: 20 problems of 200 bytes.
    std::string twenty = "error:1\n";
    for (int i = 0; i < 20; ++i)
        twenty += "email:" + std::string(200, 'p') + "\n";
    CWebApiResult result;
    CWebApiError error;
    pindle::ParseCreateAccountReply(twenty, result, error);
    // Each problem is stored as "* ", its 200 bytes and a line break, 203 bytes in all, so twenty
    // of them make 4060.
    EXPECT_EQ(error.message.size(), 20u * 203u);

    // A session one past 128 characters, a session with a blank inside, and an id one past 64.
    const std::string tickets[] = {"upload_id:L3\nupload_session:" + std::string(129, 'u') + "\n",
                                   "upload_id:L3\nupload_session:u 1\n",
                                   "upload_id:" + std::string(65, 'L') + "\nupload_session:u1\n"};
    for (const std::string& reply : tickets) {
        CWebApiUploadTicket ticket;
        pindle::ParseUploadPart1Reply(reply, ticket);
        EXPECT_TRUE(ticket.failed);
        // An incomplete ticket may keep its id, but one with a value out of bounds is emptied
        // completely.
        EXPECT_EQ(ticket.upload_id, "") << "no ticket at all";
        EXPECT_EQ(ticket.upload_session, "");
    }
}

TEST(WebApiIds, LevelIdsAndUrlEscaping)
{
    for (const std::string& id : {std::string("L1"), std::string("a_b-C9"), std::string(64, 'x')})
        EXPECT_TRUE(pindle::IsValidWebLevelId(id)) << id;
    // Letters, digits, underscore and hyphen pass, up to 64 of them. The refused ids hold what
    // could change a path, a quoted name or a URL, or a letter outside ASCII.
    const std::vector<std::string> refused = {"", "../x", "a\"b", "a b", "a/b", "a%2e", std::string(65, 'x'), "é"};
    for (const std::string& id : refused)
        EXPECT_FALSE(pindle::IsValidWebLevelId(id)) << id;
    // Escaping works byte by byte: é is two bytes in UTF-8 and becomes %C3%A9. Dots, the tilde,
    // the underscore and the hyphen stay as they are, so the slash is what loses its meaning in
    // "..%2F".
    EXPECT_EQ(pindle::EscapeUrlValue("a b&c=d/../é~_-."), "a%20b%26c%3Dd%2F..%2F%C3%A9~_-.");
}

// ---------------------------------------------------------------- requests

const char* const kPassword = "stone path";

// The names keep the order in which the parts were sent, so the comparisons below check the order
// of the form and not just its contents.
std::vector<std::string> PartNames(const CHttpRequest& request)
{
    std::vector<std::string> names;
    for (const testsupport::CFormPart& part : testsupport::ParseMultipart(request))
        names.push_back(part.name);
    return names;
}

using testsupport::WaitUntil;

// Runs the client's worker threads against a service on this machine. A test starts a request
// through Api(), waits with PollOutcome or WaitUntil, then reads the result, error or login record
// on its own thread and asks the service what it received. Handlers run on the service's thread,
// so what they capture has to live until they are replaced or the service stops.
class WebApiClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flag is shared by the process and outlives a test, so it is cleared before any
        // transfer starts.
        pindle::GetHttpStopFlag().store(false);
        // Drops the client of the test before, with its login and its server address; the next
        // call of Api() gets a new one.
        CWebApiData::Delete();
        levels.reset(new testsupport::CLevelService(home.Root() + "/service", "", testsupport::EHttpFault::None));
        ASSERT_TRUE(levels->Prepare());
        service.SetHandler([this](const CHttpRequest& request) { return levels->Handle(request); });
        ASSERT_TRUE(service.Start());
        // Comes last, since the address belongs to the started service; no test has called Api()
        // yet, so the client finds the file in place.
        WriteServerFile(service.Url(""));
    }
    void TearDown() override
    {
        // The flag goes up first: a handler still waiting on it would hold its request, for up to
        // 20 seconds in some tests, and delay the steps below. The client then ends before the
        // service it talks to.
        release = true;
        releaseSecond = true;
        CWebApiData::Delete();
        service.Stop();
    }
    static void WriteServerFile(const std::string& address)
    {
        CTempHome::MakeFolder("updates");
        CTempHome::WriteFile("updates/server.xml",
                             "<Server crypted=\"0\"><ServerAddress>" + address + "</ServerAddress></Server>\n");
    }
    // Asks for the singleton on every call instead of keeping a reference, because SetUp and one
    // of the tests delete it and a kept reference would dangle.
    CWebApiData& Api() { return *CWebApiData::GetSingleton(); }
    // Polls as the interface's job does until an outcome arrives; false after 10 s.
    bool PollOutcome() { return WaitUntil([this] { return Api().PollResults(); }); }

    void CreateAndLogIn()
    {
        // CreateAccount takes the MD5 text of the password, while Login takes the password itself
        // and sends its MD5 text. Passing the same form to both would make the login fail.
        Api().CreateAccount("tarn@example.org", "Tarn", pindle::GetMD5String(kPassword));
        // A failed ASSERT returns from this helper only; the calling test carries on, so its first
        // own check may fail as well.
        ASSERT_TRUE(PollOutcome());
        ASSERT_EQ(Api().GetResult().code, 1);
        Api().Login("tarn@example.org", kPassword);
        ASSERT_TRUE(PollOutcome());
        ASSERT_TRUE(Api().GetLoginInfo().loggedIn);
    }
    // Logged in as the game logs in: a login whose answer, from a stand-in for the service,
    // names this account; the level service answers again afterwards, with no request kept.
    void LogInAs(const std::string& id, const std::string& session)
    {
        // The values are captured by copy because the handler runs on another thread.
        service.SetHandler([id, session](const CHttpRequest&) {
            return CHttpReply::Text("id:" + id + "\ngame_session:" + session +
                                    "\nusername:Tarn\nemail:tarn@example.org\nuserlevel:1\nlogged_in:1\n");
        });
        Api().Login("tarn@example.org", kPassword);
        ASSERT_TRUE(PollOutcome());
        ASSERT_TRUE(Api().GetLoginInfo().loggedIn);
        service.SetHandler([this](const CHttpRequest& request) { return levels->Handle(request); });
        // Clearing after the login lets a test count its own requests from zero.
        service.ClearRequests();
    }
    std::string MakeLevelFile(const std::string& name)
    {
        const std::string text = "<Level version=\"1.8.0\" >\n  <World>\n  </World>\n</Level>\n";
        // The picture is 256 by 192 with four bytes to a pixel, 196608 bytes. The check is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(pindle::WriteLevelPng(name, text, std::vector<uint8_t>(256 * 192 * 4, 90)));
        return name;
    }

    // Members are destroyed in reverse order, so the service goes first and the folder, which
    // holds the level service's files, goes last.
    CTempHome home;
    std::unique_ptr<testsupport::CLevelService> levels;
    // Flags that held handlers wait on; they outlive the service's thread.
    std::atomic<bool> release{false};
    std::atomic<bool> releaseSecond{false};
    testsupport::CHttpTestService service{nullptr};
};

TEST_F(WebApiClient, AccountCreationAndLoginSendTheirFieldsAndPollOnce)
{
    // Each request returns a number, and GetOutcomeRequest names the one that the collected
    // outcome belongs to. This is how a caller tells its own answer from that of another request.
    const unsigned int created = Api().CreateAccount("tarn@example.org", "Tarn", pindle::GetMD5String(kPassword));
    ASSERT_TRUE(PollOutcome());
    EXPECT_FALSE(Api().PollResults()) << "an outcome is collected once";
    EXPECT_EQ(Api().GetOutcomeRequest(), created);
    EXPECT_EQ(Api().GetResult().code, 1);
    EXPECT_FALSE(Api().GetError().failed);

    // Leaves the login as the one request counted below.
    service.ClearRequests();
    const unsigned int login = Api().Login("tarn@example.org", kPassword);
    // Numbers grow with each request; the rule that an older outcome does not replace a newer one
    // depends on it.
    EXPECT_GT(login, created);
    ASSERT_TRUE(PollOutcome());
    EXPECT_FALSE(Api().PollResults());
    const std::vector<CHttpRequest> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(PartNames(requests[0]), (std::vector<std::string>{"email", "pass", "sublogin"}));
    const auto parts = testsupport::ParseMultipart(requests[0]);
    EXPECT_EQ(testsupport::FormValue(parts, "pass"), pindle::GetMD5String(kPassword));
    // Searches the raw bytes of the request, so the password would be found in a header or in any
    // other part too.
    EXPECT_EQ(requests[0].raw.find(kPassword), std::string::npos) << "the password itself never travels";
    const CWebApiLoginInfo& info = Api().GetLoginInfo();
    EXPECT_TRUE(info.loggedIn);
    EXPECT_EQ(info.username, "Tarn");
    EXPECT_FALSE(info.game_session.empty());

    // A wrong password: the login record is fresh again, the transfer did not fail.
    Api().Login("tarn@example.org", "wrong");
    ASSERT_TRUE(PollOutcome());
    // The earlier login is lost: an attempt that is refused replaces the record instead of keeping
    // the old one.
    EXPECT_FALSE(Api().GetLoginInfo().loggedIn);
    // A refused password is an answer and not a failure, so the error flag stays clear; the
    // interface has to look at the login record.
    EXPECT_FALSE(Api().GetError().failed);

    // The same address again: the service's problem lines.
    Api().CreateAccount("tarn@example.org", "Tarn", pindle::GetMD5String(kPassword));
    ASSERT_TRUE(PollOutcome());
    EXPECT_EQ(Api().GetResult().code, 2);
    EXPECT_TRUE(Api().GetError().failed);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with "* ".
    EXPECT_EQ(Api().GetError().message.rfind("* ", 0), 0u) << Api().GetError().message;
}

TEST_F(WebApiClient, UploadSendsACopyAndLeavesThePlayersFileAlone)
{
    CreateAndLogIn();
    const std::string level = MakeLevelFile(home.Root() + "/mine.png");
    // The bytes before the upload, to compare with afterwards.
    const std::string before = testsupport::ReadFile(level);
    service.ClearRequests();
    const unsigned int upload = Api().UploadLevel(level, "Tall Tower", "Stack it", "");
    ASSERT_TRUE(PollOutcome());
    EXPECT_EQ(Api().GetOutcomeRequest(), upload);
    EXPECT_EQ(Api().GetResult().code, 1);
    EXPECT_EQ(Api().GetResult().text, "L1");
    EXPECT_FALSE(Api().GetError().failed);

    const std::vector<CHttpRequest> requests = service.Requests();
    // An upload is two requests: the first sends the names and gets a ticket, the second sends the
    // ticket with the level and its thumbnail.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(PartNames(requests[0]),
              (std::vector<std::string>{"id", "session", "levelname", "description", "subupload_part1"}))
        << "empty tags are not sent";
    EXPECT_EQ(PartNames(requests[1]), (std::vector<std::string>{"id", "session", "upload_id", "upload_session",
                                                                "subupload_part2", "file", "thumbnail"}));
    EXPECT_EQ(testsupport::ReadFile(level), before) << "the player's file is not rewritten";
    const std::string stored = home.Root() + "/service/levels/L1.png";
    // The stored level carries the id the service gave out, while the player's file is unchanged
    // byte for byte; the id was therefore written into a copy.
    EXPECT_EQ(pindle::ReadLevelPngWebId(stored), "L1");
    // The copy and the thumbnail are gone from the temporary folder.
    int left = 0;
    // Counts files with "qx_" in their names, which is how the upload's temporary files are
    // recognised.
    for (const auto& entry : std::filesystem::directory_iterator(home.Root() + "/tmp"))
        left += entry.path().filename().string().find("qx_") != std::string::npos;
    EXPECT_EQ(left, 0);
}

// The player gives up on a request (Escape on the connecting box) while the service trickles
// its reply: the connection closes at once (within a second, as the service sees it), nothing
// is logged as an error for it, no outcome follows (a download ends as failed), what the worker
// made for an upload is gone, and the workers take the next request.
TEST_F(WebApiClient, ACancelledRequestEndsItsTransferAtOnceWithoutAnOutcomeOrAnErrorLine)
{
    // An upload without a login fails at once and would never reach the service, so the upload
    // cases need this.
    LogInAs("7", "s9");
    const std::string level = MakeLevelFile(home.Root() + "/mine.png");
    struct SCase
    {
        const char* name;
        const char* trickledPart;  // the form part of the request whose reply trickles; "" for all
        std::function<unsigned int()> start;
        std::size_t requestsBeforeTrickle;
    };
    const std::string file = home.Root() + "/down.png";
    // The part name picks the request whose reply trickles, and the number says how many requests
    // are answered normally first. To hold the second half of an upload the ticket has to be
    // answered, hence 1 there and 0 elsewhere. The starts are stored as functions so that none
    // runs before its handler is set.
    const SCase cases[] = {
        {"login", "", [this] { return Api().Login("tarn@example.org", kPassword); }, 0},
        {"upload, its ticket", "subupload_part1", [&] { return Api().UploadLevel(level, "Tower", "", ""); }, 0},
        {"upload, the level", "subupload_part2", [&] { return Api().UploadLevel(level, "Tower", "", ""); }, 1},
        {"download", "", [&] { return Api().DownloadFile(service.Url("level.png"), file); }, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string part = c.trickledPart;
        service.SetHandler([part](const CHttpRequest& request) {
            const auto parts = testsupport::ParseMultipart(request);
            if (part.empty() || testsupport::HasFormPart(parts, part))
                return CHttpReply::Fault(testsupport::EHttpFault::Trickle);
            // A valid ticket, so that the upload goes on to its second request.
            return CHttpReply::Text("upload_id:L9\nupload_session:u1\n");
        });
        service.ClearRequests();
        // Collects outcomes left from the case before; otherwise one of them could be taken for an
        // outcome of this case.
        while (Api().PollResults()) {
        }
        // Failed downloads are kept in a list of their own, which polling does not empty.
        Api().TakeFailedDownloads();
        // The closes add up over the cases, so a new one is recognised by a count above this one.
        const std::size_t closes = service.ClientCloses().size();
        logtest::CRecordedLog log;
        const unsigned int number = c.start();
        // The trickled request has reached the service, whose reply has begun.
        ASSERT_TRUE(WaitUntil([&] { return service.Requests().size() > c.requestsBeforeTrickle; }));
        // A request is counted before its reply is under way; the pause lets the trickle begin, so
        // that the cancel meets a running transfer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto cancelled = std::chrono::steady_clock::now();
        Api().CancelRequest(number);
        ASSERT_TRUE(WaitUntil([&] { return service.ClientCloses().size() > closes; }, 5));
        // Compares the time at which the service saw the close, so the polling interval of the
        // wait above does not count towards the second allowed.
        EXPECT_LT(service.ClientCloses().back() - cancelled, std::chrono::seconds(1));

        // The workers are free again: the next login is answered, and the cancelled request
        // never had an outcome.
        service.SetHandler([](const CHttpRequest&) {
            return CHttpReply::Text("id:7\ngame_session:s9\nusername:Tarn\nemail:tarn@example.org\nuserlevel:1\nlogged_in:1\n");
        });
        bool cancelledOutcome = false;
        const unsigned int next = Api().Login("tarn@example.org", kPassword);
        ASSERT_TRUE(WaitUntil([&] {
            Api().PollResults();
            // Looked at after each poll, since the next login's outcome will replace the number
            // and an earlier wrong one would no longer be visible.
            cancelledOutcome = cancelledOutcome || Api().GetOutcomeRequest() == number;
            return Api().GetOutcomeRequest() == next;
        }));
        EXPECT_FALSE(cancelledOutcome);
        EXPECT_TRUE(Api().GetLoginInfo().loggedIn);
        // A cancelled download is still listed as failed, by its target path, so that whoever
        // waits for the file learns that it will not come. Logins and uploads leave nothing here.
        const std::vector<std::string> failed = Api().TakeFailedDownloads();
        EXPECT_EQ(failed, c.name == std::string("download") ? std::vector<std::string>{file}
                                                           : std::vector<std::string>{});
        for (const auto& line : log.listener.lines)
            EXPECT_EQ(line.first.find("Error"), std::string::npos) << line.first;
        // The cancelled worker removes the upload's copy and thumbnail once its transfer has
        // stopped, which may be after the next request (on the other worker) is answered.
        const auto uploadFilesLeft = [&] {
            int left = 0;
            for (const auto& entry : std::filesystem::directory_iterator(home.Root() + "/tmp"))
                left += entry.path().filename().string().find("qx_") != std::string::npos;
            return left;
        };
        // Waits instead of checking once, because the clean-up runs on the cancelled worker and
        // nothing orders it before the login's answer.
        EXPECT_TRUE(WaitUntil([&] { return uploadFilesLeft() == 0; }, 5))
            << uploadFilesLeft() << " of the upload's copy and thumbnail are left";
        // No part of the trickled reply may remain under the target name.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// A request still waiting for a worker ends without ever reaching the service.
TEST_F(WebApiClient, ACancelledWaitingRequestNeverReachesTheService)
{
    service.SetHandler([this](const CHttpRequest&) {
        // The limit of 20 seconds lets the service's thread end even if the test stops before it
        // sets the flag.
        WaitUntil([this] { return release.load(); }, 20);
        return CHttpReply::Text("x");
    });
    // Both workers held, the third request waits.
    Api().DownloadFile(service.Url("a"), home.Root() + "/a");
    Api().DownloadFile(service.Url("b"), home.Root() + "/b");
    // The count stays at one although two downloads are running: the service is held in its first
    // reply and does not get to the second.
    ASSERT_TRUE(WaitUntil([this] { return service.Requests().size() == 1; }));
    const unsigned int waiting = Api().Login("tarn@example.org", kPassword);
    // Cancelled before the flag goes up, while both workers are still busy; after that a worker
    // could already have taken the login.
    Api().CancelRequest(waiting);
    release = true;
    // Taking the lists empties them, and the two downloads may end in different polls, so their
    // counts are added up.
    std::size_t ended = 0;
    ASSERT_TRUE(WaitUntil([this, &ended] {
        Api().PollResults();
        ended += Api().TakeDownloadedFiles().size() + Api().TakeFailedDownloads().size();
        return ended == 2;
    }));
    // Had the login been sent, the idle workers would have taken it by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(service.Requests().size(), 2u);
    // The number alone could hide a login that came in place of a download, so the forms are
    // searched for its field as well.
    for (const CHttpRequest& request : service.Requests())
        EXPECT_FALSE(testsupport::HasFormPart(testsupport::ParseMultipart(request), "sublogin"));
    EXPECT_NE(Api().GetOutcomeRequest(), waiting);
}

TEST_F(WebApiClient, UploadFailsAtOnceLoggedOutOrWithoutATicket)
{
    const std::string level = MakeLevelFile(home.Root() + "/mine.png");
    const std::string before = testsupport::ReadFile(level);
    {
        logtest::CRecordedLog log;
        Api().UploadLevel(level, "Tall Tower", "", "");
        // Polled directly without a wait: the failure is published by the call itself, with no
        // worker or transfer involved.
        ASSERT_TRUE(Api().PollResults()) << "the failure is there at once";
        EXPECT_EQ(log.listener.lines.size(), 1u);
    }
    EXPECT_EQ(Api().GetResult().code, 2);
    EXPECT_TRUE(Api().GetError().failed);
    EXPECT_TRUE(service.Requests().empty());

    // Logged in as far as the game knows, but the service knows no such session: no ticket.
    LogInAs("99", "gone");
    Api().UploadLevel(level, "Tall Tower", "", "");
    ASSERT_TRUE(PollOutcome());
    EXPECT_EQ(Api().GetResult().code, 2);
    EXPECT_TRUE(Api().GetError().failed);
    // Just the request for the ticket was sent; without a ticket the level must not follow.
    EXPECT_EQ(service.Requests().size(), 1u) << "no second part";
    EXPECT_EQ(testsupport::ReadFile(level), before);

    // A ticket whose upload id is not an id: no second part either.
    service.SetHandler([](const CHttpRequest&) { return CHttpReply::Text("upload_id:../x\nupload_session:u\n"); });
    service.ClearRequests();
    ASSERT_TRUE(Api().GetLoginInfo().loggedIn) << "a failed upload keeps the login";
    Api().UploadLevel(level, "Tall Tower", "", "");
    ASSERT_TRUE(PollOutcome());
    EXPECT_EQ(Api().GetResult().code, 2);
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(level), before);
}

TEST_F(WebApiClient, TwoDownloadsArriveInTheOrderTheyFinished)
{
    // The first download's server holds its reply until the second file is there.
    std::atomic<bool> releaseSlow{false};
    // The slow reply needs a service of its own, because a held handler would keep the shared one
    // from answering the second download. The flag is declared before it and so outlives its
    // thread.
    testsupport::CHttpTestService slow([&releaseSlow](const CHttpRequest&) {
        WaitUntil([&releaseSlow] { return releaseSlow.load(); });
        return CHttpReply::Text("first");
    });
    ASSERT_TRUE(slow.Start());
    service.SetHandler([](const CHttpRequest&) { return CHttpReply::Text("second"); });
    const std::string first = home.Root() + "/first.bin", second = home.Root() + "/second.bin";
    Api().DownloadFile(slow.Url("a"), first);
    Api().DownloadFile(service.Url("b"), second);
    // Each arrival is polled before the next can come: the game-side list keeps them, in
    // order, until they are taken.
    ASSERT_TRUE(WaitUntil([&] { return Api().PollResults(); }));
    // Set only after the first arrival was polled, which fixes the order: the second file is
    // complete before the first can be.
    releaseSlow = true;
    ASSERT_TRUE(WaitUntil([&] { return Api().PollResults(); }));
    // Both names are still there although two polls went by, so a poll adds to the list and does
    // not replace it.
    const std::vector<std::string> files = Api().TakeDownloadedFiles();
    EXPECT_EQ(files, (std::vector<std::string>{second, first}));
    EXPECT_TRUE(Api().TakeFailedDownloads().empty());
    EXPECT_EQ(testsupport::ReadFile(first), "first");
    slow.Stop();
}

TEST_F(WebApiClient, DownloadUrlEscapesItsValuesAndFailuresAreReported)
{
    // Plus, slash and equals are allowed in a session but have a meaning in a URL, which makes
    // this one a test of the escaping.
    LogInAs("7", "a+b/c=");
    // Plus becomes %2B, slash %2F and equals %3D; the level id is escaped the same way, so its
    // slash and quote stay inside the value.
    EXPECT_EQ(Api().GetDownloadUrl("../L1\""),
              service.Url("") + "api_download.php?id=7&session=a%2Bb%2Fc%3D&level_id=..%2FL1%22");

    // Broken servers: the download fails, and no file is left.
    for (const auto fault : {testsupport::EHttpFault::Drop, testsupport::EHttpFault::Garbage,
                             testsupport::EHttpFault::Huge, testsupport::EHttpFault::Status500}) {
        service.SetHandler([fault](const CHttpRequest&) { return CHttpReply::Fault(fault); });
        const std::string file = home.Root() + "/broken.png";
        Api().DownloadFile(service.Url("api_download.php?id=1"), file);
        std::vector<std::string> failed;
        ASSERT_TRUE(WaitUntil([&] {
            Api().PollResults();
            // The list is empty once taken, so the result is kept in a variable outside the wait;
            // asking again afterwards would find nothing.
            failed = Api().TakeFailedDownloads();
            return !failed.empty();
        }));
        EXPECT_EQ(failed, std::vector<std::string>{file});
        // A reply that breaks off or is refused midway must not leave a partial file that could be
        // taken for a level.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(WebApiClient, BrokenLoginRepliesLogNobodyInAndBlameTheServer)
{
    // The reply of a broken transfer, or one that holds no login reply at all (junk, a gzip
    // bomb the client does not inflate, a redirect that a form is never sent on to), fails the
    // login with a message about the server; only a login reply may refuse the password.
    const std::string unreadable = pindle::kUnreadableReplyMessage;
    struct SCase
    {
        const char* what;
        std::function<CHttpReply()> reply;
        bool failed;
        std::string message;  // "": the transfer's own text
    };
    // The last row is the one real login reply: "logged_in:0" means that the service answered and
    // refused, so failed is false. Rows with an empty message leave the text open, as it comes
    // from the transfer and may vary.
    const SCase cases[] = {
        {"drop", [] { return CHttpReply::Fault(testsupport::EHttpFault::Drop); }, true, ""},
        {"garbage", [] { return CHttpReply::Fault(testsupport::EHttpFault::Garbage); }, true, ""},
        {"huge", [] { return CHttpReply::Fault(testsupport::EHttpFault::Huge); }, true, ""},
        {"status 500", [] { return CHttpReply::Fault(testsupport::EHttpFault::Status500); }, true, ""},
        {"junk", [] { return CHttpReply::Fault(testsupport::EHttpFault::Junk); }, true, unreadable},
        {"gzip bomb",
         [] { return testsupport::HostileReply(CHttpRequest(), testsupport::EHttpFault::GzipBomb); }, true,
         unreadable},
        {"redirect to file://",
         [] { return testsupport::HostileReply(CHttpRequest(), testsupport::EHttpFault::RedirectToFile); }, true,
         unreadable},
        {"password refused", [] { return CHttpReply::Text("logged_in:0\n"); }, false, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        service.SetHandler([&c](const CHttpRequest&) { return c.reply(); });
        Api().Login("tarn@example.org", kPassword);
        ASSERT_TRUE(PollOutcome());
        EXPECT_FALSE(Api().GetLoginInfo().loggedIn);
        EXPECT_EQ(Api().GetError().failed, c.failed);
        if (!c.message.empty()) {
            EXPECT_EQ(Api().GetError().message, c.message);
        }
        EXPECT_EQ(Api().GetError().message.find(kPassword), std::string::npos);
        // A broken server must not send the player off to check the password, so the word itself
        // may not appear.
        EXPECT_EQ(Api().GetError().message.find("password"), std::string::npos);
    }
}

TEST_F(WebApiClient, AMillionByteUserNameFailsAsAnUnknownError)
{
    const std::string name(1000000, 'n');
    // The name is captured by reference to spare a copy of a million bytes; it lives until the
    // outcome has been polled.
    service.SetHandler([&name](const CHttpRequest&) {
        return CHttpReply::Text("id:1\ngame_session:s1\nusername:" + name + "\nemail:t@example.org\nlogged_in:1\n");
    });
    logtest::CRecordedLog log;
    Api().Login("tarn@example.org", kPassword);
    ASSERT_TRUE(PollOutcome());
    EXPECT_FALSE(Api().GetLoginInfo().loggedIn);
    EXPECT_EQ(Api().GetLoginInfo().username, "");
    EXPECT_TRUE(Api().GetError().failed);
    // The transfer worked and the reply was a login reply, so the message is the general one and
    // not the one about an unreadable reply.
    EXPECT_EQ(Api().GetError().message, "Unknown error happened");
    // The refusal is logged by the reader alone; the failed login adds no second line.
    EXPECT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(WarningLines(log), 1);
}

TEST_F(WebApiClient, NoServerAddressSendsNothing)
{
    for (const std::string& address : {std::string(), std::string("file:///etc/")}) {
        SCOPED_TRACE(address);
        // The client has to go before the file changes, so that the next Api() call starts from
        // the new address and not from one already read.
        CWebApiData::Delete();
        if (address.empty())
            std::remove("updates/server.xml");
        else
            WriteServerFile(address);
        service.ClearRequests();
        Api().Login("tarn@example.org", kPassword);
        ASSERT_TRUE(Api().PollResults());
        EXPECT_TRUE(Api().GetError().failed);
        EXPECT_EQ(Api().GetError().message, pindle::kNoServerMessage);
        // The URL given here is complete and would work, yet the download is refused too: without
        // a server address nothing is sent.
        Api().DownloadFile(service.Url("x"), home.Root() + "/x.png");
        ASSERT_TRUE(Api().PollResults());
        EXPECT_EQ(Api().TakeFailedDownloads().size(), 1u);
        EXPECT_TRUE(service.Requests().empty());
    }
}

// The threads of this process in the batch scheduling class.
int BackgroundThreads()
{
    int count = 0;
    // On Linux this folder has an entry for each thread, named by its id, and sched_getscheduler
    // takes such an id. A thread that ends while the folder is being read gives -1, which does not
    // count.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        count += ::sched_getscheduler(static_cast<pid_t>(std::stol(entry.path().filename().string()))) == SCHED_BATCH;
    return count;
}

TEST_F(WebApiClient, WorkersRunBehindTheFrame)
{
    // Holding the reply keeps the worker alive and busy while the threads are counted.
    service.SetHandler([this](const CHttpRequest&) {
        WaitUntil([this] { return release.load(); });
        return CHttpReply::Text("x");
    });
    // Counted before the first request, so a higher number afterwards must come from a thread that
    // the client started.
    const int before = BackgroundThreads();
    Api().DownloadFile(service.Url("f"), home.Root() + "/f");
    // The worker that holds the request has stepped back; the thread that asked has not.
    EXPECT_TRUE(WaitUntil([&] { return BackgroundThreads() > before; }));
    // An id of 0 asks about the calling thread.
    EXPECT_NE(::sched_getscheduler(0), SCHED_BATCH);
    release = true;
    ASSERT_TRUE(WaitUntil([this] { return Api().PollResults(); }));
    EXPECT_EQ(Api().TakeDownloadedFiles().size(), 1u);
}

TEST(WebApiSharedState, AnOlderRequestsOutcomeNeverReplacesANewerOne)
{
    pindle::CWebApiSharedState shared;
    pindle::CWebApiRequest newer;
    newer.kind = pindle::CWebApiRequest::LOGIN;
    newer.number = 5;
    // The newer request publishes first, as happens when two workers finish out of order. The
    // older failure that follows must change neither the number nor the message.
    pindle::PublishRequestFailure(shared, newer, "newer");
    pindle::CWebApiRequest older = newer;
    older.number = 3;
    pindle::PublishRequestFailure(shared, older, "older");
    // The fields are shared with the workers and read under the lock. The checks that follow are
    // EXPECTs, so a failure still reaches the Unlock at the end.
    ASSERT_TRUE(shared.Lock());
    EXPECT_EQ(shared.outcomeRequest, 5u);
    EXPECT_EQ(shared.error.message, "newer");
    EXPECT_TRUE(shared.newResult);
    // An atomic, so a poll can look at it without taking the lock; it has to be set whenever an
    // outcome is waiting.
    EXPECT_TRUE(shared.changed.load()) << "a poll would look";
    shared.Unlock();
}

TEST_F(WebApiClient, QueueIsBoundedAndStopWaitsForRunningTransfers)
{
    service.SetHandler([this](const CHttpRequest&) {
        WaitUntil([this] { return release.load(); }, 20);
        return CHttpReply::Text("x");
    });
    logtest::CRecordedLog log;
    // 22 is more than the 16 waiting places and the two workers can hold together, so at least 22
    // - 18 = 4 requests are refused.
    const int count = 22;
    for (int i = 0; i < count; ++i)
        Api().DownloadFile(service.Url("f"), home.Root() + "/f" + std::to_string(i));
    // The refusals are there at once, while the accepted downloads are still held by the handler.
    ASSERT_TRUE(Api().PollResults());
    const std::size_t refused = Api().TakeFailedDownloads().size();
    // Two taken by the workers at most, sixteen waiting: the rest refused at once, one line each.
    EXPECT_GE(refused, static_cast<std::size_t>(count) - 16 - 2);
    // How fast the workers start is open: if neither has taken a request before the last one
    // comes, 22 - 16 = 6 are refused.
    EXPECT_LE(refused, static_cast<std::size_t>(count) - 16);
    std::size_t lines = 0;
    for (const auto& line : log.listener.lines)
        lines += line.first.find("Request refused") != std::string::npos;
    EXPECT_EQ(lines, refused);

    // Stop ends the running transfer and drops the waiting ones; later requests are refused.
    const auto start = std::chrono::steady_clock::now();
    Api().StopRequests();
    // The handler would hold its reply for up to 20 seconds and the flag is still down, so ending
    // within 15 shows that the running transfer is broken off and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    release = true;
    // The client still exists after the stop but accepts nothing more: the login fails at once,
    // without reaching a worker.
    Api().Login("tarn@example.org", kPassword);
    ASSERT_TRUE(Api().PollResults());
    EXPECT_TRUE(Api().GetError().failed);
}

}  // namespace

}  // namespace web_api_client_test
