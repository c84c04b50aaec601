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

// Over the title screen the box stands at the account boxes' place, as wide as they are; the
// welcome screen's soft box keeps its narrower card (480 of its 493 pixels), which ends at the
// screen's right edge there. Both are 307 high: over the title the box ends above QUIT.
const IPopUpWindow::Position kDefaultPosition(kAccountBoxX, kAccountBoxY);
constexpr int kSoftW = 493;
constexpr int kSoftCardW = 480;
constexpr int kBoxH = 307;
// The contents stand this much to the right in the wider card, to stay centred in it.
constexpr int kWideInset = (kAccountBoxW - kSoftCardW) / 2;

CPopUpRegistration registerRegisterBox(7, &MakeRegisterBox);

vosk::CRect<int> BoxRect(const IPopUpWindow::Position& position, bool soft)
{
    return vosk::CRect<int>(TruncatePopUpCoordinate(position.x), TruncatePopUpCoordinate(position.y),
                            soft ? kSoftW : kAccountBoxW, kBoxH);
}

}  // namespace

CRegisterBox::CRegisterBox(vosk::ui::CWidget* parent, const Position& position, bool soft)
    : IPopUpWindow(position, Position(position.x, -400)),
      vosk::ui::CWidget(parent, BoxRect(position, soft), false, "register_box",
                        soft ? "data/gfx/ui/register_background.xml" : "data/gfx/ui/register_wide_background.xml"),
      graphics(MakePopUpGraphics()), soft(soft)
{
    // The contents' left edge (right of the title tab) and their rows below the description.
    const int l = soft ? 0 : kWideInset;
    SetPopUpGraphics(this, graphics.get());
    SetWidgetPosition(GetPosition());

    AddTitleAndTextRows(
        this, {0, 0, 204, 52}, "data/gfx/ui/register_title.png",
        {{{l + 80, 52, 340, 60}, "data/gfx/ui/register_description.xml", "Create your account"},
         {{l + 83, 97, 145, 21}, "data/gfx/ui/register_input_desc.xml", "Email address"},
         {{l + 259, 97, 145, 21}, "data/gfx/ui/register_input_desc.xml", "User name"},
         {{l + 83, 155, 145, 21}, "data/gfx/ui/register_input_desc.xml", "Password"},
         {{l + 259, 155, 145, 21}, "data/gfx/ui/register_input_desc.xml", "Re-type password"}},
        decorations);
    const vosk::CRect<int> inputRects[] = {{l + 83, 116, 148, 26}, {l + 259, 116, 148, 26}, {l + 83, 173, 148, 26},
                                           {l + 259, 173, 148, 26}};
    for (std::size_t i = 0; i < 4; ++i)
        if (auto* input = AddTextInput(this, inputRects[i], "data/gfx/ui/register_input.xml", true, i >= 2))
            inputs.push_back(input);
    agreeBox =
        AddCheckbox(this, {l + 83, 222, 200, 25}, "remember_me", "data/gfx/ui/register_checkbox.xml", "", false);
    termsButton = AddTextButton(this, {l + 112, 222, 318, 21}, "trouble", "data/gfx/ui/register_agree_terms.xml",
                                "I agree to the Terms of Use");
    skipButton =
        AddTextButton(this, {l + 237, 264, 109, 43}, "cancel", "data/gfx/ui/register_small_button.xml", "SKIP");
    submitButton =
        AddTextButton(this, {l + 356, 264, 109, 43}, "register", "data/gfx/ui/register_small_button.xml", "SUBMIT");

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
