// The solution scan: which files the version lets in, what is taken from each file (level
// line, statistics, version), bad files, the folder scan and the start-up join, the map flags
// for every combination of challenges, the island counts and the awesome mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/solutionscan.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using pindle::CLevelStats;
using pindle::CSolutionManager;
using testsupport::CTempHome;

// A solution file as the engine's writer lays it out (the recording itself left out).
std::string SolutionText(const std::string& versionAttribute, const std::string& level,
                         const std::string& stats = "drawn_objects=\"1\" drawn_pins=\"2\" time=\"1500\"")
{
    // The level name sits on its own line, with tabs before it and two spaces and a carriage
    // return after it, so a reader that doesn't trim would file it under another name. The Version
    // element inside the statistics is a decoy: 9.9.9 must never show up as the file's version.
    return "<?xml version=\"1.0\"?>\n<Playback" + versionAttribute + ">\n\t<Level>\n\t\t" + level +
           "  \r\n\t</Level>\n\t<LevelStats " + stats + ">\n\t\t<Version>9.9.9</Version>\n\t</LevelStats>\n"
           "\t<Recording>\n\t\t<Frame />\n\t</Recording>\n</Playback>\n";
}

// The leading space belongs to the attribute, since SolutionText glues it straight onto the tag
// name. Passing an empty string instead gives a Playback tag without a version.
std::string Versioned(const std::string& version) { return " version=\"" + version + "\""; }

// Gives each test its own temporary home and a recorder for log lines. The tests either fill a
// CSolutionManager of their own or go through the singletons, and TearDown drops those while home
// and log still exist, because members are destroyed only after it has run.
class SolutionScanTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CSolutionManager::Delete();
        pindle::CPindleLevelList::Delete();
    }

    // Counts the refusals logged for one path, or for all files when the path is left empty. Both
    // fragments must be in the same line, and "verion" is spelled as the scan logs it, so
    // correcting it here alone would make every count 0.
    int TooOldLines(const std::string& path = "") const
    {
        int count = 0;
        for (const auto& line : log.listener.lines) {
            if (line.first.find("Can't load solution: " + path) != std::string::npos &&
                line.first.find(", because it's of too old verion") != std::string::npos)
                ++count;
        }
        return count;
    }

    // Declared before log, so it is set up first and torn down last.
    CTempHome home;
    logtest::CRecordedLog log;
};

// The row 1.10.0 tells a comparison by number from one by text, which would put it before 1.2.0. A
// missing part counts as 0, so 1.2 is as good as 1.2.0, while one stray letter or a trailing space
// makes the whole version unreadable and the file is refused.
TEST_F(SolutionScanTest, VersionsCompareNumberByNumberAndAnythingElseIsTheOldest)
{
    struct SCase
    {
        const char* attribute;
        bool accepted;
    };
    const SCase cases[] = {
        {" version=\"1.2.0\"", true},  {" version=\"1.10.0\"", true}, {" version=\"2.0\"", true},
        {" version=\"1.3\"", true},    {" version=\"1.2\"", true},     {" version=\"1.0.9\"", false},
        {" version=\"1.1.99\"", false}, {" version=\"1.2.0a\"", false}, {" version=\"1.2.0 \"", false},
        {" version=\"\"", false},      {"", false},
    };
    // The log is shared by all rows, so this is a running total: it stays 0 through the five
    // accepted rows, becomes 1 at 1.0.9 and ends at 6. The last check then compares that 6 with
    // the whole log.
    int refused = 0;
    for (const SCase& c : cases) {
        // A new manager for each row is needed because every row reuses the path s.xml, and a file
        // already filed for the level is passed over. With one shared manager, the second row
        // would pass on the first row's record.
        CSolutionManager manager;
        CTempHome::WriteFile("s.xml", SolutionText(c.attribute, "data/levels/Two.xml"));
        pindle::ReadSolutionStatistics("s.xml", manager);
        EXPECT_EQ(manager.GetLevelSolutions("data/levels/two.xml").size(), c.accepted ? 1u : 0u) << c.attribute;
        refused += c.accepted ? 0 : 1;
        EXPECT_EQ(TooOldLines("s.xml"), refused) << c.attribute;
    }
    EXPECT_EQ(log.listener.lines.size(), static_cast<size_t>(refused)) << "one line per refused file, nothing else";
}

