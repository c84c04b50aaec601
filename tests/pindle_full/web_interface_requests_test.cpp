// The web interface's requests against the loopback level-sharing service: the lines its
// outcomes run (heard by a task named "Game", which also plays the manager's
// "DownloadAndPlayLevel" command), the request tracking, downloads through the web file cache
// and the download time-out on a hand-driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebfilecache.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "support/fake_clock.h"
#include "support/http_test_service.h"
#include "support/level_service.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/consoleparams.h"
#include "pindle_full/cupdatedownloadertask.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"

namespace web_interface_requests_test {

namespace {

using pindle::CWebInterface;
using testsupport::CHttpReply;
using testsupport::CHttpRequest;
using testsupport::CTempHome;

std::vector<std::string>& Heard()
{
    static std::vector<std::string> lines;
    return lines;
}

// The game's manager as far as these lines go: it hears them, and passes the download command
// on as the manager does.
class CHeardLines : public vosk::CTask
{
public:
    bool Start(vosk::CConsoleParams*) override { return true; }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Heard().push_back(line);
        const std::string command = "DownloadAndPlayLevel(\"";
        if (line.rfind(command, 0) == 0 && line.size() > command.size() + 2)
            CWebInterface::GetSingleton()->DownloadAndPlayLevel(
                line.substr(command.size(), line.size() - command.size() - 2));
        return true;
    }
};

vosk::CTaskMakerRegistration<CHeardLines> registerHeardLines("webrequeststest_lines");

const char* const kPassword = "stone path";
const char* const kEmail = "tarn@example.org";
const std::string kLevelText = "<Level version=\"1.8.0\" >\n  <World>\n  </World>\n</Level>\n";

using testsupport::WaitUntil;

std::string LoginMessage(const std::string& text)
{
    return "OpenPopUp(\"popup_messagebox\", \"" + text + "\", \"Game::OpenPopUp(popup_login)\")";
}

const char* const kDownloadFailed =
    "OpenPopUp(\"popup_messagebox\", \"Sorry, download failed because of an unexpected error.\", "
    "\"Game::ClosePopUp()\")";

class WebInterfaceRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pindle::GetHttpStopFlag().store(false);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("starttask(webrequeststest_lines, Game)",
                                                                          false);
        options = pindle::CGlobalOptions::Create();
        levels.reset(new testsupport::CLevelService(home.Root() + "/service", "", testsupport::EHttpFault::None));
        ASSERT_TRUE(levels->Prepare());
        service.SetHandler([this](const CHttpRequest& request) { return levels->Handle(request); });
        ASSERT_TRUE(service.Start());
        CTempHome::MakeFolder("updates");
        CTempHome::WriteFile("updates/server.xml",
                             "<Server crypted=\"0\"><ServerAddress>" + service.Url("") + "</ServerAddress></Server>\n");
        Heard().clear();
    }
    void TearDown() override
    {
        release = true;
        releaseSecond = true;
        pindle::JoinUpdateWorker();
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("UpdateDownloader");
        CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        pindle::CWebFileCache::Delete();
        service.Stop();
        pindle::CGlobalOptions::Destroy();
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }
    CWebInterface& Web() { return *CWebInterface::GetSingleton(); }
    // Runs the updater's steps until nothing is tracked; false after 10 s.
    bool Settle()
    {
        return WaitUntil([this] {
            Web().Update();
            return Web().GetState() == CWebInterface::STATE_IDLE;
        });
    }
    void AddAccount()
    {
        Web().Register(kEmail, "Tarn", kPassword, kPassword, true, false);
        ASSERT_TRUE(Settle());
        Heard().clear();
        // A run that has not logged in yet: the client and the interface start afresh (the
        // client numbers its requests from 1 again, which an interface of the earlier run
        // would take for outcomes it has seen).
        CWebInterface::Delete();
        pindle::CWebApiData::Delete();
    }
    // Logged in as the game logs in, against a stand-in answer naming player 1's session "s";
    // the level service answers again afterwards, with no request kept.
    void LogInAsPlayerOne()
    {
        service.SetHandler([](const CHttpRequest&) {
            return CHttpReply::Text(
                "id:1\ngame_session:s\nusername:Tarn\nemail:tarn@example.org\nuserlevel:1\nlogged_in:1\n");
        });
        pindle::CWebApiData* api = pindle::CWebApiData::GetSingleton();
        api->Login(kEmail, kPassword);
        ASSERT_TRUE(WaitUntil([api] { return api->PollResults(); }));
        ASSERT_TRUE(api->GetLoginInfo().loggedIn);
        service.SetHandler([this](const CHttpRequest& request) { return levels->Handle(request); });
        service.ClearRequests();
    }
    void PutLevel(const std::string& id)
    {
        CTempHome::MakeFolder(home.Root() + "/service/levels");
        ASSERT_TRUE(pindle::WriteLevelPng(home.Root() + "/service/levels/" + id + ".png", kLevelText,
                                          std::vector<uint8_t>(256 * 192 * 4, 60)));
    }

    CTempHome home;
    pindle::CGlobalOptions* options = nullptr;
    std::unique_ptr<testsupport::CLevelService> levels;
    // Flags that held handlers wait on; they outlive the service's thread.
    std::atomic<bool> release{false};
    std::atomic<bool> releaseSecond{false};
    testsupport::CHttpTestService service{nullptr};
};

