// The shipped levels under "data/levels/", written as level documents (root "Level", version
// "1.8.0", the fixed child order). The play area is the 1024 x 768 screen at 32 pixels per
// world unit with the world's origin at pixel (512, 584), so x runs from -16 to 16 and y
// (down the screen) from -18.25 to 5.75. Scenery is static (density 0) convex pieces, each
// a body painted from its own outline; ropes are written segment by segment as the game
// writes them. Every level has one ball and at least one star, walls on both sides and a
// floor; its stored solution lives in tests/data/solutions/<level>/. The shipped level list
// "data/level_list.xml" names them in playing order. Every level's background record names
// the one paper picture, "data/gfx/level_paper.xml", which the strokes of its background
// are painted over, so play is never drawn on black.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "content.h"
#include "palette.h"
#include "xml.h"

namespace datagen {

namespace {

struct SPoint
{
    float x, y;
};

struct SRgb
{
    int r, g, b;
};

const SRgb kEarth{132, 96, 64};
const SRgb kGrass{96, 150, 72};
const SRgb kStone{126, 130, 140};
const SRgb kWood{176, 120, 70};
const SRgb kRope{120, 60, 20};
const SRgb kCloud{150, 190, 220};
const SRgb kHill{170, 200, 140};
const SRgb kSun{240, 190, 60};
const SRgb kHint{221, 72, 60};

const char* const kBrush = "data/gfx/pindle_brush.xml";
const char* const kPaper = "data/gfx/level_paper";

// World units to screen pixels.
float PixelX(float x) { return 512.0f + 32.0f * x; }
float PixelY(float y) { return 584.0f + 32.0f * y; }

Attributes Colour(const SRgb& c)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02XFF", c.b, c.g, c.r);
    return {{"_hex", hex}, {"a", "255"}, {"b", Num(c.b)}, {"g", Num(c.g)}, {"r", Num(c.r)}};
}

// A pixel coordinate to a thousandth, without trailing zeros.
std::string Pixel(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(v));
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

// The outline as the drawing's point text, closed.
std::string PointText(const std::vector<SPoint>& worldPoints, bool closed)
{
    std::string text;
    std::vector<SPoint> points = worldPoints;
    if (closed)
        points.push_back(points.front());
    for (const SPoint& p : points)
        text += Pixel(PixelX(p.x)) + "," + Pixel(PixelY(p.y)) + ";";
    return text;
}

// One stroke of drawing data ("DrawData"), centred at the pixel.
void DrawData(CXml& xml, const std::vector<SPoint>& points, bool closed, const SRgb& colour, int cx, int cy)
{
    xml.Open("DrawData", {{"is_erasable", "0"}, {"version", "1.3.1"}});
    xml.Leaf("Color", Colour(colour));
    xml.Value("BrushFile", kBrush);
    xml.Leaf("CenterPoint", {{"x", Num(cx)}, {"y", Num(cy)}});
    xml.Open("Points").Value("DrawData", PointText(points, closed)).Close();
    xml.Open("UncompressedPoints").Open("Vertices").Close().Close();
    xml.Close();
}

// A decoration stroke of a background.
struct SStroke
{
    std::vector<SPoint> points;
    bool closed;
    SRgb colour;
};

// A body: its shapes are one convex polygon (or a circle) around its centre.
struct SBody
{
    std::string id;
    SPoint centre;
    float angle = 0;
    std::vector<SPoint> vertices;  // relative to the centre, counter-clockwise with y up
    float radius = 0;              // a circle when above 0
    float density = 0;             // 0: static scenery
    float friction = 0.4f;
    float restitution = 0.1f;
    SRgb colour = kEarth;
    bool ball = false;
};

struct SWallPin
{
    SPoint at;
    int picture;  // 2..5
};

struct SForce
{
    SPoint at, direction;
};

struct SRope
{
    std::string id;
    std::vector<SPoint> joints;  // segment ends, one more than segments
};

struct SBackgroundElement
{
    std::string id, type;
    std::vector<SStroke> strokes;
};

struct SLevel
{
    std::string file, name, description, uid;
    std::vector<std::pair<std::string, std::string>> events;  // event name, script
    std::vector<SStroke> background;
    std::vector<SBackgroundElement> elements;
    std::vector<SPoint> stars;
    std::vector<SWallPin> wallPins;
    std::vector<SPoint> userPins;  // held by the background when nothing lies under them at load
    std::vector<SForce> forces;
    std::vector<SBody> bodies;
    std::vector<SRope> ropes;
};

// The centroid of a polygon (shoelace).
SPoint Centroid(const std::vector<SPoint>& p)
{
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const SPoint& u = p[i];
        const SPoint& v = p[(i + 1) % p.size()];
        const double cross = double(u.x) * v.y - double(v.x) * u.y;
        a += cross;
        cx += (u.x + v.x) * cross;
        cy += (u.y + v.y) * cross;
    }
    a *= 0.5;
    return {float(cx / (6 * a)), float(cy / (6 * a))};
}

double SignedArea(const std::vector<SPoint>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += double(p[i].x) * p[(i + 1) % p.size()].y - double(p[(i + 1) % p.size()].x) * p[i].y;
    return a * 0.5;
}

// A static piece of scenery from its corners in world units (any winding), centred on its
// centroid with the winding the world expects.
SBody Piece(const std::string& id, std::vector<SPoint> corners, const SRgb& colour)
{
    if (SignedArea(corners) < 0)
        corners.assign(corners.rbegin(), corners.rend());
    const SPoint c = Centroid(corners);
    const SPoint centre{std::round(c.x * 1024.0f) / 1024.0f, std::round(c.y * 1024.0f) / 1024.0f};
    SBody body;
    body.id = id;
    body.centre = centre;
    for (const SPoint& p : corners)
        body.vertices.push_back({p.x - centre.x, p.y - centre.y});
    body.colour = colour;
    return body;
}