TEST_F(SolutionScanTest, TakesTheTrimmedLastLevelLineTheStatisticsAndTheVersion)
{
    CSolutionManager manager;
    CTempHome::WriteFile("a.xml", SolutionText(Versioned("1.3.1"), "data/levels/Two.xml"));
    pindle::ReadSolutionStatistics("a.xml", manager);
    // Looked up in a different case from the one in the file: the lookup ignores case, but the
    // record keeps the name as it was written.
    const CSolutionManager::CSolutionList list = manager.GetLevelSolutions("DATA/levels/two.xml");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].LevelFilename, "data/levels/Two.xml");
    EXPECT_EQ(list[0].PlaybackFile, "a.xml");
    EXPECT_EQ(list[0].Version, "1.3.1") << "the file's version, not the one inside the statistics";
    EXPECT_EQ(list[0].drawn_objects, 1);
    EXPECT_EQ(list[0].drawn_pins, 2);
    EXPECT_EQ(list[0].time, 1500u);

    // The same file again is passed over; a one-line level element files under "".
    pindle::ReadSolutionStatistics("a.xml", manager);
    EXPECT_EQ(manager.GetLevelSolutions("data/levels/two.xml").size(), 1u);
    CTempHome::WriteFile("b.xml", "<Playback version=\"1.2.0\">\n<Level>x.xml</Level>\n</Playback>\n");
    pindle::ReadSolutionStatistics("b.xml", manager);
    const CSolutionManager::CSolutionList unnamed = manager.GetLevelSolutions("");
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(unnamed[0].drawn_objects, 0) << "no statistics lines: all counters 0";
    EXPECT_TRUE(log.listener.lines.empty());
}

// Lines are read whole whatever their length up to the limit (1 MiB, which is still taken),
// the last one without a line feed too; a FIFO is read as it is, never waited on.
TEST_F(SolutionScanTest, LinesOfAnyLengthUpToTheLimitAreReadWhole)
{
    // The first line has exactly 1048576 characters, not counting its line feed. The version
    // stands before 20000 blanks, and the two statistics lie on either side of 9000 blanks, so a
    // reader working in smaller chunks would lose time="77" or the end of a tag.
    CSolutionManager manager;
    const std::string text = std::string(1024 * 1024, 'y') + "\n<Playback version=\"1.3.0\"" + std::string(20000, ' ') +
                             ">\n<Level>\n  data/levels/Two.xml\n</Level>\n<LevelStats drawn_pins=\"4\"" +
                             std::string(9000, ' ') + "time=\"77\">\n</LevelStats>";
    CTempHome::WriteFile("long.xml", text);
    pindle::ReadSolutionStatistics("long.xml", manager);
    const CSolutionManager::CSolutionList list = manager.GetLevelSolutions("data/levels/two.xml");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Version, "1.3.0");
    EXPECT_EQ(list[0].drawn_pins, 4);
    EXPECT_EQ(list[0].time, 77u);
    EXPECT_TRUE(log.listener.lines.empty());

    // Opening a FIFO for reading normally blocks until a writer turns up. If the scan did that,
    // this test would hang instead of failing.
    ASSERT_EQ(::mkfifo("pipe.xml", 0600), 0);
    pindle::ReadSolutionStatistics("pipe.xml", manager);
    // The one entry left is the level from long.xml above.
    EXPECT_EQ(manager.GetSolutions().size(), 1u) << "a FIFO without a writer has no lines: too old, not filed";
    EXPECT_EQ(TooOldLines("pipe.xml"), 1);
}

