// The level list and the player's progress: how a player's list is read over the shipped one,
// the saved form and its round trip, look-ups and setters, completing levels, bad files and
// failed saves, and the star manager with its bonus stars and the new-star pop-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cstarmanager.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/temp_home.h"
#include "task_spy.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"

namespace {

using pindle::CPindleLevelList;
using pindle::CStarManager;
using testsupport::CTempHome;

// Relative to the user data folder. The failed-save test also looks for this text in the logged
// line.
const char* const kPlayerFile = "data/player_level_list.xml";

std::string File(const std::string& name) { return "data/levels/" + name + ".xml"; }

// One "Level" element.
std::string Level(const std::string& position, const std::string& name, const std::string& title = "",
                  int completed = 0, int island = 0)
{
    // Every attribute is written, even at its default, so an empty title gives level_name="" and
    // not a missing attribute. The values go in unescaped and must not contain XML special
    // characters.
    return "  <Level position=\"" + position + "\" filename=\"" + File(name) + "\" level_name=\"" + title +
           "\" completed=\"" + std::to_string(completed) + "\" island_id=\"" + std::to_string(island) + "\" />\n";
}

// The attributes are pasted in as given. An empty string leaves the root without a version, which
// some tests rely on.
std::string ListText(const std::string& rootAttributes, const std::string& body)
{
    return "<LevelList " + rootAttributes + ">\n" + body + "</LevelList>\n";
}

// A shipped list of eight levels a..h at positions 1..8 on island 1, named A..H.
std::string ShippedEight()
{
    std::string body;
    for (char c = 'a'; c <= 'h'; ++c)
        body += Level(std::to_string(c - 'a' + 1), std::string(1, c), std::string(1, char(c - 'a' + 'A')), 0, 1);
    return ListText("version=\"2\"", body);
}

// The first entries as "file name completed island" (file without folder and extension, "-"
// when empty), separated by " | ".
std::string Describe(const CPindleLevelList& list, int count = 10)
{
    // The limit keeps the text short for the list that grows to 10000 entries. Entries past it are
    // not shown, so tests that care about the tail check the count and the last file as well.
    std::string text;
    for (int i = 0; i < list.GetLevelCount() && i < count; ++i) {
        const pindle::CLevelListEntry& entry = list.GetLevels()[static_cast<size_t>(i)];
        std::string file = entry.filename.empty() ? "-" : std::filesystem::path(entry.filename).stem().string();
        text += (i ? " | " : "") + file + " " + (entry.level_name.empty() ? "-" : entry.level_name) + " " +
                (entry.completed ? "1" : "0") + " " + std::to_string(entry.island_id);
    }
    return text;
}

class LevelListTest : public ::testing::Test
{
protected:
    // Both managers are singletons, so what one test loaded would be seen by the next. They are
    // deleted here, while the temporary home still exists.
    void TearDown() override
    {
        CPindleLevelList::Delete();
        pindle::CSolutionManager::Delete();
    }

    // The player's list in the user data folder.
    std::string PlayerPath() const { return home.Root() + "/data/Pindle/" + kPlayerFile; }

