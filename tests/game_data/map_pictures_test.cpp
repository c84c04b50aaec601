// The islands of the shipped world map as a player sees them: each island's picture holds the
// whole island (no opaque pixel on the picture's edge, where it would end in a straight cut),
// and every level box and landing point of the island stands on the island's land. The map's
// tutorial cards stand on the screen where the level box, open over the map, leaves them
// whole.
//
// Each island is a place of its own: no two islands share the path of their level boxes (the
// same places relative to each other, within 40 px, however the one is shifted onto the other)
// or their outline (more than 80 % of the two shapes in common once both are centred), in the
// island view and on the sea view's buttons. Every sea route, as the sea view draws it, runs
// from one island's landing point to another's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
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

struct SPoint
{
    double x = 0, y = 0;
};

// An island's path: its landing point, then its levels in the map's order.
std::map<int, std::vector<SPoint>> IslandPaths()
{
    std::map<int, std::vector<SPoint>> landings, levels;
    const std::string text = MapFileText(kMapGame / "data/map/map_data.xml");
    const std::regex entry("<LevelEntry[^>]*island_id=\"(-?\\d+)\"[^>]*type=\"(\\d+)\"[^>]*>[\\s\\S]*?"
                           "<GfxPosition x=\"(-?\\d+)\" y=\"(-?\\d+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        const int island = std::stoi((*it)[1]), type = std::stoi((*it)[2]);
        const SPoint p{double(std::stoi((*it)[3])), double(std::stoi((*it)[4]))};
        (type == 1 ? landings : levels)[island].push_back(p);
    }
    std::map<int, std::vector<SPoint>> paths;
    for (const auto& [island, points] : landings) {
        paths[island] = points;
        const std::vector<SPoint>& more = levels[island];
        paths[island].insert(paths[island].end(), more.begin(), more.end());
    }
    return paths;
}

// The radius of the smallest circle holding every point (at most a few dozen points: every
// circle through two or three of them is tried).
double SmallestCircleRadius(const std::vector<SPoint>& points)
{
    if (points.size() < 2)
        return 0;
    auto holds = [&](double cx, double cy, double r) {
        for (const SPoint& p : points)
            if (std::hypot(p.x - cx, p.y - cy) > r + 1e-6)
                return false;
        return true;
    };
    double best = 1e300;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) {
            const double cx = (points[i].x + points[j].x) / 2, cy = (points[i].y + points[j].y) / 2;
            const double r = std::hypot(points[i].x - cx, points[i].y - cy);
            if (r < best && holds(cx, cy, r))
                best = r;
            for (size_t k = j + 1; k < points.size(); ++k) {
                const SPoint &a = points[i], &b = points[j], &c = points[k];
                const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
                if (std::fabs(d) < 1e-9)
                    continue;
                const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
                const double ux = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
                const double uy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
                const double r3 = std::hypot(a.x - ux, a.y - uy);
                if (r3 < best && holds(ux, uy, r3))
                    best = r3;
            }
        }
    return best;
}

// How far the worst of two paths' points lies from its partner once the first path is moved by
// the shift that brings them closest: the paths are compared point by point over the length of
// the shorter one. (The best shift is the middle of the smallest circle round the differences
// of the partners.)
double PathDistance(const std::vector<SPoint>& a, const std::vector<SPoint>& b)
{
    std::vector<SPoint> differences;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        differences.push_back({b[i].x - a[i].x, b[i].y - a[i].y});
    return SmallestCircleRadius(differences);
}

bool PathsAlike(const std::vector<SPoint>& a, const std::vector<SPoint>& b) { return PathDistance(a, b) <= 40; }

// The land of a picture: its pixels of alpha above 200.
struct SMask
{
    int width = 0, height = 0;
    std::vector<bool> land;
};

SMask ReadMask(const fs::path& png, int width)
{
    platform::png::SImage image;
    SMask mask;
    if (platform::png::DecodeFile(png.string(), image) != platform::png::kOk)
        return mask;
    mask.width = std::min(width, image.width);
    mask.height = image.height;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.land.push_back(image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] > 200);
    return mask;
}

// The share of the two shapes' union that both cover, each centred on its own middle (its
// land's centre of mass).
double OutlineOverlap(const SMask& a, const SMask& b)
{
    auto middle = [](const SMask& m, double& cx, double& cy) {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.land[size_t(y) * size_t(m.width) + size_t(x)]) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        cx = n > 0 ? sx / n : 0;
        cy = n > 0 ? sy / n : 0;
        return n;
    };
    double ax = 0, ay = 0, bx = 0, by = 0;
    const double areaA = middle(a, ax, ay), areaB = middle(b, bx, by);
    const int dx = int(std::lround(bx - ax)), dy = int(std::lround(by - ay));
    double both = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int u = x + dx, v = y + dy;
            both += a.land[size_t(y) * size_t(a.width) + size_t(x)] && u >= 0 && v >= 0 && u < b.width && v < b.height &&
                    b.land[size_t(v) * size_t(b.width) + size_t(u)];
        }
    const double either = areaA + areaB - both;
    return either > 0 ? both / either : 0;
}

