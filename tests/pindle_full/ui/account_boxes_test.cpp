// The account pop-ups (login, registration, connecting, offline) and the upload box with their
// real sprite files: what opening shows and where the focus is, the keys and buttons with the
// lines they run (heard by a task named "Game"), the pages they open (through a stand-in
// "xdg-open" first in PATH), and the remembered account the login box writes when it goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/cwebrecords.h"
#include "pindle_full/digests.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/task_spy.h"
#include "pindle_full/ui/caccountnotices.h"
#include "pindle_full/ui/cloginbox.h"
#include "pindle_full/ui/cregisterbox.h"
#include "pindle_full/ui/cupload.h"
#include "pindle_full/ui/popupbox.h"
#include "popup_test_support.h"
#include "support/read_file.h"
#include "support/stand_in_opener.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/event.h"
#include "vosk/ui/eventbase.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using pindle::CConnectingToBox;
using pindle::CLoginBox;
using pindle::COfflineBox;
using pindle::CPopUpHandler;
using pindle::CRegisterBox;
using pindle::CUpload;
using pindle::CWebInterface;
using pindle::GetWidgetText;
using vosk::ui::CTextInputWidget;

// Started as "Game": keeps the lines the console hands the game.
class CGameLines : public tasktest::CLineSpy<CGameLines>
{
public:
    CGameLines() : CLineSpy("Game") {}
};

// The list is static and outlives the task, so each case clears it before the action whose lines
// it checks.
std::vector<std::string>& Lines() { return CGameLines::Lines(); }

// Registers the class under this name during static initialisation; the starttask line in SetUp
// must use the same name.
vosk::CTaskMakerRegistration<CGameLines> registerGameLines("accountboxestest_lines");

typedef std::vector<std::string> Texts;

// What "updates/userinfo.xml" holds: the tick, the deciphered address, whether a password is in it.
struct SStoredAccount
{
    // Stays false when the file is missing or its root has another name, which tells "nothing
    // written" from "written with an empty address".
    bool exists = false;
    std::string rememberMe;
    std::string email;
    bool hasPassword = false;
};

// Reads the file back independently of the login box, so the tests check what is on disk and not
// what the run remembers. A missing or unreadable file gives the default values.
SStoredAccount ReadStoredAccount()
{
    SStoredAccount stored;
    const std::string path = vosk::GetUserDataWritePath(pindle::kUserInfoFile);
    vosk::CXmlNode* root = vosk::XmlReadFile(path);
    if (!root)
        return stored;
    stored.exists = root->GetName() == "UserInfo";
    // A negative index means the attribute is absent; that gives an empty text, which differs from
    // both "0" and "1".
    const int tick = root->FindAttribute("remember_me");
    stored.rememberMe = tick >= 0 ? root->GetAttributeText(tick) : "";
    for (int i = 0; i < root->GetChildCount(); ++i) {
        vosk::CXmlNode* child = root->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == "EmailAddress")
            stored.email =
                vosk::DecryptString(child->GetContent(), vosk::GetCipherKey(vosk::ECipherKey::UserInfo));
        // Gathered over all children, so a single Password element anywhere under the root is
        // enough to set it.
        stored.hasPassword |= child->GetName() == "Password";
    }
    // The tree is freed by hand; the strings in the result are copies and stay valid.
    vosk::CXmlNode::FreeNode(root);
    return stored;
}

