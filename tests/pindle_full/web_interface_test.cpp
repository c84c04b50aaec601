// The offline side of the online services: the remembered account and server settings files,
// the checks of the web interface with the lines they run (heard by a task named "Game"), its
// logged-out paths, AutoLogin, and the manager's "DownloadAndPlayLevel" command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/cwebrecords.h"
#include "pindle_full/digests.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "task_spy.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/files/userfolders.h"

namespace web_interface_test {

namespace {

using pindle::CUserInfo;
using pindle::CWebInterface;
using testsupport::CTempHome;

// Started as "Game": keeps the lines the console hands the game.
class CGameLines : public tasktest::CLineSpy<CGameLines>
{
public:
    CGameLines() : CLineSpy("Game") {}
};

std::vector<std::string>& Lines() { return CGameLines::Lines(); }

// Runs during static initialisation, before any test, so the name "webinterfacetest_lines" is
// already known when SetUp asks the console to start that task.
vosk::CTaskMakerRegistration<CGameLines> registerGameLines("webinterfacetest_lines");

// Enciphers with the key that belongs to the given kind of file, so a test can write a settings
// file in the form the reader deciphers.
std::string Cipher(const std::string& text, vosk::ECipherKey key)
{
    return vosk::EncryptString(text, vosk::GetCipherKey(key));
}

// Rebuilds the kernel, application and options around each test and keeps a "Game" task running to
// hear console lines. The singletons under test are created by the first Web() or GetSingleton()
// call, so a test can put its files in place beforehand.
class WebInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops what an earlier test may have left. The console is then taken from the new
        // application factory, and the spy has to be running before the web interface sends a
        // line, or that line would go unheard.
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("starttask(webinterfacetest_lines, Game)",
                                                                          false);
        options = pindle::CGlobalOptions::Create();
        Reset();
    }
    void TearDown() override
    {
        // The web interface and its data go first, while the options, the spy and the kernel still
        // exist. If no "Game" task was found, the delete below gets null and does nothing.
        CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        pindle::CGlobalOptions::Destroy();
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }
    // Fresh singletons (they read their files again) and no lines heard.
    void Reset()
    {
        // The kernel, the spy and the options stay alive, so a value set in the options carries
        // over from one table row to the next unless the test sets it again.
        CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        Lines().clear();
    }
    // Looks the singleton up at each call. A reference kept from before Reset would dangle, which
    // is why the tests call Web() again.
    CWebInterface& Web() { return *CWebInterface::GetSingleton(); }
    std::string UserInfoPath() const { return vosk::GetUserDataWritePath(pindle::kUserInfoFile); }

    // Constructed before SetUp and destroyed after TearDown, so the temporary home outlasts the
    // singletons that read and write files in it.
    CTempHome home;
    // Not owned through this pointer: Create in SetUp and Destroy in TearDown manage the object.
    pindle::CGlobalOptions* options = nullptr;
};

const char* const kLoginBox = "OpenPopUp(\"popup_login\")";

// Builds the expected message box line. The last argument is itself a command that brings the
// login box back, and its popup name has no quotes because the command already sits inside a
// quoted argument.
std::string LoginMessage(const std::string& text)
{
    return "OpenPopUp(\"popup_messagebox\", \"" + text + "\", \"Game::OpenPopUp(popup_login)\")";
}

