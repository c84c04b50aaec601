"""The stored solutions of Lantern Key's levels (see make_solutions.py): each level, the strokes in
the order drawn, with the step at which each is finished.

Every stroke is drawn at a person's pace: the player takes the level in for five seconds (its
fade-in, its scenery drawing itself and its hint or page appearing), finishes the first shape a
second later and each next one a second and a half after that (`pace`). A rope is a line drawn
from one pin to another: its way runs from pin to pin (a pin catches a stroke's end within 0.65
units), and the rope hangs along it."""

from solution_kit import box, circle, pixel, strokes

STEP_MS = 17
READY_MS = 5000


def pace(i):
    """The step (17 ms) at which a person finishes stroke i."""
    return int(round((READY_MS + 1000 + 1500 * i) / STEP_MS))


def rope(rng, way):
    """A line along the way, given in world units, from one pin to the other."""
    return strokes.draw([pixel(x, y) for x, y in way], rng)


def pin(rng, cx, cy):
    """A small circle: a pin on whatever lies under it."""
    return circle(rng, cx, cy, 0.3)


SOLUTIONS = {
    # A rope drawn straight from the near pin to the far one.
    "lantern_first_rope": lambda rng: [(pace(0), rope(rng, [(-3.45, -1.15), (0, -0.95), (3.45, -0.75)]))],
    # A short rope from the seesaw's far end down to the pin on the far shelf's face.
    "lantern_tie_the_seesaw": lambda rng: [(pace(0), rope(rng, [(5.4, -1.75), (5.6, -0.5), (5.8, 0.8)]))],
    # The rope from the high pin to the stone, then a wheel down the wedge to push it off.
    "lantern_swing_stone": lambda rng: [(pace(0), rope(rng, [(-3, -13), (-5.5, -9.9), (-8, -6.8)])),
                                        (pace(1), circle(rng, -13.4, -8.6, 0.8))],
    # The rope from the gate up to the lever, then a box on the lever's far end.
    "lantern_lift_the_gate": lambda rng: [(pace(0), rope(rng, [(-2.25, -4.4), (-2.18, -6.4), (-2.1, -8.5)])),
                                          (pace(1), box(rng, 7, -12.5, 9.4, -10.3))],
    # A pin on the boulder, then the rope from the edge's pin down under the stone to it.
    "lantern_under_the_stone": lambda rng: [
        (pace(0), pin(rng, 3.6, 2.45)),
        (pace(1), rope(rng, [(-5.9, -5.4), (-5.4, -3), (-4.3, -0.9), (-2.5, 0), (0, 0.5), (2, 1.5), (3.6, 2.45)]))],
    # Pins on the seesaw's far end and on the far shelf's face, then the rope between them.
    "lantern_pin_and_tie": lambda rng: [(pace(0), pin(rng, 7.4, -1.75)), (pace(1), pin(rng, 7.8, 0.8)),
                                        (pace(2), rope(rng, [(7.4, -1.75), (7.6, -0.5), (7.8, 0.8)]))],
    # A box dropped into the pit, then a rope from pin to pin over the chasm.
    "lantern_lights": lambda rng: [(pace(0), box(rng, -5.1, -5.3, -2.9, -3.8)),
                                   (pace(1), rope(rng, [(0.05, -1.8), (3.5, -1.8), (6.95, -1.8)]))],
}