// Gives each test the boxes' files, new singletons, a listening "Game" task and a pop-up handler
// moved on by a fake clock. Boxes are opened by their table number through Open, keys go to the
// focused widget, and the lines a box runs end up in Lines().
class AccountBoxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copies the sprites by the start of their names, which is what rfind with position 0
        // tests. A box whose pictures start otherwise needs its prefix added here.
        for (const auto& entry : std::filesystem::directory_iterator(scenetest::GameFolder() / "data/gfx/ui")) {
            const std::string name = entry.path().filename().string();
            for (const char* prefix : {"login_box_", "register_", "connecting_to_", "offline_", "upload_", "popup_shade"})
                if (name.rfind(prefix, 0) == 0)
                    scenetest::CGameFiles::Copy("data/gfx/ui/" + name);
        }
        // The buttons' labels: the small buttons write with the small cut of the font.
        for (const char* font : {"font_mirrel_green", "font_mirrel_green_small"}) {
            scenetest::CGameFiles::Copy(std::string("data/gfx/") + font + ".ogf");
            scenetest::CGameFiles::Copy(std::string("data/gfx/") + font + ".png");
        }
        // Left-over kernel and application objects go first, so the console that starts the task
        // below belongs to the new application.
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("starttask(accountboxestest_lines, Game)",
                                                                          false);
        // Kept so that tests can set and read the options directly; TearDown destroys the object
        // behind it.
        options = pindle::CGlobalOptions::Create();
        CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        handler.reset(new CPopUpHandler);
        // Cleared last, so lines run during the set-up do not count for the test.
        Lines().clear();
    }
    void TearDown() override
    {
        // The handler goes before the singletons, because a login box that is still open writes
        // its account as it goes and needs the web interface's data for it.
        handler.reset();
        CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        pindle::CGlobalOptions::Destroy();
        // The started task is found by name and deleted before the kernel; deleting null does
        // nothing if it is already gone.
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    // Opens a table row and returns the box as T, or null when the row made another class, so a
    // null check on the result also checks the type. The handler owns the box, and the pointer
    // must not be used once the box has gone. A box that was open becomes the leaving one.
    template <class T>
    T* Open(int id, const std::vector<std::string>& args = {})
    {
        handler->OpenPopUp(id, args);
        return dynamic_cast<T*>(handler->GetPopUp());
    }
    // Runs frames until the box has slid to its place. The limit of 60 frames makes a box that
    // keeps moving fail the checks that follow instead of hanging the test.
    void StepUntilStill()
    {
        for (int i = 0; i < 60 && handler->GetPopUp() && handler->GetPopUp()->IsMoving(); ++i)
            clock.Step(*handler);
    }
    // Waits for the open box and the leaving one. A box that nobody closes stays open, and then
    // the loop simply runs its 80 frames.
    void StepUntilGone()
    {
        for (int i = 0; i < 80 && (handler->GetPopUp() || handler->GetLeavingPopUp()); ++i)
            clock.Step(*handler);
    }
    // A key pressed in the widget that has the keyboard focus.
    void Key(int key, int character = 0)
    {
        // The event is given straight to the focused widget, so a test sets the receiver through
        // the focus alone. With no focus the assertion fails and only this helper returns.
        vosk::ui::CWidget* focused = vosk::ui::GetFocusedWidget();
        ASSERT_NE(focused, nullptr);
        focused->OnKeyboardEvent(vosk::ui::CKeyboardEvent(vosk::ui::IEvent::event_key_down, key, character));
    }
    void Type(const std::string& text)
    {
        // The character serves as key code too. The cast keeps a byte above 127 from arriving as a
        // negative character.
        for (const char c : text)
            Key(c, static_cast<unsigned char>(c));
    }
    // Changes the account in memory and not the file; a login box takes these values over when it
    // opens, so this must come first.
    void Remember(const std::string& email, bool tick)
    {
        CWebInterface::GetSingleton()->GetUserInfo().EmailAddress = email;
        CWebInterface::GetSingleton()->GetUserInfo().remember_me = tick;
    }
    // Gives the run a server whose address stands in the settings as plain text, marked by
    // crypted="0".
    void UsePlainServer(const std::string& address)
    {
        std::filesystem::create_directories("updates");
        testsupport::CTempHome::WriteFile(pindle::kServerConfigFile,
                                          "<Server crypted=\"0\"><ServerAddress>" + address +
                                              "</ServerAddress></Server>\n");
        // Dropping the object makes its next user read the settings just written instead of
        // keeping the state from before.
        pindle::CWebApiData::Delete();
    }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    pindle::CGlobalOptions* options = nullptr;
    // Declared last and so destroyed first, while the graphics and the clock still exist.
    std::unique_ptr<CPopUpHandler> handler;
};

// The numbers are the rows of the pop-up table that the other tests use too. Each box opens while
// the one before it is still there, so replacing is exercised along the way.
TEST_F(AccountBoxesTest, TableRowsMakeTheirBoxes)
{
    EXPECT_NE(Open<CLoginBox>(0), nullptr);
    EXPECT_NE(Open<CConnectingToBox>(1, {"a", "b"}), nullptr);
    EXPECT_NE(Open<CUpload>(3, {"data/levels/x.png"}), nullptr);
    EXPECT_NE(Open<CRegisterBox>(7), nullptr);
    EXPECT_NE(Open<COfflineBox>(10), nullptr);
}

