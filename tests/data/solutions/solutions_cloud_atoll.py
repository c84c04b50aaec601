"""The stored solutions of Cloud Atoll's levels, drawn at a person's pace: the level is shown
and its hint has appeared 5 s after it loads; the first shape is finished a second later and
each next one 1.5 s after that (a physics step is 17 ms)."""

from solution_kit import box, polygon


def pace(i):
    """The step at which stroke i (from 0) is finished."""
    return round((5000 + 1000 + 1500 * i) / 17)


SOLUTIONS = {
    # A box dropped on the red button lights the ball's rocket.
    "light_the_rocket": lambda rng: [(pace(0), box(rng, -14.2, -1.4, -12.3, 0.2))],
    # A box into the pit beyond the chasm, then one on the button: the bridge falls and
    # the rocket lights.
    "drawbridge": lambda rng: [(pace(0), box(rng, 8.5, -2.0, 12.5, 0.0)),
                               (pace(1), box(rng, -14.0, -5.2, -12.0, -3.6))],
    # A plank across the chasm with its far end on the red ledge: the gate lets the ball by.
    "ghost_gate": lambda rng: [(pace(0), box(rng, -3.2, -0.8, 7.7, -0.35))],
    # A box into the lower floor's pit, then one on the button that opens the trapdoor.
    "trapdoor": lambda rng: [(pace(0), box(rng, 1.5, -1.6, 4.1, 0.0)),
                             (pace(1), box(rng, 9.5, -8.6, 11.5, -7.0))],
    # The plank over the lower chasm, which also lights the short fuse.
    "backfire": lambda rng: [(pace(0), box(rng, 0.3, 0.6, 8.7, 1.05))],
    # A box into the pit, then a ramp up the step standing on the red plate.
    "ramp_key": lambda rng: [(pace(0), box(rng, -7.3, 1.8, -4.7, 3.4)),
                             (pace(1), polygon(rng, [(-2.0, 3.9), (3.4, 1.3), (3.4, 3.9)]))],
    # A box into the pit, a plank over the two pins, then a box on the button.
    "last_atoll": lambda rng: [(pace(0), box(rng, -5.5, -2.4, -2.9, -0.8)),
                               (pace(1), box(rng, 2.4, 0.45, 8.6, 1.35)),
                               (pace(2), box(rng, -14.6, -5.3, -12.9, -3.6))],
}
