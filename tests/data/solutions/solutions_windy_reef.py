"""The stored solutions of Windy Reef's levels (see make_solutions.py): each level, the strokes in
the order drawn, with the step at which each is finished. A level with a hint and no entry here
draws its hint's outlines."""

from solution_kit import box, circle, polygon  # noqa: F401

SOLUTIONS = {
    # A wedge against the step, its top a little above the step's.
    "rocket_ball": lambda rng: [(0, polygon(rng, [(-3.5, 3.85), (1.9, 1.3), (1.9, 3.85)]))],
}
