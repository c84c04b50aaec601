#pragma once
// pindle::CRegisterBox ("popup_register", id 7): the account-creation box of the pop-up layer
// (cpopuphandler.h), a widget 307 high named "register_box" at its position (x, y), sliding
// in from (x, -400). Opened with two non-empty arguments it stands at those numbers and is
// soft (the welcome screen's form), 493 wide; otherwise it stands at the account boxes' place
// (popupbox.h: below the title screen's name, over the menu's buttons), as wide as they are
// (524), shades the screen behind it as the login box does, and is not soft.
//
// Inputs e-mail, user name, password and password again (both passwords show "*"), the agree
// check box with the "I agree to the Terms of Use" link, SKIP and SUBMIT. Opening puts the
// focus in the e-mail input and fills the form from the web interface's CTextFields
// (cwebinterface.h). Tab moves on: e-mail, user name, password, password again, e-mail.
// Escape in an input asks to close; Return in an input, and SUBMIT, remember the form and hand
// it to CWebInterface::Register with the soft flag. The link opens the service's
// "terms_of_use.php" (one log line when no service address is set). SKIP runs
// "Game::SkipRegisteration()" when soft, "Game::OpenPopUp(popup_login)" otherwise. Closing by
// Escape runs "Game::SkipRegisteration()" when soft (also while the box slides, when it does
// not close). The destructor remembers the form again (for this run only). A close request
// while the box slides is dropped. Main thread only.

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

class CRegisterBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    CRegisterBox(vosk::ui::CWidget* parent, const Position& position, bool soft);
    ~CRegisterBox() override;

    void SetWidgetPosition(const Position& position) override;
    // Sets the close flag only while the box stands still.
    void RequestClose() override;
    // "Game::SkipRegisteration()" when soft.
    void OnClose() override;
    // The box opened from the login box keeps the menu behind it dimmed.
    bool ShadesTheScreen() const override { return !soft; }

    bool IsSoft() const { return soft; }
    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }
    // E-mail, user name, password, password again.
    const std::vector<vosk::ui::CTextInputWidget*>& GetInputs() const { return inputs; }
    vosk::ui::CCheckboxWidget* GetAgreeBox() const { return agreeBox; }
    vosk::ui::CButtonWidget* GetTermsButton() const { return termsButton; }
    vosk::ui::CButtonWidget* GetSkipButton() const { return skipButton; }
    vosk::ui::CButtonWidget* GetSubmitButton() const { return submitButton; }

private:
    void OnTab();
    void OnEscape();
    void OnSubmit();
    void OnTerms();
    void OnSkip();
    void RememberForm();
    std::string InputText(std::size_t index) const;

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    std::vector<vosk::ui::CTextInputWidget*> inputs;
    vosk::ui::CCheckboxWidget* agreeBox = nullptr;
    vosk::ui::CButtonWidget* termsButton = nullptr;
    vosk::ui::CButtonWidget* skipButton = nullptr;
    vosk::ui::CButtonWidget* submitButton = nullptr;
    bool soft;
};

// The creator of the pop-up table (id 7): arguments x and y (read as numbers; both must be
// non-empty for the soft box).
IPopUpWindow* MakeRegisterBox(const std::vector<std::string>& args);

}  // namespace pindle
