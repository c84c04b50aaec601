// The map data builder on a temporary working folder: new levels of the list join the map at
// the default place with the next id, map-only levels join the list, the shipped list loses
// the progress while the player's list and the list in memory keep it (also when the player's
// file cannot be written), a second run changes nothing, and names differing in case are two
// levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/mapdatabuilder.h"
#include "pindle_full/maprecords.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;
using pindle::CLevelMapData;
using pindle::CPindleLevelList;
using testsupport::CTempHome;

// The three entries cover three cases: entry 0 has no file, a.xml is also in the list, and
// map_only.xml is missing from the list. The two connections refer to entries by id, so they break
// if an update renumbers anything.
const char* const kMap =
    "<MapData>"
    "<LevelEntry id=\"0\" type=\"1\" island_id=\"1\"><LevelFilename></LevelFilename>"
    "<GfxPosition x=\"300\" y=\"400\" /><StarAmount>0</StarAmount></LevelEntry>"
    "<LevelEntry id=\"1\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/a.xml</LevelFilename>"
    "<GfxPosition x=\"430\" y=\"330\" /><StarAmount>1</StarAmount></LevelEntry>"
    "<LevelEntry id=\"2\" type=\"0\" island_id=\"2\"><LevelFilename>data/levels/map_only.xml</LevelFilename>"
    "<GfxPosition x=\"600\" y=\"300\" /><StarAmount>2</StarAmount></LevelEntry>"
    "<Connection id_first=\"0\" id_second=\"1\" /><Connection id_first=\"1\" id_second=\"2\" />"
    "</MapData>";

// Against kMap, b.xml and A.xml are new. A.xml differs from a.xml in case alone, so a lookup that
// ignores case would lose it. Each level is stored as not completed, so any completed="1" found
// later must come from the progress set in memory.
const char* const kShippedList =
    "<LevelList show_map=\"1\" version=\"2\">"
    "<Level completed=\"0\" filename=\"data/levels/a.xml\" island_id=\"1\" level_name=\"A\" position=\"1\" />"
    "<Level completed=\"0\" filename=\"data/levels/b.xml\" island_id=\"1\" level_name=\"B\" position=\"2\" />"
    "<Level completed=\"0\" filename=\"data/levels/A.xml\" island_id=\"1\" level_name=\"Big A\" position=\"3\" />"
    "</LevelList>";

class MapDataBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before the relative paths below are written, and gtest
        // then skips the test body.
        ASSERT_FALSE(home.Root().empty());
        fs::create_directories("data/map");
        CTempHome::WriteFile("data/map/map_data.xml", kMap);
        CTempHome::WriteFile("data/level_list.xml", kShippedList);
        // The files have to exist before the singleton is fetched, because nothing in this fixture
        // loads the list explicitly.
        list = CPindleLevelList::GetSingleton();
        // Completion and a star are set through the list object, not in the files, so the tests
        // can tell progress kept in memory from progress read back from the shipped list.
        list->SetLevelCompleted("data/levels/a.xml", true);
        list->GetStarManager().SetStar("data/levels/a.xml", 0);
    }
    // Dropping the singleton makes the next test build its list from its own files. The temporary
    // folder still exists at this point, since members are destroyed after TearDown.
    void TearDown() override { CPindleLevelList::Delete(); }

    // EXPECT is used because fatal assertions need a void function. If loading fails, a default
    // map comes back and the callers' size checks fail.
    static CLevelMapData ReadMap()
    {
        CLevelMapData map;
        EXPECT_TRUE(vosk::LoadXmlFile(map, "data/map/map_data.xml", "MapData"));
        return map;
    }

    // Looks at the list in memory, not at a file. The check on b.xml catches an update that marks
    // too much as completed.
    void ExpectProgressKept()
    {
        EXPECT_TRUE(list->IsLevelCompleted("data/levels/a.xml"));
        EXPECT_FALSE(list->IsLevelCompleted("data/levels/b.xml"));
        EXPECT_TRUE(list->GetStarManager().HasStar("data/levels/a.xml", 0));
    }

    CTempHome home;
    // Not owned through this pointer; TearDown releases the list with Delete().
    CPindleLevelList* list = nullptr;
};

