// The title screen (its scene and its buttons), the pause menus, the load-level page, the
// in-game menu button and the pop-up boxes. Sizes follow the rectangles the widgets give.

#include <cmath>

#include "palette.h"
#include "ui.h"

namespace datagen {

namespace {

using namespace palette;

constexpr float kPi = 3.14159265f;

struct SNamedColour
{
    const char* name;
    SColor colour;
};

const SNamedColour kButtonColours[4] = {
    {"blue", Blue()}, {"green", Green()}, {"yellow", Yellow()}, {"red", Red()}};

// A leafy branch growing to the right from (0, h/2); mirrored for the right side.
CImage Branch(int w, int h, uint32_t seed, bool mirrored)
{
    CImage img(w, h);
    const float y0 = h * 0.5f;
    std::vector<float> line;
    for (int i = 0; i <= 6; ++i) {
        const float t = float(i) / 6;
        line.push_back(t * (w - 30));
        line.push_back(y0 + std::sin(t * 2.5f + float(seed)) * 8);
    }
    auto mx = [&](float x) { return mirrored ? float(w) - x : x; };
    std::vector<float> mline = line;
    for (size_t i = 0; i < mline.size(); i += 2)
        mline[i] = mx(mline[i]);
    for (int k = 0; k < 7; ++k) {
        const float t = 0.3f + 0.11f * float(k);
        const float lx = mx(t * (w - 30) + 10), ly = y0 + ((k % 2) ? -18.0f : 16.0f) + Hash01(k, 1, seed) * 6;
        const float angle = ((k % 2) ? -0.6f : 0.6f) * (mirrored ? -1.0f : 1.0f);
        const SShape leaf = Turned(Ellipse(lx, ly, 17, 8), lx, ly, angle);
        img.Draw(leaf, Mix(Leaf(), Rgb(140, 190, 80), Hash01(k, 2, seed)), Ink(), 2.0f);
    }
    const SShape stick = Polyline(mline, 6);
    img.Draw(stick, Bark(), Ink(), 2.0f);
    return img;
}

CImage Cloud(int w, int h, uint32_t seed)
{
    CImage img(w, h);
    SShape cloud = RoundRect(12, h * 0.45f, float(w) - 24, h * 0.4f, h * 0.2f);
    for (int k = 0; k < 4; ++k) {
        const float cx = 30 + (float(w) - 60) * float(k) / 3.0f;
        cloud = Union(cloud, Circle(cx, h * 0.5f - Hash01(k, 3, seed) * h * 0.15f, h * (0.2f + 0.12f * Hash01(k, 4, seed))));
    }
    // Thin and pale, so that the sun and the branches they pass show through.
    img.Draw(cloud, WithAlpha(White(), 0.45f), WithAlpha(Ink(), 0.35f), kLine);
    return img;
}

void MenuScene(COutput& out)
{
    // The background: sky, hills and the trees whose branches sway, with the game's name.
    {
        constexpr int w = 1100, h = 830;
        CImage img(w, h);
        img.FillAll([](float, float y) { return Mix(Rgb(196, 226, 240), Paper(), std::min(1.0f, y / float(h) * 1.4f)); });
        img.Draw(Circle(900, 120, 46), Yellow(), Ink(), kLine);
        img.Draw(Ellipse(260, 900, 520, 220), Mix(Leaf(), Paper(), 0.35f), Ink(), kLine);
        img.Draw(Ellipse(860, 930, 480, 230), Mix(Leaf(), Paper(), 0.2f), Ink(), kLine);
        img.Draw(RoundRect(-20, 60, 70, 800, 20), Bark(), Ink(), kLine);
        img.Draw(RoundRect(1050, 80, 70, 800, 20), Bark(), Ink(), kLine);
        // The name stands in the free band between the clouds and the buttons: the clouds' centres
        // keep to the top 180 pixels of the screen (their start and re-entry heights and the most
        // their slow climb or fall adds on a crossing), so their lowest edge stays above y 215, and
        // the highest button (CONTINUE) starts at y 350. The picture is placed 31 pixels up, so
        // the baseline at 356 is y 325 on the screen and the letters reach up to about y 225.
        DrawText(img, "Pindle", EFace::Bold, 132, 553, 360, EAlign::Center, WithAlpha(Ink(), 0.25f));
        DrawText(img, "Pindle", EFace::Bold, 132, 550, 356, EAlign::Center, Ink());
        img.Draw(Circle(623, 256, 16), Red(), Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/main_menu_background", img, -38, -31, 200);
    }
    // Branches, each turning about the end where it meets its trunk.
    const int branchPlace[4][3] = {{0, 150, 0}, {0, 400, 0}, {1, 120, 0}, {1, 380, 0}};
    for (int n = 0; n < 4; ++n) {
        const bool right = branchPlace[n][0] == 1;
        const CImage img = Branch(240, 90, uint32_t(n + 1), right);
        const std::string base = "data/gfx/ui/main_menu_branch_0" + std::to_string(n + 1);
        out.Png(base + ".png", img);
        SSprite s;
        s.image = base + ".png";
        s.rect = {right ? 1024 - 240 + 12 : -12, branchPlace[n][1], 240, 90};
        s.hasCenter = true;
        s.centerX = right ? 236.0f : 4.0f;
        s.centerY = 45.0f;
        s.z = 190;
        out.Xml(base + ".xml", PlainSprite(s));
    }
    for (int n = 0; n < 4; ++n)
        PlainPicture(out, "data/gfx/ui/main_menu_cloud_0" + std::to_string(n + 1), Cloud(150 + 20 * n, 70 + 6 * n, uint32_t(n + 7)),
                     0, 0, 195);
    // Torn paper along both sides of the scene.
    for (int side = 0; side < 2; ++side) {
        const int w = 54, h = 800;
        CImage img(w, h);
        std::vector<float> edge;
        const float inner = side == 0 ? 34.0f : 20.0f;
        edge.push_back(side == 0 ? 0.0f : float(w));
        edge.push_back(0);
        for (int i = 0; i <= 40; ++i) {
            edge.push_back(inner + (side == 0 ? 1 : -1) * (Hash01(i, side, 55) - 0.5f) * 16);
            edge.push_back(float(i) * h / 40.0f);
        }
        edge.push_back(side == 0 ? 0.0f : float(w));
        edge.push_back(float(h));
        img.Draw(Polygon(edge), PaperShade(), Ink(), 2.0f);
        PlainPicture(out, side == 0 ? "data/gfx/ui/main_menu_ripped_left" : "data/gfx/ui/main_menu_ripped_right", img,
                     side == 0 ? -6 : 1024 - w + 6, -16, 150);
    }
    // The apple swings about the top of its stalk.
    {
        CImage img(46, 64);
        img.Draw(Capsule(23, 3, 24, 16, 2), Bark(), Ink(), 1.5f);
        img.Draw(Turned(Ellipse(31, 14, 8, 4), 31, 14, -0.4f), Leaf(), Ink(), 1.5f);
        const SShape apple = Union(Circle(17, 39, 14), Circle(29, 39, 14));
        img.Draw(apple, Red(), Ink(), kLine);
        img.Fill(Ellipse(14, 33, 4, 6), WithAlpha(White(), 0.7f));
        out.Png("data/gfx/ui/main_menu_apple.png", img);
        SSprite s;
        s.image = "data/gfx/ui/main_menu_apple.png";
        s.rect = {880, 205, 46, 64};
        s.hasCenter = true;
        s.centerX = 23;
        s.centerY = 3;
        s.z = 185;
        out.Xml("data/gfx/ui/main_menu_apple.xml", PlainSprite(s));
    }
    // A small whirl of ink in the grass.
    {
        CImage img(130, 130);
        for (int k = 0; k < 3; ++k) {
            std::vector<float> spiral;
            for (int i = 0; i <= 40; ++i) {
                const float t = float(i) / 40;
                const float a = float(k) * 2 * kPi / 3 + t * 5.0f;
                spiral.push_back(65 + std::cos(a) * 55 * t);
                spiral.push_back(65 + std::sin(a) * 55 * t);
            }
            img.Fill(Polyline(spiral, 5), Mix(Purple(), Ink(), 0.4f));
        }
        img.Draw(Circle(65, 65, 12), Ink(), Ink(), 1);
        PlainPicture(out, "data/gfx/ui/main_menu_blackhole", img, 70, 600, 180);
    }
    // The login area: a tag to open the login box, or a tag that greets the player.
    PictureButton(
        out, "data/gfx/ui/main_menu_login", 150, 46,
        [](CImage& img, float ox, int state) {
            ButtonFace(img, ox, 0, 150, 46, Blue(), state);
            DrawText(img, "LOG IN", EFace::Bold, 18, ox + 83, 29, EAlign::Center, Ink());
        },
        862, 10, 60);
    {
        CImage tag(240, 46);
        ButtonFace(tag, 0, 0, 240, 46, Green(), 0);
        PlainPicture(out, "data/gfx/ui/main_menu_welcome_back", tag, 772, 10, 61);
        // The player's name in the face's middle, right of its band (as a text button's label).
        STextSprite t;
        t.sprite.rect = {772, 10, 240, 46};
        t.sprite.z = 60;
        const SLineMetrics line = PixelFontLine(EFace::Bold, kGameFont.pixels);
        t.fontRect = {20, (2 * 2 + (46 - 7) - 2 * line.capitalTop - line.capitalHeight + 1) / 2, 210, line.lineHeight};
        t.alignment = "center";
        t.backdrop = "data/gfx/ui/main_menu_welcome_back.xml";
        out.Xml("data/gfx/ui/main_menu_welcome.xml", TextSprite(t));
    }
    for (const SNamedColour& c : kButtonColours)
        TextButton(out, std::string("data/gfx/ui/mainmenu_text_button_") + c.name, 522, 60, c.colour);
}

void PauseMenus(COutput& out)
{
    // The text buttons are as wide as the picture and their faces reach x 471: the card's
    // outline runs to x 473, so that they stand on it (its shadow on the right is cut off).
    CImage back(475, 529);
    Card(back, 0, 20, 479, 509, 16, Paper());
    PlainPicture(out, "data/gfx/ui/pause_background", back);
    WordPicture(out, "data/gfx/ui/pause_title.png", 146, 53, "PAUSED", Ink(), 22);
    for (const SNamedColour& c : kButtonColours)
        TextButton(out, std::string("data/gfx/ui/pause_text_button_") + c.name, 475, 50, c.colour);
    TextButton(out, "data/gfx/ui/pause_close_button", 123, 54, Red());
}

// An arrow pointing left or right inside a button.
void ArrowButton(CImage& img, float ox, int state, int w, int h, bool right)
{
    ButtonFace(img, ox, 0, float(w), float(h), Orange(), state);
    const float cx = ox + w * 0.55f, cy = h * 0.45f, s = w * 0.22f;
    const SShape arrow = right ? Polygon({cx - s, cy - s * 1.4f, cx + s, cy, cx - s, cy + s * 1.4f})
                               : Polygon({cx + s, cy - s * 1.4f, cx - s, cy, cx + s, cy + s * 1.4f});
    img.Draw(arrow, Orange(), Ink(), 2.0f);
}

void LoadPage(COutput& out)
{
    CImage page(1024, 768);
    page.FillAll([](float, float) { return Paper(); });
    page.Outline(RoundRect(14, 14, 996, 740, 12), PaperShade(), 3);
    DrawText(page, "Choose a level", EFace::Bold, 56, 512, 330, EAlign::Center, Ink());
    DrawText(page, "Pick a number to play that level.", EFace::Sans, 24, 512, 380, EAlign::Center, InkSoft());
    PlainPicture(out, "data/gfx/ui/loadmenu_background", page);
    // The level cards stand in front of the page: their faces (the labels' backdrops) are one
    // step behind the labels, and at the page's own depth the first card fell behind it.
    TextButton(out, "data/gfx/ui/loadmenu_levelnum", 112, 125, Yellow(), 0, 0, 98);
    PictureButton(out, "data/gfx/ui/loadmenu_prev_button", 60, 86,
                  [](CImage& img, float ox, int state) { ArrowButton(img, ox, state, 60, 86, false); });
    PictureButton(out, "data/gfx/ui/loadmenu_next_button", 60, 86,
                  [](CImage& img, float ox, int state) { ArrowButton(img, ox, state, 60, 86, true); });
    PictureButton(out, "data/gfx/ui/loadmenu_exit_button", 143, 132, [](CImage& img, float ox, int state) {
        ButtonFace(img, ox, 0, 143, 132, Red(), state);
        img.Draw(Polygon({ox + 40, 50, ox + 70, 28, ox + 70, 72}), Red(), Ink(), 2.0f);
        DrawText(img, "BACK", EFace::Bold, 26, ox + 78, 105, EAlign::Center, Ink());
    });
}

void MenuButtonTab(COutput& out)
{
    CImage back(116, 84);
    back.Draw(RoundRect(4, -10, 106, 88, 12), PaperShade(), Ink(), kLine);
    PlainPicture(out, "data/gfx/ui/openmenu_background", back);
    PictureButton(out, "data/gfx/ui/openmenu_menu_button", 116, 84, [](CImage& img, float ox, int state) {
        ButtonFace(img, ox + 8, 4, 100, 72, Blue(), state);
        for (int k = 0; k < 3; ++k)
            img.Fill(Capsule(ox + 44, 20 + 9.0f * k, ox + 80, 20 + 9.0f * k, 2.2f), Ink());
        DrawText(img, "MENU", EFace::Bold, 14, ox + 62, 64, EAlign::Center, Ink());
    });
}

// A box's card. Its buttons stand on the widget's last rows, so the card reaches the bottom
// edge (its shadow is left below the picture).
void PopupBackground(COutput& out, const std::string& name, int w, int h)
{
    CImage img(w, h);
    Card(img, 0, 0, float(w), float(h) + 4, 16, Paper());
    PlainPicture(out, name, img);
}

// The card of a box that stands on the title screen's button column (at its x, as wide as the
// buttons' widgets): one pixel past their faces on every side, its corners rounded as theirs
// are, so that no edge, corner or shadow of a button under it shows round it. The shade over
// the screen dims what lies outside it.
void ColumnCard(CImage& img, float h)
{
    const SShape card = RoundRect(1, 1, float(img.Width()) - 4, h, 10);
    img.Shadow(card, 2, 3, 2, Shadow());
    img.Draw(card, Paper(), Ink(), kLine);
}

// A column box's picture; its buttons stand on the widget's last rows, so the card ends two
// rows above the bottom edge, as the other boxes' cards do (its shadow is left below).
void ColumnBoxBackground(COutput& out, const std::string& name, int w, int h)
{
    CImage img(w, h);
    ColumnCard(img, float(h) - 3);
    PlainPicture(out, name, img);
}

void AccountBoxes(COutput& out)
{
    {
        // The shade over the screen while a login or offline box is there: what lies behind
        // the box (the menu's buttons) reads as covered. The pop-up layer's screen-wide widget
        // shows it, in front of the menus and behind the boxes (their depth is 40 nearer).
        CImage shade(1024, 768);
        shade.FillAll([](float, float) { return WithAlpha(Ink(), 0.45f); });
        PlainPicture(out, "data/gfx/ui/popup_shade", shade, 0, 0, 90);
    }
    // The login and offline boxes: over the title screen they stand on the main menu's button
    // column, as wide as the buttons' card, whose edges and corners they cover.
    ColumnBoxBackground(out, "data/gfx/ui/login_box_background", 524, 261);
    {
        // The welcome screen opens this box at (543, 371): its card ends 481 pixels from the
        // left (at the screen's right edge there) and reaches the bottom edge under SKIP and
        // SUBMIT, which stand on the widget's last rows.
        CImage img(493, 307);
        Card(img, 0, 0, 480, 311, 16, Paper());
        PlainPicture(out, "data/gfx/ui/register_background", img);
    }
    // REGISTER in the login box opens it over the title screen at the login box's place, as
    // wide, ending above QUIT.
    ColumnBoxBackground(out, "data/gfx/ui/register_wide_background", 524, 307);
    // The message box: over the title screen it stands on the main menu's button column, its
    // card over the edges and corners of the buttons under it.
    ColumnBoxBackground(out, "data/gfx/ui/connecting_to_background", 524, 171);
    ColumnBoxBackground(out, "data/gfx/ui/offline_background", 524, 261);
    WordPicture(out, "data/gfx/ui/login_box_title.png", 130, 51, "LOG IN", Ink(), 22);
    WordPicture(out, "data/gfx/ui/register_title.png", 204, 52, "REGISTER", Ink(), 22);
    Label(out, "data/gfx/ui/login_box_description.xml", 365, 30, "center", 0, 0, 100, "", "", kSmallGameFont);
    Label(out, "data/gfx/ui/login_box_input_desc.xml", 145, 21, "left", 0, 0, 100, "", "", kSmallGameFont);
    InputField(out, "data/gfx/ui/login_box_input", 148, 26);
    TextButton(out, "data/gfx/ui/login_box_wide_button", 148, 43, Green(), 0, 0, 100, kSmallGameFont);
    TextButton(out, "data/gfx/ui/login_box_small_button", 109, 43, Blue(), 0, 0, 100, kSmallGameFont);
    CheckBox(out, "data/gfx/ui/login_box_remember_me", 200, 50, true, kSmallGameFont);
    Label(out, "data/gfx/ui/login_box_trouble.xml", 341, 21, "center", 0, 0, 100, "", "", kSmallGameFont);
    {
        CImage bar(3, 20);
        bar.Fill(RoundRect(0, 0, 3, 20, 1), Ink());
        PlainPicture(out, "data/gfx/ui/login_box_text_cursor", bar, 0, 0, 40);
    }
    Label(out, "data/gfx/ui/register_description.xml", 340, 60, "center");
    Label(out, "data/gfx/ui/register_input_desc.xml", 145, 21, "left", 0, 0, 100, "", "", kSmallGameFont);
    InputField(out, "data/gfx/ui/register_input", 148, 26);
    CheckBox(out, "data/gfx/ui/register_checkbox", 200, 25, false);
    Label(out, "data/gfx/ui/register_agree_terms.xml", 318, 21, "left", 0, 0, 100, "", "", kSmallGameFont);
    TextButton(out, "data/gfx/ui/register_small_button", 109, 43, Blue(), 0, 0, 100, kSmallGameFont);
    Label(out, "data/gfx/ui/connecting_to_description.xml", 344, 30, "left", 0, 0, 100, "", "", kSmallGameFont);
    Label(out, "data/gfx/ui/connecting_to_email.xml", 344, 30, "left", 0, 0, 100, "", "", kSmallGameFont);
    {
        // The turning spiral: eight frames of a ring of dots going round.
        const int frames = 8, size = 32;
        const CImage strip = Strip(frames, size, size, [&](CImage& img, float ox, int frame) {
            for (int k = 0; k < 8; ++k) {
                const float a = float(k) * 2 * kPi / 8 + float(frame) * 2 * kPi / 8;
                const float fade = float(k + 1) / 8.0f;
                img.Fill(Circle(ox + 16 + 11 * std::cos(a), 16 + 11 * std::sin(a), 2.0f + 2.0f * fade),
                         WithAlpha(Mix(Paper(), Blue(), fade), 1.0f));
            }
        });
        std::vector<SFrame> turn;
        for (int k = 0; k < frames; ++k)
            turn.push_back(StripFrame(k, size, size, 90));
        AnimatedPicture(out, "data/gfx/ui/connecting_to_spiral", strip, size, size,
                        {{"spin", true, turn}, {"default", true, turn}}, "spin");
    }
    Label(out, "data/gfx/ui/offline_text.xml", 365, 90, "center");
    CheckBox(out, "data/gfx/ui/offline_remember_me", 200, 50, true, kSmallGameFont);
    TextButton(out, "data/gfx/ui/offline_wide_button", 148, 43, Green(), 0, 0, 100, kSmallGameFont);
    TextButton(out, "data/gfx/ui/offline_small_button", 109, 43, Red(), 0, 0, 100, kSmallGameFont);
    // The welcome screen's way past account creation.
    PictureButton(
        out, "data/gfx/ui/skip_registeration", 130, 48,
        [](CImage& img, float ox, int state) {
            ButtonFace(img, ox, 0, 130, 48, Orange(), state);
            DrawText(img, "SKIP", EFace::Bold, 20, ox + 72, 31, EAlign::Center, Ink());
        },
        215, 548, 19);
}

void MessageBoxes(COutput& out)
{
    Label(out, "data/gfx/ui/message_box_title.xml", 424, 30, "center");
    // Up to three lines of the small cut above the CLOSE row.
    Label(out, "data/gfx/ui/message_box_text.xml", 424, 60, "center", 0, 0, 100, "", "", kSmallGameFont);
    TextButton(out, "data/gfx/ui/message_box_button", 109, 43, Blue(), 0, 0, 100, kSmallGameFont);
    // A question's two answers ("KEEP", "START OVER").
    TextButton(out, "data/gfx/ui/message_box_wide_button", 170, 43, Blue(), 0, 0, 100, kSmallGameFont);
    {
        // The message box's size and card.
        CImage img(524, 171);
        ColumnCard(img, 171 - 3);
        img.Draw(Star(95, 80, 52, 24, 5, 0), Yellow(), Ink(), kLine);
        PlainPicture(out, "data/gfx/ui/new_star_background", img);
    }
    Label(out, "data/gfx/ui/new_star_descrition.xml", 315, 30, "left");
    Label(out, "data/gfx/ui/new_star_small.xml", 315, 30, "left", 0, 0, 100, "", "", kSmallGameFont);
    TextButton(out, "data/gfx/ui/new_star_close", 109, 43, Green(), 0, 0, 100, kSmallGameFont);
}

void UploadBox(COutput& out)
{
    PopupBackground(out, "data/gfx/ui/upload_background", 477, 487);
    // The editor's file box: the upload box's paper reaching 52 pixels higher, over the tab of
    // the editor menu it opens on.
    PopupBackground(out, "data/gfx/ui/levelfile_background", 477, 539);
    WordPicture(out, "data/gfx/ui/upload_title.png", 313, 59, "SHARE YOUR LEVEL", Ink(), 24);
    Label(out, "data/gfx/ui/upload_description.xml", 337, 69, "center");
    Label(out, "data/gfx/ui/upload_input_desc.xml", 337, 21, "left", 0, 0, 100, "", "", kSmallGameFont);
    InputField(out, "data/gfx/ui/upload_input", 321, 26);
    InputField(out, "data/gfx/ui/upload_big_input", 320, 108);
    TextButton(out, "data/gfx/ui/upload_small_button", 109, 43, Blue(), 0, 0, 100, kSmallGameFont);
}

void OptionsBox(COutput& out)
{
    PopupBackground(out, "data/gfx/ui/options_background", 475, 529);
    WordPicture(out, "data/gfx/ui/options_title.png", 190, 46, "OPTIONS", Ink(), 22);
    Label(out, "data/gfx/ui/options_slider_text.xml", 167, 35, "left");
    Label(out, "data/gfx/ui/options_small_desc.xml", 220, 21, "left", 0, 0, 100, "", "", kSmallGameFont);
    Label(out, "data/gfx/ui/options_slider_desc.xml", 167, 21, "left");
    // The volume slider: a track and a knob whose middle moves along the track's 167 pixels.
    // The track's picture has room for half a knob at each end, so that the slider's widget
    // (as wide as the picture) takes a press anywhere on the knob, also at either end.
    const int half = 11;
    CImage track(167 + 2 * half, 34);
    track.Draw(RoundRect(half + 4, 12, 159, 10, 5), PaperShade(), Ink(), kThinLine + 0.5f);
    for (int k = 0; k <= 4; ++k)
        track.Fill(Capsule(half + 8 + 37.5f * k, 25, half + 8 + 37.5f * k, 30, 1), InkSoft());
    out.Png("data/gfx/ui/options_slider_track.png", track);
    CImage knob(2 * half, 34);
    knob.Draw(RoundRect(2, 2, 18, 30, 7), Orange(), Ink(), kLine);
    out.Png("data/gfx/ui/options_slider_knob.png", knob);
    out.Xml("data/gfx/ui/options_slider.xml", SliderSprite("data/gfx/ui/options_slider_knob.png", "data/gfx/ui/options_slider_track.png",
                                                           {half, 0, 167, 34}, {0, 0, 167 + 2 * half, 34}, 1.0f, false));
    CheckBox(out, "data/gfx/ui/options_checkme", 288, 92, true);
    TextButton(out, "data/gfx/ui/options_close_button", 123, 54, Red());
    TextButton(out, "data/gfx/ui/options_credits_button", 158, 52, Blue());
}

}  // namespace

void MakeMenus(COutput& out)
{
    MenuScene(out);
    PauseMenus(out);
    LoadPage(out);
    MenuButtonTab(out);
    AccountBoxes(out);
    MessageBoxes(out);
    UploadBox(out);
    OptionsBox(out);
}

}  // namespace datagen