SBody Block(const std::string& id, float x0, float y0, float x1, float y1, const SRgb& colour)
{
    return Piece(id, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

// A dynamic board (density 1) of the size, its centre at the point.
SBody Board(const std::string& id, float x, float y, float w, float h, const SRgb& colour)
{
    SBody body = Block(id, x - w / 2, y - h / 2, x + w / 2, y + h / 2, colour);
    body.density = 1;
    body.friction = 0.3f;
    body.restitution = 0.15f;
    return body;
}

SBody Ball(float x, float y)
{
    SBody ball;
    ball.id = "da_ball";
    ball.centre = {x, y};
    ball.radius = 0.75f;
    ball.density = 1;
    ball.friction = 0.3f;
    ball.restitution = 0;  // the game's ball restitution is applied on loading
    ball.ball = true;
    return ball;
}

// Walls at both sides of the screen.
void AddWalls(SLevel& level)
{
    level.bodies.push_back(Block("wall", -16, -17, -15, 5.5f, kStone));
    level.bodies.push_back(Block("wall", 15, -17, 16, 5.5f, kStone));
}

// Two shelves of the top `top` down to `bottom`, either side of a gap from -half to half,
// each with a ledge 0.5 lower and 2 wide at the gap on which a plank lies flush.
void AddNotchedGap(SLevel& level, float top, float bottom, float half)
{
    level.bodies.push_back(Block("shelf", -15, top, -half - 2, bottom, kEarth));
    level.bodies.push_back(Block("ledge", -half - 2, top + 0.5f, -half, bottom, kStone));
    level.bodies.push_back(Block("ledge", half, top + 0.5f, half + 2, bottom, kStone));
    level.bodies.push_back(Block("shelf", half + 2, top, 15, bottom, kEarth));
}

// A point on the slope from a to b at x, lifted along the slope's upward normal.
SPoint OnSlope(SPoint a, SPoint b, float x, float lift)
{
    const float t = (x - a.x) / (b.x - a.x);
    const SPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    float nx = b.y - a.y, ny = -(b.x - a.x);
    if (ny > 0) {
        nx = -nx;
        ny = -ny;
    }
    const float length = std::sqrt(nx * nx + ny * ny);
    return {p.x + lift * nx / length, p.y + lift * ny / length};
}

// A rope from a to b of `segments` links of length 1 hanging in a parabola.
SRope HangingRope(const std::string& id, SPoint a, SPoint b, int segments)
{
    auto chain = [&](float sag) {
        // Walk the parabola in fine steps, cutting a joint at every unit of chord.
        std::vector<SPoint> joints{a};
        SPoint last = a;
        const int fine = 20000;
        for (int i = 1; i <= fine; ++i) {
            const float t = float(i) / fine;
            const SPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t + 4 * sag * t * (1 - t)};
            const float d = std::hypot(p.x - last.x, p.y - last.y);
            if (d >= 1.0f) {
                const float back = (d - 1.0f) / d;
                const SPoint cut{p.x - (p.x - last.x) * back, p.y - (p.y - last.y) * back};
                joints.push_back(cut);
                last = cut;
            }
        }
        return joints;
    };
    // The deepest sag at which all but the last link are whole: the last one, from the last
    // cut to b, is then a unit long too, to a hair.
    float low = 0, high = 10;
    for (int i = 0; i < 40; ++i) {
        const float mid = (low + high) / 2;
        if (int(chain(mid).size()) > segments)
            high = mid;
        else
            low = mid;
    }
    SRope rope;
    rope.id = id;
    rope.joints = chain(low);
    rope.joints.resize(size_t(segments));
    rope.joints.push_back(b);
    return rope;
}

void WriteShape(CXml& xml, const SBody& body, int group)
{
    xml.Open("Shape", {{"shape_type", body.radius > 0 ? "0" : "2"}});
    xml.Leaf("LocalPosition", {{"x", "0"}, {"y", "0"}});
    xml.Value("LocalRotation", "0");
    xml.Value("Friction", Num(body.friction));
    xml.Value("Restitution", Num(body.restitution));
    xml.Value("Density", Num(body.density));
    xml.Value("GroupIndex", Num(group));
    if (body.radius > 0) {
        xml.Value("Radius", Num(body.radius));
    } else {
        xml.Open("Vertices");
        for (const SPoint& v : body.vertices)
            xml.Point("Vertex", v.x, v.y);
        xml.Close();
    }
    xml.Close();
}

void WriteBodyPose(CXml& xml, const SBody& body)
{
    xml.Point("Position", body.centre.x, body.centre.y);
    xml.Value("Rotation", Num(body.angle));
}

void WriteBody(CXml& xml, const SBody& body)
{
    xml.Open("Body", {{"angularDamping", "0"}, {"linearDamping", "0"}});
    WriteBodyPose(xml, body);
    xml.Open("Shapes");
    WriteShape(xml, body, 0);
    xml.Close();

    Attributes gfx{{"shape", body.ball ? "1" : "0"}};
    if (body.density > 0)
        gfx.push_back({"reset_phys_pos", "1"});
    gfx.push_back({"type", body.ball ? "file" : "drawing_collection"});
    xml.Open("Gfx", gfx);
    xml.Value("GameSpecificData", body.id);
    xml.Value("InitialRotation", "0");
    if (body.ball) {
        xml.Point("CenterPoint", 0.5f, 0.5f);
        xml.Value("GfxFilename", "data/gfx/the_ball.xml");
    } else {
        // The outline in pixels; the body's centre as a fraction of the outline's bounds.
        std::vector<SPoint> outline;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const SPoint& v : body.vertices) {
            const SPoint p{body.centre.x + v.x, body.centre.y + v.y};
            outline.push_back(p);
            x0 = std::fmin(x0, PixelX(p.x));
            x1 = std::fmax(x1, PixelX(p.x));
            y0 = std::fmin(y0, PixelY(p.y));
            y1 = std::fmax(y1, PixelY(p.y));
        }
        const float cx = PixelX(body.centre.x), cy = PixelY(body.centre.y);
        const float fx = std::round((cx - x0) / (x1 - x0) * 1e4f) / 1e4f;
        const float fy = std::round((cy - y0) / (y1 - y0) * 1e4f) / 1e4f;
        xml.Point("CenterPoint", fx, fy);
        xml.Open("DrawingData");
        xml.Leaf("MoveBy", {{"x", "0"}, {"y", "0"}});
        DrawData(xml, outline, true, body.colour, int(std::lround(cx)), int(std::lround(cy)));
        xml.Close();
    }
    xml.Close();
    xml.Close();
}

void WriteRope(CXml& xml, const SRope& rope)
{
    xml.Open("RopeBodies", {{"game_specific", rope.id}});
    xml.Leaf("Color", Colour(kRope));
    for (size_t i = 0; i + 1 < rope.joints.size(); ++i) {
        const SPoint a = rope.joints[i], b = rope.joints[i + 1];
        SBody link;
        link.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        link.angle = std::atan2(b.y - a.y, b.x - a.x);
        // A link of length 1 overlapping its neighbours by 0.2 at each end, 0.4 thick.
        link.vertices = {{0.7f, 0.2f}, {-0.7f, 0.2f}, {-0.7f, -0.2f}, {0.7f, -0.2f}};
        link.density = 0.5f;
        link.friction = 0.9f;
        link.restitution = 0;
        xml.Open("RBody", {{"angularDamping", "0"}, {"linearDamping", "0"}});
        WriteBodyPose(xml, link);
        xml.Open("Shapes");
        WriteShape(xml, link, -3);
        xml.Close();
        xml.Open("Gfx", {{"shape", "4"}, {"type", "file"}});
        xml.Value("GameSpecificData", rope.id);
        xml.Leaf("SpriteColor", Colour(kRope));
        xml.Value("InitialRotation", "0");
        xml.Point("CenterPoint", 0.5f, 0.5f);
        xml.Value("GfxFilename", "data/gfx/rope_piece_0" + Num(int(i % 5) + 1) + ".png");
        xml.Close();
        xml.Close();
    }
    xml.Close();
}

void WriteBackgroundDrawing(CXml& xml, const std::vector<SStroke>& strokes)
{
    xml.Open("BackgroundDrawingData");
    xml.Leaf("MoveBy", {{"x", "0"}, {"y", "0"}});
    for (const SStroke& s : strokes) {
        float cx = 0, cy = 0;
        for (const SPoint& p : s.points) {
            cx += PixelX(p.x);
            cy += PixelY(p.y);
        }
        const float n = float(s.points.size());
        DrawData(xml, s.points, s.closed, s.colour, int(std::lround(cx / n)), int(std::lround(cy / n)));
    }
    xml.Close();
}

