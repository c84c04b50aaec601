// The shipped world-map data read through the game's own records: dense ids, every listed
// level on the map once and on the island the level list gives it, every entry reachable from
// a landing point, thirty levels and more over the four islands, each entry counting the stars
// its level holds, islands needing well under the stars the islands before them give, their
// names written in the sea below their pictures' islands, every
// level box on its island's picture, each island with its camera, and every file those
// records name present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/png/png_codec.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/utils/ccolorcollection.h"
#include "scene_test_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using scenetest::GameFolder;

std::string GamePath(const std::string& file) { return (GameFolder() / file).string(); }

TEST(ShippedMapData, TheLevelGraphIsDenseReachableAndMatchesTheLevelList)
{
    logtest::CRecordedLog log;
    pindle::CLevelMapData map;
    ASSERT_TRUE(vosk::LoadXmlFile(map, GamePath("data/map/map_data.xml"), "MapData"));
    EXPECT_TRUE(log.listener.lines.empty()) << "no skipped entry or connection";

    // Dense: every element's id is its place, so no entry is a gap.
    vosk::CXmlNode* root = vosk::XmlReadFile(GamePath("data/map/map_data.xml"));
    ASSERT_NE(root, nullptr);
    int place = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const vosk::CXmlNode* child = root->GetChild(unsigned(i));
        int id = -1;
        if (child->GetName() == "LevelEntry" && child->ReadAttribute("id", id)) {
            EXPECT_EQ(id, place++);
        }
    }
    vosk::CXmlNode::FreeNode(root);
    ASSERT_EQ(place, int(map.entries.size()));

    scenetest::CGameFiles files({"data/level_list.xml"});
    const pindle::CPindleLevelList list;
    std::set<std::string> listed;
    for (const pindle::CLevelListEntry& level : list.GetLevels()) {
        if (level.filename.empty())
            continue;
        listed.insert(level.filename);
        int found = 0;
        for (const pindle::CLevelEntry& entry : map.entries) {
            if (entry.LevelFilename == level.filename) {
                ++found;
                EXPECT_EQ(entry.island_id, level.island_id) << level.filename;
                EXPECT_EQ(entry.type, 0) << level.filename;
            }
        }
        EXPECT_EQ(found, 1) << level.filename << " stands on the map once";
    }
    for (const pindle::CLevelEntry& entry : map.entries) {
        if (entry.type == 1) {
            EXPECT_TRUE(entry.LevelFilename.empty());
        } else {
            EXPECT_EQ(listed.count(entry.LevelFilename), 1u) << entry.LevelFilename;
        }
    }

    // Reachable from the landing points along the connections, never leaving the island.
    std::vector<bool> reached(map.entries.size(), false);
    std::function<void(int)> visit = [&](int at) {
        if (reached[size_t(at)])
            return;
        reached[size_t(at)] = true;
        for (const pindle::CLevelConnection& c : map.connections) {
            const int other = c.id_first == at ? c.id_second : c.id_second == at ? c.id_first : -1;
            if (other < 0)
                continue;
            EXPECT_EQ(map.entries[size_t(other)].island_id, map.entries[size_t(at)].island_id);
            visit(other);
        }
    };
    std::set<int> landings;
    for (size_t i = 0; i < map.entries.size(); ++i) {
        if (map.entries[i].type == 1) {
            EXPECT_TRUE(landings.insert(map.entries[i].island_id).second) << "one landing point per island";
            visit(int(i));
        }
    }
    for (size_t i = 0; i < map.entries.size(); ++i)
        EXPECT_TRUE(reached[i]) << "entry " << i << " " << map.entries[i].LevelFilename;

    // Islands: pictures 1-4, each with a landing point; the stars an island needs are given
    // by the levels of the islands before it.
    pindle::CIslandList islands;
    ASSERT_TRUE(vosk::LoadXmlFile(islands, GamePath("data/map/island_data.xml"), "IslandData"));
    ASSERT_EQ(islands.islands.size(), 4u);
    int given = 0;
    for (size_t i = 0; i < islands.islands.size(); ++i) {
        const pindle::CIslandEntry& island = islands.islands[i];
        EXPECT_EQ(island.island_id, int(i) + 1);
        EXPECT_EQ(island.ImageFile, "data/gfx/ui/map_island_button_" + std::to_string(i + 1) + ".xml");
        EXPECT_TRUE(std::filesystem::exists(GamePath(island.ImageFile)));
        EXPECT_EQ(landings.count(island.island_id), 1u);
        // With slack: a player who leaves a quarter of the stars behind still gets there.
        EXPECT_LE(island.star_amount * 4, given * 3) << "island " << island.island_id << " needs "
                                                      << island.star_amount << " of " << given;
        if (i > 0) {
            EXPECT_GT(island.star_amount, 0) << "island " << island.island_id;
        }
        for (const pindle::CLevelEntry& entry : map.entries) {
            given += entry.island_id == island.island_id ? entry.StarAmount : 0;
        }

        // The sea view writes the island's name (and its star count under it) from the text
        // position down: below the island's shore in every state of its button's picture, so
        // the name does not run across the drawing.
        std::string picture = island.ImageFile;
        picture.replace(picture.size() - 4, 4, ".png");
        platform::png::SImage image;
        ASSERT_EQ(platform::png::DecodeFile(GamePath(picture), image), platform::png::kOk) << picture;
        int lowestDrawn = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + 3] > 24)
                    lowestDrawn = y;
        EXPECT_GT(island.TextPosition.y, float(lowestDrawn))
            << "island " << island.island_id << ": its name starts on row " << island.TextPosition.y
            << ", its drawing reaches row " << lowestDrawn;
    }
}