    CTempHome home;  // empty working folder and user folders: a new list starts empty
    logtest::CRecordedLog log;
};

TEST_F(LevelListTest, APlayersListOverTheShippedOne)
{
    // Nine entries for eight levels: index 0 is an empty entry, so that a level's position is also
    // its index in the list.
    const std::string shipped =
        "- - 0 0 | a A 0 1 | b B 0 1 | c C 0 1 | d D 0 1 | e E 0 1 | f F 0 1 | g G 0 1 | h H 0 1";
    struct SCase
    {
        const char* what;
        std::string player;
        std::string entries;  // the first ten
        int count;
        int version;
        std::string last;  // the last entry's file
    };
    // The older-version case follows other rules than the rest: elements are matched by file name,
    // and their positions and titles are ignored. File a at position 7 marks entry 1 as completed
    // on island 4 but keeps the title A. zz is not listed and B differs from b in case, so both
    // are dropped. c takes island 7 with its flag still 0. Position 12 does not grow the list,
    // which stays at 9 entries while its version falls from 2 to 1.
    const SCase cases[] = {
        {"the same version: five positions replace entries 1-5, 6-8 stay",
         ListText("version=\"2\"", Level("1", "p", "P", 1, 3) + Level("2", "q", "Q", 0, 3) + Level("3", "r") +
                                       Level("4", "s") + Level("5", "t")),
         "- - 0 0 | p P 1 3 | q Q 0 3 | r - 0 0 | s - 0 0 | t - 0 0 | f F 0 1 | g G 0 1 | h H 0 1", 9, 2, File("h")},
        {"a newer version replaces position by position and raises the version",
         ListText("version=\"3\"", Level("2", "q", "Q", 1, 2)),
         "- - 0 0 | a A 0 1 | q Q 1 2 | c C 0 1 | d D 0 1 | e E 0 1 | f F 0 1 | g G 0 1 | h H 0 1", 9, 3, File("h")},
        {"without a version the file counts as the list's own",
         ListText("", Level("4", "x", "X", 1, 1)),
         "- - 0 0 | a A 0 1 | b B 0 1 | c C 0 1 | x X 1 1 | e E 0 1 | f F 0 1 | g G 0 1 | h H 0 1", 9, 2, File("h")},
        {"an older version carries completed flags and islands over by exact file name, and lowers the version",
         ListText("version=\"1\"", Level("7", "a", "Other", 1, 4) + Level("1", "zz", "Z", 1, 5) +
                                       Level("2", "B", "", 1, 5) + Level("3", "c", "", 0, 7) + Level("12", "x")),
         "- - 0 0 | a A 1 4 | b B 0 1 | c C 0 7 | d D 0 1 | e E 0 1 | f F 0 1 | g G 0 1 | h H 0 1", 9, 1, File("h")},
        {"positions 0, 10000 and -1 are skipped",
         ListText("version=\"2\"", Level("0", "x") + Level("10000", "y") + Level("-1", "z")), shipped, 9, 2,
         File("h")},
        {"position 9999 grows the list to 10000 entries", ListText("version=\"2\"", Level("9999", "far")),
         shipped + " | - - 0 0", 10000, 2, File("far")},
        {"a later element of the same position wins", ListText("", Level("3", "x", "X") + Level("3", "y", "Y")),
         "- - 0 0 | a A 0 1 | b B 0 1 | y Y 0 0 | d D 0 1 | e E 0 1 | f F 0 1 | g G 0 1 | h H 0 1", 9, 2, File("h")},
        {"elements without a position or a file name, with a position that is no number, or of another name",
         ListText("version=\"2\"", "<Level filename=\"data/levels/x.xml\" />\n<Level position=\"2\" />\n" +
                                       Level("two", "y") + "<Levels position=\"3\" filename=\"data/levels/z.xml\" />\n"),
         shipped, 9, 2, File("h")},
    };
    // Written under a name the list does not look for by itself, so each new list below starts
    // empty and loads it explicitly.
    CTempHome::WriteFile("shipped.xml", ShippedEight());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, because loading merges into what is there and one case's
        // entries and version would carry into the next.
        CPindleLevelList list;
        ASSERT_EQ(list.GetLevelCount(), 0) << "an empty home gives an empty list";
        ASSERT_TRUE(list.LoadFromFile("shipped.xml"));
        // Confirms the starting point, so that a difference further down can only come from the
        // player's file.
        ASSERT_EQ(Describe(list), shipped);
        CTempHome::WriteFile("player.xml", c.player);
        ASSERT_TRUE(list.LoadFromFile("player.xml"));
        EXPECT_EQ(Describe(list), c.entries);
        EXPECT_EQ(list.GetLevelCount(), c.count);
        EXPECT_EQ(list.GetVersion(), c.version);
        // Shows where growth ended: for position 9999 the last index is 9999 and holds far, while
        // in the other cases it is still 8 with h.
        EXPECT_EQ(list.GetLevelFilename(list.GetLevelCount() - 1), c.last);
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector. Skipped elements are passed over without a log line.
    EXPECT_TRUE(log.listener.lines.empty()) << log.listener.lines.front().first;
}

TEST_F(LevelListTest, ThePlayersListInTheUserFolderWinsOverTheShippedOne)
{
    std::filesystem::create_directories("data");
    // The user folder must exist before WriteFile puts the player's list there.
    std::filesystem::create_directories(home.Root() + "/data/Pindle/data");
    CTempHome::WriteFile("data/level_list.xml", ShippedEight());
    // Lists position 2 only, so entries 1 and 3 in the result must come from the shipped file and
    // the completed flag of b from this one.
    CTempHome::WriteFile(PlayerPath(), ListText("version=\"2\" show_map=\"0\"",
                                                "<LastPlayedLevel>data/levels/c.xml</LastPlayedLevel>\n" +
                                                    Level("2", "b", "B", 1, 1)));
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Describe(*list, 4), "- - 0 0 | a A 0 1 | b B 1 1 | c C 0 1");
    // The last played level and the map flag are found in the player's file alone, so these values
    // prove that it was read and not only merged entry by entry.
    EXPECT_EQ(list->GetLastPlayedLevel(), File("c"));
    EXPECT_FALSE(list->GetShowMap());
    // The last played level is c at index 3, yet the current level stays 0: loading does not
    // derive one from the other.
    EXPECT_EQ(list->GetCurrentLevel(), 0);
    EXPECT_EQ(CPindleLevelList::GetSingleton(), list);
}

