#!/usr/bin/env python3
"""Writes the stored solutions of the shipped levels (game/data/levels/), one folder per level.

A solution is what the solution recorder keeps of a played level: "recording.txt", whose first
line is the level file and every further line one drawn stroke as the recorder writes it,
"2|<step>|0|0|<mouse path file>" (the step: how many fixed physics steps had run when the
stroke was finished), and the strokes themselves, "mouse_path_<n>.xml" (root "MousePath").

The strokes are drawn by the seeded hand of ../strokes/make_strokes.py, through the mouse
path's point recording, from shapes given in world units (32 pixels per unit, the world's
origin at pixel (512, 584)). Each shape is placed with room to spare, so that the ball
reaches every star clearly.

Every other shipped level shows a hint: the outlines of what to draw, where to draw it (the
level's hidden background element "hint", shown by its start-up script). Its solution draws
each closed outline of the hint, as a player who draws what the hint shows, all at the start.
So the levels are written first (the data generator), then their solutions.

Run from anywhere: python3 tests/data/solutions/make_solutions.py
"""

import glob
import os
import random
import re
import shutil
import sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from solution_kit import box, circle, polygon, strokes  # noqa: E402
import solutions_cloud_atoll  # noqa: E402
import solutions_lantern_key  # noqa: E402
import solutions_windy_reef  # noqa: E402


# Each level: the strokes in the order drawn, with the step at which each is finished.
SOLUTIONS = {
    # A box dropped into the pit fills it flush with the floor.
    "tutorial_draw_a_box": lambda rng: [(0, box(rng, 0.5, 1.0, 4.5, 2.5))],
    # A wheel rolls down the wedge into the ball and pushes it off the shelf.
    "down_the_ramp": lambda rng: [(0, circle(rng, -13.4, -12.2, 0.9))],
    # A plank over the gap, from the ledge to the far shelf (with room to spare at both ends).
    "mind_the_gap": lambda rng: [(0, box(rng, -4.6, -1.86, 4.5, -1.38))],
}
# The generic shapes ("plank": a long plank laid from the ball onward, "box": one big box,
# "wedge": one wedge) that a level welcomes as a second answer because they are its idea; the
# shipped levels test lets them take every star there, and nowhere else. Written beside the
# level's solution as "welcome_shortcuts.txt", one a line.
WELCOME = {
    "tutorial_draw_a_box": ["box"],
    "mind_the_gap": ["plank"],
    "the_long_plank": ["plank"],
    "soft_rope": ["plank"],
    # A plank laid from the ball onward leans on the step: a slope up, the level's idea.
    "little_rocket": ["wedge", "plank"],
    "tipping_board": ["box"],
    "sunny_pit": ["box"],
}
# Each later island's levels, from its own module (with its WELCOME, when it has one).
for _island in (solutions_windy_reef, solutions_lantern_key, solutions_cloud_atoll):
    SOLUTIONS.update(_island.SOLUTIONS)
    WELCOME.update(getattr(_island, "WELCOME", {}))


# Boxes a player draws straight into the tutorial's pit (x 0 to 5, floor at y 4, bottom at
# y 5.5), as its page shows: one filling it, one 15 % taller and one 15 % lower than the pit is
# deep. Each must take the ball across. Written beside the tutorial's solution as
# "pit_box_<name>.xml".
PIT_BOXES = {
    "full": (0.1, 4.05, 4.9, 5.45),
    "taller": (0.1, 5.45 - 1.15 * 1.5, 4.9, 5.45),
    "lower": (0.1, 5.45 - 0.85 * 1.5, 4.9, 5.45),
}


LEVELS = os.path.join(HERE, "..", "..", "..", "game", "data", "levels")


def hint_outlines(level):
    """The closed strokes of the level's hint element, each its corners in pixels."""
    with open(os.path.join(LEVELS, level + ".xml")) as f:
        text = f.read()
    found = re.search(r'<BackgroundElement id="hint"[^>]*>(.*?)</BackgroundElement>', text, re.S)
    if not found:
        return []
    outlines = []
    for points in re.findall(r"<Points>\s*<DrawData>([^<]*)</DrawData>", found.group(1)):
        corners = [tuple(float(v) for v in p.split(",")) for p in points.split(";") if p]
        if len(corners) > 3 and corners[0] == corners[-1]:
            outlines.append(corners[:-1])
    return outlines


def hint_solution(level):
    outlines = hint_outlines(level)
    return lambda rng: [(0, strokes.draw(strokes.polygon_way(corners, 4), rng)) for corners in outlines]


def main():
    levels = dict(SOLUTIONS)
    for path in sorted(glob.glob(os.path.join(LEVELS, "*.xml"))):
        level = os.path.splitext(os.path.basename(path))[0]
        if level not in levels and hint_outlines(level):
            levels[level] = hint_solution(level)
    for level, make in levels.items():
        folder = os.path.join(HERE, level)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        rng = random.Random(level)
        lines = ["data/levels/%s.xml" % level]
        for n, (step, path) in enumerate(make(rng), start=1):
            name = "mouse_path_%d.xml" % n
            with open(os.path.join(folder, name), "w") as out:
                out.write(path.xml())
            lines.append("2|%d|0|0|%s" % (step, name))
        with open(os.path.join(folder, "recording.txt"), "w") as out:
            out.write("\n".join(lines) + "\n")
        if level in WELCOME:
            with open(os.path.join(folder, "welcome_shortcuts.txt"), "w") as out:
                out.write("\n".join(WELCOME[level]) + "\n")
    rng = random.Random("pit boxes")
    for name, corners in PIT_BOXES.items():
        with open(os.path.join(HERE, "tutorial_draw_a_box", "pit_box_%s.xml" % name), "w") as out:
            out.write(box(rng, *corners).xml())


if __name__ == "__main__":
    main()
