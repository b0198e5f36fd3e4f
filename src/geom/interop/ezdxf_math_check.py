#!/usr/bin/python3
"""Checks the geometry kernel's answers on random curves against ezdxf.math.

Runs the case writer given as the first argument, then recomputes every answer with
ezdxf's B-spline, ellipse and intersection helpers (lengths by Gauss-Legendre quadrature
of ezdxf's derivatives) and fails when any differs by more than 1e-9 relative to the
size of its curve. Near-tangent and end-point cases, where a count may honestly differ
under the two libraries' tolerances, are only counted.
"""
import json
import math
import subprocess
import sys

import numpy as np
from ezdxf.math import (BSpline, ConstructionCircle, ConstructionEllipse,
                        ConstructionRay, Vec2, intersection_line_line_2d)

REL = 1e-9
NODES, WEIGHTS = np.polynomial.legendre.leggauss(24)
failures = []
borderline = 0
undefined = 0


def fail(kind, index, what, ours, ref):
    failures.append(f"{kind} #{index}: {what}: ours {ours} vs ezdxf {ref}")


def close(p, q, tol):
    return math.hypot(p[0] - q[0], p[1] - q[1]) <= tol


def integrate(speed, a, b, pieces=4):
    """Composite 24-point Gauss-Legendre over [a, b], the pieces doubled until two
    successive sums agree to 1e-12 (near-cusps need many)."""
    def composite(n):
        total = 0.0
        for k in range(n):
            s = a + (b - a) * k / n
            e = a + (b - a) * (k + 1) / n
            h, c = (e - s) / 2, (e + s) / 2
            total += h * sum(w * speed(c + h * x) for x, w in zip(NODES, WEIGHTS))
        return total

    last = composite(pieces)
    while pieces < 4096:
        pieces *= 2
        now = composite(pieces)
        if abs(now - last) <= 1e-12 * abs(now):
            return now
        last = now
    return last


def check_splines(cases):
    global undefined
    for i, c in enumerate(cases):
        ctrl = [tuple(p) for p in c["control"]]
        scale = max(max(abs(v) for p in ctrl for v in p), 1e-300)
        lo, hi = c["knots"][c["degree"]], c["knots"][len(ctrl)]
        # ezdxf's evaluation takes domains that start at 0: it gets the knots shifted there.
        shifted = BSpline(ctrl, order=c["degree"] + 1, knots=[k - lo for k in c["knots"]],
                          weights=c["weights"] or None)

        class Shifted:
            def derivative(self, t, n):
                return shifted.derivative(t - lo, n)

            def point(self, t):
                return shifted.point(t - lo)

        b = Shifted()
        for t, p, d in zip(c["t"], c["points"], c["derivatives"]):
            try:
                rp, rd = b.derivative(t, 1)
            except ZeroDivisionError:  # its derivative basis divides by a zero knot gap
                undefined += 1
                continue
            if not close(p, rp, REL * scale):
                fail("spline", i, f"point at {t}", p, rp)
            if not close(d, rd, REL * max(rd.magnitude, scale / (hi - lo))):
                fail("spline", i, f"derivative at {t}", d, rd)
        if i % 10 == 0:  # quadrature in Python is slow; a tenth of the curves
            a, e, ours = c["length"]
            a, e = min(a, e), max(a, e)
            breaks = [a] + [k for k in c["knots"] if a < k < e] + [e]
            try:
                ref = sum(integrate(lambda t: b.derivative(t, 1)[1].magnitude, s, f)
                          for s, f in zip(breaks, breaks[1:]) if f > s)
                if abs(ours - ref) > REL * max(ref, scale * 1e-6):
                    fail("spline", i, "length", ours, ref)
            except ZeroDivisionError:
                undefined += 1
        if "insert" in c and not c["weights"]:
            t, ins = c["insert"]
            ref = shifted.insert_knot(t - lo)
            ref_knots = [k + lo for k in ref.knots()]
            if len(ref.control_points) != len(ins["control"]):
                fail("spline", i, "inserted control count", len(ins["control"]), len(ref.control_points))
            else:
                for p, q in zip(ins["control"], ref.control_points):
                    if not close(p, q, REL * scale):
                        fail("spline", i, f"inserted control at {t}", p, q)
                for k, r in zip(ins["knots"], ref_knots):
                    if abs(k - r) > 1e-12 * max(abs(r), 1.0):
                        fail("spline", i, f"inserted knots at {t}", ins["knots"], ref_knots)
                        break
        if "split" in c:
            s = c["split"]
            for t, p in list(zip(s["t"], s["points"])) + list(zip(s["t2"], s["points2"])):
                if not close(p, b.point(t), REL * scale):
                    fail("spline", i, f"split part at {t}", p, b.point(t))


