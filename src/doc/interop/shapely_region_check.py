#!/usr/bin/python3
"""Checks the drawing model's region measures against shapely.

Runs the case writer given as the first argument for random regions (star-shaped
outlines with bulged edges, circles and rounded rectangles, holes, islands inside holes,
several islands, loops running either way, sizes from 0.1 to 1000 and coordinates up to
1e5), flattens every loop here with its own arc formula within 1e-8 of its size, and
builds the region in shapely from the loops' nesting, found by shapely: a loop inside
an even number of others adds, inside an odd number cuts away. Our area, perimeter and
extents (exact arcs) must agree to 1e-6 of shapely's, our centroid (from the loops
flattened within 1e-5 of the region's width plus height) to 5e-5 of the size, and our loop
classification must equal shapely's nesting.
"""
import json
import math
import subprocess
import sys

from shapely.geometry import Polygon

failures = []


def flatten(vertices):
    """The loop's points, every arc within a sagitta of 1e-8 of the loop's size."""
    pts = []
    n = len(vertices)
    xs = [v[0] for v in vertices]
    ys = [v[1] for v in vertices]
    sagitta = 1e-8 * max(max(xs) - min(xs), max(ys) - min(ys), 1e-300)
    for i, (x, y, b) in enumerate(vertices):
        x2, y2, _ = vertices[(i + 1) % n]
        pts.append((x, y))
        if b == 0:
            continue
        theta = 4 * math.atan(b)  # signed included angle
        cx, cy = (x + x2) / 2, (y + y2) / 2
        dx, dy = x2 - x, y2 - y
        chord = math.hypot(dx, dy)
        if chord == 0:
            continue
        # Centre off the chord's middle, to the left for a positive bulge.
        h = chord / 2 / math.tan(theta / 2)
        ox, oy = cx - dy / chord * h, cy + dx / chord * h
        r = math.hypot(x - ox, y - oy)
        a0 = math.atan2(y - oy, x - ox)
        # A chord of angle a has sagitta r (1 - cos a/2) ~ r a^2 / 8.
        steps = max(8, min(400000, math.ceil(abs(theta) / math.sqrt(8 * sagitta / r))))
        for k in range(1, steps):
            a = a0 + theta * k / steps
            pts.append((ox + r * math.cos(a), oy + r * math.sin(a)))
    return pts


def exact_extents(vertices):
    xs, ys = [], []
    for p in flatten(vertices):
        xs.append(p[0])
        ys.append(p[1])
    return min(xs), min(ys), max(xs), max(ys)


def main():
    cases = json.loads(subprocess.run([sys.argv[1], "regions", "400"], check=True, capture_output=True,
                                      text=True).stdout)
    for index, case in enumerate(cases):
        polys = [Polygon(flatten(l["vertices"])) for l in case["loops"]]
        depth = [sum(1 for j, q in enumerate(polys) if j != i and q.contains(p)) for i, p in enumerate(polys)]
        shape = None
        for d in sorted(set(depth)):
            for i, p in enumerate(polys):
                if depth[i] != d:
                    continue
                if shape is None:
                    shape = p
                elif d % 2 == 0:
                    shape = shape.union(p)
                else:
                    shape = shape.difference(p)
        x0, y0, x1, y1 = shape.bounds
        size = max(x1 - x0, y1 - y0)
        # Bulge loops are flattened inside their arcs: the flattening's sagitta bounds the
        # difference in area and extents, its chord shortening the one in length.
        def check(what, ours, theirs, tol):
            if not abs(ours - theirs) <= tol:
                failures.append(f"case {index}: {what}: ours {ours!r} vs shapely {theirs!r}")
        check("area", case["area"], shape.area, 1e-6 * abs(shape.area))
        check("perimeter", case["perimeter"], shape.length, 1e-6 * shape.length)
        cx, cy = shape.centroid.x, shape.centroid.y
        check("centroid x", case["centroid"][0], cx, 5e-5 * size)
        check("centroid y", case["centroid"][1], cy, 5e-5 * size)
        (ex0, ey0), (ex1, ey1) = case["extents"]
        for what, o, t in (("min x", ex0, x0), ("min y", ey0, y0), ("max x", ex1, x1), ("max y", ey1, y1)):
            check("extents " + what, o, t, 1e-6 * size)
        want = [d % 2 == 0 for d in depth]
        if case["classified"] != want:
            failures.append(f"case {index}: classified {case['classified']} vs shapely nesting {want}")
        given = [l["outer"] for l in case["loops"]]
        if given != want:
            failures.append(f"case {index}: the case writer's own nesting {given} is not shapely's {want}")
    print(f"{len(cases)} regions compared; {len(failures)} differences")
    for f in failures[:40]:
        print(f)
    return 1 if failures or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