// The saved form, byte for byte: attributes in name order, entry 0 first, bools as 1 and 0,
// the stars in key order (a repeated key keeps its first value, a false one stays).
TEST_F(LevelListTest, SavesTheWholeListAndReadsItBackTheSame)
{
    // The stars are deliberately out of key order, and a.xml_s0 comes twice with different values,
    // so the saved text shows both the sorting and which value was kept.
    CTempHome::WriteFile("in.xml", ListText("version=\"2\" show_map=\"1\"",
                                            "<LastPlayedLevel>data/levels/b.xml</LastPlayedLevel>\n" +
                                                Level("1", "a", "Alpha", 0, 1) + Level("2", "b", "", 1, 2) +
                                                "<StarManager>\n"
                                                "<StarData id=\"data/levels/b.xml_s1\" value=\"1\" />\n"
                                                "<StarData id=\"data/levels/a.xml_s0\" value=\"0\" />\n"
                                                "<StarData id=\"data/levels/a.xml_s0\" value=\"1\" />\n"
                                                "</StarManager>\n"));
    CPindleLevelList list;
    ASSERT_TRUE(list.LoadFromFile("in.xml"));
    // Loading sets the shown count to the stars that are true: b.xml_s1 is one, and a.xml_s0 kept
    // its first value 0 and does not count.
    EXPECT_EQ(list.GetStarManager().GetLastShownStarCount(), 1);
    // The upper-case A is folded in the key, so this star is saved as data/levels/a.xml_s3 and
    // sorts between the two loaded ones.
    list.GetStarManager().SetStar("data/levels/A.xml", 3);
    ASSERT_TRUE(list.SaveToFile("saved.xml", "LevelList"));
    // Entry 0 is written like the others, with position 0 and an empty file name. Childless
    // elements still get a closing tag on a line of its own, and the last played level's text
    // stands indented on its own line.
    const std::string golden =
        "<LevelList show_map=\"1\" version=\"2\" >\n"
        "  <LastPlayedLevel>\n"
        "    data/levels/b.xml\n"
        "  </LastPlayedLevel>\n"
        "  <Level completed=\"0\" filename=\"\" island_id=\"0\" level_name=\"\" position=\"0\" >\n"
        "  </Level>\n"
        "  <Level completed=\"0\" filename=\"data/levels/a.xml\" island_id=\"1\" level_name=\"Alpha\" position=\"1\" >\n"
        "  </Level>\n"
        "  <Level completed=\"1\" filename=\"data/levels/b.xml\" island_id=\"2\" level_name=\"\" position=\"2\" >\n"
        "  </Level>\n"
        "  <StarManager>\n"
        "    <StarData id=\"data/levels/a.xml_s0\" value=\"0\" >\n"
        "    </StarData>\n"
        "    <StarData id=\"data/levels/a.xml_s3\" value=\"1\" >\n"
        "    </StarData>\n"
        "    <StarData id=\"data/levels/b.xml_s1\" value=\"1\" >\n"
        "    </StarData>\n"
        "  </StarManager>\n"
        "</LevelList>\n";
    EXPECT_EQ(logtest::ReadFile("saved.xml"), golden);

    // Read back into a new list: entry 0 is skipped (position 0) and comes back empty, and
    // the same text is written again.
    CPindleLevelList again;
    // The last played level was saved with line breaks and indentation around it. These must be
    // trimmed on reading, or the second save would differ from the first.
    ASSERT_TRUE(again.LoadFromFile("saved.xml"));
    EXPECT_EQ(Describe(again), "- - 0 0 | a Alpha 0 1 | b - 1 2");
    // Two of the three stored stars are true: a.xml_s3 and b.xml_s1. The false a.xml_s0 is kept in
    // the file but not counted.
    EXPECT_EQ(again.GetStarManager().GetStarCount(false), 2);
    ASSERT_TRUE(again.SaveToFile("again.xml", "LevelList"));
    EXPECT_EQ(logtest::ReadFile("again.xml"), golden);
}

