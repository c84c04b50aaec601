"""The stored solutions of Windy Reef's levels (see make_solutions.py): each level, the strokes in
the order drawn, with the step at which each is finished.

A player waits until the level is shown with its hint or page (about 5 s after it loads), looks
for a second, then draws a shape every 1.5 s: stroke i is finished at step pace(i). Each shape is
the one the hint shows, placed as a player places it."""

import math

from solution_kit import box, circle, polygon  # noqa: F401


def pace(i, ready_ms=5000):
    """The step (17 ms each) at which a person finishes stroke i."""
    return int(math.ceil((ready_ms + 1000 + 1500 * i) / 17.0))


def plank(rng, a, b, thickness=0.8):
    """A plank of the thickness along the line from a to b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * thickness / 2, dx / length * thickness / 2
    return polygon(rng, [(a[0] - nx, a[1] - ny), (b[0] - nx, b[1] - ny), (b[0] + nx, b[1] + ny), (a[0] + nx, a[1] + ny)])


SOLUTIONS = {
    # A board hung on the pin beyond the nest.
    "reef_the_catch": lambda rng: [(pace(0), plank(rng, (-1.5, -7.5), (-1.5, -2.9)))],
    # A pin on the rock's edge, then the plank over it.
    "reef_pin_to_the_rock": lambda rng: [(pace(0), circle(rng, -5.4, -2.55, 0.35)),
                                         (pace(1), plank(rng, (-5.95, -3.1), (4.2, 2.7), 0.6))],
    # A box into the pit, then the plank over both pins.
    "reef_last_crossing": lambda rng: [(pace(0), box(rng, -5.6, -10.2, -2.9, -8.7)),
                                       (pace(1), plank(rng, (2.2, -5.8), (8.3, -5.75)))],
    # A box dropped on the lever's short end.
    "reef_lift_the_gate": lambda rng: [(pace(0), box(rng, 1.7, -12.4, 3.1, -10.6))],
    # A plank held out to the side of the pin: it swings down into the ball.
    "reef_hammer": lambda rng: [(pace(0), plank(rng, (-13.8, -8.8), (-7.6, -8.8), 0.7))],
    # A pin under the bridge's near end, then a box hung on it.
    "reef_wind_bridge": lambda rng: [(pace(0), circle(rng, -3.5, -2.7, 0.35)),
                                     (pace(1), box(rng, -4.5, -2.85, -2.5, -0.35))],
    # One plank over both pins in the air, under the hanging ball, down to the shelf.
    "reef_hang_a_ramp": lambda rng: [(pace(0), plank(rng, (-12.6, -5.65), (-1.5, -2.875)))],
}
