#pragma once
// The game's notices, pop-up boxes of the pop-up layer (cpopuphandler.h):
//
// pindle::CMessageBox ("popup_messagebox", id 2): a title, a text (a line break reaches the
// sprite as it is), a CLOSE button that may run a console line, and optionally a link behind
// the text. CLOSE, and Enter while the box stands, set the close flag and then run the command
// line (pindle::ExecuteConsoleLine) unless it is empty. With a link, a click on the text sets
// the close flag and opens the link (pindle::OpenWithShell, which takes only http and https
// addresses and local files; links here must be http or https), without running the command
// line. Escape closes the box without running anything.
// A question: with a choice label the box asks instead of telling. The button with that label
// runs the command line; a second button, labelled by the keep label ("CLOSE" when empty),
// closes the box without running anything, as Escape does, and so does Enter: the safe answer.
// Request arguments: text, command line, then the title ("Error:" when there are only two),
// the link, the choice label and the keep label; fewer than two arguments open nothing.
//
// The play-time notice ("popup_timeplayed", id 4) is a message box with the total play time
// of the global level statistics, "mm:ss:hh" (pindle::FormatPlayTime), the command line
// "Game::ClosePopUp()" and the title "Time:"; its opening logs "Time: " and the milliseconds.
//
// pindle::CNewStarBox ("popup_newstarbox", id 12): "You've earned a new star!" and "For doing
// multiple solutions."; OK sets the close flag.
//
// Both stand at the message boxes' place (popupbox.h: below the title screen's name) as a
// 521 x 171 widget named "connecting_to" and slide in from above the screen; the screen behind a message box is dimmed while it stands or slides away.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CMessageBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    CMessageBox(vosk::ui::CWidget* parent, const std::string& text, const std::string& commandLine,
                const std::string& title, const std::string& link, const std::string& choiceLabel = std::string(),
                const std::string& keepLabel = std::string());
    ~CMessageBox() override;

    void SetWidgetPosition(const Position& position) override;
    // As a click on CLOSE; in a question, as a click on the keep button.
    void OnEnter() override;
    // A notice or a question asks the player to look at it: what lies behind is dimmed.
    bool ShadesTheScreen() const override { return true; }

    const std::string& GetCommandLine() const { return commandLine; }
    const std::string& GetLink() const { return link; }
    // Title and text decorations, in that order.
    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }
    // The button that runs the command line (CLOSE, or a question's choice).
    vosk::ui::CButtonWidget* GetCloseButton() const { return closeButton; }
    // A question's keep button; null in a plain message box.
    vosk::ui::CButtonWidget* GetKeepButton() const { return keepButton; }

private:
    void OnCloseClicked();
    void OnKeepClicked();
    void OnTextClicked();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    vosk::ui::CButtonWidget* closeButton;
    vosk::ui::CButtonWidget* keepButton = nullptr;
    std::string commandLine;
    std::string link;
};

class CNewStarBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    explicit CNewStarBox(vosk::ui::CWidget* parent);
    ~CNewStarBox() override;

    void SetWidgetPosition(const Position& position) override;

    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }
    vosk::ui::CButtonWidget* GetOkButton() const { return okButton; }

private:
    void OnOkClicked();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    vosk::ui::CButtonWidget* okButton;
};

// The creators of the pop-up table (ids 2, 4 and 12).
IPopUpWindow* MakeMessageBox(const std::vector<std::string>& args);
IPopUpWindow* MakeTimePlayedBox(const std::vector<std::string>& args);
IPopUpWindow* MakeNewStarBox(const std::vector<std::string>& args);

}  // namespace pindle
