#!/usr/bin/python3
"""Dimensions made by an independent library are edited with quodra-cli (argv[1]): style
overrides, override text, a moved text, breaks, oblique extension lines and a spacing;
the saved drawing is read back by that library, which finds the override values in the
dimension's DSTYLE data, the text at its new midpoint, the graphics block cut where the
crossing line breaks it and the break in the program's extended data, and passes its
audit; a break line and a tolerance frame read back with their vertices and frame
text; LibreCAD prints every saved file."""
import json
import math
import os
import sys
import unittest

import ezdxf
from ezdxf.entities import DimStyleOverride

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-6


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


def block_lines(doc, dim):
    return [(e.dxf.start, e.dxf.end) for e in doc.blocks[dim.dxf.geometry].query("LINE")]


def covers(segment, point):
    """Whether the line piece passes through the point."""
    (a, b), p = segment, point
    ab, ap = b - a, p - a
    if ab.magnitude < TOL:
        return False
    t = ab.dot(ap) / ab.dot(ab)
    return -TOL <= t <= 1 + TOL and (a + ab * t - p).magnitude < 1e-4


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def base_drawing(self):
        doc = ezdxf.new("R2018", setup=True)
        msp = doc.modelspace()
        msp.add_line((0, 0), (10, 0))
        crossing = msp.add_line((4, 3), (4, 7))
        dims = []
        for y in (5, 8, 14):
            d = msp.add_linear_dim(base=(5, y), p1=(0, 0), p2=(10, 0), dimstyle="Standard")
            d.render()
            dims.append(d.dimension)
        path = os.path.join(self.dir, "dims_base.dxf")
        doc.saveas(path)
        return path, crossing.dxf.handle, [d.dxf.handle for d in dims]

    def test_overrides_text_position_and_text_read_back(self):
        base, _, (a, b, _) = self.base_drawing()
        out = os.path.join(self.dir, "dims_out_text.dxf")
        results = run_cli("run", base,
                          "--cmd", "dimoverride " + json.dumps({"handles": [a, b], "DIMTXT": 0.25, "DIMCLRD": 1,
                                                                "DIMNOTHING": 3}),
                          "--cmd", "dimoverride " + json.dumps({"handle": b, "text": "<> TYP", "DIMDEC": 2}),
                          "--cmd", "dimtedit " + json.dumps({"handle": a, "at": [3, 9]}),
                          "--save", out, cwd=self.dir)
        self.assertEqual(results[0], {"changed": 2, "ignored": ["DIMNOTHING"]})
        self.assertEqual(results[1], {"changed": 1, "ignored": []})
        self.assertEqual(results[2], {"changed": 1})
        doc = read_clean(self, out)
        da, db = doc.entitydb[a], doc.entitydb[b]
        for d in (da, db):
            override = DimStyleOverride(d)
            self.assertAlmostEqual(override.get("dimtxt"), 0.25)
            self.assertEqual(override.get("dimclrd"), 1)
        self.assertEqual(DimStyleOverride(db).get("dimdec"), 2)
        self.assertEqual(db.dxf.text, "<> TYP")
        # The text stands where it was put, as a user position, and the dimension line
        # moved up toward it.
        self.assertTrue(da.dxf.dimtype & 128)
        self.assertAlmostEqual(da.dxf.text_midpoint.x, 3, places=6)
        self.assertAlmostEqual(da.dxf.text_midpoint.y, 9, places=6)
        self.assertGreater(da.dxf.defpoint.y, 5 + TOL)
        # The measurement is kept as the library computes it.
        self.assertAlmostEqual(da.get_measurement(), 10, places=6)

    def test_breaks_oblique_and_spacing_read_back(self):
        base, crossing, (a, b, c) = self.base_drawing()
        out = os.path.join(self.dir, "dims_out_marks.dxf")
        results = run_cli("run", base,
                          "--cmd", "dimbreak " + json.dumps({"handle": a, "objects": [crossing]}),
                          "--cmd", "dimedit " + json.dumps({"handle": b, "mode": "oblique", "angle": 60}),
                          "--cmd", "dimspace " + json.dumps({"base": a, "handles": [b, c], "spacing": 2}),
                          "--save", out, cwd=self.dir)
        self.assertEqual(results, [{"changed": 1}, {"changed": 1}, {"spaced": 2}])
        doc = read_clean(self, out)
        da, db, dc = doc.entitydb[a], doc.entitydb[b], doc.entitydb[c]
        # The dimension line of a is cut around x = 4 and still drawn on both sides.
        line_y = da.dxf.defpoint.y
        lines = block_lines(doc, da)
        self.assertFalse(any(covers((s, e), ezdxf.math.Vec3(4, line_y)) for s, e in lines))
        self.assertTrue(any(covers((s, e), ezdxf.math.Vec3(2, line_y)) for s, e in lines))
        self.assertTrue(any(covers((s, e), ezdxf.math.Vec3(6, line_y)) for s, e in lines))
        # The break itself is kept in the program's extended data for the next opening.
        # The MARKS group: "BREAK", the point (1010 with its y and z), the size, the flag.
        xdata = list(da.get_xdata("VANTEL"))
        group = xdata[xdata.index((1000, "MARKS")):]
        at = group.index((1000, "BREAK"))
        (_, point), (_, size), (_, automatic) = group[at + 1:at + 4]
        self.assertAlmostEqual(point[0], 4, places=6)
        self.assertAlmostEqual(point[1], line_y, places=6)
        self.assertGreater(size, 0)
        self.assertEqual(automatic, 1)
        # Oblique extension lines: the block draws them at 60° to the dimension line.
        slants = [math.degrees(math.atan2(e.y - s.y, e.x - s.x)) % 180 for s, e in block_lines(doc, db)]
        self.assertEqual(sum(1 for a in slants if abs(a - 60) < 1e-6), 2, slants)
        # Spaced 2 apart from a's line, in order of their offsets.
        self.assertAlmostEqual(db.dxf.defpoint.y, line_y + 2, places=6)
        self.assertAlmostEqual(dc.dxf.defpoint.y, line_y + 4, places=6)
        for d in (da, db, dc):
            self.assertAlmostEqual(d.get_measurement(), 10, places=6)

    def test_break_line_and_tolerance_frame_read_back(self):
        doc = ezdxf.new("R2018", setup=True)
        base = os.path.join(self.dir, "tools_base.dxf")
        doc.saveas(base)
        out = os.path.join(self.dir, "tools_out.dxf")
        results = run_cli("run", base,
                          "--cmd", "breakline " + json.dumps({"p1": [0, 0], "p2": [10, 0], "extension": 1}),
                          "--cmd", "tolerance " + json.dumps({"at": [0, 5], "symbol": "position",
                                                              "tolerance1": {"value": "0.05", "diameter": True},
                                                              "datums": ["A", "B"]}),
                          "--save", out, cwd=self.dir)
        line, frame = results
        doc = read_clean(self, out)
        points = [(round(x, 6) + 0.0, round(y, 6) + 0.0) for x, y, *_ in doc.entitydb[line["handle"]].get_points()]
        self.assertEqual(points, [(-1, 0), (4.5, 0), (4.75, 0.5), (5.25, -0.5), (5.5, 0), (11, 0)])
        tol = doc.entitydb[frame["handle"]]
        self.assertEqual(tol.dxftype(), "TOLERANCE")
        self.assertEqual(tuple(tol.dxf.insert)[:2], (0, 5))
        self.assertIn("0.05", tol.dxf.content)
        self.assertTrue(tol.dxf.content.endswith("%%vA%%vB"), tol.dxf.content)
        self.assertEqual(tol.dxf.content, frame["text"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
