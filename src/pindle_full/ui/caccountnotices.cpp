/*
 * Builds two pop-up boxes and registers their creators under ids 1 and 10. The Make functions put
 * a new box on the desktop widget. Each constructor gives its base a shown and a hidden position,
 * sets the graphics, moves the widget to the current position and then adds the children. Closing
 * the first box cancels the web request, while the second stores a game option or leads back to
 * the login.
 */
#include "pindle_full/ui/caccountnotices.h"

#include <new>

#include "pindle_full/cwebinterface.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/ui/desktopwidget.h"

namespace pindle {

namespace {

// Nothing here reads these two objects: they exist for the registration done while they are
// constructed.
CPopUpRegistration registerConnectingToBox(1, &MakeConnectingToBox);
CPopUpRegistration registerOfflineBox(10, &MakeOfflineBox);

}  // namespace

CConnectingToBox::CConnectingToBox(vosk::ui::CWidget* parent, const std::string& firstLine,
                                   const std::string& secondLine)
    : IPopUpWindow(Position(kMessageBoxX, kMessageBoxY), Position(kMessageBoxX, kMessageBoxHiddenY)),
      vosk::ui::CWidget(parent, vosk::CRect<int>(kMessageBoxX, kMessageBoxY, kMessageBoxW, kMessageBoxH), false,
                        "connecting_to",
                        "data/gfx/ui/connecting_to_background.xml"),
      graphics(MakePopUpGraphics())
{
    SetPopUpGraphics(this, graphics.get());
    // The widget base was made at the shown place, so it is moved to the position the pop-up side
    // reports, before children are added.
    SetWidgetPosition(GetPosition());
    // A piece that could not be made is left out of the list, so indexes are not fixed: without
    // the first line, the second sits at index 0.
    if (auto* first = AddDecoration(this, {116, 51, 344, 30}, "data/gfx/ui/connecting_to_description.xml", firstLine))
        decorations.push_back(first);
    // The second line is the player's or the server's text: shown as it is, never translated
    // (so it never enters the localization table).
    if (auto* second = AddDecoration(this, {116, 84, 344, 30}, "data/gfx/ui/connecting_to_email.xml", "")) {
        // The decoration starts with an empty text, and translating must be off before the real
        // one goes in. If the sprite is not a CTextSprite the cast gives null and only this
        // setting is skipped.
        if (auto* sprite = dynamic_cast<vosk::CTextSprite*>(second->GetSprite().Get()))
            sprite->SetTranslating(false);
        if (second->GetGraphics())
            second->GetGraphics()->SetSpriteText(second->GetSprite(), secondLine);
        decorations.push_back(second);
    }
    if (auto* spiral = AddPicture(this, {75, 51, 300, 32}, "data/gfx/ui/connecting_to_spiral.xml"))
        decorations.push_back(spiral);
}

// The children go in the destructor body, while graphics still exists; members are destroyed only
// after it.
CConnectingToBox::~CConnectingToBox() { DeletePopUpChildren(this); }

void CConnectingToBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void CConnectingToBox::OnClose()
{
    // Still sliding in, the box stays (see CPopUpHandler::Close), and so does its request.
    if (IsMoving())
        return;
    if (CWebInterface* web = CWebInterface::GetSingleton())
        web->CancelRequest();
}

COfflineBox::COfflineBox(vosk::ui::CWidget* parent)
    : IPopUpWindow(Position(kAccountBoxX, kAccountBoxY), Position(kAccountBoxX, kAccountBoxHiddenY)),
      vosk::ui::CWidget(parent, vosk::CRect<int>(kAccountBoxX, kAccountBoxY, kAccountBoxW, kAccountBoxH), false,
                        "connecting_to",
                        "data/gfx/ui/offline_background.xml"),
      graphics(MakePopUpGraphics())
{
    SetPopUpGraphics(this, graphics.get());
    SetWidgetPosition(GetPosition());
    // The contents' left edge in the card.
    constexpr int kL = kAccountBoxInset;
    text = AddDecoration(this, {kL + 64, 51, 365, 90}, "data/gfx/ui/offline_text.xml",
                         "Some of the features might not work in offline mode. Are you sure you want to continue?");
    permanentlyOfflineBox = AddCheckbox(this, {kL + 74, 185, 200, 50}, "remember_me",
                                        "data/gfx/ui/offline_remember_me.xml", "Permanently Offline", false);
    playOfflineButton = AddTextButton(this, {kL + 290, 218, 148, 43}, "play offline",
                                      "data/gfx/ui/offline_wide_button.xml", "PLAY OFFLINE");
    // CANCEL runs from kL + 173 to kL + 282 and PLAY OFFLINE starts at kL + 290, which leaves a
    // gap of 8. Widening either button means moving the other.
    cancelButton =
        AddTextButton(this, {kL + 173, 218, 109, 43}, "login", "data/gfx/ui/offline_small_button.xml", "CANCEL");
    if (cancelButton)
        cancelButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &COfflineBox::OnCancel));
    if (playOfflineButton)
        playOfflineButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &COfflineBox::OnPlayOffline));
}

COfflineBox::~COfflineBox() { DeletePopUpChildren(this); }

void COfflineBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

// Makes no close request of its own; it only asks for the login pop-up.
void COfflineBox::OnCancel() { ExecuteConsoleLine("Game::OpenPopUp(popup_login)"); }

// The option is written either way, so an unticked box clears an earlier true. When the options or
// the check box are missing the choice is dropped, but the box is still asked to close.
void COfflineBox::OnPlayOffline()
{
    CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (options && options->game && permanentlyOfflineBox)
        options->game->playOffline = permanentlyOfflineBox->IsChecked();
    RequestClose();
}

// Missing arguments become empty lines: with one argument only the second line is blank. When
// memory for the box runs out the result is null.
IPopUpWindow* MakeConnectingToBox(const std::vector<std::string>& args)
{
    return new (std::nothrow) CConnectingToBox(vosk::ui::CDesktopWidget::GetSingleton(),
                                               args.size() > 0 ? args[0] : std::string(),
                                               args.size() > 1 ? args[1] : std::string());
}

IPopUpWindow* MakeOfflineBox(const std::vector<std::string>&)
{
    return new (std::nothrow) COfflineBox(vosk::ui::CDesktopWidget::GetSingleton());
}

}  // namespace pindle