TEST_F(LevelListTest, LookUpsAndSettersByIndexAndByExactFileName)
{
    // Position 4 is left out on purpose. The highest position is 5, so the list gets indices 0 to
    // 5 and an empty entry at 4.
    CTempHome::WriteFile("in.xml", ListText("", Level("1", "a", "Alpha", 1, 1) + Level("2", "b", "", 0, 1) +
                                                    Level("3", "c", "Gamma", 1, 2) + Level("5", "e", "", 0, 2)));
    CPindleLevelList list;
    ASSERT_TRUE(list.LoadFromFile("in.xml"));
    ASSERT_EQ(list.GetLevelCount(), 6);  // entry 0 and a gap at 4

    // The indices just below and just past the valid range 0 to 5, and one far outside it. Each
    // gives the neutral answer instead of reaching into the vector.
    for (int index : {-1, 6, 1000}) {
        EXPECT_EQ(list.GetLevelFilename(index), "") << index;
        EXPECT_FALSE(list.IsLevelCompleted(index)) << index;
    }
    EXPECT_EQ(list.GetLevelFilename(0), "");
    EXPECT_FALSE(list.IsLevelCompleted(0));
    EXPECT_EQ(list.GetLevelFilename(3), File("c"));
    EXPECT_TRUE(list.IsLevelCompleted(3));

    EXPECT_EQ(list.GetLevelName(File("a")), "Alpha");
    EXPECT_EQ(list.GetLevelName(File("b")), File("b")) << "an empty name shows the file name";
    // An unlisted file gives an empty name, so a caller can tell it from a listed level without a
    // title, which gives its file name.
    EXPECT_EQ(list.GetLevelName(File("z")), "");
    EXPECT_EQ(list.GetLevelName("DATA/levels/a.xml"), "") << "file names compare with case";
    EXPECT_TRUE(list.IsLevelCompleted(File("a")));
    EXPECT_FALSE(list.IsLevelCompleted(File("z")));
    EXPECT_FALSE(list.IsLevelCompleted(""));  // entry 0's empty name is listed, never completed

    // Islands count entries with a file; entry 0 and the gap stand on island 0 without one.
    EXPECT_EQ(list.GetLevelCountOnIsland(0), 0);
    // a and b are on island 1 and only a is completed, hence 2 and 1. On island 2, c is completed
    // and e is not, hence 1.
    EXPECT_EQ(list.GetLevelCountOnIsland(1), 2);
    EXPECT_EQ(list.GetCompletedLevelCountOnIsland(1), 1);
    EXPECT_EQ(list.GetCompletedLevelCountOnIsland(2), 1);

    list.SetCurrentLevel(File("c"));
    EXPECT_EQ(list.GetCurrentLevel(), 3);
    list.SetCurrentLevel(File("z"));
    // Differs from the listed a only in the case of its first letter. A match that ignored case
    // would move the current level to 1.
    list.SetCurrentLevel("Data/levels/a.xml");
    EXPECT_EQ(list.GetCurrentLevel(), 3) << "an unlisted file changes nothing";

    // Completes b and moves it to island 2. The two calls after that name files the list does not
    // hold, so they must neither add an entry nor change a's island.
    list.SetLevelCompleted(File("b"), true);
    list.SetLevelIslandId(File("b"), 2);
    list.SetLevelCompleted(File("z"), true);
    list.SetLevelIslandId("DATA/levels/a.xml", 7);
    EXPECT_EQ(Describe(list), "- - 0 0 | a Alpha 1 1 | b - 1 2 | c Gamma 1 2 | - - 0 0 | e - 0 2");

    // A file already listed is not added again, so only f raises the count from 6 to 7. It goes to
    // the end at index 6, and the gap at index 4 stays empty.
    list.AddLevel(File("a"));
    list.AddLevel(File("f"));
    EXPECT_EQ(list.GetLevelCount(), 7);
    EXPECT_EQ(list.GetLevelFilename(6), File("f"));
}

