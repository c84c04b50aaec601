// The solution recorder: the lines of the temporary recording, the stroke files and their
// numbering, what happens before a level and when the folder cannot be written, the name
// and time stamp of a saved solution, and, in a running gameplay, automatic recording, the
// recording commands and a saved solution with its statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_scope.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace solution_recorder_test {

namespace {

using pindle::CPlaybackRecorder;
using testsupport::CTempHome;
typedef vosk::CColor<unsigned char> Color;
typedef vosk::math::CVector2<int> Point;

// Relative path, so it is resolved against the current folder of the running test. The tests read
// this file while the recorder that writes it is still alive.
const char* const kTemp = "data/recordings/temp/current_recording.tmp";

// Builds a stroke of two points whose simplified path equals the full one. The rectangle takes the
// points as given, without sorting them, so callers must pass x0 <= x1 and y0 <= y1 to get a valid
// minimum and maximum.
pindle::CMousePath Stroke(float x0, float y0, float x1, float y1)
{
    pindle::CMousePath path;
    path.PathPoints = {{x0, y0}, {x1, y1}};
    path.SimplifiedPathPoints = path.PathPoints;
    path.RectMin = {x0, y0};
    path.RectMax = {x1, y1};
    return path;
}

// Each Update advances the recorder's step counter by one, and that counter is the time written
// into each event. Steps of 12 and then 18 therefore put the next event at time 30.
void Steps(CPlaybackRecorder& recorder, int count)
{
    for (int i = 0; i < count; ++i)
        recorder.Update();
}

// Needs XDG_DOCUMENTS_DIR to be set, because a std::string cannot be built from a null pointer.
// The result ends in a slash so that a file name can be appended directly; a caller that needs the
// bare folder path has to cut it off.
std::string SolutionFolder() { return std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pindle/My Solutions/"; }

// A folder that does not exist gives an empty list instead of an exception, through the error
// code. The names are sorted because a directory iterator returns entries in no fixed order.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class RecorderTest : public ::testing::Test
{
protected:
    // Both managers are global and would carry their contents into the next test. TearDown runs
    // before the fixture's members are destroyed, so the home and the log still exist while they
    // are deleted.
    void TearDown() override
    {
        pindle::CSolutionManager::Delete();
        pindle::CPindleLevelList::Delete();
    }

    CTempHome home;
    logtest::CRecordedLog log;
};

TEST_F(RecorderTest, EventsAreWrittenOneLineEachByteForByte)
{
    CPlaybackRecorder recorder;
    recorder.Start("data/levels/one.xml");
    Steps(recorder, 12);
    recorder.OnRightClick(Point(300, 200));
    Steps(recorder, 18);
    recorder.OnMousePath(Stroke(1, 2, 40, 50), Color(255, 128, 0, 255));
    // An alpha of 0 leaves out the colour field together with its closing bar, so this line ends
    // right after the file name.
    recorder.OnMousePath(Stroke(1, 2, 40, 50), Color(1, 2, 3, 0));
    recorder.OnLeftClick(Point(-4, 7));
    recorder.Update();
    recorder.OnReset();
    recorder.OnMousePath(Stroke(1, 2, 40, 50), Color(0x0a, 0, 0, 0x01));
    // The fields are action, step, x and y, and for strokes also the file and the colour. The
    // colour is one hexadecimal number with alpha highest, then blue, green and red: (255, 128, 0,
    // 255) gives ff0080ff. It is not padded, so 0100000a appears as 100000a. A reset alone does
    // not restart the steps, hence 31 on the last line.
    EXPECT_EQ(testsupport::ReadFile(kTemp),
              "data/levels/one.xml\n"
              "1|12|300|200|\n"
              "2|30|0|0|data/recordings/temp/mouse_path_1.xml|ff0080ff\n"
              "2|30|0|0|data/recordings/temp/mouse_path_2.xml\n"
              "4|30|-4|7|\n"
              "5|31|0|0|\n"
              "2|31|0|0|data/recordings/temp/mouse_path_3.xml|100000a\n");
    pindle::CMousePath read;
    ASSERT_TRUE(vosk::LoadXmlFile(read, "data/recordings/temp/mouse_path_1.xml", "MousePath"));
    EXPECT_EQ(read.PathPoints, Stroke(1, 2, 40, 50).PathPoints);
    // rfind with position 0 can match only at the very start, so this checks that the root element
    // comes first, with no XML declaration before it.
    EXPECT_EQ(testsupport::ReadFile("data/recordings/temp/mouse_path_1.xml").rfind("<MousePath>", 0), 0u);
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST_F(RecorderTest, NothingIsWrittenBeforeStartAndANewLevelStartsAfresh)
{
    {
        // The inner scope ends this recorder's life before the next one is created, so the two
        // never share the temporary file.
        CPlaybackRecorder recorder;
        recorder.OnReset();
        recorder.OnRightClick(Point(1, 1));
        EXPECT_FALSE(std::filesystem::exists("data")) << "OnReset before Start writes nothing";

        Steps(recorder, 5);
        recorder.OnNextLevel();  // no recording yet: no event, but a fresh file
        // The 5 steps counted before any level are dropped, so a level's events start from step 0.
        EXPECT_EQ(recorder.GetStepCounter(), 0u);
        EXPECT_EQ(testsupport::ReadFile(kTemp), "\n");

        recorder.Start("data/levels/one.xml");
        recorder.OnMousePath(Stroke(0, 0, 9, 9), Color());
        Steps(recorder, 3);
        recorder.OnNextLevel();
        recorder.Start("data/levels/two.xml");
        recorder.OnMousePath(Stroke(0, 0, 9, 9), Color());
        // The stroke of level one is gone from the file, and its 3 steps no longer count, so the
        // time is 0. The default colour writes no colour field. Only the stroke number survives
        // the change of level, which is why this is file 2.
        EXPECT_EQ(testsupport::ReadFile(kTemp), "data/levels/two.xml\n2|0|0|0|data/recordings/temp/mouse_path_2.xml\n")
            << "numbering goes on across levels";
    }
    CPlaybackRecorder fresh;
    fresh.Start("data/levels/one.xml");
    fresh.OnMousePath(Stroke(0, 0, 9, 9), Color());
    EXPECT_EQ(fresh.GetPathCounter(), 1u) << "a new recorder numbers from 1 again";
    EXPECT_NE(testsupport::ReadFile(kTemp).find("mouse_path_1.xml"), std::string::npos);
}

TEST_F(RecorderTest, AnUnwritableFolderIsReportedOnceAndCountingGoesOn)
{
    CTempHome::MakeFolder("data");
    // A plain file under this name makes it impossible to create the temp folder below it, so
    // every write of the recorder fails. The parent folder has to exist first for this file to be
    // written.
    CTempHome::WriteFile("data/recordings", "a file where the folder should be");
    CPlaybackRecorder recorder;
    recorder.Start("data/levels/one.xml");
    recorder.OnMousePath(Stroke(0, 0, 9, 9), Color());
    recorder.OnRightClick(Point(1, 1));
    recorder.OnMousePath(Stroke(0, 0, 9, 9), Color());
    // Both strokes are numbered although neither could be stored.
    EXPECT_EQ(recorder.GetPathCounter(), 2u);
    int errors = 0;
    for (const auto& line : log.listener.lines)
        errors += line.first.find("Recording, cannot write") != std::string::npos ? 1 : 0;
    // The start, two strokes and a click all meet the same obstacle, yet they produce a single
    // message.
    EXPECT_EQ(errors, 1);
}

TEST_F(RecorderTest, SolutionNamesKeepLettersDigitsAndBlanksAndFallBack)
{
    // The sources are tried in the order level, list, recording, and the first one that still has
    // a letter or digit after cleaning wins. Blanks alone do not count: "   ", "::" and "../" all
    // fail, which leaves "solution". Since dots and slashes are removed, "../../x" becomes "x" and
    // a name cannot lead out of the solutions folder.
    struct SCase
    {
        const char* level;
        const char* list;
        const char* recording;
        const char* name;
    };
    const SCase cases[] = {
        {"Draw a Box", "List Name", "run", "Draw a Box"},
        {"", "Fun: Level #3", "run", "Fun Level 3"},
        {"../../x", "List", "run", "x"},
        {"..\\/:*?", "data/levels/a.xml", "run", "datalevelsaxml"},
        {"", "", "my run!", "my run"},
        {"   ", "::", "../", "solution"},
        {"", "", "", "solution"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(pindle::PickSolutionName(c.level, c.list, c.recording), c.name) << c.level << "|" << c.list;

    std::tm afternoon{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026, written as 2601.
    afternoon.tm_year = 126;
    afternoon.tm_mon = 0;
    afternoon.tm_mday = 2;
    afternoon.tm_hour = 15;
    afternoon.tm_min = 7;
    std::tm night = afternoon;
    night.tm_hour = 3;
    // The hour is on a 12-hour clock without a morning or afternoon mark, so 15:07 and 03:07 give
    // the same stamp.
    EXPECT_EQ(pindle::FormatSolutionStamp(afternoon), "260102-0307");
    EXPECT_EQ(pindle::FormatSolutionStamp(night), "260102-0307");
}

TEST_F(RecorderTest, SavesOfOneMinuteGetNumberedNamesUnderMySolutions)
{
    CTempHome::MakeFolder("data");
    // The level file itself carries no name, so the solution takes its name from this list entry,
    // cleaned to "Fun Level 3".
    CTempHome::WriteFile("data/level_list.xml",
                         "<LevelList version=\"2\" ><Level position=\"1\" filename=\"data/levels/one.xml\" "
                         "level_name=\"Fun: Level #3\" /></LevelList>\n");
    CTempHome::MakeFolder("data/levels");
    CTempHome::WriteFile("data/levels/one.xml", "<Level>\n</Level>\n");
    CPlaybackRecorder recorder;
    recorder.Start("data/levels/one.xml");
    recorder.OnRightClick(Point(3, 4));
    // Two saves within one minute (tried again when a minute boundary falls between them).
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Files left by a first attempt would change both the numbering and the count of two files
        // below.
        std::filesystem::remove_all(SolutionFolder());
        const std::time_t before = std::time(nullptr);
        recorder.Save(nullptr);
        const std::string first = recorder.GetLastSolutionPath();
        recorder.Save(nullptr);
        const std::string second = recorder.GetLastSolutionPath();
        // Equal minute numbers before and after prove that both saves fell into the minute of the
        // earlier time, so its stamp can be used to predict the names.
        if (before / 60 != std::time(nullptr) / 60)
            continue;
        std::tm local{};
        localtime_r(&before, &local);
        const std::string base = SolutionFolder() + "Fun Level 3 - " + pindle::FormatSolutionStamp(local);
        EXPECT_EQ(first, base + ".xml");
        // The number follows the stamp without a separator, so a stamp ending in 0307 becomes
        // 03071 for the second file.
        EXPECT_EQ(second, base + "1.xml");
        EXPECT_EQ(FilesIn(SolutionFolder()).size(), 2u);
        break;
    }
    EXPECT_TRUE(pindle::CSolutionManager::GetSingleton()->GetSolutions().empty()) << "no statistics without a task";
    pindle::CPlaybackPlayer player;
    player.Open(recorder.GetLastSolutionPath());
    ASSERT_EQ(player.GetEvents().size(), 1u);
    EXPECT_EQ(player.GetEvents()[0].x, 3);
}

// Deletes the engine's global console (and with it the log) after every other member.
class RecordingGameplayTest : public ::testing::Test
{
protected:
    // Runs after the members are built. It writes a real level file with one ball, made by a
    // temporary physics task. The caller owns the XML tree returned by SaveLevelToXml and has to
    // free it.
    RecordingGameplayTest()
    {
        pindle::CPhysicsTask task;
        task.AddBall(b2Vec2(0, -5));
        vosk::CXmlNode* root = task.SaveLevelToXml();
        std::filesystem::create_directories("data/levels");
        vosk::XmlWriteFile(root, "data/levels/one.xml");
        vosk::CXmlNode::FreeNode(root);
    }
    // The body runs before the members are destroyed, so these global objects go while the engine
    // and graphics members still exist.
    ~RecordingGameplayTest() override
    {
        pindle::CMouseCursor::Delete();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
        pindle::CSolutionManager::Delete();
        pindle::CPindleLevelList::Delete();
    }

    playtest::CEngineScope engine;
    scenetest::CGameFiles files{"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/game_colors.xml"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{5000};
    logtest::CRecordedLog log;
};

TEST_F(RecordingGameplayTest, AutomaticRecordingAndTheCommandsInstallTheControllersListener)
{
    // Set before the gameplay is constructed, because its recorder is expected to be in place
    // before any level is loaded.
    pindle::CGlobalOptions::Create()->debug->automaticRecording = true;
    pindle::CPindleGameplay game;
    auto* recorder = dynamic_cast<CPlaybackRecorder*>(game.GetPlayback());
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(game.GetMouseController()->GetListener(), recorder);
    EXPECT_EQ(testsupport::ReadFile(kTemp), "\n") << "no level yet";
    game.LoadLevel("data/levels/one.xml");
    EXPECT_EQ(testsupport::ReadFile(kTemp), "data/levels/one.xml\n");

    game.ExecuteScript("RecordingStart(debug run)");
    // Fetched again, since the command may have replaced the earlier recorder; the old pointer is
    // not used from here on.
    auto* named = dynamic_cast<CPlaybackRecorder*>(game.GetPlayback());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetRecordingName(), "debug run");
    EXPECT_EQ(game.GetMouseController()->GetListener(), named);
    game.ExecuteScript("RecordingStop()");
    EXPECT_EQ(game.GetPlayback(), nullptr);
    EXPECT_EQ(game.GetMouseController()->GetListener(), nullptr) << "the recorder took itself off";
    game.ExecuteScript("RecordingStart");
    ASSERT_NE(dynamic_cast<CPlaybackRecorder*>(game.GetPlayback()), nullptr);
    // Without an argument the recording gets the default name "solution".
    EXPECT_EQ(dynamic_cast<CPlaybackRecorder*>(game.GetPlayback())->GetRecordingName(), "solution");
    for (const auto& line : log.listener.lines)
        EXPECT_EQ(line.first.find("Unknown command"), std::string::npos) << line.first;
}

TEST_F(RecordingGameplayTest, ASavedSolutionHoldsWhatWasDoneSinceTheLastResetWithTheLevelsStatistics)
{
    pindle::CGlobalOptions::Create()->debug->automaticRecording = true;
    pindle::CPindleGameplay game;
    game.LoadLevel("data/levels/one.xml");
    auto* recorder = dynamic_cast<CPlaybackRecorder*>(game.GetPlayback());
    ASSERT_NE(recorder, nullptr);
    // Two strokes, then a reset as level play makes it, then one stroke after 7 steps.
    Steps(*recorder, 4);
    recorder->OnMousePath(Stroke(1, 2, 40, 50), Color(255, 0, 0, 255));
    recorder->OnMousePath(Stroke(1, 2, 40, 50), Color(255, 0, 0, 255));
    recorder->OnReset();
    // Loading the level again starts the recording afresh, so the two earlier strokes disappear
    // and the next one is saved with time 7, not 11.
    game.LoadLevel("data/levels/one.xml");
    Steps(*recorder, 7);
    recorder->OnMousePath(Stroke(5, 6, 70, 80), Color(0, 255, 0, 255));
    // Filled in by hand after the load, because the strokes went straight to the recorder and
    // nothing was drawn in the game.
    game.GetScriptedEvents()->GetLevelStats()->drawn_objects = 1;
    game.GetPhysicsTask()->GetLevelMetaData().levelName = "Draw a Box";
    game.SavePlayback();

    const std::string path = recorder->GetLastSolutionPath();
    ASSERT_FALSE(path.empty());
    // Only the beginning is compared, because the rest of the name depends on the real time of the
    // save.
    EXPECT_EQ(path.rfind(SolutionFolder() + "Draw a Box - ", 0), 0u) << path;
    const std::string text = testsupport::ReadFile(path);
    EXPECT_EQ(Count(text, "action=\"2\""), 1);
    EXPECT_NE(text.find("action=\"2\" time=\"7\""), std::string::npos);
    pindle::CPlaybackPlayer player;
    player.Open(path);
    ASSERT_EQ(player.GetEvents().size(), 1u);
    // The right edge of 70 identifies the stroke made after the reset; the earlier ones end at 40.
    EXPECT_EQ(player.GetEvents()[0].stroke->RectMax.x, 70.0f);
    ASSERT_NE(player.GetLevelStatsRecord(), nullptr);
    EXPECT_EQ(player.GetLevelStatsRecord()->drawn_objects, 1);
    for (const auto& line : log.listener.lines)
        EXPECT_EQ(line.first.find("checksum mismatch"), std::string::npos);

    const auto solutions = pindle::CSolutionManager::GetSingleton()->GetLevelSolutions("data/levels/one.xml");
    ASSERT_EQ(solutions.size(), 1u);
    EXPECT_EQ(solutions[0].PlaybackFile, path);
    EXPECT_EQ(solutions[0].drawn_objects, 1);

    // A solution that cannot be written is not added.
    std::filesystem::remove_all(SolutionFolder());
    // The trailing slash is cut off so that a file can take the folder's place. The temporary
    // stream closes at the end of this statement, before the next save.
    std::ofstream(SolutionFolder().substr(0, SolutionFolder().size() - 1)) << "a file in the folder's place";
    game.SavePlayback();
    // A failed save clears the path instead of keeping that of the previous solution.
    EXPECT_TRUE(recorder->GetLastSolutionPath().empty());
    // The one entry left is from the first save; it stays listed even though its file was removed
    // with the folder.
    EXPECT_EQ(pindle::CSolutionManager::GetSingleton()->GetLevelSolutions("data/levels/one.xml").size(), 1u);
}

}  // namespace

}  // namespace solution_recorder_test
