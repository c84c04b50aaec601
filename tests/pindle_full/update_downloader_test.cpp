// The update downloader: its reply reader and update info file as tables and exact text, the
// task's once-per-run start, and the worker against the loopback update service (the files it
// records, the temporary file, what it sends and when it sends nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pindle_full/cupdatedownloadertask.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/digests.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/integrityconstants.h"
#include "support/http_test_service.h"
#include "support/level_service.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/files/userfolders.h"

namespace update_downloader_test {

namespace {

namespace fs = std::filesystem;
using pindle::CUpdateInfo;
using pindle::CUpdateOffer;
using testsupport::CHttpReply;
using testsupport::CHttpRequest;
using testsupport::CTempHome;

// Exactly 32 characters, the length an offer's checksum needs. It belongs to no real file, so it
// serves only where the offer's form matters or the download is meant to fail.
const std::string kSum32 = "0123456789abcdef0123456789abcdef";

// Counts the lines at LOG_WARNING or above, so errors count too. Each recorded line is a pair of
// its text (first) and its level (second).
int Warnings(const logtest::CRecordedLog& log)
{
    int count = 0;
    for (const auto& line : log.listener.lines)
        count += line.second >= vosk::LOG_WARNING ? 1 : 0;
    return count;
}

// Every file below the folder, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    // With an error code the iterator does not throw: a folder that is missing or cannot be read
    // gives an empty or shorter list.
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).string());
    // Directory order is unspecified, so the list is sorted to make comparisons with a fixed list
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(UpdateReply, OffersNeedFourSafeValuesAndAChecksumOf32)
{
    const std::string good = "update_from:1.0.0\nupdate_to:1.0.1\nfile:http://h/u.bin\nchecksum:" + kSum32 + "\n";
    // The longest version that is accepted. One character more, as in "version of 33", is refused.
    const std::string v32(32, '7');
    struct SCase
    {
        const char* name;
        std::string reply;
        bool valid;
        int warnings;
    };
    // Two kinds of invalid reply are told apart. One that merely lacks a usable value (a key
    // missing, an empty file, a checksum of 31 or 33 characters) is dropped silently. One with an
    // unsafe or ambiguous value logs a warning. Most rows spoil a single thing, so the address row
    // has 9 + 2040 = 2049 characters, and the tab and non-ASCII checksums are still 32 bytes long:
    // their length cannot be what refuses them. A blank first followed by 31 characters also makes
    // 32, and is valid because the blank counts as part of the checksum.
    const SCase cases[] = {
        {"complete", good, true, 0},
        {"carriage returns and blanks", "  update_from:1.0.0\r\nupdate_to:1.0.1\r\n\r\nfile:https://h/u\r\nchecksum:" +
                                            kSum32 + "\r\n",
         true, 0},
        {"checksum of 31", "update_from:1\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32.substr(1), false, 0},
        {"checksum of 33", "update_from:1\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32 + "0", false, 0},
        {"file: empty", "update_from:1\nupdate_to:2\nfile:\nchecksum:" + kSum32, false, 0},
        {"no update_to", "update_from:1\nfile:http://h/u\nchecksum:" + kSum32, false, 0},
        {"empty reply", "", false, 0},
        {"not a reply", std::string("\x01\xff<html>\0z", 10), false, 0},
        {"versions of 32", "update_from:" + v32 + "\nupdate_to:" + v32 + "\nfile:http://h/u\nchecksum:" + kSum32,
         true, 0},
        {"version of 33", "update_from:" + v32 + "1\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32, false, 1},
        {"two keys on a line", "update_from:1.0.0 update_to:1.0.1\nfile:http://h/u\nchecksum:" + kSum32, false, 1},
        {"two keys joined", "update_from:1update_to:2\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32, false, 1},
        {"traversal in update_to", "update_from:1\nupdate_to:../../x\nfile:http://h/u\nchecksum:" + kSum32, false, 1},
        {"dots in update_from", "update_from:1..0\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32, false, 1},
        {"slash in a version", "update_from:1\nupdate_to:a/b\nfile:http://h/u\nchecksum:" + kSum32, false, 1},
        {"a key twice", good + "update_to:9.9.9\n", false, 1},
        {"a local file", "update_from:1\nupdate_to:2\nfile:/etc/passwd\nchecksum:" + kSum32, false, 1},
        {"another scheme", "update_from:1\nupdate_to:2\nfile:ftp://h/u\nchecksum:" + kSum32, false, 1},
        {"address of 2049", "update_from:1\nupdate_to:2\nfile:http://h/" + std::string(2040, 'u') + "\nchecksum:" + kSum32,
         false, 1},
        {"checksum with a tab", "update_from:1\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32.substr(0, 10) + "\t" + kSum32.substr(11),
         false, 1},
        {"checksum not ASCII", "update_from:1\nupdate_to:2\nfile:http://h/u\nchecksum:" + kSum32.substr(2) + "\xc3\xa9",
         false, 1},
        {"checksum with a blank first", "update_from:1\nupdate_to:2\nfile:http://h/u\nchecksum: " + kSum32.substr(1),
         true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, so that the counts below start at zero.
        logtest::CRecordedLog log;
        CUpdateOffer offer;
        pindle::ParseUpdateReply(c.reply, offer);
        EXPECT_EQ(offer.valid, c.valid);
        EXPECT_EQ(Warnings(log), c.warnings);
        // Compares all recorded lines, not only warnings, so an accepted or silently dropped reply
        // must not log at a lower level either.
        EXPECT_EQ(log.listener.lines.size(), static_cast<std::size_t>(c.warnings)) << "one line for a refusal";
    }

    // The table checks only validity, so the four parsed values are compared here once, without
    // their keys or line ends.
    CUpdateOffer offer;
    pindle::ParseUpdateReply(good, offer);
    EXPECT_EQ(offer.update_from, "1.0.0");
    EXPECT_EQ(offer.update_to, "1.0.1");
    EXPECT_EQ(offer.file, "http://h/u.bin");
    EXPECT_EQ(offer.checksum, kSum32);
}

TEST(UpdateInfoFile, TwoLinesInTheirOrderWithEscapedValues)
{
    CTempHome home;
    CUpdateInfo info;
    info.update_version = "2";
    info.update_from_version = "1";
    info.checksum_file = "/u/updates/checksum.txt";
    info.filename = "/tmp/ab12CD34u1u2.tmp";
    // The attributes come out in alphabetical order, not in the order in which the fields were set
    // above. The text is compared whole, down to the blank before ">" and the final line end.
    EXPECT_EQ(pindle::FormatUpdateInfo(info),
              "<UpdateInfo checksum_file=\"/u/updates/checksum.txt\" filename=\"/tmp/ab12CD34u1u2.tmp\" "
              "update_from_version=\"1\" update_version=\"2\" >\n</UpdateInfo>\n");

    // Values that would break the file are escaped and read back as they were.
    info.filename = "/tmp/a\"b<c>&d.tmp";
    ASSERT_TRUE(pindle::WriteUpdateInfo("update_info.xml", info));
    EXPECT_NE(testsupport::ReadFile("update_info.xml").find("filename=\"/tmp/a&quot;b&lt;c&gt;&amp;d.tmp\" "), std::string::npos);
    const CUpdateInfo back = pindle::ReadUpdateInfo("update_info.xml");
    EXPECT_EQ(back.filename, info.filename);
    EXPECT_EQ(back.checksum_file, info.checksum_file);
    EXPECT_EQ(back.update_from_version, "1");
    EXPECT_EQ(back.update_version, "2");

    // A file that cannot be written is reported; a missing or oversized one reads as empty.
    logtest::CRecordedLog log;
    // The parent folders do not exist and the writer does not make them: it returns false and logs
    // one warning.
    EXPECT_FALSE(pindle::WriteUpdateInfo("no/such/folder/update_info.xml", info));
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_TRUE(pindle::ReadUpdateInfo("missing.xml").update_version.empty());
    // Well-formed apart from its size: 70000 blanks stand between the attribute and the end of the
    // element. Without a size limit the version would read as "2", so an empty result shows that
    // the limit was applied.
    CTempHome::WriteFile("big.xml", "<UpdateInfo update_version=\"2\" " + std::string(70000, ' ') + "/>");
    EXPECT_TRUE(pindle::ReadUpdateInfo("big.xml").update_version.empty());
    // The element is deliberately not named VersionInfo: the reader goes by the current_version
    // attribute, whatever the root is called.
    CTempHome::WriteFile("version.xml", "<Anything current_version=\"1.0.0\" />");
    EXPECT_EQ(pindle::ReadCurrentVersion("version.xml"), "1.0.0");
    EXPECT_EQ(pindle::ReadCurrentVersion("missing.xml"), "");
}

class UpdateWorker : public ::testing::Test
{
protected:
    // The order matters. Process-wide state is reset first, then the service starts, then the
    // files naming its addresses are written, and the login comes last because it needs all of
    // these.
    void SetUp() override
    {
        // The flag is shared by the whole process, so it is cleared in case something earlier left
        // it set.
        pindle::GetHttpStopFlag().store(false);
        // The once-per-run mark goes away with the web client, as the last test of this fixture
        // shows. Deleting it here makes each test a run of its own.
        pindle::CWebApiData::Delete();
        levels.reset(
            new testsupport::CLevelService(home.Root() + "/service", "1.0.0:1.0.1", testsupport::EHttpFault::None));
        ASSERT_TRUE(levels->Prepare());
        // The service keeps this one function, which looks at the handler member on every request.
        // A test can therefore change the replies by assigning handler, and a null handler falls
        // back to the level service. Nothing guards the member, so assign it only while no request
        // is under way.
        service.SetHandler([this](const CHttpRequest& request) {
            if (handler)
                return handler(request);
            return levels->Handle(request);
        });
        ASSERT_TRUE(service.Start());
        CTempHome::MakeFolder("updates");
        CTempHome::WriteFile("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + service.Url("") +
                                                       "</ServerAddress><UpdateServer>" + service.Url("update.php") +
                                                       "</UpdateServer></Server>\n");
        SetVersion("1.0.0");
        LogIn();
    }
    void TearDown() override
    {
        // The worker is joined first because it may still be using the web client and the service,
        // which are taken down after it.
        pindle::JoinUpdateWorker();
        pindle::CWebApiData::Delete();
        service.Stop();
    }
    // Sets the installed version, which the worker sends as "v" and compares with the recorded
    // update.
    static void SetVersion(const std::string& version)
    {
        CTempHome::WriteFile("version.xml", "<VersionInfo current_version=\"" + version + "\" />\n");
    }
    // Starts the worker as the task does and waits for it.
    // Logged in as the game logs in: the service answers the login with player 7's session
    // "s9"; no request is kept.
    void LogIn()
    {
        handler = [](const CHttpRequest&) {
            return CHttpReply::Text(
                "id:7\ngame_session:s9\nusername:Tarn\nemail:tarn@example.org\nuserlevel:1\nlogged_in:1\n");
        };
        pindle::CWebApiData* api = pindle::CWebApiData::GetSingleton();
        api->Login("tarn@example.org", "stone path");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Ends at the first poll that reports a result. The ten seconds keep a lost reply from
        // hanging the test, and the login check below then reports the failure.
        while (!api->PollResults() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        handler = nullptr;
        service.ClearRequests();
        ASSERT_TRUE(api->GetLoginInfo().loggedIn);
    }
    void RunWorker()
    {
        // The worker must start even in tests where it then finds nothing to do. A failed
        // assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(pindle::StartUpdateWorker());
        // Only after the join are the files and the list of requests final, so tests look at them
        // after this call.
        pindle::JoinUpdateWorker();
    }
    // Only the offer queries. The path is compared without its query string, so the "v" value does
    // not matter, and downloads of the update file are left out.
    std::vector<CHttpRequest> Queries() const
    {
        std::vector<CHttpRequest> queries;
        for (const CHttpRequest& request : service.Requests())
            if (request.path == "/update.php")
                queries.push_back(request);
        return queries;
    }
    std::string InfoPath() const { return vosk::GetUserDataWritePath(pindle::kUpdateInfoFile); }
    std::string ChecksumPath() const { return vosk::GetUserDataWritePath(pindle::kChecksumFile); }

    // Members are destroyed in reverse order: the service goes first, before the handler and
    // levels that its function uses, and the temporary home goes last.
    CTempHome home;
    std::unique_ptr<testsupport::CLevelService> levels;
    std::function<CHttpReply(const CHttpRequest&)> handler;
    testsupport::CHttpTestService service{nullptr};
};

TEST_F(UpdateWorker, DownloadsTheOfferIntoTheTemporaryFolderAndRecordsIt)
{
    RunWorker();
    const std::vector<CHttpRequest> queries = Queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].QueryValue("v"), "1.0.0");
    const auto form = testsupport::ParseMultipart(queries[0]);
    std::vector<std::string> names;
    for (const auto& part : form)
        names.push_back(part.name);
    // The order of the parts is checked as well as their names. The version travels twice, in the
    // address and in the form.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "session", "v", "app_v"}));
    EXPECT_EQ(testsupport::FormValue(form, "id"), "7");
    EXPECT_EQ(testsupport::FormValue(form, "session"), "s9");
    // app_v is the version built into the program, while v is read from version.xml, so the two
    // can differ.
    EXPECT_EQ(testsupport::FormValue(form, "app_v"), pindle::integrity::kBuildVersion);

    const CUpdateInfo info = pindle::ReadUpdateInfo(InfoPath());
    EXPECT_EQ(info.update_version, "1.0.1");
    EXPECT_EQ(info.update_from_version, "1.0.0");
    EXPECT_EQ(info.checksum_file, ChecksumPath());
    const std::string temp = vosk::GetTempFilePath("");
    // rfind with position 0 looks only at the start, so this means "begins with the temporary
    // folder". The next line relies on it when it cuts the prefix off.
    ASSERT_EQ(info.filename.rfind(temp, 0), 0u) << info.filename;
    const std::string name = info.filename.substr(temp.size());
    // Eight characters that vary, then "u", the old version, "u", the new version and ".tmp": 8 +
    // 16 = 24 characters here. Only the fixed part can be compared by value.
    EXPECT_EQ(name.size(), 8u + std::string("u1.0.0u1.0.1.tmp").size()) << name;
    EXPECT_EQ(name.substr(8), "u1.0.0u1.0.1.tmp");
    // Computed from the file that the service hands out, so the recorded checksum and the
    // downloaded copy are both measured against the source.
    const std::string checksum = vosk::GetFileChecksum(home.Root() + "/service/update_file.bin", 32);
    EXPECT_EQ(testsupport::ReadFile(ChecksumPath()), checksum + "\n");
    EXPECT_EQ(vosk::GetFileChecksum(info.filename, 32), checksum) << "the whole file arrived";
    EXPECT_TRUE(pindle::IsUpdateReady("1.0.0", info));
    EXPECT_EQ(FilesBelow(home.Root() + "/tmp"), (std::vector<std::string>{name})) << "nothing else in the temp folder";

    // The next run finds the recorded update ready and sends nothing.
    service.ClearRequests();
    RunWorker();
    EXPECT_TRUE(service.Requests().empty());

    // Once the installed version is the update's own, it asks again (nothing is offered now).
    SetVersion("1.0.1");
    const std::string before = testsupport::ReadFile(InfoPath());
    RunWorker();
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0].QueryValue("v"), "1.0.1");
    EXPECT_EQ(testsupport::ReadFile(InfoPath()), before) << "an empty reply writes nothing";
}

TEST_F(UpdateWorker, AFailedDownloadIsRecordedAndTheNextRunAsksAgain)
{
    handler = [this](const CHttpRequest& request) {
        if (request.path == "/update_file.bin")
            return CHttpReply::Text("gone\n", 404);
        return levels->Handle(request);
    };
    RunWorker();
    const CUpdateInfo info = pindle::ReadUpdateInfo(InfoPath());
    // The offer is recorded although its download failed, so an info file alone does not prove
    // that the update is there. IsUpdateReady has to look at the named file too.
    EXPECT_EQ(info.update_version, "1.0.1");
    EXPECT_FALSE(fs::exists(info.filename)) << "no part of the file is left";
    EXPECT_FALSE(pindle::IsUpdateReady("1.0.0", info));

    handler = nullptr;
    service.ClearRequests();
    RunWorker();
    // After a plain failure such as this 404 the same offer is tried again, unlike an update that
    // is too large.
    EXPECT_EQ(Queries().size(), 1u);
    EXPECT_TRUE(pindle::IsUpdateReady("1.0.0", pindle::ReadUpdateInfo(InfoPath())));
}

// A text whose engine checksum (32 characters of ' ' to '}') has a blank where `wanted` says:
// at the start, or only inside.
std::string ContentWithChecksumBlank(bool atStart)
{
    // Tries numbered texts until one has the wanted checksum. There is no upper bound: it relies
    // on checksums varying enough from text to text.
    for (int i = 0;; ++i) {
        const std::string content = "update " + std::to_string(i) + "\n";
        const std::string sum = vosk::GetStringChecksum(content, 32);
        const bool edge = sum.front() == ' ' || sum.back() == ' ';
        // For atStart the blank must be first and not also last. Otherwise both ends must be free
        // of blanks and at least one must stand inside. A blank at the end is therefore ruled out
        // in both cases.
        if (atStart ? sum.front() == ' ' && sum.back() != ' ' : !edge && sum.find(' ') != std::string::npos)
            return content;
    }
}

TEST_F(UpdateWorker, AChecksumWithBlanksMatchesItsFileOnTheNextRun)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "blank first" : "blank inside");
        const std::string content = ContentWithChecksumBlank(atStart);
        const std::string sum = vosk::GetStringChecksum(content, 32);
        // Refers to locals of this round. That holds because RunWorker joins the worker before
        // they go, and the next round assigns a new handler before it runs.
        handler = [&](const CHttpRequest& request) {
            if (request.path == "/update.php")
                return CHttpReply::Text("update_from:1.0.0\nupdate_to:1.0.1\nfile:" + service.Url("blank.bin") +
                                        "\nchecksum:" + sum + "\n");
            return CHttpReply::Text(content);
        };
        // Without this the second round would find the first round's update still recorded and
        // ready, and would send nothing.
        fs::remove(InfoPath());
        service.ClearRequests();
        RunWorker();
        // One query and one download.
        ASSERT_EQ(service.Requests().size(), 2u);
        // Had the reader trimmed the leading blank, 31 characters would be left here and the offer
        // would have been refused for its length.
        EXPECT_EQ(testsupport::ReadFile(ChecksumPath()), sum + "\n") << "written as offered";
        EXPECT_TRUE(pindle::IsUpdateReady("1.0.0", pindle::ReadUpdateInfo(InfoPath())));
        service.ClearRequests();
        RunWorker();
        EXPECT_TRUE(service.Requests().empty()) << "the downloaded update is ready: not fetched again";
    }
}

