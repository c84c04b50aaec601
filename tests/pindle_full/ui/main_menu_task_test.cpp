// The title screen's task on a fake clock, with the game's pictures, the desktop and the
// graphics set up, and the lines it sends captured: tasks named "Game" and "Audio" record
// what reaches them and the global console's quit command is counted. Start modes and the
// intro, the logo skipped by Escape, the choices and their strict waits, the new-game stages,
// the load-level page, the login area, the one auto-login of a run, refused file names, bad
// camera files, an empty level list, missing pictures, and the hand-over through the real
// manager (which deletes the task inside the line) or a refused one (the menu comes back).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/subtasktable.h"
#include "pindle_full/task_spy.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/cloadlevelwidget.h"
#include "pindle_full/ui/cmainmenubackground.h"
#include "pindle_full/ui/cmainmenutaskimpl.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cmenuintroscreens.h"
#include "pindle_full/ui/cpindlemainmenutask.h"
#include "pindle_full/utils/clevelstats.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/fake_clock.h"
#include "support/http_test_service.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_listener.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/event.h"
#include "vosk/utils/signalslot/signal.h"

namespace {

using pindle::CPindleMainMenuTask;
typedef CPindleMainMenuTask::CPindleMainMenuTaskImpl Impl;

class CGameSpy : public tasktest::CLineSpy<CGameSpy>
{
public:
    CGameSpy() : CLineSpy("Game") {}
};

class CAudioSpy : public tasktest::CLineSpy<CAudioSpy>
{
public:
    CAudioSpy() : CLineSpy("Audio") {}
};

class CQuitCounter : public vosk::CConsoleCommand
{
public:
    std::string Execute() override
    {
        ++count;
        return std::string();
    }
    int count = 0;
};

// Every picture of the title screen, its fonts and camera files, and the fader's pictures.
void CopyMenuFiles()
{
    const std::filesystem::path game = scenetest::GameFolder();
    std::filesystem::create_directories("data/gfx/ui");
    for (const auto& entry : std::filesystem::directory_iterator(game / "data/gfx/ui"))
        scenetest::CGameFiles::Copy("data/gfx/ui/" + entry.path().filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(game / "data/gfx")) {
        const std::string name = entry.path().filename().string();
        for (const char* prefix : {"welcome_message", "logo_", "new_game_message", "mainmenu_camera_", "title_fader_",
                                   "font_mirrel_"})
            if (name.rfind(prefix, 0) == 0)
                scenetest::CGameFiles::Copy("data/gfx/" + name);
    }
}

void WriteLevelList(const std::vector<std::string>& files)
{
    std::ofstream out("data/level_list.xml");
    out << "<LevelList show_map=\"0\" version=\"2\">\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        out << "  <Level completed=\"0\" filename=\"" << files[i] << "\" island_id=\"1\" level_name=\"L\" position=\""
            << i + 1 << "\" />\n";
    out << "</LevelList>\n";
}

class MainMenuTaskTest : public ::testing::Test
{
protected:
    MainMenuTaskTest()
    {
        CopyMenuFiles();
        WriteLevelList({"data/levels/first.xml", "data/levels/second.xml", "data/levels/third.xml"});
        pindle::CGlobalOptions::Create();
        desktop = vosk::ui::CDesktopWidget::GetSingleton();
        desktop->ResizeWH(1024, 768);
        vosk::CKernel::Delete();
        auto& makers = vosk::CTaskFactory::GetSingleton()->GetMakers();
        makers.Register<CGameSpy>("menu_test_game_spy");
        makers.Register<CAudioSpy>("menu_test_audio_spy");
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("menu_test_game_spy", "Game", 10, nullptr));
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("menu_test_audio_spy", "Audio", 10, nullptr));
        CGameSpy::Lines().clear();
        CAudioSpy::Lines().clear();
        console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
        previousQuit = console->FindCommand("quit");
        console->AddCommand("quit", &quit);
        // A level-sharing server is named: without one the auto-login opens nothing.
        std::filesystem::create_directories("updates");
        std::ofstream("updates/server.xml")
            << "<Server crypted=\"0\"><ServerAddress>http://127.0.0.1:9/</ServerAddress></Server>\n";
        // The run's web client and interface are its own.
        pindle::CWebApiData::Delete();
        pindle::CWebInterface::Delete();
    }

    ~MainMenuTaskTest() override
    {
        console->AddCommand("quit", previousQuit);
        StopGameSpy();
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio");
        vosk::CKernel::Delete();
        delete pindle::CBlackFaderUpdator::GetExisting();
        vosk::ui::CDesktopWidget::Delete();
        pindle::CPindleLevelList::Delete();
        pindle::CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        pindle::CCameraAnimator::DeleteSingleton();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    static void StopGameSpy() { delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"); }

    static pindle::COptionsGame& GameOptions() { return *pindle::CGlobalOptions::GetSingleton()->game; }

    // A task started with the parameters: a number, a text, or none.
    std::unique_ptr<CPindleMainMenuTask> StartWith(vosk::CConsoleParams* params)
    {
        std::unique_ptr<CPindleMainMenuTask> task(new CPindleMainMenuTask);
        EXPECT_TRUE(task->Start(params));
        return task;
    }
    std::unique_ptr<CPindleMainMenuTask> StartIntro()
    {
        vosk::CConsoleParams params;
        params.AddNumber(1);
        return StartWith(&params);
    }

    // Frames 17 ms apart.
    void Frames(CPindleMainMenuTask& task, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(17);
            task.Update();
        }
    }
    // The clock moved to exactly ms after now, then one update.
    void At(CPindleMainMenuTask& task, unsigned int ms)
    {
        clock.Set(base + ms);
        task.Update();
    }

    static int Count(const std::vector<std::string>& lines, const std::string& text)
    {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    int Logged(const std::string& text, int level) const
    {
        return int(std::count_if(log.listener.lines.begin(), log.listener.lines.end(),
                                 [&](const std::pair<std::string, int>& line) {
                                     return line.second == level && line.first.find(text) != std::string::npos;
                                 }));
    }

    testsupport::CFakeClock clock{100000};
    unsigned int base = 100000;
    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    vosk::ui::CDesktopWidget* desktop = nullptr;
    vosk::CConsole* console = nullptr;
    vosk::CConsoleCommand* previousQuit = nullptr;
    CQuitCounter quit;
};

const int kError = vosk::LOG_ERROR;
const int kWarning = vosk::LOG_WARNING;

TEST_F(MainMenuTaskTest, WithoutAnIntroTheSceneStartsAtOnce)
{
    struct SCase
    {
        const char* what;
        void (*fill)(vosk::CConsoleParams&);
    };
    const SCase cases[] = {
        {"none", nullptr},
        {"0", [](vosk::CConsoleParams& p) { p.AddNumber(0); }},
        {"0.9 truncates to 0", [](vosk::CConsoleParams& p) { p.AddNumber(0.9); }},
        {"a text", [](vosk::CConsoleParams& p) { p.AddString("x"); }},
        {"a text that reads as a number", [](vosk::CConsoleParams& p) { p.AddString("1"); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioSpy::Lines().clear();
        GameOptions().showWelcomeMessage = true;
        vosk::CConsoleParams params;
        if (c.fill)
            c.fill(params);
        std::unique_ptr<CPindleMainMenuTask> task = StartWith(c.fill ? &params : nullptr);
        Impl* impl = task->GetImpl();
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(impl->GetWelcomeScreen(), nullptr);
        EXPECT_EQ(impl->GetLogoScreen(), nullptr);
        ASSERT_NE(impl->GetMenuWindow(), nullptr);
        EXPECT_EQ(desktop->FindChildByName("mainmenu_window"), impl->GetMenuWindow());
        EXPECT_EQ(impl->GetMenuWindow()->GetContinueButton(), nullptr) << "no level completed";
        EXPECT_NE(impl->GetBackground(), nullptr);
        ASSERT_NE(impl->GetLoginArea(), nullptr);
        EXPECT_FALSE(impl->GetLoginArea()->GetSprite()->GetUseCamera());
        EXPECT_FALSE(impl->GetCameraAnimator().IsFinished()) << "the camera move runs";
        EXPECT_EQ(CAudioSpy::Lines(), std::vector<std::string>{"PlayMusicFadeIn( \"data/sfx/pindle_dreams.ogg\", 3000 )"});
        EXPECT_TRUE(GameOptions().showWelcomeMessage) << "untouched without intro";
        // The camera stands at the shipped start target, the neutral view its move ends at, so
        // the scene is drawn unscaled throughout.
        const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
        EXPECT_FLOAT_EQ(camera->GetZoom(), 1.0f);
        Frames(*task, 60);
        EXPECT_FLOAT_EQ(camera->GetZoom(), 1.0f);
        task->Stop();
        EXPECT_EQ(desktop->FindChildByName("mainmenu_window"), nullptr);
    }
}

// The welcome screen once, with the soft account box; the next start shows the logo.
TEST_F(MainMenuTaskTest, TheIntroShowsTheWelcomeScreenOnceThenTheLogo)
{
    GameOptions().showWelcomeMessage = true;
    std::unique_ptr<CPindleMainMenuTask> task = StartIntro();
    Impl* impl = task->GetImpl();
    ASSERT_NE(impl->GetWelcomeScreen(), nullptr);
    EXPECT_TRUE(impl->IsWelcomeShown());
    EXPECT_FALSE(GameOptions().showWelcomeMessage);
    EXPECT_EQ(CGameSpy::Lines(), std::vector<std::string>{"OpenPopUpSoft(\"popup_register\", 543, 371)"});
    EXPECT_EQ(impl->GetWelcomeScreen()->GetMouseController()->GetInputLevel(), 1000u);
    EXPECT_NE(impl->GetWelcomeScreen()->GetSkipButton(), nullptr);
    EXPECT_EQ(impl->GetMenuWindow(), nullptr);
    pindle::CMainMenuBackground* title = impl->GetBackground();
    EXPECT_NE(title, nullptr) << "the welcome screen stands over the title picture";
    EXPECT_TRUE(CAudioSpy::Lines().empty()) << "no music before the scene";

    // Skipping closes: more than 1500 ms later the box is closed and the logo comes.
    task->ExecuteCommand("SkipRegisteration()");
    ASSERT_TRUE(impl->GetWelcomeScreen()->IsClosing());
    base = clock.Now();
    At(*task, 1500);
    ASSERT_NE(impl->GetWelcomeScreen(), nullptr) << "not strictly more than 1500 ms";
    At(*task, 1501);
    EXPECT_EQ(impl->GetWelcomeScreen(), nullptr);
    EXPECT_EQ(Count(CGameSpy::Lines(), "ClosePopUp()"), 1);
    ASSERT_NE(impl->GetLogoScreen(), nullptr);
    EXPECT_NE(desktop->FindChildByName("stop_events"), nullptr);
    EXPECT_EQ(impl->GetBackground(), title) << "the same title picture goes on";

    // The logo runs its 4500 ms; then the scene, without the auto-login of a welcome run.
    base = clock.Now();
    At(*task, 4500);
    EXPECT_NE(impl->GetLogoScreen(), nullptr);
    At(*task, 4501);
    At(*task, 4502);
    EXPECT_EQ(impl->GetLogoScreen(), nullptr);
    EXPECT_EQ(desktop->FindChildByName("stop_events"), nullptr);
    EXPECT_NE(impl->GetMenuWindow(), nullptr);
    EXPECT_EQ(Count(CAudioSpy::Lines(), "pindle_dreams"), 1);
    EXPECT_EQ(Count(CGameSpy::Lines(), "OpenPopUp(\"popup_login\")"), 0);
    EXPECT_FALSE(pindle::CWebInterface::GetSingleton()->IsAutoLoginClaimed());

    // A second intro: the logo at once.
    task.reset();
    task = StartIntro();
    EXPECT_EQ(task->GetImpl()->GetWelcomeScreen(), nullptr);
    EXPECT_NE(task->GetImpl()->GetLogoScreen(), nullptr);
    EXPECT_FALSE(task->GetImpl()->IsWelcomeShown());
}

TEST_F(MainMenuTaskTest, EscapeDuringTheLogoStartsTheSceneInTheNextFrame)
{
    GameOptions().showWelcomeMessage = false;
    std::unique_ptr<CPindleMainMenuTask> task = StartIntro();
    Impl* impl = task->GetImpl();
    ASSERT_NE(impl->GetLogoScreen(), nullptr);
    Frames(*task, 10);
    EXPECT_TRUE(CAudioSpy::Lines().empty());
    task->ExecuteCommand("EscPressed()");
    EXPECT_NE(impl->GetLogoScreen(), nullptr) << "the frame does it";
    Frames(*task, 1);
    EXPECT_EQ(impl->GetLogoScreen(), nullptr);
    EXPECT_NE(impl->GetMenuWindow(), nullptr);
    EXPECT_EQ(Count(CAudioSpy::Lines(), "pindle_dreams"), 1);
    EXPECT_EQ(Count(CGameSpy::Lines(), "OpenPopUp(\"popup_login\")"), 1) << "the run's auto-login";
}

// Each choice fades, waits strictly more than 1100 ms and runs its line once.
TEST_F(MainMenuTaskTest, ChoicesHandOverTheirLineStrictlyAfter1100Ms)
{
    struct SCase
    {
        const char* what;
        void (Impl::*choose)();
        const char* gameLine;  // what reaches "Game" (empty: the quit command)
    };
    const SCase cases[] = {
        {"CONTINUE", &Impl::Continue, "StartSubTask( Game, \"?open_map?\")"},
        {"LEVEL EDITOR", &Impl::Editor, "StartSubTask( Editor, \"data/editor/empty_level.xml\" )"},
        {"QUIT", &Impl::Quit, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        quit.count = 0;
        std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
        Impl* impl = task->GetImpl();
        vosk::ui::CWidget* window = impl->GetMenuWindow();
        CGameSpy::Lines().clear();
        CAudioSpy::Lines().clear();
        base = clock.Now();
        (impl->*c.choose)();
        (impl->*c.choose)();  // a second press changes nothing
        EXPECT_TRUE(impl->IsLeaving());
        EXPECT_EQ(CAudioSpy::Lines(), std::vector<std::string>{"StopMusicFadeOut( 1000 )"});
        At(*task, 1100);
        ASSERT_EQ(task->GetImpl(), impl) << "not strictly more than 1100 ms";
        EXPECT_TRUE(CGameSpy::Lines().empty());
        At(*task, 1101);
        EXPECT_EQ(task->GetImpl(), nullptr);
        if (*c.gameLine) {
            EXPECT_EQ(CGameSpy::Lines(), std::vector<std::string>{c.gameLine});
            EXPECT_EQ(quit.count, 0);
            EXPECT_EQ(desktop->FindChildByName("mainmenu_window"), nullptr);
        } else {
            EXPECT_TRUE(CGameSpy::Lines().empty());
            EXPECT_EQ(quit.count, 1);
            EXPECT_EQ(desktop->FindChildByName("mainmenu_window"), window) << "stays during the last fade";
        }
        EXPECT_EQ(Count(CAudioSpy::Lines(), "PlayMusicFadeIn( \"data/sfx/pindle07.ogg\", 3000 )"), 1);
        Frames(*task, 200);
        EXPECT_EQ(quit.count, *c.gameLine ? 0 : 1) << "once";
    }
}

// Once a choice leaves, OPTIONS and LOAD LEVEL open nothing over the fade and the choice
// goes on as it would.
TEST_F(MainMenuTaskTest, OptionsAndLoadLevelDuringTheLeaveChangeNothing)
{
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    Impl* impl = task->GetImpl();
    vosk::ui::CButtonWidget* options = impl->GetMenuWindow()->GetOptionsButton();
    ASSERT_NE(options, nullptr);
    const auto clickOptions = [&] {
        const vosk::CRect<int> r = options->GetRect();
        const int x = r.x + r.w / 2, y = r.y + r.h / 2;
        using vosk::ui::CMouseEvent;
        using vosk::ui::IEvent;
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_move, x, y, 0, nullptr));
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_button_down, x, y, 1, nullptr));
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_button_up, x, y, 1, nullptr));
    };
    // Before the leave the click reaches the options box's line.
    CGameSpy::Lines().clear();
    clickOptions();
    EXPECT_EQ(Count(CGameSpy::Lines(), "OpenPopUp(popup_options)"), 1);

    quit.count = 0;
    base = clock.Now();
    impl->Quit();
    At(*task, 500);
    CGameSpy::Lines().clear();
    clickOptions();
    impl->RequestLoadPage();
    EXPECT_TRUE(CGameSpy::Lines().empty());
    EXPECT_FALSE(impl->IsLoadPageRequested());
    At(*task, 1101);
    EXPECT_EQ(quit.count, 1) << "the quit goes on";
}