CXml WriteLevel(const SLevel& level)
{
    CXml xml;
    xml.Open("Level", {{"version", "1.8.0"}});
    xml.Open("MetaData", {{"is_editable", "0"}});
    xml.Value("UID", level.uid);
    xml.Value("Author", "The Pindle project");
    xml.Value("DateCreated", "2026-12-13 00:00");
    xml.Value("GameVersion", "1.8.0");
    xml.Value("LevelName", level.name);
    xml.Value("LevelDescription", level.description);
    xml.Close();

    xml.Open("Events");
    for (const auto& [event, script] : level.events) {
        xml.Open("OnEvent", {{"event", event}});
        xml.Value("ExecuteScript", script);
        xml.Close();
    }
    xml.Close();

    xml.Open("Background");
    WriteBackgroundDrawing(xml, level.background);
    xml.Value("BackgroundFile", std::string(kPaper) + ".xml");
    xml.Open("BackgroundHandler");
    for (const SBackgroundElement& e : level.elements) {
        xml.Open("BackgroundElement", {{"id", e.id}, {"type", e.type}});
        WriteBackgroundDrawing(xml, e.strokes);
        xml.Value("BackgroundFile", "");
        xml.Close();
    }
    xml.Close();
    xml.Close();

    xml.Open("Collectables");
    for (const SPoint& star : level.stars) {
        xml.Open("Collectable", {{"gfx_file", "data/gfx/collectable.xml"}});
        xml.Point("Position", star.x, star.y);
        xml.Value("Radius", "1");
        xml.Close();
    }
    xml.Close();

    xml.Open("WallPins");
    for (const SWallPin& pin : level.wallPins) {
        xml.Open("WallPin", {{"gfx_file", "data/gfx/pin_0" + Num(pin.picture) + ".xml"}});
        xml.Point("Position", pin.at.x, pin.at.y);
        xml.Value("Radius", "0.25");
        xml.Close();
    }
    xml.Close();

    xml.Open("ForceObjects");
    for (const SForce& force : level.forces) {
        xml.Open("ForceObject");
        xml.Point("ForcePosition", force.at.x, force.at.y);
        xml.Point("ForceDirection", force.direction.x, force.direction.y);
        xml.Close();
    }
    xml.Close();

    xml.Open("UserPins");
    for (const SPoint& pin : level.userPins) {
        xml.Open("UserPin", {{"gfx_file", "data/gfx/game_pin_01.xml"}, {"removeable", "0"}});
        xml.Point("Position", pin.x, pin.y);
        xml.Value("Radius", "0.35");
        xml.Close();
    }
    xml.Close();

    xml.Open("World").Open("Bodies");
    for (const SBody& body : level.bodies)
        WriteBody(xml, body);
    xml.Close().Close();

    xml.Open("Ropes");
    for (const SRope& rope : level.ropes)
        WriteRope(xml, rope);
    xml.Close();
    xml.Close();
    return xml;
}

// Decorations -----------------------------------------------------------------------------

SStroke Cloud(float x, float y, float w)
{
    std::vector<SPoint> points;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) / 16 * 6.2831853f;
        const float bump = 1.0f + 0.18f * std::sin(a * 5);
        points.push_back({x + 0.5f * w * bump * std::cos(a), y + 0.22f * w * bump * std::sin(a)});
    }
    return {points, true, kCloud};
}

SStroke Hill(float x0, float x1, float base, float height)
{
    std::vector<SPoint> points;
    for (int i = 0; i <= 12; ++i) {
        const float t = float(i) / 12;
        points.push_back({x0 + (x1 - x0) * t, base - height * std::sin(t * 3.14159265f)});
    }
    return {points, false, kHill};
}

SStroke Sun(float x, float y, float r)
{
    std::vector<SPoint> points;
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12 * 6.2831853f;
        points.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    return {points, true, kSun};
}

// An arrow from a to b with a head at b.
std::vector<SStroke> Arrow(SPoint a, SPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    const float ux = dx / l, uy = dy / l;
    const SPoint left{b.x - 0.8f * ux - 0.5f * uy, b.y - 0.8f * uy + 0.5f * ux};
    const SPoint right{b.x - 0.8f * ux + 0.5f * uy, b.y - 0.8f * uy - 0.5f * ux};
    return {{{a, b}, false, kHint}, {{left, b, right}, false, kHint}};
}

// The paper behind every level: the light paper of the data set over the whole 1024 x 768
// screen, faintly mottled, with a few long fibres and its edges a shade darker. Behind
// everything a level shows (the level's pictures lie at depths up to 110).
void LevelPaper(COutput& out)
{
    const int w = 1024, h = 768;
    CImage img(w, h);
    img.FillAll([&](float x, float y) {
        const float mottle = Fractal(x / 96.0f, y / 96.0f, 0x9a7e2u, 4);
        const float fibre = Noise(x / 240.0f, y / 3.0f, 0x51b7u);
        const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
        const float edge = std::clamp((std::sqrt(dx * dx * 0.7f + dy * dy) - 0.75f) / 0.6f, 0.0f, 1.0f);
        const float shade = 0.22f * mottle + 0.35f * std::max(0.0f, fibre - 0.8f) + 0.45f * edge * edge;
        return Mix(palette::Paper(), palette::PaperShade(), std::min(shade, 1.0f));
    });
    PlainPicture(out, kPaper, img, 0, 0, 200);
}

SStroke Outline(float x0, float y0, float x1, float y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, kHint}; }

// The hint: hidden strokes the start-up script shows after the delay.
void AddHint(SLevel& level, const std::vector<SStroke>& strokes, int delayMs)
{
    SBackgroundElement hint;
    hint.id = "hint";
    hint.type = "hidden";
    hint.strokes = strokes;
    level.elements.push_back(hint);
    // A level keeps one script per event: a start-up script already there (a tutorial) runs
    // first, then the hint's timer is set.
    const std::string show = "SetTimeout(\"Game::BackgroundShowElement(hint)\", " + Num(delayMs) + ")";
    for (auto& [event, script] : level.events)
        if (event == "event_startup") {
            script += "; " + show;
            return;
        }
    level.events.push_back({"event_startup", show});
}

// A small circle in the hint: where to draw a pin.
SStroke PinMark(SPoint at, float r)
{
    std::vector<SPoint> points;
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12 * 6.2831853f;
        points.push_back({at.x + r * std::cos(a), at.y + r * std::sin(a)});
    }
    return {points, true, kHint};
}

// What a level says of itself: its file, the number of its id ("pindle-level-NN"), its name
// and line, and the tutorial its start-up script starts: none (null), the built-in draw-a-box
// tutorial (""), or the tutorial file of that name under data/tutorials/.
struct SLevelHead
{
    const char* file;
    int number;
    const char* name;
    const char* description;
    const char* tutorial;
};