TEST_F(AccountBoxesTest, LoginBoxFillsTheRememberedAddressAndFocusesWhatIsMissing)
{
    struct SCase
    {
        const char* email;
        bool tick;
        bool focusInPassword;
    };
    // The focus depends on the address alone: a known address leaves the password to fill in,
    // whatever the tick says.
    const SCase cases[] = {{"", false, false}, {"", true, false}, {"tarn@example.org", true, true},
                           {"tarn@example.org", false, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.email);
        // A new handler has no box left from the case before, so the box opened below is built
        // from this case's account.
        handler.reset(new CPopUpHandler);
        Remember(c.email, c.tick);
        CLoginBox* box = Open<CLoginBox>(0);
        ASSERT_NE(box, nullptr);
        // The rectangle is x, y, width and height. The bottom edge is at -300 + 261 = -39, so the
        // box starts wholly above the screen and slides in.
        EXPECT_EQ(box->GetRect(), vosk::CRect<int>(261, -300, 524, 261));
        EXPECT_EQ(box->GetEmailInput()->GetText(), c.email);
        EXPECT_EQ(box->GetRememberMeBox()->IsChecked(), c.tick);
        EXPECT_EQ(vosk::ui::GetFocusedWidget(),
                  c.focusInPassword ? static_cast<vosk::ui::CWidget*>(box->GetPasswordInput()) : box->GetEmailInput());
        // Tab goes back and forth between the two inputs.
        Key(CTextInputWidget::kKeyTab);
        EXPECT_EQ(vosk::ui::GetFocusedWidget(),
                  c.focusInPassword ? static_cast<vosk::ui::CWidget*>(box->GetEmailInput()) : box->GetPasswordInput());
        // Two more presses lead back to the input that the first one reached, so the chain closes
        // from either starting point.
        Key(CTextInputWidget::kKeyTab);
        Key(CTextInputWidget::kKeyTab);
        EXPECT_EQ(vosk::ui::GetFocusedWidget(),
                  c.focusInPassword ? static_cast<vosk::ui::CWidget*>(box->GetEmailInput()) : box->GetPasswordInput());
    }
    Texts texts;
    // The box of the last case is still open; its labels do not depend on the account.
    CLoginBox* box = dynamic_cast<CLoginBox*>(handler->GetPopUp());
    for (auto* d : box->GetDecorations())
        texts.push_back(GetWidgetText(d));
    // The first decoration carries no text, hence the empty string; the others come in the order
    // in which the box made them.
    EXPECT_EQ(texts, (Texts{"", "You must be a registered user to login in.", "EMAIL", "PASSWORD"}));
    EXPECT_EQ(GetWidgetText(box->GetLoginButton()), "LOGIN");
    EXPECT_EQ(GetWidgetText(box->GetRegisterButton()), "REGISTER");
    EXPECT_EQ(GetWidgetText(box->GetPlayOfflineButton()), "PLAY OFFLINE");
    EXPECT_EQ(GetWidgetText(box->GetRememberMeBox()), "Remember me");
    EXPECT_EQ(GetWidgetText(box->GetTroubleButton()), "Trouble signing in? Click here for help");
    EXPECT_TRUE(box->GetPasswordInput()->IsPasswordMode());
}

