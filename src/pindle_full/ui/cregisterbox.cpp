#include "pindle_full/ui/cregisterbox.h"

#include <new>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

const IPopUpWindow::Position kDefaultPosition(265, 250);

CPopUpRegistration registerRegisterBox(7, &MakeRegisterBox);

vosk::CRect<int> BoxRect(const IPopUpWindow::Position& position)
{
    return vosk::CRect<int>(TruncatePopUpCoordinate(position.x), TruncatePopUpCoordinate(position.y), 493, 314);
}

}  // namespace

CRegisterBox::CRegisterBox(vosk::ui::CWidget* parent, const Position& position, bool soft)
    : IPopUpWindow(position, Position(position.x, -400)),
      vosk::ui::CWidget(parent, BoxRect(position), false, "register_box", "data/gfx/ui/register_background.xml"),
      graphics(MakePopUpGraphics()), soft(soft)
{
    SetPopUpGraphics(this, graphics.get());
    SetWidgetPosition(GetPosition());

    AddTitleAndTextRows(
        this, {0, 0, 204, 52}, "data/gfx/ui/register_title.png",
        {{{80, 57, 340, 60}, "data/gfx/ui/register_description.xml", "Create your account"},
         {{83, 104, 145, 21}, "data/gfx/ui/register_input_desc.xml", "Email address"},
         {{259, 104, 145, 21}, "data/gfx/ui/register_input_desc.xml", "User name"},
         {{83, 162, 145, 21}, "data/gfx/ui/register_input_desc.xml", "Password"},
         {{259, 162, 145, 21}, "data/gfx/ui/register_input_desc.xml", "Re-type password"}},
        decorations);
    const vosk::CRect<int> inputRects[] = {{83, 123, 148, 26}, {259, 123, 148, 26}, {83, 180, 148, 26},
                                           {259, 180, 148, 26}};
    for (std::size_t i = 0; i < 4; ++i)
        if (auto* input = AddTextInput(this, inputRects[i], "data/gfx/ui/register_input.xml", true, i >= 2))
            inputs.push_back(input);
    agreeBox = AddCheckbox(this, {83, 229, 200, 25}, "remember_me", "data/gfx/ui/register_checkbox.xml", "", false);
    termsButton = AddTextButton(this, {112, 229, 318, 21}, "trouble", "data/gfx/ui/register_agree_terms.xml",
                                "I agree to the Terms of Use");
    skipButton = AddTextButton(this, {237, 272, 109, 43}, "cancel", "data/gfx/ui/register_small_button.xml", "SKIP");
    submitButton =
        AddTextButton(this, {356, 272, 109, 43}, "register", "data/gfx/ui/register_small_button.xml", "SUBMIT");

    if (!inputs.empty())
        SetFocus(inputs.front());
    if (CWebInterface* web = CWebInterface::GetSingleton()) {
        const CWebInterface::CTextFields& form = web->GetTextFields();
        const std::string texts[] = {form.email, form.userName, form.password, form.passwordAgain};
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i]->SetText(texts[i]);
        if (agreeBox)
            agreeBox->SetChecked(form.agreed);
    }

    for (vosk::ui::CTextInputWidget* input : inputs) {
        input->onTab.Connect(new (std::nothrow) vosk::CSlot(this, &CRegisterBox::OnTab));
        input->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CRegisterBox::OnEscape));
        input->onReturn.Connect(new (std::nothrow) vosk::CSlot(this, &CRegisterBox::OnSubmit));
    }
    if (submitButton)
        submitButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CRegisterBox::OnSubmit));
    if (termsButton)
        termsButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CRegisterBox::OnTerms));
    if (skipButton)
        skipButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CRegisterBox::OnSkip));
}

CRegisterBox::~CRegisterBox()
{
    RememberForm();
    DeletePopUpChildren(this);
}

void CRegisterBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void CRegisterBox::RequestClose()
{
    if (!IsMoving())
        IPopUpWindow::RequestClose();
}

void CRegisterBox::OnClose()
{
    if (soft)
        ExecuteConsoleLine("Game::SkipRegisteration()");
}

std::string CRegisterBox::InputText(std::size_t index) const
{
    return index < inputs.size() ? inputs[index]->GetText() : std::string();
}

void CRegisterBox::RememberForm()
{
    CWebInterface* web = CWebInterface::GetSingleton();
    if (!web)
        return;
    CWebInterface::CTextFields& form = web->GetTextFields();
    form.email = InputText(0);
    form.userName = InputText(1);
    form.password = InputText(2);
    form.passwordAgain = InputText(3);
    form.agreed = agreeBox && agreeBox->IsChecked();
}

void CRegisterBox::OnTab()
{
    // The input that has the focus hands it to the next one, the last to the first.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i] == vosk::ui::GetFocusedWidget()) {
            SetFocus(inputs[(i + 1) % inputs.size()]);
            return;
        }
}

void CRegisterBox::OnEscape() { RequestClose(); }

void CRegisterBox::OnSubmit()
{
    RememberForm();
    const CWebInterface::CTextFields form =
        CWebInterface::GetSingleton() ? CWebInterface::GetSingleton()->GetTextFields() : CWebInterface::CTextFields();
    // The web interface opens another pop-up that replaces this box: nothing of it is touched after.
    const bool isSoft = soft;
    if (CWebInterface* web = CWebInterface::GetSingleton())
        web->Register(form.email, form.userName, form.password, form.passwordAgain, form.agreed, isSoft);
}

void CRegisterBox::OnTerms() { OpenServicePage("terms_of_use.php"); }

void CRegisterBox::OnSkip()
{
    ExecuteConsoleLine(soft ? "Game::SkipRegisteration()" : "Game::OpenPopUp(popup_login)");
}

IPopUpWindow* MakeRegisterBox(const std::vector<std::string>& args)
{
    const std::string a0 = args.size() > 0 ? args[0] : std::string();
    const std::string a1 = args.size() > 1 ? args[1] : std::string();
    const bool soft = !a0.empty() && !a1.empty();
    // Numbers from a line are held to whole, bounded screen coordinates (not a number gives 0).
    auto coordinate = [](const std::string& text) {
        return float(TruncatePopUpCoordinate(vosk::CastFromString<float>(text)));
    };
    const IPopUpWindow::Position position =
        soft ? IPopUpWindow::Position(coordinate(a0), coordinate(a1)) : kDefaultPosition;
    return new (std::nothrow) CRegisterBox(vosk::ui::CDesktopWidget::GetSingleton(), position, soft);
}

}  // namespace pindle