// An empty list takes its empty entry 0 before the first added level, so the level is saved
// at position 1 and comes back.
TEST_F(LevelListTest, ALevelAddedToAnEmptyListSurvivesSaveAndLoad)
{
    CPindleLevelList list;
    list.AddLevel(File("first"));
    list.AddLevel(File("second"));
    EXPECT_EQ(Describe(list), "- - 0 0 | first - 0 0 | second - 0 0");
    // Saving writes each entry's index as its position, and reading skips position 0. If first
    // stood at index 0, it would be lost on the way back.
    ASSERT_TRUE(list.SaveToFile("list.xml", "LevelList"));
    CPindleLevelList again;
    ASSERT_TRUE(again.LoadFromFile("list.xml"));
    EXPECT_EQ(Describe(again), "- - 0 0 | first - 0 0 | second - 0 0");
}

TEST_F(LevelListTest, CompletingTheCurrentLevelMovesOnAndSavesThePlayersList)
{
    std::filesystem::create_directories("data");
    CTempHome::WriteFile("data/level_list.xml", ListText("version=\"2\"", Level("1", "a") + Level("2", "b") +
                                                                               Level("3", "c")));
    // Kept for the comparison at the end, after several saves have been made.
    const std::string shippedText = logtest::ReadFile("data/level_list.xml");
    {
        // This list is built in the temporary home, so its constructor picks up the shipped file
        // written above, with a, b and c at indices 1 to 3.
        CPindleLevelList list;
        list.SetLastPlayedLevel(File("b"));
        list.SetCurrentLevel(File("b"));
        // Completes b at index 2, steps to index 3, saves, and returns the file of the level that
        // is now current.
        EXPECT_EQ(list.CompleteCurrentLevel(), File("c"));
        EXPECT_EQ(list.GetCurrentLevel(), 3);
        CPindleLevelList saved;  // reads the player's list from the user folder
        // Only b is completed: the flag goes to the level that was current before the step, not to
        // the one that follows.
        EXPECT_EQ(Describe(saved), "- - 0 0 | a - 0 0 | b - 1 0 | c - 0 0");
        EXPECT_EQ(saved.GetLastPlayedLevel(), File("b"));

        // The last entry: completed, the index moves past the end, "" comes back, still saved.
        EXPECT_EQ(list.CompleteCurrentLevel(), "");
        EXPECT_EQ(list.GetCurrentLevel(), 4);
        EXPECT_EQ(Describe(CPindleLevelList()), "- - 0 0 | a - 0 0 | b - 1 0 | c - 1 0");

        // Past the end only saves.
        list.SetLastPlayedLevel(File("a"));
        EXPECT_EQ(list.CompleteCurrentLevel(), "");
        EXPECT_EQ(list.GetCurrentLevel(), 4);
        EXPECT_EQ(CPindleLevelList().GetLastPlayedLevel(), File("a"));
    }
    EXPECT_TRUE(std::filesystem::exists(PlayerPath()));
    EXPECT_EQ(logtest::ReadFile("data/level_list.xml"), shippedText) << "the shipped list is never written";
    EXPECT_TRUE(log.listener.lines.empty()) << log.listener.lines.front().first;
}