TEST_F(AccountBoxesTest, LoginBoxStoresAddressAndTickHoweverItGoes)
{
    // The ways a login box can go: Escape through its focused input, Escape through the handler,
    // and another box opening over it.
    enum EClose
    {
        kEscapeKey,
        kHandlerEscape,
        kReplaced
    };
    struct SCase
    {
        const char* name;
        bool tick;
        const char* password;
        EClose how;
        const char* storedEmail;
    };
    const SCase cases[] = {
        {"tick, empty password, Escape key", true, "", kEscapeKey, "tarn@example.org"},
        {"tick, password, replaced", true, "hunter2", kReplaced, "tarn@example.org"},
        {"no tick, password, Escape", false, "hunter2", kHandlerEscape, ""},
        {"no tick, replaced", false, "", kReplaced, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before, so whatever is read at the end was written by this
        // box.
        std::remove(vosk::GetUserDataWritePath(pindle::kUserInfoFile).c_str());
        handler.reset(new CPopUpHandler);
        CWebInterface::Delete();  // nothing remembered: the focus starts in the e-mail input
        CLoginBox* box = Open<CLoginBox>(0);
        ASSERT_NE(box, nullptr);
        // The box ignores close requests while it slides in, so it must stand still before Escape
        // is tried.
        StepUntilStill();
        Type("tarn@example.org");
        Key(CTextInputWidget::kKeyTab);
        Type(c.password);
        box->GetRememberMeBox()->SetChecked(c.tick);
        if (c.how == kEscapeKey) {
            Key(CTextInputWidget::kKeyEscape);
            EXPECT_TRUE(box->IsCloseRequested());
            // The key only asks for closing; the handler acts on the request in its next frame and
            // then has the box as the leaving one.
            clock.Step(*handler);
        } else if (c.how == kHandlerEscape) {
            handler->Close();
        } else {
            handler->OpenPopUp(10, {});
        }
        EXPECT_NE(handler->GetLeavingPopUp(), nullptr);
        // After a replacement the offline box stays open, so this runs all 80 frames, which gives
        // the login box the time to slide away.
        StepUntilGone();
        const SStoredAccount stored = ReadStoredAccount();
        EXPECT_TRUE(stored.exists);
        EXPECT_EQ(stored.rememberMe, c.tick ? "1" : "0");
        // Without the tick the file is still written, but with an empty address, so an earlier
        // remembered one does not survive.
        EXPECT_EQ(stored.email, c.storedEmail);
        EXPECT_FALSE(stored.hasPassword);
        const std::string text = testsupport::ReadFile(vosk::GetUserDataWritePath(pindle::kUserInfoFile));
        // An empty password is skipped because an empty text is found in any file. Otherwise
        // neither the password nor its MD5 digest may appear.
        if (*c.password) {
            EXPECT_EQ(text.find(c.password), std::string::npos);
            EXPECT_EQ(text.find(pindle::GetMD5String(c.password)), std::string::npos);
        }
        struct stat info;
        ASSERT_EQ(::stat(vosk::GetUserDataWritePath(pindle::kUserInfoFile).c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type; 0600 means that the owner
        // alone may read and write the file.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        // This run keeps the address for the next box either way.
        EXPECT_EQ(CWebInterface::GetSingleton()->GetUserInfo().EmailAddress, "tarn@example.org");
    }
}

// A box replaces the login box and is closed, opening the login box again, while the first
// login box still slides away: the new box shows what the player typed in the old one, and
// that is what stays remembered once both have gone.
TEST_F(AccountBoxesTest, LoginBoxOpenedAgainWhileTheOldOneSlidesAwayKeepsTheAccount)
{
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "tick" : "no tick");
        std::remove(vosk::GetUserDataWritePath(pindle::kUserInfoFile).c_str());
        handler.reset(new CPopUpHandler);
        // Forgets the account of the round before, so the address the second box shows can come
        // only from what is typed here.
        CWebInterface::Delete();
        CLoginBox* first = Open<CLoginBox>(0);
        ASSERT_NE(first, nullptr);
        StepUntilStill();
        Type("tarn@example.org");
        first->GetRememberMeBox()->SetChecked(tick);
        handler->OpenPopUp(1, {"Please enter your password", ""});
        // One frame is enough to start the slide and too short to end it, which is the overlap
        // this test needs.
        clock.Step(*handler);
        ASSERT_EQ(handler->GetLeavingPopUp(), first) << "the first box still slides away";
        CLoginBox* second = Open<CLoginBox>(0);
        ASSERT_NE(second, nullptr);
        // Makes sure a new box was built; the old one brought back would show the typed address
        // without proving anything.
        ASSERT_NE(second, static_cast<pindle::IPopUpWindow*>(first));
        EXPECT_EQ(second->GetEmailInput()->GetText(), "tarn@example.org");
        EXPECT_EQ(second->GetRememberMeBox()->IsChecked(), tick);
        StepUntilStill();
        handler->Close();
        StepUntilGone();
        // Read after both boxes have gone, so a late write by the first one with older values
        // would show here.
        const SStoredAccount stored = ReadStoredAccount();
        EXPECT_EQ(stored.rememberMe, tick ? "1" : "0");
        EXPECT_EQ(stored.email, tick ? "tarn@example.org" : "");
        EXPECT_EQ(CWebInterface::GetSingleton()->GetUserInfo().EmailAddress, "tarn@example.org");
    }
}

// Both ways of Escape are refused while the box moves, and the request is not kept for later. The
// upload box differs: it takes the request and closes once it stands.
TEST_F(AccountBoxesTest, LoginBoxIgnoresCloseRequestsWhileSliding)
{
    CLoginBox* box = Open<CLoginBox>(0);
    ASSERT_NE(box, nullptr);
    clock.Step(*handler);
    ASSERT_TRUE(box->IsMoving());
    Key(CTextInputWidget::kKeyEscape);
    EXPECT_FALSE(box->IsCloseRequested());
    handler->Close();
    EXPECT_EQ(handler->GetPopUp(), box) << "Escape while it slides in does not close it";
}

// The focus sits on an input inside the box and not on the box itself, so the parents are walked
// up to the root. A null widget gives false.
bool IsInsideLoginBox(const vosk::ui::CWidget* widget, const CLoginBox* box)
{
    for (; widget; widget = widget->GetParent())
        if (widget == box)
            return true;
    return false;
}

// After a login the box slides away under the connecting box; keys pressed meanwhile reach the
// game's bindings, not the password input that is leaving. A focus outside the box stays.
TEST_F(AccountBoxesTest, ALeavingBoxLetsTheKeyboardGo)
{
    CLoginBox* box = Open<CLoginBox>(0);
    ASSERT_NE(box, nullptr);
    StepUntilStill();
    ASSERT_TRUE(IsInsideLoginBox(vosk::ui::GetFocusedWidget(), box));
    // Asking with null tells whether the keys are free for the game; while an input has the focus
    // they are not.
    ASSERT_FALSE(vosk::ui::IsKeyboardReceiver(nullptr));
    handler->OpenPopUp(1, {"Connecting to...", "tarn@example.org"});
    EXPECT_EQ(handler->GetLeavingPopUp(), box);
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
    EXPECT_TRUE(vosk::ui::IsKeyboardReceiver(nullptr)) << "no widget holds the keys";

    // Stands for a widget of some other part of the screen, with no parent and so outside the box.
    vosk::ui::CWidget outside;
    CLoginBox* again = Open<CLoginBox>(0);
    ASSERT_NE(again, nullptr);
    // Opening the box took the focus, so it is moved outside by hand before the box is replaced.
    vosk::ui::SetFocusedWidget(&outside);
    handler->OpenPopUp(1, {"Connecting to...", "tarn@example.org"});
    EXPECT_EQ(handler->GetLeavingPopUp(), again);
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), &outside);
    // The widget lives on this test's stack, so the focus must let go of it before the test
    // returns.
    vosk::ui::SetFocusedWidget(nullptr);
}

