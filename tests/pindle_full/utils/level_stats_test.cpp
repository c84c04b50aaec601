// Level statistics records, their XML form, and the solution manager with its file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pindle_full/utils/clevelstats.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml_test_support.h"

namespace {

using pindle::CLevelStats;
using pindle::CSolutionManager;
using testsupport::CTempHome;

// The fixed counts run from 2 to 6, each different, so two swapped fields show up in a comparison.
// The version differs from the default 1.0.0 for the same reason. LevelFilename and with_files are
// left at their defaults, and a test that needs them sets them itself.
CLevelStats Stats(unsigned int time, int objects, const std::string& playback)
{
    CLevelStats stats;
    stats.time = time;
    stats.drawn_objects = objects;
    stats.drawn_ropes = 2;
    stats.clicked_ball = 3;
    stats.drawn_pins = 4;
    stats.drawing_under_the_ball = 5;
    stats.erased_objects = 6;
    stats.has_awesome_solution = true;
    stats.PlaybackFile = playback;
    stats.Version = "1.2.0";
    return stats;
}

// Covers the eight fields that travel as attributes. The texts are left out because they are
// carried only when with_files is set.
void ExpectSameCounts(const CLevelStats& a, const CLevelStats& b)
{
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.drawn_objects, b.drawn_objects);
    EXPECT_EQ(a.drawn_ropes, b.drawn_ropes);
    EXPECT_EQ(a.clicked_ball, b.clicked_ball);
    EXPECT_EQ(a.drawn_pins, b.drawn_pins);
    EXPECT_EQ(a.drawing_under_the_ball, b.drawing_under_the_ball);
    EXPECT_EQ(a.erased_objects, b.erased_objects);
    EXPECT_EQ(a.has_awesome_solution, b.has_awesome_solution);
}

