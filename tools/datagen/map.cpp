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

// Islands with pictures. The map's data files name them by these ids. The sea view's island
// picture (stored at 0.2925 of its shown size) has its top-left corner at (x, y) of the map's
// world, over the island's levels; the picture is shown 3.4188 times its stored size.
struct SIsland
{
    int id;
    const char* name;
    int x, y;
};
const SIsland kIslands[] = {
    {1, "Pebble Isle", 260, 190}, {2, "Windy Reef", 1280, 210}, {3, "Lantern Key", 280, 1130}, {4, "Cloud Atoll", 1280, 1130}};

void IslandPicturePlace(int id, int& x, int& y);

// The sea view's island buttons: 150 x 110 pictures with the island drawn about their middle.
constexpr int kIslandButtonW = 150, kIslandButtonH = 110;
// The row of the button's picture where the island's name starts: below its shore.
constexpr int kIslandNameRow = 100;

void SeaWaves(CImage& img, uint32_t seed, float spacing)
{
    const int w = img.Width(), h = img.Height();
    for (int k = 0; k < int(float(w * h) / (spacing * spacing)); ++k) {
        const float x = Hash01(k, 1, seed) * w, y = Hash01(k, 2, seed) * h;
        img.Fill(Polyline({x, y, x + 6, y - 4, x + 12, y, x + 18, y - 4}, 1.2f), WithAlpha(White(), 0.7f));
    }
}

// An island blob: sand with a green middle. Its farthest point lies on the ellipse of radii
// (rx, ry), so a picture that holds the ellipse holds the whole island.
SShape IslandShape(float cx, float cy, float rx, float ry, uint32_t seed)
{
    float radius[28], widest = 0;
    for (int i = 0; i < 28; ++i) {
        const float a = float(i) * 2 * kPi / 28;
        radius[i] = 0.8f + 0.35f * Noise(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, seed);
        widest = std::max(widest, radius[i]);
    }
    std::vector<float> xy;
    for (int i = 0; i < 28; ++i) {
        const float a = float(i) * 2 * kPi / 28, r = radius[i] / widest;
        xy.push_back(cx + rx * r * std::cos(a));
        xy.push_back(cy + ry * r * std::sin(a));
    }
    return Polygon(xy);
}

void DrawIsland(CImage& img, float cx, float cy, float rx, float ry, uint32_t seed, float line)
{
    const SShape land = IslandShape(cx, cy, rx, ry, seed);
    img.Fill(Grow(land, rx * 0.06f), WithAlpha(White(), 0.55f));  // surf
    img.Draw(land, Sand(), Ink(), line);
    img.Draw(IslandShape(cx, cy - ry * 0.05f, rx * 0.62f, ry * 0.55f, seed + 9), Mix(Leaf(), Sand(), 0.25f), Ink(), line * 0.7f);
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
    for (const SIsland& island : kIslands) {
        CImage img(1024, 768);
        DrawIsland(img, 512, 384, 470, 340, uint32_t(island.id * 31), 3.0f);
        const std::string base = "data/gfx/ui/map_island" + std::to_string(island.id) + "_background";
        int x = 0, y = 0;
        IslandPicturePlace(island.id, x, y);
        PlainPicture(out, base, img, x, y, 65);
    }
}

