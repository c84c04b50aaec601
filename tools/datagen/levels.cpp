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
#include "hand.h"
#include "palette.h"
#include "xml.h"

#include "level_kit.h"

namespace datagen {

namespace {

using namespace levelkit;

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
    if (!body.onTouch.empty()) {
        // Any hit by a drawn shape, at most once a second.
        xml.Open("CollisionListener", {{"type", "scripted"}});
        xml.Open("OnCollision", {{"limit_type", "0"}, {"max_impact", "0"}, {"min_impact", "0"}, {"time_out", "1000"}});
        xml.Value("ExecuteScript", body.onTouch);
        xml.Close();
        xml.Close();
    }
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

// Pebble Isle ------------------------------------------------------------------------------
//
// One new thing at a time, slow slopes, the hint at once.

// The ball waits, held on a pin on a gentle slope, until something drawn lies on the pit's
// floor: two seconds later it goes, down the slope and a short steep one to the pit, fast
// enough to climb a box that stands a little proud of the floor; the floor beyond the pit lies
// half a unit lower, so a box that does not quite fill the pit still takes the ball across. A
// plank laid over the pit never reaches its floor, and a box dropped anywhere else never lets
// the ball go. The hint shows the box to draw over the pit, high enough to leave the air just
// above the pit clear: drawn there it drops in and fills it.
SLevel TutorialDrawABox()
{
    const SPoint top{-15, 2.0f}, shoulder{-5, 2.75f}, lip{-1.5f, 4};
    SLevel level = NewLevel({"tutorial_draw_a_box.xml", 1, "Draw a Box",
                             "Draw a box into the pit, and the ball rolls over it to the star.", ""},
                            {Cloud(-8, -13, 5), Cloud(7, -11, 4)});
    level.bodies.push_back(Piece("ramp", {top, shoulder, lip, {-1.5f, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", -1.5f, 4, 0, 5.5f, kEarth));
    SBody pit = Block("pit", 0, 5.5f, 5, 6.5f, kStone);
    pit.onTouch = kLetGoOfTheBall;
    level.bodies.push_back(pit);
    level.bodies.push_back(Block("floor", 5, 4.5f, 15, 5.5f, kEarth));
    AddBallOnSlope(level, top, shoulder, -10);
    HoldBall(level);
    level.stars = {{10, 3.75f}};
    AddHint(level, {Outline(0.4f, -0.9f, 4.6f, 0.6f)}, 0);
    // A box dropped into the pit fills it flush with the floor.
    level.solution = {DrawBox(0, 0.5f, 1.0f, 4.5f, 2.5f)};
    level.welcome = {"box"};
    // Boxes a player draws straight into the pit (x 0 to 5, floor at y 4, bottom at y 5.5), as
    // its page shows: one filling it, one 15 % taller and one 15 % lower than the pit is deep.
    // Each must take the ball across.
    level.looseStrokes = {{"pit_box_full", DrawBox(0, 0.1f, 4.05f, 4.9f, 5.45f)},
                          {"pit_box_taller", DrawBox(0, 0.1f, 5.45f - 1.15f * 1.5f, 4.9f, 5.45f)},
                          {"pit_box_lower", DrawBox(0, 0.1f, 5.45f - 0.85f * 1.5f, 4.9f, 5.45f)}};
    return level;
}

// The ball is held on a shelf at the foot of a tall wedge until a shape lands on the wedge's
// top: half a second later it goes, and a wheel rolled down from there hops the low curb at the
// foot and shoves it off the shelf, down the long slope past both stars. The wedge grips what
// lies on it: a wheel rolls down, a box stays where it lands, so a box dropped or sunk into
// the rock behind the ball neither frees it nor pushes it. A click on the held ball does not
// move it. The hint shows a wheel at the top of the wedge and the way it rolls.
SLevel DownTheRamp()
{
    SLevel level = NewLevel({"down_the_ramp.xml", 2, "Down the Ramp",
                             "Roll a wheel down the wedge to push the ball from behind.", nullptr},
                            {Cloud(0, -14, 6), Hill(-2, 14, 4, 3)});
    level.bodies.push_back(Block("shelf", -15, -8, -9, 4, kEarth));
    const SPoint wedgeTop{-15, -13.5f}, wedgeFoot{-11.2f, -8};
    SBody wedge = Piece("wedge", {wedgeTop, wedgeFoot, {-15, -8}}, kStone);
    wedge.friction = 4;
    level.bodies.push_back(wedge);
    // The wedge's top, over its slope: a shape that lands there lets the ball go half a second
    // later, before a wheel rolled down from it arrives. A shape drawn low, sunk into the
    // shelf or over the ball itself, never reaches it and frees nothing.
    const float cut = -11.6f;
    const SPoint cutOnSlope{wedgeTop.x + (wedgeFoot.x - wedgeTop.x) * (cut - wedgeTop.y) / (wedgeFoot.y - wedgeTop.y), cut};
    SBody top = Piece("wedge_top", {wedgeTop, cutOnSlope, {-15, cut}}, kStone);
    top.friction = 4;
    top.onTouch = "SetTimeout(\"Game::PhysicsRemoveAJoint(da_ball)\", 500)";
    level.bodies.push_back(top);
    level.bodies.push_back(Piece("ramp", {{-9, -8}, {9, 4}, {-9, 4}}, kGrass));
    level.bodies.push_back(Block("floor", -15, 4, 15, 5.5f, kEarth));
    // A low curb at the wedge's foot: a box that slides down the slope stops against it, clear
    // of the ball; a wheel rolling down hops it.
    level.bodies.push_back(Block("curb", -11.25f, -8.3f, -10.85f, -7.9f, kStone));
    level.bodies.push_back(Ball(-10.0f, -8.75f));
    HoldBall(level);
    level.stars = {OnSlope({-9, -8}, {9, 4}, 0, 0.75f), {12, 3.25f}};
    const SPoint wheel{-13.9f, -14};
    std::vector<SStroke> hint = {PinMark(wheel, 1.0f)};
    for (const SStroke& arrow : Arrow({-13.0f, -12.6f}, {-12.0f, -11.2f}))
        hint.push_back(arrow);
    AddHint(level, hint, 0);
    // A wheel rolls down the wedge into the ball, lets it go and pushes it off the shelf.
    level.solution = {DrawCircle(0, wheel, 0.9f)};
    return level;
}

// The ball waits on a gentle slope until the player has drawn, then rolls along a shelf to a
// wide gap; a plank laid across it carries the ball to the stars.
// Its page and hint show the one plank, from ledge to ledge, with room to spare at both ends;
// its near end lies close to the ledge's wall, so that drawn half a unit to the right it still
// leaves no dip there for the ball to stop in.
SLevel MindTheGap()
{
    SLevel level = NewLevel({"mind_the_gap.xml", 3, "Mind the Gap", "Lay one plank over the gap, from ledge to ledge.",
                             "tutorial_mind_the_gap"},
                            {Cloud(-6, -12, 5), Cloud(9, -14, 5)});
    level.bodies.push_back(Piece("ramp", {{-15, -2.5f}, {-9, -2}, {-15, -2}}, kGrass));
    AddNotchedGap(level, -2, 5.5f, 3);
    level.bodies.push_back(Block("pit", -3, 4, 3, 5.5f, kStone));
    AddBallOnSlope(level, {-15, -2.5f}, {-9, -2});
    HoldBallUntilDrawn(level);
    level.stars = {{7, -1.75f}, {12, -1.75f}};
    AddHint(level, {Outline(-4.6f, -1.86f, 4.5f, -1.38f)}, 0);
    // The plank over the gap, from the ledge to the far shelf.
    level.solution = {DrawBox(0, -4.6f, -1.86f, 4.5f, -1.38f)};
    level.welcome = {"plank"};
    return level;
}

// The ball sits on a high flat cliff and does not move by itself; a deep chasm lies between
// it and the far cliff, lower by kGapDrop, with the stars. A plank laid over the chasm from
// the stone ledge to the far cliff, then a click on the ball, which pushes it to the right,
// roll it across. The click alone sends the ball down the chasm; the plank alone leaves it
// where it is. The chasm lies right of the middle, far above its floor and higher than the
// island's other gaps; the hint shows the plank and an arrow from the ball the way the push
// sends it.
SLevel APushAcross()
{
    const float top = -6.25f, ledgeX = 1, farX = 7;
    SLevel level = NewLevel({"a_push_across.xml", 12, "A Push Across",
                             "Lay the plank over the chasm first, then click the ball to push it across.",
                             "tutorial_push_the_ball"},
                            {Cloud(-9, -11, 4), Cloud(8, -12, 5), Hill(-14.6f, -11, top, 1.2f)});
    // The near cliff's top over a stone foot that stands out under it as the ledge: a shape
    // drawn deep in the rock is pushed up against the top, not out under the ball.
    level.bodies.push_back(Block("cliff", -15, top, ledgeX - 2, top + kGapDrop, kEarth));
    level.bodies.push_back(Block("ledge", -15, top + kGapDrop, ledgeX, 5.5f, kStone));
    level.bodies.push_back(Block("cliff", farX, top + kGapDrop, 15, 5.5f, kEarth));
    level.bodies.push_back(Block("chasm", ledgeX, 4, farX, 5.5f, kStone));
    const SPoint ball{-9, top - 0.75f};
    level.bodies.push_back(Ball(ball.x, ball.y));
    level.stars = {{10, top + kGapDrop - 0.75f}, {13.5f, top + kGapDrop - 0.75f}};
    const SStroke plank = Outline(ledgeX - 1.6f, top + kGapDrop - 0.86f, farX + 1.5f, top + kGapDrop - 0.38f);
    std::vector<SStroke> hint = {plank};
    for (const SStroke& arrow : Arrow({ball.x - 0.4f, ball.y - 1.6f}, {ball.x + 2.4f, ball.y - 1.6f}))
        hint.push_back(arrow);
    AddHint(level, hint, 0);
    // The plank first; then a click on the ball, which lies where it was put.
    level.solution = {DrawPolygon(0, plank.points), Click(PersonStep(1), ball)};
    // Clicked first, the ball falls into the chasm: its page and description say so.
    level.orderWords = "Lay the plank over the chasm first";
    level.orderWhere = "page data/tutorials/text_push_the_ball.xml";
    return level;
}

// A board turns on a wall pin at its middle: the ball's engine holds it against a step at the
// right, on the board's low end. A box dropped on the high end tips the board over, lifting
// the ball above the step, and the engine drives it on to the stars.
SLevel TippingBoard()
{
    SLevel level = NewLevel({"tipping_board.xml", 41, "Tipping Board", "Weigh down one end, and the other end rises.",
                             "tutorial_tipping_board"},
                            {Cloud(-3, -14, 5), Sun(-11, -15, 1.2f), Hill(5, 15, 2.5f, 2)});
    level.bodies.push_back(Block("floor", -15, 4, 15, 6.5f, kEarth));
    level.bodies.push_back(Block("step", 4.8f, 2.5f, 15, 4, kStone));
    // A rock shelf from the left wall over the board, well above where its box is drawn: a
    // shape dropped from high up lands on it, not on the board.
    level.bodies.push_back(Block("overhang", -15, -3.8f, 3, -3.3f, kStone));
    level.bodies.push_back(Board("board", 0, 3, 9, 0.5f, kWood));
    level.bodies.push_back(Ball(3.5f, 2));
    level.wallPins = {{{3.5f, 2}, 2}, {{0, 3}, 3}};
    level.forces = {{{3.5f - 0.8f * 0.15f, 2}, {0.15f, 0}}};
    level.stars = {{4, 0}, {8, 1.5f}, {12.5f, 1.5f}};
    std::vector<SStroke> hint = {Outline(-4.3f, -2.2f, -1.5f, 0)};
    for (const SStroke& arrow : Arrow({-2.9f, 0.2f}, {-2.9f, 1.6f}))
        hint.push_back(arrow);
    AddHint(level, hint, 0);
    level.welcome = {"box"};
    return level;
}

// A course's straight ramp made a creeping start, as the first level's: almost level from the
// left wall to the shoulder, then steep down to the foot, where the course's floor starts. The
// ball waits on the level part for many seconds and comes off the steep part fast.
void CreepingStart(SLevel& level, SPoint top, SPoint shoulder, SPoint foot)
{
    for (SBody& body : level.bodies)
        if (body.id == "ramp") {
            body = Piece("ramp", {top, shoulder, foot, {foot.x, 6.5f}, {-15, 6.5f}}, kGrass);
            break;
        }
    // The ball is the last body.
    const SPoint ball = OnSlope(top, shoulder, -13.5f, 0.8f);
    level.bodies.back() = Ball(ball.x, ball.y);
}

// A seesaw on a wall pin by the left wall, its near end down on the floor with the ball
// resting on it in the corner, its far end up. A heavy box dropped on the far end slams it
// down, and the near end throws the ball straight up along the wall to the stars hanging over
// it. The seesaw is the island's new thing: its page tells it. Only a big shape dropped from
// high up throws the ball that high: a plank laid over the seesaw, a ramp or a small scribble
// leaves it below the stars, and a click pushes it against the wall.
SLevel SeesawToss()
{
    SLevel level = NewLevel({"seesaw_toss.xml", 15, "Seesaw Toss",
                             "Drop a heavy box on the seesaw's high end: the low end throws the ball up to the stars.",
                             "tutorial_seesaw_toss"},
                            {Cloud(2, -14, 5), Cloud(11, -10, 4), Hill(-2, 15, 4, 2)});
    const float floor = 4;
    level.bodies.push_back(Block("floor", -15, floor, 15, 5.5f, kEarth));
    // The seesaw turns on a pin at its middle; written lying as it rests, its near end on the
    // floor.
    const SPoint pivot{-10.25f, 3.0f};  // on the eighth-unit grid, where a wall pin stays
    const float half = 4.5f, thick = 0.25f;
    const float s = (floor - 0.02f - pivot.y - thick * 0.986f) / half, c = std::sqrt(1 - s * s);
    auto at = [&](float along, float across) {  // along: to the far end; across: down
        return SPoint{pivot.x + along * c + across * s, pivot.y - along * s + across * c};
    };
    SBody seesaw = Piece("seesaw", {at(-half, -thick), at(half, -thick), at(half, thick), at(-half, thick)}, kWood);
    seesaw.density = 1;
    seesaw.friction = 0.5f;
    seesaw.restitution = 0.05f;
    level.bodies.push_back(seesaw);
    level.wallPins.push_back({pivot, 3});
    const SPoint ball = at(-half + 0.8f, -thick - 0.75f);
    level.bodies.push_back(Ball(ball.x, ball.y));
    level.stars = {{-14.2f, -1.5f}, {-14.2f, -4.2f}};
    const float bx0 = -8.8f, bx1 = -5.8f, by0 = -7.5f, by1 = -4.5f;
    std::vector<SStroke> hint = {Outline(bx0, by0, bx1, by1)};
    for (const SStroke& arrow : Arrow({(bx0 + bx1) / 2, by1 + 0.3f}, {(bx0 + bx1) / 2, 1.2f}))
        hint.push_back(arrow);
    AddHint(level, hint, 0);
    level.solution = {DrawBox(PersonStep(0), bx0, by0, bx1, by1)};
    level.welcome = {"box"};
    return level;
}

// Two pits, a box for each. A low rock hangs over the floor between them, clear of a ball
// rolling on the floor but not of one riding a long plank laid over both pits. The ball waits
// for both boxes, in either order and however long the player thinks between them: its pin
// lets go once a box lies in the first pit, and the gate in front of it opens once a box lies
// in the second. The gate is the island's new thing: its page tells what opens it.
SLevel TwinPits()
{
    const float floor = 1.8f;
    SLevel level = ShippedCourse(7, {"twin_pits", "Twin Pits", "Two pits, two boxes. The ball and its gate wait for both.",
                                     floor - 0.6f, -7, floor, {{'p', -2, 1, 1.5f}, {'p', 6, 9, 1.5f}},
                                     {{3.5f, floor - 0.25f}, {12.5f, floor + 0.25f}}, 0});
    // The second pit's floor is a body of its own name: a box on it opens the gate.
    for (auto body = level.bodies.rbegin(); body != level.bodies.rend(); ++body)
        if (body->id == "pit") {
            body->id = "far_pit";
            break;
        }
    // The ball is the last body; the rock goes before it.
    level.bodies.insert(level.bodies.end() - 1, Block("rock", 1.8f, floor - 1.9f, 5.2f, floor - 1.35f, kStone));
    HoldBallForTwoShapes(level, {-15, floor - 0.6f}, {-7, floor}, "pit", "far_pit");
    PrependEventLine(level, "event_startup", "Game::TutorialStart(\"data/tutorials/tutorial_twin_pits.xml\")");
    return level;
}

// A pit, then a gap: a box for the pit, then a plank for the gap. The pit is as wide as the
// first level's, well along the floor, and the hint's box well clear of its walls, so that a
// box drawn half a unit off still drops in without catching on an edge. The ball waits for
// both shapes, in either order and however long the player thinks between them: its pin lets
// go once a shape lies in the pit, and the gate in front of it opens once a shape lies on the
// gap's ledge. Let through, it creeps for a long while, then comes fast enough to roll over
// the cracks beside the box. The plank starts close to the ledge's wall, so that drawn half a
// unit off it leaves no dip there. A low rock over the floor before the pit is clear of the
// ball rolling on the floor but not of one riding a long plank laid over everything.
SLevel PebbleParade()
{
    const std::vector<SFeature> features = {{'p', -2, 3, 1.5f}, {'g', 6, 10, 0}};
    SLevel level = ShippedCourse(11, {"pebble_parade", "Pebble Parade",
                                      "A pit, then a gap: a box and a plank. The ball and its gate wait for both.", -2.5f,
                                      -6, -1, features, {{0.5f, -3.1f}, {12, -0.25f}, {14, -0.25f}}, 0});
    CreepingStart(level, {-15, -2.5f}, {-9, -2.4f}, {-6, -1});
    const float floor = -0.5f;  // between the pit and the gap
    for (SBackgroundElement& element : level.elements)
        if (element.id == "hint") {
            element.strokes.front() = Outline(-2 + 0.7f, -1 - 2.8f, 3 - 0.7f, -1 - 2.8f + 1.5f);
            element.strokes.back() = Outline(6 - 1.6f, floor + kGapDrop - 0.86f, 10 + 1.5f, floor + kGapDrop - 0.38f);
        }
    // The ball is the last body; the rock goes before it.
    level.bodies.insert(level.bodies.end() - 1, Block("rock", -4.8f, -3.4f, -3, -2.85f, kStone));
    HoldBallForTwoShapes(level, {-15, -2.5f}, {-9, -2.4f}, "pit", "ledge");
    return level;
}

// A gentle engine and a step far off. The engine is off until the player draws (as Cloud
// Atoll's rockets): the first shape lights it. The rocket is the island's new thing: a sign
// over the ball shows it and its page tells it. A plank laid from the ball onward leans on the
// step: a slope up, the level's idea.
SLevel LittleRocket()
{
    SLevel level = ShippedCourse(10, {"little_rocket", "Little Rocket",
                                      "The ball's rocket lights when you draw. Give it a slope up the step.", 4, -10, 4,
                                      {{'s', 9, 0, 1.5f}}, {{11, 1.75f}, {13.5f, 1.75f}}, 0, true, 0.15f});
    PrependEventLine(level, "event_startup", "Game::PhysicsSetUseConstantForces(0)");
    PrependEventLine(level, "event_startup", "Game::TutorialStart(\"data/tutorials/tutorial_little_rocket.xml\")");
    AddEventLine(level, "event_drawanobject", "Game::PhysicsSetUseConstantForces(1); Game::ClearEvent(event_drawanobject)");
    // A sign over the ball, clear of the hint at the step: the rocket it carries, pointing the
    // way it drives, its flame behind, and a line down to the ball.
    const SPoint ball = level.bodies.back().centre;
    const float sx = ball.x + 0.6f, sy = ball.y - 3.2f;
    level.background.push_back({{{sx - 1.4f, sy - 0.35f}, {sx + 0.6f, sy - 0.35f}, {sx + 1.3f, sy}, {sx + 0.6f, sy + 0.35f},
                                 {sx - 1.4f, sy + 0.35f}},
                                true, kHint});
    level.background.push_back({{{sx - 1.5f, sy - 0.2f}, {sx - 2.3f, sy}, {sx - 1.5f, sy + 0.2f}}, false, kSun});
    level.background.push_back({{{ball.x, sy + 0.6f}, {ball.x, ball.y - 1.0f}}, false, kHint});
    // The hint's wedge against the step, drawn once the level is shown (a shape drawn before
    // its start-up script ran would light an engine that the script then puts out).
    level.solution = {DrawWedge(PersonStep(0), 5.6f, 8.9f, 3.85f, 1.55f)};
    level.welcome = {"wedge", "plank"};
    return level;
}

// The level turned left for right: every body, pin, star, force, stroke and solution mirrored
// about the screen's middle (the bodies' corners put back in the winding the world expects).
void Mirror(SLevel& level)
{
    auto flip = [](std::vector<SPoint>& points) {
        for (SPoint& p : points)
            p.x = -p.x;
    };
    for (SBody& body : level.bodies) {
        body.centre.x = -body.centre.x;
        flip(body.vertices);
        std::reverse(body.vertices.begin(), body.vertices.end());
    }
    for (SWallPin& pin : level.wallPins)
        pin.at.x = -pin.at.x;
    for (SForce& force : level.forces)
        force.at.x = -force.at.x, force.direction.x = -force.direction.x;
    flip(level.stars);
    flip(level.userPins);
    for (SStroke& stroke : level.background)
        flip(stroke.points);
    for (SBackgroundElement& element : level.elements)
        for (SStroke& stroke : element.strokes)
            flip(stroke.points);
    for (SAction& action : level.solution) {
        flip(action.way);
        action.click.x = -action.click.x;
    }
}

// Two floors: the ball rolls along the upper one, off its end and down onto the lower one,
// which carries on to the right into a deep trough; the stars lie on the lower floor back
// under the upper one. A wedge drawn where the ball lands, its slope falling to the left,
// turns the ball back under the upper floor. A flat shape (a box, a plank) only keeps it
// going the way it came; the trough is too deep for a click to lift the ball out. The ball
// waits on its pin until the player has drawn.
SLevel TurnBack()
{
    SLevel level = NewLevel({"turn_back.xml", 13, "Turn Back",
                             "The ball drops off the end. A slope where it lands sends it back under the top floor.", nullptr},
                            {Cloud(-6, -14, 5), Cloud(9, -12, 4), Hill(4, 15, -5.4f, 2)});
    const SPoint top{-15, -6.2f}, edge{4, -5.5f};
    level.bodies.push_back(Piece("upper_floor", {top, edge, {4, -4.5f}, {-15, -4.5f}}, kGrass));
    level.bodies.push_back(Piece("floor", {{-15, 3.8f}, {5.5f, 3}, {5.5f, 6.5f}, {-15, 6.5f}}, kEarth));
    // Where the ball lands the floor falls gently to the trough: most scribbles dropped there
    // roll on into it, a wedge standing on its flat side stays.
    level.bodies.push_back(Piece("landing", {{5.5f, 3}, {10, 3.3f}, {10, 6.5f}, {5.5f, 6.5f}}, kEarth));
    level.bodies.push_back(Block("trough", 10, 5.5f, 15, 6.5f, kStone));
    AddBallOnSlope(level, top, edge);
    HoldBallUntilDrawn(level);
    level.stars = {{0, 2.4f}, {-8, 2.7f}};
    const std::vector<SPoint> wedge = {{6.1f, 2.95f}, {9.5f, 0.9f}, {9.5f, 3.2f}};
    std::vector<SStroke> hint = {{wedge, true, kHint}};
    for (const SStroke& arrow : Arrow({7.5f, -1.2f}, {4.5f, 0.6f}))
        hint.push_back(arrow);
    AddHint(level, hint, 0);
    level.solution = {DrawPolygon(0, wedge)};
    // Built left to right, played right to left: its wedge lies apart from the other levels'
    // shapes.
    Mirror(level);
    return level;
}

// A box as a counterweight. A long, light board lies level over a deep pit on a wall pin a
// little right of its middle, its near end resting on a stone at the wall. The ball comes down a
// short slope onto the far part and slowly tips the board into the pit; a box dropped on the
// near end, in the open corner between the wall and a roof over the rest of the near part, holds
// it down while the ball rolls across onto the far ledge. Anything on the far part tips the
// board sooner, and slides off its slippery top. The far ledge is a thin slab with the pit
// running on beneath it, so that a plank dropped under the board falls to the pit's floor
// instead of propping it, and a low rock over the ledge stops a ball riding a plank laid over
// it. The slope stands over the far part, which only goes down as the board tips. The ball
// waits on its pin until the player has drawn.
SLevel HoldItDown()
{
    SLevel level = NewLevel({"hold_it_down.xml", 14, "Hold It Down",
                             "The long board tips when the ball rolls onto it. Weigh down its other end, by the wall.",
                             "tutorial_hold_it_down"},
                            {Cloud(-7, -13, 5), Cloud(8, -14, 4), Hill(7, 15, 0.5f, 2)});
    const float x0 = -14.8f, x1 = 5.4f, top = 0.5f, thick = 0.5f;
    const float pivot = -4.4f;  // 0.3 right of the board's middle
    // The board turns on a wall pin and rests its near end on a stone at the wall; the pit runs
    // under all of it, so that a shape drawn under the board falls to the pit's floor instead of
    // wedging under it.
    level.bodies.push_back(Block("rest", -15, top + thick, -14.3f, top + thick + 0.6f, kStone));
    level.bodies.push_back(Block("pit", -15, 5.5f, 15, 6.5f, kStone));
    level.wallPins.push_back({{pivot, top + thick / 2}, 3});
    const float ledge = top + 0.2f;
    // It falls a little to the wall, so that a ball slowed by the step onto it rolls on.
    level.bodies.push_back(
        Piece("ledge", {{x1 + 0.6f, ledge}, {15, ledge + 0.3f}, {15, ledge + 0.65f}, {x1 + 0.6f, ledge + 0.35f}}, kStone));
    // A low rock over the ledge, clear of the ball rolling on it but not of one riding a plank.
    level.bodies.push_back(Block("overhang", x1 + 1.1f, top - 4, x1 + 3.1f, top - 1.5f - 0.2f, kStone));
    // The ball's slope stands over the far part, which only goes down as the board tips; a roof
    // over most of the near part leaves an open corner at the wall for the box.
    const SPoint slopeTop{-4.2f, top - 0.55f}, slopeFoot{1, top - 0.12f};
    level.bodies.push_back(Piece("slope", {slopeTop, slopeFoot, {0, top - 0.1f}, {-4.2f, top - 0.25f}}, kGrass));
    level.bodies.push_back(Block("roof", -10.5f, top - 2, pivot, top - 1.5f, kStone));
    SBody board = Block("board", x0, top, x1, top + thick, kWood);
    // Light, so that it tips well before a slow ball reaches its far end.
    board.density = 0.5f;
    // Slippery: whatever lies on the board slides off once it tips, and cannot catch on the
    // ledge and hold it part way.
    board.friction = 0.1f;
    board.restitution = 0.1f;
    level.bodies.push_back(board);
    AddBallOnSlope(level, slopeTop, slopeFoot, -3.2f);
    HoldBallUntilDrawn(level);
    level.stars = {{9.5f, ledge - 0.65f}, {13, ledge - 0.55f}};
    const float bx0 = -14.4f, bx1 = -11.4f, by1 = top - 1.5f;
    std::vector<SStroke> hint = {Outline(bx0, by1 - 1.6f, bx1, by1)};
    for (const SStroke& arrow : Arrow({(bx0 + bx1) / 2, by1 + 0.2f}, {(bx0 + bx1) / 2, top - 0.2f}))
        hint.push_back(arrow);
    AddHint(level, hint, 0);
    level.solution = {DrawBox(PersonStep(0), bx0, by1 - 1.6f, bx1, by1)};
    return level;
}

// Pebble Isle's levels in playing order.
std::vector<SLevel> PebbleIsleLevels()
{
    return {TutorialDrawABox(), DownTheRamp(), MindTheGap(),  APushAcross(), TwinPits(),   HoldItDown(),
            SeesawToss(),       LittleRocket(), TippingBoard(), TurnBack(),    PebbleParade()};
}

// The shipped level list "data/level_list.xml" (root "LevelList", version 5, show map on):
// one "Level" per shipped level, by position, named as the level names itself, not
// completed. Attributes stand in name order, as the game's own writer puts them. The version
// rises whenever a level's file is replaced: a player's list of an older version then carries
// its completed flags over by file name, instead of putting a file that is gone back in a
// shipped level's place.
CXml WriteLevelList(const std::vector<std::pair<SLevel, int>>& levels)
{
    CXml xml;
    xml.Open("LevelList", {{"show_map", "1"}, {"version", "5"}});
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

namespace {

// The shipped levels in the order the game plays them (a level's position in the level list
// is its place here, from 1) with the island each stands on in the world map.
std::vector<std::pair<SLevel, int>> ShippedLevels()
{
    const std::vector<SLevel> islands[] = {PebbleIsleLevels(), WindyReefLevels(), LanternKeyLevels(), CloudAtollLevels()};
    std::vector<std::pair<SLevel, int>> levels;
    for (int island = 1; island <= 4; ++island)
        for (const SLevel& level : islands[island - 1])
            levels.emplace_back(level, island);
    return levels;
}

}  // namespace

std::vector<SListedLevel> ShippedLevelList()
{
    std::vector<SListedLevel> list;
    for (const auto& [level, island] : ShippedLevels())
        list.push_back({level.file.substr(0, level.file.rfind(".xml")), island, int(level.stars.size())});
    return list;
}

void MakeLevels(COutput& out)
{
    LevelPaper(out);
    EditorObjects(out);
    const std::vector<std::pair<SLevel, int>> levels = ShippedLevels();
    for (const auto& [level, island] : levels)
        out.Xml("data/levels/" + level.file, WriteLevel(level));
    out.Xml("data/level_list.xml", WriteLevelList(levels));
    // The installed data version, which the update downloader asks the update server about.
    out.Text("version.xml", "<VersionInfo current_version=\"1.0.0\" />\n");
}

// Each shipped level's stored solution, as the game's solution recorder keeps a played level,
// in a folder named after the level: "recording.txt", whose first line is the level's file
// and every further line one action, "2|<step>|0|0|<stroke file>" for a stroke (its file
// "mouse_path_<n>.xml") or "4|<step>|<x>|<y>|" for a click at the screen pixel; beside it the
// level's welcome shortcuts, where it tells the order of its shapes, and loose strokes. Each level's strokes are drawn by a hand of its
// own, seeded with the level's name.
void MakeSolutions(COutput& out)
{
    for (const auto& [shipped, island] : ShippedLevels()) {
        const std::string name = shipped.file.substr(0, shipped.file.rfind(".xml"));
        const std::vector<SAction> actions = shipped.solution.empty() ? HintSolution(shipped) : shipped.solution;
        CHand hand(name);
        std::string recording = "data/levels/" + shipped.file + "\n";
        int strokes = 0;
        for (const SAction& action : actions) {
            if (action.way.empty()) {
                recording += "4|" + Num(action.step) + "|" + Num(int(std::lround(PixelX(action.click.x)))) + "|" +
                             Num(int(std::lround(PixelY(action.click.y)))) + "|\n";
                continue;
            }
            const std::string file = "mouse_path_" + Num(++strokes) + ".xml";
            out.Text(name + "/" + file, hand.Draw(action.way));
            recording += "2|" + Num(action.step) + "|0|0|" + file + "\n";
        }
        out.Text(name + "/recording.txt", recording);
        if (!shipped.welcome.empty()) {
            std::string welcome;
            for (const std::string& shape : shipped.welcome)
                welcome += shape + "\n";
            out.Text(name + "/welcome_shortcuts.txt", welcome);
        }
        if (!shipped.orderWords.empty())
            out.Text(name + "/order_told.txt", shipped.orderWords + "\n" + shipped.orderWhere + "\n");
        for (const auto& [file, stroke] : shipped.looseStrokes)
            out.Text(name + "/" + file + ".xml", hand.Draw(stroke.way));
    }
}

}  // namespace datagen
