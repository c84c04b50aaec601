#pragma once
// pindle::CLoginBox ("popup_login", id 0): the login box of the pop-up layer
// (cpopuphandler.h). It stands at the account boxes' place (popupbox.h: below the title
// screen's name, over the menu's buttons) as a 524 x 261 widget named "login_box" and slides in
// from above the screen: the e-mail and password inputs (the password shows "*"), the
// "Remember me" check box, PLAY OFFLINE, REGISTER, LOGIN and the "Trouble signing in?" link.
//
// Opening fills in the remembered address and tick of the web interface's account
// (cwebinterface.h) and puts the focus in the e-mail input, or in the password input when an
// address was filled in. Tab moves between the two inputs; Escape in either asks to close;
// Return in either, and LOGIN, hand the two texts to CWebInterface::Login, whose message or
// connecting box replaces this one. REGISTER runs "Game::OpenPopUp(popup_register)", PLAY
// OFFLINE "Game::OpenPopUp(popup_offline)"; the link opens the service's "lost_password.php"
// (one log line when no service address is set).
//
// However the box goes (Escape, replacement), it stores the typed address and the tick in the
// remembered account and saves it once, as it starts to slide away (or when it is deleted
// without leaving), so a login box opened during that slide shows them (the address reaches
// the file only with the tick; the password never does). A save that fails is told to the
// player once no pop-up is open (savenotices.h: "Login not remembered"), so that it cuts
// into no login. A close request while the box slides is dropped.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CCheckboxWidget;
class CTextInputWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CLoginBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    explicit CLoginBox(vosk::ui::CWidget* parent);
    ~CLoginBox() override;

    void SetWidgetPosition(const Position& position) override;
    // Stores the account, then slides away.
    void MoveToHiddenPosition() override;
    // Sets the close flag only while the box stands still.
    void RequestClose() override;
    // The menu behind the box is dimmed: its buttons do not read through.
    bool ShadesTheScreen() const override { return true; }

    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }
    vosk::ui::CTextInputWidget* GetEmailInput() const { return emailInput; }
    vosk::ui::CTextInputWidget* GetPasswordInput() const { return passwordInput; }
    vosk::ui::CCheckboxWidget* GetRememberMeBox() const { return rememberMeBox; }
    vosk::ui::CButtonWidget* GetPlayOfflineButton() const { return playOfflineButton; }
    vosk::ui::CButtonWidget* GetRegisterButton() const { return registerButton; }
    vosk::ui::CButtonWidget* GetLoginButton() const { return loginButton; }
    vosk::ui::CButtonWidget* GetTroubleButton() const { return troubleButton; }

private:
    void FocusEmail();
    void FocusPassword();
    void OnLogin();
    void OnTrouble();
    void OnRegister();
    void OnPlayOffline();
    void OnEscape();
    void StoreAccount();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    vosk::ui::CTextInputWidget* emailInput = nullptr;
    vosk::ui::CTextInputWidget* passwordInput = nullptr;
    vosk::ui::CButtonWidget* playOfflineButton = nullptr;
    vosk::ui::CButtonWidget* registerButton = nullptr;
    vosk::ui::CButtonWidget* loginButton = nullptr;
    vosk::ui::CCheckboxWidget* rememberMeBox = nullptr;
    vosk::ui::CButtonWidget* troubleButton = nullptr;
    bool accountStored = false;
};

// The creator of the pop-up table (id 0).
IPopUpWindow* MakeLoginBox(const std::vector<std::string>& args);

}  // namespace pindle