bool OutlinesAlike(const SMask& a, const SMask& b) { return OutlineOverlap(a, b) > 0.8; }

SMask EllipseMask(int width, int height, double cx, double cy, double rx, double ry)
{
    SMask mask{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.land.push_back(std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) <= 1);
    return mask;
}

// The width of one state of a sprite's picture (its ImageRect), 0 when unknown.
int SpriteWidth(const std::string& spriteFile)
{
    const std::string text = MapFileText(kMapGame / spriteFile);
    std::smatch rect;
    if (!std::regex_search(text, rect, std::regex("<ImageRect [^>]*w=\"(\\d+)\"")))
        return 0;
    return std::stoi(rect[1]);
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

// The rules themselves, on made-up islands: the same path moved by a screen and a little off
// is alike, one with a box 100 px away is not; an ellipse moved is alike, a round one is not.
TEST(GameDataMapIslands, TheLikenessRulesCatchAMadeUpPair)
{
    const std::vector<SPoint> path = {{300, 400}, {430, 330}, {580, 420}, {730, 330}, {750, 470}, {600, 560}, {420, 560}};
    std::vector<SPoint> moved;
    for (size_t i = 0; i < path.size(); ++i)
        moved.push_back({path[i].x + 1024 + (i % 2 ? 30 : -30), path[i].y + 768 + (i % 3 ? 20 : -20)});
    EXPECT_TRUE(PathsAlike(path, moved)) << PathDistance(path, moved);
    std::vector<SPoint> longer = moved;
    longer.push_back({2000, 1500});
    EXPECT_TRUE(PathsAlike(path, longer)) << "a longer path that starts the same way";
    std::vector<SPoint> bent = moved;
    bent[4].y += 100;
    EXPECT_FALSE(PathsAlike(path, bent)) << PathDistance(path, bent);

    const SMask ellipse = EllipseMask(400, 300, 200, 150, 150, 100);
    EXPECT_TRUE(OutlinesAlike(ellipse, EllipseMask(400, 300, 240, 130, 150, 100)));
    EXPECT_TRUE(OutlinesAlike(ellipse, EllipseMask(400, 300, 200, 150, 145, 96))) << "a shade smaller";
    EXPECT_FALSE(OutlinesAlike(ellipse, EllipseMask(400, 300, 200, 150, 110, 110)));
    EXPECT_FALSE(OutlinesAlike(ellipse, EllipseMask(400, 300, 200, 150, 190, 70))) << "longer and thinner";
}

TEST(GameDataMapIslands, NoTwoIslandsShareAPathOfLevelBoxes)
{
    const std::map<int, std::vector<SPoint>> paths = IslandPaths();
    ASSERT_EQ(paths.size(), 4u);
    for (auto a = paths.begin(); a != paths.end(); ++a) {
        EXPECT_GE(a->second.size(), 8u) << "island " << a->first << ": a landing point and seven levels at least";
        for (auto b = std::next(a); b != paths.end(); ++b)
            EXPECT_FALSE(PathsAlike(a->second, b->second))
                << "islands " << a->first << " and " << b->first << " share their path (all within "
                << PathDistance(a->second, b->second) << " px)";
    }
}

TEST(GameDataMapIslands, NoTwoIslandsShareAnOutline)
{
    for (const char* view : {"island view", "sea view"}) {
        SCOPED_TRACE(view);
        std::map<int, SMask> masks;
        for (int island = 1; island <= 4; ++island) {
            const bool sea = std::string(view) == "sea view";
            const std::string base = sea ? "data/gfx/ui/map_island_button_" + std::to_string(island)
                                         : "data/gfx/ui/map_island" + std::to_string(island) + "_background";
            const int width = SpriteWidth(base + ".xml");
            ASSERT_GT(width, 0) << base;
            masks[island] = ReadMask(kMapGame / (base + ".png"), width);
            ASSERT_FALSE(masks[island].land.empty()) << base;
        }
        for (auto a = masks.begin(); a != masks.end(); ++a)
            for (auto b = std::next(a); b != masks.end(); ++b)
                EXPECT_FALSE(OutlinesAlike(a->second, b->second))
                    << "islands " << a->first << " and " << b->first << " have "
                    << int(100 * OutlineOverlap(a->second, b->second)) << " % of their shapes in common";
    }
}

// The sea view draws the routes from an island all in one sprite: the points shrunk by 0.2925
// about the routes' common top-left corner, painted at whole pixels of the small canvas, the
// canvas stretched back to 3.4188035 times its size from its corner; the sea camera shows the
// map at its scale about the middle of its rectangle, as it shows the boat on a landing point.
TEST(GameDataMapIslands, EverySeaRouteRunsFromOneLandingPointToAnother)
{
    const std::map<int, std::vector<SPoint>> paths = IslandPaths();
    const std::string camera = MapFileText(kMapGame / "data/map/camera_sea.xml");
    std::smatch low, high, scale;
    ASSERT_TRUE(std::regex_search(camera, low, std::regex("<CameraRectLow x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"")));
    ASSERT_TRUE(std::regex_search(camera, high, std::regex("<CameraRectHigh x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"")));
    ASSERT_TRUE(std::regex_search(camera, scale, std::regex("<CameraScale>([-0-9.]+)<")));
    const double cx = (std::stod(low[1]) + std::stod(high[1])) / 2, cy = (std::stod(low[2]) + std::stod(high[2])) / 2;
    const double s = std::stod(scale[1]);
    auto onScreen = [&](const SPoint& p) { return SPoint{(p.x - 512) * s + cx, (p.y - 384) * s + cy}; };

    struct SRoute
    {
        int from, to;
        std::vector<SPoint> points;
    };
    std::vector<SRoute> routes;
    const std::string text = MapFileText(kMapGame / "data/map/sea_routes.xml");
    const std::regex route("<SeaRoute island1=\"(\\d+)\" island2=\"(\\d+)\">[\\s\\S]*?<Points>\\s*<DrawData>([^<]*)<");
    for (std::sregex_iterator it(text.begin(), text.end(), route), end; it != end; ++it) {
        SRoute r{std::stoi((*it)[1]), std::stoi((*it)[2]), {}};
        std::stringstream list((*it)[3].str());
        std::string pair;
        while (std::getline(list, pair, ';'))
            if (const size_t comma = pair.find(','); comma != std::string::npos)
                r.points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
        ASSERT_GE(r.points.size(), 2u) << r.from << " - " << r.to;
        routes.push_back(r);
    }
    ASSERT_EQ(routes.size(), 10u) << "a route between every two islands, and a lead-out from each";

    // Where the sea view draws the ends of the routes from one island: its routes to the other
    // islands in one sprite, its lead-out in another.
    auto isLeadOut = [](const SRoute& r) { return r.from == 10 * r.to + 2; };
    auto shown = [&](const SRoute& r, int island, bool leadOut) {
        return isLeadOut(r) == leadOut && (r.from == island || r.to == island);
    };
    auto drawnEnds = [&](int island, bool leadOut) {
        const double shrink = 0.2925, stretch = 3.4188035;
        std::vector<const SRoute*> drawn;
        SPoint corner{1e9, 1e9}, far{-1e9, -1e9};
        for (const SRoute& r : routes)
            if (shown(r, island, leadOut))
                for (const SPoint& p : r.points) {
                    corner = {std::min(corner.x, p.x), std::min(corner.y, p.y)};
                    far = {std::max(far.x, p.x), std::max(far.y, p.y)};
                }
        const double w = std::max(1.0, std::trunc((far.x - corner.x) * shrink)),
                     h = std::max(1.0, std::trunc((far.y - corner.y) * shrink));
        const double left = std::trunc(corner.x), top = std::trunc(corner.y);
        const double stretchX = std::trunc(w * stretch) / w, stretchY = std::trunc(h * stretch) / h;
        auto drawnAt = [&](const SPoint& p) {
            const double sx = std::trunc(corner.x + (p.x - corner.x) * shrink), sy = std::trunc(corner.y + (p.y - corner.y) * shrink);
            return onScreen({left + (sx - left) * stretchX, top + (sy - top) * stretchY});
        };
        std::vector<std::pair<const SRoute*, std::pair<SPoint, SPoint>>> ends;
        for (const SRoute& r : routes)
            if (shown(r, island, leadOut))
                ends.push_back({&r, {drawnAt(r.points.front()), drawnAt(r.points.back())}});
        return ends;
    };
    auto landing = [&](int island) {
        const auto found = paths.find(island);
        return found == paths.end() ? SPoint{-1e6, -1e6} : onScreen(found->second.front());
    };
    auto near = [](const SPoint& a, const SPoint& b) { return std::hypot(a.x - b.x, a.y - b.y) <= 30; };
    auto show = [](const SPoint& p) { return "(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")"; };

    std::map<std::pair<int, int>, int> pairs;
    for (const auto& island : paths)
        for (const bool leadOut : {false, true})
        for (const auto& [r, drawn] : drawnEnds(island.first, leadOut)) {
            // A lead-out (10 n + 2, n) leaves the landing point of n and comes back to it.
            const int start = leadOut ? r->to : r->from, finish = r->to;
            SCOPED_TRACE("route " + std::to_string(r->from) + " - " + std::to_string(r->to) + " drawn from island " +
                         std::to_string(island.first));
            EXPECT_TRUE(paths.count(start) && paths.count(finish)) << "a route between islands";
            EXPECT_TRUE(near(drawn.first, landing(start)))
                << "starts at " << show(drawn.first) << ", the landing point is at " << show(landing(start));
            EXPECT_TRUE(near(drawn.second, landing(finish)))
                << "ends at " << show(drawn.second) << ", the landing point is at " << show(landing(finish));
            if (!leadOut)
                ++pairs[{std::min(start, finish), std::max(start, finish)}];
        }
    EXPECT_EQ(pairs.size(), 6u) << "every two islands joined";
    EXPECT_EQ(drawnEnds(1, true).size(), 1u) << "island 1's lead-out";
}