// The address goes into a quoted argument of a console line, so a quote or a line break in it is
// refused, while semicolons, colons and brackets pass unchanged. The password is not part of the
// line, so a quote in it is accepted.
TEST_F(WebInterfaceTest, LoginChecksTheAddressThenThePassword)
{
    struct SCase
    {
        const char* email;
        const char* password;
        std::vector<std::string> lines;
        CWebInterface::EState state;
    };
    const std::string invalid = LoginMessage("Please enter a valid email address");
    const SCase cases[] = {
        {"", "", {invalid}, CWebInterface::STATE_IDLE},
        {"", "secret", {invalid}, CWebInterface::STATE_IDLE},
        {"tarn\"@example.org", "secret", {invalid}, CWebInterface::STATE_IDLE},
        {"tarn\n@example.org", "secret", {invalid}, CWebInterface::STATE_IDLE},
        {"tarn@example.org", "", {LoginMessage("Please enter your password")}, CWebInterface::STATE_IDLE},
        {"tarn@example.org",
         "se\"cr;et)",
         {"OpenPopUp(\"popup_connecting\", \"Connecting to...\", \"tarn@example.org\")"},
         CWebInterface::STATE_LOGIN},
        {"a;b::Quit()//", "qz9", {"OpenPopUp(\"popup_connecting\", \"Connecting to...\", \"a;b::Quit()//\")"},
         CWebInterface::STATE_LOGIN},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.email);
        Reset();
        // Listens from before the singleton is created, so lines from its construction may be
        // recorded too. The check therefore counts lines by their text and not by the total.
        logtest::CRecordedLog log;
        Web().Login(c.email, c.password, false);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Web().GetState(), c.state);
        const bool failed = c.state == CWebInterface::STATE_IDLE;
        int debugLines = 0;
        for (const auto& [text, level] : log.listener.lines) {
            debugLines += text.find("Login failed :(") != std::string::npos;
            // An empty password is found at position 0 of any text, so for that row the result is
            // compared with itself and passes. For a row such as "secret" the search has to end in
            // npos.
            EXPECT_EQ(text.find(c.password), *c.password ? std::string::npos : text.find(c.password))
                << "no password in the log";
        }
        EXPECT_EQ(debugLines, failed ? 1 : 0);
    }
}

// The rows fix one input at a time, which pins the order of the checks: address, empty password,
// mismatch, user name, agreement. The first row has everything wrong and still gets the address
// message. In the last row a quote in the user name passes, as the connecting line does not
// contain the name.
TEST_F(WebInterfaceTest, RegisterChecksInOrderAndChoosesTheReopeningLine)
{
    struct SCase
    {
        const char* email;
        const char* user;
        const char* password;
        const char* again;
        bool agreed;
        const char* message;  // null: the request goes on
    };
    const SCase cases[] = {
        {"", "", "", "", false, "Please enter a valid email address"},
        {"a\"b@example.org", "tarn", "pw", "pw", true, "Please enter a valid email address"},
        {"tarn@example.org", "", "", "", false, "Please enter at least some kind of a password"},
        {"tarn@example.org", "", "Secret", "secret", false,
         "Sorry, but your passwords didn't match. Try retyping them."},
        {"tarn@example.org", "", "secret", "secret", false, "Please enter your username"},
        {"tarn@example.org", "tarn", "secret", "secret", false,
         "Sorry but you need to agree to the Terms of Use and Privacy Policy inorder to create an account"},
        {"tarn@example.org", "ta\"rn", "secret", "secret", true, nullptr},
    };
    for (const bool soft : {false, true})
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.message ? c.message : "passes") + (soft ? " soft" : ""));
            Reset();
            Web().Register(c.email, c.user, c.password, c.again, c.agreed, soft);
            // Holds for refused input as well, so the flag is set whether or not the checks pass.
            EXPECT_EQ(Web().IsSoftRegister(), soft);
            if (c.message) {
                // The soft form has its own opening command with a position, so after a message
                // the player returns to the same kind of box as before.
                const std::string reopen =
                    soft ? "Game::OpenPopUpSoft(popup_register, 543, 371)" : "Game::OpenPopUp(popup_register)";
                EXPECT_EQ(Lines(), std::vector<std::string>{"OpenPopUp(\"popup_messagebox\", \"" +
                                                            std::string(c.message) + "\", \"" + reopen + "\")"});
                EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
            } else {
                EXPECT_EQ(Lines(),
                          std::vector<std::string>{"OpenPopUp(\"popup_connecting\", \"Creating an account...\", \"\")"});
                EXPECT_EQ(Web().GetState(), CWebInterface::STATE_CREATE_ACCOUNT);
                EXPECT_EQ(Web().GetRegistrationEmail(), c.email);
            }
        }
}

