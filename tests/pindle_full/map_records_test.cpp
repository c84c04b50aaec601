// The world map's data records: the level graph read by the builder's and the map's rules
// (gaps, repeats, bad ids, dangling connections, the open flag), the writers, island and
// camera lists, sea routes, the island drawing names and the camera-bounds dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/cpindlelevellist.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace {

using pindle::CLevelEntry;
using pindle::CLevelMapData;
using testsupport::CTempHome;

// Reads the record from the text's root (any root name).
template <class T>
void ReadText(T& record, const std::string& text)
{
    vosk::CXmlHandler handler;
    vosk::CXmlParser parser;
    parser.ParseLines(text, handler);
    // A fatal failure here leaves this helper but not the calling test, whose own checks then run
    // on the unread record.
    ASSERT_NE(handler.GetRootNode(), nullptr);
    vosk::XmlConvertTo(handler.GetRootNode(), record);
    // The handler's tree is freed by hand once the record has been filled from it.
    vosk::CXmlNode::FreeNode(handler.GetRootNode());
}

// Turns the record into a node tree, prints that into a string and frees the tree. Tests write,
// read and write again, then compare the two texts, which covers each written field without naming
// it.
template <class T>
std::string WriteText(const T& record, const std::string& root)
{
    vosk::CXmlNode* node = vosk::XmlConvertFrom(record, root);
    std::string text;
    vosk::CXmlStreamHandler().WriteNodeTree(node, text);
    vosk::CXmlNode::FreeNode(node);
    return text;
}

// The map's reader and writer as the map holds them.
struct CMapGraph
{
    std::vector<CLevelEntry> entries;
    std::vector<pindle::CLevelConnection> connections;
    // The same method serves reading and writing. With true as the last argument, gap entries get
    // their index as id and the open flag respects map editing; the tests below set this against
    // CLevelMapData, which does neither.
    void Serialize(vosk::CXmlFileSys& fs) { pindle::SerializeLevelGraph(fs, entries, connections, true); }
};

// The position (10, -20) and the 3 stars differ from the defaults (512, 384) and 0, so an entry
// that was read can be told from one that fills a gap.
std::string Entry(int id, int type, const std::string& file, int island = 1)
{
    return "<LevelEntry id=\"" + std::to_string(id) + "\" type=\"" + std::to_string(type) + "\" island_id=\"" +
           std::to_string(island) + "\"><LevelFilename>" + file +
           "</LevelFilename><GfxPosition x=\"10\" y=\"-20\" /><StarAmount>3</StarAmount></LevelEntry>";
}

class MapRecordsTest : public ::testing::Test
{
protected:
    // Reading a level graph looks up completion in the level list, so the singleton is dropped to
    // keep one test's levels out of the next.
    void TearDown() override { pindle::CPindleLevelList::Delete(); }
    CTempHome home;
    logtest::CRecordedLog log;
};

// Feeds one text with several kinds of bad input to the builder's reader, then compares the map's
// reader and the writer with the result.
TEST_F(MapRecordsTest, GapsRepeatsAndBadIdsInTheLevelGraph)
{
    const std::string text = "<AnyRoot>" + Entry(0, 0, "a.xml") + "<Unknown id=\"1\" />" + Entry(2, 0, "c.xml") +
                             Entry(5, 0, "first.xml") + Entry(5, 0, "second.xml") + Entry(-1, 0, "neg.xml") +
                             Entry(5000, 0, "far.xml") + "<LevelEntry id=\"lots\" />" +
                             "<Connection id_first=\"0\" id_second=\"2\" /><Connection id_first=\"9\" id_second=\"1\" />"
                             "<Connection id_first=\"2\" id_second=\"-3\" /></AnyRoot>";
    CLevelMapData data;
    data.entries.resize(9);  // cleared by the read
    ReadText(data, text);
    // The highest accepted id is 5, so there are 6 entries. Id 5000 is refused rather than growing
    // the vector, and the 9 entries present before the read are gone.
    ASSERT_EQ(data.entries.size(), 6u);
    EXPECT_EQ(data.entries[0].LevelFilename, "") << "the non-numeric id kept 0 and replaced entry 0";
    EXPECT_EQ(data.entries[1].LevelFilename, "");
    // Id 1 never appears as a LevelEntry, so index 1 is a filler with the default position.
    EXPECT_EQ(data.entries[1].GfxPosition, (vosk::math::CVector2<int>(512, 384)));
    EXPECT_EQ(data.entries[1].id, 0) << "the builder's reader leaves gap ids alone";
    EXPECT_EQ(data.entries[2].LevelFilename, "c.xml");
    EXPECT_EQ(data.entries[2].GfxPosition, (vosk::math::CVector2<int>(10, -20)));
    EXPECT_EQ(data.entries[2].StarAmount, 3);
    // A repeated id replaces the earlier entry: the last one in the text wins.
    EXPECT_EQ(data.entries[5].LevelFilename, "second.xml");
    EXPECT_TRUE(data.HasLevelFile("c.xml"));
    EXPECT_FALSE(data.HasLevelFile("C.xml"));
    // Of three connections just 0 to 2 survives. Id 9 lies past the 6 entries and id -3 is
    // negative, and one bad end is enough to drop the pair.
    ASSERT_EQ(data.connections.size(), 1u);
    EXPECT_EQ(data.connections[0].id_second, 2);
    // The unknown element, the repeated id 5 and the non-numeric id are accepted without a line.
    EXPECT_EQ(log.listener.lines.size(), 4u) << "ids -1 and 5000, two dangling connections";

    // The map's reader numbers every entry by its index; the writer does so too.
    CMapGraph graph;
    ReadText(graph, "<MapData>" + Entry(0, 0, "a.xml") + Entry(2, 0, "c.xml") + "</MapData>");
    ASSERT_EQ(graph.entries.size(), 3u);
    EXPECT_EQ(graph.entries[1].id, 1);
    const std::string written = WriteText(data, "MapData");
    // The gap entry holds id 0 in memory but is written as 1, its index. The strings also pin the
    // attribute order and the space before the closing bracket.
    EXPECT_NE(written.find("<LevelEntry id=\"1\" island_id=\"0\" type=\"0\" >"), std::string::npos) << written;
    EXPECT_NE(written.find("<LevelEntry id=\"5\" island_id=\"1\" type=\"0\" >"), std::string::npos) << written;
    CLevelMapData again;
    ReadText(again, written);
    // Gaps are now written out as real entries, so reading them back and writing again must give
    // the same text.
    EXPECT_EQ(WriteText(again, "MapData"), written);
}

