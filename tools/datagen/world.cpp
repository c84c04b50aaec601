// Pictures of the game world, at 32 pixels per world unit: the ball (radius 0.75: 48 px),
// the stars (radius 1: 64 px), user pins and wall pins (about 22 px), force arrows, rope
// pieces, the sprite cursors, the kick bar, particle pictures, overlays and the brushes.

#include <cmath>
#include <sstream>

#include "content.h"
#include "palette.h"

namespace datagen {

namespace {

using namespace palette;

constexpr float kPi = 3.14159265f;

// The ball: a round body with a band across it, so that its turning shows.
void DrawBall(CImage& img, float cx, float cy, float r, bool highlight)
{
    const SColor body = highlight ? Lighter(Red(), 0.25f) : Red();
    const SShape ball = Circle(cx, cy, r);
    img.Fill(ball, [&](float x, float y) {
        const float t = std::max(0.0f, std::min(1.0f, ((x - cx) + (y - cy)) / (2.8f * r) + 0.5f));
        return Mix(Lighter(body, 0.2f), Darker(body, 0.12f), t);
    });
    const SShape band = Intersect(Grow(ball, -1.0f), Turned(RoundRect(cx - r, cy - r * 0.28f, 2 * r, r * 0.56f, 0), cx, cy, -0.5f));
    img.Fill(band, highlight ? Lighter(Yellow(), 0.3f) : Yellow());
    img.Outline(band, WithAlpha(Ink(), 0.8f), kThinLine);
    img.Fill(Ellipse(cx - r * 0.38f, cy - r * 0.45f, r * 0.22f, r * 0.13f), WithAlpha(White(), 0.75f));
    img.Outline(ball, highlight ? Darker(Yellow(), 0.2f) : Ink(), highlight ? 3.5f : kLine);
}

SShape StarShape(float cx, float cy, float outer) { return Star(cx, cy, outer, outer * 0.46f, 5, 0); }

void DrawStar(CImage& img, float cx, float cy, float outer, bool bright)
{
    const SShape star = StarShape(cx, cy, outer);
    img.Fill(star, [&](float, float y) {
        const float t = std::max(0.0f, std::min(1.0f, (y - (cy - outer)) / (2 * outer)));
        return Mix(Lighter(Yellow(), bright ? 0.55f : 0.3f), Darker(Yellow(), 0.08f), t);
    });
    img.Fill(Ellipse(cx - outer * 0.18f, cy - outer * 0.3f, outer * 0.12f, outer * 0.07f), WithAlpha(White(), 0.8f));
    img.Outline(star, Ink(), outer > 24 ? kLine : 2.0f);
}

// A sparkle: a thin four-pointed star.
void DrawSparkle(CImage& img, float cx, float cy, float r, const SColor& c)
{
    img.Fill(Star(cx, cy, r, r * 0.22f, 4, 0), c);
}

// A pin head of radius r: light so that a tint colours it, with an ink rim.
void DrawPinHead(CImage& img, float cx, float cy, float r, int variant)
{
    const SShape head = Circle(cx, cy, r);
    img.Fill(head, [&](float x, float y) {
        const float t = std::max(0.0f, std::min(1.0f, ((x - cx) + (y - cy)) / (3 * r) + 0.5f));
        return Mix(White(), Rgb(200, 200, 204), t);
    });
    switch (variant) {
    case 1: img.Fill(Circle(cx, cy, r * 0.28f), Ink()); break;
    case 2: img.Outline(Circle(cx, cy, r * 0.5f), Ink(), 1.5f); break;
    case 3:
        img.Fill(Capsule(cx - r * 0.45f, cy, cx + r * 0.45f, cy, 0.9f), Ink());
        img.Fill(Capsule(cx, cy - r * 0.45f, cx, cy + r * 0.45f, 0.9f), Ink());
        break;
    case 4: img.Fill(Star(cx, cy, r * 0.6f, r * 0.26f, 5, 0), Ink()); break;
    default: break;
    }
    img.Fill(Ellipse(cx - r * 0.4f, cy - r * 0.42f, r * 0.24f, r * 0.15f), WithAlpha(White(), 0.9f));
    img.Outline(head, Ink(), 2.0f);
}

// A metal bolt of a wall pin, with the mark of its kind.
void DrawBolt(CImage& img, float cx, float cy, float r, int kind, bool lifted)
{
    if (lifted)
        img.Shadow(Circle(cx, cy, r), 3, 3, 2.5f, Shadow());
    const SShape head = kind == 3 ? Star(cx, cy, r * 1.08f, r * 1.08f * 0.866f, 6, 0.5236f) : Circle(cx, cy, r);
    img.Fill(head, [&](float x, float y) {
        const float t = std::max(0.0f, std::min(1.0f, ((x - cx) + (y - cy)) / (3 * r) + 0.5f));
        return Mix(Lighter(Metal(), 0.5f), Darker(Metal(), 0.15f), t);
    });
    const SColor mark = Darker(Metal(), 0.55f);
    switch (kind) {
    case 1: img.Fill(Turned(Capsule(cx - r * 0.6f, cy, cx + r * 0.6f, cy, 1.1f), cx, cy, 0.6f), mark); break;
    case 2:
        img.Fill(Turned(Capsule(cx - r * 0.55f, cy, cx + r * 0.55f, cy, 1.0f), cx, cy, 0.3f), mark);
        img.Fill(Turned(Capsule(cx, cy - r * 0.55f, cx, cy + r * 0.55f, 1.0f), cx, cy, 0.3f), mark);
        break;
    case 3: img.Outline(Circle(cx, cy, r * 0.45f), mark, 1.4f); break;
    case 4: img.Fill(Star(cx, cy, r * 0.55f, r * 0.3f, 6, 0), mark); break;
    default: img.Fill(Ellipse(cx - r * 0.3f, cy - r * 0.3f, r * 0.3f, r * 0.2f), WithAlpha(White(), 0.9f)); break;
    }
    img.Outline(head, lifted ? Darker(Yellow(), 0.15f) : Ink(), lifted ? 2.5f : 2.0f);
}

void Pins(COutput& out)
{
    // User pins: light heads that the drawing colour tints.
    for (int n = 0; n <= 4; ++n) {
        CImage img(26, 26);
        DrawPinHead(img, 13, 13, 10, n);
        PlainPicture(out, "data/gfx/game_pin_0" + std::to_string(n), img);
    }
    // Wall pins: bolts with the animations "normal" and "on_drag" (lifted, with a shadow).
    const std::vector<SAnimation> pinAnimations = {
        {"normal", false, {StripFrame(0, 30, 30)}},  {"on_drag", false, {StripFrame(1, 30, 30)}},
        {"default", false, {StripFrame(0, 30, 30)}}, {"highlight", false, {StripFrame(1, 30, 30)}},
    };
    for (int n = 1; n <= 5; ++n) {
        const CImage strip = Strip(2, 30, 30, [&](CImage& img, float ox, int frame) {
            DrawBolt(img, ox + 15 - (frame ? 1.0f : 0.0f), 15 - (frame ? 1.0f : 0.0f), 10, n, frame == 1);
        });
        AnimatedPicture(out, "data/gfx/pin_0" + std::to_string(n), strip, 30, 30, pinAnimations, "normal");
    }
    // A single-axis pin: a bolt on a slot that shows the axis it slides along.
    {
        const CImage strip = Strip(2, 44, 30, [&](CImage& img, float ox, int frame) {
            const float lift = frame ? 1.0f : 0.0f;
            const SShape slot = RoundRect(ox + 3, 11, 38, 8, 4);
            img.Draw(slot, Darker(Metal(), 0.25f), Ink(), kThinLine);
            DrawBolt(img, ox + 22 - lift, 15 - lift, 9, 5, frame == 1);
        });
        AnimatedPicture(out, "data/gfx/single_axis_pin_01", strip, 44, 30, pinAnimations, "normal");
    }
    // A cross pin: four arms around a bolt.
    {
        const CImage strip = Strip(2, 34, 34, [&](CImage& img, float ox, int frame) {
            const float cx = ox + 17 - (frame ? 1.0f : 0.0f), cy = 17 - (frame ? 1.0f : 0.0f);
            const SShape cross = Union(RoundRect(cx - 15, cy - 4, 30, 8, 3), RoundRect(cx - 4, cy - 15, 8, 30, 3));
            if (frame)
                img.Shadow(cross, 3, 3, 2.5f, Shadow());
            img.Draw(cross, Orange(), Ink(), kThinLine);
            DrawBolt(img, cx, cy, 7, 5, false);
        });
        const std::vector<SAnimation> anims = {
            {"normal", false, {StripFrame(0, 34, 34)}},
            {"on_drag", false, {StripFrame(1, 34, 34)}},
        };
        AnimatedPicture(out, "data/gfx/cross_pin_01", strip, 34, 34, anims, "normal");
    }
}

void BallAndStars(COutput& out)
{
    // The ball: frames "default" and "highlight".
    {
        const CImage strip = Strip(2, 52, 52, [](CImage& img, float ox, int frame) { DrawBall(img, ox + 26, 26, 24, frame == 1); });
        const std::vector<SAnimation> anims = {
            {"default", false, {StripFrame(0, 52, 52)}},
            {"highlight", false, {StripFrame(1, 52, 52)}},
        };
        AnimatedPicture(out, "data/gfx/the_ball", strip, 52, 52, anims, "default");
    }
    // The star of a level: twinkles now and then; "highlight" is brighter.
    {
        const CImage strip = Strip(3, 68, 68, [](CImage& img, float ox, int frame) {
            DrawStar(img, ox + 34, 35, 31, frame == 2);
            if (frame == 1) {
                DrawSparkle(img, ox + 50, 18, 9, White());
                DrawSparkle(img, ox + 18, 50, 5, White());
            }
        });
        const std::vector<SAnimation> anims = {
            {"default", true, {StripFrame(0, 68, 68, 180), StripFrame(1, 68, 68, 1700)}},
            {"highlight", false, {StripFrame(2, 68, 68)}},
        };
        AnimatedPicture(out, "data/gfx/collectable", strip, 68, 68, anims, "default");
    }
    // The big star that flies to the star counter: 66 x 63.
    {
        CImage img(66, 63);
        DrawStar(img, 33, 34, 30, true);
        PlainPicture(out, "data/gfx/big_star", img);
    }
}

// The ball and the star as drawing data, painted into level pictures and thumbnails.
std::string PointText(const std::vector<float>& xy)
{
    std::ostringstream text;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        text << xy[i] << "," << xy[i + 1] << ";";
    return text.str();
}

void DrawingStroke(CXml& x, const SColorRgba& c, int cx, int cy, const std::vector<float>& points)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", c.b, c.g, c.r, c.a);
    x.Open("DrawData", {{"is_erasable", "0"}, {"version", "1.3.1"}});
    x.Leaf("Color", {{"_hex", hex}, {"a", Num(c.a)}, {"b", Num(c.b)}, {"g", Num(c.g)}, {"r", Num(c.r)}});
    x.Value("BrushFile", "data/gfx/pindle_brush.xml");
    x.Leaf("CenterPoint", {{"x", Num(cx)}, {"y", Num(cy)}});
    x.Open("Points");
    x.Value("DrawData", PointText(points));
    x.Close();
    x.Close();
}

void Drawings(COutput& out)
{
    {
        CXml x;
        x.Open("DrawingData");
        x.Leaf("MoveBy", {{"x", "0"}, {"y", "0"}});
        std::vector<float> ring;
        for (int i = 0; i <= 40; ++i) {
            const float a = float(i) * 2 * kPi / 40;
            ring.push_back(std::round((24 + 23 * std::cos(a)) * 10) / 10);
            ring.push_back(std::round((24 + 23 * std::sin(a)) * 10) / 10);
        }
        DrawingStroke(x, {221, 72, 60, 255}, 24, 24, ring);
        std::vector<float> band;
        for (int i = 0; i <= 8; ++i) {
            const float t = float(i) / 8;
            band.push_back(std::round((5 + 38 * t) * 10) / 10);
            band.push_back(std::round((33 - 18 * t + 4 * std::sin(t * kPi)) * 10) / 10);
        }
        DrawingStroke(x, {190, 150, 40, 255}, 24, 24, band);
        x.Close();
        out.Xml("data/gfx/drawing_theball.xml", x);
    }
    {
        CXml x;
        x.Open("DrawingData");
        x.Leaf("MoveBy", {{"x", "0"}, {"y", "0"}});
        std::vector<float> star;
        for (int i = 0; i <= 10; ++i) {
            const float a = float(i % 10) * kPi / 5 - kPi / 2;
            const float r = (i % 2 == 0) ? 30.0f : 14.0f;
            star.push_back(std::round((32 + r * std::cos(a)) * 10) / 10);
            star.push_back(std::round((33 + r * std::sin(a)) * 10) / 10);
        }
        DrawingStroke(x, {214, 160, 30, 255}, 32, 32, star);
        x.Close();
        out.Xml("data/gfx/drawing_thestar.xml", x);
    }
}

// Force arrows, drawn from the sprite's centre (the force's base) to the right: the tip
// lies 40 pixels per world unit of force from the base.
CImage Arrow(int length)
{
    CImage img(2 * length + 8, 36);
    const float bx = float(length) + 4, cy = 18, tip = bx + float(length);
    const SShape shaft = RoundRect(bx, cy - 5, float(length) - 18, 10, 3);
    const SShape head = Polygon({tip - 24, cy - 14, tip, cy, tip - 24, cy + 14});
    const SShape arrow = Union(shaft, head);
    img.Draw(arrow, WithAlpha(Orange(), 0.9f), Ink(), kLine);
    img.Draw(Circle(bx, cy, 6), White(), Ink(), kLine);
    return img;
}

void ForceArrows(COutput& out)
{
    // One pixel length inside each band of the arrow table (length = 40 x force).
    const int lengths[10] = {110, 137, 158, 178, 200, 218, 236, 254, 271, 300};
    for (int k = 0; k < 10; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "data/gfx/forcearrow_%02d", k + 1);
        PlainPicture(out, name, Arrow(lengths[k]));
    }
    PlainPicture(out, "data/gfx/forcearrow", Arrow(200));
}

