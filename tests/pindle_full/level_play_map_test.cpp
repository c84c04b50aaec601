// Level play with its world map on a fake clock, over a small map of its own (the levels a
// and b and a landing point on island 1) and the game's map pictures: "?open_map?" at the
// last played level, a level picked on the map (the pause it raised lowered, the level loaded,
// the fade in), a won level that waits for the star counter and opens the map at itself, the
// played level that the map records stars under (never during a replay), the short menu over
// the map holding its drawing, the boxes' input level beside the open-menu button, the
// counter's corner during play, and solutions replayed from the map (VIEW in the solutions
// pop-up, a dropped recording, stale choices): no star recorded, the map back at the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "level_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgamemenu.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstarcounter.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/ui/clevelsolutionswidget.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/levelmapslots.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_file.h"

namespace level_play_map_test {

namespace {

namespace fs = std::filesystem;
using pindle::CPindleLevelList;
using pindle::CPindleLevelMap;
using pindle::CPindleTask;
typedef CPindleTask::CPindleTaskImpl Impl;
typedef Impl::State State;

const char* const kMapData =
    "<MapData>"
    "<LevelEntry id=\"0\" type=\"1\" island_id=\"1\"><LevelFilename>land1</LevelFilename>"
    "<GfxPosition x=\"100\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"1\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/a.xml</LevelFilename>"
    "<GfxPosition x=\"300\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"2\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/b.xml</LevelFilename>"
    "<GfxPosition x=\"500\" y=\"100\" /></LevelEntry>"
    "<Connection id_first=\"0\" id_second=\"1\" /><Connection id_first=\"1\" id_second=\"2\" />"
    "</MapData>";

// A level with the ball at (0, -5) and a star at the given point.
void WriteLevel(const std::string& file, float starX, float starY)
{
    leveltest::WriteBallLevel(file, b2Vec2(0, -5), b2Vec2(starX, starY));
}

class LevelPlayMapTest : public ::testing::Test
{
protected:
    LevelPlayMapTest()
    {
        pindle::CGlobalOptions::Create();
        Gameplay().drawingAnimationDuration = 0;
        SaveOptions();
        fs::create_directory_symlink(scenetest::GameFolder() / "data/gfx/ui", "data/gfx/ui");
        fs::create_directories("data/map");
        fs::create_directories("data/levels");
        fs::create_directories("temp");
        std::ofstream("data/map/map_data.xml") << kMapData;
        WriteLevel("data/levels/a.xml", 0, 0);  // the ball falls through the star
        WriteLevel("data/levels/b.xml", 20, -20);
        std::ofstream("data/level_list.xml")
            << "<LevelList show_map=\"1\" version=\"2\">\n"
               "  <Level completed=\"0\" filename=\"data/levels/a.xml\" island_id=\"1\" level_name=\"A\" position=\"1\" />\n"
               "  <Level completed=\"0\" filename=\"data/levels/b.xml\" island_id=\"1\" level_name=\"B\" position=\"2\" />\n"
               "</LevelList>\n";
    }
    ~LevelPlayMapTest() override
    {
        pindle::DeleteMapPopUpHandler();
        delete pindle::CBlackFaderUpdator::GetExisting();
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
    }

    static pindle::COptionsGameplay& Gameplay() { return *pindle::CGlobalOptions::GetSingleton()->gameplay; }
    // Level play undoes in-memory option changes at each level: they go through the file.
    static void SaveOptions()
    {
        fs::create_directories("data/dev");
        ASSERT_TRUE(vosk::SaveXmlFile(Gameplay(), "data/dev/gameplayoptions.xml", "GameplayOptions"));
        pindle::CGlobalOptions::GetSingleton()->Reload();
    }

