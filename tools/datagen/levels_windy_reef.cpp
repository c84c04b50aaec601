// Windy Reef, the second island: its levels in playing order.
//
// Pins and levers, and the wind. On the reef the ball hangs on a pin (a wall pin at its
// centre) until the player has drawn: every shape drawn sets the timer again, and two seconds
// after the last one the pin lets go. So the ball waits for as long as the player reads and
// thinks, and goes once the drawing is done, whatever the order of the strokes.
#include "level_kit.h"

#include <cmath>

namespace datagen {
namespace levelkit {

namespace {

const SRgb kReef{214, 140, 120};   // coral
const SRgb kSea{110, 170, 200};
const SRgb kKeg{236, 140, 30};    // a powder keg
const SRgb kWind{55, 120, 200};   // the wind's arrows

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

// The ball hangs on a pin at the point; two seconds after the player last drew a shape, the
// pin lets it go. The point is moved up and across onto the eighth-unit grid: the pin's
// picture stands on a whole pixel, and a level loaded and saved again keeps the pin where it
// was.
void AddHangingBall(SLevel& level, SPoint point)
{
    const SPoint at{std::round(point.x * 8) / 8, std::floor(point.y * 8) / 8};
    level.bodies.push_back(Ball(at.x, at.y));
    level.wallPins.push_back({at, 2});
    level.events.push_back({"event_drawanobject", "ClearTimed(); SetTimeout(\"Game::PhysicsRemoveAJoint(da_ball)\", 2000)"});
}

// Open water: nothing rests in it, and what falls in is gone. A wave marks it.
void AddOpenWater(SLevel& level, float x0, float x1, float y)
{
    std::vector<SPoint> wave;
    for (float x = x0; x <= x1 + 0.01f; x += 0.75f)
        wave.push_back({x, y + 0.2f * std::sin(x * 2.1f)});
    level.background.push_back({wave, false, kSea});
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
// stands in the air over the basket, at the height of the ball's flight. A board hung on that
// pin stops the ball, which drops into the basket, to the star at its bottom. Nothing can stand
// there: the basket is narrow, and all round it is open water. The basket stands well clear of
// the lip, so a ball merely slowed on the rock (a long plank laid down it) drops short of it
// into the water.
SLevel TheCatch()
{
    SLevel level = NewLevel({"reef_the_catch.xml", 52, "The Catch",
                             "The ball flies over the basket. Hang a board on the pin to stop it.", nullptr},
                            ReefScenery(1.5f));
    const SPoint top{-15, -10}, lip{-7, -5.5f};
    // Wet stone: nothing drawn rests on the rock or its lip; it slides off into the water.
    SBody rock = Piece("rock", {top, lip, {-7, 5.5f}, {-15, 5.5f}}, kStone);
    rock.friction = 0;
    level.bodies.push_back(rock);
    SBody rockLip = Block("lip", -7, -5.5f, -6, 5.5f, kStone);
    rockLip.friction = 0;
    level.bodies.push_back(rockLip);
    AddOpenWater(level, -6, 15, 4.5f);
    level.bodies.push_back(Block("basket", -4.3f, 0, -0.6f, 1, kEarth));
    // The near side stands high: the ball thrown back off the board drops against it into the
    // basket; the ball's flight clears it, and it stands wider from the board than the ball, so
    // the ball never wedges between them.
    level.bodies.push_back(Block("basket", -4.3f, -4.5f, -3.9f, 0, kEarth));
    level.bodies.push_back(Block("basket", -1, -2, -0.6f, 0, kEarth));
    level.bodies.push_back(Block("post", -2.55f, 1, -1.95f, 4, kStone));
    // The pin stands where the flying ball meets a board hung on it: the blow passes through
    // the pin, so the board, however light (one straight line drawn through the pin is a
    // tenth of the closed board's weight), does not swing away but stops the ball.
    const float pinX = -1.5f, pinY = -5.5f, above = 0.7f, below = 3.9f;
    level.userPins = {{pinX, pinY}};
    AddHangingBall(level, OnSlope(top, lip, -13.5f, 0.85f));
    level.stars = {{-2.25f, -0.75f}};
    AddHint(level, {PlankStroke({pinX, pinY - above}, {pinX, pinY + below}, 0.8f)}, 1000);
    // Whatever hangs on the pin is the catch: a long plank or a box drawn over it is too.
    level.welcome = {"plank", "box"};
    // A board hung on the pin beyond the nest.
    level.solution = {DrawPlank(ReefStep(0), {pinX, pinY - above}, {pinX, pinY + below})};
    // The same board drawn as one straight line through the pin, and half a unit up and down.
    level.looseStrokes = {{"line_along_hint", DrawRope(ReefStep(0), {{pinX, pinY - above}, {pinX, pinY + below}})},
                          {"line_along_hint_up", DrawRope(ReefStep(0), {{pinX, pinY - above - 0.5f}, {pinX, pinY + below - 0.5f}})},
                          {"line_along_hint_down", DrawRope(ReefStep(0), {{pinX, pinY - above + 0.5f}, {pinX, pinY + below + 0.5f}})}};
    return level;
}

// A plank from the ball's rock down to the low shelf is too steep to stay on the wet stone: it
// slides off the knob below the rock's edge and the low shelf. A pin drawn first on the knob
// holds the plank drawn over it.
SLevel PinToTheRock()
{
    SLevel level = NewLevel({"reef_pin_to_the_rock.xml", 53, "Pin to the Rock", levelpages::kDrawAPin.words,
                             levelpages::kDrawAPin.tutorial},
                            ReefScenery(3));
    TellTheOrderOnPage(level, levelpages::kDrawAPin);
    const SPoint top{-15, -4.6f}, edge{-6, -4};
    level.bodies.push_back(Piece("rock", {top, edge, {-6, 5.5f}, {-15, 5.5f}}, kStone));
    // Wet stone: nothing rests on the knob or the low shelf without a pin to hold it.
    SBody knob = Block("knob", -6, -2.8f, -4.8f, -2.3f, kStone);
    knob.friction = 0;
    level.bodies.push_back(knob);
    AddOpenWater(level, -6, 6, 4.5f);
    SBody shelf = Block("shelf", 6, 3, 15, 5.5f, kEarth);
    shelf.friction = 0.05f;
    level.bodies.push_back(shelf);
    AddHangingBall(level, OnSlope(top, edge, -13.5f, 0.85f));
    level.stars = {{1, -1.2f}, {11, 2.25f}};
    AddHint(level, {PinMark({-5.4f, -2.55f}, 0.35f), PlankStroke({-5.95f, -3.1f}, {7.2f, 2.7f}, 0.6f)}, 1000);
    // A pin on the rock's edge, then the plank over it.
    level.solution = {DrawPin(ReefStep(0), {-5.4f, -2.55f}, 0.35f), DrawPlank(ReefStep(1), {-5.95f, -3.1f}, {7.2f, 2.7f}, 0.6f)};
    return level;
}

// The ball sits in a well on a powder keg, too deep for a click to lift it out. Two seconds
// after the player last drew a shape the keg blows and throws the ball straight up, and it
// falls back into the well, unless a plank laid slanting over the two pins above turns it
// aside onto the high ledge, where the stars are.
SLevel BlastFromBelow()
{
    SLevel level = NewLevel({"reef_blast_from_below.xml", 54, "Blast from Below", levelpages::kPowderKeg.words,
                             levelpages::kPowderKeg.tutorial},
                            ReefScenery(4.5f));
    level.bodies.push_back(Block("rock", -15, -1, -9.9f, 5.5f, kStone));
    level.bodies.push_back(Block("keg", -9.9f, 2.8f, -8.1f, 5.5f, kKeg));
    level.bodies.push_back(Block("rock", -8.1f, -1, -7.5f, 5.5f, kStone));
    level.bodies.push_back(Block("ledge", -7.5f, -6, 15, 5.5f, kEarth));
    level.bodies.push_back(Ball(-9, 2.05f));
    level.events.push_back({"event_drawanobject", "ClearTimed(); SetTimeout(\"Game::PhysicsAddExplosion(-9, 2.9, 1.5, 1770)\", 2000)"});
    const SPoint low{-12, -8.6f}, high{-4, -12.3f};
    level.userPins = {{-10.5f, -9.3f}, {-5.5f, -11.6f}};
    level.stars = {{1, -6.8f}, {9, -6.8f}};
    std::vector<SStroke> hint = {PlankStroke(low, high, 0.8f)};
    for (const SStroke& arrow : Arrow({-9, 0.4f}, {-9, -7.4f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1000);
    // The slanting plank over both pins.
    level.solution = {DrawPlank(ReefStep(0), low, high)};
    return level;
}

// The ball sits in a hollow whose far side rises higher than a click on the ball can roll it:
// a plank hung on the pin above, held out to the side, swings down like a hammer and knocks
// it up and out, over the rise and down the slope to the stars.
SLevel HammerOnAPin()
{
    SLevel level = NewLevel({"reef_hammer.xml", 55, "Hammer on a Pin",
                             "The hollow is too deep for a click. Hang a plank on the pin, held out to the side, and let it swing.",
                             nullptr},
                            ReefScenery(6));
    level.bodies.push_back(Block("shelf", -15, -1.9f, -9, 5.5f, kEarth));
    level.bodies.push_back(Block("hollow", -9, -2.15f, -7.2f, 5.5f, kStone));
    level.bodies.push_back(Piece("rise", {{-7.2f, -2.15f}, {-4.4f, -3.05f}, {-4.4f, 5.5f}, {-7.2f, 5.5f}}, kStone));
    level.bodies.push_back(Block("shelf", -4.4f, -3.05f, -2.5f, 5.5f, kEarth));
    level.bodies.push_back(Piece("slope", {{-2.5f, -3.05f}, {6, 0.5f}, {6, 5.5f}, {-2.5f, 5.5f}}, kGrass));
    level.bodies.push_back(Block("floor", 6, 0.5f, 15, 5.5f, kEarth));
    level.bodies.push_back(Ball(-8, -2.9f));
    level.userPins = {{-8, -8.9f}};
    level.stars = {{1.5f, -2.3f}, {11, -0.25f}};
    std::vector<SStroke> hint = {PlankStroke({-14.2f, -8.9f}, {-7, -8.9f}, 1.5f)};
    for (const SStroke& arrow : Arrow({-13.4f, -8.6f}, {-11.0f, -4.9f}))
        hint.push_back(arrow);
    AddHint(level, hint, 1000);
    // A plank held out to the side of the pin: it swings down into the ball.
    level.solution = {DrawPlank(ReefStep(0), {-14.2f, -8.9f}, {-7, -8.9f}, 1.5f)};
    return level;
}

// The wind lifts the near end of a seesaw bridge, so it stands too high for the ball. A weight
// on it would stand in the ball's way: pinned to the near half and hanging below it, a tall box
// holds the bridge down and lets the ball over. A low cleat on the bridge, which the rolling
// ball climbs, stops a box dropped on top from being pushed along it ahead of the ball, and an
// overhang leaves no room for a plank laid along it.
SLevel AgainstTheWind()
{
    SLevel level = NewLevel({"reef_wind_bridge.xml", 56, "Against the Wind", levelpages::kWind.words,
                             levelpages::kWind.tutorial},
                            ReefScenery(7.5f));
    TellTheOrderOnPage(level, levelpages::kWind);
    const SPoint top{-15, -3.6f}, edge{-7, -3};
    level.bodies.push_back(Piece("rock", {top, edge, {-7, 5.5f}, {-15, 5.5f}}, kStone));
    level.bodies.push_back(Block("ledge", -7, -2.2f, -5.6f, 5.5f, kStone));
    AddOpenWater(level, -5.6f, 4.5f, 4.5f);
    // The bridge's far end rests on a low step; past it the shelf stands level with the bridge.
    level.bodies.push_back(Block("shelf", 4.5f, -1.8f, 5.6f, 5.5f, kEarth));
    level.bodies.push_back(Block("shelf", 5.6f, -3, 15, 5.5f, kEarth));
    level.bodies.push_back(Board("bridge", -0.7f, -2.6f, 12.4f, 0.8f, kWood));
    level.bodies.push_back(Board("cleat", -1, -3.0f, 0.7f, 0.3f, kWood));
    // An overhang leaves the ball just room to roll along the bridge: nothing laid on it.
    level.bodies.push_back(Block("overhang", -5.2f, -7, -1.6f, -4.65f, kStone));
    level.wallPins = {{{0, -2.6f}, 3}, {{-6.4f, -2.6f}, 5}, {{-1.2f, -2.95f}, 4}, {{-0.8f, -2.95f}, 4}};
    level.forces = {{{-6.4f, -2.3f}, {0, -0.5f}}};
    // The wind is seen: two gusts in a strong blue rising out of the water under the near end
    // (the page names the blue arrows), below the hint's box, which shows only what to draw.
    for (const float x : {-5.0f, -3.8f})
        for (const SStroke& gust : Arrow({x, 4.3f}, {x, 2.2f}))
            level.background.push_back({gust.points, false, kWind});
    AddHangingBall(level, OnSlope(top, edge, -13.5f, 0.85f));
    level.stars = {{-3.5f, -3.8f}, {10, -3.8f}};
    AddHint(level, {PinMark({-3, -2.7f}, 0.35f), Outline(-4.2f, -2.85f, -1.8f, 1.65f)}, 1000);
    // A pin in the bridge's near half, then a tall box hung from it.
    level.solution = {DrawPin(ReefStep(0), {-3, -2.7f}, 0.35f), DrawBox(ReefStep(1), -4.2f, -2.85f, -1.8f, 1.65f)};
    return level;
}

// The reef's last level, with Pebble Isle's box: the ball rolls off its pin along a floor with a
// pit in it, which a box fills, and then over open water, where a plank hung on the two pins
// takes it to the far shelf. Both shapes are needed, in any order: the ball goes two seconds
// after the last shape, and a gate before each obstacle holds it until its shape is there.
SLevel LastCrossing()
{
    SLevel level = NewLevel({"reef_last_crossing.xml", 57, "Last Crossing", levelpages::kGates.words,
                             levelpages::kGates.tutorial},
                            ReefScenery(9));
    const SPoint top{-15, -9.2f}, foot{-9, -7.5f};
    level.bodies.push_back(Piece("ramp", {top, foot, {-9, 5.5f}, {-15, 5.5f}}, kGrass));
    level.bodies.push_back(Piece("floor", {{-9, -7.5f}, {-6, -7.3f}, {-6, 5.5f}, {-9, 5.5f}}, kEarth));
    // A gate at the pit's edge opens for the ball once a shape lies on the pit's floor: a box
    // that fills the pit, never a plank laid over it.
    level.bodies.push_back(Block("pit_gate", -6.45f, -17, -6.15f, -7.3f, kWood));
    SBody pit = Block("pit", -6, -4.4f, -2.5f, 5.5f, kStone);
    pit.onTouch = "Game::PhysicsSetCollisionBetween(pit_gate, da_ball, 0)";
    level.bodies.push_back(pit);
    level.bodies.push_back(Piece("floor", {{-2.5f, -7}, {2, -6.6f}, {2, 5.5f}, {-2.5f, 5.5f}}, kEarth));
    // An overhang leaves room for the ball on the floor, none for a ball on a plank laid there.
    level.bodies.push_back(Block("overhang", -1.5f, -11, 0.8f, -8.6f, kStone));
    // The gate at the water's edge opens for the ball once a shape lies on the post in the
    // water. Whatever the order of the shapes and however long the player thinks, the ball
    // meets the pit only once the box is in it and the water only once the plank is there.
    level.bodies.push_back(Block("water_gate", 1.55f, -17, 1.85f, -6.6f, kWood));
    SBody post = Block("post", 8.2f, -5.85f, 8.8f, 5.5f, kStone);
    post.onTouch = "Game::PhysicsSetCollisionBetween(water_gate, da_ball, 0)";
    level.bodies.push_back(post);
    // Water wider than a plank laid from the ball reaches across, to a shelf level with a plank
    // on the pins: a ball flying off a shorter plank meets the shelf's side.
    AddOpenWater(level, 2, 14.2f, 4.5f);
    level.bodies.push_back(Block("shelf", 14.2f, -6.5f, 15, 5.5f, kEarth));
    level.userPins = {{5, -5.8f}, {12.5f, -5.75f}};
    AddHangingBall(level, OnSlope(top, foot, -13.5f, 0.85f));
    level.stars = {{0, -7.6f}, {7.5f, -7.0f}, {14.6f, -7.3f}};
    std::vector<SStroke> hint = {Outline(-5.5f, -11.6f, -3, -8.7f)};
    for (const SStroke& arrow : Arrow({-4.25f, -8.5f}, {-4.25f, -5.0f}))
        hint.push_back(arrow);
    hint.push_back(PlankStroke({2.2f, -5.8f}, {14.1f, -5.75f}, 1.2f));
    AddHint(level, hint, 1000);
    // A box into the pit, then the plank over both pins.
    level.solution = {DrawBox(ReefStep(0), -5.5f, -11.6f, -3, -8.7f), DrawPlank(ReefStep(1), {2.2f, -5.8f}, {14.1f, -5.75f}, 1.2f)};
    return level;
}

}  // namespace

std::vector<SLevel> WindyReefLevels()
{
    return {HangARamp(), TheCatch(), PinToTheRock(), BlastFromBelow(), HammerOnAPin(), AgainstTheWind(), LastCrossing()};
}

}  // namespace levelkit
}  // namespace datagen