void Ropes(COutput& out)
{
    // Light pieces with twisted strands, tinted by the rope's colour; wider than a segment
    // so each body shows a different slice.
    for (int n = 1; n <= 5; ++n) {
        CImage img(48, 12);
        const float thick = 4.2f + 0.2f * float(n % 3);
        const SShape body = Capsule(3, 6, 45, 6, thick);
        img.Fill(body, Rgb(246, 238, 222));
        for (int i = -2; i < 12; ++i) {
            const float x = float(i) * 5.0f + float(n) * 1.7f;
            img.Fill(Intersect(body, Capsule(x, 0, x + 5, 12, 0.6f)), WithAlpha(InkSoft(), 0.75f));
        }
        img.Outline(body, Ink(), kThinLine);
        char name[64];
        std::snprintf(name, sizeof name, "data/gfx/rope_piece_%02d.png", n);
        out.Png(name, img);
    }
    CImage glow(52, 20);
    glow.Fill(Capsule(8, 10, 44, 10, 7), WithAlpha(Yellow(), 0.55f));
    glow.Outline(Capsule(8, 10, 44, 10, 7), WithAlpha(Darker(Yellow(), 0.2f), 0.9f), 2.0f);
    out.Png("data/gfx/rope_highlight.png", glow);
}

// The arrow pointer with its tip at (x, y), pointing up and to the left.
SShape PointerShape(float x, float y, float size)
{
    const float k = size / 24.0f;
    return Polygon({x, y, x, y + 22 * k, x + 5.5f * k, y + 17 * k, x + 9.5f * k, y + 25.5f * k, x + 13 * k, y + 24 * k,
                    x + 9 * k, y + 15.5f * k, x + 16 * k, y + 15.5f * k});
}