// A level with its head, the background strokes and the walls at both sides.
SLevel NewLevel(const SLevelHead& head, const std::vector<SStroke>& background)
{
    SLevel level;
    level.file = head.file;
    level.uid = "pindle-level-" + std::string(head.number < 10 ? "0" : "") + Num(head.number);
    level.name = head.name;
    level.description = head.description;
    if (head.tutorial) {
        const std::string file = *head.tutorial ? "\"data/tutorials/" + std::string(head.tutorial) + ".xml\"" : "";
        level.events = {{"event_startup", "Game::TutorialStart(" + file + ")"}};
    }
    level.background = background;
    AddWalls(level);
    return level;
}

// The ball on the slope from a to b, 1.5 units from the left wall.
void AddBallOnSlope(SLevel& level, SPoint a, SPoint b)
{
    const SPoint ball = OnSlope(a, b, -13.5f, 0.8f);
    level.bodies.push_back(Ball(ball.x, ball.y));
}

// The levels ------------------------------------------------------------------------------

// The ball creeps down a long, almost level slope, then runs down a short steep one to the
// pit: a new player has twelve seconds and more from the start before the ball gets there,
// time to read the first page and draw. The ball comes fast enough to climb a box that stands
// a little proud of the floor, and the floor beyond the pit lies half a unit lower, so a box
// that does not quite fill the pit still takes the ball across. The hint shows the box to
// draw over the pit, high enough to leave the air just above the pit clear: drawn there it
// drops in and fills it.
SLevel TutorialDrawABox()
{
    const SPoint top{-15, 2.6f}, shoulder{-5, 2.75f}, lip{-1.5f, 4};
    SLevel level = NewLevel({"tutorial_draw_a_box.xml", 1, "Draw a Box",
                             "Draw a box into the pit, and the ball rolls over it to the star.", ""},
                            {Cloud(-8, -13, 5), Cloud(7, -11, 4)});
    level.bodies.push_back(Piece("ramp", {top, shoulder, lip, {-1.5f, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", -1.5f, 4, 0, 5.5f, kEarth));
    level.bodies.push_back(Block("pit", 0, 5.5f, 5, 6.5f, kStone));
    level.bodies.push_back(Block("floor", 5, 4.5f, 15, 5.5f, kEarth));
    AddBallOnSlope(level, top, shoulder);
    level.stars = {{10, 3.75f}};
    AddHint(level, {Outline(0.4f, -0.9f, 4.6f, 0.6f)}, 1500);
    return level;
}

// The ball waits on a shelf; something dropped down the wedge behind it sends it down the
// long slope past both stars.
SLevel DownTheRamp()
{
    SLevel level = NewLevel({"down_the_ramp.xml", 2, "Down the Ramp", "Give the ball a push from behind.", nullptr},
                            {Cloud(0, -14, 6), Hill(-2, 14, 4, 3)});
    level.bodies.push_back(Block("shelf", -15, -8, -9, 4, kEarth));
    level.bodies.push_back(Piece("wedge", {{-15, -11}, {-11.5f, -8}, {-15, -8}}, kStone));
    level.bodies.push_back(Piece("ramp", {{-9, -8}, {9, 4}, {-9, 4}}, kGrass));
    level.bodies.push_back(Block("floor", -15, 4, 15, 5.5f, kEarth));
    level.bodies.push_back(Ball(-10.3f, -8.75f));
    level.stars = {OnSlope({-9, -8}, {9, 4}, 0, 0.75f), {12, 3.25f}};
    return level;
}

// The ball rolls slowly down a gentle slope and along a shelf to a wide gap: about six
// seconds from the start, time to lay a plank across it, which carries the ball to the stars.
// Its page teaches pins: two short planks pinned together make one long enough.
SLevel MindTheGap()
{
    SLevel level = NewLevel({"mind_the_gap.xml", 3, "Mind the Gap", "Bridge the gap before the ball gets there.",
                             "tutorial_mind_the_gap"},
                            {Cloud(-6, -12, 5), Cloud(9, -14, 5)});
    level.bodies.push_back(Piece("ramp", {{-15, -2.5f}, {-9, -2}, {-15, -2}}, kGrass));
    AddNotchedGap(level, -2, 5.5f, 3);
    level.bodies.push_back(Block("pit", -3, 4, 3, 5.5f, kStone));
    AddBallOnSlope(level, {-15, -2.5f}, {-9, -2});
    level.stars = {{7, -2.75f}, {12, -2.75f}};
    return level;
}

// A rocket in the ball (a wall pin inside a force object) drives it into a high step; a
// ramp against the step takes it up to the stars. A board turns on a wall pin above.
SLevel RocketBall()
{
    SLevel level = NewLevel({"rocket_ball.xml", 4, "Rocket Ball", "The ball has an engine, but it cannot climb walls.", nullptr},
                            {Cloud(-4, -14, 6), Sun(10, -14, 1.5f)});
    level.bodies.push_back(Block("floor", -15, 4, 15, 5.5f, kEarth));
    level.bodies.push_back(Block("step", 2, 1.5f, 15, 4, kStone));
    level.bodies.push_back(Board("turnstile", -8, -11, 4, 0.5f, kWood));
    level.bodies.push_back(Ball(-9, 3.25f));
    level.wallPins = {{{-9, 3.25f}, 2}, {{-8, -11}, 3}};
    level.forces = {{{-9.2f, 3.25f}, {0.25f, 0}}};
    level.stars = {{6, 0.5f}, {12, 0.5f}};
    return level;
}

// Lantern Key's lesson: a slack rope hangs between wall pins over a gap; the ball stops in
// it. A plank over the rope carries the ball across; the hint shows it beside the first page,
// and the ball creeps down a gentle slope, so there is time to read and draw.
SLevel RopeBridge()
{
    SLevel level = NewLevel({"rope_bridge.xml", 5, "Rope Bridge", "The old rope sags. Lay something firm across.",
                             "tutorial_rope_bridge"},
                            {Cloud(-9, -13, 4), Cloud(2, -15, 6), Hill(4, 15, -1, 2.5f)});
    level.bodies.push_back(Piece("ramp", {{-15, -1.5f}, {-9, -1}, {-15, -1}}, kGrass));
    AddNotchedGap(level, -1, 5.5f, 4);
    level.bodies.push_back(Block("pit", -4, 4, 4, 5.5f, kStone));
    AddBallOnSlope(level, {-15, -1.5f}, {-9, -1});
    level.ropes.push_back(HangingRope("da_rope_1", {-4, 0.5f}, {4, 0.5f}, 10));
    level.wallPins = {{{-4, 0.5f}, 4}, {{4, 0.5f}, 5}};
    level.stars = {{8, -1.75f}, {12.5f, -1.75f}};
    AddHint(level, {Outline(-5.7f, -1.36f, 5.7f, -0.88f)}, 1500);
    return level;
}

// The busiest level: a pit and a gap on two floors, stars on both and on the slope between,
// swinging boards and a garland rope on wall pins, crates, hills and clouds, and a hint the
// start-up script shows.
SLevel TheLongWayDown()
{
    SLevel level = NewLevel({"the_long_way_down.xml", 6, "The Long Way Down",
                             "Two floors, a pit and a gap: the ball needs help twice.", nullptr},
                            {Cloud(-10, -16.5f, 4), Cloud(3, -15.5f, 5), Sun(11, -15.5f, 1.2f), Hill(-15, -2, 4, 2.5f),
                             Hill(-4, 8, 4, 3.5f), Hill(6, 15, 4, 2)});
    AddHint(level, Arrow({-7.5f, -4.5f}, {-7.5f, -1.8f}), 1500);
    // Upper floor: a slope, a shelf, a pit, a shelf.
    level.bodies.push_back(Piece("ramp", {{-15, -14}, {-9, -10}, {-15, -10}}, kGrass));
    level.bodies.push_back(Block("shelf", -15, -10, -4, -7.5f, kEarth));
    level.bodies.push_back(Block("pit", -4, -8.5f, 0, -7.5f, kStone));
    level.bodies.push_back(Block("shelf", 0, -10, 12, -7.5f, kEarth));
    // Down the slope at the right to the middle floor, which has a gap.
    level.bodies.push_back(Piece("ramp", {{15, -6}, {15, -1}, {3, -1}}, kGrass));
    level.bodies.push_back(Block("shelf", -15, -1, -12.5f, 0, kEarth));
    level.bodies.push_back(Block("ledge", -12.5f, -0.5f, -11, 0, kStone));
    level.bodies.push_back(Block("ledge", -4, -0.5f, -2.5f, 0, kStone));
    level.bodies.push_back(Block("shelf", -2.5f, -1, 15, 0, kEarth));
    level.bodies.push_back(Block("floor", -15, 4, 15, 5.5f, kEarth));
    // Things that move but keep out of the ball's way.
    level.bodies.push_back(Board("sign", -12.5f, -15.5f, 3, 0.4f, kWood));
    level.bodies.push_back(Board("sign", 13, -12, 2.4f, 0.4f, kWood));
    level.bodies.push_back(Board("crate", 6, 3, 2, 2, kWood));
    level.bodies.push_back(Board("crate", 9, 3.25f, 1.5f, 1.5f, kWood));
    level.bodies.push_back(Board("crate", 7.5f, 1.25f, 1.5f, 1.5f, kWood));
    AddBallOnSlope(level, {-15, -14}, {-9, -10});
    level.wallPins = {{{-12.5f, -15.5f}, 2}, {{13, -12}, 3}, {{-4, -17}, 4}, {{6, -17}, 5}};
    level.ropes.push_back(HangingRope("da_rope_1", {-4, -17}, {6, -17}, 12));
    level.stars = {{6, -10.75f}, OnSlope({15, -6}, {3, -1}, 9, 0.75f), {-13.5f, -1.75f}};
    return level;
}

// Courses ----------------------------------------------------------------------------------
//
// Most levels after the first six are courses: the ball runs down a slope at the left onto a
// floor and along it to the right, over pits (a box drawn into one fills it) and notched gaps
// (a plank laid over one lies on its ledges, flush with the floor), some with a sagging rope
// across. Each level shows a hint, the outline of what to draw, some seconds after it starts.

struct SFeature
{
    char kind;     // 'p': a pit, 'g': a notched gap, 'r': a notched gap with a rope in it, 's': a step up
    float x0, x1;  // the opening (a step: where it stands)
    float depth;   // of a pit; the height of a step
};

// The ball at the top of a slope from (-15, top) down to (startX, height), and the floor from
// there to the right wall, with the features in order; each rope feature has a rope of its
// own, numbered in order. Returns the floor's height at its end.
float AddCourse(SLevel& level, float top, float startX, float height, const std::vector<SFeature>& features)
{
    level.bodies.push_back(Piece("ramp", {{-15, top}, {startX, height}, {startX, 6.5f}, {-15, 6.5f}}, kGrass));
    float x = startX, h = height;
    int rope = 0;
    for (const SFeature& f : features) {
        if (f.kind == 'p') {
            level.bodies.push_back(Block("floor", x, h, f.x0, 6.5f, kEarth));
            level.bodies.push_back(Block("pit", f.x0, h + f.depth, f.x1, 6.5f, kStone));
            x = f.x1;
            h += 0.5f;
        } else if (f.kind == 's') {
            level.bodies.push_back(Block("floor", x, h, f.x0, 6.5f, kEarth));
            x = f.x0;
            h -= f.depth;
        } else {
            level.bodies.push_back(Block("shelf", x, h, f.x0 - 2, 6.5f, kEarth));
            level.bodies.push_back(Block("ledge", f.x0 - 2, h + 0.5f, f.x0, 6.5f, kStone));
            level.bodies.push_back(Block("pit", f.x0, 5, f.x1, 6.5f, kStone));
            level.bodies.push_back(Block("ledge", f.x1, h + 0.5f, f.x1 + 2, 6.5f, kStone));
            if (f.kind == 'r') {
                const SPoint a{f.x0, h + 2}, b{f.x1, h + 2};
                level.ropes.push_back(HangingRope("da_rope_" + Num(++rope), a, b, int(std::lround(f.x1 - f.x0)) + 2));
                level.wallPins.push_back({a, 4});
                level.wallPins.push_back({b, 5});
            }
            x = f.x1 + 2;
        }
    }
    level.bodies.push_back(Block("floor", x, h, 15, 6.5f, kEarth));
    AddBallOnSlope(level, {-15, top}, {startX, height});
    return h;
}


// The outlines of what to draw, where to draw it: a box over each pit with an arrow into it
// (it drops in and fills the pit), a plank over each gap, lying on its ledges, and a wedge
// against each step, for a course whose floor starts at the height.
std::vector<SStroke> CourseHint(float height, const std::vector<SFeature>& features)
{
    std::vector<SStroke> strokes;
    float h = height;
    for (const SFeature& f : features) {
        if (f.kind == 'p') {
            strokes.push_back(Outline(f.x0 + 0.4f, h - 2.8f, f.x1 - 0.4f, h - 2.8f + f.depth));
            const float mid = (f.x0 + f.x1) / 2;
            for (const SStroke& arrow : Arrow({mid, h - 2.6f + f.depth}, {mid, h + f.depth - 0.3f}))
                strokes.push_back(arrow);
            h += 0.5f;
        } else if (f.kind == 's') {
            const float w = 2.2f * f.depth;
            strokes.push_back({{{f.x0 - 0.1f - w, h - 0.15f}, {f.x0 - 0.1f, h - f.depth - 0.2f}, {f.x0 - 0.1f, h - 0.15f}}, true, kHint});
            h -= f.depth;
        } else {
            strokes.push_back(Outline(f.x0 - 1.7f, h - 0.36f, f.x1 + 1.7f, h + 0.12f));
        }
    }
    return strokes;
}

struct SCourseLevel
{
    const char* file;
    const char* name;
    const char* description;
    float top, startX, height;
    std::vector<SFeature> features;
    std::vector<SPoint> stars;
    int hintMs;
    bool rocket = false;  // the ball has an engine that drives it to the right
    float push = 0.25f;   // how hard the engine drives it (and how fast it may go)
};

SLevel Course(const SCourseLevel& c, int number)
{
    const float a = float(number % 7), b = float(number % 5);
    SLevel level = NewLevel({c.file, number, c.name, c.description, nullptr},
                            {Cloud(-9 + a, -14 + b * 0.4f, 4 + b * 0.5f), Cloud(5 + b, -16 + a * 0.3f, 5),
                             Hill(-2 + a, 12 + a * 0.3f, c.height, 2)});
    AddCourse(level, c.top, c.startX, c.height, c.features);
    if (c.rocket) {
        const SPoint ball = level.bodies.back().centre;
        level.wallPins.push_back({ball, 2});
        // The force object reaches from its position along its direction; the pin in the ball
        // must lie inside it for the engine to drive the ball.
        level.forces.push_back({{ball.x - 0.8f * c.push, ball.y}, {c.push, 0}});
    }
    level.stars = c.stars;
    AddHint(level, CourseHint(c.height, c.features), c.hintMs);
    return level;
}

// The course levels, each with the number of its id ("pindle-level-NN").
struct SNumberedCourse
{
    int number;
    SCourseLevel course;
};

const std::vector<SNumberedCourse>& Courses()
{
    static const std::vector<SNumberedCourse> courses = {
        // Pebble Isle: one new thing at a time, slow slopes, the hint at once.
        {7, {"twin_pits", "Twin Pits", "Two pits, two boxes.", 2.2f, -7, 2.8f,
             {{'p', -4, -1, 1.5f}, {'p', 4, 7, 1.5f}}, {{1.5f, 2.55f}, {11, 3.05f}}, 1500}},
        {8, {"the_long_plank", "The Long Plank", "One long plank from ledge to ledge.", -1.6f, -9, -1,
             {{'g', -4, 4, 0}}, {{8, -1.75f}, {12.5f, -1.75f}}, 1500}},
        {9, {"soft_rope", "Soft Rope", "The rope gives way. A plank does not.", -0.6f, -9, 0,
             {{'r', -3, 3, 0}}, {{7, -0.75f}, {12, -0.75f}}, 1500}},
        // A gentle engine and a step far off: the ball takes seven seconds to get there.
        {10, {"little_rocket", "Little Rocket", "The ball pushes on by itself. Give it a slope up.", 4, -10, 4,
              {{'s', 6, 0, 1.5f}}, {{9.5f, 1.75f}, {13, 1.75f}}, 1500, true, 0.15f}},
        // The pit well along the floor, so that a box drawn a few seconds late still fills it.
        {11, {"pebble_parade", "Pebble Parade", "A pit, then a gap: a box, then a plank.", -1.6f, -10, -1,
              {{'p', -3, 0, 1.5f}, {'g', 4, 8, 0}}, {{1, -1.25f}, {11.5f, -1.25f}, {13.5f, -1.25f}}, 1500}},
        // Windy Reef: rockets and faster runs.
        {12, {"rocket_stairs", "Rocket Stairs", "Two steps up: two slopes.", 4, -10, 4,
              {{'s', -3, 0, 1.5f}, {'s', 7, 0, 1.5f}}, {{2, 1.75f}, {12, 0.25f}}, 3000, true}},
        {14, {"three_pits", "Three Pits", "Fill them all before the ball comes.", 0, -10, 2,
              {{'p', -7, -4, 1.5f}, {'p', -1, 2, 1.5f}, {'p', 5, 8, 1.5f}},
              {{-2.5f, 1.75f}, {3.5f, 2.25f}, {12, 2.75f}}, 3000}},
        {15, {"rocket_over", "Rocket Over", "An engine is no help over a hole.", -1, -10, -1,
              {{'g', -3, 3, 0}}, {{8, -1.75f}, {12, -1.75f}}, 3000, true}},
        {16, {"narrow_ledges", "Narrow Ledges", "Far apart, and only small ledges to rest on.", -4, -11, -2,
              {{'g', -4.5f, 4.5f, 0}}, {{9, -2.75f}, {13, -2.75f}}, 3000}},
        {17, {"pit_then_gap", "Pit Then Gap", "Down into the pit, or over it?", -2.5f, -11, -1,
              {{'p', -8, -5, 1.5f}, {'g', 0, 5, 0}}, {{-3.5f, -1.25f}, {9.5f, -1.25f}, {13, -1.25f}}, 3000}},
        {18, {"rocket_pits", "Rocket Pits", "The engine never stops. The floor does.", 3, -10, 3,
              {{'p', -9, -4, 1.5f}, {'p', 2, 8, 1.5f}}, {{-1, 2.75f}, {11, 3.25f}}, 3000, true}},
        {19, {"windy_steps", "Windy Steps", "A pit, then a step up.", 3, -10, 3,
              {{'p', -7, -3, 1.5f}, {'s', 3, 0, 2}}, {{0, 2.75f}, {8, 0.75f}, {12, 0.75f}}, 3000, true}},
        {20, {"reef_end", "Reef End", "Gap, pit, and the engine running.", -1, -11, -1,
              {{'g', -5, -1, 0}, {'p', 4, 7, 1.5f}}, {{2.5f, -1.75f}, {11, -1.25f}}, 3000, true}},
        // Lantern Key: ropes and deeper pits.
        {21, {"rope_then_gap", "Rope, Then Gap", "A soft bridge, then none at all.", -1, -11, 0,
              {{'r', -8, -4, 0}, {'g', 3, 7, 0}}, {{-0.5f, -0.75f}, {12, -0.75f}}, 4000}},
        {22, {"rope_and_pit", "Rope and Pit", "A rope to cross, a pit to fill.", 0.4f, -10, 1,
              {{'r', -6, -2, 0}, {'p', 4, 8, 1.5f}}, {{1.5f, 0.25f}, {12, 0.75f}}, 4000}},
        {23, {"deep_pit", "Deep Pit", "A tall box for a deep pit.", 1, -9, 2.5f,
              {{'p', -3, 2, 2.5f}}, {{6, 2.25f}, {12, 2.25f}}, 4000}},
        {24, {"wide_rope", "Wide Rope", "The widest rope of the key.", -2, -12, -1,
              {{'r', -4.5f, 4.5f, 0}}, {{9, -1.75f}, {13, -1.75f}}, 4000}},
        {25, {"stairs_down", "Stairs Down", "Three pits, each a little lower.", 0, -12, 1,
              {{'p', -9, -6, 1.5f}, {'p', -3, 0, 1.5f}, {'p', 3, 6, 1.5f}},
              {{-4.5f, 0.75f}, {1.5f, 1.25f}, {12, 1.75f}}, 4000}},
        {26, {"over_and_up", "Over and Up", "A gap, then a step: the engine needs both.", 0, -10, 0,
              {{'g', -4, 2, 0}, {'s', 8, 0, 1.5f}}, {{5, -0.75f}, {12, -2.25f}}, 4000, true}},
        {27, {"gap_gap_pit", "Gap, Gap, Pit", "Three holes, three shapes.", -3, -12, -2,
              {{'g', -8, -5, 0}, {'g', 0, 3, 0}, {'p', 7, 10, 1.5f}},
              {{-2.5f, -2.75f}, {6, -2.75f}, {13, -2.25f}}, 4000}},
        {28, {"lantern_steps", "Lantern Steps", "Fill the pit, then climb.", 2, -10, 2,
              {{'p', -8, -4, 1.5f}, {'s', 4, 0, 2}}, {{0, 1.75f}, {10, -0.25f}}, 4000, true}},
        {29, {"lantern_finale", "Lantern Lights", "Pit, rope and pit again.", -1, -12, 0,
              {{'p', -9, -6, 1.5f}, {'r', -2, 3, 0}, {'p', 7, 10, 1.5f}},
              {{-4, -0.25f}, {5.5f, -0.25f}, {13, 0.25f}}, 4000}},
        // Cloud Atoll: everything, high up and in long rows.
        {31, {"cloud_stairs", "Cloud Stairs", "Three steps up to the clouds.", 4, -10, 4,
              {{'s', -6, 0, 1.5f}, {'s', 0, 0, 1.5f}, {'s', 6, 0, 1.5f}},
              {{-3, 1.75f}, {3, 0.25f}, {11, -1.25f}}, 5000, true}},
        {32, {"four_pits", "Four Pits", "Four pits in a row: quick hands.", 0, -12, 1.5f,
              {{'p', -10, -7, 1.5f}, {'p', -4, -1, 1.5f}, {'p', 2, 5, 1.5f}, {'p', 8, 11, 1.5f}},
              {{-5.5f, 1.25f}, {0.5f, 1.75f}, {13, 2.75f}}, 5000}},
        {33, {"rope_run", "Rope Run", "Two ropes and a long way.", -4.5f, -12, -2,
              {{'g', -8, -4, 0}, {'r', 2, 6, 0}}, {{-1, -2.75f}, {12, -2.75f}}, 5000}},
        {34, {"rocket_gaps", "Rocket Gaps", "The engine and two gaps.", -1, -11, -1,
              {{'g', -7, -3, 0}, {'g', 3, 7, 0}}, {{0, -1.75f}, {12, -1.75f}}, 5000, true}},
        {35, {"pit_gap_rope", "Pit, Gap, Rope", "One of each.", -4, -11, -1,
              {{'p', -9, -6, 1.5f}, {'g', -2, 2, 0}, {'r', 7, 10, 0}},
              {{-4.5f, -1.25f}, {4.5f, -1.25f}, {13, -1.25f}}, 5000}},
        {36, {"cloud_climb", "Cloud Climb", "Over a pit and up two steps.", 4, -11, 4,
              {{'p', -9, -5, 1.5f}, {'s', 1, 0, 2}, {'s', 8, 0, 1.5f}},
              {{-2, 3.75f}, {5, 1.75f}, {12, 0.25f}}, 5000, true}},
        {37, {"rope_pit_gap", "Rope, Pit, Gap", "Soft, deep and wide.", -1, -12, 0,
              {{'r', -9, -5, 0}, {'p', -1, 3, 1.5f}, {'g', 7, 10, 0}},
              {{-3, -0.75f}, {5, -0.25f}, {13, -0.25f}}, 5000}},
        {38, {"atoll_finale", "The Last Atoll", "Everything the islands taught, in one run.", 1, -12, 1,
              {{'p', -9, -6, 1.5f}, {'r', -1, 4, 0}, {'s', 10, 0, 2}},
              {{-3, 0.75f}, {7, 0.75f}, {12.5f, -1.25f}}, 5000, true}},
    };
    return courses;
}

// A board turns on a wall pin at its middle: the ball's engine holds it against a step at the
// right, on the board's low end. A box dropped on the high end tips the board over, lifting
// the ball above the step, and the engine drives it on to the stars.
SLevel Seesaw()
{
    SLevel level = NewLevel({"tipping_board.xml", 41, "Tipping Board", "Weigh down one end, and the other end rises.",
                             "tutorial_tipping_board"},
                            {Cloud(-3, -14, 5), Sun(-11, -15, 1.2f), Hill(5, 15, 2.5f, 2)});
    level.bodies.push_back(Block("floor", -15, 4, 15, 6.5f, kEarth));
    level.bodies.push_back(Block("step", 4.8f, 2.5f, 15, 4, kStone));
    level.bodies.push_back(Board("board", 0, 3, 9, 0.5f, kWood));
    level.bodies.push_back(Ball(3.5f, 2));
    level.wallPins = {{{3.5f, 2}, 2}, {{0, 3}, 3}};
    level.forces = {{{3.5f - 0.8f * 0.15f, 2}, {0.15f, 0}}};
    level.stars = {{4, 0}, {8, 1.5f}, {12.5f, 1.5f}};
    std::vector<SStroke> hint = {Outline(-4.3f, -2.2f, -1.5f, 0)};
    for (const SStroke& arrow : Arrow({-2.9f, 0.2f}, {-2.9f, 1.6f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1500);
    return level;
}

// Windy Reef's lesson: two pins stand in the air over a pit with no ledges; a plank drawn
// over both hangs on them, a little below the near shelf and above the far one, which lies
// half a unit lower, and the ball, off a slope gentle enough to leave time to read the page and draw,
// crosses on it. Wall pins hold only the bodies a level starts with, so these are pins of the
// kind a player draws, which the background holds while nothing lies under them, and which
// join whatever is drawn over them later.
SLevel TwoPins()
{
    SLevel level = NewLevel({"two_pins.xml", 42, "Two Pins", "Nothing to rest on, but two pins to hang from.",
                             "tutorial_two_pins"},
                            {Cloud(-7, -13, 5), Cloud(8, -15, 4), Hill(6, 15, -2, 2)});
    level.bodies.push_back(Piece("ramp", {{-15, -3.5f}, {-8, -2}, {-15, -2}}, kGrass));
    level.bodies.push_back(Block("shelf", -15, -2, -3, 5.5f, kEarth));
    level.bodies.push_back(Block("pit", -3, 4, 5, 5.5f, kStone));
    level.bodies.push_back(Block("shelf", 5, -1.5f, 15, 5.5f, kEarth));
    AddBallOnSlope(level, {-15, -3.5f}, {-8, -2});
    level.userPins = {{-1.5f, -1.68f}, {3.5f, -1.68f}};
    level.stars = {{1, -2.75f}, {12, -2.25f}};
    AddHint(level, {Outline(-2.7f, -1.9f, 4.7f, -1.46f)}, 1500);
    return level;
}

// Cloud Atoll's lesson, a pin on a body: a wooden arm turns on a wall pin at the near shelf and
// rests on a post, reaching half way over a pit without ledges. A small circle drawn on the
// arm's end pins it; a plank drawn over that pin is joined to the arm there (the two no longer
// push each other apart, so the plank may lie inside the arm, a little below its top) and
// rests on the far shelf, lower still, and the ball rolls from the arm down over the plank. The ball comes down a long,
// gentle slope: time to read the pages and draw twice.
SLevel ArmAndPin()
{
    SLevel level = NewLevel({"arm_and_pin.xml", 43, "Arm and Pin", "A pin on the arm holds whatever you draw over it.",
                             "tutorial_arm_and_pin"},
                            {Cloud(-8, -14, 5), Cloud(6, -12, 4), Sun(11, -15, 1.3f), Hill(7, 15, -1.1f, 2)});
    level.bodies.push_back(Piece("ramp", {{-15, -2.5f}, {-9, -2}, {-15, -2}}, kGrass));
    level.bodies.push_back(Block("shelf", -15, -2, -6.1f, 5.5f, kEarth));
    level.bodies.push_back(Board("arm", -3, -1.6f, 6, 0.8f, kWood));
    level.bodies.push_back(Block("post", -2.5f, -1.2f, -1.5f, 5.5f, kStone));
    level.bodies.push_back(Block("pit", -1.5f, 4, 6, 5.5f, kStone));
    level.bodies.push_back(Block("shelf", 6, -0.95f, 15, 5.5f, kEarth));
    AddBallOnSlope(level, {-15, -2.5f}, {-9, -2});
    level.wallPins = {{{-5.5f, -1.6f}, 3}};
    level.stars = {{3, -2.6f}, {12, -1.7f}};
    AddHint(level, {PinMark({-0.5f, -1.6f}, 0.3f), Outline(-1.3f, -1.8f, 6.8f, -1.3f)}, 1500);
    return level;
}

// A pit course whose level answers the first shape drawn: the sun comes out.
SLevel SunnyPit()
{
    SLevel level = Course({"sunny_pit", "Sunny Pit", "Draw, and see who looks out.", 2.4f, -6, 3,
                           {{'p', -1, 4, 1.5f}}, {{9, 2.75f}, {13, 2.75f}}, 1500},
                          40);
    level.file += ".xml";
    SBackgroundElement sun;
    sun.id = "sun";
    sun.type = "hidden";
    sun.strokes = {Sun(10, -14, 1.6f), {{{10, -16.2f}, {10, -17.2f}}, false, kSun}, {{{12.2f, -14}, {13.2f, -14}}, false, kSun},
                   {{{7.8f, -14}, {6.8f, -14}}, false, kSun}, {{{11.6f, -12.4f}, {12.3f, -11.7f}}, false, kSun}};
    level.elements.push_back(sun);
    level.events.push_back({"event_drawanobject", "Game::BackgroundShowElement(sun)"});
    return level;
}

// The shipped levels in the order the game plays them (a level's position in the level list
// is its place here, from 1) and the island each stands on in the world map (as the map's
// data in map.cpp places it).
struct SShippedLevel
{
    SLevel (*make)();
    const char* course;  // or the course of that file
    int island;
};

const SShippedLevel kShippedLevels[] = {
    {TutorialDrawABox, nullptr, 1}, {DownTheRamp, nullptr, 1}, {MindTheGap, nullptr, 1},
    {nullptr, "twin_pits", 1},      {nullptr, "the_long_plank", 1}, {nullptr, "soft_rope", 1},
    {nullptr, "little_rocket", 1},  {Seesaw, nullptr, 1},  {SunnyPit, nullptr, 1},
    {nullptr, "pebble_parade", 1},
    {TwoPins, nullptr, 2},          {nullptr, "rocket_stairs", 2}, {RocketBall, nullptr, 2},
    {nullptr, "three_pits", 2},     {nullptr, "rocket_over", 2},   {nullptr, "narrow_ledges", 2},
    {nullptr, "pit_then_gap", 2},   {nullptr, "rocket_pits", 2},   {nullptr, "windy_steps", 2},
    {nullptr, "reef_end", 2},
    {RopeBridge, nullptr, 3},       {nullptr, "rope_then_gap", 3},     {nullptr, "rope_and_pit", 3},
    {nullptr, "deep_pit", 3},       {nullptr, "wide_rope", 3},     {nullptr, "stairs_down", 3},
    {nullptr, "over_and_up", 3},    {nullptr, "gap_gap_pit", 3},   {nullptr, "lantern_steps", 3},
    {nullptr, "lantern_finale", 3},
    {ArmAndPin, nullptr, 4},        {TheLongWayDown, nullptr, 4},  {nullptr, "cloud_stairs", 4},
    {nullptr, "four_pits", 4},      {nullptr, "rope_run", 4},      {nullptr, "rocket_gaps", 4},
    {nullptr, "pit_gap_rope", 4},   {nullptr, "cloud_climb", 4},   {nullptr, "rope_pit_gap", 4},
    {nullptr, "atoll_finale", 4},
};

SLevel ShippedLevel(const SShippedLevel& shipped)
{
    if (shipped.make)
        return shipped.make();
    for (const SNumberedCourse& c : Courses())
        if (std::string(c.course.file) == shipped.course) {
            SLevel level = Course(c.course, c.number);
            level.file += ".xml";
            return level;
        }
    return SLevel();
}

// The shipped level list "data/level_list.xml" (root "LevelList", version 2, show map on):
// one "Level" per shipped level, by position, named as the level names itself, not
// completed. Attributes stand in name order, as the game's own writer puts them.
CXml WriteLevelList(const std::vector<std::pair<SLevel, int>>& levels)
{
    CXml xml;
    xml.Open("LevelList", {{"show_map", "1"}, {"version", "2"}});
    int position = 1;
    for (const auto& [level, island] : levels) {
        xml.Leaf("Level", {{"completed", "0"},
                           {"filename", "data/levels/" + level.file},
                           {"island_id", Num(island)},
                           {"level_name", level.name},
                           {"position", Num(position++)}});
    }
    xml.Close();
    return xml;
}

}  // namespace

// The objects the editor's advanced toolbar drags into a level: a rocket (a dynamic body
// named "da_rocket", which the editor moves as one piece) and a force arrow, which pushes
// the body pinned inside it.
void EditorObjects(COutput& out)
{
    SBody rocket = Piece("da_rocket", {{-1, -0.375f}, {0.5f, -0.375f}, {1, 0}, {0.5f, 0.375f}, {-1, 0.375f}}, kHint);
    rocket.centre = {0, 0};  // the outline stays around its own centroid
    rocket.density = 1;
    rocket.friction = 0.3f;
    rocket.restitution = 0.1f;
    CXml body;
    body.Open("Draggable", {{"type", "3"}});
    WriteBody(body, rocket);
    body.Close();
    out.Xml("data/editor/rocket_object.xml", body);

    CXml force;
    force.Open("Draggable", {{"type", "4"}});
    force.Open("ForceObject");
    force.Point("ForcePosition", 0, 0);
    force.Point("ForceDirection", 0.25f, 0);
    force.Close();
    force.Close();
    out.Xml("data/editor/force_object.xml", force);
}

void MakeLevels(COutput& out)
{
    LevelPaper(out);
    EditorObjects(out);
    std::vector<std::pair<SLevel, int>> levels;
    for (const SShippedLevel& shipped : kShippedLevels) {
        levels.emplace_back(ShippedLevel(shipped), shipped.island);
        out.Xml("data/levels/" + levels.back().first.file, WriteLevel(levels.back().first));
    }
    out.Xml("data/level_list.xml", WriteLevelList(levels));
    // The installed data version, which the update downloader asks the update server about.
    out.Text("version.xml", "<VersionInfo current_version=\"1.0.0\" />\n");
}

}  // namespace datagen