TEST_F(WebInterfaceRequests, RegistrationLogsInSilentlyAndShowsTheAccountCreatedBox)
{
    options->game->registeredUser = false;
    Web().Register(kEmail, "Tarn", kPassword, kPassword, true, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "OpenPopUp(\"popup_connecting\", \"Creating an account...\", \"\")",
                           "ClosePopUp()",
                           "RefreshLogin()",
                           "RefreshLogin()",
                           "OpenPopUp(\"popup_messagebox\", \"Your account has been created succesfully.\", "
                           "\"Game::SkipRegisteration()\", \"New account!\" )",
                       }));
    EXPECT_TRUE(options->game->registeredUser);
    EXPECT_TRUE(Web().IsLoggedIn());
    EXPECT_EQ(Web().GetPendingLine(), "");
    // The silent login sent the digest kept in memory: one login, no password.
    int logins = 0;
    for (const CHttpRequest& request : service.Requests()) {
        logins += testsupport::HasFormPart(testsupport::ParseMultipart(request), "sublogin");
        EXPECT_EQ(request.raw.find(kPassword), std::string::npos);
    }
    EXPECT_EQ(logins, 1);

    // The same address again: the service's problem list, cleaned, in the registration box.
    Heard().clear();
    Web().Register(kEmail, "Tarn", kPassword, kPassword, true, true);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[1].rfind("OpenPopUp(\"popup_messagebox\", \"* ", 0), 0u) << Heard()[1];
    EXPECT_NE(Heard()[1].find("\n\", \"Game::OpenPopUpSoft(popup_register, 543, 371)\")"), std::string::npos)
        << Heard()[1];
}

// The start-up check found nobody logged in: a login starts the update downloader, unless
// automatic updates are off.
TEST_F(WebInterfaceRequests, ALoginStartsTheUpdateDownloaderWithAutomaticUpdates)
{
    options->game->automaticUpdates = false;
    AddAccount();
    vosk::CTaskFactory* factory = vosk::CTaskFactory::GetSingleton();
    EXPECT_EQ(factory->FindStartedTask("UpdateDownloader"), nullptr) << "not for the silent login either";
    Web().Login(kEmail, kPassword, false);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Web().IsLoggedIn());
    EXPECT_EQ(factory->FindStartedTask("UpdateDownloader"), nullptr);

    options->game->automaticUpdates = true;
    Web().Login(kEmail, kPassword, false);
    ASSERT_TRUE(Settle());
    EXPECT_NE(factory->FindStartedTask("UpdateDownloader"), nullptr);
    EXPECT_EQ(Heard().back(), "RefreshLogin()") << "the game's lines came first";
}