void DrawPointer(CImage& img, float x, float y, float size, bool pressed)
{
    const SShape p = PointerShape(x, y, size);
    img.Shadow(p, 1.5f, 1.5f, 1.5f, Shadow());
    img.Draw(p, pressed ? Rgb(220, 220, 226) : White(), Ink(), 2.0f);
}

const std::vector<SAnimation> CursorAnimations(int w, int h)
{
    return {{"mouse_up", false, {StripFrame(0, w, h)}}, {"mouse_down", false, {StripFrame(1, w, h)}}};
}

// The pencil cursor: its tip at (1, 70). Its body is drawn by the colour sprite too, in
// white, tinted with the drawing colour.
void DrawPencil(CImage& img, float ox, bool pressed, bool bodyOnly)
{
    const float tipX = ox + 2, tipY = 69;
    const float angle = pressed ? -0.84f : -0.7854f;  // up and to the right
    const float ux = std::cos(angle), uy = std::sin(angle);
    const float nx = -uy, ny = ux;  // across the pencil
    auto at = [&](float along, float across, std::vector<float>& xy) {
        xy.push_back(tipX + ux * along + nx * across);
        xy.push_back(tipY + uy * along + ny * across);
    };
    const float half = 6.5f;
    std::vector<float> body, wood, lead, ferrule, rubber;
    at(20, -half, body), at(62, -half, body), at(62, half, body), at(20, half, body);
    at(1, 0, wood), at(20, -half, wood), at(20, half, wood);
    at(1, 0, lead), at(7, -half * 0.33f, lead), at(7, half * 0.33f, lead);
    at(62, -half, ferrule), at(69, -half, ferrule), at(69, half, ferrule), at(62, half, ferrule);
    at(69, -half, rubber), at(76, -half, rubber), at(76, half, rubber), at(69, half, rubber);
    if (bodyOnly) {
        img.Fill(Polygon(body), White());
        img.Fill(Polygon(wood), WithAlpha(White(), 0.0f));
        std::vector<float> stripe;
        at(22, 0, stripe), at(60, 0, stripe);
        img.Fill(Polyline(stripe, 1.0f), Rgb(215, 215, 215));
        img.Outline(Polygon(body), Rgb(120, 120, 120), 1.5f);
        return;
    }
    img.Shadow(Polygon(body), 2, 2, 2, Shadow());
    img.Draw(Polygon(rubber), Rgb(236, 150, 160), Ink(), 2.0f);
    img.Draw(Polygon(ferrule), Metal(), Ink(), 2.0f);
    img.Draw(Polygon(body), Rgb(230, 230, 230), Ink(), 2.0f);
    img.Draw(Polygon(wood), Rgb(240, 210, 160), Ink(), 2.0f);
    img.Fill(Polygon(lead), Ink());
}

