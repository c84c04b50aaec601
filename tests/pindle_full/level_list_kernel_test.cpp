// The level list in the program's own run: the kernel started in a copy of game/ with the
// game services as its hooks, HOME and the XDG folders on empty folders. Completing the
// tutorial names the next shipped level; when the services stop, the player's list in the
// user data folder holds the progress, also what changed after the last save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/gameservices.h"
#include "pindle_full/httptransfer.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/started_tasks.h"
#include "support/temp_home.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"

namespace {

namespace fs = std::filesystem;
using pindle::CPindleLevelList;

const char* const kTutorial = "data/levels/tutorial_draw_a_box.xml";
const char* const kSecond = "data/levels/down_the_ramp.xml";

TEST(LevelListKernel, TheTutorialCompletedInTheGamesRunIsSavedWhenTheServicesStop)
{
    testsupport::CTempHome home;
    ASSERT_FALSE(home.Root().empty());
    scenetest::CopyGameFolderHere();
    ASSERT_TRUE(fs::exists("data/level_list.xml"));
    testsupport::CTempHome::WriteFile("start.txt", testsupport::kWindowStartLines);
    const std::string player = home.Root() + "/data/Pindle/data/player_level_list.xml";
    {
        testsupport::CFakeClock clock(1000);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in this folder
        vosk::SApplicationHooks hooks;
        hooks.start = pindle::StartGameServices;
        hooks.end = pindle::StopGameServices;
        vosk::CApplication application;
        application.SetHooks(hooks);
        application.Init({"start.txt"});
        clock.Advance(17);
        ASSERT_TRUE(application.Step());

        CPindleLevelList* list = CPindleLevelList::GetSingleton();
        ASSERT_NE(list, nullptr);
        list->SetCurrentLevel(kTutorial);
        EXPECT_EQ(list->CompleteCurrentLevel(), kSecond);
        EXPECT_TRUE(fs::exists(player));
        list->SetLastPlayedLevel(kSecond);  // only the save at the stop writes this
        list->GetStarManager().SetStar(kSecond, 1);

        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
        for (int pass = 0; pass < 100 && application.Step(); ++pass)
            clock.Advance(17);
        application.Shutdown();
        EXPECT_EQ(CPindleLevelList::GetExisting(), nullptr) << "the services free the list";
        for (const char* name : {"Gfx", "Event", "Window"})
            delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        pindle::CCamera::Delete();
    }

    ASSERT_TRUE(fs::exists(player));
    CPindleLevelList saved;  // the shipped list, then the player's
    EXPECT_TRUE(saved.IsLevelCompleted(kTutorial));
    EXPECT_FALSE(saved.IsLevelCompleted(kSecond));
    EXPECT_EQ(saved.GetLastPlayedLevel(), kSecond);
    EXPECT_TRUE(saved.GetStarManager().HasStar(kSecond, 1));

    std::ifstream in("log.txt");
    ASSERT_TRUE(in.good());
    for (std::string line; std::getline(in, line);)
        EXPECT_NE(line.rfind("<!> ", 0), 0u) << line;
}

// A list made before the services start (here in a folder without levels, as by a camera or
// a menu of an earlier run in the same process) is not the run's list.
TEST(LevelListKernel, TheServicesStartWithTheRunsOwnList)
{
    {
        testsupport::CTempHome elsewhere;
        ASSERT_EQ(CPindleLevelList::GetSingleton()->GetLevelFilename(1), "");
    }
    testsupport::CTempHome home;
    scenetest::CGameFiles::Copy("data/level_list.xml");
    pindle::StartGameServices();
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    list->SetCurrentLevel(kTutorial);
    EXPECT_EQ(list->CompleteCurrentLevel(), kSecond);
    pindle::StopGameServices();
    EXPECT_EQ(CPindleLevelList::GetExisting(), nullptr);
    EXPECT_TRUE(pindle::GetHttpStopFlag().load()) << "the stop holds until the next start";
    pindle::StartGameServices();
    EXPECT_FALSE(pindle::GetHttpStopFlag().load()) << "a new run's transfers may go";
    pindle::StopGameServices();
}

// A second copy of the game on a player's folder in use (here: the lock taken by another open
// of its lock file, as another process would) says so once and saves nothing: the progress and
// the options stay as the first copy left them. Once the folder is free again, a run saves.
TEST(LevelListKernel, ACopyOnAFolderInUseSavesNothing)
{
    testsupport::CTempHome home;
    scenetest::CGameFiles::Copy("data/level_list.xml");
    const std::string folder = home.Root() + "/data/Pindle/";
    pindle::StartGameServices();
    EXPECT_FALSE(pindle::IsPlayerFolderShared());
    pindle::StopGameServices();
    const std::string options = folder + "data/dev/gameoptions.xml";
    const auto readFile = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(fs::exists(options));
    const auto before = fs::last_write_time(options);
    const std::string optionsText = readFile(options);

    const int other = ::open((folder + "pindle.lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    {
        logtest::CRecordedLog log;
        pindle::StartGameServices();
        EXPECT_TRUE(pindle::IsPlayerFolderShared());
        EXPECT_TRUE(pindle::ClaimPlayerFolderNotice());
        EXPECT_FALSE(pindle::ClaimPlayerFolderNotice()) << "the notice is shown once";
        CPindleLevelList* list = CPindleLevelList::GetSingleton();
        list->SetCurrentLevel(kTutorial);
        list->CompleteCurrentLevel();
        pindle::StopGameServices();
        int warnings = 0;
        for (const auto& line : log.listener.lines)
            warnings += line.first.find("Another copy of the game is using the player's folder") != std::string::npos;
        EXPECT_EQ(warnings, 1);
    }
    EXPECT_FALSE(fs::exists(folder + "data/player_level_list.xml"));
    EXPECT_EQ(readFile(options), optionsText);
    EXPECT_EQ(fs::last_write_time(options), before);
    ::close(other);

    pindle::StartGameServices();
    EXPECT_FALSE(pindle::IsPlayerFolderShared());
    CPindleLevelList::GetSingleton()->SetCurrentLevel(kTutorial);
    CPindleLevelList::GetSingleton()->CompleteCurrentLevel();
    pindle::StopGameServices();
    EXPECT_TRUE(fs::exists(folder + "data/player_level_list.xml"));
}

}  // namespace
