// The in-game menu on a fake clock, alone and in level play: its shimmer and title, its kinds,
// its buttons and the one-way closing; level play's Escape, the outcome of each button at its
// delay, the pause count (also after a refused second open), the edge buttons, and the
// tutorial runner that level play shares with the scripted events (never during a replay).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "level_play_test_support.h"
#include "level_test_support.h"
#include "overlay_fade_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgamemenu.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/ctutorials.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/menu_test_support.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"

namespace level_play_menu_test {

namespace {

using pindle::CGameMenu;
using pindle::CPindleTask;
typedef CPindleTask::CPindleTaskImpl Impl;

// A level with the ball far from its star, so that it never ends by itself.
void WriteLevel(const std::string& file)
{
    leveltest::WriteBallLevel(file, b2Vec2(0, -5), b2Vec2(20, -20));
}

class MenuTest : public ::testing::Test
{
protected:
    MenuTest()
    {
        pindle::CGlobalOptions::Create();
        Gameplay().drawingAnimationDuration = 0;
        menutest::CopyMenuFiles();
        for (const char* file : {"data/gfx/title_fader_00.png", "data/gfx/title_fader_02.png",
                                 "data/gfx/title_fader_03.png", "data/gfx/title_fader_04.png",
                                 "data/gfx/title_fader_05.png", "data/gfx/title_fader_01.png"})
            scenetest::CGameFiles::Copy(file);
        std::filesystem::create_directories("data/levels");
        WriteLevel("data/levels/a.xml");
        std::ofstream("data/level_list.xml")
            << "<LevelList show_map=\"1\" version=\"2\">\n"
               "  <Level completed=\"0\" filename=\"data/levels/a.xml\" island_id=\"1\" level_name=\"A\" position=\"1\" />\n"
               "</LevelList>\n";
    }
    ~MenuTest() override
    {
        vosk::ui::CDesktopWidget::Delete();
        delete pindle::CBlackFaderUpdator::GetExisting();
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
    }

    static pindle::COptionsGameplay& Gameplay() { return *pindle::CGlobalOptions::GetSingleton()->gameplay; }

    // One due animation step of the menu (more than 17 ms later).
    void Step(CGameMenu& menu, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(18);
            menu.Update();
        }
    }

    std::unique_ptr<CPindleTask> StartTask(const std::vector<std::string>& args)
    {
        std::unique_ptr<CPindleTask> task(new CPindleTask);
        vosk::CConsoleParams params;
        for (const std::string& a : args)
            params.AddString(a);
        EXPECT_TRUE(task->Start(&params));
        return task;
    }
    // The task as the kernel task "Game", so that the console's "Game::" lines reach it; the
    // caller deletes it.
    CPindleTask* StartKernelTask(const std::string& level)
    {
        vosk::CConsoleParams params;
        params.AddString(level);
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("game", "Game", 10, &params));
        return dynamic_cast<CPindleTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
    }
    void Frame(CPindleTask& task, unsigned int ms = 17)
    {
        clock.Advance(ms);
        task.Update();
    }
    int CountLogged(const std::string& text) const
    {
        return static_cast<int>(std::count_if(log.listener.lines.begin(), log.listener.lines.end(),
                                              [&](const std::pair<std::string, int>& line) {
                                                  return line.first.find(text) != std::string::npos;
                                              }));
    }
    static void Click(vosk::ui::CButtonWidget* button)
    {
        ASSERT_NE(button, nullptr);
        button->clicked.Emit();
    }