// A save that cannot be written logs one error line; the list in memory goes on as if saved.
TEST_F(LevelListTest, AFailedSaveLogsOneErrorLineAndKeepsTheList)
{
    // A plain file takes the place of the Pindle folder, so the folders for the player's list
    // cannot be created and the save fails without any need for file permissions.
    CTempHome::WriteFile(home.Root() + "/data/Pindle", "a file where the folder should be");
    CTempHome::WriteFile("in.xml", ListText("", Level("1", "a") + Level("2", "b")));
    CPindleLevelList list;
    ASSERT_TRUE(list.LoadFromFile("in.xml"));
    list.SetCurrentLevel(File("a"));
    // The return value is the next level, as in a successful save, so the failure shows only in
    // the log.
    EXPECT_EQ(list.CompleteCurrentLevel(), File("b"));
    EXPECT_TRUE(list.IsLevelCompleted(1));
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_NE(log.listener.lines[0].first.find("[ERROR]"), std::string::npos) << log.listener.lines[0].first;
    EXPECT_NE(log.listener.lines[0].first.find(kPlayerFile), std::string::npos) << log.listener.lines[0].first;

    // Cleared so that the count below belongs to the second failed save alone.
    log.listener.lines.clear();
    // The direct save reports its failure in the return value as well as in the log.
    EXPECT_FALSE(list.SaveToFile("no/such/folder/list.xml", "LevelList"));
    EXPECT_EQ(log.listener.lines.size(), 1u);
    // Both failures left the entries alone: a keeps the completion from before the first save, and
    // b is untouched.
    EXPECT_EQ(Describe(list), "- - 0 0 | a - 1 0 | b - 0 0");
}

TEST_F(LevelListTest, BadFilesLoadNothingAndOnlyOneThatDoesNotParseIsReported)
{
    // Gives the list one known level, so that a failed load which cleared or changed it would show
    // at the end.
    CTempHome::WriteFile("in.xml", ListText("", Level("1", "a", "A")));
    CTempHome::WriteFile("empty.xml", "");
    CTempHome::WriteFile("blank.xml", " \n\t\r\n");
    CTempHome::WriteFile("text.xml", "not a level list at all");
    CPindleLevelList list;
    ASSERT_TRUE(list.LoadFromFile("in.xml"));
    // A missing file, one of zero length and one with nothing but white space all return false
    // without a log line, since a player who has saved nothing yet is not an error.
    for (const char* quiet : {"missing.xml", "empty.xml", "blank.xml"}) {
        EXPECT_FALSE(list.LoadFromFile(quiet)) << quiet;
        EXPECT_TRUE(log.listener.lines.empty()) << quiet;
    }
    // This file has content that is not XML, so it is reported once, as a warning that names the
    // file.
    EXPECT_FALSE(list.LoadFromFile("text.xml"));
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_WARNING);
    EXPECT_NE(log.listener.lines[0].first.find("text.xml"), std::string::npos);
    EXPECT_EQ(Describe(list), "- - 0 0 | a A 0 0");

    // Any root name is read.
    CTempHome::WriteFile("other_root.xml", "<Anything version=\"2\">\n" + Level("2", "b", "B") + "</Anything>\n");
    // The element name of the root is not checked, only its attributes and children. The file
    // names no position 1, so a stays from the first load.
    EXPECT_TRUE(list.LoadFromFile("other_root.xml"));
    EXPECT_EQ(Describe(list), "- - 0 0 | a A 0 0 | b B 0 0");
}

TEST_F(LevelListTest, ResetProgressClearsCompletionAndStarsOnly)
{
    CTempHome::WriteFile("in.xml", ListText("", "<LastPlayedLevel>data/levels/b.xml</LastPlayedLevel>\n" +
                                                    Level("1", "a", "A", 1, 1) + Level("2", "b", "B", 1, 2) +
                                                    "<StarManager><StarData id=\"x_s0\" value=\"1\" /></StarManager>\n"));
    CPindleLevelList list;
    ASSERT_TRUE(list.LoadFromFile("in.xml"));
    list.SetCurrentLevel(File("b"));
    // Clears the completed flags and the star map. Titles, islands, the current level and the last
    // played level are left alone.
    list.ResetProgress();
    EXPECT_EQ(Describe(list), "- - 0 0 | a A 0 1 | b B 0 2");
    EXPECT_TRUE(list.GetStarManager().GetStars().empty());
    EXPECT_EQ(list.GetCurrentLevel(), 2);
    EXPECT_EQ(list.GetLastPlayedLevel(), File("b"));
    // Still 1 although no star is left: the shown count set at loading is not part of what a reset
    // clears.
    EXPECT_EQ(list.GetStarManager().GetLastShownStarCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(PlayerPath())) << "nothing is saved";
}

