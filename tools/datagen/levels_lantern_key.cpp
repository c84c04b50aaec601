// Lantern Key, the third island: its levels in playing order.
#include "level_kit.h"

namespace datagen {
namespace levelkit {

namespace {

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

}  // namespace

std::vector<SLevel> LanternKeyLevels()
{
    return {
        RopeBridge(),
        ShippedCourse(21, {"rope_then_gap", "Rope, Then Gap", "A soft bridge, then none at all.", -1, -11, 0,
                      {{'r', -8, -4, 0}, {'g', 3, 7, 0}}, {{-0.5f, -0.75f}, {12, -0.75f}}, 4000}),
        ShippedCourse(22, {"rope_and_pit", "Rope and Pit", "A rope to cross, a pit to fill.", 0.4f, -10, 1,
                      {{'r', -6, -2, 0}, {'p', 4, 8, 1.5f}}, {{1.5f, 0.25f}, {12, 0.75f}}, 4000}),
        ShippedCourse(23, {"deep_pit", "Deep Pit", "A tall box for a deep pit.", 1, -9, 2.5f,
                      {{'p', -3, 2, 2.5f}}, {{6, 2.25f}, {12, 2.25f}}, 4000}),
        ShippedCourse(24, {"wide_rope", "Wide Rope", "The widest rope of the key.", -2, -12, -1,
                      {{'r', -4.5f, 4.5f, 0}}, {{9, -1.75f}, {13, -1.75f}}, 4000}),
        ShippedCourse(25, {"stairs_down", "Stairs Down", "Three pits, each a little lower.", 0, -12, 1,
                      {{'p', -9, -6, 1.5f}, {'p', -3, 0, 1.5f}, {'p', 3, 6, 1.5f}},
                      {{-4.5f, 0.75f}, {1.5f, 1.25f}, {12, 1.75f}}, 4000}),
        ShippedCourse(26, {"over_and_up", "Over and Up", "A gap, then a step: the engine needs both.", 0, -10, 0,
                      {{'g', -4, 2, 0}, {'s', 8, 0, 1.5f}}, {{5, -0.75f}, {12, -2.25f}}, 4000, true}),
        ShippedCourse(27, {"gap_gap_pit", "Gap, Gap, Pit", "Three holes, three shapes.", -3, -12, -2,
                      {{'g', -8, -5, 0}, {'g', 0, 3, 0}, {'p', 7, 10, 1.5f}},
                      {{-2.5f, -2.75f}, {6, -2.75f}, {13, -2.25f}}, 4000}),
        ShippedCourse(28, {"lantern_steps", "Lantern Steps", "Fill the pit, then climb.", 2, -10, 2,
                      {{'p', -8, -4, 1.5f}, {'s', 4, 0, 2}}, {{0, 1.75f}, {10, -0.25f}}, 4000, true}),
        ShippedCourse(29, {"lantern_finale", "Lantern Lights", "Pit, rope and pit again.", -1, -12, 0,
                      {{'p', -9, -6, 1.5f}, {'r', -2, 3, 0}, {'p', 7, 10, 1.5f}},
                      {{-4, -0.25f}, {5.5f, -0.25f}, {13, 0.25f}}, 4000}),
    };
}

}  // namespace levelkit
}  // namespace datagen