    playtest::CAudioSpyScope audio;
    testsupport::CTempHome home;
    playtest::CEngineScope engine{true};  // the audio spy's scope ends the kernel after it
    scenetest::CGameFiles files{"data/gfx/the_ball.xml",   "data/gfx/the_ball.png",   "data/gfx/collectable.xml",
                                "data/gfx/collectable.png", "data/gfx/black_hole.xml", "data/gfx/black_hole.png",
                                "data/gfx/game_colors.xml"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
};

TEST_F(MenuTest, OverlayImagesAndCursor)
{
    pindle::CMouseCursor* cursor = pindle::CMouseCursor::GetSingleton();
    cursor->SetCursor(3);
    const std::size_t stacked = cursor->GetStack().size();
    {
        CGameMenu menu(CGameMenu::kLevelMenu);
        EXPECT_EQ(0, cursor->GetKind());
        EXPECT_EQ(stacked + 1, cursor->GetStack().size());
        ASSERT_EQ(4u, menu.GetFadeImages().size());
        for (std::size_t i = 0; i < 4; ++i) {
            vosk::CSprite* image = menu.GetFadeImages()[i].Get();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ("data/gfx/title_fader_0" + std::to_string(i + 2) + ".png", image->GetFileName());
            EXPECT_EQ(26, image->GetZ());
            EXPECT_EQ(0, image->GetAlpha());
            EXPECT_EQ(1024, image->GetRect().w);
            EXPECT_EQ(768, image->GetRect().h);
            EXPECT_FALSE(image->GetUseCamera());
            EXPECT_GE(menu.GetTargets()[i], 0);
            EXPECT_LE(menu.GetTargets()[i], 96);
        }
        ASSERT_NE(menu.GetTitleImage(), nullptr);
        EXPECT_EQ("data/gfx/title_fader_00.png", menu.GetTitleImage()->GetFileName());
        EXPECT_EQ(27, menu.GetTitleImage()->GetZ());
        ASSERT_NE(menu.GetWidget(), nullptr);
        EXPECT_EQ("mainmenu Window", menu.GetWidget()->GetName());
        EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton(), menu.GetWidget()->GetParent());
    }
    EXPECT_EQ(3, cursor->GetKind()) << "the cursor is popped with the menu";
    EXPECT_EQ(stacked, cursor->GetStack().size());
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("mainmenu Window"), nullptr);
}

// Each fade image eases to its target over a cycle of 65 steps, exactly there at counter 64;
// then new targets are drawn. Steps come only when more than 17 ms have passed.
TEST_F(MenuTest, FadeImagesReachTheirTargetsAtCounter64)
{
    CGameMenu menu(CGameMenu::kLevelMenu);
    clock.Advance(17);
    menu.Update();
    EXPECT_EQ(0, menu.GetStepCounter()) << "17 ms is not more than the interval";
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::vector<int> targets = menu.GetTargets();
        Step(menu, 64);
        EXPECT_EQ(64, menu.GetStepCounter());
        Step(menu);
        EXPECT_EQ(0, menu.GetStepCounter());
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(targets[i], menu.GetFadeImages()[i]->GetAlpha()) << i;
    }
    // Closing: every target 0, reached at the end of the running cycle; no new targets.
    Step(menu, 10);
    menu.Close();
    EXPECT_EQ(std::vector<int>(4, 0), menu.GetTargets());
    Step(menu, 55);
    EXPECT_EQ(0, menu.GetStepCounter());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0, menu.GetFadeImages()[i]->GetAlpha()) << i;
    EXPECT_EQ(std::vector<int>(4, 0), menu.GetTargets());
}

// Closing sends every fade image to 0, each one above 0 falling in every step (as the editor
// menu's do): mid-cycle, with most of the way still ahead, a step of less than one still
// takes the alpha down. The targets are the test's: image 0 stands at 20 when the menu
// closes with 35 steps left (a fall of 0.57 a step), image 1 high, image 2 rising from 3 and
// image 3 at 0.
TEST_F(MenuTest, ClosingTakesEveryFadeImageDownInEveryStep)
{
    CGameMenu menu(CGameMenu::kLevelMenu, overlayfadetest::Targets({20, 96, 3, 0, 20, 50, 96, 0}));
    Step(menu, 65 + 30);
    ASSERT_EQ(20, menu.GetFadeImages()[0]->GetAlpha());
    overlayfadetest::ExpectEveryImageFallsWhileClosing(
        menu.GetOverlayFade(), [&] { menu.Close(); }, [&] { Step(menu); });
}