void Cursors(COutput& out)
{
    {
        const CImage strip = Strip(2, 26, 34, [](CImage& img, float ox, int frame) { DrawPointer(img, ox + 1.5f, 1.5f, 28, frame == 1); });
        AnimatedPicture(out, "data/gfx/cursor_arrow", strip, 26, 34, CursorAnimations(26, 34), "mouse_up", 0, 0, -60);
    }
    {
        const CImage strip = Strip(2, 80, 74, [](CImage& img, float ox, int frame) { DrawPencil(img, ox, frame == 1, false); });
        AnimatedPicture(out, "data/gfx/cursor_draw", strip, 80, 74, CursorAnimations(80, 74), "mouse_up", 0, 0, -60);
        const CImage colour = Strip(2, 80, 74, [](CImage& img, float ox, int frame) { DrawPencil(img, ox, frame == 1, true); });
        AnimatedPicture(out, "data/gfx/cursor_color", colour, 80, 74, CursorAnimations(80, 74), "mouse_up", 0, 0, -61);
    }
    {
        // Kick: the pointer (tip at (9, 10)) with strokes of a kick behind it.
        const CImage strip = Strip(2, 44, 44, [](CImage& img, float ox, int frame) {
            const float push = frame ? -2.0f : 0.0f;
            for (int i = 0; i < 3; ++i)
                img.Fill(Capsule(ox + 26 + i * 4.0f, 26 + i * 6.0f, ox + 36 + i * 3.0f, 34 + i * 3.0f, 1.5f), Orange());
            DrawPointer(img, ox + 9 + push, 10 + push, 26, frame == 1);
        });
        AnimatedPicture(out, "data/gfx/cursor_kickball", strip, 44, 44, CursorAnimations(44, 44), "mouse_up", 0, 0, -60);
    }
    {
        // Cannot kick: the pointer (tip at (10, 15)) with a red "no" sign.
        const CImage strip = Strip(2, 44, 48, [](CImage& img, float ox, int frame) {
            DrawPointer(img, ox + 10, 15, 24, frame == 1);
            const SShape ring = Subtract(Circle(ox + 31, 34, 10), Circle(ox + 31, 34, 6.5f));
            const SShape bar = Intersect(Circle(ox + 31, 34, 7), Turned(RoundRect(ox + 21, 32, 20, 4, 1), ox + 31, 34, 0.785f));
            img.Draw(Union(ring, bar), Red(), Ink(), 1.5f);
        });
        AnimatedPicture(out, "data/gfx/cursor_cantkickball", strip, 44, 48, CursorAnimations(44, 48), "mouse_up", 0, 0, -60);
    }
    {
        // Rope: a needle at (6, 10) pulling a rope that the colour sprite tints.
        const std::vector<float> rope = {12, 16, 18, 26, 28, 30, 34, 38, 30, 46, 22, 44, 24, 36, 34, 34, 44, 42};
        auto draw = [rope](CImage& img, float ox, int frame, bool ropeOnly) {
            std::vector<float> r = rope;
            for (size_t i = 0; i < r.size(); i += 2)
                r[i] += ox + (frame ? 1.0f : 0.0f);
            if (ropeOnly) {
                img.Fill(Polyline(r, 3.0f), White());
                img.Outline(Polyline(r, 3.0f), Rgb(130, 130, 130), 1.2f);
                return;
            }
            img.Draw(Polyline(r, 3.0f), Rgb(235, 228, 212), Ink(), 2.0f);
            const SShape needle = Polygon({ox + 6, 10, ox + 16, 16, ox + 13, 19});
            img.Draw(needle, Metal(), Ink(), 1.5f);
        };
        const CImage strip = Strip(2, 52, 54, [draw](CImage& img, float ox, int frame) { draw(img, ox, frame, false); });
        AnimatedPicture(out, "data/gfx/cursor_rope", strip, 52, 54, CursorAnimations(52, 54), "mouse_up", 0, 0, -60);
        const CImage colour = Strip(2, 52, 54, [draw](CImage& img, float ox, int frame) { draw(img, ox, frame, true); });
        AnimatedPicture(out, "data/gfx/cursor_rope_color", colour, 52, 54, CursorAnimations(52, 54), "mouse_up", 0, 0, -61);
    }
}