TEST(LevelStats, WithoutFileNamesOnlyTheEightAttributesTravel)
{
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the time has to be
    // written and read as unsigned. The object count is negative to show that it is signed.
    CLevelStats stats = Stats(4000000000u, -7, "solutions/a.xml");
    stats.LevelFilename = "data/levels/a.xml";
    xmltest::CTree tree(vosk::XmlConvertFrom(stats, "LevelStats"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetAttributeCount(), 8);
    // The record does hold a level file name, a playback file and a version here, but with_files
    // is clear, so none of them is written.
    EXPECT_EQ(tree->GetChildCount(), 0);
    EXPECT_EQ(xmltest::AttributeText(*tree, "time"), "4000000000");

    // Read back with the flag clear: children in the element are ignored.
    xmltest::CTree withChildren = xmltest::ParseText(
        "<LevelStats time=\"12\" drawn_objects=\"-7\" has_awesome_solution=\"1\">"
        "<LevelFilename>x.xml</LevelFilename><Version>9.9.9</Version></LevelStats>");
    CLevelStats read;
    vosk::XmlConvertTo(withChildren.get(), read);
    EXPECT_EQ(read.time, 12u);
    EXPECT_EQ(read.drawn_objects, -7);
    EXPECT_TRUE(read.has_awesome_solution);
    EXPECT_EQ(read.drawn_ropes, 0);  // missing: kept
    EXPECT_EQ(read.LevelFilename, "");
    EXPECT_EQ(read.Version, "1.0.0");

    // Full round trip of the counts.
    CLevelStats back;
    vosk::XmlConvertTo(tree.get(), back);
    ExpectSameCounts(back, stats);
}

// The flag is not stored in the XML. It has to be set on the record being written and again on the
// record being read; otherwise the child elements are left out or ignored.
TEST(LevelStats, WithFileNamesTheTextsTravelAndAMissingVersionStaysDefault)
{
    CLevelStats stats = Stats(10, 1, "solutions/b.xml");
    stats.LevelFilename = "data/levels/b.xml";
    stats.with_files = true;
    xmltest::CTree tree(vosk::XmlConvertFrom(stats, "Solution"));
    ASSERT_EQ(tree->GetChildCount(), 3);
    EXPECT_EQ(tree->GetChild(0)->GetName(), "LevelFilename");
    EXPECT_EQ(tree->GetChild(1)->GetName(), "PlaybackFile");
    EXPECT_EQ(tree->GetChild(2)->GetName(), "Version");

    CLevelStats back;
    back.with_files = true;
    vosk::XmlConvertTo(tree.get(), back);
    ExpectSameCounts(back, stats);
    EXPECT_EQ(back.LevelFilename, "data/levels/b.xml");
    EXPECT_EQ(back.PlaybackFile, "solutions/b.xml");
    EXPECT_EQ(back.Version, "1.2.0");

    xmltest::CTree noVersion =
        xmltest::ParseText("<Solution time=\"5\"><PlaybackFile>p.xml</PlaybackFile></Solution>");
    // The element has no Version child, so the default of the fresh record stays, while the
    // playback file next to it is still read.
    CLevelStats partial;
    partial.with_files = true;
    vosk::XmlConvertTo(noVersion.get(), partial);
    EXPECT_EQ(partial.Version, "1.0.0");
    EXPECT_EQ(partial.PlaybackFile, "p.xml");
}

// The play time belongs to a run of the game: a second run in the same process starts from
// zero, and with no run alive there is no record to add to.
TEST(LevelStats, EachRunOfTheGameHasItsOwnRecordFromZero)
{
    // The global pointer is set only while a CGameRunStats object lives, so code that adds play
    // time has to expect null.
    EXPECT_EQ(pindle::GetGlobalLevelStats(), nullptr);
    {
        pindle::CGameRunStats first;
        ASSERT_EQ(pindle::GetGlobalLevelStats(), &first.stats);
        pindle::GetGlobalLevelStats()->time += 1700;
        pindle::GetGlobalLevelStats()->drawn_objects = 3;
        EXPECT_EQ(first.stats.time, 1700u);
    }
    EXPECT_EQ(pindle::GetGlobalLevelStats(), nullptr);
    // The first run ended with a time of 1700 and 3 objects. Zeros here show that the new record
    // doesn't take them over.
    pindle::CGameRunStats second;
    ASSERT_EQ(pindle::GetGlobalLevelStats(), &second.stats);
    EXPECT_EQ(second.stats.time, 0u);
    EXPECT_EQ(second.stats.drawn_objects, 0);
    {
        // A run made before the older one went is the current one while it lives.
        pindle::CGameRunStats overlapping;
        EXPECT_EQ(pindle::GetGlobalLevelStats(), &overlapping.stats);
    }
    // When the newest run ends, the pointer goes back to the older one that is still alive and not
    // to null.
    EXPECT_EQ(pindle::GetGlobalLevelStats(), &second.stats);
}

// The four calls use one level in different spellings and make one key. The second call is dropped
// because its playback file is already listed for the level. The fourth is kept, since playback
// names are compared with their case: "Box 2" is not "box 2". The times 1, 3 and 4 tell which
// calls got through.
TEST(SolutionManager, AddSolutionKeysByLowerCaseNameAndSkipsKnownPlaybackFiles)
{
    CSolutionManager manager;
    manager.AddSolution("Data/Levels/Box.xml", Stats(1, 1, "My Solutions/box 1.xml"));
    manager.AddSolution("data/levels/BOX.xml", Stats(2, 2, "My Solutions/box 1.xml"));
    manager.AddSolution("Data/Levels/Box.xml", Stats(3, 3, "My Solutions/box 2.xml"));
    manager.AddSolution("Data/Levels/Box.xml", Stats(4, 4, "My Solutions/Box 2.xml"));  // case counts

    ASSERT_EQ(manager.GetSolutions().size(), 1u);
    EXPECT_EQ(manager.GetSolutions().begin()->first, "data/levels/box.xml");
    const auto list = manager.GetLevelSolutions("DATA/levels/box.XML");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].time, 1u);
    EXPECT_EQ(list[0].LevelFilename, "Data/Levels/Box.xml");  // as given, until saved
    EXPECT_EQ(list[1].time, 3u);
    EXPECT_EQ(list[2].time, 4u);
    // Asking for an unknown level gives an empty list, so callers need no check beforehand.
    EXPECT_TRUE(manager.GetLevelSolutions("data/levels/other.xml").empty());
}

class SolutionManagerFile : public ::testing::Test
{
protected:
    // Set up anew for each test, so the relative paths used below don't meet files left by another
    // test.
    CTempHome home;
};