TEST_F(MenuTest, TitleRisesTo175AndFallsBy2WhileClosing)
{
    CGameMenu menu(CGameMenu::kShortMenu);
    Step(menu, 174);
    EXPECT_EQ(174, menu.GetTitleImage()->GetAlpha());
    Step(menu);
    EXPECT_EQ(175, menu.GetTitleImage()->GetAlpha());
    Step(menu, 20);
    EXPECT_EQ(175, menu.GetTitleImage()->GetAlpha()) << "stays there";
    menu.Close();
    Step(menu);
    EXPECT_EQ(173, menu.GetTitleImage()->GetAlpha());
    Step(menu, 86);
    EXPECT_EQ(1, menu.GetTitleImage()->GetAlpha());
    Step(menu);
    EXPECT_EQ(0, menu.GetTitleImage()->GetAlpha()) << "not below 0";
}

TEST_F(MenuTest, KindsAndTheirButtons)
{
    menutest::SetStarCount(1);  // END LEVEL and END PLAYBACK exist only with stars
    struct SCase
    {
        int kind;
        bool restart, end, close;
    };
    for (const SCase& c : {SCase{1, true, true, true}, SCase{2, false, true, true}, SCase{0, false, false, false},
                           SCase{7, false, false, false}, SCase{-1, false, false, false}}) {
        SCOPED_TRACE(c.kind);
        CGameMenu menu(c.kind);
        pindle::CMainMenuWidget* w = menu.GetWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(c.restart, w->GetRestartButton() != nullptr);
        EXPECT_EQ(c.close, w->GetContinueButton() != nullptr) << "CLOSE of the level and playback menus";
        ASSERT_NE(w->GetQuitButton(), nullptr);
        ASSERT_NE(w->GetLoadLevelButton(), nullptr);
        // END LEVEL / END PLAYBACK, or the short menu's CLOSE in that place: both close.
        Click(w->GetLoadLevelButton());
        EXPECT_TRUE(menu.IsClosing());
        EXPECT_EQ(c.end, menu.endRequested);
        delete pindle::CBlackFaderUpdator::GetExisting();
    }
}