void KickBarAndOverlays(COutput& out)
{
    // The ball-kick bar: a slider whose fill shrinks while clicks on the ball are ignored.
    CImage back(108, 18);
    back.Draw(RoundRect(1.5f, 1.5f, 105, 15, 7), Paper(), Ink(), kThinLine + 0.5f);
    out.Png("data/gfx/ballkick_bar_back.png", back);
    CImage fill(100, 10);
    fill.Fill(RoundRect(0, 0, 100, 10, 5), [](float, float y) { return Mix(Lighter(Orange(), 0.3f), Orange(), y / 10); });
    out.Png("data/gfx/ballkick_bar_fill.png", fill);
    out.Xml("data/gfx/ballkick_bar.xml", SliderSprite("data/gfx/ballkick_bar_fill.png", "data/gfx/ballkick_bar_back.png",
                                                      {462, 24, 100, 10}, {458, 20, 108, 18}, 1.0f, true));

    // The level's whole-screen overlay: darkened, worn edges around the paper. Made at the
    // screen's size, so that it is drawn as it is, without scaling, every frame.
    CImage vignette(1024, 768);
    vignette.FillAll([](float x, float y) {
        const float dx = (x - 512) / 512, dy = (y - 384) / 384;
        const float d = std::sqrt(dx * dx * 0.8f + dy * dy);
        const float a = std::max(0.0f, std::min(1.0f, (d - 0.78f) / 0.5f));
        return WithAlpha(Rgb(60, 48, 40), a * a * 0.55f);
    });
    SSprite s;
    s.image = "data/gfx/black_hole.png";
    s.rect = {0, 0, 1024, 768};
    s.z = 20;
    out.Png(s.image, vignette);
    out.Xml("data/gfx/black_hole.xml", PlainSprite(s));

    // Film bars of the level's intro.
    CImage bar(1030, 81);
    bar.FillAll([](float, float) { return Rgb(22, 20, 24); });
    PlainPicture(out, "data/gfx/movie_bar", bar, 0, 0, 10);

    // Handles of the editor's selection.
    CImage centre(26, 26);
    centre.Draw(Circle(13, 13, 9), WithAlpha(White(), 0.85f), Ink(), 2.0f);
    centre.Fill(Capsule(13, 2, 13, 24, 1.0f), Ink());
    centre.Fill(Capsule(2, 13, 24, 13, 1.0f), Ink());
    centre.Fill(Circle(13, 13, 3), Red());
    PlainPicture(out, "data/gfx/editor/center_point", centre, 0, 0, -20);
    CImage turn(28, 28);
    turn.Draw(Circle(14, 14, 11), WithAlpha(Yellow(), 0.9f), Ink(), 2.0f);
    const SShape arc = Subtract(Intersect(Circle(14, 14, 7.5f), RoundRect(4, 4, 20, 12, 0)), Circle(14, 14, 4.5f));
    turn.Fill(arc, Ink());
    turn.Fill(Polygon({19.5f, 15, 24, 10, 24, 17}), Ink());
    PlainPicture(out, "data/gfx/editor/rotation_point", turn, 0, 0, -20);
}