// NEW GAME with progress asks first (the message box's KEEP, Enter and Escape run nothing);
// its START OVER line resets the progress and the statistics; CONTINUE before stage 3 takes
// over.
TEST_F(MainMenuTaskTest, NewGameStagesAndAContinueThatTakesOver)
{
    pindle::CGameRunStats run;  // the run the menu belongs to (the game's manager owns it)
    pindle::CPindleLevelList::GetSingleton()->SetLevelCompleted("data/levels/first.xml", true);
    pindle::GetGlobalLevelStats()->drawn_objects = 7;
    pindle::GetGlobalLevelStats()->LevelFilename = "data/levels/x.xml";
    pindle::CGlobalOptions::GetSingleton()->gameplay->showMapAfterLevelFinish = true;
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    Impl* impl = task->GetImpl();
    ASSERT_NE(impl->GetMenuWindow()->GetContinueButton(), nullptr) << "level 1 is completed";
    CGameSpy::Lines().clear();
    impl->NewGame();
    EXPECT_EQ(CGameSpy::Lines(),
              std::vector<std::string>{
                  "OpenPopUp(\"popup_messagebox\", \"Start over? The levels and stars you have won are forgotten.\", "
                  "\"Game::StartOver()\", \"New game\", \"\", \"START OVER\", \"KEEP\")"});
    EXPECT_EQ(impl->GetNewGameStage(), 0) << "nothing changes before the answer";
    EXPECT_TRUE(pindle::CPindleLevelList::GetSingleton()->IsLevelCompleted(1));
    EXPECT_EQ(pindle::GetGlobalLevelStats()->drawn_objects, 7);
    EXPECT_TRUE(impl->GetPendingLine().empty());
    CGameSpy::Lines().clear();
    base = clock.Now();
    task->ExecuteCommand("StartOver()");
    EXPECT_FALSE(impl->IsLeaving());
    EXPECT_EQ(impl->GetNewGameStage(), 1);
    EXPECT_FALSE(pindle::CPindleLevelList::GetSingleton()->IsLevelCompleted(1));
    EXPECT_EQ(pindle::GetGlobalLevelStats()->drawn_objects, 0);
    EXPECT_EQ(pindle::GetGlobalLevelStats()->Version, "1.0.0");
    EXPECT_EQ(pindle::GetGlobalLevelStats()->LevelFilename, "data/levels/x.xml");
    EXPECT_FALSE(pindle::CGlobalOptions::GetSingleton()->gameplay->showMapAfterLevelFinish) << "the list's show_map";
    EXPECT_EQ(impl->GetPendingLine(), "Game::StartSubTask( Game, \"data/levels/first.xml\");");

    At(*task, 950);
    EXPECT_EQ(impl->GetNewGameStage(), 1);
    At(*task, 951);
    EXPECT_EQ(impl->GetNewGameStage(), 2);
    EXPECT_FALSE(impl->GetNewGameMessage().IsNull());

    // Without a CONTINUE: stage 3 strictly after 3000 ms more, then the level.
    {
        std::unique_ptr<CPindleMainMenuTask> other = StartWith(nullptr);
        Impl* o = other->GetImpl();
        CGameSpy::Lines().clear();
        base = clock.Now();
        o->NewGame();
        At(*other, 951);
        base = clock.Now();
        At(*other, 3000);
        EXPECT_EQ(o->GetNewGameStage(), 2);
        At(*other, 3001);
        EXPECT_EQ(o->GetNewGameStage(), 3);
        EXPECT_TRUE(o->IsLeaving());
        At(*other, 3001 + 1101);
        EXPECT_EQ(CGameSpy::Lines(), std::vector<std::string>{"StartSubTask( Game, \"data/levels/first.xml\")"});
    }

    CGameSpy::Lines().clear();
    base = clock.Now();
    impl->Continue();
    EXPECT_TRUE(impl->IsLeaving());
    At(*task, 1101);
    EXPECT_EQ(task->GetImpl(), nullptr);
    EXPECT_EQ(CGameSpy::Lines(), std::vector<std::string>{"StartSubTask( Game, \"?open_map?\")"});
}

