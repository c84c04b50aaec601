#!/usr/bin/env python3
"""Writes the stroke files of this folder: box.xml, circle.xml, polygon.xml and line.xml.

Each is one stroke as the mouse path records it ("MousePath": bounds, extreme points, the
detailed and the simplified point lists as "x,y;" texts). The strokes are drawn by a seeded
hand: the way around the shape is sampled at a mouse-like pace with a little wobble, and every
position goes through the mouse path's point recording (whole pixels, near and nearly
collinear points merged, coarser for the simplified list, default thresholds).

Run from anywhere: python3 tests/data/strokes/make_strokes.py
"""

import math
import os
import random

HIGH_PLOT, HIGH_CHANGE = 3.0, 0.15
LOW_PLOT, LOW_CHANGE = 9.0, 4.5
BIG = 3.4028234663852886e38


def dist2(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2


def seg_dist2(p, a, b):
    """Squared distance from p to the segment a-b."""
    ex, ey = b[0] - a[0], b[1] - a[1]
    length = math.hypot(ex, ey)
    if length == 0:
        return dist2(p, a)
    dx, dy = ex / length, ey / length
    t = (p[0] - a[0]) * dx + (p[1] - a[1]) * dy
    if t < 0:
        return dist2(p, a)
    if t > length:
        return dist2(p, b)
    return dist2(p, (a[0] + dx * t, a[1] + dy * t))


class MousePath:
    def __init__(self):
        self.path, self.simple = [], []
        self.left, self.right = (BIG, 0.0), (-BIG, 0.0)
        self.top, self.bottom = (0.0, BIG), (0.0, -BIG)
        self.rmin, self.rmax = [BIG, BIG], [-BIG, -BIG]

    def add(self, point):
        n = (float(math.trunc(point[0])), float(math.trunc(point[1])))
        if self.right[0] <= n[0]:
            self.right = n
        if n[0] < self.left[0]:
            self.left = n
        if self.bottom[1] <= n[1]:
            self.bottom = n
        if n[1] < self.top[1]:
            self.top = n
        self.rmin = [min(self.rmin[0], n[0]), min(self.rmin[1], n[1])]
        self.rmax = [max(self.rmax[0], n[0]), max(self.rmax[1], n[1])]

        if len(self.path) < 2:
            self.path.append(n)
        elif dist2(n, self.path[-1]) > HIGH_PLOT:
            if seg_dist2(self.path[-1], self.path[-2], n) > HIGH_CHANGE:
                self.path.append(n)
            else:
                self.path[-1] = n

        if len(self.simple) < 2:
            self.simple.append(n)
        else:
            d2 = dist2(n, self.simple[-1])
            if d2 > LOW_PLOT:
                limit = LOW_CHANGE
                f = LOW_PLOT * 90 / d2
                if f < 1:
                    limit *= (f + 9) * 0.1
                if seg_dist2(self.simple[-1], self.simple[-2], n) > limit:
                    self.simple.append(n)
                else:
                    self.simple[-1] = n

    def xml(self):
        def num(v):
            return "%g" % v

        def vec(name, p):
            return '\t<%s x="%s" y="%s" />\n' % (name, num(p[0]), num(p[1]))

        def pdata(points):
            return "".join("%s,%s;" % (num(p[0]), num(p[1])) for p in points)

        return ("<MousePath>\n" + vec("RectMin", self.rmin) + vec("RectMax", self.rmax) +
                vec("PLeft", self.left) + vec("PRight", self.right) + vec("PTop", self.top) +
                vec("PBottom", self.bottom) +
                "\t<PathPoints>\n\t\t<PData>%s</PData>\n\t</PathPoints>\n" % pdata(self.path) +
                "\t<SimplifiedPathPoints>\n\t\t<PData>%s</PData>\n\t</SimplifiedPathPoints>\n" % pdata(self.simple) +
                "</MousePath>\n")


def draw(way, rng, pace=3.5, wobble=0.8):
    """Moves along the polyline `way` at about `pace` px per mouse event with a slow wobble."""
    path = MousePath()
    phase = rng.uniform(0, 6.28)
    travelled = 0.0
    for (ax, ay), (bx, by) in zip(way, way[1:]):
        length = math.hypot(bx - ax, by - ay)
        steps = max(1, int(length / pace))
        for k in range(steps):
            t = k / steps
            travelled += length / steps
            w = wobble * math.sin(travelled / 23.0 + phase) + rng.uniform(-0.4, 0.4)
            path.add((ax + (bx - ax) * t + w, ay + (by - ay) * t - w))
    path.add(way[-1])
    return path


def polygon_way(corners, gap):
    """Around the corners and back towards the first, stopping `gap` px short of it."""
    (fx, fy), (lx, ly) = corners[0], corners[-1]
    length = math.hypot(fx - lx, fy - ly)
    end = (lx + (fx - lx) * (length - gap) / length, ly + (fy - ly) * (length - gap) / length)
    return corners + [end]


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(7)
    strokes = {
        # A square of about 160 px, drawn clockwise on screen from its top-left corner.
        "box": draw(polygon_way([(420, 240), (580, 241), (579, 400), (421, 399)], 4), rng),
        # A round stroke of radius 80, ending near its start.
        "circle": draw([(500 + 80 * math.cos(a / 60 * 6.1), 320 + 80 * math.sin(a / 60 * 6.1))
                        for a in range(61)], rng),
        # A concave arrowhead.
        "polygon": draw(polygon_way([(400, 250), (640, 330), (400, 410), (470, 330)], 5), rng),
        # A slanted bar drawn as one straight stroke.
        "line": draw([(380, 420), (640, 300)], rng),
    }
    for name, path in strokes.items():
        with open(os.path.join(folder, name + ".xml"), "w") as out:
            out.write(path.xml())


if __name__ == "__main__":
    main()