TEST_F(WebInterfaceRequests, ServiceProblemTextsAreCleanedAndCut)
{
    // Within the reply's bounds (200 bytes of clean text, 20 lines): quotes go, ten are shown.
    std::string reply = "error:1\n";
    for (int i = 0; i < 15; ++i)
        reply += "field:say \"hi\"" + std::string(192, 'a') + "\n";
    service.SetHandler([&reply](const CHttpRequest&) { return CHttpReply::Text(reply); });
    Web().Register(kEmail, "Tarn", kPassword, kPassword, true, false);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Heard().size(), 2u);
    const std::string item = "* say hi" + std::string(192, 'a') + "\n";
    std::string expected = "OpenPopUp(\"popup_messagebox\", \"";
    for (int i = 0; i < 10; ++i)
        expected += item;
    expected += "\", \"Game::OpenPopUp(popup_register)\")";
    EXPECT_EQ(Heard()[1], expected);

    // Beyond them (a control character, 300 bytes): one unknown error.
    reply = "error:1\nfield:say \"hi\"\x01" + std::string(300, 'a') + "\n";
    Heard().clear();
    Web().Register(kEmail, "Tarn", kPassword, kPassword, true, false);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[1], "OpenPopUp(\"popup_messagebox\", \"Unknown error happened\", "
                          "\"Game::OpenPopUp(popup_register)\")");
}

TEST_F(WebInterfaceRequests, FailedLoginKeepsThePendingDownloadForTheNextLogin)
{
    AddAccount();
    PutLevel("L1");
    Web().DownloadAndPlayLevel("L1");
    EXPECT_EQ(Heard(), std::vector<std::string>{"OpenPopUp(\"popup_login\")"});
    Heard().clear();

    Web().Login(kEmail, "wrong", false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "OpenPopUp(\"popup_connecting\", \"Connecting to...\", \"tarn@example.org\")",
                           LoginMessage("Sorry, email address or password was incorrect."),
                       }));
    EXPECT_EQ(Web().GetPendingLine(), "Game::DownloadAndPlayLevel(\"L1\")");

    Heard().clear();
    Web().Login(kEmail, kPassword, false);
    ASSERT_TRUE(Settle());
    // The login's lines, the pending download started, and once it arrived, the level opened.
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Heard().size(), 8u);
    EXPECT_EQ(std::vector<std::string>(Heard().begin() + 1, Heard().begin() + 6),
              (std::vector<std::string>{"ClosePopUp()", "RefreshLogin()", "RefreshLogin()",
                                        "DownloadAndPlayLevel(\"L1\")",
                                        "OpenPopUp(\"popup_connecting\", \"Downloading level...\", \"L1\")"}));
    EXPECT_EQ(Heard()[6], "ClosePopUp()");
    const std::string cacheFolder = home.Root() + "/data/Pindle/cache/tempY";
    EXPECT_EQ(Heard()[7].rfind("DragNDropFile(\"" + cacheFolder, 0), 0u) << Heard()[7];
    EXPECT_EQ(Web().GetPendingLine(), "");
    const std::string cached = pindle::CWebFileCache::GetSingleton()->GetFile("qz://L1");
    EXPECT_EQ(Heard()[7], "DragNDropFile(\"" + cached + "\")");
    EXPECT_EQ(pindle::ReadLevelPngXml(cached), kLevelText);

    // The cache serves it now: one line, no request, nothing tracked.
    Heard().clear();
    service.ClearRequests();
    Web().DownloadAndPlayLevel("L1");
    EXPECT_EQ(Heard(), std::vector<std::string>{"DragNDropFile(\"" + cached + "\")"});
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
    EXPECT_TRUE(service.Requests().empty());

    // A cached file that was deleted is downloaded again.
    std::filesystem::remove(cached);
    Heard().clear();
    Web().DownloadAndPlayLevel("L1");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Heard().size(), 3u);
    EXPECT_EQ(Heard()[2], "DragNDropFile(\"" + cached + "\")");
}

