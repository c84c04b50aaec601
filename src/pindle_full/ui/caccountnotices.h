#pragma once
// Two notices of the account pop-ups (cpopuphandler.h):
//
// pindle::CConnectingToBox ("popup_connecting", id 1): shown while a request runs, with two
// lines of text (the request's first and second arguments, e.g. "Connecting to..." and the
// e-mail address) and the turning spiral. No buttons: it goes when the result's pop-up
// replaces it, or by Escape, which also ends the request (CWebInterface::CancelRequest). At
// the message boxes' place (popupbox.h), 524 x 171, named "connecting_to", sliding in from
// above the screen.
//
// pindle::COfflineBox ("popup_offline", id 10): "Some of the features might not work in
// offline mode. Are you sure you want to continue?", the "Permanently Offline" check box,
// CANCEL (runs "Game::OpenPopUp(popup_login)") and PLAY OFFLINE (sets the game option
// playOffline to the check box's state, then asks to close). At the account boxes' place
// (popupbox.h), as the login box, 524 x 261, named "connecting_to", sliding in from above the
// screen; the screen behind it is dimmed. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CCheckboxWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CConnectingToBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    CConnectingToBox(vosk::ui::CWidget* parent, const std::string& firstLine, const std::string& secondLine);
    ~CConnectingToBox() override;

    void SetWidgetPosition(const Position& position) override;
    // Escape: when the box leaves, the request it stands for ends with it.
    void OnClose() override;

    // The two lines and the spiral.
    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }

private:
    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
};

class COfflineBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    explicit COfflineBox(vosk::ui::CWidget* parent);
    ~COfflineBox() override;

    void SetWidgetPosition(const Position& position) override;
    bool ShadesTheScreen() const override { return true; }

    vosk::ui::CButtonWidget* GetText() const { return text; }
    vosk::ui::CCheckboxWidget* GetPermanentlyOfflineBox() const { return permanentlyOfflineBox; }
    vosk::ui::CButtonWidget* GetPlayOfflineButton() const { return playOfflineButton; }
    vosk::ui::CButtonWidget* GetCancelButton() const { return cancelButton; }

private:
    void OnCancel();
    void OnPlayOffline();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    vosk::ui::CButtonWidget* text = nullptr;
    vosk::ui::CCheckboxWidget* permanentlyOfflineBox = nullptr;
    vosk::ui::CButtonWidget* playOfflineButton = nullptr;
    vosk::ui::CButtonWidget* cancelButton = nullptr;
};

// The creators of the pop-up table (ids 1 and 10).
IPopUpWindow* MakeConnectingToBox(const std::vector<std::string>& args);
IPopUpWindow* MakeOfflineBox(const std::vector<std::string>& args);

}  // namespace pindle
