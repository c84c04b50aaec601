/*
 * Builds the notice boxes that the creators below hang on the desktop widget. A creator turns a
 * request's string arguments into a box, whose constructor adds the texts and buttons and connects
 * their clicks to the box's own slots. Each slot only asks for closing through RequestClose; in a
 * message box it may then run a console line or open a link. The child pointers the boxes keep may
 * be null when a child could not be made, so each is tested before use, and the destructors delete
 * the children.
 */
#include "pindle_full/ui/cmessagebox.h"

#include <new>

#include "pindle_full/gameutils.h"
#include "pindle_full/shellopen.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "pindle_full/utils/clevelstats.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

const IPopUpWindow::Position kMessageBoxShown(kMessageBoxX, kMessageBoxY);
const IPopUpWindow::Position kMessageBoxHidden(kMessageBoxX, kMessageBoxHiddenY);
const vosk::CRect<int> kMessageBoxRect(kMessageBoxX, kMessageBoxY, kMessageBoxW, kMessageBoxH);
// A question's two buttons, wide enough for labels of two words.
const char* const kWideButton = "data/gfx/ui/message_box_wide_button.xml";

bool IsWebAddress(const std::string& link)
{
    const std::string lower = vosk::StringToLower(link.substr(0, 8));
    return vosk::StartsWith("http://", lower) || vosk::StartsWith("https://", lower);
}

// These objects exist for their constructors, which tie each id to its creator during static
// initialisation.
CPopUpRegistration registerMessageBox(2, &MakeMessageBox);
CPopUpRegistration registerTimePlayed(4, &MakeTimePlayedBox);
CPopUpRegistration registerNewStarBox(12, &MakeNewStarBox);

}  // namespace

CMessageBox::CMessageBox(vosk::ui::CWidget* parent, const std::string& text, const std::string& commandLine,
                         const std::string& title, const std::string& link, const std::string& choiceLabel,
                         const std::string& keepLabel)
    : IPopUpWindow(kMessageBoxShown, kMessageBoxHidden),
      vosk::ui::CWidget(parent, kMessageBoxRect, false, "connecting_to", "data/gfx/ui/connecting_to_background.xml"),
      graphics(MakePopUpGraphics()), closeButton(nullptr), link(link)
{
    SetPopUpGraphics(this, graphics.get());
    // The widget was created at its shown rectangle; this moves it to the position the pop-up base
    // holds.
    SetWidgetPosition(GetPosition());
    if (auto* titleDecoration =
            AddDecoration(this, vosk::CRect<int>(48, 26, 424, 30), "data/gfx/ui/message_box_title.xml", title))
        decorations.push_back(titleDecoration);
    vosk::ui::CButtonWidget* textDecoration =
        AddDecoration(this, vosk::CRect<int>(48, 63, 424, 60), "data/gfx/ui/message_box_text.xml", text);
    if (textDecoration)
        decorations.push_back(textDecoration);
    // The choice label alone decides between notice and question; a keep label without it has no
    // effect. In a question closeButton is the button that runs the line, so the slot connected
    // below serves both forms.
    if (choiceLabel.empty()) {
        closeButton =
            AddDecoration(this, vosk::CRect<int>(208, 124, 109, 43), "data/gfx/ui/message_box_button.xml", "CLOSE");
    } else {
        // The safe answer on the left, the choice on the right.
        keepButton = AddDecoration(this, vosk::CRect<int>(82, 124, 170, 43), kWideButton,
                                   keepLabel.empty() ? std::string("CLOSE") : keepLabel);
        // The pair is centred in the 521 wide box: 82 free on the left, buttons at 82 to 252 and
        // 269 to 439, 82 free on the right.
        closeButton = AddDecoration(this, vosk::CRect<int>(269, 124, 170, 43), kWideButton, choiceLabel);
        if (keepButton)
            keepButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CMessageBox::OnKeepClicked));
    }
    // The parameter hides the member of the same name, hence this->.
    this->commandLine = commandLine;
    if (closeButton)
        closeButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CMessageBox::OnCloseClicked));
    if (textDecoration && !link.empty())
        textDecoration->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CMessageBox::OnTextClicked));
}