// A request made while logged out is stored as a complete "Game::" command with its argument
// quoted. There is one slot for it, so a second request overwrites the first.
TEST_F(WebInterfaceTest, LoggedOutRequestsKeepTheirLineAndOpenTheLoginBox)
{
    EXPECT_FALSE(Web().IsLoggedIn());
    Web().OpenUploadPopUp("data/levels/my level.png");
    EXPECT_EQ(Lines(), std::vector<std::string>{kLoginBox});
    EXPECT_EQ(Web().GetPendingLine(), "Game::OpenPopUp(\"popup_upload\", \"data/levels/my level.png\")");

    Lines().clear();
    Web().DownloadAndPlayLevel("a1b2");
    EXPECT_EQ(Lines(), std::vector<std::string>{kLoginBox});
    EXPECT_EQ(Web().GetPendingLine(), "Game::DownloadAndPlayLevel(\"a1b2\")") << "the later request replaces";

    Lines().clear();
    {
        // Unlike the two requests above, UploadLevel neither opens the login box nor changes the
        // state; it leaves one log line. The size is asserted because the next check indexes the
        // first entry.
        logtest::CRecordedLog log;
        Web().UploadLevel("data/levels/x.png", "Name", "Words", "tags");
        ASSERT_EQ(log.listener.lines.size(), 1u);
        EXPECT_NE(log.listener.lines[0].first.find("You have to be logged in to upload levels"), std::string::npos);
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);

    // Values a line cannot carry send nothing: one log line each, the pending line unchanged;
    // a level id that is not an id shows the download failed box.
    for (const std::string& bad : {std::string("x\"y"), std::string("x\ny"), std::string("x\0y", 3)}) {
        // The third value is built with its length, 3; without it the string would end at the zero
        // byte and be a plain "x", which is acceptable.
        logtest::CRecordedLog log;
        Lines().clear();
        Web().DownloadAndPlayLevel(bad);
        Web().OpenUploadPopUp(bad);
        // Two calls but one box: the refused download shows it, while the refused upload request
        // just logs. That gives one console line against two log lines.
        EXPECT_EQ(Lines(), std::vector<std::string>{"OpenPopUp(\"popup_messagebox\", \"Sorry, download failed "
                                                    "because of an unexpected error.\", \"Game::ClosePopUp()\")"});
        EXPECT_EQ(log.listener.lines.size(), 2u);
        EXPECT_EQ(Web().GetPendingLine(), "Game::DownloadAndPlayLevel(\"a1b2\")");
    }
}

// Playing offline wins over a remembered account. In the other rows the login box opens whether or
// not an address is remembered, and the state stays idle because no login request is started.
TEST_F(WebInterfaceTest, AutoLoginOpensTheLoginBoxUnlessOffline)
{
    struct SCase
    {
        bool playOffline;
        bool rememberMe;
        const char* email;
        std::vector<std::string> lines;
    };
    const SCase cases[] = {
        {true, true, "tarn@example.org", {}},
        {true, false, "", {}},
        {false, false, "", {kLoginBox}},
        // A remembered account holds no password: the login box asks for it.
        {false, true, "tarn@example.org", {kLoginBox}},
        {false, true, "", {kLoginBox}},
    };
    // A server has to be set up for the table, since without one AutoLogin ends before it opens
    // the box. Marking the file as not enciphered lets the address stand as plain text.
    CTempHome::MakeFolder("updates");
    CTempHome::WriteFile("updates/server.xml",
                         "<Server crypted=\"0\"><ServerAddress>http://127.0.0.1:9/</ServerAddress></Server>\n");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.email);
        Reset();
        // Set after Reset: the account fields belong to the new singleton, and the option would
        // otherwise keep the previous row's value.
        options->game->playOffline = c.playOffline;
        Web().GetUserInfo().remember_me = c.rememberMe;
        Web().GetUserInfo().EmailAddress = c.email;
        Web().AutoLogin();
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Web().GetState(), CWebInterface::STATE_IDLE);
    }

    // No server set up: nothing opens, one debug line says why.
    std::remove("updates/server.xml");
    // The settings were read when the singleton was made, so removing the file takes effect once a
    // new one is created.
    Reset();
    options->game->playOffline = false;
    logtest::CRecordedLog log;
    Web().AutoLogin();
    EXPECT_TRUE(Lines().empty());
    // Matches both text and level, because reading the missing settings file can log a line of its
    // own.
    int debugLines = 0;
    for (const auto& line : log.listener.lines)
        debugLines += line.first.find("no automatic login") != std::string::npos && line.second == vosk::LOG_DEBUG;
    EXPECT_EQ(debugLines, 1);
}

