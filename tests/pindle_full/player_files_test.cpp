// The player's files past their caps: a solutions index, a level list and a map record far
// larger than any player's, or just past the cap of elements, are each refused with one line
// and the player told once, the rest of the progress is read, and no save writes over the
// refused file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/playerfiles.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/hostile_player_files.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/userfolders.h"

namespace player_files_test {

namespace {

using pindle::CPindleLevelList;
using pindle::CSolutionManager;

const char* const kLevelListFile = "data/player_level_list.xml";
const char* const kColorsFile = "data/map/map_colors.xml";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Colors(std::size_t count)
{
    std::string text = "<ColorScheme>\n  <CurrentColor>0</CurrentColor>\n";
    for (std::size_t i = 0; i < count; ++i)
        text += "  <Color a=\"255\" b=\"90\" g=\"60\" r=\"40\" />\n";
    return text + "</ColorScheme>\n";
}

struct SPastTheCap
{
    const char* name;
    const char* file;    // relative to the user data folder
    const char* what;    // the player's words in the message
    const char* reason;  // a part of the line
    std::function<std::string()> text;
};

const SPastTheCap kCases[] = {
    {"solutions index of 100,000 records", pindle::kSolutionManagerFile, "Your stored solutions",
     "is larger than 8388608 bytes", [] { return hostileplayerfiles::SolutionsIndex(100000); }},
    {"solutions index one element past the cap", pindle::kSolutionManagerFile, "Your stored solutions",
     "has more than 65536 elements",
     [] { return hostileplayerfiles::SolutionsIndex(hostileplayerfiles::kSolutionsAtTheCap + 1); }},
    {"level list of 100,000 levels", kLevelListFile, "Your progress through the levels",
     "is larger than 8388608 bytes", [] { return hostileplayerfiles::LevelList(100000); }},
    {"level list one element past the cap", kLevelListFile, "Your progress through the levels",
     "has more than 65536 elements", [] { return hostileplayerfiles::LevelListPastTheCap(); }},
    {"map colours one element past the cap", kColorsFile, "Your map records and drawings",
     "has more than 65536 elements", [] { return Colors(pindle::kMaxPlayerFileElements - 1); }},
};

std::vector<std::string> Warnings(const logtest::CRecordedLog& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.listener.lines)
        if (line.second >= vosk::LOG_WARNING)
            lines.push_back(line.first);
    return lines;
}

// Reads the three player files as the game does.
struct SProgress
{
    SProgress()
    {
        CSolutionManager::Delete();
        CSolutionManager::GetSingleton()->Load(vosk::GetUserDataReadPath(pindle::kSolutionManagerFile),
                                               pindle::kSolutionManagerRoot);
        CPindleLevelList::Delete();
        CPindleLevelList::GetSingleton();
        colors = resources.GetResource(kColorsFile, true);
    }
    ~SProgress()
    {
        CSolutionManager::Delete();
        CPindleLevelList::Delete();
    }
    pindle::CXmlResourceManager resources;
    pindle::CXmlResourceManager::CXmlResource* colors = nullptr;
};

// Each file past its cap, the other two as a player leaves them: the one is refused with its
// line and one message, the others are read; saving everything leaves the refused file as it
// was, with one line and no message that progress could not be saved; a second reading of it
// tells the player nothing more.
TEST(PlayerFiles, AFilePastItsCapIsRefusedAndKeptAndTheRestOfTheProgressIsRead)
{
    for (const SPastTheCap& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::CTempHome home;
        pindle::ResetSaveNotices();
        pindle::ForgetRefusedPlayerFiles();
        const std::string solutions = vosk::GetUserDataWritePath(pindle::kSolutionManagerFile);
        const std::string levels = vosk::GetUserDataWritePath(kLevelListFile);
        const std::string colors = vosk::GetUserDataWritePath(kColorsFile);
        WriteText(solutions, hostileplayerfiles::SolutionsIndex(2));
        WriteText(levels, hostileplayerfiles::LevelList(3));
        WriteText(colors, Colors(2));
        const std::string hostile = vosk::GetUserDataWritePath(c.file);
        WriteText(hostile, c.text());
        const std::string hostileBytes = ReadText(hostile);

        logtest::CRecordedLog log;
        {
            SProgress progress;
            std::vector<std::string> lines = Warnings(log);
            std::string all;
            for (const auto& line : log.listener.lines)
                all += line.first;
            ASSERT_EQ(1u, lines.size()) << all;
            EXPECT_NE(std::string::npos, lines[0].find(c.reason)) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find(vosk::GetFileName(hostile))) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find("nothing was read")) << lines[0];

            const bool solutionsRefused = hostile == solutions;
            const bool levelsRefused = hostile == levels;
            const bool colorsRefused = hostile == colors;
            EXPECT_EQ(solutionsRefused ? 0u : 2u,
                      CSolutionManager::GetSingleton()->GetLevelSolutions("data/levels/l0.xml").size());
            EXPECT_EQ(!levelsRefused, CPindleLevelList::GetSingleton()->IsLevelCompleted("data/levels/l2.xml"));
            ASSERT_NE(progress.colors, nullptr);
            EXPECT_EQ(colorsRefused, progress.colors->document.IsNull());

            std::string title, text;
            ASSERT_TRUE(pindle::TakeSaveNotice(title, text));
            EXPECT_EQ("Progress not read", title);
            EXPECT_EQ(0u, text.find(c.what)) << text;
            EXPECT_FALSE(pindle::TakeSaveNotice(title, text)) << "one message";

            // Everything saved: the refused file stays as it was, with a line of its own.
            log.listener.lines.clear();
            EXPECT_EQ(!solutionsRefused, pindle::SavePlayerSolutions());
            EXPECT_EQ(!levelsRefused, CPindleLevelList::GetSingleton()->SavePlayerList());
            progress.colors->changed = true;
            progress.resources.SaveModified();
            EXPECT_EQ(colorsRefused, progress.colors->changed) << "a refused record waits, unsaved";
            EXPECT_EQ(hostileBytes, ReadText(hostile));
            lines = Warnings(log);
            ASSERT_EQ(1u, lines.size());
            EXPECT_NE(std::string::npos, lines[0].find("not saved")) << lines[0];
            EXPECT_FALSE(pindle::TakeSaveNotice(title, text)) << "no message that progress was not saved";
            progress.colors->changed = false;
        }
        {
            SProgress again;
            std::string title, text;
            EXPECT_FALSE(pindle::TakeSaveNotice(title, text)) << "the player is told once";
        }
        EXPECT_EQ(hostileBytes, ReadText(hostile));
        pindle::ForgetRefusedPlayerFiles();
    }
}

// A file within the caps is read whole, however many records it holds: the largest solutions
// index is read and saved back with the same records.
TEST(PlayerFiles, AnIndexAtTheCapIsReadAndSaved)
{
    testsupport::CTempHome home;
    pindle::ForgetRefusedPlayerFiles();
    const std::string path = vosk::GetUserDataWritePath(pindle::kSolutionManagerFile);
    WriteText(path, hostileplayerfiles::SolutionsIndex(hostileplayerfiles::kSolutionsAtTheCap));
    logtest::CRecordedLog log;
    CSolutionManager index;
    ASSERT_TRUE(index.Load(path, pindle::kSolutionManagerRoot));
    std::size_t records = 0;
    for (const auto& level : index.GetSolutions())
        records += level.second.size();
    EXPECT_EQ(hostileplayerfiles::kSolutionsAtTheCap, records);
    EXPECT_TRUE(Warnings(log).empty());
    ASSERT_TRUE(index.Save(path, pindle::kSolutionManagerRoot));
    CSolutionManager again;
    ASSERT_TRUE(again.Load(path, pindle::kSolutionManagerRoot));
    EXPECT_EQ(index.GetSolutions().size(), again.GetSolutions().size());
}

}  // namespace

}  // namespace player_files_test