TEST_F(WebInterfaceRequests, DownloadsThatAreNoLevelOrFailOrAreRefused)
{
    AddAccount();
    Web().Login(kEmail, kPassword, false);
    ASSERT_TRUE(Settle());
    Heard().clear();
    // A reply that is no level: deleted, no cache entry, the failure box.
    service.SetHandler([](const CHttpRequest&) { return CHttpReply::Text("not a level"); });
    Web().DownloadAndPlayLevel("J1");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard().back(), kDownloadFailed);
    EXPECT_EQ(pindle::CWebFileCache::GetSingleton()->GetFile("qz://J1"), "");
    EXPECT_TRUE(std::filesystem::is_empty(home.Root() + "/data/Pindle/cache"));

    // An unknown level: the transfer fails, the failure box shows without waiting for the time-out.
    service.SetHandler([this](const CHttpRequest& request) { return levels->Handle(request); });
    Heard().clear();
    Web().DownloadAndPlayLevel("Nope");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard().back(), kDownloadFailed);

    // Ids that are not ids: one line, the failure box, nothing sent.
    const std::vector<std::string> refused = {"../etc", "a\"b", "", std::string(65, 'z'), "L1;Game::Quit()"};
    for (const std::string& id : refused) {
        SCOPED_TRACE(id);
        Heard().clear();
        service.ClearRequests();
        logtest::CRecordedLog log;
        Web().DownloadAndPlayLevel(id);
        EXPECT_EQ(Heard(), std::vector<std::string>{kDownloadFailed});
        EXPECT_EQ(log.listener.lines.size(), 1u);
        EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
        EXPECT_TRUE(service.Requests().empty());
    }
}

TEST_F(WebInterfaceRequests, DownloadTimesOutTwentySecondsAfterTheLastStart)
{
    testsupport::CFakeClock clock(1000);
    LogInAsPlayerOne();
    service.SetHandler([this](const CHttpRequest&) {
        WaitUntil([this] { return release.load(); }, 20);
        return CHttpReply::Text("late");
    });

    // Each download's time runs once a worker has taken it, which Update hears of.
    const auto taken = [this](std::size_t count) {
        return WaitUntil([&] {
            Web().Update();
            return Web().GetStartedDownloadCount() == count;
        });
    };
    Web().DownloadAndPlayLevel("A1");
    ASSERT_TRUE(taken(1));
    clock.Advance(15000);
    Web().DownloadAndPlayLevel("B2");
    ASSERT_TRUE(taken(2));
    EXPECT_EQ(Web().GetPendingDownloadCount(), 2u);
    Heard().clear();
    clock.Advance(20000);
    Web().Update();
    EXPECT_TRUE(Heard().empty()) << "20000 ms after the second start is not past it";
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_DOWNLOAD);
    clock.Advance(1);
    Web().Update();
    EXPECT_EQ(Heard(), std::vector<std::string>{kDownloadFailed});
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
    EXPECT_EQ(Web().GetPendingDownloadCount(), 0u);
    release = true;
}

// Two logins hold both workers; a download asked for meanwhile waits in the queue, and its 20 s
// have not begun: it arrives, opens and is cached once a worker takes it.
TEST_F(WebInterfaceRequests, AQueuedDownloadsTimeStartsWhenAWorkerTakesIt)
{
    testsupport::CFakeClock clock(1000);
    const std::string level = home.Root() + "/C3.png";
    ASSERT_TRUE(pindle::WriteLevelPng(level, kLevelText, std::vector<uint8_t>(256 * 192 * 4, 60)));
    std::ifstream in(level, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LogInAsPlayerOne();
    service.SetHandler([this, bytes](const CHttpRequest& request) {
        if (request.path == "/api_download.php")
            return CHttpReply::Text(bytes);
        WaitUntil([this] { return release.load(); }, 20);
        return CHttpReply::Text("logged_in:0\n");
    });
    pindle::CWebApiData::GetSingleton()->Login(kEmail, kPassword);
    pindle::CWebApiData::GetSingleton()->Login(kEmail, kPassword);
    ASSERT_TRUE(WaitUntil([this] { return service.Requests().size() == 1; }));

    Web().DownloadAndPlayLevel("C3");
    for (int i = 0; i < 5; ++i) {
        clock.Advance(5000);
        Web().Update();
    }
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_DOWNLOAD) << "25 s queued is no time-out";
    EXPECT_EQ(Web().GetStartedDownloadCount(), 0u);
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), kDownloadFailed), 0);

    release = true;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), kDownloadFailed), 0);
    ASSERT_FALSE(Heard().empty());
    EXPECT_EQ(Heard().back().rfind("DragNDropFile(\"", 0), 0u) << Heard().back();
    EXPECT_TRUE(pindle::CWebFileCache::GetSingleton()->HasFile("qz://C3")) << "indexed, not an unknown file";
}