void LevelBoxes(COutput& out)
{
    // Completed (a tick), playable (a bright box) and out of reach (greyed). The boxes stand in
    // front of the island (65) and the lines between them (58, 59), behind the ball (54).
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
        PlainPicture(out, "data/gfx/ui/map_arrow", img, 0, 0, 57);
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
        PlainPicture(out, "data/gfx/ui/map_ball", img, 0, 0, 54);
    }
    {
        CImage img(48, 16);
        img.Fill(Ellipse(24, 8, 21, 6), WithAlpha(Ink(), 0.3f));
        PlainPicture(out, "data/gfx/ui/map_ball_shadow", img, 0, 0, 55);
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
    for (const SIsland& island : kIslands) {
        const int w = kIslandButtonW, h = kIslandButtonH;
        const std::string base = "data/gfx/ui/map_island_button_" + std::to_string(island.id);
        PictureButton(out, base, w, h, [&](CImage& img, float ox, int state) {
            const bool over = state == 1 || state == 4;
            DrawIsland(img, ox + w * 0.5f, h * 0.5f, w * 0.42f, h * 0.38f, uint32_t(island.id * 31), over ? 2.0f : 1.2f);
        }, island.x, island.y, 59);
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
// level, and its levels (as many as the level generator ships there) in a chain that winds
// over the island. Island 1 needs no stars; each later island needs four sevenths of what the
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

// Where an island's levels stand, from its landing point, in playing order: three along the
// top, round the right and back along the bottom, then two into the middle (on Pebble Isle
// three); all within the window's half width of the landing point, so the island's first view
// shows every box.
// Every place lies on the island's button of the sea view (its picture shown 3.4188 times its
// stored 150 x 110, at the island's picture corner): on Pebble Isle, whose landing point lies
// near the button's left edge, the first three keep the places the first levels have always
// had; the other islands' landing points lie further in, so theirs wind closer. An island
// with fewer levels takes the first places; one with more goes on in rows of four below.
const int kPebblePlaces[][2] = {{130, -70}, {280, 20},  {430, -70}, {450, 70},  {380, 150}, {190, 150},
                                {50, 150},  {-10, 100}, {120, 70},  {260, 110}, {350, -20}};
const int kLevelPlaces[][2] = {{91, -52}, {196, 15}, {301, -52}, {315, 52}, {266, 142},
                               {168, 157}, {70, 127}, {-7, 75},  {84, 52},  {182, 82}};
constexpr int kPebblePlaceCount = int(sizeof kPebblePlaces / sizeof kPebblePlaces[0]);
constexpr int kPlaces = int(sizeof kLevelPlaces / sizeof kLevelPlaces[0]);

std::string LevelFile(const SListedLevel& level) { return "data/levels/" + level.file + ".xml"; }

struct SMapIsland
{
    int id;
    int landingX, landingY;    // the landing point
    int harbourX, harbourY;    // off the island's shore, where its sea routes begin
};
const SMapIsland kMapIslands[] = {
    {1, 300, 400, 230, 640},
    {2, 1460, 420, 1230, 600},
    {3, 460, 1340, 230, 1100},
    {4, 1460, 1340, 1230, 1100},
};

const SMapIsland& MapIsland(int id)
{
    for (const SMapIsland& island : kMapIslands)
        if (island.id == id)
            return island;
    return kMapIslands[0];
}

// The stars a player needs to enter the island: four sevenths of those the islands before
// it hold.
int StarsNeeded(int id)
{
    int given = 0;
    for (const SListedLevel& level : MapLevels())
        given += level.island < id ? level.stars : 0;
    return given * 4 / 7;
}

// The map point of a level: its island's landing point moved by the place of the level's
// turn on its island.
void LevelPlace(const SListedLevel& level, int& x, int& y)
{
    int turn = 0;
    for (const SListedLevel& other : MapLevels()) {
        if (&other == &level)
            break;
        turn += other.island == level.island;
    }
    const SMapIsland& island = MapIsland(level.island);
    const int(*places)[2] = island.id == 1 ? kPebblePlaces : kLevelPlaces;
    const int count = island.id == 1 ? kPebblePlaceCount : kPlaces;
    if (turn < count) {
        x = island.landingX + places[turn][0];
        y = island.landingY + places[turn][1];
    } else {
        const int more = turn - count;
        x = island.landingX + 20 + 100 * (more % 4);
        y = island.landingY + 230 + 90 * (more / 4);
    }
}

const SIsland& PictureOf(int id)
{
    for (const SIsland& island : kIslands)
        if (island.id == id)
            return island;
    return kIslands[0];
}

// The top-left corner of an island's 1024 x 768 picture: centred on the middle of the
// island's landing point and levels.
void IslandPicturePlace(int id, int& x, int& y)
{
    int lowX = 1 << 20, lowY = 1 << 20, highX = -(1 << 20), highY = -(1 << 20);
    auto take = [&](int px, int py) {
        lowX = std::min(lowX, px);
        highX = std::max(highX, px);
        lowY = std::min(lowY, py);
        highY = std::max(highY, py);
    };
    for (const SMapIsland& island : kMapIslands)
        if (island.id == id)
            take(island.landingX, island.landingY);
    for (const SListedLevel& level : MapLevels())
        if (level.island == id) {
            int lx = 0, ly = 0;
            LevelPlace(level, lx, ly);
            take(lx, ly);
        }
    x = (lowX + highX) / 2 - 512;
    y = (lowY + highY) / 2 - 384;
}

const char* const kRouteBrush = "data/gfx/pindle_brush.xml";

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

// A dotted sea route from one island picture to another, bowed a little.
void RouteStroke(CXml& xml, float x0, float y0, float x1, float y1)
{
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i <= 8; ++i) {
        const float t = float(i) / 8;
        const float bow = 24.0f * std::sin(t * kPi);
        points.emplace_back(std::round(x0 + (x1 - x0) * t - (y1 - y0) / 400.0f * bow),
                            std::round(y0 + (y1 - y0) * t + bow));
    }
    xml.Open("DrawData", {{"is_erasable", "0"}, {"version", "1.3.1"}});
    xml.Leaf("Color", {{"_hex", "C07840FF"}, {"a", "255"}, {"b", "192"}, {"g", "120"}, {"r", "64"}});
    xml.Value("BrushFile", kRouteBrush);
    xml.Leaf("CenterPoint", {{"x", Num(int((x0 + x1) / 2))}, {"y", Num(int((y0 + y1) / 2))}});
    xml.Open("Points").Value("DrawData", PointList(points)).Close();
    xml.Open("UncompressedPoints").Open("Vertices").Close().Close();
    xml.Close();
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
    for (const SMapIsland& island : kMapIslands) {
        graph.Open("LevelEntry", {{"id", Num(id)}, {"island_id", Num(island.id)}, {"type", "1"}});
        graph.Value("LevelFilename", "");
        graph.Leaf("GfxPosition", {{"x", Num(island.landingX)}, {"y", Num(island.landingY)}});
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
    for (const SMapIsland& island : kMapIslands) {
        islands.Open("IslandEntry", {{"island_id", Num(island.id)}, {"star_amount", Num(StarsNeeded(island.id))}});
        islands.Value("ImageFile", "data/gfx/ui/map_island_button_" + Num(island.id) + ".xml");
        // The lock and the texts are placed from the picture's corner in the stored scale:
        // the lock in the island's middle, the name (and the count under it) in the sea below
        // the island, whose shore reaches at most row 97 of the picture (its centre row 55 and
        // its radius 0.38 of the 110 rows).
        islands.Leaf("GfxPosition", {{"x", Num(PictureOf(island.id).x)}, {"y", Num(PictureOf(island.id).y)}});
        PointLeaf(islands, "LockPosition", 75, 50);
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
    for (const SMapIsland& island : kMapIslands) {
        float lowX = float(1024 - island.landingX), highX = lowX, lowY = float(768 - island.landingY), highY = lowY;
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

    // Sea routes between every two islands, harbour to harbour, and each island's lead-out
    // (10 n + 2, n) from its landing point to its harbour. Points are in the map's world.
    CXml routes;
    routes.Open("SeaRoutesHandler");
    for (size_t i = 0; i < std::size(kMapIslands); ++i)
        for (size_t j = i + 1; j < std::size(kMapIslands); ++j) {
            const SMapIsland& a = kMapIslands[i];
            const SMapIsland& b = kMapIslands[j];
            routes.Open("SeaRoute", {{"island1", Num(a.id)}, {"island2", Num(b.id)}});
            RouteStroke(routes, float(a.harbourX), float(a.harbourY), float(b.harbourX), float(b.harbourY));
            routes.Close();
        }
    for (const SMapIsland& island : kMapIslands) {
        routes.Open("SeaRoute", {{"island1", Num(10 * island.id + 2)}, {"island2", Num(island.id)}});
        RouteStroke(routes, float(island.landingX), float(island.landingY), float(island.harbourX), float(island.harbourY));
        routes.Close();
    }
    routes.Close();
    out.Xml("data/map/sea_routes.xml", routes);

    CXml colours;
    colours.Open("ColorScheme");
    colours.Value("CurrentColor", "0");
    const int rgb[][3] = {{40, 60, 90}, {150, 60, 40}, {40, 110, 60}, {90, 50, 130}};
    for (const auto& c : rgb)
        colours.Leaf("Color", {{"a", "255"}, {"b", Num(c[2])}, {"g", Num(c[1])}, {"r", Num(c[0])}});
    colours.Close();
    out.Xml("data/map/map_colors.xml", colours);

    // The drawings start empty: the player's own strokes go to the user's copies.
    for (const SMapIsland& island : kMapIslands) {
        CXml drawing;
        drawing.Open("DrawingData").Leaf("MoveBy", {{"x", "0"}, {"y", "0"}}).Close();
        out.Xml("data/map/island0" + Num(island.id) + "_drawing.xml", drawing);
    }
    // The sea view's own drawing: a few waves between the islands (the player's doodles on the
    // sea join it in the user's copy).
    CXml sea;
    sea.Open("DrawingData").Leaf("MoveBy", {{"x", "0"}, {"y", "0"}});
    const int waves[][2] = {{900, 300}, {980, 820}, {620, 880}, {1560, 860}, {120, 920}, {900, 1400}, {1900, 700}, {1860, 1300}};
    for (const auto& w : waves) {
        std::vector<std::pair<float, float>> points;
        for (int k = 0; k <= 6; ++k)
            points.emplace_back(float(w[0] + 14 * k), float(w[1] + ((k % 2) ? -9 : 0)));
        sea.Open("DrawData", {{"is_erasable", "1"}, {"version", "1.3.1"}});
        sea.Leaf("Color", {{"_hex", "E0C090FF"}, {"a", "255"}, {"b", "224"}, {"g", "192"}, {"r", "144"}});
        sea.Value("BrushFile", kRouteBrush);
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