// The open flag is worked out while reading, from the level's type, its completion in the list
// and, for the map's reader, the map editing option.
TEST_F(MapRecordsTest, OpenByTypeCompletionAndMapEditing)
{
    std::filesystem::create_directories("data");
    CTempHome::WriteFile("data/level_list.xml",
                         "<LevelList version=\"2\"><Level position=\"1\" filename=\"done.xml\" completed=\"1\" />"
                         "<Level position=\"2\" filename=\"todo.xml\" completed=\"0\" /></LevelList>");
    struct SCase
    {
        int type;
        const char* file;
        bool editing;
        bool open;         // by the map's reader
        bool builderOpen;  // by the builder's, which ignores map editing
    };
    // Type 0 opens when its file is completed, compared with case, so DONE.xml stays closed. Types
    // 1 and 3 open without completion, and type 2 stays closed. Map editing opens types 0 and 2
    // for the map's reader but not for the builder's.
    const SCase cases[] = {
        {0, "todo.xml", false, false, false}, {0, "done.xml", false, true, true}, {0, "DONE.xml", false, false, false},
        {1, "todo.xml", false, true, true},   {3, "todo.xml", false, true, true}, {2, "todo.xml", false, false, false},
        {0, "todo.xml", true, true, false},   {2, "", true, true, false},
    };
    for (const SCase& c : cases) {
        pindle::CGlobalOptions::Create();
        pindle::CGlobalOptions::GetSingleton()->debug->mapEditing = c.editing;
        CMapGraph graph;
        ReadText(graph, "<MapData>" + Entry(0, c.type, c.file) + "</MapData>");
        CLevelMapData data;
        ReadText(data, "<MapData>" + Entry(0, c.type, c.file) + "</MapData>");
        // The flags are already stored in the entries, so the options can go before the checks. A
        // fatal check below then cannot leave them behind for the next test.
        pindle::CGlobalOptions::Destroy();
        ASSERT_EQ(graph.entries.size(), 1u);
        EXPECT_EQ(graph.entries[0].open, c.open) << c.type << " " << c.file << " " << c.editing;
        EXPECT_EQ(data.entries[0].open, c.builderOpen) << c.type << " " << c.file << " " << c.editing;
    }
}