TEST_F(UpdateWorker, AnUpdateTooLargeIsNotFetchedAgainUntilTheOfferChanges)
{
    std::string checksum = kSum32;
    bool fits = false;
    const std::string body = "the update\n";
    int fileRequests = 0;
    // Takes checksum, fits and fileRequests by reference, so changing them between runs changes
    // what the service offers and sends without a new handler.
    handler = [&](const CHttpRequest& request) {
        if (request.path == "/update.php")
            return CHttpReply::Text("update_from:1.0.0\nupdate_to:1.0.1\nfile:" + service.Url("big.bin") +
                                    "\nchecksum:" + checksum + "\n");
        ++fileRequests;
        return fits ? CHttpReply::Text(body) : CHttpReply::Fault(testsupport::EHttpFault::BigLength);
    };
    RunWorker();
    EXPECT_EQ(fileRequests, 1);
    // The refused offer is remembered in a file of its own in the user's data, which is how a
    // later run knows not to fetch it again.
    EXPECT_TRUE(fs::exists(vosk::GetUserDataWritePath(pindle::kFailedUpdateFile)));
    EXPECT_TRUE(FilesBelow(home.Root() + "/tmp").empty()) << "no part of the file is left";

    // The same offer on the next run: asked for, not fetched, one line says why.
    {
        logtest::CRecordedLog log;
        RunWorker();
        // Requests were not cleared, so this counts one query from each of the two runs, while the
        // file count stays at one.
        EXPECT_EQ(Queries().size(), 2u);
        EXPECT_EQ(fileRequests, 1);
        std::size_t said = 0;
        for (const auto& line : log.listener.lines)
            said += line.first.find("tried again when the server offers another") != std::string::npos;
        EXPECT_EQ(said, 1u);
    }

    // Another offer (here: another checksum) is fetched; this one fits and is recorded.
    fits = true;
    // Serves two purposes: it makes the offer differ from the remembered one, and it matches the
    // body, so the download can be found ready.
    checksum = vosk::GetStringChecksum(body, 32);
    RunWorker();
    EXPECT_EQ(fileRequests, 2);
    EXPECT_TRUE(pindle::IsUpdateReady("1.0.0", pindle::ReadUpdateInfo(InfoPath())));
    EXPECT_FALSE(fs::exists(vosk::GetUserDataWritePath(pindle::kFailedUpdateFile))) << "a success forgets it";
}

