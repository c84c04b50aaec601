// The level editor: its paper, its five toolbars below the level (in level pixels, seen
// through the editor's zoomed-out camera), the tooltips and the stop window of a test run.

#include <cmath>

#include "palette.h"
#include "ui.h"

namespace datagen {

namespace {

using namespace palette;

void Paper(COutput& out)
{
    // The level's sheet with a faint grid of world units and the edge of the playable screen.
    const int w = 1200, h = 960, ox = 88, oy = 40;
    CImage img(w, h);
    img.FillAll([&](float x, float y) {
        const float gx = std::fabs(std::fmod(x - ox + 3200.0f, 32.0f) - 16.0f), gy = std::fabs(std::fmod(y - oy + 3200.0f, 32.0f) - 16.0f);
        const bool line = gx > 15.4f || gy > 15.4f;
        return line ? Mix(palette::Paper(), Blue(), 0.12f) : palette::Paper();
    });
    img.Outline(RoundRect(float(ox), float(oy), 1024, 768, 2), WithAlpha(Blue(), 0.6f), 2.0f);
    PlainPicture(out, "data/gfx/editor/editor_background", img, -ox, -oy, 210);

    CImage vignette(512, 384);
    vignette.FillAll([](float x, float y) {
        const float dx = (x - 256) / 256, dy = (y - 192) / 192;
        const float d = std::sqrt(dx * dx * 0.8f + dy * dy);
        const float a = std::max(0.0f, std::min(1.0f, (d - 0.8f) / 0.5f));
        return WithAlpha(Rgb(40, 44, 70), a * a * 0.45f);
    });
    SSprite s;
    s.image = "data/gfx/editor/editor_blackhole.png";
    s.rect = {0, 0, 512, 384};
    s.z = 30;
    s.resizeW = 1024;
    s.resizeH = 768;
    out.Png(s.image, vignette);
    out.Xml("data/gfx/editor/editor_blackhole.xml", PlainSprite(s));

    Label(out, "data/gfx/editor/editor_alt_text.xml", 340, 60, "center", 0, 0, -90);
}

void Toolbar(COutput& out, const std::string& name, int x, int y, int w, int h)
{
    CImage img(w, h);
    Card(img, 0, 0, float(w), float(h), 12, PaperShade());
    PlainPicture(out, name, img, x, y, 40);
}

using FIcon = std::function<void(CImage&, float, float)>;  // draws at the button's centre

void ToolButton(COutput& out, const std::string& name, int x, int y, int w, int h, const SColor& colour, const FIcon& icon)
{
    PictureButton(
        out, name, w, h,
        [&](CImage& img, float ox, int state) {
            ButtonFace(img, ox, 0, float(w), float(h), colour, state);
            icon(img, ox + w * 0.5f + 5, h * 0.47f + (state == 2 ? 2.0f : 0.0f));
        },
        x, y, 38);
}

void Toolbars(COutput& out)
{
    // Basic: pins, ball, star. The pins button shows three pins at the points its press is
    // compared with: (42, 821), (77, 808) and (75, 839).
    Toolbar(out, "data/gfx/editor/editor_basic_background", 8, 778, 272, 94);
    {
        const int bx = 22, by = 788;
        PictureButton(
            out, "data/gfx/editor/editor_pins_button", 80, 66,
            [&](CImage& img, float ox, int state) {
                ButtonFace(img, ox, 0, 80, 66, Metal(), state);
                const float pts[3][2] = {{42, 821}, {77, 808}, {75, 839}};
                for (const auto& p : pts) {
                    const float cx = ox + p[0] - bx, cy = p[1] - by;
                    img.Draw(Circle(cx, cy, 7.5f), Lighter(Metal(), 0.4f), Ink(), 2.0f);
                    img.Fill(Capsule(cx - 3.5f, cy, cx + 3.5f, cy, 1.0f), Ink());
                }
            },
            bx, by, 38);
    }
    ToolButton(out, "data/gfx/editor/editor_ball_button", 110, 788, 70, 66, Red(), [](CImage& img, float cx, float cy) {
        img.Draw(Circle(cx, cy, 18), Red(), Ink(), kLine);
        img.Fill(Intersect(Circle(cx, cy, 17), Turned(RoundRect(cx - 18, cy - 5, 36, 10, 0), cx, cy, -0.5f)), Yellow());
    });
    ToolButton(out, "data/gfx/editor/editor_star_button", 190, 788, 70, 66, Yellow(), [](CImage& img, float cx, float cy) {
        img.Draw(Star(cx, cy + 1, 20, 9, 5, 0), Yellow(), Ink(), kLine);
    });

    // Advanced: game pins, rocket, force. The game-pins button shows its three pins at
    // (468, 833), (449, 803) and (485, 803). Its tray reaches below the screen's edge: the
    // toolbar opens while the pointer is inside the tray's rectangle at the open place, and
    // closed (100 pixels lower) only its top strip shows; the taller tray keeps that strip
    // inside the rectangle, so the pointer on it raises the toolbar.
    Toolbar(out, "data/gfx/editor/editor_advanced_background", 420, 778, 272, 128);
    {
        const int bx = 430, by = 786;
        PictureButton(
            out, "data/gfx/editor/editor_userpins_button", 72, 66,
            [&](CImage& img, float ox, int state) {
                ButtonFace(img, ox, 0, 72, 66, Blue(), state);
                const float pts[3][2] = {{468, 833}, {449, 803}, {485, 803}};
                const SColor colours[3] = {Red(), Blue(), Green()};
                for (int k = 0; k < 3; ++k) {
                    const float cx = ox + pts[k][0] - bx, cy = pts[k][1] - by;
                    img.Draw(Circle(cx, cy, 7.5f), colours[k], Ink(), 2.0f);
                    img.Fill(Ellipse(cx - 2.5f, cy - 2.5f, 2, 1.3f), WithAlpha(White(), 0.9f));
                }
            },
            bx, by, 38);
    }
    ToolButton(out, "data/gfx/editor/editor_rocket_button", 510, 786, 72, 66, Orange(), [](CImage& img, float cx, float cy) {
        const SShape body = Turned(RoundRect(cx - 20, cy - 7, 34, 14, 7), cx, cy, -0.5f);
        const SShape nose = Turned(Polygon({cx + 14, cy - 7, cx + 24, cy, cx + 14, cy + 7}), cx, cy, -0.5f);
        const SShape flame = Turned(Polygon({cx - 20, cy - 5, cx - 30, cy, cx - 20, cy + 5}), cx, cy, -0.5f);
        img.Draw(flame, Yellow(), Ink(), 1.5f);
        img.Draw(Union(body, nose), White(), Ink(), 2.0f);
        img.Fill(Circle(cx + 3 * 0.88f, cy - 3 * 0.48f, 3), Blue());
    });
    ToolButton(out, "data/gfx/editor/editor_force_button", 590, 786, 90, 66, Orange(), [](CImage& img, float cx, float cy) {
        img.Draw(Union(RoundRect(cx - 28, cy - 4, 38, 8, 3), Polygon({cx + 8, cy - 12, cx + 28, cy, cx + 8, cy + 12})), Orange(), Ink(), 2.0f);
        img.Draw(Circle(cx - 28, cy, 5), White(), Ink(), 2.0f);
    });

    // Drawing tools: the selected one shows the selected look.
    Toolbar(out, "data/gfx/editor/editor_drawing_background", 712, 778, 236, 94);
    ToolButton(out, "data/gfx/editor/editor_draw_icon", 724, 788, 68, 66, Green(), [](CImage& img, float cx, float cy) {
        const SShape pencil = Turned(RoundRect(cx - 18, cy - 5, 30, 10, 2), cx, cy, -0.785f);
        const SShape tip = Turned(Polygon({cx - 18, cy - 5, cx - 28, cy, cx - 18, cy + 5}), cx, cy, -0.785f);
        img.Draw(tip, Rgb(240, 210, 160), Ink(), 1.5f);
        img.Draw(pencil, Yellow(), Ink(), 2.0f);
    });
    ToolButton(out, "data/gfx/editor/editor_move_icon", 796, 788, 68, 66, Blue(), [](CImage& img, float cx, float cy) {
        const SShape arms = Union(RoundRect(cx - 18, cy - 3, 36, 6, 2), RoundRect(cx - 3, cy - 18, 6, 36, 2));
        const SShape heads = Union(Union(Polygon({cx - 24, cy, cx - 14, cy - 8, cx - 14, cy + 8}), Polygon({cx + 24, cy, cx + 14, cy - 8, cx + 14, cy + 8})),
                                   Union(Polygon({cx, cy - 24, cx - 8, cy - 14, cx + 8, cy - 14}), Polygon({cx, cy + 24, cx - 8, cy + 14, cx + 8, cy + 14})));
        img.Draw(Union(arms, heads), Blue(), Ink(), 1.5f);
    });
    ToolButton(out, "data/gfx/editor/editor_rope_icon", 868, 788, 68, 66, Bark(), [](CImage& img, float cx, float cy) {
        img.Draw(Polyline({cx - 22, cy - 12, cx - 10, cy + 8, cx + 4, cy - 6, cx + 14, cy + 10, cx + 22, cy - 4}, 3.5f),
                 Rgb(235, 228, 212), Ink(), 1.5f);
        img.Draw(Circle(cx - 22, cy - 12, 4), Metal(), Ink(), 1.5f);
        img.Draw(Circle(cx + 22, cy - 4, 4), Metal(), Ink(), 1.5f);
    });

    // Shown above the drawing tools while static drawing (F2) is on: what is drawn then stays
    // where it is drawn.
    {
        CImage sign(212, 28);
        sign.Shadow(RoundRect(2, 2, 206, 22, 8), 2, 3, 2, Shadow());
        sign.Draw(RoundRect(2, 2, 206, 22, 8), Yellow(), Ink(), 2.0f);
        DrawText(sign, "STATIC DRAWING (F2)", EFace::Bold, 15, 105, 19, EAlign::Center, Ink());
        PlainPicture(out, "data/gfx/editor/editor_static_sign", sign, 724, 748, 36);
    }

    // Play and menu.
    // The play toolbar's background is also the background of the playback stop button.
    Toolbar(out, "data/gfx/editor/editor_play_background", 940, 775, 159, 107);
    ToolButton(out, "data/gfx/editor/editor_play_button", 972, 790, 94, 72, Green(), [](CImage& img, float cx, float cy) {
        img.Draw(Polygon({cx - 12, cy - 16, cx + 16, cy, cx - 12, cy + 16}), Green(), Ink(), kLine);
    });
    ToolButton(out, "data/gfx/editor/editor_menu_button", -76, 788, 76, 70, Blue(), [](CImage& img, float cx, float cy) {
        for (int k = -1; k <= 1; ++k)
            img.Fill(Capsule(cx - 14, cy + 9.0f * k, cx + 14, cy + 9.0f * k, 2.5f), Ink());
    });

    // The stop window while the level is tried (and the same window in solution playback).
    {
        CImage img(159, 107);
        img.Draw(RoundRect(3, 3, 153, 120, 14), PaperShade(), Ink(), kLine);
        PlainPicture(out, "data/gfx/editor/editor_stop_background", img);
    }
    // The stop button's face ends above the window's lower edge, which lies at the screen's
    // edge when the window is raised.
    ToolButton(out, "data/gfx/editor/editor_stop_button", 0, 0, 110, 94, Red(), [](CImage& img, float cx, float cy) {
        img.Draw(RoundRect(cx - 18, cy - 18, 36, 36, 5), Red(), Ink(), kLine);
    });
}

// The level a new editor session starts from: current format, nothing in it.
void EmptyLevel(COutput& out) { out.Text("data/editor/empty_level.xml", "<Level version=\"1.8.0\">\n</Level>\n"); }

}  // namespace

void MakeEditor(COutput& out)
{
    Paper(out);
    Toolbars(out);
    EmptyLevel(out);
}

}  // namespace datagen