TEST_F(MainMenuTaskTest, TwoLoadRequestsOpenOnePageThatClosesAgain)
{
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    Impl* impl = task->GetImpl();
    base = clock.Now();
    impl->RequestLoadPage();
    At(*task, 700);
    impl->RequestLoadPage();  // ignored: the page is already asked for
    At(*task, 1450);
    EXPECT_EQ(impl->GetLoadPage(), nullptr);
    At(*task, 1451);
    ASSERT_NE(impl->GetLoadPage(), nullptr);
    EXPECT_EQ(desktop->FindChildByName("loadgame Window"), impl->GetLoadPage());
    EXPECT_FALSE(impl->IsLoadPageRequested());
    At(*task, 3000);
    int pages = 0;
    for (vosk::ui::CWidget* child : desktop->GetChildren())
        pages += child->GetName() == "loadgame Window";
    EXPECT_EQ(pages, 1);

    // Escape closes it; it goes strictly more than 1450 ms later on its own clock.
    task->ExecuteCommand("EscPressed()");
    ASSERT_TRUE(impl->GetLoadPage()->IsClosing());
    base = clock.Now();
    At(*task, 1450);
    EXPECT_NE(impl->GetLoadPage(), nullptr);
    At(*task, 1451);
    EXPECT_EQ(impl->GetLoadPage(), nullptr);
    EXPECT_EQ(desktop->FindChildByName("loadgame Window"), nullptr);

    // A level chosen on a page leaves with that level's line.
    impl->RequestLoadPage();
    base = clock.Now();
    At(*task, 1451);
    ASSERT_NE(impl->GetLoadPage(), nullptr);
    CGameSpy::Lines().clear();
    impl->GetLoadPage()->levelChosen.Emit(2);
    EXPECT_EQ(impl->GetPendingLine(), "Game::StartSubTask( Game, \"data/levels/second.xml\");");
    EXPECT_TRUE(impl->IsLeaving());
}

