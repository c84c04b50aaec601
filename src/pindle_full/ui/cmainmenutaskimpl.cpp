/*
 * Drives the main menu through its stages: an optional welcome screen, the logo, then the menu
 * with its load page and new game message. Update runs only the first stage that exists, in that
 * order, and StartMenuScene is the way into the last one. A choice that ends the menu is noted as
 * a console line in pendingLine, and Leave then fades out picture and music. The leaving flag
 * makes the first such choice final. Fades and message times are measured on the menu's clock,
 * which restarts as the scenes change.
 */
#include "pindle_full/ui/cmainmenutaskimpl.h"

#include <cmath>
#include <new>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/gameservices.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/logicalscreen.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/cloadlevelwidget.h"
#include "pindle_full/ui/cmainmenubackground.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cmenuintroscreens.h"
#include "pindle_full/utils/clevelstats.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

typedef CPindleMainMenuTask::CPindleMainMenuTaskImpl Impl;

namespace {

const char* const kLoginAreaFile = "data/gfx/ui/main_menu_login.xml";
const char* const kWelcomeBackFile = "data/gfx/ui/main_menu_welcome.xml";

void Connect(vosk::ui::CButtonWidget* button, Impl* impl, void (Impl::*member)())
{
    // A button the window did not create is passed over, so BuildMenuWindow can connect its
    // buttons without testing each.
    if (button)
        button->clicked.Connect(new (std::nothrow) vosk::CSlot(impl, member));
}

vosk::CSmartPtr<vosk::CSprite> Load(const char* file)
{
    return vosk::CSmartPtr<vosk::CSprite>(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

bool Finite(const vosk::math::CVector2<float>& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

const char* const Impl::kStartCameraFile = "data/gfx/mainmenu_camera_start.xml";
const char* const Impl::kAnimationCameraFile = "data/gfx/mainmenu_camera_ani.xml";
const char* const Impl::kMenuMusicLine = "Audio::PlayMusicFadeIn( \"data/sfx/pindle_dreams.ogg\", 3000 );";
const char* const Impl::kMusicFadeOutLine = "Audio::StopMusicFadeOut( 1000 );";
const char* const Impl::kOpenMapLine = "Game::StartSubTask( Game, \"?open_map?\");";
const char* const Impl::kEditorLine = "Game::StartSubTask( Editor, \"data/editor/empty_level.xml\" );";
const char* const Impl::kQuitLine = "Quit()";
const char* const Impl::kLoginLine = "Game::OpenPopUp(popup_login)";
const char* const Impl::kNewGameMessageFile = "data/gfx/new_game_message.xml";
const char* const Impl::kStartOverQuestionLine =
    "Game::OpenPopUp(\"popup_messagebox\", \"Start over? The levels and stars you have won are forgotten.\", "
    "\"Game::StartOver()\", \"New game\", \"\", \"START OVER\", \"KEEP\")";

Impl::CPindleMainMenuTaskImpl(bool intro)
{
    // Has to come before BuildMenu, because the background draws its clouds and sway times while
    // it is being built.
    vosk::SeedRandomFromClock();
    if (!intro) {
        BuildMenu();
        StartMenuScene();
        return;
    }
    bool showWelcome = false;
    if (CGlobalOptions* options = CGlobalOptions::GetSingleton()) {
        // Read and cleared together, so the next menu built with the intro goes to the logo
        // instead. Without global options there is no welcome.
        showWelcome = options->game->showWelcomeMessage;
        options->game->showWelcomeMessage = false;
    }
    if (showWelcome) {
        // The welcome screen and its account box stand over the title picture.
        BuildMenu();
        welcome.reset(new (std::nothrow) CWelcomeMessage);
        // Outlives the welcome object, which is gone by the time StartMenuScene reads this to
        // leave out the automatic login.
        welcomeShown = true;
    } else {
        BuildMenu();
        logo.reset(new (std::nothrow) CLogoScreen);
    }
}

Impl::~CPindleMainMenuTaskImpl()
{
    if (pendingLine != kQuitLine)
        menuWindow.Reset();
    else
        menuWindow.LetGo();
    newGameMessage = vosk::CSmartPtr<vosk::CSprite>();
    // The controller holds a pointer to widgets, so it goes before the widgets are deleted.
    controller.reset();
    widgets.DeleteWidgets();
    // The login area belonged to the widget list just emptied; the raw pointer must not outlive
    // it.
    loginArea = nullptr;
    cameraAnimator.Clear();
    background.reset();
    logo.reset();
    welcome.reset();
    loadPage.Reset();
}

// Builds the console line that starts a level, or returns an empty string when the file name
// cannot be quoted. Callers must test for empty before they change any state.
std::string Impl::LevelLine(int index)
{
    const std::string file = CPindleLevelList::GetSingleton()->GetLevelFilename(index);
    if (!vosk::CanQuoteConsoleArgument(file)) {
        vosk::CLog::GetSingleton()->Error() << "CPindleMainMenuTask - level " << index
                                            << " has a file name that no console line can carry" << std::endl;
        return std::string();
    }
    return "Game::StartSubTask( Game, " + vosk::QuoteConsoleArgument(file) + ");";
}

CCameraTarget Impl::ReadCameraTarget(const std::string& file)
{
    CCameraTarget target;
    // The result of the load is not tested; what counts is whether the values that end up in
    // target are usable. Each field is judged alone: a file with Angle 0.2 and Scale 0 keeps its
    // angle and gets only the default scale.
    vosk::LoadXmlFile<CCameraTarget>(file, "CameraTarget", target);
    const CCameraTarget defaults;
    bool repaired = false;
    if (!std::isfinite(target.Angle)) {
        target.Angle = defaults.Angle;
        repaired = true;
    }
    // The finite test is needed beside the comparison, because NaN <= 0 is false and would slip
    // through.
    if (!std::isfinite(target.Scale) || target.Scale <= 0.0f) {
        target.Scale = defaults.Scale;
        repaired = true;
    }
    if (!Finite(target.Offset)) {
        target.Offset = defaults.Offset;
        repaired = true;
    }
    if (repaired)
        vosk::CLog::GetSingleton()->Warning() << "CPindleMainMenuTask - " << file
                                              << " holds camera values that cannot be used; defaults taken"
                                              << std::endl;
    return target;
}

unsigned int Impl::GetTimeSinceFadeStart() const
{
    const unsigned int now = clock.GetTime();
    // Restarting the clock can leave fadeStart ahead of it. With fadeStart 5000 and now 100 the
    // unsigned difference would wrap to over four billion and end the wait at once; 0 keeps it
    // waiting.
    return now > fadeStart ? now - fadeStart : 0;
}

void Impl::BuildMenuWindow()
{
    // Level 1 being completed stands for having any progress; NewGame uses the same test before it
    // asks.
    const bool hasProgress = CPindleLevelList::GetSingleton()->IsLevelCompleted(1);
    // The old window goes first, so two windows named "mainmenu_window" never stand on the desktop
    // together.
    menuWindow.Reset();
    if (vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton())
        menuWindow.Reset(new (std::nothrow)
                             CMainMenuWidget(desktop, vosk::CRect<int>(261, 250, 522, 505), "mainmenu_window", false));
    CMainMenuWidget* window = menuWindow.Get();
    if (!window)
        return;
    window->BuildMainMenu(hasProgress);
    Connect(window->GetContinueButton(), this, &Impl::Continue);
    Connect(window->GetNewGameButton(), this, &Impl::NewGame);
    Connect(window->GetLoadLevelButton(), this, &Impl::RequestLoadPage);
    Connect(window->GetLevelEditorButton(), this, &Impl::Editor);
    Connect(window->GetQuitButton(), this, &Impl::Quit);
}

void Impl::BuildMenu()
{
    // Makes the background, the mouse controller and the login area, but not the button window:
    // that is left to StartMenuScene, so no menu buttons show during the welcome screen or the
    // logo.
    background.reset(new (std::nothrow) CMainMenuBackground);
    // Cleared separately because reset(new ...) alone would construct the new controller while the
    // old one still exists.
    controller.reset();
    controller.reset(new (std::nothrow) CCheapMouseController(&widgets));
    RefreshLoginArea();
}

void Impl::RefreshLoginArea()
{
    if (loginArea) {
        widgets.RemoveWidget(loginArea);
        // Cleared at once, so the member never points at the removed widget, even if a slot runs
        // before the new one is stored.
        loginArea = nullptr;
    }
    const CWebApiLoginInfo& login = CWebApiData::GetSingleton()->GetLoginInfo();
    loginArea = widgets.AddWidget(Load(login.loggedIn ? kWelcomeBackFile : kLoginAreaFile));
    if (!loginArea)
        return;
    if (login.loggedIn && !loginArea->GetSprite().IsNull())
        loginArea->GetSprite()->SetText(login.username);
    // Keeps the login area fixed on the screen while the camera makes its opening move.
    if (!loginArea->GetSprite().IsNull())
        loginArea->GetSprite()->SetUseCamera(false);
    // Connected in both states, so a click on the welcome-back picture opens the login box too.
    loginArea->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &Impl::OnLoginClicked));
}

void Impl::OnLoginClicked(int) { ExecuteConsoleLine(kLoginLine); }

void Impl::StartMenuScene()
{
    // When Update calls this, it does so from inside its logo branch; that branch must return
    // right after, as the logo no longer exists.
    logo.reset();
    welcome.reset();
    if (!menuWindow.Get())
        BuildMenuWindow();
    FadeFromBlack(kSceneFadeMs);
    clock.Restart();
    const CCameraTarget animationTarget = ReadCameraTarget(kAnimationCameraFile);
    const CCameraTarget startTarget = ReadCameraTarget(kStartCameraFile);
    CCamera* camera = CCamera::GetSingleton();
    // The camera jumps to the start target here, and the animator then carries it to the second
    // target over kCameraMoveMs.
    camera->SetAngle(startTarget.Angle);
    camera->SetZoom(startTarget.Scale);
    camera->SetOffset(startTarget.Offset);
    cameraAnimator.AnimateTo(animationTarget, kCameraMoveMs);
    ExecuteConsoleLine(kMenuMusicLine);
    if (ClaimPlayerFolderNotice()) {
        // In place of the automatic login, whose box would take its place.
        ExecuteConsoleLine("Game::OpenPopUp(\"popup_messagebox\", " +
                           vosk::QuoteConsoleArgument(kPlayerFolderSharedMessage) + ", \"\", \"Note:\")");
        // Returning before ClaimAutoLogin leaves the automatic login unclaimed rather than using
        // it up unseen.
        return;
    }
    CWebInterface* web = welcomeShown ? nullptr : CWebInterface::GetSingleton();
    // The claim is taken before the offline option is looked at, so playing offline uses it up as
    // well. Without global options the login goes ahead.
    if (web && web->ClaimAutoLogin()) {
        CGlobalOptions* options = CGlobalOptions::GetSingleton();
        if (!(options && options->game->playOffline))
            web->AutoLogin();
    }
}

void Impl::Update()
{
    // Of the menu only the background runs behind the welcome screen; the camera, the mouse
    // controller and the timed stages wait. The return means that the logo gets its first update
    // on the next frame.
    if (welcome) {
        if (background)
            background->Update();
        welcome->Update();
        if (welcome->IsDone()) {
            welcome.reset();
            if (!background)
                BuildMenu();
            logo.reset(new (std::nothrow) CLogoScreen);
            FadeFromBlack(kAfterWelcomeFadeMs);
            clock.Restart();
        }
        return;
    }
    if (logo) {
        logo->Update();
        if (logo->IsDone())
            StartMenuScene();
        return;
    }
    cameraAnimator.Update();
    if (controller)
        controller->Update();
    if (background)
        background->Update();
    UpdateNewGame();
    UpdateLoadPage();
}

// Steps newGameStage from 1 (fading to black) to 2 (message shown) to 3 (leaving). At most one
// change happens per call, and nothing here goes back to 0, which is what keeps NewGame and
// StartOver from running again.
void Impl::UpdateNewGame()
{
    const unsigned int now = clock.GetTime();
    if (newGameStage == 1 && now - stageTime > kNewGameMessageAfter) {
        newGameStage = 2;
        newGameMessage = Load(kNewGameMessageFile);
        // Restarts the measure, so kNewGameMessageFor counts from the moment the message appears
        // and not from the click.
        stageTime = now;
        FadeFromBlack(kNewGameMessageFadeMs);
    } else if (newGameStage == 2 && now - stageTime > kNewGameMessageFor) {
        // Uses the level line that StartOver put in pendingLine.
        Leave();
        newGameStage = 3;
    }
}

void Impl::UpdateLoadPage()
{
    if (CLoadLevelWidget* page = loadPage.Get()) {
        // Both times come from the page's own clock; the menu's clock has a different start and
        // must not be mixed in.
        if (page->IsClosing() &&
            page->GetClockTime() - static_cast<unsigned int>(page->GetCloseTime()) > kLoadPageWait) {
            loadPage.Reset();
            FadeFromBlack(kLoadPageFadeInMs);
        }
        return;
    }
    // The page is created only after the screen has had kLoadPageWait ms to go black, counted from
    // RequestLoadPage.
    if (!loadPageRequested || GetTimeSinceFadeStart() <= kLoadPageWait)
        return;
    if (vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton())
        loadPage.Reset(new (std::nothrow) CLoadLevelWidget(desktop, vosk::CRect<int>(0, 0, kLogicalScreenWidth, kLogicalScreenHeight), "loadgame Window"));
    if (CLoadLevelWidget* page = loadPage.Get())
        page->levelChosen.Connect(new (std::nothrow) vosk::CSlot(this, &Impl::LevelChosen));
    // Reached even if no page could be made, so the player comes back to the menu and not to a
    // black screen.
    FadeFromBlack(kLoadPageFadeInMs);
    loadPageRequested = false;
}

void Impl::ExecuteCommand(const std::string& line)
{
    // Lines are matched as whole strings, spelling included, and an unknown one is ignored. Escape
    // acts on whichever of the welcome screen, logo and load page exists; on the bare menu it does
    // nothing.
    if (line == "EscPressed()" || line == "SkipRegisteration()") {
        if (welcome && !welcome->IsClosing())
            welcome->StartClosing();
        if (logo)
            logo->SetDone();
        if (CLoadLevelWidget* page = loadPage.Get())
            page->Close();
    } else if (line == "RefreshLogin()") {
        RefreshLoginArea();
    } else if (line == "StartOver()") {
        StartOver();
    }
}

void Impl::Leave()
{
    // Callers set pendingLine before they call, and a second call must not restart the fade or
    // move fadeStart.
    if (leaving)
        return;
    leaving = true;
    // The other choices end at "leaving"; OPTIONS is wired by the window itself and would open
    // its box over the fade and hold the choice back: it takes no more clicks.
    CMainMenuWidget* window = menuWindow.Get();
    if (vosk::ui::CButtonWidget* options = window ? window->GetOptionsButton() : nullptr) {
        options->SetEventIgnored(vosk::ui::IEvent::event_mouse_button_down, true);
        options->SetEventIgnored(vosk::ui::IEvent::event_mouse_button_up, true);
    }
    FadeToBlack(kLeaveFadeMs);
    fadeStart = clock.GetTime();
    ExecuteConsoleLine(kMusicFadeOutLine);
}

void Impl::Continue()
{
    // Tested before pendingLine is written, so a late click cannot replace the choice already
    // fading out.
    if (leaving)
        return;
    pendingLine = kOpenMapLine;
    Leave();
}

void Impl::NewGame()
{
    // During the new game fade and message leaving is still false, so the stage has to be tested
    // as well.
    if (leaving || newGameStage != 0)
        return;
    // The player's progress is not thrown away at one click: the question's START OVER comes
    // back as "StartOver()".
    if (CPindleLevelList::GetSingleton()->IsLevelCompleted(1)) {
        ExecuteConsoleLine(kStartOverQuestionLine);
        return;
    }
    StartOver();
}

void Impl::StartOver()
{
    // The guards are repeated because the question box comes back here through the console, and
    // another choice may have been made while it was open.
    if (leaving || newGameStage != 0)
        return;
    // Built before anything is reset: if level 1 has no usable line, the player's progress is left
    // untouched.
    const std::string line = LevelLine(1);
    if (line.empty())
        return;
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    list->ResetProgress();
    pendingLine = line;
    if (CLevelStats* stats = GetGlobalLevelStats()) {
        stats->time = 0;
        stats->drawn_objects = stats->drawn_ropes = stats->clicked_ball = 0;
        stats->drawn_pins = stats->drawing_under_the_ball = stats->erased_objects = 0;
        stats->has_awesome_solution = false;
        stats->Version = "1.0.0";
        stats->PlaybackFile.clear();
        stats->with_files = false;
    }
    // Read after ResetProgress, so the option takes the list's value as it stands for the new
    // game.
    if (CGlobalOptions* options = CGlobalOptions::GetSingleton())
        options->gameplay->showMapAfterLevelFinish = list->GetShowMap();
    // Fades without calling Leave, because the message must still appear on the black screen;
    // UpdateNewGame calls Leave afterwards.
    FadeToBlack(kLeaveFadeMs);
    ExecuteConsoleLine(kMusicFadeOutLine);
    newGameStage = 1;
    stageTime = clock.GetTime();
}

void Impl::RequestLoadPage()
{
    if (loadPageRequested || leaving)
        return;
    // Only marks the wish and starts the fade; UpdateLoadPage creates the page later. The flag
    // also stops a second click from restarting the fade.
    loadPageRequested = true;
    fadeStart = clock.GetTime();
    FadeToBlack(kLoadPageFadeOutMs);
}

void Impl::Editor()
{
    if (leaving)
        return;
    pendingLine = kEditorLine;
    Leave();
}

void Impl::Quit()
{
    if (leaving)
        return;
    // The destructor compares pendingLine with this same line to decide how the menu window is
    // given up.
    pendingLine = kQuitLine;
    Leave();
}

void Impl::LevelChosen(int index)
{
    if (leaving)
        return;
    const std::string line = LevelLine(index);
    // A level without a usable line changes nothing, so the page stays open and another level can
    // be chosen.
    if (line.empty())
        return;
    pendingLine = line;
    Leave();
}

}  // namespace pindle
