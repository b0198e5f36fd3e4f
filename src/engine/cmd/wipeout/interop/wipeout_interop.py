#!/usr/bin/python3
"""Wipeouts, scale bars and classic -ARRAY copies made with quodra-cli (argv[1]) are
saved to DXF and read back by an independent library: wipeout boundaries hold the given
vertices, the scale bar's blocks, figures and caption lie where its scale puts them,
and every copy of an array stands where the transform recomputed here puts it; every
saved file passes ezdxf's audit and is printed by LibreCAD."""
import json
import math
import os
import sys
import unittest

import ezdxf
from ezdxf.math import Vec2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-6


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


def rounded(points):
    return sorted((round(p[0], 6) + 0.0, round(p[1], 6) + 0.0) for p in points)


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def test_wipeout_boundaries(self):
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        rect = msp.add_lwpolyline([(0, 0), (40, 0), (40, 30), (0, 30)], close=True)
        msp.add_line((-10, 15), (50, 15))  # what the wipeout masks
        base = os.path.join(self.dir, "wipeout_base.dxf")
        out = os.path.join(self.dir, "wipeout_out.dxf")
        doc.saveas(base)
        triangle = [[50, 0], [70, 0], [60, 20]]
        results = run_cli("run", base,
                          "--cmd", "wipeout " + json.dumps({"handle": rect.dxf.handle, "erase": True}),
                          "--cmd", "wipeout " + json.dumps({"points": triangle}),
                          "--cmd", 'wipeout {"frames": "off"}',
                          "--save", out, cwd=self.dir)
        self.assertEqual(results[-1], {"WIPEOUTFRAME": 0})
        result = read_clean(self, out)
        self.assertNotIn(rect.dxf.handle, result.entitydb)
        wipeouts = {e.dxf.handle: e for e in result.modelspace().query("WIPEOUT")}
        self.assertEqual(len(wipeouts), 2)
        expected = {results[0]["handle"]: [(0, 0), (40, 0), (40, 30), (0, 30)],
                    results[1]["handle"]: [tuple(p) for p in triangle]}
        for handle, corners in expected.items():
            boundary = [Vec2(v) for v in wipeouts[handle].boundary_path_wcs()]
            if len(boundary) > 1 and boundary[0].isclose(boundary[-1], abs_tol=TOL):
                boundary = boundary[:-1]
            self.assertEqual(rounded(boundary), rounded(corners), handle)
        self.assertEqual(result.header.get("$WIPEOUTFRAME"), 0)

    def test_scale_bar(self):
        out = os.path.join(self.dir, "scalebar_out.dxf")
        [bar] = run_cli("run", "--cmd", 'scalebar {"at": [100, 200], "scale": 1000, "divisions": 4}',
                        "--save", out, cwd=self.dir)
        self.assertEqual(bar["divisions"], 4)
        result = read_clean(self, out)
        self.assertIn("SURVEY-ANNO", result.layers)
        msp = result.modelspace()
        made = [e for e in msp if e.dxf.handle in set(bar["handles"])]
        self.assertEqual(len(made), len(bar["handles"]))
        self.assertTrue(all(e.dxf.layer == "SURVEY-ANNO" for e in made))
        # At 1:1000 a unit of 2.5 m: blocks 0.8 units high, figures 1.3 units above the corner.
        u = 1000 * 2.5 / 1000
        solids = [e for e in made if e.dxftype() == "SOLID"]
        outlines = [e for e in made if e.dxftype() == "LWPOLYLINE"]
        self.assertEqual((len(solids), len(outlines)), (2, 2))
        xs = [Vec2(e.dxf.get(f"vtx{i}")).x for e in solids for i in range(4)]
        xs += [p[0] for e in outlines for p in e.get_points()]
        self.assertAlmostEqual(max(xs) - 100, bar["length"], delta=TOL)
        self.assertAlmostEqual(bar["length"], 100, delta=TOL)
        for e in solids + outlines:
            ys = [Vec2(e.dxf.get(f"vtx{i}")).y for i in range(4)] if e.dxftype() == "SOLID" else \
                [p[1] for p in e.get_points()]
            self.assertAlmostEqual(min(ys), 200, delta=TOL)
            self.assertAlmostEqual(max(ys), 200 + 0.8 * u, delta=TOL)
        texts = {e.dxf.text: Vec2(e.dxf.align_point) for e in made if e.dxftype() == "TEXT"}
        self.assertEqual(set(texts), {"0", "25", "50", "75", "100 m", "SCALE 1:1000"})
        for k, figure in enumerate(["0", "25", "50", "75", "100 m"]):
            self.assertTrue(texts[figure].isclose(Vec2(100 + 25 * k, 200 + 1.3 * u), abs_tol=TOL), figure)
        self.assertTrue(texts["SCALE 1:1000"].isclose(Vec2(150, 200 - 1.5 * u), abs_tol=TOL))

    def test_classic_array_copies(self):
        # (arguments, the transform of copy k as a function of a point)
        def rect(rows, cols, dy, dx):
            return [lambda p, i=i, j=j: (p[0] + j * dx, p[1] + i * dy)
                    for i in range(rows) for j in range(cols) if i or j]

        def polar(center, count, angle, rotate, base):
            full = abs(abs(angle) - 360) < 1e-9
            step = math.radians(angle) / max(count if full else count - 1, 1)

            def turn(p, t):
                c, s = math.cos(t), math.sin(t)
                x, y = p[0] - center[0], p[1] - center[1]
                return (center[0] + c * x - s * y, center[1] + s * x + c * y)

            if rotate:
                return [lambda p, t=k * step: turn(p, t) for k in range(1, count)]
            moves = []
            for k in range(1, count):
                b = turn(base, k * step)
                moves.append(lambda p, d=(b[0] - base[0], b[1] - base[1]): (p[0] + d[0], p[1] + d[1]))
            return moves

        # The circle is the last object: its centre is the default base point.
        cases = [
            ({"rows": 3, "cols": 4, "rowSpacing": 10, "colSpacing": 5}, rect(3, 4, 10, 5)),
            ({"rows": 2, "cols": 1, "rowSpacing": -7.5}, rect(2, 1, -7.5, 0)),
            ({"type": "polar", "center": [0, 0], "count": 6, "angle": 180, "rotate": False},
             polar((0, 0), 6, 180, False, (5, 5))),
            ({"type": "polar", "center": [1, 2], "count": 5, "angle": -90}, polar((1, 2), 5, -90, True, None)),
            ({"type": "polar", "center": [0, 0], "count": 8}, polar((0, 0), 8, 360, True, None)),
        ]
        for i, (args, moves) in enumerate(cases):
            with self.subTest(i=i):
                doc = ezdxf.new("R2018")
                msp = doc.modelspace()
                line = msp.add_line((10, 0), (12, 0))
                circle = msp.add_circle((5, 5), 1)
                base = os.path.join(self.dir, f"array_base{i}.dxf")
                out = os.path.join(self.dir, f"array_out{i}.dxf")
                doc.saveas(base)
                args = dict(args, handles=[line.dxf.handle, circle.dxf.handle])
                [made] = run_cli("run", base, "--cmd=-array " + json.dumps(args), "--save", out, cwd=self.dir)
                self.assertEqual(made, {"created": 2 * len(moves)})
                result = read_clean(self, out)
                got = result.modelspace()
                starts = [e.dxf.start for e in got.query("LINE")]
                ends = [e.dxf.end for e in got.query("LINE")]
                centres = [e.dxf.center for e in got.query("CIRCLE")]
                self.assertEqual(rounded(starts), rounded([(10, 0)] + [m((10, 0)) for m in moves]))
                self.assertEqual(rounded(ends), rounded([(12, 0)] + [m((12, 0)) for m in moves]))
                self.assertEqual(rounded(centres), rounded([(5, 5)] + [m((5, 5)) for m in moves]))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