TEST_F(SolutionScanTest, BadFilesNeverCrashAndLogAtMostOneLine)
{
    struct SCase
    {
        const char* what;
        std::string text;
        bool written;
    };
    // 37 is odd, so i * 37 modulo 256 runs through all byte values within the first 256 bytes,
    // zero bytes and line feeds among them. The text therefore breaks into several lines of
    // rubbish.
    std::string binary(300, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 37);
    // The level line is 10 characters over the limit and comes after a version that would be
    // accepted, so the refusal can't be blamed on the version.
    const std::string longLine = "<Playback version=\"1.2.0\">\n<Level>\n" + std::string(1024 * 1024 + 10, 'x') +
                                 "\n</Level>\n<LevelStats drawn_objects=\"1\">\n</LevelStats>\n";
    const SCase cases[] = {
        {"missing", "", false},
        {"binary", binary, true},
        {"cut short in the statistics", "<Playback version=\"1.2.0\">\n<Level>\nq.xml\n</Level>\n<LevelStats drawn_obj", true},
        {"statistics not numbers", SolutionText(Versioned("1.2.0"), "q.xml", "drawn_objects=\"lots\""), true},
        {"a line over 1 MiB", longLine, true},
    };
    for (const SCase& c : cases) {
        CSolutionManager manager;
        // Removing a file that isn't there is no error. It matters for the rows that write
        // nothing, which must find no file at all, not an empty one.
        std::filesystem::remove("bad.xml");
        if (c.written)
            CTempHome::WriteFile("bad.xml", c.text);
        const size_t before = log.listener.lines.size();
        pindle::ReadSolutionStatistics("bad.xml", manager);
        // Only an upper bound is checked, as some of these files may be taken without a word and
        // others refused with one line. The log only grows inside the loop, so the unsigned
        // subtraction can't wrap.
        EXPECT_LE(log.listener.lines.size() - before, 1u) << c.what;
    }
    // A line over the limit ends the reading and refuses the file, whatever came before.
    CSolutionManager manager;
    CTempHome::WriteFile("long.xml", longLine);
    // Drops what the loop above logged, so that the single line checked below comes from long.xml.
    log.listener.lines.clear();
    pindle::ReadSolutionStatistics("long.xml", manager);
    EXPECT_TRUE(manager.GetSolutions().empty());
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_NE(log.listener.lines[0].first.find("Can't load solution: long.xml, because a line is too long"),
              std::string::npos);
}

