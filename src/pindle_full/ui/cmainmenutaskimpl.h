#pragma once
// pindle::CPindleMainMenuTask::CPindleMainMenuTaskImpl: everything of one showing of the title
// screen, from the intro to the line it hands over.
//
// Construction seeds the random generators from the clock (vosk::SeedRandomFromClock). With
// intro: the game option showWelcomeMessage is read and cleared in memory; when it was set,
// the menu is built (the title picture, living while the welcome screen stands; no menu
// window yet) and the welcome screen shown over it; otherwise the menu is built and the logo
// screen shown. Without intro:
// the menu is built and its scene starts at once.
//
// Building the menu: the background scene (pindle::CMainMenuBackground), the cheap-widget
// mouse controller and the login area. The menu window (pindle::CMainMenuWidget on the
// desktop, (261, 250, 522, 505), "mainmenu_window", in world space, with the main-menu buttons:
// CONTINUE when the level list's level 1 is completed), its buttons wired to the members
// below, comes with the scene: the desktop's widgets are drawn in front of every sprite, so a
// window made earlier would stand over the logo screen.
// Login area: a cheap widget drawn without the camera, "data/gfx/ui/main_menu_welcome.xml"
// showing the user name when logged in, else "data/gfx/ui/main_menu_login.xml"; a click runs
// "Game::OpenPopUp(popup_login)". "RefreshLogin()" builds it again.
//
// The scene: intro screens gone, a fade from black of 4000 ms, the clock restarted; the game
// camera set to the start target ("data/gfx/mainmenu_camera_start.xml") and moved to the
// animation target ("data/gfx/mainmenu_camera_ani.xml") over 30000 ms; the menu music. A target
// file that is missing or unreadable leaves the default target (angle 0, zoom 1, offset (512,
// 384)); a value in it that is not finite, or a zoom that is not above 0, keeps the default
// for that value (one warning). Then the one auto-login of the process
// (pindle::CWebInterface::AutoLogin, unless the game option playOffline is set), never from an
// implementation that showed the welcome screen.
//
// Choices (each ignored once leaving): CONTINUE ("?open_map?"), LEVEL EDITOR
// ("data/editor/empty_level.xml"), QUIT ("Quit()") and a level chosen on the load-level page set
// the pending line and leave: a fade to black of 1000 ms, the music faded out, fade start =
// now. NEW GAME with progress (the list's first level completed, as for CONTINUE) asks first,
// in a message box: KEEP closes it and changes nothing; START OVER sends "Game::StartOver()",
// which comes back here as the line "StartOver()". Without progress NEW GAME starts over at
// once. Starting over resets the level list's progress and the global level statistics, sets
// the gameplay option showMapAfterLevelFinish to the list's show_map flag and runs its stages:
// fade to black (stage 1), after more than 950 ms the new-game message and a fade from black
// of 1000 ms (stage 2), after more than 3000 ms more the leave (stage 3). Level file names
// enter lines only through vosk::QuoteConsoleArgument; a name it cannot carry gives one error
// line and the choice does nothing. An empty list gives the empty name "".
// The load-level page: requested once (fade to black of 1400 ms), opened more than 1450 ms
// later ((0, 0, 1024, 768), "loadgame Window", fade from black of 1500 ms), deleted more than
// 1450 ms after it began closing (fade from black of 1500 ms).
//
// Lines (ExecuteCommand): "EscPressed()" and "SkipRegisteration()" close the welcome screen,
// end the logo screen and close the load-level page, each when present; "RefreshLogin()"
// builds the login area again; "StartOver()" is the new game's answer; other lines are
// ignored.
//
// Destruction deletes the menu window, except after "Quit()" (it stays on the screen during
// the last fade; the desktop deletes it at exit), then the new-game message, the controller,
// the widgets, the camera animator (the camera goes back to neutral), the background, the
// intro screens and the load-level page. The menu window and the load-level page are children
// of the desktop, which may go first (the interface task stopped): what it deleted is not
// deleted again. Main thread only.

#include <memory>
#include <string>

#include "pindle_full/ccameraanimator.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "pindle_full/ui/cpindlemainmenutask.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/widget.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace pindle {

class CCheapMouseController;
class CLoadLevelWidget;
class CLogoScreen;
class CMainMenuBackground;
class CMainMenuWidget;
class CWelcomeMessage;

