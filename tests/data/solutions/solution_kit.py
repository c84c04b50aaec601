"""The hand that draws the stored solutions: shapes given in world units (32 pixels per unit,
the world's origin at pixel (512, 584)), drawn by the seeded hand of ../strokes/make_strokes.py
through the mouse path's point recording. make_solutions.py and each island's module
(solutions_<island>.py) draw with it."""

import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_strokes", os.path.join(HERE, "..", "strokes", "make_strokes.py"))
strokes = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(strokes)


def pixel(x, y):
    return (512 + 32 * x, 584 + 32 * y)


def box(rng, x0, y0, x1, y1):
    """A box drawn clockwise on screen from its top-left corner."""
    corners = [pixel(x0, y0), pixel(x1, y0), pixel(x1, y1), pixel(x0, y1)]
    return strokes.draw(strokes.polygon_way(corners, 4), rng)


def polygon(rng, corners):
    return strokes.draw(strokes.polygon_way([pixel(x, y) for x, y in corners], 4), rng)


def circle(rng, cx, cy, r):
    """Once around, ending near the start."""
    px, py = pixel(cx, cy)
    way = [(px + 32 * r * math.cos(a / 48 * 6.1), py + 32 * r * math.sin(a / 48 * 6.1)) for a in range(49)]
    return strokes.draw(way, rng)