TEST_F(UpdateWorker, BadRepliesWriteNothing)
{
    // Complete and valid by itself, so in the first two cases the refusal comes from what is
    // appended to it.
    const std::string offer = "update_from:1.0.0\nupdate_to:1.0.1\nfile:" + service.Url("update_file.bin") +
                              "\nchecksum:" + kSum32 + "\n";
    struct SCase
    {
        const char* name;
        std::function<CHttpReply()> reply;
    };
    const SCase cases[] = {
        {"traversing version", [&] { return CHttpReply::Text(offer + "update_to:../../../evil\n"); }},
        {"repeated key", [&] { return CHttpReply::Text(offer + offer); }},
        {"garbage", [] { return CHttpReply::Fault(testsupport::EHttpFault::Garbage); }},
        {"dropped", [] { return CHttpReply::Fault(testsupport::EHttpFault::Drop); }},
        {"100 MB body", [] {
             CHttpReply reply;
             // 104,857,600 bytes as the answer to the query itself, not as the update file: the
             // reply has a size limit too.
             reply.generatedBytes = 100u * 1024u * 1024u;
             return reply;
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        handler = [&](const CHttpRequest& request) {
            return request.path == "/update.php" ? c.reply() : levels->Handle(request);
        };
        logtest::CRecordedLog log;
        RunWorker();
        EXPECT_EQ(Warnings(log), 1);
        // Unlike a failed download, which still leaves its offer recorded, a refused reply ends
        // the run before either file is written.
        EXPECT_FALSE(fs::exists(InfoPath()));
        EXPECT_FALSE(fs::exists(ChecksumPath()));
        EXPECT_TRUE(FilesBelow(home.Root() + "/tmp").empty());
    }
}

TEST_F(UpdateWorker, WithoutAnUpdateServerNothingIsSent)
{
    // Replaces the file from SetUp after the login. The server address stays good and only the
    // update address is one the worker must not use. The worker still starts, then ends without
    // sending.
    CTempHome::WriteFile("updates/server.xml", "<Server crypted=\"0\"><ServerAddress>" + service.Url("") +
                                                   "</ServerAddress><UpdateServer>file:///etc/passwd</UpdateServer>"
                                                   "</Server>\n");
    RunWorker();
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(fs::exists(InfoPath()));
}

// A run's web client starts the update check once, whoever logs in; the next run in the same
// process, with its own web client, checks again.
TEST_F(UpdateWorker, TheTaskStartsTheWorkerOncePerRunAndOnlyLoggedIn)
{
    pindle::CWebApiData::Delete();  // a run that has not logged in
    vosk::CTaskFactory* factory = vosk::CTaskFactory::GetSingleton();
    std::unique_ptr<vosk::CTask> task(factory->GetMakers().Create("updatedownloader"));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->GetName(), "AnonymousTask");
    EXPECT_EQ(task->GetPriority(), 10);
    EXPECT_FALSE(task->ExecuteCommand("anything"));
    EXPECT_FALSE(task->ShouldPauseOnFocusLose());

    logtest::CRecordedLog log;
    // Start returns false whether or not it starts the worker, so the requests and the log tell
    // the two apart.
    EXPECT_FALSE(task->Start(nullptr)) << "logged out";
    pindle::JoinUpdateWorker();
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_TRUE(log.listener.lines.empty());

    LogIn();
    // The logged-out attempt did not use up this run's check: the same task object starts the
    // worker now.
    EXPECT_FALSE(task->Start(nullptr));
    pindle::JoinUpdateWorker();
    EXPECT_EQ(Queries().size(), 1u);
    ASSERT_FALSE(log.listener.lines.empty());
    EXPECT_EQ(log.listener.lines[0].first, "Starting the automatic patch downloading\t[done]\n");
    EXPECT_TRUE(fs::exists(InfoPath()));

    // Again, logged in again, and by the task that the next login starts: nothing more this run.
    fs::remove(InfoPath());
    service.ClearRequests();
    EXPECT_FALSE(task->Init());
    LogIn();
    // A new task object is held back as well, so the mark is not kept in the task.
    std::unique_ptr<vosk::CTask> nextLogin(factory->GetMakers().Create("updatedownloader"));
    EXPECT_FALSE(nextLogin->Start(nullptr));
    pindle::JoinUpdateWorker();
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(fs::exists(InfoPath()));

    // The next run in this process starts with a web client and a task of its own.
    nextLogin.reset();
    task.reset();
    pindle::CWebApiData::Delete();
    LogIn();
    std::unique_ptr<vosk::CTask> nextRun(factory->GetMakers().Create("updatedownloader"));
    EXPECT_FALSE(nextRun->Start(nullptr));
    pindle::JoinUpdateWorker();
    EXPECT_EQ(Queries().size(), 1u) << "the next run checks as the first did";
    EXPECT_TRUE(fs::exists(InfoPath()));
}

}  // namespace

}  // namespace update_downloader_test