// The login and offline boxes dim the screen behind them (the menu's buttons do not read
// through) for exactly as long as they stand or slide away; the layer's widget may outlive them.
TEST_F(AccountBoxesTest, TheLoginAndOfflineBoxesShadeTheScreenOnlyWhileTheyAreThere)
{
    vosk::ui::CWidget* stop = handler->GetStopEventsWidget();
    ASSERT_NE(stop, nullptr);
    // The smart pointer keeps the picture alive, so it can still be asked for its parent after the
    // handler has taken it off the screen.
    const vosk::CSmartPtr<vosk::CSprite> shade = stop->GetSprite();
    ASSERT_FALSE(shade.IsNull()) << "the shade's picture";
    // The picture counts as shown while it hangs under a parent; taking it off the screen detaches
    // it without destroying it.
    const auto shown = [&] { return shade->GetParent() != nullptr; };
    EXPECT_FALSE(shown()) << "no box asks for it yet";

    CLoginBox* box = Open<CLoginBox>(0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(handler->IsShading());
    StepUntilStill();
    // The connecting notice dims nothing; the login box still does while it slides away.
    handler->OpenPopUp(1, {"Connecting to...", "tarn@example.org"});
    ASSERT_EQ(handler->GetLeavingPopUp(), box);
    clock.Step(*handler);
    EXPECT_TRUE(shown()) << "the leaving box keeps its shade";
    // Waits for the leaving box alone, because the connecting notice stays open and StepUntilGone
    // would wait for that as well.
    for (int i = 0; i < 80 && handler->GetLeavingPopUp(); ++i)
        clock.Step(*handler);
    ASSERT_EQ(handler->GetLeavingPopUp(), nullptr);
    ASSERT_NE(handler->GetPopUp(), nullptr);
    EXPECT_FALSE(shown()) << "gone with the box, though the layer stays";
    EXPECT_FALSE(handler->IsShading());

    ASSERT_NE(Open<COfflineBox>(10), nullptr);
    EXPECT_TRUE(shown());
    StepUntilStill();
    handler->Close();
    // Close makes the box the leaving one at once, and the shade has to last until its slide ends.
    EXPECT_TRUE(shown()) << "sliding away";
    StepUntilGone();
    EXPECT_FALSE(shown());
}

TEST_F(AccountBoxesTest, LoginBoxActionsRunTheirLines)
{
    struct SCase
    {
        const char* name;
        const char* email;
        const char* password;
        int action;  // 0 LOGIN, 1 Return in the e-mail, 2 Return in the password, 3 REGISTER, 4 PLAY OFFLINE
        Texts lines;
    };
    // The last argument is the line that leads back to the login box after the message, so the
    // player can try again.
    const std::string passwordMessage =
        "OpenPopUp(\"popup_messagebox\", \"Please enter your password\", \"Game::OpenPopUp(popup_login)\")";
    const std::string emailMessage =
        "OpenPopUp(\"popup_messagebox\", \"Please enter a valid email address\", \"Game::OpenPopUp(popup_login)\")";
    const std::string connecting = "OpenPopUp(\"popup_connecting\", \"Connecting to...\", \"tarn@example.org\")";
    // With both inputs empty the address is the one complained about, so it is checked before the
    // password. A quote in the address is refused too: the address is placed between quotes in the
    // connecting line, where it would end the argument early.
    const SCase cases[] = {
        {"LOGIN, no password", "tarn@example.org", "", 0, {passwordMessage}},
        {"LOGIN, both empty", "", "", 0, {emailMessage}},
        {"LOGIN, quote in the address", "ta\"rn@example.org", "pw", 0, {emailMessage}},
        {"Return in the e-mail", "tarn@example.org", "pw", 1, {connecting}},
        {"Return in the password", "tarn@example.org", "pw", 2, {connecting}},
        {"REGISTER", "", "", 3, {"OpenPopUp(popup_register)"}},
        {"PLAY OFFLINE", "", "", 4, {"OpenPopUp(popup_offline)"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        handler.reset(new CPopUpHandler);
        CLoginBox* box = Open<CLoginBox>(0);
        ASSERT_NE(box, nullptr);
        // Overwrites what the box filled in from the remembered account, which the cases before
        // this one have changed.
        box->GetEmailInput()->SetText(c.email);
        box->GetPasswordInput()->SetText(c.password);
        Lines().clear();
        // The signals are raised directly, so neither the mouse position nor the slide of the box
        // matters here.
        switch (c.action) {
        case 0:
            box->GetLoginButton()->clicked.Emit();
            break;
        case 1:
            box->GetEmailInput()->onReturn.Emit();
            break;
        case 2:
            box->GetPasswordInput()->onReturn.Emit();
            break;
        case 3:
            box->GetRegisterButton()->clicked.Emit();
            break;
        default:
            box->GetPlayOfflineButton()->clicked.Emit();
        }
        // Compares the whole list, so a second or a stray line fails as well as a wrong one.
        EXPECT_EQ(Lines(), c.lines);
    }
}

// Pages open through a stand-in "xdg-open" first in PATH that records its argument.
class AccountPagesTest : public testsupport::WithStandInOpener<AccountBoxesTest>
{
};

TEST_F(AccountPagesTest, TroubleAndTermsOpenTheServicePagesOnlyWithAWebAddress)
{
    {
        // The log lives in this block alone, so it has ended before the server settings are
        // written below.
        logtest::CRecordedLog log;
        CLoginBox* login = Open<CLoginBox>(0);
        login->GetTroubleButton()->clicked.Emit();
        CRegisterBox* form = Open<CRegisterBox>(7);
        form->GetTermsButton()->clicked.Emit();
        int pageLines = 0;
        for (const auto& line : log.listener.lines)
            pageLines += line.first.find("No web address of the level-sharing service") != std::string::npos;
        EXPECT_EQ(pageLines, 2) << "without server settings: one line each";
        // Without an address the program that opens pages must not be started at all, not even
        // with an empty argument.
        EXPECT_FALSE(opener->Ran());
    }
    // The address ends in a slash and the expected pages have just one there, so joining must not
    // add another.
    UsePlainServer("https://levels.example.org/");
    Open<CLoginBox>(0)->GetTroubleButton()->clicked.Emit();
    EXPECT_EQ(opener->Opened(), "https://levels.example.org/lost_password.php");
    Open<CRegisterBox>(7)->GetTermsButton()->clicked.Emit();
    EXPECT_EQ(opener->Opened(), "https://levels.example.org/terms_of_use.php");
    // The pages open directly and not through a line handed to the game.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(AccountBoxesTest, RegisterBoxSoftAndPlainSkipAndEscape)
{
    struct SCase
    {
        std::vector<std::string> args;
        bool soft;
        vosk::CRect<int> hiddenRect;
        const char* skipLine;
        Texts escapeLines;
    };
    // Two arguments that are not empty make the box soft, and the first one gives its x: "543"
    // puts it at 543, and "nan" ends up at 0. With an empty second argument the box is the plain
    // one at x 261, whatever the first says.
    const SCase cases[] = {
        {{"543", "371"}, true, {543, -400, 493, 307}, "SkipRegisteration()", {"SkipRegisteration()"}},
        {{}, false, {261, -400, 524, 307}, "OpenPopUp(popup_login)", {}},
        {{"543", ""}, false, {261, -400, 524, 307}, "OpenPopUp(popup_login)", {}},
        {{"nan", "1e30"}, true, {0, -400, 493, 307}, "SkipRegisteration()", {"SkipRegisteration()"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.args.size() > 0 ? c.args[0] : "none");
        handler.reset(new CPopUpHandler);
        CRegisterBox* box = Open<CRegisterBox>(7, c.args);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->IsSoft(), c.soft);
        EXPECT_EQ(box->GetRect(), c.hiddenRect);
        EXPECT_EQ(GetWidgetText(box->GetSkipButton()), "SKIP");
        // Escape while sliding in: a soft box runs its line but stays.
        clock.Step(*handler);
        // Cleared after the opening, so that only the line run by Escape is compared.
        Lines().clear();
        handler->Close();
        EXPECT_EQ(Lines(), c.escapeLines);
        EXPECT_EQ(handler->GetPopUp(), box);

        StepUntilStill();
        // SKIP hands over its line and leaves the closing to whatever that line opens.
        Lines().clear();
        box->GetSkipButton()->clicked.Emit();
        EXPECT_EQ(Lines(), Texts{c.skipLine});
        EXPECT_FALSE(box->IsCloseRequested()) << "SKIP does not close by itself";

        Lines().clear();
        // Standing still, the soft box runs its line once more and now closes; the plain box
        // closes without a line.
        handler->Close();
        EXPECT_EQ(Lines(), c.escapeLines);
        EXPECT_EQ(handler->GetPopUp(), nullptr) << "Escape closes it";
    }
}

TEST_F(AccountBoxesTest, RegisterBoxTabWrapsAndTheFormSurvivesTheBox)
{
    CRegisterBox* box = Open<CRegisterBox>(7);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetInputs().size(), 4u);
    const auto& inputs = box->GetInputs();
    EXPECT_FALSE(inputs[1]->IsPasswordMode());
    EXPECT_TRUE(inputs[2]->IsPasswordMode());
    EXPECT_TRUE(inputs[3]->IsPasswordMode());
    // The two passwords differ in the first letter's case alone, which is what the mismatch below
    // relies on.
    const char* typed[] = {"tarn@example.org", "tarn", "Secret", "secret"};
    // Each round checks the focus, types and presses Tab, so four rounds fill the form and bring
    // the focus back to the first input.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(vosk::ui::GetFocusedWidget(), inputs[i]);
        Type(typed[i]);
        Key(CTextInputWidget::kKeyTab);
    }
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), inputs[0]) << "the last input wraps to the first";
    box->GetAgreeBox()->SetChecked(true);

    // Return in any input submits: the passwords differ (letter case counts).
    Key(CTextInputWidget::kKeyReturn);
    EXPECT_EQ(Lines(), Texts{"OpenPopUp(\"popup_messagebox\", \"Sorry, but your passwords didn't match. Try "
                             "retyping them.\", \"Game::OpenPopUp(popup_register)\")"});
    // Replaces the form with a message box, as the line above asks. The test does it itself
    // because the listening task only records lines.
    handler->OpenPopUp(2, {"x", ""});
    StepUntilGone();

    // A new box shows the form as it was left.
    handler.reset(new CPopUpHandler);
    // Box and handler are both new, so the texts and the tick must have been kept outside of them.
    box = Open<CRegisterBox>(7);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(box->GetInputs()[i]->GetText(), typed[i]);
    EXPECT_TRUE(box->GetAgreeBox()->IsChecked());
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), box->GetInputs()[0]);

    // All empty: only the address is asked for.
    for (auto* input : box->GetInputs())
        input->SetText("");
    // The passwords are now both empty and therefore equal, yet the missing address is reported
    // first and alone.
    Lines().clear();
    box->GetSubmitButton()->clicked.Emit();
    EXPECT_EQ(Lines(), Texts{"OpenPopUp(\"popup_messagebox\", \"Please enter a valid email address\", "
                             "\"Game::OpenPopUp(popup_register)\")"});

    // The user name is checked after the passwords; a full form goes on.
    box->GetInputs()[0]->SetText("tarn@example.org");
    // The user name is still empty from the loop above; with equal passwords the check gets as far
    // as the name.
    box->GetInputs()[2]->SetText("pw");
    box->GetInputs()[3]->SetText("pw");
    Lines().clear();
    box->GetSubmitButton()->clicked.Emit();
    EXPECT_EQ(Lines(), Texts{"OpenPopUp(\"popup_messagebox\", \"Please enter your username\", "
                             "\"Game::OpenPopUp(popup_register)\")"});
    box->GetInputs()[1]->SetText("tarn");
    Lines().clear();
    box->GetSubmitButton()->clicked.Emit();
    // The tick for the terms set earlier still stands, so the form is complete: the connecting box
    // is asked for and the request to create the account starts.
    EXPECT_EQ(Lines(), Texts{"OpenPopUp(\"popup_connecting\", \"Creating an account...\", \"\")"});
    EXPECT_EQ(CWebInterface::GetSingleton()->GetState(), CWebInterface::STATE_CREATE_ACCOUNT);
}