TEST_F(MapDataBuilderTest, ListAndMapJoinAndTheShippedListHasNoProgress)
{
    pindle::UpdateLevelMapData();

    const CLevelMapData map = ReadMap();
    // The list's entry 0 (no file) is the map's entry 0; b.xml and A.xml are new.
    ASSERT_EQ(map.entries.size(), 5u);
    // Three entries from the map plus two new ones make five. a.xml is matched by file name and
    // keeps its position instead of being added again.
    EXPECT_EQ(map.entries[1].LevelFilename, "data/levels/a.xml");
    EXPECT_EQ(map.entries[1].GfxPosition, vosk::math::CVector2<int>(430, 330));
    EXPECT_EQ(map.entries[2].LevelFilename, "data/levels/map_only.xml");
    const char* added[] = {"data/levels/b.xml", "data/levels/A.xml"};
    // New entries follow the highest old id in list order, so b.xml gets 3 and A.xml gets 4, and
    // each id equals its index.
    for (int i = 0; i < 2; ++i) {
        const pindle::CLevelEntry& entry = map.entries[size_t(3 + i)];
        EXPECT_EQ(entry.LevelFilename, added[i]);
        EXPECT_EQ(entry.id, 3 + i);
        EXPECT_EQ(entry.GfxPosition, vosk::math::CVector2<int>(512, 384));
        EXPECT_EQ(entry.type, 0);
        EXPECT_EQ(entry.StarAmount, 0);
        // The list puts these levels on island 1, yet the new map entries have island 0: the
        // list's island is not carried over.
        EXPECT_EQ(entry.island_id, 0);
    }
    ASSERT_EQ(map.connections.size(), 2u);
    EXPECT_EQ(map.connections[1].id_first, 1);
    EXPECT_EQ(map.connections[1].id_second, 2);

    // The map-only level joins the end of the list; both files list it.
    ASSERT_EQ(list->GetLevelCount(), 5);
    EXPECT_EQ(list->GetLevelFilename(4), "data/levels/map_only.xml");
    // Joining at the end leaves the earlier indexes alone: a.xml stays at 1 and A.xml at 3.
    EXPECT_EQ(list->GetLevelFilename(1), "data/levels/a.xml");
    EXPECT_EQ(list->GetLevelFilename(3), "data/levels/A.xml");
    ExpectProgressKept();

    const std::string shipped = testsupport::ReadFile("data/level_list.xml");
    EXPECT_NE(shipped.find("filename=\"data/levels/map_only.xml\""), std::string::npos);
    // Proves the attribute is still written, so the next check cannot pass merely because
    // completion was left out.
    EXPECT_NE(shipped.find("completed=\"0\""), std::string::npos);
    EXPECT_EQ(shipped.find("completed=\"1\""), std::string::npos);
    EXPECT_EQ(shipped.find("StarData"), std::string::npos);

    const std::string player = testsupport::ReadFile("data/player_level_list.xml");
    EXPECT_NE(player.find("completed=\"1\""), std::string::npos);
    EXPECT_NE(player.find("StarData"), std::string::npos);
}

// Compares the output of two runs as text, not the output with the fixtures, because the first run
// may lay out the hand-written XML differently. A level added twice or a changed order shows up as
// a difference.
TEST_F(MapDataBuilderTest, ASecondRunChangesNothing)
{
    pindle::UpdateLevelMapData();
    const std::string map = testsupport::ReadFile("data/map/map_data.xml");
    const std::string shipped = testsupport::ReadFile("data/level_list.xml");
    const std::string player = testsupport::ReadFile("data/player_level_list.xml");
    const int count = list->GetLevelCount();
    pindle::UpdateLevelMapData();
    EXPECT_EQ(testsupport::ReadFile("data/map/map_data.xml"), map);
    EXPECT_EQ(testsupport::ReadFile("data/level_list.xml"), shipped);
    EXPECT_EQ(testsupport::ReadFile("data/player_level_list.xml"), player);
    EXPECT_EQ(list->GetLevelCount(), count);
    ExpectProgressKept();
}

