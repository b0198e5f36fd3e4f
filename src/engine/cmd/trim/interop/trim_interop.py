#!/usr/bin/python3
"""Drawings written by an independent DXF writer are trimmed and extended with
quodra-cli (argv[1]); the saved results are read back by that library: every new end
lies on a crossing of the object with its cutting (or boundary) edge, recomputed with
ezdxf.math; a trimmed hatch keeps the area that shapely computes for its clipped
boundary; and every saved file passes ezdxf's audit."""
import json
import math
import os
import sys
import unittest

import ezdxf
import ezdxf.path
from ezdxf.math import ConstructionCircle, ConstructionLine, Vec2, intersection_line_line_2d
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize, unary_union

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-6


def edge_crossings(edge, obj):
    """Crossings of the cutting edge with the object's own curve (line or circle)."""
    def as_shape(e):
        t = e.dxftype()
        if t == "LINE":
            return ("line", Vec2(e.dxf.start), Vec2(e.dxf.end))
        if t in ("CIRCLE", "ARC"):
            return ("circle", Vec2(e.dxf.center), e.dxf.radius)
        if t == "LWPOLYLINE":
            pts = [Vec2(p[:2]) for p in e.get_points()]
            return ("line", pts[0], pts[-1])
        raise AssertionError(t)

    a, b = as_shape(edge), as_shape(obj)
    if a[0] == "line" and b[0] == "line":
        p = intersection_line_line_2d((a[1], a[2]), (b[1], b[2]), virtual=True)
        return [p] if p is not None else []
    if a[0] == "circle" and b[0] == "circle":
        return list(ConstructionCircle(a[1], a[2]).intersect_circle(ConstructionCircle(b[1], b[2])))
    circle, line = (a, b) if a[0] == "circle" else (b, a)
    return list(ConstructionCircle(circle[1], circle[2]).intersect_ray(ConstructionLine(line[1], line[2]).ray))


def ends(e):
    t = e.dxftype()
    if t == "LINE":
        return [Vec2(e.dxf.start), Vec2(e.dxf.end)]
    if t == "ARC":
        return [Vec2(e.start_point), Vec2(e.end_point)]
    if t == "LWPOLYLINE":
        pts = [Vec2(p[:2]) for p in e.get_points()]
        return [pts[0], pts[-1]]
    if t == "SPLINE":
        return [Vec2(e.control_points[0]), Vec2(e.control_points[-1])]
    if t == "ELLIPSE":
        return [Vec2(e.start_point), Vec2(e.end_point)]
    raise AssertionError(t)


def on_edge(p, edge):
    t = edge.dxftype()
    if t == "LINE":
        s, e = Vec2(edge.dxf.start), Vec2(edge.dxf.end)
        d = e - s
        return abs(d.det(p - s)) / d.magnitude <= TOL
    return abs((p - Vec2(edge.dxf.center)).magnitude - edge.dxf.radius) <= TOL


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd)


