#!/usr/bin/python3
"""Polylines written by an independent DXF writer are edited with `quodra-cli run --cmd
pedit ...` (argv[1]); the saved results are read back by that library: vertex counts,
bulges, widths and closed flags as expected, a joined polyline as long as the pieces it
absorbed (lengths from ezdxf.math), and every saved file passes ezdxf's audit and
prints with LibreCAD."""
import json
import math
import os
import sys
import unittest

import ezdxf
from ezdxf.math import Vec2, arc_angle_span_deg, bulge_to_arc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-9


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd)


def vertices(e):
    """(x, y, start width, end width, bulge) of an LWPOLYLINE."""
    return [tuple(v) for v in e.get_points("xyseb")]


def bulge_length(a, b, bulge):
    if abs(bulge) < 1e-15:
        return (Vec2(b) - Vec2(a)).magnitude
    _, start, end, radius = bulge_to_arc(a, b, bulge)
    return radius * abs(math.radians(arc_angle_span_deg(math.degrees(start), math.degrees(end))))


def lw_length(e):
    pts = vertices(e)
    n = len(pts)
    segs = n if e.closed else n - 1
    return sum(bulge_length(pts[i][:2], pts[(i + 1) % n][:2], pts[i][4]) for i in range(segs))


def piece_length(e):
    t = e.dxftype()
    if t == "LINE":
        return (Vec2(e.dxf.end) - Vec2(e.dxf.start)).magnitude
    if t == "ARC":
        return e.dxf.radius * math.radians(arc_angle_span_deg(e.dxf.start_angle, e.dxf.end_angle))
    if t == "LWPOLYLINE":
        return lw_length(e)
    raise AssertionError(t)


class PeditReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def edit(self, name, build, calls):
        """Builds a drawing, runs the pedit calls on it, and reads the saved result."""
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        made = build(msp)
        base = os.path.join(self.dir, f"{name}.dxf")
        out = os.path.join(self.dir, f"{name}_out.dxf")
        doc.saveas(base)
        cmds = []
        for args in calls(made):
            cmds += ["--cmd", f"pedit {json.dumps(args)}"]
        run_cli("run", base, *cmds, "--save", out, cwd=self.dir)
        result = ezdxf.readfile(out)
        auditor = result.audit()
        self.assertEqual([str(e.message) for e in auditor.errors], [], name)
        return doc, made, result

    def test_options_give_the_expected_vertices(self):
        square = [(0, 0), (4, 0), (4, 4), (0, 4)]
        # (name, build(msp) -> entity, calls(entity) -> [args], check(result entity))
        cases = [
            ("close", lambda m: m.add_lwpolyline(square), [{"option": "close"}],
             lambda e: (self.assertTrue(e.closed), self.assertEqual(len(e), 4))),
            ("width", lambda m: m.add_lwpolyline([(0, 0, 1, 2), (4, 0, 3, 4), (4, 4)], format="xyse"),
             [{"option": "width", "width": 0.5}],
             lambda e: (self.assertAlmostEqual(e.dxf.const_width, 0.5),
                        self.assertTrue(all(v[2] == 0 and v[3] == 0 for v in vertices(e))))),
            ("fit", lambda m: m.add_lwpolyline(square), [{"option": "fit"}],
             lambda e: (self.assertEqual(len(e), 7),
                        self.assertEqual([v[:2] for v in vertices(e)[::2]], [tuple(map(float, p)) for p in square]),
                        self.assertTrue(any(abs(v[4]) > 1e-6 for v in vertices(e))))),
            ("spline", lambda m: m.add_lwpolyline([(0, 0), (5, 5), (10, 0)]), [{"option": "spline"}],
             lambda e: (self.assertEqual(len(e), 17), self.assertTrue(all(v[4] == 0 for v in vertices(e))),
                        self.assertLess((Vec2(vertices(e)[8][:2]) - Vec2(5, 2.5)).magnitude, TOL))),
            ("reverse", lambda m: m.add_lwpolyline([(0, 0, 0, 0, 0.5), (2, 0, 1, 2, 0), (2, 2)], format="xyseb"),
             [{"option": "reverse"}],
             lambda e: self.assertEqual(vertices(e), [(2, 2, 2, 1, 0), (2, 0, 0, 0, -0.5), (0, 0, 0, 0, 0)])),
            ("vertex", lambda m: m.add_lwpolyline(square),
             [{"option": "vertex", "action": "insert", "index": 0, "to": [2, -1]},
              {"option": "vertex", "action": "width", "index": 1, "startWidth": 0.25, "endWidth": 0.75},
              {"option": "vertex", "action": "move", "index": 4, "to": [-1, 5]}],
             lambda e: self.assertEqual(vertices(e), [(0, 0, 0, 0, 0), (2, -1, 0.25, 0.75, 0), (4, 0, 0, 0, 0),
                                                      (4, 4, 0, 0, 0), (-1, 5, 0, 0, 0)])),
            # A line becomes a two-vertex polyline, closed.
            ("line", lambda m: m.add_line((0, 0), (3, 4)), [{"option": "close"}],
             lambda e: (self.assertEqual(e.dxftype(), "LWPOLYLINE"), self.assertTrue(e.closed),
                        self.assertEqual([v[:2] for v in vertices(e)], [(0, 0), (3, 4)]))),
            # An old-style 2D polyline is edited as the light-weight polyline it is read as.
            ("polyline2d", lambda m: m.add_polyline2d([(0, 0), (4, 0), (4, 4)]), [{"option": "fit"}],
             lambda e: (self.assertEqual(e.dxftype(), "LWPOLYLINE"), self.assertEqual(len(e), 5))),
        ]
        for name, build, calls, check in cases:
            with self.subTest(name):
                _, made, result = self.edit(
                    name, build, lambda e, calls=calls: [dict(c, handle=e.dxf.handle) for c in calls])
                check(result.entitydb[made.dxf.handle])

    def test_joined_length_and_break(self):
        def pieces(m):
            target = m.add_lwpolyline([(0, 0), (10, 0)])
            return [target, m.add_line((10, 0), (10, 6)), m.add_arc((5, 6), 5, 0, 180),
                    m.add_lwpolyline([(0, 6), (0, 0.3)]), m.add_line((40, 40), (41, 41))]

        def join(made, fuzz):
            return [{"handle": made[0].dxf.handle, "option": "join", "fuzz": fuzz,
                     "handles2": [e.dxf.handle for e in made[1:]]}]

        for fuzz, closed in ((0, False), (0.5, True)):
            with self.subTest(fuzz=fuzz):
                _, made, result = self.edit(f"join{fuzz}", pieces, lambda made, fuzz=fuzz: join(made, fuzz))
                joined = result.entitydb[made[0].dxf.handle]
                self.assertEqual(joined.closed, closed)
                absorbed = made[1:4]
                expected = sum(piece_length(e) for e in [made[0], *absorbed])
                if closed:  # the chain closes over the 0.3 gap with a straight piece
                    expected += 0.3
                self.assertAlmostEqual(lw_length(joined), expected, places=9)
                left = sorted(e.dxf.handle for e in result.modelspace())
                self.assertEqual(left, sorted([made[0].dxf.handle, made[4].dxf.handle]))

        # A closed square broken at two vertices opens, keeping the long way round.
        _, made, result = self.edit(
            "break", lambda m: m.add_lwpolyline([(0, 0), (4, 0), (4, 4), (0, 4)], close=True),
            lambda e: [{"handle": e.dxf.handle, "option": "vertex", "action": "break", "index": 1, "index2": 2}])
        opened = result.entitydb[made.dxf.handle]
        self.assertFalse(opened.closed)
        self.assertAlmostEqual(lw_length(opened), 12)


if __name__ == "__main__":
    unittest.main()