TEST_F(AccountBoxesTest, OfflineBoxSetsPlayOfflineFromItsTickAndCloses)
{
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        handler.reset(new CPopUpHandler);
        // Starts from the opposite value, so the check after the click passes only if the box
        // really wrote the option.
        options->game->playOffline = !tick;
        COfflineBox* box = Open<COfflineBox>(10);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetRect(), vosk::CRect<int>(261, -300, 524, 261));
        EXPECT_EQ(GetWidgetText(box->GetPermanentlyOfflineBox()), "Permanently Offline");
        box->GetPermanentlyOfflineBox()->SetChecked(tick);
        box->GetPlayOfflineButton()->clicked.Emit();
        EXPECT_EQ(options->game->playOffline, tick);
        // The button asks for closing; the box itself goes in a later frame of the handler.
        EXPECT_TRUE(box->IsCloseRequested());
    }
    COfflineBox* box = Open<COfflineBox>(10);
    Lines().clear();
    // Cancel leads back to the login box through a line, where the other button closes this box
    // directly.
    box->GetCancelButton()->clicked.Emit();
    EXPECT_EQ(Lines(), Texts{"OpenPopUp(popup_login)"});
}

TEST_F(AccountBoxesTest, ConnectingBoxShowsTheRequestsLinesUntranslated)
{
    CConnectingToBox* box = Open<CConnectingToBox>(1, {"Connecting to...", "tarn@example.org"});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetDecorations().size(), 3u);
    EXPECT_EQ(GetWidgetText(box->GetDecorations()[0]), "Connecting to...");
    EXPECT_EQ(GetWidgetText(box->GetDecorations()[1]), "tarn@example.org");
    auto* sprite = dynamic_cast<vosk::CTextSprite*>(box->GetDecorations()[1]->GetSprite().Get());
    ASSERT_NE(sprite, nullptr);
    // The texts come from the request, an address among them, and must appear exactly as given
    // rather than be looked up as phrases.
    EXPECT_FALSE(sprite->IsTranslating());
    EXPECT_EQ(box->GetRect(), vosk::CRect<int>(261, -300, 524, 171));
    // Missing arguments must not be read past the end of the list.
    EXPECT_NE(Open<CConnectingToBox>(1), nullptr) << "no arguments: empty lines";
}