// Star keys fold case, entries do not: "A.xml" and "a.xml" are two levels sharing their stars,
// and entry 0 adds the stars of the empty name.
TEST_F(LevelListTest, CheatAllStarsCompletesEveryEntryWithFiveStarsPerLowerCasedName)
{
    // Starts empty, so adding three levels makes four entries with the empty entry 0.
    CPindleLevelList list;
    for (const char* name : {"A", "a", "b"})
        list.AddLevel(File(name));
    list.CheatAllStars();
    for (int i = 0; i < list.GetLevelCount(); ++i)
        EXPECT_TRUE(list.IsLevelCompleted(i)) << i;
    const CStarManager& stars = list.GetStarManager();
    // The four entries have three different lower-cased names: the empty one, a and b. With five
    // stars each that makes 15 keys, not 20.
    EXPECT_EQ(stars.GetStars().size(), 15u);
    EXPECT_TRUE(stars.HasStar("", 4));
    EXPECT_TRUE(stars.HasStar("DATA/LEVELS/B.XML", 0));
    // The stars are numbered from 0, so five of them end at index 4 and index 5 is not set.
    EXPECT_FALSE(stars.HasStar(File("b"), 5));
    EXPECT_EQ(list.GetStarManager().GetStarCount(false), 15);
    EXPECT_FALSE(std::filesystem::exists(PlayerPath())) << "nothing is saved";
}

// Uses a star manager on its own, without the fixture, as these calls need neither a level list
// nor files.
TEST(StarManager, KeysFlagsAndCounts)
{
    // A key is the lower-cased file name, then _s and the star's number. An empty name is allowed
    // and leaves just the suffix.
    EXPECT_EQ(CStarManager::GetStarKey("Data/Levels/Ramp.XML", 12), "data/levels/ramp.xml_s12");
    EXPECT_EQ(CStarManager::GetStarKey("", 0), "_s0");

    CStarManager stars;
    stars.SetStar("data/levels/a.xml", 1);
    // Setting and asking build the key in the same way, so the spelling of the path may differ
    // between the two.
    EXPECT_TRUE(stars.HasStar("Data/Levels/A.xml", 1));
    EXPECT_FALSE(stars.HasStar("data/levels/a.xml", 2));
    EXPECT_EQ(stars.GetStarCount(false), 1);
}

// A task under the name "Game" that hears the lines addressed to the game's manager.
class CGameSpy : public tasktest::CLineSpy<CGameSpy>
{
public:
    CGameSpy() : CLineSpy("Game") {}
};

// Sets up the kernel with the spy as its "Game" task and removes both again. Being tied to a
// scope, the cleanup also runs when an assertion leaves the test early.
struct CGameSpyScope
{
    CGameSpyScope()
    {
        // Drops a kernel left by earlier code, so that the spy is started in a fresh one.
        vosk::CKernel::Delete();
        // The factory creates tasks by registered name, so the spy's class must be registered
        // before StartTask can make one.
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CGameSpy>("level_list_game_spy");
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("level_list_game_spy", "Game", 10, nullptr));
        // The recorded lines are reached through the class and not through one spy, so lines from
        // before must be cleared or they would count in this test.
        CGameSpy::Lines().clear();
    }
    ~CGameSpyScope()
    {
        // The task is deleted before the kernel that it was started in.
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();  // the global console stays: it owns the log the test records
    }
    // A copy would run the destructor a second time on the same global kernel and task, so copying
    // is ruled out.
    CGameSpyScope(const CGameSpyScope&) = delete;
    CGameSpyScope& operator=(const CGameSpyScope&) = delete;
};

pindle::CLevelStats Solution(int objects, int pins, bool awesome, const std::string& playback)
{
    pindle::CLevelStats stats;
    stats.drawn_objects = objects;
    stats.drawn_pins = pins;
    stats.has_awesome_solution = awesome;
    stats.PlaybackFile = playback;
    return stats;
}