TEST_F(WebInterfaceRequests, AnEarlierLoginsOutcomeIsNotJudgedAsTheTrackedOne)
{
    AddAccount();
    auto calls = std::make_shared<std::atomic<int>>(0);
    service.SetHandler([this, calls](const CHttpRequest& request) {
        if ((*calls)++ == 0) {
            WaitUntil([this] { return release.load(); });
            return CHttpReply::Text("logged_in:0\n");
        }
        WaitUntil([this] { return releaseSecond.load(); });
        return levels->Handle(request);
    });
    // The second login is asked for once the service holds the first.
    service.ClearRequests();
    Web().Login(kEmail, "wrong", false);
    ASSERT_TRUE(WaitUntil([this] { return service.Requests().size() == 1; }));
    Web().Login(kEmail, kPassword, false);
    logtest::CRecordedLog log;
    release = true;
    const auto dropped = [&log] {
        for (const auto& line : log.listener.lines)
            if (line.first.find("Dropped the outcome of request") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] {
        Web().Update();
        return dropped();
    }));
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_LOGIN);
    releaseSecond = true;
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Web().IsLoggedIn());
    EXPECT_EQ(Heard().back(), "RefreshLogin()");
}

TEST_F(WebInterfaceRequests, UploadSharesTheLevelAndLinksItsPage)
{
    AddAccount();
    Web().Login(kEmail, kPassword, false);
    ASSERT_TRUE(Settle());
    const std::string level = home.Root() + "/tower.png";
    ASSERT_TRUE(pindle::WriteLevelPng(level, kLevelText, std::vector<uint8_t>(256 * 192 * 4, 30)));
    Heard().clear();
    Web().OpenUploadPopUp(level);
    Web().UploadLevel(level, "Tall \"Tower\"", "Stack it", "blocks");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "OpenPopUp(\"popup_upload\", \"" + level + "\")",
                           "OpenPopUp(\"popup_connecting\", \"Uploading level...\", \"Tall Tower\")",
                           "OpenPopUp(\"popup_messagebox\", \"Your level has been uploaded successfully.\n (Click "
                           "here to view it)\", \"Game::ClosePopUp()\", \"Level shared!\", \"" +
                               service.Url("view.php?id=L1") + "\")",
                       }));

    // A confirmation whose id is not an id: the upload failed box, no link.
    service.SetHandler([](const CHttpRequest& request) {
        const auto parts = testsupport::ParseMultipart(request);
        if (testsupport::HasFormPart(parts, "subupload_part1"))
            return CHttpReply::Text("upload_id:L9\nupload_session:u\n");
        return CHttpReply::Text("upload_id:\"x\";Game::Quit()\nupload_ok:1\n");
    });
    Heard().clear();
    Web().UploadLevel(level, "Tall Tower", "", "");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard().back(), "OpenPopUp(\"popup_messagebox\", \"Sorry, upload failed because of an unexpected "
                              "error.\", \"Game::ClosePopUp()\")");
}

TEST_F(WebInterfaceRequests, TheUploadCopyGoesWithItsOutcomeItsCancelAndTheInterface)
{
    AddAccount();
    Web().Login(kEmail, kPassword, false);
    ASSERT_TRUE(Settle());
    const auto copy = [this](const std::string& name) {
        const std::string file = home.Root() + "/" + name;
        EXPECT_TRUE(pindle::WriteLevelPng(file, kLevelText, std::vector<uint8_t>(256 * 192 * 4, 30)));
        Web().SetUploadCopy(file);
        return file;
    };
    // Uploaded: gone once the outcome is in.
    const std::string first = copy("firstqzl.png");
    Web().UploadLevel(first, "Tower", "", "");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(std::filesystem::exists(first));
    // A newer copy replaces an older one; the player's own level file is never taken.
    const std::string older = copy("olderqzl.png");
    const std::string newer = copy("newerqzl.png");
    EXPECT_FALSE(std::filesystem::exists(older));
    Web().DropUploadCopy(home.Root() + "/tower.png");
    EXPECT_TRUE(std::filesystem::exists(newer));
    // The upload box cancelled: gone at once.
    Web().DropUploadCopy(newer);
    EXPECT_FALSE(std::filesystem::exists(newer));
    // Left when the interface goes (at exit): gone with it.
    const std::string last = copy("lastqzl.png");
    CWebInterface::Delete();
    EXPECT_FALSE(std::filesystem::exists(last));
}

