#!/usr/bin/python3
"""Splines written by an independent DXF writer are edited with quodra-cli (argv[1])
and read back by that library: degree, control points, weights and the closed flag are
as each edit makes them, and the curve that ezdxf.math evaluates from the saved record
agrees with the points quodra itself evaluates (its conversion of the same spline to a
polyline) to 1e-9 of the drawing's size. Objects aligned by one or two point pairs land
where a transform computed here puts them. Every saved file passes ezdxf's audit, and
the edited and aligned drawings print with LibreCAD."""
import json
import math
import os
import sys
import unittest

import ezdxf
from ezdxf.math import BSpline, Vec3

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd)


def audit_clean(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    return doc, [str(e.message) for e in auditor.errors]


def cmds(handle, edits):
    out = []
    for e in edits:
        out += ["--cmd", "splinedit " + json.dumps({"handle": handle, **e})]
    return out


class SplineditReadByEzdxf(librecad_print.PrintedFilesTestCase):
    printed = "edited*.dxf"

    def test_edited_splines(self):
        fit = [(0, 0), (2, 1.5), (4, -0.5), (6, 1), (8, 0)]
        control = [(0, 0), (1, 3), (4, 4), (6, 1), (9, 2), (10, 0)]
        # (name, fit points or control points, edits, expected degree, closed, rational)
        cases = [
            ("elevated", "control", [{"option": "elevate", "order": 6}], 5, False, False),
            ("weighted", "control", [{"option": "weight", "index": 2, "weight": 3.5}], 3, False, True),
            ("control point added", "control", [{"option": "vertexadd", "at": [5, 3]}], 3, False, False),
            ("control point moved", "control", [{"option": "vertexmove", "index": 1, "to": [1, -2]}], 3, False, False),
            ("control point deleted", "control", [{"option": "vertexdelete", "index": 2}], 3, False, False),
            ("closed", "control", [{"option": "close"}], 3, True, False),
            ("reversed weighted", "control",
             [{"option": "weight", "index": 1, "weight": 0.5}, {"option": "reverse"}], 3, False, True),
            ("fit point added", "fit", [{"option": "fitadd", "index": 1, "to": [3, 3]}], 3, False, False),
            ("kinked", "fit", [{"option": "kink", "at": [4, -0.5]}], 3, False, False),
            ("fit closed", "fit", [{"option": "close"}], 3, True, False),
            ("fit closed and elevated", "fit", [{"option": "close"}, {"option": "elevate", "order": 5}], 4, True, False),
        ]
        for i, (name, kind, edits, degree, closed, rational) in enumerate(cases):
            with self.subTest(name):
                doc = ezdxf.new("R2018")
                msp = doc.modelspace()
                if kind == "fit":
                    sp = msp.add_spline(fit_points=fit)
                else:
                    sp = msp.add_open_spline(control, degree=3)
                h = sp.dxf.handle
                base = os.path.join(self.dir, f"base{i}.dxf")
                edited = os.path.join(self.dir, f"edited{i}.dxf")
                poly = os.path.join(self.dir, f"poly{i}.dxf")
                doc.saveas(base)
                run_cli("run", base, *cmds(h, edits), "--save", edited, cwd=self.dir)
                run_cli("run", base, *cmds(h, edits + [{"option": "polyline", "precision": 7}]), "--save", poly,
                        cwd=self.dir)
                result, errors = audit_clean(edited)
                self.assertEqual(errors, [])
                s = result.entitydb[h]
                self.assertEqual(s.dxftype(), "SPLINE")
                self.assertEqual(s.dxf.degree, degree)
                self.assertEqual(bool(s.closed), closed)
                weights = list(s.weights)
                self.assertEqual(bool(weights) and any(abs(w - 1) > 0 for w in weights), rational)
                n = len(s.control_points)
                knots = list(s.knots)
                self.assertEqual(len(knots), n + degree + 1)
                curve = BSpline([Vec3(p) for p in s.control_points], order=degree + 1, knots=knots,
                                weights=weights or None)
                pres, errors = audit_clean(poly)
                self.assertEqual(errors, [])
                pl = pres.entitydb[h]
                self.assertEqual(pl.dxftype(), "LWPOLYLINE")
                ours = [Vec3(p[0], p[1], 0) for p in pl.get_points()]
                segments = min(7 * (n if n >= 3 else 2), 20000)
                self.assertEqual(len(ours), segments if closed else segments + 1)
                t0, t1 = knots[degree], knots[n]
                # ezdxf rescales the knot vector onto its own range: map our parameters.
                scaled = list(curve.knots())
                a = (scaled[-1] - scaled[0]) / (knots[-1] - knots[0])
                size = max(max(abs(c) for p in s.control_points for c in p), 1.0)
                for k, p in enumerate(ours):
                    t = t0 + k * (t1 - t0) / segments
                    q = curve.point(scaled[0] + a * (t - knots[0]))
                    self.assertLessEqual((p - q).magnitude, 1e-9 * size, (k, p, q))


class AlignReadByEzdxf(librecad_print.PrintedFilesTestCase):
    printed = "aout*.dxf"

    def test_aligned_objects(self):
        def transform(s1, d1, s2=None, d2=None, scale=False):
            ang, k = 0.0, 1.0
            if s2 is not None and d2 is not None:
                u = (s2[0] - s1[0], s2[1] - s1[1])
                v = (d2[0] - d1[0], d2[1] - d1[1])
                lu, lv = math.hypot(*u), math.hypot(*v)
                if lu > 1e-12 and lv > 1e-12:
                    ang = math.atan2(v[1], v[0]) - math.atan2(u[1], u[0])
                    k = lv / lu if scale else 1.0
            c, s = k * math.cos(ang), k * math.sin(ang)
            return lambda p: (c * (p[0] - s1[0]) - s * (p[1] - s1[1]) + d1[0],
                              s * (p[0] - s1[0]) + c * (p[1] - s1[1]) + d1[1])

        cases = [
            ("one pair", {"s1": [1, 1], "d1": [7, -3]}),
            ("two pairs", {"s1": [0, 0], "d1": [10, 5], "s2": [4, 0], "d2": [10, 9]}),
            ("two pairs scaled", {"s1": [0, 0], "d1": [10, 5], "s2": [4, 0], "d2": [13, 9], "scale": True}),
        ]
        for i, (name, args) in enumerate(cases):
            with self.subTest(name):
                doc = ezdxf.new("R2018")
                msp = doc.modelspace()
                line = msp.add_line((0, 0), (4, 3))
                poly = msp.add_lwpolyline([(1, 1), (3, 1), (3, 2)])
                base = os.path.join(self.dir, f"abase{i}.dxf")
                out = os.path.join(self.dir, f"aout{i}.dxf")
                doc.saveas(base)
                call = {"handles": [line.dxf.handle, poly.dxf.handle], **args}
                run_cli("run", base, "--cmd", "align " + json.dumps(call), "--save", out, cwd=self.dir)
                result, errors = audit_clean(out)
                self.assertEqual(errors, [])
                f = transform(args["s1"], args["d1"], args.get("s2"), args.get("d2"), args.get("scale", False))
                l2 = result.entitydb[line.dxf.handle]
                for before, after in ((line.dxf.start, l2.dxf.start), (line.dxf.end, l2.dxf.end)):
                    want = f(before)
                    self.assertAlmostEqual(after[0], want[0], places=9)
                    self.assertAlmostEqual(after[1], want[1], places=9)
                got = [p[:2] for p in result.entitydb[poly.dxf.handle].get_points()]
                for before, after in zip([(1, 1), (3, 1), (3, 2)], got):
                    want = f(before)
                    self.assertAlmostEqual(after[0], want[0], places=9)
                    self.assertAlmostEqual(after[1], want[1], places=9)


if __name__ == "__main__":
    unittest.main()