// The stars a level file holds: its "Collectable" elements.
int StarsIn(const std::string& levelFile)
{
    std::ifstream in(GamePath(levelFile));
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    int count = 0;
    for (size_t at = all.find("<Collectable "); at != std::string::npos; at = all.find("<Collectable ", at + 1))
        ++count;
    return count;
}

// Thirty levels and more over the four islands (eleven on the first, seven at least on each
// other), each entry counting the stars its level holds, no two boxes of an island on top of
// each other.
TEST(ShippedMapData, ThirtyLevelsOverFourIslandsEachCountingItsStars)
{
    pindle::CLevelMapData map;
    ASSERT_TRUE(vosk::LoadXmlFile(map, GamePath("data/map/map_data.xml"), "MapData"));
    std::map<int, int> levels;
    int total = 0;
    for (const pindle::CLevelEntry& entry : map.entries) {
        if (entry.type != 0)
            continue;
        ++levels[entry.island_id];
        ++total;
        EXPECT_GE(entry.StarAmount, 1) << entry.LevelFilename;
        EXPECT_EQ(entry.StarAmount, StarsIn(entry.LevelFilename)) << entry.LevelFilename;
        for (const pindle::CLevelEntry& other : map.entries)
            if (&other != &entry && other.island_id == entry.island_id) {
                EXPECT_TRUE(std::abs(other.GfxPosition.x - entry.GfxPosition.x) >= 58 ||
                            std::abs(other.GfxPosition.y - entry.GfxPosition.y) >= 58)
                    << entry.LevelFilename << " and " << other.LevelFilename << " overlap";
            }
    }
    EXPECT_GE(total, 31);
    EXPECT_EQ(levels[1], 11);
    for (int island = 2; island <= 4; ++island)
        EXPECT_GE(levels[island], 7) << "island " << island;
}