// Bonus stars: one per completed level whose solutions have all three challenges. The first
// count, a rise from 0, opens nothing; a further rise opens the new-star pop-up once.
TEST_F(LevelListTest, BonusStarsAndTheNewStarPopUp)
{
    std::filesystem::create_directories("data");
    CTempHome::WriteFile("data/level_list.xml",
                         ListText("", Level("1", "a", "", 1) + Level("2", "b", "", 1) + Level("3", "c", "", 0) +
                                          "<StarManager><StarData id=\"data/levels/a.xml_s0\" value=\"1\" />"
                                          "<StarData id=\"data/levels/c.xml_s0\" value=\"1\" /></StarManager>\n"));
    // Solutions are kept apart from the level list. The bonus count joins the two: completion
    // comes from the list, the challenges from here.
    pindle::CSolutionManager* solutions = pindle::CSolutionManager::GetSingleton();
    // a: an elegant one with a pin (not old school), an old-school awesome one: all three.
    solutions->AddSolution(File("A"), Solution(1, 1, false, "a1.xml"));
    solutions->AddSolution(File("a"), Solution(3, 0, true, "a2.xml"));
    // b: elegant and old school in one, but nothing awesome yet.
    solutions->AddSolution(File("b"), Solution(1, 0, false, "b1.xml"));
    // c: all three in one solution, but the level is not completed.
    solutions->AddSolution(File("c"), Solution(1, 0, true, "c1.xml"));

    EXPECT_TRUE(pindle::HasAllSolutionChallenges(File("a")));
    EXPECT_FALSE(pindle::HasAllSolutionChallenges(File("b")));
    EXPECT_TRUE(pindle::HasAllSolutionChallenges(File("c")));
    EXPECT_FALSE(pindle::HasAllSolutionChallenges(File("unknown")));
    // Only a meets both conditions: b lacks an awesome solution and c is not completed.
    EXPECT_EQ(pindle::CountBonusStars(), 1);

    // Created before the first recount, so a pop-up line sent too early would be recorded.
    CGameSpyScope spy;
    CStarManager& stars = CPindleLevelList::GetSingleton()->GetStarManager();
    // Counts the two stored stars of a and c. The argument false leaves the bonus count at its
    // initial 0, although one bonus star is already earned.
    EXPECT_EQ(stars.GetStarCount(false), 2) << "no count without a recount";
    EXPECT_EQ(stars.GetStarCount(true), 3) << "two won stars and one bonus star";
    // The recount above is remembered and becomes the value the next one is compared with.
    EXPECT_EQ(stars.GetBonusStars(), 1);
    EXPECT_TRUE(CGameSpy::Lines().empty()) << "0 to 1 opens nothing";
    EXPECT_FALSE(stars.UpdateBonusStars()) << "1 to 1";

    // Adds the awesome solution that b lacked. Its four objects and two pins meet no other
    // challenge, but b1 covers those, so the bonus count can rise from 1 to 2.
    solutions->AddSolution(File("b"), Solution(4, 2, true, "b2.xml"));
    EXPECT_TRUE(stars.UpdateBonusStars());
    EXPECT_EQ(CGameSpy::Lines(), std::vector<std::string>{"OpenPopUp(popup_newstarbox)"});
    // Two stored stars and two bonus stars. This recounts again, but 2 to 2 is no rise, so the
    // pop-up line is still the only one.
    EXPECT_EQ(stars.GetStarCount(true), 4);
    EXPECT_EQ(CGameSpy::Lines().size(), 1u);

    // Bonus stars are never stored: a list read from the saved file counts them anew.
    ASSERT_TRUE(CPindleLevelList::GetSingleton()->SavePlayerList());
    CPindleLevelList reread;
    // Two bonus stars are earned at this point, yet a newly read list reports 0 until a recount is
    // asked for.
    EXPECT_EQ(reread.GetStarManager().GetBonusStars(), 0);
    // The shown count comes from the stored stars alone: the file holds two, and the bonus stars
    // are not in it.
    EXPECT_EQ(reread.GetStarManager().GetLastShownStarCount(), 2);
    EXPECT_EQ(logtest::ReadFile(PlayerPath()).find("bonus"), std::string::npos);
}

}  // namespace