    std::unique_ptr<CPindleTask> StartTask(const std::string& argument)
    {
        std::unique_ptr<CPindleTask> task(new CPindleTask);
        vosk::CConsoleParams params;
        params.AddString(argument);
        EXPECT_TRUE(task->Start(&params));
        return task;
    }
    void Frame(CPindleTask& task, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(17);
            task.Update();
        }
    }
    int CountLogged(const std::string& text) const
    {
        int count = 0;
        for (const auto& line : log.listener.lines)
            count += line.first.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // A solution of level a (no events: the ball falls through a's star by itself), known to
    // the solution manager under a.
    static void WriteSolutionOfA()
    {
        std::ofstream("recording.tmp") << "data/levels/a.xml\n";
        pindle::CPlaybackPlayer writer;
        writer.Open("recording.tmp");
        ASSERT_TRUE(writer.SaveSolution("solution.xml"));
        pindle::CLevelStats record;
        record.LevelFilename = "data/levels/a.xml";
        record.PlaybackFile = "solution.xml";
        record.drawn_objects = 1;
        pindle::CSolutionManager::GetSingleton()->AddSolution(record.LevelFilename, record);
    }
    // A star of b won earlier, saved in the player's list.
    static void WinAStarOfB()
    {
        CPindleLevelList::GetSingleton()->GetStarManager().SetStar("data/levels/b.xml", 3);
        ASSERT_TRUE(CPindleLevelList::GetSingleton()->SavePlayerList());
    }
    // Frames until the condition holds, at most the given number; false when it never did.
    template <typename Condition>
    bool FramesUntil(CPindleTask& task, Condition done, int most)
    {
        for (int i = 0; i < most && !done(); ++i)
            Frame(task);
        return done();
    }
    static std::string PlayerList()
    {
        std::ifstream in(vosk::GetUserDataWritePath("data/player_level_list.xml"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testsupport::CTempHome home;
    playtest::CEngineScope engine;
    scenetest::CGameFiles files{"data/gfx/the_ball.xml",     "data/gfx/the_ball.png",   "data/gfx/collectable.xml",
                                "data/gfx/collectable.png",  "data/gfx/black_hole.xml", "data/gfx/black_hole.png",
                                "data/gfx/game_colors.xml",  "data/gfx/big_star.xml",   "data/gfx/big_star.png",
                                "data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green.png"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
};

TEST_F(LevelPlayMapTest, OpenMapShowsTheLastPlayedLevelAndAPickedLevelLoadsFadingIn)
{
    CPindleLevelList::GetSingleton()->SetLastPlayedLevel("data/levels/b.xml");
    std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    ASSERT_TRUE(map->IsShown());
    EXPECT_EQ("data/levels/b.xml", map->GetImplementation()->GetCurrentLevel());
    EXPECT_FALSE(map->GetImplementation()->GetBall().IsNull()) << "b is on the map";
    EXPECT_TRUE(fs::exists("temp/map_camerastuff.txt"));
    EXPECT_EQ(1, impl->GetPauseCount());
    EXPECT_EQ(State::kMap, impl->GetState());

    // The level stands behind the map; "Reset()", "LoadNextLevel()" (no level to end: no fade
    // to black over the map) and a second opening change nothing.
    Frame(*task, 10);
    task->ExecuteCommand("Reset()");
    task->ExecuteCommand("LoadNextLevel()");
    const pindle::CBlackFaderUpdator* fade = pindle::CBlackFaderUpdator::GetExisting();
    EXPECT_TRUE(!fade || fade->GetFader()->GetMode() != pindle::CTitleFader::kToBlack);
    impl->OpenMap("", false);
    EXPECT_EQ(1, impl->GetPauseCount()) << "one map, one pause";
    EXPECT_EQ(State::kMap, impl->GetState());
    EXPECT_EQ(0, CountLogged("Loaded level:"));
    EXPECT_EQ(nullptr, impl->GetPhysicsTask()->FindBall());

    // A level picked on the map: once the map's fade has run, the level loads and fades in.
    pindle::CLevelMapWidget* view = map->GetImplementation()->GetIslandView();
    view->PlayLevel("data/levels/a.xml");
    int frames = 0;
    while (map->IsShown() && frames < 200) {
        Frame(*task);
        ++frames;
    }
    ASSERT_FALSE(map->IsShown());
    EXPECT_GT(frames * 17, 1400);
    EXPECT_EQ(0, impl->GetPauseCount());
    EXPECT_EQ(State::kAppearing, impl->GetState());
    EXPECT_EQ(1, CountLogged("Loaded level: data/levels/a.xml"));
    ASSERT_NE(impl->GetPhysicsTask()->FindBall(), nullptr);
    ASSERT_NE(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
    EXPECT_EQ(pindle::CTitleFader::kFromBlack, pindle::CBlackFaderUpdator::GetExisting()->GetFader()->GetMode());
    EXPECT_EQ("data/levels/a.xml", map->GetPlayedLevel());
    EXPECT_EQ("data/levels/a.xml", map->GetCurrentLevel());
    EXPECT_EQ("data/levels/a.xml", CPindleLevelList::GetSingleton()->GetLastPlayedLevel());
    ASSERT_NE(map->GetStarCounter(), nullptr);
    EXPECT_EQ(1, map->GetStarCounter()->GetState()) << "shown as the level starts";

    // The level stands while it fades in (no step: the ball stays where it started), and
    // plays once the fade has ended.
    pindle::CPhysicsTask* physics = impl->GetPhysicsTask();
    const b2Vec2 ballAt = physics->FindBall()->GetCenterPosition();
    int fadedAt = -1;
    for (int frame = 0; frame < 300; ++frame) {
        const pindle::CBlackFaderUpdator* job = pindle::CBlackFaderUpdator::GetExisting();
        if (!job || job->GetFader()->GetVisibleAmount() >= 1.0f) {
            fadedAt = frame;  // in the frame before this one
            break;
        }
        ASSERT_EQ(0u, physics->GetScriptedEvents()->GetClock()) << "a step at frame " << frame;
        ASSERT_EQ(ballAt.y, physics->FindBall()->GetCenterPosition().y) << "frame " << frame;
        Frame(*task);
    }
    EXPECT_GE(fadedAt * 17, 2900) << "the fade in takes 3000 ms";
    Frame(*task, 3);
    EXPECT_EQ(State::kPlaying, impl->GetState());
    EXPECT_GT(physics->GetScriptedEvents()->GetClock(), 0u);
    EXPECT_GT(physics->FindBall()->GetCenterPosition().y, ballAt.y) << "the ball falls";
}

// A player who draws while the level still fades in starts it: the stroke begins after the
// level's first step and becomes a body; a press let go before that step draws nothing.
TEST_F(LevelPlayMapTest, APressWhileTheLevelFadesInStartsItAndItsStrokeIsDrawn)
{
    std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    map->GetImplementation()->GetIslandView()->PlayLevel("data/levels/a.xml");
    ASSERT_TRUE(FramesUntil(*task, [&] { return !map->IsShown(); }, 200));
    pindle::CPhysicsTask* physics = impl->GetPhysicsTask();
    const auto countBodies = [&] {
        int count = 0;
        for (b2Body* b = physics->GetWorld()->GetBodyList(); b; b = b->GetNext())
            ++count;
        return count;
    };
    const int bodiesBefore = countBodies();
    Frame(*task, 10);
    ASSERT_EQ(State::kAppearing, impl->GetState()) << "still fading in";

    // Pressed and let go within the frame: the level starts, nothing is drawn.
    impl->OnMouseMove(300, 200);
    impl->OnMouseButtonDown(1);
    impl->OnMouseButtonUp(1);
    EXPECT_EQ(State::kPlaying, impl->GetState());
    Frame(*task);
    EXPECT_GT(physics->GetScriptedEvents()->GetClock(), 0u) << "the level plays";
    EXPECT_EQ(bodiesBefore, countBodies());

    // A stroke begun during a fade (the next level's) is held for the first step, then drawn.
    impl->RestartLevel();
    pindle::FadeFromBlack(3000);
    Frame(*task, 10);
    ASSERT_EQ(State::kAppearing, impl->GetState());
    impl->OnMouseMove(300, 200);
    impl->OnMouseButtonDown(1);
    EXPECT_FALSE(impl->GetMouseController()->IsDrawing()) << "held for the first step";
    for (int x = 320; x <= 600; x += 40) {
        Frame(*task);
        impl->OnMouseMove(x, 200 + (x - 300) / 4);
        ASSERT_TRUE(impl->GetMouseController()->IsDrawing()) << "drawing from the first step on";
    }
    impl->OnMouseButtonUp(1);
    Frame(*task, 5);
    EXPECT_EQ(bodiesBefore + 1, countBodies()) << "the stroke became a body";
}

TEST_F(LevelPlayMapTest, AWonLevelWaitsForTheStarCounterAndOpensTheMapAtItself)
{
    Gameplay().waitBeforeLoadingNextLevel = 0;
    SaveOptions();
    std::unique_ptr<CPindleTask> task = StartTask("data/levels/a.xml");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    int frames = 0;
    while (!impl->GetPhysicsTask()->IsLevelFinished() && frames < 300) {
        Frame(*task);
        ++frames;
    }
    ASSERT_TRUE(impl->GetPhysicsTask()->IsLevelFinished());
    EXPECT_NE(PlayerList().find("data/levels/a.xml_s0"), std::string::npos) << "saved as it was won";
    EXPECT_EQ(1, map->GetStarCounter()->GetStarCount());
    ASSERT_TRUE(map->IsStarCounterBusy());

    // The level ends only once the star has flown and burst; with no wait, on that frame.
    const unsigned int wonAt = map->GetStarCounter()->GetTime();
    while (impl->GetState() != State::kEnding && frames < 600) {
        EXPECT_TRUE(map->IsStarCounterBusy());
        Frame(*task);
        ++frames;
    }
    ASSERT_EQ(State::kEnding, impl->GetState());
    EXPECT_FALSE(map->IsStarCounterBusy());
    EXPECT_GE(map->GetStarCounter()->GetTime() - wonAt, 1500u);

    while (!map->IsShown() && frames < 800) {
        Frame(*task);
        ++frames;
    }
    ASSERT_TRUE(map->IsShown());
    EXPECT_EQ("data/levels/a.xml", map->GetImplementation()->GetCurrentLevel()) << "at the finished level";
    EXPECT_TRUE(CPindleLevelList::GetSingleton()->IsLevelCompleted(1));
    EXPECT_EQ(nullptr, impl->GetPhysicsTask()->FindBall());
    EXPECT_EQ(1, impl->GetPauseCount());
}

TEST_F(LevelPlayMapTest, StarsCountUnderThePlayedLevelAndNeverInAReplay)
{
    std::unique_ptr<CPindleTask> task = StartTask("data/levels/b.xml");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    EXPECT_EQ(pindle::GetCollectableListener(), static_cast<pindle::ICollectableListener*>(map));
    pindle::CStarManager& stars = CPindleLevelList::GetSingleton()->GetStarManager();

    pindle::GetCollectableListener()->OnCollected(3, 100.0f, 100.0f);
    EXPECT_TRUE(stars.HasStar("data/levels/b.xml", 3));

    // A replay of a's solution: the map opens at a afterwards, and its stars never count.
    {
        std::ofstream("recording.tmp") << "data/levels/a.xml\n";
        pindle::CPlaybackPlayer writer;
        writer.Open("recording.tmp");
        ASSERT_TRUE(writer.SaveSolution("solution.xml"));
    }
    impl->PlaySolution("solution.xml", "data/levels/a.xml");
    EXPECT_EQ(CPindleLevelMap::kPlaybackLevel, map->GetPlayedLevel());
    EXPECT_EQ("data/levels/a.xml", map->GetCurrentLevel());
    pindle::GetCollectableListener()->OnCollected(0, 100.0f, 100.0f);
    EXPECT_FALSE(stars.HasStar("data/levels/a.xml", 0));
    EXPECT_FALSE(stars.HasStar(CPindleLevelMap::kPlaybackLevel, 0));

    // A restart plays the level itself again: its stars count.
    impl->RestartLevel();
    EXPECT_EQ("data/levels/a.xml", map->GetPlayedLevel());
    pindle::GetCollectableListener()->OnCollected(0, 100.0f, 100.0f);
    EXPECT_TRUE(stars.HasStar("data/levels/a.xml", 0));

    task->Stop();
    EXPECT_EQ(pindle::GetCollectableListener(), nullptr);
}

TEST_F(LevelPlayMapTest, TheShortMenuOverTheMapHoldsItsDrawingUntilItCloses)
{
    std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    ASSERT_TRUE(map->IsShown());
    pindle::CMapDrawingTool& pen = map->GetImplementation()->GetDrawingTool();
    task->ExecuteCommand("EscPressed()");
    ASSERT_NE(impl->GetMenu(), nullptr);
    EXPECT_EQ(nullptr, impl->GetMenu()->GetWidget()->GetRestartButton()) << "the short menu";
    EXPECT_EQ(2, impl->GetPauseCount());
    EXPECT_FALSE(pen.IsEnabled());
    map->GetImplementation()->OnMouseMove(900, 700);
    map->GetImplementation()->OnMouseButtonDown(1);
    EXPECT_FALSE(map->GetImplementation()->IsDrawing());

    task->ExecuteCommand("EscPressed()");
    EXPECT_TRUE(pen.IsEnabled()) << "given back as the menu closes";
    Frame(*task, 48);
    EXPECT_EQ(impl->GetMenu(), nullptr);
    EXPECT_EQ(1, impl->GetPauseCount());
    EXPECT_TRUE(map->IsShown());
}

TEST_F(LevelPlayMapTest, BesideTheOpenMenuButtonTheBoxesTakeClicksWithOneMoreDesktopChild)
{
    for (const int mouseOnly : {0, 1}) {
        SCOPED_TRACE(mouseOnly);
        Gameplay().mouseOnlyMenu = mouseOnly;
        std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
        Impl* impl = task->GetImpl();
        EXPECT_EQ(mouseOnly != 0, impl->GetOpenMenuButton() != nullptr);
        pindle::CCheapMouseController* boxes = impl->GetMap()->GetImplementation()->GetIslandView()->GetMouseController();
        ASSERT_NE(boxes, nullptr);
        const std::size_t children = vosk::ui::CDesktopWidget::GetSingleton()->GetChildren().size();
        EXPECT_EQ(std::size_t(1 + mouseOnly), children);
        EXPECT_EQ(unsigned(1 + mouseOnly), boxes->GetInputLevel());
        // A menu over the map silences them.
        impl->OpenMenu();
        EXPECT_GT(vosk::ui::CDesktopWidget::GetSingleton()->GetChildren().size(), boxes->GetInputLevel());
        task->Stop();
    }
}

TEST_F(LevelPlayMapTest, MovesDuringPlayShowTheCounterInTheCornerButNotWhilePaused)
{
    std::unique_ptr<CPindleTask> task = StartTask("data/levels/b.xml");
    Impl* impl = task->GetImpl();
    pindle::CStarCounter* counter = impl->GetMap()->GetStarCounter();
    ASSERT_NE(counter, nullptr);
    counter->Hide();
    impl->OnMouseMove(10, 10);
    EXPECT_EQ(2, counter->GetState());
    impl->OnMouseMove(300, 10);
    EXPECT_EQ(0, counter->GetState());
    task->Pause();
    impl->OnMouseMove(10, 10);
    EXPECT_EQ(0, counter->GetState());
}

TEST_F(LevelPlayMapTest, ViewInTheSolutionsPopUpReplaysWithoutAStarAndTheMapReturnsAtTheLevel)
{
    WriteSolutionOfA();
    WinAStarOfB();
    const std::string listBefore = PlayerList();
    ASSERT_NE(listBefore.find("data/levels/b.xml_s3"), std::string::npos);
    CPindleLevelList::GetSingleton()->SetLastPlayedLevel("data/levels/a.xml");
    std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    ASSERT_TRUE(map->IsShown());
    ASSERT_EQ(1, impl->GetPauseCount());

    // a's solutions pop-up over the island view (as a's box opens it); its solutions page,
    // the one row, VIEW.
    pindle::OpenLevelSolutionsPopUp("data/levels/a.xml", map->GetImplementation()->GetIslandView());
    EXPECT_EQ(1, CountLogged("Solutions for << data/levels/a.xml"));
    ASSERT_NE(pindle::GetMapPopUpHandler(), nullptr);
    auto* popUp = dynamic_cast<pindle::CLevelSolutionsWidget*>(pindle::GetMapPopUpHandler()->GetPopUp());
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(FramesUntil(*task, [&] { return !popUp->IsMoving(); }, 100));
    popUp->GetPlayPage()->solutionsTab->clicked.Emit();
    Frame(*task);
    ASSERT_NE(popUp->GetSolutionsPage(), nullptr);
    ASSERT_EQ(1u, popUp->GetSolutionsPage()->rows.size());
    popUp->GetSolutionsPage()->rows[0]->clicked.Emit(0);
    popUp->GetSolutionsPage()->viewSolution->clicked.Emit();

    // The map fades out and hands the solution over: the replay fades in.
    ASSERT_TRUE(FramesUntil(*task, [&] { return !map->IsShown(); }, 300));
    EXPECT_EQ(0, impl->GetPauseCount());
    ASSERT_TRUE(impl->IsPlayback());
    EXPECT_EQ(State::kReplay, impl->GetState());
    EXPECT_EQ("data/levels/a.xml", impl->GetPlaybackLevel());
    EXPECT_EQ(CPindleLevelMap::kPlaybackLevel, map->GetPlayedLevel());
    EXPECT_NE(dynamic_cast<pindle::CPlaybackPlayer*>(impl->GetGameplay().GetPlayback()), nullptr);
    EXPECT_NE(impl->GetStopButton(), nullptr);
    ASSERT_NE(impl->GetPhysicsTask()->FindBall(), nullptr) << "the level the solution carries";
    ASSERT_NE(pindle::CBlackFaderUpdator::GetExisting(), nullptr);
    EXPECT_EQ(pindle::CTitleFader::kFromBlack, pindle::CBlackFaderUpdator::GetExisting()->GetFader()->GetMode());
    EXPECT_EQ(0, CountLogged("DoStarAnimation"));

    // The ball takes a's star, the replay ends, and the map opens at a after the level.
    ASSERT_TRUE(FramesUntil(*task, [&] { return map->IsShown(); }, 1200));
    EXPECT_EQ("data/levels/a.xml", map->GetImplementation()->GetCurrentLevel());
    EXPECT_FALSE(map->GetImplementation()->GetBall().IsNull());
    EXPECT_EQ(1, CountLogged("DoStarAnimation")) << "opened as after a level";
    EXPECT_EQ(1, impl->GetPauseCount());
    EXPECT_TRUE(impl->GetPlaybackLevel().empty());
    EXPECT_EQ(nullptr, impl->GetStopButton());
    EXPECT_EQ(nullptr, impl->GetPhysicsTask()->FindBall());
    EXPECT_EQ("data/levels/a.xml", CPindleLevelList::GetSingleton()->GetLastPlayedLevel());

    // No star and no progress: the player's list is as it was.
    EXPECT_FALSE(CPindleLevelList::GetSingleton()->GetStarManager().HasStar("data/levels/a.xml", 0));
    EXPECT_FALSE(CPindleLevelList::GetSingleton()->IsLevelCompleted(1));
    EXPECT_EQ(listBefore, PlayerList());
    EXPECT_EQ(std::string::npos, PlayerList().find("data/levels/a.xml_s"));
}

TEST_F(LevelPlayMapTest, ADroppedRecordingEndsTheReplayAtOnceAndTheMapReturnsAtTheLevel)
{
    WinAStarOfB();
    const std::string listBefore = PlayerList();
    std::ofstream("junk.xml") << "<Playback version=\"1.2.0\" >\n  <Level>\n";
    std::ofstream("words.txt") << "no recording here\n";
    struct SCase
    {
        const char* what;
        const char* file;
    };
    const SCase cases[] = {
        {"missing", "gone.xml"},
        {"cut short, no level text", "junk.xml"},
        {"neither a solution nor a recording", "words.txt"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CPindleLevelList::GetSingleton()->SetLastPlayedLevel("data/levels/a.xml");
        std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
        Impl* impl = task->GetImpl();
        CPindleLevelMap* map = impl->GetMap();
        ASSERT_TRUE(map->IsShown());
        const int dropped = CountLogged("Solution dropped, no level to replay: ");

        map->GetImplementation()->GetIslandView()->PlayLevelSolution(c.file, "data/levels/a.xml");
        ASSERT_TRUE(FramesUntil(*task, [&] { return !map->IsShown(); }, 300));
        EXPECT_EQ(dropped + 1, CountLogged("Solution dropped, no level to replay: "));
        EXPECT_EQ(0, impl->GetPauseCount());
        EXPECT_EQ(State::kEnding, impl->GetState()) << "the replay ends at once";
        EXPECT_TRUE(impl->IsPlayback());
        EXPECT_EQ(nullptr, impl->GetGameplay().GetPlayback());
        EXPECT_EQ(nullptr, impl->GetStopButton());
        EXPECT_EQ(CPindleLevelMap::kPlaybackLevel, map->GetPlayedLevel());

        ASSERT_TRUE(FramesUntil(*task, [&] { return map->IsShown(); }, 200));
        EXPECT_EQ("data/levels/a.xml", map->GetImplementation()->GetCurrentLevel());
        EXPECT_EQ(1, impl->GetPauseCount());
        EXPECT_FALSE(impl->GoToMenu());
        EXPECT_EQ(listBefore, PlayerList());
        task->Stop();
    }

    // Started as a replay (a file dropped on the window) there is no level to go back to:
    // towards the main menu.
    std::unique_ptr<CPindleTask> task(new CPindleTask);
    vosk::CConsoleParams params;
    params.AddString("gone.xml");
    params.AddString("playback");
    ASSERT_TRUE(task->Start(&params));
    Impl* impl = task->GetImpl();
    EXPECT_EQ(State::kEnding, impl->GetState());
    for (int i = 0; i < 200 && !impl->GoToMenu(); ++i) {
        clock.Advance(17);
        impl->Update();
    }
    EXPECT_TRUE(impl->GoToMenu());
    EXPECT_EQ(listBefore, PlayerList());
}

TEST_F(LevelPlayMapTest, ASolutionChosenOnceTheMapHasGoneChangesNothingAndPausesStayBalanced)
{
    WriteSolutionOfA();
    CPindleLevelList::GetSingleton()->SetLastPlayedLevel("data/levels/a.xml");
    std::unique_ptr<CPindleTask> task = StartTask("?open_map?");
    Impl* impl = task->GetImpl();
    CPindleLevelMap* map = impl->GetMap();
    pindle::CLevelMapWidget* view = map->GetImplementation()->GetIslandView();
    // VIEW twice: the map leaves once.
    view->PlayLevelSolution("solution.xml", "data/levels/a.xml");
    view->PlayLevelSolution("solution.xml", "data/levels/a.xml");
    ASSERT_TRUE(FramesUntil(*task, [&] { return !map->IsShown(); }, 300));
    ASSERT_TRUE(impl->IsPlayback());
    EXPECT_EQ(0, impl->GetPauseCount());
    const pindle::IPlayback* player = impl->GetGameplay().GetPlayback();

    // During the fade in, and again during the fade out at the replay's end: stale.
    impl->OnSolutionSelected("solution.xml", "data/levels/b.xml");
    EXPECT_EQ(player, impl->GetGameplay().GetPlayback());
    EXPECT_EQ("data/levels/a.xml", impl->GetPlaybackLevel());
    EXPECT_EQ(0, impl->GetPauseCount());
    ASSERT_TRUE(FramesUntil(*task, [&] { return impl->GetState() == State::kEnding; }, 600));
    impl->OnSolutionSelected("solution.xml", "data/levels/b.xml");
    EXPECT_EQ(0, impl->GetPauseCount());
    EXPECT_EQ(State::kEnding, impl->GetState());
    ASSERT_TRUE(FramesUntil(*task, [&] { return map->IsShown(); }, 200));
    EXPECT_EQ("data/levels/a.xml", map->GetImplementation()->GetCurrentLevel());
    EXPECT_EQ(1, impl->GetPauseCount());

    // Chosen under the pause menu over the map: the map's pause goes, the menu's stays until
    // the menu has gone.
    task->ExecuteCommand("EscPressed()");
    ASSERT_EQ(2, impl->GetPauseCount());
    impl->OnSolutionSelected("solution.xml", "data/levels/a.xml");
    EXPECT_FALSE(map->IsShown());
    EXPECT_EQ(1, impl->GetPauseCount());
    task->ExecuteCommand("EscPressed()");
    ASSERT_TRUE(FramesUntil(*task, [&] { return impl->GetMenu() == nullptr; }, 100));
    EXPECT_EQ(0, impl->GetPauseCount());
    EXPECT_TRUE(impl->IsPlayback());
    EXPECT_NE(impl->GetPhysicsTask()->FindBall(), nullptr);
}

}  // namespace

}  // namespace level_play_map_test