// Statistics that end on their start tag's line (a tag closing itself, or its end tag on the
// same line) end the reading there as an end tag line does: what follows, a line over the
// limit here, is not read.
TEST_F(SolutionScanTest, StatisticsEndingOnTheirFirstLineEndTheReading)
{
    // This tail makes the test work: if reading went on past the statistics, the overlong line
    // would refuse the file, leaving the list empty and a line in the log.
    const std::string after = "\n<Recording>\n" + std::string(1024 * 1024 + 10, 'r') + "\n</Recording>\n";
    const struct
    {
        const char* stats;
        int pins;
    } cases[] = {
        {"<LevelStats drawn_pins=\"5\" />", 5},
        {"<LevelStats drawn_pins=\"6\"/>  \r", 6},
        {"<LevelStats drawn_pins=\"7\"></LevelStats>", 7},
    };
    // Each spelling has its own pin count, so a record can be traced to its row. The version and
    // level lines are the same for all three.
    for (const auto& c : cases) {
        CSolutionManager manager;
        CTempHome::WriteFile("s.xml", std::string("<Playback version=\"1.2.0\">\n<Level>\nq.xml\n</Level>\n") +
                                          c.stats + after);
        pindle::ReadSolutionStatistics("s.xml", manager);
        const CSolutionManager::CSolutionList list = manager.GetLevelSolutions("q.xml");
        ASSERT_EQ(list.size(), 1u) << c.stats;
        EXPECT_EQ(list[0].drawn_pins, c.pins) << c.stats;
    }
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST_F(SolutionScanTest, FolderScanInNameOrderAndTheStartUpJoin)
{
    CSolutionManager manager;
    // A folder that doesn't exist counts as empty: no record, no exception and no log line.
    pindle::ScanSolutionFolder("no such folder", manager);
    EXPECT_TRUE(manager.GetSolutions().empty());
    EXPECT_TRUE(log.listener.lines.empty());

    std::filesystem::create_directories("sol/sub.xml");
    // b.xml is written before a.xml, so the order expected below comes from the names and not from
    // the order of creation. L.xml and l.xml are one level and share a list; c.txt would be its
    // third record if the extension were not checked.
    CTempHome::WriteFile("sol/b.xml", SolutionText(Versioned("1.2.0"), "L.xml"));
    CTempHome::WriteFile("sol/a.xml", SolutionText(Versioned("1.2.0"), "l.xml"));
    CTempHome::WriteFile("sol/c.txt", SolutionText(Versioned("1.2.0"), "l.xml"));
    CTempHome::WriteFile("sol/old.xml", SolutionText(Versioned("1.1.0"), "l.xml"));
    // Read right after b.xml: nothing of b's level or statistics carries over.
    CTempHome::WriteFile("sol/bare.xml", "<Playback version=\"1.2.0\">\n</Playback>\n");
    pindle::ScanSolutionFolder("sol", manager);
    const CSolutionManager::CSolutionList list = manager.GetLevelSolutions("l.xml");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].PlaybackFile, "sol/a.xml");
    EXPECT_EQ(list[1].PlaybackFile, "sol/b.xml");
    const CSolutionManager::CSolutionList bare = manager.GetLevelSolutions("");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].PlaybackFile, "sol/bare.xml");
    EXPECT_EQ(bare[0].drawn_pins, 0);
    EXPECT_EQ(bare[0].time, 0u);
    EXPECT_EQ(TooOldLines("sol/old.xml"), 1);
    EXPECT_EQ(log.listener.lines.size(), 1u) << "the folder named like a file is not listed";
}

TEST_F(SolutionScanTest, MapFlagsForEveryCombinationOfChallenges)
{
    // elegant: one object, pins allowed; old school: no pins, nothing elegant; awesome: marked.
    auto stats = [](int objects, int pins, bool awesome) {
        CLevelStats s;
        s.drawn_objects = objects;
        s.drawn_pins = pins;
        s.has_awesome_solution = awesome;
        return s;
    };
    struct SCase
    {
        bool elegant, oldSchool, awesome;
        const char* first;
        const char* second;
    };
    // A flag's full name is this prefix, the word from the table and ".xml", for instance
    // data/gfx/ui/map_flag_single.xml. An empty word stands for no sprite. With all three
    // challenges met, one "all" flag replaces the others and the second place stays empty.
    const std::string ui = "data/gfx/ui/map_flag_";
    const SCase cases[] = {
        {false, false, false, "", ""},
        {true, false, false, "single", ""},
        {false, true, false, "no_pins", ""},
        {false, false, true, "awesome", ""},
        {true, true, false, "single", "no_pins"},
        {true, false, true, "single", "awesome"},
        {false, true, true, "no_pins", "awesome"},
        {true, true, true, "all", ""},
    };
    int n = 0;
    for (const SCase& c : cases) {
        // The singleton keeps its solutions from row to row, so each row needs a level of its own,
        // level0.xml to level7.xml.
        const std::string level = "level" + std::to_string(n++) + ".xml";
        CSolutionManager* manager = CSolutionManager::GetSingleton();
        if (c.elegant) {
            // Each record meets one challenge only: 1 object with 1 pin is elegant but not old
            // school, 3 objects without pins the reverse, and 3 objects with 3 pins count just for
            // their mark. The playback names differ so that none is passed over as already filed.
            CLevelStats s = stats(1, 1, false);
            s.PlaybackFile = "e";
            manager->AddSolution(level, s);
        }
        if (c.oldSchool) {
            CLevelStats s = stats(3, 0, false);
            s.PlaybackFile = "o";
            manager->AddSolution(level, s);
        }
        if (c.awesome) {
            CLevelStats s = stats(3, 3, true);
            s.PlaybackFile = "a";
            manager->AddSolution(level, s);
        }
        const auto flags = pindle::GetMapFlagSprites(level);
        EXPECT_EQ(flags.first, *c.first ? ui + c.first + ".xml" : "") << level;
        EXPECT_EQ(flags.second, *c.second ? ui + c.second + ".xml" : "") << level;
    }
}