// Particles: light pictures that the effects tint and fade.
void Particles(COutput& out)
{
    for (int n = 1; n <= 5; ++n) {
        CImage img(40, 40);
        SShape puff = Circle(20, 21, 9);
        for (int k = 0; k < 3 + n % 3; ++k) {
            const float a = float(k) * 2.1f + float(n);
            puff = Union(puff, Circle(20 + 8 * std::cos(a), 21 + 7 * std::sin(a), 6.5f + float((n + k) % 3)));
        }
        auto d = puff.distance;
        const SShape soft{[d](float x, float y) { return d(x, y) / 3.0f; }, {0, 0, 40, 40}};
        img.Fill(soft, [n](float x, float y) {
            const float shade = 0.82f + 0.18f * Fractal(x * 0.15f, y * 0.15f, 300 + uint32_t(n), 2);
            return Rgb(int(255 * shade), int(255 * shade), int(255 * shade), 235);
        });
        out.Png("data/gfx/smoke_0" + std::to_string(n) + ".png", img);
    }
    for (int n = 1; n <= 5; ++n) {
        CImage img(16, 16);
        const SColor c = Rgb(255, 250, 220);
        switch (n) {
        case 1: img.Fill(Star(8, 8, 7.5f, 1.8f, 4, 0), c); break;
        case 2:
            img.Fill(Circle(8, 8, 6), WithAlpha(c, 0.35f));
            img.Fill(Circle(8, 8, 3), c);
            break;
        case 3: img.Fill(Capsule(3, 8, 13, 8, 1.8f), c); break;
        case 4: img.Fill(Polygon({8, 1.5f, 13, 8, 8, 14.5f, 3, 8}), c); break;
        default: img.Fill(Star(8, 8, 7, 2.2f, 4, 0.785f), c); break;
        }
        out.Png("data/gfx/spark_0" + std::to_string(n) + ".png", img);
    }
    // The picture effect: a small swirling pinwheel that rises and grows.
    CImage img(96, 96);
    for (int k = 0; k < 5; ++k) {
        const float a = float(k) * 2 * kPi / 5;
        const SShape petal = Turned(Ellipse(48 + 20, 48, 22, 10), 48, 48, a);
        const SColor colours[5] = {Purple(), Teal(), Yellow(), Red(), Blue()};
        img.Draw(petal, colours[k], Ink(), 2.0f);
    }
    img.Draw(Circle(48, 48, 9), White(), Ink(), 2.0f);
    out.Png("data/gfx/vudir.png", img);
}

