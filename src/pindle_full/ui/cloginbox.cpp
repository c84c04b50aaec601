/*
 * Builds the login pop-up from child widgets and carries what the player types between them and
 * the web interface's account. The constructor creates the children, fills them from the account,
 * sets the focus and then connects their signals to member slots. StoreAccount is the way back
 * into the account: the start of the slide-out and the destructor both call it, and accountStored
 * lets only the first call through. Login goes straight to the web interface, while the register
 * and offline choices leave as console lines. Child pointers are tested before use, so a box that
 * lacks one still works with the rest.
 */
#include "pindle_full/ui/cloginbox.h"

#include <new>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "platform/atomic_file.h"
#include "vosk/ui/desktopwidget.h"

namespace pindle {

namespace {

// Both positions share kAccountBoxX, so the slide between them is purely vertical.
const IPopUpWindow::Position kLoginBoxShown(kAccountBoxX, kAccountBoxY);
const IPopUpWindow::Position kLoginBoxHidden(kAccountBoxX, kAccountBoxHiddenY);
const vosk::CRect<int> kLoginBoxRect(kAccountBoxX, kAccountBoxY, kAccountBoxW, kAccountBoxH);
// The contents' left edge, right of the title tab.
constexpr int kL = kAccountBoxInset;

// Constructed during static initialisation, which ties MakeLoginBox to id 0 without a call from
// anywhere else.
CPopUpRegistration registerLoginBox(0, &MakeLoginBox);

}  // namespace

CLoginBox::CLoginBox(vosk::ui::CWidget* parent)
    : IPopUpWindow(kLoginBoxShown, kLoginBoxHidden),
      vosk::ui::CWidget(parent, kLoginBoxRect, false, "login_box", "data/gfx/ui/login_box_background.xml"),
      graphics(MakePopUpGraphics())
{
    SetPopUpGraphics(this, graphics.get());
    // The widget base was built at the shown rectangle; this moves it to where the pop-up base
    // currently stands, so that the two agree from the start.
    SetWidgetPosition(GetPosition());

    AddTitleAndTextRows(
        this, {0, 0, 130, 51}, "data/gfx/ui/login_box_title.png",
        {{{kL + 64, 51, 365, 30},
          "data/gfx/ui/login_box_description.xml",
          "You must be a registered user to login in."},
         {{kL + 73, 98, 145, 21}, "data/gfx/ui/login_box_input_desc.xml", "EMAIL"},
         {{kL + 250, 98, 145, 21}, "data/gfx/ui/login_box_input_desc.xml", "PASSWORD"}},
        decorations);
    emailInput = AddTextInput(this, {kL + 73, 115, 148, 26}, "data/gfx/ui/login_box_input.xml", true, false);
    passwordInput = AddTextInput(this, {kL + 250, 115, 148, 26}, "data/gfx/ui/login_box_input.xml", true, true);
    playOfflineButton = AddTextButton(this, {kL + 56, 218, 148, 43}, "play offline",
                                      "data/gfx/ui/login_box_wide_button.xml", "PLAY OFFLINE");
    registerButton =
        AddTextButton(this, {kL + 211, 218, 109, 43}, "register", "data/gfx/ui/login_box_small_button.xml", "REGISTER");
    loginButton =
        AddTextButton(this, {kL + 324, 218, 109, 43}, "login", "data/gfx/ui/login_box_small_button.xml", "LOGIN");
    rememberMeBox = AddCheckbox(this, {kL + 74, 146, 200, 50}, "remember_me", "data/gfx/ui/login_box_remember_me.xml",
                                "Remember me", false);
    troubleButton = AddTextButton(this, {kL + 64, 186, 341, 21}, "trouble", "data/gfx/ui/login_box_trouble.xml",
                                  "Trouble signing in? Click here for help");

    // The fallback focus: FocusPassword below overrides it when an address was remembered. Without
    // a web interface the address is empty, and the focus stays here.
    FocusEmail();
    CWebInterface* web = CWebInterface::GetSingleton();
    const std::string address = web ? web->GetUserInfo().EmailAddress : std::string();
    if (emailInput)
        emailInput->SetText(address);
    if (rememberMeBox && web)
        rememberMeBox->SetChecked(web->GetUserInfo().remember_me);
    if (!address.empty())
        FocusPassword();

    if (emailInput) {
        emailInput->onTab.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::FocusPassword));
        emailInput->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnEscape));
        emailInput->onReturn.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnLogin));
    }
    if (passwordInput) {
        passwordInput->onTab.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::FocusEmail));
        passwordInput->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnEscape));
        passwordInput->onReturn.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnLogin));
    }
    if (loginButton)
        loginButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnLogin));
    if (troubleButton)
        troubleButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnTrouble));
    if (registerButton)
        registerButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnRegister));
    if (playOfflineButton)
        playOfflineButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoginBox::OnPlayOffline));
}