// Every level box (58 x 58 about its map point) stands on the sand or the green of its
// island's picture, not on the sea, the surf or outside the picture.
TEST(ShippedMapData, EveryLevelBoxStandsOnItsIslandsPicture)
{
    pindle::CLevelMapData map;
    ASSERT_TRUE(vosk::LoadXmlFile(map, GamePath("data/map/map_data.xml"), "MapData"));
    for (int island = 1; island <= 4; ++island) {
        const std::string base = "data/gfx/ui/map_island" + std::to_string(island) + "_background";
        vosk::CXmlNode* sprite = vosk::XmlReadFile(GamePath(base + ".xml"));
        ASSERT_NE(sprite, nullptr) << base;
        int left = 0, top = 0;
        for (int c = 0; c < sprite->GetChildCount(); ++c)
            if (sprite->GetChild(unsigned(c))->GetName() == "ImageRect") {
                sprite->GetChild(unsigned(c))->ReadAttribute("x", left);
                sprite->GetChild(unsigned(c))->ReadAttribute("y", top);
            }
        vosk::CXmlNode::FreeNode(sprite);
        platform::png::SImage picture;
        ASSERT_EQ(platform::png::DecodeFile(GamePath(base + ".png"), picture), platform::png::kOk) << base;
        for (const pindle::CLevelEntry& entry : map.entries) {
            if (entry.island_id != island)
                continue;
            SCOPED_TRACE(entry.type == 0 ? entry.LevelFilename : "landing point of island " + std::to_string(island));
            int off = 0;
            for (int dy = -29; dy <= 29; dy += 2)
                for (int dx = -29; dx <= 29; dx += 2) {
                    const int x = entry.GfxPosition.x - left + dx, y = entry.GfxPosition.y - top + dy;
                    const bool inside = x >= 0 && y >= 0 && x < picture.width && y < picture.height;
                    off += !inside || picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4 + 3] != 255;
                }
            EXPECT_EQ(off, 0) << "at (" << entry.GfxPosition.x << ", " << entry.GfxPosition.y << ")";
        }
    }
}

TEST(ShippedMapData, CamerasRoutesColoursAndDrawingsRead)
{
    pindle::CIslandCameraList cameras;
    ASSERT_TRUE(vosk::LoadXmlFile(cameras, GamePath("data/map/islands_and_cameras.xml"), "IslandsAndCameras"));
    std::set<int> withCamera;
    for (const pindle::CIslandCameraData& camera : cameras.cameras) {
        withCamera.insert(camera.island_id);
        vosk::CXmlNode* root = vosk::XmlReadFile(GamePath(camera.camera_filename));
        ASSERT_NE(root, nullptr) << camera.camera_filename;
        EXPECT_EQ(root->GetName(), "MouseMoveCamera");
        vosk::CXmlNode::FreeNode(root);
    }
    EXPECT_EQ(withCamera, (std::set<int>{0, 1, 2, 3, 4}));

    pindle::CSeaRoutesHandler routes;
    ASSERT_TRUE(vosk::LoadXmlFile(routes, GamePath("data/map/sea_routes.xml"), "SeaRoutesHandler"));
    std::set<std::pair<int, int>> pairs;
    for (const pindle::CSeaRoute& route : routes.routes) {
        pairs.insert({route.island1, route.island2});
        ASSERT_NE(route.DrawData, nullptr);
        EXPECT_FALSE(route.DrawData->IsEmpty());
    }
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(pairs.count({pindle::LeadOutRouteFirstId(n), n}), 1u) << "lead-out of island " << n;

    pindle::CColorCollection colours;
    ASSERT_TRUE(colours.Load(GamePath("data/map/map_colors.xml")));
    EXPECT_FALSE(colours.GetColors().empty());

    for (const std::string& file :
         {pindle::GetIslandDrawingFileName(1), pindle::GetIslandDrawingFileName(2), pindle::GetIslandDrawingFileName(3),
          pindle::GetIslandDrawingFileName(4), std::string("data/map/sea_drawing.xml")}) {
        pindle::CPindleDrawingDataCollection drawing;
        EXPECT_TRUE(vosk::LoadXmlFile(drawing, GamePath(file), "DrawingData")) << file;
    }
    for (const auto& entry : std::filesystem::directory_iterator(GameFolder() / "data/map")) {
        const std::string name = entry.path().filename().string();
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(name, lower) << "map file names are lower case: the caches read them so";
    }
}

}  // namespace
