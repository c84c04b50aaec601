// The islands of the shipped world map as a player sees them: each island's picture holds the
// whole island (no opaque pixel on the picture's edge, where it would end in a straight cut),
// and every level box and landing point of the island stands on the island's land.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png/png_codec.h"

namespace fs = std::filesystem;

namespace {

const fs::path kMapGame = fs::path(PINDLE_SOURCE_DIR) / "game";

std::string MapFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct SMapPoint
{
    int island = 0;
    int x = 0, y = 0;
    std::string file;
};

std::vector<SMapPoint> MapPoints()
{
    std::vector<SMapPoint> points;
    const std::string text = MapFileText(kMapGame / "data/map/map_data.xml");
    const std::regex entry(
        "<LevelEntry[^>]*island_id=\"(-?\\d+)\"[^>]*>\\s*<LevelFilename>([^<]*)</LevelFilename>\\s*"
        "<GfxPosition x=\"(-?\\d+)\" y=\"(-?\\d+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
        points.push_back({std::stoi((*it)[1]), std::stoi((*it)[3]), std::stoi((*it)[4]), (*it)[2]});
    return points;
}

bool MapOpaque(const platform::png::SImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width && y < image.height &&
           image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] > 200;
}

}  // namespace

TEST(GameDataMapPictures, EveryIslandIsWholeInItsPictureAndUnderItsLevels)
{
    const std::vector<SMapPoint> points = MapPoints();
    ASSERT_GE(points.size(), 4u);
    std::map<int, std::vector<SMapPoint>> byIsland;
    for (const SMapPoint& p : points)
        byIsland[p.island].push_back(p);
    for (const auto& [island, levels] : byIsland) {
        SCOPED_TRACE("island " + std::to_string(island));
        const std::string base = "data/gfx/ui/map_island" + std::to_string(island) + "_background";
        const std::string sprite = MapFileText(kMapGame / (base + ".xml"));
        std::smatch rect;
        ASSERT_TRUE(std::regex_search(sprite, rect, std::regex("<ImageRect x=\"(-?\\d+)\" y=\"(-?\\d+)\"")))
            << "no sprite file for the island's picture";
        const int left = std::stoi(rect[1]), top = std::stoi(rect[2]);
        platform::png::SImage picture;
        ASSERT_EQ(platform::png::DecodeFile((kMapGame / (base + ".png")).string(), picture), platform::png::kOk);

        int edge = 0;
        for (int x = 0; x < picture.width; ++x)
            edge += MapOpaque(picture, x, 0) + MapOpaque(picture, x, picture.height - 1);
        for (int y = 0; y < picture.height; ++y)
            edge += MapOpaque(picture, 0, y) + MapOpaque(picture, picture.width - 1, y);
        EXPECT_EQ(edge, 0) << "the island is cut at its picture's edge";

        for (const SMapPoint& p : levels)
            EXPECT_TRUE(MapOpaque(picture, p.x - left, p.y - top))
                << (p.file.empty() ? std::string("the landing point") : p.file) << " at (" << p.x << ", " << p.y
                << ") is not on the island drawn at (" << left << ", " << top << ")";
    }
}