TEST_F(MainMenuTaskTest, RefreshLoginSwapsInTheUserName)
{
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    Impl* impl = task->GetImpl();
    ASSERT_NE(impl->GetLoginArea(), nullptr);
    EXPECT_EQ(impl->GetLoginArea()->GetSprite()->GetFileName(), "data/gfx/ui/main_menu_login.xml");
    // Logged in as the game logs in, to a service on this machine that knows the player.
    testsupport::CHttpTestService service([](const testsupport::CHttpRequest&) {
        return testsupport::CHttpReply::Text(
            "id:3\ngame_session:v3\nusername:Velmora\nemail:velmora@example.org\nuserlevel:1\nlogged_in:1\n");
    });
    ASSERT_TRUE(service.Start());
    std::ofstream("updates/server.xml") << "<Server crypted=\"0\"><ServerAddress>" << service.Url("")
                                        << "</ServerAddress></Server>\n";
    pindle::CWebApiData::Delete();
    pindle::CWebApiData* api = pindle::CWebApiData::GetSingleton();
    api->Login("velmora@example.org", "stone path");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!api->PollResults() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(api->GetLoginInfo().loggedIn);
    task->ExecuteCommand("RefreshLogin()");
    ASSERT_NE(impl->GetLoginArea(), nullptr);
    EXPECT_EQ(impl->GetCheapWidgetCount(), 1u) << "the old widget went";
    EXPECT_EQ(impl->GetLoginArea()->GetSprite()->GetFileName(), "data/gfx/ui/main_menu_welcome.xml");
    EXPECT_EQ(impl->GetLoginArea()->GetSprite()->GetText(), "Velmora");
    EXPECT_FALSE(impl->GetLoginArea()->GetSprite()->GetUseCamera());

    // A click on it asks for the login box.
    CGameSpy::Lines().clear();
    impl->GetLoginArea()->clicked.Emit(0);
    EXPECT_EQ(CGameSpy::Lines(), std::vector<std::string>{"OpenPopUp(popup_login)"});
}

