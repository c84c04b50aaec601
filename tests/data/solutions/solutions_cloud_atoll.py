"""The stored solutions of Cloud Atoll's levels (see make_solutions.py): each level, the strokes in
the order drawn, with the step at which each is finished. A level with a hint and no entry here
draws its hint's outlines."""

from solution_kit import box, circle, polygon  # noqa: F401

SOLUTIONS = {
    # A box into the pit of the upper floor, and later a plank over the gap of the middle one.
    "the_long_way_down": lambda rng: [(0, box(rng, -3.8, -12.5, -0.2, -11.0)),
                                      (200, box(rng, -12.2, -1.3, -2.8, -0.88))],
}
