// The islands of the shipped world map as a player sees them: each island's picture holds the
// whole island (no opaque pixel on the picture's edge, where it would end in a straight cut),
// and every level box and landing point of the island stands on the island's land. The map's
// tutorial cards stand on the screen where the level box, open over the map, leaves them
// whole.

#include <gtest/gtest.h>

#include <algorithm>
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

struct SMapRect
{
    int x = 0, y = 0, w = 0, h = 0;
};

// Where a picture shows anything at all (any pixel not fully clear, its soft shadow too), placed
// with its top-left corner at (x, y); empty when the picture cannot be read.
SMapRect ShownBounds(const fs::path& png, int x, int y)
{
    platform::png::SImage picture;
    if (platform::png::DecodeFile(png.string(), picture) != platform::png::kOk)
        return {};
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px)
            if (picture.rgba[(size_t(py) * size_t(picture.width) + size_t(px)) * 4 + 3] > 0) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    if (right < 0)
        return {};
    return {x + left, y + top, right - left + 1, bottom - top + 1};
}

bool MapOverlap(const SMapRect& a, const SMapRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string MapShow(const SMapRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ")";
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

// The level box (the map's pop-up, standing at (270, 60)) and the star counter's corner (the
// top-left 200 x 80 pixels) leave every page of the map's tutorial whole: a page names what to
// do on the map, and the player may open a level box before the page has turned.
TEST(GameDataMapPictures, TheMapTutorialPagesStandClearOfTheLevelBoxAndTheStarCounter)
{
    const SMapRect box = ShownBounds(kMapGame / "data/gfx/ui/solutions_background.png", 270, 60);
    ASSERT_GT(box.w, 0) << "no picture of the level box";
    const SMapRect counter{0, 0, 200, 80};
    const std::string hints = MapFileText(kMapGame / "data/tutorials/map_hints.xml");
    const std::regex page("image_filename=\"([^\"]+)\"");
    int pages = 0;
    for (std::sregex_iterator it(hints.begin(), hints.end(), page), end; it != end; ++it) {
        const std::string file = (*it)[1];
        SCOPED_TRACE(file);
        ++pages;
        const std::string sprite = MapFileText(kMapGame / file);
        std::smatch rect, image;
        ASSERT_TRUE(std::regex_search(sprite, rect, std::regex("<ImageRect x=\"(-?\\d+)\" y=\"(-?\\d+)\"")));
        ASSERT_TRUE(std::regex_search(sprite, image, std::regex("<ImageFilename>([^<]+)</ImageFilename>")));
        const SMapRect card = ShownBounds(kMapGame / image[1].str(), std::stoi(rect[1]), std::stoi(rect[2]));
        ASSERT_GT(card.w, 0) << "no picture";
        EXPECT_TRUE(card.x >= 0 && card.y >= 0 && card.x + card.w <= 1024 && card.y + card.h <= 768)
            << MapShow(card) << " leaves the screen";
        EXPECT_FALSE(MapOverlap(card, box)) << MapShow(card) << " lies under the level box " << MapShow(box);
        EXPECT_FALSE(MapOverlap(card, counter)) << MapShow(card) << " covers the star counter";
    }
    EXPECT_EQ(pages, 2);
}