TEST_F(MainMenuTaskTest, TheAutoLoginHappensOncePerRunAndNotWhenOffline)
{
    GameOptions().playOffline = true;
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    EXPECT_TRUE(pindle::CWebInterface::GetSingleton()->IsAutoLoginClaimed()) << "taken even when offline";
    EXPECT_EQ(Count(CGameSpy::Lines(), "OpenPopUp(\"popup_login\")"), 0);

    // The next run in this process, with a web interface of its own, logs in by itself once.
    pindle::CWebInterface::Delete();
    GameOptions().playOffline = false;
    for (int i = 0; i < 3; ++i) {
        task.reset();
        task = StartWith(nullptr);
    }
    EXPECT_EQ(Count(CGameSpy::Lines(), "OpenPopUp(\"popup_login\")"), 1);
}

// A level file name that no line can carry: one error line, the choice does nothing.
TEST_F(MainMenuTaskTest, AFileNameThatNoLineCanCarryIsRefused)
{
    WriteLevelList({"data/levels/a&quot;;Quit();&quot;.xml", "data/levels/b.xml"});
    pindle::CPindleLevelList::Delete();
    ASSERT_EQ(pindle::CPindleLevelList::GetSingleton()->GetLevelFilename(1), "data/levels/a\";Quit();\".xml");
    pindle::CPindleLevelList::GetSingleton()->SetLevelCompleted("data/levels/b.xml", true);
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    Impl* impl = task->GetImpl();
    CAudioSpy::Lines().clear();
    const int errorsBefore = Logged("", kError);
    impl->NewGame();
    EXPECT_EQ(Logged("", kError) - errorsBefore, 1);
    EXPECT_EQ(impl->GetNewGameStage(), 0);
    EXPECT_TRUE(impl->GetPendingLine().empty());
    EXPECT_TRUE(CAudioSpy::Lines().empty()) << "no fade, no music change";
    EXPECT_TRUE(pindle::CPindleLevelList::GetSingleton()->IsLevelCompleted(2)) << "progress kept";

    impl->LevelChosen(1);
    EXPECT_EQ(Logged("", kError) - errorsBefore, 2);
    EXPECT_FALSE(impl->IsLeaving());
    impl->LevelChosen(2);
    EXPECT_EQ(impl->GetPendingLine(), "Game::StartSubTask( Game, \"data/levels/b.xml\");");
    Frames(*task, 100);
    EXPECT_EQ(quit.count, 0);
}