TEST_F(SolutionScanTest, IslandCountsIncludeBonusLevelsNotCompleted)
{
    // The counting functions take only an island number and find the levels through this file and
    // the solutions through the singleton. Island 1 has three rows, one without a filename, and
    // b.xml is its bonus level although it isn't completed.
    std::filesystem::create_directories("data");
    CTempHome::WriteFile("data/level_list.xml",
                         "<LevelList version=\"2\">\n"
                         "<Level position=\"1\" filename=\"a.xml\" completed=\"1\" island_id=\"1\" />\n"
                         "<Level position=\"2\" filename=\"b.xml\" completed=\"0\" island_id=\"1\" />\n"
                         "<Level position=\"3\" filename=\"c.xml\" completed=\"1\" island_id=\"2\" />\n"
                         "<Level position=\"4\" filename=\"\" completed=\"1\" island_id=\"1\" />\n"
                         "</LevelList>\n");
    CLevelStats all;
    all.drawn_objects = 1;
    all.has_awesome_solution = true;
    all.PlaybackFile = "x";
    // Filed as B.xml but listed as b.xml, so the bonus count has to match names without regard to
    // case.
    CSolutionManager::GetSingleton()->AddSolution("B.xml", all);
    CSolutionManager::GetSingleton()->AddSolution("c.xml", all);
    EXPECT_EQ(pindle::CountLevelsOnIsland(1), 2);
    EXPECT_EQ(pindle::CountBonusLevelsOnIsland(1), 1);
    EXPECT_EQ(pindle::CountLevelsOnIsland(2), 1);
    EXPECT_EQ(pindle::CountBonusLevelsOnIsland(2), 1);
    EXPECT_EQ(pindle::CountLevelsOnIsland(3), 0);
}

TEST_F(SolutionScanTest, SetSolutionAwesomeMarksTheMatchingStoredRecordOnly)
{
    CSolutionManager manager;
    CLevelStats first, second;
    first.PlaybackFile = "one.xml";
    second.PlaybackFile = "two.xml";
    manager.AddSolution("Lvl.xml", first);
    manager.AddSolution("Lvl.xml", second);

    // A copy of the second record. Changing its level name to another case shows that the stored
    // record is found by level, ignoring case, and then by playback file. The call sets the mark
    // on both the copy and the stored record.
    CLevelStats shown = manager.GetLevelSolutions("lvl.xml")[1];
    shown.LevelFilename = "LVL.xml";
    manager.SetSolutionAwesome(shown, true);
    EXPECT_TRUE(shown.has_awesome_solution);
    EXPECT_FALSE(manager.GetLevelSolutions("lvl.xml")[0].has_awesome_solution);
    EXPECT_TRUE(manager.GetLevelSolutions("lvl.xml")[1].has_awesome_solution);
    EXPECT_TRUE(manager.HasAwesomeSolution("lvl.xml"));

    // With no stored record matching, only the object passed in changes, and the mark set above
    // stays.
    CLevelStats stray = shown;
    stray.PlaybackFile = "Two.xml";  // case counts
    manager.SetSolutionAwesome(stray, false);
    EXPECT_FALSE(stray.has_awesome_solution);
    EXPECT_TRUE(manager.GetLevelSolutions("lvl.xml")[1].has_awesome_solution);
    CLevelStats unlisted;
    unlisted.LevelFilename = "other.xml";
    manager.SetSolutionAwesome(unlisted, true);
    EXPECT_TRUE(unlisted.has_awesome_solution);
    EXPECT_EQ(manager.GetSolutions().size(), 1u) << "no list made for an unknown level";
}

}  // namespace
