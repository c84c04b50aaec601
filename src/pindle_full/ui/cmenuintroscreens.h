#pragma once
// The two screens of the title screen's intro.
//
// pindle::CWelcomeMessage: the first screen a new player sees. Construction loads the welcome
// picture ("data/gfx/welcome_message.xml"), adds the skip button
// ("data/gfx/ui/skip_registeration.xml") as a cheap widget, whose click starts the closing,
// opens the account-creation box beside the picture as a pop-up that does not pause the menu
// ("Game::OpenPopUpSoft(\"popup_register\", 543, 371)"), sets its mouse controller's input
// level to 1000 (the button keeps working while that box is open) and fades from black over
// 1500 ms. StartClosing (the skip button, or the menu's "EscPressed()" and
// "SkipRegisteration()") fades to black over 1500 ms once; Update, more than 1500 ms later,
// closes the box ("Game::ClosePopUp()") and reports done.
//
// pindle::CLogoScreen: the logo over the whole screen. Construction loads the background
// ("data/gfx/logo_background.xml", sized to 1024 x 768 at (0, 0)) and the text
// ("data/gfx/logo_text.xml", alpha 0), puts an input blocker ("stop_events", 1024 x 768, no
// picture) on the desktop and lets the desktop hold children outside its rectangle. Update:
// after more than 500 ms the text fades in over 500 ms (once); after more than 4000 ms it
// fades out over 500 ms and is let go 550 ms later; after more than 4500 ms the screen is
// done. SetDone ends it at once (Escape).
//
// Missing pictures leave empty handles: the screens still time and close as usual.
// Main thread only.

#include <memory>

#include "pindle_full/ui/ccheapwidget.h"
#include "pindle_full/ui/cguistopevents.h"
#include "vosk/ui/widget.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CCheapMouseController;
class CGuiStopEvents;

class CWelcomeMessage : public vosk::CSignalReceiver
{
public:
    static const unsigned int kFadeMs = 1500;
    static const unsigned int kInputLevel = 1000;
    static const char* const kPictureFile;
    static const char* const kSkipButtonFile;
    static const char* const kRegisterLine;

    CWelcomeMessage();
    ~CWelcomeMessage() override;
    CWelcomeMessage(const CWelcomeMessage&) = delete;
    CWelcomeMessage& operator=(const CWelcomeMessage&) = delete;

    void Update();
    // Once: closing, the clock restarted, a fade to black of 1500 ms.
    void StartClosing();

    bool IsDone() const { return done; }
    bool IsClosing() const { return closing; }
    CCheapWidget* GetSkipButton() const { return skipButton; }
    CCheapMouseController* GetMouseController() const { return controller.get(); }
    const vosk::CSmartPtr<vosk::CSprite>& GetPicture() const { return picture; }

private:
    void OnSkip(int id);

    bool done = false;
    bool closing = false;
    vosk::CTimer clock;
    vosk::CSmartPtr<vosk::CSprite> picture;
    CCheapWidgetManager widgets;
    CCheapWidget* skipButton = nullptr;  // owned by the widget manager
    std::unique_ptr<CCheapMouseController> controller;
};

class CLogoScreen
{
public:
    static const unsigned int kTextInAfter = 500;
    static const unsigned int kTextOutAfter = 4000;
    static const unsigned int kDoneAfter = 4500;
    static const unsigned int kTextFadeMs = 500;
    static const unsigned int kTextKillMs = 550;
    static const char* const kBackgroundFile;
    static const char* const kTextFile;

    CLogoScreen();
    ~CLogoScreen();
    CLogoScreen(const CLogoScreen&) = delete;
    CLogoScreen& operator=(const CLogoScreen&) = delete;

    void Update();
    void SetDone() { done = true; }
    bool IsDone() const { return done; }
    bool IsTextShown() const { return textShown; }
    const vosk::CSmartPtr<vosk::CSprite>& GetBackground() const { return background; }
    const vosk::CSmartPtr<vosk::CSprite>& GetText() const { return text; }
    // Null once gone (the desktop may delete it first).
    CGuiStopEvents* GetInputBlocker() const { return blocker.Get(); }

private:
    vosk::ui::COwnedWidget<CGuiStopEvents> blocker;  // a child of the desktop
    bool done = false;
    vosk::CTimer clock;
    bool textShown = false;
    vosk::CSmartPtr<vosk::CSprite> background;
    vosk::CSmartPtr<vosk::CSprite> text;
};

}  // namespace pindle