// Bad input: no camera files or garbage in them, an empty level list, no pictures at all.
TEST_F(MainMenuTaskTest, BadCameraFilesAnEmptyListAndMissingPicturesDoNotBreakTheMenu)
{
    struct SCase
    {
        const char* what;
        const char* text;  // null: no file
        float zoom;
        int warnings;
    };
    const SCase cases[] = {
        {"missing", nullptr, 1.0f, 0},
        {"not XML", "\x01garbage<<<", 1.0f, 0},
        {"a zoom of 0 and a huge angle",
         "<CameraTarget><Angle>1e39</Angle><Scale>0</Scale><Offset x=\"nan\" y=\"3\" /></CameraTarget>", 1.0f, 2},
        {"usable", "<CameraTarget><Scale>2</Scale></CameraTarget>", 2.0f, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : {"data/gfx/mainmenu_camera_start.xml", "data/gfx/mainmenu_camera_ani.xml"}) {
            std::filesystem::remove(file);
            if (c.text)
                std::ofstream(file) << c.text;
        }
        const int warningsBefore = Logged("holds camera values that cannot be used", kWarning);
        std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
        EXPECT_EQ(Logged("holds camera values that cannot be used", kWarning) - warningsBefore, c.warnings);
        const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
        EXPECT_FLOAT_EQ(camera->GetZoom(), c.zoom);
        EXPECT_FLOAT_EQ(camera->GetAngle(), 0.0f);
        Frames(*task, 30);
        EXPECT_FLOAT_EQ(camera->GetZoom(), c.zoom);
        EXPECT_FLOAT_EQ(camera->GetOffset().x, 512.0f);
    }

    // An empty list: NEW GAME's line holds the empty name.
    WriteLevelList({});
    pindle::CPindleLevelList::Delete();
    {
        std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
        task->GetImpl()->NewGame();
        EXPECT_EQ(task->GetImpl()->GetPendingLine(), "Game::StartSubTask( Game, \"\");");
    }

    // No pictures at all: every screen still runs and closes.
    std::filesystem::remove_all("data/gfx");
    GameOptions().showWelcomeMessage = true;
    std::unique_ptr<CPindleMainMenuTask> task = StartIntro();
    Impl* impl = task->GetImpl();
    task->ExecuteCommand("EscPressed()");
    Frames(*task, 100);
    EXPECT_NE(impl->GetLogoScreen(), nullptr);
    task->ExecuteCommand("EscPressed()");
    Frames(*task, 1);
    EXPECT_NE(impl->GetMenuWindow(), nullptr);
    impl->NewGame();
    impl->RequestLoadPage();
    Frames(*task, 150);
    EXPECT_NE(impl->GetLoadPage(), nullptr);
    impl->Quit();
    Frames(*task, 100);
    EXPECT_EQ(task->GetImpl(), nullptr);
    EXPECT_EQ(quit.count, 1);
}