// The children go in the body because members, graphics among them, are destroyed only after it.
CMessageBox::~CMessageBox() { DeletePopUpChildren(this); }

void CMessageBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void CMessageBox::OnEnter()
{
    // keepButton is set only in a question, so Enter never runs a question's command line.
    if (keepButton)
        OnKeepClicked();
    else
        OnCloseClicked();
}

void CMessageBox::OnKeepClicked() { RequestClose(); }

void CMessageBox::OnCloseClicked()
{
    // The close flag must be set before the line runs, since the box may be gone afterwards.
    RequestClose();
    // The line may replace or delete this box: nothing of it is touched afterwards.
    const std::string line = commandLine;
    if (!line.empty())
        ExecuteConsoleLine(line);
}

void CMessageBox::OnTextClicked()
{
    // The box closes even when the link is then refused.
    RequestClose();
    if (!IsWebAddress(link)) {
        vosk::CLog::GetSingleton()->Warning() << "CMessageBox - the link is not a web address: " << LoggableName(link)
                                              << std::endl;
        return;
    }
    OpenWithShell(link);
}

CNewStarBox::CNewStarBox(vosk::ui::CWidget* parent)
    : IPopUpWindow(kMessageBoxShown, kMessageBoxHidden),
      vosk::ui::CWidget(parent, kMessageBoxRect, false, "connecting_to", "data/gfx/ui/new_star_background.xml"),
      graphics(MakePopUpGraphics()), okButton(nullptr)
{
    SetPopUpGraphics(this, graphics.get());
    SetWidgetPosition(GetPosition());
    if (auto* line1 = AddDecoration(this, vosk::CRect<int>(172, 51, 315, 30), "data/gfx/ui/new_star_descrition.xml",
                                    "You've earned a new star!"))
        decorations.push_back(line1);
    if (auto* line2 = AddDecoration(this, vosk::CRect<int>(172, 84, 315, 30), "data/gfx/ui/new_star_small.xml",
                                    "For doing multiple solutions."))
        decorations.push_back(line2);
    okButton = AddDecoration(this, vosk::CRect<int>(208, 124, 109, 43), "data/gfx/ui/new_star_close.xml", "OK");
    if (okButton)
        okButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CNewStarBox::OnOkClicked));
}

CNewStarBox::~CNewStarBox() { DeletePopUpChildren(this); }

void CNewStarBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void CNewStarBox::OnOkClicked() { RequestClose(); }

IPopUpWindow* MakeMessageBox(const std::vector<std::string>& args)
{
    // Both are required, but the command line may be an empty string, which makes a box that only
    // closes.
    if (args.size() < 2) {
        vosk::CLog::GetSingleton()->Warning() << "CPopUpHandler::OpenPopUp - a message needs a text and a command line"
                                              << std::endl;
        return nullptr;
    }
    // Defaults go by the number of arguments, not by content: {"text", ""} gets the title
    // "Error:", while {"text", "", ""} keeps its empty title.
    const std::string title = args.size() >= 3 ? args[2] : std::string("Error:");
    const std::string link = args.size() >= 4 ? args[3] : std::string();
    const std::string choice = args.size() >= 5 ? args[4] : std::string();
    const std::string keep = args.size() >= 6 ? args[5] : std::string();
    return new (std::nothrow)
        CMessageBox(vosk::ui::CDesktopWidget::GetSingleton(), args[0], args[1], title, link, choice, keep);
}

IPopUpWindow* MakeTimePlayedBox(const std::vector<std::string>&)
{
    const CLevelStats* stats = GetGlobalLevelStats();
    // Without global statistics the box still opens and shows a time of 0.
    const unsigned int time = stats ? stats->time : 0;
    vosk::CLog::GetSingleton()->Write("Time: " + std::to_string(time) + "\n");
    return new (std::nothrow) CMessageBox(vosk::ui::CDesktopWidget::GetSingleton(), FormatPlayTime(time),
                                          "Game::ClosePopUp()", "Time:", "");
}

IPopUpWindow* MakeNewStarBox(const std::vector<std::string>&)
{
    return new (std::nothrow) CNewStarBox(vosk::ui::CDesktopWidget::GetSingleton());
}

}  // namespace pindle
