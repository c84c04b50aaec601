// Whole-screen pictures (the faders and the pause overlays), the colour schemes, the camera
// targets, the credits and the pictures of the intro.

#include <cmath>

#include "palette.h"
#include "ui.h"

namespace datagen {

namespace {

using namespace palette;

constexpr int kW = 1024, kH = 768;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void Faders(COutput& out)
{
    // 00: black, the cover of a finished fade.
    CImage black(kW, kH);
    black.FillAll([](float, float) { return Rgb(0, 0, 0); });
    out.Png("data/gfx/title_fader_00.png", black);
    // 01: the cover while the screen is half dark: deep ink with a faint glow in the middle.
    CImage dusk(kW, kH);
    dusk.FillAll([](float x, float y) {
        const float dx = (x - 512) / 512, dy = (y - 384) / 384;
        const float t = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy) * 0.8f);
        return Mix(Rgb(14, 12, 18), Rgb(58, 50, 66), t * t);
    });
    out.Png("data/gfx/title_fader_01.png", dusk);
    // 02 to 05: the shimmering darkness of the pause overlay, each dark from another side.
    const float sides[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const SColor tints[4] = {Rgb(20, 24, 46), Rgb(40, 18, 40), Rgb(18, 36, 30), Rgb(46, 30, 14)};
    for (int k = 0; k < 4; ++k) {
        CImage img(kW, kH);
        const float sx = sides[k][0] * kW, sy = sides[k][1] * kH;
        const SColor tint = tints[k];
        img.FillAll([=](float x, float y) {
            const float d = std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 1280.0f;
            return WithAlpha(tint, 0.35f + 0.6f * Clamp01(1.0f - d));
        });
        out.Png("data/gfx/title_fader_0" + std::to_string(k + 2) + ".png", img);
    }
    // 06 and 07: two more covers of the same family, in bands and in rings.
    CImage bands(kW, kH);
    bands.FillAll([](float x, float y) {
        const float t = 0.5f + 0.5f * std::sin((x + y) * 0.006f);
        return Mix(Rgb(12, 10, 16), Rgb(36, 30, 44), t);
    });
    out.Png("data/gfx/title_fader_06.png", bands);
    CImage rings(kW, kH);
    rings.FillAll([](float x, float y) {
        const float d = std::sqrt((x - 512) * (x - 512) + (y - 384) * (y - 384));
        const float t = 0.5f + 0.5f * std::cos(d * 0.012f);
        return Mix(Rgb(10, 10, 14), Rgb(30, 28, 40), t * Clamp01(1.2f - d / 640));
    });
    out.Png("data/gfx/title_fader_07.png", rings);
}

void ColoursAndCameras(COutput& out)
{
    // Drawing colours: the red channels 221, 55 and 102 pick the user-pin pictures 01, 02, 03.
    out.Xml("data/gfx/game_colors.xml", ColorScheme({{221, 72, 60, 255},
                                                     {55, 120, 200, 255},
                                                     {102, 176, 72, 255},
                                                     {240, 140, 50, 255},
                                                     {150, 92, 180, 255},
                                                     {40, 160, 168, 255},
                                                     {46, 42, 50, 255}},
                                                    0));
    // The editor draws the level itself: darker, steadier colours.
    out.Xml("data/editor/editor_colors.xml", ColorScheme({{46, 42, 50, 255},
                                                          {96, 88, 96, 255},
                                                          {120, 84, 56, 255},
                                                          {40, 84, 150, 255},
                                                          {60, 112, 52, 255},
                                                          {170, 52, 44, 255},
                                                          {102, 80, 150, 255}},
                                                         0));
    // The title screen's camera starts at the neutral view it moves to: any other zoom or
    // offset draws every sprite of the scene resampled, the whole screen again each frame of
    // the half-minute move, where at rest only the clouds, branches and apple are redrawn.
    out.Xml("data/gfx/mainmenu_camera_start.xml", CameraTarget(1, 1, 1, 0, 1.0f, 512, 384));
    out.Xml("data/gfx/mainmenu_camera_ani.xml", CameraTarget(1, 1, 1, 0, 1.0f, 512, 384));
    // The editor zooms out far enough to show its toolbars below the level.
    out.Xml("data/editor/camera_editor.xml", CameraTarget(1, 1, 1, 0, 0.86f, 512, 326));
    out.Xml("data/editor/camera_playable.xml", CameraTarget(1, 1, 1, 0, 1.0f, 512, 384));
}

// A sheet of paper filling the screen, with a faint border.
CImage PaperScreen(int w, int h)
{
    CImage img(w, h);
    img.FillAll([](float, float) { return Paper(); });
    img.Outline(RoundRect(14, 14, float(w) - 28, float(h) - 28, 12), WithAlpha(PaperShade(), 1.0f), 3.0f);
    return img;
}

void DrawTitle(CImage& img, float cx, float baseline, float size)
{
    // The game's name in ink, with a ball for the dot of the i.
    DrawText(img, "Pindle", EFace::Bold, size, cx + 3, baseline + 4, EAlign::Center, WithAlpha(Ink(), 0.25f));
    DrawText(img, "Pindle", EFace::Bold, size, cx, baseline, EAlign::Center, Ink());
}

void Credits(COutput& out)
{
    struct SSlide
    {
        const char* title;
        const char* text;
    };
    const SSlide slides[3] = {
        {"Pindle", "A game of drawn things, a ball and the stars it must reach."},
        {"Made here", "Every picture, sound and tune of this game was made by code of the Pindle project."},
        {"Words", "The words in the pictures are drawn with the DejaVu fonts. Thank you for playing!"},
    };
    CXml show;
    show.Open("SlideShow");
    // After the last picture the player is back in the options, where CREDITS was pressed.
    show.Value("CommandAtEnd", "Game::OpenPopUp(popup_options)");
    for (int k = 0; k < 3; ++k) {
        CImage img = PaperScreen(kW, kH);
        DrawText(img, slides[k].title, EFace::Bold, 72, 512, 300, EAlign::Center, Ink());
        DrawTextBox(img, slides[k].text, EFace::Sans, 30, {212, 350, 812, 520}, EAlign::Center, InkSoft());
        img.Draw(Star(512, 600, 30, 14, 5, 0), Yellow(), Ink(), kLine);
        const std::string base = "data/gfx/credits_0" + std::to_string(k + 1);
        PlainPicture(out, base, img, 0, 0, -50);
        show.Leaf("Slide", {{"filename", base + ".xml"}, {"wait_time", "4000"}});
    }
    show.Close();
    out.Xml("data/gfx/credits.xml", show);
}

void Intro(COutput& out)
{
    // The logo screen: a page and the name that fades in over it.
    PlainPicture(out, "data/gfx/logo_background", PaperScreen(kW, kH), 0, 0, 30);
    {
        CImage img(600, 220);
        DrawTitle(img, 300, 150, 120);
        img.Draw(Circle(520, 60, 22), Red(), Ink(), kLine);
        PlainPicture(out, "data/gfx/logo_text", img, 212, 260, 29);
    }
    // The welcome picture beside the account box of the first start.
    {
        CImage img(440, 300);
        Card(img, 0, 0, 440, 300, 14, Paper());
        DrawText(img, "Welcome to Pindle!", EFace::Bold, 34, 220, 70, EAlign::Center, Ink());
        DrawTextBox(img, "Draw boxes, ramps and ropes, pin them to the wall, and bring the ball to every star.",
                    EFace::Sans, 20, {40, 100, 400, 200}, EAlign::Center, InkSoft());
        DrawTextBox(img, "Make an account to share your levels, or skip it for now.", EFace::Sans, 18,
                    {40, 205, 400, 270}, EAlign::Center, InkSoft());
        PlainPicture(out, "data/gfx/welcome_message", img, 60, 230, 20);
    }
    // The message of a new game.
    {
        CImage img(620, 200);
        Card(img, 0, 0, 620, 200, 14, Paper());
        DrawText(img, "A new game begins", EFace::Bold, 44, 310, 95, EAlign::Center, Ink());
        DrawText(img, "Draw, pin and roll your way to the stars.", EFace::Sans, 22, 310, 140, EAlign::Center, InkSoft());
        PlainPicture(out, "data/gfx/new_game_message", img, 202, 284, 20);
    }
}

}  // namespace

void MakeScreens(COutput& out)
{
    Faders(out);
    ColoursAndCameras(out);
    Credits(out);
    Intro(out);
}

}  // namespace datagen
