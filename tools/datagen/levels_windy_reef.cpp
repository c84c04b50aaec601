// Windy Reef, the second island: its levels in playing order.
//
// Pins and levers, and the wind. On the reef the ball hangs on a pin (a wall pin at its
// centre) until the player has drawn: two seconds after the first shape, the pin lets go. So
// the ball waits for as long as the player reads and thinks; where a level asks for two
// shapes, the second one's place lies far enough on for a reader to draw it in time.
#include "level_kit.h"

#include <cmath>

namespace datagen {
namespace levelkit {

namespace {

const SRgb kReef{214, 140, 120};   // coral
const SRgb kSea{110, 170, 200};

// A plank of the thickness along the line from a to b, as a hint outline (four corners).
SStroke PlankStroke(SPoint a, SPoint b, float thickness) { return {PlankCorners(a, b, thickness), true, kHint}; }

// A strip of coral along the bottom and a wave: the reef's own look.
std::vector<SStroke> ReefScenery(float seed)
{
    std::vector<SStroke> strokes = {Cloud(-8 + seed, -15, 4), Cloud(6 - seed, -13.5f, 5)};
    std::vector<SPoint> wave;
    for (int i = 0; i <= 24; ++i)
        wave.push_back({-15 + 1.25f * i, -16.8f + 0.25f * std::sin(float(i) * 1.7f + seed)});
    strokes.push_back({wave, false, kSea});
    for (int k = 0; k < 3; ++k) {
        const float x = -11 + 9.5f * k + seed * 0.5f;
        strokes.push_back({{{x, 5.4f}, {x - 0.3f, 4.6f}, {x - 0.9f, 4.1f}}, false, kReef});
        strokes.push_back({{{x, 5.4f}, {x + 0.2f, 4.4f}, {x + 0.8f, 3.9f}}, false, kReef});
    }
    return strokes;
}

// The step at which a person finishes shape i of a reef solution: 5 s for the level and its
// hint, a second's look, then a shape every 1.5 s, rounded up to a whole step.
int ReefStep(int i) { return int(std::ceil((5000.0 + 1000.0 + 1500.0 * i) / 17.0)); }

// The ball hangs at the point until the player has drawn.
void AddHangingBall(SLevel& level, SPoint point)
{
    level.bodies.push_back(Ball(point.x, point.y));
    HoldBallUntilDrawn(level);
}

// Two pins stand in the air below the hanging ball; a plank drawn over both hangs on them as a
// ramp down to the shelf. Nothing else holds a shape there: the ball hangs over open water.
SLevel HangARamp()
{
    SLevel level = NewLevel({"reef_hang_a_ramp.xml", 51, "Hang a Ramp",
                             "Two pins in the air: lay one plank over both, and the ball rolls down it to the shelf.",
                             "tutorial_reef_pins"},
                            ReefScenery(0));
    level.bodies.push_back(Block("floor", -15, 4, -0.8f, 5.5f, kStone));
    level.bodies.push_back(Block("shelf", -0.8f, -2.8f, 15, 5.5f, kEarth));
    const SPoint p1{-10, -5}, p2{-4, -3.5f};
    level.userPins = {p1, p2};
    AddHangingBall(level, {-11, -7.3f});
    level.stars = {{-5.5f, -5}, {9, -3.55f}};
    AddHint(level, {PlankStroke({-12.6f, -5.65f}, {-1.5f, -2.875f}, 0.8f)}, 1000);
    // One plank over both pins, under the hanging ball, down to the shelf.
    level.solution = {DrawPlank(ReefStep(0), {-12.6f, -5.65f}, {-1.5f, -2.875f})};
    return level;
}

// The ball runs down a steep rock and flies off its end over a small basket on a post; one pin
// stands in the air over the basket's far side. A board hung on that pin stops the ball, which
// drops into the basket, to the star at its bottom. Nothing can stand there: the basket is
// narrow, and all round it is open water. The basket stands well clear of the lip, so a ball
// merely slowed on the rock (a long plank laid down it) drops short of it into the water.
SLevel TheCatch()
{
    SLevel level = NewLevel({"reef_the_catch.xml", 52, "The Catch",
                             "The ball flies over the basket. Hang a board on the pin to stop it.", nullptr},
                            ReefScenery(1.5f));
    const SPoint top{-15, -10}, lip{-7, -5.5f};
    level.bodies.push_back(Piece("rock", {top, lip, {-7, 5.5f}, {-15, 5.5f}}, kStone));
    level.bodies.push_back(Block("lip", -7, -5.5f, -6, 5.5f, kStone));
    level.bodies.push_back(Block("water", -6, 4, 15, 5.5f, kSea));
    level.bodies.push_back(Block("basket", -3.9f, 0, -0.6f, 1, kEarth));
    level.bodies.push_back(Block("basket", -3.9f, -2, -3.5f, 0, kEarth));
    level.bodies.push_back(Block("basket", -1, -2, -0.6f, 0, kEarth));
    level.bodies.push_back(Block("post", -2.55f, 1, -1.95f, 4, kStone));
    level.userPins = {{-1.5f, -6.8f}};
    AddHangingBall(level, OnSlope(top, lip, -13.5f, 0.85f));
    level.stars = {{-2.25f, -0.75f}};
    AddHint(level, {PlankStroke({-1.5f, -7.5f}, {-1.5f, -2.9f}, 0.8f)}, 1000);
    // A board hung on the pin beyond the nest.
    level.solution = {DrawPlank(ReefStep(0), {-1.5f, -7.5f}, {-1.5f, -2.9f})};
    return level;
}

// A plank from the ball's rock down to the low shelf is too steep to stay on the wet stone: it
// slides off the knob below the rock's edge and the low shelf. A pin drawn first on the knob
// holds the plank drawn over it. The first level that asks the player for a pin of their own:
// its page shows how to draw one.
SLevel PinToTheRock()
{
    SLevel level = NewLevel({"reef_pin_to_the_rock.xml", 53, "Pin to the Rock",
                             "Too steep to stay put: pin the wet knob first, then lay the plank over the pin.",
                             "tutorial_draw_a_pin"},
                            ReefScenery(3));
    const SPoint top{-15, -4.6f}, edge{-6, -4};
    level.bodies.push_back(Piece("rock", {top, edge, {-6, 5.5f}, {-15, 5.5f}}, kStone));
    // Wet stone: nothing rests on the knob or the low shelf without a pin to hold it.
    SBody knob = Block("knob", -6, -2.8f, -4.8f, -2.3f, kStone);
    knob.friction = 0;
    level.bodies.push_back(knob);
    level.bodies.push_back(Block("water", -6, 4, 3, 5.5f, kSea));
    SBody shelf = Block("shelf", 3, 3, 15, 5.5f, kEarth);
    shelf.friction = 0.05f;
    level.bodies.push_back(shelf);
    AddHangingBall(level, OnSlope(top, edge, -13.5f, 0.85f));
    level.stars = {{1, -0.4f}, {10, 2.25f}};
    AddHint(level, {PinMark({-5.4f, -2.55f}, 0.35f), PlankStroke({-5.95f, -3.1f}, {4.2f, 2.7f}, 0.6f)}, 1000);
    // A pin on the rock's edge, then the plank over it.
    level.solution = {DrawPin(ReefStep(0), {-5.4f, -2.55f}, 0.35f), DrawPlank(ReefStep(1), {-5.95f, -3.1f}, {4.2f, 2.7f}, 0.6f)};
    return level;
}

// A gate hangs from the end of a long lever that turns on a wall pin above the floor; it rests
// on the floor across the ball's way. Something heavy dropped on the lever's short end lifts
// the gate, and the ball rolls under it to the stars.
SLevel ReefLiftTheGate()
{
    SLevel level = NewLevel({"reef_lift_the_gate.xml", 54, "Lift the Gate",
                             "The gate hangs from a lever. Weigh down its short end to lift it.", nullptr},
                            ReefScenery(4.5f));
    const SPoint top{-15, -3.2f}, foot{-6, -2.5f};
    level.bodies.push_back(Piece("ramp", {top, foot, {-6, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", -6, -2.5f, 15, 5.5f, kEarth));
    // The lever turns on a wall pin near its gate end; two wall pins through both bodies hold
    // the gate fast to it, so the ball cannot swing the gate aside, and two more a lip at its
    // short end, which keeps the weight on. A rock nub above stops the long end.
    level.bodies.push_back(Board("lever", 0.05f, -9, 7.9f, 0.5f, kWood));
    level.bodies.push_back(Board("gate", -3.6f, -5.925f, 0.5f, 6.65f, kWood));
    level.bodies.push_back(Board("lip", 3.8f, -9.55f, 0.4f, 1.1f, kWood));
    level.bodies.push_back(Block("nub", -3.4f, -11.8f, -2.4f, -10.75f, kStone));
    level.wallPins = {{{-1, -9}, 3}, {{-3.75f, -9}, 4}, {{-3.45f, -9}, 4}, {{3.7f, -9.1f}, 5}, {{3.9f, -9.1f}, 5}};
    AddHangingBall(level, OnSlope(top, foot, -13.5f, 0.85f));
    level.stars = {{1, -3.25f}, {11, -3.25f}};
    AddHint(level, {Outline(1.7f, -12.4f, 3.1f, -10.6f)}, 1000);
    // A box dropped on the lever's short end.
    level.solution = {DrawBox(ReefStep(0), 1.7f, -12.4f, 3.1f, -10.6f)};
    return level;
}

// The ball sits in a dip and stays there: a plank hung on the pin above, held out to the side,
// swings down like a hammer and knocks it on its way.
SLevel HammerOnAPin()
{
    SLevel level = NewLevel({"reef_hammer.xml", 55, "Hammer on a Pin",
                             "The ball rests in a dip. Hang a plank on the pin, held out to the side: it swings down and knocks the ball out.",
                             nullptr},
                            ReefScenery(6));
    level.bodies.push_back(Block("shelf", -15, -2.5f, -9, 5.5f, kEarth));
    level.bodies.push_back(Block("dip", -9, -2.3f, -7, 5.5f, kStone));
    level.bodies.push_back(Block("shelf", -7, -2.5f, -5, 5.5f, kEarth));
    level.bodies.push_back(Piece("slope", {{-5, -2.5f}, {6, 0.5f}, {6, 5.5f}, {-5, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", 6, 0.5f, 15, 5.5f, kEarth));
    level.bodies.push_back(Ball(-8, -3.05f));
    level.userPins = {{-8, -8.8f}};
    level.stars = {{0.5f, -1.6f}, {11, -0.25f}};
    std::vector<SStroke> hint = {PlankStroke({-13.8f, -8.8f}, {-7.6f, -8.8f}, 0.7f)};
    for (const SStroke& arrow : Arrow({-12.8f, -7.6f}, {-10.6f, -4.4f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1000);
    // A plank held out to the side of the pin: it swings down into the ball.
    level.solution = {DrawPlank(ReefStep(0), {-13.8f, -8.8f}, {-7.6f, -8.8f}, 0.7f)};
    return level;
}

// Gusts rising at the point: three wavy lines, each with a head at its top.
std::vector<SStroke> Gusts(SPoint at)
{
    const SRgb wind{84, 140, 190};
    std::vector<SStroke> strokes;
    for (int k = -1; k <= 1; ++k) {
        std::vector<SPoint> line;
        const float x = at.x + 1.1f * float(k), y = at.y - 0.4f * float(k * k);
        for (int i = 0; i <= 8; ++i)
            line.push_back({x + 0.15f * std::sin(float(i) * 1.3f), y - 0.3f * float(i)});
        const SPoint top = line.back();
        strokes.push_back({line, false, wind});
        strokes.push_back({{{top.x - 0.3f, top.y + 0.35f}, top, {top.x + 0.3f, top.y + 0.35f}}, false, wind});
    }
    return strokes;
}

// The wind lifts the near end of a seesaw bridge, so it stands too high for the ball. A weight
// on it would stand in the ball's way: pinned below the near end, a box holds the bridge down
// and lets the ball over. A low cleat on the bridge, which the rolling ball climbs, stops a box
// dropped on top from being pushed along it ahead of the ball. The wind is drawn as gusts
// rising over the near end, and the level's page tells of it.
SLevel AgainstTheWind()
{
    std::vector<SStroke> scenery = ReefScenery(7.5f);
    for (const SStroke& gust : Gusts({-6.4f, -3.6f}))
        scenery.push_back(gust);
    SLevel level = NewLevel({"reef_wind_bridge.xml", 56, "Against the Wind",
                             "The wind blows up under the bridge's near end and lifts it. Pin a weight under that end.",
                             "tutorial_reef_wind"},
                            scenery);
    const SPoint top{-15, -3.6f}, edge{-7, -3};
    level.bodies.push_back(Piece("rock", {top, edge, {-7, 5.5f}, {-15, 5.5f}}, kStone));
    level.bodies.push_back(Block("ledge", -7, -2.2f, -5.6f, 5.5f, kStone));
    level.bodies.push_back(Block("water", -5.6f, 4, 4.5f, 5.5f, kSea));
    level.bodies.push_back(Block("shelf", 4.5f, -1.8f, 15, 5.5f, kEarth));
    level.bodies.push_back(Board("bridge", -0.7f, -2.6f, 12.4f, 0.8f, kWood));
    level.bodies.push_back(Board("cleat", -1, -3.0f, 0.7f, 0.3f, kWood));
    level.wallPins = {{{0, -2.6f}, 3}, {{-6.4f, -2.6f}, 5}, {{-1.2f, -2.95f}, 4}, {{-0.8f, -2.95f}, 4}};
    level.forces = {{{-6.4f, -2.3f}, {0, -0.5f}}};
    AddHangingBall(level, OnSlope(top, edge, -13.5f, 0.85f));
    level.stars = {{-2, -4.6f}, {10, -2.55f}};
    AddHint(level, {PinMark({-3.5f, -2.7f}, 0.35f), Outline(-4.5f, -2.85f, -2.5f, -0.35f)}, 1000);
    // A pin under the bridge's near end, then a box hung on it.
    level.solution = {DrawPin(ReefStep(0), {-3.5f, -2.7f}, 0.35f), DrawBox(ReefStep(1), -4.5f, -2.85f, -2.5f, -0.35f)};
    return level;
}

// The reef's last level, with Pebble Isle's box: the ball rolls off its pin along a floor with a
// pit in it, which a box fills, and then over open water, where a plank hung on the two pins
// takes it to the far shelf. Both shapes are needed, in any order; the ball goes two seconds
// after the first, and the open water is far enough on for a reader to draw the second.
SLevel LastCrossing()
{
    SLevel level = NewLevel({"reef_last_crossing.xml", 57, "Last Crossing",
                             "A pit to fill with a box, then open water: hang a plank on the pins.", nullptr},
                            ReefScenery(9));
    const SPoint top{-15, -9.2f}, foot{-9, -7.5f};
    level.bodies.push_back(Piece("ramp", {top, foot, {-9, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", -9, -7.5f, -6, 5.5f, kEarth));
    level.bodies.push_back(Block("pit", -6, -6, -2.5f, 5.5f, kStone));
    level.bodies.push_back(Piece("floor", {{-2.5f, -7}, {2, -6.6f}, {2, 5.5f}, {-2.5f, 5.5f}}, kEarth));
    level.bodies.push_back(Block("water", 2, 4, 8.5f, 5.5f, kSea));
    level.bodies.push_back(Block("shelf", 8.5f, -5, 15, 5.5f, kEarth));
    level.userPins = {{3.5f, -5.8f}, {7, -5.75f}};
    AddHangingBall(level, OnSlope(top, foot, -13.5f, 0.85f));
    level.stars = {{0, -7.6f}, {5.2f, -7.0f}, {12, -5.75f}};
    std::vector<SStroke> hint = {Outline(-5.6f, -10.2f, -2.9f, -8.7f)};
    for (const SStroke& arrow : Arrow({-4.25f, -8.5f}, {-4.25f, -6.4f}))
        hint.push_back(arrow);
    hint.push_back(PlankStroke({2.2f, -5.8f}, {8.3f, -5.75f}, 0.8f));
    AddHint(level, hint, 1000);
    // A box into the pit, then the plank over both pins.
    level.solution = {DrawBox(ReefStep(0), -5.6f, -10.2f, -2.9f, -8.7f), DrawPlank(ReefStep(1), {2.2f, -5.8f}, {8.3f, -5.75f})};
    return level;
}

}  // namespace

std::vector<SLevel> WindyReefLevels()
{
    return {HangARamp(), TheCatch(), PinToTheRock(), ReefLiftTheGate(), HammerOnAPin(), AgainstTheWind(), LastCrossing()};
}

}  // namespace levelkit
}  // namespace datagen