TEST_F(MapRecordsTest, IslandsCamerasAndSeaRoutes)
{
    pindle::CIslandList islands;
    const std::string islandText =
        "<IslandData><IslandEntry island_id=\"2\" star_amount=\"4\"><ImageFile>data/gfx/ui/map_island_button_2.xml"
        "</ImageFile><GfxPosition x=\"5\" y=\"6\" /><LockPosition x=\"1.5\" y=\"2\" /></IslandEntry>"
        "<IslandEntry /><Other /></IslandData>";
    ReadText(islands, islandText);
    ReadText(islands, islandText);
    ASSERT_EQ(islands.islands.size(), 2u) << "a second read replaces, not appends";
    EXPECT_EQ(islands.islands[0].star_amount, 4);
    EXPECT_EQ(islands.islands[0].LockPosition, (vosk::math::CVector2<float>(1.5f, 2.f)));
    // The bare IslandEntry still counts as an entry and keeps the default id -1, while the element
    // named Other is skipped.
    EXPECT_EQ(islands.islands[1].island_id, -1);

    pindle::CIslandCameraList cameras;
    ReadText(cameras, "<X><IslandCameraData island_id=\"1\" camera_filename=\"c.xml\" stars_low=\"3\" /></X>");
    ASSERT_EQ(cameras.cameras.size(), 1u);
    // The arguments are island and stars. The lower limit is 3, so 2 stars fail. No upper limit is
    // given, and the default lets 99999 through but not 100000.
    EXPECT_FALSE(cameras.cameras[0].AppliesTo(1, 2));
    EXPECT_TRUE(cameras.cameras[0].AppliesTo(1, 99999));
    EXPECT_FALSE(cameras.cameras[0].AppliesTo(1, 100000));
    EXPECT_FALSE(cameras.cameras[0].AppliesTo(2, 5));

    pindle::CSeaRoutesHandler routes;
    ReadText(routes, "<SeaRoutesHandler><SeaRoute island1=\"12\" island2=\"1\" />"
                     "<SeaRoute island1=\"1\" island2=\"2\"><DrawData /></SeaRoute></SeaRoutesHandler>");
    ASSERT_EQ(routes.routes.size(), 2u);
    // Island 12 is not an ordinary partner here: it equals the first id that LeadOutRouteFirstId
    // gives for island 1.
    EXPECT_EQ(routes.routes[0].island1, pindle::LeadOutRouteFirstId(1));
    ASSERT_NE(routes.routes[0].DrawData, nullptr) << "a route without DrawData still owns a drawing";
    EXPECT_TRUE(routes.routes[0].DrawData->IsEmpty());
    const std::string written = WriteText(routes, "SeaRoutesHandler");
    // The first route had no DrawData in the input, yet one is written for it, because the reader
    // gave it an empty drawing.
    EXPECT_NE(written.find("<SeaRoute island1=\"12\" island2=\"1\" >\n    <DrawData"), std::string::npos) << written;
    pindle::CSeaRoutesHandler again;
    ReadText(again, written);
    EXPECT_EQ(WriteText(again, "SeaRoutesHandler"), written);
    routes.routes.emplace_back();
    // A route added in memory is written without DrawData. The search starts near the end of the
    // old text, past the drawings of the first two routes, so it sees just the new one.
    EXPECT_EQ(WriteText(routes, "R").find("<DrawData", written.size() - 30), std::string::npos);
}

TEST_F(MapRecordsTest, IslandDrawingNamesAndTheCameraBoundsDump)
{
    EXPECT_EQ(pindle::GetIslandDrawingFileName(1), "data/map/island01_drawing.xml");
    // The 0 is a fixed part of the name, not padding to two digits, so island 12 becomes
    // island012.
    EXPECT_EQ(pindle::GetIslandDrawingFileName(12), "data/map/island012_drawing.xml");

    // Without the temp folder the dump returns false quietly: no folder is made and no line is
    // logged.
    EXPECT_FALSE(pindle::DumpCameraBounds({}));
    EXPECT_FALSE(std::filesystem::exists("temp")) << "the folder is never made";
    EXPECT_TRUE(log.listener.lines.empty());

    std::vector<CLevelEntry> entries(4);
    entries[0].island_id = 0;
    entries[0].GfxPosition = {512, 384};
    entries[1].island_id = 1;
    entries[1].GfxPosition = {3500, -100};
    entries[2].island_id = 1;
    entries[2].GfxPosition = {600, 300};
    entries[3].island_id = 9;  // outside 0..8: nothing
    std::filesystem::create_directories("temp");
    ASSERT_TRUE(pindle::DumpCameraBounds(entries));
    const std::vector<std::string> lines = logtest::ReadLines("temp/map_camerastuff.txt");
    // Five lines for each of the islands 0 to 8 make 45, whether or not an island has entries.
    ASSERT_EQ(lines.size(), 45u);
    // Island 1 spans x 600 to 3500 and y -100 to 300. Its background starts 200 and 150 below the
    // lowest values, at 400 and -250. Island 0 has one point and gets 1424 by 1068; island 1 adds
    // its spans, 2900 + 1424 = 4324 and 400 + 1068 = 1468. Island 2 has no entry and shows bounds
    // turned inside out, from 100000 down to -100000, hence the negative sizes.
    const std::vector<std::string> golden = {
        "island: 0",
        "camera_offset_min: x=\"874\" y=\"653\"",
        "camera_offset_max: x=\"150\" y=\"115\"",
        "background_pos_min: x=\"312\" y=\"234\"",
        "background_pos_max: size_x=\"1424\" size_y=\"1068\"",
        "island: 1",
        "camera_offset_min: x=\"-1464\" y=\"737\"",
        "camera_offset_max: x=\"62\" y=\"599\"",
        "background_pos_min: x=\"400\" y=\"-250\"",
        "background_pos_max: size_x=\"4324\" size_y=\"1468\"",
        "island: 2",
        "camera_offset_min: x=\"101024\" y=\"100768\"",
        "camera_offset_max: x=\"-100000\" y=\"-100000\"",
        "background_pos_min: x=\"100000\" y=\"100000\"",
        "background_pos_max: size_x=\"-198976\" size_y=\"-199232\"",
    };
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(lines[i], golden[i]);
    // The last line belongs to island 8, which is empty too and so matches island 2. The entry on
    // island 9 has not spilled into it.
    EXPECT_EQ(lines[44], golden[14]);
}

}  // namespace