// Zed is added before Box but saved after it, because the map is ordered by key and
// "levels/box.xml" sorts first. Within one level the solutions keep the order in which they were
// added.
TEST_F(SolutionManagerFile, SaveAndLoadKeepOrderAndStoreTheKey)
{
    CSolutionManager manager;
    manager.AddSolution("Levels/Zed.xml", Stats(9, 9, "z.xml"));
    manager.AddSolution("Levels/Box.xml", Stats(1, 1, "b1.xml"));
    manager.AddSolution("Levels/Box.xml", Stats(2, 2, "b2.xml"));
    ASSERT_TRUE(manager.Save("data/solution_manager.xml", "SolutionManager"));

    xmltest::CTree file = xmltest::ParseFile("data/solution_manager.xml");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetName(), "SolutionManager");
    // Each solution is a direct child of the root. There is no element per level, so the level's
    // name has to stand in each solution.
    ASSERT_EQ(file->GetChildCount(), 3);
    const char* playbacks[] = {"b1.xml", "b2.xml", "z.xml"};  // key order, then list order
    for (int i = 0; i < 3; ++i) {
        const vosk::CXmlNode* solution = file->GetChild(static_cast<unsigned int>(i));
        EXPECT_EQ(solution->GetName(), "Solution");
        // Child 0 of a solution is its level's name and child 1 its playback file.
        EXPECT_EQ(solution->GetChild(1)->GetContent(), playbacks[i]);
    }
    // The lower-case key is written in place of the name given to AddSolution, "Levels/Box.xml".
    EXPECT_EQ(file->GetChild(0)->GetChild(0)->GetContent(), "levels/box.xml");

    // Loading replaces the map: what was added before and is not in the file is gone.
    CSolutionManager loaded;
    loaded.AddSolution("levels/gone.xml", Stats(5, 5, "gone.xml"));
    // The name passed in differs from the root in the file, and the load succeeds all the same.
    ASSERT_TRUE(loaded.Load("data/solution_manager.xml", "AnyRoot"));
    EXPECT_TRUE(loaded.GetLevelSolutions("levels/gone.xml").empty());
    const auto box = loaded.GetLevelSolutions("levels/box.xml");
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0].PlaybackFile, "b1.xml");
    EXPECT_EQ(box[1].PlaybackFile, "b2.xml");
    EXPECT_EQ(box[1].LevelFilename, "levels/box.xml");
    EXPECT_EQ(box[1].Version, "1.2.0");
    ExpectSameCounts(box[1], Stats(2, 2, "b2.xml"));
}

// Loading follows the same rules as AddSolution: L.xml and l.xml fall under one key, and the
// second solution repeats a playback file of that level. The time of 3 shows that the first one
// wins.
TEST_F(SolutionManagerFile, LoadSkipsOtherChildrenAndIgnoresTheRootName)
{
    CTempHome::WriteFile("m.xml",
                         "<Other><Solution time=\"3\"><LevelFilename>L.xml</LevelFilename>"
                         "<PlaybackFile>a.xml</PlaybackFile></Solution><Thing/>"
                         "<Solution time=\"4\"><LevelFilename>l.xml</LevelFilename>"
                         "<PlaybackFile>a.xml</PlaybackFile></Solution></Other>");
    CSolutionManager manager;
    ASSERT_TRUE(manager.Load("m.xml", "SolutionManager"));
    const auto list = manager.GetLevelSolutions("l.xml");
    ASSERT_EQ(list.size(), 1u);  // the second has a playback file already listed
    EXPECT_EQ(list[0].time, 3u);
    EXPECT_EQ(list[0].Version, "1.0.0");
}

// A missing file is normal before the first save and is not logged. A file that exists but can't
// be read gives exactly one line with its path. In either case Load returns false and the
// solutions already held stay.
TEST_F(SolutionManagerFile, MissingOrUnreadableFilesKeepTheList)
{
    CSolutionManager manager;
    manager.AddSolution("level.xml", Stats(1, 1, "kept.xml"));

    logtest::CRecordedLog log;
    EXPECT_FALSE(manager.Load("data/solution_manager.xml", "SolutionManager"));
    EXPECT_TRUE(log.listener.lines.empty());  // missing: the next save makes it

    // One path is a file with no XML element in it, the other is a folder with a file's name, so
    // both exist but neither can be read as a tree.
    CTempHome::WriteFile("broken.xml", "no element in here\x01\x02");
    CTempHome::MakeFolder("folder.xml");
    for (const char* path : {"broken.xml", "folder.xml"}) {
        // Cleared for each path, so that the count of one line belongs to this load alone.
        log.listener.lines.clear();
        EXPECT_FALSE(manager.Load(path, "SolutionManager")) << path;
        ASSERT_EQ(log.listener.lines.size(), 1u) << path;
        EXPECT_NE(log.listener.lines[0].first.find(path), std::string::npos);
    }
    // Checked after the three failed loads, so it covers each of them.
    ASSERT_EQ(manager.GetLevelSolutions("level.xml").size(), 1u);
}

}  // namespace