TEST_F(AccountBoxesTest, UploadBoxTabChainReturnAndClosing)
{
    CUpload* box = Open<CUpload>(3, {"data/levels/mine.png"});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLevelFile(), "data/levels/mine.png");
    EXPECT_EQ(box->GetRect(), vosk::CRect<int>(276, -550, 477, 487));
    EXPECT_EQ(box->GetName(), "upload_lox");
    EXPECT_EQ(GetWidgetText(box->GetCancelButton()), "CANCEL");
    EXPECT_EQ(GetWidgetText(box->GetUploadButton()), "UPLOAD");

    // The tags input stands twice because Tab in it stays there; the chain does not wrap as it
    // does in the registration form.
    const std::vector<vosk::ui::CWidget*> chain = {box->GetNameInput(), box->GetDescriptionInput(),
                                                   box->GetTagsInput(), box->GetTagsInput()};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(vosk::ui::GetFocusedWidget(), chain[i]) << i;
        if (i + 1 < chain.size())
            Key(CTextInputWidget::kKeyTab);
    }

    // Logged out, an upload is refused with one line; Return in the description sends nothing.
    struct SCase
    {
        const char* name;
        vosk::ui::CWidget* focus;
        bool uploads;
    };
    // Return sends from the name and from the tags. The refusal in the log is the sign that an
    // upload was tried, so no server is needed.
    const SCase cases[] = {{"Return in the description", box->GetDescriptionInput(), false},
                           {"Return in the name", box->GetNameInput(), true},
                           {"Return in the tags", box->GetTagsInput(), true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the receiver of the next key through the box, independent of where the case before
        // left the focus.
        box->SetFocus(c.focus);
        // A new log for each case, so a refusal from the case before is not counted again.
        logtest::CRecordedLog log;
        Key(CTextInputWidget::kKeyReturn);
        int refused = 0;
        for (const auto& line : log.listener.lines)
            refused += line.first.find("You have to be logged in to upload levels") != std::string::npos;
        EXPECT_EQ(refused, c.uploads ? 1 : 0);
    }
    // A refused upload is told in the log alone; no message box is asked for through the game.
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(box->GetDescriptionInput()->GetText(), "") << "Return adds nothing to the description";

    // CANCEL and Escape close it even while it slides in.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        handler.reset(new CPopUpHandler);
        box = Open<CUpload>(3, {"data/levels/mine.png"});
        clock.Step(*handler);
        // Guards the case itself: if the box had already arrived, the checks below would say
        // nothing about closing during the slide.
        ASSERT_TRUE(box->IsMoving());
        if (escape)
            Key(CTextInputWidget::kKeyEscape);
        else
            box->GetCancelButton()->clicked.Emit();
        // The request is accepted while the box moves and kept until it stands.
        EXPECT_TRUE(box->IsCloseRequested());
        // The layer closes it once it stands.
        StepUntilStill();
        // One frame after the slide lets the handler act on the kept request, which makes the box
        // the leaving one.
        clock.Step(*handler);
        EXPECT_EQ(handler->GetPopUp(), nullptr);
        EXPECT_TRUE(handler->IsClosing());
    }
}

}  // namespace
