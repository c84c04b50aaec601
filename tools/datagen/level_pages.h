// The pages the later islands' levels show over play, where a new thing first appears or where
// the order of the shapes matters: each page's words, which the level's description repeats
// (the level's own text says what its page says), the tutorial file that shows it, its
// picture under data/tutorials/ and the event that turns it. A page stays until the player
// does what it asks.
#pragma once

namespace datagen {

struct SLevelPage
{
    const char* tutorial;  // data/tutorials/<tutorial>.xml
    const char* picture;   // data/tutorials/<picture>.xml and .png
    const char* title;
    const char* words;
    const char* trigger;
};

namespace levelpages {

// Windy Reef.
inline constexpr SLevelPage kDrawAPin{"tutorial_reef_draw_a_pin", "text_draw_a_pin", "Draw a pin",
                                      "Draw a small circle on the rock: it becomes a pin. Then draw the plank over the "
                                      "pin, and the pin holds it.",
                                      "event_draw_pin"};
inline constexpr SLevelPage kPowderKeg{"tutorial_reef_powder_keg", "text_powder_keg", "A powder keg",
                                       "The orange keg blows up two seconds after you draw and throws the ball up. "
                                       "Hang a slanting plank on the pins.",
                                       "event_draw_object"};
inline constexpr SLevelPage kWind{"tutorial_reef_wind", "text_wind", "The wind",
                                  "The blue arrows are wind: they lift the bridge's near end. Pin the bridge first, then "
                                  "hang a tall box from the pin.",
                                  "event_draw_pin"};
inline constexpr SLevelPage kGates{"tutorial_reef_gates", "text_gates", "Gates",
                                   "A wooden gate holds the ball until its shape is there: a box in the pit, a plank on "
                                   "the pins. Any order.",
                                   "event_draw_object"};

// Lantern Key.
inline constexpr SLevelPage kStoneRopeFirst{"tutorial_swing_stone", "text_stone_rope_first", "Rope first",
                                            "Tie the stone to the high pin first, then roll a wheel down the wedge to "
                                            "push it off the edge.",
                                            "event_draw_rope"};
inline constexpr SLevelPage kGateRopeFirst{"tutorial_lift_the_gate", "text_gate_rope_first", "Rope first",
                                           "Tie the gate to the lever first, then drop a box on the lever's far end to "
                                           "lift the gate.",
                                           "event_draw_rope"};

// Cloud Atoll.
inline constexpr SLevelPage kBridgeFirst{"tutorial_ghost_gate", "text_bridge_first", "Bridge first",
                                         "The orange key opens the gate and the ball rolls at once: lay the bridge "
                                         "over the chasm first.",
                                         "event_draw_object"};
inline constexpr SLevelPage kSlopeFirst{"tutorial_trapdoor", "text_slope_first", "Slope first",
                                        "The button drops the trapdoor, and the floor below runs left: draw a slope to "
                                        "the right first.",
                                        "event_draw_object"};
inline constexpr SLevelPage kBackfire{"tutorial_backfire", "text_backfire", "Backfire",
                                      "Your first shape lights a short fuse, and this rocket points back: it drives the "
                                      "ball the wrong way first.",
                                      "event_draw_object"};
inline constexpr SLevelPage kPitFirst{"tutorial_ramp_key", "text_pit_first", "Pit first",
                                      "The orange plate lights the rocket: fill the pit first, then lay a ramp up the "
                                      "step on the plate.",
                                      "event_draw_object"};

}  // namespace levelpages
}  // namespace datagen