// Not a sub-task of a manager: the line finds no taker and the menu comes back, once.
TEST_F(MainMenuTaskTest, AHandOverThatLeavesTheMenuInPlaceBringsTheSceneBack)
{
    std::unique_ptr<CPindleMainMenuTask> task = StartWith(nullptr);
    task->GetImpl()->Editor();
    for (int i = 0; i < 80 && task->GetImpl(); ++i)
        Frames(*task, 1);
    ASSERT_EQ(task->GetImpl(), nullptr);
    EXPECT_EQ(Count(CGameSpy::Lines(), "StartSubTask( Editor"), 1);
    EXPECT_EQ(Logged("the menu is still running", kWarning), 0);
    CAudioSpy::Lines().clear();
    Frames(*task, 1);
    ASSERT_NE(task->GetImpl(), nullptr);
    EXPECT_EQ(Logged("the menu is still running", kWarning), 1);
    EXPECT_EQ(task->GetImpl()->GetLogoScreen(), nullptr) << "no intro";
    EXPECT_NE(task->GetImpl()->GetMenuWindow(), nullptr);
    EXPECT_EQ(Count(CAudioSpy::Lines(), "pindle_dreams"), 1);
    Frames(*task, 10);
    EXPECT_EQ(Logged("the menu is still running", kWarning), 1);

    // An empty line and "Quit()" leave the task waiting.
    task->GetImpl()->Quit();
    Frames(*task, 80);
    EXPECT_EQ(task->GetImpl(), nullptr);
    EXPECT_EQ(quit.count, 1);
}