class CPindleMainMenuTask::CPindleMainMenuTaskImpl : public vosk::CSignalReceiver
{
public:
    static const unsigned int kSceneFadeMs = 4000;
    static const unsigned int kCameraMoveMs = 30000;
    static const unsigned int kLeaveFadeMs = 1000;
    static const unsigned int kAfterWelcomeFadeMs = 1500;
    static const unsigned int kNewGameMessageAfter = 950;
    static const unsigned int kNewGameMessageFor = 3000;
    static const unsigned int kNewGameMessageFadeMs = 1000;
    static const unsigned int kLoadPageFadeOutMs = 1400;
    static const unsigned int kLoadPageWait = 1450;
    static const unsigned int kLoadPageFadeInMs = 1500;
    static const char* const kStartCameraFile;
    static const char* const kAnimationCameraFile;
    static const char* const kMenuMusicLine;
    static const char* const kMusicFadeOutLine;
    static const char* const kOpenMapLine;
    static const char* const kEditorLine;
    static const char* const kQuitLine;
    static const char* const kLoginLine;
    static const char* const kNewGameMessageFile;
    static const char* const kStartOverQuestionLine;

    explicit CPindleMainMenuTaskImpl(bool intro);
    ~CPindleMainMenuTaskImpl() override;
    CPindleMainMenuTaskImpl(const CPindleMainMenuTaskImpl&) = delete;
    CPindleMainMenuTaskImpl& operator=(const CPindleMainMenuTaskImpl&) = delete;

    void Update();
    void ExecuteCommand(const std::string& line);

    // The menu's choices.
    void Continue();
    void NewGame();
    // The new game itself, asked for or not.
    void StartOver();
    void RequestLoadPage();
    void Editor();
    void Quit();
    void LevelChosen(int index);

    // "Game::StartSubTask( Game, \"<file>\");" for the level list's entry, or "" (one error
    // line) when the file name cannot be carried by a line.
    static std::string LevelLine(int index);
    // The camera target of a file: the defaults, then what the file holds; a value that is
    // not finite, or a zoom not above 0, falls back to its default (one warning).
    static CCameraTarget ReadCameraTarget(const std::string& file);

    bool IsLeaving() const { return leaving; }
    const std::string& GetPendingLine() const { return pendingLine; }
    unsigned int GetTimeSinceFadeStart() const;
    bool IsWelcomeShown() const { return welcomeShown; }
    bool IsLoadPageRequested() const { return loadPageRequested; }
    int GetNewGameStage() const { return newGameStage; }

    // Null once gone (also when the desktop deleted them first).
    CMainMenuWidget* GetMenuWindow() const { return menuWindow.Get(); }
    CLoadLevelWidget* GetLoadPage() const { return loadPage.Get(); }
    CWelcomeMessage* GetWelcomeScreen() const { return welcome.get(); }
    CLogoScreen* GetLogoScreen() const { return logo.get(); }
    CMainMenuBackground* GetBackground() const { return background.get(); }
    CCheapWidget* GetLoginArea() const { return loginArea; }
    std::size_t GetCheapWidgetCount() const { return widgets.GetWidgets().size(); }
    CCameraAnimator& GetCameraAnimator() { return cameraAnimator; }
    const vosk::CSmartPtr<vosk::CSprite>& GetNewGameMessage() const { return newGameMessage; }

private:
    void BuildMenu();
    void BuildMenuWindow();
    void RefreshLoginArea();
    void StartMenuScene();
    void Leave();
    void OnLoginClicked(int id);
    void UpdateNewGame();
    void UpdateLoadPage();

    vosk::ui::COwnedWidget<CMainMenuWidget> menuWindow;  // a child of the desktop
    vosk::CTimer clock;
    bool leaving = false;
    std::string pendingLine;
    unsigned int fadeStart = 0;
    bool loadPageRequested = false;
    vosk::ui::COwnedWidget<CLoadLevelWidget> loadPage;  // a child of the desktop
    std::unique_ptr<CWelcomeMessage> welcome;
    std::unique_ptr<CLogoScreen> logo;
    std::unique_ptr<CMainMenuBackground> background;
    CCameraAnimator cameraAnimator;
    bool welcomeShown = false;
    CCheapWidgetManager widgets;
    std::unique_ptr<CCheapMouseController> controller;
    CCheapWidget* loginArea = nullptr;  // owned by the widget manager
    int newGameStage = 0;
    unsigned int stageTime = 0;
    vosk::CSmartPtr<vosk::CSprite> newGameMessage;
};

}  // namespace pindle