CLoginBox::~CLoginBox()
{
    // Must run before the children are deleted, because it reads their text and tick. It does
    // nothing if the slide-out has already stored them.
    StoreAccount();
    // Done in the destructor's body, so the children go while the graphics member, handed out
    // above as a raw pointer, is still alive.
    DeletePopUpChildren(this);
}

void CLoginBox::MoveToHiddenPosition()
{
    // Stored as the box starts to leave, not when it is deleted: a login box opened again
    // during the slide reads the account before this one is let go.
    StoreAccount();
    IPopUpWindow::MoveToHiddenPosition();
}

void CLoginBox::StoreAccount()
{
    if (accountStored)
        return;
    // Set before the web interface is looked up, so a call that finds none still uses up the one
    // store. Edits made after the first call do not reach the account.
    accountStored = true;
    CWebInterface* web = CWebInterface::GetSingleton();
    if (!web)
        return;
    // A reference, so the assignments below change the live account even if the save then fails.
    CUserInfo& account = web->GetUserInfo();
    if (emailInput)
        account.EmailAddress = emailInput->GetText();
    if (rememberMeBox)
        account.remember_me = rememberMeBox->IsChecked();
    platform::CSaveFailureWatch watch;
    if (!web->SaveUserInfo())
        TellSaveFailed("Login not remembered", "your login", watch);
}

void CLoginBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void CLoginBox::RequestClose()
{
    // A dropped request is not remembered: Escape pressed during the slide-in has to be pressed
    // again once the box stands still.
    if (!IsMoving())
        IPopUpWindow::RequestClose();
}

void CLoginBox::FocusEmail()
{
    if (emailInput)
        SetFocus(emailInput);
}

void CLoginBox::FocusPassword()
{
    if (passwordInput)
        SetFocus(passwordInput);
}

void CLoginBox::OnEscape() { RequestClose(); }

void CLoginBox::OnLogin()
{
    // Both texts are copied into locals first, so the arguments of Login do not depend on widgets
    // that the call may cause to go away. Empty inputs are passed on as empty strings, with no
    // check here.
    const std::string email = emailInput ? emailInput->GetText() : std::string();
    const std::string password = passwordInput ? passwordInput->GetText() : std::string();
    // The login opens another pop-up that replaces this box: nothing of it is touched after.
    if (CWebInterface* web = CWebInterface::GetSingleton())
        web->Login(email, password, false);
}

void CLoginBox::OnTrouble() { OpenServicePage("lost_password.php"); }

void CLoginBox::OnRegister() { ExecuteConsoleLine("Game::OpenPopUp(popup_register)"); }

void CLoginBox::OnPlayOffline() { ExecuteConsoleLine("Game::OpenPopUp(popup_offline)"); }

// Ignores its arguments and returns null when the box itself cannot be allocated.
IPopUpWindow* MakeLoginBox(const std::vector<std::string>&)
{
    return new (std::nothrow) CLoginBox(vosk::ui::CDesktopWidget::GetSingleton());
}

}  // namespace pindle
