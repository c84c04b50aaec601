/*
 * Runs the two screens that come before the title menu: a welcome picture with a skip button, and
 * a logo whose text fades in and out. Both set themselves up in the constructor and advance only
 * when Update is called. Each ends by setting a done flag and leaves its deletion to the owner.
 * The welcome screen stays until StartClosing is called, by the skip button or from outside, while
 * the logo screen runs out on its own clock.
 */
#include "pindle_full/ui/cmenuintroscreens.h"

#include <new>

#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/logicalscreen.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/cguistopevents.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/ui/desktopwidget.h"

namespace pindle {

namespace {

vosk::CSmartPtr<vosk::CSprite> LoadIntroSprite(const char* file)
{
    return vosk::CSmartPtr<vosk::CSprite>(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

// The animator list owns the animator.
void FadeSpriteTo(const vosk::CSmartPtr<vosk::CSprite>& sprite, unsigned char alpha, unsigned int ms)
{
    // The updator is given the raw pointer, so a null handle has to stop here.
    if (sprite.IsNull())
        return;
    new (std::nothrow) vosk::CExternalAnimator(new (std::nothrow) vosk::CSpriteSetAlphaUpdator(sprite.Get(), alpha),
                                               ms, "t", true);
}

}  // namespace

const char* const CWelcomeMessage::kPictureFile = "data/gfx/welcome_message.xml";
const char* const CWelcomeMessage::kSkipButtonFile = "data/gfx/ui/skip_registeration.xml";
const char* const CWelcomeMessage::kRegisterLine = "Game::OpenPopUpSoft(\"popup_register\", 543, 371)";

CWelcomeMessage::CWelcomeMessage()
{
    controller.reset(new (std::nothrow) CCheapMouseController(&widgets));
    skipButton = widgets.AddWidget(LoadIntroSprite(kSkipButtonFile));
    picture = LoadIntroSprite(kPictureFile);
    if (skipButton)
        skipButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CWelcomeMessage::OnSkip));
    ExecuteConsoleLine(kRegisterLine);
    if (controller)
        controller->SetInputLevel(kInputLevel);
    FadeFromBlack(kFadeMs);
}

CWelcomeMessage::~CWelcomeMessage()
{
    // The controller was given the address of the widget manager, so it goes first. DeleteWidgets
    // then ends the widget behind skipButton, which is why the pointer is cleared.
    controller.reset();
    widgets.DeleteWidgets();
    skipButton = nullptr;
    picture = vosk::CSmartPtr<vosk::CSprite>();
}

void CWelcomeMessage::Update()
{
    if (controller)
        controller->Update();
    // The wait is as long as the fade to black, so the pop-up is closed only once the fade time
    // has passed. Testing done keeps the closing line from being sent again on later frames.
    if (closing && !done && clock.GetTime() > kFadeMs) {
        ExecuteConsoleLine("Game::ClosePopUp()");
        done = true;
    }
}

void CWelcomeMessage::StartClosing()
{
    // A second click or call must not restart the clock and the fade, which would put off the end.
    if (closing)
        return;
    closing = true;
    clock.Restart();
    FadeToBlack(kFadeMs);
}

void CWelcomeMessage::OnSkip(int) { StartClosing(); }

const char* const CLogoScreen::kBackgroundFile = "data/gfx/logo_background.xml";
const char* const CLogoScreen::kTextFile = "data/gfx/logo_text.xml";

CLogoScreen::CLogoScreen()
{
    background = LoadIntroSprite(kBackgroundFile);
    if (!background.IsNull()) {
        background->Resize(kLogicalScreenWidth, kLogicalScreenHeight);
        background->SetPosition(0, 0);
    }
    // The text starts fully transparent; Update fades it in later.
    text = LoadIntroSprite(kTextFile);
    if (!text.IsNull())
        text->SetAlpha(0);
    // With no desktop the blocker stays empty, and the pictures and their timing go on without it.
    if (vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton()) {
        blocker.Reset(new (std::nothrow) CGuiStopEvents(desktop, vosk::CRect<int>(0, 0, kLogicalScreenWidth, kLogicalScreenHeight), false, "stop_events", ""));
        desktop->SetKeepChildrenInside(false);
    }
}

CLogoScreen::~CLogoScreen()
{
    blocker.Reset();
    background = vosk::CSmartPtr<vosk::CSprite>();
    text = vosk::CSmartPtr<vosk::CSprite>();
}

void CLogoScreen::Update()
{
    const unsigned int now = clock.GetTime();
    // textShown lets the fade start once, although the time test holds on every later frame.
    if (now > kTextInAfter && !textShown) {
        textShown = true;
        FadeSpriteTo(text, 255, kTextFadeMs);
    }
    // Dropping the handle below makes this test fail from the next frame on, so the fade out also
    // starts once.
    if (!text.IsNull() && now > kTextOutAfter) {
        FadeSpriteTo(text, 0, kTextFadeMs);
        vosk::KillSpriteAfter(text, kTextKillMs);
        text = vosk::CSmartPtr<vosk::CSprite>();
    }
    // Depends on the clock alone, so a missing text picture does not hold up the end.
    if (now > kDoneAfter)
        done = true;
}

}  // namespace pindle
