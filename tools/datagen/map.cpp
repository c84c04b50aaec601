// The world map: the sea, the level boxes and what decorates them, the ball that rolls
// between them, the star counter, the islands of the sea view (stored at 0.2925 of their
// screen size, as the map stretches them) and the level solutions pop-up.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "content.h"
#include "palette.h"
#include "ui.h"
#include "xml.h"

namespace datagen {

namespace {

using namespace palette;

constexpr float kPi = 3.14159265f;

// The four islands of the world map. Each has its own shore (an ellipse of its own size, bent
// by a few bays and capes), its own scenery and its own path of level boxes, given in shares of
// its radii from its middle. Angles are the screen's: 0 points east, pi / 2 south.
//
// The island view shows the island at full size in a 1024 x 768 picture centred on its
// middle; the sea view shows it smaller (kSeaShare of its radii) on a 150 x 110 button stored
// at 0.2925 of its shown size. The button's island is placed so that the landing point, where
// the ball comes ashore in the island view, also lies on its shore in the sea view: the boat
// waits there and the sea routes start and end there. Every landing point faces the open sea
// between the islands, so no route crosses an island. Every level box lies within 470 x 340
// pixels of the landing point (on Pebble Isle also within 470 x 315 of the first level, below
// the hovered level's name), so the island's first view, centred there, shows them all.
enum class EScenery
{
    Pebbles,  // grey pebbles along the shore
    Palms,    // palms bent by the wind, rocks of the reef off the shore
    Lantern,  // a lighthouse on the northern cape
    Atoll     // a lagoon in the middle, clouds drifting over it
};

struct SLobe
{
    float k, amplitude, phase;  // a bay or cape: amplitude x cos(k x angle + phase)
};

struct SIsland
{
    int id;
    const char* name;
    int cx, cy;              // the island's middle on the map
    float rx, ry;            // its radii in the island view
    SLobe lobes[2];
    uint32_t seed;
    EScenery scenery;
    float landing;           // the angle of the landing point
    std::vector<std::pair<float, float>> path;  // the levels in playing order, shares of (rx, ry)
};

const std::vector<SIsland>& Islands()
{
    static const std::vector<SIsland> islands = {
        // Round, with gentle bays: the path runs along the southern shore from the
        // south-eastern landing, round over the northern hills and ends on the hill in the
        // middle.
        {1, "Pebble Isle", 520, 430, 420, 300, {{3, 0.05f, 0.4f}, {2, 0.04f, 1.2f}}, 31, EScenery::Pebbles, 0.75f,
         {{0.12f, 0.68f}, {-0.24f, 0.60f}, {-0.54f, 0.34f}, {-0.55f, -0.06f}, {-0.40f, -0.36f}, {-0.04f, -0.37f},
          {0.32f, -0.34f}, {0.64f, -0.14f}, {0.74f, 0.18f}, {0.28f, 0.06f}, {-0.16f, 0.16f}}},
        // Long and low, stretched by the wind: from the landing in the middle of its southern
        // shore the path runs out to the western tip and zigzags along its spine to the east.
        {2, "Windy Reef", 1530, 440, 470, 215, {{2, 0.06f, 0.5f}, {4, 0.04f, 0.0f}}, 62, EScenery::Palms, 1.87f,
         {{-0.46f, 0.32f}, {-0.76f, -0.02f}, {-0.44f, -0.40f}, {-0.08f, -0.30f}, {0.16f, 0.22f}, {0.44f, -0.26f},
          {0.74f, 0.08f}}},
        // Compact, with a cape to the north where the lantern stands: the path circles the
        // shore from the north-eastern landing and climbs towards the lantern.
        {3, "Lantern Key", 520, 1290, 330, 300, {{1, 0.10f, 1.5708f}, {3, 0.04f, 0.8f}}, 93, EScenery::Lantern, -0.75f,
         {{0.70f, 0.04f}, {0.40f, 0.46f}, {-0.06f, 0.60f}, {-0.54f, 0.42f}, {-0.70f, -0.06f}, {-0.46f, -0.44f},
          {-0.04f, -0.40f}}},
        // A small ring round a lagoon: the path goes round the ring from the north-western
        // landing.
        {4, "Cloud Atoll", 1530, 1280, 300, 220, {{2, 0.04f, 2.0f}, {5, 0.03f, 0.3f}}, 124, EScenery::Atoll, -2.3f,
         {{0.01f, -0.68f}, {0.47f, -0.49f}, {0.68f, 0.0f}, {0.50f, 0.46f}, {0.05f, 0.68f}, {-0.43f, 0.53f},
          {-0.67f, 0.10f}}},
    };
    return islands;
}

const SIsland& IslandById(int id)
{
    for (const SIsland& island : Islands())
        if (island.id == id)
            return island;
    return Islands().front();
}

// The share of the island's radii its shore reaches at an angle: at most 1.
float ShoreShare(const SIsland& island, float angle)
{
    auto raw = [&](float a) {
        float r = 1.0f + 0.04f * (Noise(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, island.seed) - 0.5f);
        for (const SLobe& lobe : island.lobes)
            r += lobe.amplitude * std::cos(lobe.k * a + lobe.phase);
        return r;
    };
    float widest = 0;
    for (int i = 0; i < 360; ++i)
        widest = std::max(widest, raw(float(i) * 2 * kPi / 360));
    return raw(angle) / widest;
}

// The island's shore about (cx, cy) at `scale` of its island-view size.
SShape IslandShape(const SIsland& island, float cx, float cy, float scale, float share = 1.0f)
{
    std::vector<float> xy;
    for (int i = 0; i < 72; ++i) {
        const float a = float(i) * 2 * kPi / 72, r = ShoreShare(island, a) * share * scale;
        xy.push_back(cx + island.rx * r * std::cos(a));
        xy.push_back(cy + island.ry * r * std::sin(a));
    }
    return Polygon(xy);
}

// The landing point in shares of the radii: on the sand, near the shore.
constexpr float kLandingShare = 0.74f;
std::pair<float, float> LandingShare(const SIsland& island)
{
    const float r = ShoreShare(island, island.landing) * kLandingShare;
    return {r * std::cos(island.landing), r * std::sin(island.landing)};
}

// The sea view's island is this share of the island view's; on it the landing point lies at
// kSeaLandingShare of the shore's radius.
constexpr float kSeaShare = 0.46f;
constexpr float kSeaLandingShare = 0.85f;
// The sea view's island buttons: 150 x 110 pictures with the island drawn about (75, 55),
// shown 3.4188 times their size.
constexpr int kIslandButtonW = 150, kIslandButtonH = 110;
constexpr float kButtonMiddleX = 75, kButtonMiddleY = 55;
constexpr float kSeaStretch = 3.4188035f;
// The row of the button's picture where the island's name starts: below its shore.
constexpr int kIslandNameRow = 100;

// The top-left corner of the island's button on the map: its island's landing point on the
// landing point of the island view.
void ButtonCorner(const SIsland& island, int& x, int& y)
{
    const auto [u, v] = LandingShare(island);
    const float r = ShoreShare(island, island.landing) * kSeaLandingShare * kSeaShare;
    const float mx = float(island.cx) + island.rx * (u - r * std::cos(island.landing));
    const float my = float(island.cy) + island.ry * (v - r * std::sin(island.landing));
    x = int(std::lround(mx - kButtonMiddleX * kSeaStretch));
    y = int(std::lround(my - kButtonMiddleY * kSeaStretch));
}

// Scenery, drawn over the island at `scale` of its island-view size about (cx, cy); `line` is
// the ink's width. Nothing of it stands where a level box or the landing point stands.
void DrawScenery(CImage& img, const SIsland& island, float cx, float cy, float scale, float line)
{
    auto at = [&](float u, float v) { return std::make_pair(cx + island.rx * u * scale, cy + island.ry * v * scale); };
    auto clear = [&](float u, float v) {
        auto far = [&](float pu, float pv) { return std::hypot((u - pu) * island.rx, (v - pv) * island.ry) > 62; };
        const auto [lu, lv] = LandingShare(island);
        if (!far(lu, lv))
            return false;
        for (const auto& [pu, pv] : island.path)
            if (!far(pu, pv))
                return false;
        return true;
    };
    switch (island.scenery) {
    case EScenery::Pebbles:
        for (int k = 0; k < 40; ++k) {
            const float a = Hash01(k, 1, island.seed) * 2 * kPi;
            const float r = ShoreShare(island, a) * (0.80f + 0.12f * Hash01(k, 2, island.seed));
            const float u = r * std::cos(a), v = r * std::sin(a);
            if (!clear(u, v))
                continue;
            const auto [x, y] = at(u, v);
            const float size = (7 + 7 * Hash01(k, 3, island.seed)) * scale;
            img.Draw(Turned(Ellipse(x, y, size, size * 0.65f), x, y, a), Mix(Metal(), InkSoft(), 0.3f * Hash01(k, 4, island.seed)),
                     Ink(), line * 0.6f);
        }
        break;
    case EScenery::Palms:
        for (int k = 0; k < 14; ++k) {
            const float u = -0.85f + 1.7f * Hash01(k, 1, island.seed), v = -0.5f + Hash01(k, 2, island.seed);
            if (std::hypot(u, v) > 0.8f * ShoreShare(island, std::atan2(v, u)) || !clear(u, v))
                continue;
            const auto [x, y] = at(u, v);
            const float s = scale * (0.9f + 0.3f * Hash01(k, 3, island.seed));
            // The trunk leans east, the fronds stream east with the wind.
            img.Fill(Polyline({x, y, x + 8 * s, y - 22 * s, x + 20 * s, y - 40 * s}, 3.2f * s), Bark());
            for (int f = 0; f < 4; ++f) {
                const float tip = -0.9f + 0.45f * float(f);
                img.Draw(Turned(Ellipse(x + 38 * s, y - 40 * s, 19 * s, 5 * s), x + 20 * s, y - 40 * s, tip), Leaf(), Ink(),
                         line * 0.5f);
            }
        }
        // Rocks of the reef off the southern and northern shores.
        for (int k = 0; k < 10; ++k) {
            const float a = (k % 2 ? -1.0f : 1.0f) * (0.5f + 2.1f * Hash01(k, 5, island.seed));
            const float r = ShoreShare(island, a) * 1.12f;
            const auto [x, y] = at(r * std::cos(a), r * std::sin(a));
            img.Draw(Ellipse(x, y, 9 * scale, 5 * scale), Mix(InkSoft(), Sea(), 0.4f), Ink(), line * 0.5f);
        }
        break;
    case EScenery::Lantern: {
        // The lighthouse stands on the cape, its light shining over the sea.
        const auto [x, y] = at(0.06f, -0.80f);
        const float s = scale;
        img.Fill(Polygon({x - 50 * s, y - 92 * s, x - 150 * s, y - 120 * s, x - 150 * s, y - 64 * s}), WithAlpha(Yellow(), 0.45f));
        img.Fill(Polygon({x + 50 * s, y - 92 * s, x + 150 * s, y - 120 * s, x + 150 * s, y - 64 * s}), WithAlpha(Yellow(), 0.45f));
        img.Draw(Polygon({x - 22 * s, y, x + 22 * s, y, x + 14 * s, y - 80 * s, x - 14 * s, y - 80 * s}), White(), Ink(), line);
        img.Fill(RoundRect(x - 19 * s, y - 30 * s, 38 * s, 12 * s, 0), Red());
        img.Fill(RoundRect(x - 16 * s, y - 62 * s, 32 * s, 11 * s, 0), Red());
        img.Draw(RoundRect(x - 14 * s, y - 102 * s, 28 * s, 22 * s, 4 * s), Yellow(), Ink(), line);
        img.Draw(Polygon({x - 18 * s, y - 102 * s, x + 18 * s, y - 102 * s, x, y - 120 * s}), Red(), Ink(), line);
        // Lanterns along the path up the hill.
        for (int k = 0; k < 6; ++k) {
            const float u = -0.30f + 0.12f * float(k), v = -0.08f - 0.05f * float(k % 3);
            if (!clear(u, v))
                continue;
            const auto [lx, ly] = at(u, v);
            img.Draw(Capsule(lx, ly, lx, ly - 20 * s, 2 * s), Bark(), Ink(), line * 0.4f);
            img.Draw(Circle(lx, ly - 24 * s, 6 * s), Yellow(), Ink(), line * 0.5f);
        }
        break;
    }
    case EScenery::Atoll:
        // Clouds drifting over the lagoon and the sea beyond the ring.
        for (int k = 0; k < 5; ++k) {
            const float a = float(k) * 2 * kPi / 5 + 0.4f;
            const float r = k == 0 ? 0.0f : 1.05f;
            const auto [x, y] = at(r * 0.82f * std::cos(a), r * 0.9f * std::sin(a));
            const float s = scale * (k == 0 ? 1.3f : 0.8f);
            for (int p = 0; p < 3; ++p)
                img.Fill(Circle(x + (float(p) - 1) * 22 * s, y - (p == 1 ? 10 : 0) * s, (p == 1 ? 20 : 15) * s), WithAlpha(White(), 0.8f));
        }
        break;
    }
}

// The whole island: its surf, sand, green middle (a lagoon on an atoll) and scenery.
void DrawIsland(CImage& img, const SIsland& island, float cx, float cy, float scale, float line)
{
    const SShape land = IslandShape(island, cx, cy, scale);
    img.Fill(Grow(land, island.rx * scale * 0.06f), WithAlpha(White(), 0.55f));  // surf
    img.Draw(land, Sand(), Ink(), line);
    if (island.scenery == EScenery::Atoll) {
        img.Draw(Subtract(IslandShape(island, cx, cy, scale, 0.86f), IslandShape(island, cx, cy, scale, 0.52f)),
                 Mix(Leaf(), Sand(), 0.25f), Ink(), line * 0.7f);
        img.Draw(IslandShape(island, cx, cy, scale, 0.44f), Mix(Sea(), White(), 0.35f), Ink(), line * 0.7f);
    } else {
        const float green = island.scenery == EScenery::Palms ? 0.5f : 0.6f;
        img.Draw(IslandShape(island, cx, cy - island.ry * scale * 0.04f, scale, green), Mix(Leaf(), Sand(), 0.25f), Ink(),
                 line * 0.7f);
    }
    DrawScenery(img, island, cx, cy, scale, line);
}

void SeaWaves(CImage& img, uint32_t seed, float spacing)
{
    const int w = img.Width(), h = img.Height();
    for (int k = 0; k < int(float(w * h) / (spacing * spacing)); ++k) {
        const float x = Hash01(k, 1, seed) * w, y = Hash01(k, 2, seed) * h;
        img.Fill(Polyline({x, y, x + 6, y - 4, x + 12, y, x + 18, y - 4}, 1.2f), WithAlpha(White(), 0.7f));
    }
}

void Backgrounds(COutput& out)
{
    // The sea under every island, stretched over the whole map.
    {
        CImage img(512, 384);
        img.FillAll([](float, float) { return Sea(); });
        SeaWaves(img, 17, 40);
        SSprite s;
        s.image = "data/gfx/ui/pindle_map_background.png";
        s.rect = {-1536, -1152, 512, 384};
        s.z = 70;
        s.resizeW = 4096;
        s.resizeH = 3072;
        out.Png(s.image, img);
        out.Xml("data/gfx/ui/pindle_map_background.xml", PlainSprite(s));
    }
    // Each island as seen when its levels are shown, whole (with its surf) inside its picture,
    // the picture centred on the island's levels in the map's world.
    for (const SIsland& island : Islands()) {
        CImage img(1024, 768);
        DrawIsland(img, island, 512, 384, 1.0f, 3.0f);
        const std::string base = "data/gfx/ui/map_island" + std::to_string(island.id) + "_background";
        PlainPicture(out, base, img, island.cx - 512, island.cy - 384, 65);
    }
}

void LevelBoxes(COutput& out)
{
    // Completed (a tick), playable (a bright box) and out of reach (greyed). The boxes stand in
    // front of the island (65), the lines between them (58, 59) and the ball's shadow (57),
    // behind the ball (55); the bobbing arrow (54) stays in front of the ball, which may rest
    // just above the box the arrow points at, and the level's card (52, 53) in front of all.
    constexpr int s = 58;
    constexpr int z = 56;
    PictureButton(out, "data/gfx/ui/map_select_empty", s, s, [](CImage& img, float ox, int state) {
        ButtonFace(img, ox, 0, float(s), float(s), Green(), state);
        img.Draw(Polyline({ox + 18, 28, ox + 27, 38, ox + 43, 16}, 3.0f), Green(), Ink(), 1.5f);
    }, 0, 0, z);
    PictureButton(out, "data/gfx/ui/map_select_filled", s, s, [](CImage& img, float ox, int state) {
        ButtonFace(img, ox, 0, float(s), float(s), Yellow(), state);
        img.Draw(Star(ox + 31, 27, 15, 7, 5, 0), Yellow(), Ink(), 2.0f);
    }, 0, 0, z);
    PictureButton(out, "data/gfx/ui/map_select_unreachable", s, s, [](CImage& img, float ox, int state) {
        ButtonFace(img, ox, 0, float(s), float(s), Metal(), state == 2 ? 0 : state);
        img.Fill(Capsule(ox + 20, 18, ox + 40, 36, 2.5f), InkSoft());
        img.Fill(Capsule(ox + 40, 18, ox + 20, 36, 2.5f), InkSoft());
    }, 0, 0, z);
    {
        CImage img(s, s);
        ButtonFace(img, 0, 0, float(s), float(s), Metal(), 0);
        DrawText(img, "?", EFace::Bold, 30, 31, 38, EAlign::Center, InkSoft());
        out.Png("data/gfx/ui/map_unreachables.png", img);
    }
    // The boat of the sea entries: it rocks on the waves and swims left or right.
    {
        constexpr int w = 64, h = 58;
        auto boat = [](CImage& img, float ox, float tilt, bool left) {
            const float cx = ox + w * 0.5f;
            SShape hull = Polygon({cx - 26, 34, cx + 26, 34, cx + 18, 48, cx - 18, 48});
            SShape sail = left ? Polygon({cx + 2, 6, cx + 2, 30, cx - 18, 30}) : Polygon({cx - 2, 6, cx - 2, 30, cx + 18, 30});
            hull = Turned(hull, cx, 40, tilt);
            sail = Turned(sail, cx, 40, tilt);
            img.Fill(Polyline({ox + 4, 52, ox + 20, 48, ox + 36, 52, ox + 52, 48, ox + 62, 52}, 2), WithAlpha(Sea(), 0.9f));
            img.Draw(sail, White(), Ink(), 2.0f);
            img.Draw(hull, Bark(), Ink(), 2.0f);
        };
        const CImage strip = Strip(6, w, h, [&](CImage& img, float ox, int frame) {
            const bool left = frame >= 3;
            const float tilts[3] = {0.0f, 0.08f, -0.08f};
            boat(img, ox, tilts[frame % 3], left);
        });
        std::vector<SAnimation> anims = {
            {"swim_right", true, {StripFrame(1, w, h, 400), StripFrame(2, w, h, 400)}},
            {"swim_left", true, {StripFrame(4, w, h, 400), StripFrame(5, w, h, 400)}},
            {"mouse_out", false, {StripFrame(0, w, h)}},
            {"mouse_over", false, {StripFrame(1, w, h)}},
            {"mouse_down", false, {StripFrame(2, w, h)}},
            {"mouse_up", false, {StripFrame(1, w, h)}},
            {"default", false, {StripFrame(0, w, h)}},
        };
        AnimatedPicture(out, "data/gfx/ui/map_select_seastuff", strip, w, h, anims, "mouse_out", 0, 0, z);
    }
    // The bobbing arrow over playable levels.
    {
        CImage img(36, 46);
        img.Draw(Polygon({10, 2, 26, 2, 26, 24, 34, 24, 18, 44, 2, 24, 10, 24}), Orange(), Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/map_arrow", img, 0, 0, 54);
    }
    // Solution flags over completed levels.
    struct SFlag
    {
        const char* name;
        SColor colour;
        int mark;
    };
    const SFlag flags[4] = {{"single", Blue(), 0}, {"no_pins", Green(), 1}, {"awesome", Red(), 2}, {"all", Yellow(), 3}};
    for (const SFlag& f : flags) {
        CImage img(40, 50);
        img.Fill(Capsule(8, 4, 8, 48, 1.6f), Ink());
        const SShape cloth = Polygon({9, 6, 37, 12, 30, 18, 37, 26, 9, 28});
        img.Draw(cloth, f.colour, Ink(), 2.0f);
        switch (f.mark) {
        case 0: img.Fill(Circle(20, 17, 3.5f), White()); break;
        case 1: img.Fill(Capsule(15, 12, 25, 22, 1.5f), White()); break;
        case 2: img.Fill(Star(20, 17, 6, 2.6f, 5, 0), White()); break;
        default:
            img.Fill(Star(16, 17, 4.5f, 2, 5, 0), White());
            img.Fill(Star(25, 17, 4.5f, 2, 5, 0), White());
            break;
        }
        PlainPicture(out, std::string("data/gfx/ui/map_flag_") + f.name, img, 0, 0, 56);
    }
    // The frame of a level's preview picture, and the preview of the sea entries.
    {
        CImage img(207, 159);
        img.Draw(RoundRect(2, 2, 203, 155, 8), Paper(), Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/map_alt_background", img, 0, 0, 53);
    }
    {
        CImage img(192, 144);
        img.FillAll([](float, float) { return Sea(); });
        SeaWaves(img, 5, 26);
        img.Draw(Ellipse(96, 110, 60, 16), Sand(), Ink(), 2.0f);
        out.Png("data/gfx/ui/sea_thumb.png", img);
    }
    // The hovered level's name, at the top middle of the screen (the star counter holds the
    // top-left corner).
    Label(out, "data/gfx/ui/map_alt_text.xml", 500, 30, "center", 262, 8, 51);
}

void BallAndStars(COutput& out)
{
    // The ball that rolls between the boxes: its centre at (28, 42).
    {
        CImage img(56, 64);
        const SShape ball = Circle(28, 42, 20);
        img.Fill(ball, Red());
        img.Fill(Intersect(Grow(ball, -1), Turned(RoundRect(8, 36, 40, 11, 0), 28, 42, -0.5f)), Yellow());
        img.Fill(Ellipse(20, 33, 5, 3), WithAlpha(White(), 0.75f));
        img.Outline(ball, Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/map_ball", img, 0, 0, 55);
    }
    {
        CImage img(48, 16);
        img.Fill(Ellipse(24, 8, 21, 6), WithAlpha(Ink(), 0.3f));
        PlainPicture(out, "data/gfx/ui/map_ball_shadow", img, 0, 0, 57);
    }
    {
        CImage img(80, 75);
        img.Draw(Star(40, 40, 36, 16.5f, 5, 0), Lighter(Yellow(), 0.3f), Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/map_big_star", img, 0, 0, 50);
    }
    // The star counter of the top-left corner.
    {
        CImage img(44, 44);
        img.Draw(Star(22, 23, 20, 9, 5, 0), Yellow(), Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/small_display_star", img, 8, 8, 5);
    }
    Label(out, "data/gfx/ui/small_display_text.xml", 140, 32, "left", 56, 14, 5);
}

void Islands(COutput& out)
{
    // Sea view, stored at 0.2925 of the screen size: the island buttons, locks and texts.
    for (const SIsland& island : Islands()) {
        const int w = kIslandButtonW, h = kIslandButtonH;
        const std::string base = "data/gfx/ui/map_island_button_" + std::to_string(island.id);
        int x = 0, y = 0;
        ButtonCorner(island, x, y);
        PictureButton(out, base, w, h, [&](CImage& img, float ox, int state) {
            const bool over = state == 1 || state == 4;
            DrawIsland(img, island, ox + kButtonMiddleX, kButtonMiddleY, kSeaShare / kSeaStretch, over ? 2.0f : 1.2f);
        }, x, y, 59);
        CImage name(96, 22);
        DrawTextBox(name, island.name, EFace::Bold, 14, {2, 1, 94, 21}, EAlign::Center, Ink());
        PlainPicture(out, "data/gfx/ui/island_text_" + std::to_string(island.id), name, 0, 0, 58);
    }
    // The count under an open island's name and the stars a locked island needs; the stars on
    // a paper tag, to read on the island's green. The map stretches these rectangles (not
    // their fonts) by 2.56 and the sea view halves them: the map's large ink cut fills the
    // stretched rows and shows at about 14 pixels. The count starts at the name's left edge:
    // 128 stretched by 2.56 is the name's 96 stretched by 3.42, so the count, centred in it,
    // stands centred under the name as the name stands in its picture (the file says 129: a
    // text sprite is read one column narrower).
    Label(out, "data/gfx/ui/island_x_of_x_text.xml", 129, 16, "center", 0, 0, 58, "", "", kMapGameFont);
    {
        CImage tag(30, 16);
        tag.Draw(RoundRect(1, 0.5f, 28, 15, 5), Paper(), Ink(), 1.0f);
        PlainPicture(out, "data/gfx/ui/map_icon_text_back", tag, 0, 0, 59);
    }
    Label(out, "data/gfx/ui/map_icon_text.xml", 30, 16, "center", 0, 0, 58, "data/gfx/ui/map_icon_text_back.xml", "",
          kMapGameFont);
    for (int open = 0; open < 2; ++open) {
        CImage img(34, 40);
        const SShape shackle = Subtract(RoundRect(8, open ? 0.0f : 3.0f, 18, 22, 9), RoundRect(12, open ? 4.0f : 7.0f, 10, 18, 5));
        img.Draw(open ? Moved(shackle, 6, -2) : shackle, Metal(), Ink(), 1.5f);
        img.Draw(RoundRect(3, 16, 28, 22, 4), Yellow(), Ink(), 2.0f);
        img.Draw(Star(17, 27, 7, 3.2f, 5, 0), White(), Ink(), 1.2f);
        PlainPicture(out, open ? "data/gfx/ui/map_star_lock_open" : "data/gfx/ui/map_star_lock", img, 0, 0, 58);
    }
}

// A tab of the solutions pop-up; the active tab is the selected look.
void Tab(COutput& out, const std::string& name, int w, int h, const std::string& text, bool active)
{
    PictureButton(out, name, w, h, [&](CImage& img, float ox, int state) {
        const int look = active ? (state == 1 ? 4 : 3) : state;
        ButtonFace(img, ox, 0, float(w), float(h), active ? Yellow() : Metal(), look);
        DrawText(img, text, EFace::Bold, 20, ox + w * 0.5f + 6, h * 0.6f, EAlign::Center, Ink());
    });
}

// A button of the solutions pop-up's bottom row. Its rectangle (123 x 54, from y 561 of the
// 609-row pop-up) reaches past the pop-up's card, so the face takes the top 45 rows, less 6
// columns on the right (the PLAY and VIEW buttons end 4 columns short of the pop-up's right
// edge): the face, its shadow included, stays inside the card.
void WordButton(COutput& out, const std::string& name, int w, int h, const std::string& text, const SColor& colour)
{
    const float faceW = float(w) - 6, faceH = 45;
    PictureButton(out, name, w, h, [&](CImage& img, float ox, int state) {
        ButtonFace(img, ox, 0, faceW, faceH, colour, state);
        // The capitals' middle on the face's middle (the face spans rows 2 to faceH - 5).
        DrawText(img, text, EFace::Bold, 18, ox + faceW * 0.5f + 6, 2 + (faceH - 7) * 0.5f + 6.5f, EAlign::Center, Ink());
    });
}

void SolutionsPopup(COutput& out)
{
    {
        // The card fills the pop-up's rectangle below the tabs' top half, down to its last rows.
        CImage img(467, 609);
        Card(img, 0, 30, 467, 583, 16, Paper());
        PlainPicture(out, "data/gfx/ui/solutions_background", img);
    }
    Label(out, "data/gfx/ui/solutions_sum.xml", 386, 85, "center");
    Label(out, "data/gfx/ui/solutions_ways_solved.xml", 372, 95, "left", 0, 0, 100, "", "Ways you solved this level:");
    {
        const int w = 49, h = 56;
        const CImage strip = Strip(2, w, h, [&](CImage& img, float ox, int checked) {
            img.Draw(Circle(ox + 24, 28, 18), White(), Ink(), kLine);
            if (checked)
                img.Draw(Star(ox + 24, 29, 15, 7, 5, 0), Yellow(), Ink(), 2.0f);
        });
        AnimatedPicture(out, "data/gfx/ui/solutions_checkbox", strip, w, h, CheckAnimations(w, h), "check_false");
    }
    {
        // A challenge's name beside its circle (a 56-row check box whose circle is centred on
        // row 28): the first line's capitals are centred on that row too.
        const SLineMetrics line = PixelFontLine(EFace::Bold, kGameFont.pixels);
        const int top = 28 - (2 * line.capitalTop + line.capitalHeight) / 2;
        STextSprite t;
        t.sprite.rect = {0, 0, 294, 56};
        t.fontRect = {0, top, 294, 56 - top};
        t.alignment = "left";
        out.Xml("data/gfx/ui/solutions_desc.xml", TextSprite(t));
    }
    Tab(out, "data/gfx/ui/solutions_play_button", 147, 71, "PLAY", true);
    Tab(out, "data/gfx/ui/solutions_solutions_button", 186, 71, "SOLUTIONS", false);
    Tab(out, "data/gfx/ui/solutions_s_play_button", 147, 71, "PLAY", false);
    Tab(out, "data/gfx/ui/solutions_s_solutions_button", 186, 71, "SOLUTIONS", true);
    WordButton(out, "data/gfx/ui/solutions_close_button", 123, 54, "CLOSE", Red());
    WordButton(out, "data/gfx/ui/solutions_play_level_button", 123, 54, "PLAY", Green());
    WordButton(out, "data/gfx/ui/solutions_view_level_button", 123, 54, "VIEW", Green());
    {
        // The frame holds the awesome mark's narrow column (22 pixels, left of TIME) and the five
        // headed columns.
        CImage img(405, 427);
        img.Draw(RoundRect(1, 1, 403, 425, 6), WithAlpha(White(), 0.6f), Ink(), 2.0f);
        const float columns[6] = {22, 106, 182, 246, 321, 402};
        for (float x : columns)
            img.Fill(Capsule(x, 4, x, 423, 0.6f), InkSoft());
        for (int r = 0; r < 18; ++r)
            img.Fill(Capsule(4, 56 + 20.0f * r, 401, 56 + 20.0f * r, 0.5f), WithAlpha(InkSoft(), 0.5f));
        out.Png("data/gfx/ui/solutions_grid.png", img);
    }
    struct SHeader
    {
        const char* name;
        const char* text;
        int w;
    };
    const SHeader headers[5] = {{"time", "TIME", 84}, {"objects", "OBJECTS", 76}, {"pins", "PINS", 64}, {"ropes", "ROPES", 75}, {"nudges", "NUDGES", 81}};
    for (const SHeader& hd : headers)
        PictureButton(out, std::string("data/gfx/ui/solutions_text_") + hd.name, hd.w, 49, [&](CImage& img, float ox, int state) {
            if (state >= 3)
                img.Fill(RoundRect(ox + 3, 8, float(hd.w) - 6, 34, 6), WithAlpha(Yellow(), 0.7f));
            if (state == 1 || state == 4)
                img.Fill(RoundRect(ox + 3, 8, float(hd.w) - 6, 34, 6), WithAlpha(White(), 0.7f));
            DrawTextBox(img, hd.text, EFace::Bold, 13, {ox + 2, 10, ox + float(hd.w) - 2, 40}, EAlign::Center,
                        state == 2 ? Blue() : Ink());
        });
    // A row's highlight: the grid's width inside its frame, the awesome mark's column included.
    PictureButton(out, "data/gfx/ui/solutions_select_highlight", 399, 18, [](CImage& img, float ox, int state) {
        const float alpha[5] = {0.0f, 0.35f, 0.55f, 0.6f, 0.75f};
        if (alpha[state] > 0)
            img.Fill(RoundRect(ox + 1, 1, 397, 16, 4), WithAlpha(state >= 3 ? Yellow() : White(), alpha[state]));
    });
    // The mark button's label changes with the selected solution: a text sprite over the face.
    PictureButton(
        out, "data/gfx/ui/solutions_mark_awesome_back", 340, 30,
        [](CImage& img, float ox, int state) {
            ButtonFace(img, ox, 0, 340, 30, Red(), state);
            img.Draw(Star(ox + 40, 14, 9, 4, 5, 0), state >= 3 ? Yellow() : White(), Ink(), 1.5f);
        },
        0, 0, 101);
    {
        // The longer label, "Remove the mark of Awesome", takes the small cut of the font to stay
        // on one line right of the star; its capitals on the face's middle row (the face spans
        // rows 2 to 25).
        const SLineMetrics line = PixelFontLine(EFace::Bold, kSmallGameFont.pixels);
        const int faceMiddle2 = 2 * 2 + (30 - 7), capitalMiddle2 = 2 * line.capitalTop + line.capitalHeight;
        STextSprite t;
        t.sprite.rect = {0, 0, 340, 30};
        t.sprite.z = 100;
        t.fontRect = {52, (faceMiddle2 - capitalMiddle2 + 1) / 2, 280, line.lineHeight};
        t.alignment = "center";
        t.backdrop = "data/gfx/ui/solutions_mark_awesome_back.xml";
        t.font = kSmallGameFont.file;
        out.Xml("data/gfx/ui/solutions_mark_awesome.xml", TextSprite(t));
    }
    const char* items[6] = {"awesome", "time", "objects", "pins", "ropes", "nudges"};
    const int widths[6] = {20, 84, 76, 64, 75, 80};
    // The table's cells are 18 rows high: their texts ("01:05:43" in the TIME cell) take the
    // small cut of the font, which fits them. Each value stands as its header's word does:
    // centred in its column, clear of the column lines by the headers' inset (the TIME column
    // is wide enough for a time with that room on either side).
    for (int k = 0; k < 6; ++k) {
        const int inset = k == 0 ? 0 : 2;
        STextSprite t;
        t.sprite.rect = {0, 0, widths[k], 18};
        t.sprite.z = 10;
        t.fontRect = {inset, 0, widths[k] - 2 * inset, 18};
        t.alignment = "center";
        t.text = k == 0 ? "-" : "";
        t.font = kSmallGameFont.file;
        out.Xml(std::string("data/gfx/ui/solutions_item_") + items[k] + ".xml", TextSprite(t));
    }
}


// The map's data files under "data/map/" -----------------------------------------------------
//
// Four islands in a square, each with a landing point (type 1, no level) joined to its first
// level, and its levels (as many as the level generator ships there) in a chain along the
// island's own path. Island 1 needs no stars; each later island needs four sevenths of what the
// islands before it hold, so a player who wins most levels of the islands before it gets
// there without taking every star. Island cameras show the world at scale 1 and scroll
// 100 px past any level's centred view; the sea's camera (island 0) sees the whole map.

// The shipped levels in playing order, with their islands and stars, as the level generator
// makes them.
const std::vector<SListedLevel>& MapLevels()
{
    static const std::vector<SListedLevel> levels = ShippedLevelList();
    return levels;
}

std::string LevelFile(const SListedLevel& level) { return "data/levels/" + level.file + ".xml"; }

// The stars a player needs to enter the island: four sevenths of those the islands before
// it hold.
int StarsNeeded(int id)
{
    int given = 0;
    for (const SListedLevel& level : MapLevels())
        given += level.island < id ? level.stars : 0;
    return given * 4 / 7;
}

// A point of the island in shares of its radii, on the map.
void MapPoint(const SIsland& island, float u, float v, int& x, int& y)
{
    x = island.cx + int(std::lround(island.rx * u));
    y = island.cy + int(std::lround(island.ry * v));
}

void LandingPoint(const SIsland& island, int& x, int& y)
{
    const auto [u, v] = LandingShare(island);
    MapPoint(island, u, v, x, y);
}

// The map point of a level: the place of the level's turn on its island's path. An island
// with more levels than places goes on in a row across its middle.
void LevelPlace(const SListedLevel& level, int& x, int& y)
{
    int turn = 0;
    for (const SListedLevel& other : MapLevels()) {
        if (&other == &level)
            break;
        turn += other.island == level.island;
    }
    const SIsland& island = IslandById(level.island);
    if (turn < int(island.path.size())) {
        MapPoint(island, island.path[size_t(turn)].first, island.path[size_t(turn)].second, x, y);
        return;
    }
    const int more = turn - int(island.path.size());
    MapPoint(island, -0.45f + 0.3f * float(more % 4), 0.3f * float(more / 4), x, y);
}

// The sea routes are dotted: a small round stamp, dashes as long as the gaps between them.
// The sea's waves take the same stamp in an unbroken line.
const char* const kSeaRouteBrush = "data/gfx/map_route_brush.xml";
const char* const kSeaWaveBrush = "data/gfx/map_wave_brush.xml";
// Whole numbers as integers, others as the shortest text that reads back the same.
std::string Number(float v) { return v == std::floor(v) && std::fabs(v) < 1e6f ? Num(int(v)) : Num(v); }

void PointLeaf(CXml& xml, const std::string& name, float x, float y)
{
    xml.Leaf(name, {{"x", Number(x)}, {"y", Number(y)}});
}

std::string PointList(const std::vector<std::pair<float, float>>& points)
{
    std::string text;
    for (const auto& [x, y] : points)
        text += Number(x) + "," + Number(y) + ";";
    return text;
}

// A sea route through the given points of the map, drawn dotted in the sea's deep blue.
void RouteStroke(CXml& xml, const std::vector<std::pair<float, float>>& points)
{
    float lowX = points.front().first, highX = lowX, lowY = points.front().second, highY = lowY;
    for (const auto& [x, y] : points) {
        lowX = std::min(lowX, x);
        highX = std::max(highX, x);
        lowY = std::min(lowY, y);
        highY = std::max(highY, y);
    }
    xml.Open("DrawData", {{"is_erasable", "0"}, {"version", "1.3.1"}});
    xml.Leaf("Color", {{"_hex", "8C5A28FF"}, {"a", "255"}, {"b", "140"}, {"g", "90"}, {"r", "40"}});
    xml.Value("BrushFile", kSeaRouteBrush);
    xml.Leaf("CenterPoint", {{"x", Num(int((lowX + highX) / 2))}, {"y", Num(int((lowY + highY) / 2))}});
    xml.Open("Points").Value("DrawData", PointList(points)).Close();
    xml.Open("UncompressedPoints").Open("Vertices").Close().Close();
    xml.Close();
}

// From one landing point to another, bowed a little to the left of the way.
std::vector<std::pair<float, float>> Crossing(float x0, float y0, float x1, float y1)
{
    std::vector<std::pair<float, float>> points;
    const float length = std::max(1.0f, std::hypot(x1 - x0, y1 - y0));
    for (int i = 0; i <= 16; ++i) {
        const float t = float(i) / 16;
        const float bow = 0.08f * length * std::sin(t * kPi);
        points.emplace_back(std::round(x0 + (x1 - x0) * t + (y1 - y0) / length * bow),
                            std::round(y0 + (y1 - y0) * t - (x1 - x0) / length * bow));
    }
    return points;
}

// An island's lead-out: a loop from its landing point out to the open sea and back.
std::vector<std::pair<float, float>> LeadOut(const SIsland& island, float x, float y)
{
    std::vector<std::pair<float, float>> points;
    const float ox = std::cos(island.landing), oy = std::sin(island.landing);
    for (int i = 0; i <= 12; ++i) {
        const float t = float(i) / 12 * 2 * kPi;
        const float out = 70.0f * (1 - std::cos(t)), side = 45.0f * std::sin(t);
        points.emplace_back(std::round(x + ox * out - oy * side), std::round(y + oy * out + ox * side));
    }
    return points;
}

void CameraFile(COutput& out, const std::string& name, float lowX, float lowY, float highX, float highY, float scale)
{
    CXml xml;
    xml.Open("MouseMoveCamera");
    PointLeaf(xml, "WindowSize", 1024, 768);
    PointLeaf(xml, "MoveBuffer", 80, 65);
    PointLeaf(xml, "MaxSpeed", 6, 6);
    PointLeaf(xml, "Acceleration", 0.6f, 0.6f);
    PointLeaf(xml, "CameraRectLow", lowX, lowY);
    PointLeaf(xml, "CameraRectHigh", highX, highY);
    xml.Value("CameraScale", Number(scale));
    xml.Close();
    out.Xml(name, xml);
}

void MapData(COutput& out)
{
    // The level graph: per island its landing point, then its levels, each joined to the one
    // before it.
    CXml graph;
    graph.Open("MapData");
    std::vector<std::pair<int, int>> connections;
    int id = 0;
    for (const SIsland& island : Islands()) {
        int landingX = 0, landingY = 0;
        LandingPoint(island, landingX, landingY);
        graph.Open("LevelEntry", {{"id", Num(id)}, {"island_id", Num(island.id)}, {"type", "1"}});
        graph.Value("LevelFilename", "");
        graph.Leaf("GfxPosition", {{"x", Num(landingX)}, {"y", Num(landingY)}});
        graph.Value("StarAmount", "0");
        graph.Close();
        int previous = id++;
        for (const SListedLevel& level : MapLevels()) {
            if (level.island != island.id)
                continue;
            int x = 0, y = 0;
            LevelPlace(level, x, y);
            graph.Open("LevelEntry", {{"id", Num(id)}, {"island_id", Num(island.id)}, {"type", "0"}});
            graph.Value("LevelFilename", LevelFile(level));
            graph.Leaf("GfxPosition", {{"x", Num(x)}, {"y", Num(y)}});
            graph.Value("StarAmount", Num(level.stars));
            graph.Close();
            connections.emplace_back(previous, id);
            previous = id++;
        }
    }
    for (const auto& [first, second] : connections)
        graph.Leaf("Connection", {{"id_first", Num(first)}, {"id_second", Num(second)}});
    graph.Close();
    out.Xml("data/map/map_data.xml", graph);

    CXml islands;
    islands.Open("IslandData");
    for (const SIsland& island : Islands()) {
        islands.Open("IslandEntry", {{"island_id", Num(island.id)}, {"star_amount", Num(StarsNeeded(island.id))}});
        islands.Value("ImageFile", "data/gfx/ui/map_island_button_" + Num(island.id) + ".xml");
        // The lock and the texts are placed from the picture's corner in the stored scale:
        // the lock in the island's middle, the name (and the count under it) in the sea below
        // the island, whose shore (surf included) ends above row 100 of the picture.
        int x = 0, y = 0;
        ButtonCorner(island, x, y);
        islands.Leaf("GfxPosition", {{"x", Num(x)}, {"y", Num(y)}});
        PointLeaf(islands, "LockPosition", kButtonMiddleX, kButtonMiddleY - 5);
        PointLeaf(islands, "TextPosition", 27, kIslandNameRow);
        islands.Close();
    }
    islands.Close();
    out.Xml("data/map/island_data.xml", islands);

    // Cameras: an island's offsets reach the view that centres each of its levels, the offset
    // (1024 - x, 768 - y) at scale 1 (the window's size less the point), with 100 px to spare
    // on every side.
    CXml cameras;
    cameras.Open("IslandsAndCameras");
    cameras.Leaf("IslandCameraData", {{"camera_filename", "data/map/camera_sea.xml"}, {"island_id", "0"},
                                      {"stars_high", "100000"}, {"stars_low", "0"}});
    // The sea view at half size: the rectangle's centre shows the middle of the four islands.
    CameraFile(out, "data/map/camera_sea.xml", 213, 102, 313, 202, 0.5f);
    for (const SIsland& island : Islands()) {
        int landingX = 0, landingY = 0;
        LandingPoint(island, landingX, landingY);
        float lowX = float(1024 - landingX), highX = lowX, lowY = float(768 - landingY), highY = lowY;
        for (const SListedLevel& level : MapLevels()) {
            if (level.island != island.id)
                continue;
            int x = 0, y = 0;
            LevelPlace(level, x, y);
            lowX = std::min(lowX, float(1024 - x));
            highX = std::max(highX, float(1024 - x));
            lowY = std::min(lowY, float(768 - y));
            highY = std::max(highY, float(768 - y));
        }
        const std::string file = "data/map/camera_island" + Num(island.id) + ".xml";
        cameras.Leaf("IslandCameraData", {{"camera_filename", file}, {"island_id", Num(island.id)},
                                          {"stars_high", "100000"}, {"stars_low", "0"}});
        CameraFile(out, file, lowX - 100, lowY - 100, highX + 100, highY + 100, 1.0f);
    }
    cameras.Close();
    out.Xml("data/map/islands_and_cameras.xml", cameras);

    // Sea routes between every two islands, landing point to landing point, and each island's
    // lead-out (10 n + 2, n), a loop from its landing point and back. Points are in the map's
    // world, where the sea view draws them.
    CXml routes;
    routes.Open("SeaRoutesHandler");
    const std::vector<SIsland>& all = Islands();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            LandingPoint(all[i], x0, y0);
            LandingPoint(all[j], x1, y1);
            routes.Open("SeaRoute", {{"island1", Num(all[i].id)}, {"island2", Num(all[j].id)}});
            RouteStroke(routes, Crossing(float(x0), float(y0), float(x1), float(y1)));
            routes.Close();
        }
    for (const SIsland& island : all) {
        int x = 0, y = 0;
        LandingPoint(island, x, y);
        routes.Open("SeaRoute", {{"island1", Num(10 * island.id + 2)}, {"island2", Num(island.id)}});
        RouteStroke(routes, LeadOut(island, float(x), float(y)));
        routes.Close();
    }
    routes.Close();
    out.Xml("data/map/sea_routes.xml", routes);
    {
        CImage dot(4, 4);
        dot.Fill(Circle(2, 2, 1.5f), White());
        out.Png("data/gfx/map_route_brush.png", dot);
        out.Xml(kSeaRouteBrush, BrushFile("brush_normal_alpha", {"data/gfx/map_route_brush.png"}, 0, 0, 0, 1, 3, false));
        out.Xml(kSeaWaveBrush, BrushFile("brush_normal_alpha", {"data/gfx/map_route_brush.png"}, 0, 0, 0, 1, 0, false));
    }

    CXml colours;
    colours.Open("ColorScheme");
    colours.Value("CurrentColor", "0");
    const int rgb[][3] = {{40, 60, 90}, {150, 60, 40}, {40, 110, 60}, {90, 50, 130}};
    for (const auto& c : rgb)
        colours.Leaf("Color", {{"a", "255"}, {"b", Num(c[2])}, {"g", Num(c[1])}, {"r", Num(c[0])}});
    colours.Close();
    out.Xml("data/map/map_colors.xml", colours);

    // The drawings start empty: the player's own strokes go to the user's copies.
    for (const SIsland& island : Islands()) {
        CXml drawing;
        drawing.Open("DrawingData").Leaf("MoveBy", {{"x", "0"}, {"y", "0"}}).Close();
        out.Xml("data/map/island0" + Num(island.id) + "_drawing.xml", drawing);
    }
    // The sea view's own drawing: a few thin waves in the open sea, clear of the islands and
    // the routes between them (the player's doodles on the sea join it in the user's copy).
    CXml sea;
    sea.Open("DrawingData").Leaf("MoveBy", {{"x", "0"}, {"y", "0"}});
    const int waves[][2] = {{146, 280}, {1006, 200}, {1906, 300}, {106, 880}, {1946, 1240}, {146, 1480}, {1006, 1560}, {1906, 1500}};
    for (const auto& w : waves) {
        std::vector<std::pair<float, float>> points;
        for (int k = 0; k <= 6; ++k)
            points.emplace_back(float(w[0] + 14 * k), float(w[1] + ((k % 2) ? -9 : 0)));
        sea.Open("DrawData", {{"is_erasable", "1"}, {"version", "1.3.1"}});
        sea.Leaf("Color", {{"_hex", "FFFFFFB4"}, {"a", "180"}, {"b", "255"}, {"g", "255"}, {"r", "255"}});
        sea.Value("BrushFile", kSeaWaveBrush);
        sea.Leaf("CenterPoint", {{"x", Num(w[0] + 42)}, {"y", Num(w[1] - 4)}});
        sea.Open("Points").Value("DrawData", PointList(points)).Close();
        sea.Open("UncompressedPoints").Open("Vertices").Close().Close();
        sea.Close();
    }
    sea.Close();
    out.Xml("data/map/sea_drawing.xml", sea);
}

}  // namespace

void MakeMap(COutput& out)
{
    Backgrounds(out);
    LevelBoxes(out);
    BallAndStars(out);
    Islands(out);
    SolutionsPopup(out);
    MapData(out);
}

}  // namespace datagen