// A soft round stamp `side` pixels wide: white, its alpha falling smoothly (smoothstep) from
// opaque in the middle to 0 at the rim over `softness` of the radius.
CImage SoftRound(int side, double softness)
{
    CImage img(side, side);
    const double radius = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
            double t = (radius - std::sqrt(dx * dx + dy * dy)) / (radius * softness);
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const long alpha = std::lround(255.0 * t * t * (3.0 - 2.0 * t));
            img.Blend(x, y, Rgb(255, 255, 255, int(alpha)), 1.0f);
        }
    return img;
}

// Brushes: white stamps whose alpha is the brush shape.
void Brushes(COutput& out)
{
    // The game's brush: two soft round stamps of slightly different sizes, scattered by half
    // a pixel, two pixels apart.
    out.Png("data/gfx/pindle_brush_round_a.png", SoftRound(12, 0.6));
    out.Png("data/gfx/pindle_brush_round_b.png", SoftRound(11, 0.5));
    out.Xml("data/gfx/pindle_brush.xml",
            BrushFile("brush_pindle", {"data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png"}, 0.5f,
                      0.5f, 0, 2, 0, false));

    // The pencil stamps of the game's brush, from fine to broad.
    for (int n = 1; n <= 6; ++n) {
        const float r = 2.0f + float(n);
        const int size = int(std::ceil(2 * r)) + 2;
        CImage img(size, size);
        const float c = float(size) * 0.5f;
        const SShape dot = Circle(c, c, r);
        auto d = dot.distance;
        const SShape soft{[d](float x, float y) { return d(x, y) / 1.6f; }, {0, 0, float(size), float(size)}};
        img.Fill(soft, [n](float x, float y) { return WithAlpha(White(), 0.7f + 0.3f * Noise(x * 0.9f, y * 0.9f, 40 + uint32_t(n))); });
        char name[64];
        std::snprintf(name, sizeof name, "data/gfx/pindle_brush_%02d.png", n);
        out.Png(name, img);
    }
    CImage eraser(24, 24);
    eraser.Fill(Circle(12, 12, 11), White());
    out.Png("data/gfx/eraser_brush.png", eraser);
    out.Xml("data/gfx/eraser_brush.xml", BrushFile("brush_eraser", {"data/gfx/eraser_brush.png"}, 0, 0, 0, 3, 0, false));

    CImage dot(6, 6);
    dot.Fill(Circle(3, 3, 2.2f), White());
    out.Png("data/gfx/dashed_brush.png", dot);
    out.Xml("data/gfx/dashed_brush.xml", BrushFile("brush_normal_alpha", {"data/gfx/dashed_brush.png"}, 0, 0, 0, 1.5f, 6, false));

    // Two dots across the stroke; the brush turns with the stroke, so they draw two lines.
    CImage pair(6, 14);
    pair.Fill(Circle(3, 3, 2), White());
    pair.Fill(Circle(3, 11, 2), White());
    out.Png("data/gfx/dashed_double_brush.png", pair);
    out.Xml("data/gfx/dashed_double_brush.xml",
            BrushFile("brush_normal_alpha", {"data/gfx/dashed_double_brush.png"}, 0, 0, 0, 1.5f, 6, true));
}

}  // namespace

void MakeWorld(COutput& out)
{
    BallAndStars(out);
    Drawings(out);
    Pins(out);
    ForceArrows(out);
    Ropes(out);
    Cursors(out);
    KickBarAndOverlays(out);
    Particles(out);
    Brushes(out);
}

}  // namespace datagen
