// Windy Reef, the second island: its levels in playing order.
#include "level_kit.h"

namespace datagen {
namespace levelkit {

namespace {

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

}  // namespace

std::vector<SLevel> WindyReefLevels()
{
    return {
        TwoPins(),
        ShippedCourse(12, {"rocket_stairs", "Rocket Stairs", "Two steps up: two slopes.", 4, -10, 4,
                      {{'s', -3, 0, 1.5f}, {'s', 7, 0, 1.5f}}, {{2, 1.75f}, {12, 0.25f}}, 3000, true}),
        RocketBall(),
        ShippedCourse(14, {"three_pits", "Three Pits", "Fill them all before the ball comes.", 0, -10, 2,
                      {{'p', -7, -4, 1.5f}, {'p', -1, 2, 1.5f}, {'p', 5, 8, 1.5f}},
                      {{-2.5f, 1.75f}, {3.5f, 2.25f}, {12, 2.75f}}, 3000}),
        ShippedCourse(15, {"rocket_over", "Rocket Over", "An engine is no help over a hole.", -1, -10, -1,
                      {{'g', -3, 3, 0}}, {{8, -1.75f}, {12, -1.75f}}, 3000, true}),
        ShippedCourse(16, {"narrow_ledges", "Narrow Ledges", "Far apart, and only small ledges to rest on.", -4, -11, -2,
                      {{'g', -4.5f, 4.5f, 0}}, {{9, -2.75f}, {13, -2.75f}}, 3000}),
        ShippedCourse(17, {"pit_then_gap", "Pit Then Gap", "Down into the pit, or over it?", -2.5f, -11, -1,
                      {{'p', -8, -5, 1.5f}, {'g', 0, 5, 0}}, {{-3.5f, -1.25f}, {9.5f, -1.25f}, {13, -1.25f}}, 3000}),
        ShippedCourse(18, {"rocket_pits", "Rocket Pits", "The engine never stops. The floor does.", 3, -10, 3,
                      {{'p', -9, -4, 1.5f}, {'p', 2, 8, 1.5f}}, {{-1, 2.75f}, {11, 3.25f}}, 3000, true}),
        ShippedCourse(19, {"windy_steps", "Windy Steps", "A pit, then a step up.", 3, -10, 3,
                      {{'p', -7, -3, 1.5f}, {'s', 3, 0, 2}}, {{0, 2.75f}, {8, 0.75f}, {12, 0.75f}}, 3000, true}),
        ShippedCourse(20, {"reef_end", "Reef End", "Gap, pit, and the engine running.", -1, -11, -1,
                      {{'g', -5, -1, 0}, {'p', 4, 7, 1.5f}}, {{2.5f, -1.75f}, {11, -1.25f}}, 3000, true}),
    };
}

}  // namespace levelkit
}  // namespace datagen