TEST_F(MenuTest, ButtonsRecordRequestsOnlyWhileOpenButEndAlways)
{
    menutest::SetStarCount(1);
    {
        CGameMenu menu(CGameMenu::kLevelMenu);
        Click(menu.GetWidget()->GetContinueButton());
        EXPECT_TRUE(menu.IsClosing());
        Click(menu.GetWidget()->GetRestartButton());
        Click(menu.GetWidget()->GetQuitButton());
        EXPECT_FALSE(menu.restartRequested) << "RESTART after CLOSE does nothing";
        EXPECT_FALSE(menu.quitRequested);
        EXPECT_EQ(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
        Click(menu.GetWidget()->GetLoadLevelButton());
        EXPECT_TRUE(menu.endRequested) << "END LEVEL after CLOSE still ends";
        ASSERT_NE(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
        EXPECT_EQ(pindle::CTitleFader::kToBlack, pindle::CBlackFaderUpdator::GetExisting()->GetFader()->GetMode());
        delete pindle::CBlackFaderUpdator::GetExisting();
    }
    {
        CGameMenu menu(CGameMenu::kLevelMenu);
        clock.Advance(50);
        Click(menu.GetWidget()->GetQuitButton());
        EXPECT_TRUE(menu.quitRequested);
        EXPECT_TRUE(menu.IsClosing());
        EXPECT_EQ(std::vector<std::string>{"StopMusicFadeOut( 1000 )"}, audio.Lines());
        ASSERT_NE(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
        clock.Advance(300);
        EXPECT_EQ(300u, menu.GetTimeClosing());
        Click(menu.GetWidget()->GetRestartButton());
        EXPECT_FALSE(menu.restartRequested);
        clock.Set(clock.Now() - 400);
        EXPECT_EQ(0u, menu.GetTimeClosing()) << "a clock set back before the closing does not wrap";
    }
}

class LevelPlayMenuTest : public MenuTest
{
};

TEST_F(LevelPlayMenuTest, EscapeOpensAndClosesAndThePauseCountReturnsToZero)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();
    Frame(*task);
    task->ExecuteCommand("EscPressed()");
    ASSERT_NE(impl->GetMenu(), nullptr);
    EXPECT_EQ(1, impl->GetPauseCount());
    ASSERT_NE(impl->GetMenu()->GetWidget()->GetRestartButton(), nullptr) << "the level menu";
    // The game stands while the menu is open.
    const b2Vec2 ball = impl->GetPhysicsTask()->FindBall()->GetCenterPosition();
    for (int i = 0; i < 20; ++i)
        Frame(*task);
    EXPECT_EQ(ball.y, impl->GetPhysicsTask()->FindBall()->GetCenterPosition().y);

    // A second open is refused: one removal brings the count back to 0.
    impl->OpenMenu();
    CGameMenu* first = impl->GetMenu();
    impl->OpenMenu();
    EXPECT_EQ(first, impl->GetMenu());
    EXPECT_EQ(1, impl->GetPauseCount());

    task->ExecuteCommand("EscPressed()");
    ASSERT_TRUE(impl->GetMenu()->IsClosing());
    Frame(*task, 800);
    EXPECT_NE(impl->GetMenu(), nullptr) << "800 ms is not more than 800 ms";
    Frame(*task, 1);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    EXPECT_EQ(0, impl->GetPauseCount());
    Frame(*task, 100);
    EXPECT_NE(ball.y, impl->GetPhysicsTask()->FindBall()->GetCenterPosition().y) << "the game goes on";
}

// A box over the level pauses level play, and the menu takes no steps until it goes: the pause
// puts the menu where its slide ends, open (in its place, the shade at 175) or closing (away,
// every image clear).
TEST_F(LevelPlayMenuTest, APauseForABoxPutsTheMenuWhereItsSlideEnds)
{
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();
    Frame(*task);
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "opening");
        task->ExecuteCommand("EscPressed()");
        Frame(*task);
        CGameMenu* menu = impl->GetMenu();
        ASSERT_TRUE(menu && menu->GetWidget());
        ASSERT_EQ(menu->IsClosing(), closing);
        ASSERT_TRUE(menu->GetWidget()->IsSliding());
        task->Pause();
        EXPECT_FALSE(menu->GetWidget()->IsSliding());
        EXPECT_EQ(menu->GetWidget()->GetRect().y, int(menu->GetWidget()->GetSlideTarget().y));
        EXPECT_EQ(menu->GetWidget()->GetRect().y < 0, closing);
        ASSERT_NE(menu->GetTitleImage(), nullptr);
        EXPECT_EQ(menu->GetTitleImage()->GetAlpha(), closing ? 0 : int(pindle::COverlayFade::kShadeAlpha));
        for (const auto& image : menu->GetFadeImages())
            EXPECT_TRUE(image.IsNull() || !closing || image->GetAlpha() == 0);
        task->Resume();
    }
}