TEST_F(MapDataBuilderTest, ProgressInMemoryIsKeptWhenThePlayersFileIsReadOnlyOrCannotBeWritten)
{
    // A read-only file.
    CTempHome::WriteFile("data/player_level_list.xml", "<LevelList />");
    // Permission bits may not stop a privileged user, so this half checks just the progress in
    // memory and not whether the file was written.
    fs::permissions("data/player_level_list.xml", fs::perms::owner_read);
    pindle::UpdateLevelMapData();
    ExpectProgressKept();

    // A folder where the file should be: the save fails whoever runs the test, and an old
    // copy of the progress must not come back in its place.
    fs::permissions("data/player_level_list.xml", fs::perms::owner_all);
    fs::remove("data/player_level_list.xml");
    // The inner folder makes the outer one non-empty, so a plain remove cannot clear the way for
    // the file either.
    fs::create_directories("data/player_level_list.xml/stale");
    // This star is won after the first update, so progress restored from anything that run saved
    // would lack it.
    list->GetStarManager().SetStar("data/levels/b.xml", 2);
    pindle::UpdateLevelMapData();
    ExpectProgressKept();
    EXPECT_TRUE(list->GetStarManager().HasStar("data/levels/b.xml", 2)) << "the star won since the last save";
    // Even with no place to save the progress, it must not end up in the shipped list.
    EXPECT_EQ(testsupport::ReadFile("data/level_list.xml").find("completed=\"1\""), std::string::npos);
}

// The two lists carry different versions: 7 in the shipped file, 2 in memory. Writing the shipped
// file straight from memory would lower it to 2.
TEST_F(MapDataBuilderTest, TheShippedListKeepsItsVersionWhenThePlayersListIsOlder)
{
    // A newer shipped list, and the list in memory read last from an older player's list.
    CTempHome::WriteFile("data/level_list.xml", "<LevelList show_map=\"1\" version=\"7\">"
                                                "<Level completed=\"0\" filename=\"data/levels/a.xml\" "
                                                "island_id=\"1\" level_name=\"A\" position=\"1\" /></LevelList>");
    CTempHome::WriteFile("old_player_list.xml", "<LevelList show_map=\"1\" version=\"2\">"
                                                "<Level completed=\"1\" filename=\"data/levels/a.xml\" "
                                                "island_id=\"1\" level_name=\"A\" position=\"1\" /></LevelList>");
    ASSERT_TRUE(list->LoadFromFile("old_player_list.xml"));
    // Without this the final checks would prove nothing, as both versions could already be equal.
    ASSERT_EQ(list->GetVersion(), 2);
    pindle::UpdateLevelMapData();
    vosk::CXmlNode* shipped = vosk::XmlReadFile("data/level_list.xml");
    ASSERT_NE(shipped, nullptr);
    // Starts at 0 so that a missing attribute fails the comparison with 7. The version is read
    // from the raw node because the singleton holds the player's version.
    int version = 0;
    shipped->ReadAttribute("version", version);
    vosk::CXmlNode::FreeNode(shipped);
    EXPECT_EQ(version, 7);
    EXPECT_EQ(list->GetVersion(), 2) << "the player's list keeps its own";
}

TEST_F(MapDataBuilderTest, AMissingMapFileGetsEveryListedLevelInOrder)
{
    fs::remove("data/map/map_data.xml");
    // The file has to go first, since remove deletes a folder only when it is empty. The update
    // must then make the folder again for ReadMap to succeed.
    fs::remove("data/map");
    pindle::UpdateLevelMapData();
    const CLevelMapData map = ReadMap();
    ASSERT_EQ(map.entries.size(), 4u);
    // The four entries are the list's entry 0 and its three levels, so map ids and list indexes
    // coincide.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(map.entries[size_t(i)].id, i);
        EXPECT_EQ(map.entries[size_t(i)].LevelFilename, list->GetLevelFilename(i));
    }
    EXPECT_TRUE(map.connections.empty());
}

}  // namespace