TEST_F(WebInterfaceRequests, ACancelledRequestOpensNoBoxWhenItsOutcomeComes)
{
    AddAccount();
    // The login's answer is held back until the request was cancelled.
    service.SetHandler([this](const CHttpRequest& request) {
        WaitUntil([this] { return release.load(); });
        return levels->Handle(request);
    });
    Heard().clear();
    Web().Login(kEmail, kPassword, false);
    ASSERT_EQ(Web().GetState(), CWebInterface::STATE_LOGIN);
    Web().CancelRequest();
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
    release = true;
    // Its transfer ended with the cancel: no box follows, and the next login is judged on its
    // own.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Web().Update();
    }
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "OpenPopUp(\"popup_connecting\", \"Connecting to...\", \"tarn@example.org\")"}));
    service.SetHandler([this](const CHttpRequest& request) { return levels->Handle(request); });
    Web().Login(kEmail, "wrong", false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard().back(), LoginMessage("Sorry, email address or password was incorrect."));
}

// The updater job lives while a request is tracked, however many are asked for, and ends
// with the outcome: an idle interface gives the resting kernel nothing to wake for.
TEST_F(WebInterfaceRequests, TheUpdaterJobRunsOnlyWhileARequestIsTracked)
{
    const auto jobs = [] {
        const auto* list = vosk::CAutoList<vosk::CFakeThread>::GetExistingList();
        return list ? list->size() : size_t(0);
    };
    AddAccount();
    vosk::UpdateFakeThreads(0);
    const size_t idle = jobs();
    for (const char* password : {"wrong", kPassword}) {
        Heard().clear();
        Web().Login(kEmail, password, false);
        Web().Login(kEmail, password, false);
        EXPECT_EQ(jobs(), idle + 1);
        ASSERT_TRUE(WaitUntil([&] {
            vosk::UpdateFakeThreads(0);
            return jobs() == idle;
        }));
        EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
        ASSERT_FALSE(Heard().empty());
        EXPECT_NE(Heard().back().find(password == kPassword ? "RefreshLogin" : "incorrect"), std::string::npos)
            << Heard().back();
    }
}

TEST_F(WebInterfaceRequests, WithoutAServerNothingIsSent)
{
    CTempHome::WriteFile("updates/server.xml", "<Server crypted=\"0\"><ServerAddress></ServerAddress></Server>\n");
    pindle::CWebApiData::Delete();
    const std::string message = "Online play is not set up in this copy of the game. Everything else works offline.";
    // The requests go their failure paths at the first step.
    Web().Login(kEmail, kPassword, false);
    Web().Update();
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "OpenPopUp(\"popup_connecting\", \"Connecting to...\", \"tarn@example.org\")",
                           LoginMessage(message)}));
    Heard().clear();
    Web().Register(kEmail, "Tarn", kPassword, kPassword, true, false);
    Web().Update();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"OpenPopUp(\"popup_connecting\", \"Creating an account...\", \"\")",
                                                 "OpenPopUp(\"popup_messagebox\", \"" + message +
                                                     "\", \"Game::OpenPopUp(popup_register)\")"}));
    // No login can succeed without a server: a level asked for opens the login box first.
    Heard().clear();
    Web().DownloadAndPlayLevel("L1");
    EXPECT_EQ(Heard(), std::vector<std::string>{"OpenPopUp(\"popup_login\")"});
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
    EXPECT_TRUE(service.Requests().empty());
}

}  // namespace

}  // namespace web_interface_requests_test
