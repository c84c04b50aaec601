// Lantern Key, the third island: ropes. A line drawn from one pin to another becomes a rope
// that hangs as it was drawn; the island's levels ask a rope to carry the ball, to hold a
// seesaw, to swing a stone, to lift a gate, to bend where a plank cannot and, laid over a
// wheel, to work a pulley. Its levels in playing order. Where the ball would roll at once, it
// is held on a pin until the player has drawn: a rope raises no drawn-shape event, so a level
// body the rope must touch lets it go.
#include <algorithm>
#include <cmath>

#include "level_kit.h"

namespace datagen {
namespace levelkit {

namespace {

const SRgb kLanternGlow{236, 168, 58};

// A paper lantern on its string: the island's own scenery.
std::vector<SStroke> Lantern(float x, float y)
{
    std::vector<SStroke> strokes;
    strokes.push_back({{{x, y - 1.6f}, {x, y - 0.55f}}, false, kRope});
    std::vector<SPoint> body;
    for (int i = 0; i < 10; ++i) {
        const float a = float(i) / 10 * 6.2831853f;
        body.push_back({x + 0.42f * std::cos(a), y + 0.55f * std::sin(a)});
    }
    strokes.push_back({body, true, kLanternGlow});
    strokes.push_back({{{x - 0.3f, y - 0.5f}, {x + 0.3f, y - 0.5f}}, false, kRope});
    strokes.push_back({{{x - 0.3f, y + 0.5f}, {x + 0.3f, y + 0.5f}}, false, kRope});
    return strokes;
}

std::vector<SStroke> LanternScenery(std::vector<SStroke> scenery, const std::vector<SPoint>& lanterns)
{
    for (const SPoint& at : lanterns)
        for (const SStroke& s : Lantern(at.x, at.y))
            scenery.push_back(s);
    return scenery;
}

// A rope's way in the hint: the open line a player draws from pin to pin, a point every half
// unit or so (an open hint stroke of more than three points is a rope; shorter ones are arrows).
SStroke RopeWay(const std::vector<SPoint>& way)
{
    std::vector<SPoint> points{way.front()};
    for (size_t i = 1; i < way.size(); ++i) {
        const SPoint a = way[i - 1], b = way[i];
        const int pieces = std::max(2, int(std::hypot(b.x - a.x, b.y - a.y) / 0.5f));
        for (int k = 1; k <= pieces; ++k)
            points.push_back({a.x + (b.x - a.x) * float(k) / float(pieces), a.y + (b.y - a.y) * float(k) / float(pieces)});
    }
    return {points, false, kHint};
}

// A static body of the island's stone.
SBody Stone(const std::string& id, float x0, float y0, float x1, float y1) { return Block(id, x0, y0, x1, y1, kStone); }

// A dynamic round body of the given density.
SBody Wheel(const std::string& id, float x, float y, float r, float density)
{
    SBody body;
    body.id = id;
    body.centre = {x, y};
    body.radius = r;
    body.density = density;
    body.friction = 0.5f;
    body.restitution = 0.1f;
    body.colour = kWood;
    // Its picture: the outline of the circle.
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) / 16 * 6.2831853f;
        body.vertices.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return body;
}

// The island's lesson: a line drawn from one pin to the other becomes a rope. The ball waits,
// held on a pin on the slope, until the rope is there: a rope drawn straight from the pin at
// the near edge to the pin at the far one lies on the stone post in the middle of the chasm,
// and the post lets the ball go two seconds after something drawn touches it; the ball rolls
// down to the chasm and across the rope. The pins sit a little below the shelves' tops, so the
// rope lies flush with them and the ball runs on under the low arch at the far side. A plank
// laid over the chasm from shelf to shelf lies above the post and never lets the ball go.
SLevel FirstRope()
{
    SLevel level = NewLevel({"lantern_first_rope.xml", 61, "First Rope",
                             "Draw a line from pin to pin: it becomes a rope, and the ball rolls across it.",
                             "tutorial_first_rope"},
                            LanternScenery({Cloud(-9, -14, 5), Cloud(6, -15.5f, 4)}, {{-2, -9}, {3, -10}}));
    const SPoint top{-15, -3.4f}, shoulder{-7, -2.45f}, lip{-4.6f, -1.5f};
    level.bodies.push_back(Piece("ramp", {top, shoulder, lip, {-4.6f, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("shelf", -4.6f, -1.5f, -3.5f, 5.5f, kEarth));
    level.bodies.push_back(Stone("pit", -3.5f, 4.5f, 3.5f, 5.5f));
    level.bodies.push_back(Piece("shelf", {{3.5f, -0.45f}, {15, 0.2f}, {15, 5.5f}, {3.5f, 5.5f}}, kEarth));
    // The post's top lies just under the line from pin to pin: a rope drawn along it lies on it.
    SBody post = Stone("post", -0.4f, -0.7f, 0.4f, 4.5f);
    post.onTouch = kLetGoOfTheBall;
    level.bodies.push_back(post);
    // The arch over the far shelf: its underside rises towards the chasm, clear of a ball that
    // comes off the rope with a hop, then runs as the shelf slopes, clear of the ball rolling on
    // the shelf and low for one riding a plank laid there.
    level.bodies.push_back(Piece("arch", {{4, -5}, {7.5f, -5}, {7.5f, -2.0f}, {5, -2.14f}, {4, -2.5f}}, kStone));
    AddBallOnSlope(level, top, shoulder, -10);
    HoldBall(level);
    const SPoint a{-3.45f, -1.15f}, b{3.45f, -0.35f};
    level.userPins = {a, b};
    level.stars = {{0, -2.0f}, {11, -0.9f}};
    AddHint(level, {RopeWay({a, b})}, 1500);
    // A rope drawn straight from the near pin to the far one.
    level.solution = {DrawRope(PersonStep(0), {a, {0, (a.y + b.y) / 2}, b})};
    return level;
}

// A light seesaw bridges the chasm on a wall pin at its middle, its far end resting on the far
// shelf:
// the ball rolling onto its near half tips it and falls. A rope from a pin near its far end
// down to a pin on the far shelf's face keeps the far end from rising, so the near half cannot
// dip. A rope holding the near end up would hang across the ball's way; a plank laid over it
// all lifts the ball into the low arch over the far shelf, or, laid from the ramp onto the
// seesaw, into the stone hanging over the near half.
SLevel TieTheSeesaw()
{
    SLevel level = NewLevel({"lantern_tie_the_seesaw.xml", 62, "Tie the Seesaw",
                             "The seesaw tips under the ball. Tie one end so it cannot.", nullptr},
                            LanternScenery({Cloud(-6, -15, 6), Hill(9, 15, -1.5f, 2)}, {{-10, -10}, {9, -8}}));
    const SPoint top{-15, -3.55f}, shoulder{-8, -3.4f};
    level.bodies.push_back(Piece("ramp", {top, shoulder, {-6, -2}, {-6, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("shelf", -6, -2, -5, 5.5f, kEarth));
    level.bodies.push_back(Stone("pit", -5, 4.5f, 6, 5.5f));
    level.bodies.push_back(Stone("pillar", 0.6f, -0.8f, 1.4f, 4.5f));
    level.bodies.push_back(Block("shelf", 6, -1.5f, 15, 5.5f, kEarth));
    // A small stone lip on the far shelf's face, just above its pin, lets the held ball go when
    // the rope (or anything drawn) touches it. It sits low: a plank laid from the ball that
    // reaches it lies too far below the seesaw to keep it from tipping.
    SBody lip = Stone("lip", 5.45f, 0.1f, 6, 0.45f);
    lip.onTouch = kLetGoOfTheBall;
    level.bodies.push_back(lip);
    level.bodies.push_back(Stone("arch", 8.5f, -5, 11.5f, -3.25f));
    // A stone hanging low over the seesaw's near half: the ball rolling on the seesaw passes
    // under it, a ball riding a plank laid from the ramp onto the seesaw meets it.
    level.bodies.push_back(Stone("stone", -4.5f, -5.2f, -1.5f, -4.2f));
    SBody seesaw = Board("seesaw", 1, -1.75f, 11, 0.5f, kWood);
    seesaw.density = 0.3f;  // light: the ball on its near half tips it at once
    level.bodies.push_back(seesaw);
    AddBallOnSlope(level, top, shoulder);
    level.wallPins = {{{1, -1.75f}, 3}};
    HoldBall(level);
    const SPoint end{5.4f, -1.75f}, face{5.8f, 0.8f};
    level.userPins = {end, face};
    level.stars = {{3.5f, -2.85f}, {7.5f, -2.25f}, {13, -2.25f}};
    AddHint(level, {RopeWay({end, face})}, 1500);
    // A short rope from the seesaw's far end down to the pin on the far shelf's face.
    level.solution = {DrawRope(PersonStep(0), {end, {5.6f, -0.5f}, face})};
    return level;
}

// The ball rests in a niche under a stone roof, where nothing can be dropped on it. A stone
// waits at the edge of the high shelf across the chasm: tied by a rope to the pin above the
// chasm and pushed off (a wheel rolled down the wedge behind it), it swings across and knocks the
// ball out onto the slope to the stars. Pushed off untied, it falls into the chasm; the wheel
// takes a while to roll down, so the rope may come just before or just after it. The ball is held
// on a pin until something drawn touches the wedge, so that clicks alone cannot roll it out.
SLevel SwingStone()
{
    SLevel level = NewLevel({"lantern_swing_stone.xml", 63, "Swing Stone", levelpages::kStoneRopeFirst.words,
                             levelpages::kStoneRopeFirst.tutorial},
                            LanternScenery({Cloud(8, -14, 5), Sun(12, -16, 1.1f)}, {{-11, -12}, {6, -11}}));
    SBody wedge = Piece("wedge", {{-15, -9.5f}, {-11.5f, -6}, {-15, -6}}, kStone);
    wedge.onTouch = kLetGoOfTheBall;
    level.bodies.push_back(wedge);
    level.bodies.push_back(Block("shelf", -15, -6, -7, 5.5f, kEarth));
    level.bodies.push_back(Stone("pit", -7, 4.5f, 0, 5.5f));
    level.bodies.push_back(Block("column", 0, -4.6f, 4, 5.5f, kEarth));
    level.bodies.push_back(Stone("roof", 0.5f, -9, 4.5f, -7.2f));
    level.bodies.push_back(Piece("slope", {{4, -4.6f}, {11, -1.5f}, {11, 5.5f}, {4, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", 11, -1.5f, 15, 5.5f, kEarth));
    level.bodies.push_back(Wheel("stone", -8, -6.8f, 0.8f, 2));
    level.bodies.push_back(Ball(1.5f, -5.35f));
    HoldBall(level);
    const SPoint high{-3, -13}, stone{-8, -6.8f};
    level.userPins = {high, stone};
    level.stars = {{7, -4.2f}, {13, -2.25f}};
    // The wheel high on the wedge, so that it still pushes the stone off drawn a little lower.
    const SPoint wheel{-13.7f, -8.9f};
    std::vector<SStroke> hint = {RopeWay({high, stone}), PinMark(wheel, 0.8f)};
    for (const SStroke& arrow : Arrow({-12.6f, -8.2f}, {-10.4f, -7.2f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1500);
    // The rope from the high pin to the stone, then a wheel down the wedge to push it off.
    level.solution = {DrawRope(PersonStep(0), {high, {-5.5f, -9.9f}, stone}), DrawCircle(PersonStep(1), wheel, 0.8f)};
    // A wheel first knocks the untied stone into the pit: the page says the rope comes first.
    TellTheOrderOnPage(level, levelpages::kStoneRopeFirst);
    return level;
}

// The ball waits against a gate that slides between two guides. A lever turns on a wall pin above it:
// a rope from the gate's pin up to the pin on the lever's near end, then a box dropped on the
// lever's far end, and the near end rises and lifts the gate. Dropped first, the box tips the
// lever before the rope is there to pull.
SLevel LiftTheGate()
{
    SLevel level = NewLevel({"lantern_lift_the_gate.xml", 64, "Lift the Gate", levelpages::kGateRopeFirst.words,
                             levelpages::kGateRopeFirst.tutorial},
                            LanternScenery({Cloud(-9, -15, 5), Hill(-15, -4, -1.2f, 2.5f)}, {{-12, -9}, {11, -12}}));
    level.bodies.push_back(Piece("floor", {{-15, -1.3f}, {-2, -1}, {-2, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Piece("floor", {{-2, -1}, {15, 0.5f}, {15, 5.5f}, {-2, 5.5f}}, kEarth));
    // The guides stand a little apart from the gate: a gate held tight between them, pressed by
    // the ball and pulled aside by the rope, sticks and stays shut.
    level.bodies.push_back(Stone("guide", -3.2f, -3.9f, -2.58f, -2.7f));
    level.bodies.push_back(Stone("guide", -1.92f, -3.9f, -1.3f, -2.7f));
    level.bodies.push_back(Stone("post", 8.4f, -5, 9.6f, -2.3f));
    level.bodies.push_back(Stone("wall", 10.3f, -7.5f, 11.1f, -2.3f));
    level.bodies.push_back(Board("gate", -2.25f, -2.8f, 0.5f, 3.6f, kWood));
    level.bodies.push_back(Board("lever", 3.5f, -8.5f, 13, 0.5f, kWood));
    level.bodies.push_back(Ball(-3.3f, -1.8f));
    level.wallPins = {{{3.5f, -8.5f}, 3}};
    const SPoint gate{-2.25f, -4.4f}, lever{-2.1f, -8.5f};
    level.userPins = {gate, lever};
    level.stars = {{3, -1.5f}, {7.5f, -1.1f}};
    std::vector<SStroke> hint = {RopeWay({gate, lever}), Outline(7, -12.5f, 9.4f, -10.3f)};
    for (const SStroke& arrow : Arrow({8.2f, -10.1f}, {8.2f, -9.1f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1500);
    // The rope from the gate up to the lever, then a box on the lever's far end.
    level.solution = {DrawRope(PersonStep(0), {gate, {-2.18f, -6.4f}, lever}), DrawBox(PersonStep(1), 7, -12.5f, 9.4f, -10.3f)};
    TellTheOrderOnPage(level, levelpages::kGateRopeFirst);
    return level;
}

// A rope bends where a plank cannot: from the pin at the high shelf's edge it runs steeply down
// under the stone hanging over the chasm and on to a boulder beyond the pit, which has no pin
// until the player draws one on it. The ball slides down the rope under the stone, past the
// star there, and rolls on to the far star; a straight plank from the edge to the boulder runs
// into the stone, and the ball left alone drops into the pit.
SLevel UnderTheStone()
{
    SLevel level = NewLevel({"lantern_under_the_stone.xml", 65, "Under the Stone",
                             "Pin the boulder, then hang a rope down under the stone to it.", nullptr},
                            LanternScenery({Cloud(6, -15, 5), Hill(-1, 15, 3, 2)}, {{-10, -12}, {8, -7}}));
    const SPoint top{-15, -7.1f}, shoulder{-9, -6.95f};
    level.bodies.push_back(Piece("ramp", {top, shoulder, {-7, -6}, {-7, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("shelf", -7, -6, -6, 5.5f, kEarth));
    // A stone lip on the high shelf's face, under the edge's pin, lets the held ball go when
    // the rope hung from that pin (or anything drawn) touches it; the boulder cannot, the rope
    // is pinned to it.
    SBody lip = Stone("lip", -6, -4.9f, -5.75f, 5.5f);
    lip.onTouch = kLetGoOfTheBall;
    level.bodies.push_back(lip);
    level.bodies.push_back(Stone("pit", -6, 4.5f, -1, 5.5f));
    level.bodies.push_back(Block("floor", -1, 3, 15, 5.5f, kEarth));
    level.bodies.push_back(Stone("stone", -2.5f, -5.5f, 2, -2.8f));
    level.bodies.push_back(Stone("boulder", 3, 2.3f, 5.5f, 3));
    AddBallOnSlope(level, top, shoulder);
    HoldBall(level);
    const SPoint edge{-5.9f, -5.4f};
    level.userPins = {edge};
    level.stars = {{0, -0.6f}, {11, 2.25f}};
    const std::vector<SPoint> way = {edge, {-5.4f, -3}, {-4.3f, -0.9f}, {-2.5f, 0}, {0, 0.5f}, {2, 1.5f}, {3.6f, 2.45f}};
    AddHint(level, {PinMark(way.back(), 0.35f), RopeWay(way)}, 1500);
    // A pin on the boulder, then the rope from the edge's pin down under the stone to it.
    level.solution = {DrawPin(PersonStep(0), way.back()), DrawRope(PersonStep(1), way)};
    return level;
}


// A pulley: the ball waits on a lift at the foot of a deep shaft, and a wheel turns on its
// wall pin high above. A rope from the lift's pin up over the wheel and down to the pin on
// the stone weight makes a pulley: the rope on the wheel lets the weight go from its studs, and
// as it drops it raises the lift until the ball rolls off onto the high floor. The shaft is too
// deep and too narrow for a click, a box or a plank to get the ball out; a rope that does not
// run over the wheel lets nothing go.
SLevel Counterweight()
{
    SLevel level = NewLevel({"lantern_counterweight.xml", 66, "Counterweight",
                             "Hang the stone weight on the lift with a rope over the wheel: as it drops, it lifts the ball.",
                             nullptr},
                            LanternScenery({Cloud(6, -14, 6), Sun(12, -16, 1.1f), Hill(2, 15, -1, 2)},
                                           {{-2, -11}, {4, -9}, {10, -12}}));
    // The shaft: its left wall, its foot and, at its right, the high floor running to the stars;
    // both walls are smooth, so that the lift slides up between them.
    SBody wall = Block("shaft", -9.2f, -3.5f, -8.6f, 5.5f, kStone);
    wall.friction = 0;
    level.bodies.push_back(wall);
    level.bodies.push_back(Stone("foot", -8.6f, 5, -5.2f, 5.5f));
    SBody floor = Piece("floor", {{-5.2f, -2}, {15, 0}, {15, 5.5f}, {-5.2f, 5.5f}}, kEarth);
    floor.friction = 0;
    level.bodies.push_back(floor);
    // A stone roof over the shaft's right half, which a clicked ball meets; the lifted ball rolls
    // out under it.
    level.bodies.push_back(Stone("roof", -6.6f, -5.2f, -3.6f, -4));
    // The weight's pit, at the left of the shaft.
    level.bodies.push_back(Block("pit", -15, 2, -9.2f, 5.5f, kEarth));
    // The lift: a block whose top slopes towards the high floor, a little narrower than the
    // shaft and too tall to turn in it. A stop on the left wall holds it where its top stands a
    // little above the high floor.
    SBody lift = Piece("lift", {{-8.55f, 2.25f}, {-5.25f, 2.75f}, {-5.25f, 4.95f}, {-8.55f, 4.95f}}, kWood);
    lift.density = 0.3f;
    lift.friction = 0.6f;
    level.bodies.push_back(lift);
    level.bodies.push_back(Stone("stop", -8.6f, -3.4f, -8.35f, -2.9f));
    // The wheel turns freely on its wall pin; anything drawn that touches it lets the weight go
    // from its two studs a second and a half later.
    const SPoint hub{-8.9f, -8.5f};
    const float radius = 1.4f;
    SBody wheel = Wheel("wheel", hub.x, hub.y, radius, 0.5f);
    wheel.friction = 0.9f;
    wheel.onTouch = "SetTimeout(\"Game::PhysicsSetCollisionBetween(weight, stud_left, 0);"
                    "Game::PhysicsSetCollisionBetween(weight, stud_right, 0)\", 1500)";
    level.bodies.push_back(wheel);
    level.wallPins = {{hub, 3}};
    // The weight rests on two studs with room between them for the rope that follows it down.
    const float weightX = hub.x - radius;
    SBody weight = Block("weight", weightX - 0.8f, -5.8f, weightX + 0.8f, -4.2f, kStone);
    weight.density = 3;
    weight.friction = 0.5f;
    level.bodies.push_back(weight);
    level.bodies.push_back(Stone("stud_left", weightX - 0.8f, -4.2f, weightX - 0.5f, -3.7f));
    level.bodies.push_back(Stone("stud_right", weightX + 0.5f, -4.2f, weightX + 0.8f, -3.7f));
    level.bodies.push_back(Ball(-5.97f, 1.92f));
    const SPoint onLift{hub.x + radius, 2.9f}, onWeight{weightX, -5.4f};
    level.userPins = {onLift, onWeight};
    level.stars = {{-2, -2.6f}, {11, -1.05f}};
    // Up from the lift, round over the top of the wheel a little above it, down to the weight.
    std::vector<SPoint> way = {onLift, {onLift.x, hub.y}};
    for (int i = 1; i < 8; ++i) {
        const float a = 3.14159265f * float(i) / 8;
        way.push_back({hub.x + (radius + 0.25f) * std::cos(a), hub.y - (radius + 0.25f) * std::sin(a)});
    }
    way.push_back({onWeight.x, hub.y});
    way.push_back(onWeight);
    AddHint(level, {RopeWay(way)}, 1500);
    // The rope from the lift's pin over the wheel down to the weight's pin.
    level.solution = {DrawRope(PersonStep(0), way)};
    return level;
}

// The island's last level asks for the first island's box and this island's rope: a box into
// the pit, and a rope from pin to pin over the chasm beyond, flush with the shelves so that the
// ball runs on under the arch. The first shape drawn lets the ball go; a gate at the chasm's
// edge holds it until the rope lies on the post in the chasm, so that the player may think as
// long as they like between the two, in either order.
SLevel LanternLights()
{
    SLevel level = NewLevel({"lantern_lights.xml", 67, "Lantern Lights",
                             "A box for the pit and a rope from pin to pin for the chasm. The gate opens once the rope is there.", nullptr},
                            LanternScenery({Cloud(-8, -14, 4), Cloud(7, -16, 5), Sun(12, -13, 1)},
                                           {{-12, -11}, {-3, -9}, {5, -10}, {12, -8}}));
    const SPoint top{-15, -3.1f}, shoulder{-8, -2.98f};
    level.bodies.push_back(Piece("ramp", {top, shoulder, {-6.5f, -2.5f}, {-6.5f, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("shelf", -6.5f, -2.5f, -5.5f, 5.5f, kEarth));
    level.bodies.push_back(Stone("pit", -5.5f, -1, -2.5f, 5.5f));
    // The floor falls a little towards the chasm, so that a ball held at the gate rolls on
    // once it opens.
    level.bodies.push_back(Piece("floor", {{-2.5f, -2.2f}, {0, -2}, {0, 5.5f}, {-2.5f, 5.5f}}, kEarth));
    level.bodies.push_back(Stone("chasm", 0, 4.5f, 7, 5.5f));
    level.bodies.push_back(Block("chasm_gate", -0.45f, -17, -0.15f, -2, kWood));
    // The post's top lies just under the line from pin to pin: a rope drawn along it lies on it
    // and opens the gate.
    SBody post = Stone("post", 5.2f, -1.2f, 5.8f, 4.5f);
    post.onTouch = "Game::PhysicsSetCollisionBetween(chasm_gate, da_ball, 0)";
    level.bodies.push_back(post);
    level.bodies.push_back(Piece("shelf", {{7, -1.3f}, {15, -0.6f}, {15, 5.5f}, {7, 5.5f}}, kEarth));
    // The arch reaches out over the chasm's far end, low enough that a ball riding a plank laid
    // over the chasm meets it and high enough for the ball on the rope.
    level.bodies.push_back(Piece("arch", {{5.5f, -6}, {10, -6}, {10, -3.2f}, {5.5f, -3.2f}}, kStone));
    AddBallOnSlope(level, top, shoulder);
    HoldBallUntilDrawn(level);
    const SPoint a{0.05f, -1.8f}, b{6.95f, -1.1f};
    level.userPins = {a, b};
    level.stars = {{3.5f, -2.6f}, {12.5f, -1.9f}};
    std::vector<SStroke> hint = {Outline(-5.1f, -5.3f, -2.9f, -3.8f), RopeWay({a, b})};
    for (const SStroke& arrow : Arrow({-4, -3.6f}, {-4, -2.4f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1500);
    // A box dropped into the pit and a rope from pin to pin over the chasm.
    level.solution = {DrawBox(PersonStep(0), -5.1f, -5.3f, -2.9f, -3.8f), DrawRope(PersonStep(1), {a, {3.5f, (a.y + b.y) / 2}, b})};
    return level;
}

}  // namespace

std::vector<SLevel> LanternKeyLevels()
{
    return {FirstRope(), TieTheSeesaw(), SwingStone(), LiftTheGate(), UnderTheStone(), Counterweight(), LanternLights()};
}

}  // namespace levelkit
}  // namespace datagen