def audit_clean(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    return doc, [str(e.message) for e in auditor.errors]


class TrimExtendReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def test_new_ends_lie_on_their_edges(self):
        # (name, build(msp) -> (target, edge), command, pick, new ends expected)
        def lines(msp):
            return msp.add_line((0, 0), (10, 0)), msp.add_line((4, -3), (5, 6))

        def line_circle(msp):
            return msp.add_line((-10, 1), (10, 1)), msp.add_circle((0, 0), 4)

        def arc_line(msp):
            return msp.add_arc((0, 0), 5, 10, 170), msp.add_line((-1, -1), (3, 9))

        def circle_line(msp):
            return msp.add_circle((1, 2), 3), msp.add_line((0, -5), (2.5, 8))

        def poly_line(msp):
            return msp.add_lwpolyline([(0, 0), (6, 0), (6, 6)]), msp.add_line((-1, 4.5), (9, 3))

        def circle_circle(msp):
            return msp.add_arc((0, 0), 5, 0, 90), msp.add_circle((6, 6), 4)

        def short_line(msp):
            return msp.add_line((0, 0), (3, 1)), msp.add_line((8, -4), (7, 9))

        def arc_far_line(msp):
            return msp.add_arc((0, 0), 5, 0, 60), msp.add_line((-8, -1), (8, -2))

        cases = [
            ("line by line", lines, "trim", (8, 0), 1),
            ("line by circle", line_circle, "trim", (0, 1), 2),
            ("arc by line", arc_line, "trim", (-4, 3), 1),
            ("circle by line", circle_line, "trim", (4, 2), 2),
            ("polyline by line", poly_line, "trim", (6, 5.5), 1),
            ("arc by circle", circle_circle, "trim", (3.6, 3.6), 2),
            ("line extended to line", short_line, "extend", (2.5, 0.8), 1),
            ("arc extended to line", arc_far_line, "extend", (4.9, 0.3), 1),
        ]
        for i, (name, build, cmd, pick, expected) in enumerate(cases):
            with self.subTest(name):
                doc = ezdxf.new("R2018")
                msp = doc.modelspace()
                target, edge = build(msp)
                before = {tuple(round(c, 9) for c in p) for p in ends(target)} if target.dxftype() != "CIRCLE" else set()
                base = os.path.join(self.dir, f"base{i}.dxf")
                out = os.path.join(self.dir, f"out{i}.dxf")
                doc.saveas(base)
                args = {"handle": target.dxf.handle, "pick": list(pick), "edges": [edge.dxf.handle]}
                run_cli("run", base, "--cmd", f"{cmd} {json.dumps(args)}", "--save", out, cwd=self.dir)
                result, errors = audit_clean(out)
                self.assertEqual(errors, [])
                cut = result.entitydb[edge.dxf.handle]
                pieces = [e for e in result.modelspace() if e.dxf.handle != edge.dxf.handle]
                moved = [p for e in pieces for p in ends(e)
                         if tuple(round(c, 9) for c in p) not in before]
                self.assertEqual(len(moved), expected, moved)
                # A trimmed circle is an arc on the same circle.
                crossings = edge_crossings(cut, result.entitydb[target.dxf.handle])
                for p in moved:
                    self.assertTrue(on_edge(p, cut), p)
                    self.assertTrue(any((p - q).magnitude <= TOL for q in crossings), (p, crossings))

    def test_trimmed_hatch_keeps_the_clipped_area(self):
        # (hatch loops as (x, y) or (x, y, bulge) vertices, cutting lines, pick, area tolerance)
        circle = [(-5, 0, 1), (5, 0, 1)]
        cases = [
            ([[(0, 0), (10, 0), (10, 10), (0, 10)]], [((4, -5), (4, 15))], (7, 5), 1e-6),
            ([[(0, 0), (10, 0), (10, 10), (0, 10)], [(6, 4), (8, 4), (8, 6), (6, 6)]], [((4, -5), (4, 15))], (2, 5),
             1e-6),
            ([[(0, 0), (12, 0), (6, 9)]], [((-2, 3), (14, 5)), ((5, -1), (7, 12))], (7.5, 5.5), 1e-6),
            # Curved boundaries: the kept loops follow the arcs (compared as flattened).
            ([circle], [((1, -8), (1, 8))], (3, 0), 1e-4),
            ([[(-10, -10), (10, -10), (10, 10), (-10, 10)], circle], [((-20, 2), (20, 2))], (0, 8), 1e-4),
        ]

        def ring(path):
            # Arcs stepped exactly on their circles (a Bezier path would be off by more
            # than the tolerance).
            if not hasattr(path, "vertices"):
                return [(v.x, v.y) for v in ezdxf.path.from_hatch_boundary_path(path).flattening(1e-6)]
            verts = [(v[0], v[1], v[2] if len(v) > 2 else 0.0) for v in path.vertices]
            pts = []
            for k, (x, y, b) in enumerate(verts):
                pts.append((x, y))
                if abs(b) > 1e-12:
                    nx, ny, _ = verts[(k + 1) % len(verts)]
                    centre, _, _, radius = ezdxf.math.bulge_to_arc((x, y), (nx, ny), b)
                    sweep, a0 = 4 * math.atan(b), math.atan2(y - centre.y, x - centre.x)
                    steps = max(8, int(abs(sweep) / 1e-3))
                    for j in range(1, steps):
                        a = a0 + sweep * j / steps
                        pts.append((centre.x + radius * math.cos(a), centre.y + radius * math.sin(a)))
            return pts

        for i, (loops, cuts, pick, tol) in enumerate(cases):
            with self.subTest(i=i):
                doc = ezdxf.new("R2018")
                msp = doc.modelspace()
                hatch = msp.add_hatch(color=3)
                for loop in loops:
                    hatch.paths.add_polyline_path(loop, is_closed=True)
                source_rings = [ring(p) for p in hatch.paths]
                edges = [msp.add_line(a, b) for a, b in cuts]
                base = os.path.join(self.dir, f"hatch{i}.dxf")
                out = os.path.join(self.dir, f"hatch_out{i}.dxf")
                doc.saveas(base)
                args = {"handle": hatch.dxf.handle, "pick": list(pick), "edges": [e.dxf.handle for e in edges]}
                run_cli("run", base, "--cmd", f"trim {json.dumps(args)}", "--save", out, cwd=self.dir)
                result, errors = audit_clean(out)
                self.assertEqual(errors, [])

                area = Polygon(source_rings[0])
                for hole in source_rings[1:]:
                    area = area.difference(Polygon(hole))
                lines = [LineString(r + [r[0]]) for r in source_rings] + [LineString(c) for c in cuts]
                faces = [f for f in polygonize(unary_union(lines)) if f.contains(Point(pick))]
                picked = min(faces, key=lambda f: f.area)
                expected = area.difference(picked).area

                trimmed = result.entitydb[hatch.dxf.handle]
                rings = [Polygon(ring(p)) for p in trimmed.paths]
                got = rings[0]
                for r in rings[1:]:
                    got = got.symmetric_difference(r)
                self.assertAlmostEqual(got.area, expected, delta=tol)
                curved = any(len(loop[0]) == 3 for loop in loops)
                bulges = [v[2] for p in trimmed.paths for v in getattr(p, "vertices", [])]
                self.assertEqual(any(abs(b) > 1e-6 for b in bulges), curved, bulges)

if __name__ == "__main__":
    unittest.main()
