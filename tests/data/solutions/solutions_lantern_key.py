"""The stored solutions of Lantern Key's levels (see make_solutions.py): each level, the strokes in
the order drawn, with the step at which each is finished. A level with a hint and no entry here
draws its hint's outlines."""

from solution_kit import box, circle, polygon  # noqa: F401

SOLUTIONS = {
    # A plank over the rope, from ledge to ledge.
    "rope_bridge": lambda rng: [(0, box(rng, -5.7, -1.3, 5.7, -0.88))],
}