// A release that comes while level play is paused (Escape opened the menu mid-stroke, the
// window lost the focus) still ends the stroke: after Resume nothing draws on, and a release
// of a button level play never had stays out.
TEST_F(LevelPlayMenuTest, AReleaseWhilePausedEndsTheStrokeItBelongsTo)
{
    struct SCase
    {
        const char* what;
        void (*pause)(CPindleTask&);
        void (*resume)(CPindleTask&);
    };
    const SCase cases[] = {
        {"the menu", [](CPindleTask& t) { t.ExecuteCommand("EscPressed()"); },
         [](CPindleTask& t) { t.ExecuteCommand("EscPressed()"); }},
        {"the focus lost", [](CPindleTask& t) { t.Pause(); }, [](CPindleTask& t) { t.Resume(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
        Impl* impl = task->GetImpl();
        Frame(*task);
        pindle::CMouseController* controller = impl->GetMouseController();
        impl->OnMouseMove(300, 200);
        impl->OnMouseButtonDown(1);
        for (int i = 1; i <= 5; ++i) {
            impl->OnMouseMove(300 + 20 * i, 200 + 5 * i);
            Frame(*task);
        }
        ASSERT_TRUE(controller->IsDrawing());

        c.pause(*task);
        ASSERT_EQ(1, impl->GetPauseCount());
        impl->OnMouseButtonUp(4);  // never pressed in level play
        impl->OnMouseButtonUp(1);
        EXPECT_FALSE(controller->IsButtonDown());
        EXPECT_FALSE(controller->IsDrawing()) << "the release ended the stroke";
        c.resume(*task);
        for (int i = 0; i < 60 && impl->GetPauseCount() != 0; ++i)
            Frame(*task, 100);
        ASSERT_EQ(0, impl->GetPauseCount());
        impl->OnMouseMove(700, 500);
        Frame(*task);
        EXPECT_FALSE(controller->IsDrawing());
        EXPECT_FALSE(controller->IsButtonDown());
    }
}

TEST_F(LevelPlayMenuTest, OutcomesAtTheirDelays)
{
    menutest::SetStarCount(1);
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();
    Frame(*task);

    // RESTART LEVEL: on the next frame, and the restarted level plays (and takes the mouse)
    // at once, while the menu slides away; the menu's removal leaves the pause count at 0.
    impl->OpenMenu();
    log.listener.lines.clear();
    Click(impl->GetMenu()->GetWidget()->GetRestartButton());
    Frame(*task);
    EXPECT_EQ(1, CountLogged("Loaded level: data/levels/a.xml"));
    EXPECT_FALSE(impl->GetMenu()->restartRequested);
    EXPECT_EQ(0, impl->GetPauseCount()) << "the restarted level is not held by the closing menu";
    const b2Vec2 restarted = impl->GetPhysicsTask()->FindBall()->GetCenterPosition();
    Frame(*task, 100);
    ASSERT_NE(impl->GetMenu(), nullptr) << "still sliding away";
    EXPECT_NE(restarted.y, impl->GetPhysicsTask()->FindBall()->GetCenterPosition().y) << "the level plays";
    Frame(*task, 700);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    EXPECT_EQ(0, impl->GetPauseCount()) << "the removal lowers nothing more";
    EXPECT_EQ(1, CountLogged("Loaded level: data/levels/a.xml")) << "once";
    impl->OpenMenu();
    EXPECT_EQ(1, impl->GetPauseCount()) << "a new menu pauses again";
    impl->ToggleMenu();
    Frame(*task, 801);
    EXPECT_EQ(0, impl->GetPauseCount());

    // END LEVEL, even after CLOSE: more than 700 ms after the closing began the map opens at
    // the level, fading in over 1000 ms.
    impl->OpenMenu();
    log.listener.lines.clear();
    Click(impl->GetMenu()->GetWidget()->GetContinueButton());
    Frame(*task, 300);
    Click(impl->GetMenu()->GetWidget()->GetLoadLevelButton());
    Frame(*task, 400);
    EXPECT_EQ(0, CountLogged("Loaded level:"));
    EXPECT_FALSE(impl->GetMap()->IsShown());
    Frame(*task, 1);
    ASSERT_TRUE(impl->GetMap()->IsShown());
    EXPECT_EQ("data/levels/a.xml", impl->GetMap()->GetImplementation()->GetCurrentLevel());
    EXPECT_EQ(0, CountLogged("Loaded level:"));
    ASSERT_NE(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
    EXPECT_EQ(pindle::CTitleFader::kFromBlack, pindle::CBlackFaderUpdator::GetExisting()->GetFader()->GetMode());
    Frame(*task, 100);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    EXPECT_EQ(1, impl->GetPauseCount()) << "the map's";

    // QUIT TO MENU of the short menu over the map: more than 700 ms after the closing began.
    impl->OpenMenu();
    EXPECT_EQ(impl->GetMenu()->GetWidget()->GetRestartButton(), nullptr) << "the short menu";
    Click(impl->GetMenu()->GetWidget()->GetQuitButton());
    Frame(*task, 700);
    EXPECT_FALSE(impl->GoToMenu());
    clock.Advance(1);
    impl->Update();
    EXPECT_TRUE(impl->GoToMenu());
}

TEST_F(LevelPlayMenuTest, OpenMenuButtonHidesWithTheMenuAndRunsItsLine)
{
    Gameplay().mouseOnlyMenu = 1;
    std::unique_ptr<CPindleTask> task(StartKernelTask("data/levels/a.xml"));
    ASSERT_NE(task, nullptr);
    Impl* impl = task->GetImpl();
    ASSERT_NE(impl->GetOpenMenuButton(), nullptr);
    ASSERT_NE(impl->GetOpenMenuButton()->GetWidget(), nullptr);
    EXPECT_EQ(impl->GetStopButton(), nullptr) << "only during a replay";
    Frame(*task, 30);
    EXPECT_NE(-100, impl->GetOpenMenuButton()->GetWidget()->GetRect().y) << "updated each frame: it slides";

    // A click runs mouseOnlyMenuExecute, "Game::EscPressed()", at the end of the next frame.
    Click(impl->GetOpenMenuButton()->GetWidget()->button);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    Frame(*task);
    ASSERT_NE(impl->GetMenu(), nullptr);
    EXPECT_EQ(1, impl->GetPauseCount());
    EXPECT_TRUE(impl->GetOpenMenuButton()->IsHidden());
    impl->ToggleMenu();
    Frame(*task, 801);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    EXPECT_FALSE(impl->GetOpenMenuButton()->IsHidden());
}

TEST_F(LevelPlayMenuTest, PlaybackMenuAndStopButton)
{
    menutest::SetStarCount(1);
    std::unique_ptr<CPindleTask> task = StartTask({"solution.xml", "playback"});
    Impl* impl = task->GetImpl();
    ASSERT_TRUE(impl->IsPlayback());
    impl->MakeStopButton();
    ASSERT_NE(impl->GetStopButton(), nullptr);
    vosk::ui::CWidgetWatch first(impl->GetStopButton()->GetWidget());
    impl->MakeStopButton();
    EXPECT_FALSE(first.IsAlive()) << "replaced";
    pindle::CStopMenuButton* stop = impl->GetStopButton();
    ASSERT_NE(stop, nullptr);

    task->ExecuteCommand("EscPressed()");
    ASSERT_NE(impl->GetMenu(), nullptr);
    pindle::CMainMenuWidget* w = impl->GetMenu()->GetWidget();
    EXPECT_EQ(w->GetRestartButton(), nullptr) << "the playback menu";
    ASSERT_NE(w->GetLoadLevelButton(), nullptr);
    EXPECT_TRUE(stop->IsHidden());
    task->ExecuteCommand("EscPressed()");
    Frame(*task, 801);
    EXPECT_FALSE(stop->IsHidden());

    // Both tutorial starts do nothing during a replay.
    impl->StartDefaultTutorial();
    impl->StartTutorial("data/tutorials/any.xml");
    EXPECT_TRUE(impl->GetTutorial().IsNull());
    EXPECT_TRUE(impl->GetScriptedEvents()->GetTutorial().IsNull());

    // A click on the stop button ends the replay.
    Click(stop->GetWidget()->button);
    Frame(*task);
    EXPECT_EQ(Impl::State::kEnding, impl->GetState());

    // A level load ends the replay and takes the stop button away.
    impl->LoadLevel("data/levels/a.xml");
    EXPECT_EQ(impl->GetStopButton(), nullptr);
}

TEST_F(LevelPlayMenuTest, TutorialRunnerIsSharedUpdatedAndDropped)
{
    for (const char* file : {"data/tutorials/text_draw_a_box.xml", "data/tutorials/text_draw_a_box.png",
                             "data/tutorials/text_use_esc_to.xml", "data/tutorials/text_use_esc_to.png"})
        scenetest::CGameFiles::Copy(file);
    std::ofstream("data/tutorials/steps.xml")
        << "<TutorialGeneric>"
           "<TutorialPage image_filename=\"data/tutorials/text_use_esc_to.xml\" event_trigger=\"event_access_menu\" />"
           "<TutorialPage image_filename=\"data/tutorials/text_draw_a_box.xml\" event_trigger=\"event_reset_level\" />"
           "</TutorialGeneric>";
    std::unique_ptr<CPindleTask> task = StartTask({"data/levels/a.xml"});
    Impl* impl = task->GetImpl();

    impl->StartDefaultTutorial();
    const pindle::CTutorialRunnerPtr box = impl->GetTutorial();
    ASSERT_FALSE(box.IsNull());
    EXPECT_EQ(0, box->GetType());
    EXPECT_TRUE(impl->GetScriptedEvents()->GetTutorial() == box);
    impl->StartDefaultTutorial();
    EXPECT_TRUE(impl->GetTutorial() == box) << "not while one runs";

    // A file tutorial replaces it; Escape and "Reset()" reach it after the menu and the reload.
    impl->StartTutorial("data/tutorials/steps.xml");
    const pindle::CTutorialRunnerPtr generic = impl->GetTutorial();
    ASSERT_FALSE(generic.IsNull());
    EXPECT_EQ(1, generic->GetType());
    EXPECT_TRUE(impl->GetScriptedEvents()->GetTutorial() == generic);
    auto* pages = dynamic_cast<pindle::CTutorialGeneric*>(generic.Get());
    ASSERT_NE(pages, nullptr);
    // Updated every frame, also while the menu holds the game.
    task->ExecuteCommand("EscPressed()");
    for (int i = 0; i < 250; ++i)
        Frame(*task, 15);
    EXPECT_EQ(2u, pages->GetPages().size()) << "the Escape came before the picture";
    EXPECT_GT(pages->GetPager().GetPageTime(), 3500);
    task->ExecuteCommand("EscPressed()");
    EXPECT_EQ(1u, pages->GetPages().size());
    Frame(*task, 801);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    for (int i = 0; i < 250; ++i)
        Frame(*task, 15);
    log.listener.lines.clear();
    task->ExecuteCommand("Reset()");
    EXPECT_EQ(1, CountLogged("Loaded level: data/levels/a.xml"));
    EXPECT_TRUE(pages->IsFinished());
    EXPECT_FALSE(impl->GetTutorial().IsNull()) << "dropped at its next update";
    Frame(*task, 15);
    EXPECT_TRUE(impl->GetTutorial().IsNull());
    EXPECT_TRUE(impl->GetScriptedEvents()->GetTutorial().IsNull());

    // A file that cannot be read: empty, finished and dropped at its first step.
    impl->StartTutorial("data/tutorials/missing.xml");
    ASSERT_FALSE(impl->GetTutorial().IsNull());
    Frame(*task, 15);
    EXPECT_TRUE(impl->GetTutorial().IsNull());
    EXPECT_TRUE(impl->GetScriptedEvents()->GetTutorial().IsNull());
}

// The level's start-up line starts the built-in tutorial once; a restart does not start a
// second one while the first runs.
TEST_F(LevelPlayMenuTest, StartUpScriptStartsTheDefaultTutorial)
{
    std::string text;
    {
        std::ifstream in("data/levels/a.xml");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = text.find("<Events>");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 8, "<OnEvent event=\"event_startup\"><ExecuteScript>Game::TutorialStart()</ExecuteScript></OnEvent>");
    std::ofstream("data/levels/a.xml") << text;
    std::unique_ptr<CPindleTask> task(StartKernelTask("data/levels/a.xml"));
    ASSERT_NE(task, nullptr);
    Impl* impl = task->GetImpl();
    EXPECT_TRUE(impl->GetTutorial().IsNull());
    Frame(*task);
    const pindle::CTutorialRunnerPtr runner = impl->GetTutorial();
    ASSERT_FALSE(runner.IsNull());
    EXPECT_EQ(0, runner->GetType());
    task->ExecuteCommand("Reset()");
    Frame(*task);
    EXPECT_TRUE(impl->GetTutorial() == runner);
    EXPECT_TRUE(impl->GetScriptedEvents()->GetTutorial() == runner);
}

}  // namespace

}  // namespace level_play_menu_test
