#!/usr/bin/python3
"""Command-line scripts typed as a drafter types them, run with `quodra-cli run --script
... --save` (argv[1]); the saved drawings are read back by an independent DXF library
(and pass its audit): every blank and line end of a script is an Enter, the last ones
too; typed points pick at MATCHPROP's prompts; UNION after REGION finds both regions;
a typed file name keeps its blanks; PEDIT ends on eXit; JOIN joins arcs to a source arc
and closes one into its circle."""
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

import ezdxf
from ezdxf import path as ezpath
from shapely.geometry import Polygon

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


class TypedScripts(unittest.TestCase):

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def run_script(self, script, base=None, name="out"):
        """The saved model space after the script, and what the run printed."""
        out = os.path.join(self.dir, name + ".dxf")
        args = ["run"] + ([base] if base else []) + ["--script", script, "--save", out]
        r = cli_run.run(CLI, *args, cwd=self.dir)
        return read_clean(self, out).modelspace(), r.stdout + r.stderr

    def base(self, build):
        doc = ezdxf.new("R2018")
        build(doc)
        path = os.path.join(self.dir, "base.dxf")
        doc.saveas(path)
        return path

    def test_a_blank_line_ends_what_trailing_blanks_do_not(self):
        # A script line loses its trailing blanks: the selection is ended by the blank
        # line after it, and without one the command is left waiting, which fails the run
        # and saves nothing.
        out = os.path.join(self.dir, "never.dxf")
        r = subprocess.run([CLI, "run", "--script", "LINE 0,0 10,0  CIRCLE 0,0 3 ERASE L  ", "--save", out],
                           cwd=self.dir, capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("the script ended while ERASE was waiting for Select objects", r.stderr)
        self.assertFalse(os.path.exists(out))
        msp, _ = self.run_script("LINE 0,0 10,0  CIRCLE 0,0 3 ERASE L\\n\\n")
        self.assertEqual([e.dxftype() for e in msp], ["LINE"])
        msp, _ = self.run_script("LINE 0,0 10,0  MIRROR L  0,5 10,5\\n\\n")
        lines = sorted((e.dxf.start.y, e.dxf.end.y) for e in msp.query("LINE"))
        self.assertEqual(len(lines), 2)
        self.assertAlmostEqual(lines[1][0], 10)
        self.assertAlmostEqual(lines[1][1], 10)

    def test_matchprop_picks_typed_points(self):
        def build(doc):
            doc.layers.add("Walls", color=1)
            msp = doc.modelspace()
            msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls", "color": 1})
            msp.add_line((0, 5), (10, 5))
        msp, _ = self.run_script("MATCHPROP 5,0 5,5\\n\\n", self.base(build))
        target = [e for e in msp.query("LINE") if abs(e.dxf.start.y - 5) < 1e-9][0]
        self.assertEqual(target.dxf.layer, "Walls")
        self.assertEqual(target.dxf.color, 1)

    def test_union_after_region(self):
        # Two regions apart unite into one region of two loops, saved as their outlines.
        msp, _ = self.run_script("CIRCLE 0,0 3\\nCIRCLE 10,0 3\\nREGION\\nALL\\n\\nUNION\\nALL\\n\\n")
        outlines = list(msp)
        self.assertEqual([e.dxftype() for e in outlines], ["LWPOLYLINE", "LWPOLYLINE"])
        areas = [Polygon([(v.x, v.y) for v in ezpath.make_path(e).flattening(1e-4)]).area for e in outlines]
        for area in areas:
            self.assertAlmostEqual(area, math.pi * 9, delta=1e-2)
        # The two outlines are one region's loops, not two regions left apart.
        r = cli_run.run(CLI, "run", "--script", "CIRCLE 0,0 3\\nCIRCLE 10,0 3\\nREGION\\nALL\\n\\nUNION\\nALL\\n\\n",
                        "--cmd", 'drawing.inspect {"entities":false}', cwd=self.dir)
        self.assertEqual(json.loads(r.stdout.strip().splitlines()[-1])["counts"], {"Region": 1})

    def test_a_typed_file_name_keeps_its_blanks(self):
        def build(doc):
            for i, z in enumerate([1.5, 2.25]):
                doc.modelspace().add_point((i * 10, 5, z))
        base = self.base(build)
        # Enter at the file name saves nothing: the proposed name is only the dialog's.
        self.run_script("SURVEYEXPORT\\nALL\\n\\n\\n\\n", base)
        self.assertEqual([f for f in os.listdir(self.dir) if f.endswith(".txt")], [])
        self.run_script("SURVEYEXPORT\\nALL\\n\\n\\nsite points\\n", base)
        with open(os.path.join(self.dir, "site points.txt"), encoding="utf-8") as f:
            rows = [line.split(",") for line in f.read().splitlines()]
        # Point number, easting, northing, level and an empty description.
        self.assertEqual([[float(v) for v in row[1:4]] for row in rows], [[0, 5, 1.5], [10, 5, 2.25]])

    def test_pedit_ends_on_enter(self):
        msp, _ = self.run_script("PLINE 0,0 10,0 10,10  PEDIT 5,0 C  LINE 20,0 30,0\\n\\n")
        self.assertEqual(sorted(e.dxftype() for e in msp), ["LINE", "LWPOLYLINE"])
        self.assertTrue(msp.query("LWPOLYLINE").first.closed)

    def test_join_to_a_source_arc(self):
        def build(doc):
            msp = doc.modelspace()
            msp.add_arc((0, 0), 3, 0, 90)
            msp.add_arc((0, 0), 3, 90, 180)
            msp.add_arc((20, 0), 2, 0, 45)
        base = self.base(build)
        msp, said = self.run_script("JOIN 3,0  -2.1213,2.1213\\n\\n", base)
        self.assertIn("2 objects joined into 1 polyline", said)
        joined = msp.query("LWPOLYLINE").first
        self.assertEqual(len(joined), 3)
        self.assertAlmostEqual(ezpath.make_path(joined).end.x, -3)
        self.assertEqual(len(msp.query("ARC")), 1)

        arc = [e for e in ezdxf.readfile(base).modelspace() if e.dxf.center.x == 20][0]
        msp, said = self.run_script("JOIN 22,0  L\\n", base, "closed")
        self.assertIn("The arc is now a circle.", said)
        circle = msp.query("CIRCLE").first
        self.assertEqual(circle.dxf.handle, arc.dxf.handle)
        self.assertAlmostEqual(circle.dxf.radius, 2)


if __name__ == "__main__":
    unittest.main()