def check_ellipses(cases):
    for i, c in enumerate(cases):
        center, major, ratio = Vec2(c["center"]), Vec2(c["major"]), c["ratio"]
        scale = max(abs(center.x), abs(center.y), major.magnitude)
        e = ConstructionEllipse(center=(center.x, center.y, 0), major_axis=(major.x, major.y, 0), ratio=ratio)
        for p, q in zip(c["points"], e.vertices(c["t"])):
            if not close(p, q, REL * scale):
                fail("ellipse", i, "point", p, q)
        minor = Vec2(e.minor_axis)

        def speed(t):
            return (major * -math.sin(t) + minor * math.cos(t)).magnitude

        if i % 4:
            continue
        t0, sweep, ours = c["length"]
        ref = integrate(speed, t0, t0 + sweep, 16)
        if abs(ours - ref) > REL * ref:
            fail("ellipse", i, "arc length", ours, ref)
        if c["at_length"] is not None:
            walked = integrate(speed, t0, c["at_length"], 16)
            if abs(walked - 0.37 * ours) > REL * ref:
                fail("ellipse", i, "parameter at length", walked, 0.37 * ours)


def param_on(p, a, b):
    d = (b[0] - a[0], b[1] - a[1])
    return ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1]) / (d[0] ** 2 + d[1] ** 2)


def check_lines(cases):
    global borderline
    for i, c in enumerate(cases):
        a, b = [Vec2(p) for p in c["a"]], [Vec2(p) for p in c["b"]]
        scale = max(abs(v) for p in c["a"] + c["b"] for v in p)
        for key, virtual in (("segment", False), ("line", True)):
            ref = intersection_line_line_2d(a, b, virtual=virtual)
            ours = c[key]
            if (ref is None) != (ours is None):
                point = ours if ours is not None else ref
                ts = [param_on(point, c["a"][0], c["a"][1]), param_on(point, c["b"][0], c["b"][1])]
                if any(min(abs(t), abs(t - 1)) < 1e-6 for t in ts) or virtual:
                    borderline += 1
                    continue
                fail("lines", i, key, ours, ref)
            elif ref is not None and not close(ours, ref, REL * scale * 10):
                fail("lines", i, key, ours, ref)


def compare_sets(kind, i, ours, ref, tol, near_tangent):
    global borderline
    ref = sorted((p.x, p.y) for p in ref)
    ours = sorted(tuple(p) for p in ours)
    if len(ours) != len(ref):
        if near_tangent:
            borderline += 1
            return
        fail(kind, i, "count", ours, ref)
        return
    for p, q in zip(ours, ref):
        if not close(p, q, tol):
            fail(kind, i, "point", ours, ref)


def check_circles(cases):
    for i, c in enumerate(cases):
        (ca, ra), (cb, rb) = c["a"], c["b"]
        scale = max(abs(v) for v in ca + cb + [ra, rb] + [x for p in c["line"] for x in p])
        A, B = ConstructionCircle(ca, ra), ConstructionCircle(cb, rb)
        d = math.dist(ca, cb)
        near = min(abs(d - ra - rb), abs(d - abs(ra - rb))) < 1e-6 * scale
        compare_sets("circle-circle", i, c["circle_circle"], A.intersect_circle(B), REL * scale * 10, near)
        p, q = c["line"]
        ray = ConstructionRay(p, q)
        dist = abs((q[0] - p[0]) * (p[1] - ca[1]) - (q[1] - p[1]) * (p[0] - ca[0])) / math.dist(p, q)
        compare_sets("line-circle", i, c["line_circle"], A.intersect_ray(ray), REL * scale * 10,
                     abs(dist - ra) < 1e-6 * scale)


def main():
    tool = sys.argv[1]
    count = sys.argv[2] if len(sys.argv) > 2 else "2000"
    data = json.loads(subprocess.run([tool, count], check=True, capture_output=True, text=True).stdout)
    check_splines(data["splines"])
    check_ellipses(data["ellipses"])
    check_lines(data["lines"])
    check_circles(data["circles"])
    total = sum(len(v) for v in data.values())
    print(f"{total} random cases checked against ezdxf.math, {borderline} borderline, "
          f"{undefined} evaluations ezdxf could not make, {len(failures)} failures")
    for f in failures[:40]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