// Through the real manager: the sub-task whose line runs is deleted inside it (ASan watches
// that nothing of it is touched afterwards); a refused sub-task name brings the menu back.
TEST_F(MainMenuTaskTest, TheRealManagerDeletesTheMenuInsideItsLine)
{
    StopGameSpy();
    struct CStub : vosk::CTask
    {
        void Update() override {}
        bool Start(vosk::CConsoleParams* params) override
        {
            Started() = params && params->GetCount() ? params->GetString(0) : "";
            return true;
        }
        static std::string& Started()
        {
            static std::string started;
            return started;
        }
    };
    const pindle::SubTaskCreator previousGame =
        pindle::SetSubTaskCreator("Game", []() -> vosk::CTask* { return new CStub; });
    const pindle::SubTaskCreator previousEditor = pindle::SetSubTaskCreator("Editor", nullptr);
    pindle::CWebInterface::GetSingleton()->ClaimAutoLogin();  // no login box over the menu
    vosk::CConsoleParams params;
    params.AddString("Menu");
    ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("pindle", "Game", 10, &params));
    auto* manager = dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
    ASSERT_NE(manager, nullptr);
    auto* menu = dynamic_cast<CPindleMainMenuTask*>(manager->GetSubTask());
    ASSERT_NE(menu, nullptr);

    // "Editor" has no row: the manager refuses, the menu stays and shows its scene again.
    menu->GetImpl()->Editor();
    for (int i = 0; i < 80; ++i) {
        clock.Advance(17);
        manager->Update();
    }
    ASSERT_EQ(manager->GetSubTask(), menu);
    ASSERT_NE(menu->GetImpl(), nullptr);
    EXPECT_NE(menu->GetImpl()->GetMenuWindow(), nullptr);
    EXPECT_EQ(Logged("couldnt create new task called: Editor", kError), 1);

    menu->GetImpl()->Continue();
    for (int i = 0; i < 80 && CStub::Started().empty(); ++i) {
        clock.Advance(17);
        manager->Update();
    }
    EXPECT_EQ(CStub::Started(), "?open_map?");
    EXPECT_NE(dynamic_cast<CStub*>(manager->GetSubTask()), nullptr);
    EXPECT_EQ(desktop->FindChildByName("mainmenu_window"), nullptr);
    manager->Stop();
    delete manager;
    pindle::SetSubTaskCreator("Game", previousGame);
    pindle::SetSubTaskCreator("Editor", previousEditor);
    pindle::CSolutionManager::Delete();
    pindle::CMouseCursor::Delete();
}

}  // namespace

// The interface stopped under the title screen ("stoptask(ui)" in the developer console):
// the desktop deletes its children first, the menu's window, the logo's input blocker and the
// load-level page among them; the menu goes on and ends without touching them again.
TEST_F(MainMenuTaskTest, TheDesktopGoingFirstLeavesTheMenuNothingToDeleteTwice)
{
    struct SCase
    {
        const char* what;
        bool intro;
        bool loadPage;
        bool quit;
    };
    const SCase cases[] = {
        {"the logo screen", true, false, false},
        {"the menu", false, false, false},
        {"the load-level page", false, true, false},
        {"the last fade after QUIT", false, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameOptions().showWelcomeMessage = false;
        desktop = vosk::ui::CDesktopWidget::GetSingleton();
        desktop->ResizeWH(1024, 768);
        std::unique_ptr<CPindleMainMenuTask> task = c.intro ? StartIntro() : StartWith(nullptr);
        Impl* impl = task->GetImpl();
        ASSERT_NE(impl, nullptr);
        if (c.intro) {
            ASSERT_NE(impl->GetLogoScreen(), nullptr);
            ASSERT_NE(impl->GetLogoScreen()->GetInputBlocker(), nullptr);
        }
        if (c.loadPage) {
            impl->RequestLoadPage();
            Frames(*task, 100);
            ASSERT_NE(impl->GetLoadPage(), nullptr);
        }
        if (c.quit)
            impl->Quit();

        vosk::ui::CDesktopWidget::Delete();
        EXPECT_EQ(impl->GetMenuWindow(), nullptr);
        EXPECT_EQ(impl->GetLoadPage(), nullptr);
        if (c.intro) {
            EXPECT_EQ(impl->GetLogoScreen()->GetInputBlocker(), nullptr);
        }
        task->ExecuteCommand("EscPressed()");
        Frames(*task, 30);
        task->Stop();
        task.reset();
    }
}
