// Cloud Atoll, the fourth island: its levels in playing order.
#include "level_kit.h"

namespace datagen {
namespace levelkit {

namespace {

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

}  // namespace

std::vector<SLevel> CloudAtollLevels()
{
    return {
        ArmAndPin(),
        TheLongWayDown(),
        ShippedCourse(31, {"cloud_stairs", "Cloud Stairs", "Three steps up to the clouds.", 4, -10, 4,
                      {{'s', -6, 0, 1.5f}, {'s', 0, 0, 1.5f}, {'s', 6, 0, 1.5f}},
                      {{-3, 1.75f}, {3, 0.25f}, {11, -1.25f}}, 5000, true}),
        ShippedCourse(32, {"four_pits", "Four Pits", "Four pits in a row: quick hands.", 0, -12, 1.5f,
                      {{'p', -10, -7, 1.5f}, {'p', -4, -1, 1.5f}, {'p', 2, 5, 1.5f}, {'p', 8, 11, 1.5f}},
                      {{-5.5f, 1.25f}, {0.5f, 1.75f}, {13, 2.75f}}, 5000}),
        ShippedCourse(33, {"rope_run", "Rope Run", "Two ropes and a long way.", -4.5f, -12, -2,
                      {{'g', -8, -4, 0}, {'r', 2, 6, 0}}, {{-1, -2.75f}, {12, -2.75f}}, 5000}),
        ShippedCourse(34, {"rocket_gaps", "Rocket Gaps", "The engine and two gaps.", -1, -11, -1,
                      {{'g', -7, -3, 0}, {'g', 3, 7, 0}}, {{0, -1.75f}, {12, -1.75f}}, 5000, true}),
        ShippedCourse(35, {"pit_gap_rope", "Pit, Gap, Rope", "One of each.", -4, -11, -1,
                      {{'p', -9, -6, 1.5f}, {'g', -2, 2, 0}, {'r', 7, 10, 0}},
                      {{-4.5f, -1.25f}, {4.5f, -1.25f}, {13, -1.25f}}, 5000}),
        ShippedCourse(36, {"cloud_climb", "Cloud Climb", "Over a pit and up two steps.", 4, -11, 4,
                      {{'p', -9, -5, 1.5f}, {'s', 1, 0, 2}, {'s', 8, 0, 1.5f}},
                      {{-2, 3.75f}, {5, 1.75f}, {12, 0.25f}}, 5000, true}),
        ShippedCourse(37, {"rope_pit_gap", "Rope, Pit, Gap", "Soft, deep and wide.", -1, -12, 0,
                      {{'r', -9, -5, 0}, {'p', -1, 3, 1.5f}, {'g', 7, 10, 0}},
                      {{-3, -0.75f}, {5, -0.25f}, {13, -0.25f}}, 5000}),
        ShippedCourse(38, {"atoll_finale", "The Last Atoll", "Everything the islands taught, in one run.", 1, -12, 1,
                      {{'p', -9, -6, 1.5f}, {'r', -1, 4, 0}, {'s', 10, 0, 2}},
                      {{-3, 0.75f}, {7, 0.75f}, {12.5f, -1.25f}}, 5000, true}),
    };
}

}  // namespace levelkit
}  // namespace datagen