TEST_F(WebInterfaceTest, RememberedAccountKeepsAddressAndTickOnlyInAPrivateFile)
{
    Web().GetUserInfo().EmailAddress = "tarn@example.org";
    Web().GetUserInfo().remember_me = true;
    ASSERT_TRUE(Web().SaveUserInfo());
    struct stat info;
    ASSERT_EQ(::stat(UserInfoPath().c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits, so 0600 means the owner may read and write and nobody else has access.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const std::string text = testsupport::ReadFile(UserInfoPath());
    EXPECT_NE(text.find("<UserInfo remember_me=\"1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("tarn@example.org"), std::string::npos) << "the address is enciphered";
    EXPECT_EQ(text.find("Password"), std::string::npos);

    // Forces a read from disk; without it the checks would see the values still in memory.
    Reset();
    EXPECT_EQ(Web().GetUserInfo().EmailAddress, "tarn@example.org");
    EXPECT_TRUE(Web().GetUserInfo().remember_me);

    // Without the tick the file forgets the address (this run keeps it).
    Web().GetUserInfo().remember_me = false;
    // Saving without the tick leaves the address out of the file but not out of memory, so it is
    // still there before Reset and empty after it.
    ASSERT_TRUE(Web().SaveUserInfo());
    EXPECT_EQ(Web().GetUserInfo().EmailAddress, "tarn@example.org");
    Reset();
    EXPECT_EQ(Web().GetUserInfo().EmailAddress, "");
    EXPECT_FALSE(Web().GetUserInfo().remember_me);
}

TEST_F(WebInterfaceTest, AnOldFilesPasswordIsIgnoredAndDroppedAtTheNextSave)
{
    const std::string path = UserInfoPath();
    // Writes a record with a Password element, holding the enciphered MD5 text of a password, and
    // then opens the mode to 0644. The later checks can so tell that saving rewrites the content
    // and also narrows the mode of a file that already exists.
    CTempHome::WriteFile(path, "<UserInfo remember_me=\"1\"><EmailAddress>" +
                                   Cipher("tarn@example.org", vosk::ECipherKey::UserInfo) + "</EmailAddress><Password>" +
                                   Cipher(pindle::GetMD5String("secret"), vosk::ECipherKey::UserInfo) +
                                   "</Password></UserInfo>\n");
    ::chmod(path.c_str(), 0644);
    Reset();
    EXPECT_EQ(Web().GetUserInfo().EmailAddress, "tarn@example.org");
    EXPECT_TRUE(Web().GetUserInfo().remember_me);
    ASSERT_TRUE(Web().SaveUserInfo());
    EXPECT_EQ(testsupport::ReadFile(path).find("Password"), std::string::npos);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "an old file's mode is tightened too";
}

// Whatever the file holds, a web interface is still created with remember_me off. The log count
// separates files refused as a whole, one line each, from a missing file or a readable record with
// unusable values, which log nothing.
TEST_F(WebInterfaceTest, BadUserInfoFilesLeaveTheRecordAsConstructed)
{
    const std::string path = UserInfoPath();
    struct SCase
    {
        const char* name;
        std::string content;
        std::size_t logLines;
    };
    // The binary row passes its length so the zero byte in the middle survives: 10 + 1 + 11
    // characters and the literal's closing zero make 23. The too big row exceeds the limit by the
    // 21 characters of its two tags.
    const SCase cases[] = {
        {"missing", "", 0},
        {"garbage", "\x01\x02<<<not xml", 1},
        {"binary", std::string("<UserInfo>\0</UserInfo>", 23), 1},
        {"too big", "<UserInfo>" + std::string(pindle::kMaxRecordFileBytes, ' ') + "</UserInfo>", 1},
        {"undecipherable", "<UserInfo remember_me=\"maybe\"><EmailAddress>zz\"</EmailAddress></UserInfo>", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        if (std::string(c.name) != "missing")
            CTempHome::WriteFile(path, c.content);
        // Deleted before the recorder starts and created again after it, so the count covers the
        // reading of this row's file.
        CWebInterface::Delete();
        logtest::CRecordedLog log;
        CWebInterface* web = CWebInterface::GetSingleton();
        ASSERT_NE(web, nullptr);
        EXPECT_FALSE(web->GetUserInfo().remember_me);
        EXPECT_EQ(log.listener.lines.size(), c.logLines);
    }
    // A user folder that cannot be made (a file stands in its place): one line, false.
    std::remove(path.c_str());
    // The account file was removed first because rmdir refuses a folder that is not empty. A plain
    // file then takes the folder's name, so the folder cannot be made.
    const std::string folder = home.Root() + "/data/Pindle/updates";
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    CTempHome::WriteFile(folder, "in the way");
    logtest::CRecordedLog log;
    // The singleton from the last row is still alive, so the one line counted below comes from the
    // save. The blocking file must come through unchanged.
    EXPECT_FALSE(Web().SaveUserInfo());
    EXPECT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(folder), "in the way");
}

// Values are deciphered unless the crypted attribute is "0" or "false". A page address is the
// server address with the page name appended, and it is empty when the server address is unusable:
// the file: row keeps its address but yields no page.
TEST_F(WebInterfaceTest, ServerSettingsAreDecipheredUnlessMarkedPlain)
{
    struct SCase
    {
        const char* name;
        std::string content;
        // Null means the address is not compared, as in the row whose plain text is wrongly
        // treated as enciphered.
        const char* address;
        const char* page;  // the trouble page's address, "" when none
        std::size_t logLines;
    };
    const std::string address = "https://levels.example.org/";
    const SCase cases[] = {
        {"enciphered", "<Server><ServerAddress>" + Cipher(address, vosk::ECipherKey::ServerConfig) +
                           "</ServerAddress><UpdateServer>" + Cipher("u", vosk::ECipherKey::ServerConfig) +
                           "</UpdateServer></Server>",
         "https://levels.example.org/", "https://levels.example.org/lost_password.php", 0},
        {"plain", "<Server crypted=\"0\"><ServerAddress>" + address + "</ServerAddress></Server>",
         "https://levels.example.org/", "https://levels.example.org/lost_password.php", 0},
        {"plain but marked enciphered", "<Server><ServerAddress>" + address + "</ServerAddress></Server>", nullptr, "",
         1},
        {"not a web address", "<Server crypted=\"false\"><ServerAddress>file:///etc/</ServerAddress></Server>",
         "file:///etc/", "", 1},
        {"missing", "", "", "", 1},
        {"garbage", "\xff\xfe<Serv", "", "", 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's file so that "missing" really has none. The folder remains
        // from the second row on, so mkdir then fails harmlessly and its result is not checked.
        std::remove(pindle::kServerConfigFile);
        ::mkdir("updates", 0700);
        if (std::string(c.name) != "missing")
            CTempHome::WriteFile(pindle::kServerConfigFile, c.content);
        pindle::CWebApiData::Delete();
        logtest::CRecordedLog log;
        const pindle::CWebApiData* api = pindle::CWebApiData::GetSingleton();
        // Comparing a std::string with a null pointer is undefined behaviour, so the row without
        // an expected address has to skip this check.
        if (c.address) {
            EXPECT_EQ(api->GetServerConfig().ServerAddress, c.address);
        }
        EXPECT_EQ(api->GetPageAddress("lost_password.php"), c.page);
        // Taken after the page lookup, so lines from reading the file and from building the
        // address both count.
        EXPECT_EQ(log.listener.lines.size(), c.logLines);
        // Before any login the record already reports an error with a default text, so it cannot
        // be mistaken for a success.
        EXPECT_FALSE(api->GetLoginInfo().loggedIn);
        EXPECT_TRUE(api->GetLoginInfo().error);
        EXPECT_EQ(api->GetLoginInfo().errorText, "Unknown error happened");
    }
}

TEST_F(WebInterfaceTest, ManagerCommandReachesTheWebInterface)
{
    pindle::CPindleManagerTask manager;
    ASSERT_TRUE(manager.Start(nullptr));
    Lines().clear();
    // The command goes straight to the manager as text. As the user is logged out, its effect
    // shows in the pending line, which proves that the id reached the web interface.
    EXPECT_TRUE(manager.ExecuteCommand("DownloadAndPlayLevel(\"q7\")"));
    EXPECT_EQ(Web().GetPendingLine(), "Game::DownloadAndPlayLevel(\"q7\")");
    // Returns true even without an id, so the result tells that the command was recognised and not
    // that a download was requested. The earlier "q7" line has to survive.
    EXPECT_TRUE(manager.ExecuteCommand("DownloadAndPlayLevel()"));
    EXPECT_EQ(Web().GetPendingLine(), "Game::DownloadAndPlayLevel(\"q7\")") << "no id: not kept";
    manager.Stop();
}

}  // namespace

}  // namespace web_interface_test
